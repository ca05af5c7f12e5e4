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

}  // namespace

bool Generator::BuildDrivers(const std::string& kind, const Company& company, Step& step)
{
    const int64_t year = year_;
    auto& a = step.args;
    auto doc = [](const char* name) { return std::string(kAppl) + name; };
    // Warehouses, or those no driver of the year measures by yet.
    auto warehouses = [&](bool unused) {
        std::vector<std::string> out;
        for (const auto& r : company.Query(std::string("SELECT CodMagazzino FROM KvzDriversMagazzini w ") +
                                               (unused ? "WHERE NOT EXISTS (SELECT 1 FROM KvzDriversTesta t WHERE t.Esercizio = ? "
                                                         "AND t.CodMagazzino = w.CodMagazzino) " : "WHERE ? <> 0 ") + "ORDER BY CodMagazzino",
                                           {year}))
            out.push_back(Text(r[0]));
        return out;
    };

    if (kind == "drivers-new") {
        // A driver over models that share a "Drivers" row (the shares' code) and a row to measure
        // by; mostly of this year, now and then of the year before when it has such models.
        int64_t driverYear = year;
        auto rows = RowsByModel(company, year - 1);
        if (rows.empty() || Chance(75))
            rows = RowsByModel(company, year);
        else
            driverYear = year - 1;
        std::vector<std::string> codes;
        for (const auto& [model, r] : rows)
            codes.insert(codes.end(), r.drivers.begin(), r.drivers.end());
        if (codes.empty())
            return false;
        std::string shares = OneOf(codes);
        std::vector<std::string> targets;
        for (const auto& [model, r] : rows)
            if (r.drivers.count(shares) && (targets.empty() || Chance(70)))
                targets.push_back(model);
        std::vector<std::string> measures, external;
        for (const auto& code : rows[targets[0]].measures)
            if (std::all_of(targets.begin(), targets.end(), [&](const std::string& t) { return rows[t].measures.count(code) > 0; })) {
                measures.push_back(code);
                if (std::all_of(targets.begin(), targets.end(), [&](const std::string& t) { return rows[t].external.count(code) > 0; }))
                    external.push_back(code);
            }
        if (measures.empty())
            return false;
        // Now and then one that another driver measures by: the floor areas list their targets together.
        auto stores = warehouses(Chance(75));
        const bool store = !stores.empty() && Chance(80);
        // A driver of a warehouse measured by rows of kind "Procedura esterna" takes its floor areas.
        const std::string measure = store && !external.empty() && Chance(70) ? OneOf(external) : OneOf(measures);
        std::string name = NewCode("WD", 2);
        a = {"open", doc("KvzDrivers"), "--new", fmt::format("--set=Anno={}", driverYear), "--set", "Modello=" + name,
             "--set=Descrizione=Driver " + name, "--set=Codice drivers=" + measure,
             "--set=Tipo calcolo=" + OneOf(std::vector<std::string>{"Mese per mese", "Quota del periodo in parti uguali",
                                                                     "Quota del periodo per mese"})};
        if (store)
            a.push_back("--set=Codice magazzino=" + OneOf(stores));
        for (size_t i = 0; i < targets.size(); ++i)
            a.insert(a.end(), {"--add-row", kTargets, fmt::format("--cell={}:{}:EsercizioRiclassific={}", kTargets, i + 1, driverYear),
                               fmt::format("--cell={}:{}:ModelloRiclassific={}", kTargets, i + 1, targets[i])});
        for (int n = Pick(1, 2), i = 1; i <= n; ++i) {
            std::string cost = std::to_string(Pick(1, 5000));
            if (i == 1 && Chance(8))
                cost += "+(";  // refused by the save
            a.insert(a.end(), {"--add-row", kCosts, fmt::format("--cell={}:{}:CodRiclassificCosto={}", kCosts, i, NewCode("WC", 2)),
                               fmt::format("--cell={}:{}:Descrizione=Costo {}", kCosts, i, i), fmt::format("--cell={}:{}:Formula={}", kCosts, i, cost),
                               fmt::format("--cell={}:{}:CodRiclRibaldamento={}", kCosts, i, shares)});
        }
        a.push_back("--save");
        return true;
    }
    if (kind == "drivers-edit") {
        // A cost line's formula typed again, or its month-by-month kind changed.
        auto drivers = company.Query("SELECT t.ModelloDrivers, (SELECT COUNT(*) FROM KvzDriversCosti c WHERE c.Esercizio = t.Esercizio "
                                     "AND c.ModelloDrivers = t.ModelloDrivers) FROM KvzDriversTesta t WHERE t.Esercizio = ? ORDER BY t.ModelloDrivers",
                                     {year});
        if (drivers.empty())
            return false;
        const Row& d = OneOf(drivers);
        a = {"open", doc("KvzDrivers"), "--find", fmt::format("--set=Anno={}", year_), "--set", "Modello=" + Text(d[0]), "--save", "--edit"};
        int lines = static_cast<int>(Number(d[1]));
        if (lines > 0 && Chance(80)) {
            std::string cost = std::to_string(Pick(1, 5000));
            if (Chance(10))
                cost += "*(";
            a.push_back(fmt::format("--cell={}:{}:Formula={}", kCosts, Pick(1, lines), cost));
        } else {
            a.push_back("--set=Tipo calcolo=" + OneOf(std::vector<std::string>{"Mese per mese", "Quota del periodo in parti uguali",
                                                                                "Quota del periodo per mese"}));
        }
        a.push_back("--save");
        return true;
    }
    if (kind == "drivers-delete") {
        auto drivers = company.Query("SELECT ModelloDrivers FROM KvzDriversTesta WHERE Esercizio = ? ORDER BY ModelloDrivers", {year});
        if (drivers.empty())
            return false;
        a = {"--yes", "open", doc("KvzDrivers"), "--find", fmt::format("--set=Anno={}", year_), "--set", "Modello=" + Text(OneOf(drivers)[0]),
             "--save", "--delete"};
        return true;
    }
    if (kind == "warehouse-new") {
        auto stores = warehouses(false);
        std::string code = !stores.empty() && Chance(10) ? OneOf(stores) : NewCode("WM", 2);
        a = {"open", doc("KvzDriversMagazzini"), "--new", "--set", "Codice=" + code, "--set=Descrizione=Magazzino " + code,
             "--set=Nota1=Via " + NewCode("", 4), "--save"};
        return true;
    }
    if (kind == "floor-areas") {
        // A month's floor areas of a warehouse some drivers measure by: one line per target the form
        // lists (a target of several of them once), adding up to the total typed (a total that is
        // not their sum is refused).
        // The areas are kept only where each target's measuring row is of kind "Procedura esterna".
        auto rows = company.Query("SELECT t.CodMagazzino, COUNT(DISTINCT CAST(m.EsercizioRiclassific AS VARCHAR(8)) || '/' || m.Ditta || '/' || m.ModelloRiclassific) FROM KvzDriversTesta t "
                                  "JOIN KvzDriversModelli m ON m.Esercizio = t.Esercizio AND m.ModelloDrivers = t.ModelloDrivers "
                                  "WHERE t.Esercizio = ? AND t.CodMagazzino <> '' GROUP BY t.CodMagazzino HAVING SUM(CASE WHEN "
                                  "EXISTS (SELECT 1 FROM Kvz_RiclassificazioneRighe r WHERE r.Esercizio = m.EsercizioRiclassific AND "
                                  "r.ModelloRiclassific = m.ModelloRiclassific AND r.CodRiclassificato = t.RiclassificazioneDrivers "
                                  "AND r.TipoRiga % 65536 = 8) THEN 0 ELSE 1 END) = 0 ORDER BY t.CodMagazzino", {year});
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
        auto saved = company.Query("SELECT COUNT(*) FROM KvzMetriQuadriTesta WHERE Esercizio = ? AND CodMagazzino = ? AND Mese = ?",
                                   {year, store, int64_t(month)});
        bool exists = !saved.empty() && Number(saved[0][0]) > 0;
        a = {"open", doc("KvzMetriQuadri"), exists ? "--find" : "--new", "--set", "Magazzino=" + store, "--set", fmt::format("Mese={}", month)};
        if (exists)
            a.insert(a.end(), {"--save", "--edit"});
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
        auto rows = company.Query("SELECT DISTINCT m.ModelloRiclassific, r.CodRiclassificato, t.CodMagazzino FROM KvzDriversTesta t JOIN KvzDriversModelli m "
                                  "ON m.Esercizio = t.Esercizio AND m.ModelloDrivers = t.ModelloDrivers JOIN Kvz_RiclassificazioneRighe r "
                                  "ON r.Esercizio = m.EsercizioRiclassific AND r.ModelloRiclassific = m.ModelloRiclassific AND "
                                  "r.CodRiclassificato = t.RiclassificazioneDrivers WHERE t.Esercizio = ? AND m.EsercizioRiclassific = ? "
                                  "AND t.CodMagazzino <> '' AND TRIM(m.Ditta) IN ('', '.') AND r.TipoRiga % 65536 <> 8 "
                                  "ORDER BY m.ModelloRiclassific", {year, year});
        if (rows.empty())
            return false;
        std::map<std::string, int> left;
        for (const auto& r : rows)
            ++left[Text(r[2])];
        size_t fewest = 0;
        for (size_t i = 1; i < rows.size(); ++i)
            if (left[Text(rows[i][2])] < left[Text(rows[fewest][2])])
                fewest = i;
        const Row& r = Chance(70) ? rows[fewest] : OneOf(rows);
        a = ModelEdit(Text(r[0]), year_);
        a.insert(a.end(), {fmt::format("--cell=Righe riclassificazioni:Codice={}:TipoRiga=Procedura esterna", Text(r[1])), "--save"});
        return true;
    }
    if (kind == "outside-values") {
        // The values go to every company of the register, and the walk's companies are never
        // reachable: the batch writes this company's and fails for theirs, keeping what it wrote.
        if (!company.Query("SELECT Azienda FROM Kvz_Aziende").empty())
            return false;
        a = {"open", doc("BDRicalcolaValoriEsterni"), "--run"};
        return true;
    }
    if (kind == "drivers-copy") {
        // The year before's drivers into this one (the application date's year), their models
        // taken as this year's of the same name.
        a = {"open", doc("CopiaDrivers"), fmt::format("--set=COPIA_DRIVERS_ESERCIZIO={}", year_ - 1)};
        if (Chance(30))
            a.insert(a.end(), {"--press", "COPIA_DRIVERS_RISCRIVERE_DRIVERS"});
        a.push_back("--run");
        return true;
    }
    if (kind == "drivers-target-prior-year") {
        // A model of the year before shaped as one of this year's drivers' targets (a row to
        // measure by and a "Drivers" row), for a driver of that year to copy.
        auto rows = company.Query("SELECT DISTINCT m.ModelloRiclassific, t.RiclassificazioneDrivers, c.CodRiclRibaldamento FROM KvzDriversModelli m "
                                  "JOIN KvzDriversTesta t ON t.Esercizio = m.Esercizio AND t.ModelloDrivers = m.ModelloDrivers "
                                  "JOIN KvzDriversCosti c ON c.Esercizio = m.Esercizio AND c.ModelloDrivers = m.ModelloDrivers "
                                  "WHERE m.Esercizio = ? AND m.EsercizioRiclassific = ? AND m.Ditta = '.' AND NOT EXISTS (SELECT 1 "
                                  "FROM Kvz_RiclassificazioneTesta p WHERE p.Esercizio = ? AND p.ModelloRiclassific = m.ModelloRiclassific) "
                                  "ORDER BY 1, 2, 3", {year, year, year - 1});
        if (rows.empty())
            return false;
        const Row& r = OneOf(rows);
        std::string measure = Text(r[1]), shares = Text(r[2]);
        if (measure == shares)
            return false;
        const char* g = "Righe riclassificazioni";
        a = {"open", "KvzNet.KvzMod.KvzDocuments.DModelliRiclassific", "--new", fmt::format("--set=Esercizio={}", year_ - 1),
             "--set", "ModelloRiclassific=" + Text(r[0]), "--set=Descrizione=Anno prima", "--add-row", g,
             fmt::format("--cell={}:1:Codice={}", g, measure), fmt::format("--cell={}:1:Formula={}", g, Pick(1, 500)), "--add-row", g,
             fmt::format("--cell={}:2:Codice={}", g, shares), fmt::format("--cell={}:2:TipoRiga=Drivers", g), "--save"};
        return true;
    }
    return false;
}

}  // namespace walk
