/*
 * Reads a company's tables with plain SELECTs, whole tables at a time, into one in-memory Company
 * that the checker's rules then examine. Query runs each statement and returns every row. Row's
 * accessors turn a column's value into a number, text or flag whatever type the driver returned.
 * Load calls the per-area loaders in a fixed order, and each loader drops rows of other years when
 * a year is given. LoadRegisters reads driver lists that LoadDrivers fills, so the drivers must
 * load first. The file also holds small helpers the rules share: Key, Like, Money, ParentCode,
 * ThisCompany and MonthsRead.
 */
#include "app/check/Data.h"

#include "platform/plvoledb/driver/Driver.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace kvzcheck {

// Converts by the value's held type. Text is parsed with strtod, so "12.5abc" gives 12.5 and text
// that is not a number gives 0. Any other alternative, such as an empty value, also gives 0. An
// index past the row's columns throws from v.at.
double Row::D(size_t i) const {
    const auto& value = v.at(i);
    if (auto p = std::get_if<double>(&value)) return *p;
    if (auto p = std::get_if<int64_t>(&value)) return static_cast<double>(*p);
    if (auto p = std::get_if<std::string>(&value)) return std::strtod(p->c_str(), nullptr);
    return 0;
}

// Doubles are rounded half away from zero by llround, so 2.5 gives 3 and -2.5 gives -3, rather
// than truncated.
int64_t Row::I(size_t i) const {
    const auto& value = v.at(i);
    if (auto p = std::get_if<int64_t>(&value)) return *p;
    if (auto p = std::get_if<double>(&value)) return static_cast<int64_t>(std::llround(*p));
    if (auto p = std::get_if<std::string>(&value)) {
        // Boolean text is matched in lower case only: "TRUE" reaches strtoll and gives 0.
        if (*p == "t" || *p == "true") return 1;
        if (*p == "f" || *p == "false") return 0;
        return std::strtoll(p->c_str(), nullptr, 10);
    }
    return 0;
}

// Doubles use fmt's shortest form that reads back the same, so 0.1 gives "0.1" and 3.0 gives "3".
// Any other alternative gives an empty string.
std::string Row::S(size_t i) const {
    const auto& value = v.at(i);
    if (auto p = std::get_if<std::string>(&value)) return *p;
    if (auto p = std::get_if<int64_t>(&value)) return std::to_string(*p);
    if (auto p = std::get_if<double>(&value)) return fmt::format("{}", *p);
    return {};
}

