/*
 * Checks two relations that two paths through the module must keep, using the company's tables: a
 * copied model computes what its source does, and a cost driver recreated under another code gives
 * the same figures. A model is reduced to a sorted text of its defining rows, with its own code
 * masked, so a source and its copy print alike. Two models' stored results are compared figure by
 * figure over the run's months. A driver's rename is built as two kvz argument lists, a delete and
 * then a make, that retype what its tables hold. A dump of tables can also have one code read as
 * another.
 */
#include "app/walk/Relations.h"

#include "app/walk/Steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace walk {
namespace {

// The tables that say what a model computes, and the columns of their rows kept in the print.
const char* const kModelTables[] = {"Kvz_RiclassificazioneTesta", "Kvz_RiclassificazioneRighe", "Kvz_AnagSimboli", "Kvz_AnagMacro",
                                    "Kvz_SimboliPianoBase", "Kvz_ElencoContiSimboloPBase", "Kvz_SimboliCodExtracont",
                                    "Kvz_SimboliCodRiclassif", "Kvz_SimboliOutputRiclassif"};

// Upper-cases byte by byte through unsigned char, so bytes above 127 never reach toupper as
// negative values. It is used to compare codes and column names without regard to letter case.
std::string Upper(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// Decides which columns enter a fingerprint. The name is lower-cased first, so "Descrizione" and
// "DESCRIZIONE" are both dropped. Any name beginning with "data" is dropped too (e.g.
// "DataModifica"), as are the model's own code, its notes and its priority.
bool Kept(std::string column)
{
    for (char& ch : column)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The priority orders the run, which matters only to a model that reads another's results.
    return column != "modelloriclassific" && column != "descrizione" && column != "annotazioni" && column != "priorita" &&
           column.rfind("data", 0) != 0;
}

}  // namespace

// Returns "" before reading any rows when the header is missing or its type (low 16 bits) is not
// 0. It also returns "" when any row has a kind of 6 or more, or the model has output symbols or
// code symbols valued on another model. Only then does it read the schema and print each table.
std::string ModelFingerprint(const Company& company, int year, const std::string& model)
{
    const int64_t y = year;
    auto header = company.Query("SELECT TipoModello % 65536 FROM Kvz_RiclassificazioneTesta WHERE Esercizio = ? AND ModelloRiclassific = ?",
                                {y, model});
    if (header.empty() || Number(header[0][0]) != 0)
        return "";
    if (Number(company.Query("SELECT COUNT(*) FROM Kvz_RiclassificazioneRighe WHERE Esercizio = ? AND ModelloRiclassific = ? "
                             "AND TipoRiga % 65536 >= 6", {y, model})[0][0]) > 0)
        return "";
    if (Number(company.Query("SELECT (SELECT COUNT(*) FROM Kvz_SimboliOutputRiclassif WHERE Esercizio = ? AND ModelloRiclassific = ?) + "
                             "(SELECT COUNT(*) FROM Kvz_SimboliCodRiclassif WHERE Esercizio = ? AND ModelloRiclassific = ? "
                             "AND ValoreModello <> ?)", {y, model, y, model, model})[0][0]) > 0)
        return "";
    auto db = company.Open();
    const plv::db::Schema schema = db->ReadSchema();
    std::string print;
    for (const char* table : kModelTables) {
        std::string lower = table;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // The schema is searched by the lower-cased name first, then by the name as written. A
        // table found under neither is left out of the print, not reported.
        auto it = schema.find(lower);
        if (it == schema.end())
            it = schema.find(table);
        if (it == schema.end())
            continue;
        std::string columns;
        std::vector<bool> names;  // a column naming a model: its own code is the copy's in the copy
        for (const auto& c : it->second.columns)
            if (Kept(c)) {
                columns += (columns.empty() ? "" : ", ") + c;
                // names runs parallel to the selected columns, so position i of each result row
                // tells whether that value is a ValoreModello.
                names.push_back(Upper(c) == "VALOREMODELLO");
            }
        std::vector<std::string> rows;
        for (const auto& r : company.Query(fmt::format("SELECT {} FROM {} WHERE Esercizio = ? AND ModelloRiclassific = ?", columns, table),
                                           {y, model})) {
            std::string line;
            // Every value is followed by "|", so an empty last value still shows in the line. A
            // ValoreModello equal to the model's code, in any letter case, is written "<own>".
            for (size_t i = 0; i < r.size(); ++i)
                line += (i < names.size() && names[i] && Upper(Text(r[i])) == Upper(model) ? std::string("<own>") : Text(r[i])) + "|";
            rows.push_back(std::move(line));
        }
        // Sorting means the order in which the database returns rows does not change the text.
        std::sort(rows.begin(), rows.end());
        print += std::string(table) + ":\n";
        for (const auto& r : rows)
            print += r + "\n";
    }
    return print;
}

// Reads both models' stored figures, keyed by row code and month, for the year, the data kind (low
// 16 bits of TipoDatoPianoBase) and months from..to. Only rows of kind below 6 are read. Returns
// the first difference it meets, or "".
std::string CopyDiffers(const Company& company, int year, const std::string& source, const std::string& copy, int dataKind, int from,
                        int to)
{
    static const char* const kFigures =
        "Valore, ValoreBudgetA, ValoreBudgetB, ValoreBudgetC, Valore1, Valore2, Valore3, Valore4, Valore5, Valore6, Valore7, "
        "Valore8, Valore9, Valore10, TotaleRiportato";
    auto read = [&](const std::string& model) {
        std::map<std::pair<std::string, int64_t>, std::vector<double>> figures;
        for (const auto& r : company.Query(fmt::format("SELECT CodRiclassificato, Mese, {} FROM Kvz_Riclassificato WHERE Esercizio = ? "
                                                       "AND ModelloRiclassific = ? AND TipoDatoPianoBase % 65536 = ? AND Mese BETWEEN ? AND ? "
                                                       "AND TipoRiga % 65536 < 6",
                                                       kFigures),
                                           {int64_t{year}, model, int64_t{dataKind}, int64_t{from}, int64_t{to}})) {
            // Each key's vector takes the columns of kFigures in order, so index i holds the
            // (i+1)th name: Valore is 0, Valore9 is 12, TotaleRiportato is 14.
            auto& f = figures[{Text(r[0]), static_cast<int64_t>(Number(r[1]))}];
            for (size_t i = 2; i < r.size(); ++i)
                f.push_back(Number(r[i]));
        }
        return figures;
    };
    const auto a = read(source), b = read(copy);
    // Over part of the year the running totals (Valore9, TotaleRiportato) carry the months before
    // the run, which each model holds from its own earlier runs.
    const bool partial = from != 1 || to != 12;
    // Valore, the three budgets and Valore1..Valore8 take indices 0 to 11, which places Valore9
    // and TotaleRiportato here.
    constexpr size_t kValore9 = 12, kTotaleRiportato = 14;
    // Comparing the counts first, then finding every source key in the copy, proves the two key
    // sets equal without a second pass over the copy.
    if (a.size() != b.size())
        return fmt::format("the source {} holds {} figures' rows in months {} to {}, the copy {} holds {}", source, a.size(), from, to,
                           copy, b.size());
    for (const auto& [key, fa] : a) {
        auto it = b.find(key);
        if (it == b.end())
            return fmt::format("row {} month {}: the source {} has it, the copy {} has not", key.first, key.second, source, copy);
        // Gaps under half a cent (0.005) count as equal. With from=3 and to=5, say, a gap in
        // Valore9 or TotaleRiportato is passed over. The map's order makes the reported difference
        // the one with the smallest code, then month.
        for (size_t i = 0; i < fa.size() && i < it->second.size(); ++i)
            if (std::abs(fa[i] - it->second[i]) >= 0.005 && !(partial && (i == kValore9 || i == kTotaleRiportato)))
                return fmt::format("row {} month {}, figure {} of ({}): the source {} holds {:.2f}, the copy {} {:.2f}", key.first, key.second,
                                   i + 1, kFigures, source, fa[i], copy, it->second[i]);
    }
    return "";
}

// Tries the year's drivers in code order and returns the first whose RenameDriverSteps is not
// empty. The "Z" passed there is only a probe; the real code is chosen afterwards. An empty pair
// means no driver qualifies.
std::pair<std::string, std::string> DriverToRename(const Company& company, int year)
{
    const int64_t y = year;
    auto drivers = Column(company.Query("SELECT ModelloDrivers FROM KvzDriversTesta WHERE Esercizio = ? ORDER BY ModelloDrivers", {y}));
    for (const std::string& driver : drivers) {
        if (RenameDriverSteps(company, year, driver, "Z").empty())
            continue;
        // After the last: "Z" before it, and again while another code still sorts after it.
        std::string code = "Z" + driver;
        // Example: with drivers "A1" and "ZZ", "ZA1" does not sort after "ZZ", so a second Z gives
        // "ZZA1". That sorts after "ZZ" because "ZZ" is its prefix. Comparing upper-cased text
        // keeps the order blind to letter case.
        while (std::any_of(drivers.begin(), drivers.end(), [&](const std::string& d) { return Upper(d) >= Upper(code); }))
            code = "Z" + code;
        return {driver, code};
    }
    return {};
}

// Returns {remove, make}: first the delete of the old code, then the new document. The new
// document is built from the header's description, calculation kind, measuring code, warehouse and
// disabled flag, plus its targets and cost lines. Any condition the make step could not reproduce
// yields an empty vector.
std::vector<std::vector<std::string>> RenameDriverSteps(const Company& company, int year, const std::string& driver,
                                                        const std::string& newCode)
{
    const int64_t y = year;
    const char* const targets = "KvzDriversModelli";
    const char* const costs = "KvzDriversCosti";
    auto header = company.Query("SELECT Descrizione, TipoCalcolo % 65536, RiclassificazioneDrivers, CodMagazzino, Disattivo "
                                "FROM KvzDriversTesta WHERE Esercizio = ? AND ModelloDrivers = ?", {y, driver});
    const auto& kinds = DriverCalcKinds();
    // The calculation kind indexes DriverCalcKinds(), whose entries are the labels typed into
    // "Tipo calcolo". A value outside 0..size-1 has no label to type, so no steps are returned.
    if (header.empty() || Number(header[0][1]) < 0 || Number(header[0][1]) >= static_cast<double>(kinds.size()))
        return {};
    const std::string held = "WHERE Esercizio = ? AND ModelloDrivers = ?";
    // One query adds three counts: increments, cost lines carrying a standard reallocation code or
    // a nonzero monthly standard cost, and targets whose Ditta is not '.'. Any of them above zero
    // ends it.
    if (Number(company.Query("SELECT (SELECT COUNT(*) FROM KvzDriversIncrementi " + held + ") + (SELECT COUNT(*) FROM " + costs + " " +
                             held + " AND (CodRiclRibaldamentoStd <> '' OR CostoStandardGennaio <> 0 OR CostoStandardFebbraio <> 0 "
                             "OR CostoStandardMarzo <> 0 OR CostoStandardAprile <> 0 OR CostoStandardMaggio <> 0 OR CostoStandardGiugno <> 0 "
                             "OR CostoStandardLuglio <> 0 OR CostoStandardAgosto <> 0 OR CostoStandardSettembre <> 0 OR CostoStandardOttobre <> 0 "
                             "OR CostoStandardNovembre <> 0 OR CostoStandardDicembre <> 0)) + (SELECT COUNT(*) FROM " + targets + " " + held +
                             " AND Ditta <> '.')", {y, driver, y, driver, y, driver})[0][0]) > 0)
        return {};
    // Measures of kind "Procedura esterna" are the floor areas a person typed for the driver: the
    // delete takes them and the driver's form does not retype them.
    if (Number(company.Query("SELECT COUNT(*) FROM " + std::string(targets) + " m JOIN Kvz_RiclassificazioneRighe r ON "
                             "r.Esercizio = m.EsercizioRiclassific AND r.ModelloRiclassific = m.ModelloRiclassific AND "
                             "r.CodRiclassificato = ? AND r.TipoRiga % 65536 = 8 WHERE m.Esercizio = ? AND m.ModelloDrivers = ?",
                             {header[0][2], y, driver})[0][0]) > 0)
        return {};
    const Row& h = header[0];
    // Most values go in as "--set=Label=value". Modello is passed as a separate "--set" and value,
    // the same form ModelFind uses.
    std::vector<std::string> make = {"open", DriversDoc("KvzDrivers"), "--new", fmt::format("--set=Anno={}", year), "--set",
                                     "Modello=" + newCode, "--set=Descrizione=" + Text(h[0]),
                                     "--set=Tipo calcolo=" + kinds[static_cast<size_t>(Number(h[1]))],
                                     "--set=Codice drivers=" + Text(h[2])};
    if (!Text(h[3]).empty())
        make.push_back("--set=Codice magazzino=" + Text(h[3]));
    if (Number(h[4]) != 0)
        make.push_back("--set=Disattivo=Si");
    // Target and cost lines are numbered from 1 in the order selected: targets by model then year,
    // costs by code. Each cell addresses its line by that number.
    int i = 0;
    for (const auto& t : company.Query(fmt::format("SELECT EsercizioRiclassific, ModelloRiclassific FROM {} {} ORDER BY 2, 1", targets, held),
                                       {y, driver})) {
        ++i;
        make.insert(make.end(), {"--add-row", targets, fmt::format("--cell={}:{}:EsercizioRiclassific={}", targets, i, Text(t[0])),
                                 fmt::format("--cell={}:{}:ModelloRiclassific={}", targets, i, Text(t[1]))});
    }
    i = 0;
    for (const auto& c : company.Query(fmt::format("SELECT CodRiclassificCosto, Descrizione, Formula, CodRiclRibaldamento FROM {} {} "
                                                   "ORDER BY 1", costs, held), {y, driver})) {
        ++i;
        make.insert(make.end(), {"--add-row", costs, fmt::format("--cell={}:{}:CodRiclassificCosto={}", costs, i, Text(c[0])),
                                 fmt::format("--cell={}:{}:Descrizione={}", costs, i, Text(c[1])),
                                 fmt::format("--cell={}:{}:Formula={}", costs, i, Text(c[2])),
                                 fmt::format("--cell={}:{}:CodRiclRibaldamento={}", costs, i, Text(c[3]))});
    }
    make.push_back("--save");
    // The delete carries --yes to confirm it and finds the document by the year and the old code
    // before deleting.
    std::vector<std::string> remove = {"--yes", "open", DriversDoc("KvzDrivers"), "--find", fmt::format("--set=Anno={}", year), "--set",
                                       "Modello=" + driver, "--save", "--delete"};
    return {remove, make};
}

// Splits each row on " | " and replaces every field equal to from, ignoring letter case, with to,
// then rejoins the fields. Rows are sorted again because a replaced field can move a row. Example:
// "a | B" with from "A" and to "X" gives "X | B".
Dump CodeReplaced(const Dump& dump, const std::string& from, const std::string& to)
{
    const std::string separator = " | ";
    Dump out;
    for (const auto& [table, rows] : dump) {
        auto& changed = out[table];
        for (const std::string& row : rows) {
            std::string line;
            // The loop runs while at <= size, so a row ending in the separator keeps its empty
            // last field. When no separator remains, find gives npos, end becomes the row's size,
            // and at passes it, which ends the loop.
            for (size_t at = 0; at <= row.size();) {
                const size_t end = std::min(row.find(separator, at), row.size());
                const std::string field = row.substr(at, end - at);
                line += (at ? separator : "") + (Upper(field) == Upper(from) ? to : field);
                at = end + separator.size();
            }
            changed.push_back(std::move(line));
        }
        std::sort(changed.begin(), changed.end());
    }
    return out;
}

}  // namespace walk
