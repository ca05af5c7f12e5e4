/*
 * Turns random draws into kvz argument lists that work the company's reclassification module as a
 * user would: budgets, base-plan symbols, model rows, records, runs, prints and the host's
 * postings. Generator draws a step kind by weight from StepKinds. Build then hands the kind to
 * each Build* function in turn until one recognises it and finds something in the company to act
 * on; otherwise Next draws again. The free functions build the shared pieces: document names, row
 * cells, model lookups and column reads. Besides its arguments, a Step records what later checks
 * read, such as the run's months, the models selected, a copy's source or a driver with a code
 * missing from its targets.
 */
#include "app/walk/Steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace walk {

// The grid of a model's rows in the model document. Its cells are addressed by a row's Codice
// value or, in new models, by line number.
const char* const kRows = "Righe riclassificazioni";

// Full name of a module document, as the open command takes it.
std::string Doc(const char* name) { return std::string("KvzNet.KvzMod.KvzDocuments.") + name; }
// A cell of the rows grid found by the row's Codice. For example, RowCell("W1", "Formula", "2")
// gives "--cell=Righe riclassificazioni:Codice=W1:Formula=2".
std::string RowCell(const std::string& code, const char* column, const std::string& value)
{
    return fmt::format("--cell={}:Codice={}:{}={}", kRows, code, column, value);
}

// Field i of every row as text; at() throws std::out_of_range when a row is shorter.
std::vector<std::string> Column(const std::vector<Row>& rows, size_t i)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(Text(r.at(i)));
    return out;
}

// Takes rows of (code, count) and keeps the codes whose count is above zero when used is true, or
// not above zero when it is false. The delete kinds use it to pick a record that is in use or
// free.
std::vector<std::string> InUse(const std::vector<Row>& rows, bool used)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        if ((Number(r[1]) > 0) == used)
            out.push_back(Text(r[0]));
    return out;
}

// Each step kind with its weight and known-fault marker. Generator sums the weights of the kinds
// it keeps into total_, which Weighted draws against, so "run" at 8 carries eight times the weight
// of a kind at 1. Every marker here is nullptr, so all kinds are kept whatever everyKind says.
const std::vector<StepKind>& StepKinds()
{
    static const std::vector<StepKind> kinds = {
        {"budget-month", 6, nullptr},
        {"budget-quarters", 4, nullptr},
        {"budget-mistyped", 2, nullptr},
        {"budget-delete", 2, nullptr},
        {"budget-centre", 2, nullptr},
        {"adjustment-spread", 5, nullptr},
        {"rebuild", 2, nullptr},
        {"rebuild-remove-unused", 1, nullptr},
        {"pbase-symbol", 4, nullptr},
        {"pbase-symbol-months", 2, nullptr},
        {"pbase-symbol-month-to-date", 1, nullptr},
        {"row-add", 6, nullptr},
        {"row-edit", 5, nullptr},
        {"row-delete", 3, nullptr},
        {"row-delete-driver-code", 1, nullptr},
        {"row-mistyped", 3, nullptr},
        {"row-extra-symbol", 3, nullptr},
        {"row-result-symbol", 3, nullptr},
        {"row-result-symbol-drivers", 1, nullptr},
        {"row-reads-drivers-row", 1, nullptr},
        {"symbol-delete", 2, nullptr},
        {"symbol-delete-used", 1, nullptr},
        {"row-code-clash", 1, nullptr},
        {"model-new", 2, nullptr},
        {"model-copy", 2, nullptr},
        {"model-delete", 2, nullptr},
        {"extra-code-new", 3, nullptr},
        {"extra-code-month", 3, nullptr},
        {"extra-code-mistyped", 1, nullptr},
        {"extra-code-delete", 1, nullptr},
        {"extra-code-delete-used", 1, nullptr},
        {"grouping-new", 1, nullptr},
        {"grouping-delete", 1, nullptr},
        {"grouping-delete-used", 1, nullptr},
        {"account-delete", 1, nullptr},
        {"account-centre-remove", 2, nullptr},
        {"run", 8, nullptr},
        {"run-drivers", 2, nullptr},
        {"run-months", 3, nullptr},
        {"print", 5, nullptr},
        {"compare", 3, nullptr},
        {"ledger-posting", 3, nullptr},
        {"import", 3, nullptr},
        {"plan-centre-month", 2, nullptr},
        {"plan-account-month", 1, nullptr},
        {"budget-code-new", 2, nullptr},
        {"budget-code-assign", 2, nullptr},
        {"budget-code-delete", 2, nullptr},
        {"budget-code-delete-used", 1, nullptr},
        {"company-new", 2, nullptr},
        {"company-delete", 2, nullptr},
        {"extra-symbol", 2, nullptr},
        {"code-symbol", 2, nullptr},
        {"result-symbol", 2, nullptr},
        {"side-by-side-print", 2, nullptr},
        {"monthly-formulas", 2, nullptr},
        {"regrouping", 2, nullptr},
        {"monthly-balances-centre", 2, nullptr},
        {"monthly-balances-share", 1, nullptr},
        {"monthly-balances-account", 1, nullptr},
        {"duplicate-year", 2, nullptr},
        {"assign-balance-sheet", 2, nullptr},
        {"assign-balance-sheet-adjusted", 1, nullptr},
        {"extra-codes-import", 2, nullptr},
        {"symbols-explosion", 2, nullptr},
        {"drivers-new", 2, nullptr},
        {"drivers-edit", 2, nullptr},
        {"drivers-delete", 1, nullptr},
        {"warehouse-new", 2, nullptr},
        {"drivers-measure-external", 2, nullptr},
        {"floor-areas", 3, nullptr},
        {"outside-values", 2, nullptr},
        {"drivers-copy", 2, nullptr},
        {"drivers-target-prior-year", 2, nullptr},
        {"formula-explosion", 2, nullptr},
        {"formula-explosion-grouped", 1, nullptr},
        {"adjustment-months", 4, nullptr},
        {"adjustment-centre", 3, nullptr},
        {"adjustment-detail", 2, nullptr},
        {"split-percent", 2, nullptr},
        {"split-percent-in-use", 1, nullptr},
        {"account-centre-add", 2, nullptr},
        {"budget-total", 2, nullptr},
        {"budget-kind", 2, nullptr},
        {"budget-parent", 1, nullptr},
        {"budget-payment", 1, nullptr},
        {"row-macro", 2, nullptr},
        {"row-code-symbol", 3, nullptr},
        {"row-code-symbol-budget", 1, nullptr},
        {"row-code-symbol-order", 1, nullptr},
        {"row-result-symbol-range", 2, nullptr},
        {"row-result-symbol-budget", 1, nullptr},
        {"row-pbase-symbol-months", 2, nullptr},
        {"row-columns", 3, nullptr},
        {"row-ratio", 2, nullptr},
        {"model-centre-delete", 1, nullptr},
        {"model-centre-new", 2, nullptr},
        {"model-job-new", 2, nullptr},
        {"model-job-copy", 2, nullptr},
        {"model-centre-copy", 1, nullptr},
        {"run-data-kind", 2, nullptr},
        {"run-data-kind-drivers", 1, nullptr},
        {"parameters", 1, nullptr},
        {"parameters-mistyped", 1, nullptr},
        {"short-descriptions", 2, nullptr},
        {"short-descriptions-clash", 1, nullptr},
        {"row-drivers-kind", 2, nullptr},
    };
    return kinds;
}