// Returns every row in memory; the column count is asked for on each row, and a row's columns keep
// their SELECT order.
std::vector<Row> Query(plv::db::Connection& db, const std::string& sql, const std::vector<plv::db::Value>& params) {
    auto statement = db.Prepare(sql);
    // Statement parameters are numbered from 1 and params from 0, so params[0] binds to the first
    // '?'.
    for (size_t i = 0; i < params.size(); ++i) statement->Bind(static_cast<int>(i + 1), params[i]);
    std::vector<Row> rows;
    while (statement->Step()) {
        Row row;
        int n = statement->ColumnCount();
        row.v.reserve(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) row.v.push_back(statement->Column(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Casting to unsigned char keeps toupper defined for bytes above 127. Only letters the C library's
// current locale knows are changed, so "ab1" gives "AB1".
std::string Key(const std::string& text) {
    std::string key = text;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Example: Like("abc123", "AB") is true, Like("a%c", "a%") is true, Like("abc", "a%") is false. An
// empty pattern matches any text.
bool Like(const std::string& text, const std::string& pattern) {
    // The framework's LIKE parameter: the value is a prefix, its own '%' and '_' only themselves.
    return Key(text).rfind(Key(pattern), 0) == 0;
}

std::string Money(double value) {
    // A value within half a thousandth of zero is made exactly zero, so -0.0004 prints "0.00"
    // rather than "-0.00".
    if (std::fabs(value) < 0.0005) value = 0;
    return fmt::format("{:.2f}", value);
}

// Reads the definition by column position as LoadSymbols selects it: 18 TipoOpeMese, 19
// ValDaMeseConst, 21 ValDaMese, 22 ValAMeseConst, 24 ValAMese. The operator items are 0 "=", 1
// "<=", 2 ">=", 3 "<", 4 ">", 5 "<>" and 6 a range. Reordering that SELECT shifts these indices.
SymbolMonths MonthsRead(const Row& d, int firstMonth, int lastMonth) {
    // WhereMese (17) is not read: the month operator and bounds decide alone, as in the run.
    const int op = d.E(18);
    const bool own = d.B(19);
    const int v = static_cast<int>(d.I(21));
    // A constant upper bound of 0 counts as unset, so the range's end falls back to the
    // calculation's month.
    const bool closed = d.B(22) && d.I(24) != 0;  // else the calculation's month
    const int to = static_cast<int>(d.I(24));
    SymbolMonths s;
    // m is the calculation's month and k a month of the rows. Each pair is decided on its own, and
    // all 144 cells are written.
    for (int m = 1; m <= 12; ++m)
        for (int k = 1; k <= 12; ++k) {
            bool in = false;
            // Taken when the lower bound is the calculation's month, or for a range whose upper
            // bound is. Example, ">=" with firstMonth 1 and lastMonth 9: month 7 gathers months 7
            // to 9.
            if (!own || (op == 6 && !closed)) {
                // A bound that is the calculation's month: the operator gathers the months it names.
                switch (op) {
                case 1: in = k <= m; break;
                case 2: in = k >= m && k <= lastMonth; break;
                case 3: in = k < m; break;
                case 4: in = k > m && k <= lastMonth; break;
                case 5: in = k != m && k >= firstMonth && k <= lastMonth; break;
                // The range takes each bound from its constant when set, else from m. Example, a
                // constant from 3 with an open end: month 5 gathers months 3 to 5.
                case 6: in = k >= (own ? v : m) && k <= (closed ? to : m); break;
                default: in = k == m; break;
                }
            } else {
                // Both bounds are constants here, so the operator only decides whether a month
                // keeps its own rows. Example, "<=" 5: months 1 to 5 each read themselves and
                // months 6 to 12 read nothing. "=" 5 instead feeds May's rows into every month.
                switch (op) {
                case 0: in = k == v; break;
                case 1: in = k == m && m <= v; break;
                case 2: in = k == m && m >= v; break;
                case 3: in = k == m && m < v; break;
                case 4: in = k == m && m > v; break;
                // The default case takes a range with both bounds constant, and any operator item
                // not listed. Example, range 3 to 6: month 4 reads month 4 and month 2 reads
                // nothing. For range 5 to 5, every month reads May.
                case 5: in = k == m && m != v; break;
                // A range of one month is that month for every month computed.
                default: in = (to == v ? k == v : k == m) && k >= v && k <= to; break;
                }
            }
            // The matrix is indexed from zero: feed[m-1][k-1].
            s.feed[static_cast<size_t>(m - 1)][static_cast<size_t>(k - 1)] = in;
        }
    return s;
}

// Only spaces are trimmed. An empty or all-blank code counts as this company, so "  . " is true
// and " .x" is false.
bool ThisCompany(const std::string& company) {
    const auto first = company.find_first_not_of(' ');
    return first == std::string::npos || company.substr(first, company.find_last_not_of(' ') + 1 - first) == ".";
}

// levelEnds holds cumulative end positions, level 0 being the ledger. Example with ends
// {2,4,7,0,…}: "0101001" (length 7) gives "0101", "0101" gives "01", and "01" gives "".
std::string ParentCode(const Company& company, const std::string& code) {
    const auto& c = company.levelEnds;
    int n = static_cast<int>(code.size());
    // The deepest level whose end is set and that the code reaches wins. Its parent is the code
    // cut at the level above, so codes longer than a level still resolve by the deepest end they
    // pass.
    for (int k = 7; k >= 2; --k)
        if (c[k] > 0 && n >= c[k]) return code.substr(0, static_cast<size_t>(c[k - 1]));
    // A code that reaches only the first segment's end has the ledger code as its parent. Shorter
    // codes have none.
    if (c[1] >= 1 && n >= c[1]) return code.substr(0, static_cast<size_t>(c[0]));
    return {};
}

namespace {

// Reads twelve consecutive columns starting at first, January first, as doubles.
std::array<double, 12> Twelve(const Row& row, size_t first) {
    std::array<double, 12> months{};
    for (size_t i = 0; i < 12; ++i) months[i] = row.D(first + i);
    return months;
}

// The twelve month columns PREFIX + the Italian month names, for a SELECT.
std::string MonthColumns(const std::string& prefix) {
    // Example: prefix "Val" gives "ValGennaio, ValFebbraio, …, ValDicembre", always twelve
    // columns. Callers count on that width when they place the next Twelve.
    static const char* names[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                  "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    std::string text;
    for (const char* n : names) text += (text.empty() ? "" : ", ") + prefix + n;
    return text;
}

// Whether the company has a table: the cost drivers' are their library's, which a company may lack.
bool HasTable(plv::db::Connection& db, const std::string& name) {
    // Any backend other than "postgresql" is sent the SQLite catalogue query. Both compare names
    // without regard to case, and the name is bound as a parameter.
    const bool server = db.BackendName() == "postgresql";
    return !Query(db,
                  server ? "SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND "
                           "lower(table_name) = lower(?)"
                         : "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                  {plv::db::Value(name)})
                .empty();
}

// Whether a table has a column: a company saved before a column came lacks it.
bool HasColumn(plv::db::Connection& db, const std::string& table, const std::string& column) {
    const bool server = db.BackendName() == "postgresql";
    return !Query(db,
                  server ? "SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() AND "
                           "lower(table_name) = lower(?) AND lower(column_name) = lower(?)"
                         : "SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE",
                  {plv::db::Value(table), plv::db::Value(column)})
                .empty();
}

// Fills the driver lists, warehouses, floor areas and written cells. Each query's fixed columns
// are followed by blocks of twelve month columns, read back with Twelve at matching offsets.
void LoadDrivers(plv::db::Connection& db, std::optional<int> year, Company& company) {
    // Without the driver head table, no driver table is queried and every driver list stays empty.
    if (!HasTable(db, "KvzDriversTesta")) return;
    // With no year given, every row passes; otherwise only rows whose Esercizio equals it.
    auto inYear = [&](int64_t y) { return !year || *year == y; };
    for (const Row& r : Query(db, "SELECT Esercizio, ModelloDrivers, TipoCalcolo, RiclassificazioneDrivers, CodMagazzino, "
                                  "Disattivo FROM KvzDriversTesta"))
        if (inYear(r.I(0)))
            company.driverHeads.push_back({static_cast<int>(r.I(0)), r.S(1), r.E(2), r.S(3), r.S(4), r.B(5)});
    // The columns are 0–4 fixed, ValOrig 5–16, Val 17–28 and Perc 29–40, hence Twelve at 5, 17 and
    // 29.
    for (const Row& r : Query(db, "SELECT Esercizio, ModelloDrivers, Ditta, EsercizioRiclassific, ModelloRiclassific, " +
                                      MonthColumns("ValOrig") + ", " + MonthColumns("Val") + ", " + MonthColumns("Perc") +
                                      " FROM KvzDriversModelli"))
        if (inYear(r.I(0)))
            company.driverTargets.push_back({static_cast<int>(r.I(0)), r.S(1), r.S(2), static_cast<int>(r.I(3)), r.S(4),
                                             Twelve(r, 5), Twelve(r, 17), Twelve(r, 29)});
    for (const Row& r : Query(db, "SELECT Esercizio, ModelloDrivers, CodRiclassificCosto, Formula, CodRiclRibaldamento, "
                                  "CodRiclRibaldamentoStd, " + MonthColumns("CostoStandard") + " FROM KvzDriversCosti"))
        if (inYear(r.I(0)))
            company.driverCosts.push_back(
                {static_cast<int>(r.I(0)), r.S(1), r.S(2), r.S(3), r.S(4), r.S(5), Twelve(r, 6)});
    for (const Row& r : Query(db, "SELECT Esercizio, ModelloDrivers, Ditta, ModelloRiclassificInter, CodRiclassificCosto, " +
                                      MonthColumns("Incr") + " FROM KvzDriversIncrementi"))
        if (inYear(r.I(0)))
            company.driverIncrements.push_back({static_cast<int>(r.I(0)), r.S(1), r.S(2), r.S(3), r.S(4), Twelve(r, 5)});
    // Warehouses carry no year and are all kept, keyed by upper-cased code.
    for (const Row& r : Query(db, "SELECT CodMagazzino FROM KvzDriversMagazzini")) company.warehouses.insert(Key(r.S(0)));
    for (const Row& r : Query(db, "SELECT Esercizio, CodMagazzino, Mese, CodiceDrivers, TotaleMetriQuadri FROM KvzMetriQuadriTesta"))
        if (inYear(r.I(0)))
            company.floorHeads.push_back({static_cast<int>(r.I(0)), r.S(1), static_cast<int>(r.I(2)), r.S(3), r.D(4)});
    for (const Row& r : Query(db, "SELECT Esercizio, CodMagazzino, Mese, Anno, Ditta, ModelloRiclassific, MetriQuadri "
                                  "FROM KvzMetriQuadriMesi"))
        if (inYear(r.I(0)))
            company.floorRows.push_back({static_cast<int>(r.I(0)), r.S(1), static_cast<int>(r.I(2)), static_cast<int>(r.I(3)),
                                         r.S(4), r.S(5), r.D(6)});
    // Before the amounts were recorded the table said only which cells the phases wrote.
    if (HasTable(db, "KvzDriversScritti") && HasColumn(db, "KvzDriversScritti", "Valore")) {
        // Set as soon as the table has the Valore column, even when no row follows. A rule can
        // then tell "no amounts written" from "amounts not recorded".
        company.driverWrittenRead = true;
        for (const Row& r : Query(db, "SELECT Esercizio, ModelloDrivers, Ditta, EsercizioRiclassific, ModelloRiclassific, "
                                      "CodRiclassificato, TipoDatoPianoBase, Mese, Valore FROM KvzDriversScritti"))
            if (inYear(r.I(0)))
                company.driverWritten.push_back({static_cast<int>(r.I(0)), r.S(1), r.S(2), static_cast<int>(r.I(3)), r.S(4), r.S(5),
                                                 r.E(6), static_cast<int>(r.I(7)), r.D(8)});
    }
}

// The budget codes and companies of the registers, and what names them.
void LoadRegisters(plv::db::Connection& db, std::optional<int> year, Company& company) {
    // Registers carry no year, so every register row is kept.
    auto inYear = [&](int64_t y) { return !year || *year == y; };
    for (const Row& r : Query(db, "SELECT Azienda FROM Kvz_Aziende")) company.companies.insert(Key(r.S(0)));
    for (const Row& r : Query(db, "SELECT CodiceBudget FROM Kvz_CodiciBudget")) company.budgetCodes.insert(Key(r.S(0)));
    // Accounts' budget codes are year-filtered; the ledger groupings below have no year and are
    // recorded with year 0.
    for (const Row& r : Query(db, "SELECT Esercizio, ContoKvz, CodiceBudget FROM Kvz_AnagConti WHERE CodiceBudget <> ''"))
        if (inYear(r.I(0))) company.budgetCodeUses.emplace_back("account", static_cast<int>(r.I(0)), r.S(1), r.S(2));
    for (const Row& r : Query(db, "SELECT Conto, CodiceBudget FROM Kvz_RaggruppPdC WHERE CodiceBudget <> ''"))
        company.budgetCodeUses.emplace_back("ledger account", 0, r.S(0), r.S(1));
    for (const Row& r : Query(db, "SELECT Esercizio, ModelloRiclassific, NomeSimbolo, Azienda FROM Kvz_AnagSimboli "
                                  "WHERE UsaAziendaEsterna <> 0"))
        if (inYear(r.I(0)))
            company.companyUses.emplace_back("symbol of " + r.S(1), static_cast<int>(r.I(0)), r.S(2), r.S(3));
    // These read lists LoadDrivers filled; called before it, they would add nothing. The owner
    // recorded is the target's model, and the code named is its company.
    for (const DriverTarget& t : company.driverTargets)
        if (!ThisCompany(t.company)) company.companyUses.emplace_back("target of driver " + t.driver, t.year, t.model, t.company);
    for (const DriverIncrement& i : company.driverIncrements)
        if (!ThisCompany(i.company))
            company.companyUses.emplace_back("increment of driver " + i.driver, i.year, i.model, i.company);
    for (const FloorRow& f : company.floorRows)
        if (!ThisCompany(f.company))
            company.companyUses.emplace_back("floor area of warehouse " + f.warehouse, f.year, f.model, f.company);
}

// Reads eleven consecutive text columns, the main formula then the ten further ones.
std::array<std::string, 11> Formulas(const Row& row, size_t first) {
    std::array<std::string, 11> formulas;
    for (size_t i = 0; i < 11; ++i) formulas[i] = row.S(first + i);
    return formulas;
}

}  // namespace

// Column layout: 6 Valore, 7–16 Valore1–10, 17–19 the budget values, 20 TipoDatoPianoBase, and
// 21–34 the totals in header order. 35–37 are the progressive codes and sign. The data kind is
// read out of the SELECT's order.
std::vector<Result> LoadResults(plv::db::Connection& db, std::optional<int> year) {
    std::vector<Result> results;
    for (const Row& r : Query(db, "SELECT Esercizio, Mese, ModelloRiclassific, CodRiclassificato, Posizione, TipoRiga, Valore, "
                                  "Valore1, Valore2, Valore3, Valore4, Valore5, Valore6, Valore7, Valore8, Valore9, Valore10, "
                                  "ValoreBudgetA, ValoreBudgetB, ValoreBudgetC, TipoDatoPianoBase, TotaleRiportato, "
                                  "TotaleRiportatoBudgetA, TotaleRiportatoBudgetB, TotaleRiportatoBudgetC, TotaleRiportato1, "
                                  "TotaleRiportato2, TotaleRiportato3, TotaleRiportato4, TotaleRiportato5, TotaleRiportato6, "
                                  "TotaleRiportato7, TotaleRiportato8, TotaleRiportato9, TotaleRiportato10, "
                                  "CodRiclDividendoProgr, CodRiclDivisoreProgr, SegnoDaApplicare FROM Kvz_Riclassificato")) {
        if (year && *year != r.I(0)) continue;
        Result result{static_cast<int>(r.I(0)), static_cast<int>(r.I(1)), r.S(2), r.S(3), static_cast<int>(r.I(4)), r.E(5),
                      r.E(20), r.D(6), {}, {}, {}, {}};
        for (size_t i = 0; i < 10; ++i) result.further[i] = r.D(7 + i);
        for (size_t i = 0; i < 3; ++i) result.budget[i] = r.D(17 + i);
        // The fourteen totals run TotaleRiportato, then its budget A–C values, then 1–10, matching
        // Result::totals.
        for (size_t i = 0; i < 14; ++i) result.totals[i] = r.D(21 + i);
        for (size_t i = 0; i < 3; ++i) result.progressive[i] = r.S(35 + i);
        results.push_back(std::move(result));
    }
    return results;
}

namespace {

// Only the first parameter row by IDParam is used. With none, levelEnds stay zero, so ParentCode
// finds no parent, and vatMonthly keeps its default 1.
void LoadParameters(plv::db::Connection& db, Company& company) {
    auto params = Query(db,
                        "SELECT LenMastro, LenSeg1, LenSeg2, LenSeg3, LenSeg4, LenSeg5, LenSeg6, LenSeg7, PagamentoIVA "
                        "FROM Kvz_Parametri ORDER BY IDParam");
    if (!params.empty()) {
        const Row& p = params.front();
        company.levelEnds[0] = static_cast<int>(p.I(0));
        // Each level's end adds its segment length to the previous end, and a length of 0 or less
        // leaves the end 0. Example: LenMastro 2, LenSeg1 2, LenSeg2 3, LenSeg3 0 gives
        // {2,4,7,0,…}.
        for (size_t k = 1; k <= 7; ++k) {
            int len = static_cast<int>(p.I(k));
            company.levelEnds[k] = len > 0 ? company.levelEnds[k - 1] + len : 0;
        }
        company.lenMastro = company.levelEnds[0];
        // PagamentoIVA item 0 sets vatMonthly to 1; any other item sets it to 0.
        company.vatMonthly = p.E(8) == 0 ? 1 : 0;
    }
    // Tax codes carry no year; a code repeated across rows keeps the last rate read.
    for (const Row& r : Query(db, "SELECT TaxCode, Perc FROM Erp_TaxCodes")) company.vatRates[Key(r.S(0))] = r.D(1);
}

void LoadAccounts(plv::db::Connection& db, std::optional<int> year, Company& company) {
    auto inYear = [&](int64_t y) { return !year || *year == y; };
    for (const Row& r : Query(db, "SELECT Esercizio, ContoKvz, TipoConto, TipoMastro, ContoCollegato, ContoKvzPadre, "
                                  "InversioneSegno FROM Kvz_AnagConti")) {
        if (!inYear(r.I(0))) continue;
        company.accounts.push_back({static_cast<int>(r.I(0)), r.S(1), r.E(2), r.E(3), r.S(4), r.S(5), r.B(6)});
    }
    // The map holds pointers into accounts, so it is built only after every push_back. Growing
    // that vector later would leave them dangling. A repeated year and code keeps the last
    // account.
    for (const Account& a : company.accounts) company.accountByCode[{a.year, Key(a.code)}] = &a;
}

void LoadBasePlan(plv::db::Connection& db, std::optional<int> year, Company& company) {
    auto inYear = [&](int64_t y) { return !year || *year == y; };
    for (const Row& r : Query(db, "SELECT IDPianoBase, Esercizio, ContoKvz, CentroCommessa, TipoCentroComm, TipoBudget "
                                  "FROM Kvz_PianoBaseT")) {
        if (!inYear(r.I(1))) continue;
        company.planHeaders.push_back({r.I(0), static_cast<int>(r.I(1)), r.S(2), r.S(3), r.E(4), r.I(5)});
    }
    for (const Row& r : Query(db, "SELECT IDPianoBase, Mese, Esercizio, ContoKvz, CentroCommessa, SaldoContabile, "
                                  "ImportoRateo, TotaleAssestato, TipoCentroComm, TipoMastro FROM Kvz_PianoBaseR")) {
        if (!inYear(r.I(2))) continue;
        company.planRows.push_back({r.I(0), static_cast<int>(r.I(1)), static_cast<int>(r.I(2)), r.S(3), r.S(4), r.D(5),
                                    r.D(6), r.D(7), r.E(8), r.E(9)});
    }
    // Detail rows have no year column and are all kept. Their owning header may therefore be of a
    // year filtered out.
    for (const Row& r : Query(db, "SELECT IDPianoBase, Mese, Riga, ImportoRateoDett FROM Kvz_PianoBaseRDett"))
        company.planDetail.emplace_back(r.I(0), static_cast<int>(r.I(1)), static_cast<int>(r.I(2)), r.D(3));
    for (const Row& r : Query(db, "SELECT Esercizio, ContoKvz, CentroCommessa, Tipo, PercRipartizione, "
                                  "PercRipartizioneBudget FROM Kvz_CentriCommPianoConti")) {
        if (!inYear(r.I(0))) continue;
        company.splits.push_back({static_cast<int>(r.I(0)), r.S(1), r.S(2), r.E(3), r.D(4), r.D(5)});
    }
}

void LoadBudgets(plv::db::Connection& db, std::optional<int> year, Company& company) {
    auto inYear = [&](int64_t y) { return !year || *year == y; };
    for (const Row& r : Query(db, "SELECT IDBudget, IDBudgetFinanz, Esercizio, ContoKvz, CentroCommessa, TipoCentroComm, "
                                  "TipoBudget, TotBudget FROM Kvz_BudgetT")) {
        if (!inYear(r.I(2))) continue;
        company.budgets.push_back({r.I(0), r.I(1), static_cast<int>(r.I(2)), r.S(3), r.S(4), r.E(5), r.I(6), r.D(7)});
    }
    for (const Row& r : Query(db, "SELECT IDBudget, Mese, ImportoMese, CodIVA, CondPag, Esercizio, ContoKvz, CentroCommessa, "
                                  "TipoCentroComm, TipoBudget FROM Kvz_BudgetR")) {
        // Rows with Esercizio 0 are kept whatever the year asked.
        if (!inYear(r.I(5)) && r.I(5) != 0) continue;
        company.budgetRows.push_back({r.I(0), static_cast<int>(r.I(1)), r.D(2), r.S(3), r.S(4), static_cast<int>(r.I(5)),
                                      r.S(6), r.S(7), r.E(8), r.E(9)});
    }
    for (const Row& r : Query(db, "SELECT IDBudgetFinanz, IDBudget, Esercizio, ContoKvz, CentroCommessa, TipoBudget, "
                                  "TotBudget, TotTrimestre1, TotTrimestre2, TotTrimestre3, TotTrimestre4 "
                                  "FROM Kvz_BudgetFinanzT")) {
        // The previous year's financial headers are kept too: year 2024 asked keeps 2024 in
        // finHeaders and 2023 in priorFinHeaders. With no year, every header lands in finHeaders.
        if (!inYear(r.I(2)) && !inYear(r.I(2) + 1)) continue;
        (inYear(r.I(2)) ? company.finHeaders : company.priorFinHeaders)
            .push_back({r.I(0), r.I(1), static_cast<int>(r.I(2)), r.S(3), r.S(4), r.I(5), r.D(6), {r.D(7), r.D(8), r.D(9), r.D(10)}});
    }
    for (const Row& r : Query(db, "SELECT IDBudgetFinanz, Mese, ImportoMese, ImpostaMese, ImportoMeseAnnoPrec, "
                                  "ImpostaMeseAnnoPrec, ImportoMeseAnnoSucc, ImpostaMeseAnnoSucc FROM Kvz_BudgetFinanzR"))
        company.finRows.push_back({r.I(0), static_cast<int>(r.I(1)), r.D(2), r.D(3), r.D(4), r.D(5), r.D(6), r.D(7)});
}

void LoadExtraCodes(plv::db::Connection& db, std::optional<int> year, Company& company) {
    auto inYear = [&](int64_t y) { return !year || *year == y; };
    // The code set is keyed upper-case for lookup; the month rows keep their code as stored.
    for (const Row& r : Query(db, "SELECT Esercizio, CodExtracont FROM Kvz_CodExtracontabili"))
        if (inYear(r.I(0))) company.extraCodes.emplace(static_cast<int>(r.I(0)), Key(r.S(1)));
    for (const Row& r : Query(db, "SELECT Esercizio, CodExtracont, Mese, Formula, Formula1, Formula2, Formula3, Formula4, "
                                  "Formula5, Formula6, Formula7, Formula8, Formula9, Formula10 "
                                  "FROM Kvz_CodExtracontabiliMesi"))
        if (inYear(r.I(0)))
            company.extraMonths.emplace_back(static_cast<int>(r.I(0)), r.S(1), static_cast<int>(r.I(2)), Formulas(r, 3));
}

void LoadModels(plv::db::Connection& db, std::optional<int> year, Company& company) {
    auto inYear = [&](int64_t y) { return !year || *year == y; };
    // Model set members are upper-cased. The same table is read again below, as stored, for
    // modelHeads.
    for (const Row& r : Query(db, "SELECT Esercizio, ModelloRiclassific FROM Kvz_RiclassificazioneTesta"))
        if (inYear(r.I(0))) company.models.emplace(static_cast<int>(r.I(0)), Key(r.S(1)));
    for (const Row& r : Query(db, "SELECT Esercizio, ModelloRiclassific, CodRiclassificato, Posizione, TipoRiga, "
                                  "Formula, Formula1, Formula2, Formula3, Formula4, Formula5, Formula6, Formula7, Formula8, "
                                  "Formula9, Formula10, FormulaBudgetA, FormulaBudgetB, FormulaBudgetC, TipoCalcolo, Dividendo, "
                                  "CodRiclDividendoProgr, CodRiclDivisoreProgr, SegnoDaApplicare "
                                  "FROM Kvz_RiclassificazioneRighe")) {
        if (!inYear(r.I(0))) continue;
        // Formulas fill from column 5 to 15 and budget formulas from 16 to 18 (set just after).
        // TipoCalcolo, Dividendo and the three progressive columns follow at 19–23.
        ModelRow row{static_cast<int>(r.I(0)), r.S(1), r.S(2), static_cast<int>(r.I(3)), r.E(4), Formulas(r, 5), {}, r.E(19),
                     r.S(20), {r.S(21), r.S(22), r.S(23)}};
        for (size_t i = 0; i < 3; ++i) row.budgetFormulas[i] = r.S(16 + i);
        company.modelRows.push_back(std::move(row));
    }
    for (const Row& r : Query(db, "SELECT Esercizio, ModelloRiclassific, CodRiclassificato FROM Kvz_CodiciRiclassificato"))
        if (inYear(r.I(0))) company.reclassCodes.emplace(static_cast<int>(r.I(0)), Key(r.S(1)), Key(r.S(2)));
    // The results use the same year filter, so results of other years never reach the rules.
    company.results = LoadResults(db, year);
    for (const Row& r : Query(db, "SELECT Esercizio, ModelloRiclassific, TipoElaborazione, DataUltimaElaborazione "
                                  "FROM Kvz_RiclassificatoTesta"))
        if (inYear(r.I(0))) {
            company.resultHeads.emplace(static_cast<int>(r.I(0)), Key(r.S(1)));
            company.resultHeaders.push_back({static_cast<int>(r.I(0)), r.E(2), r.S(1), r.S(3)});
        }
    for (const Row& r : Query(db, "SELECT Esercizio, ModelloRiclassific, TipoModello, FormulaCalcParametrico, DataInizio, "
                                  "DataFine, Priorita FROM Kvz_RiclassificazioneTesta"))
        if (inYear(r.I(0)))
            company.modelHeads.push_back({static_cast<int>(r.I(0)), r.S(1), r.E(2), r.S(3), r.S(4), r.S(5), r.I(6)});
    // The register of other companies is not year-filtered; a repeated upper-cased name keeps the
    // last row.
    for (const Row& r : Query(db, "SELECT Azienda, Server, DataSource, UserID, Password FROM Kvz_Aziende"))
        company.otherCompanies[Key(r.S(0))] = {r.S(1), r.S(2), r.S(3), r.S(4)};
}

void LoadGroupingsAndTitles(plv::db::Connection& db, std::optional<int> year, Company& company) {
    auto inYear = [&](int64_t y) { return !year || *year == y; };
    for (const Row& r : Query(db, "SELECT CodRaggrupp FROM Kvz_CodRaggrupp")) company.groupings.insert(Key(r.S(0)));
    // DISTINCT collapses repeated titles, so each year, kind and code appears once.
    for (const Row& r : Query(db, "SELECT DISTINCT Esercizio, TipoCodice, Codice FROM Kvz_DescrFormule"))
        if (inYear(r.I(0))) company.formulaTitles.emplace_back(static_cast<int>(r.I(0)), r.E(1), r.S(2));
    // The model name is kept as stored here, unlike groupModels, which is upper-cased.
    for (const Row& r : Query(db, "SELECT DISTINCT Esercizio, ModelloRiclassific FROM Kvz_OperatoriStampe"))
        if (inYear(r.I(0))) company.printOperators.emplace(static_cast<int>(r.I(0)), r.S(1));
    for (const Row& r : Query(db, "SELECT Esercizio, CodRaggrupp, ModelloRiclassific FROM Kvz_RiclassificazioneRaggrupp"))
        if (inYear(r.I(0))) company.groupModels.emplace(static_cast<int>(r.I(0)), Key(r.S(1)), Key(r.S(2)));
}

void LoadSymbols(plv::db::Connection& db, std::optional<int> year, Company& company) {
    auto inYear = [&](int64_t y) { return !year || *year == y; };
    for (const Row& r : Query(db, "SELECT Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo, UsaAziendaEsterna, Azienda "
                                  "FROM Kvz_AnagSimboli")) {
        if (!inYear(r.I(0))) continue;
        // The model part is upper-cased but the symbol name is kept exact, so two symbols
        // differing only in case stay apart.
        std::tuple<int, std::string, std::string> key{static_cast<int>(r.I(0)), Key(r.S(1)), r.S(2)};
        company.symbols[key] = r.E(3);
        company.symbolExternal[key] = r.B(4);
        company.symbolCompany[key] = r.S(5);
    }
    // Generic over the target map. Each Row is kept whole, so a rule reads its columns by the
    // positions of the SELECT passed in. A repeated key keeps the last row.
    auto definitions = [&](const char* sql, auto& into) {
        for (Row& r : Query(db, sql)) {
            if (!inYear(r.I(0))) continue;
            std::tuple<int, std::string, std::string> key{static_cast<int>(r.I(0)), Key(r.S(1)), r.S(2)};
            into[key] = std::move(r);
        }
    };
    // MonthsRead reads these rows by position, so this column order is part of its contract.
    definitions("SELECT Esercizio, ModelloRiclassific, NomeSimbolo, SelSaldo, SelRateo, SelTotAss, SelBudget, TipoBudget, "
                "AggregFunction, WhereEs, TipoOpeEs, ValDaEsConst, ValDaEsSymb, ValDaEs, ValAEsConst, ValAEsSymb, ValAEs, "
                "WhereMese, TipoOpeMese, ValDaMeseConst, ValDaMeseSymb, ValDaMese, ValAMeseConst, ValAMeseSymb, ValAMese, "
                "WhereConto, WhereCdcComm, SelContoVuoto, TipoOpeConto, ValDaConto, ValAConto, ElencoConti, "
                "ElencoContiCdcComm, WhereSaldo, TipoOpeSaldo, ValDaSaldo, ValASaldo, WhereRateo, TipoOpeRateo, ValDaRateo, "
                "ValARateo, WhereTotAss, TipoOpeTotAss, ValDaTotAss, ValATotAss FROM Kvz_SimboliPianoBase",
                company.basePlanSymbols);
    definitions("SELECT Esercizio, ModelloRiclassific, NomeSimbolo, ValoreEsConst, ValoreEsSymb, ValoreEs, ValoreMeseConst, "
                "ValoreMeseSymb, ValoreMese, ValoreCodice, ValoreCodiceA, AggregFunction, FormulaDaUsare "
                "FROM Kvz_SimboliCodExtracont",
                company.extraSymbols);
    definitions("SELECT Esercizio, ModelloRiclassific, NomeSimbolo, ValoreEsConst, ValoreEsSymb, ValoreEs, "
                "ValoreModelloConst, ValoreModelloSymb, ValoreModello, ValoreCodice, ValoreCodiceA, AggregFunction, "
                "FormulaDaUsare, ValoreDalBudget, TipoBudget FROM Kvz_SimboliCodRiclassif",
                company.reclassSymbols);
    definitions("SELECT Esercizio, ModelloRiclassific, NomeSimbolo, ValoreEsConst, ValoreEsSymb, ValoreEs, ValoreMeseConst, "
                "ValoreMeseSymb, ValoreMese, ValoreModello, ValoreCodice, ValoreCodiceA, AggregFunction, TipoDatoPBase, "
                "ValoreDalBudget, TipoBudget, ValoreDaUsare FROM Kvz_SimboliOutputRiclassif",
                company.outputSymbols);
    for (Row& r : Query(db, "SELECT Esercizio, ModelloRiclassific, NomeSimbolo, ContoSelez, TipoCentroComm, CentroCommessa, "
                            "SegnoConto, SelContoVuoto FROM Kvz_ElencoContiSimboloPBase"))
        if (inYear(r.I(0))) company.symbolLists.push_back(std::move(r));
    // Macros are keyed like symbols: year, upper-cased model, exact name.
    for (const Row& r : Query(db, "SELECT Esercizio, ModelloRiclassific, NomeMacro, Formula FROM Kvz_AnagMacro"))
        if (inYear(r.I(0))) company.macros[{static_cast<int>(r.I(0)), Key(r.S(1)), r.S(2)}] = r.S(3);
}

void LoadCounters(plv::db::Connection& db, std::optional<int> year, Company& company) {
    auto inYear = [&](int64_t y) { return !year || *year == y; };
    // Counter rows are kept whole, their columns by the SELECT's positions.
    for (Row& r : Query(db, "SELECT Esercizio, TipoCodice, Codice, ContatoreUtilizzi FROM Kvz_ContatoriCodici"))
        if (inYear(r.I(0))) company.generalCounters.push_back(std::move(r));
    for (Row& r : Query(db, "SELECT Esercizio, TipoCodice, Codice, ModelloRiclassific, TipoCodCheUtilizza, "
                            "CodiceCheUtilizza, FormulaCheUtilizza, ContatoreUtilizzi FROM Kvz_ContatoriDettaglio"))
        if (inYear(r.I(0))) company.detailCounters.push_back(std::move(r));
}

}  // namespace

// The order matters: LoadRegisters reads what LoadDrivers filled, and LoadModels fills results
// through LoadResults. Load leaves Company::target empty.
Company Load(plv::db::Connection& db, std::optional<int> year) {
    Company company;
    // Parameters and tax rates carry no year and are read whatever year is given.
    LoadParameters(db, company);
    LoadAccounts(db, year, company);
    LoadBasePlan(db, year, company);
    LoadBudgets(db, year, company);
    LoadExtraCodes(db, year, company);
    LoadModels(db, year, company);
    LoadGroupingsAndTitles(db, year, company);
    LoadSymbols(db, year, company);
    LoadCounters(db, year, company);
    LoadDrivers(db, year, company);
    LoadRegisters(db, year, company);
    return company;
}

}  // namespace kvzcheck
