// The host program as a user or a flaky environment meets it: questions nobody answers, Ctrl-C,
// another process holding the write lock, a read-only file, a schema changed behind its back.
// Each test runs kvz itself on a copy of a demo company.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/plvoledb/driver/Sqlite.h"
#include "platform/plvoledb/driver/tests/TempDir.h"
#include "platform/plvoledb/driver/tests/PgTestDatabase.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Outcome
{
	int status = -1;  // the exit status; 128 + n for a signal
	std::string output;
};

enum class Input
{
	None,      // stdin closed: end of input at once
	Terminal,  // a pseudo-terminal nobody types on
};

// kvz started in the background, its output going to a pipe the test drains, its input closed
// or a pseudo-terminal the test may type on; killed if still running at the end. The pipe holds
// kvz back when the test is not reading, so a run cannot get far past the text a test waits for.
class KvzProcess
{
public:
	struct Options
	{
		Input input = Input::None;
		bool asNobody = false;
		rlim_t stackBytes = 0;  // the stack limit, when given
	};

	KvzProcess(const std::vector<std::string>& args, Options options)
	{
		if (options.input == Input::Terminal)
		{
			m_Terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
			EXPECT_GE(m_Terminal, 0);
			::grantpt(m_Terminal);
			::unlockpt(m_Terminal);
		}
		// The leak checker's stop of a kvz that talked to the server crashes now and then at its
		// exit by itself ("Tracer caught signal 11"): on the server kvz runs without it, the same
		// steps on a file keep it. Made before the fork, which should only set it.
		std::string sanitizerOptions;
		if (const char* backend = ::getenv("KVZ_TEST_BACKEND"); backend && std::string(backend) == "postgresql")
		{
			const char* asan = ::getenv("ASAN_OPTIONS");
			sanitizerOptions = asan && *asan ? std::string(asan) + ":detect_leaks=0" : "detect_leaks=0";
		}
		int out[2] = {-1, -1};
		EXPECT_EQ(::pipe(out), 0);
		m_Pid = ::fork();
		if (m_Pid == 0)
		{
			const int stdinFd =
				m_Terminal >= 0 ? ::open(::ptsname(m_Terminal), O_RDWR) : ::open("/dev/null", O_RDONLY);
			::dup2(stdinFd, 0);
			::dup2(out[1], 1);
			::dup2(out[1], 2);
			::close(out[0]);
			::close(out[1]);
			::signal(SIGINT, SIG_DFL);
			// Every progress line: the tests follow the work by them.
			::setenv("KVZ_PROGRESS_EVERY", "0", 1);
			if (!sanitizerOptions.empty())
				::setenv("ASAN_OPTIONS", sanitizerOptions.c_str(), 1);
			if (options.asNobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
				::_exit(120);
			if (options.stackBytes)
			{
				const rlimit limit{options.stackBytes, options.stackBytes};
				if (::setrlimit(RLIMIT_STACK, &limit) != 0)
					::_exit(121);
			}
			std::vector<char*> argv{const_cast<char*>(KVZ_PROGRAM)};
			for (const std::string& a : args)
				argv.push_back(const_cast<char*>(a.c_str()));
			argv.push_back(nullptr);
			::execv(KVZ_PROGRAM, argv.data());
			::_exit(127);
		}
		::close(out[1]);
		m_Out = out[0];
		::fcntl(m_Out, F_SETFL, ::fcntl(m_Out, F_GETFL) | O_NONBLOCK);
	}
	~KvzProcess()
	{
		if (!m_bEnded)
		{
			::kill(m_Pid, SIGKILL);
			::waitpid(m_Pid, nullptr, 0);
		}
		if (m_Terminal >= 0)
			::close(m_Terminal);
		if (m_Out >= 0)
			::close(m_Out);
	}
	KvzProcess(const KvzProcess&) = delete;
	KvzProcess& operator=(const KvzProcess&) = delete;

	std::string Output()
	{
		Drain();
		return m_Output;
	}
	// Waits until the output holds the text; false when kvz ended first, or after two minutes.
	bool WaitFor(const std::string& text)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
		while (Output().find(text) == std::string::npos)
		{
			if (Ended() || std::chrono::steady_clock::now() > deadline)
				return Output().find(text) != std::string::npos;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return true;
	}
	void Type(const std::string& line)
	{
		const std::string text = line + "\n";
		EXPECT_EQ(::write(m_Terminal, text.data(), text.size()), static_cast<ssize_t>(text.size()));
	}
	void Signal(int signal) { ::kill(m_Pid, signal); }
	// Waits for the end (a kill after two minutes).
	Outcome Wait()
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
		while (!Ended())
		{
			Drain();
			if (std::chrono::steady_clock::now() > deadline)
				::kill(m_Pid, SIGKILL);
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return {WIFEXITED(m_Status) ? WEXITSTATUS(m_Status) : 128 + WTERMSIG(m_Status), Output()};
	}

private:
	// Reads what the pipe holds now; a process kvz started may keep it open, so no wait for its end.
	void Drain()
	{
		char buffer[65536];
		ssize_t n = 0;
		while ((n = ::read(m_Out, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
			if (n > 0)
				m_Output.append(buffer, static_cast<size_t>(n));
	}
	bool Ended()
	{
		if (!m_bEnded && ::waitpid(m_Pid, &m_Status, WNOHANG) == m_Pid)
			m_bEnded = true;
		return m_bEnded;
	}

	int m_Out = -1;
	std::string m_Output;
	int m_Terminal = -1;
	pid_t m_Pid = -1;
	int m_Status = 0;
	bool m_bEnded = false;
};

// Runs kvz with the arguments; when `interruptAfter` is given, sends SIGINT once the output
// holds that text.
Outcome RunKvz(const std::vector<std::string>& args, Input input = Input::None,
			   const std::optional<std::string>& interruptAfter = std::nullopt, bool asNobody = false,
			   rlim_t stackBytes = 0)
{
	KvzProcess kvz(args, {input, asNobody, stackBytes});
	if (interruptAfter)
	{
		const bool bSeen = kvz.WaitFor(*interruptAfter);
		EXPECT_TRUE(bSeen) << "the run ended before \"" << *interruptAfter << "\":\n" << kvz.Output();
		if (bSeen)
			kvz.Signal(SIGINT);
	}
	return kvz.Wait();
}

class HostSafety : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		s_Demo = new fs::path(plv::db::testing::MakeTempFolder("kvz-host-demo"));
		const Outcome o = RunKvz({"init", "--demo", (*s_Demo / "demo.db").string()});
		ASSERT_EQ(o.status, 0) << o.output;
	}
	static void TearDownTestSuite()
	{
		fs::remove_all(*s_Demo);
		delete s_Demo;
	}

	void SetUp() override
	{
		char pattern[] = "/tmp/kvz-host-XXXXXX";
		ASSERT_TRUE(::mkdtemp(pattern));
		m_Dir = pattern;
		fs::permissions(m_Dir, fs::perms::all);
		m_Db = (m_Dir / "az01.db").string();
		fs::copy_file(*s_Demo / "demo.db", m_Db);
	}
	void TearDown() override { fs::remove_all(m_Dir); }

	long long Count(const std::string& sql)
	{
		auto db = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
		auto st = db->Prepare(sql);
		EXPECT_TRUE(st->Step());
		return std::get<int64_t>(st->Column(0));
	}
	long long NewAccounts() { return Count("SELECT COUNT(*) FROM Erp_ChartOfAccounts WHERE Account LIKE '010199%'"); }
	// A new account typed into the chart of accounts, then the given steps.
	std::vector<std::string> NewAccount(std::vector<std::string> before, std::vector<std::string> steps)
	{
		before.insert(before.end(), {"--db", m_Db, "open", "Erp.Base.ErpBaseDocuments.DChartOfAccounts", "--new",
									 "--set", "Conto=0101999", "--set", "Descrizione=Prova"});
		before.insert(before.end(), steps.begin(), steps.end());
		return before;
	}

	static fs::path* s_Demo;
	fs::path m_Dir;
	std::string m_Db;
};

fs::path* HostSafety::s_Demo = nullptr;

TEST_F(HostSafety, AQuestionNobodyAnswersIsCancelledAndNothingIsSaved)
{
	// End of input, and Ctrl-C while the question waits on the terminal.
	Outcome o = RunKvz(NewAccount({}, {"--close"}));
	EXPECT_EQ(o.status, 1) << o.output;
	EXPECT_NE(o.output.find("Salvare le modifiche?"), std::string::npos) << o.output;
	EXPECT_NE(o.output.find("-> annulla"), std::string::npos) << o.output;
	EXPECT_NE(o.output.find("kvz: no answer"), std::string::npos) << o.output;

	o = RunKvz(NewAccount({}, {"--close"}), Input::Terminal, "[sì/no/annulla]");
	EXPECT_EQ(o.status, 130) << o.output;
	EXPECT_NE(o.output.find("-> annulla"), std::string::npos) << o.output;
	EXPECT_EQ(NewAccounts(), 0);

	// An answer given by the options still saves.
	o = RunKvz(NewAccount({"--answer", "Salvare=sì"}, {"--close"}));
	EXPECT_EQ(o.status, 0) << o.output;
	EXPECT_EQ(NewAccounts(), 1);
}

TEST_F(HostSafety, CtrlCDuringTheDemoFillStopsWithStatus130AndKeepsNothing)
{
	const std::string fresh = (m_Dir / "fresh.db").string();
	const Outcome o = RunKvz({"init", "--demo", "--scale", "25", fresh}, Input::None, "Società dimostrativa:");
	EXPECT_EQ(o.status, 130) << o.output;
	EXPECT_NE(o.output.find("kvz: interrupted"), std::string::npos) << o.output;
	m_Db = fresh;
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Erp_ChartOfAccounts"), 0);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Erp_CostAccEntriesDetail"), 0);
}

