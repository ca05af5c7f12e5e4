/*
 * Hosts the platform in a command-line process. The constructor hooks the command manager up to
 * open documents from the libraries' classes and to find their automation interfaces. The calls
 * come in a set order: StartOpening (server targets only) may begin a handshake that LoadLibraries
 * advances; OpenCompany uses it or opens directly and installs the default connection;
 * RegisterLibraries then registers the loaded libraries on that connection. SetReportOutput sets
 * up the shared report renderer with a listener that either streams each file to stdout (or keeps
 * its text) or records its path. The destructor clears the global hooks it set.
 */
#include "Host.h"

#include "CliInteraction.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>

#include "ModuleLibraries.h"
#include "platform/erp/erpbasedbl/CompanyInfo.h"
#include "platform/plvoledb/driver/ConnectionString.h"
#include "platform/plvges/ADMObj.h"
#include "platform/plvges/DocumentFactory.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvrendoviewer/CRendoDoc.h"

namespace {
std::filesystem::path LibraryFile(const std::filesystem::path& folder, const char* name)
{
	// Example: name "foo" in folder "/x" gives "/x/libfoo.so".
	return folder / (std::string("lib") + name + ".so");
}

// The automation interface a document offers under that name.
ADMObj* QueryADM(CBaseDocument* pDocument, LPCTSTR lpszInterface)
{
	// Any failed step gives nullptr: the document is not an ADMObj, it has no class name, no
	// interface was asked for, or the names differ.
	auto* pADM = dynamic_cast<ADMObj*>(pDocument);
	const LPCTSTR* pName = pADM ? pADM->GetADMClass() : nullptr;
	return pName && *pName && lpszInterface && std::strcmp(*pName, lpszInterface) == 0 ? pADM : nullptr;
}
// A SQLite file of another program: tables, none of them the platform's release table, which
// every company's database has from its first opening. Its first tables' names, or empty.
std::string ForeignTables(SqlConnection& connection)
{
	// Only SQLite files are examined; a server database is never reported as foreign.
	if (connection.IsServer())
		return {};
	// The ESCAPE makes the underscore literal, so only names starting "sqlite_" (SQLite's own
	// tables) are skipped, not every name starting "sqlite".
	auto st = connection.Db().Prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
									  "'sqlite\\_%' ESCAPE '\\' ORDER BY name");
	std::string names;
	int count = 0;
	while (st->Step())
	{
		const plv::db::Value v = st->Column(0);
		const std::string* name = std::get_if<std::string>(&v);
		// Values that are not text are skipped and not counted.
		if (!name)
			continue;
		// One release table is enough to count as a company's database, even when names were
		// already collected.
		if (*name == "Plv_DatabaseRelease")
			return {};
		// Only the first three names are kept, but counting goes on. Example: tables A, B, C, D
		// give "A, B, C ...". A file with no tables gives empty, so a new file is accepted.
		if (++count <= 3)
			names += (count > 1 ? ", " : "") + *name;
	}
	if (count > 3)
		names += " ...";
	return names;
}
}  // namespace

KvzHost::KvzHost()
{
	// Documents open as the documents layer builds them, with the libraries' client documents.
	m_Manager.SetDocumentOpener(&OpenDocumentFromClasses);
	m_Manager.SetADMInterfaceQuery(&QueryADM);
	AfxSetClientDocAttacher(&AfxAttachClientDocs);
	m_Manager.Install();
	AfxSetReportRunner(nullptr);  // the renderer
}