// Keeps pointers into the static table returned by StepKinds, which lives as long as the program.
Generator::Generator(uint64_t seed, int year, bool everyKind) : rng_(seed), year_(year), everyKind_(everyKind)
{
    for (const auto& k : StepKinds())
        if (everyKind || !k.knownFault) {
            kinds_.push_back(&k);
            total_ += k.weight;
        }
}

// Uniform over from..to with both ends included; from must not exceed to.
int Generator::Pick(int from, int to)
{
    return std::uniform_int_distribution<int>(from, to)(rng_);
}

std::string Generator::NewCode(const char* prefix, size_t letters)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";
    std::string code = prefix;
    for (size_t i = 0; i < letters; ++i)
        code += alphabet[Pick(0, i == 0 ? 23 : 33)];
    return code;
}

// An amount as an Italian reader types it (a comma before the cents); mistyped, something that is
// no amount, or one written the other way round.
std::string Generator::Amount(bool mistyped)
{
    if (mistyped) {
        static const std::vector<std::string> odd = {"12a", "-", "1,2,3", "abc", "1e400", "--5", "1.234,5.6"};
        return OneOf(odd);
    }
    // Cents run from -200000 to 5000000, i.e. -2000,00 to 50000,00. The sign is taken apart, so
    // cents -12345 prints "-123,45" and 5 prints "0,05".
    int cents = Pick(-200000, 5000000);
    std::string sign = cents < 0 ? "-" : "";
    cents = std::abs(cents);
    return fmt::format("{}{},{:02}", sign, cents / 100, cents % 100);
}

// A formula over the model's base-plan symbols, its rows' codes and numbers; mistyped, one with
// an error of syntax or an unknown symbol.
std::string Generator::Formula(const Company& company, const std::string& model, bool mistyped, int before)
{
    // Constants use the decimal comma, as typed in the editor. Base-plan symbols are prefixed "_"
    // and row codes "_R".
    std::vector<std::string> operands = {"2", "1,5", "100", "12"};
    for (const auto& s : Column(company.Query("SELECT NomeSimbolo FROM Kvz_AnagSimboli WHERE Esercizio = ? "
                                              "AND ModelloRiclassific = ? AND TipoSimbolo % 65536 = 0 ORDER BY NomeSimbolo",
                                              {int64_t(year_), model})))
        operands.push_back("_" + s);
    // Earlier rows only (a later one would make a cycle); a row the run does not compute from a
    // formula ("Drivers" and the like) is read as stored.
    for (const auto& c : Column(company.Query("SELECT CodRiclassificato FROM Kvz_RiclassificazioneRighe WHERE Esercizio = ? "
                                              "AND ModelloRiclassific = ? AND Posizione < ? ORDER BY Posizione",
                                              {int64_t(year_), model, int64_t(before)})))
        operands.push_back("_R" + c);
    std::string f = OneOf(operands);
    // One to three operands in all. A "*" only takes a small constant, and with Chance(20) the
    // formula so far is bracketed before the next operator: "_SAB" and "*2" give "(_SAB)*2" or
    // "_SAB*2".
    int terms = Pick(0, 2);
    for (int i = 0; i < terms; ++i) {
        static const std::vector<std::string> ops = {"+", "-", "*", "+"};
        std::string op = OneOf(ops);
        std::string operand = op == "*" ? OneOf(std::vector<std::string>{"2", "0,5", "3"}) : OneOf(operands);
        if (Chance(20))
            f = "(" + f + ")";
        f += op + operand;
    }
    // Each mistyped form keeps the valid formula and adds one fault: a trailing open bracket, an
    // unclosed one, an unknown symbol, a doubled operator or a doubled comma.
    if (mistyped) {
        switch (Pick(0, 4)) {
        case 0: return f + "*(";
        case 1: return "(" + f;
        case 2: return f + "+_NOSUCH" + std::to_string(Pick(1, 99));
        case 3: return f + "**2";
        default: return f + "+1,,5";
        }
    }
    return f;
}

// Opens the model document in find mode by year and code. Callers append --edit or --delete after
// it, and model-delete puts --yes in front.
std::vector<std::string> ModelFind(const std::string& model, int year)
{
    return {"open", Doc("DModelliRiclassific"), "--find", fmt::format("--set=Esercizio={}", year), "--set", "ModelloRiclassific=" + model,
            "--save"};
}

std::vector<std::string> ModelEdit(const std::string& model, int year)
{
    auto a = ModelFind(model, year);
    a.push_back("--edit");
    return a;
}

// A new line is addressed by an empty Codice, and its code is typed there. The description cell
// then finds the line by that code.
void AddRow(std::vector<std::string>& args, const std::string& code)
{
    args.insert(args.end(), {"--add-row", kRows, fmt::format("--cell={}:Codice=:Codice={}", kRows, code),
                             RowCell(code, "Descrizione", "Riga " + code)});
}

// The budget selection lists the economic accounts (type 0) unless asked for the others.
std::vector<std::string> Generator::LeafAccounts(const Company& company, bool economic) const
{
    // Leaf accounts are those whose UltimoLivelloRaggrupp has low 16 bits equal to 1; economic
    // also requires TipoConto 0.
    return Column(company.Query(std::string("SELECT ContoKvz FROM Kvz_AnagConti WHERE Esercizio = ? "
                                            "AND UltimoLivelloRaggrupp % 65536 = 1 ") +
                                    (economic ? "AND TipoConto % 65536 = 0 " : "") + "ORDER BY ContoKvz",
                                {int64_t(year_)}));
}

// where is pasted after the year filter, so it must be empty or begin with AND.
std::vector<std::string> Generator::Models(const Company& company, const char* where) const
{
    return Column(company.Query(std::string("SELECT ModelloRiclassific FROM Kvz_RiclassificazioneTesta WHERE Esercizio = ? ") +
                                where + " ORDER BY ModelloRiclassific", {int64_t(year_)}));
}

