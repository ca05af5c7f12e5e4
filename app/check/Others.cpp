// Another company's data as the evaluation reads it: its register row resolved as the module
// resolves it, its results, stored codes and base plan under this company's definitions.

#include "app/check/Evaluator.h"

#include "platform/plvoledb/driver/ConnectionString.h"
#include "platform/plvoledb/driver/Driver.h"
#include "platform/plvoledb/driver/Postgres.h"
#include "platform/plvoledb/driver/Sqlite.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace kvzcheck {

namespace {

// Rows read in month order, aggregated in each month they have (sum, average, count, the
// largest, the smallest, the last) as this company's database aggregates its own: a month of
// only negative rows has a negative largest.
Months Accumulate(const std::array<std::vector<double>, 12>& rows, int aggregate, const std::string& what) {
    Months result = Constant(0);
    for (size_t m = 0; m < 12; ++m) {
        const auto& g = rows[m];
        if (g.empty()) continue;
        double v = 0;
        if (aggregate == 0 || aggregate == 1) {
            for (double x : g) v += x;
            if (aggregate == 1) v /= static_cast<double>(g.size());
        } else if (aggregate == 2) v = static_cast<double>(g.size());
        else if (aggregate == 3) v = *std::max_element(g.begin(), g.end());
        else if (aggregate == 4) v = *std::min_element(g.begin(), g.end());
        else if (aggregate == 5) {
            if (std::any_of(g.begin(), g.end(), [&](double x) { return x != g.front(); }))
                return Unknown(what + " read one row at a time over months of several rows");
            v = g.front();
        } else return Unknown(what + " of an aggregate the run does not know");
        result[m] = v;
    }
    return result;
}

}  // namespace

std::unique_ptr<Company> ReadOtherCompany(const Company& company, const std::string& code, std::string& why) {
    if (code.empty() || code == ".") {
        why = "another company's symbol naming no company";
        return nullptr;
    }
    auto it = company.otherCompanies.find(Key(code));
    if (it == company.otherCompanies.end()) {
        why = "another company's symbol of a company not registered";
        return nullptr;
    }
    const OtherCompany& other = it->second;
    try {
        // As the module reaches it: the register's server and database, a file of the company's
        // folder when the server is "." or a folder.
        plv::db::ConnectionString cs(plv::db::BuildConnectionString(
            {{"Data Source", other.server}, {"Initial Catalog", other.database}, {"User ID", other.user}, {"Password", other.password}}));
        std::string folder = !company.target.empty() && !plv::db::IsPostgresTarget(company.target)
                                 ? std::filesystem::absolute(company.target).parent_path().string()
                                 : std::filesystem::current_path().string();
        std::unique_ptr<plv::db::Connection> db;
        if (auto path = plv::db::ResolveSqlitePath(cs, folder)) db = plv::db::OpenSqlite(*path, plv::db::OpenMode::ReadOnly);
        else {
            std::string host = other.server, port;
            if (auto colon = host.find_first_of(",:"); colon != std::string::npos) port = host.substr(colon + 1), host.resize(colon);
            db = plv::db::OpenPostgres(plv::db::PostgresKeywordString(
                {{"host", host}, {"port", port}, {"dbname", other.database}, {"user", other.user}, {"password", other.password}}));
        }
        return std::make_unique<Company>(Load(*db, std::nullopt));
    } catch (const std::exception&) {
        why = "another company's symbol whose database cannot be read";
        return nullptr;
    }
}

// Another company's results of a model's codes, by the symbol's data kind and budget type,
// each month its own.
Months OtherResults(const Row& d, const Company& other, const Context& ctx) {
    const auto [year, first, last, model, from, to] = ResultsReadBy(d, ctx);
    const int aggregate = d.E(12), kind = d.E(13), slot = static_cast<int>(d.I(16));
    const bool budget = d.B(14);
    const int budgetType = d.E(15);
    auto read = [&](const Result& r) { return r.year == year && r.dataKind == kind && Key(r.model) == Key(model); };
    // As the run: a model the other company does not have, or has no results of under the data kind
    // read, fails the formula.
    if (year == ctx.year && !model.empty()) {
        bool isModel = other.models.count({year, Key(model)}) > 0;
        for (const ModelRow& r : other.modelRows) isModel = isModel || (r.year == year && Key(r.model) == Key(model));
        if (!isModel || std::none_of(other.results.begin(), other.results.end(), read)) return Fails();
    }
    const ResultPick in = CodesBetween(other.results, read, from, to);
    std::array<std::vector<double>, 12> rows;
    for (const Result& r : other.results) {
        if (r.month < first || r.month > last || !in(r)) continue;
        double v = budget ? r.budget[static_cast<size_t>(budgetType == 1 || budgetType == 2 ? budgetType : 0)]
                   : slot == 0 ? r.value
                   : slot >= 1 && slot <= 10 ? r.further[static_cast<size_t>(slot - 1)]
                                             : 0.0;
        rows[static_cast<size_t>(r.month - 1)].push_back(v);
    }
    return Accumulate(rows, aggregate, "a result symbol of another company");
}