bool KvzHost::SetReportOutput(const std::string& format, const std::string& folder, const std::string& database,
							   const std::string& csvForm)
{
	const auto parsed = ParseReportFormat(CString(format));
	// An empty format is accepted even though it parses to nothing; the renderer gets the empty
	// result as it is.
	if (!format.empty() && !parsed)
	{
		std::fprintf(stderr, "kvz: --report-format %s: the form is pdf, xlsx or csv\n", format.c_str());
		return false;
	}
	const auto csv = ParseCsvForm(CString(csvForm));
	if (!csvForm.empty() && !csv)
	{
		std::fprintf(stderr, "kvz: --csv-form %s: the form is plain or excel\n", csvForm.c_str());
		return false;
	}
	std::filesystem::path dir = folder;
	m_bReportToStdout = folder == "-";
	if (m_bReportToStdout)
	{
		char pattern[] = "/tmp/kvz-report-XXXXXX";
		// mkdtemp fills in the X's in place, so afterwards `pattern` holds the created folder's
		// name.
		if (!::mkdtemp(pattern))
		{
			std::fprintf(stderr, "kvz: --report-dir -: no temporary folder for the report: %s\n", std::strerror(errno));
			return false;
		}
		m_ReportTemp = dir = pattern;
		m_bReportsOnStderr = true;
	}
	else if (dir.empty())
	{
		// A server database has no folder: the working folder takes its reports.
		const std::filesystem::path db = SqlConnection::IsServerTarget(database) ? std::filesystem::path("kvz") : std::filesystem::path(database);
		// Example: "data/shop.db" gives "data/shop-report". A server target gives "kvz-report",
		// which is relative to the working folder.
		dir = db.parent_path() / (db.stem().string() + "-report");
	}
	std::error_code ec;
	// A folder that does not exist yet is accepted; only an existing path that is not a folder is
	// refused.
	if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec))
	{
		std::fprintf(stderr, "kvz: --report-dir %s is not a folder\n", dir.c_str());
		return false;
	}
	CReportRenderer* pRenderer = AfxGetReportRenderer();
	pRenderer->SetFormat(parsed);
	pRenderer->SetCsv(csv, m_bReportToStdout);
	pRenderer->SetFolder(dir);
	pRenderer->SetListener([this](const std::filesystem::path& file) {
		CliInteraction::ClearProgress();
		if (m_bReportToStdout)
		{
			// A report written in parts (a CSV's months in blocks) comes whole, one part after
			// the other; a part's own byte-order mark only opens the first.
			std::ifstream in(file, std::ios::binary);
			std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
			in.close();
			// m_Streamed counts every file streamed by this host, not per report. So the mark is
			// dropped from every file after the very first one.
			if (m_Streamed++ > 0 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
				bytes.erase(0, 3);
			if (m_bKeepTexts)
				m_ReportTexts.emplace_back(file.filename().string(), std::move(bytes));
			else
			{
				// Flushing first keeps text already printed to stdout ahead of the raw bytes.
				std::fflush(stdout);
				std::fwrite(bytes.data(), 1, bytes.size(), stdout);
				std::fflush(stdout);
			}
			std::error_code ec;
			// Each file is removed once it has been read, so the temporary folder ends up empty.
			// That lets the destructor's non-recursive remove succeed.
			std::filesystem::remove(file, ec);
			std::fprintf(stderr, "Report written: - (%s)\n", file.filename().c_str());
			return;
		}
		// Recorded for TakeReportsWritten.
		m_Reports.push_back(file.string());
		FILE* out = m_bReportsOnStderr ? stderr : stdout;
		std::fprintf(out, "Report written: %s\n", file.c_str());
		std::fflush(out);
	});
	return true;
}

KvzHost::~KvzHost()
{
	if (!m_ReportTemp.empty())
	{
		std::error_code ec;
		std::filesystem::remove(m_ReportTemp, ec);
	}
	AfxGetReportRenderer()->SetCompanyName(nullptr);
	m_Libraries.Unload();
	AfxSetClientDocAttacher(nullptr);
	AfxSetDefaultSqlConnection(nullptr);
}

std::filesystem::path KvzHost::LibraryFolder()
{
	std::error_code ec;
	// /proc/self/exe is the running executable. If it cannot be read, the working folder stands in
	// for the executable's folder.
	const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
	const std::filesystem::path bin = ec ? std::filesystem::current_path() : exe.parent_path();
	const std::filesystem::path lib = (bin / ".." / "lib").lexically_normal();
	// The first module library found beside the executable means the libraries live there.
	// Otherwise the folder is the normalized bin/../lib.
	if (!kModuleLibraries.empty() && std::filesystem::exists(LibraryFile(bin, kModuleLibraries.front().name)))
		return bin;
	return lib;
}

