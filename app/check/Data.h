#pragma once

// The company's tables as the checker reads them: plain SELECTs, whole tables, into memory.

#include "app/check/Checker.h"

#include "platform/plvoledb/driver/Value.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace kvzcheck {

// One row of a query, its columns by position.
struct Row {
    std::vector<plv::db::Value> v;
    double D(size_t i) const;
    int64_t I(size_t i) const;
    std::string S(size_t i) const;  // trailing blanks kept
    bool B(size_t i) const { return I(i) != 0; }
    // An enumeration's item: the column holds tag * 65536 + item.
    int E(size_t i) const { return static_cast<int>(I(i) % 65536); }
};

std::vector<Row> Query(plv::db::Connection& db, const std::string& sql, const std::vector<plv::db::Value>& params = {});

// Codes compare without regard to ASCII case, as the company's text columns do.
std::string Key(const std::string& text);

struct Account {
    int year = 0;
    std::string code;
    int tipoConto = 0;   // 0 economic, 1 balance sheet
    int tipoMastro = 0;  // the host's kind of ledger
    std::string linked;  // ContoCollegato
    std::string parent;  // ContoKvzPadre
    bool invert = false;
};

struct PlanHeader {
    int64_t id = 0;
    int year = 0;
    std::string account, centre;
    int kind = 0;  // TipoCentroComm item
    int64_t budgetType = 0;
};

struct PlanRow {
    int64_t id = 0;
    int month = 0;
    int year = 0;
    std::string account, centre;
    double saldo = 0, rateo = 0, totale = 0;
    int kind = 0;        // TipoCentroComm item
    int tipoMastro = 0;  // the host's kind of ledger
};

struct Split {
    int year = 0;
    std::string account, centre;
    int kind = 0;
    double perc = 0, percBudget = 0;
};

struct BudgetHeader {
    int64_t id = 0, finId = 0;
    int year = 0;
    std::string account, centre;
    int kind = 0;
    int64_t type = 0;
    double total = 0;
};

struct BudgetRow {
    int64_t id = 0;
    int month = 0;
    double amount = 0;
    std::string vat, terms;
    int year = 0;
    std::string account, centre;
    int kind = 0;
    int type = 0;  // TipoBudget item
};

struct FinHeader {
    int64_t id = 0, budgetId = 0;
    int year = 0;
    std::string account, centre;
    int64_t type = 0;
    double total = 0;
    std::array<double, 4> quarters{};
};

struct FinRow {
    int64_t id = 0;
    int month = 0;
    double amount = 0, tax = 0, amountPrev = 0, taxPrev = 0, amountNext = 0, taxNext = 0;
};

struct ModelRow {
    int year = 0;
    std::string model, code;
    int position = 0;
    int kind = 0;  // TipoRiga item
    std::array<std::string, 11> formulas;  // the main formula, then the ten further ones
    std::array<std::string, 3> budgetFormulas;
    int split = 0;  // TipoCalcolo item: how a job's model shares the value
    std::string dividend;                       // Dividendo: the code whose figures are reported
    std::array<std::string, 3> progressive;     // CodRiclDividendoProgr, CodRiclDivisoreProgr, SegnoDaApplicare
};

// A model's header (Kvz_RiclassificazioneTesta).
struct ModelHead {
    int year = 0;
    std::string model;
    int kind = 0;              // TipoModello item: 1 a job's, 2 a cost centre's
    std::string shareFormula;  // FormulaCalcParametrico
    std::string start, end;    // DataInizio, DataFine as stored ("YYYY-MM-DD..."; the empty date's year is 1799)
    int64_t priority = 0;      // Priorita: a run computes its models in this order
};

// A results header (Kvz_RiclassificatoTesta).
struct ResultHead {
    int year = 0;
    int kind = 0;  // TipoElaborazione item: 1 a grouping's
    std::string code;
    std::string when;  // DataUltimaElaborazione as stored
};