TEST_F(HostSafety, TheDemoNeverReplacesACompanyUnasked)
{
	const long long accounts = Count("SELECT COUNT(*) FROM Erp_ChartOfAccounts");
	Outcome o = RunKvz({"init", "--demo", m_Db});
	ASSERT_EQ(o.status, 1) << o.output;
	// The host's sentence in one language, the tables it names too.
	EXPECT_NE(o.output.find("other tables): the demo company is not put in its place"), std::string::npos) << o.output;
	o = RunKvz({"init", "--demo", "--replace", m_Db});  // the question is cancelled
	EXPECT_EQ(o.status, 1) << o.output;
	EXPECT_NE(o.output.find("left as it was"), std::string::npos) << o.output;
	RunKvz(NewAccount({"--yes"}, {"--save"}));
	ASSERT_EQ(NewAccounts(), 1);
	o = RunKvz({"--yes", "init", "--demo", "--replace", m_Db});
	EXPECT_EQ(o.status, 0) << o.output;
	EXPECT_EQ(NewAccounts(), 0);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Erp_ChartOfAccounts"), accounts);
}

TEST_F(HostSafety, AWriteLockHeldPastTheTimeoutFailsTheSaveAndWritesNothing)
{
	auto holder = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
	holder->Execute("BEGIN IMMEDIATE");
	const Outcome o = RunKvz(NewAccount({"--yes"}, {"--save"}));
	holder->Execute("ROLLBACK");
	EXPECT_NE(o.status, 0) << o.output;
	EXPECT_NE(o.output.find("kvz: --save"), std::string::npos) << o.output;
	EXPECT_EQ(NewAccounts(), 0);
}

// Ctrl-C while a save waits for another process's write lock: once the lock goes, the save is
// undone before its commit, and the step and the closing line say so.
TEST_F(HostSafety, CtrlCDuringASaveUndoesItAndSaysSo)
{
	auto holder = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
	holder->Execute("BEGIN IMMEDIATE");
	KvzProcess kvz(NewAccount({"--yes"}, {"--save"}), {});
	ASSERT_TRUE(kvz.WaitFor("--set Descrizione=Prova: done.")) << kvz.Output();
	std::this_thread::sleep_for(std::chrono::seconds(1));  // the save is waiting for the lock
	kvz.Signal(SIGINT);
	EXPECT_TRUE(kvz.WaitFor("stopping the work in progress")) << kvz.Output();
	holder->Execute("ROLLBACK");
	const Outcome o = kvz.Wait();
	EXPECT_EQ(o.status, 130) << o.output;
	EXPECT_NE(o.output.find("kvz: --save: stopped by Ctrl-C\nkvz: interrupted. Elaborazione interrotta su richiesta "
							"utente: nessuna modifica salvata.\n"),
			  std::string::npos)
		<< o.output;
	EXPECT_EQ(NewAccounts(), 0);
}

TEST_F(HostSafety, AReadOnlyFileIsReadButNotWritten)
{
	fs::permissions(m_Db, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
	Outcome o = RunKvz({"--db", m_Db, "tables"}, Input::None, std::nullopt, true);
	EXPECT_EQ(o.status, 0) << o.output;
	EXPECT_NE(o.output.find("Kvz_AnagConti (table)"), std::string::npos) << o.output;
	EXPECT_EQ(RunKvz({"--db", m_Db, "templates"}, Input::None, std::nullopt, true).status, 0);
	o = RunKvz(NewAccount({"--yes"}, {"--save"}), Input::None, std::nullopt, true);
	EXPECT_NE(o.status, 0) << o.output;
	EXPECT_NE(o.output.find("kvz: --save"), std::string::npos) << o.output;
	EXPECT_EQ(NewAccounts(), 0);
}

// The PostgreSQL client and the twenty libraries it brings are loaded by a process that connects
// to a server only: every start on a file, or for the help, would pay for loading them.
TEST_F(HostSafety, NoServerClientIsLoadedForAFile)
{
	::setenv("LD_DEBUG", "files", 1);  // read by the dynamic loader of each kvz started
	const Outcome help = RunKvz({"--help"});
	const Outcome tables = RunKvz({"--db", m_Db, "tables"});
	::unsetenv("LD_DEBUG");
	for (const Outcome* o : {&help, &tables})
	{
		EXPECT_EQ(o->status, 0) << o->output;
		EXPECT_NE(o->output.find("file=libsqlite3"), std::string::npos) << "no loader trace:\n" << o->output;
		EXPECT_EQ(o->output.find("file=libpq"), std::string::npos) << o->output;
	}
}

// A file that is no company's database is refused by every command but `init`, and left as it
// is: an empty one only `init` makes a company of, one that holds something else not even `init`.
TEST_F(HostSafety, AFileThatIsNoDatabaseIsOpenedOnlyToInitIt)
{
	const std::string empty = (m_Dir / "empty.db").string(), other = (m_Dir / "notes.db").string();
	std::ofstream(empty).flush();
	std::ofstream(other) << "Appunti, non un'azienda.\n";
	for (const std::string* file : {&empty, &other})
	{
		const auto size = fs::file_size(*file);
		for (const std::vector<std::string>& args : {std::vector<std::string>{"--db", *file, "tables"},
													 std::vector<std::string>{"--db", *file, "open", "KvzNet.KvzMod.KvzDocuments.DParametri"}})
		{
			const Outcome o = RunKvz(args);
			EXPECT_EQ(o.status, 1) << o.output;
			EXPECT_NE(o.output.find("cannot open the company database " + *file), std::string::npos) << o.output;
			EXPECT_NE(o.output.find("not a database"), std::string::npos) << o.output;
			EXPECT_EQ(fs::file_size(*file), size) << *file;
		}
	}
	const auto otherSize = fs::file_size(other);
	Outcome o = RunKvz({"init", other});
	EXPECT_EQ(o.status, 1) << o.output;
	EXPECT_EQ(fs::file_size(other), otherSize);
	o = RunKvz({"init", empty});
	ASSERT_EQ(o.status, 0) << o.output;
	o = RunKvz({"--db", empty, "tables"});
	EXPECT_EQ(o.status, 0) << o.output;

	// A SQLite database of another program is no company either: nothing is written into it.
	const std::string foreign = (m_Dir / "agenda.db").string();
	plv::db::OpenSqlite(foreign, plv::db::OpenMode::CreateIfMissing)->Execute("CREATE TABLE Appuntamenti (Giorno TEXT)");
	for (const std::vector<std::string>& args : {std::vector<std::string>{"--db", foreign, "tables"},
												 std::vector<std::string>{"init", foreign}})
	{
		o = RunKvz(args);
		EXPECT_EQ(o.status, 1) << o.output;
		EXPECT_NE(o.output.find("holds another program's tables (Appuntamenti)"), std::string::npos) << o.output;
	}
	auto st = plv::db::OpenSqlite(foreign, plv::db::OpenMode::OpenExisting)->Prepare("SELECT count(*) FROM sqlite_master");
	ASSERT_TRUE(st->Step());
	EXPECT_EQ(std::get<int64_t>(st->Column(0)), 1);
}

// A text shaped as a server address that libpq cannot read is refused as one: never a SQLite
// file named after it, never printed with its password.
TEST_F(HostSafety, AnAddressThatCannotBeReadIsNeverMadeAFile)
{
	// Any text with a password's key, whatever its shape (the companies register's, ODBC's).
	for (const char* address : {"host=127.0.0.1 port=5432 user=kvz password='QZE1SECRET dbname=nodb",
								"user=kvz password=QZE3SECRET dbname=nodb junk",
								"Data Source=127.0.0.1;Initial Catalog=x;User ID=kvz;Password=QZE4SECRET",
								"DSN=kvz;UID=kvz;PWD=QZE5SECRET", "Server=srv;pAsSwOrD=QZE6SECRET;Database=x"})
	{
		const auto before = std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator());
		const Outcome o = RunKvz({"init", address});
		EXPECT_EQ(o.status, 1) << o.output;
		EXPECT_NE(o.output.find("the PostgreSQL address cannot be read"), std::string::npos) << o.output;
		EXPECT_EQ(o.output.find("SECRET"), std::string::npos) << o.output;
		EXPECT_FALSE(fs::exists(address));
		EXPECT_EQ(std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator()), before);
	}
	// A password libpq reads into another key's value ("host=a;password=x" is a host) is masked too.
	for (const char* address : {"host=127.0.0.1;password=QZE7SECRET port=1 dbname=x",
								"user=kvz;password=QZE8SECRET host=127.0.0.1 port=1"})
	{
		const Outcome o = RunKvz({"--db", address, "tables"});
		EXPECT_EQ(o.status, 1) << o.output;
		EXPECT_EQ(o.output.find("SECRET"), std::string::npos) << o.output;
	}
}

