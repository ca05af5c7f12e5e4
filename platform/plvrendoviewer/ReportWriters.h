#pragma once
// Writers of a laid-out report: PDF (cairo and pango, any UTF-8 text), XLSX (numbers stay
// numbers) and CSV (UTF-8, in either form below). Each writes the file it is given and throws
// std::runtime_error when it cannot. The PDF and XLSX writers are loaded from
// libplv_reportwriters.so, beside this library, at their first use.
#include <filesystem>

#include "platform/plvrendoviewer/ReportOutput.h"

void WriteReportPdf(const CReportOutput& out, const std::filesystem::path& file);
void WriteReportXlsx(const CReportOutput& out, const std::filesystem::path& file);
// One table a file: the caller names one file per table.
void WriteReportCsv(const CReportTable& table, const std::filesystem::path& file, CsvForm form = CsvForm::Excel);
// The report as one table: its whole table when it has one, else every table, a first column
// "Parte" naming the table a row comes from (its sheet name, else its caption) and the header each
// heading of the tables once, in the order they first come (a row leaves the columns its table
// lacks empty).
void WriteReportCsvOne(const CReportOutput& out, const std::filesystem::path& file, CsvForm form);
