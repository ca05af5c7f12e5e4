// Reports rendered from a small documents library's exports, as the host renders them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/AddOnLibraries.h"
#include "platform/plvgenlib/CBaseApp.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvges/DocumentFactory.h"
#include "platform/plvges/FormDriver.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvnamesolver/FunctionWrapper.h"
#include "platform/plvoledb/SqlConnection.h"
#include "platform/plvrendoviewer/CRendoDoc.h"
#include "platform/plvrendoviewer/ReportDefinition.h"
#include "platform/plvoledb/driver/tests/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Two documents of the test library: the balance sheet, whose procedure prints, and another one
// that the Bilancio report refuses as its context.
const char* const kBilancio = "PlvTest.TestRep.TestReportData.DBilancio";
const char* const kAltro = "PlvTest.TestRep.TestReportData.DAltro";

// What a command prints on stdout.
std::string Output(const std::string& command)
{
	// A command that cannot be started gives an empty text, so a later find fails and prints what
	// was (not) read; the command's exit status is not looked at.
	std::string out;
	if (FILE* p = popen(command.c_str(), "r"))
	{
		char buf[4096];
		size_t n;
		// The output is read in 4096-byte pieces until fread gives 0, so any length is kept whole.
		while ((n = fread(buf, 1, sizeof buf, p)) > 0)
			out.append(buf, n);
		pclose(p);
	}
	return out;
}

