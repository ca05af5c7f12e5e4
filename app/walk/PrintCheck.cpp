#include "app/walk/PrintCheck.h"

#include "app/check/Data.h"
#include "app/check/Evaluator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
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

// A printed table: its headings and rows as texts in the CSV's form ("1234,56"), and of a
// spreadsheet each number's format (empty for a CSV).
struct Table {
    std::string file;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<std::string>> formats;
    bool spreadsheet = false;
};

// A grouping's print names each row's member in a first column, for a spreadsheet to filter by;
// its blocks are told apart by their title rows as well, so the check reads it without it.
void DropMemberColumn(Table& t)
{
    if (t.header.empty() || t.header[0] != "Membro")
        return;
    t.header.erase(t.header.begin());
    for (auto& r : t.rows)
        if (!r.empty())
            r.erase(r.begin());
    for (auto& f : t.formats)
        if (!f.empty())
            f.erase(f.begin());
}

std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[65536];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

std::string Unescape(std::string text)
{
    static const std::pair<const char*, const char*> entities[] = {{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, std::strlen(from), to);
    return text;
}

// A column's letters to its index ("A" 0, "AB" 27).
size_t ColumnIndex(const std::string& ref)
{
    size_t n = 0;
    for (char ch : ref) {
        if (ch < 'A' || ch > 'Z')
            break;
        n = n * 26 + static_cast<size_t>(ch - 'A' + 1);
    }
    return n - 1;
}

// The tables of a workbook, one per sheet, from the row whose first cell heads the table
// ("Codice", "Modello", "Operatore"): numbers written back as the CSV writes them, each with the
// format its style names.
std::vector<Table> ReadXlsx(const std::string& file)
{
    const std::string quoted = "'" + file + "'";
    std::vector<std::string> strings;
    const std::string shared = Shell("unzip -p " + quoted + " xl/sharedStrings.xml 2>/dev/null");
    static const std::regex si("<si>(.*?)</si>"), t("<t[^>]*>([^<]*)</t>");
    for (std::sregex_iterator it(shared.begin(), shared.end(), si), end; it != end; ++it) {
        const std::string inner = (*it)[1].str();
        std::string text;
        for (std::sregex_iterator r(inner.begin(), inner.end(), t); r != end; ++r)
            text += (*r)[1].str();
        strings.push_back(Unescape(text));
    }
    const std::string styles = Shell("unzip -p " + quoted + " xl/styles.xml 2>/dev/null");
    std::map<int, std::string> numFmts;
    static const std::regex numFmt("<numFmt numFmtId=\"([0-9]+)\" formatCode=\"([^\"]*)\"");
    for (std::sregex_iterator it(styles.begin(), styles.end(), numFmt), end; it != end; ++it)
        numFmts[std::stoi((*it)[1].str())] = Unescape((*it)[2].str());
    std::vector<std::string> xfFormats;
    const size_t cellXfs = styles.find("<cellXfs");
    if (cellXfs != std::string::npos) {
        const std::string part = styles.substr(cellXfs, styles.find("</cellXfs>", cellXfs) - cellXfs);
        static const std::regex xf("<xf ([^>]*)"), id("numFmtId=\"([0-9]+)\"");
        for (std::sregex_iterator it(part.begin(), part.end(), xf), end; it != end; ++it) {
            std::smatch m;
            const std::string attributes = (*it)[1].str();
            const int n = std::regex_search(attributes, m, id) ? std::stoi(m[1].str()) : 0;
            xfFormats.push_back(n == 0 ? "General" : numFmts.count(n) ? numFmts[n] : fmt::format("builtin {}", n));
        }
    }
    std::vector<Table> tables;
    const std::string list = Shell("unzip -Z1 " + quoted + " 2>/dev/null");
    std::istringstream names(list);
    for (std::string name; std::getline(names, name);) {
        if (name.rfind("xl/worksheets/sheet", 0) != 0)
            continue;
        const std::string sheet = Shell("unzip -p " + quoted + " '" + name + "'");
        Table table;
        table.file = file + " [" + name.substr(name.rfind('/') + 1) + "]";
        table.spreadsheet = true;
        bool headed = false;
        static const std::regex row("<row [^>]*>(.*?)</row>"),
            cell("<c r=\"([A-Z]+)[0-9]+\"([^>]*?)(/>|>(.*?)</c>)"), style("s=\"([0-9]+)\""), value("<v>([^<]*)</v>"),
            inline_("<t[^>]*>([^<]*)</t>");
        for (std::sregex_iterator r(sheet.begin(), sheet.end(), row), end; r != end; ++r) {
            const std::string inner = (*r)[1].str();
            std::vector<std::string> texts, formats;
            for (std::sregex_iterator c(inner.begin(), inner.end(), cell); c != end; ++c) {
                const size_t at = ColumnIndex((*c)[1].str());
                if (texts.size() <= at) {
                    texts.resize(at + 1);
                    formats.resize(at + 1);
                }
                const std::string attributes = (*c)[2].str(), body = (*c)[4].str();
                std::smatch m;
                const size_t s = std::regex_search(attributes, m, style) ? std::stoul(m[1].str()) : 0;
                const bool isString = attributes.find("t=\"s\"") != std::string::npos;
                if (std::regex_search(body, m, value)) {
                    if (isString) {
                        const size_t k = std::stoul(m[1].str());
                        texts[at] = k < strings.size() ? strings[k] : "";
                    } else {
                        std::string v = m[1].str();
                        for (char& ch : v)
                            if (ch == '.')
                                ch = ',';
                        texts[at] = v;
                        formats[at] = s < xfFormats.size() ? xfFormats[s] : "General";
                    }
                } else if (std::regex_search(body, m, inline_))
                    texts[at] = Unescape(m[1].str());
            }
            if (!headed) {
                const size_t first = !texts.empty() && texts[0] == "Membro" ? 1 : 0;
                if (texts.size() > first + 2 &&
                    (texts[first] == "Codice" || texts[first] == "Modello" || texts[first] == "Operatore")) {
                    table.header = texts;
                    headed = true;
                }
                continue;
            }
            texts.resize(std::max(texts.size(), table.header.size()));
            formats.resize(texts.size());
            table.rows.push_back(texts);
            table.formats.push_back(formats);
        }
        if (headed) {
            DropMemberColumn(table);
            tables.push_back(std::move(table));
        }
    }
    return tables;
}

std::vector<Table> ReadTables(const std::string& file)
{
    if (file.size() > 5 && file.substr(file.size() - 5) == ".xlsx")
        return ReadXlsx(file);
    std::vector<Table> tables;
    std::ifstream in(file);
    if (!in)
        return tables;
    Table t;
    t.file = file;
    std::string line;
    std::getline(in, line);
    if (line.rfind("\xEF\xBB\xBF", 0) == 0)
        line = line.substr(3);
    t.header = Split(line);
    for (; std::getline(in, line);) {
        t.rows.push_back(Split(line));
        t.formats.emplace_back();
    }
    DropMemberColumn(t);
    tables.push_back(std::move(t));
    return tables;
}

// What a row's figure is, as the print says it by its model: an amount, a ratio, a percentage.
enum class Figure { Amount, Ratio, Percentage };

// A spreadsheet's format that shows the figure as what it is, the value as it prints: "" when it
// does, else what is wrong.
std::string FormatFault(const std::string& format, Figure figure)
{
    if (format.empty())
        return "";
    const bool percentScaled = format.find('%') != std::string::npos && format.find("\" %\"") == std::string::npos;
    if (percentScaled)
        return "a percent format that shows the value times 100 (" + format + ")";
    switch (figure) {
    case Figure::Ratio:
        return format.find("0.0000") != std::string::npos ? "" : "a ratio without its four decimals (" + format + ")";
    case Figure::Percentage:
        return format.find("\" %\"") != std::string::npos ? "" : "a percentage without its sign (" + format + ")";
    default:
        return format.find("0.00") != std::string::npos && format.find("0.000") == std::string::npos
                   ? ""
                   : "an amount not to the cent (" + format + ")";
    }
}

// A quotient the formula makes a percentage of: it divides and multiplies by 100.
bool IsPercentageFormula(const std::string& formula)
{
    if (formula.find('/') == std::string::npos)
        return false;
    std::string plain;
    for (char c : formula)
        if (c != ' ')
            plain += c;
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == ',' || c == '.'; };
    for (size_t at = plain.find("100"); at != std::string::npos; at = plain.find("100", at + 1)) {
        const size_t end = at + 3;
        if ((at > 0 && digit(plain[at - 1])) || (end < plain.size() && digit(plain[end])))
            continue;
        if ((at > 0 && plain[at - 1] == '*') || (end < plain.size() && plain[end] == '*'))
            return true;
    }
    return false;
}