// A settings folder that cannot be written is said once a process (a new grouped account keeps
// three choices for the next one, each saved), and the work goes on.
TEST_F(HostSafety, ASettingsFolderThatCannotBeWrittenIsSaidOnce)
{
	const fs::path blocked = m_Dir / "settings";
	std::ofstream(blocked) << "a file where the folder should be\n";
	::setenv("KVZ_SETTINGS_DIR", blocked.c_str(), 1);
	const Outcome o = RunKvz({"--db", m_Db, "--date", "31/12/2026", "open", "KvzNet.KvzMod.KvzDocuments.DAnagConti",
							  "--new", "--set", "ContoKvz=ZZ9", "--set", "Descrizione=Prova", "--save"});
	::unsetenv("KVZ_SETTINGS_DIR");
	EXPECT_EQ(o.status, 0) << o.output;
	const std::string said = "Le impostazioni non si possono salvare nella cartella";
	const size_t first = o.output.find(said);
	EXPECT_NE(first, std::string::npos) << o.output;
	EXPECT_EQ(o.output.find(said, first + 1), std::string::npos) << o.output;
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_AnagConti WHERE ContoKvz = 'ZZ9'"), 1);
}

// The codes file's lines: a NUL or a mark that turns the text's direction in a code refuses the
// line, named by its number; the other lines are imported.
TEST_F(HostSafety, ACodeOfTheCodesFileWithAControlOrDirectionMarkIsRefusedByLine)
{
	auto line = [](const std::string& code) {
		std::string text = "2026" + code;
		text.resize(4 + 26, ' ');
		return text + std::string(64, ' ') + "01" + "7\n";
	};
	std::ofstream(m_Dir / "codici.txt", std::ios::binary)
		<< line("OK1") << line(std::string("C") + '\0' + "D") << line("AB\xE2\x80\xAE" "C") << line("X\xE2\x81\xA6Y");
	const Outcome o = RunKvz({"--db", m_Db, "--choose-file", (m_Dir / "codici.txt").string(), "open",
							  "KvzNet.KvzMod.KvzBatch.ImpCodExtracont", "--press", "&Sfoglia", "--run"});
	EXPECT_EQ(o.status, 1) << o.output;
	for (int n : {2, 3, 4})
		EXPECT_NE(o.output.find("Riga " + std::to_string(n) + " scartata: codice con caratteri di controllo."),
				  std::string::npos)
			<< n << "\n" << o.output;
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_CodExtracontabili WHERE CodExtracont IN ('OK1')"), 1);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_CodExtracontabili WHERE CodExtracont LIKE 'C%D' OR CodExtracont LIKE 'AB%' "
					"OR CodExtracont LIKE 'X%Y'"),
			  0);
}

// The company's data is read when a report heads its pages, not at each start: a process that
// writes no report opens a company whose data table cannot be read.
TEST_F(HostSafety, AStartReadsNoCompanyData)
{
	{
		auto db = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
		db->Execute("DROP TABLE Erp_CompanyData; CREATE TABLE Erp_CompanyData (Altro TEXT)");
	}
	const Outcome o = RunKvz({"--db", m_Db, "tables"});
	EXPECT_EQ(o.status, 0) << o.output;
	EXPECT_NE(o.output.find("Kvz_AnagConti (table)"), std::string::npos) << o.output;
}

TEST_F(HostSafety, SchemaChangesAreReported)
{
	{
		auto db = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
		db->Execute("DROP TABLE Kvz_AnagConti");
	}
	Outcome o = RunKvz({"--db", m_Db, "tables"});
	EXPECT_EQ(o.status, 0) << o.output;
	EXPECT_NE(o.output.find("created table Kvz_AnagConti"), std::string::npos) << o.output;
	o = RunKvz({"--db", m_Db, "tables"});
	EXPECT_EQ(o.output.find("Schema of"), std::string::npos) << o.output;
}

TEST_F(HostSafety, BadInputIsRefusedByNameAndValue)
{
	const struct
	{
		std::vector<std::string> args;
		const char* message;
		int status;  // 2: the command line itself is wrong; 1: what it asked failed
	} cases[] = {
		{{"--date", "2025-01-01junk", "--db", m_Db, "tables"}, "kvz: --date: \"2025-01-01junk\" non è una data", 2},
		{{"--date", "01/01/2147483647", "--db", m_Db, "tables"}, "kvz: --date: \"01/01/2147483647\" non è una data", 2},
		{NewAccount({}, {"--set", "Conto movimentabile=forse"}), "Conto movimentabile: \"forse\" non è sì o no", 1},
		{{"--db", "host=db password=s3cret dbname", "tables"}, "not shown", 1},
		// The code's layout: seven segments at most, no length below 0.
		{{"--db", m_Db, "open", "DParametri", "--new", "--set", "Numero segmenti=9", "--save"},
		 "Numero segmenti: 9 non valido (da 0 a 7).", 1},
		{{"--db", m_Db, "open", "DParametri", "--new", "--set", "Lunghezza segmento 2=-4", "--save"},
		 "Lunghezza segmento 2: -4 non valida (0 o piu').", 1},
	};
	for (const auto& c : cases)
	{
		const Outcome o = RunKvz(c.args);
		EXPECT_EQ(o.status, c.status) << o.output;
		EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
		EXPECT_EQ(o.output.find("s3cret"), std::string::npos) << o.output;
	}
}

// Malformed server addresses, refused by libpq or by a server that is not there: no piece of
// the password they hold is printed, by kvz or in the database's own message.
TEST_F(HostSafety, MalformedServerAddressesNeverShowTheirPassword)
{
	const struct
	{
		const char* address;
		std::vector<const char*> secrets;
	} cases[] = {
		{"postgresql://kvz:to p@127.0.0.1:1/c1", {"to p"}},
		{"postgresql://kvz:SE/CRET@127.0.0.1:1/c1", {"SE", "CRET"}},
		{"postgresql://kvz:top@SECRETPART@127.0.0.1:1/c1", {"top", "SECRETPART"}},
		{"postgresql://kvz:Pa55;w@rd/x%@127.0.0.1:1/c1", {"Pa55", "rd/x", "x%"}},
		{"postgresql://kvz:a%zzb@127.0.0.1:1/c1", {"a%zzb", "zzb"}},
		{"postgresql://kvz:pw@[::1:1/c1", {"pw"}},
		{"postgresql://kvz:Q:R:S@127.0.0.1:1/c1", {"Q:R", "R:S"}},
		{"postgresql://kvz:ab://XSECRET@127.0.0.1:1/c1", {"ab://X", "XSECRET"}},
		{"postgresql://kvz:ab\"QSECRET@127.0.0.1:1/c1", {"QSECRET"}},
		{"postgresql://kvz:ab\nNSECRET@127.0.0.1:1/c1", {"NSECRET"}},
		{"postgresql://kvz@127.0.0.1:1/c1?pass%77ord=PCTSECRET", {"PCTSECRET"}},
		{"host=127.0.0.1 port=1 password=a\\ BSSECRET dbname=c1", {"BSSECRET"}},
		{"host=127.0.0.1 port=1 sslpassword=SSLSECRET dbname=c1", {"SSLSECRET"}},
		{"postgresql://127.0.0.1:1/c1?application_name=a@b&password=APPATSECRET", {"APPATSECRET"}},
		{"dbname='postgresql://kvz:NESTEDSECRET@127.0.0.1:1/c1'", {"NESTEDSECRET"}},
		{"  postgresql://kvz:LEADSECRET@127.0.0.1:1/c1", {"LEADSECRET"}},
	};
	for (const auto& c : cases)
	{
		const Outcome o = RunKvz({"--db", c.address, "tables"});
		EXPECT_EQ(o.status, 1) << o.output;
		EXPECT_NE(o.output.find("cannot open the company database"), std::string::npos) << o.output;
		for (const char* secret : c.secrets)
			EXPECT_EQ(o.output.find(secret), std::string::npos) << secret << " in: " << o.output;
	}
}

