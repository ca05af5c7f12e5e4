/*
 * Parses format names, builds report tables with running sums, and formats numbers the Italian way
 * for the writers. A CReportTable checks each detail row against its column kinds and adds Money
 * and Number columns into two sum vectors: one is reset at each subtotal, the other runs over the
 * whole table. AddSubtotal and AddTotal turn these sums into rows through SumRow.
 * FormatItalianNumber underlies FormatReportCell and the CSV writer.
 */
#include "platform/plvrendoviewer/ReportOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/plvgeneric/FormatHelpers.h"

std::optional<ReportFormat> ParseReportFormat(const CString& text)
{
	if (text.CompareNoCase("pdf") == 0)
		return ReportFormat::Pdf;
	if (text.CompareNoCase("xlsx") == 0)
		return ReportFormat::Xlsx;
	if (text.CompareNoCase("csv") == 0)
		return ReportFormat::Csv;
	return std::nullopt;
}

std::optional<CsvForm> ParseCsvForm(const CString& text)
{
	if (text.CompareNoCase("plain") == 0)
		return CsvForm::Plain;
	if (text.CompareNoCase("excel") == 0)
		return CsvForm::Excel;
	return std::nullopt;
}

CString ReportFormatExtension(ReportFormat format)
{
	switch (format)
	{
	case ReportFormat::Pdf: return "pdf";
	case ReportFormat::Xlsx: return "xlsx";
	case ReportFormat::Csv: return "csv";
	}
	// Reached only by a value outside the enum.
	return "";
}

namespace {
bool IsSummed(ColumnKind kind)
{
	return kind == ColumnKind::Money || kind == ColumnKind::Number;
}
}  // namespace

// The sum vectors are sized from m_Columns, which is declared before them and so is already moved
// in.
CReportTable::CReportTable(const CString& caption, std::vector<ReportColumn> columns)
	: m_Caption(caption), m_Columns(std::move(columns)), m_GroupSums(m_Columns.size()), m_TotalSums(m_Columns.size())
{
}

void CReportTable::AddRow(std::vector<ReportCell> cells, bool bStrong)
{
	if (cells.size() > m_Columns.size())
		throw std::invalid_argument("a report row has more cells than its table has columns");
	// Short rows are padded with empty cells, so every row has one cell per column, which the
	// writers index by column.
	cells.resize(m_Columns.size());
	for (size_t i = 0; i < cells.size(); ++i)
	{
		if (m_Columns[i].kind != ColumnKind::Text && !cells[i].IsEmpty() && !cells[i].IsNumber())
			throw std::invalid_argument(("the column \"" + m_Columns[i].heading + "\" takes numbers only").str());
		if (IsSummed(m_Columns[i].kind))
		{
			// An empty cell adds 0.
			m_GroupSums[i] += cells[i].GetNumber();
			m_TotalSums[i] += cells[i].GetNumber();
		}
	}
	m_Rows.push_back({RowKind::Detail, std::move(cells), bStrong});
	++m_nGroupDetails;
	++m_nDetails;
}

ReportRow CReportTable::SumRow(RowKind kind, const CString& label, int nLabelColumn, const std::vector<double>& sums) const
{
	ReportRow row{kind, std::vector<ReportCell>(m_Columns.size())};
	// A label column out of range or not a text column is ignored. The first text column then
	// takes the label, and a table without any text column gives a row with no label.
	if (nLabelColumn < 0 || nLabelColumn >= static_cast<int>(m_Columns.size()) ||
		m_Columns[static_cast<size_t>(nLabelColumn)].kind != ColumnKind::Text)
		nLabelColumn = -1;
	for (size_t i = 0; i < m_Columns.size(); ++i)
		if (IsSummed(m_Columns[i].kind))
			row.cells[i] = ReportCell(sums[i]);
		else if (nLabelColumn < 0 && m_Columns[i].kind == ColumnKind::Text)
			nLabelColumn = static_cast<int>(i);
	if (nLabelColumn >= 0)
		row.cells[static_cast<size_t>(nLabelColumn)] = ReportCell(label);
	return row;
}

void CReportTable::AddSubtotal(const CString& label, int nLabelColumn)
{
	// Two subtotals in a row give one, since the second has no detail rows to sum.
	if (m_nGroupDetails == 0)
		return;
	m_Rows.push_back(SumRow(RowKind::Subtotal, label, nLabelColumn, m_GroupSums));
	std::fill(m_GroupSums.begin(), m_GroupSums.end(), 0.0);
	m_nGroupDetails = 0;
}

void CReportTable::AddTotal(const CString& label, int nLabelColumn)
{
	m_Rows.push_back(SumRow(RowKind::Total, label, nLabelColumn, m_TotalSums));
	// The table-wide sums are kept, so a later total still covers every detail row.
	std::fill(m_GroupSums.begin(), m_GroupSums.end(), 0.0);
	m_nGroupDetails = 0;
}

CString FormatItalianNumber(double value, int decimals, bool bGrouped)
{
	// The decimal the value was meant to be, rounded half away from zero (1,005 is 1,01), then
	// its digits as they are, whatever the magnitude.
	const double rounded = FormatHelpers::RoundDecimals(value, decimals);
	if (!std::isfinite(rounded))
		return CString();
	const bool negative = rounded < 0;
	// The largest double has 309 digits before the point.
	char buffer[400];
	// Digits come from printf, unsigned, with at most 20 decimals. 1234567.891 with two decimals
	// gives "1234567.89", which is grouped from the right into 1.234.567,89.
	std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 20), std::fabs(rounded));
	const std::string text(buffer);
	const size_t point = text.find('.');
	const std::string digits = text.substr(0, point);
	std::string grouped;
	for (size_t i = 0; i < digits.size(); ++i)
	{
		if (bGrouped && i > 0 && (digits.size() - i) % 3 == 0)
			grouped += '.';
		grouped += digits[i];
	}
	// With 0 decimals printf writes no point, so no comma follows.
	if (point != std::string::npos)
		grouped += ',' + text.substr(point + 1);
	return CString((negative ? "-" : "") + grouped);
}

CString FormatReportCell(const ReportCell& cell, ColumnKind kind)
{
	if (!cell.IsNumber())
		return cell.GetText();
	// A Percentage cell keeps its own decimals in any column, while a Percent column always shows
	// two.
	if (cell.GetFigure() == CellFigure::Percentage)
		return FormatItalianNumber(cell.GetNumber(), cell.GetDecimals()) + " %";
	switch (kind)
	{
	case ColumnKind::Integer: return FormatItalianNumber(cell.GetNumber(), 0, false);
	case ColumnKind::Percent: return FormatItalianNumber(cell.GetNumber()) + " %";
	default: return FormatItalianNumber(cell.GetNumber(), cell.GetDecimals());
	}
}

CString EmptySelectionText(const CReportOutput& out)
{
	CString selection;
	for (const auto& [name, value] : out.inputs)
		if (!value.IsEmpty())
			selection += (selection.IsEmpty() ? "" : ", ") + name + " " + value;
	return "Nessun dato per la selezione" + (selection.IsEmpty() ? CString(".") : ": " + selection);
}