// Each row gives code, position, kind (low 16 bits) and formula, ordered by position. Callers read
// the kind at index 2, where 6 and 7 mark the rows the driver phases fill.
std::vector<Row> Generator::RowsOf(const Company& company, const std::string& model) const
{
    return company.Query("SELECT CodRiclassificato, Posizione, TipoRiga % 65536, Formula FROM Kvz_RiclassificazioneRighe "
                         "WHERE Esercizio = ? AND ModelloRiclassific = ? ORDER BY Posizione", {int64_t(year_), model});
}

// The month filter of a base-plan symbol: an operator and a month of its own or the run's ("Mese
// da del calcolo"); toDate, the months up to the run's.
std::vector<std::string> Generator::MonthFilter(bool toDate)
{
    static const std::vector<std::string> ops = {"=", "<=", ">=", "<", ">", "<>", "Compreso tra"};
    // toDate forces "<=" up to the run's month. Otherwise the run's month is taken with
    // Chance(30), but never for a drawn "<=".
    std::string op = toDate ? "<=" : OneOf(ops);
    bool ofRun = toDate || (op != "<=" && Chance(30));
    std::vector<std::string> a = {"--set", "PB_SYMB_MESE=Si", "--set=PB_SYMB_OPE_MESE=" + op};
    int from = Pick(1, 12);
    if (ofRun)
        a.insert(a.end(), {"--press", "PB_SYMB_WHERE_MESE_SYMB_DA"});
    else
        a.insert(a.end(), {"--press", "PB_SYMB_WHERE_MESE_CONST_DA", "--set", fmt::format("PB_SYMB_MESE_DA={}", from)});
    // "Compreso tra" needs an upper end. It is either a constant drawn from the lower month to 12,
    // so the range never runs backwards, or the run's month.
    if (op == "Compreso tra") {
        if (!ofRun && Chance(70))
            a.insert(a.end(), {"--press", "PB_SYMB_WHERE_MESE_CONST_A", "--set", fmt::format("PB_SYMB_MESE_A={}", Pick(from, 12))});
        else
            a.insert(a.end(), {"--press", "PB_SYMB_WHERE_MESE_SYMB_A"});
    }
    return a;
}

// What a code or result symbol reads of its rows (PREFIX "RCL" or "OUTRCL"): the main formula's
// figure or a column's (1 to 10), or a budget's, summed or averaged over its range.
std::vector<std::string> Generator::SymbolValue(const char* prefix, bool budget)
{
    // With Chance(30) the aggregate becomes Media. A budget symbol reads Budget A, B or C;
    // otherwise Chance(40) reads a column 1..10, and else the main formula.
    std::vector<std::string> a;
    if (Chance(30))
        a.push_back(fmt::format("--set={}_SYMB_FUNZ_AGGREG=Media", prefix));
    if (budget)
        a.insert(a.end(), {"--press", fmt::format("{}_SYMB_USA_FORMULA_DEL_BUDGET", prefix),
                           fmt::format("--set={}_SYMB_USA_TIPO_BUDGET=Budget {}", prefix, OneOf(std::vector<std::string>{"A", "B", "C"}))});
    else if (Chance(40))
        a.insert(a.end(), {"--press", fmt::format("{}_SYMB_USA_FORMULA_COLONNA", prefix), "--set",
                           fmt::format("{}_SYMB_NR_COLONNA={}", prefix, Pick(1, 10))});
    return a;
}

Step Generator::Next(const Company& company)
{
    // Each pass makes a fresh Step, so arguments a builder wrote before returning false are
    // dropped.
    for (;;) {
        const StepKind* kind = Weighted(kinds_, total_);
        Step step;
        step.kind = kind->name;
        // A kind with nothing to work on in this company (no budget to delete, say) draws again.
        if (Build(kind->name, company, step))
            return step;
    }
}

bool Generator::Build(const std::string& kind, const Company& company, Step& step)
{
    // The chain stops at the first builder that returns true. Each builder returns false for kinds
    // it does not handle, so a builder's false for its own kind falls through the rest to false.
    return BuildBudgets(kind, company, step) || BuildSymbols(kind, company, step) || BuildRows(kind, company, step) ||
           BuildRecords(kind, company, step) || BuildRuns(kind, company, step) || BuildPlan(kind, company, step) ||
           BuildPlanBudgets(kind, company, step) || BuildModel(kind, company, step) || BuildCentreModels(kind, company, step) ||
           BuildReach(kind, company, step);
}

// The budgets from their selection, the adjustments spread over the year, the rebuild.
bool Generator::BuildBudgets(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;
    const std::string y = std::to_string(year_);
    auto budgetOpen = [&](const std::string& account) {
        a = {"open", Doc("BDSelezBudget"), "--dblclick", "Conti:Conto Kvz=" + account};
    };

    if (kind == "budget-month" || kind == "budget-quarters" || kind == "budget-mistyped") {
        auto accounts = LeafAccounts(company, true);
        if (accounts.empty())
            return false;
        bool mistyped = kind == "budget-mistyped";
        // Under budget-mistyped, Chance(30) types a made-up code, "9" plus six drawn characters,
        // in place of an account from the list.
        std::string account = mistyped && Chance(30) ? "9" + NewCode("", 6) : OneOf(accounts);
        budgetOpen(account);
        if (kind == "budget-quarters") {
            a.push_back("--press");
            a.push_back("BDG_PER_TRIMESTRE");
            // Each quarter is filled only with Chance(70), so some may stay empty before
            // BDG_RIPARTISCI spreads them over the months.
            for (int q = 1; q <= 4; ++q)
                if (Chance(70))
                    a.push_back(fmt::format("--set={}° trimestre={}", q, Amount(false)));
            a.insert(a.end(), {"--press", "BDG_RIPARTISCI"});
        } else {
            int months = Pick(1, 3);
            for (int i = 0; i < months; ++i) {
                // Mistyped months 0 and 13 fall outside 1..12. Amounts are mistyped with
                // Chance(70), and only under budget-mistyped.
                int month = mistyped && Chance(30) ? OneOf(std::vector<int>{0, 13}) : Pick(1, 12);
                a.push_back(fmt::format("--cell=Righe budget:Mese={}:Importo={}", month, Amount(mistyped && Chance(70))));
            }
        }
        a.push_back("--save");
        return true;
    }
    if (kind == "budget-centre") {
        // A cost centre's or job's own budget, from the selection: carried into its account's.
        auto splits = company.Query("SELECT s.ContoKvz, s.CentroCommessa FROM Kvz_CentriCommPianoConti s JOIN Kvz_AnagConti c "
                                    "ON c.Esercizio = s.Esercizio AND c.ContoKvz = s.ContoKvz WHERE s.Esercizio = ? "
                                    "AND c.UltimoLivelloRaggrupp % 65536 = 1 AND c.TipoConto % 65536 = 0 "
                                    "ORDER BY s.ContoKvz, s.CentroCommessa, s.Tipo", {year});
        if (splits.empty())
            return false;
        const Row& split = OneOf(splits);
        // The step records the split's account as unbalances.
        step.unbalances = Text(split[0]);
        a = {"open", Doc("BDSelezBudget"), "--row", "Conti:Conto Kvz=" + Text(split[0]), "--dblclick",
             "Centri commesse:CentroCommessa=" + Text(split[1]),
             fmt::format("--cell=Righe budget:Mese={}:Importo={}", Pick(1, 12), Amount(false)), "--save"};
        return true;
    }
    if (kind == "budget-delete") {
        auto budgets = Column(company.Query("SELECT DISTINCT ContoKvz FROM Kvz_BudgetT WHERE Esercizio = ? "
                                            "AND CentroCommessa = '' ORDER BY ContoKvz", {year}));
        if (budgets.empty())
            return false;
        // Only budgets with no centre or job are chosen, and --yes confirms the delete.
        a = {"--yes", "open", Doc("DBudget"), "--find", "--set=Conto raggruppato=" + OneOf(budgets), "--save", "--delete"};
        return true;
    }
    if (kind == "adjustment-spread") {
        auto accounts = Column(company.Query("SELECT ContoKvz FROM Kvz_AnagConti WHERE Esercizio = ? AND ProponiInAssest % 65536 = 1 "
                                             "AND UltimoLivelloRaggrupp % 65536 = 1 AND TipoConto % 65536 = 0 ORDER BY ContoKvz", {year}));
        if (accounts.empty())
            return false;
        // The two --answer pairs reply yes to the prompts ending in "Le salvo?" and
        // "cancellarli?". The total amount is mistyped with Chance(10).
        a = {"--answer", "Le salvo?=yes", "--answer", "cancellarli?=yes", "open", Doc("BDSelezAssestamento"),
             "--dblclick", "Conti:Conto Kvz=" + OneOf(accounts), "--set=Importo totale=" + Amount(Chance(10)),
             "--press", "&Ripartizione", "--close"};
        return true;
    }
    if (kind == "rebuild" || kind == "rebuild-remove-unused") {
        // The rebuild runs for the generator's year. rebuild-remove-unused also presses the option
        // that removes unused centres and jobs.
        a = {"open", Doc("BDRicostruzAssestamento"), "--set=Per l'esercizio:=" + y};
        if (kind == "rebuild-remove-unused")
            a.insert(a.end(), {"--press", "Annulla dal piano dei conti KVZ i centri e le commesse non utilizzati, non ripartiti e non assestatii"});
        a.push_back("--run");
        return true;
    }
    return false;
}