bool HasTool(const char* tool)
{
	// The shell's "command -v" succeeds only for a tool on the PATH; its output is thrown away,
	// and only the exit status 0 counts.
	return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(const fs::path& p)
{
	// Binary mode keeps the CRLF line ends and the leading BOM exactly as written; a missing file
	// reads as an empty text.
	std::ifstream is(p, std::ios::binary);
	std::stringstream ss;
	ss << is.rdbuf();
	return ss.str();
}

// A CSV of ";" fields, quoted with '"', lines ending in CRLF.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text)
{
	// Parsing starts with one row of one empty field. A ";" outside quotes opens a field, and a
	// CRLF outside quotes opens a row. A lone CR or LF stays in the field. For example,
	// a;"b;""c"""CRLF gives the row {a, b;"c"} and then an empty row, which is dropped at the end.
	std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
	bool quoted = false;
	for (size_t i = 0; i < text.size(); ++i)
	{
		const char c = text[i];
		std::string& field = rows.back().back();
		if (quoted)
		{
			// Inside quotes, a doubled quote stands for one quote, and the second one is skipped.
			if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
				field += text[++i];
			else if (c == '"')
				quoted = false;
			else
				field += c;
		}
		else if (c == '"')
			quoted = true;
		else if (c == ';')
			rows.back().emplace_back();
		else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
		{
			// This skips the LF of the CRLF.
			++i;
			rows.emplace_back(1);
		}
		else
			field += c;
	}
	// A text ending in CRLF leaves a last row of one empty field, which is not a row of the file;
	// an empty text gives no rows.
	if (rows.back().size() == 1 && rows.back()[0].empty())
		rows.pop_back();
	return rows;
}

// Each test gets its own temporary folder holding the database and an "out" folder for the
// reports. The renderer is process-wide, so every setting made on it here or in a test is reset in
// TearDown.
class ReportEngine : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_Folder = plv::db::testing::MakeTempFolder("plvreports");
		fs::create_directories(m_Folder / "out");
		m_pConn = SqlConnection::Open((m_Folder / "azienda.db").string(), SqlConnection::CREATE_IF_MISSING);
		// The connection becomes the default before the library's exports are registered with it.
		AfxSetDefaultSqlConnection(m_pConn.get());
		AfxGetApplicationContext()->SetEchoAssertions(FALSE);
		// Messages shown during a test go to m_Ui, where the tests read them back.
		m_pScope = std::make_unique<InteractionScope>(&m_Ui);
		m_Manager.SetDocumentOpener(&OpenDocumentFromClasses);
		m_Manager.Install();
		// An ASSERT failing in SetUp skips the test body.
		ASSERT_TRUE(m_Libs.Load({"PlvTestReportData", PLVTEST_REPORTDATA, "Library.PlvTest.TestRep.TestReportData"}));
		ASSERT_TRUE(m_Libs.RegisterAll(m_pConn.get()));
		AfxSetReportRunner(nullptr);
		Renderer().SetFolder(m_Folder / "out");
		// Each written file is recorded in order, so tests can count reports and open the last
		// one.
		Renderer().SetListener([this](const fs::path& p) { m_Written.push_back(p); });
	}
	void TearDown() override
	{
		Renderer().SetListener(nullptr);
		Renderer().SetFolder({});
		// Clearing the format keeps a format chosen by one test from reaching the next.
		Renderer().SetFormat(std::nullopt);
		m_Libs.Unload();
		m_pScope.reset();
		AfxGetBaseApp()->RemoveAllTemplates();
		AfxGetApplicationContext()->SetEchoAssertions(TRUE);
		AfxSetDefaultSqlConnection(nullptr);
		m_pConn.reset();
		// The folder, with the database file in it, is removed only after the connection is
		// closed.
		fs::remove_all(m_Folder);
	}

	static CReportRenderer& Renderer() { return *AfxGetReportRenderer(); }

	CRendoInfo* Request(const char* report)
	{
		// Each request carries the year 2024 as w_EsercInput, the year the PDF test expects to
		// find printed.
		auto* pInfo = new CRendoInfo;
		pInfo->AddReport(CPLVNamespace(report));
		pInfo->AddParam("w_EsercInput", DataInt(2024));
		return pInfo;
	}

	std::vector<fs::path> FilesLeft() const
	{
		// Everything in the folder is listed, including files never reported to the listener, so a
		// partly written file would show up here.
		std::vector<fs::path> files;
		for (auto& e : fs::directory_iterator(m_Folder / "out"))
			files.push_back(e.path());
		return files;
	}

	// Declared first, it is built before and destroyed after every other member.
	CUiThread m_UiThread;
	fs::path m_Folder;
	std::unique_ptr<SqlConnection> m_pConn;
	ScriptedInteraction m_Ui;
	std::unique_ptr<InteractionScope> m_pScope;
	CPlvCommandManager m_Manager;
	CAddOnLibraries m_Libs;
	std::vector<fs::path> m_Written;
};

}  // namespace