void KvzHost::StartOpening(const std::string& path)
{
	// At most one opening is pending at a time, and a file path starts nothing.
	if (m_pOpening || !SqlConnection::IsServerTarget(path))
		return;
	try
	{
		// If the constructor throws, m_pOpening stays null, and OpenCompany later opens the path
		// directly and reports the error.
		m_pOpening = std::make_unique<plv::db::PostgresOpening>(path);
		m_strOpening = path;
	}
	catch (const std::exception&)
	{
		// The client library cannot be loaded: OpenCompany says so.
	}
}

bool KvzHost::OpenCompany(const std::string& path, bool bCreate)
{
	try
	{
		// The pending handshake serves only the same path, and it is moved out so it is used once.
		// bCreate plays no part on this branch.
		if (m_pOpening && m_strOpening == path)
		{
			auto pOpening = std::move(m_pOpening);
			m_pConnection = SqlConnection::Open(*pOpening, path);
		}
		else
			m_pConnection =
				SqlConnection::Open(path, bCreate ? SqlConnection::CREATE_IF_MISSING : SqlConnection::OPEN_EXISTING);
	}
	catch (const std::exception& e)
	{
		// A connection string, well formed or not, may hold a password.
		std::fprintf(stderr, "kvz: cannot open the company database %s: %s\n", plv::db::RedactAddress(path).c_str(),
					 plv::db::RedactSecrets(e.what(), path).c_str());
		return false;
	}
	// The connection is dropped before it ever becomes the default, so a foreign file is neither
	// used nor changed.
	if (const std::string foreign = ForeignTables(*m_pConnection); !foreign.empty())
	{
		std::fprintf(stderr,
					 "kvz: %s is not a company database: it holds another program's tables (%s), and none of a "
					 "company's. It was left as it was.\n",
					 path.c_str(), foreign.c_str());
		m_pConnection.reset();
		return false;
	}
	AfxSetDefaultSqlConnection(m_pConnection.get());
	// A server database is named by its identity ("postgresql://host:port/name"), a file by its path.
	m_strName =
		m_pConnection->IsServer() ? m_pConnection->GetDatabasePath().str().substr(0, m_pConnection->GetDatabasePath().str().find('?'))
								  : path;
	AfxGetLoginInfos()->m_strCompanyName = std::filesystem::path(m_strName).stem().string();
	return true;
}

bool KvzHost::LoadModule(const std::vector<std::string>& extraLibraries)
{
	const bool loaded = LoadLibraries(extraLibraries);
	// RegisterLibraries is evaluated first, so it runs and prints its errors even when loading
	// failed.
	return RegisterLibraries() && loaded;
}

bool KvzHost::LoadLibraries(const std::vector<std::string>& extraLibraries)
{
	const std::filesystem::path folder = LibraryFolder();
	bool ok = true;
	for (const ModuleLibrary& lib : kModuleLibraries)
	{
		AddOnLibraryInfo info{lib.name, LibraryFile(folder, lib.name).string(), CPLVNamespace(lib.ns)};
		// Putting `ok` last keeps loading the remaining libraries after a failure.
		ok = m_Libraries.Load(info) && ok;
		// Each library loaded advances a pending server handshake by one step.
		if (m_pOpening)
			m_pOpening->Advance();
	}
	for (const std::string& file : extraLibraries)
	{
		std::string name = std::filesystem::path(file).stem().string();
		// Example: "/x/libfoo.so" gives the name "foo"; "/x/foo.so" stays "foo".
		if (name.rfind("lib", 0) == 0)
			name.erase(0, 3);
		ok = m_Libraries.Load({name, file, CPLVNamespace()}) && ok;
	}
	return ok;
}

bool KvzHost::RegisterLibraries()
{
	const bool ok = m_Libraries.RegisterAll(m_pConnection.get());
	for (const CString& error : m_Libraries.GetErrors())
		std::fprintf(stderr, "kvz: %s\n", error.GetString());
	// Reports head their pages with the company's name, the file's name when its data has none:
	// read for each report, since most processes write none.
	AfxGetReportRenderer()->SetCompanyName([] {
		const CString name = AfxGetCompanyInfo()->GetCompanyName();
		return name.IsEmpty() ? AfxGetLoginInfos()->m_strCompanyName : name;
	});
	return ok;
}