// Another company's stored figures of a model's codes, under this evaluation's data kind.
Months OtherCodes(const Row& d, const Company& other, const Context& ctx) {
    int year = d.B(4) ? ctx.year : static_cast<int>(d.I(5));
    std::string model = d.B(7) ? ctx.model : d.S(8);
    std::string from = d.S(9), to = d.S(10);
    if (from.empty()) from = to;
    if (to.empty()) to = from;
    const int slot = static_cast<int>(d.I(12));
    const bool budget = ctx.budget || d.B(13);
    const int budgetType = ctx.budget ? ctx.budgetType : d.E(14);
    Months result = Constant(0);
    std::set<std::string> codes;
    for (const Result& r : other.results) {
        if (r.year != year || Key(r.model) != Key(model) || r.dataKind != ctx.mode || Key(r.code) < Key(from) ||
            Key(r.code) > Key(to) || r.month < 1 || r.month > 12)
            continue;
        codes.insert(Key(r.code));
        double v = budget ? (budgetType >= 0 && budgetType <= 2 ? r.budget[static_cast<size_t>(budgetType)] : 0.0)
                   : slot == 0 ? r.value
                   : slot >= 1 && slot <= 10 ? r.further[static_cast<size_t>(slot - 1)]
                                             : 0.0;
        *result[static_cast<size_t>(r.month - 1)] += v;
    }
    if (codes.empty()) return Unknown("a code symbol of another company that has no results of the code");
    if (d.E(11) == 1 && Key(from) != Key(to))
        for (auto& v : result) v = Round2(*v / static_cast<double>(codes.size()));
    return result;
}

// Another company's base-plan or budget rows under this company's definition, each month of the
// calculation aggregating the rows of the months it reads; a list sums its entries' rows, each with
// its sign. The rows a list or a row-by-row symbol reads are signed by their kind of ledger as this
// company's are: the same definition over the same data gives the same figure.
Months OtherPlan(const Row& d, const Company& company, const Company& other, const Context& ctx, const SymbolMonths& months) {
    const bool selSaldo = d.B(3), selRateo = d.B(4), selTot = d.B(5), selBudget = d.B(6);
    const int aggregate = d.E(8);
    const int year = d.B(11) ? static_cast<int>(d.I(13)) : ctx.year;
    const bool whereConto = d.B(25), whereCdc = d.B(26), selContoVuoto = d.B(27);
    const int op = d.E(28);
    const std::string from = d.S(29), to = d.S(30);
    const bool budget = selBudget || ctx.budget;
    const int budgetType = selBudget ? d.E(7) : ctx.budgetType;
    const bool signByLedger = whereCdc && selContoVuoto && (op == 8 || aggregate == 5);
    auto bySign = [&](int tipoMastro) { return signByLedger && (tipoMastro == 0 || tipoMastro == 4) ? -1.0 : 1.0; };
    auto value = [&](const PlanRow& r) {
        int mode = ctx.mode;
        double v = 0;
        if (mode == 1 || (mode == 0 && selSaldo)) v = r.saldo;
        else if (mode == 2 || (mode == 0 && selRateo)) v = r.rateo;
        else if (mode == 3 || (mode == 0 && selTot)) v = std::fabs(r.rateo) < 1e-9 ? r.saldo : r.totale;
        return bySign(r.tipoMastro) * v;
    };
    auto rowsOf = [&](const std::string& centre, int kind, const std::string& account, bool anyAccount,
                      std::array<std::vector<double>, 12>& rows) {
        auto accountIn = [&](const std::string& a) {
            if (op == 8) return anyAccount || Key(a) == Key(account);
            if (op <= 6) return Compare(op, Key(a), Key(from), Key(to));
            if (op == 7) return Like(a, from);
            return true;
        };
        if (budget) {
            for (const BudgetRow& r : other.budgetRows)
                if (r.year == year && r.type == budgetType && r.month >= 1 && r.month <= 12 && Key(r.centre) == Key(centre) &&
                    (op != 8 || r.kind == kind) && accountIn(r.account)) {
                    auto a = other.accountByCode.find({r.year, Key(r.account)});
                    rows[static_cast<size_t>(r.month - 1)].push_back(
                        (a == other.accountByCode.end() ? 1.0 : bySign(a->second->tipoMastro)) * r.amount);
                }
            return;
        }
        for (const PlanRow& r : other.planRows)
            if (r.year == year && r.month >= 1 && r.month <= 12 && Key(r.centre) == Key(centre) && (op != 8 || r.kind == kind) &&
                accountIn(r.account))
                rows[static_cast<size_t>(r.month - 1)].push_back(value(r));
    };
    // Each month of the calculation: the rows of the months it reads.
    auto gathered = [&](const std::array<std::vector<double>, 12>& rows) {
        std::array<std::vector<double>, 12> out;
        for (size_t m = 0; m < 12; ++m)
            for (size_t k = 0; k < 12; ++k)
                if (months.feed[m][k]) out[m].insert(out[m].end(), rows[k].begin(), rows[k].end());
        return out;
    };
    if (op != 8) {
        std::array<std::vector<double>, 12> rows;
        rowsOf("", 0, "", false, rows);
        return Accumulate(gathered(rows), aggregate, "a base-plan symbol of another company");
    }
    Months result = Constant(0);
    for (const Row& e : company.symbolLists) {
        if (e.I(0) != ctx.year || Key(e.S(1)) != Key(ctx.model) || e.S(2) != d.S(2)) continue;
        std::array<std::vector<double>, 12> rows;
        rowsOf(e.S(5), e.E(4), e.S(3), !whereConto && selContoVuoto, rows);
        const double sign = e.E(6) == 0 ? 1.0 : -1.0;
        const auto read = gathered(rows);
        for (size_t m = 0; m < 12; ++m)
            for (double v : read[m]) *result[m] += sign * v;
    }
    return result;
}

}  // namespace kvzcheck
