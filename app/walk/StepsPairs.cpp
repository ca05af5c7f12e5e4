// Two users editing the same record at once: an account, an extra-accounting code, a budget and a
// model, each typing the same field or a field of its own. The outcome must be one of the two
// orders (each field holds what one of them typed, a field only one typed holds it) or a refusal
// a person reads.
#include "app/walk/Steps.h"

#include <fmt/format.h>

namespace walk {

// Each of the eight kinds has weight 2 and a null third field, so the filter in NextSame keeps
// every kind and each is drawn with the same odds, 2 in 16.
const std::vector<SamePairKind>& SamePairKinds()
{
    static const std::vector<SamePairKind> kinds = {
        {"same-account-field", 2, nullptr},      {"same-account-fields", 2, nullptr},
        {"same-extra-code-field", 2, nullptr},   {"same-extra-code-fields", 2, nullptr},
        {"same-budget-month", 2, nullptr},       {"same-budget-months", 2, nullptr},
        {"same-model-field", 2, nullptr},        {"same-model-fields", 2, nullptr},
    };
    return kinds;
}

// Builds both users' steps for one drawn kind, each with its arguments, the value it types and the
// query and parameters that read that value back. Returns false when the company has no record of
// that kind; kind and sameField are set even then.
bool Generator::NextSame(const Company& company, bool onFile, Step& a, Step& b, std::string& kind, bool& sameField)
{
    std::vector<const SamePairKind*> kinds;
    int total = 0;
    // A kind is kept when every kind is wanted, when the run is not on file, or when it has no
    // knownFaultOnFile entry.
    for (const auto& k : SamePairKinds())
        if (everyKind_ || !onFile || !k.knownFaultOnFile) {
            kinds.push_back(&k);
            total += k.weight;
        }
    kind = Weighted(kinds, total)->name;
    // Singular names type the same field and plural ones type two different fields. For example,
    // "same-budget-month" gives true and "same-budget-months" gives false.
    sameField = !kind.ends_with("s");
    // Clearing both steps keeps the typed values and read-backs of an earlier pair from carrying
    // into this one.
    a = Step{};
    b = Step{};
    a.kind = b.kind = kind;
    const int64_t year = year_;

    if (kind.starts_with("same-account")) {
        auto accounts = LeafAccounts(company, false);
        if (accounts.empty())
            return false;
        const std::string account = OneOf(accounts);
        // Both users open the same account in edit mode, so their saves compete for the same
        // record.
        auto open = [&](Step& s) { s.args = {"open", Doc("DAnagConti"), "--find", "--set", "ContoKvz=" + account, "--save", "--edit"}; };
        open(a);
        open(b);
        a.typed = "Conto " + NewCode("", 4);
        a.args.insert(a.args.end(), {"--set=Descrizione=" + a.typed, "--save"});
        a.readBack = "SELECT Descrizione FROM Kvz_AnagConti WHERE Esercizio = ? AND ContoKvz = ?";
        a.readParams = {year, account};
        if (sameField) {
            b.typed = "Conto " + NewCode("", 4);
            b.args.insert(b.args.end(), {"--set=Descrizione=" + b.typed, "--save"});
            b.readBack = a.readBack;
        } else {
            // The other field is toggled against its stored value so that b's write always changes
            // it. A stored 1 is set to "No", and "0" is expected back.
            const auto now = company.Query("SELECT ProponiInAssest FROM Kvz_AnagConti WHERE Esercizio = ? AND ContoKvz = ?", {year, account});
            const bool on = !now.empty() && Number(now[0][0]) != 0;
            b.typed = on ? "0" : "1";
            b.args.insert(b.args.end(), {std::string("--set=ProponiInAssest=") + (on ? "No" : "Si"), "--save"});
            b.readBack = "SELECT ProponiInAssest FROM Kvz_AnagConti WHERE Esercizio = ? AND ContoKvz = ?";
        }
        // Both read-backs are keyed by year and account, so b shares a's parameters in either
        // branch.
        b.readParams = a.readParams;
        return true;
    }
    if (kind.starts_with("same-extra-code")) {
        auto codes = Column(company.Query("SELECT CodExtracont FROM Kvz_CodExtracontabili WHERE Esercizio = ? ORDER BY CodExtracont", {year}));
        if (codes.empty())
            return false;
        const std::string code = OneOf(codes);
        auto open = [&](Step& s) { s.args = {"open", Doc("DCodExtracont"), "--find", "--set", "Codice=" + code, "--save", "--edit"}; };
        open(a);
        open(b);
        // The month is drawn once, so in the same-field case both users type into the same "Mesi"
        // row.
        const int month = Pick(1, 12);
        auto monthFormula = [&](Step& s, int m) {
            s.typed = std::to_string(Pick(1, 999));
            s.args.insert(s.args.end(), {fmt::format("--cell=Mesi:{}:Formula={}", m, s.typed), "--save"});
            s.readBack = "SELECT Formula FROM Kvz_CodExtracontabiliMesi WHERE Esercizio = ? AND CodExtracont = ? AND Mese = ?";
            // The month is part of the key because each month's formula is its own row.
            s.readParams = {year, code, int64_t{m}};
        };
        monthFormula(a, month);
        if (sameField) {
            monthFormula(b, month);
        } else {
            b.typed = "Codice " + NewCode("", 4);
            b.args.insert(b.args.end(), {"--set=Descrizione=" + b.typed, "--save"});
            b.readBack = "SELECT Descrizione FROM Kvz_CodExtracontabili WHERE Esercizio = ? AND CodExtracont = ?";
            b.readParams = {year, code};
        }
        return true;
    }
    if (kind.starts_with("same-budget")) {
        // The account's own budget from its selection, of the only kind it has (or none yet).
        auto accounts = Column(company.Query("SELECT c.ContoKvz FROM Kvz_AnagConti c WHERE c.Esercizio = ? AND c.UltimoLivelloRaggrupp % 65536 = 1 "
                                             "AND c.TipoConto % 65536 = 0 AND (SELECT COUNT(DISTINCT t.TipoBudget) FROM Kvz_BudgetT t "
                                             "WHERE t.Esercizio = c.Esercizio AND t.ContoKvz = c.ContoKvz AND t.CentroCommessa = '') <= 1 "
                                             "ORDER BY c.ContoKvz", {year}));
        if (accounts.empty())
            return false;
        const std::string account = OneOf(accounts);
        // Opened in the kind it has: the selection's own kind (A) would add a second budget of the
        // account, rightly, whose months would read back beside the first's.
        auto kinds = Column(company.Query("SELECT DISTINCT TipoBudget % 65536 FROM Kvz_BudgetT WHERE Esercizio = ? AND ContoKvz = ? "
                                          "AND CentroCommessa = ''", {year, account}));
        // With no budget yet, the kind is 0 and the selection opens in its own kind. Otherwise,
        // the single distinct kind the account query allowed is used.
        const int64_t budgetKind = kinds.empty() ? 0 : std::stoll(kinds[0]);
        const int month = Pick(1, 12);
        auto typeMonth = [&](Step& s, int m) {
            const int cents = Pick(100, 5000000);
            // The amount is drawn in cents so that it has exactly two decimals. For example,
            // 123456 is expected back as "1234.56" and is typed into the grid as "1234,56".
            s.typed = fmt::format("{}.{:02}", cents / 100, cents % 100);
            s.args = {"open", Doc("BDSelezBudget")};
            // The kind number is turned into its letter by offset from 'A'. For example, kind 1
            // selects "Budget B".
            if (budgetKind != 0)
                s.args.push_back(fmt::format("--set=Tipo budget=Budget {}", static_cast<char>('A' + budgetKind)));
            s.args.insert(s.args.end(), {"--dblclick", "Conti:Conto Kvz=" + account,
                                         fmt::format("--cell=Righe budget:Mese={}:Importo={},{:02}", m, cents / 100, cents % 100),
                                         "--save"});
            s.readBack = "SELECT r.ImportoMese FROM Kvz_BudgetR r JOIN Kvz_BudgetT t ON t.IDBudget = r.IDBudget WHERE t.Esercizio = ? "
                         "AND t.ContoKvz = ? AND t.CentroCommessa = '' AND t.TipoBudget % 65536 = ? AND r.Mese = ?";
            // The read-back filters on the same kind it opened, so only this budget's month is
            // compared.
            s.readParams = {year, account, budgetKind, int64_t{m}};
        };
        typeMonth(a, month);
        // In the two-field case, b takes the next month, wrapping December to January. For
        // example, 5 gives 6 and 12 gives 1, so it never equals a's month.
        typeMonth(b, sameField ? month : month % 12 + 1);
        return true;
    }
    // A model: a row's formula, or the header's description.
    auto rows = company.Query("SELECT r.ModelloRiclassific, r.CodRiclassificato FROM Kvz_RiclassificazioneRighe r JOIN Kvz_RiclassificazioneTesta t "
                              "ON t.Esercizio = r.Esercizio AND t.ModelloRiclassific = r.ModelloRiclassific WHERE r.Esercizio = ? "
                              "AND t.TipoModello % 65536 = 0 AND r.TipoRiga % 65536 < 6 ORDER BY r.ModelloRiclassific, r.Posizione", {year});
    // Only rows of kinds below 6 are drawn, which leaves out the drivers' kinds, and only from
    // models whose type is 0.
    if (rows.empty())
        return false;
    const Row& row = OneOf(rows);
    const std::string model = Text(row[0]), code = Text(row[1]);
    a.args = ModelEdit(model, year_);
    // b takes a copy of a's opening arguments before either one gets its typed cell, so the two
    // differ only in what they type.
    b.args = a.args;
    auto formula = [&](Step& s) {
        s.typed = std::to_string(Pick(1, 999));
        s.args.insert(s.args.end(), {RowCell(code, "Formula", s.typed), "--save"});
        s.readBack = "SELECT Formula FROM Kvz_RiclassificazioneRighe WHERE Esercizio = ? AND ModelloRiclassific = ? AND CodRiclassificato = ?";
        s.readParams = {year, model, code};
    };
    formula(a);
    if (sameField) {
        // Both users type the same row's formula, each with its own random value between 1 and
        // 999.
        formula(b);
    } else {
        b.typed = "Modello " + NewCode("", 4);
        b.args.insert(b.args.end(), {"--set=Descrizione=" + b.typed, "--save"});
        b.readBack = "SELECT Descrizione FROM Kvz_RiclassificazioneTesta WHERE Esercizio = ? AND ModelloRiclassific = ?";
        b.readParams = {year, model};
    }
    return true;
}

}  // namespace walk
