// Steps through the models: macros, code symbols, month-filtered base-plan symbols defined from a
// row's formula editor, the formula columns, ratio rows, and the per-centre and per-job models
// made anew and copied.
#include "app/walk/Steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace walk {
namespace {

std::string Folded(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A row that carries a figure of its own: not written by the drivers or other procedures (kinds 6
// to 9), not a title (4).
bool Figure(const Row& r) { return Number(r[2]) < 6 && Number(r[2]) != 4; }

std::string EditorOf(const std::string& code) { return fmt::format("{}:Codice={}:Formula", kRows, code); }

}  // namespace

bool Generator::BuildModel(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;

    if (kind == "row-macro" || kind == "row-code-symbol" || kind == "row-code-symbol-order" || kind == "row-code-symbol-budget" ||
        kind == "row-pbase-symbol-months" || kind == "row-columns" || kind == "row-ratio") {
        auto ms = Models(company, "AND TipoModello % 65536 = 0");
        if (ms.empty())
            return false;
        std::string model = OneOf(ms);
        auto rows = RowsOf(company, model);
        a = ModelEdit(model, year_);
        std::string code = NewCode("W", 2);
        if (kind == "row-macro") {
            // A macro defined from the editor, used as one value.
            std::string name = NewCode("M", 3);
            AddRow(a, code);
            std::string use = OneOf(std::vector<std::string>{"__" + name, "(__" + name + ")*2", "100+__" + name});
            a.insert(a.end(), {"--dblclick", EditorOf(code), "--press", "Definisci nuova macro", "--set=Nome macro:=" + name,
                               "--set=Formula :=" + Formula(company, model, false, 1 << 30), "--press", "OK",
                               "--set=Formula :=" + use, "--press", "OK"});
        } else if (kind == "row-code-symbol" || kind == "row-code-symbol-order" || kind == "row-code-symbol-budget") {
            // A range of rows of the model, or now and then of another one (whose formulas it
            // evaluates again), by position; the kind says whether the codes' text order gives the
            // same rows.
            std::string source = model;
            if (Chance(30))
                source = OneOf(ms);
            auto ranged = source == model ? rows : RowsOf(company, source);
            std::vector<size_t> starts;
            for (size_t i = 0; i < ranged.size(); ++i)
                if (Number(ranged[i][2]) < 6)
                    starts.push_back(i);
            if (starts.empty())
                return false;
            size_t from = OneOf(starts), to = from;
            for (int more = Pick(0, 4); more > 0 && to + 1 < ranged.size() && Number(ranged[to + 1][2]) < 6; --more)
                ++to;
            std::vector<std::string> byPosition, byText;
            for (size_t i = from; i <= to; ++i)
                byPosition.push_back(Folded(Text(ranged[i][0])));
            std::string low = Folded(Text(ranged[from][0])), high = Folded(Text(ranged[to][0]));
            for (const auto& r : ranged)
                if (Folded(Text(r[0])) >= low && Folded(Text(r[0])) <= high)
                    byText.push_back(Folded(Text(r[0])));
            std::sort(byPosition.begin(), byPosition.end());
            std::sort(byText.begin(), byText.end());
            if ((byPosition == byText) == (kind == "row-code-symbol-order"))
                return false;
            std::string name = NewCode("Z", 3);
            AddRow(a, code);
            a.insert(a.end(), {"--dblclick", EditorOf(code), "--press", "Riclassificati", "--press", "Definisci nuovo simbolo",
                               "--set", "RCL_NOME_SIMBOLO=" + name});
            if (source != model)
                a.insert(a.end(), {"--press", "RCL_TIPO_WHERE_MOD_CONST", "--set", "RCL_SYMB_MODELLO=" + source});
            a.insert(a.end(), {"--set", "RCL_SYMB_CODICE=" + Text(ranged[from][0]), "--set", "RCL_SYMB_CODICE_A=" + Text(ranged[to][0])});
            auto value = SymbolValue("RCL", kind == "row-code-symbol-budget");
            a.insert(a.end(), value.begin(), value.end());
            a.insert(a.end(), {"--press", "OK", "--press", "OK"});
        } else if (kind == "row-pbase-symbol-months") {
            // A month-filtered symbol over one account, defined from a new row's editor and read by it.
            auto accounts = Column(company.Query("SELECT ContoKvz FROM Kvz_AnagConti WHERE Esercizio = ? ORDER BY ContoKvz", {year}));
            if (accounts.empty())
                return false;
            std::string name = NewCode("S", 3);
            AddRow(a, code);
            a.insert(a.end(), {"--dblclick", EditorOf(code), "--press", "Piano base", "--press", "Definisci nuovo simbolo",
                               "--set", "PB_SYMB_NOME_SIMBOLO=" + name, "--press", "PB_SYMB_SEL_SALDO", "--set=PB_SYMB_OPE_CONTO==",
                               "--set", "PB_SYMB_CONTO_DA=" + OneOf(accounts)});
            auto filter = MonthFilter(false);
            a.insert(a.end(), filter.begin(), filter.end());
            a.insert(a.end(), {"--press", "OK", "--set=Formula :=_" + name, "--press", "OK"});
        } else if (kind == "row-columns") {
            // The further columns and the budgets' formulas of a row that has a figure.
            std::vector<const Row*> pick;
            for (const auto& r : rows)
                if (Figure(r))
                    pick.push_back(&r);
            if (pick.empty())
                return false;
            const Row& row = *OneOf(pick);
            static const std::vector<const char*> columns = {"Formula1", "Formula2", "Formula3", "Formula4", "Formula5",
                                                             "Formula6", "Formula7", "Formula8", "Formula9", "Formula10",
                                                             "BudgetA", "BudgetB", "BudgetC"};
            for (int n = Pick(1, 3); n > 0; --n)
                a.push_back(RowCell(Text(row[0]), OneOf(columns),
                                    Formula(company, model, false, static_cast<int>(Number(row[1])))));
        } else {  // row-ratio
            // A ratio of two rows above it, whose figure over a range is the ratio of their sums.
            std::vector<std::string> pick;
            for (const auto& r : rows)
                if (Figure(r))
                    pick.push_back(Text(r[0]));
            if (pick.empty())
                return false;
            std::string dividend = OneOf(pick), divisor = OneOf(pick);
            AddRow(a, code);
            a.insert(a.end(), {RowCell(code, "Formula", "_R" + dividend + "/_R" + divisor), RowCell(code, "DividendoPerProgr", dividend),
                               RowCell(code, "DivisorePerProgr", divisor)});
        }
        a.push_back("--save");
        return true;
    }
    return false;
}

// The question of a new centre's or job's model that the lists of every other one do not name.
const char* const kInListe = "non è nei simboli=yes";

// The per-centre and per-job models: deleted, made anew and copied.
bool Generator::BuildCentreModels(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;
    // The models of a cost centre (kind 2) or of a job (kind 1): their codes are the centres' and
    // jobs' own, so a new one needs a centre or a job without a model.
    bool centre = kind == "model-centre-new" || kind == "model-centre-copy";
    auto freeCodes = [&] {
        return Column(company.Query(
            centre ? "SELECT CostCenter FROM Erp_CostCenters c WHERE NOT EXISTS (SELECT 1 FROM Kvz_RiclassificazioneTesta t "
                     "WHERE t.Esercizio = ? AND t.ModelloRiclassific = c.CostCenter) ORDER BY CostCenter"
                   : "SELECT Job FROM Erp_Jobs j WHERE NOT EXISTS (SELECT 1 FROM Kvz_RiclassificazioneTesta t WHERE t.Esercizio = ? "
                     "AND t.ModelloRiclassific = j.Job) AND j.StartingDate <= ? AND j.EndingDate >= ? ORDER BY Job",
            centre ? std::vector<plv::db::Value>{year} : std::vector<plv::db::Value>{year, fmt::format("{}-12-31", year_),
                                                                                      fmt::format("{}-01-01", year_)}));
    };
    const char* type = centre ? "Per centro di costo" : "Per commessa";
    if (kind == "model-centre-delete") {
        auto ms = Models(company, "AND TipoModello % 65536 IN (1, 2)");
        if (ms.empty())
            return false;
        a = ModelFind(OneOf(ms), year_);
        a.insert(a.begin(), "--yes");
        a.push_back("--delete");
        return true;
    }
    if (kind == "model-centre-new" || kind == "model-job-new") {
        auto codes = freeCodes();
        if (codes.empty())
            return false;
        std::string model = OneOf(codes);
        // As the controller's own, a centre deleted before and made anew is in the lists of every centre again.
        a = {"--answer", kInListe, "open", Doc("DModelliRiclassific"), "--new", "--set=TipoModello=" + std::string(type), "--set",
             "ModelloRiclassific=" + model, "--set", "Priorita=1"};
        std::vector<std::string> made;
        std::string share = fmt::format("0,{}", Pick(1, 9));
        // As the controller's own: a centre's first row its headcount, read through extra-accounting
        // symbols that also give the share; a job's, a figure of a model run before it.
        std::string centreHead = "ADD_" + model;
        auto head = Column(company.Query("SELECT CodExtracont FROM Kvz_CodExtracontabili WHERE Esercizio = ? AND CodExtracont IN (?, 'ADDETTI')",
                                         {year, centreHead}));
        auto before = Models(company, "AND TipoModello % 65536 = 0 AND Priorita < 1");
        if (centre && head.size() == 2 && Chance(60)) {
            made.push_back("QA");
            a.insert(a.end(), {"--add-row", kRows, fmt::format("--cell={}:1:Codice=QA", kRows), "--dblclick", EditorOf("QA"),
                               "--press", "Extracontabili", "--press", "Definisci nuovo simbolo", "--set", "EX_SYMB_NOME_SIMBOLO=ADDC",
                               "--set", "EX_SYMB_CODICE_DA=" + centreHead, "--set", "EX_SYMB_CODICE_A=" + centreHead, "--press", "OK",
                               "--press", "Definisci nuovo simbolo", "--set", "EX_SYMB_NOME_SIMBOLO=ADDETTI", "--set",
                               "EX_SYMB_CODICE_DA=ADDETTI", "--set", "EX_SYMB_CODICE_A=ADDETTI", "--press", "OK",
                               "--set=Formula :=_ADDC", "--press", "OK"});
            share = "_ADDC/_ADDETTI";
        } else if (!centre && !before.empty() && Chance(60)) {
            std::string other = OneOf(before);
            std::vector<std::string> rows;
            for (const auto& r : RowsOf(company, other))
                if (Figure(r))
                    rows.push_back(Text(r[0]));
            if (!rows.empty()) {
                std::string read = OneOf(rows);
                made.push_back("WMO");
                a.insert(a.end(), {"--add-row", kRows, fmt::format("--cell={}:1:Codice=WMO", kRows),
                                   fmt::format("--cell={}:1:Calcolo=Ripartito sui giorni", kRows), "--dblclick", EditorOf("WMO"),
                                   "--press", "Risultato", "--press", "Definisci nuovo simbolo", "--set", "OUTRCL_NOME_SIMBOLO=" + NewCode("Y", 3),
                                   "--set", "OUTRCL_SYMB_MODELLO=" + other, "--set", "OUTRCL_SYMB_CODICE=" + read, "--set",
                                   "OUTRCL_SYMB_CODICE_A=" + read, "--press", "OK", "--press", "OK"});
            }
        }
        for (int n = Pick(1, 3); n > 0; --n) {
            std::string code = NewCode("W", 2);
            if (std::find(made.begin(), made.end(), code) != made.end())
                continue;
            std::string f = std::to_string(Pick(1, 1000));
            if (!made.empty() && Chance(60))
                f = "_R" + OneOf(made) + "*2+" + f;
            made.push_back(code);
            size_t row = made.size();
            a.insert(a.end(), {"--add-row", kRows, fmt::format("--cell={}:{}:Codice={}", kRows, row, code),
                               fmt::format("--cell={}:{}:Formula={}", kRows, row, f)});
            // A job's rows shared by its days of work now and then (the share over the jobs of the
            // grouping is left out).
            if (!centre && Chance(50))
                a.push_back(fmt::format("--cell={}:{}:Calcolo=Ripartito sui giorni", kRows, row));
        }
        if (centre)
            a.push_back("--set=FormulaCalcParametrico=" + share);
        std::string grouping = centre ? "CDC" : "COMM";
        if (Number(company.Query("SELECT COUNT(*) FROM Kvz_CodRaggrupp WHERE CodRaggrupp = ?", {grouping})[0][0]) > 0 && Chance(70))
            a.insert(a.end(), {"--add-row", "Codici di raggruppamento", "--cell=Codici di raggruppamento:1:Raggruppamento=" + grouping});
        a.push_back("--save");
        return true;
    }
    if (kind == "model-job-copy" || kind == "model-centre-copy") {
        auto codes = freeCodes();
        auto from = Models(company, centre ? "AND TipoModello % 65536 = 2" : "AND TipoModello % 65536 = 1");
        if (codes.empty() || from.empty())
            return false;
        std::string source = OneOf(from);
        a = {"--answer", kInListe, "open", Doc("DModelliRiclassific"), "--new", "--set=TipoModello=" + std::string(type), "--set",
             "ModelloRiclassific=" + OneOf(codes), "--set=Descrizione=Copia di " + source, "--set", "RCL_COPIA_DA=" + source,
             "--press", "RCL_COPIA", "--save"};
        return true;
    }
    return false;
}

}  // namespace walk