TEST_F(ReportEngine, ATestReportRendersToPdfXlsxAndCsv)
{
	for (ReportFormat format : {ReportFormat::Pdf, ReportFormat::Xlsx, ReportFormat::Csv})
	{
		SCOPED_TRACE(ReportFormatExtension(format).str());
		// Clearing the list makes each format's count start from zero.
		m_Written.clear();
		Renderer().SetFormat(format);
		// The document prints from its procedure, as the print documents do.
		FormDriver form(m_Manager.RunDocument(kBilancio));
		ASSERT_TRUE(form.RunBatch()) << m_Ui.LastMessage().str();
		ASSERT_EQ(m_Written.size(), 1u) << m_Ui.LastMessage().str();
		const fs::path file = m_Written[0];
		EXPECT_EQ(file.parent_path(), m_Folder / "out");
		EXPECT_EQ(file.extension(), "." + ReportFormatExtension(format).str());
		// rfind at position 0 checks for a prefix: the name starts with "Bilancio_".
		EXPECT_EQ(file.filename().string().rfind("Bilancio_", 0), 0u);
		form.Close();

		if (format == ReportFormat::Pdf)
		{
			// A missing tool fails the test rather than skipping it.
			ASSERT_TRUE(HasTool("pdftotext"))
				<< "pdftotext (poppler-utils) is needed: tools/install-deps installs it";
			// With -layout the columns stay on their lines, and "-" sends the text to stdout.
			const std::string text = Output("pdftotext -layout '" + file.string() + "' -");
			for (const char* expected :
				 {"Situazione patrimoniale di prova", "Esercizio:", "2024", "Bilancio più recente", "Saldi al 31/12",
				  "Codice", "Descrizione", "Importo", "Crediti verso clienti è più", "Disponibilità liquide",
				  "Fondo perdità", "1.234.567,89", "-2.500,50", "12,50 %", "Totale Attività", "1.234.568,39",
				  "Totale Passività", "-3.500,50", "Totale generale", "1.231.067,89", "Pagina 1 di 1"})
				EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
		}
		else if (format == ReportFormat::Xlsx)
		{
			ASSERT_TRUE(HasTool("unzip"))
				<< "unzip is needed: tools/install-deps installs it";
			// The first table's sheet holds the numbers, while text cells sit in the shared
			// strings.
			const std::string sheet = Output("unzip -p '" + file.string() + "' xl/worksheets/sheet1.xml");
			const std::string strings = Output("unzip -p '" + file.string() + "' xl/sharedStrings.xml");
			// A number cell has no type attribute: numbers stay numbers, amounts to the cent, a
			// percentage as its fraction.
			for (const char* value : {"1234567.89", "-2500.5", "0.125", "1231067.89"})
				EXPECT_TRUE(std::regex_search(sheet, std::regex(std::string("<c r=\"[A-Z]+[0-9]+\"( s=\"[0-9]+\")?><v>") +
																value + "</v></c>")))
					<< value << "\n" << sheet;
			EXPECT_NE(strings.find("Crediti verso clienti è più"), std::string::npos);
			EXPECT_NE(strings.find("Totale generale"), std::string::npos);
		}
		else
		{
			const std::string text = ReadFile(file);
			// The file must start with the UTF-8 BOM, which is cut off before parsing.
			ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
			const auto rows = ParseCsv(text.substr(3));
			ASSERT_EQ(rows.size(), 8u);  // headings, 4 rows, 2 subtotals, the total
			EXPECT_EQ(rows[0], (std::vector<std::string>{"Codice", "Descrizione", "Mese", "Quota", "Importo"}));
			// Decimals use a comma and no thousands separator: 1234567.89 is written as
			// 1234567,89.
			EXPECT_EQ(rows[1], (std::vector<std::string>{"A01", "Crediti verso clienti è più", "1", "12,50", "1234567,89"}));
			// A field with a ";" and quotes comes back whole, so it must have been quoted with its
			// quotes doubled.
			EXPECT_EQ(rows[4], (std::vector<std::string>{"P01", "Debiti verso fornitori; società \"collegate\"", "3",
														 "33,33", "-2500,50"}));
			// The total row leaves its middle cells empty rather than leaving them out.
			EXPECT_EQ(rows[7], (std::vector<std::string>{"Totale generale", "", "", "", "1231067,89"}));
		}
	}
}

// The name that heads the pages is asked when a report is written, each time: none is asked of a
// process that writes no report. Without a source, the login's company name.
TEST_F(ReportEngine, TheCompanyNameIsAskedForEachReport)
{
	ASSERT_TRUE(HasTool("unzip")) << "unzip is needed: tools/install-deps installs it";
	Renderer().SetFormat(ReportFormat::Xlsx);
	int asked = 0;
	// Each call counts itself and names the company after the count, so each report shows which
	// call headed it.
	Renderer().SetCompanyName([&] {
		++asked;
		return CString::Formatted("Ditta %d", asked);
	});
	// The login's name is saved so it can be restored at the end.
	const CString login = AfxGetLoginInfos()->m_strCompanyName;
	AfxGetLoginInfos()->m_strCompanyName = "Ditta del login";
	// This returns the shared strings of the last file written, or an empty text when none was
	// written.
	auto heading = [&] {
		FormDriver form(m_Manager.RunDocument(kBilancio));
		EXPECT_TRUE(form.RunBatch()) << m_Ui.LastMessage().str();
		form.Close();
		return m_Written.empty() ? std::string() : Output("unzip -p '" + m_Written.back().string() + "' xl/sharedStrings.xml");
	};
	// Before any report is written, no name has been asked for.
	EXPECT_EQ(asked, 0);
	EXPECT_NE(heading().find("Ditta 1"), std::string::npos);
	EXPECT_NE(heading().find("Ditta 2"), std::string::npos);
	EXPECT_EQ(asked, 2);
	// With no source set, the heading falls back to the login's company name.
	Renderer().SetCompanyName(nullptr);
	EXPECT_NE(heading().find("Ditta del login"), std::string::npos);
	AfxGetLoginInfos()->m_strCompanyName = login;
}

