/*
 * Runs reports for the command manager. A static engine registers itself, builds a CRendoDoc for
 * each request, lets the chooser replace its reports, runs it, and keeps the documents it runs
 * until DestroyDocument deletes them. Each run goes to AfxGetReportRunner, which is either an
 * installed runner or the process-wide renderer. The renderer finds each report's definition,
 * builds its output, settles format, folder and stem, and writes through CPendingFiles. Renderer
 * settings share one mutex, and callbacks are copied out under it and called outside it.
 * References hand documents back, and the chooser reads a choice map guarded by its own mutex.
 */
#include "platform/plvrendoviewer/CRendoDoc.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <cstring>
#include <map>

#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvnamesolver/FunctionWrapper.h"
#include "platform/plvrendoviewer/ReportDefinition.h"
#include "platform/plvrendoviewer/ReportFiles.h"
#include "platform/plvrendoviewer/ReportWriters.h"

namespace fs = std::filesystem;

namespace {

// Null means no runner is installed, and the getter and setter then fall back to the renderer;
// being atomic, it needs no lock.
std::atomic<IReportRunner*> g_pRunner{nullptr};

CReportRenderer& DefaultRenderer()
{
	// A function-local static, built on first call, so it is ready even when reached from another
	// static's constructor.
	static auto* renderer = new CReportRenderer;  // outlives every document
	return *renderer;
}

// Starts reports for the command manager and owns their documents until they close.
class CReportEngine : public IReportEngine, public IDocumentOwner
{
public:
	// g_Engine is a namespace-scope static, so this registration happens during static
	// initialization.
	CReportEngine() { AfxSetReportEngine(this); }
	~CReportEngine() override
	{
		// Clears the registration only while it is still this engine, so a later engine stays
		// registered.
		if (AfxGetReportEngine() == this)
			AfxSetReportEngine(nullptr);
		for (CBaseDocument* pDoc : m_Documents)
			delete pDoc;
	}

	// The document owns pInfo even when it is null. If the run fails, pDoc deletes the document
	// and null is returned, so the document is never registered.
	CRendoDoc* StartReport(CRendoInfo* pInfo, CBaseDocument* pContext, BOOL bWait) override
	{
		auto pDoc = std::make_unique<CRendoDoc>(std::unique_ptr<CRendoInfo>(pInfo), pContext);
		// The chooser is asked only when the request wants it, someone attends, and a context's
		// namespace can key the choice; on IDCANCEL the reports stay as they were.
		if (pInfo && pInfo->m_bShowAskDialog && !pInfo->m_bUnattended && pContext)
		{
			CString chosen;
			if (ReportMngDlg(chosen, pContext->GetNamespace().GetPathName()).DoModal() == IDOK)
			{
				pDoc->GetRendoInfo().ClearReports();
				pDoc->GetRendoInfo().AddReport(CPLVNamespace(chosen));
			}
		}
		if (!pDoc->RunReport(bWait))
			return nullptr;
		pDoc->SetOwner(this);
		CRendoDoc* p = pDoc.get();
		{
			std::lock_guard lock(m_Mutex);
			// push_back finishes before release, so if push_back throws, pDoc still deletes the
			// document.
			m_Documents.push_back(pDoc.release());
		}
		if (bWait && p->GetRendoInfo().m_bCloseOnEnd)
			p->CloseDocument(TRUE);
		return p;
	}

	void EndReport(CRendoDoc* pReport) override
	{
		// A report handed back closes once its run is over.
		if (AfxExistWebServiceStateObject(pReport))
		{
			// Joins a worker before closing, so the document never closes mid-run.
			pReport->Wait();
			pReport->CloseDocument(TRUE);
		}
	}

