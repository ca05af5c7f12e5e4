// The steps through the cost drivers' documents: drivers, warehouses, floor areas, the values
// from outside and the copy from the year before, each drawn from what the company holds.
#include "app/walk/Steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

namespace walk {
namespace {

const char* const kAppl = "KvzNet.KvzDrivers.KvzAppl.";
const char* const kTargets = "KvzDriversModelli";
const char* const kCosts = "KvzDriversCosti";

// The rows a driver can use in a year's models: per model, its codes by kind ("Drivers" and
// "Drivers ripartiti" rows receive the shares; the others can measure).
struct ModelRows {
    std::set<std::string> drivers, measures, external;  // external: of kind "Procedura esterna" (the floor areas')
};

std::map<std::string, ModelRows> RowsByModel(const Company& company, int64_t year)
{
    std::map<std::string, ModelRows> out;
    for (const auto& r : company.Query("SELECT r.ModelloRiclassific, r.CodRiclassificato, r.TipoRiga % 65536 FROM Kvz_RiclassificazioneRighe r "
                                       "JOIN Kvz_RiclassificazioneTesta t ON t.Esercizio = r.Esercizio AND t.ModelloRiclassific = r.ModelloRiclassific "
                                       "WHERE r.Esercizio = ? AND t.TipoModello % 65536 = 0 ORDER BY r.ModelloRiclassific, r.Posizione", {year})) {
        int kind = static_cast<int>(Number(r[2]));
        auto& m = out[Text(r[0])];
        if (kind == 6 || kind == 7)
            m.drivers.insert(Text(r[1]));
        else
            m.measures.insert(Text(r[1]));
        if (kind == 8)
            m.external.insert(Text(r[1]));
    }
    return out;
}

// Warehouses, or those no driver of the year measures by yet.
std::vector<std::string> Warehouses(const Company& company, int64_t year, bool unused)
{
    std::vector<std::string> out;
    for (const auto& r : company.Query(std::string("SELECT CodMagazzino FROM KvzDriversMagazzini w ") +
                                           (unused ? "WHERE NOT EXISTS (SELECT 1 FROM KvzDriversTesta t WHERE t.Esercizio = ? "
                                                     "AND t.CodMagazzino = w.CodMagazzino) " : "WHERE ? <> 0 ") + "ORDER BY CodMagazzino",
                                       {year}))
        out.push_back(Text(r[0]));
    return out;
}

// The codes every target measures by, and those of them of kind "Procedura esterna" in every target.
void SharedMeasures(std::map<std::string, ModelRows>& rows, const std::vector<std::string>& targets, std::vector<std::string>& measures,
                    std::vector<std::string>& external)
{
    for (const auto& code : rows[targets[0]].measures)
        if (std::all_of(targets.begin(), targets.end(), [&](const std::string& t) { return rows[t].measures.count(code) > 0; })) {
            measures.push_back(code);
            if (std::all_of(targets.begin(), targets.end(), [&](const std::string& t) { return rows[t].external.count(code) > 0; }))
                external.push_back(code);
        }
}

void AddTargets(std::vector<std::string>& a, const std::vector<std::string>& targets, int64_t driverYear)
{
    for (size_t i = 0; i < targets.size(); ++i)
        a.insert(a.end(), {"--add-row", kTargets, fmt::format("--cell={}:{}:EsercizioRiclassific={}", kTargets, i + 1, driverYear),
                           fmt::format("--cell={}:{}:ModelloRiclassific={}", kTargets, i + 1, targets[i])});
}

// The warehouses whose drivers' targets all measure by rows of kind "Procedura esterna", with the
// number of targets the floor areas' form lists.
std::vector<Row> FloorAreaWarehouses(const Company& company, int64_t year)
{
    return company.Query("SELECT t.CodMagazzino, COUNT(DISTINCT CAST(m.EsercizioRiclassific AS VARCHAR(8)) || '/' || m.Ditta || '/' || m.ModelloRiclassific) FROM KvzDriversTesta t "
                         "JOIN KvzDriversModelli m ON m.Esercizio = t.Esercizio AND m.ModelloDrivers = t.ModelloDrivers "
                         "WHERE t.Esercizio = ? AND t.CodMagazzino <> '' GROUP BY t.CodMagazzino HAVING SUM(CASE WHEN "
                         "EXISTS (SELECT 1 FROM Kvz_RiclassificazioneRighe r WHERE r.Esercizio = m.EsercizioRiclassific AND "
                         "r.ModelloRiclassific = m.ModelloRiclassific AND r.CodRiclassificato = t.RiclassificazioneDrivers "
                         "AND r.TipoRiga % 65536 = 8) THEN 0 ELSE 1 END) = 0 ORDER BY t.CodMagazzino", {year});
}

// The measuring rows of warehouses' drivers' targets not yet of kind "Procedura esterna".
std::vector<Row> RowsToTurnExternal(const Company& company, int64_t year)
{
    return company.Query("SELECT DISTINCT m.ModelloRiclassific, r.CodRiclassificato, t.CodMagazzino FROM KvzDriversTesta t JOIN KvzDriversModelli m "
                         "ON m.Esercizio = t.Esercizio AND m.ModelloDrivers = t.ModelloDrivers JOIN Kvz_RiclassificazioneRighe r "
                         "ON r.Esercizio = m.EsercizioRiclassific AND r.ModelloRiclassific = m.ModelloRiclassific AND "
                         "r.CodRiclassificato = t.RiclassificazioneDrivers WHERE t.Esercizio = ? AND m.EsercizioRiclassific = ? "
                         "AND t.CodMagazzino <> '' AND TRIM(m.Ditta) IN ('', '.') AND r.TipoRiga % 65536 <> 8 "
                         "ORDER BY m.ModelloRiclassific", {year, year});
}

// The row of the warehouse with the fewest rows left to turn (the first such).
size_t FewestLeft(const std::vector<Row>& rows)
{
    std::map<std::string, int> left;
    for (const auto& r : rows)
        ++left[Text(r[2])];
    size_t fewest = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        if (left[Text(rows[i][2])] < left[Text(rows[fewest][2])])
            fewest = i;
    return fewest;
}

// This year's drivers' targets whose model of the year before is missing, with the rows to shape it by.
std::vector<Row> PriorYearTargets(const Company& company, int64_t year)
{
    return company.Query("SELECT DISTINCT m.ModelloRiclassific, t.RiclassificazioneDrivers, c.CodRiclRibaldamento FROM KvzDriversModelli m "
                         "JOIN KvzDriversTesta t ON t.Esercizio = m.Esercizio AND t.ModelloDrivers = m.ModelloDrivers "
                         "JOIN KvzDriversCosti c ON c.Esercizio = m.Esercizio AND c.ModelloDrivers = m.ModelloDrivers "
                         "WHERE m.Esercizio = ? AND m.EsercizioRiclassific = ? AND m.Ditta = '.' AND NOT EXISTS (SELECT 1 "
                         "FROM Kvz_RiclassificazioneTesta p WHERE p.Esercizio = ? AND p.ModelloRiclassific = m.ModelloRiclassific) "
                         "ORDER BY 1, 2, 3", {year, year, year - 1});
}

std::vector<std::string> AllDriverCodes(const std::map<std::string, ModelRows>& rows)
{
    std::vector<std::string> codes;
    for (const auto& [model, r] : rows)
        codes.insert(codes.end(), r.drivers.begin(), r.drivers.end());
    return codes;
}

std::vector<std::string> NewDriverArgs(int64_t driverYear, const std::string& name, const std::string& measure, const std::string& calc)
{
    return {"open", DriversDoc("KvzDrivers"), "--new", fmt::format("--set=Anno={}", driverYear), "--set", "Modello=" + name,
            "--set=Descrizione=Driver " + name, "--set=Codice drivers=" + measure, "--set=Tipo calcolo=" + calc};
}

void AddCost(std::vector<std::string>& a, int i, const std::string& code, const std::string& cost, const std::string& shares)
{
    a.insert(a.end(), {"--add-row", kCosts, fmt::format("--cell={}:{}:CodRiclassificCosto={}", kCosts, i, code),
                       fmt::format("--cell={}:{}:Descrizione=Costo {}", kCosts, i, i), fmt::format("--cell={}:{}:Formula={}", kCosts, i, cost),
                       fmt::format("--cell={}:{}:CodRiclRibaldamento={}", kCosts, i, shares)});
}

// The year's drivers with the number of their cost lines.
std::vector<Row> DriversWithCostLines(const Company& company, int64_t year)
{
    return company.Query("SELECT t.ModelloDrivers, (SELECT COUNT(*) FROM KvzDriversCosti c WHERE c.Esercizio = t.Esercizio "
                         "AND c.ModelloDrivers = t.ModelloDrivers) FROM KvzDriversTesta t WHERE t.Esercizio = ? ORDER BY t.ModelloDrivers",
                         {year});
}

std::vector<std::string> WarehouseArgs(const std::string& code, const std::string& street)
{
    return {"open", DriversDoc("KvzDriversMagazzini"), "--new", "--set", "Codice=" + code, "--set=Descrizione=Magazzino " + code,
            "--set=Nota1=Via " + street, "--save"};
}

bool FloorAreasSaved(const Company& company, int64_t year, const std::string& store, int month)
{
    auto saved = company.Query("SELECT COUNT(*) FROM KvzMetriQuadriTesta WHERE Esercizio = ? AND CodMagazzino = ? AND Mese = ?",
                               {year, store, int64_t(month)});
    return !saved.empty() && Number(saved[0][0]) > 0;
}

std::vector<std::string> FloorAreasArgs(const std::string& store, int month, bool exists)
{
    std::vector<std::string> a{"open", DriversDoc("KvzMetriQuadri"), exists ? "--find" : "--new", "--set", "Magazzino=" + store, "--set",
                               fmt::format("Mese={}", month)};
    if (exists)
        a.insert(a.end(), {"--save", "--edit"});
    return a;
}

std::vector<std::string> ExternalRowArgs(const std::string& model, const std::string& code, int year)
{
    auto a = ModelEdit(model, year);
    a.insert(a.end(), {fmt::format("--cell=Righe riclassificazioni:Codice={}:TipoRiga=Procedura esterna", code), "--save"});
    return a;
}

std::vector<std::string> CopyArgs(int64_t from, bool rewrite)
{
    std::vector<std::string> a{"open", DriversDoc("CopiaDrivers"), fmt::format("--set=COPIA_DRIVERS_ESERCIZIO={}", from)};
    if (rewrite)
        a.insert(a.end(), {"--press", "COPIA_DRIVERS_RISCRIVERE_DRIVERS"});
    a.push_back("--run");
    return a;
}

std::vector<std::string> PriorYearModelArgs(int64_t priorYear, const std::string& model, const std::string& measure,
                                            const std::string& shares, int formula)
{
    const char* g = "Righe riclassificazioni";
    return {"open", "KvzNet.KvzMod.KvzDocuments.DModelliRiclassific", "--new", fmt::format("--set=Esercizio={}", priorYear),
            "--set", "ModelloRiclassific=" + model, "--set=Descrizione=Anno prima", "--add-row", g,
            fmt::format("--cell={}:1:Codice={}", g, measure), fmt::format("--cell={}:1:Formula={}", g, formula), "--add-row", g,
            fmt::format("--cell={}:2:Codice={}", g, shares), fmt::format("--cell={}:2:TipoRiga=Drivers", g), "--save"};
}

}  // namespace

std::string DriversDoc(const char* name)
{
    return std::string(kAppl) + name;
}

const std::vector<std::string>& DriverCalcKinds()
{
    static const std::vector<std::string> kinds{"Mese per mese", "Quota del periodo in parti uguali", "Quota del periodo per mese"};
    return kinds;
}

bool Generator::BuildDrivers(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;
    if (kind == "drivers-new") {
        // A driver over models that share a "Drivers" row (the shares' code) and a row to measure
        // by; mostly of this year, now and then of the year before when it has such models.
        int64_t driverYear = year;
        auto rows = RowsByModel(company, year - 1);
        if (rows.empty() || Chance(75))
            rows = RowsByModel(company, year);
        else
            driverYear = year - 1;
        std::vector<std::string> codes = AllDriverCodes(rows);
        if (codes.empty())
            return false;
        std::string shares = OneOf(codes);
        std::vector<std::string> targets;
        for (const auto& [model, r] : rows)
            if (r.drivers.count(shares) && (targets.empty() || Chance(70)))
                targets.push_back(model);
        std::vector<std::string> measures, external;
        SharedMeasures(rows, targets, measures, external);
        if (measures.empty())
            return false;
        // Now and then one that another driver measures by: the floor areas list their targets together.
        auto stores = Warehouses(company, year, Chance(75));
        const bool store = !stores.empty() && Chance(80);
        // A driver of a warehouse measured by rows of kind "Procedura esterna" takes its floor areas.
        const std::string measure = store && !external.empty() && Chance(70) ? OneOf(external) : OneOf(measures);
        std::string name = NewCode("WD", 2);
        a = NewDriverArgs(driverYear, name, measure, OneOf(DriverCalcKinds()));
        if (store)
            a.push_back("--set=Codice magazzino=" + OneOf(stores));
        AddTargets(a, targets, driverYear);
        for (int n = Pick(1, 2), i = 1; i <= n; ++i) {
            std::string cost = std::to_string(Pick(1, 5000));
            if (i == 1 && Chance(8))
                cost += "+(";  // refused by the save
            AddCost(a, i, NewCode("WC", 2), cost, shares);
        }
        a.push_back("--save");
        return true;
    }
    if (kind == "drivers-edit") {
        // A cost line's formula typed again, or its month-by-month kind changed.
        auto drivers = DriversWithCostLines(company, year);
        if (drivers.empty())
            return false;
        const Row& d = OneOf(drivers);
        a = {"open", DriversDoc("KvzDrivers"), "--find", fmt::format("--set=Anno={}", year_), "--set", "Modello=" + Text(d[0]), "--save", "--edit"};
        int lines = static_cast<int>(Number(d[1]));
        if (lines > 0 && Chance(80)) {
            std::string cost = std::to_string(Pick(1, 5000));
            if (Chance(10))
                cost += "*(";
            a.push_back(fmt::format("--cell={}:{}:Formula={}", kCosts, Pick(1, lines), cost));
        } else {
            a.push_back("--set=Tipo calcolo=" + OneOf(DriverCalcKinds()));
        }
        a.push_back("--save");
        return true;
    }
    if (kind == "drivers-delete") {
        auto drivers = company.Query("SELECT ModelloDrivers FROM KvzDriversTesta WHERE Esercizio = ? ORDER BY ModelloDrivers", {year});
        if (drivers.empty())
            return false;
        a = {"--yes", "open", DriversDoc("KvzDrivers"), "--find", fmt::format("--set=Anno={}", year_), "--set", "Modello=" + Text(OneOf(drivers)[0]),
             "--save", "--delete"};
        return true;
    }
    if (kind == "warehouse-new") {
        auto stores = Warehouses(company, year, false);
        std::string code = !stores.empty() && Chance(10) ? OneOf(stores) : NewCode("WM", 2);
        a = WarehouseArgs(code, NewCode("", 4));
        return true;
    }
    if (kind == "floor-areas") {
        // A month's floor areas of a warehouse some drivers measure by: one line per target the form
        // lists (a target of several of them once), adding up to the total typed (a total that is
        // not their sum is refused).
        // The areas are kept only where each target's measuring row is of kind "Procedura esterna".
        auto rows = FloorAreaWarehouses(company, year);
        // None yet: a person turns a target's measuring row first (a warehouse's drivers measure
        // by several targets' rows, each a model of its own), so that the areas are reached as
        // often as the other drivers' documents.
        if (rows.empty()) {
            step.kind = "drivers-measure-external";
            return BuildDrivers(step.kind, company, step);
        }
        const Row& w = OneOf(rows);
        std::string store = Text(w[0]);
        int month = Pick(1, 12), lines = static_cast<int>(Number(w[1]));
        a = FloorAreasArgs(store, month, FloorAreasSaved(company, year, store, month));
        int total = 0;
        for (int i = 1; i <= lines; ++i) {
            int area = Pick(0, 500);
            total += area;
            a.push_back(fmt::format("--cell=KvzMetriQuadriMesi:{}:MetriQuadri={}", i, area));
        }
        a.push_back(fmt::format("--set=Totale metri quadri={}", Chance(8) ? total + 7 : total));
        a.push_back("--save");
        return true;
    }
    if (kind == "drivers-measure-external") {
        // A target's measuring row turned into one of kind "Procedura esterna", whose figures are
        // the floor areas saved for it.
        // The rows of the warehouse with the fewest left to turn first: its floor areas are then saved.
        auto rows = RowsToTurnExternal(company, year);
        if (rows.empty())
            return false;
        const size_t fewest = FewestLeft(rows);
        const Row& r = Chance(70) ? rows[fewest] : OneOf(rows);
        a = ExternalRowArgs(Text(r[0]), Text(r[1]), year_);
        return true;
    }
    if (kind == "outside-values") {
        // The values go to every company of the register, and the walk's companies are never
        // reachable: the batch writes this company's and fails for theirs, keeping what it wrote.
        if (!company.Query("SELECT Azienda FROM Kvz_Aziende").empty())
            return false;
        a = {"open", DriversDoc("BDRicalcolaValoriEsterni"), "--run"};
        return true;
    }
    if (kind == "drivers-copy") {
        // The year before's drivers into this one (the application date's year), their models
        // taken as this year's of the same name.
        a = CopyArgs(year_ - 1, Chance(30));
        return true;
    }
    if (kind == "drivers-target-prior-year") {
        // A model of the year before shaped as one of this year's drivers' targets (a row to
        // measure by and a "Drivers" row), for a driver of that year to copy.
        auto rows = PriorYearTargets(company, year);
        if (rows.empty())
            return false;
        const Row& r = OneOf(rows);
        std::string measure = Text(r[1]), shares = Text(r[2]);
        if (measure == shares)
            return false;
        a = PriorYearModelArgs(year_ - 1, Text(r[0]), measure, shares, Pick(1, 500));
        return true;
    }
    return false;
}

}  // namespace walk