// The base-plan symbols, saved on their own or deleted from a row's formula editor.
bool Generator::BuildSymbols(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;

    if (kind == "pbase-symbol" || kind == "pbase-symbol-months" || kind == "pbase-symbol-month-to-date") {
        auto ms = Models(company, "AND TipoModello % 65536 = 0");
        auto accounts = Column(company.Query("SELECT ContoKvz FROM Kvz_AnagConti WHERE Esercizio = ? ORDER BY ContoKvz", {year}));
        if (ms.empty() || accounts.empty())
            return false;
        std::string model = OneOf(ms);
        auto existing = Column(company.Query("SELECT NomeSimbolo FROM Kvz_AnagSimboli WHERE Esercizio = ? AND ModelloRiclassific = ? "
                                             "AND TipoSimbolo % 65536 = 0 ORDER BY NomeSimbolo", {year, model}));
        // With Chance(30) an existing name is reused, so the save meets a symbol already defined;
        // otherwise a new "S" code is made.
        std::string name = !existing.empty() && Chance(30) ? OneOf(existing) : NewCode("S", 3);
        a = {"open", Doc("BDPropSimboloPBase"), "--set", "PB_SYMB_MODELLO=" + model, "--set", "PB_SYMB_NOME_SIMBOLO=" + name,
             "--press", "PB_SYMB_SEL_SALDO"};
        if (Chance(70)) {
            a.insert(a.end(), {"--set=PB_SYMB_OPE_CONTO==", "--set", "PB_SYMB_CONTO_DA=" + OneOf(accounts)});
        } else {
            std::string from = OneOf(accounts), to = OneOf(accounts);
            // The bounds are ordered by string comparison, so CONTO_DA never sorts after CONTO_A.
            if (to < from)
                std::swap(from, to);
            a.insert(a.end(), {"--set=PB_SYMB_OPE_CONTO=Compreso tra", "--set", "PB_SYMB_CONTO_DA=" + from, "--set", "PB_SYMB_CONTO_A=" + to});
        }
        if (kind != "pbase-symbol") {
            auto filter = MonthFilter(kind == "pbase-symbol-month-to-date");
            a.insert(a.end(), filter.begin(), filter.end());
        }
        a.push_back("--save");
        return true;
    }
    if (kind == "symbol-delete" || kind == "symbol-delete-used") {
        // From the formula editor of one of the model's rows, a base-plan symbol of the model that
        // no formula or macro of the model names (or one that one does).
        auto ms = Models(company, "AND TipoModello % 65536 = 0");
        if (ms.empty())
            return false;
        std::string model = OneOf(ms);
        auto rows = Column(RowsOf(company, model));
        if (rows.empty())
            return false;
        std::string texts;
        for (const auto& r : company.Query("SELECT Formula, Formula1, Formula2, Formula3, Formula4, Formula5, Formula6, Formula7, Formula8, "
                                           "Formula9, Formula10, FormulaBudgetA, FormulaBudgetB, FormulaBudgetC "
                                           "FROM Kvz_RiclassificazioneRighe WHERE Esercizio = ? AND ModelloRiclassific = ?", {year, model}))
            for (const auto& v : r)
                texts += Text(v) + " ";
        for (const auto& f : Column(company.Query("SELECT Formula FROM Kvz_AnagMacro WHERE Esercizio = ? AND ModelloRiclassific = ?",
                                                  {year, model})))
            texts += f + " ";
        // A name counts as used when "_" + name is followed by the end of the text or by a
        // character that is neither alphanumeric nor "_". For SAB, "_SAB*2" matches and "_SABC"
        // does not.
        auto used = [&](const std::string& name) {
            for (size_t at = texts.find("_" + name); at != std::string::npos; at = texts.find("_" + name, at + 1)) {
                size_t end = at + 1 + name.size();
                if (end >= texts.size() || !(std::isalnum(static_cast<unsigned char>(texts[end])) || texts[end] == '_'))
                    return true;
            }
            return false;
        };
        auto symbols = Column(company.Query("SELECT NomeSimbolo FROM Kvz_AnagSimboli WHERE Esercizio = ? AND ModelloRiclassific = ? "
                                            "AND TipoSimbolo % 65536 = 0 ORDER BY NomeSimbolo", {year, model}));
        // The editor lists the model's base-plan symbols by name: a line is chosen by its number.
        // The deletion is kept as it is confirmed; the command ends there, leaving the model's edit
        // (whose rows earlier steps may have left unable to pass the editor's OK) unsaved.
        std::vector<size_t> pick;
        // Positions are 1-based, matching the editor's list, which the query orders by name.
        for (size_t i = 0; i < symbols.size(); ++i)
            if (used(symbols[i]) == (kind == "symbol-delete-used"))
                pick.push_back(i + 1);
        if (pick.empty())
            return false;
        a = ModelEdit(model, year_);
        // --yes goes first so the deletion's confirmation is answered.
        a.insert(a.begin(), "--yes");
        a.insert(a.end(), {"--dblclick", fmt::format("{}:Codice={}:Formula", kRows, OneOf(rows)), "--select",
                           fmt::format("Simboli definiti={}", OneOf(pick)), "--press", "Elimina simbolo"});
        return true;
    }
    return false;
}