	// Documents it does not hold are ignored, so a second call for one document deletes nothing.
	// The delete runs outside the lock, since the destructor may wait on a run.
	void DestroyDocument(CBaseDocument* pDocument) override
	{
		{
			std::lock_guard lock(m_Mutex);
			auto it = std::find(m_Documents.begin(), m_Documents.end(), pDocument);
			if (it == m_Documents.end())
				return;
			m_Documents.erase(it);
		}
		delete pDocument;
	}

private:
	std::mutex m_Mutex;
	std::vector<CBaseDocument*> m_Documents;
};

CReportEngine g_Engine;

// The last part of a namespace: "KvzNet.KvzMod.ContiNonUsati" -> "ContiNonUsati".
std::string ShortName(const CString& ns)
{
	// "A.B.C": the last dot is at 3, giving "C". A name ending in a dot becomes empty, which gives
	// "report".
	const std::string s = ns.str();
	const auto dot = s.find_last_of('.');
	std::string name = dot == std::string::npos ? s : s.substr(dot + 1);
	for (char& c : name)
		if (c == '/' || c == '\\' || c == ' ')
			c = '_';
	return name.empty() ? std::string("report") : name;
}

// What a document says its report holds, as a file name's part: no folder separators, blanks or
// characters file systems and shells take amiss.
std::string FileNamePart(const CString& text)
{
	// "Q1: a/b" becomes "Q1__a_b". Empty text stays empty, and Render then names the file by time.
	std::string part = text.str();
	for (char& c : part)
		if (static_cast<unsigned char>(c) < 0x20 || std::strchr("/\\ :*?\"<>|'", c))
			c = '_';
	// A leading dot becomes '_', so the part never starts the name with a dot.
	if (!part.empty() && part.front() == '.')
		part.front() = '_';
	return part;
}

std::string Stamp()
{
	const std::time_t now = std::time(nullptr);
	std::tm tm{};
	localtime_r(&now, &tm);
	char buf[32];
	// "%Y%m%d-%H%M%S" gives 15 characters, which fit the 32-byte buffer; the time is local, to the
	// second.
	std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
	return buf;
}

CString Today()
{
	DataDate d = AfxGetApplicationDate();
	// No application date gives an empty date; otherwise the day, month and year are zero-padded.
	return d.IsEmpty() ? CString() : CString::Formatted("%02d/%02d/%04d", d.Day(), d.Month(), d.Year());
}

// "w_ModelloInput" -> "Modello"
CString InputLabel(const CString& name)
{
	std::string s = name.str();
	// "w_ModelloInput" loses "w_" and becomes "ModelloInput"; its size is 12, above 5, and it ends
	// in "Input", so it becomes "Modello". Plain "Input" is not above 5 and stays.
	if (s.rfind("w_", 0) == 0 || s.rfind("W_", 0) == 0)
		s.erase(0, 2);
	if (s.size() > 5 && s.compare(s.size() - 5, 5, "Input") == 0)
		s.erase(s.size() - 5);
	return CString(s);
}

}  // namespace

// ---- runners -----------------------------------------------------------------------------------

BOOL CRecordingReportRunner::RunReport(const CRendoInfo& info, CBaseDocument* pContext, HWND)
{
	Request r;
	// A copy, so later edits to the document's information leave the record unchanged; the context
	// pointer is kept as is, not owned.
	r.info = std::make_shared<const CRendoInfo>(info);
	r.pContext = pContext;
	if (pContext)
		r.contextClass = pContext->GetRuntimeClass()->m_lpszClassName;
	std::lock_guard lock(m_Mutex);
	m_Requests.push_back(std::move(r));
	return TRUE;
}

std::vector<CRecordingReportRunner::Request> CRecordingReportRunner::Requests() const
{
	std::lock_guard lock(m_Mutex);
	// Returns a copy under the lock, so callers iterate without it.
	return m_Requests;
}

void CRecordingReportRunner::Clear()
{
	std::lock_guard lock(m_Mutex);
	m_Requests.clear();
}

void CReportRenderer::SetFormat(std::optional<ReportFormat> format)
{
	std::lock_guard lock(m_Mutex);
	m_Format = format;
}

std::optional<ReportFormat> CReportRenderer::GetFormat() const
{
	std::lock_guard lock(m_Mutex);
	return m_Format;
}

