// Steps through the base plan, its splits over cost centres and jobs, and the budgets: what a
// controller types month by month, on a centre, in detail lines, in shares and in budgets.
#include "app/walk/Steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace walk {
namespace {

const char* const kPlanRows = "Righe piano base";
const char* const kDetail = "Dettaglio assestamento";

// The account's own adjustments (none: a share may change without touching a stored figure).
bool Adjusted(const Company& company, int64_t year, const std::string& account)
{
    // Counts the account's plan rows for the year with a blank CentroCommessa and a non-zero
    // ImportoRateo; COUNT(*) always yields one row, so [0][0] is always present, and any count
    // above zero means adjusted.
    return Number(company.Query("SELECT COUNT(*) FROM Kvz_PianoBaseR WHERE Esercizio = ? AND ContoKvz = ? AND CentroCommessa = '' "
                                "AND ImportoRateo <> 0", {year, account})[0][0]) > 0;
}

// True when any budget header of the account for the year with a blank CentroCommessa has at least
// one row with a non-zero ImportoMese; the header and rows are joined on IDBudget.
bool Budgeted(const Company& company, int64_t year, const std::string& account)
{
    return Number(company.Query("SELECT COUNT(*) FROM Kvz_BudgetT t JOIN Kvz_BudgetR r ON r.IDBudget = t.IDBudget "
                                "WHERE t.Esercizio = ? AND t.ContoKvz = ? AND t.CentroCommessa = '' AND r.ImportoMese <> 0",
                                {year, account})[0][0]) > 0;
}

}  // namespace