// Codes, descriptions and years typed on the command line are refused beyond what their columns
// take, with the field and the limit; the save that follows writes nothing.
TEST_F(HostSafety, ValuesTheirColumnsDoNotTakeAreRefusedAndNothingIsSaved)
{
	const std::string extra = "KvzMod.KvzDocuments.DCodExtracont", modelli = "KvzMod.KvzDocuments.DModelliRiclassific";
	const struct
	{
		std::vector<std::string> steps;
		const char* message;
	} cases[] = {
		{{extra, "--new", "--set", "CodExtracont=" + std::string(10000, 'X'), "--save"},
		 "Codice: il codice supera la lunghezza massima di 26 caratteri."},
		{{extra, "--new", "--set", "CodExtracont=ORE\x1b[31m", "--save"},
		 "Codice: il codice contiene caratteri di controllo."},
		// An invisible character: the code would show as ADDETTI beside the real one.
		{{extra, "--new", "--set", "CodExtracont=ADD\xE2\x80\x8B" "ETTI", "--save"},
		 "Codice: il codice contiene caratteri di controllo."},
		{{extra, "--new", "--set", "CodExtracont=ORE", "--set", "Descrizione=" + std::string(65, 'd'), "--save"},
		 "Descrizione: il testo supera la lunghezza massima di 64 caratteri."},
		{{modelli, "--new", "--set", "Esercizio=99999", "--set", "ModelloRiclassific=ZZ", "--save"},
		 "Esercizio: l'anno 99999 non è valido (da 1900 a 9999)."},
		{{modelli, "--new", "--set", "ModelloRiclassific=Z\x07Z", "--save"},
		 "ModelloRiclassific: il codice contiene caratteri di controllo."},
		// A mark that turns the text's direction: the code would show as another.
		{{modelli, "--new", "--set", "ModelloRiclassific=ZZ\xE2\x80\xAE" "X", "--save"},
		 "ModelloRiclassific: il codice contiene caratteri di controllo."},
		{{modelli, "--new", "--set", "Esercizio=2025", "--set", "ModelloRiclassific=ZZ", "--add-row",
		  "Righe riclassificazioni", "--cell", "Righe riclassificazioni:1:CodRiclassificato=" + std::string(30, 'R'),
		  "--save"},
		 "Codice: il codice supera la lunghezza massima di 26 caratteri."},
		// Bytes that are not UTF-8 in a grid's cell and as a lookup's pattern.
		{{modelli, "--new", "--set", "Esercizio=2025", "--set", "ModelloRiclassific=ZZ", "--add-row",
		  "Righe riclassificazioni", "--cell", "Righe riclassificazioni:1:CodRiclassificato=R\xff", "--save"},
		 "Codice: il codice contiene byte che non formano caratteri UTF-8."},
		{{"KvzNet.KvzMod.KvzDocuments.DAnagConti", "--new", "--set", "ContoKvz=CLI9", "--add-row", "Centri/Commesse",
		  "--pick", "Centri/Commesse:1:Codice=P\xe8", "--save"},
		 "Codice: il testo contiene byte che non formano caratteri UTF-8."},
		// The host's chart of accounts and the drivers' codes keep the same rule.
		{{"Erp.Base.ErpBaseDocuments.DChartOfAccounts", "--new", "--set", "Conto=0101\xE2\x80\xAE" "998",
		  "--set", "Descrizione=Prova", "--save"},
		 "Conto: il codice contiene caratteri di controllo."},
		{{"KvzNet.KvzDrivers.KvzAppl.KvzDrivers", "--new", "--set", "Modello=D\xE2\x80\xAE" "1", "--save"},
		 "Modello: il codice contiene caratteri di controllo."},
		{{"KvzNet.KvzDrivers.KvzAppl.KvzDrivers", "--new", "--set", "Modello=D1", "--set",
		  "Codice drivers=M\xE2\x81\xA6Q", "--save"},
		 "Codice drivers: il codice contiene caratteri di controllo."},
		{{"KvzNet.KvzDrivers.KvzAppl.KvzDriversMagazzini", "--new", "--set", "Codice=M\xE2\x80\xAE" "G", "--save"},
		 "Codice: il codice contiene caratteri di controllo."},
		// An amount a double does not keep to the cent, named by its field.
		{{"KvzMod.KvzDocuments.DPianoBase", "--new", "--add-row", "Righe piano base", "--cell",
		  "Righe piano base:1:SaldoContabile=-1e308", "--save"},
		 "SaldoContabile: \"-1e308\" supera l'importo massimo tenuto al centesimo (9999999999999.99)."},
	};
	const long long accounts = Count("SELECT COUNT(*) FROM Erp_ChartOfAccounts");
	const long long codes = Count("SELECT COUNT(*) FROM Kvz_CodExtracontabili");
	const long long models = Count("SELECT COUNT(*) FROM Kvz_RiclassificazioneTesta");
	for (const auto& c : cases)
	{
		std::vector<std::string> args = {"--db", m_Db, "--date", "31/12/2025", "open"};
		args.insert(args.end(), c.steps.begin(), c.steps.end());
		const Outcome o = RunKvz(args);
		EXPECT_EQ(o.status, 1) << o.output;
		EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
	}
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_CodExtracontabili"), codes);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_RiclassificazioneTesta"), models);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Erp_ChartOfAccounts"), accounts);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_AnagConti WHERE ContoKvz = 'CLI9'"), 0);
}

// An enumeration takes only its own items: another tag's value or an item that does not exist is
// refused naming the items, and nothing is saved; a settings file holding such a value gives the
// default, with a warning.
TEST_F(HostSafety, EnumerationsTakeOnlyTheirItemsAndAForeignSettingFallsBack)
{
	::setenv("KVZ_SETTINGS_DIR", (m_Dir / "settings").c_str(), 1);
	const std::string conti = "KvzNet.KvzMod.KvzDocuments.DAnagConti", parametri = "KvzNet.KvzMod.KvzDocuments.DParametri";
	const long long base = Count("SELECT COALESCE(SUM(BaseDiLettura), -1) FROM Kvz_Parametri");
	const struct
	{
		std::vector<std::string> steps;
		const char* message;
	} cases[] = {
		{{conti, "--new", "--set", "ContoKvz=AUDT", "--set", "Descrizione=x", "--set", "TipoConto=10051:3", "--save"},
		 "TipoConto: \"10051:3\" non è una delle sue voci: Economico (0), Patrimoniale (1)."},
		{{conti, "--new", "--set", "ContoKvz=AUDT", "--set", "Descrizione=x", "--set", "TipoConto=7", "--save"},
		 "TipoConto: \"7\" non è una delle sue voci: Economico (0), Patrimoniale (1)."},
		{{parametri, "--new", "--set", "Base di lettura=5", "--save"},
		 "Base di lettura: \"5\" non è una delle sue voci: Piano dei conti (0), Anagrafica conti raggruppati (1)."},
	};
	for (const auto& c : cases)
	{
		std::vector<std::string> args = {"--db", m_Db, "--date", "31/12/2026", "open"};
		args.insert(args.end(), c.steps.begin(), c.steps.end());
		const Outcome o = RunKvz(args);
		EXPECT_EQ(o.status, 1) << o.output;
		EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
	}
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_AnagConti WHERE ContoKvz = 'AUDT'"), 0);
	EXPECT_EQ(Count("SELECT COALESCE(SUM(BaseDiLettura), -1) FROM Kvz_Parametri"), base);

	// Item 5 of the account type, remembered by an older release: a new account is economic.
	fs::create_directories(m_Dir / "settings" / "KvzNet.KvzMod");
	std::ofstream(m_Dir / "settings" / "KvzNet.KvzMod" / "KvzMod.config")
		<< "[KvzNet]\nTipoConto=" << ((10043L << 16) + 5) << "\n";
	const Outcome o = RunKvz({"--db", m_Db, "--date", "31/12/2026", "open", conti, "--new", "--set", "ContoKvz=AUDT",
							  "--set", "Descrizione=x", "--save"});
	EXPECT_EQ(o.status, 0) << o.output;
	EXPECT_NE(o.output.find("Il valore '" + std::to_string((10043L << 16) + 5) +
							"' dell'impostazione TipoConto [KvzNet]"),
			  std::string::npos)
		<< o.output;
	EXPECT_EQ(Count("SELECT TipoConto FROM Kvz_AnagConti WHERE ContoKvz = 'AUDT'"), 10043L << 16);
	::unsetenv("KVZ_SETTINGS_DIR");
}

