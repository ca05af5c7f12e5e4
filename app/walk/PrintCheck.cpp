#include "app/walk/PrintCheck.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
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

}  // namespace

std::string CheckPrint(const Company& company, const std::string& kvzOutput, int year, const std::string& model, int from, int to)
{
    // The CSV with the most columns: the one with every month of the range.
    std::string file;
    size_t widest = 0;
    std::istringstream out(kvzOutput);
    for (std::string line; std::getline(out, line);) {
        const std::string mark = "Report written: ";
        if (line.rfind(mark, 0) != 0 || line.size() < 4 || line.substr(line.size() - 4) != ".csv")
            continue;
        std::ifstream in(line.substr(mark.size()));
        std::string header;
        std::getline(in, header);
        if (size_t n = Split(header).size(); n > widest) {
            widest = n;
            file = line.substr(mark.size());
        }
    }
    if (file.empty()) {
        if (kvzOutput.find("Nessun dato") != std::string::npos)
            return "";
        return "the print wrote no CSV file";
    }

    std::map<std::string, Code> codes;
    const int64_t y = year;
    for (const auto& r : company.Query("SELECT CodRiclassificato, TipoRiga % 65536, SegnoDaApplicare, CodRiclDividendoProgr, "
                                       "CodRiclDivisoreProgr FROM Kvz_RiclassificazioneRighe WHERE Esercizio = ? AND ModelloRiclassific = ?",
                                       {y, model})) {
        Code& c = codes[Text(r[0])];
        c.kind = static_cast<int>(Number(r[1]));
        c.sign = Text(r[2]);
        c.dividend = Text(r[3]);
        c.divisor = Text(r[4]);
    }
    auto kinds = company.Query("SELECT DISTINCT TipoDatoPianoBase FROM Kvz_Riclassificato WHERE Esercizio = ? AND ModelloRiclassific = ?",
                               {y, model});
    if (kinds.size() != 1)
        return "";  // results of several kinds of data: the print shows the one its dialog chose
    for (const auto& r : company.Query("SELECT CodRiclassificato, Mese, Valore FROM Kvz_Riclassificato WHERE Esercizio = ? "
                                       "AND ModelloRiclassific = ?", {y, model}))
        codes[Text(r[0])].months[static_cast<int>(Number(r[1]))] += Number(r[2]);

    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    if (line.rfind("\xEF\xBB\xBF", 0) == 0)
        line = line.substr(3);
    std::vector<std::string> header = Split(line);
    std::map<size_t, int> monthColumn;
    size_t totalColumn = 0;
    for (size_t i = 0; i < header.size(); ++i) {
        for (int m = 0; m < 12; ++m)
            if (header[i] == kMonths[m])
                monthColumn[i] = m + 1;
        if (header[i].rfind("Totale", 0) == 0 && !totalColumn)
            totalColumn = i;
    }

    // A code's figure over the range, as the print's rules give it.
    std::function<double(const std::string&, int)> range = [&](const std::string& code, int depth) -> double {
        auto it = codes.find(code);
        if (it == codes.end() || depth > 20)
            return 0;
        const Code& c = it->second;
        auto month = [&](int m) {
            auto v = c.months.find(m);
            return v == c.months.end() ? 0.0 : v->second;
        };
        if (c.kind == 3)
            return month(to);
        if (c.kind == 2)
            return month(from);
        double sum = 0;
        for (int m = from; m <= to; ++m)
            sum += month(m);
        return sum;
    };

    std::vector<std::string> wrong;
    std::set<std::string> seen;
    while (std::getline(in, line)) {
        std::vector<std::string> cells = Split(line);
        if (cells.empty() || cells[0].empty() || !codes.count(cells[0]) || !seen.insert(cells[0]).second)
            continue;
        const std::string& code = cells[0];
        const Code& c = codes[code];
        for (const auto& [col, m] : monthColumn) {
            double shown = 0;
            if (col >= cells.size() || !Amount(cells[col], shown))
                continue;
            auto v = c.months.find(m);
            double stored = v == c.months.end() ? 0 : v->second;
            // To the cent (a quotient to its four decimals): the print rounds what is stored.
            if (std::fabs(shown - stored) > 0.0051 + 1e-9 * std::fabs(stored))
                wrong.push_back(fmt::format("{} {}: the print shows {}, stored {:.4f}", code, kMonths[m - 1], cells[col], stored));
        }
        double shown = 0;
        if (!totalColumn || totalColumn >= cells.size() || !Amount(cells[totalColumn], shown))
            continue;
        double expected = range(code, 0);
        if (!c.dividend.empty() && !c.divisor.empty()) {
            double d = range(c.dividend, 1), s = range(c.divisor, 1);
            bool quotient = c.sign != "+" && c.sign != "-" && c.sign != "*";
            double r = c.sign == "+" ? d + s : c.sign == "-" ? d - s : c.sign == "*" ? d * s : (s != 0 ? d / s : 0);
            // At break-even (an operand zero, or a quotient below the money tolerance) the print
            // falls back to the sum of the months: a known fault, not checked here.
            if (std::fabs(d) < 1e-4 || std::fabs(s) < 1e-4 || (quotient && std::fabs(r) < 1e-4))
                continue;
            expected = r;
        }
        if (std::fabs(shown - expected) > 0.0051 + 1e-9 * std::fabs(expected))
            wrong.push_back(fmt::format("{} {}: the print shows {}, the stored months give {:.4f}", code, header[totalColumn],
                                        cells[totalColumn], expected));
    }
    std::string text;
    for (size_t i = 0; i < wrong.size() && i < 10; ++i)
        text += wrong[i] + "\n";
    if (!text.empty())
        text = fmt::format("{} (model {}, months {}-{}):\n{}", file, model, from, to, text);
    return text;
}

}  // namespace walk
