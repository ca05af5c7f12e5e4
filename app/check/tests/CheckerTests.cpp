// The checker on a copy of the demo job's company: clean as the job leaves it, and each fault
// planted in it (inside a transaction rolled back afterwards) named by its rule and row.

#include "app/check/Checker.h"
#include "app/check/Data.h"
#include "app/check/Evaluator.h"
#include "app/check/Rules.h"
#include "platform/plvparser/Expression.h"

#include "platform/plvoledb/driver/Sqlite.h"
#include "platform/plvoledb/driver/tests/PgTestDatabase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using plv::db::Value;

// The tag goes above the low 16 bits and the item into them: Enum(t, 2) is t * 65536 + 2. The
// queries' "% 65536" takes the item back out of such a column.
int64_t Enum(int64_t tag, int64_t item) { return tag * 65536 + item; }
// These are the tags given to Enum for the TipoCentroComm, TipoCodice and TipoBudget columns of
// the rows the tests write.
constexpr int64_t kTipoCentroComm = 0x3AA1, kTipoCodice = 0x3AA7, kTipoBudget = 0x3A9C;

// The demo job's company, copied: a file beside the others, or a database of its own on the server.
class DemoCopy {
public:
    // On Postgres, the part of the test server's address before '?' and before its last '/' is the
    // server. The process connects to its "postgres" database to make a database named after the
    // process id from the demo template. On SQLite, the demo file is copied into the temp
    // directory under that name, overwriting any copy left there.
    DemoCopy() {
        if (plv::db::testing::OnPgBackend()) {
            std::string server = *plv::db::testing::PgTestServer();
            std::string base = server.substr(0, server.find('?'));
            base = base.substr(0, base.rfind('/'));
            name_ = "kvz_check_" + std::to_string(getpid());
            admin_ = plv::db::OpenPostgres(base + "/postgres");
            // A database left by an earlier process that had the same id is dropped first, or
            // CREATE DATABASE would fail.
            admin_->Execute("DROP DATABASE IF EXISTS " + name_);
            admin_->Execute("CREATE DATABASE " + name_ + " TEMPLATE " + KVZ_DEMO_JOB_PG_DB);
            target_ = base + "/" + name_;
            db_ = plv::db::OpenPostgres(target_);
        } else {
            path_ = std::filesystem::temp_directory_path() / ("kvz_check_" + std::to_string(getpid()) + ".db");
            std::filesystem::copy_file(KVZ_DEMO_JOB_DB, path_, std::filesystem::copy_options::overwrite_existing);
            target_ = path_.string();
            db_ = plv::db::OpenSqlite(target_, plv::db::OpenMode::OpenExisting);
        }
    }
    // The copy's own connection is closed before the database is dropped or the file removed. The
    // error_code overload keeps a failed removal of the file or its -wal and -shm companions from
    // throwing out of the destructor.
    ~DemoCopy() {
        db_.reset();
        if (admin_) admin_->Execute("DROP DATABASE IF EXISTS " + name_);
        if (!path_.empty()) {
            std::error_code ec;
            for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_.string() + suffix, ec);
        }
    }
    plv::db::Connection& Db() { return *db_; }
    // As kvz names it: another connection there sees what is committed.
    const std::string& Target() const { return target_; }

private:
    // admin_ and name_ are set only on Postgres and path_ only on SQLite. The destructor cleans up
    // whichever is set.
    std::unique_ptr<plv::db::Connection> admin_, db_;
    std::filesystem::path path_;
    std::string name_, target_;
};

class CheckerTest : public ::testing::Test {
protected:
    // Each test gets a fresh copy, so rows a test commits (as some below do without a transaction)
    // go with it.
    void SetUp() override {
        if (plv::db::testing::OnPgBackend()) KVZ_REQUIRE_PG();
        else if (!std::filesystem::exists(KVZ_DEMO_JOB_DB)) GTEST_SKIP() << "no demo job company at " << KVZ_DEMO_JOB_DB;
        demo_ = std::make_unique<DemoCopy>();
    }
    std::unique_ptr<DemoCopy> demo_;
};

// Renders one fault per line, for the failure messages.
std::string Lines(const std::vector<kvzcheck::Fault>& faults) {
    std::string text;
    for (const auto& f : faults) text += f.Line() + "\n";
    return text;
}

// Every rule runs here, including those on results and on the cost drivers, against the untouched
// copy.
TEST_F(CheckerTest, DemoCompanyIsClean) {
    kvzcheck::Options options;
    options.results = true;
    options.drivers = true;
    kvzcheck::Coverage coverage;
    options.coverage = &coverage;
    auto faults = kvzcheck::CheckCompany(demo_->Db(), options);
    EXPECT_TRUE(faults.empty()) << Lines(faults);
    // Every stored figure compared, but those the cost drivers write.
    EXPECT_TRUE(coverage.leftOut.empty()) << coverage.Line();
    // This guards the check above: an empty leftOut would prove nothing if no figure were compared
    // at all.
    EXPECT_GT(coverage.compared, 0u);
}