// The stored column a print's value column reads.
std::string StoredColumn(const std::string& column)
{
    if (column == "0" || column.empty())
        return "Valore";
    if (column == "A" || column == "B" || column == "C")
        return "ValoreBudget" + column;
    const int n = std::atoi(column.c_str());
    return n >= 1 && n <= 10 ? fmt::format("Valore{}", n) : "Valore";
}

struct Code {
    int kind = 0;  // the row kind: 2 opening balance, 3 closing balance
    std::string sign, dividend, divisor;
    bool percentage = false;  // a quotient times 100
    std::map<int, double> months;
};

// A model's rows and stored results of one value column, and each code's figure over a range of
// months as a print gives it.
struct ModelFigures {
    std::map<std::string, Code> codes;
    std::string column = "0";
    bool oneKind = true;  // results of one kind of data only, or the kind asked (else a print shows the kind its dialog chose)
    bool hasRows = false;  // a model's rows (a grouping has none of its own)

    ModelFigures(const Company& company, int year, const std::string& model, const std::string& col = "0", int dataKind = -1)
        : column(col.empty() ? "0" : col)
    {
        const int64_t y = year;
        for (const auto& r : company.Query("SELECT CodRiclassificato, TipoRiga % 65536, SegnoDaApplicare, CodRiclDividendoProgr, "
                                           "CodRiclDivisoreProgr, Formula FROM Kvz_RiclassificazioneRighe WHERE Esercizio = ? AND ModelloRiclassific = ?",
                                           {y, model})) {
            hasRows = true;
            Code& c = codes[Text(r[0])];
            c.kind = static_cast<int>(Number(r[1]));
            c.sign = Text(r[2]);
            c.dividend = Text(r[3]);
            c.divisor = Text(r[4]);
            c.percentage = IsQuotient(c) && IsPercentageFormula(Text(r[5]));
        }
        std::string kindFilter;
        if (dataKind >= 0)
            kindFilter = fmt::format(" AND TipoDatoPianoBase % 65536 = {}", dataKind);
        else
            oneKind = company.Query("SELECT DISTINCT TipoDatoPianoBase FROM Kvz_Riclassificato WHERE Esercizio = ? AND ModelloRiclassific = ?",
                                    {y, model}).size() <= 1;
        // A grouping has no rows of its own: its results say each code's kind and progressive.
        for (const auto& r : company.Query("SELECT CodRiclassificato, Mese, " + StoredColumn(column) + ", TipoRiga % 65536, SegnoDaApplicare, "
                                           "CodRiclDividendoProgr, CodRiclDivisoreProgr FROM Kvz_Riclassificato WHERE Esercizio = ? "
                                           "AND ModelloRiclassific = ?" + kindFilter, {y, model})) {
            Code& c = codes[Text(r[0])];
            c.months[static_cast<int>(Number(r[1]))] += Number(r[2]);
            if (!hasRows && static_cast<int>(Number(r[3])) != 7) {
                c.kind = static_cast<int>(Number(r[3]));
                if (c.dividend.empty()) {
                    c.sign = Text(r[4]);
                    c.dividend = Text(r[5]);
                    c.divisor = Text(r[6]);
                }
            }
        }
    }