// Another company of the register (Kvz_Aziende).
struct OtherCompany {
    std::string server, database, user, password;
};

struct Result {
    int year = 0, month = 0;
    std::string model, code;
    int position = 0, kind = 0;
    int dataKind = 0;  // TipoDatoPianoBase item
    double value = 0;
    std::array<double, 10> further{};
    std::array<double, 3> budget{};
    // The reported totals, in the order of the values: TotaleRiportato, TotaleRiportatoBudgetA-C,
    // TotaleRiportato1-10.
    std::array<double, 14> totals{};
    std::array<std::string, 3> progressive;  // CodRiclDividendoProgr, CodRiclDivisoreProgr, SegnoDaApplicare
};

// The cost drivers' tables: a driver's head, its targets, cost lines and increments, the floor
// areas of its warehouse.
struct DriverHead {
    int year = 0;
    std::string code;
    int kind = 0;         // TipoCalcolo item
    std::string measure;  // RiclassificazioneDrivers: the code that measures it in each target
    std::string warehouse;
    bool off = false;
};

struct DriverTarget {
    int year = 0;
    std::string driver, company;  // company: empty or "." this one
    int modelYear = 0;
    std::string model;
    std::array<double, 12> valOrig{}, val{}, perc{};
};

struct DriverCost {
    int year = 0;
    std::string driver, code, formula, realloc, reallocStd;
    std::array<double, 12> standard{};
};

struct DriverIncrement {
    int year = 0;
    std::string driver, company, model, cost;
    std::array<double, 12> incr{};
};

struct FloorHead {
    int year = 0;
    std::string warehouse;
    int month = 0;
    std::string code;  // CodiceDrivers
    double total = 0;
};

struct FloorRow {
    int year = 0;
    std::string warehouse;
    int month = 0, modelYear = 0;
    std::string company, model;
    double area = 0;
};

// A result cell the driver phases wrote (KvzDriversScritti), with the amount a driver's shares put
// there, which its next run or its delete takes back.
struct DriverWritten {
    int year = 0;
    std::string driver, company;  // company: empty or "." this one
    int modelYear = 0;
    std::string model, code;
    int dataKind = 0, month = 0;
    double amount = 0;
};

struct BasePlanSymbol {
    Row row;  // Kvz_SimboliPianoBase, its columns as the checker selects them
};

struct Company {
    int lenMastro = 0;
    std::array<int, 8> levelEnds{};  // c0..c7
    int vatMonthly = 1;
    std::map<std::string, double> vatRates;  // KEY(TaxCode) -> rate in percent (the host's)

    std::vector<Account> accounts;
    std::vector<PlanHeader> planHeaders;
    std::vector<PlanRow> planRows;
    std::vector<std::tuple<int64_t, int, int, double>> planDetail;  // IDPianoBase, Mese, Riga, ImportoRateoDett
    std::vector<Split> splits;
    std::vector<BudgetHeader> budgets;
    std::vector<BudgetRow> budgetRows;
    std::vector<FinHeader> finHeaders;
    std::vector<FinHeader> priorFinHeaders;  // of the year before the one read alone
    std::vector<FinRow> finRows;

    std::set<std::tuple<int, std::string>> extraCodes;                    // year, code
    std::vector<std::tuple<int, std::string, int, std::array<std::string, 11>>> extraMonths;  // year, code, month, formulas
    std::set<std::tuple<int, std::string>> models;                        // year, model
    std::vector<ModelRow> modelRows;
    std::set<std::tuple<int, std::string, std::string>> reclassCodes;     // Kvz_CodiciRiclassificato
    std::vector<Result> results;
    std::set<std::tuple<int, std::string>> resultHeads;                   // year, model
    std::set<std::string> groupings;                                      // Kvz_CodRaggrupp
    // What else a model or an extra-accounting code owns: year, owner, what
    std::vector<std::tuple<int, int, std::string>> formulaTitles;         // year, code kind, code
    std::set<std::tuple<int, std::string>> printOperators;                // year, model
    std::set<std::tuple<int, std::string, std::string>> groupModels;      // year, grouping, model