void CReportRenderer::SetCsv(std::optional<CsvForm> form, bool bOneFile)
{
	std::lock_guard lock(m_Mutex);
	m_CsvForm = form;
	m_bCsvOneFile = bOneFile;
}

void CReportRenderer::SetFolder(const fs::path& folder)
{
	std::lock_guard lock(m_Mutex);
	m_Folder = folder;
}

fs::path CReportRenderer::GetFolder() const
{
	std::lock_guard lock(m_Mutex);
	// An unset folder means the working directory current at each call.
	return m_Folder.empty() ? fs::current_path() : m_Folder;
}

void CReportRenderer::SetListener(FileListener listener)
{
	std::lock_guard lock(m_Mutex);
	m_Listener = std::move(listener);
}

void CReportRenderer::SetCompanyName(std::function<CString()> name)
{
	std::lock_guard lock(m_Mutex);
	m_CompanyName = std::move(name);
}

std::vector<fs::path> CReportRenderer::GetWrittenFiles() const
{
	std::lock_guard lock(m_Mutex);
	return m_Written;
}

CString CReportRenderer::GetLastError() const
{
	std::lock_guard lock(m_Mutex);
	return m_strLastError;
}

int CReportRenderer::GetFailedCount() const
{
	std::lock_guard lock(m_Mutex);
	return m_nFailed;
}

std::vector<fs::path> CReportRenderer::Render(const CString& reportNs, const CRendoInfo& info, CObject* pContext,
											  HWND hWnd)
{
	CReportDefinition* pDefinition = AfxFindReportDefinition(reportNs);
	if (!pDefinition)
		throw CApplicationErrorException(CString::Formatted("the report is not defined"));

	std::function<CString()> companyName;
	{
		std::lock_guard lock(m_Mutex);
		// Copied under the lock and called outside it, so a slow company lookup does not hold the
		// renderer's mutex.
		companyName = m_CompanyName;
	}
	CReportOutput out;
	out.company = companyName ? companyName() : AfxGetLoginInfos()->m_strCompanyName;
	out.date = Today();
	CReportContext ctx(info, pContext, hWnd);
	if (info.m_bShowProgress)
		AfxSetProgressText(CString::Formatted("Report %s: reading its data...", reportNs.GetString()));
	// Every row is read before a file is opened: a data function that fails leaves nothing.
	pDefinition->Build(ctx, out);
	if (out.title.IsEmpty())
		out.title = CString(ShortName(reportNs));
	// Parameters become inputs only when the definition gave none; empty values are dropped from
	// either source.
	if (out.inputs.empty())
		for (int i = 0; i < info.GetParamCount(); ++i)
			out.inputs.emplace_back(InputLabel(info.GetParamName(i)), info.GetParamValue(i)->FormatData());
	std::erase_if(out.inputs, [](const auto& input) { return input.second.IsEmpty(); });
	if (out.tables.empty())
		throw CApplicationErrorException("the report laid out no table");

	const ReportFormat format =
		info.m_OutputFormat.value_or(GetFormat().value_or(pDefinition->GetPreferredFormat().value_or(ReportFormat::Pdf)));
	fs::path folder = info.m_strOutputFolder.IsEmpty() ? GetFolder() : fs::path(info.m_strOutputFolder.str());
	std::error_code ec;
	// Failure is judged by is_directory, not ec, so a folder that already exists passes; ec only
	// words the error.
	fs::create_directories(folder, ec);
	if (!fs::is_directory(folder))
		throw CApplicationErrorException(
			CString::Formatted("the folder %s cannot be made: %s", folder.c_str(), ec.message().c_str()));

	// Named by what it holds, when its document says; else by when it was written.
	const std::string held = FileNamePart(info.m_strFileName);
	// "Acme.Sales" with no file name gives "Sales_" plus the stamp.
	const std::string stem = ShortName(reportNs) + "_" + (held.empty() ? Stamp() : held);
	const std::string ext = ReportFormatExtension(format).str();
	CPendingFiles files;
	switch (format)
	{
	case ReportFormat::Pdf: WriteReportPdf(out, files.Add(folder, stem, ext)); break;
	case ReportFormat::Xlsx: WriteReportXlsx(out, files.Add(folder, stem, ext)); break;
	case ReportFormat::Csv:
	{
		std::optional<CsvForm> chosen;
		bool bOneFile = false;
		{
			std::lock_guard lock(m_Mutex);
			chosen = m_CsvForm;
			bOneFile = m_bCsvOneFile;
		}
		// Without SetCsv's form: Plain for one file, Excel's for one file a table.
		const CsvForm form = chosen.value_or(bOneFile ? CsvForm::Plain : CsvForm::Excel);
		if (bOneFile)
			WriteReportCsvOne(out, files.Add(folder, stem, ext), form);
		else
			// One table a file: a CSV holds one.
			for (size_t i = 0; i < out.tables.size(); ++i)
				WriteReportCsv(out.tables[i],
							   files.Add(folder, out.tables.size() == 1 ? stem : stem + "_" + std::to_string(i + 1), ext),
							   form);
		break;
	}
	}
	return files.Commit();
}

