#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/plvgeneric/FormatHelpers.h"
#include "platform/plvrendoviewer/ReportWriters.h"

namespace {

// Cuts a UTF-8 text to at most n bytes on a character boundary.
void CutUtf8(std::string& s, size_t n)
{
	if (s.size() <= n)
		return;
	s.resize(n);
	// Continuation bytes start with 10; drop them and the lead byte they belonged to.
	while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80)
		s.pop_back();
	if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0)
		s.pop_back();
}

// A sheet name: at most 31 characters, none of []:*?/\, unique in the workbook.
std::string SheetName(const CString& caption, std::set<std::string>& used)
{
	std::string name;
	for (char c : caption.str())
		name += std::string("[]:*?/\\").find(c) == std::string::npos ? c : ' ';
	if (name.empty())
		name = "Foglio";
	CutUtf8(name, 31);
	std::string unique = name;
	for (int n = 2; used.count(unique); ++n)
	{
		std::string suffix(1, ' ');
		suffix += std::to_string(n);
		unique = name;
		CutUtf8(unique, 31 - suffix.size());
		unique += suffix;
	}
	used.insert(unique);
	return unique;
}

// What the cell holds: amounts to the cent (a sum of doubles is not) or to the cell's own
// decimals, a percentage column as the fraction a percent format shows (a row's own ratio or
// percentage as it prints).
double CellValue(const ReportCell& cell, ColumnKind kind)
{
	const double v = cell.GetNumber();
	const int decimals = cell.GetDecimals();
	if (cell.GetFigure() != CellFigure::Column)
		return FormatHelpers::RoundDecimals(v, decimals);
	switch (kind)
	{
	case ColumnKind::Integer: return v;
	case ColumnKind::Percent: return FormatHelpers::RoundDecimals(v, 2) / 100;
	default: return FormatHelpers::RoundDecimals(v, decimals);
	}
}

// Characters of a text, not bytes.
size_t Length(const CString& text)
{
	size_t n = 0;
	for (char c : text.str())
		n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
	return n;
}

// The words of a text and their lengths in characters.
std::vector<size_t> WordLengths(const CString& text)
{
	std::vector<size_t> words;
	size_t word = 0;
	for (char ch : text.str())
		if (ch == ' ')
		{
			if (word)
				words.push_back(std::exchange(word, 0));
		}
		else
			word += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
	if (word)
		words.push_back(word);
	return words;
}

// A column wide enough for its cells and for the longest word of its heading (which wraps), a
// column of numbers for a short heading whole; the first column also for the labels written in
// it above the table (bold).
double ColumnWidth(const CReportTable& table, size_t c, size_t labels)
{
	const ReportColumn& col = table.GetColumns()[c];
	size_t widest = c == 0 ? labels + 1 : 0;
	for (size_t word : WordLengths(col.heading))
		widest = std::max(widest, word);
	constexpr size_t kShortHeading = 20;
	if (col.kind != ColumnKind::Text && Length(col.heading) <= kShortHeading)
		widest = std::max(widest, Length(col.heading) + 1);
	for (const ReportRow& row : table.GetRows())
	{
		const ReportCell& cell = row.cells[c];
		// Thousands separators and a margin for the bold of totals.
		widest = std::max(widest, Length(FormatReportCell(cell, col.kind)) + (cell.IsNumber() ? 2 : 0));
	}
	return std::clamp(static_cast<double>(widest) + 2, col.kind == ColumnKind::Text ? 8.0 : 10.0, 60.0);
}

// The lines a heading takes wrapped in a column of that width (in characters of a digit's width:
// letters are narrower, bold wider).
int HeadingLines(const CString& heading, double width)
{
	const size_t room = static_cast<size_t>(std::max(1.0, width - 1));
	int lines = 0;
	size_t used = 0;
	for (size_t word : WordLengths(heading))
	{
		if (lines == 0 || used + 1 + word > room)
		{
			++lines;
			used = word;
		}
		else
			used += 1 + word;
	}
	return std::max(lines, 1);
}

// About the characters of a column's width an A4 landscape page holds across at full size,
// within the default margins.
constexpr double kPageChars = 140;
// A table wider than this many pages at full size is printed over more pages, rather than
// shrunk to one past reading.
constexpr double kShrinkToOnePage = 1.4;

void Check(lxw_error e, const char* what)
{
	if (e != LXW_NO_ERROR)
		throw std::runtime_error(std::string(what) + ": " + lxw_strerror(e));
}

