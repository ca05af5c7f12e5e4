#pragma once
// The steps of a walk: what a person does to the company through kvz's documents, one command
// at a time, drawn by a seeded generator from what the company holds at that moment.
#include "app/walk/Company.h"

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace walk {

// What the steps' files share: a document's full name, a cell of a model's rows, one column of
// a query's rows.
extern const char* const kRows;
std::string Doc(const char* name);
std::string RowCell(const std::string& code, const char* column, const std::string& value);
std::vector<std::string> Column(const std::vector<Row>& rows, size_t i = 0);
// The codes (first column) of the rows whose count of uses (second column) is above 0, when used,
// else of those at 0.
std::vector<std::string> InUse(const std::vector<Row>& rows, bool used);
// The model document found on a model of the year (another year may have one of the same code),
// and opened for editing; a row added at the end with its code.
std::vector<std::string> ModelFind(const std::string& model, int year);
std::vector<std::string> ModelEdit(const std::string& model, int year);
void AddRow(std::vector<std::string>& args, const std::string& code);
// A document of the cost drivers by its short name; a driver's "Tipo calcolo" by item.
std::string DriversDoc(const char* name);
const std::vector<std::string>& DriverCalcKinds();

struct Step {
    std::string kind;
    // kvz's arguments after --db, --date, --report-dir and --report-format (global options first).
    std::vector<std::string> args;
    // A posting in the host's ledger instead: the amount added to the debit of an account's
    // month of the year's actual balances.
    bool ledger = false;
    std::string account;
    int month = 0;
    double amount = 0;
    // A run: the models whose stored results the checker then evaluates ("*" all the run computes,
    // else a range "FROM..TO" or a grouping "@CODE").
    std::string results;
    // Its months, first and last: the checker reads those of the models it computed, and the
    // other months of every model must be as they were before the run.
    int runFrom = 1, runTo = 12;
    // It computed the cost drivers too: the checker then holds their figures to it.
    bool drivers = false;
    // A driver it computes measures by or shares onto a code that one of its targets has no row
    // of: the run must fail (naming the driver), not say it is done.
    std::string brokenDriver;
    // The step asks a question that nobody answers: it must be refused, not done without a word.
    bool unanswered = false;
    // Its data kind (the run's "Tipo dato", 0 to 3): the checker reads the results of that kind.
    int dataKind = 0;
    // A print of a model by code over months printFrom..printTo, its CSV compared with the results.
    std::string printModel;
    int printFrom = 0, printTo = 0;
    // An adjustment or budget saved on a centre or job of this account from its selection: with a
    // split percentage the module leaves the levels above as they were, and says so.
    std::string unbalances;
    // A model copied from another: once both are run, the copy gives its source's figures.
    std::string copiedFrom, copyName;
    // A yearly budget typed as its total and spread over the months (as typed, Italian): the
    // months of the account's budget add back to it.
    std::string spreadAccount, spreadTotal;
    // One of two users editing the same record: the value it types and the query that reads it
    // back (one row, one value), by which the pair is judged.
    std::string typed, readBack;
    std::vector<plv::db::Value> readParams;
};

// Two users editing the same record at once, by what they edit: the field both type, or one
// field each.
struct SamePairKind {
    const char* name;
    int weight;
    const char* knownFaultOnFile;  // null: drawn by default; else drawn on SQLite only when every kind is asked for
};
const std::vector<SamePairKind>& SamePairKinds();

// A kind of step; one that meets a known fault of the module is drawn only when every kind is
// asked for, and says which fault.
struct StepKind {
    const char* name;
    int weight;
    const char* knownFault;  // null: drawn by default
};
const std::vector<StepKind>& StepKinds();

class Generator {
public:
    Generator(uint64_t seed, int year, bool everyKind);
    Step Next(const Company& company);
    // Two steps by two users on one record (StepsPairs.cpp): false when the company has none to
    // edit. kind: the pair's kind; sameField: both type the same field.
    bool NextSame(const Company& company, bool onFile, Step& a, Step& b, std::string& kind, bool& sameField);

private:
    int Pick(int from, int to);  // inclusive
    // One of the kinds (each with its weight, total their sum), drawn by weight.
    template <class Kind>
    const Kind* Weighted(const std::vector<const Kind*>& kinds, int total)
    {
        int r = Pick(1, total);
        for (const Kind* k : kinds) {
            if (r <= k->weight)
                return k;
            r -= k->weight;
        }
        return kinds.back();
    }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }
    template <class T>
    const T& OneOf(const std::vector<T>& v) { return v[static_cast<size_t>(Pick(0, static_cast<int>(v.size()) - 1))]; }
    std::string Amount(bool mistyped);
    std::string NewCode(const char* prefix, size_t letters);
    // before: the position of the row the formula is for (only rows above it are read).
    std::string Formula(const Company& company, const std::string& model, bool mistyped, int before);
    bool Build(const std::string& kind, const Company& company, Step& step);
    // The registers, the base plan, the symbols, the monthly entries and the chart's batches
    // (StepsDocuments.cpp); the cost drivers (StepsDrivers.cpp).
    bool BuildDocument(const std::string& kind, const Company& company, Step& step);
    // The kinds BuildDocument builds, each by its own function (StepsDocuments.cpp).
    using Builder = bool (Generator::*)(const std::string& kind, const Company& company, Step& step);
    struct DocumentKind {
        const char* name;
        Builder build;
    };
    static const std::vector<DocumentKind>& DocumentKinds();
    bool BuildPlanMonth(const std::string& kind, const Company& company, Step& step);
    bool BuildBudgetCodeNew(const std::string& kind, const Company& company, Step& step);
    bool BuildBudgetCodeAssign(const std::string& kind, const Company& company, Step& step);
    bool BuildBudgetCodeDelete(const std::string& kind, const Company& company, Step& step);
    bool BuildCompanyNew(const std::string& kind, const Company& company, Step& step);
    bool BuildCompanyDelete(const std::string& kind, const Company& company, Step& step);
    bool BuildSymbolForm(const std::string& kind, const Company& company, Step& step);
    bool BuildSideBySidePrint(const std::string& kind, const Company& company, Step& step);
    bool BuildMonthlyFormulas(const std::string& kind, const Company& company, Step& step);
    bool BuildRegrouping(const std::string& kind, const Company& company, Step& step);
    bool BuildMonthlyBalances(const std::string& kind, const Company& company, Step& step);
    bool BuildDuplicateYear(const std::string& kind, const Company& company, Step& step);
    bool BuildAssignBalanceSheet(const std::string& kind, const Company& company, Step& step);
    bool BuildExtraCodesImport(const std::string& kind, const Company& company, Step& step);
    bool BuildSymbolsExplosion(const std::string& kind, const Company& company, Step& step);
    bool BuildFormulaExplosion(const std::string& kind, const Company& company, Step& step);
    // What the symbols' forms share: a range of the codes read (two ends in order; for rows, by
    // their position in the model), a new symbol's name (now and then one the model has already,
    // refused by the save), the aggregate and the formula's column and a constant month (true
    // when a column was chosen: a budget formula is then not).
    std::pair<std::string, std::string> CodeRange(const std::vector<std::string>& codes);
    std::string SymbolName(const Company& company, const std::string& model, const char* prefix);
    bool SymbolOptions(std::vector<std::string>& a, const char* prefix, const char* columnNumber, bool months);
    // A batch of the chart's run, now and then (percent) with its option pressed first.
    bool BatchRun(Step& step, const char* batch, int percent, const char* option);
    bool BuildDrivers(const std::string& kind, const Company& company, Step& step);
    // The parameters, the short descriptions and the rows the drivers' phases fill (StepsReach.cpp).
    bool BuildReach(const std::string& kind, const Company& company, Step& step);
    // Each of these builds the kinds of its duty (false for another kind, or nothing to work on).
    bool BuildBudgets(const std::string& kind, const Company& company, Step& step);
    bool BuildSymbols(const std::string& kind, const Company& company, Step& step);
    bool BuildRows(const std::string& kind, const Company& company, Step& step);
    std::string RowToDelete(const Company& company, const std::string& model, const std::vector<Row>& rows, bool byDrivers);
    bool BuildRecords(const std::string& kind, const Company& company, Step& step);
    std::string BrokenDriver(const Company& company) const;
    bool BuildRuns(const std::string& kind, const Company& company, Step& step);
    std::vector<std::string> MonthFilter(bool toDate);
    std::vector<std::string> SymbolValue(const char* prefix, bool budget);
    // The paths through the base plan, its splits and the budgets (PlanSteps.cpp), and through
    // the models' rows and symbols and the per-centre and per-job models (ModelSteps.cpp).
    bool BuildPlan(const std::string& kind, const Company& company, Step& step);
    bool BuildPlanBudgets(const std::string& kind, const Company& company, Step& step);
    bool BuildModel(const std::string& kind, const Company& company, Step& step);
    bool BuildCentreModels(const std::string& kind, const Company& company, Step& step);
    // Readings of the company the steps share: the year's models (WHERE clause added), a
    // model's rows (code, position, kind, formula) in order, the leaf accounts.
    std::vector<std::string> Models(const Company& company, const char* where) const;
    std::vector<Row> RowsOf(const Company& company, const std::string& model) const;
    std::vector<std::string> LeafAccounts(const Company& company, bool economic) const;

    std::mt19937_64 rng_;
    int year_;
    bool everyKind_;
    std::vector<const StepKind*> kinds_;
    int total_ = 0;
};

}  // namespace walk