TEST_F(ReportEngine, AFailingDataFunctionLeavesNoFileAndSaysWhy)
{
	struct Case
	{
		const char* report;
		const char* context;
		const char* reason;
	};
	// The first case is a report whose data function fails. The second is the right report run
	// against a document it does not accept.
	const Case cases[] = {
		{"PlvTest.Report.BilancioRotto", kBilancio, "Lettura dei saldi interrotta"},
		{"PlvTest.Report.Bilancio", kAltro, "Invalid context object: TDocBilancio"},
	};
	// Every format must fail the same way, since the failure comes before anything is written.
	for (ReportFormat format : {ReportFormat::Pdf, ReportFormat::Xlsx, ReportFormat::Csv})
		for (const Case& c : cases)
		{
			SCOPED_TRACE(std::string(c.report) + " " + ReportFormatExtension(format).str());
			Renderer().SetFormat(format);
			// Clearing the messages makes at(0) the first message of this case.
			m_Ui.Clear();
			CBaseDocument* pContext = m_Manager.RunDocument(c.context);
			ASSERT_NE(pContext, nullptr);
			// A report that fails comes back as null.
			EXPECT_EQ(m_Manager.RunReport(Request(c.report), pContext), nullptr);
			EXPECT_EQ(m_Ui.Messages().at(0).text,
					  CString::Formatted("The report %s was not written: %s", c.report, c.reason));
			EXPECT_TRUE(FilesLeft().empty());
			// No file is left in the folder, and none was reported as written.
			EXPECT_TRUE(m_Written.empty());
			pContext->CloseDocument(FALSE);
		}
}

TEST_F(ReportEngine, AReportNotWaitedForRunsOnAWorkerUntilItIsHandedBack)
{
	Renderer().SetFormat(ReportFormat::Csv);
	CBaseDocument* pContext = m_Manager.RunDocument(kBilancio);
	// The final FALSE asks not to wait, so the document comes back before its file exists.
	CRendoDoc* pReport = m_Manager.RunReport(Request("PlvTest.Report.Bilancio"), pContext, nullptr, nullptr, FALSE);
	ASSERT_NE(pReport, nullptr);
	// Its calls come to this thread's window: handing it back waits, running them.
	m_Manager.ReleaseReport(pReport);
	// Once released, the report document no longer exists, and its file has been written.
	EXPECT_FALSE(m_Manager.ExistDocument(pReport));
	ASSERT_EQ(m_Written.size(), 1u);
	EXPECT_EQ(ParseCsv(ReadFile(m_Written[0]).substr(3)).size(), 8u);
}