    static bool IsQuotient(const Code& c)
    {
        return !c.dividend.empty() && !c.divisor.empty() && c.sign != "+" && c.sign != "-" && c.sign != "*";
    }

    Figure FigureOf(const std::string& code) const
    {
        auto it = codes.find(code);
        if (it == codes.end() || !IsQuotient(it->second))
            return Figure::Amount;
        return it->second.percentage ? Figure::Percentage : Figure::Ratio;
    }

    int Decimals(const std::string& code) const { return FigureOf(code) == Figure::Ratio ? 4 : 2; }

    double Month(const Code& c, int m) const
    {
        auto v = c.months.find(m);
        return v == c.months.end() ? 0.0 : v->second;
    }

    // The kind by which a range reads the code: column 9 holds running totals, read as a
    // balance (its last month) unless the row takes its first.
    int RangeKind(const Code& c) const { return column == "9" && c.kind != 2 ? 3 : c.kind; }

    // Whether a projection multiplies the code: a balance or a running total it does not.
    bool Projected(const std::string& code) const
    {
        auto it = codes.find(code);
        const int k = it == codes.end() ? 0 : RangeKind(it->second);
        return k != 2 && k != 3;
    }

    // A code's figure over from..to: a progressive is the operation of its operands' figures (a
    // quotient by a divisor that adds up to nothing is printed 0; a percentage is the quotient
    // times 100), a balance row its month's. A projection (months, over) multiplies every flow.
    double Range(const std::string& code, int from, int to, int months = 0, int over = 0, int depth = 0) const
    {
        auto it = codes.find(code);
        if (it == codes.end() || depth > 20)
            return 0;
        const Code& c = it->second;
        if (!c.dividend.empty() && !c.divisor.empty()) {
            double d = Range(c.dividend, from, to, months, over, depth + 1), s = Range(c.divisor, from, to, months, over, depth + 1);
            if (c.sign == "+")
                return d + s;
            if (c.sign == "-")
                return d - s;
            if (c.sign == "*")
                return d * s;
            return std::fabs(s) < 1e-4 ? 0 : d / s * (c.percentage ? 100 : 1);
        }
        const int kind = RangeKind(c);
        if (kind == 3)
            return Month(c, to);
        if (kind == 2)
            return Month(c, from);
        double sum = 0;
        for (int m = from; m <= to; ++m)
            sum += Month(c, m);
        return months > 0 ? sum / months * over : sum;
    }
};

