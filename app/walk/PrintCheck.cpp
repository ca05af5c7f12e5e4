#include "app/walk/PrintCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

namespace walk {
namespace {

const char* const kMonths[] = {"Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno",
                               "Luglio", "Agosto", "Settembre", "Ottobre", "Novembre", "Dicembre"};

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (char ch : line) {
        if (ch == '"')
            quoted = !quoted;
        else if (ch == ';' && !quoted) {
            cells.push_back(cell);
            cell.clear();
        } else if (ch != '\r')
            cell += ch;
    }
    cells.push_back(cell);
    return cells;
}

// "1234,56", "-0,0986": the print's amounts; false for text that is no amount.
bool Amount(std::string text, double& value)
{
    if (text.empty())
        return false;
    std::string plain;
    for (char ch : text) {
        if (ch == '.')
            continue;  // a thousands separator, if the print writes one
        plain += ch == ',' ? '.' : ch;
    }
    try {
        size_t used = 0;
        value = std::stod(plain, &used);
        return used == plain.size();
    } catch (const std::exception&) {
        return false;
    }
}

struct Code {
    int kind = 0;  // the row kind: 2 opening balance, 3 closing balance
    std::string sign, dividend, divisor;
    std::map<int, double> months;
};

// A model's rows and stored results, and each code's figure over a range of months as a print
// gives it.
struct ModelFigures {
    std::map<std::string, Code> codes;
    bool oneKind = true;  // results of one kind of data only (else a print shows the kind its dialog chose)
    bool hasRows = false;  // a model's rows (a grouping has none of its own)

    ModelFigures(const Company& company, int year, const std::string& model)
    {
        const int64_t y = year;
        for (const auto& r : company.Query("SELECT CodRiclassificato, TipoRiga % 65536, SegnoDaApplicare, CodRiclDividendoProgr, "
                                           "CodRiclDivisoreProgr FROM Kvz_RiclassificazioneRighe WHERE Esercizio = ? AND ModelloRiclassific = ?",
                                           {y, model})) {
            hasRows = true;
            Code& c = codes[Text(r[0])];
            c.kind = static_cast<int>(Number(r[1]));
            c.sign = Text(r[2]);
            c.dividend = Text(r[3]);
            c.divisor = Text(r[4]);
        }
        oneKind = company.Query("SELECT DISTINCT TipoDatoPianoBase FROM Kvz_Riclassificato WHERE Esercizio = ? AND ModelloRiclassific = ?",
                                {y, model}).size() <= 1;
        for (const auto& r : company.Query("SELECT CodRiclassificato, Mese, Valore FROM Kvz_Riclassificato WHERE Esercizio = ? "
                                           "AND ModelloRiclassific = ?", {y, model}))
            codes[Text(r[0])].months[static_cast<int>(Number(r[1]))] += Number(r[2]);
    }

    double Month(const Code& c, int m) const
    {
        auto v = c.months.find(m);
        return v == c.months.end() ? 0.0 : v->second;
    }

