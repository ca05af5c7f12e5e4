// Every month present where a table keeps twelve, the figures of the symbols within the ranges
// their forms allow, and the budget codes and companies that accounts and symbols name.

#include "app/check/Rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace kvzcheck {

namespace {

std::string Or(const std::string& text) { return text.empty() ? "-" : text; }

// Months 1 to 12, each once, against the months an owner's rows hold (fromJanuary: the months
// from January to the last one held).
template <class Fault>
void TwelveMonths(const std::map<int, int>& held, bool fromJanuary, Fault fault) {
    int last = 12;
    if (fromJanuary) {
        last = 1;
        for (const auto& [m, n] : held)
            if (m <= 12) last = std::max(last, m);
    }
    for (int m = 1; m <= last; ++m) {
        auto it = held.find(m);
        int n = it == held.end() ? 0 : it->second;
        if (n != 1) fault(m, n == 0 ? std::string("no row") : fmt::format("{} rows", n));
    }
    for (const auto& [m, n] : held)
        if (m < 1 || m > 12) fault(m, fmt::format("{} rows", n));
}

// A base plan is a header and its month rows from January: the account's save makes all twelve,
// an import up to a month makes a new plan's months up to it, and the later imports the rest. A
// month row missing before the last one held is a month the statements lose.
void BasePlanMonths(const Company& c, Faults& faults) {
    std::map<int64_t, std::map<int, int>> held;
    for (const PlanRow& r : c.planRows) ++held[r.id][r.month];
    for (const PlanHeader& h : c.planHeaders)
        TwelveMonths(held[h.id], true, [&](int m, const std::string& got) {
            faults.push_back({"base-plan-months", h.year, h.account, Or(h.centre), m, got, "one row",
                              fmt::format("month rows of base-plan header {}", h.id)});
        });
}

// A budget keeps twelve month rows, whoever wrote it (its form, a parent's or a centre's share).
void BudgetMonths(const Company& c, Faults& faults) {
    std::map<int64_t, std::map<int, int>> held;
    for (const BudgetRow& r : c.budgetRows) ++held[r.id][r.month];
    for (const BudgetHeader& b : c.budgets)
        TwelveMonths(held[b.id], false, [&](int m, const std::string& got) {
            faults.push_back({"budget-months", b.year, b.account, Or(b.centre), m, got, "one row",
                              fmt::format("month rows of budget {}", b.id)});
        });
}

// An extra-accounting code keeps a formula row for each month.
void ExtraMonths(const Company& c, Faults& faults) {
    std::map<std::tuple<int, std::string>, std::map<int, int>> held;
    for (const auto& [year, code, month, formulas] : c.extraMonths) ++held[{year, Key(code)}][month];
    for (const auto& [year, code] : c.extraCodes)
        TwelveMonths(held[{year, code}], false, [&](int m, const std::string& got) {
            faults.push_back({"extra-months", year, code, "-", m, got, "one row", "month formulas of the code"});
        });
}

// A run writes every month it computes for each model it computes: right after it, each model
// asked holds results in each of the run's months (the whole year unless told otherwise).
void ResultsMonths(const Company& c, const Options& options, Faults& faults) {
    const auto [from, to] = options.months ? *options.months : std::make_pair(1, 12);
    std::map<std::tuple<int, std::string, int>, std::set<int>> held;  // year, model, data kind -> months
    for (const Result& r : c.results) {
        if (!c.models.count({r.year, Key(r.model)})) continue;
        if (options.dataKind && r.dataKind != *options.dataKind) continue;  // the run's kind alone
        if (ModelAsked(options, r.model)) held[{r.year, Key(r.model), r.dataKind}].insert(r.month);
    }
    // A job's or centre's model whose share formula fails is stored by none of the run's months.
    const auto failed = SharesFailed(c, options.dataKind.value_or(0));
    for (const auto& [key, months] : held) {
        const bool none = failed.count({std::get<0>(key), std::get<1>(key)}) > 0;
        for (int m = from; m <= to; ++m)
            if (none && months.count(m))
                faults.push_back({"results-months", std::get<0>(key), "-", std::get<1>(key), m, "results", "none",
                                  "a month of the run holding results of a model whose share formula fails"});
            else if (!none && !months.count(m))
                faults.push_back({"results-months", std::get<0>(key), "-", std::get<1>(key), m, "no result",
                                  fmt::format("results of data kind {}", std::get<2>(key)),
                                  "a model's month of the run without its results"});
    }
}

// The months and columns of symbols are those their forms accept: a month 1 to 12 (a range's end
// too), a column 0 to 10.
void SymbolRange(const Company& c, Faults& faults) {
    auto fault = [&](const std::tuple<int, std::string, std::string>& k, int64_t got, const std::string& want,
                     const std::string& what) {
        faults.push_back({"symbol-range", std::get<0>(k), std::get<2>(k), std::get<1>(k), 0, std::to_string(got), want, what});
    };
    auto month = [](int64_t m) { return m >= 1 && m <= 12; };
    for (const auto& [k, d] : c.basePlanSymbols) {
        if (!d.B(17)) continue;  // WhereMese
        if (d.B(19) && !month(d.I(21))) fault(k, d.I(21), "1 to 12", "the month from which a base-plan symbol reads");
        if (d.E(18) == 6 && d.B(22) && !month(d.I(24))) fault(k, d.I(24), "1 to 12", "the last month of a range (\"Compreso tra\")");
    }
    for (const auto* defs : {&c.extraSymbols, &c.outputSymbols})
        for (const auto& [k, d] : *defs)
            if (d.B(6) && !month(d.I(8))) fault(k, d.I(8), "1 to 12", "the month a symbol reads");
    for (const auto& [k, d] : c.extraSymbols)
        if (d.I(12) < 0 || d.I(12) > 10) fault(k, d.I(12), "0 to 10", "the formula column a symbol reads");
    for (const auto& [k, d] : c.reclassSymbols)
        if (d.I(12) < 0 || d.I(12) > 10) fault(k, d.I(12), "0 to 10", "the formula column a symbol reads");
    for (const auto& [k, d] : c.outputSymbols)
        if (d.I(16) < 0 || d.I(16) > 10) fault(k, d.I(16), "0 to 10", "the value column a symbol reads");
}

void OrphanBudgetCode(const Company& c, Faults& faults) {
    for (const auto& [owner, year, code, named] : c.budgetCodeUses)
        if (!c.budgetCodes.count(Key(named)))
            faults.push_back({"orphan-budget-code", year, code, "-", 0, named, "no such budget code",
                              fmt::format("the budget code of a {} against the register", owner)});
}

void OrphanCompany(const Company& c, Faults& faults) {
    for (const auto& [owner, year, code, named] : c.companyUses)
        if (!c.companies.count(Key(named)))
            faults.push_back({"orphan-company", year, code, "-", 0, named, "no such company",
                              fmt::format("the company of a {} against the register", owner)});
}

}  // namespace

bool ModelAsked(const Options& options, const std::string& model) {
    if (options.models.empty()) return true;
    for (const std::string& m : options.models)
        if (Key(m) == Key(model)) return true;
    return false;
}

std::vector<Rule> TableRules(const Options& options) {
    std::vector<Rule> rules = {{"base-plan-months", BasePlanMonths},   {"budget-months", BudgetMonths},
                               {"extra-months", ExtraMonths},          {"symbol-range", SymbolRange},
                               {"orphan-budget-code", OrphanBudgetCode}, {"orphan-company", OrphanCompany}};
    if (options.results)
        rules.push_back({"results-months", [options](const Company& c, Faults& f) { ResultsMonths(c, options, f); }});
    return rules;
}

}  // namespace kvzcheck