// To the cent (a quotient to its four decimals): a print rounds what is stored.
bool Differs(double shown, double expected, int decimals = 2)
{
    return std::fabs(shown - expected) > 0.51 * std::pow(10.0, -decimals) + 1e-9 * std::fabs(expected);
}

double Rounded(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

// What differs, at most ten lines under a heading; "" when nothing does.
std::string Listed(const std::string& heading, const std::vector<std::string>& wrong)
{
    if (wrong.empty())
        return "";
    std::string text = heading + ":\n";
    for (size_t i = 0; i < wrong.size() && i < 10; ++i)
        text += wrong[i] + "\n";
    if (wrong.size() > 10)
        text += fmt::format("... and {} more\n", wrong.size() - 10);
    return text;
}

std::vector<std::string> WrittenReports(const std::string& kvzOutput)
{
    std::vector<std::string> files;
    std::istringstream out(kvzOutput);
    const std::string mark = "Report written: ";
    for (std::string line; std::getline(out, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(mark, 0) != 0)
            continue;
        const std::string file = line.substr(mark.size());
        if ((file.size() > 4 && file.substr(file.size() - 4) == ".csv") || (file.size() > 5 && file.substr(file.size() - 5) == ".xlsx"))
            files.push_back(file);
    }
    return files;
}

// A number cell of a spreadsheet: its format shows the figure as what it is.
// The decimals a cell shows: of a spreadsheet its number format's, of a CSV its text's.
int DecimalsShown(const Table& t, size_t row, size_t col)
{
    const bool formatted = t.spreadsheet && row < t.formats.size() && col < t.formats[row].size();
    const std::string& text = formatted ? t.formats[row][col] : t.rows[row][col];
    const size_t point = text.find(formatted ? '.' : ',');
    if (point == std::string::npos)
        return 0;
    int n = 0;
    while (point + 1 + static_cast<size_t>(n) < text.size() && std::isdigit(static_cast<unsigned char>(text[point + 1 + static_cast<size_t>(n)])))
        ++n;
    return n;
}

void CheckFormat(const Table& t, size_t row, size_t col, Figure figure, const std::string& what, std::vector<std::string>& wrong)
{
    if (!t.spreadsheet || row >= t.formats.size() || col >= t.formats[row].size())
        return;
    if (const std::string fault = FormatFault(t.formats[row][col], figure); !fault.empty())
        wrong.push_back(what + ": " + fault);
}

// The side-by-side print of models: its codes are the grid's selected ones in the grid's order
// (the last "Grid Stampa riclassificato" the output shows), one column each with at most nine
// ("Modello;Descrizione;code...", then "Totale"), else one line each ("Modello;...;N.;Codice;Valore").
std::string CheckSideBySide(const Company& company, const std::string& kvzOutput, const Table& t, int year, int from, int to,
                            const PrintRequest& request)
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
            it = models.emplace(model, ModelFigures(company, year, model, request.column, request.dataKind)).first;
        return it->second;
    };
    const bool extended = t.header.size() == 5 && t.header[2] == "N.";
    std::vector<std::string> wrong;
    std::vector<double> totals(selected.size() + 2, 0.0);
    for (size_t k = 0; k < t.rows.size(); ++k) {
        const std::vector<std::string>& cells = t.rows[k];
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
            const double expected = m.Range(selected[i], from, to);
            if (Differs(value, expected, m.Decimals(selected[i])))
                wrong.push_back(fmt::format("{} {}: the print shows {}, the stored months give {:.4f}", cells[0], selected[i], cells[cell],
                                            expected));
            CheckFormat(t, k, cell, m.FigureOf(selected[i]), fmt::format("{} {}", cells[0], selected[i]), wrong);
        }
    }
    return Listed(fmt::format("{} (months {}-{}, column {})", t.file, from, to, request.column), wrong);
}