    // A code's figure over from..to: a progressive is the operation of its operands' figures (a
    // quotient by a divisor that adds up to nothing is printed 0), a balance row its month's.
    double Range(const std::string& code, int from, int to, int depth = 0) const
    {
        auto it = codes.find(code);
        if (it == codes.end() || depth > 20)
            return 0;
        const Code& c = it->second;
        if (!c.dividend.empty() && !c.divisor.empty()) {
            double d = Range(c.dividend, from, to, depth + 1), s = Range(c.divisor, from, to, depth + 1);
            if (c.sign == "+")
                return d + s;
            if (c.sign == "-")
                return d - s;
            if (c.sign == "*")
                return d * s;
            return std::fabs(s) < 1e-4 ? 0 : d / s;
        }
        if (c.kind == 3)
            return Month(c, to);
        if (c.kind == 2)
            return Month(c, from);
        double sum = 0;
        for (int m = from; m <= to; ++m)
            sum += Month(c, m);
        return sum;
    }
};

// To the cent (a quotient to its four decimals): a print rounds what is stored.
bool Differs(double shown, double expected)
{
    return std::fabs(shown - expected) > 0.0051 + 1e-9 * std::fabs(expected);
}

// What differs, at most ten lines under a heading; "" when nothing does.
std::string Listed(const std::string& heading, const std::vector<std::string>& wrong)
{
    if (wrong.empty())
        return "";
    std::string text = heading + ":\n";
    for (size_t i = 0; i < wrong.size() && i < 10; ++i)
        text += wrong[i] + "\n";
    return text;
}

std::vector<std::string> WrittenReports(const std::string& kvzOutput)
{
    std::vector<std::string> files;
    std::istringstream out(kvzOutput);
    const std::string mark = "Report written: ";
    for (std::string line; std::getline(out, line);)
        if (line.rfind(mark, 0) == 0 && line.size() > 4 && line.substr(line.size() - 4) == ".csv")
            files.push_back(line.substr(mark.size()));
    return files;
}

std::string ReadHeader(std::ifstream& in)
{
    std::string line;
    std::getline(in, line);
    if (line.rfind("\xEF\xBB\xBF", 0) == 0)
        line = line.substr(3);
    return line;
}

// The side-by-side print of models: its codes are the grid's selected ones in the grid's order
// (the last "Grid Stampa riclassificato" the output shows), one column each with at most nine
// ("Modello;Descrizione;code...", then "Totale"), else one line each ("Modello;...;N.;Codice;Valore").
std::string CheckSideBySide(const Company& company, const std::string& kvzOutput, const std::string& file, int year, int from, int to)
{
    std::vector<std::string> selected;
    std::istringstream out(kvzOutput);
    bool grid = false;
    for (std::string line; std::getline(out, line);) {
        if (line.find("Grid Stampa riclassificato ") != std::string::npos) {
            grid = true;
            selected.clear();
            continue;
        }
        if (!grid)
            continue;
        std::istringstream cells(line);
        std::string first, sel, code;
        cells >> first;
        if (first == ">")
            cells >> first;
        if (first.empty() || !std::all_of(first.begin(), first.end(), ::isdigit)) {
            if (first != "#")
                grid = false;
            continue;
        }
        cells >> sel >> code;
        if (sel == "Si")
            selected.push_back(code);
    }
    if (selected.empty())
        return "the side-by-side print: no grid of the selected codes in the output";
    std::map<std::string, ModelFigures> models;
    auto figures = [&](const std::string& model) -> const ModelFigures& {
        auto it = models.find(model);
        if (it == models.end())
            it = models.emplace(model, ModelFigures(company, year, model)).first;
        return it->second;
    };
    std::ifstream in(file);
    std::vector<std::string> header = Split(ReadHeader(in));
    bool extended = header.size() == 5 && header[2] == "N.";
    std::vector<std::string> wrong;
    std::vector<double> totals(selected.size() + 2, 0.0);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells = Split(line);
        if (cells.empty() || cells[0].empty())
            continue;
        std::vector<std::pair<size_t, size_t>> shown;  // (code's index, cell)
        if (extended) {
            if (cells.size() < 5)
                continue;
            size_t n = static_cast<size_t>(std::atoi(cells[2].c_str()));
            if (n >= 1 && n <= selected.size())
                shown.emplace_back(n - 1, 4);
        } else {
            for (size_t i = 0; i < selected.size() && i + 2 < cells.size(); ++i)
                shown.emplace_back(i, i + 2);
        }
        for (const auto& [i, cell] : shown) {
            double value = 0;
            if (!Amount(cells[cell], value))
                continue;
            if (cells[0] == "Totale") {
                if (Differs(value, totals[i]))
                    wrong.push_back(fmt::format("Totale {}: the print shows {}, its models add up to {:.2f}", selected[i], cells[cell], totals[i]));
                continue;
            }
            totals[i] += value;
            const ModelFigures& m = figures(cells[0]);
            if (!m.oneKind)
                continue;
            double expected = m.Range(selected[i], from, to);
            if (Differs(value, expected))
                wrong.push_back(fmt::format("{} {}: the print shows {}, the stored months give {:.4f}", cells[0], selected[i], cells[cell],
                                            expected));
        }
    }
    return Listed(fmt::format("{} (months {}-{})", file, from, to), wrong);
}