// One stored figure raised by 1 at a time (its running column kept consistent), two of every
// model and grouping of the demo: the checker names each, by its code, model and month. And a
// job's results gone leave its grouping's sums off.
TEST_F(CheckerTest, EveryStoredFigureRaisedIsNamed) {
    plv::db::Connection& db = demo_->Db();
    struct Figure {
        std::string model, code;
        int month;
        int64_t kind;
    };
    std::map<std::string, std::vector<Figure>> byModel;
    // These are the 2026 result rows whose TipoRiga item is below 6, grouped by model in the order
    // of position then month. Each model's list is the pool its two figures are drawn from.
    for (const kvzcheck::Row& r : kvzcheck::Query(db, "SELECT ModelloRiclassific, CodRiclassificato, Mese, TipoDatoPianoBase "
                                                        "FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND TipoRiga % 65536 < 6 "
                                                        "ORDER BY ModelloRiclassific, Posizione, Mese"))
        byModel[r.S(0)].push_back({r.S(0), r.S(1), static_cast<int>(r.I(2)), r.I(3)});
    ASSERT_GE(byModel.size(), 30u);  // CE, CEC, SIN, SP, CDCCOM, REPA, REPB, the jobs', the centres', COMM, CDC
    kvzcheck::Options options;
    options.year = 2026;
    options.results = true;
    // An empty rule or code and a negative month match anything. A results fault carries the model
    // in its centre field, as ResultsMonths writes it.
    auto named = [](const std::vector<kvzcheck::Fault>& faults, const std::string& rule, const std::string& model,
                    const std::string& code, int month) {
        for (const auto& f : faults)
            if ((rule.empty() || f.rule == rule) && f.centre == model && (code.empty() || f.code == code) &&
                (month < 0 || f.month == month))
                return true;
        return false;
    };
    for (const auto& [model, figures] : byModel) {
        // These are the model's first figure and the one just past its middle: with 24 figures,
        // the ones at 0 and 13.
        for (const Figure* f : {&figures.front(), &figures[figures.size() / 2 + 1]}) {
            SCOPED_TRACE(model + " " + f->code + " month " + std::to_string(f->month));
            // Each figure is raised in its own transaction and rolled back after the check, so
            // every figure is tested against an otherwise untouched company.
            db.Begin();
            const std::vector<Value> key = {f->model, f->code, f->kind, int64_t{f->month}};
            db.Execute("UPDATE Kvz_Riclassificato SET Valore = Valore + 1 WHERE Esercizio = 2026 AND ModelloRiclassific = ? "
                       "AND CodRiclassificato = ? AND TipoDatoPianoBase = ? AND Mese = ?",
                       key);
            // Valore9 runs through the year, so raising month 4 by 1 raises Valore9 by 1 in months
            // 4 to 12. Only Valore's month then disagrees with its formula.
            db.Execute("UPDATE Kvz_Riclassificato SET Valore9 = Valore9 + 1 WHERE Esercizio = 2026 AND ModelloRiclassific = ? "
                       "AND CodRiclassificato = ? AND TipoDatoPianoBase = ? AND Mese >= ?",
                       key);
            // The rules on results of this model only: a whole check each time is slow under the sanitizers.
            kvzcheck::Options one = options;
            // The copy of the options keeps year 2026 and results, and narrows the models to this
            // one.
            one.models = {model};
            std::vector<kvzcheck::Fault> faults;
            EXPECT_NO_THROW(faults = kvzcheck::CheckCompany(db, one));
            db.Rollback();
            EXPECT_TRUE(named(faults, "", f->model, f->code, f->month)) << Lines(faults);
        }
    }
    db.Begin();
    // This is the first model, by name, of the COMM grouping. All its 2026 results are deleted,
    // and COMM's MOL must then be named under results-grouping in some month.
    const std::string job = kvzcheck::Query(db, "SELECT MIN(ModelloRiclassific) FROM Kvz_RiclassificazioneRaggrupp "
                                                "WHERE Esercizio = 2026 AND CodRaggrupp = 'COMM'")
                                .front()
                                .S(0);
    db.Execute("DELETE FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = ?", {job});
    auto faults = kvzcheck::CheckCompany(db, options);
    db.Rollback();
    EXPECT_TRUE(named(faults, "results-grouping", "COMM", "MOL", -1)) << Lines(faults);
}