// A row of the model to delete: one the cost drivers of the year name in it (their measuring or
// reallocation codes), or one they do not; "" when there is none.
std::string Generator::RowToDelete(const Company& company, const std::string& model, const std::vector<Row>& rows, bool byDrivers)
{
    // The UNION gathers the measuring code of every driver that targets the model, plus its cost
    // lines' reallocation and standard reallocation codes, without duplicates. A row is kept when
    // its presence among them matches byDrivers.
    const int64_t year = year_;
    auto named = Column(company.Query(
        "SELECT h.RiclassificazioneDrivers FROM KvzDriversTesta h JOIN KvzDriversModelli t ON t.Esercizio = h.Esercizio "
        "AND t.ModelloDrivers = h.ModelloDrivers WHERE t.EsercizioRiclassific = ? AND t.ModelloRiclassific = ? "
        "UNION SELECT c.CodRiclRibaldamento FROM KvzDriversCosti c JOIN KvzDriversModelli t ON t.Esercizio = c.Esercizio "
        "AND t.ModelloDrivers = c.ModelloDrivers WHERE t.EsercizioRiclassific = ? AND t.ModelloRiclassific = ? "
        "UNION SELECT c.CodRiclRibaldamentoStd FROM KvzDriversCosti c JOIN KvzDriversModelli t ON t.Esercizio = "
        "c.Esercizio AND t.ModelloDrivers = c.ModelloDrivers WHERE t.EsercizioRiclassific = ? AND t.ModelloRiclassific = ?",
        {year, model, year, model, year, model}));
    std::vector<std::string> codes;
    for (const auto& r : rows)
        if ((std::find(named.begin(), named.end(), Text(r[0])) != named.end()) == byDrivers)
            codes.push_back(Text(r[0]));
    return codes.empty() ? "" : OneOf(codes);
}