// Fills step.args with the command line for one plan action chosen by kind. Every false return,
// including an unknown kind, comes before step.args is written, so a refused step leaves the
// arguments untouched.
bool Generator::BuildPlan(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;
    // The accounts the adjustment selection proposes (economic, its default list).
    auto proposed = [&] {
        // The "% 65536" keeps only the low 16 bits of each flag column, so only that part is
        // compared with 1 or 0; the accounts come back sorted by ContoKvz.
        return Column(company.Query("SELECT ContoKvz FROM Kvz_AnagConti WHERE Esercizio = ? AND ProponiInAssest % 65536 = 1 "
                                    "AND UltimoLivelloRaggrupp % 65536 = 1 AND TipoConto % 65536 = 0 ORDER BY ContoKvz", {year}));
    };
    auto adjust = [&] {
        // Replaces the arguments wholesale: two prompt answers are given before "open", so they
        // are already set when the selection document raises those prompts.
        a = {"--answer", "Le salvo?=yes", "--answer", "cancellarli?=yes", "open", Doc("BDSelezAssestamento")};
    };
    // Months typed one by one in the adjustments' grid, as adjustments or (now and then) as the
    // adjusted totals.
    auto typeMonths = [&] {
        // In one case out of four the grid is switched to totals, and every month typed afterwards
        // goes to the Totale column instead of Assestamento.
        bool totals = Chance(25);
        if (totals)
            a.push_back("--set=Totale=Si");
        // One to three months, each drawn on its own, so the same month can be typed more than
        // once.
        int n = Pick(1, 3);
        for (int i = 0; i < n; ++i)
            a.push_back(fmt::format("--cell={}:Mese={}:{}={}", kPlanRows, Pick(1, 12), totals ? "Totale" : "Assestamento",
                                    Amount(Chance(8))));
    };

    if (kind == "adjustment-months" || kind == "adjustment-detail") {
        auto accounts = proposed();
        if (accounts.empty())
            return false;
        adjust();
        // Double-clicks the row of one proposed account, drawn at random; the month cells typed
        // next belong to that account.
        a.insert(a.end(), {"--dblclick", "Conti:Conto Kvz=" + OneOf(accounts)});
        if (kind == "adjustment-months") {
            typeMonths();
        } else {
            // A month's detail lines, written back to the month and saved with the plan.
            a.push_back(fmt::format("--dblclick={}:Mese={}", kPlanRows, Pick(1, 12)));
            // The first detail line uses the row already in the grid; each later line adds a row
            // first, and cells are addressed by the line's index i.
            int lines = Pick(1, 3);
            // Only the last detail line can get the flagged amount, and only in one step out of
            // ten.
            bool mistyped = Chance(10);
            for (int i = 1; i <= lines; ++i) {
                if (i > 1)
                    a.insert(a.end(), {"--add-row", kDetail});
                a.push_back(fmt::format("--cell={}:{}:Descrizione2=Riga {}", kDetail, i, i));
                a.push_back(fmt::format("--cell={}:{}:Importo2={}", kDetail, i, Amount(mistyped && i == lines)));
            }
            // Presses Aggiorna before the shared Save below, so the detail lines are written back
            // to the month before the plan is saved.
            a.insert(a.end(), {"--press", "Aggio&rna"});
        }
        a.insert(a.end(), {"--press", "&Salva", "--close"});
        return true;
    }
    if (kind == "adjustment-centre") {
        // The account and centre pairs of proposed, leaf and TipoConto 0 accounts, the same filter
        // that proposed() uses, joined to the account registry on year and account.
        auto splits = company.Query("SELECT s.ContoKvz, s.CentroCommessa FROM Kvz_CentriCommPianoConti s JOIN Kvz_AnagConti c "
                                    "ON c.Esercizio = s.Esercizio AND c.ContoKvz = s.ContoKvz WHERE s.Esercizio = ? "
                                    "AND c.ProponiInAssest % 65536 = 1 AND c.UltimoLivelloRaggrupp % 65536 = 1 "
                                    "AND c.TipoConto % 65536 = 0 ORDER BY s.ContoKvz, s.CentroCommessa, s.Tipo", {year});
        if (splits.empty())
            return false;
        const Row& split = OneOf(splits);
        // The chosen pair's account is recorded in step.unbalances, along with the arguments.
        step.unbalances = Text(split[0]);
        adjust();
        // Selects the account's row first, then double-clicks the centre, so the centre grid shows
        // that account's centres.
        a.insert(a.end(), {"--row", "Conti:Conto Kvz=" + Text(split[0]), "--dblclick", "Centri commesse:CentroCommessa=" + Text(split[1])});
        // Half the time a single total is set and split with Ripartizione; otherwise months are
        // typed as in the account case.
        if (Chance(50))
            a.insert(a.end(), {"--set=Importo totale=" + Amount(false), "--press", "&Ripartizione"});
        else
            typeMonths();
        a.insert(a.end(), {"--press", "&Salva", "--close"});
        return true;
    }
    if (kind == "split-percent" || kind == "split-percent-in-use") {
        // A centre's share of the account's adjustments (or of its budget), kept within what the
        // other centres leave of 100 %; a budget share above 0.
        bool budget = Chance(50);
        // A budget share drops the ProponiInAssest filter, so non-proposed leaf accounts qualify
        // too.
        auto splits = company.Query("SELECT s.ContoKvz, s.CentroCommessa FROM Kvz_CentriCommPianoConti s JOIN Kvz_AnagConti c "
                                    "ON c.Esercizio = s.Esercizio AND c.ContoKvz = s.ContoKvz WHERE s.Esercizio = ? "
                                    "AND c.UltimoLivelloRaggrupp % 65536 = 1 AND c.TipoConto % 65536 = 0" +
                                        std::string(budget ? "" : " AND c.ProponiInAssest % 65536 = 1") +
                                        " ORDER BY s.ContoKvz, s.CentroCommessa, s.Tipo", {year});
        std::vector<const Row*> pick;
        for (const auto& s : splits) {
            std::string account = Text(s[0]);
            // For each split, runs the budget query or the adjustment query for its account. An
            // account with several centres is queried once per centre.
            bool inUse = budget ? Budgeted(company, year, account) : Adjusted(company, year, account);
            // The "-in-use" kind keeps only accounts that already have figures; plain
            // "split-percent" keeps only those with none.
            if (inUse == (kind == "split-percent-in-use"))
                pick.push_back(&s);
        }
        if (pick.empty())
            return false;
        const Row& split = *OneOf(pick);
        const char* share = budget ? "PercRipartizioneBudget" : "PercRipartizione";
        // The sum of the same share column over the account's other centres; COALESCE gives 0 when
        // it has no other centre.
        double others = Number(company.Query(fmt::format("SELECT COALESCE(SUM({}), 0) FROM Kvz_CentriCommPianoConti WHERE Esercizio = ? "
                                                         "AND ContoKvz = ? AND CentroCommessa <> ?", share),
                                             {year, split[0], split[1]})[0][0]);
        // The room left under 100 %, with 1e-9 added so a sum stored just above a whole number is
        // not floored one point too low. For example, others = 62.5 gives floor(37.5) = 37.
        int room = static_cast<int>(std::floor(100 - others + 1e-9));
        // With others at 100, room is 0: a plan share can still be 0, but a budget share needs at
        // least 1, so the step is refused.
        if (room < (budget ? 1 : 0))
            return false;
        a = {"open", Doc(budget ? "BDSelezBudget" : "BDSelezAssestamento"), "--row", "Conti:Conto Kvz=" + Text(split[0]),
             fmt::format("--cell=Centri commesse:CentroCommessa={}:Ripartizione={}", Text(split[1]), Pick(budget ? 1 : 0, room))};
        return true;
    }
    if (kind == "account-centre-add") {
        // A cost centre or job of the host put on an account that has not got it; its shares only
        // on an account with no adjustments or budget yet.
        auto accounts = LeafAccounts(company, true);
        if (accounts.empty())
            return false;
        std::string account = OneOf(accounts);
        bool job = Chance(40);
        // Only jobs or cost centres not yet linked to this account for the year qualify, through
        // NOT EXISTS.
        auto candidates = Column(company.Query(
            job ? "SELECT Job FROM Erp_Jobs j WHERE NOT EXISTS (SELECT 1 FROM Kvz_CentriCommPianoConti s WHERE s.Esercizio = ? "
                  "AND s.ContoKvz = ? AND s.CentroCommessa = j.Job) ORDER BY Job"
                : "SELECT CostCenter FROM Erp_CostCenters c WHERE NOT EXISTS (SELECT 1 FROM Kvz_CentriCommPianoConti s "
                  "WHERE s.Esercizio = ? AND s.ContoKvz = ? AND s.CentroCommessa = c.CostCenter) ORDER BY CostCenter",
            {year, account}));
        if (candidates.empty())
            return false;
        std::string code = OneOf(candidates);
        // The account is found and saved before editing. The new row is addressed by its blank
        // Codice until the code is typed, and after that by the code itself.
        a = {"open", Doc("DAnagConti"), "--find", "--set", "ContoKvz=" + account, "--save", "--edit", "--add-row", "Centri/Commesse",
             std::string("--cell=Centri/Commesse:Codice=:Tipo=") + (job ? "Commessa" : "Centro di costo"),
             "--cell=Centri/Commesse:Codice=:Codice=" + code};
        // Shares are typed only on an account with neither adjustments nor a budget, and then only
        // six times in ten.
        if (!Adjusted(company, year, account) && !Budgeted(company, year, account) && Chance(60)) {
            auto room = company.Query("SELECT COALESCE(SUM(PercRipartizione), 0), COALESCE(SUM(PercRipartizioneBudget), 0) "
                                      "FROM Kvz_CentriCommPianoConti WHERE Esercizio = ? AND ContoKvz = ?", {year, account})[0];
            // Rooms for the plan share and the budget share are computed as in split-percent. When
            // a room is 0, that share is left out: the plan range would be 0..0 and the budget
            // needs at least 1.
            int plan = static_cast<int>(std::floor(100 - Number(room[0]) + 1e-9));
            int budget = static_cast<int>(std::floor(100 - Number(room[1]) + 1e-9));
            if (plan > 0)
                a.push_back(fmt::format("--cell=Centri/Commesse:Codice={}:Ripartizione={}", code, Pick(0, plan)));
            if (budget > 0)
                a.push_back(fmt::format("--cell=Centri/Commesse:Codice={}:RipartizioneBudget={}", code, Pick(1, budget)));
        }
        a.push_back("--save");
        return true;
    }
    return false;
}