BOOL CReportRenderer::RunReport(const CRendoInfo& info, CBaseDocument* pContext, HWND hWnd)
{
	const auto reports = info.GetReportsToRun();
	// No named report records an error and returns FALSE, with no message box and no added
	// failure.
	if (reports.empty())
	{
		std::lock_guard lock(m_Mutex);
		m_strLastError = "No report was named.";
	}
	BOOL ok = !reports.empty();
	// Each report is tried on its own: one failing does not stop the rest, but the result is
	// FALSE.
	for (const CPLVNamespace& ns : reports)
	{
		const CString name = ns.GetPathName();
		try
		{
			for (const fs::path& file : Render(name, info, pContext, hWnd))
			{
				FileListener listener;
				{
					std::lock_guard lock(m_Mutex);
					m_Written.push_back(file);
					// The listener is copied under the lock and called outside it, so it can call
					// the renderer's getters without deadlocking the non-recursive mutex.
					listener = m_Listener;
				}
				if (listener)
					listener(file);
			}
		}
		catch (const std::exception& e)
		{
			const CString message = CString::Formatted("The report %s was not written: %s", name.GetString(), e.what());
			{
				std::lock_guard lock(m_Mutex);
				m_strLastError = message;
				++m_nFailed;
			}
			AfxMessageBox(message, MB_OK | MB_ICONERROR);
			ok = FALSE;
		}
	}
	// The action that asked for a report it did not get is refused, whatever its caller does next.
	if (!ok && pContext)
		pContext->SetActionRefused();
	return ok;
}

IReportRunner* AfxGetReportRunner()
{
	IReportRunner* p = g_pRunner.load();
	return p ? p : &DefaultRenderer();
}

CReportRenderer* AfxGetReportRenderer()
{
	// Always the renderer, even while another runner is installed.
	return &DefaultRenderer();
}

IReportRunner* AfxSetReportRunner(IReportRunner* pRunner)
{
	IReportRunner* prev = g_pRunner.exchange(pRunner);
	// Null reads as the renderer, so passing the returned value back restores the previous runner
	// either way.
	return prev ? prev : &DefaultRenderer();
}

// ---- the report document -----------------------------------------------------------------------

CRendoDoc::CRendoDoc(std::unique_ptr<CRendoInfo> pInfo, CBaseDocument* pContext)
	: m_pInfo(pInfo ? std::move(pInfo) : std::make_unique<CRendoInfo>()), m_pContext(pContext),
	  m_hWnd(AfxGetThreadMainWnd())
{
	SetNamespace(m_pInfo->GetNamespace());
}

CRendoDoc::~CRendoDoc()
{
	// Joins any worker, so it never runs on a destroyed document.
	Wait();
}