// The comparison of two models: the file's name gives each side's model, year and months
// ("ConfrontoRiclassif_CE_2026_01-03_CEC_2026_01-05.csv"); a side of the main formula shows each
// code's figure over its months, and the difference is the second less the first.
std::string CheckComparison(const Company& company, const std::string& file)
{
    std::smatch m;
    static const std::regex name(R"(ConfrontoRiclassif_(.+)_(\d{4})_(\d\d)-(\d\d)_(.+)_(\d{4})_(\d\d)-(\d\d)\.csv$)");
    if (!std::regex_search(file, m, name))
        return "";
    struct Side {
        std::optional<ModelFigures> figures;
        int from = 0, to = 0;
        size_t column = 0;  // 0: not of the main formula
    } sides[2];
    std::ifstream in(file);
    std::vector<std::string> header = Split(ReadHeader(in));
    for (int i = 0; i < 2; ++i) {
        Side& side = sides[i];
        const std::string model = m[1 + 4 * i];
        side.from = std::stoi(m[3 + 4 * i]);
        side.to = std::stoi(m[4 + 4 * i]);
        size_t column = 2 + static_cast<size_t>(i);
        // The main formula's column, headed by its months where they are not the year's; a
        // projected term's figures are not its months'.
        if (column >= header.size() || header[column].find("Principale") == std::string::npos ||
            header[column].find("proiettat") != std::string::npos)
            continue;
        side.figures.emplace(company, std::stoi(m[2 + 4 * i]), model);
        // A grouping's figures are its members' (the checker's business); results of several
        // kinds show the one the dialog chose.
        if (side.figures->oneKind && side.figures->hasRows)
            side.column = column;
    }
    std::vector<std::string> wrong;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells = Split(line);
        if (cells.size() < 5 || cells[0].empty())
            continue;
        double shown[2] = {0, 0};
        bool both = true;
        for (int i = 0; i < 2; ++i) {
            const Side& side = sides[i];
            if (!Amount(cells[2 + static_cast<size_t>(i)], shown[i])) {
                both = false;
                continue;
            }
            if (!side.column)
                continue;
            double expected = side.figures->Range(cells[0], side.from, side.to);
            if (Differs(shown[i], expected))
                wrong.push_back(fmt::format("{} {}: the comparison shows {}, the stored months give {:.4f}", header[side.column], cells[0],
                                            cells[side.column], expected));
        }
        double difference = 0;
        if (both && Amount(cells[4], difference) && Differs(difference, shown[1] - shown[0]))
            wrong.push_back(fmt::format("{}: the difference shown {} is not {:.4f}", cells[0], cells[4], shown[1] - shown[0]));
    }
    return Listed(file, wrong);
}

// A row's explosion at a month ("Operatore;Elemento;Conto;Descrizione;Valore <month>;Progressivo"):
// the total of each of the model's own rows it reads ("Totale R<code>") and its last line ("Valore
// di <code> (risultato elaborato)") are the stored figures of that month and from January.
std::string CheckExplosion(const Company& company, const std::string& file, int year, const std::string& model, int month)
{
    const ModelFigures figures(company, year, model);
    if (!figures.oneKind)
        return "";
    // A symbol of the model named as a row's reading ("R" and the code) is read, not the row.
    std::set<std::string> symbols;
    for (const auto& r : company.Query("SELECT NomeSimbolo FROM Kvz_AnagSimboli WHERE Esercizio = ? AND ModelloRiclassific = ?",
                                       {int64_t(year), model}))
        symbols.insert(Text(r[0]));
    std::ifstream in(file);
    ReadHeader(in);
    std::vector<std::string> wrong;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells = Split(line);
        if (cells.size() < 6)
            continue;
        std::string label = cells[1].substr(std::min(cells[1].size(), cells[1].find_first_not_of(' '))), code;
        const std::string total = "Totale R", value = "Valore di ", computed = " (risultato elaborato)";
        if (label.rfind(total, 0) == 0 && !symbols.count(label.substr(total.size() - 1)))
            code = label.substr(total.size());
        else if (label.rfind(value, 0) == 0 && label.size() > computed.size() &&
                 label.compare(label.size() - computed.size(), computed.size(), computed) == 0)
            code = label.substr(value.size(), label.size() - value.size() - computed.size());
        auto it = figures.codes.find(code);
        // Balance rows' running figures follow the explosion's own rule.
        if (code.empty() || it == figures.codes.end() || it->second.kind == 2 || it->second.kind == 3)
            continue;
        // The month and from January are the last two cells (a line of accounts has one more).
        const std::string& monthCell = cells[cells.size() - 2];
        const std::string& runningCell = cells.back();
        double shown = 0, running = 0;
        // A progressive's month is its stored quotient; its running figure its operands'.
        double expected = figures.Month(it->second, month), expectedRunning = figures.Range(code, 1, month);
        if (Amount(monthCell, shown) && Differs(shown, expected))
            wrong.push_back(fmt::format("{}: the explosion shows {} for the month, stored {:.4f}", label, monthCell, expected));
        if (Amount(runningCell, running) && Differs(running, expectedRunning))
            wrong.push_back(fmt::format("{}: the explosion shows {} from January, the stored months give {:.4f}", label, runningCell,
                                        expectedRunning));
    }
    return Listed(fmt::format("{} (model {}, month {})", file, model, month), wrong);
}

}  // namespace