// The grouped-accounts register takes the year, code and description the other registers take;
// an account the import wrote from the host's chart with a longer code and description is found,
// edited and saved as it is. A new account's ledger type follows its account type.
TEST_F(HostSafety, TheGroupedAccountsRegisterKeepsTheRulesOfTheOtherRegisters)
{
	::setenv("KVZ_SETTINGS_DIR", (m_Dir / "settings").c_str(), 1);
	const std::string conti = "KvzNet.KvzMod.KvzDocuments.DAnagConti";
	const long long before = Count("SELECT COUNT(*) FROM Kvz_AnagConti");
	const struct
	{
		std::vector<std::string> steps;
		const char* message;
	} cases[] = {
		{{"--set", "ContoKvz=   ", "--set", "Descrizione=x"}, "Indicare sia l'esercizio che il codice conto."},
		{{"--set", "ContoKvz=A\nB", "--set", "Descrizione=x"}, "ContoKvz: il codice contiene caratteri di controllo."},
		{{"--set", "ContoKvz=" + std::string(36, 'C'), "--set", "Descrizione=x"},
		 "ContoKvz: il codice supera la lunghezza massima di 26 caratteri."},
		{{"--set", "Esercizio=-3", "--set", "ContoKvz=Y1"}, "Esercizio: l'anno -3 non è valido (da 1900 a 9999)."},
		{{"--set", "Esercizio=99999", "--set", "ContoKvz=Y1"}, "Esercizio: l'anno 99999 non è valido (da 1900 a 9999)."},
		{{"--set", "ContoKvz=Y2", "--set", "Descrizione=" + std::string(100, 'd')},
		 "Descrizione: il testo supera la lunghezza massima di 64 caratteri."},
		{{"--set", "ContoKvz=E1", "--set", "TipoMastro=Attività"},
		 "Il tipo mastro Attività non e' di un conto economico: indicare Costi o Ricavi."},
		{{"--set", "ContoKvz=P1", "--set", "TipoConto=Patrimoniale", "--set", "TipoMastro=Costi"},
		 "Il tipo mastro Costi non e' di un conto patrimoniale."},
	};
	for (const auto& c : cases)
	{
		std::vector<std::string> args = {"--db", m_Db, "--date", "31/12/2026", "open", conti, "--new"};
		args.insert(args.end(), c.steps.begin(), c.steps.end());
		args.push_back("--save");
		const Outcome o = RunKvz(args);
		EXPECT_EQ(o.status, 1) << o.output;
		EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
	}
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_AnagConti"), before);

	// Economic with the ledger type remembered as "Attività" (the first item): a cost; a balance-
	// sheet account chosen then: an asset.
	Outcome o = RunKvz({"--db", m_Db, "--date", "31/12/2026", "open", conti, "--new", "--set", "ContoKvz=E2", "--set",
						"Descrizione=Nuovo costo", "--save", "--new", "--set", "ContoKvz=P2", "--set",
						"TipoConto=Patrimoniale", "--set", "Descrizione=Nuova attività", "--save"});
	EXPECT_EQ(o.status, 0) << o.output;
	EXPECT_EQ(Count("SELECT TipoConto * 100 + TipoMastro - (10043 * 65536) * 100 - 10051 * 65536 FROM Kvz_AnagConti "
					"WHERE ContoKvz = 'E2'"),
			  3);
	EXPECT_EQ(Count("SELECT TipoConto * 100 + TipoMastro - (10043 * 65536) * 100 - 10051 * 65536 FROM Kvz_AnagConti "
					"WHERE ContoKvz = 'P2'"),
			  100);

	// As the import writes an account of a host's chart with a long code and description.
	const std::string lungo(30, 'L'), descrizione(80, 'h');
	{
		auto db = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
		db->Execute("INSERT INTO Kvz_AnagConti (Esercizio, ContoKvz, Descrizione, TipoConto, TipoMastro) VALUES (2026, '" +
					lungo + "', '" + descrizione + "', 10043 * 65536, 10051 * 65536 + 3)");
	}
	o = RunKvz({"--db", m_Db, "--date", "31/12/2026", "open", conti, "--find", "--set", "Esercizio=2026", "--set",
				"ContoKvz=" + lungo, "--save", "--edit", "--set", "ProponiInAssest=no", "--save", "--show"});
	EXPECT_EQ(o.status, 0) << o.output;
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_AnagConti WHERE ContoKvz = '" + lungo + "' AND Descrizione = '" +
					descrizione + "' AND ProponiInAssest = 0"),
			  1);
	::unsetenv("KVZ_SETTINGS_DIR");
}

// The grouped-accounts register typed on the command line: an account with two splits, each of
// which gets its base-plan header and twelve months; the same steps again change nothing.
TEST_F(HostSafety, AGroupedAccountWithItsSplitsIsCreatedFromTheCommandLine)
{
	::setenv("KVZ_SETTINGS_DIR", (m_Dir / "settings").c_str(), 1);
	const std::vector<std::string> args{
		"--db", m_Db, "--date", "15/03/2026", "open", "KvzNet.KvzMod.KvzDocuments.DAnagConti", "--new",
		"--set", "ContoKvz=CLI1", "--set", "Descrizione=Costi di prova", "--add-row", "Centri/Commesse",
		"--cell", "Centri/Commesse:1:Codice=PRD", "--add-row", "Centri/Commesse", "--cell", "Centri/Commesse:2:Tipo=Commessa",
		"--pick", "Centri/Commesse:2:Codice=C", "--save", "--show"};
	Outcome o = RunKvz(args);
	EXPECT_EQ(o.status, 0) << o.output;
	EXPECT_NE(o.output.find("mode browse"), std::string::npos) << o.output;
	EXPECT_NE(o.output.find("Produzione"), std::string::npos) << o.output;
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_CentriCommPianoConti WHERE Esercizio = 2026 AND ContoKvz = 'CLI1' AND "
					"InseritoManualmente = 1"),
			  2);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_PianoBaseT WHERE ContoKvz = 'CLI1' AND CodPianoBase IN ('00000001', "
					"'00000002') AND TipoBudget = 15004 * 65536 + 3"),
			  2);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_PianoBaseR r JOIN Kvz_PianoBaseT t ON t.IDPianoBase = r.IDPianoBase "
					"WHERE t.ContoKvz = 'CLI1' AND r.Mese BETWEEN 1 AND 12"),
			  24);
	// The account exists now: a second new one with its key is refused, and nothing is added.
	o = RunKvz(args);
	EXPECT_EQ(o.status, 1) << o.output;
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_PianoBaseT") * 100 + Count("SELECT COUNT(*) FROM Kvz_PianoBaseR"), 224);
	::unsetenv("KVZ_SETTINGS_DIR");
}

}  // namespace

// A model over the base plan reclassified from the command line (the ledger's import before it is
// the kvz_batch tests'); a second run stopped with Ctrl-C keeps the models it finished, leaves the
// one in progress as it was, and says so.
TEST_F(HostSafety, TheReclassificationRunReadsTheBasePlanAndStopsOnCtrlC)
{
	const std::string anno = std::to_string(Count("SELECT MAX(FiscalYear) FROM Erp_FiscalYears"));
	Outcome o;
	{
		// A base-plan account's months, a symbol over it, a model reading it, and many rows after it.
		auto db = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
		db->Execute("INSERT INTO Kvz_PianoBaseR (IDPianoBase, Mese, ContoKvz, Esercizio, SaldoContabile) WITH "
					"RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) SELECT 1, i, '7001', " +
					anno + ", i * 100.5 FROM n");
		db->Execute("INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo) VALUES (" +
					anno + ", 'CE', 'RIC', " + std::to_string(15015L << 16) + ")");
		db->Execute("INSERT INTO Kvz_SimboliPianoBase (Esercizio, ModelloRiclassific, NomeSimbolo, SelSaldo, "
					"TipoOpeConto, ValDaConto) SELECT " + anno + ", 'CE', 'RIC', 1, " + std::to_string(15013L << 16) +
					", MIN(ContoKvz) FROM Kvz_PianoBaseR WHERE Esercizio = " + anno);
		db->Execute("INSERT INTO Kvz_RiclassificazioneTesta (Esercizio, ModelloRiclassific, Descrizione, Priorita) "
					"VALUES (" + anno + ", 'CE', 'Conto economico', 1), (" + anno + ", 'LUNGO', 'Molte righe', 2)");
		db->Execute("INSERT INTO Kvz_RiclassificazioneRighe (Esercizio, ModelloRiclassific, CodRiclassificato, "
					"Posizione, Descrizione, Formula) VALUES (" + anno + ", 'CE', 'R0', 1, 'Ricavi', '_RIC')");
		db->Execute("INSERT INTO Kvz_RiclassificazioneRighe (Esercizio, ModelloRiclassific, CodRiclassificato, "
					"Posizione, Descrizione, Formula) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
					"WHERE i < 1500) SELECT " + anno + ", 'LUNGO', printf('R%04d', i), i, 'Riga ' || i, '1' FROM n");
	}
	std::vector<std::string> run{"--db", m_Db, "open", "KvzNet.KvzMod.KvzDocuments.DRiclassificPianoBase",
								 "--set", "RCL_PBASE_ESERCIZIO=" + anno, "--set", "RCL_PBASE_MESE=12"};
	std::vector<std::string> ce = run;
	ce.insert(ce.end(), {"--set", "RCL_PBASE_MODELLO=CE", "--run"});
	o = RunKvz(ce);
	EXPECT_EQ(o.status, 0) << o.output;
	EXPECT_NE(o.output.find("Calcolo in corso: modello CE (1 di 1), riga R0 Ricavi ..."), std::string::npos) << o.output;
	EXPECT_NE(o.output.find("Riclassificazione terminata.\n--run: done."), std::string::npos) << o.output;
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'CE'"), 12);
	// December's value is the account's base-plan balance of December.
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_Riclassificato R WHERE Mese = 12 AND Valore <> 0 AND ABS(Valore - "
					"(SELECT SUM(SaldoContabile) FROM Kvz_PianoBaseR P WHERE P.Esercizio = R.Esercizio AND P.Mese = 12 "
					"AND P.CentroCommessa = '' AND P.ContoKvz = (SELECT ValDaConto FROM Kvz_SimboliPianoBase))) < 0.005"),
			  1);

	run.insert(run.end(), {"--set", "RCL_PBASE_TUTTI_MOD=Si", "--run"});
	o = RunKvz(run, Input::None, "modello LUNGO (2 di 2), riga R0100 ");
	EXPECT_EQ(o.status, 130) << o.output.substr(o.output.size() > 2000 ? o.output.size() - 2000 : 0);
	EXPECT_NE(o.output.find("kvz: interrupted. Elaborazione interrotta su richiesta utente: 1 modello salvato; il "
							"modello LUNGO non è stato modificato."),
			  std::string::npos)
		<< o.output.substr(o.output.size() > 2000 ? o.output.size() - 2000 : 0);
	// The model saved before the stop stays; the one in progress has none of its rows.
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'CE'"), 12);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'LUNGO'"), 0);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_RiclassificatoTesta WHERE ModelloRiclassific = 'LUNGO'"), 0);
}