    // Symbols: year, model, name (exact) -> kind
    std::map<std::tuple<int, std::string, std::string>, int> symbols;
    std::map<std::tuple<int, std::string, std::string>, bool> symbolExternal;
    std::map<std::tuple<int, std::string, std::string>, std::string> symbolCompany;  // Azienda
    std::map<std::tuple<int, std::string, std::string>, Row> basePlanSymbols;
    std::map<std::tuple<int, std::string, std::string>, Row> extraSymbols;
    std::map<std::tuple<int, std::string, std::string>, Row> reclassSymbols;
    std::map<std::tuple<int, std::string, std::string>, Row> outputSymbols;
    std::vector<Row> symbolLists;  // Kvz_ElencoContiSimboloPBase
    std::map<std::tuple<int, std::string, std::string>, std::string> macros;  // -> text

    std::vector<DriverHead> driverHeads;
    std::vector<DriverTarget> driverTargets;
    std::vector<DriverCost> driverCosts;
    std::vector<DriverIncrement> driverIncrements;
    std::set<std::string> warehouses;  // KEY(CodMagazzino)
    std::vector<FloorHead> floorHeads;
    std::vector<FloorRow> floorRows;
    std::vector<DriverWritten> driverWritten;
    bool driverWrittenRead = false;  // the company records the amounts its drivers wrote

    std::set<std::string> companies;    // KEY(Azienda) of the register
    std::set<std::string> budgetCodes;  // KEY(CodiceBudget)
    // What names a budget code or a company: kind of owner, year (0: none), owner, the code named
    std::vector<std::tuple<std::string, int, std::string, std::string>> budgetCodeUses, companyUses;

    std::vector<Row> generalCounters;  // Esercizio, TipoCodice, Codice, ContatoreUtilizzi
    std::vector<Row> detailCounters;   // the eight columns

    std::vector<ModelHead> modelHeads;
    std::vector<ResultHead> resultHeaders;
    std::map<std::string, OtherCompany> otherCompanies;  // KEY(Azienda)
    std::string target;  // where the company was read (a file or a server address), "" unknown

    // Derived
    std::map<std::tuple<int, std::string>, const Account*> accountByCode;  // year, KEY(code)
};

// Reads the tables the rules need; rows of other years are left out when a year is given.
Company Load(plv::db::Connection& db, std::optional<int> year);
// The results alone, as Load reads them.
std::vector<Result> LoadResults(plv::db::Connection& db, std::optional<int> year);

// An account condition LIKE a value, as the symbols' queries set it: the text begins with the
// value (case ignored); a '%' or '_' of the value matches only itself.
bool Like(const std::string& text, const std::string& pattern);

// The parent code by the code's segments (empty for a ledger code).
std::string ParentCode(const Company& company, const std::string& code);

std::string Money(double value);

// The months of base-plan rows that give a base-plan symbol its value in each month of the
// calculation, by its month operator (the definition as Load selects it). Against a month of its
// own the operator picks the months that keep their own rows ("<=" 5: January to May, each its
// own; "=" 5: May's rows in every month; a range of constant months each its own). A bound that is
// the month of the calculation gathers rows of other months: "<=" the year to date, "<" the months
// before, ">=" and ">" the months after up to the last month computed, "<>" every month computed
// but it, a range from or to it the months between its two bounds; "=" keeps its own.
struct SymbolMonths {
    std::array<std::array<bool, 12>, 12> feed{};  // [month of the calculation][month of the rows]
};
// firstMonth, lastMonth: the months the run computed.
SymbolMonths MonthsRead(const Row& definition, int firstMonth = 1, int lastMonth = 12);

// Whether a company code names this company ("" or ".").
bool ThisCompany(const std::string& company);

}  // namespace kvzcheck