// The cells' formats, by row kind: detail, subtotal, total.
struct Formats
{
	lxw_format *title, *label, *heading, *headingRight;
	lxw_format *money[3], *integer[3], *percent[3], *text[3];
	lxw_format *ratio[3], *percentage[3];  // a quotient's four decimals; a percentage held as it prints
};

Formats MakeFormats(lxw_workbook* wb)
{
	Formats f;
	f.title = workbook_add_format(wb);
	format_set_bold(f.title);
	format_set_font_size(f.title, 13);
	f.label = workbook_add_format(wb);
	format_set_bold(f.label);
	f.heading = workbook_add_format(wb);
	f.headingRight = workbook_add_format(wb);  // over numbers, which stand to the right
	for (lxw_format* h : {f.heading, f.headingRight})
	{
		format_set_bold(h);
		format_set_bottom(h, LXW_BORDER_THIN);
		format_set_bg_color(h, 0xE6E6E6);
		format_set_text_wrap(h);
		format_set_align(h, LXW_ALIGN_VERTICAL_TOP);
	}
	format_set_align(f.headingRight, LXW_ALIGN_RIGHT);
	for (int k = 0; k < 3; ++k)
	{
		f.money[k] = workbook_add_format(wb);
		format_set_num_format(f.money[k], "#,##0.00;-#,##0.00;0.00");
		f.integer[k] = workbook_add_format(wb);
		format_set_num_format(f.integer[k], "0");
		f.percent[k] = workbook_add_format(wb);
		format_set_num_format(f.percent[k], "0.00%;-0.00%");
		f.ratio[k] = workbook_add_format(wb);
		format_set_num_format(f.ratio[k], "#,##0.0000;-#,##0.0000;0.0000");
		f.percentage[k] = workbook_add_format(wb);
		format_set_num_format(f.percentage[k], "#,##0.00\" %\";-#,##0.00\" %\";0.00\" %\"");
		f.text[k] = workbook_add_format(wb);
		format_set_text_wrap(f.text[k]);
		format_set_align(f.text[k], LXW_ALIGN_VERTICAL_TOP);
		for (lxw_format* x : {f.money[k], f.integer[k], f.percent[k], f.ratio[k], f.percentage[k], f.text[k]})
			if (k > 0)
			{
				format_set_bold(x);
				format_set_top(x, k == 1 ? LXW_BORDER_THIN : LXW_BORDER_DOUBLE);
			}
	}
	return f;
}

// A4 landscape, as wide as a page unless that would shrink the table past reading: then over
// pages side by side, each with the leading text columns (code, description) again.
void SetUpPage(lxw_worksheet* ws, const CReportTable& table, const std::vector<double>& widths)
{
	worksheet_set_landscape(ws);
	worksheet_set_paper(ws, 9);  // A4
	const auto& columns = table.GetColumns();
	const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
	int pagesWide = 1;
	if (total > kPageChars * kShrinkToOnePage)
	{
		pagesWide = static_cast<int>(std::ceil(total / (kPageChars * kShrinkToOnePage / 1.2)));
		lxw_col_t lead = 0;
		while (lead < columns.size() && columns[lead].kind == ColumnKind::Text)
			++lead;
		if (lead > 0 && lead < columns.size())
			Check(worksheet_repeat_columns(ws, 0, lead - 1), "columns");
	}
	worksheet_fit_to_pages(ws, static_cast<uint16_t>(pagesWide), 0);
}

// The headings on row r, over columns of those widths; the row as tall as its longest heading.
void WriteHeadings(lxw_worksheet* ws, lxw_row_t r, const CReportTable& table, const std::vector<double>& widths,
				   const Formats& fmt)
{
	const auto& columns = table.GetColumns();
	int lines = 1;
	for (size_t c = 0; c < columns.size(); ++c)
	{
		const bool number = columns[c].kind != ColumnKind::Text;
		Check(worksheet_write_string(ws, r, static_cast<lxw_col_t>(c), columns[c].heading.GetString(),
									 number ? fmt.headingRight : fmt.heading),
			  "heading");
		worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
		lines = std::max(lines, HeadingLines(columns[c].heading, widths[c]));
	}
	// A spreadsheet does not grow a row for the lines of a wrapped text it did not lay out.
	if (lines > 1)
		Check(worksheet_set_row(ws, r, LXW_DEF_ROW_HEIGHT * lines, nullptr), "heading");
}

}  // namespace