// A macro that names a symbol no longer there still opens: the engine counts the formula's other
// symbols, and so does the recount.
TEST_F(CheckerTest, AMacroNamingASymbolThatIsGoneCountsTheOthers) {
    plv::db::Connection& db = demo_->Db();
    db.Begin();
    // DEBOPER's formula gets an extra symbol that no table defines. The check runs with no results
    // asked, and must find nothing.
    db.Execute("UPDATE Kvz_AnagMacro SET Formula = Formula || '+_GONE' WHERE Esercizio = 2026 AND NomeMacro = 'DEBOPER'", {});
    kvzcheck::Options options;
    options.year = 2026;
    auto faults = kvzcheck::CheckCompany(db, options);
    db.Rollback();
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// One SQL text and the values bound to its '?' marks in order.
struct Statement {
    std::string sql;
    std::vector<Value> params;
};

// A fault to plant: its description, the statements that plant it, and the rule, code, centre and
// month the checker must name.
struct Planted {
    const char* fault;
    std::vector<Statement> statements;
    std::string rule;
    std::string code;    // the row the fault names
    std::string centre;  // "" any
    int month;           // -1 any
    // The months of a run just made, checked against the company before it (the planted rows
    // uncommitted).
    std::optional<std::pair<int, int>> runMonths = std::nullopt;
};

// One budget: its header and its month rows (month, amount).
std::vector<Statement> Budget(int64_t id, const std::string& account, const std::string& centre, int64_t kind,
                              std::vector<std::pair<int, double>> months, int64_t finId = 0) {
    // The header goes into Kvz_BudgetT, then one Kvz_BudgetR row per (month, amount) pair with the
    // same account, centre and kind. Budget(9001, "2001001", "", 0, {{2, 100.0}}) gives a header
    // and a single row for February at 100. finId fills IDBudgetFinanz and is 0 unless given.
    std::vector<Statement> s{{"INSERT INTO Kvz_BudgetT (IDBudget, ContoKvz, CentroCommessa, TipoCentroComm, Esercizio, "
                              "TipoBudget, IDBudgetFinanz) VALUES (?, ?, ?, ?, ?, ?, ?)",
                              {id, account, centre, Enum(kTipoCentroComm, kind), int64_t{2026}, Enum(kTipoBudget, 0), finId}}};
    for (auto [m, amount] : months)
        s.push_back({"INSERT INTO Kvz_BudgetR (IDBudget, Mese, ContoKvz, CentroCommessa, TipoCentroComm, Esercizio, "
                     "TipoBudget, ImportoMese) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {id, int64_t{m}, account, centre, Enum(kTipoCentroComm, kind), int64_t{2026}, Enum(kTipoBudget, 0), amount}});
    return s;
}

// The parts are concatenated in the order given.
template <class T>
std::vector<T> JoinAll(std::vector<std::vector<T>> parts) {
    std::vector<T> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// These non-template wrappers let callers pass nested braced lists. A braced list cannot deduce T
// for the template itself.
std::vector<Statement> Join(std::vector<std::vector<Statement>> parts) { return JoinAll(std::move(parts)); }
std::vector<Planted> JoinCases(std::vector<std::vector<Planted>> parts) { return JoinAll(std::move(parts)); }

// The faults planted, by the rules they break: the base plan, its splits and the budgets;
// the usage counters; the rows left without what they belong to; the stored results.
std::vector<Planted> PlanAndBudgetFaults() {
    // The same amount goes into ImportoRateo and TotaleAssestato, so the adjusted total stays
    // balance plus adjustment. Only the rule the case aims at sees a change. Parameters: amount,
    // amount, account, centre, month.
    const std::string adjust = "UPDATE Kvz_PianoBaseR SET ImportoRateo = ImportoRateo + ?, TotaleAssestato = TotaleAssestato + ? "
                               "WHERE Esercizio = 2026 AND ContoKvz = ? AND CentroCommessa = ? AND Mese = ?";
    return {
        {"an adjusted total that is not balance plus adjustment",
         {{"UPDATE Kvz_PianoBaseR SET TotaleAssestato = TotaleAssestato + 1 WHERE ContoKvz = ? AND CentroCommessa = '' "
           "AND Mese = 4",
           {std::string("2001001")}}},
         "base-plan-total", "2001001", "", 4},
        {"a leaf's balance changed without its parents",
         {{"UPDATE Kvz_PianoBaseR SET SaldoContabile = SaldoContabile + 10, TotaleAssestato = TotaleAssestato + 10 "
           "WHERE ContoKvz = ? AND CentroCommessa = '' AND Mese = 3",
           {std::string("2001001")}}},
         "base-plan-parent-sum", "2001", "", 3},
        {"an economic account's adjustment not carried to its linked balance-sheet account",
         {{"UPDATE Kvz_AnagConti SET ContoCollegato = ? WHERE Esercizio = 2026 AND ContoKvz = ?",
           {std::string("0101001"), std::string("2001001")}},
          {adjust, {100.0, 100.0, std::string("2001001"), std::string(""), int64_t{2}}}},
         "base-plan-linked", "0101001", "", 5},
        {"a centre's adjustment that is not its share of the account's",
         {{"UPDATE Kvz_CentriCommPianoConti SET PercRipartizione = 50 WHERE Esercizio = 2026 AND ContoKvz = ? AND "
           "CentroCommessa = ?",
           {std::string("2001001"), std::string("MAN")}},
          {adjust, {7.0, 7.0, std::string("2001001"), std::string("MAN"), int64_t{6}}}},
         "split-share", "2001001", "MAN", 6},
        {"a child's budget whose parent has none",
         Budget(9002, "2001", "", 0, {{1, 90.0}}),
         "budget-parent", "20", "", -1},
        {"a centre's budget that is not its share of the account's",
         Join({Budget(9001, "2001001", "", 0, {{2, 100.0}}), Budget(9002, "2001001", "MAN", 0, {{2, 30.0}}),
               {{"UPDATE Kvz_CentriCommPianoConti SET PercRipartizioneBudget = 25 WHERE Esercizio = 2026 AND ContoKvz = ? "
                 "AND CentroCommessa = ?",
                 {std::string("2001001"), std::string("MAN")}}}}),
         "budget-share", "2001001", "MAN", 2},
        {"a financial budget that disagrees with its budget",
         Join({Budget(9001, "2001001", "", 0, {{3, 100.0}}, 9101),
               {{"INSERT INTO Kvz_BudgetFinanzT (IDBudgetFinanz, IDBudget, Esercizio, ContoKvz, TipoBudget, TotBudget, "
                 "TotTrimestre1) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {int64_t{9101}, int64_t{9001}, int64_t{2026}, std::string("2001001"), Enum(kTipoBudget, 0), 100.0, 100.0}},
                {"INSERT INTO Kvz_BudgetFinanzR (IDBudgetFinanz, IDBudget, Mese, ImportoMese) VALUES (?, ?, ?, ?)",
                 {int64_t{9101}, int64_t{9001}, int64_t{4}, 100.0}}}}),
         "financial-budget", "2001001", "", 3},
        {"a parent's financial months built anew from its own rows, without the instalments its child carried",
         Join({Budget(9001, "2001001", "", 0, {{1, 100.0}}, 9101), Budget(9002, "2001", "", 0, {{1, 100.0}}, 9102),
               {{"UPDATE Kvz_BudgetR SET CondPag = ? WHERE IDBudget = ?", {std::string("RB3060"), int64_t{9001}}},
                {"INSERT INTO Kvz_BudgetFinanzR (IDBudgetFinanz, IDBudget, Mese, ImportoMese) VALUES (?, ?, ?, ?)",
                 {int64_t{9101}, int64_t{9001}, int64_t{2}, -100.0}},
                {"INSERT INTO Kvz_BudgetFinanzR (IDBudgetFinanz, IDBudget, Mese, ImportoMese) VALUES (?, ?, ?, ?)",
                 {int64_t{9102}, int64_t{9002}, int64_t{1}, -100.0}}}}),
         "financial-carried", "2001", "", 1},
    };
}

// The fault that edits the formula of CE's VA leaves "_RVP-_RCE*(" with an open parenthesis. That
// is the same shape as "_A-_B*(" in the syntax test below, which the parser refuses.
std::vector<Planted> CounterFaults() {
    return {
        {"a general counter that is not the sum of its detail",
         {{"UPDATE Kvz_ContatoriCodici SET ContatoreUtilizzi = ContatoreUtilizzi + 1 WHERE Esercizio = 2026 AND "
           "TipoCodice = ? AND Codice = ?",
           {Enum(kTipoCodice, 0), std::string("24")}}},
         "counter-general", "24", "", -1},
        {"a symbol's account list changed without its counters",
         {{"UPDATE Kvz_ElencoContiSimboloPBase SET ContoSelez = ? WHERE Esercizio = 2026 AND ModelloRiclassific = ? AND "
           "NomeSimbolo = ? AND ContoSelez = ?",
           {std::string("21"), std::string("CE"), std::string("MARGINE"), std::string("20")}}},
         "counter-detail", "21", "CE", -1},
        {"a formula that no longer parses with the uses it counted",
         {{"UPDATE Kvz_RiclassificazioneRighe SET Formula = ? WHERE Esercizio = 2026 AND ModelloRiclassific = ? AND "
           "CodRiclassificato = ?",
           {std::string("_RVP-_RCE*("), std::string("CE"), std::string("VA")}}},
         "counter-detail", "VP", "CE", -1},
        {"a use counted of an extra-accounting code that is gone, by a formula that does not name it",
         {{"DELETE FROM Kvz_CodExtracontabili WHERE Esercizio = 2026 AND CodExtracont = ?", {std::string("ADDETTI")}},
          {"UPDATE Kvz_RiclassificazioneRighe SET Formula = ? WHERE Esercizio = 2026 AND ModelloRiclassific = ? AND "
           "CodRiclassificato = ?",
           {std::string("32"), std::string("CE"), std::string("ADD")}}},
         "orphan-counter", "ADDETTI", "CE", -1},
        {"a usage counted for a model row that does not exist",
         {{"INSERT INTO Kvz_ContatoriDettaglio (Esercizio, TipoCodice, Codice, ModelloRiclassific, TipoCodCheUtilizza, "
           "CodiceCheUtilizza, FormulaCheUtilizza, ContatoreUtilizzi) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
           {int64_t{2026}, Enum(kTipoCodice, 0), std::string("24"), std::string("CE"), Enum(kTipoCodice, 3),
            std::string("XX"), int64_t{0}, int64_t{0}}}},
         "orphan-counter", "24", "CE", -1},
        {"a base-plan symbol over \">=\" an account counted on that account alone",
         {{"UPDATE Kvz_SimboliPianoBase SET TipoOpeConto = ?, ValDaConto = '3003' WHERE Esercizio = 2026 AND "
           "ModelloRiclassific = 'CE' AND NomeSimbolo = 'ACQUISTI'",
           {Enum(0x3AA5, 2)}}},
         "counter-detail", "3003001", "CE", -1},
    };
}

// Each case deletes the row that others belong to, or inserts a row whose owner is absent:
// IDBudget 9999 and model NOPE have no header in the demo.
std::vector<Planted> OrphanFaults() {
    return {
        {"base-plan rows without their header",
         {{"DELETE FROM Kvz_PianoBaseT WHERE Esercizio = 2026 AND ContoKvz = ? AND CentroCommessa = ''",
           {std::string("2002001")}}},
         "orphan-base-plan", "2002001", "", -1},
        {"a split whose account is gone",
         {{"DELETE FROM Kvz_AnagConti WHERE Esercizio = 2026 AND ContoKvz = ?", {std::string("2001001")}}},
         "orphan-split", "2001001", "MAN", -1},
        {"a centre's base plan left when its split was taken off the account",
         {{"DELETE FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2026 AND ContoKvz = ? AND CentroCommessa = ?",
           {std::string("2001001"), std::string("MAN")}}},
         "orphan-base-plan", "2001001", "MAN", -1},
        {"a centre's budget left when its split was taken off the account",
         Join({Budget(9001, "2001001", "MAN", 0, {{1, 10.0}}),
               {{"DELETE FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2026 AND ContoKvz = ? AND CentroCommessa = ?",
                 {std::string("2001001"), std::string("MAN")}}}}),
         "orphan-budget", "2001001", "MAN", -1},
        {"budget rows without their header",
         {{"INSERT INTO Kvz_BudgetR (IDBudget, Mese, ContoKvz, Esercizio, ImportoMese) VALUES (?, ?, ?, ?, ?)",
           {int64_t{9999}, int64_t{5}, std::string("20"), int64_t{2026}, 1.0}}},
         "orphan-budget", "-", "", 5},
        {"a symbol without its definition",
         {{"DELETE FROM Kvz_SimboliPianoBase WHERE Esercizio = 2026 AND ModelloRiclassific = ? AND NomeSimbolo = ?",
           {std::string("CE"), std::string("ACQUISTI")}}},
         "orphan-symbol", "ACQUISTI", "CE", -1},
        {"a macro of a model that does not exist",
         {{"INSERT INTO Kvz_AnagMacro (Esercizio, ModelloRiclassific, NomeMacro, Formula) VALUES (?, ?, ?, ?)",
           {int64_t{2026}, std::string("NOPE"), std::string("M1"), std::string("_VENDITE")}}},
         "orphan-macro", "M1", "NOPE", -1},
        {"model rows without their model",
         {{"DELETE FROM Kvz_RiclassificazioneTesta WHERE Esercizio = 2026 AND ModelloRiclassific = ?", {std::string("SIN")}}},
         "orphan-model-row", "TOT", "SIN", -1},
        {"an extra-accounting code's months without the code",
         {{"DELETE FROM Kvz_CodExtracontabili WHERE Esercizio = 2026 AND CodExtracont = ?", {std::string("ADDETTI")}}},
         "orphan-extra-month", "ADDETTI", "", -1},
        {"results of a model row that is gone",
         {{"DELETE FROM Kvz_RiclassificazioneRighe WHERE Esercizio = 2026 AND ModelloRiclassific = ? AND "
           "CodRiclassificato = ?",
           {std::string("CE"), std::string("MOLP")}}},
         "orphan-result", "MOLP", "CE", -1},
    };
}

// The 0.001 raise keeps the figure within what the formula rule compares. It tests only that
// stored results lie on whole cents. The last two cases carry the months of a run, which makes the
// loop below compare against the company before the planted rows.
std::vector<Planted> ResultFaults() {
    return {
        {"a stored result that its formula does not give",
         {{"UPDATE Kvz_Riclassificato SET Valore = Valore + 1, Valore9 = Valore9 + 1 WHERE Esercizio = 2026 AND "
           "ModelloRiclassific = ? AND CodRiclassificato = ? AND Mese = 4",
           {std::string("CE"), std::string("VA")}}},
         "results-formula", "VA", "CE", 4},
        {"a stored result off the cent",
         {{"UPDATE Kvz_Riclassificato SET Valore = Valore + 0.001, Valore9 = Valore9 + 0.001 WHERE Esercizio = 2026 AND "
           "ModelloRiclassific = ? AND CodRiclassificato = ? AND Mese = 4",
           {std::string("CE"), std::string("VA")}}},
         "results-cents", "VA", "CE", 4},
        {"a stored result of a row reading a symbol's account list that its formula does not give",
         {{"UPDATE Kvz_Riclassificato SET Valore = Valore + 1, Valore9 = Valore9 + 1 WHERE Esercizio = 2026 AND "
           "ModelloRiclassific = ? AND CodRiclassificato = ? AND Mese = 7",
           {std::string("CDCCOM"), std::string("MDT")}}},
         "results-formula", "MDT", "CDCCOM", 7},
        {"a stored result of a row reading another model's results that its formula does not give",
         {{"UPDATE Kvz_Riclassificato SET Valore = Valore + 1, Valore9 = Valore9 + 1 WHERE Esercizio = 2026 AND "
           "ModelloRiclassific = ? AND CodRiclassificato = ? AND Mese = 5",
           {std::string("SIN"), std::string("TOT")}}},
         "results-formula", "TOT", "SIN", 5},
        {"a month of a model's results without one of its rows",
         {{"DELETE FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = ? AND CodRiclassificato = ? AND "
           "Mese = 10",
           {std::string("CE"), std::string("RN")}}},
         "results-one-run", "RN", "CE", 10},
        {"a run over March that wipes the other months",
         {{"DELETE FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = ? AND Mese <> 3", {std::string("CE")}}},
         "results-months-kept", "RN", "CE", 10, std::make_pair(3, 3)},
        {"a run over months 1 to 6 that changes July",
         {{"UPDATE Kvz_Riclassificato SET ValoreBudgetB = ValoreBudgetB + 5 WHERE Esercizio = 2026 AND ModelloRiclassific = ? "
           "AND CodRiclassificato = ? AND Mese = 7",
           {std::string("SP"), std::string("UT")}}},
         "results-months-kept", "UT", "SP", 7, std::make_pair(1, 6)},
    };
}

// Every planted case runs in the same copy, each inside a transaction rolled back after its check.
TEST_F(CheckerTest, EachPlantedFaultIsNamed) {
    const std::vector<Planted> cases = JoinCases({PlanAndBudgetFaults(), CounterFaults(), OrphanFaults(), ResultFaults()});
    kvzcheck::Options options;
    options.year = 2026;
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.fault);
        // rfind with position 0 tests whether the rule starts with "results-".
        options.results = c.rule.rfind("results-", 0) == 0;  // the evaluation only where it is asked for
        options.months = c.runMonths;
        // The planted rows are uncommitted, so the company read again through Target stands for
        // the company before the run.
        options.before = c.runMonths ? demo_->Target() : std::string();
        plv::db::Connection& db = demo_->Db();
        db.Begin();
        for (const Statement& s : c.statements) db.Execute(s.sql, s.params);
        std::vector<kvzcheck::Fault> faults;
        EXPECT_NO_THROW(faults = kvzcheck::CheckCompany(db, options));
        db.Rollback();
        bool named = false;
        // The case passes when the expected fault is among those found. Other faults the planted
        // rows cause are not looked at.
        for (const auto& f : faults)
            named = named || (f.rule == c.rule && f.code == c.code && (c.centre.empty() || f.centre == c.centre) &&
                              (c.month < 0 || f.month == c.month));
        EXPECT_TRUE(named) << "expected " << c.rule << " on " << c.code << ", found:\n" << Lines(faults);
    }
    // Rolled back, the company is clean again, and so after a run over part of the year that
    // kept the other months.
    options.results = true;
    options.drivers = true;
    options.months.reset();
    options.before.clear();
    EXPECT_TRUE(kvzcheck::CheckCompany(demo_->Db(), options).empty());
    // Nothing changed since the company "before" either, so a run over April to September must
    // find the other months kept as they were.
    options.months = std::make_pair(4, 9);
    options.before = demo_->Target();
    auto faults = kvzcheck::CheckCompany(demo_->Db(), options);
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// An account's own balance in the base plan, by month (index 1 to 12).
std::array<double, 13> Balances(plv::db::Connection& db, const std::string& account) {
    // Index 0 is unused. Rows with a month outside 1 to 12 are skipped, and several rows of one
    // month add up.
    std::array<double, 13> s{};
    for (const kvzcheck::Row& r : kvzcheck::Query(db, "SELECT Mese, SaldoContabile FROM Kvz_PianoBaseR WHERE Esercizio = 2026 "
                                                      "AND ContoKvz = ? AND CentroCommessa = ''",
                                                  {Value(account)}))
        if (r.I(0) >= 1 && r.I(0) <= 12) s[static_cast<size_t>(r.I(0))] += r.D(1);
    return s;
}

// The results-formula faults of a code's main figure (Valore).
std::vector<kvzcheck::Fault> FormulaFaults(const std::vector<kvzcheck::Fault>& faults, const std::string& code) {
    std::vector<kvzcheck::Fault> found;
    for (const auto& f : faults)
        if (f.rule == "results-formula" && f.code == code && f.what.rfind("stored Valore against", 0) == 0) found.push_back(f);
    return found;
}

// CE's row CE made to read ACQUISTI (account 20) in ways the run once read otherwise, its figures
// stored by hand from the base plan: the right ones pass, the old wrong ones are named.
TEST_F(CheckerTest, TheRightFiguresPassAndTheOldOnesAreNamed) {
    plv::db::Connection& db = demo_->Db();
    const auto buy = Balances(db, "20"), services = Balances(db, "21");
    // sum adds the purchases' balances from from to to, leaving out the month but. With but 0 none
    // is left out, since k starts at 1. For example, sum(3, 8, 5) is buy[3] + buy[4] + buy[6] +
    // buy[7] + buy[8].
    auto sum = [&](int from, int to, int but) {
        double v = 0;
        for (int k = from; k <= to; ++k)
            if (k != but) v += buy[static_cast<size_t>(k)];
        return v;
    };
    // These are column assignments spliced into the UPDATE of ACQUISTI's definition, with the
    // month operators built by Enum.
    const std::string between = "WhereMese = 1, TipoOpeMese = " + std::to_string(Enum(0x3AA4, 6)) +
                                ", ValDaMeseConst = 1, ValDaMeseSymb = 0, ValDaMese = 3, ValAMeseConst = 0, ValAMeseSymb = 1";
    const std::string notIt = "WhereMese = 1, TipoOpeMese = " + std::to_string(Enum(0x3AA4, 5));
    struct Case {
        const char* what;
        std::string symbol;   // ACQUISTI's definition changed ("" kept)
        std::string formula;  // row CE's
        int kind;             // the data kind run
        std::pair<int, int> run;
        std::function<double(int)> right, old;
    };
    const Case cases[] = {
        {"\"Compreso tra\" from March to the calculation's month sums the range", between, "_ACQUISTI", 0, {1, 12},
         [&](int m) { return sum(3, m, 0); }, [&](int m) { return m >= 3 ? buy[static_cast<size_t>(m)] : 0.0; }},
        {"\"<>\" the calculation's month over a run of March to August", notIt, "_ACQUISTI", 0, {3, 8},
         [&](int m) { return sum(3, 8, m); }, [&](int m) { return sum(1, 8, m); }},
        {"data kind 1: an extra-accounting operand after \"+\" leaves its product out", "", "_ACQUISTI + _ADDETTI * _SERVIZI", 1,
         {1, 12}, [&](int m) { return buy[static_cast<size_t>(m)]; },
         [&](int m) { return buy[static_cast<size_t>(m)] + services[static_cast<size_t>(m)]; }},
    };
    for (const Case& c : cases) {
        // Each case is stored once with the right figures, which must pass, and once with the old
        // ones, which must be named.
        for (bool right : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (right ? ", right" : ", old"));
            db.Begin();
            if (!c.symbol.empty())
                db.Execute("UPDATE Kvz_SimboliPianoBase SET " + c.symbol +
                           " WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND NomeSimbolo = 'ACQUISTI'");
            db.Execute("UPDATE Kvz_RiclassificazioneRighe SET Formula = ? WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' "
                       "AND CodRiclassificato = 'CE'",
                       {c.formula});
            // For a data kind other than 0, row CE's results are copied with TipoDatoPianoBase
            // raised by the kind, so rows of that kind exist to be overwritten.
            if (c.kind != 0)
                db.Execute("INSERT INTO Kvz_Riclassificato (Esercizio, Mese, ModelloRiclassific, CodRiclassificato, "
                           "TipoDatoPianoBase, Posizione, Valore, TipoRiga) SELECT Esercizio, Mese, ModelloRiclassific, "
                           "CodRiclassificato, TipoDatoPianoBase + ?, Posizione, Valore, TipoRiga FROM Kvz_Riclassificato "
                           "WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND CodRiclassificato = 'CE'",
                           {int64_t{c.kind}});
            // Only the run's months get the figures. The row is picked by its data kind, the item
            // of TipoDatoPianoBase.
            for (int m = c.run.first; m <= c.run.second; ++m)
                db.Execute("UPDATE Kvz_Riclassificato SET Valore = ? WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' "
                           "AND CodRiclassificato = 'CE' AND Mese = ? AND TipoDatoPianoBase % 65536 = ?",
                           {right ? c.right(m) : c.old(m), int64_t{m}, int64_t{c.kind}});
            kvzcheck::Options options;
            options.year = 2026;
            options.results = true;
            options.models = {"CE"};
            options.dataKind = c.kind;
            // Months are given only when the run is not the whole year, as the command line
            // requires.
            if (c.run != std::make_pair(1, 12)) options.months = c.run;
            const auto faults = FormulaFaults(kvzcheck::CheckCompany(db, options), "CE");
            db.Rollback();
            if (right) EXPECT_TRUE(faults.empty()) << Lines(faults);
            else EXPECT_FALSE(faults.empty());
        }
    }
}

// Another company's list of cost centres signs its rows by their kind of ledger as this
// company's does: CDCCOM's DIRTOT read from the company itself, registered as another, gives the
// figures the run stored for MDT (= -_DIRTOT); the unsigned sum is named.
TEST_F(CheckerTest, AnotherCompanysListSignsItsRowsAsThisOne) {
    if (plv::db::testing::OnPgBackend()) GTEST_SKIP() << "the other company is a file of the company's folder";
    plv::db::Connection& db = demo_->Db();
    // The copy's file name without its extension becomes the DataSource of a company SELF, with
    // server ".", so the "other" company is this very file.
    const std::string self = std::filesystem::path(demo_->Target()).stem().string();
    db.Execute("INSERT INTO Kvz_Aziende (Azienda, Descrizione, Server, DataSource) VALUES ('SELF', 'La stessa', '.', ?)", {self});
    // No transaction here: these changes are committed, so the fresh connection CheckCompany opens
    // on Target sees them.
    db.Execute("UPDATE Kvz_AnagSimboli SET UsaAziendaEsterna = 1, Azienda = 'SELF' WHERE Esercizio = 2026 AND "
               "ModelloRiclassific = 'CDCCOM' AND NomeSimbolo = 'DIRTOT'");
    kvzcheck::Options options;
    options.year = 2026;
    options.results = true;
    options.models = {"CDCCOM"};
    auto faults = FormulaFaults(kvzcheck::CheckCompany(demo_->Target(), options), "MDT");
    EXPECT_TRUE(faults.empty()) << Lines(faults);
    // MDT becomes minus the plain sum of SaldoContabile over the centres of DIRTOT's list for
    // centre kind item 0, with no signing by ledger. This figure must be named.
    db.Execute("UPDATE Kvz_Riclassificato SET Valore = -(SELECT SUM(r.SaldoContabile) FROM Kvz_PianoBaseR r WHERE "
               "r.Esercizio = 2026 AND r.Mese = Kvz_Riclassificato.Mese AND r.TipoCentroComm = ? AND r.CentroCommessa IN "
               "(SELECT CentroCommessa FROM Kvz_ElencoContiSimboloPBase WHERE Esercizio = 2026 AND ModelloRiclassific = "
               "'CDCCOM' AND NomeSimbolo = 'DIRTOT')) WHERE Esercizio = 2026 AND ModelloRiclassific = 'CDCCOM' AND "
               "CodRiclassificato = 'MDT'",
               {Enum(kTipoCentroComm, 0)});
    faults = FormulaFaults(kvzcheck::CheckCompany(demo_->Target(), options), "MDT");
    EXPECT_FALSE(faults.empty());
}

// A formula that reads the code of a row the run does not compute (the demo's shared rent RIB,
// of kind "Drivers") reads the figures stored for it: W2 = _RRIB*2 stored as twice them is clean,
// and a month stored otherwise is named.
TEST_F(CheckerTest, ADriversRowIsReadAsStored) {
    // This is the tag of TipoRiga, combined with item 0 by Enum for the new row and its results.
    const int64_t kTipoRiga = 0x3AA8;
    plv::db::Connection& db = demo_->Db();
    db.Begin();
    // REPA gets a row W2 at position 3 whose formula doubles the code RIB.
    db.Execute("INSERT INTO Kvz_RiclassificazioneRighe (Esercizio, ModelloRiclassific, CodRiclassificato, Posizione, "
               "Descrizione, Formula, TipoRiga) VALUES (2026, 'REPA', 'W2', 3, 'Doppio affitto', '_RRIB*2', ?)",
               {Enum(kTipoRiga, 0)});
    // W2's results copy RIB's months with Valore doubled. Valore9 is twice the sum of RIB's Valore
    // up to that month, so the running column agrees.
    db.Execute("INSERT INTO Kvz_Riclassificato (Esercizio, Mese, ModelloRiclassific, CodRiclassificato, TipoDatoPianoBase, "
               "Posizione, Descrizione, TipoRiga, Valore, Valore9) SELECT r.Esercizio, r.Mese, r.ModelloRiclassific, 'W2', "
               "r.TipoDatoPianoBase, 3, 'Doppio affitto', ?, r.Valore * 2, (SELECT SUM(p.Valore) * 2 FROM Kvz_Riclassificato p "
               "WHERE p.Esercizio = r.Esercizio AND p.ModelloRiclassific = r.ModelloRiclassific AND p.CodRiclassificato = "
               "r.CodRiclassificato AND p.TipoDatoPianoBase = r.TipoDatoPianoBase AND p.Mese <= r.Mese) FROM Kvz_Riclassificato r "
               "WHERE r.Esercizio = 2026 AND r.ModelloRiclassific = 'REPA' AND r.CodRiclassificato = 'RIB'",
               {Enum(kTipoRiga, 0)});
    kvzcheck::Options options;
    options.year = 2026;
    options.results = true;
    options.models = {"REPA"};
    // Only the rules on results count here; the other rules' faults are dropped.
    auto results = [&](const std::vector<kvzcheck::Fault>& faults) {
        std::vector<kvzcheck::Fault> found;
        for (const auto& f : faults)
            if (f.rule.rfind("results-", 0) == 0) found.push_back(f);
        return found;
    };
    auto faults = results(kvzcheck::CheckCompany(db, options));
    EXPECT_TRUE(faults.empty()) << Lines(faults);
    // June's Valore is raised by 1 and Valore9 from June on, so only one figure disagrees. Exactly
    // one fault, results-formula on W2 in month 6, must come out.
    db.Execute("UPDATE Kvz_Riclassificato SET Valore = Valore + 1, Valore9 = Valore9 + 1 WHERE Esercizio = 2026 AND "
               "ModelloRiclassific = 'REPA' AND CodRiclassificato = 'W2' AND Mese = 6");
    db.Execute("UPDATE Kvz_Riclassificato SET Valore9 = Valore9 + 1 WHERE Esercizio = 2026 AND ModelloRiclassific = 'REPA' "
               "AND CodRiclassificato = 'W2' AND Mese > 6");
    faults = results(kvzcheck::CheckCompany(db, options));
    db.Rollback();
    ASSERT_EQ(faults.size(), 1u) << Lines(faults);
    EXPECT_EQ(faults[0].rule, "results-formula");
    EXPECT_EQ(faults[0].code, "W2");
    EXPECT_EQ(faults[0].month, 6);
}

// A result symbol gives each month the results of that month, 0 where the model it reads has
// none (that model run over May alone): SIN's TOT over CE's VP..VA.
TEST_F(CheckerTest, AResultSymbolReadsEachMonthItsOwn) {
    plv::db::Connection& db = demo_->Db();
    db.Begin();
    // CE keeps results for May alone and SIN is zeroed elsewhere. A month where CE has no result
    // reads as 0, so SIN's zeros must pass.
    db.Execute("DELETE FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' AND Mese <> 5");
    db.Execute("UPDATE Kvz_Riclassificato SET Valore = 0, Valore9 = 0 WHERE Esercizio = 2026 AND ModelloRiclassific = 'SIN' "
               "AND Mese <> 5");
    kvzcheck::Options options;
    options.year = 2026;
    options.results = true;
    options.models = {"SIN"};
    std::vector<kvzcheck::Fault> formula;
    for (const auto& f : kvzcheck::CheckCompany(db, options))
        if (f.rule == "results-formula") formula.push_back(f);
    db.Rollback();
    EXPECT_TRUE(formula.empty()) << Lines(formula);
}

// A result symbol over a code reads it, in each month, at the position the code has in that
// month's results: a run over May to September after a row of CDCCOM was removed moved ALT there
// alone, and ACQ's AC (its share of _ALTRI, CDCCOM's ALT) still reads it in every month.
TEST_F(CheckerTest, AResultSymbolReadsEachMonthsPositions) {
    plv::db::Connection& db = demo_->Db();
    db.Begin();
    // CDCCOM's positions in May to September move by 1000. AC must still read ALT where each month
    // stores it.
    db.Execute("UPDATE Kvz_Riclassificato SET Posizione = Posizione + 1000 WHERE Esercizio = 2026 AND "
               "ModelloRiclassific = 'CDCCOM' AND Mese BETWEEN 5 AND 9");
    kvzcheck::Options options;
    options.year = 2026;
    options.results = true;
    options.models = {"ACQ"};
    const auto faults = FormulaFaults(kvzcheck::CheckCompany(db, options), "AC");
    db.Rollback();
    EXPECT_TRUE(faults.empty()) << Lines(faults);
}

// A run writes its own data kind alone: results of another kind, stale (a row added since has
// none, a formula changed since is not in them), are read only when that kind is asked for.
TEST_F(CheckerTest, ResultsOfAnotherDataKindAreReadOnlyWhenAsked) {
    plv::db::Connection& db = demo_->Db();
    db.Begin();
    // CE's results are copied under data kind plus 2, each Valore raised by 1 and VA left out. The
    // copy then has one row missing and every figure off.
    db.Execute("INSERT INTO Kvz_Riclassificato (Esercizio, Mese, ModelloRiclassific, CodRiclassificato, TipoDatoPianoBase, Posizione, "
               "Valore, TipoRiga) SELECT Esercizio, Mese, ModelloRiclassific, CodRiclassificato, TipoDatoPianoBase + 2, Posizione, "
               "Valore + 1, TipoRiga FROM Kvz_Riclassificato WHERE Esercizio = 2026 AND ModelloRiclassific = 'CE' "
               "AND CodRiclassificato <> 'VA'");
    kvzcheck::Options options;
    options.year = 2026;
    options.results = true;
    options.models = {"CE"};
    std::vector<std::string> rules;
    // The check runs for kind 0, then for kind 2. Kind 0 must find no results fault. Kind 2 must
    // find the missing VA (results-one-run) and the figures off by 1 (results-formula).
    for (std::optional<int> kind : {std::optional<int>(0), std::optional<int>(2)}) {
        options.dataKind = kind;
        std::string found;
        for (const auto& f : kvzcheck::CheckCompany(db, options))
            if (f.rule.rfind("results-", 0) == 0 && found.find(f.rule) == std::string::npos) found += f.rule + " ";
        rules.push_back(found);
    }
    db.Rollback();
    EXPECT_EQ(rules[0], "");
    EXPECT_NE(rules[1].find("results-one-run"), std::string::npos) << rules[1];
    EXPECT_NE(rules[1].find("results-formula"), std::string::npos) << rules[1];
}

// The checker counts nothing for a formula the engine cannot parse: its own reading of the syntax
// must give the engine's parser's verdict (every name known, so that only the syntax tells).
TEST(CheckerSyntax, FormulasAsTheEnginesParserReadsThem) {
    // The texts mix formulas the parser takes and ones it refuses: unclosed or empty parentheses,
    // doubled operators, a trailing operator, a bare '_', juxtaposed names, and a number literal
    // of many digits.
    const char* const texts[] = {"1",      "_A+_B",  "_A-_B*(", "(_A",    "_A**2",  "1,,5",  "1,5*_A", "-_A",
                                 "+-2",    "_A/0",   "()",      "_",      "__M+1",  ",5",    ".",      "1.",
                                 "2(3)",   "_A _B",  "((_A))",  "_A+",    "*_A",    "(_A)-(_B", "1" "0000000000"
                                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                                 "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                                 "000000000000000000000000000000000000000000000000000000000000"};
    // All three names are declared, so any refusal by the parser comes from the syntax alone.
    SymTable names;
    for (const char* n : {"_A", "_B", "__M"}) names.Add(n, DataType::Double);
    for (const char* text : texts) {
        std::string engine = text;
        // Commas become points for the engine's parser, while WellFormed gets the text as typed.
        std::replace(engine.begin(), engine.end(), ',', '.');
        Parser parser(CString(engine.c_str()), nullptr, -1, 0);
        Expression expr(&names);
        const bool parses = expr.Parse(parser, DataType::Double, 0);
        EXPECT_EQ(kvzcheck::WellFormed(text), parses) << text;
    }
}

// An account condition LIKE a value reads the accounts that begin with it: a value without
// wildcards is no exact code, and a '%' or '_' typed in it matches only itself.
TEST(CheckerLike, TheValueIsThePrefix) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    // "a1" LIKE "A" shows the match ignores case, and an empty value matches everything. "20%"
    // matches "20%1" but not "2001001", since '%' stands only for itself.
    const Case cases[] = {{"2001001", "2001001", true}, {"2001001", "2001", true}, {"20", "2001", false},
                          {"a1", "A", true},             {"x", "", true},          {"2001001", "20%", false},
                          {"20%1", "20%", true},         {"2_01", "2_", true},     {"2001001", "2_01001", false}};
    for (const Case& c : cases) EXPECT_EQ(kvzcheck::Like(c.text, c.pattern), c.match) << c.text << " LIKE " << c.pattern;
}

// In the data kind without extra-accounting amounts (E and F are extra-accounting codes).
TEST(CheckerNeutral, AnOperandLeftOutByTheOperatorBeforeIt) {
    // Each pair is a formula and its expected rewrite once E and F are left out. Whether an
    // operand becomes 0 or 1 depends on the operators around it, as the pairs show.
    const std::pair<const char*, const char*> cases[] = {
        {"_S+_E", "_S+0"},           {"_S*_E", "_S*1"},           {"_S-_E", "_S-0"},
        {"_E", "0"},                 {"_E/_S", "1*_S"},           {"_E+_S", "0+_S"},
        {"_S+_E+_T", "_S+0+_T"},     {"_A + _E * _S", "_A + 0 * _S"}, {"_A - _E / _S", "_A - 0 / _S"},
        {"_S * (_E + _F)", "_S * (1 + 0)"}, {"(_E + _F) * _S", "(0 + 0) * _S"}, {"_S+_T", "_S+_T"},
        {"_E * _S", "1 * _S"},       {"-_E + _S", "-0 + _S"},
    };
    // Only E and F count as extra-accounting names for the rewrite.
    auto extra = [](const std::string& name) { return name == "E" || name == "F"; };
    for (const auto& [text, want] : cases) EXPECT_EQ(kvzcheck::NeutralOperands(text, extra), want) << text;
}

TEST(CheckerReport, RowsPerRuleThenTheCount) {
    std::vector<kvzcheck::Fault> faults;
    // Twelve faults of one rule, months 1 to 12, then one of another rule, 13 in all.
    for (int m = 1; m <= 12; ++m)
        faults.push_back({"base-plan-total", 2026, "20", "", m, "1.00", "2.00", "adjusted total"});
    faults.push_back({"orphan-budget", 2026, "21", "MAN", 0, "budget 7", "no such account", "budget against its account"});
    // With 10 lines shown per rule, base-plan-total prints months 1 to 10 and "... and 2 more".
    // The closing line counts 13 faults in 2 rules.
    std::string text = kvzcheck::Report(faults, 18, 10);
    EXPECT_NE(text.find("base-plan-total: year 2026, 20, -, month 10: 1.00 against 2.00 (adjusted total)\n"
                        "base-plan-total: ... and 2 more\n"
                        "orphan-budget: year 2026, 21, MAN, month -: budget 7 against no such account (budget against its account)\n"
                        "kvz_check: 13 faults in 2 rules\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("month 11"), std::string::npos) << text;
    // The lines shown are the first by key, whatever order the tables gave the rows in.
    std::reverse(faults.begin(), faults.end() - 1);
    EXPECT_EQ(kvzcheck::Report(faults, 18, 10), text);
    // With no fault, the report names only the number of rules passed in.
    EXPECT_EQ(kvzcheck::Report({}, 18), "kvz_check: 18 rules, no fault\n");
}

// The months of rows a base-plan symbol reads in each month of the calculation, by its month
// operator: against a month of its own each month keeps its own rows ("=" one month for all),
// against the month of the calculation (either bound of a range) the operator gathers the months
// it names, within the months of the run where it looks past the month.
TEST(CheckerSymbolMonths, TheOperatorWithItsBound) {
    // The order gives the items 0 to 6 that Enum packs into the month operator.
    enum { Eq, Le, Ge, Lt, Gt, Ne, Between };
    struct Case {
        const char* what;
        int op;
        int own;  // the definition's month, 0: the month of the calculation
        int to;   // a range's last month, 0: open
        int month;                  // of the calculation
        std::vector<int> read;      // the months of rows it reads
        int first = 1, last = 12;   // the months of the run
    } cases[] = {
        {"up to May, in March", Le, 5, 0, 3, {3}},
        {"up to May, in June", Le, 5, 0, 6, {}},
        {"May, in March", Eq, 5, 0, 3, {5}},
        {"after May, in August", Gt, 5, 0, 8, {8}},
        {"all but May, in May", Ne, 5, 0, 5, {}},
        {"March to May, in April", Between, 3, 5, 4, {4}},
        {"May to May, in January", Between, 5, 5, 1, {5}},
        {"December to the calculation's month, in March", Between, 12, 0, 3, {}},
        {"December to the calculation's month, in December", Between, 12, 0, 12, {12}},
        {"the calculation's month", Eq, 0, 0, 4, {4}},
        {"the year to date", Le, 0, 0, 3, {1, 2, 3}},
        {"the months before", Lt, 0, 0, 3, {1, 2}},
        {"the months from", Ge, 0, 0, 11, {11, 12}},
        {"the months after", Gt, 0, 0, 11, {12}},
        {"all but the month", Ne, 0, 0, 2, {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"up to the range's end", Between, 0, 6, 7, {}},
        {"March to the calculation's month, in June", Between, 3, 0, 6, {3, 4, 5, 6}},
        {"the calculation's month to September, in June", Between, 0, 9, 6, {6, 7, 8, 9}},
        {"the calculation's month to September, in October", Between, 0, 9, 10, {}},
        {"March to September, in June", Between, 3, 9, 6, {6}},
        {"all but the month over March to August, in March", Ne, 0, 0, 3, {4, 5, 6, 7, 8}, 3, 8},
        {"the year to date over March to August, in April", Le, 0, 0, 4, {1, 2, 3, 4}, 3, 8},
        {"the months from over March to August, in June", Ge, 0, 0, 6, {6, 7, 8}, 3, 8},
        {"the months after over March to August, in August", Gt, 0, 0, 8, {}, 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvzcheck::Row d;
        // A definition of 45 zero columns, with only the month fields set below.
        d.v.assign(45, Value(int64_t{0}));
        d.v[17] = Value(int64_t{1});                    // WhereMese
        d.v[18] = Value(Enum(0x3AA4, c.op));            // TipoOpeMese
        // A month of its own is a constant. With own 0, the month is the calculation's.
        d.v[19] = Value(int64_t{c.own != 0});           // ValDaMeseConst
        d.v[21] = Value(int64_t{c.own});                // ValDaMese
        d.v[22] = Value(int64_t{1});                    // ValAMeseConst
        d.v[24] = Value(int64_t{c.to});                 // ValAMese
        // months.feed[c - 1][k - 1] tells whether the calculation in month c reads rows of month
        // k. For example, "from" over March to August in June reads 6 to 8, not to 12, while "the
        // year to date" over the same run reads back to January.
        const auto months = kvzcheck::MonthsRead(d, c.first, c.last);
        std::vector<int> read;
        for (int k = 1; k <= 12; ++k)
            if (months.feed[static_cast<size_t>(c.month - 1)][static_cast<size_t>(k - 1)]) read.push_back(k);
        EXPECT_EQ(read, c.read);
    }
}

}  // namespace