CBaseDocument* CRendoDoc::GetContext() const
{
	// Null once AfxExistWebServiceStateObject no longer knows the context, so a closed context is
	// never handed to a runner.
	return m_pContext && AfxExistWebServiceStateObject(m_pContext) ? m_pContext : nullptr;
}

BOOL CRendoDoc::RunNow()
{
	return AfxGetReportRunner()->RunReport(*m_pInfo, GetContext(), m_hWnd);
}

BOOL CRendoDoc::RunReport(BOOL bWait, BOOL)
{
	// Joins the previous worker first; assigning to a joinable std::thread at 405 would call
	// std::terminate.
	Wait();
	++m_nRuns;
	if (bWait)
	{
		m_bLastResult = RunNow() != FALSE;
		return m_bLastResult.load();
	}
	// Set before the thread starts, so IsRunning and Wait see the run at once.
	m_bRunning = true;
	m_Worker = std::thread([this] {
		bool result = false;
		try
		{
			// Any exception counts as a failed run instead of escaping the thread.
			result = RunNow() != FALSE;
		}
		catch (...)
		{
		}
		m_bLastResult = result;
		m_bRunning = false;
	});
	return TRUE;
}

BOOL CRendoDoc::Wait()
{
	if (m_Worker.joinable())
	{
		AfxWaitRunningCalls([this] { return !m_bRunning.load(); });
		m_Worker.join();
	}
	// Without a worker, this is the last result, which is false before any run.
	return m_bLastResult.load();
}

// ---- references and the chooser ----------------------------------------------------------------

IDisposablePtr& IDisposablePtr::operator=(CRendoDoc* pReport)
{
	// Skips self-assignment, which would otherwise hand back the report it keeps.
	if (pReport != m_pReport)
	{
		Release();
		m_pReport = pReport;
	}
	return *this;
}

CRendoDoc* IDisposablePtr::Get() const
{
	return m_pReport && AfxExistWebServiceStateObject(m_pReport) ? m_pReport : nullptr;
}

void IDisposablePtr::Release()
{
	// Read before clearing, so a report that has already closed is not handed back.
	CRendoDoc* p = Get();
	m_pReport = nullptr;
	if (p)
		if (CPlvCommandInterface* pCmd = AfxGetPlvCmdManager())
			pCmd->ReleaseReport(p);
}

namespace {
std::mutex g_ChoiceMutex;
std::map<CString, CString>& Choices()
{
	static auto* choices = new std::map<CString, CString>;
	return *choices;
}
CString ChoiceKey(const CString& ns)
{
	CString k = ns;
	// Keys are uppercased, so document namespaces match without regard to case.
	k.MakeUpper();
	return k;
}
}  // namespace

void AfxSetReportChoice(const CString& documentNs, const CString& reportNs)
{
	std::lock_guard lock(g_ChoiceMutex);
	// An empty report removes the choice, so the document falls back to the choice for every
	// document.
	if (reportNs.IsEmpty())
		Choices().erase(ChoiceKey(documentNs));
	else
		Choices()[ChoiceKey(documentNs)] = reportNs;
}

ReportMngDlg::ReportMngDlg(CString& strReportName, const CString& strDocumentNs)
	: m_strReportName(strReportName), m_strDocumentNs(strDocumentNs)
{
}

int ReportMngDlg::DoModal()
{
	CString choice;
	{
		std::lock_guard lock(g_ChoiceMutex);
		auto it = Choices().find(ChoiceKey(m_strDocumentNs));
		// Without a choice for this document, the one stored under the empty key applies.
		if (it == Choices().end())
			it = Choices().find(CString());
		if (it == Choices().end())
			return IDCANCEL;
		choice = it->second;
	}
	// Checked outside the choice lock; the name changes only on IDOK.
	if (!AfxFindReportDefinition(choice))
	{
		AfxMessageBox(CString::Formatted("The report %s is not defined.", choice.GetString()), MB_OK | MB_ICONERROR);
		return IDCANCEL;
	}
	m_strReportName = choice;
	return IDOK;
}
