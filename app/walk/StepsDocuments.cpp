// The steps through the registers, the base plan's own document, the symbols' documents, the
// monthly entries and the batches of the chart of accounts: each drawn from what the company holds.
#include "app/walk/Steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace walk {
namespace {

// Prefixed to a batch's short name to give the full name of the document that BatchRun and the
// batch builders open.
const char* const kBatch = "KvzNet.KvzMod.KvzBatch.";

// A file the step reads, kept under a name its text gives: a replay of the step finds it as it was.
std::string WriteStepFile(const std::string& stem, const std::string& text)
{
    // The name carries a hash of the text, so the same text gives the same path. A replay that
    // draws the same text finds the file the first run wrote, and a different text never
    // overwrites it.
    auto path = std::filesystem::temp_directory_path() /
                fmt::format("kvz-walk-{}-{:016x}.txt", stem, std::hash<std::string>()(text));
    // A file already under this name is left as it is: its name already stands for this text.
    if (!std::filesystem::exists(path)) {
        // Binary mode keeps the text's "\r\n" line ends as they are, with nothing added on any
        // platform.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    // The step's arguments carry this full path, so kvz reads the file from the temporary
    // directory.
    return path.string();
}

}  // namespace

// The kinds of this file, each with the function that builds it; any other kind is the drivers'.
const std::vector<Generator::DocumentKind>& Generator::DocumentKinds()
{
    // Built once, on first use. Several kinds share one builder, which tells them apart by the
    // kind it is passed (for example, the centre and account kinds of BuildPlanMonth).
    static const std::vector<DocumentKind> kinds = {
        {"plan-centre-month", &Generator::BuildPlanMonth},
        {"plan-account-month", &Generator::BuildPlanMonth},
        {"budget-code-new", &Generator::BuildBudgetCodeNew},
        {"budget-code-assign", &Generator::BuildBudgetCodeAssign},
        {"budget-code-delete", &Generator::BuildBudgetCodeDelete},
        {"budget-code-delete-used", &Generator::BuildBudgetCodeDelete},
        {"company-new", &Generator::BuildCompanyNew},
        {"company-delete", &Generator::BuildCompanyDelete},
        {"extra-symbol", &Generator::BuildSymbolForm},
        {"code-symbol", &Generator::BuildSymbolForm},
        {"result-symbol", &Generator::BuildSymbolForm},
        {"side-by-side-print", &Generator::BuildSideBySidePrint},
        {"monthly-formulas", &Generator::BuildMonthlyFormulas},
        {"regrouping", &Generator::BuildRegrouping},
        {"monthly-balances-centre", &Generator::BuildMonthlyBalances},
        {"monthly-balances-share", &Generator::BuildMonthlyBalances},
        {"monthly-balances-account", &Generator::BuildMonthlyBalances},
        {"duplicate-year", &Generator::BuildDuplicateYear},
        {"assign-balance-sheet", &Generator::BuildAssignBalanceSheet},
        {"assign-balance-sheet-adjusted", &Generator::BuildAssignBalanceSheet},
        {"extra-codes-import", &Generator::BuildExtraCodesImport},
        {"symbols-explosion", &Generator::BuildSymbolsExplosion},
        {"formula-explosion", &Generator::BuildFormulaExplosion},
        {"formula-explosion-grouped", &Generator::BuildFormulaExplosion},
    };
    // A kind missing from this table does not fail here: BuildDocument hands it to BuildDrivers.
    return kinds;
}

// Returns what the chosen builder returns: false when the company holds nothing that kind can work
// on.
bool Generator::BuildDocument(const std::string& kind, const Company& company, Step& step)
{
    // A linear search by exact name. The table is short, and each kind appears in it once.
    for (const DocumentKind& k : DocumentKinds())
        if (kind == k.name)
            return (this->*k.build)(kind, company, step);
    // BuildDrivers is expected to return false for any kind it does not know either.
    return BuildDrivers(kind, company, step);
}

// Builds "open DPianoBase", a find on the plan, then one to three "--cell" entries in the plan's
// rows, and a save.
bool Generator::BuildPlanMonth(const std::string& kind, const Company& company, Step& step)
{
    // A month or more of a base plan typed again in its own document: a cost centre's or job's,
    // found by account and centre, or an account's own, reached from the first plan of its account.
    const int64_t year = year_;
    auto& a = step.args;
    // Each row is the account, then either the centre/job or the number of the account's plans
    // that come before this one.
    std::vector<Row> plans;
    if (kind == "plan-centre-month")
        plans = company.Query("SELECT DISTINCT ContoKvz, CentroCommessa FROM Kvz_PianoBaseT WHERE Esercizio = ? AND CentroCommessa <> '' "
                              "ORDER BY ContoKvz, CentroCommessa", {year});
    else
        plans = company.Query("SELECT t.ContoKvz, (SELECT COUNT(*) FROM Kvz_PianoBaseT o WHERE o.Esercizio = t.Esercizio "
                              "AND o.ContoKvz = t.ContoKvz AND o.CodPianoBase < t.CodPianoBase) FROM Kvz_PianoBaseT t JOIN Kvz_AnagConti c "
                              "ON c.Esercizio = t.Esercizio AND c.ContoKvz = t.ContoKvz WHERE t.Esercizio = ? AND t.CentroCommessa = '' "
                              "AND c.UltimoLivelloRaggrupp % 65536 = 1 ORDER BY t.ContoKvz", {year});
    // With no plan of that kind in the year there is nothing to reopen. The step is not built.
    if (plans.empty())
        return false;
    const Row& plan = OneOf(plans);
    // The find is filled in and saved: the account alone, or the account and its centre.
    a = {"open", Doc("DPianoBase"), "--find", "--set=Conto raggruppato=" + Text(plan[0])};
    if (kind == "plan-centre-month") {
        a.insert(a.end(), {"--set=Centro/commessa=" + Text(plan[1]), "--save"});
    } else {
        // An account's own plan is reached by moving from the first plan found. The second column
        // counts the same account's plans with a lower CodPianoBase, so that many "--next" presses
        // land on it. For example, with plans P1, P2 and P3 of one account, picking P3 gives a
        // count of 2: "--first", "--next", "--next".
        a.insert(a.end(), {"--save", "--first"});
        for (int i = 0; i < static_cast<int>(Number(plan[1])); ++i)
            a.push_back("--next");
    }
    a.push_back("--edit");
    // The months are drawn on their own and can repeat, so one month may be typed twice in a step.
    int months = Pick(1, 3);
    for (int i = 0; i < months; ++i)
        a.push_back(fmt::format("--cell=Righe piano base:Mese={}:SaldoContabile={}", Pick(1, 12), Amount(i == 0 && Chance(10))));
    a.push_back("--save");
    return true;
}

bool Generator::BuildBudgetCodeNew(const std::string&, const Company& company, Step& step)
{
    // Now and then one that exists (refused, named).
    auto codes = Column(company.Query("SELECT CodiceBudget FROM Kvz_CodiciBudget ORDER BY CodiceBudget"));
    // 10% of the time an existing code is typed again (when any exists), which the save must
    // refuse. Otherwise a fresh code with the "WB" prefix is made.
    std::string code = !codes.empty() && Chance(10) ? OneOf(codes) : NewCode("WB", 3);
    step.args = {"open", Doc("DCodBudget"), "--new", "--set", "CodiceBudget=" + code, "--set=Descrizione=Budget " + code, "--save"};
    return true;
}

bool Generator::BuildBudgetCodeAssign(const std::string&, const Company& company, Step& step)
{
    // A budget code given to an account in its register: one that exists, or a new one made on
    // the fly when the question is answered (left unanswered, the code is refused).
    auto& a = step.args;
    // The account whose register is opened. LeafAccounts is called with false here, as in the
    // account kind of BuildMonthlyBalances.
    auto accounts = LeafAccounts(company, false);
    if (accounts.empty())
        return false;
    auto codes = Column(company.Query("SELECT CodiceBudget FROM Kvz_CodiciBudget ORDER BY CodiceBudget"));
    a = {"open", Doc("DAnagConti"), "--find", "--set", "ContoKvz=" + OneOf(accounts), "--save", "--edit"};
    // 60% of the time an existing code is typed (when there is one). Otherwise a new code is
    // typed, and its description and save go into the question the register asks.
    if (!codes.empty() && Chance(60)) {
        a.insert(a.end(), {"--set", "CodiceBudget=" + OneOf(codes)});
    } else {
        std::string code = NewCode("WB", 3);
        a.insert(a.end(), {"--set", "CodiceBudget=" + code, "--set=Descrizione=Budget " + code, "--save"});
        // The answer is placed before "open", among the global options. The other 15% of the time
        // the question is left unanswered, and the new code must be refused.
        if (Chance(85))
            a.insert(a.begin(), "--answer=Inserirlo?=yes");
    }
    // This save is the register's own, after the code has been set.
    a.push_back("--save");
    return true;
}

bool Generator::BuildBudgetCodeDelete(const std::string& kind, const Company& company, Step& step)
{
    // One no account uses, or one an account uses (refused).
    auto codes = company.Query("SELECT b.CodiceBudget, (SELECT COUNT(*) FROM Kvz_AnagConti c WHERE c.CodiceBudget = b.CodiceBudget) "
                               "FROM Kvz_CodiciBudget b ORDER BY b.CodiceBudget");
    // The second column counts the accounts that use each code. The "used" kind picks codes with a
    // count above 0, whose deletion must be refused. The other kind picks codes at 0.
    std::vector<std::string> pick = InUse(codes, kind == "budget-code-delete-used");
    if (pick.empty())
        return false;
    // "--yes" comes first, among the global options, so the confirmation asked on deletion is
    // answered.
    step.args = {"--yes", "open", Doc("DCodBudget"), "--find", "--set", "CodiceBudget=" + OneOf(pick), "--save", "--delete"};
    return true;
}

bool Generator::BuildCompanyNew(const std::string&, const Company& company, Step& step)
{
    // Another company of the group, named by the company's own database (the drivers' values
    // from outside then fail on it, the file being in use by the run). Without its server, refused.
    auto& a = step.args;
    auto known = Column(company.Query("SELECT Azienda FROM Kvz_Aziende ORDER BY Azienda"));
    // 10% of the time an existing company code is typed again (when any exists). Otherwise a new
    // code with the "WZ" prefix and two letters is made.
    std::string code = !known.empty() && Chance(10) ? OneOf(known) : NewCode("WZ", 2);
    a = {"open", Doc("DAziende"), "--new", "--set=Codice azienda=" + code, "--set=Descrizione=Azienda " + code,
         "--set", "Database=" + company.Target(), "--set=User ID=u"};
    // The other 10% of the time no server is typed, and the save must be refused.
    if (Chance(90))
        a.insert(a.end(), {"--set", "Server=."});
    a.push_back("--save");
    return true;
}

bool Generator::BuildCompanyDelete(const std::string&, const Company& company, Step& step)
{
    // One that no symbol or driver reads.
    auto pick = Column(company.Query("SELECT z.Azienda FROM Kvz_Aziende z WHERE NOT EXISTS (SELECT 1 FROM Kvz_AnagSimboli s WHERE s.Azienda = z.Azienda) "
                                     "AND NOT EXISTS (SELECT 1 FROM KvzDriversModelli d WHERE d.Ditta = z.Azienda) ORDER BY z.Azienda"));
    if (pick.empty())
        return false;
    step.args = {"--yes", "open", Doc("DAziende"), "--find", "--set=Codice azienda=" + OneOf(pick), "--save", "--delete"};
    return true;
}

std::pair<std::string, std::string> Generator::CodeRange(const std::vector<std::string>& codes)
{
    // Precondition: codes is not empty, which every caller checks first. j starts equal to i, so
    // the range is a single code 70% of the time.
    size_t i = static_cast<size_t>(Pick(0, static_cast<int>(codes.size()) - 1)), j = i;
    // Otherwise j is drawn from i to the end, so "from" never comes after "to" in the list's
    // order. For example, with 5 codes and i = 2, j is 2, 3 or 4.
    if (Chance(30))
        j = static_cast<size_t>(Pick(static_cast<int>(i), static_cast<int>(codes.size()) - 1));
    return std::make_pair(codes[i], codes[j]);
}

std::string Generator::SymbolName(const Company& company, const std::string& model, const char* prefix)
{
    auto names = Column(company.Query("SELECT NomeSimbolo FROM Kvz_AnagSimboli WHERE Esercizio = ? AND ModelloRiclassific = ? ORDER BY NomeSimbolo",
                                      {int64_t(year_), model}));
    // 10% of the time the name of a symbol the model already has is reused (when it has one), and
    // the save must refuse it. Otherwise a new name is made from the prefix and three letters.
    return !names.empty() && Chance(10) ? OneOf(names) : NewCode(prefix, 3);
}

// The fields are named from the prefix ("EX", "RCL", "OUTRCL"), except the column number, which is
// passed whole.
bool Generator::SymbolOptions(std::vector<std::string>& a, const char* prefix, const char* columnNumber, bool months)
{
    // 20% of the time the aggregate is set to "Media". Otherwise the form's own default stays.
    if (Chance(20))
        a.insert(a.end(), {"--set", fmt::format("{}_SYMB_FUNZ_AGGREG=Media", prefix)});
    bool column = Chance(25);
    if (column)
        a.insert(a.end(), {"--press", fmt::format("{}_SYMB_USA_FORMULA_COLONNA", prefix), "--set",
                           fmt::format("{}={}", columnNumber, Pick(1, 10))});
    // A constant month is only offered when the caller asks for months.
    if (months && Chance(25))
        a.insert(a.end(), {"--press", fmt::format("{}_TIPO_WHERE_MESE_CONST_DA", prefix), "--set",
                           fmt::format("{}_SYMB_MESE_DA={}", prefix, Pick(1, 12))});
    // The caller reads this return: a budget formula is only offered when no column was chosen.
    return column;
}

bool Generator::BuildSymbolForm(const std::string& kind, const Company& company, Step& step)
{
    // A symbol of a model over extra-accounting codes, over another model's codes, or over its results.
    const int64_t year = year_;
    auto& a = step.args;
    // Models is passed an empty WHERE addition, so every model of the year can be picked.
    auto ms = Models(company, "");
    if (ms.empty())
        return false;
    std::string model = OneOf(ms);
    if (kind == "extra-symbol") {
        auto codes = Column(company.Query("SELECT CodExtracont FROM Kvz_CodExtracontabili WHERE Esercizio = ? ORDER BY CodExtracont", {year}));
        // A symbol over extra-accounting codes needs at least one code in the year. Without one,
        // the step is not built.
        if (codes.empty())
            return false;
        auto [from, to] = CodeRange(codes);
        a = {"open", Doc("BDPropSimboloExtraC"), "--set", "EX_SYMB_MODELLO=" + model, "--set", "EX_SYMB_NOME_SIMBOLO=" + SymbolName(company, model, "E"),
             "--set", "EX_SYMB_CODICE_DA=" + from, "--set", "EX_SYMB_CODICE_A=" + to};
        // The extra-accounting form is always offered a constant month.
        SymbolOptions(a, "EX", "EX_SYMB_NR_CoLONNA", true);
    } else {
        // The model whose codes are read is drawn on its own and may be the same model the symbol
        // belongs to.
        std::string other = OneOf(ms);
        // Ordered by Posizione, so CodeRange's two ends follow the rows' order in that model.
        auto codes = Column(company.Query("SELECT CodRiclassificato FROM Kvz_RiclassificazioneRighe WHERE Esercizio = ? AND ModelloRiclassific = ? "
                                          "ORDER BY Posizione", {year, other}));
        if (codes.empty())
            return false;
        auto [from, to] = CodeRange(codes);
        const char* p = kind == "code-symbol" ? "RCL" : "OUTRCL";
        a = {"open", Doc(kind == "code-symbol" ? "BDPropSimboloRiclass" : "BDPropSimboloOutRiclass"),
             "--set", fmt::format("{}_SYMB_MODELLO_VIS={}", p, model),
             "--set", fmt::format("{}_NOME_SIMBOLO={}", p, SymbolName(company, model, kind == "code-symbol" ? "C" : "O")),
             "--set", fmt::format("{}_SYMB_MODELLO={}", p, other), "--set", fmt::format("{}_SYMB_CODICE={}", p, from),
             "--set", fmt::format("{}_SYMB_CODICE_A={}", p, to)};
        // Only a result symbol is offered a constant month. When no column was chosen, 25% of the
        // time the budget formula is pressed, with one of three budget types.
        if (!SymbolOptions(a, p, kind == "code-symbol" ? "RCL_SYMB_NR_COLONNA" : "OUTRCL_SYMB_NR_COLONNA", kind == "result-symbol") && Chance(25))
            a.insert(a.end(), {"--press", fmt::format("{}_SYMB_USA_FORMULA_DEL_BUDGET", p), "--set",
                               fmt::format("{}_SYMB_USA_TIPO_BUDGET=Budget {}", p, OneOf(std::vector<std::string>{"A", "B", "C"}))});
        // 30% of the time a result symbol also picks one of four data kinds. Otherwise the form's
        // default stays.
        if (kind == "result-symbol" && Chance(30))
            a.insert(a.end(), {"--set", "OUTRCL_SYMB_TIPO_DATO=" + OneOf(std::vector<std::string>{
                                            "Scelta del simbolo", "Saldo senza extracontabili", "Rateo", "Valore assestato"})});
    }
    a.push_back("--save");
    return true;
}

bool Generator::BuildSideBySidePrint(const std::string&, const Company& company, Step& step)
{
    // Models chosen on the list, their codes all selected, a few short descriptions typed (kept
    // for the next print), then printed.
    const int64_t year = year_;
    auto& a = step.args;
    // Only models that have stored results in the year and a model head can be picked for the
    // print.
    auto ms = Column(company.Query("SELECT DISTINCT r.ModelloRiclassific FROM Kvz_Riclassificato r JOIN Kvz_RiclassificazioneTesta t "
                                   "ON t.Esercizio = r.Esercizio AND t.ModelloRiclassific = r.ModelloRiclassific WHERE r.Esercizio = ? "
                                   "ORDER BY r.ModelloRiclassific", {year}));
    if (ms.empty())
        return false;
    // "to" is drawn from "from" up to 12, so the months are always in order. For example, from = 5
    // gives to in 5..12.
    int from = Pick(1, 12), to = Pick(from, 12);
    a = {"open", Doc("BDStampaRiclassificato"), fmt::format("--set=Dal mese={}", from), fmt::format("--set=Al mese={}", to),
         "--press", "Carica modelli"};
    std::vector<std::string> chosen;
    // One to three draws are made, and repeats are skipped. The first draw is always kept, so
    // chosen is never empty and chosen[0] exists below.
    for (int n = Pick(1, 3), i = 0; i < n; ++i) {
        std::string m = OneOf(ms);
        if (std::find(chosen.begin(), chosen.end(), m) == chosen.end()) {
            chosen.push_back(m);
            a.push_back(fmt::format("--cell=Modelli stampa riclassificato:Modello={}:Sel=Si", m));
        }
    }
    // "--run" comes after the model selection and before "Seleziona tutti", which then selects
    // every code of the chosen models.
    a.insert(a.end(), {"--run", "--press", "Seleziona tutti"});
    auto codes = Column(company.Query("SELECT DISTINCT CodRiclassificato FROM Kvz_RiclassificazioneRighe WHERE Esercizio = ? AND ModelloRiclassific = ? "
                                      "ORDER BY CodRiclassificato", {year, chosen[0]}));
    // Short descriptions are typed on grid rows 1..n. n is capped by the number of codes of the
    // first chosen model: with 2 codes and a draw of 3, only rows 1 and 2 are typed.
    for (int n = std::min<int>(Pick(0, 3), static_cast<int>(codes.size())), i = 1; i <= n; ++i)
        a.push_back(fmt::format("--cell=Stampa riclassificato:{}:DescrizioneBreve=Breve {}", i, NewCode("", 3)));
    // Shown before the print: the print check reads the codes' order from the grid.
    a.insert(a.end(), {"--show", "--rows", "all", "--press", "Stampa"});
    // The checker compares the print's CSV with the stored results of the first chosen model over
    // the same months.
    step.printModel = chosen[0];
    step.printFrom = from;
    step.printTo = to;
    return true;
}

bool Generator::BuildMonthlyFormulas(const std::string&, const Company& company, Step& step)
{
    // A month's formulas of a few extra-accounting codes; now and then one that is no formula.
    auto& a = step.args;
    // Like the symbol forms, the codes are read for the generator's year only.
    auto codes = Column(company.Query("SELECT CodExtracont FROM Kvz_CodExtracontabili WHERE Esercizio = ? ORDER BY CodExtracont",
                                      {int64_t(year_)}));
    if (codes.empty())
        return false;
    a = {"open", Doc("BDInsExtracontMensili"), fmt::format("--set=Mese={}", Pick(1, 12))};
    // 25% of the time a formula number from 1 to 10 is chosen before typing.
    if (Chance(25))
        a.insert(a.end(), {"--press", "Formula numero:", fmt::format("--set=Numero formula={}", Pick(1, 10))});
    // The same code can be drawn more than once. A later cell then types over the earlier one.
    for (int n = Pick(1, 3), i = 0; i < n; ++i) {
        // A formula is a number from 0 to 80, sometimes plus a digit. For example, "37+4".
        std::string f = std::to_string(Pick(0, 80));
        if (Chance(20))
            f += '+' + std::to_string(Pick(1, 9));
        // Only the first formula can be made unbalanced, 10% of the time, by appending "*(".
        if (i == 0 && Chance(10))
            f += "*(";
        a.push_back(fmt::format("--cell=Codici extracontabili:Codice extracontabile={}:Formula={}", OneOf(codes), f));
    }
    a.insert(a.end(), {"--press", "&Salva"});
    return true;
}

// Always returns true: a batch needs nothing from the company to be run.
bool Generator::BatchRun(Step& step, const char* batch, int percent, const char* option)
{
    auto& a = step.args;
    a = {"open", std::string(kBatch) + batch};
    // The option is pressed before "--run", so it applies to that run.
    if (Chance(percent))
        a.insert(a.end(), {"--press", option});
    a.push_back("--run");
    return true;
}

bool Generator::BuildRegrouping(const std::string&, const Company&, Step& step)
{
    // Reset to defaults, 30% of the time also on the accounts already set.
    return BatchRun(step, "InitRaggrupPdc", 30, "Ripristinare ai default anche i conti gia' impostati");
}

bool Generator::BuildMonthlyBalances(const std::string& kind, const Company& company, Step& step)
{
    // A month's balances typed over the accounts' grid: a split's balance and share, or an
    // account's own balance.
    const int64_t year = year_;
    auto& a = step.args;
    // Every account kind is shown, unmodified accounts included, and a month from 1 to 12 is
    // queried before any cell is typed.
    a = {"open", std::string(kBatch) + "InsSaldiMensili", "--press", "INS_SAL_TIPO_CONTO_TUTTI", "--press", "Anche conti non modificati",
         "--set", fmt::format("INS_SAL_MESE={}", Pick(1, 12)), "--press", "&Interroga"};
    if (kind == "monthly-balances-account") {
        auto accounts = LeafAccounts(company, false);
        if (accounts.empty())
            return false;
        // One account's own balance is typed, mistyped 10% of the time.
        a.push_back(fmt::format("--cell=Conti:Conto Kvz={}:SaldoContabile={}", OneOf(accounts), Amount(Chance(10))));
    } else {
        // A share typed stays within what the account's other splits of its kind leave; the
        // share kind types it on an account with adjustments, the centre kind on one without.
        bool share = kind == "monthly-balances-share";
        // The third column is the percentage the account's other splits of the same Tipo leave
        // free. For example, other splits at 30 and 45 leave 25.
        auto splits = company.Query(std::string("SELECT s.ContoKvz, s.CentroCommessa, 100 - (SELECT COALESCE(SUM(o.PercRipartizione), 0) "
                                                "FROM Kvz_CentriCommPianoConti o WHERE o.Esercizio = s.Esercizio AND o.ContoKvz = s.ContoKvz "
                                                "AND o.Tipo = s.Tipo AND o.CentroCommessa <> s.CentroCommessa) FROM Kvz_CentriCommPianoConti s "
                                                "JOIN Kvz_AnagConti c ON c.Esercizio = s.Esercizio AND c.ContoKvz = s.ContoKvz "
                                                "WHERE s.Esercizio = ? AND c.UltimoLivelloRaggrupp % 65536 = 1 ") +
                                        (share ? "AND EXISTS (SELECT 1 FROM Kvz_PianoBaseR b WHERE b.Esercizio = s.Esercizio "
                                                 "AND b.ContoKvz = s.ContoKvz AND b.CentroCommessa = '' AND b.ImportoRateo <> 0) " : "") +
                                        "ORDER BY s.ContoKvz, s.CentroCommessa, s.Tipo", {year});
        // Without a split of a leaf account (for the share kind, one with adjustments), the step
        // is not built.
        if (splits.empty())
            return false;
        const Row& s = OneOf(splits);
        // The account's row is selected first, so the grid of centres and jobs shows its splits.
        a.push_back("--row=Conti:Conto Kvz=" + Text(s[0]));
        if (!share) {
            // The centre kind types a share only on an account with no adjustment on its own plan
            // (empty centre), and then only 30% of the time.
            bool adjusted = !company.Query("SELECT 1 FROM Kvz_PianoBaseR WHERE Esercizio = ? AND ContoKvz = ? AND CentroCommessa = '' "
                                           "AND ImportoRateo <> 0", {year, Text(s[0])}).empty();
            share = !adjusted && Chance(30);
        }
        // No share is typed when less than 1% is free, so the drawn share always fits.
        share = share && Number(s[2]) >= 1;
        // Without a share the balance is always typed. With a share it is typed only half the
        // time, so a share can be saved alone.
        if (!share || Chance(50))
            a.push_back(fmt::format("--cell=Commesse/Centri:Centro/Commessa={}:SaldoContabile={}", Text(s[1]), Amount(Chance(10))));
        if (share)
            a.push_back(fmt::format("--cell=Commesse/Centri:Centro/Commessa={}:Ripartizione={}", Text(s[1]),
                                    Pick(0, std::min(100, static_cast<int>(Number(s[2]))))));
    }
    a.insert(a.end(), {"--press", "&Salva"});
    return true;
}

bool Generator::BuildDuplicateYear(const std::string&, const Company&, Step& step)
{
    // Duplicates the accounts into the next year, 40% of the time with centres and jobs too.
    return BatchRun(step, "DuplicaContiEsercizio", 40, "Anche commesse e centri di costo");
}

bool Generator::BuildAssignBalanceSheet(const std::string& kind, const Company& company, Step& step)
{
    // An economic account given the balance-sheet account it settles into: one without
    // adjustments, or with (what they carried moves to the new account); now and then one
    // that is no account (refused).
    const int64_t year = year_;
    // The plain kind picks accounts with no adjusted total on their own plan, and the adjusted
    // kind picks accounts that have one.
    auto economic = Column(company.Query(std::string("SELECT c.ContoKvz FROM Kvz_AnagConti c WHERE c.Esercizio = ? AND c.UltimoLivelloRaggrupp % 65536 = 1 "
                                                     "AND c.TipoConto % 65536 = 0 AND ") +
                                             (kind == "assign-balance-sheet" ? "NOT " : "") +
                                             "EXISTS (SELECT 1 FROM Kvz_PianoBaseR b WHERE b.Esercizio = c.Esercizio AND b.ContoKvz = c.ContoKvz "
                                             "AND b.CentroCommessa = '' AND b.TotaleAssestato <> 0) ORDER BY c.ContoKvz", {year}));
    auto sheet = Column(company.Query("SELECT ContoKvz FROM Kvz_AnagConti WHERE Esercizio = ? AND UltimoLivelloRaggrupp % 65536 = 1 "
                                      "AND TipoConto % 65536 = 1 ORDER BY ContoKvz", {year}));
    // Either list empty means there is no pair to assign, so the step is not built.
    if (economic.empty() || sheet.empty())
        return false;
    std::string account = OneOf(economic);
    const char* g = "Conti patrimoniali";
    // One grid row covers a range from the account to itself, so only that account is assigned.
    step.args = {"open", std::string(kBatch) + "AssegnaContoPatrim", "--add-row", g, fmt::format("--cell={}:1:DalConto={}", g, account),
                 fmt::format("--cell={}:1:AlConto={}", g, account),
                 fmt::format("--cell={}:1:ContoPatrimoniale={}", g, Chance(8) ? NewCode("9", 6) : OneOf(sheet)), "--run"};
    return true;
}

bool Generator::BuildExtraCodesImport(const std::string&, const Company& company, Step& step)
{
    // A fixed-width file of monthly formulas (year, code, description, month, formula, column):
    // codes of the company and new ones; now and then every line bad (nothing imported).
    auto codes = Column(company.Query("SELECT CodExtracont FROM Kvz_CodExtracontabili WHERE Esercizio = ? ORDER BY CodExtracont",
                                      {int64_t(year_)}));
    // The choice is made once for the whole file, so either every line has a bad month or none
    // does.
    bool bad = Chance(10);
    std::string text;
    for (int n = Pick(1, 5), i = 0; i < n; ++i) {
        // 60% of the time a code of the company is used (when there is one), else a new "WI" code.
        // The file may list the same code twice.
        std::string code = !codes.empty() && Chance(60) ? OneOf(codes) : NewCode("WI", 3);
        // A bad month is always outside 1..12: 0, 13 or 99.
        int month = bad ? OneOf(std::vector<int>{0, 13, 99}) : Pick(1, 12);
        std::string column = Chance(20) ? std::to_string(Pick(1, 10)) : "";
        // Fields are padded to fixed widths: year 4, code 26, description 64, month 2 with a
        // leading zero, and formula 50 (a number 0..500). The optional column comes last, and each
        // line ends in "\r\n".
        text += fmt::format("{:<4}{:<26}{:<64}{:02}{:<50}{}\r\n", year_, code, "Importato " + code, month, Pick(0, 500), column);
    }
    // The file is named by its text, so replaying the step reads the same content.
    step.args = {"open", std::string(kBatch) + "ImpCodExtracont", "--set=Nome del file da importare:=" + WriteStepFile("codes", text), "--run"};
    return true;
}

bool Generator::BuildSymbolsExplosion(const std::string&, const Company& company, Step& step)
{
    // Only models that have symbols with TipoSimbolo % 65536 = 0 in the year are offered.
    auto ms = Column(company.Query("SELECT DISTINCT ModelloRiclassific FROM Kvz_AnagSimboli WHERE Esercizio = ? AND TipoSimbolo % 65536 = 0 "
                                   "ORDER BY ModelloRiclassific", {int64_t(year_)}));
    if (ms.empty())
        return false;
    int from = Pick(1, 12);
    // "Al mese" is drawn from "Dal mese" up to 12, so the range is never reversed.
    step.args = {"open", std::string(kBatch) + "EsplosioneSimboliConti", "--set=Modello:=" + OneOf(ms), fmt::format("--set=Dal mese:={}", from),
                 fmt::format("--set=Al mese:={}", Pick(from, 12)), "--run"};
    return true;
}

bool Generator::BuildFormulaExplosion(const std::string& kind, const Company& company, Step& step)
{
    // A row with results exploded at a month, by balance: of a model run alone, or of one run
    // by grouping (per cost centre or job).
    auto& a = step.args;
    // The plain kind reads rows with results of models whose TipoModello % 65536 is 0. The grouped
    // kind reads those where it is not 0.
    auto rows = company.Query(std::string("SELECT DISTINCT r.ModelloRiclassific, r.CodRiclassificato FROM Kvz_Riclassificato r "
                                          "JOIN Kvz_RiclassificazioneTesta t ON t.Esercizio = r.Esercizio AND t.ModelloRiclassific = r.ModelloRiclassific "
                                          "WHERE r.Esercizio = ? AND t.TipoModello % 65536 ") +
                                  (kind == "formula-explosion" ? "= 0" : "<> 0") + " ORDER BY 1, 2", {int64_t(year_)});
    if (rows.empty())
        return false;
    const Row& r = OneOf(rows);
    // The checker compares the explosion with the results of this model at this single month
    // (printFrom equals printTo).
    step.printModel = Text(r[0]);
    step.printFrom = step.printTo = Pick(1, 12);
    a = ModelFind(step.printModel, year_);
    // The dialog answers are placed before ModelFind's arguments: the month, and "Saldo" to
    // explode by balance.
    a.insert(a.begin(), {"--dialog", fmt::format("Mese:={}", step.printTo), "--dialog", "Saldo"});
    // The row is selected by its code in the model's grid, then the "Esplosione" command is run on
    // it.
    a.insert(a.end(), {"--row=Righe riclassificazioni:Codice=" + Text(r[1]), "--command", "Esplosione"});
    return true;
}

}  // namespace walk