TEST_F(ReportEngine, TheFrameworkReportCommandPrintsTheDefaultReportWhenTheDocumentOffersOne)
{
	// Upper-casing the name still finds the default, so the lookup ignores case; a document with
	// no default gives an empty name.
	EXPECT_EQ(AfxGetDocumentDefaultReport(CString(kBilancio).MakeUpper()), "PlvTest.Report.Bilancio");
	EXPECT_EQ(AfxGetDocumentDefaultReport("PlvTest.Nessuno"), "");
	FormDriver bilancio(m_Manager.RunDocument(kBilancio));
	EXPECT_TRUE(bilancio.Report());
	EXPECT_EQ(m_Written.size(), 1u);
	FormDriver altro(m_Manager.RunDocument(kAltro));
	// The document with no default report fails, says so, and writes nothing.
	EXPECT_FALSE(altro.Report());
	EXPECT_EQ(m_Ui.LastMessage(), "This document offers no report.");
	EXPECT_EQ(m_Written.size(), 1u);
}

TEST_F(ReportEngine, AKeptReportRunsAgainAndItsReferenceEmptiesWhenItCloses)
{
	Renderer().SetFormat(ReportFormat::Csv);
	CBaseDocument* pContext = m_Manager.RunDocument(kBilancio);
	IDisposablePtr kept;
	kept = m_Manager.RunReport(Request("PlvTest.Report.Bilancio"), pContext);
	ASSERT_TRUE(kept);
	// Running the kept report again writes a second file under another name.
	EXPECT_TRUE(kept->RunReport(TRUE, TRUE));
	EXPECT_EQ(m_Written.size(), 2u);
	EXPECT_NE(m_Written[0], m_Written[1]);
	kept.Get()->CloseDocument(FALSE);
	// Closing the document empties the reference that holds it.
	EXPECT_FALSE(kept);

	// Letting go hands it back: it closes.
	CRendoDoc* pReport;
	{
		// When the reference goes out of scope, the report is handed back and closed.
		IDisposablePtr scoped(pReport = m_Manager.RunReport(Request("PlvTest.Report.Bilancio"), pContext));
		EXPECT_TRUE(m_Manager.ExistDocument(pReport));
	}
	EXPECT_FALSE(m_Manager.ExistDocument(pReport));
}

TEST_F(ReportEngine, TheReportChooserTakesTheAnswerGivenForTheDocument)
{
	CString report = "PlvTest.Report.Bilancio";
	// With no answer given, the chooser cancels and leaves the name as it was.
	EXPECT_EQ(ReportMngDlg(report, kBilancio).DoModal(), IDCANCEL);  // nobody answered
	EXPECT_EQ(report, "PlvTest.Report.Bilancio");

	// An answer naming a report that does not exist cancels the chooser with a message.
	AfxSetReportChoice(kBilancio, "PlvTest.Report.Inesistente");
	EXPECT_EQ(ReportMngDlg(report, kBilancio).DoModal(), IDCANCEL);
	EXPECT_EQ(m_Ui.LastMessage(), "The report PlvTest.Report.Inesistente is not defined.");
	EXPECT_EQ(report, "PlvTest.Report.Bilancio");

	// An answer naming a defined report is taken, and the name changes to it.
	AfxSetReportChoice(kBilancio, "PlvTest.Report.BilancioRotto");
	EXPECT_EQ(ReportMngDlg(report, kBilancio).DoModal(), IDOK);
	EXPECT_EQ(report, "PlvTest.Report.BilancioRotto");
	CString other;
	// An answer given for one document does not apply to another.
	EXPECT_EQ(ReportMngDlg(other, kAltro).DoModal(), IDCANCEL);  // answered for another document

	// A request that offers the chooser runs the report chosen.
	CBaseDocument* pContext = m_Manager.RunDocument(kBilancio);
	// The chosen report, BilancioRotto, fails, so the request gives null and its message names
	// that report.
	EXPECT_EQ(m_Manager.RunReport(Request("PlvTest.Report.Bilancio"), pContext), nullptr);
	const auto shown = m_Ui.Messages();
	EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const ShownMessage& m) {
		return m.text.Find("PlvTest.Report.BilancioRotto was not written") >= 0;
	}));
	// The choice is cleared so it does not carry past this test.
	AfxSetReportChoice(kBilancio, "");
}
