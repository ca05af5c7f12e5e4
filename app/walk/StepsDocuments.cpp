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

const char* const kDocuments = "KvzNet.KvzMod.KvzDocuments.";
const char* const kBatch = "KvzNet.KvzMod.KvzBatch.";

// The first column of a query's rows, as text.
std::vector<std::string> Texts(const Company& company, const std::string& sql, const std::vector<plv::db::Value>& params)
{
    std::vector<std::string> out;
    for (const auto& r : company.Query(sql, params))
        out.push_back(Text(r.at(0)));
    return out;
}

// A file the step reads, kept under a name its text gives: a replay of the step finds it as it was.
std::string WriteStepFile(const std::string& stem, const std::string& text)
{
    auto path = std::filesystem::temp_directory_path() /
                fmt::format("kvz-walk-{}-{:016x}.txt", stem, std::hash<std::string>()(text));
    if (!std::filesystem::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    return path.string();
}

}  // namespace

bool Generator::BuildDocument(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;
    auto doc = [](const char* name) { return std::string(kDocuments) + name; };
    auto leaves = [&](const char* where) {
        return Texts(company, std::string("SELECT ContoKvz FROM Kvz_AnagConti WHERE Esercizio = ? AND UltimoLivelloRaggrupp % 65536 = 1 ") +
                                  where + " ORDER BY ContoKvz", {year});
    };
    auto models = [&] {
        return Texts(company, "SELECT ModelloRiclassific FROM Kvz_RiclassificazioneTesta WHERE Esercizio = ? ORDER BY ModelloRiclassific",
                     {year});
    };
    // A new symbol's name, now and then one the model has already (refused by the save).
    auto symbolName = [&](const std::string& model, const char* prefix) {
        auto names = Texts(company, "SELECT NomeSimbolo FROM Kvz_AnagSimboli WHERE Esercizio = ? AND ModelloRiclassific = ? ORDER BY NomeSimbolo",
                           {year, model});
        return !names.empty() && Chance(10) ? OneOf(names) : NewCode(prefix, 3);
    };

    if (kind == "plan-centre-month" || kind == "plan-account-month") {
        // A month or more of a base plan typed again in its own document: a cost centre's or job's,
        // found by account and centre, or an account's own, reached from the first plan of its account.
        std::vector<Row> plans;
        if (kind == "plan-centre-month")
            plans = company.Query("SELECT DISTINCT ContoKvz, CentroCommessa FROM Kvz_PianoBaseT WHERE Esercizio = ? AND CentroCommessa <> '' "
                                  "ORDER BY ContoKvz, CentroCommessa", {year});
        else
            plans = company.Query("SELECT t.ContoKvz, (SELECT COUNT(*) FROM Kvz_PianoBaseT o WHERE o.Esercizio = t.Esercizio "
                                  "AND o.ContoKvz = t.ContoKvz AND o.CodPianoBase < t.CodPianoBase) FROM Kvz_PianoBaseT t JOIN Kvz_AnagConti c "
                                  "ON c.Esercizio = t.Esercizio AND c.ContoKvz = t.ContoKvz WHERE t.Esercizio = ? AND t.CentroCommessa = '' "
                                  "AND c.UltimoLivelloRaggrupp % 65536 = 1 ORDER BY t.ContoKvz", {year});
        if (plans.empty())
            return false;
        const Row& plan = OneOf(plans);
        a = {"open", doc("DPianoBase"), "--find", "--set=Conto raggruppato=" + Text(plan[0])};
        if (kind == "plan-centre-month") {
            a.insert(a.end(), {"--set=Centro/commessa=" + Text(plan[1]), "--save"});
        } else {
            a.insert(a.end(), {"--save", "--first"});
            for (int i = 0; i < static_cast<int>(Number(plan[1])); ++i)
                a.push_back("--next");
        }
        a.push_back("--edit");
        int months = Pick(1, 3);
        for (int i = 0; i < months; ++i)
            a.push_back(fmt::format("--cell=Righe piano base:Mese={}:SaldoContabile={}", Pick(1, 12), Amount(i == 0 && Chance(10))));
        a.push_back("--save");
        return true;
    }
    if (kind == "budget-code-new") {
        // Now and then one that exists (refused, named).
        auto codes = Texts(company, "SELECT CodiceBudget FROM Kvz_CodiciBudget ORDER BY CodiceBudget", {});
        std::string code = !codes.empty() && Chance(10) ? OneOf(codes) : NewCode("WB", 3);
        a = {"open", doc("DCodBudget"), "--new", "--set", "CodiceBudget=" + code, "--set=Descrizione=Budget " + code, "--save"};
        return true;
    }
    if (kind == "budget-code-assign") {
        // A budget code given to an account in its register: one that exists, or a new one made on
        // the fly when the question is answered (left unanswered, the code is refused).
        auto accounts = leaves("");
        if (accounts.empty())
            return false;
        auto codes = Texts(company, "SELECT CodiceBudget FROM Kvz_CodiciBudget ORDER BY CodiceBudget", {});
        a = {"open", doc("DAnagConti"), "--find", "--set", "ContoKvz=" + OneOf(accounts), "--save", "--edit"};
        if (!codes.empty() && Chance(60)) {
            a.insert(a.end(), {"--set", "CodiceBudget=" + OneOf(codes)});
        } else {
            std::string code = NewCode("WB", 3);
            a.insert(a.end(), {"--set", "CodiceBudget=" + code, "--set=Descrizione=Budget " + code, "--save"});
            if (Chance(85))
                a.insert(a.begin(), "--answer=Inserirlo?=yes");
        }
        a.push_back("--save");
        return true;
    }
    if (kind == "budget-code-delete" || kind == "budget-code-delete-used") {
        auto codes = company.Query("SELECT b.CodiceBudget, (SELECT COUNT(*) FROM Kvz_AnagConti c WHERE c.CodiceBudget = b.CodiceBudget) "
                                   "FROM Kvz_CodiciBudget b ORDER BY b.CodiceBudget");
        std::vector<std::string> pick;
        for (const auto& r : codes)
            if ((Number(r[1]) > 0) == (kind == "budget-code-delete-used"))
                pick.push_back(Text(r[0]));
        if (pick.empty())
            return false;
        a = {"--yes", "open", doc("DCodBudget"), "--find", "--set", "CodiceBudget=" + OneOf(pick), "--save", "--delete"};
        return true;
    }
    if (kind == "company-new") {
        // Another company of the group, named by the company's own database (the drivers' values
        // from outside then fail on it, the file being in use by the run). Without its server, refused.
        auto known = Texts(company, "SELECT Azienda FROM Kvz_Aziende ORDER BY Azienda", {});
        std::string code = !known.empty() && Chance(10) ? OneOf(known) : NewCode("WZ", 2);
        a = {"open", doc("DAziende"), "--new", "--set=Codice azienda=" + code, "--set=Descrizione=Azienda " + code,
             "--set", "Database=" + company.Target(), "--set=User ID=u"};
        if (Chance(90))
            a.insert(a.end(), {"--set", "Server=."});
        a.push_back("--save");
        return true;
    }
    if (kind == "company-delete") {
        // One that no symbol or driver reads.
        auto pick = Texts(company, "SELECT z.Azienda FROM Kvz_Aziende z WHERE NOT EXISTS (SELECT 1 FROM Kvz_AnagSimboli s WHERE s.Azienda = z.Azienda) "
                                   "AND NOT EXISTS (SELECT 1 FROM KvzDriversModelli d WHERE d.Ditta = z.Azienda) ORDER BY z.Azienda", {});
        if (pick.empty())
            return false;
        a = {"--yes", "open", doc("DAziende"), "--find", "--set=Codice azienda=" + OneOf(pick), "--save", "--delete"};
        return true;
    }
    if (kind == "extra-symbol" || kind == "code-symbol" || kind == "result-symbol") {
        auto ms = models();
        if (ms.empty())
            return false;
        std::string model = OneOf(ms);
        // A range of the codes read: two ends in order (for rows, by their position in the model).
        auto range = [&](const std::vector<std::string>& codes) {
            size_t i = static_cast<size_t>(Pick(0, static_cast<int>(codes.size()) - 1)), j = i;
            if (Chance(30))
                j = static_cast<size_t>(Pick(static_cast<int>(i), static_cast<int>(codes.size()) - 1));
            return std::make_pair(codes[i], codes[j]);
        };
        // What every symbol's form shares: the aggregate and the formula's column, a constant month.
        // True when a column was chosen (a budget formula is then not).
        auto options = [&](const char* prefix, const char* columnNumber, bool months) {
            if (Chance(20))
                a.insert(a.end(), {"--set", fmt::format("{}_SYMB_FUNZ_AGGREG=Media", prefix)});
            bool column = Chance(25);
            if (column)
                a.insert(a.end(), {"--press", fmt::format("{}_SYMB_USA_FORMULA_COLONNA", prefix), "--set",
                                   fmt::format("{}={}", columnNumber, Pick(1, 10))});
            if (months && Chance(25))
                a.insert(a.end(), {"--press", fmt::format("{}_TIPO_WHERE_MESE_CONST_DA", prefix), "--set",
                                   fmt::format("{}_SYMB_MESE_DA={}", prefix, Pick(1, 12))});
            return column;
        };
        if (kind == "extra-symbol") {
            auto codes = Texts(company, "SELECT CodExtracont FROM Kvz_CodExtracontabili WHERE Esercizio = ? ORDER BY CodExtracont", {year});
            if (codes.empty())
                return false;
            auto [from, to] = range(codes);
            a = {"open", doc("BDPropSimboloExtraC"), "--set", "EX_SYMB_MODELLO=" + model, "--set", "EX_SYMB_NOME_SIMBOLO=" + symbolName(model, "E"),
                 "--set", "EX_SYMB_CODICE_DA=" + from, "--set", "EX_SYMB_CODICE_A=" + to};
            options("EX", "EX_SYMB_NR_CoLONNA", true);
        } else {
            std::string other = OneOf(ms);
            auto codes = Texts(company, "SELECT CodRiclassificato FROM Kvz_RiclassificazioneRighe WHERE Esercizio = ? AND ModelloRiclassific = ? "
                                        "ORDER BY Posizione", {year, other});
            if (codes.empty())
                return false;
            auto [from, to] = range(codes);
            const char* p = kind == "code-symbol" ? "RCL" : "OUTRCL";
            a = {"open", doc(kind == "code-symbol" ? "BDPropSimboloRiclass" : "BDPropSimboloOutRiclass"),
                 "--set", fmt::format("{}_SYMB_MODELLO_VIS={}", p, model),
                 "--set", fmt::format("{}_NOME_SIMBOLO={}", p, symbolName(model, kind == "code-symbol" ? "C" : "O")),
                 "--set", fmt::format("{}_SYMB_MODELLO={}", p, other), "--set", fmt::format("{}_SYMB_CODICE={}", p, from),
                 "--set", fmt::format("{}_SYMB_CODICE_A={}", p, to)};
            if (!options(p, kind == "code-symbol" ? "RCL_SYMB_NR_COLONNA" : "OUTRCL_SYMB_NR_COLONNA", kind == "result-symbol") && Chance(25))
                a.insert(a.end(), {"--press", fmt::format("{}_SYMB_USA_FORMULA_DEL_BUDGET", p), "--set",
                                   fmt::format("{}_SYMB_USA_TIPO_BUDGET=Budget {}", p, OneOf(std::vector<std::string>{"A", "B", "C"}))});
            if (kind == "result-symbol" && Chance(30))
                a.insert(a.end(), {"--set", "OUTRCL_SYMB_TIPO_DATO=" + OneOf(std::vector<std::string>{
                                                "Scelta del simbolo", "Saldo senza extracontabili", "Rateo", "Valore assestato"})});
        }
        a.push_back("--save");
        return true;
    }
    if (kind == "side-by-side-print") {
        // Models chosen on the list, their codes all selected, a few short descriptions typed (kept
        // for the next print), then printed.
        auto ms = Texts(company, "SELECT DISTINCT r.ModelloRiclassific FROM Kvz_Riclassificato r JOIN Kvz_RiclassificazioneTesta t "
                                 "ON t.Esercizio = r.Esercizio AND t.ModelloRiclassific = r.ModelloRiclassific WHERE r.Esercizio = ? "
                                 "ORDER BY r.ModelloRiclassific", {year});
        if (ms.empty())
            return false;
        int from = Pick(1, 12), to = Pick(from, 12);
        a = {"open", doc("BDStampaRiclassificato"), fmt::format("--set=Dal mese={}", from), fmt::format("--set=Al mese={}", to),
             "--press", "Carica modelli"};
        std::vector<std::string> chosen;
        for (int n = Pick(1, 3), i = 0; i < n; ++i) {
            std::string m = OneOf(ms);
            if (std::find(chosen.begin(), chosen.end(), m) == chosen.end()) {
                chosen.push_back(m);
                a.push_back(fmt::format("--cell=Modelli stampa riclassificato:Modello={}:Sel=Si", m));
            }
        }
        a.insert(a.end(), {"--run", "--press", "Seleziona tutti"});
        auto codes = Texts(company, "SELECT DISTINCT CodRiclassificato FROM Kvz_RiclassificazioneRighe WHERE Esercizio = ? AND ModelloRiclassific = ? "
                                    "ORDER BY CodRiclassificato", {year, chosen[0]});
        for (int n = std::min<int>(Pick(0, 3), static_cast<int>(codes.size())), i = 1; i <= n; ++i)
            a.push_back(fmt::format("--cell=Stampa riclassificato:{}:DescrizioneBreve=Breve {}", i, NewCode("", 3)));
        // Shown before the print: the print check reads the codes' order from the grid.
        a.insert(a.end(), {"--show", "--rows", "all", "--press", "Stampa"});
        step.printModel = chosen[0];
        step.printFrom = from;
        step.printTo = to;
        return true;
    }
    if (kind == "monthly-formulas") {
        auto codes = Texts(company, "SELECT CodExtracont FROM Kvz_CodExtracontabili WHERE Esercizio = ? ORDER BY CodExtracont", {year});
        if (codes.empty())
            return false;
        a = {"open", doc("BDInsExtracontMensili"), fmt::format("--set=Mese={}", Pick(1, 12))};
        if (Chance(25))
            a.insert(a.end(), {"--press", "Formula numero:", fmt::format("--set=Numero formula={}", Pick(1, 10))});
        for (int n = Pick(1, 3), i = 0; i < n; ++i) {
            std::string f = std::to_string(Pick(0, 80));
            if (Chance(20))
                f += "+" + std::to_string(Pick(1, 9));
            if (i == 0 && Chance(10))
                f += "*(";
            a.push_back(fmt::format("--cell=Codici extracontabili:Codice extracontabile={}:Formula={}", OneOf(codes), f));
        }
        a.insert(a.end(), {"--press", "&Salva"});
        return true;
    }
    if (kind == "regrouping") {
        a = {"open", std::string(kBatch) + "InitRaggrupPdc"};
        if (Chance(30))
            a.insert(a.end(), {"--press", "Ripristinare ai default anche i conti gia' impostati"});
        a.push_back("--run");
        return true;
    }
    if (kind == "monthly-balances-centre" || kind == "monthly-balances-share" || kind == "monthly-balances-account") {
        // A month's balances typed over the accounts' grid: a split's balance and share, or an
        // account's own balance.
        a = {"open", std::string(kBatch) + "InsSaldiMensili", "--press", "INS_SAL_TIPO_CONTO_TUTTI", "--press", "Anche conti non modificati",
             "--set", fmt::format("INS_SAL_MESE={}", Pick(1, 12)), "--press", "&Interroga"};
        if (kind == "monthly-balances-account") {
            auto accounts = leaves("");
            if (accounts.empty())
                return false;
            a.push_back(fmt::format("--cell=Conti:Conto Kvz={}:SaldoContabile={}", OneOf(accounts), Amount(Chance(10))));
        } else {
            // A share typed stays within what the account's other splits of its kind leave; the
            // share kind types it on an account with adjustments, the centre kind on one without.
            bool share = kind == "monthly-balances-share";
            auto splits = company.Query(std::string("SELECT s.ContoKvz, s.CentroCommessa, 100 - (SELECT COALESCE(SUM(o.PercRipartizione), 0) "
                                                    "FROM Kvz_CentriCommPianoConti o WHERE o.Esercizio = s.Esercizio AND o.ContoKvz = s.ContoKvz "
                                                    "AND o.Tipo = s.Tipo AND o.CentroCommessa <> s.CentroCommessa) FROM Kvz_CentriCommPianoConti s "
                                                    "JOIN Kvz_AnagConti c ON c.Esercizio = s.Esercizio AND c.ContoKvz = s.ContoKvz "
                                                    "WHERE s.Esercizio = ? AND c.UltimoLivelloRaggrupp % 65536 = 1 ") +
                                            (share ? "AND EXISTS (SELECT 1 FROM Kvz_PianoBaseR b WHERE b.Esercizio = s.Esercizio "
                                                     "AND b.ContoKvz = s.ContoKvz AND b.CentroCommessa = '' AND b.ImportoRateo <> 0) " : "") +
                                            "ORDER BY s.ContoKvz, s.CentroCommessa, s.Tipo", {year});
            if (splits.empty())
                return false;
            const Row& s = OneOf(splits);
            a.push_back("--row=Conti:Conto Kvz=" + Text(s[0]));
            if (!share) {
                bool adjusted = !company.Query("SELECT 1 FROM Kvz_PianoBaseR WHERE Esercizio = ? AND ContoKvz = ? AND CentroCommessa = '' "
                                               "AND ImportoRateo <> 0", {year, Text(s[0])}).empty();
                share = !adjusted && Chance(30);
            }
            share = share && Number(s[2]) >= 1;
            if (!share || Chance(50))
                a.push_back(fmt::format("--cell=Commesse/Centri:Centro/Commessa={}:SaldoContabile={}", Text(s[1]), Amount(Chance(10))));
            if (share)
                a.push_back(fmt::format("--cell=Commesse/Centri:Centro/Commessa={}:Ripartizione={}", Text(s[1]),
                                        Pick(0, std::min(100, static_cast<int>(Number(s[2]))))));
        }
        a.insert(a.end(), {"--press", "&Salva"});
        return true;
    }
    if (kind == "duplicate-year") {
        a = {"open", std::string(kBatch) + "DuplicaContiEsercizio"};
        if (Chance(40))
            a.insert(a.end(), {"--press", "Anche commesse e centri di costo"});
        a.push_back("--run");
        return true;
    }
    if (kind == "assign-balance-sheet" || kind == "assign-balance-sheet-adjusted") {
        // An economic account given the balance-sheet account it settles into: one without
        // adjustments, or with (what they carried moves to the new account); now and then one
        // that is no account (refused).
        auto economic = Texts(company, std::string("SELECT c.ContoKvz FROM Kvz_AnagConti c WHERE c.Esercizio = ? AND c.UltimoLivelloRaggrupp % 65536 = 1 "
                                                   "AND c.TipoConto % 65536 = 0 AND ") +
                                           (kind == "assign-balance-sheet" ? "NOT " : "") +
                                           "EXISTS (SELECT 1 FROM Kvz_PianoBaseR b WHERE b.Esercizio = c.Esercizio AND b.ContoKvz = c.ContoKvz "
                                           "AND b.CentroCommessa = '' AND b.TotaleAssestato <> 0) ORDER BY c.ContoKvz", {year});
        auto sheet = leaves("AND TipoConto % 65536 = 1");
        if (economic.empty() || sheet.empty())
            return false;
        std::string account = OneOf(economic);
        const char* g = "Conti patrimoniali";
        a = {"open", std::string(kBatch) + "AssegnaContoPatrim", "--add-row", g, fmt::format("--cell={}:1:DalConto={}", g, account),
             fmt::format("--cell={}:1:AlConto={}", g, account),
             fmt::format("--cell={}:1:ContoPatrimoniale={}", g, Chance(8) ? "9" + NewCode("", 6) : OneOf(sheet)), "--run"};
        return true;
    }
    if (kind == "extra-codes-import") {
        // A fixed-width file of monthly formulas (year, code, description, month, formula, column):
        // codes of the company and new ones; now and then every line bad (nothing imported).
        auto codes = Texts(company, "SELECT CodExtracont FROM Kvz_CodExtracontabili WHERE Esercizio = ? ORDER BY CodExtracont", {year});
        bool bad = Chance(10);
        std::string text;
        for (int n = Pick(1, 5), i = 0; i < n; ++i) {
            std::string code = !codes.empty() && Chance(60) ? OneOf(codes) : NewCode("WI", 3);
            int month = bad ? OneOf(std::vector<int>{0, 13, 99}) : Pick(1, 12);
            std::string column = Chance(20) ? std::to_string(Pick(1, 10)) : "";
            text += fmt::format("{:<4}{:<26}{:<64}{:02}{:<50}{}\r\n", year_, code, "Importato " + code, month, Pick(0, 500), column);
        }
        a = {"open", std::string(kBatch) + "ImpCodExtracont", "--set=Nome del file da importare:=" + WriteStepFile("codes", text), "--run"};
        return true;
    }
    if (kind == "symbols-explosion") {
        auto ms = Texts(company, "SELECT DISTINCT ModelloRiclassific FROM Kvz_AnagSimboli WHERE Esercizio = ? AND TipoSimbolo % 65536 = 0 "
                                 "ORDER BY ModelloRiclassific", {year});
        if (ms.empty())
            return false;
        int from = Pick(1, 12);
        a = {"open", std::string(kBatch) + "EsplosioneSimboliConti", "--set=Modello:=" + OneOf(ms), fmt::format("--set=Dal mese:={}", from),
             fmt::format("--set=Al mese:={}", Pick(from, 12)), "--run"};
        return true;
    }
    if (kind == "formula-explosion" || kind == "formula-explosion-grouped") {
        // A row with results exploded at a month, by balance: of a model run alone, or of one run
        // by grouping (per cost centre or job).
        auto rows = company.Query(std::string("SELECT DISTINCT r.ModelloRiclassific, r.CodRiclassificato FROM Kvz_Riclassificato r "
                                              "JOIN Kvz_RiclassificazioneTesta t ON t.Esercizio = r.Esercizio AND t.ModelloRiclassific = r.ModelloRiclassific "
                                              "WHERE r.Esercizio = ? AND t.TipoModello % 65536 ") +
                                      (kind == "formula-explosion" ? "= 0" : "<> 0") + " ORDER BY 1, 2", {year});
        if (rows.empty())
            return false;
        const Row& r = OneOf(rows);
        step.printModel = Text(r[0]);
        step.printFrom = step.printTo = Pick(1, 12);
        a = ModelFind(step.printModel, year_);
        a.insert(a.begin(), {"--dialog", fmt::format("Mese:={}", step.printTo), "--dialog", "Saldo"});
        a.insert(a.end(), {"--row=Righe riclassificazioni:Codice=" + Text(r[1]), "--command", "Esplosione"});
        return true;
    }
    return BuildDrivers(kind, company, step);
}

}  // namespace walk