// The budgets by their total, of another kind, on a parent account, and with payment terms and VAT.
bool Generator::BuildPlanBudgets(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;
    if (kind == "budget-total" || kind == "budget-kind" || kind == "budget-parent" || kind == "budget-payment") {
        // "budget-parent" takes non-leaf accounts, where UltimoLivelloRaggrupp is 0, and every
        // other kind takes LeafAccounts.
        std::vector<std::string> accounts =
            kind == "budget-parent"
                ? Column(company.Query("SELECT ContoKvz FROM Kvz_AnagConti WHERE Esercizio = ? AND UltimoLivelloRaggrupp % 65536 = 0 "
                                       "AND TipoConto % 65536 = 0 ORDER BY ContoKvz", {year}))
                : LeafAccounts(company, true);
        // Often a parent that its children's budgets (their instalments, by their terms) were carried into.
        if (kind == "budget-parent" && Chance(60)) {
            // Parents of any account that has a budget header this year. They replace the list
            // only when there is at least one, otherwise the non-leaf list stands.
            auto carried = Column(company.Query("SELECT DISTINCT c.ContoKvzPadre FROM Kvz_AnagConti c JOIN Kvz_BudgetT b "
                                                "ON b.Esercizio = c.Esercizio AND b.ContoKvz = c.ContoKvz WHERE c.Esercizio = ? "
                                                "AND c.ContoKvzPadre <> '' ORDER BY c.ContoKvzPadre", {year}));
            if (!carried.empty())
                accounts = carried;
        }
        if (accounts.empty())
            return false;
        a = {"open", Doc("BDSelezBudget")};
        // Only "budget-kind" sets the budget type, to B or C at random, before the account is
        // opened.
        if (kind == "budget-kind")
            a.push_back(fmt::format("--set=Tipo budget=Budget {}", OneOf(std::vector<std::string>{"B", "C"})));
        const std::string account = OneOf(accounts);
        a.insert(a.end(), {"--dblclick", "Conti:Conto Kvz=" + account});
        if (kind == "budget-total") {
            // The account and total are stored in the step as well as typed. The total is entered
            // after BDG_PER_TOTALE and then spread with BDG_RIPARTISCI.
            const std::string total = Amount(Chance(8));
            step.spreadAccount = account;
            step.spreadTotal = total;
            a.insert(a.end(), {"--press", "BDG_PER_TOTALE", "--set=Totale budget=" + total, "--press", "BDG_RIPARTISCI"});
        } else {
            // Both lists are read for every month-line kind, though only "budget-payment" uses
            // them; an empty list just skips that cell.
            auto terms = Column(company.Query("SELECT Code FROM Erp_PaymentTerms ORDER BY Code"));
            auto vat = Column(company.Query("SELECT TaxCode FROM Erp_TaxCodes ORDER BY TaxCode"));
            int months = Pick(1, 3);
            for (int i = 0; i < months; ++i) {
                int month = Pick(1, 12);
                a.push_back(fmt::format("--cell=Righe budget:Mese={}:Importo={}", month, Amount(false)));
                // Per month, a payment term is set eight times in ten and a VAT code six times in
                // ten, addressed by the same month as the amount.
                if (kind == "budget-payment" && !terms.empty() && Chance(80))
                    a.push_back(fmt::format("--cell=Righe budget:Mese={}:CondPagamento={}", month, OneOf(terms)));
                if (kind == "budget-payment" && !vat.empty() && Chance(60))
                    a.push_back(fmt::format("--cell=Righe budget:Mese={}:CodiceIVA={}", month, OneOf(vat)));
            }
            // CREA_BUDGET_FINANZ is pressed after all month lines are typed, so it sees their
            // terms and VAT codes.
            if (kind == "budget-payment")
                a.insert(a.end(), {"--press", "CREA_BUDGET_FINANZ"});
        }
        a.push_back("--save");
        return true;
    }
    return false;
}

}  // namespace walk