// The value column a comparison's term heading names ("CE 2026 Principale", "... Nr. 9", "...
// Budget A"); "" when it names none the check can tell (a title the model gives the column).
std::string HeadingColumn(const std::string& heading)
{
    std::smatch m;
    static const std::regex numbered(R"( Nr\. (\d+)(,|$))");
    if (std::regex_search(heading, m, numbered))
        return m[1].str();
    static const std::regex budget(R"( Budget ([ABC])(,|$))");
    if (std::regex_search(heading, m, budget))
        return m[1].str();
    if (heading.find(" Principale") != std::string::npos)
        return "0";
    return "";
}

// The comparison of two models: the file's name gives each side's model, year and months
// ("ConfrontoRiclassif_CE_2026_01-03_CEC_2026_01-05.csv"); each term shows its figure of its
// months, a projected term its projection beside it ("Proiettato 1 (3 su 12)": flows times 12 / 3,
// a balance or a running total as it is); the difference is the second term's compared figure
// less the first's as printed, the percentage that difference over the first.
std::string CheckComparison(const Company& company, const Table& t, const PrintRequest& request)
{
    std::smatch m;
    static const std::regex name(R"(ConfrontoRiclassif_(.+)_(\d{4})_(\d\d)-(\d\d)_(.+)_(\d{4})_(\d\d)-(\d\d)([-_]\d+)?\.(csv|xlsx))");
    if (!std::regex_search(t.file, m, name))
        return "";
    struct Side {
        std::optional<ModelFigures> figures;
        int from = 0, to = 0, months = 0, over = 0;
        size_t value = 0, projection = 0;  // columns; 0: none
    } sides[2];
    const std::vector<std::string>& header = t.header;
    size_t at = 2;
    for (int i = 0; i < 2; ++i) {
        Side& side = sides[i];
        side.from = std::stoi(m[3 + 4 * i]);
        side.to = std::stoi(m[4 + 4 * i]);
        if (at >= header.size())
            return t.file + ": no column for term " + std::to_string(i + 1);
        side.value = at++;
        std::smatch p;
        static const std::regex projection(R"(^Proiettato (\d) \((\d+) su (\d+)\))");
        if (at < header.size() && std::regex_search(header[at], p, projection)) {
            side.projection = at++;
            side.months = std::stoi(p[2].str());
            side.over = std::stoi(p[3].str());
        }
        std::string column = HeadingColumn(header[side.value]);
        if (column.empty() && i == 0 && request.column != "0")
            column = request.column;
        if (column.empty())
            continue;
        side.figures.emplace(company, std::stoi(m[2 + 4 * i]), m[1 + 4 * i], column, request.dataKind);
        // A grouping's figures are its members' (the checker's business); results of several
        // kinds show the one the dialog chose.
        if (!side.figures->oneKind || !side.figures->hasRows)
            side.figures.reset();
    }
    const size_t difference = at, percent = at + 1;
    if (percent >= header.size() || header[difference].rfind("Differenza", 0) != 0)
        return t.file + ": no difference column where the terms end";
    std::vector<std::string> wrong;
    for (size_t k = 0; k < t.rows.size(); ++k) {
        const std::vector<std::string>& cells = t.rows[k];
        if (cells.size() <= percent || cells[0].empty())
            continue;
        const std::string& code = cells[0];
        // The figures compared, as printed: the projection of a projected term.
        double compared[2] = {0, 0};
        bool both = true;
        int decimals = -1;  // the stored figures' own; else as printed
        for (int i = 0; i < 2; ++i) {
            const Side& side = sides[i];
            double shown = 0, projected = 0;
            const bool hasValue = Amount(cells[side.value], shown);
            const bool hasProjection = side.projection && Amount(cells[side.projection], projected);
            if (!hasValue || (side.projection && !hasProjection)) {
                both = false;
                continue;
            }
            compared[i] = side.projection ? projected : shown;
            if (!side.figures || !side.figures->codes.count(code))
                continue;
            const ModelFigures& f = *side.figures;
            decimals = f.Decimals(code);
            const double expected = f.Range(code, side.from, side.to);
            if (Differs(shown, expected, decimals))
                wrong.push_back(fmt::format("{} {}: the comparison shows {}, the stored months give {:.4f}", header[side.value], code,
                                            cells[side.value], expected));
            CheckFormat(t, k, side.value, f.FigureOf(code), header[side.value] + " " + code, wrong);
            if (side.projection) {
                const double expectedProjection = f.Projected(code) ? f.Range(code, side.from, side.to, side.months, side.over) : expected;
                if (Differs(projected, expectedProjection, decimals))
                    wrong.push_back(fmt::format("{} {}: the projection shows {}, the stored months projected give {:.4f}",
                                                header[side.projection], code, cells[side.projection], expectedProjection));
                CheckFormat(t, k, side.projection, f.FigureOf(code), header[side.projection] + " " + code, wrong);
            }
        }
        if (!both)
            continue;
        if (decimals < 0)
            for (const Side& side : sides)
                decimals = std::max(decimals, DecimalsShown(t, k, side.projection ? side.projection : side.value));
        const double expectedDifference = Rounded(Rounded(compared[1], decimals) - Rounded(compared[0], decimals), decimals);
        double shownDifference = 0, shownPercent = 0;
        if (Amount(cells[difference], shownDifference) && Differs(shownDifference, expectedDifference, decimals))
            wrong.push_back(fmt::format("{}: the difference shown {} is not {:.4f}, the figures printed subtracted", code,
                                        cells[difference], expectedDifference));
        const double base = Rounded(compared[0], decimals);
        const bool hasPercent = Amount(cells[percent], shownPercent);
        if (t.spreadsheet && hasPercent && t.formats[k][percent].find('%') != std::string::npos &&
            t.formats[k][percent].find("\" %\"") == std::string::npos)
            shownPercent *= 100;  // a percent format shows the fraction held
        if (hasPercent && base != 0) {
            const double expectedPercent = Rounded(expectedDifference * 100 / base, 2);
            if (Differs(shownPercent, expectedPercent))
                wrong.push_back(fmt::format("{}: the percentage shown {} is not {:.2f}, the difference printed over the first term printed",
                                            code, cells[percent], expectedPercent));
        }
    }
    return Listed(t.file, wrong);
}