extern "C" void PlvWriteReportXlsx(const CReportOutput& out, const std::filesystem::path& file)
{
	lxw_workbook* wb = workbook_new(file.c_str());
	if (!wb)
		throw std::runtime_error("cannot write " + file.string());
	// Closing the workbook frees it, whatever happened on the way.
	struct Closer
	{
		lxw_workbook* wb;
		bool closed = false;
		~Closer()
		{
			if (!closed)
				workbook_close(wb);
		}
	} closer{wb};

	const Formats fmt = MakeFormats(wb);

	std::set<std::string> used;
	for (const CReportTable& table : out.tables)
	{
		const std::string name = SheetName(!table.GetSheetName().IsEmpty() ? table.GetSheetName()
										   : !table.GetCaption().IsEmpty() ? table.GetCaption()
																		   : out.title,
										   used);
		lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
		if (!ws)
			throw std::runtime_error("cannot add the sheet " + name);
		const auto& columns = table.GetColumns();
		size_t labels = out.date.IsEmpty() ? 0 : 4;
		for (auto& [name, value] : out.inputs)
			labels = std::max(labels, Length(name));
		std::vector<double> widths;
		for (size_t c = 0; c < columns.size(); ++c)
			widths.push_back(ColumnWidth(table, c, labels));
		SetUpPage(ws, table, widths);
		lxw_row_t r = 0;
		Check(worksheet_write_string(ws, r++, 0, out.title.GetString(), fmt.title), "title");
		if (!out.subtitle.IsEmpty())
			Check(worksheet_write_string(ws, r++, 0, out.subtitle.GetString(), fmt.label), "subtitle");
		if (!table.GetCaption().IsEmpty())
			Check(worksheet_write_string(ws, r++, 0, table.GetCaption().GetString(), fmt.label), "caption");
		// The company on a row of its own, its name running over the empty cells beside it; the
		// date under it, as the inputs are (a date beside it would cut the name at the first column).
		Check(worksheet_write_string(ws, r++, 0, out.company.GetString(), nullptr), "company");
		if (!out.date.IsEmpty())
		{
			Check(worksheet_write_string(ws, r, 0, "Data", fmt.label), "date");
			Check(worksheet_write_string(ws, r++, 1, out.date.GetString(), nullptr), "date");
		}
		for (auto& [name, value] : out.inputs)
		{
			Check(worksheet_write_string(ws, r, 0, name.GetString(), fmt.label), "input");
			Check(worksheet_write_string(ws, r++, 1, value.GetString(), nullptr), "input");
		}
		++r;
		WriteHeadings(ws, r, table, widths, fmt);
		// The headings stay in sight and head every printed page.
		worksheet_freeze_panes(ws, r + 1, 0);
		worksheet_repeat_rows(ws, r, r);
		++r;
		if (table.GetRows().empty())
			Check(worksheet_write_string(ws, r++, 0, EmptySelectionText(out).GetString(), nullptr), "empty");
		for (const ReportRow& row : table.GetRows())
		{
			const int k = row.kind == RowKind::Total ? 2 : row.kind == RowKind::Subtotal || row.strong ? 1 : 0;
			for (size_t c = 0; c < columns.size(); ++c)
			{
				const ReportCell& cell = row.cells[c];
				const auto col = static_cast<lxw_col_t>(c);
				// What the row says the figure is picks its format: a ratio or a percentage of a
				// model's row is held as it prints, never scaled by a percent format.
				lxw_format* f = cell.GetFigure() == CellFigure::Ratio			? fmt.ratio[k]
								: cell.GetFigure() == CellFigure::Percentage	? fmt.percentage[k]
								: columns[c].kind == ColumnKind::Integer		? fmt.integer[k]
								: columns[c].kind == ColumnKind::Text			? fmt.text[k]
								: columns[c].kind == ColumnKind::Percent		? fmt.percent[k]
																				: fmt.money[k];
				if (cell.IsNumber())
					Check(worksheet_write_number(ws, r, col, CellValue(cell, columns[c].kind), f), "cell");
				else if (!cell.GetText().IsEmpty())
					Check(worksheet_write_string(ws, r, col, cell.GetText().GetString(), f), "cell");
				else if (k > 0)
					Check(worksheet_write_blank(ws, r, col, f), "cell");
			}
			++r;
		}
	}
	closer.closed = true;
	Check(workbook_close(wb), ("cannot write " + file.string()).c_str());
}