// A run whose model names a symbol that does not exist: the other rows are computed and kept,
// but kvz exits non-zero and says which row was left at 0.
TEST_F(HostSafety, ARunWithAFormulaThatCannotBeEvaluatedFailsAndNamesTheRow)
{
	const std::string anno = std::to_string(Count("SELECT MAX(FiscalYear) FROM Erp_FiscalYears"));
	{
		auto db = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
		db->Execute("INSERT INTO Kvz_RiclassificazioneTesta (Esercizio, ModelloRiclassific, Descrizione) VALUES (" +
					anno + ", 'ERR', 'Con errori')");
		db->Execute("INSERT INTO Kvz_RiclassificazioneRighe (Esercizio, ModelloRiclassific, CodRiclassificato, "
					"Posizione, Descrizione, Formula) VALUES (" + anno + ", 'ERR', 'OK', 1, 'Buona', '7'), (" + anno +
					", 'ERR', 'VA', 2, 'Ignota', '_NONESISTE+1')");
	}
	const Outcome o = RunKvz({"--db", m_Db, "open", "KvzNet.KvzMod.KvzDocuments.DRiclassificPianoBase", "--set",
							  "RCL_PBASE_ESERCIZIO=" + anno, "--set", "RCL_PBASE_MESE=12", "--set",
							  "RCL_PBASE_MODELLO=ERR", "--run"});
	EXPECT_EQ(o.status, 1) << o.output;
	EXPECT_NE(o.output.find("modello ERR riga VA (Formula)"), std::string::npos) << o.output;
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_Riclassificato WHERE ModelloRiclassific = 'ERR' AND CodRiclassificato = "
					"'OK' AND Valore = 7"),
			  12);
}

// A run of a few hundred models stopped with Ctrl-C: every model is either as the previous run
// left it or as an uninterrupted run makes it, none in between.
TEST_F(HostSafety, ARunStoppedWithCtrlCLeavesEachModelAsBeforeOrAsAfter)
{
	const std::string anno = std::to_string(Count("SELECT MAX(FiscalYear) FROM Erp_FiscalYears"));
	const int nModelli = 300;
	{
		auto db = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
		db->Execute("INSERT INTO Kvz_RiclassificazioneTesta (Esercizio, ModelloRiclassific, Descrizione, Priorita) WITH "
					"RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(nModelli) +
					") SELECT " + anno + ", printf('M%03d', i), 'Modello ' || i, i FROM n");
		db->Execute("INSERT INTO Kvz_RiclassificazioneRighe (Esercizio, ModelloRiclassific, CodRiclassificato, "
					"Posizione, Descrizione, Formula) WITH RECURSIVE r(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM r "
					"WHERE j < 20) SELECT t.Esercizio, t.ModelloRiclassific, printf('R%02d', r.j), r.j, 'Riga', "
					"CAST(r.j AS TEXT) FROM Kvz_RiclassificazioneTesta t, r WHERE t.Esercizio = " + anno);
	}
	const std::vector<std::string> run{"--db", m_Db, "open", "KvzNet.KvzMod.KvzDocuments.DRiclassificPianoBase",
									   "--set", "RCL_PBASE_ESERCIZIO=" + anno, "--set", "RCL_PBASE_MESE=12",
									   "--set", "RCL_PBASE_TUTTI_MOD=Si", "--run"};
	auto risultati = [&](const std::string& db) {
		std::map<std::string, std::string> perModello;
		auto conn = plv::db::OpenSqlite(db, plv::db::OpenMode::OpenExisting);
		auto st = conn->Prepare("SELECT ModelloRiclassific, group_concat(CodRiclassificato || '/' || Mese || '=' || "
								"Valore, ' ') FROM (SELECT * FROM Kvz_Riclassificato ORDER BY ModelloRiclassific, "
								"CodRiclassificato, Mese) GROUP BY ModelloRiclassific");
		while (st->Step())
			perModello[std::get<std::string>(st->Column(0))] = std::get<std::string>(st->Column(1));
		return perModello;
	};
	Outcome o = RunKvz(run);
	ASSERT_EQ(o.status, 0) << o.output.substr(o.output.size() > 2000 ? o.output.size() - 2000 : 0);
	const auto prima = risultati(m_Db);
	ASSERT_EQ(prima.size(), static_cast<size_t>(nModelli));
	{
		auto db = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
		db->Execute("UPDATE Kvz_RiclassificazioneRighe SET Formula = Formula || '*2'");
	}
	const std::string copia = (m_Dir / "dopo.db").string();
	fs::copy_file(m_Db, copia);
	std::vector<std::string> runCopia = run;
	runCopia[1] = copia;
	ASSERT_EQ(RunKvz(runCopia).status, 0);
	const auto dopo = risultati(copia);

	o = RunKvz(run, Input::None, "modello M150 ");
	const std::string coda = o.output.substr(o.output.size() > 2000 ? o.output.size() - 2000 : 0);
	EXPECT_EQ(o.status, 130) << coda;
	EXPECT_NE(o.output.find("kvz: interrupted. Elaborazione interrotta su richiesta utente: "), std::string::npos) << coda;
	const auto letti = risultati(m_Db);
	ASSERT_EQ(letti.size(), static_cast<size_t>(nModelli));
	int nPrima = 0, nDopo = 0;
	for (const auto& [modello, righe] : letti)
	{
		const bool bPrima = righe == prima.at(modello), bDopo = righe == dopo.at(modello);
		EXPECT_TRUE(bPrima || bDopo) << modello;
		nPrima += bPrima;
		nDopo += bDopo;
	}
	// Stopped half-way: the first models done again, the last ones as they were.
	EXPECT_GE(nDopo, 149);
	EXPECT_GT(nPrima, 0);
	EXPECT_NE(o.output.find(std::to_string(nDopo) + " modelli salvati"), std::string::npos) << coda;
}

// The rebuild of a year stopped with Ctrl-C among the leaves: it says so, ends with status 130 and
// keeps what it committed (the backup), the upper levels not rewritten.
TEST_F(HostSafety, TheAdjustmentRebuildStopsOnCtrlC)
{
	const std::string anno = std::to_string(Count("SELECT MAX(FiscalYear) FROM Erp_FiscalYears"));
	{
		// A ledger, 20 sub-ledgers and 100 accounts under each, every one with its twelve months.
		auto db = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
		db->Execute("DELETE FROM Kvz_Parametri");
		db->Execute("INSERT INTO Kvz_Parametri (IDParam, LenMastro, NrSegmenti, LenSeg1, LenSeg2) VALUES (1, 2, 2, 2, 3)");
		db->Execute("INSERT INTO Kvz_AnagConti (Esercizio, ContoKvz, Descrizione) WITH RECURSIVE n(i) AS (SELECT 0 UNION "
					"ALL SELECT i + 1 FROM n WHERE i < 1999) SELECT " + anno +
					", printf('90%02d%03d', i / 100, i % 100), 'Foglia' FROM n UNION ALL SELECT " + anno +
					", printf('90%02d', i), 'Mastrino' FROM n WHERE i < 20 UNION ALL SELECT " + anno + ", '90', 'Mastro'");
		db->Execute("INSERT INTO Kvz_PianoBaseT (IDPianoBase, Esercizio, ContoKvz, CentroCommessa, TipoCentroComm) "
					"SELECT ROW_NUMBER() OVER (ORDER BY ContoKvz), Esercizio, ContoKvz, '', " +
					std::to_string(15009L << 16) + " FROM Kvz_AnagConti WHERE Esercizio = " + anno);
		db->Execute("INSERT INTO Kvz_PianoBaseR (IDPianoBase, Mese, Esercizio, ContoKvz, CentroCommessa, TipoCentroComm, "
					"SaldoContabile, TotaleAssestato) WITH RECURSIVE m(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM m "
					"WHERE i < 12) SELECT t.IDPianoBase, m.i, t.Esercizio, t.ContoKvz, '', t.TipoCentroComm, 1, 1 FROM "
					"Kvz_PianoBaseT t, m WHERE t.Esercizio = " + anno);
	}
	const Outcome o = RunKvz({"--db", m_Db, "--date", "31/12/" + anno, "open",
							  "KvzNet.KvzMod.KvzDocuments.BDRicostruzAssestamento", "--run"},
							 Input::None, "Riporto dati del conto 90");
	EXPECT_EQ(o.status, 130) << o.output.substr(o.output.size() > 2000 ? o.output.size() - 2000 : 0);
	EXPECT_NE(o.output.find("kvz: interrupted. Elaborazione interrotta su richiesta utente durante la ricostruzione di "
							"mastri e mastrini: quanto scritto fino all'interruzione è stato salvato."),
			  std::string::npos)
		<< o.output.substr(o.output.size() > 2000 ? o.output.size() - 2000 : 0);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_PianoBaseR WHERE BkpSaldoContabile = 1"), 2021 * 12);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_PianoBaseR WHERE SaldoContabile <> 1"), 0);
}