// A row's explosion at a month ("Operatore;Elemento;Conto;Descrizione;Valore <month>;Progressivo"):
// the total of each of the model's own rows it reads ("Totale R<code>") and its last line ("Valore
// di <code> (risultato elaborato)") are the stored figures of that month and from January. With
// the kind of value exploded known (dataKind 1 balance, 2 adjustment, 3 adjusted total), the total
// of each of the model's base-plan symbols is its figure as the checker's own evaluation reads it
// (its month operator's months, its aggregate), of the month and from January.
std::string CheckExplosion(const Company& company, const Table& t, int year, const std::string& model, int month, int dataKind)
{
    std::set<std::string> planSymbols;
    std::unique_ptr<kvzcheck::Evaluator> evaluator;
    std::unique_ptr<kvzcheck::Company> checked;
    if (dataKind >= 1 && dataKind <= 3) {
        for (const auto& r : company.Query("SELECT NomeSimbolo FROM Kvz_SimboliPianoBase WHERE Esercizio = ? AND ModelloRiclassific = ?",
                                           {int64_t(year), model}))
            planSymbols.insert(Text(r[0]));
        if (!planSymbols.empty()) {
            auto db = company.Open();
            checked = std::make_unique<kvzcheck::Company>(kvzcheck::Load(*db, year));
            evaluator = std::make_unique<kvzcheck::Evaluator>(*checked);
            evaluator->RunMonths(1, month);
        }
    }
    auto symbolFigure = [&](const std::string& name, double& inMonth, double& running) {
        kvzcheck::Context ctx;
        ctx.year = year;
        ctx.model = model;
        ctx.mode = dataKind;
        const kvzcheck::Months m = evaluator->Formula("_" + name, ctx);
        running = 0;
        for (int k = 0; k < month; ++k) {
            if (!m[static_cast<size_t>(k)])
                return false;
            running += *m[static_cast<size_t>(k)];
        }
        inMonth = *m[static_cast<size_t>(month - 1)];
        return true;
    };
    const ModelFigures figures(company, year, model);
    if (!figures.oneKind)
        return "";
    // A symbol of the model named as a row's reading ("R" and the code) is read, not the row.
    std::set<std::string> symbols;
    for (const auto& r : company.Query("SELECT NomeSimbolo FROM Kvz_AnagSimboli WHERE Esercizio = ? AND ModelloRiclassific = ?",
                                       {int64_t(year), model}))
        symbols.insert(Text(r[0]));
    std::vector<std::string> wrong;
    for (size_t k = 0; k < t.rows.size(); ++k) {
        const std::vector<std::string>& cells = t.rows[k];
        if (cells.size() < 6)
            continue;
        std::string label = cells[1].substr(std::min(cells[1].size(), cells[1].find_first_not_of(' '))), code;
        const std::string total = "Totale R", value = "Valore di ", computed = " (risultato elaborato)";
        if (label.rfind(total, 0) == 0 && !symbols.count(label.substr(total.size() - 1)))
            code = label.substr(total.size());
        else if (label.rfind(value, 0) == 0 && label.size() > computed.size() &&
                 label.compare(label.size() - computed.size(), computed.size(), computed) == 0)
            code = label.substr(value.size(), label.size() - value.size() - computed.size());
        const std::string totalOf = "Totale ";
        if (code.empty() && evaluator && label.rfind(totalOf, 0) == 0 && planSymbols.count(label.substr(totalOf.size()))) {
            double expected = 0, expectedRunning = 0, shown = 0;
            const std::string name = label.substr(totalOf.size());
            if (!symbolFigure(name, expected, expectedRunning))
                continue;
            const std::string& monthCell = cells[cells.size() - 2];
            const std::string& runningCell = cells.back();
            if (!Amount(monthCell, shown) || Differs(shown, expected))
                wrong.push_back(fmt::format("{}: the explosion shows {} for the month, the symbol's figure is {:.2f}", label, monthCell, expected));
            if (!Amount(runningCell, shown) || Differs(shown, expectedRunning))
                wrong.push_back(fmt::format("{}: the explosion shows {} from January, the symbol's figures add up to {:.2f}", label,
                                            runningCell, expectedRunning));
            continue;
        }
        auto it = figures.codes.find(code);
        // Balance rows' running figures follow the explosion's own rule.
        if (code.empty() || it == figures.codes.end() || it->second.kind == 2 || it->second.kind == 3)
            continue;
        // The month and from January are the last two cells (a line of accounts has one more).
        const size_t monthAt = cells.size() - 2, runningAt = cells.size() - 1;
        double shown = 0, running = 0;
        // A progressive's month is its stored quotient; its running figure its operands'.
        const int decimals = figures.Decimals(code);
        double expected = figures.Month(it->second, month), expectedRunning = figures.Range(code, 1, month);
        if (Amount(cells[monthAt], shown) && Differs(shown, expected, decimals))
            wrong.push_back(fmt::format("{}: the explosion shows {} for the month, stored {:.4f}", label, cells[monthAt], expected));
        if (Amount(cells[runningAt], running) && Differs(running, expectedRunning, decimals))
            wrong.push_back(fmt::format("{}: the explosion shows {} from January, the stored months give {:.4f}", label, cells[runningAt],
                                        expectedRunning));
        CheckFormat(t, k, runningAt, figures.FigureOf(code), label, wrong);
    }
    return Listed(fmt::format("{} (model {}, month {})", t.file, model, month), wrong);
}

