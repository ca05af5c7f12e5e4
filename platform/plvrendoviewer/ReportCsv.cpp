/*
 * Writes report tables as CSV in one of two dialects, either one table per file or every table of
 * a report merged into one file. DialectOf picks the separator, end of line and byte-order mark
 * from the form, and each writer then runs Open, writes its rows, and ends with Close. Field
 * quotes texts and Number formats figures through FormatItalianNumber. Both writers rely on each
 * row having one cell per column, as CReportTable builds them, and throw std::runtime_error when
 * the file cannot be opened or written.
 */
#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/plvrendoviewer/ReportWriters.h"

namespace {

struct Dialect
{
	char separator;
	const char* eol;
	bool mark;  // the UTF-8 byte-order mark first
};

Dialect DialectOf(CsvForm form)
{
	return form == CsvForm::Excel ? Dialect{';', "\r\n", true} : Dialect{',', "\n", false};
}

std::string Field(const CString& text, char separator)
{
	const std::string& s = text.str();
	// Quoted only when the text holds the separator, a double quote, CR or LF; each inner quote is
	// doubled, so Conto "A" becomes "Conto ""A""".
	if (s.find_first_of(std::string(1, separator) + "\"\r\n") == std::string::npos)
		return s;
	std::string quoted = "\"";
	for (char c : s)
		quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
	return quoted + "\"";
}

// Excel: decimal comma, no thousands separator, what a spreadsheet set to Italian reads as a
// number. Plain: a '.' and the same decimals. A percentage stays in points (12,50 is 12.5 %).
std::string Number(double value, ColumnKind kind, int decimals, CsvForm form)
{
	// An Integer column drops the cell's decimals. With no thousands separator the only comma is
	// the decimal mark, so Plain turns 1234,50 into 1234.50.
	const int places = kind == ColumnKind::Integer ? 0 : decimals;
	std::string s = FormatItalianNumber(value, places, false).str();
	if (form == CsvForm::Plain)
		std::replace(s.begin(), s.end(), ',', '.');
	return s;
}

std::string Cell(const ReportCell& c, ColumnKind kind, const Dialect& d, CsvForm form)
{
	return c.IsNumber() ? Number(c.GetNumber(), kind, c.GetDecimals(), form) : Field(c.GetText(), d.separator);
}

std::ofstream Open(const std::filesystem::path& file, const Dialect& d)
{
	// Binary, so the dialect's end of line is written byte for byte; trunc replaces an earlier
	// file of that name.
	std::ofstream os(file, std::ios::binary | std::ios::trunc);
	if (!os)
		throw std::runtime_error("cannot write " + file.string());
	if (d.mark)
		os << "\xEF\xBB\xBF";  // spreadsheets take the file as UTF-8 only with the mark
	return os;
}

void Close(std::ofstream& os, const std::filesystem::path& file)
{
	// Flushed first so that a failed write shows in the stream's state before the stream closes.
	os.flush();
	if (!os)
		throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

void WriteReportCsv(const CReportTable& table, const std::filesystem::path& file, CsvForm form)
{
	const Dialect d = DialectOf(form);
	std::ofstream os = Open(file, d);
	const auto& columns = table.GetColumns();
	for (size_t i = 0; i < columns.size(); ++i)
		os << (i ? std::string(1, d.separator) : "") << Field(columns[i].heading, d.separator);
	os << d.eol;
	for (const ReportRow& row : table.GetRows())
	{
		for (size_t i = 0; i < columns.size(); ++i)
			os << (i ? std::string(1, d.separator) : "") << Cell(row.cells[i], columns[i].kind, d, form);
		os << d.eol;
	}
	Close(os, file);
}

void WriteReportCsvOne(const CReportOutput& out, const std::filesystem::path& file, CsvForm form)
{
	const Dialect d = DialectOf(form);
	std::vector<const CReportTable*> tables;
	// Whole tables hold every row of the report; all tables are merged only when none is marked
	// whole.
	for (const CReportTable& table : out.tables)
		if (table.IsWhole())
			tables.push_back(&table);
	if (tables.empty())
		for (const CReportTable& table : out.tables)
			tables.push_back(&table);
	// The union of the headings; where each table's columns go in it.
	std::vector<CString> headings;
	std::vector<std::vector<size_t>> where;
	for (const CReportTable* pTable : tables)
	{
		const CReportTable& table = *pTable;
		auto& at = where.emplace_back();
		std::vector<bool> taken(headings.size());
		for (const ReportColumn& column : table.GetColumns())
		{
			// A heading a table has twice takes two columns.
			size_t i = 0;
			// Each heading of the union serves one column per table, so a table that repeats a
			// heading gains a further column. [Conto, Importo] then [Conto, Importo, Importo] give
			// three headings, and the second table's places are 0, 1, 2.
			while (i < headings.size() && (taken[i] || headings[i] != column.heading))
				++i;
			if (i == headings.size())
			{
				headings.push_back(column.heading);
				taken.push_back(false);
			}
			taken[i] = true;
			at.push_back(i);
		}
	}
	std::ofstream os = Open(file, d);
	// The first column names the part each row comes from: the table's sheet name, or else its
	// caption.
	os << "Parte";
	for (const CString& h : headings)
		os << d.separator << Field(h, d.separator);
	os << d.eol;
	for (size_t t = 0; t < tables.size(); ++t)
	{
		const CReportTable& table = *tables[t];
		const std::string part = Field(table.GetSheetName().IsEmpty() ? table.GetCaption() : table.GetSheetName(), d.separator);
		const auto& columns = table.GetColumns();
		for (const ReportRow& row : table.GetRows())
		{
			// Headings this table lacks stay empty fields in its rows.
			std::vector<std::string> cells(headings.size());
			for (size_t i = 0; i < columns.size(); ++i)
				cells[where[t][i]] = Cell(row.cells[i], columns[i].kind, d, form);
			os << part;
			for (const std::string& c : cells)
				os << d.separator << c;
			os << d.eol;
		}
	}
	Close(os, file);
}