// A second import stopped with Ctrl-C after it has gone through the company's accounts (thousands
// of accounts without balances come last): it says it kept nothing, ends with status 130, and the
// base plan is as the first import left it.
TEST_F(HostSafety, TheLedgerImportStoppedWithCtrlCKeepsNothing)
{
	const std::string anno = std::to_string(Count("SELECT MAX(FiscalYear) FROM Erp_FiscalYears"));
	std::string ultimo;
	{
		auto db = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
		auto st = db->Prepare("SELECT MAX(Account) FROM Erp_ChartOfAccounts");
		ASSERT_TRUE(st->Step());
		ultimo = std::get<std::string>(st->Column(0));
		db->Execute("INSERT INTO Erp_ChartOfAccounts (Account, Description, Ledger, CarriesBalances) WITH RECURSIVE "
					"n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) SELECT '" + ultimo +
					"' || printf('%05d', i), 'Senza saldo', '', 1 FROM n");
	}
	const std::vector<std::string> data{"--db", m_Db, "--date", "31/12/" + anno, "open"};
	auto import = [&](const std::string& mese) {
		std::vector<std::string> args = data;
		args.insert(args.end(), {"KvzNet.KvzMod.KvzBatch.ImportaSaldi", "--set", "Importazione saldi fino al mese:=" + mese,
								 "--set", "anno:=" + anno, "--run"});
		return args;
	};
	std::vector<std::string> init = data;
	init.insert(init.end(), {"KvzNet.KvzMod.KvzBatch.InitRaggrupPdc", "--run"});
	ASSERT_EQ(RunKvz(init).status, 0);
	ASSERT_EQ(RunKvz(import("6")).status, 0);
	const std::string piano = "SELECT COUNT(*) * 1000003 + COALESCE(SUM(Mese * 7 + CAST(SaldoContabile * 100 AS INTEGER)), 0) "
							  "FROM Kvz_PianoBaseR";
	const long long prima = Count(piano);
	const long long testate = Count("SELECT COUNT(*) FROM Kvz_PianoBaseT");
	ASSERT_GT(testate, 0);

	const Outcome o = RunKvz(import("12"), Input::None, "Elaborazione conto " + ultimo + "0");
	const std::string coda = o.output.substr(o.output.size() > 2000 ? o.output.size() - 2000 : 0);
	EXPECT_EQ(o.status, 130) << coda;
	EXPECT_NE(o.output.find("kvz: interrupted. Elaborazione interrotta su richiesta utente: nessuna modifica salvata."),
			  std::string::npos)
		<< coda;
	EXPECT_EQ(Count(piano), prima);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Kvz_PianoBaseT"), testate);
}

// A model row that reads a chain of 100,000 rows, each reading the next: the nesting stops with a
// message naming the chain, within a 1 MB stack, and the run fails instead of crashing.
TEST_F(HostSafety, AChainOfRowsDeeperThanTheStackStopsWithAMessage)
{
	const std::string anno = std::to_string(Count("SELECT MAX(FiscalYear) FROM Erp_FiscalYears"));
	const std::string tipo = std::to_string((15015L << 16) + 3);
	{
		auto db = plv::db::OpenSqlite(m_Db, plv::db::OpenMode::OpenExisting);
		const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) ";
		db->Execute("INSERT INTO Kvz_RiclassificazioneTesta (Esercizio, ModelloRiclassific, Descrizione, Priorita) "
					"VALUES (" + anno + ", 'TESTA', 'Testa', 1), (" + anno + ", 'CATENA', 'Catena', 2)");
		db->Execute("INSERT INTO Kvz_RiclassificazioneRighe (Esercizio, ModelloRiclassific, CodRiclassificato, "
					"Posizione, Descrizione, Formula) VALUES (" + anno + ", 'TESTA', 'T1', 1, 'Testa', '_INIZIO + 1')");
		db->Execute("INSERT INTO Kvz_RiclassificazioneRighe (Esercizio, ModelloRiclassific, CodRiclassificato, "
					"Posizione, Descrizione, Formula) " + n + "SELECT " + anno + ", 'CATENA', printf('C%06d', i), i, "
					"'Anello', CASE WHEN i < 100000 THEN printf('_C%06d + 1', i + 1) ELSE '1' END FROM n");
		db->Execute("INSERT INTO Kvz_AnagSimboli (Esercizio, ModelloRiclassific, NomeSimbolo, TipoSimbolo) " + n +
					"SELECT " + anno + ", 'CATENA', printf('C%06d', i), " + tipo + " FROM n UNION ALL SELECT " + anno +
					", 'TESTA', 'INIZIO', " + tipo);
		db->Execute("INSERT INTO Kvz_SimboliCodRiclassif (Esercizio, ModelloRiclassific, NomeSimbolo, ValoreEsSymb, "
					"ValoreModelloSymb, ValoreModello, ValoreCodice, ValoreCodiceA) " + n + "SELECT " + anno +
					", 'CATENA', printf('C%06d', i), 1, 1, '', printf('C%06d', i), printf('C%06d', i) FROM n UNION ALL "
					"SELECT " + anno + ", 'TESTA', 'INIZIO', 1, 0, 'CATENA', 'C000001', 'C000001'");
	}
	const Outcome o = RunKvz({"--db", m_Db, "open", "KvzNet.KvzMod.KvzDocuments.DRiclassificPianoBase", "--set",
							  "RCL_PBASE_ESERCIZIO=" + anno, "--set", "RCL_PBASE_MESE=12", "--set",
							  "RCL_PBASE_MODELLO=TESTA", "--run"},
							 Input::None, std::nullopt, false, 1024 * 1024);
	EXPECT_EQ(o.status, 1) << o.output;  // a row that could not be evaluated fails the run
	EXPECT_NE(o.output.find("Simboli annidati troppo in profondita' ("), std::string::npos) << o.output;
	EXPECT_NE(o.output.find("): _INIZIO > _C000002 > _C000003 > ... > _C000"), std::string::npos) << o.output;
}

// Two users on one account's adjustments, on SQLite or on the test server: the first opens them
// and waits at the save question while the second saves; the first save is then refused,
// since the parents take each save's difference from the values it loaded.
class TwoUsers : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (plv::db::testing::OnPgBackend())
		{
			KVZ_REQUIRE_PG();
			m_pSchema = std::make_unique<plv::db::testing::PgSchema>(*plv::db::testing::PgTestServer());
			m_Target = m_pSchema->Target();
		}
		else
		{
			char pattern[] = "/tmp/kvz-users-XXXXXX";
			ASSERT_TRUE(::mkdtemp(pattern));
			m_Dir = pattern;
			m_Target = (m_Dir / "az01.db").string();
		}
		// The demo company with its grouped accounts and their base plan.
		for (const std::vector<std::string>& step :
			 {std::vector<std::string>{"--date", "15/12/2026", "init", "--demo", m_Target},
			  {"--db", m_Target, "open", "KvzNet.KvzMod.KvzBatch.InitRaggrupPdc", "--run"},
			  {"--db", m_Target, "--date", "15/12/2026", "open", "KvzNet.KvzMod.KvzBatch.ImportaSaldi",
			   "--set=Importazione saldi fino al mese:=12", "--set", "anno:=2026", "--press",
			   "Anche contabilita' previsionale", "--run"}})
		{
			const Outcome o = RunKvz(step);
			ASSERT_EQ(o.status, 0) << o.output;
		}
	}
	void TearDown() override
	{
		m_pSchema.reset();
		if (!m_Dir.empty())
			fs::remove_all(m_Dir);
	}

	// The account's adjustments of the year.
	double Adjustments(const std::string& account)
	{
		auto db = m_pSchema ? plv::db::OpenPostgres(m_Target)
							: plv::db::OpenSqlite(m_Target, plv::db::OpenMode::OpenExisting);
		auto st = db->Prepare("SELECT SUM(R.ImportoRateo) FROM Kvz_PianoBaseR R JOIN Kvz_PianoBaseT T ON "
							  "T.IDPianoBase = R.IDPianoBase WHERE T.Esercizio = 2026 AND T.ContoKvz = '" + account +
							  "' AND T.CentroCommessa = ''");
		EXPECT_TRUE(st->Step());
		const plv::db::Value v = st->Column(0);
		return std::holds_alternative<double>(v)		 ? std::get<double>(v)
			   : std::holds_alternative<std::int64_t>(v) ? static_cast<double>(std::get<std::int64_t>(v))
														 : 0.0;
	}
	// The first account's adjustments as a total for the year, then closed: the save question.
	std::vector<std::string> Adjust(const std::string& total, std::vector<std::string> before = {})
	{
		before.insert(before.end(), {"--answer=cancellarli?=yes", "--db", m_Target, "--date", "15/12/2026", "open",
									 "KvzNet.KvzMod.KvzDocuments.BDSelezAssestamento", "--dblclick", "Conti:1",
									 "--set=Importo totale=" + total, "--press", "&Ripartizione", "--close"});
		return before;
	}

	std::unique_ptr<plv::db::testing::PgSchema> m_pSchema;
	fs::path m_Dir;
	std::string m_Target;
};