std::string CheckPrint(const Company& company, const std::string& kvzOutput, int year, const std::string& model, int from, int to)
{
    std::vector<std::string> files = WrittenReports(kvzOutput);
    for (const auto& f : files) {
        if (f.find("StampaRiclassificatoPerCodice") != std::string::npos)
            return CheckSideBySide(company, kvzOutput, f, year, from, to);
        if (f.find("ConfrontoRiclassif_") != std::string::npos)
            return CheckComparison(company, f);
        if (f.find("EsplosFormula") != std::string::npos)
            return CheckExplosion(company, f, year, model, to);
    }
    // The CSV with the most columns: the one with every month of the range.
    std::string file;
    size_t widest = 0;
    for (const auto& f : files) {
        std::ifstream in(f);
        if (size_t n = Split(ReadHeader(in)).size(); n > widest) {
            widest = n;
            file = f;
        }
    }
    if (file.empty()) {
        if (kvzOutput.find("Nessun dato") != std::string::npos)
            return "";
        return "the print wrote no CSV file";
    }

    const ModelFigures figures(company, year, model);
    if (!figures.oneKind)
        return "";
    std::ifstream in(file);
    std::vector<std::string> header = Split(ReadHeader(in));
    std::map<size_t, int> monthColumn;
    size_t totalColumn = 0;
    for (size_t i = 0; i < header.size(); ++i) {
        for (int m = 0; m < 12; ++m)
            if (header[i] == kMonths[m])
                monthColumn[i] = m + 1;
        // The range's figure: "Totale Gen-Dic", or "Saldo Dic" for a model of balances.
        if ((header[i].rfind("Totale", 0) == 0 || header[i].rfind("Saldo ", 0) == 0) && !totalColumn)
            totalColumn = i;
    }

    std::vector<std::string> wrong;
    std::set<std::string> seen;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells = Split(line);
        if (cells.empty() || cells[0].empty() || !figures.codes.count(cells[0]) || !seen.insert(cells[0]).second)
            continue;
        const std::string& code = cells[0];
        const Code& c = figures.codes.at(code);
        for (const auto& [col, m] : monthColumn) {
            double shown = 0;
            if (col >= cells.size() || !Amount(cells[col], shown))
                continue;
            double stored = figures.Month(c, m);
            if (Differs(shown, stored))
                wrong.push_back(fmt::format("{} {}: the print shows {}, stored {:.4f}", code, kMonths[m - 1], cells[col], stored));
        }
        double shown = 0;
        if (!totalColumn || totalColumn >= cells.size() || !Amount(cells[totalColumn], shown))
            continue;
        double expected = figures.Range(code, from, to);
        if (Differs(shown, expected))
            wrong.push_back(fmt::format("{} {}: the print shows {}, the stored months give {:.4f}", code, header[totalColumn],
                                        cells[totalColumn], expected));
    }
    return Listed(fmt::format("{} (model {}, months {}-{})", file, model, from, to), wrong);
}

}  // namespace walk