// The statement: each month column its stored month, only months asked for; the range's column
// ("Totale Gen-Dic"; "Saldo Dic" for a model of balances; "Progressivo Giu" for column 9) the
// code's figure over the range by its kind.
std::string CheckStatement(const Company& company, const Table& t, int year, const std::string& model, int from, int to,
                           const PrintRequest& request)
{
    // A grouping's print shows the grouping, then each member under its title: each block is
    // its own model's figures.
    std::map<std::string, ModelFigures> blocks;
    auto figuresOf = [&](const std::string& m) -> const ModelFigures& {
        auto it = blocks.find(m);
        if (it == blocks.end())
            it = blocks.emplace(m, ModelFigures(company, year, m, request.column, request.dataKind)).first;
        return it->second;
    };
    std::set<std::string> members;
    for (const auto& r : company.Query("SELECT ModelloRiclassific FROM Kvz_RiclassificazioneRaggrupp WHERE Esercizio = ? AND CodRaggrupp = ?",
                                       {int64_t(year), model}))
        members.insert(Text(r[0]));
    const ModelFigures* current = &figuresOf(model);
    if (!current->oneKind)
        return "";
    std::vector<std::string> wrong;
    std::map<size_t, int> monthColumn;
    size_t totalColumn = 0;
    for (size_t i = 0; i < t.header.size(); ++i) {
        for (int m = 0; m < 12; ++m)
            if (t.header[i] == kMonths[m]) {
                monthColumn[i] = m + 1;
                if (m + 1 < from || m + 1 > to)
                    wrong.push_back(fmt::format("the print has a column {} outside the months asked {}-{}", kMonths[m], from, to));
            }
        if ((t.header[i].rfind("Totale", 0) == 0 || t.header[i].rfind("Saldo ", 0) == 0 || t.header[i].rfind("Progressivo ", 0) == 0) &&
            !totalColumn)
            totalColumn = i;
    }
    std::set<std::string> seen;
    for (size_t k = 0; k < t.rows.size(); ++k) {
        const std::vector<std::string>& cells = t.rows[k];
        const bool title = cells.size() > 2 && std::all_of(cells.begin() + 2, cells.end(), [](const std::string& c) { return c.empty(); });
        if (title && !cells[0].empty() && (cells[0] == model || members.count(cells[0]))) {
            current = &figuresOf(cells[0]);
            seen.clear();
            continue;
        }
        const ModelFigures& figures = *current;
        if (!figures.oneKind || cells.empty() || cells[0].empty() || !figures.codes.count(cells[0]) || !seen.insert(cells[0]).second)
            continue;
        const std::string& code = cells[0];
        const Code& c = figures.codes.at(code);
        const int decimals = figures.Decimals(code);
        for (const auto& [col, m] : monthColumn) {
            double shown = 0;
            if (col >= cells.size() || !Amount(cells[col], shown))
                continue;
            double stored = figures.Month(c, m);
            if (Differs(shown, stored, decimals))
                wrong.push_back(fmt::format("{} {}: the print shows {}, stored {:.4f}", code, kMonths[m - 1], cells[col], stored));
            CheckFormat(t, k, col, figures.FigureOf(code), fmt::format("{} {}", code, kMonths[m - 1]), wrong);
        }
        double shown = 0;
        if (!totalColumn || totalColumn >= cells.size() || !Amount(cells[totalColumn], shown))
            continue;
        double expected = figures.Range(code, from, to);
        if (Differs(shown, expected, decimals))
            wrong.push_back(fmt::format("{} {}: the print shows {}, the stored months give {:.4f}", code, t.header[totalColumn],
                                        cells[totalColumn], expected));
        CheckFormat(t, k, totalColumn, figures.FigureOf(code), code + " " + t.header[totalColumn], wrong);
    }
    return Listed(fmt::format("{} (model {}, months {}-{}, column {})", t.file, model, from, to, request.column), wrong);
}

}  // namespace

