/*
 * Tests the report pipeline from request to written file. The fixture swaps in a recording report
 * runner, so each request that RunReport hands on can be inspected, and puts the previous runner
 * back afterwards. The number-formatting and table tests only check values in memory. The PDF and
 * XLSX tests write a real file under the temp folder and read it back with pdftotext or unzip
 * through popen, so those tools must be on the PATH. The last test commits CPendingFiles from
 * eight threads at once into one folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvrendoviewer/CRendoDoc.h"
#include "platform/plvrendoviewer/ReportFiles.h"
#include "platform/plvrendoviewer/ReportOutput.h"
#include "platform/plvrendoviewer/ReportWriters.h"

namespace {

// Returns everything the command writes to stdout. If popen fails the result is empty, so a
// missing tool shows up as a failed find rather than a crash; the exit status from pclose is
// ignored.
std::string Shell(const std::string& command)
{
	std::string text;
	if (FILE* p = popen(command.c_str(), "r"))
	{
		char buf[4096];
		// Reads in 4096-byte chunks until fread returns 0, which happens at end of output or on a
		// read error.
		for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
			text.append(buf, n);
		pclose(p);
	}
	return text;
}

// The process id keeps test processes running in parallel from sharing a file. For example, pid
// 4321 and "numeri.xlsx" give "plvreport-4321-numeri.xlsx" in the temp directory.
std::filesystem::path TempFile(const std::string& name)
{
	return std::filesystem::temp_directory_path() / ("plvreport-" + std::to_string(::getpid()) + "-" + name);
}

// DECLARE_DYNAMIC gives this empty document a runtime class, so the recorded request can name it:
// the first test expects contextClass to be "TStampaDoc".
class TStampaDoc : public CBaseDocument
{
	DECLARE_DYNAMIC(TStampaDoc, CBaseDocument)
};

// The report inputs as "name=value" texts, in order.
std::vector<std::string> Inputs(const CRendoInfo& info)
{
	std::vector<std::string> out;
	// Walks the parameters by index in stored order and dereferences each value, so every index
	// below GetParamCount must have a value.
	for (int i = 0; i < info.GetParamCount(); ++i)
		out.push_back(info.GetParamName(i).str() + "=" + info.GetParamValue(i)->FormatData().str());
	return out;
}

class Reports : public ::testing::Test
{
protected:
	// The interaction scope is opened first, so any message the manager shows during a test
	// reaches m_Ui. The manager is installed before the runner is swapped.
	void SetUp() override
	{
		m_pScope = std::make_unique<InteractionScope>(&m_Ui);
		m_Manager.Install();
		// AfxSetReportRunner returns the runner it replaces; that one is kept so TearDown can
		// restore it.
		m_pPrevRunner = AfxSetReportRunner(&m_Runner);
	}
	// The global runner must never be left pointing at m_Runner, because that object dies with the
	// fixture. If the saved runner is m_Runner itself, nullptr is set instead.
	void TearDown() override { AfxSetReportRunner(m_pPrevRunner == &m_Runner ? nullptr : m_pPrevRunner); }

	// Members are destroyed in reverse order, so m_pScope, which holds &m_Ui, goes before m_Ui
	// does.
	ScriptedInteraction m_Ui;
	std::unique_ptr<InteractionScope> m_pScope;
	CPlvCommandManager m_Manager;
	CRecordingReportRunner m_Runner;
	IReportRunner* m_pPrevRunner = nullptr;
};

}  // namespace

TEST_F(Reports, ARequestIsHandedOverWithItsInputsAndContext)
{
	TStampaDoc context;
	auto* pInfo = new CRendoInfo;
	pInfo->AddReport(CPLVNamespace("KvzNet.KvzMod.StampaRiclassificatoPerCodice"));
	pInfo->AddParam("w_ModelloInput", DataStr("M01"));
	pInfo->AddParam("w_EsercInput", DataInt(2024));
	pInfo->AddParam("w_AlMeseInput", DataInt(12));
	pInfo->AddParam("w_DalMeseInput", DataInt(1));
	// Names match without regard to case: "W_MODELLOINPUT" overwrites the value of w_ModelloInput
	// in its first slot and keeps the first spelling. That is why four inputs are expected, the
	// first being "w_ModelloInput=M02".
	pInfo->AddParam("W_MODELLOINPUT", DataStr("M02"));  // again: new value, same place

	CRendoDoc* pReport = AfxGetPlvCmdManager()->RunReport(pInfo, &context, nullptr, nullptr, TRUE);
	ASSERT_NE(pReport, nullptr);
	auto requests = m_Runner.Requests();
	ASSERT_EQ(requests.size(), 1u);
	ASSERT_EQ(requests[0].info->GetReportsToRun().size(), 1u);
	EXPECT_EQ(requests[0].info->GetReportsToRun()[0].GetPathName(), "KvzNet.KvzMod.StampaRiclassificatoPerCodice");
	// Inputs come back in the order they were first added.
	EXPECT_EQ(Inputs(*requests[0].info),
			  (std::vector<std::string>{"w_ModelloInput=M02", "w_EsercInput=2024", "w_AlMeseInput=12", "w_DalMeseInput=1"}));
	EXPECT_EQ(requests[0].pContext, &context);
	EXPECT_EQ(requests[0].contextClass, "TStampaDoc");
	// The lookup by name is case-insensitive too, and the value keeps its integer type.
	EXPECT_EQ(requests[0].info->GetParamValue("w_esercinput")->GetDataType(), DATA_INT_TYPE);
	// An unknown name gives nullptr; it does not throw.
	EXPECT_EQ(requests[0].info->GetParamValue("w_Assente"), nullptr);

	// The report document stays until handed back, and runs again on request.
	EXPECT_TRUE(AfxGetPlvCmdManager()->ExistDocument(pReport));
	// A second run of the same document goes through the runner again, so both the run count and
	// the number of requests reach 2.
	EXPECT_TRUE(pReport->RunReport(TRUE, TRUE));
	EXPECT_EQ(pReport->GetRunCount(), 2);
	EXPECT_EQ(m_Runner.Requests().size(), 2u);
	AfxGetPlvCmdManager()->ReleaseReport(pReport);
	EXPECT_FALSE(AfxGetPlvCmdManager()->ExistDocument(pReport));
}

TEST_F(Reports, AReportOutlivingItsContextRunsWithoutIt)
{
	// The context is on the heap so it can be deleted while the report is still alive.
	auto* pContext = new TStampaDoc;
	auto* pInfo = new CRendoInfo;
	pInfo->SetNamespace(CPLVNamespace("KvzNet.KvzMod.ConfrontoRiclassif"));
	CRendoDoc* pReport = m_Manager.RunReport(pInfo, pContext);
	ASSERT_NE(pReport, nullptr);
	EXPECT_EQ(pReport->GetContext(), pContext);
	delete pContext;
	// Deleting the context clears the report's pointer to it. A later run then passes nullptr
	// instead of a dangling pointer.
	EXPECT_EQ(pReport->GetContext(), nullptr);
	pReport->RunReport();
	auto requests = m_Runner.Requests();
	// Two requests: the first from RunReport itself, the second from the rerun.
	ASSERT_EQ(requests.size(), 2u);
	EXPECT_EQ(requests[1].pContext, nullptr);
	// SetNamespace alone is enough to give the request one report to run, at that path.
	EXPECT_EQ(requests[1].info->GetReportsToRun()[0].GetPathName(), "KvzNet.KvzMod.ConfrontoRiclassif");
	m_Manager.ReleaseReport(pReport);

	// A null info is refused: no document is made, and the user is told through the interaction.
	EXPECT_EQ(m_Manager.RunReport(nullptr, nullptr), nullptr);
	EXPECT_EQ(m_Ui.LastMessage(), "No report was given to run.");
}

TEST_F(Reports, TheDefaultRunnerRefusesAReportWithoutDefinition)
{
	// With the runner reset to nullptr, the request no longer reaches m_Runner (checked below).
	// The report with no definition is refused with a message.
	AfxSetReportRunner(nullptr);
	auto* pInfo = new CRendoInfo;
	pInfo->AddReport(CPLVNamespace("PlvTest.Report.Nessuno"));
	EXPECT_EQ(m_Manager.RunReport(pInfo, nullptr), nullptr);
	EXPECT_EQ(m_Ui.Messages().at(0).text, "The report PlvTest.Report.Nessuno was not written: the report is not defined");
	EXPECT_TRUE(m_Runner.Requests().empty());
}

TEST(ReportNumbers, AreFormattedAsItalianStatementsShowThem)
{
	const std::pair<double, const char*> cases[] = {
		{0, "0,00"},		   {0.005, "0,01"},		 {-0.004, "0,00"},		   {999.999, "1.000,00"},
		{1234567.891, "1.234.567,89"}, {-2500.5, "-2.500,50"}, {1e12, "1.000.000.000.000,00"},
		// The decimal the value was meant to be, rounded half away from zero, not its binary value.
		{1.005, "1,01"},	   {-1.005, "-1,01"},	 {2.675, "2,68"},	 {1234.565, "1.234,57"},
		// Every magnitude as itself, past what a 64-bit integer holds too.
		{9223372036854775808.0, "9.223.372.036.854.775.808,00"},
		{-1e19, "-10.000.000.000.000.000.000,00"},
		{1e22, "10.000.000.000.000.000.000.000,00"},
	};
	// Streaming the value makes a failure name the input that was formatted wrongly.
	for (auto [value, text] : cases)
		EXPECT_EQ(FormatItalianNumber(value), text) << value;
	// The second argument sets the number of decimals: -1234.4 with 0 decimals is "-1.234".
	EXPECT_EQ(FormatItalianNumber(-1234.4, 0), "-1.234");
	EXPECT_EQ(FormatReportCell(ReportCell(12.5), ColumnKind::Percent), "12,50 %");
	EXPECT_EQ(FormatReportCell(ReportCell(7), ColumnKind::Integer), "7");
	// A year, a count: no thousands separator.
	EXPECT_EQ(FormatReportCell(ReportCell(2026), ColumnKind::Integer), "2026");
	EXPECT_EQ(FormatReportCell(ReportCell(-12345), ColumnKind::Integer), "-12345");
	// A quotient keeps its four decimals in any amount column.
	EXPECT_EQ(FormatReportCell(ReportCell(0.098597, 4), ColumnKind::Money), "0,0986");
	EXPECT_EQ(FormatReportCell(ReportCell(0.005, 4), ColumnKind::Balance), "0,0050");
	EXPECT_EQ(FormatReportCell(ReportCell(0.005), ColumnKind::Balance), "0,01");
}

TEST(ReportTables, SubtotalsAndTotalsSumTheSummedColumns)
{
	// Only the Money column is summed. The Integer column stays blank in subtotal and total rows.
	CReportTable t("Prova", {{"Codice"}, {"Mese", ColumnKind::Integer}, {"Importo", ColumnKind::Money}});
	t.AddRow({"A", 1, 10.5});
	t.AddRow({"B", 2, -0.5});
	t.AddSubtotal("Totale A");
	// A subtotal with no detail rows since the previous one adds no row. That is why there are six
	// rows: A, B, Totale A, C, Totale C, Totale.
	t.AddSubtotal("vuoto");  // no detail since: nothing
	t.AddRow({"C", 3, 100.0});
	t.AddSubtotal("Totale C");
	t.AddTotal("Totale");
	const auto& rows = t.GetRows();
	ASSERT_EQ(rows.size(), 6u);
	EXPECT_EQ(rows[2].kind, RowKind::Subtotal);
	EXPECT_EQ(rows[2].cells[0].GetText(), "Totale A");
	EXPECT_TRUE(rows[2].cells[1].IsEmpty());  // a month is not summed
	EXPECT_DOUBLE_EQ(rows[2].cells[2].GetNumber(), 10.0);
	EXPECT_DOUBLE_EQ(rows[4].cells[2].GetNumber(), 100.0);
	EXPECT_EQ(rows[5].kind, RowKind::Total);
	// The total sums detail rows only: 10.5 - 0.5 + 100 = 110, not 220, which would count the
	// subtotals twice.
	EXPECT_DOUBLE_EQ(rows[5].cells[2].GetNumber(), 110.0);
	// A text in the Integer column is rejected, and so is a fourth cell in a table of three
	// columns.
	EXPECT_THROW(t.AddRow({"D", "tre"}), std::invalid_argument);
	EXPECT_THROW(t.AddRow({"D", 1, 2.0, 3.0}), std::invalid_argument);
}

TEST(ReportPdf, ALongTableGoesOverPagesWithItsHeadingsRepeated)
{
	// The test stops here if pdftotext is missing, rather than failing every check below.
	ASSERT_FALSE(std::system("command -v pdftotext >/dev/null 2>&1") != 0)
		<< "pdftotext (poppler-utils) is needed: tools/install-deps installs it";
	CReportOutput out;
	out.title = "Movimenti";
	CReportTable& t = out.AddTable("Righe", {{"Riga"}, {"Importo", ColumnKind::Money}});
	for (int i = 1; i <= 150; ++i)
		t.AddRow({CString::Formatted("Riga %d", i), i * 1.5});
	t.AddTotal("Totale");
	// This name has no suffix, unlike the ones TempFile builds, but it still includes the pid.
	const auto file = std::filesystem::temp_directory_path() / ("plvreport-" + std::to_string(::getpid()) + ".pdf");
	WriteReportPdf(out, file);
	std::string text;
	// -layout keeps each row's cells on one text line, and "-" sends the text to stdout. The path
	// is single-quoted for the shell.
	if (FILE* p = popen(("pdftotext -layout '" + file.string() + "' -").c_str(), "r"))
	{
		char buf[4096];
		for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
			text.append(buf, n);
		pclose(p);
	}
	std::filesystem::remove(file);
	EXPECT_NE(text.find("Pagina 1 di 3"), std::string::npos) << text;
	EXPECT_NE(text.find("Pagina 3 di 3"), std::string::npos);
	// A table continued on a new page repeats its caption followed by "(segue)".
	EXPECT_NE(text.find("Righe (segue)"), std::string::npos);
	EXPECT_NE(text.find("Riga 150"), std::string::npos);
	// 1 + ... + 150 = 11325, and 11325 x 1.5 = 16987.5.
	EXPECT_NE(text.find("16.987,50"), std::string::npos);  // the total of 1,5 x (1 + ... + 150)
}

// Tables of a page each: the second starts on a page of its own rather than being broken.
TEST(ReportPdf, ATableThatFitsAPageIsNotBrokenAcrossTwo)
{
	ASSERT_FALSE(std::system("command -v pdftotext >/dev/null 2>&1") != 0)
		<< "pdftotext (poppler-utils) is needed: tools/install-deps installs it";
	CReportOutput out;
	out.title = "Quadrimestri";
	for (int q = 1; q <= 2; ++q)
	{
		CReportTable& t = out.AddTable(CString::Formatted("Quadrimestre %d", q), {{"Riga"}, {"Importo", ColumnKind::Money}});
		for (int i = 1; i <= 30; ++i)
			t.AddRow({CString::Formatted("Q%d riga %d", q, i), i * 1.0});
	}
	const auto file = std::filesystem::temp_directory_path() / ("plvreport-" + std::to_string(::getpid()) + "-q.pdf");
	WriteReportPdf(out, file);
	std::string text;
	if (FILE* p = popen(("pdftotext -layout '" + file.string() + "' -").c_str(), "r"))
	{
		char buf[4096];
		for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
			text.append(buf, n);
		pclose(p);
	}
	std::filesystem::remove(file);
	// No "segue" anywhere means neither table was split.
	EXPECT_EQ(text.find("segue"), std::string::npos) << text;
	const size_t page2 = text.find("Pagina 2 di 2");
	ASSERT_NE(page2, std::string::npos) << text;
	EXPECT_GT(text.find("Quadrimestre 2"), page2);
	// The first table ends before the page 2 footer, and the second starts after it.
	EXPECT_LT(text.find("Q1 riga 30"), page2);
}

TEST(ReportXlsx, AmountsToTheCentPercentagesAndQuotientsAsFractionsSheetsNamedWithinTheLimit)
{
	ASSERT_FALSE(std::system("command -v unzip >/dev/null 2>&1") != 0)
		<< "unzip is needed: tools/install-deps installs it";
	CReportOutput out;
	out.title = "Confronto";
	out.subtitle = "CE - Conto economico";
	out.inputs = {{"Modello", "CE"}, {"Esercizio", "2026"}};
	// The caption is longer than 31 characters, so the sheet name is cut to its first 31.
	CReportTable& t = out.AddTable("Confronto per codice tra il primo e il secondo termine",
								   {{"Codice"},
									{"Descrizione", ColumnKind::Text, 3},
									{"Valore", ColumnKind::Balance},
									{"Diff. %", ColumnKind::Percent},
									{"Anno", ColumnKind::Integer}});
	// Written as 560392.39: the cell is rounded to the cent, so the binary digits of the input
	// never reach the sheet (checked below).
	t.AddRow({"RIC", "Ricavi delle vendite e delle prestazioni di servizi", 560392.3899999999, 10.0, 2026});
	t.AddRow({"ARR", "Arrotondamenti", 0.1 + 0.2, -12.5, 2026});
	t.AddRow({"MOL", "Margine operativo lordo", -1234.5, 0.0, 2026}, true);
	// A ratio is stored rounded to four decimals. The regex also accepts that value written with
	// float noise.
	t.AddRow({"MOLP", "MOL su ricavi", ReportCell::Ratio(0.098597), 0.0, 2026});
	t.AddRow({"CPA", "Costo per addetto", ReportCell::Ratio(3985.150912), 0.0, 2026});
	// Percentage(5.7589) is stored as 5.76, not 0.0576. Its format appends " %" as literal text,
	// so it is never scaled by 100.
	t.AddRow({"ROP", "EBIT su produzione (%)", ReportCell::Percentage(5.7589), 0.0, 2026});
	t.AddRow({"MEZZO", "Mezzo centesimo", 1.005, 0.0, 2026});
	// Two captions alike in their first 31 characters, and a name the definition gives.
	out.AddTable("Confronto per codice tra il primo e il secondo termine, seconda parte", {{"Codice"}});
	// SetSheetName overrides the caption as the sheet name.
	out.AddTable("Tabella", {{"Codice"}}).SetSheetName("Mesi Gen-Dic e totale");
	const auto file = TempFile("numeri.xlsx");
	WriteReportXlsx(out, file);
	const std::string workbook = Shell("unzip -p '" + file.string() + "' xl/workbook.xml");
	const std::string sheet = Shell("unzip -p '" + file.string() + "' xl/worksheets/sheet1.xml");
	const std::string empty = Shell("unzip -p '" + file.string() + "' xl/worksheets/sheet2.xml");
	const std::string styles = Shell("unzip -p '" + file.string() + "' xl/styles.xml");
	const std::string strings = Shell("unzip -p '" + file.string() + "' xl/sharedStrings.xml");
	std::filesystem::remove(file);

	std::vector<std::string> names;
	const std::regex name("<sheet name=\"([^\"]*)\"");
	for (std::sregex_iterator it(workbook.begin(), workbook.end(), name), end; it != end; ++it)
		names.push_back((*it)[1].str());
	// The second 31-character prefix collides with the first, so its end is replaced by " 2": 29
	// characters plus " 2" makes 31.
	EXPECT_EQ(names, (std::vector<std::string>{"Confronto per codice tra il pri", "Confronto per codice tra il p 2",
											   "Mesi Gen-Dic e totale"}));
	// Amounts to the cent, a percentage as its fraction, a year as it is.
	for (const char* v : {"<v>560392.39</v>", "<v>0.3</v>", "<v>-1234.5</v>", "<v>0.1</v>", "<v>-0.125</v>", "<v>2026</v>",
						  "<v>1.01</v>"})
		EXPECT_NE(sheet.find(v), std::string::npos) << v << "\n" << sheet;
	EXPECT_EQ(sheet.find("560392.38999"), std::string::npos);
	EXPECT_NE(styles.find("formatCode=\"0.00%;-0.00%\""), std::string::npos) << styles;
	EXPECT_NE(styles.find("formatCode=\"#,##0.00;-#,##0.00;0.00\""), std::string::npos) << styles;
	// A quotient to four decimals and a percentage to two, each held as it prints and formatted as
	// what it is: never scaled by a percent format (3.985,1509 a head is no 398515,09 %).
	EXPECT_TRUE(std::regex_search(sheet, std::regex("<v>0.0986(0000+[0-9])?</v>|<v>0.09859999+[0-9]*</v>"))) << sheet;
	EXPECT_TRUE(std::regex_search(sheet, std::regex("<v>3985.1509(0000+[0-9])?</v>|<v>3985.15089999+[0-9]*</v>"))) << sheet;
	EXPECT_TRUE(std::regex_search(sheet, std::regex("<v>5.76(0000+[0-9])?</v>|<v>5.75999+[0-9]*</v>"))) << sheet;
	EXPECT_NE(styles.find("formatCode=\"#,##0.0000;-#,##0.0000;0.0000\""), std::string::npos) << styles;
	EXPECT_NE(styles.find("formatCode=\"#,##0.00&quot; %&quot;"), std::string::npos) << styles;
	// The headings frozen, the page landscape and as wide as the sheet, a column as wide as its text.
	EXPECT_TRUE(std::regex_search(sheet, std::regex("<pane ySplit=\"[0-9]+\" topLeftCell=\"A[0-9]+\" activePane=\"bottomLeft\" state=\"frozen\"")))
		<< sheet;
	EXPECT_NE(sheet.find("orientation=\"landscape\""), std::string::npos);
	EXPECT_NE(sheet.find("<pageSetUpPr fitToPage=\"1\"/>"), std::string::npos);
	std::smatch width;
	ASSERT_TRUE(std::regex_search(sheet, width, std::regex("<col min=\"2\" max=\"2\" width=\"([0-9.]+)\"")));
	// Column B is widened to fit its long description, to at least 50.
	EXPECT_GE(std::stod(width[1].str()), 50.0);
	// A table without rows says what was asked for.
	EXPECT_NE(strings.find("Nessun dato per la selezione: Modello CE, Esercizio 2026"), std::string::npos) << strings;
	// Even the table with no rows writes a cell in column A, holding the no-data message built
	// from the inputs.
	EXPECT_NE(empty.find("<c r=\"A"), std::string::npos);
}

TEST(ReportXlsx, LabelsWholeHeadingsOverTheirFiguresAndAWideTableOverPagesItCanBeReadOn)
{
	ASSERT_FALSE(std::system("command -v unzip >/dev/null 2>&1") != 0)
		<< "unzip is needed: tools/install-deps installs it";
	CReportOutput out;
	out.title = "Confronto riclassificati";
	out.inputs = {{"Primo termine", "CE 2026"}, {"Secondo termine", "CE 2025"}};
	std::vector<ReportColumn> narrow = {{"Codice"},
										{"Descrizione", ColumnKind::Text, 3},
										{"Differenza tra il secondo e il primo termine", ColumnKind::Balance},
										{"Rapporto", ColumnKind::Balance}};
	CReportTable& t = out.AddTable("Confronto", narrow);
	t.AddRow({"VA", "Valore aggiunto", 12.5, ReportCell::Ratio(0.0986)});
	std::vector<ReportColumn> wide = {{"Codice"}, {"Descrizione", ColumnKind::Text, 3}};
	for (int m = 1; m <= 13; ++m)
		wide.push_back({"Mese " + std::to_string(m), ColumnKind::Money});
	CReportTable& w = out.AddTable("Mesi", wide);
	std::vector<ReportCell> row = {"VA", "Valore aggiunto della produzione al netto dei costi esterni"};
	for (int m = 1; m <= 13; ++m)
		row.emplace_back(123456789.12);
	w.AddRow(row);
	const auto file = TempFile("a-vista.xlsx");
	WriteReportXlsx(out, file);
	auto part = [&](const std::string& name) { return Shell("unzip -p '" + file.string() + "' " + name); };
	const std::string sheet = part("xl/worksheets/sheet1.xml"), wideSheet = part("xl/worksheets/sheet2.xml");
	const std::string styles = part("xl/styles.xml"), workbook = part("xl/workbook.xml");
	std::filesystem::remove(file);

	// The labels above the table are whole in the first column.
	std::smatch m;
	// Column A is wide enough for the input labels placed above the table.
	ASSERT_TRUE(std::regex_search(sheet, m, std::regex("<col min=\"1\" max=\"1\" width=\"([0-9.]+)\"")));
	EXPECT_GE(std::stod(m[1].str()), 16.0);
	// A heading stands where its column's figures stand, and its row is as tall as its lines.
	std::vector<std::string> xfs;
	// A cell's s attribute indexes the xf list inside cellXfs, so only that section is collected.
	const std::string cellXfs = styles.substr(styles.find("<cellXfs"));
	const std::regex xf("<xf [^>]*?(/>|>.*?</xf>)");
	for (std::sregex_iterator it(cellXfs.begin(), cellXfs.end(), xf), end; it != end; ++it)
		xfs.push_back(it->str());
	// Returns the xf of a cell. An unstyled cell takes index 0, and an index out of range gives an
	// empty string.
	auto style = [&](const std::string& xml, const std::string& cell) {
		std::smatch s;
		const bool styled = std::regex_search(xml, s, std::regex("<c r=\"" + cell + "\" s=\"([0-9]+)\""));
		const size_t i = styled ? std::stoul(s[1].str()) : 0;
		return i < xfs.size() ? xfs[i] : std::string();
	};
	// With two inputs, the heading sits on row 7 and the first data row on row 8.
	const std::string heading = std::to_string(out.inputs.size() + 5);
	const std::string under = std::to_string(out.inputs.size() + 6);
	for (const auto& [cell, right] : std::vector<std::pair<std::string, bool>>{
			 {"A" + heading, false}, {"B" + heading, false}, {"C" + heading, true}, {"D" + heading, true}})
		EXPECT_EQ(style(sheet, cell).find("horizontal=\"right\"") != std::string::npos, right) << cell << "\n" << sheet;
	std::smatch tall;
	ASSERT_TRUE(std::regex_search(sheet, tall, std::regex("<row r=\"" + heading + "\"[^>]* ht=\"([0-9.]+)\" customHeight=\"1\"")))
		<< sheet;
	// The long heading wraps, so its row gets a custom height of at least 45.
	EXPECT_GE(std::stod(tall[1].str()), 45.0);
	// A quotient shows its four decimals, as the page does.
	std::smatch id, code;
	// The style of the ratio cell in column D leads to its number format id, and the id to its
	// format code.
	const std::string quotient = style(sheet, "D" + under);
	ASSERT_TRUE(std::regex_search(quotient, id, std::regex("numFmtId=\"([0-9]+)\""))) << quotient;
	ASSERT_TRUE(std::regex_search(styles, code, std::regex("<numFmt numFmtId=\"" + id[1].str() + "\" formatCode=\"([^\"]*)\"")))
		<< styles;
	EXPECT_EQ(code[1].str(), "#,##0.0000;-#,##0.0000;0.0000");
	// Fifteen columns of large amounts go over pages side by side, code and description on each.
	EXPECT_EQ(sheet.find("fitToWidth"), std::string::npos) << sheet;
	// Fifteen columns (2 + 13) of large amounts fit 2 or 3 pages wide. The narrow sheet gets no
	// fitToWidth at all.
	EXPECT_TRUE(std::regex_search(wideSheet, std::regex("<pageSetup [^>]*fitToWidth=\"[23]\""))) << wideSheet;
	// The print titles repeat columns A and B on each page of the Mesi sheet.
	EXPECT_NE(workbook.find("Mesi!$A:$B"), std::string::npos) << workbook;
}

TEST(ReportPdf, ADescriptionWrapsRatherThanBeingCutAndAnEmptyTableSaysWhatWasAsked)
{
	ASSERT_FALSE(std::system("command -v pdftotext >/dev/null 2>&1") != 0)
		<< "pdftotext (poppler-utils) is needed: tools/install-deps installs it";
	CReportOutput out;
	out.title = "Esplosione formula";
	out.subtitle = "VA - Valore aggiunto";
	out.inputs = {{"Modello", "CE"}, {"Esercizio", "2026"}};
	// Fractional weights share the page width between the columns.
	CReportTable& t = out.AddTable("Elementi", {{"Operatore", ColumnKind::Text, 0.3},
												{"Descrizione", ColumnKind::Text, 0.6},
												{"Valore", ColumnKind::Money, 1},
												{"Progressivo", ColumnKind::Money, 1}});
	t.AddRow({"+", "Costi per materie prime sussidiarie di consumo e merci", -1234567.891, 98765432.1});
	out.AddTable("Conti", {{"Conto"}, {"Importo", ColumnKind::Money}});
	const auto file = TempFile("a-capo.pdf");
	WriteReportPdf(out, file);
	const std::string text = Shell("pdftotext '" + file.string() + "' -");
	std::filesystem::remove(file);
	for (const char* word : {"Costi", "materie", "sussidiarie", "consumo", "merci", "Operatore", "Progressivo", "-1.234.567,89",
							 "98.765.432,10", "VA - Valore aggiunto"})
		EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
	// The long description wraps and is never cut short with an ellipsis.
	EXPECT_EQ(text.find("\u2026"), std::string::npos) << text;  // no ellipsis anywhere
	// The empty table "Conti" prints the no-data message built from the inputs.
	EXPECT_NE(text.find("Nessun dato per la selezione: Modello CE, Esercizio 2026"), std::string::npos) << text;
}

namespace {

void Write(const std::filesystem::path& file, const std::string& text)
{
	// The temporary stream closes at the end of the statement, so the text is on disk before the
	// next line reads or commits it.
	std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string Read(const std::filesystem::path& file)
{
	std::ifstream in(file, std::ios::binary);
	// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
	return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Reports printed at once into one folder, in the same second (by other kvz processes, or threads
// of one): each is written whole under a name of its own, none replaced, no temporary file left;
// a report not finished leaves nothing.
TEST(ReportFiles, ReportsWrittenAtOnceIntoOneFolderEachKeepTheirOwnFile)
{
	namespace fs = std::filesystem;
	const fs::path folder = TempFile("files");
	// The folder is cleared first, so leftovers from an earlier run with the same pid do not
	// change the file count below.
	fs::remove_all(folder);
	fs::create_directories(folder);
	{
		// Another program takes the name while this report is being written: it is kept.
		CPendingFiles files;
		// Add returns a temporary path to write to; the final name is chosen only at Commit.
		const fs::path tmp = files.Add(folder, "Bilancio", "pdf");
		Write(tmp, "nostro");
		Write(folder / "Bilancio.pdf", "loro");
		const auto done = files.Commit();
		ASSERT_EQ(done.size(), 1u);
		// Commit does not overwrite the file another writer took; it picks the next free name,
		// Bilancio-2.pdf.
		EXPECT_EQ(done[0], folder / "Bilancio-2.pdf");
		EXPECT_EQ(Read(folder / "Bilancio.pdf"), "loro");
		EXPECT_EQ(Read(done[0]), "nostro");
	}
	{
		CPendingFiles files;
		// This set is destroyed without Commit, and the count below expects it to leave no file
		// behind.
		Write(files.Add(folder, "Bilancio", "pdf"), "interrotto");
	}
	std::vector<std::thread> printers;
	// The vector is sized before any thread starts, and each thread writes only its own slot, so
	// no lock is needed.
	std::vector<std::vector<fs::path>> written(8);
	for (size_t i = 0; i < written.size(); ++i)
		printers.emplace_back([&, i] {
			CPendingFiles files;
			for (int part = 0; part < 20; ++part)
				Write(files.Add(folder, "Bilancio", "pdf"), std::to_string(i) + std::string(20000, 'x'));
			written[i] = files.Commit();
		});
	for (std::thread& t : printers)
		t.join();
	std::set<fs::path> names;
	for (size_t i = 0; i < written.size(); ++i)
		for (const fs::path& file : written[i])
		{
			names.insert(file);
			EXPECT_EQ(Read(file), std::to_string(i) + std::string(20000, 'x')) << file;
		}
	// 8 x 20 = 160 distinct names: no two commits chose the same file.
	EXPECT_EQ(names.size(), 8u * 20u);
	size_t left = 0;
	for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
		++left;
	EXPECT_EQ(left, 8u * 20u + 2u);  // and the two files above
	fs::remove_all(folder);
}