TEST_F(TwoUsers, ASaveOverAnotherUsersChangeIsRefusedAndWritesNothing)
{
	const double account = Adjustments("2001001"), parent = Adjustments("2001"), top = Adjustments("20");

	KvzProcess first(Adjust("1800"), {Input::Terminal});
	ASSERT_TRUE(first.WaitFor("Le salvo?")) << first.Output();
	const Outcome second = RunKvz(Adjust("600", {"--answer=Le salvo?=yes"}));
	ASSERT_EQ(second.status, 0) << second.output;
	EXPECT_NEAR(Adjustments("2001001"), 600, 0.005);
	EXPECT_NEAR(Adjustments("2001"), parent + 600 - account, 0.005);

	first.Type("sì");
	const Outcome o = first.Wait();
	EXPECT_NE(o.status, 0) << o.output;
	EXPECT_NE(o.output.find("Il conto 2001001 e' stato modificato da un altro utente dopo l'apertura: riaprire il conto."),
			  std::string::npos)
		<< o.output;
	EXPECT_NEAR(Adjustments("2001001"), 600, 0.005);
	EXPECT_NEAR(Adjustments("2001"), parent + 600 - account, 0.005);
	EXPECT_NEAR(Adjustments("20"), top + 600 - account, 0.005);

	// Opened again, the account saves.
	const Outcome again = RunKvz(Adjust("1800", {"--answer=Le salvo?=yes"}));
	EXPECT_EQ(again.status, 0) << again.output;
	EXPECT_NEAR(Adjustments("2001001"), 1800, 0.005);
	EXPECT_NEAR(Adjustments("20"), top + 1800 - account, 0.005);
}

// Another user's work holding the company while a step of this user's waits for it: what the user
// is told is the other user's work, in words, never the statement that waited nor a reason that
// is not the true one; the step that could not do its work is refused.
class HeldByAnotherUser : public TwoUsers
{
protected:
	std::unique_ptr<plv::db::Connection> Open()
	{
		return m_pSchema ? plv::db::OpenPostgres(m_Target)
						 : plv::db::OpenSqlite(m_Target, plv::db::OpenMode::OpenExisting);
	}
	// As a long import holds it: on SQLite its transaction's write lock, on the server the batches'
	// lock and the rows it writes (the tables given).
	std::unique_ptr<plv::db::Connection> Hold(const std::vector<std::string>& tables = {})
	{
		auto db = Open();
		if (!m_pSchema)
		{
			db->Execute("BEGIN IMMEDIATE");
			return db;
		}
		db->Begin();
		// The key the batches of the company lock.
		db->Execute("SELECT pg_advisory_xact_lock(" + std::to_string(plv::db::PostgresBatchLockKey(db->Path())) + ")");
		for (const std::string& table : tables)
			db->Execute("LOCK TABLE " + table + " IN EXCLUSIVE MODE");
		return db;
	}
	long long Count(const std::string& sql)
	{
		auto db = Open();
		auto st = db->Prepare(sql);
		EXPECT_TRUE(st->Step());
		const plv::db::Value v = st->Column(0);
		return std::holds_alternative<std::int64_t>(v) ? std::get<std::int64_t>(v) : -1;
	}
	// In the words of the step that waited, or of any statement of it that did.
	static bool NamesTheOtherUser(const Outcome& o)
	{
		return o.output.find("occupata da un'elaborazione in corso di un altro utente") != std::string::npos ||
			   o.output.find("another user's work holds the company's data") != std::string::npos;
	}
	static void ExpectPlain(const Outcome& o)
	{
		for (const char* raw : {"[in: ", "database is locked", "duplicate", "Non è possibile aprire una nuova transazione"})
			EXPECT_EQ(o.output.find(raw), std::string::npos) << raw << "\n" << o.output;
	}
	std::vector<std::string> Kvz(std::vector<std::string> steps)
	{
		std::vector<std::string> args{"--db", m_Target, "--date", "15/12/2026", "open"};
		args.insert(args.end(), steps.begin(), steps.end());
		return args;
	}
};

TEST_F(HeldByAnotherUser, ABudgetWhoseIdentifierCannotBeTakenRefusesTheDoubleClickWithTheReason)
{
	const std::string budgets = "SELECT COUNT(*) FROM Kvz_BudgetT";
	const long long before = Count(budgets);
	const auto budget = Kvz({"KvzNet.KvzMod.KvzDocuments.BDSelezBudget", "--row", "Conti=3", "--dblclick", "Conti:3",
							 "--press", "BDG_PER_TRIMESTRE", "--set=1° trimestre=300", "--press", "BDG_RIPARTISCI",
							 "--save"});
	auto holder = Hold({"Kvz_IDDocumenti"});
	const Outcome o = RunKvz(budget);
	holder->Rollback();
	EXPECT_EQ(o.status, 1) << o.output;
	EXPECT_NE(o.output.find("kvz: --dblclick Conti:3: "), std::string::npos) << o.output;
	EXPECT_TRUE(NamesTheOtherUser(o)) << o.output;
	EXPECT_EQ(o.output.find("Indicare l'esercizio"), std::string::npos) << o.output;
	ExpectPlain(o);
	EXPECT_EQ(Count(budgets), before);

	if (!m_pSchema)
	{
		// A file nobody may write is no other user's work: the reason says what it is.
		fs::permissions(m_Dir, fs::perms::all);
		fs::permissions(m_Target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
		const Outcome ro = RunKvz(budget, Input::None, std::nullopt, true);
		EXPECT_EQ(ro.status, 1) << ro.output;
		EXPECT_NE(ro.output.find("kvz: --dblclick Conti:3: "), std::string::npos) << ro.output;
		EXPECT_EQ(ro.output.find("altro utente"), std::string::npos) << ro.output;
		EXPECT_NE(ro.output.find("read-only"), std::string::npos) << ro.output;
		ExpectPlain(ro);
		fs::permissions(m_Target, fs::perms::owner_read | fs::perms::owner_write);
		EXPECT_EQ(Count(budgets), before);
	}
	const Outcome free = RunKvz(budget);
	EXPECT_EQ(free.status, 0) << free.output;
	EXPECT_GT(Count(budgets), before);
}

TEST_F(HeldByAnotherUser, AModelSaveBehindABatchNamesTheOtherUsersWork)
{
	const std::string righe = "Righe riclassificazioni";
	const auto model = Kvz({"KvzNet.KvzMod.KvzDocuments.DModelliRiclassific", "--new", "--set",
							"ModelloRiclassific=CEH", "--set=Descrizione=Trattenuto", "--add-row", righe,
							"--cell=" + righe + ":1:Codice=VP", "--cell=" + righe + ":1:Formula=1000", "--save"});
	const std::string models = "SELECT COUNT(*) FROM Kvz_RiclassificazioneTesta WHERE ModelloRiclassific = 'CEH'";
	auto holder = Hold({"Kvz_RiclassificazioneTesta", "Kvz_RiclassificazioneRighe"});
	const Outcome o = RunKvz(model);
	holder->Rollback();
	EXPECT_EQ(o.status, 1) << o.output;
	EXPECT_NE(o.output.find("kvz: --save: "), std::string::npos) << o.output;
	EXPECT_TRUE(NamesTheOtherUser(o)) << o.output;
	ExpectPlain(o);
	EXPECT_EQ(Count(models), 0);
	const Outcome free = RunKvz(model);
	EXPECT_EQ(free.status, 0) << free.output;
	EXPECT_EQ(Count(models), 1);
}

TEST_F(HeldByAnotherUser, AnAdjustmentSaveBehindAnotherUsersSaveOfTheAccountSaysWhy)
{
	const double account = Adjustments("2001001");
	// The account's months, held as another user's save of the same account holds them.
	auto holder = Open();
	if (m_pSchema)
	{
		holder->Begin();
		holder->Execute("SELECT R.IDPianoBase FROM Kvz_PianoBaseR R JOIN Kvz_PianoBaseT T ON T.IDPianoBase = "
						"R.IDPianoBase WHERE T.Esercizio = 2026 AND T.ContoKvz = '2001001' FOR UPDATE OF R");
	}
	else
		holder->Execute("BEGIN IMMEDIATE");
	const Outcome o = RunKvz(Adjust("1800", {"--answer=Le salvo?=yes"}));
	holder->Rollback();
	EXPECT_NE(o.status, 0) << o.output;
	EXPECT_NE(o.output.find(m_pSchema ? "Il conto 2001001 e' in uso da un altro utente"
									  : "occupata da un'elaborazione in corso di un altro utente"),
			  std::string::npos)
		<< o.output;
	ExpectPlain(o);
	EXPECT_NEAR(Adjustments("2001001"), account, 0.005);
}

// The print's form rebuilds the operator's work copy of the models: behind a batch it waits as
// the run does, and opens once the batch ends; behind one that does not end it says so.
TEST_F(HeldByAnotherUser, APrintBehindABatchWaitsForIt)
{
	const auto print = Kvz({"KvzNet.KvzMod.KvzDocuments.BDStampaReportRiclassific", "--close"});
	{
		auto holder = Hold({"Kvz_TmpRiclassificazioneTesta"});
		std::thread ends([&] {
			std::this_thread::sleep_for(std::chrono::milliseconds(1500));
			holder->Rollback();
		});
		const Outcome o = RunKvz(print);
		ends.join();
		EXPECT_EQ(o.status, 0) << o.output;
		EXPECT_FALSE(NamesTheOtherUser(o)) << o.output;
		ExpectPlain(o);
	}
	auto holder = Hold({"Kvz_TmpRiclassificazioneTesta"});
	const Outcome o = RunKvz(print);
	holder->Rollback();
	EXPECT_TRUE(NamesTheOtherUser(o)) << o.output;
	ExpectPlain(o);
}