// A model's rows: added, changed, deleted, and reading symbols of their own kinds.
bool Generator::BuildRows(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;

    if (kind == "row-add" || kind == "row-edit" || kind == "row-delete" || kind == "row-delete-driver-code" ||
        kind == "row-mistyped" || kind == "row-extra-symbol" || kind == "row-result-symbol" || kind == "row-result-symbol-drivers" ||
        kind == "row-result-symbol-range" || kind == "row-result-symbol-budget" || kind == "row-reads-drivers-row" ||
        kind == "row-code-clash") {
        // A row a driver needs is sought among its targets.
        auto ms = Models(company, kind == "row-delete-driver-code"
                                      ? "AND TipoModello % 65536 = 0 AND ModelloRiclassific IN (SELECT t.ModelloRiclassific FROM "
                                        "KvzDriversModelli t WHERE t.EsercizioRiclassific = Kvz_RiclassificazioneTesta.Esercizio)"
                                      : "AND TipoModello % 65536 = 0");
        if (ms.empty())
            return false;
        std::string model = OneOf(ms);
        auto rows = RowsOf(company, model);
        // Every row except kind 6 counts as a formula row here, so an edit never rewrites a row
        // whose kind is 6.
        std::vector<std::pair<std::string, int>> formulaRows;
        for (const auto& r : rows)
            if (Number(r[2]) != 6)
                formulaRows.emplace_back(Text(r[0]), static_cast<int>(Number(r[1])));
        a = ModelEdit(model, year_);
        if (kind == "row-add") {
            std::string code = NewCode("W", 2);
            AddRow(a, code);
            // 1 << 30 as the position lets the formula read every existing row, since the new row
            // is added after them.
            a.push_back(RowCell(code, "Formula", Formula(company, model, false, 1 << 30)));
        } else if (kind == "row-edit" || kind == "row-mistyped") {
            if (formulaRows.empty())
                return false;
            const auto& [code, position] = OneOf(formulaRows);
            // An edited row reads only rows at a lower position, which keeps the formulas free of
            // cycles.
            a.push_back(RowCell(code, "Formula", Formula(company, model, kind == "row-mistyped", position)));
        } else if (kind == "row-delete" || kind == "row-delete-driver-code") {
            std::string code = RowToDelete(company, model, rows, kind == "row-delete-driver-code");
            if (code.empty())
                return false;
            a.push_back(fmt::format("--delete-row={}:Codice={}", kRows, code));
            // A row a driver needs is removed only once confirmed.
            if (kind == "row-delete-driver-code") {
                // With Chance(30) no --yes is added, so the confirmation stays unanswered.
                step.unanswered = Chance(30);
                if (!step.unanswered)
                    a.insert(a.begin(), "--yes");
            }
        } else if (kind == "row-extra-symbol") {
            auto codes = Column(company.Query("SELECT CodExtracont FROM Kvz_CodExtracontabili WHERE Esercizio = ? ORDER BY CodExtracont", {year}));
            if (codes.empty())
                return false;
            // The extra symbol covers a single code (from and to are the same), and the new row's
            // formula multiplies it by 1..9.
            std::string code = NewCode("W", 2), name = NewCode("X", 3), extra = OneOf(codes);
            AddRow(a, code);
            a.insert(a.end(), {"--dblclick", fmt::format("{}:Codice={}:Formula", kRows, code), "--press", "Extracontabili",
                               "--press", "Definisci nuovo simbolo", "--set", "EX_SYMB_NOME_SIMBOLO=" + name,
                               "--set", "EX_SYMB_CODICE_DA=" + extra, "--set", "EX_SYMB_CODICE_A=" + extra, "--press", "OK",
                               fmt::format("--set=Formula :=_{}*{}", name, Pick(1, 9)), "--press", "OK"});
        } else if (kind == "row-result-symbol" || kind == "row-result-symbol-drivers" || kind == "row-result-symbol-range" ||
                   kind == "row-result-symbol-budget") {
            // A model that comes before this one by priority, then code, so that the two seldom read
            // each other: models that do keep that order, and the first reads the second as its
            // previous run left it.
            std::vector<std::string> others;
            auto order = company.Query("SELECT ModelloRiclassific, Priorita FROM Kvz_RiclassificazioneTesta WHERE Esercizio = ? "
                                       "AND TipoModello % 65536 = 0", {year});
            std::pair<double, std::string> self{0, model};
            for (const auto& r : order)
                if (Text(r[0]) == model)
                    self = {Number(r[1]), model};
            // Models are ordered by (priority, code) pairs. A lower priority, or an equal one with
            // a smaller code, comes before.
            for (const auto& r : order)
                if (std::make_pair(Number(r[1]), Text(r[0])) < self)
                    others.push_back(Text(r[0]));
            // Sorting by code makes the draw below depend only on which models qualify, not on the
            // query's order.
            std::sort(others.begin(), others.end());
            if (others.empty())
                return false;
            std::string other = OneOf(others);
            // The rows the driver phases fill (kinds "Drivers" and "Drivers ripartiti"), or the others.
            std::vector<std::string> otherRows;
            std::string read, readTo;
            bool range = kind == "row-result-symbol-range" || kind == "row-result-symbol-budget";
            if (range) {
                // A range of rows by position, none of them written by the driver phases or other
                // procedures (kinds 6 to 9), with a column, a budget and an aggregate now and then.
                auto all = RowsOf(company, other);
                std::vector<size_t> starts;
                for (size_t i = 0; i < all.size(); ++i)
                    if (Number(all[i][2]) < 6)
                        starts.push_back(i);
                if (starts.empty())
                    return false;
                size_t from = OneOf(starts), to = from;
                // The range grows from its start by up to four rows and stops at the end or at a
                // row of kind 6 or more. For example, kinds [0, 0, 6, 0] starting at 0 with four
                // more give rows 0..1.
                for (int more = Pick(0, 4); more > 0 && to + 1 < all.size() && Number(all[to + 1][2]) < 6; --more)
                    ++to;
                read = Text(all[from][0]);
                readTo = Text(all[to][0]);
            } else {
                // The drivers variant reads rows of kind 6 or 7; the others read rows of any other
                // kind.
                for (const auto& r : RowsOf(company, other))
                    if ((Number(r[2]) == 6 || Number(r[2]) == 7) == (kind == "row-result-symbol-drivers"))
                        otherRows.push_back(Text(r[0]));
                if (otherRows.empty())
                    return false;
                read = readTo = OneOf(otherRows);
            }
            std::string code = NewCode("W", 2), name = NewCode("Y", 3);
            AddRow(a, code);
            a.insert(a.end(), {"--dblclick", fmt::format("{}:Codice={}:Formula", kRows, code), "--press", "Risultato",
                               "--press", "Definisci nuovo simbolo", "--set", "OUTRCL_NOME_SIMBOLO=" + name,
                               "--set", "OUTRCL_SYMB_MODELLO=" + other, "--set", "OUTRCL_SYMB_CODICE=" + read,
                               "--set", "OUTRCL_SYMB_CODICE_A=" + readTo});
            if (range) {
                auto value = SymbolValue("OUTRCL", kind == "row-result-symbol-budget");
                a.insert(a.end(), value.begin(), value.end());
            }
            a.insert(a.end(), {"--press", "OK", "--press", "OK"});
        } else if (kind == "row-reads-drivers-row") {
            std::string driversRow;
            // The last kind-6 row by position is the one read, times 2.
            for (const auto& r : rows)
                if (Number(r[2]) == 6)
                    driversRow = Text(r[0]);
            if (driversRow.empty())
                return false;
            std::string code = NewCode("W", 2);
            AddRow(a, code);
            a.push_back(RowCell(code, "Formula", "_R" + driversRow + "*2"));
        } else {  // row-code-clash
            auto symbols = Column(company.Query("SELECT NomeSimbolo FROM Kvz_AnagSimboli WHERE Esercizio = ? AND ModelloRiclassific = ? "
                                                "AND TipoSimbolo % 65536 = 0 AND NomeSimbolo LIKE 'R%' ORDER BY NomeSimbolo", {year, model}));
            if (symbols.empty())
                return false;
            // A symbol named R + X is written _RX in a formula, the same text as a reference to
            // row X, and the new row makes that clash. Symbol "RAB" gives row "AB".
            std::string code = OneOf(symbols).substr(1);
            AddRow(a, code);
            a.push_back(RowCell(code, "Formula", "2"));
        }
        a.push_back("--save");
        return true;
    }
    return false;
}