std::string CheckPrint(const Company& company, const std::string& kvzOutput, int year, const std::string& model, int from, int to,
                       const PrintRequest& request)
{
    const std::vector<std::string> files = WrittenReports(kvzOutput);
    std::string faults;
    // Of a statement, per format, the table with the most columns: the one with every month of the range.
    std::map<bool, Table> widest;
    bool statement = false;
    for (const auto& f : files) {
        for (const Table& t : ReadTables(f)) {
            if (f.find("StampaRiclassificatoPerCodice") != std::string::npos)
                faults += CheckSideBySide(company, kvzOutput, t, year, from, to, request);
            else if (f.find("ConfrontoRiclassif_") != std::string::npos)
                faults += CheckComparison(company, t, request);
            else if (f.find("EsplosFormula") != std::string::npos)
                faults += CheckExplosion(company, t, year, model, to, request.dataKind);
            else {
                statement = true;
                Table& w = widest[t.spreadsheet];
                if (t.header.size() > w.header.size())
                    w = t;
            }
        }
    }
    for (const auto& [spreadsheet, t] : widest)
        faults += CheckStatement(company, t, year, model, from, to, request);
    if (files.empty() || (statement && widest.empty())) {
        if (kvzOutput.find("Nessun dato") != std::string::npos)
            return "";
        return "the print wrote no CSV or XLSX file";
    }
    return faults;
}

}  // namespace walk
