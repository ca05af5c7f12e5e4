#pragma once
// The application the command line plays: a user-interface thread, the command manager, the
// company database as the default connection, and the module libraries loaded on it.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/plvgenlib/AddOnLibraries.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvnamesolver/FunctionWrapper.h"
#include "platform/plvoledb/SqlConnection.h"
#include "platform/plvoledb/driver/Postgres.h"

class KvzHost
{
public:
	KvzHost();
	~KvzHost();
	KvzHost(const KvzHost&) = delete;
	KvzHost& operator=(const KvzHost&) = delete;

	// Opens the company database (creating it when asked) as the default connection; FALSE,
	// with the reason on stderr, when it cannot.
	bool OpenCompany(const std::string& path, bool bCreate);
	// Starts connecting to a server database, for OpenCompany to finish: the handshake moves on
	// between the loadings of LoadLibraries. A file is left to OpenCompany.
	void StartOpening(const std::string& path);
	// Loads the module libraries from the folder of the program's libraries, in dependency
	// order, and lets them register on the company; FALSE when one of them failed (each
	// failure on stderr, by the library's name). Further libraries (files) come after them and
	// are known by the namespace they register.
	bool LoadModule(const std::vector<std::string>& extraLibraries = {});
	// LoadModule in its two halves: the libraries' code, which needs no company, then their
	// registration on the open company (which says what failed in either).
	bool LoadLibraries(const std::vector<std::string>& extraLibraries = {});
	bool RegisterLibraries();

	// Where and in which form the reports are written (format "pdf", "xlsx" or "csv"; folder
	// empty: NAME-report beside the database NAME.db); each file written is printed on stdout.
	// FALSE, with the reason on stderr, for a format or folder that cannot be used.
	// A CSV's form ("plain" or "excel"; empty: plain to stdout, excel in a file); to stdout a
	// report of several tables is one CSV.
	bool SetReportOutput(const std::string& format, const std::string& folder, const std::string& database,
						 const std::string& csvForm = {});
	// The paths written since the last call, in their order; printed on stderr instead of stdout
	// with `onStderr` (stdout then carries a document of its own).
	std::vector<std::string> TakeReportsWritten() { return std::exchange(m_Reports, {}); }
	void SetReportsOnStderr(bool onStderr) { m_bReportsOnStderr = onStderr || m_bReportToStdout; }
	// Folder "-": the reports written go to stdout, and messages to stderr.
	bool ReportToStdout() const { return m_bReportToStdout; }
	// Folder "-" under a document of its own on stdout (--json): each report's name and text are
	// kept for that document instead.
	void KeepReportTexts(bool keep) { m_bKeepTexts = keep && m_bReportToStdout; }
	std::vector<std::pair<std::string, std::string>> TakeReportTexts() { return std::exchange(m_ReportTexts, {}); }

	SqlConnection& Connection() { return *m_pConnection; }
	// The company database as messages name it: a file's path, a server database's identity
	// (never its connection string, which may hold a password).
	const std::string& CompanyName() const { return m_strName; }
	CPlvCommandManager& CommandManager() { return m_Manager; }
	const CAddOnLibraries& Libraries() const { return m_Libraries; }

	// Where the module libraries are: build/lib beside build/bin, or the program's own folder.
	static std::filesystem::path LibraryFolder();

private:
	CUiThread m_Ui;
	CPlvCommandManager m_Manager;  // before the libraries: they register their namespaces at load
	std::unique_ptr<SqlConnection> m_pConnection;
	std::string m_strOpening;  // the target StartOpening connects to
	std::unique_ptr<plv::db::PostgresOpening> m_pOpening;
	std::string m_strName;
	std::vector<std::string> m_Reports;
	bool m_bReportsOnStderr = false;
	bool m_bReportToStdout = false;
	bool m_bKeepTexts = false;
	std::vector<std::pair<std::string, std::string>> m_ReportTexts;
	int m_Streamed = 0;
	std::filesystem::path m_ReportTemp;  // where a report for stdout is written first
	CAddOnLibraries m_Libraries;  // goes first: closes the documents, then unloads
};