// The models, extra-accounting codes, groupings and accounts as records.
bool Generator::BuildRecords(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;

    if (kind == "model-new") {
        std::string model = NewCode("W", 3);
        a = {"open", Doc("DModelliRiclassific"), "--new", "--set", "ModelloRiclassific=" + model, "--set=Descrizione=Modello " + model};
        int n = Pick(1, 4);
        std::vector<std::string> codes;
        for (int i = 1; i <= n; ++i) {
            std::string code = NewCode("W", 2);
            // A repeated code is skipped, so the model may get fewer than n rows. Line numbers
            // follow codes.size(), which keeps the grid's lines consecutive.
            if (std::find(codes.begin(), codes.end(), code) != codes.end())
                continue;
            std::string f = std::to_string(Pick(1, 1000));
            // With Chance(60) a formula reads an earlier row of the new model, never a later one.
            if (!codes.empty() && Chance(60))
                f = "_R" + OneOf(codes) + OneOf(std::vector<std::string>{"+", "-", "*"}) + f;
            codes.push_back(code);
            size_t row = codes.size();
            a.insert(a.end(), {"--add-row", kRows, fmt::format("--cell={}:{}:Codice={}", kRows, row, code),
                               fmt::format("--cell={}:{}:Formula={}", kRows, row, f)});
        }
        a.push_back("--save");
        return true;
    }
    if (kind == "model-copy") {
        auto ms = Models(company, "AND TipoModello % 65536 = 0");
        if (ms.empty())
            return false;
        std::string from = OneOf(ms), model = NewCode("W", 3);
        // The source and the new code are kept on the step next to the arguments.
        step.copiedFrom = from;
        step.copyName = model;
        a = {"open", Doc("DModelliRiclassific"), "--new", "--set", "ModelloRiclassific=" + model, "--set=Descrizione=Copia di " + from,
             "--set", "RCL_COPIA_DA=" + from, "--press", "RCL_COPIA", "--save"};
        return true;
    }
    if (kind == "model-delete") {
        auto own = Models(company, "AND ModelloRiclassific LIKE 'W%'");
        auto all = Models(company, "");
        if (all.empty())
            return false;
        // With Chance(70) a model whose code begins with W is deleted; otherwise any model of the
        // year.
        std::string model = !own.empty() && Chance(70) ? OneOf(own) : OneOf(all);
        a = ModelFind(model, year_);
        a.insert(a.begin(), "--yes");
        a.push_back("--delete");
        return true;
    }
    if (kind == "extra-code-new" || kind == "extra-code-month" || kind == "extra-code-mistyped") {
        auto codes = Column(company.Query("SELECT CodExtracont FROM Kvz_CodExtracontabili WHERE Esercizio = ? ORDER BY CodExtracont", {year}));
        auto monthFormula = [&](bool mistyped) {
            std::string f = std::to_string(Pick(0, 60));
            if (Chance(20))
                f += "*" + std::to_string(Pick(1, 3));
            // A month's formula is 0..60, times 1..3 with Chance(20); mistyped appends "*(". Only
            // the first month of extra-code-mistyped is mistyped.
            return mistyped ? f + "*(" : f;
        };
        // With no extra codes yet, the month and mistyped kinds make a new code instead.
        if (kind == "extra-code-new" || codes.empty()) {
            std::string code = NewCode("WX", 3);
            a = {"open", Doc("DCodExtracont"), "--new", "--set", "Codice=" + code, "--set=Descrizione=Codice " + code};
            for (int m = 1; m <= 12; ++m)
                if (Chance(70))
                    a.push_back(fmt::format("--cell=Mesi:{}:Formula={}", m, monthFormula(false)));
        } else {
            a = {"open", Doc("DCodExtracont"), "--find", "--set", "Codice=" + OneOf(codes), "--save", "--edit"};
            int n = Pick(1, 3);
            for (int i = 0; i < n; ++i)
                a.push_back(fmt::format("--cell=Mesi:{}:Formula={}", Pick(1, 12), monthFormula(kind == "extra-code-mistyped" && i == 0)));
        }
        a.push_back("--save");
        return true;
    }
    if (kind == "extra-code-delete" || kind == "extra-code-delete-used") {
        // Each code is paired with the count of the year's extra symbols whose
        // ValoreCodice..ValoreCodiceA range holds it, which InUse reads.
        auto codes = company.Query("SELECT c.CodExtracont, (SELECT COUNT(*) FROM Kvz_SimboliCodExtracont s WHERE s.Esercizio = c.Esercizio "
                                   "AND c.CodExtracont BETWEEN s.ValoreCodice AND s.ValoreCodiceA) FROM Kvz_CodExtracontabili c "
                                   "WHERE c.Esercizio = ? ORDER BY c.CodExtracont", {year});
        std::vector<std::string> pick = InUse(codes, kind == "extra-code-delete-used");
        if (pick.empty())
            return false;
        a = {"--yes", "open", Doc("DCodExtracont"), "--find", "--set", "Codice=" + OneOf(pick), "--save", "--delete"};
        return true;
    }
    if (kind == "grouping-new") {
        std::string code = NewCode("WG", 2);
        a = {"open", Doc("DCodRaggruppamenti"), "--new", "--set", "CodRaggrupp=" + code, "--set=Descrizione=Gruppo " + code, "--save"};
        return true;
    }
    if (kind == "grouping-delete" || kind == "grouping-delete-used") {
        // Groupings carry no year, so their use is counted over every year's models.
        auto groups = company.Query("SELECT g.CodRaggrupp, (SELECT COUNT(*) FROM Kvz_RiclassificazioneRaggrupp r "
                                    "WHERE r.CodRaggrupp = g.CodRaggrupp) FROM Kvz_CodRaggrupp g ORDER BY g.CodRaggrupp");
        std::vector<std::string> pick = InUse(groups, kind == "grouping-delete-used");
        if (pick.empty())
            return false;
        a = {"--yes", "open", Doc("DCodRaggruppamenti"), "--find", "--set", "CodRaggrupp=" + OneOf(pick), "--save", "--delete"};
        return true;
    }
    if (kind == "account-delete") {
        // All leaf accounts are candidates, economic or not.
        auto accounts = LeafAccounts(company, false);
        if (accounts.empty())
            return false;
        a = {"--yes", "open", Doc("DAnagConti"), "--find", "--set", "ContoKvz=" + OneOf(accounts), "--save", "--delete"};
        return true;
    }
    if (kind == "account-centre-remove") {
        // A cost centre's or job's row taken off an account in the register; now and then with
        // nobody to answer, which keeps a split in use.
        auto splits = company.Query("SELECT ContoKvz, CentroCommessa FROM Kvz_CentriCommPianoConti WHERE Esercizio = ? "
                                    "ORDER BY ContoKvz, CentroCommessa, Tipo", {year});
        if (splits.empty())
            return false;
        const Row& split = OneOf(splits);
        a = {"open", Doc("DAnagConti"), "--find", "--set", "ContoKvz=" + Text(split[0]), "--save", "--edit",
             "--delete-row", "Centri/Commesse:Codice=" + Text(split[1]), "--save"};
        // --yes goes first only when Chance(80) holds.
        if (Chance(80))
            a.insert(a.begin(), "--yes");
        return true;
    }
    return false;
}

// An active driver of the year whose measuring code or a reallocation code is not a row of one
// of its targets of this company ("" when none is).
std::string Generator::BrokenDriver(const Company& company) const
{
    // missing(code) is true when the code is not empty and the target's model for its year has no
    // row with it.
    auto missing = [](const char* code) {
        return fmt::format("(COALESCE({0}, '') <> '' AND NOT EXISTS (SELECT 1 FROM Kvz_RiclassificazioneRighe r WHERE r.Esercizio = "
                           "t.EsercizioRiclassific AND r.ModelloRiclassific = t.ModelloRiclassific AND r.CodRiclassificato = {0}))",
                           code);
    };
    // Only active drivers with targets of this company (Ditta blank or '.') count; the first by
    // code is returned.
    auto broken = Column(company.Query(
        "SELECT DISTINCT h.ModelloDrivers FROM KvzDriversTesta h JOIN KvzDriversModelli t ON t.Esercizio = h.Esercizio AND "
        "t.ModelloDrivers = h.ModelloDrivers JOIN Kvz_RiclassificazioneTesta m ON m.Esercizio = t.EsercizioRiclassific AND "
        "m.ModelloRiclassific = t.ModelloRiclassific WHERE h.Esercizio = ? AND h.Disattivo = 0 AND TRIM(t.Ditta) IN ('', '.') "
        "AND (" + missing("h.RiclassificazioneDrivers") + " OR EXISTS (SELECT 1 FROM KvzDriversCosti c WHERE c.Esercizio = h.Esercizio "
        "AND c.ModelloDrivers = h.ModelloDrivers AND (" + missing("c.CodRiclRibaldamento") + " OR " +
        missing("c.CodRiclRibaldamentoStd") + "))) ORDER BY h.ModelloDrivers",
        {int64_t(year_)}));
    return broken.empty() ? "" : broken.front();
}

// The runs, the prints, the comparison, the host's postings and the import.
bool Generator::BuildRuns(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;
    const std::string y = std::to_string(year_);

    if (kind == "run" || kind == "run-drivers" || kind == "run-months" || kind == "run-data-kind" ||
        kind == "run-data-kind-drivers") {
        // Only run-months narrows the months, to from..to with from <= to.
        int from = 1, to = 12;
        if (kind == "run-months") {
            from = Pick(1, 12);
            to = Pick(from, 12);
        }
        step.runFrom = from;
        step.runTo = to;
        a = {"open", Doc("DRiclassificPianoBase"), "--set", "RCL_PBASE_ESERCIZIO=" + y, "--set", fmt::format("RCL_PBASE_DAL_MESE={}", from),
             "--set", fmt::format("RCL_PBASE_MESE={}", to)};
        // how picks the selection: 0..3 all models, 4..5 a grouping when there is one, and
        // otherwise a range of codes. run-drivers always takes all models, and so does a year with
        // no type-0 model.
        int how = kind == "run-drivers" ? 0 : Pick(0, 9);
        auto groups = Column(company.Query("SELECT DISTINCT CodRaggrupp FROM Kvz_RiclassificazioneRaggrupp WHERE Esercizio = ? "
                                           "ORDER BY CodRaggrupp", {year}));
        auto ms = Models(company, "AND TipoModello % 65536 = 0");
        if (how <= 3 || ms.empty()) {
            a.insert(a.end(), {"--set", "RCL_PBASE_TUTTI_MOD=Si"});
            // results records the selection: "*" for all, "@" and a grouping, or "m1..m2".
            step.results = "*";
        } else if (how <= 5 && !groups.empty()) {
            std::string g = OneOf(groups);
            a.insert(a.end(), {"--set", "RCL_PBASE_SEL_PER_RAGGRUPP=Si", "--set", "RCL_PBASE_RAGGRUPP=" + g});
            step.results = "@" + g;
        } else {
            // With Chance(60) the range is a single model; the swap keeps m1 <= m2.
            std::string m1 = OneOf(ms), m2 = Chance(60) ? m1 : OneOf(ms);
            if (m2 < m1)
                std::swap(m1, m2);
            a.insert(a.end(), {"--set", "RCL_PBASE_SEL_PER_CODICE=Si", "--set", "RCL_PBASE_TUTTI_MOD=No", "--set",
                               "RCL_PBASE_MODELLO=" + m1, "--set", "RCL_PBASE_MODELLO_A=" + m2});
            step.results = m1 + ".." + m2;
        }
        // Drivers run for both drivers kinds, never for run-data-kind, and otherwise with
        // Chance(15). Only then is BrokenDriver's answer recorded.
        step.drivers = kind == "run-drivers" || kind == "run-data-kind-drivers" || (kind != "run-data-kind" && Chance(15));
        if (step.drivers) {
            a.insert(a.end(), {"--set", "CALCOLA_DRIVERS=Si"});
            step.brokenDriver = BrokenDriver(company);
        }
        // The other data kinds than the symbols' own choice.
        if (kind == "run-data-kind" || kind == "run-data-kind-drivers") {
            static const std::vector<std::string> dataKinds = {"Saldo senza extracontabili", "Rateo", "Valore assestato"};
            // dataKind 1..3 indexes the labels from 0, so 2 types "Rateo".
            step.dataKind = Pick(1, 3);
            a.push_back("--set=RCL_PBASE_TIPO_DATO=" + dataKinds[static_cast<size_t>(step.dataKind - 1)]);
        }
        a.push_back("--run");
        return true;
    }
    if (kind == "print") {
        // Only models with stored results are printed; the month range always has from <= to.
        auto ms = Column(company.Query("SELECT DISTINCT ModelloRiclassific FROM Kvz_Riclassificato WHERE Esercizio = ? "
                                       "ORDER BY ModelloRiclassific", {year}));
        if (ms.empty())
            return false;
        step.printModel = OneOf(ms);
        step.printFrom = Pick(1, 12);
        step.printTo = Pick(step.printFrom, 12);
        a = {"open", Doc("BDStampaReportRiclassific"), "--set", "Codice:=" + step.printModel,
             fmt::format("--set=Dal mese:={}", step.printFrom), fmt::format("--set=Al mese:={}", step.printTo), "--run"};
        return true;
    }
    if (kind == "compare") {
        auto ms = Column(company.Query("SELECT DISTINCT r.ModelloRiclassific FROM Kvz_Riclassificato r JOIN Kvz_RiclassificazioneTesta t "
                                       "ON t.Esercizio = r.Esercizio AND t.ModelloRiclassific = r.ModelloRiclassific "
                                       "WHERE r.Esercizio = ? ORDER BY r.ModelloRiclassific", {year}));
        if (ms.empty())
            return false;
        // With Chance(50) a model is compared with itself, each side at its own month. Column 2
        // may instead read a value column 1..8.
        std::string m1 = OneOf(ms), m2 = Chance(50) ? m1 : OneOf(ms);
        a = {"open", Doc("BDComparazioneRiclassific"), "--set", "COMPARA_MODELLO_1=" + m1,
             "--set", fmt::format("COMPARA_MESE_A_1={}", Pick(1, 12)), "--set", "COMPARA_MODELLO_2=" + m2,
             "--set", fmt::format("COMPARA_MESE_A_2={}", Pick(1, 12))};
        if (Chance(50))
            a.insert(a.end(), {"--set", "COMPARA_VALORE_COLONNA_2=Si", "--set", fmt::format("COMPARA_VALORE_NR_COLONNA_2={}", Pick(1, 8))});
        a.push_back("--run");
        step.printModel = m1;  // the print check reads both sides from the report's name
        return true;
    }
    if (kind == "ledger-posting") {
        auto rows = company.Query("SELECT Account, BalanceMonth FROM Erp_ChartOfAccountsBalances WHERE FiscalYear = ? "
                                  "AND BalanceType % 65536 = 0 AND BalanceYear = ? ORDER BY Account, BalanceMonth", {year, year});
        if (rows.empty())
            return false;
        const Row& r = OneOf(rows);
        // A posting has no arguments. The step carries an existing balance row's account and month
        // and an amount from -500.00 to 5000.00, drawn in cents.
        step.ledger = true;
        step.account = Text(r[0]);
        step.month = static_cast<int>(Number(r[1]));
        step.amount = Pick(-50000, 500000) / 100.0;
        return true;
    }
    if (kind == "import") {
        a = {"open", "KvzNet.KvzMod.KvzBatch.ImportaSaldi", "--set", fmt::format("Importazione saldi fino al mese:={}", Pick(1, 12)),
             "--set", "anno:=" + y, "--run"};
        return true;
    }
    // Kinds that none of the builds above handles go to BuildDocument.
    return BuildDocument(kind, company, step);
}

}  // namespace walk
