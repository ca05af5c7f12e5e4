// kvz: the host program. Opens a company database, loads the module libraries, and lets a
// person or a script use what they registered.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CliInteraction.h"
#include "DemoCompany.h"
#include "FormSteps.h"
#include "Host.h"
#include "platform/erp/erpdemo/DemoCompany.h"
#include "platform/erp/erpsetup/CompanySetup.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/TypedInput.h"
#include "platform/plvgenlib/CParsedForm.h"
#include "platform/plvgenlib/EditDistance.h"
#include "platform/plvges/FormDriver.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlRecord.h"
#include "platform/plvoledb/driver/ConnectionString.h"
#include "platform/plvoledb/driver/Driver.h"
#include "platform/plvrendoviewer/CRendoDoc.h"

namespace {

// Values that AddGlobalOptions binds to the command line, filled by app.parse in main and then
// read by main and ApplyGlobalOptions; an option not given keeps its empty or false default.
struct GlobalOptions
{
	std::string db;
	std::string date;
	std::string user;
	bool yes = false;
	bool no = false;
	// Each entry is a "TEXT=REPLY" string, parsed later by CliInteraction::ParseAnswer; a
	// malformed one ends the run with the usage status before any database is opened.
	std::vector<std::string> answers;
	std::string connect;
	std::string chooseFile;
	// Extra add-on libraries, handed to LoadModule under init and to LoadLibraries for every other
	// command.
	std::vector<std::string> libraries;
	std::string reportFormat;
	std::string reportDir;
	std::string csvForm;
	std::string reportChoice;
	// Steps for AnswerDialogs, applied in the order given to the next dialog shown.
	std::vector<std::string> dialog;
	bool verbose = false;
};

// The diagnostic log, where failed internal checks go: $KVZ_LOG, else kvz.log under the user's
// state folder.
std::string DiagnosticLog()
{
	// An empty variable counts as unset, so the search falls through: for example, an empty
	// KVZ_LOG with XDG_STATE_HOME=/s gives /s/kvz/kvz.log.
	if (const char* log = std::getenv("KVZ_LOG"); log && *log)
		return log;
	if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
		return (std::filesystem::path(state) / "kvz" / "kvz.log").string();
	if (const char* home = std::getenv("HOME"); home && *home)
		return (std::filesystem::path(home) / ".local" / "state" / "kvz" / "kvz.log").string();
	// With none of the three variables set, the empty path is passed on as is to SetAssertionLog
	// and SetMessageLog.
	return {};
}

// Failed internal checks are the program's faults: their details go to the log (and to stderr
// under --verbose), the user is told once, as the command ends, that there were some.
class InternalChecks
{
public:
	// Echo and log path are set in the application context before any command runs, so checks
	// failing while options are applied or the database opens are counted too.
	explicit InternalChecks(bool verbose) : m_bVerbose(verbose)
	{
		AfxGetApplicationContext()->SetEchoAssertions(verbose);
		AfxGetApplicationContext()->SetAssertionLog(DiagnosticLog());
	}
	// main declares the object before the command runs, so this runs after the exit status is
	// computed, including on early returns, and its notice follows Finished's messages.
	~InternalChecks()
	{
		const long n = AfxGetApplicationContext()->GetAssertionCount();
		const std::string log = AfxGetApplicationContext()->GetAssertionLogWritten();
		// Nothing is said when no check failed, when --verbose already echoed them to stderr, or
		// when no log file was written to point at.
		if (n == 0 || m_bVerbose || log.empty())
			return;
		CliInteraction::ClearProgress();
		// Example: n == 1 prints "1 internal check failed", any other count adds the "s".
		std::fprintf(stderr, "kvz: %ld internal check%s failed: the details are in %s (please report them)\n", n,
					 n == 1 ? "" : "s", log.c_str());
	}
	// Copying is deleted so that one object makes the one closing report.
	InternalChecks(const InternalChecks&) = delete;
	InternalChecks& operator=(const InternalChecks&) = delete;

private:
	bool m_bVerbose;
};

// Maps a column's data type code to the name RunTables prints; any code not listed shows as "?".
const char* TypeName(WORD type)
{
	switch (type)
	{
	case DATA_STR_TYPE: return "text";
	case DATA_INT_TYPE: return "int";
	case DATA_LNG_TYPE: return "long";
	case DATA_DBL_TYPE: return "double";
	case DATA_MON_TYPE: return "money";
	case DATA_QTY_TYPE: return "quantity";
	case DATA_PERC_TYPE: return "percent";
	case DATA_DATE_TYPE: return "date";
	case DATA_BOOL_TYPE: return "bool";
	case DATA_ENUM_TYPE: return "enum";
	default: return "?";
	}
}

// Rows printed in columns as wide as their widest cell.
void PrintColumns(const std::vector<std::vector<std::string>>& rows, const char* indent = "")
{
	// One width per column index, grown to the longest row seen, since rows may differ in length.
	std::vector<size_t> widths;
	for (auto& row : rows)
		for (size_t i = 0; i < row.size(); ++i)
		{
			widths.resize(std::max(widths.size(), row.size()));
			widths[i] = std::max(widths[i], row[i].size());
		}
	for (auto& row : rows)
	{
		std::string line = indent;
		for (size_t i = 0; i < row.size(); ++i)
			line += i + 1 < row.size() ? row[i] + std::string(widths[i] - row[i].size() + 2, ' ') : row[i];
		// Trailing spaces are cut, which matters when a row ends in empty cells, as RunTables'
		// rows whose key column is "" do.
		line.erase(line.find_last_not_of(' ') + 1);
		std::printf("%s\n", line.c_str());
	}
}

// The application's date, operator and answers, as the options give them.
bool ApplyGlobalOptions(const GlobalOptions& opt, CliInteraction& ui)
{
	if (!opt.date.empty())
	{
		int d = 0, m = 0, y = 0;
		// ReadDate returns an empty reason on success; any reason stops the run with status 2
		// before the application date is touched.
		if (const std::string why = typed_input::ReadDate(opt.date, 1900, d, m, y); !why.empty())
		{
			std::fprintf(stderr, "kvz: --date: \"%s\" %s\n", opt.date.c_str(), why.c_str());
			return false;
		}
		AfxSetApplicationDate(DataDate(d, m, y));
	}
	if (!opt.user.empty())
		AfxSetLoginUser(opt.user);
	// --yes and --no exclude each other at parse time; with neither, questions are asked.
	ui.SetAlways(opt.yes ? CliInteraction::Always::Yes : opt.no ? CliInteraction::Always::No : CliInteraction::Always::Ask);
	if (!opt.connect.empty())
	{
		try
		{
			// SetConnectAnswer throws invalid_argument for a string it rejects; the message is
			// redacted because a connect string can hold a password.
			ui.SetConnectAnswer(opt.connect);
		}
		catch (const std::invalid_argument& e)
		{
			std::fprintf(stderr, "kvz: --connect: %s\n", plv::db::RedactSecrets(e.what()).c_str());
			return false;
		}
	}
	// Set even when empty, unlike the date and the user.
	ui.SetFileAnswer(opt.chooseFile);
	ui.SetMessageLog(DiagnosticLog());
	for (const std::string& a : opt.answers)
	{
		try
		{
			// Answers are added in command-line order; the first malformed one returns false and
			// main exits with the usage status.
			auto [text, answer] = CliInteraction::ParseAnswer(a);
			ui.AddAnswer(text, answer);
		}
		catch (const std::invalid_argument& e)
		{
			std::fprintf(stderr, "kvz: --answer: %s\n", e.what());
			return false;
		}
	}
	return true;
}

// Case-insensitive text folds with the server database's ctype: anything but C folds letters
// beyond ASCII (unlike SQLite) and costs every comparison a trip through the locale.
void AdviseServerCtype(SqlConnection& connection)
{
	// SQLite files have no server ctype, so only server connections are asked.
	if (!connection.IsServer())
		return;
	try
	{
		auto st = connection.Db().Prepare("SHOW lc_ctype");
		// No row back: no advice.
		if (!st->Step())
			return;
		const plv::db::Value v = st->Column(0);
		// A value that is not text, such as a null, gives a null pointer and no note.
		const std::string* ctype = std::get_if<std::string>(&v);
		if (ctype && *ctype != "C" && *ctype != "POSIX")
			std::printf("Note: the database's ctype is %s; one of ctype C compares codes as SQLite does and "
						"imports faster (see the README, Databases).\n",
						ctype->c_str());
	}
	catch (const plv::db::DbError&)
	{
		// Advice only: a server that does not say is left alone.
	}
}

// Opens (passing true, where other commands pass false) and loads the module's libraries, sets up
// the schema, optionally fills the demo company, then reports table and library counts; every
// failure prints one message and returns 1.
int RunInit(KvzHost& host, CliInteraction& ui, const std::string& file, bool demo, bool replace, int scale,
			const std::vector<std::string>& libraries)
{
	if (!host.OpenCompany(file, true))
		return 1;
	// Shown instead of a server's connection string, which may hold a password.
	const std::string shown = host.CompanyName();
	// Setup runs only after every library has loaded, since a failed load returns here first.
	if (!host.LoadModule(libraries))
	{
		std::fprintf(stderr, "kvz: the libraries did not all load: %s was not set up.\n", shown.c_str());
		return 1;
	}
	try
	{
		erp::SetupCompanyDatabase(host.Connection());
	}
	catch (const std::exception& e)
	{
		std::fprintf(stderr, "kvz: setting up the company database failed: %s\n", e.what());
		return 1;
	}
	if (demo)
	{
		// The demo takes the place of the host's data: a company already there is kept unless
		// its replacement is asked for and confirmed.
		const std::vector<CString> held = erp::TablesWithCompanyData(host.Connection());
		if (!held.empty())
		{
			CString tables;
			// At most three table names are listed: five tables a to e read "a, b, c and 2 other
			// tables".
			for (size_t i = 0; i < held.size() && i < 3; ++i)
				tables += (i ? ", " : "") + held[i];
			if (held.size() > 3)
				tables += CString::Formatted(" and %zu other tables", held.size() - 3);
			if (!replace)
			{
				std::fprintf(stderr,
							 "kvz: %s already holds a company's data (%s): the demo company is not put in its "
							 "place (init --demo --replace replaces it, after a question).\n",
							 shown.c_str(), tables.GetString());
				return 1;
			}
			const CString question = CString::Formatted(
				"%s already holds a company's data (%s). Replace them with the demo company?",
				shown.c_str(), tables.GetString());
			// No is the default button; any reply but IDYES keeps the data. The question goes
			// through the current interaction, so --yes, --no or --answer can reply in a script.
			if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
			{
				std::fprintf(stderr, "kvz: the company's data in %s was left as it was.\n", shown.c_str());
				return 1;
			}
		}
		CString why;
		const bool filled = FillDemoCompany(host.Connection(), scale, why);
		// Progress ends whether or not the fill succeeded, before any error line is printed.
		ui.EndProgress();
		if (!filled)
		{
			std::fprintf(stderr, "kvz: the demo company could not be made in %s: %s\n", shown.c_str(),
						 plv::db::RedactSecrets(why.str()).c_str());
			return 1;
		}
	}
	// Counts are read after setup and any demo fill.
	std::printf("Company database %s: %zu tables registered by %zu libraries.\n", shown.c_str(),
				host.Connection().GetCatalog().size(), host.Libraries().GetLibraries().size());
	// Advice comes only after success and never changes the status.
	AdviseServerCtype(host.Connection());
	return 0;
}

// Answers nothing and shows nothing: documents opened only to read their titles.
class SilentInteraction : public IInteraction
{
public:
	// Every question gets CliInteraction's cancel reply for its button type, so a document opened
	// here cannot go ahead on a confirmation.
	int MessageBox(const CString&, UINT nType, const CString&) override { return CliInteraction::CancelAnswer(nType); }
	void Progress(const CString&) override {}
	bool AbortRequested() override { return false; }
};

// The form's title, as the document gives it once open; empty for those that open only from another.
std::string FormTitle(KvzHost& host, CSingleExtDocTemplate& t)
{
	const std::string ns = t.GetNamespace().GetPathName().str();
	// Documents that OpensOnlyFrom names a source for are not run; the title column gets a
	// placeholder text instead.
	if (!OpensOnlyFrom(ns).empty())
		return "(opens only from another document)";
	SilentInteraction silent;
	// The silent interaction stays installed until the function returns, replacing the terminal's
	// for this document only.
	InteractionScope scope(&silent);
	CBaseDocument* pDoc;
	{
		// The user-action scope covers the RunDocument call alone and ends before the result is
		// checked.
		CUserActionScope opening;
		pDoc = host.CommandManager().RunDocument(ns.c_str(), t.GetViewName().GetString());
	}
	// A null document, or one without a state object, gives an empty title and is not closed here.
	if (!pDoc || !AfxExistWebServiceStateObject(pDoc))
		return {};
	// A document that is not a form still opens and is closed, with an empty title.
	auto* pForm = DynamicDownCast<CAbstractFormDoc>(pDoc);
	std::string title = pForm ? pForm->GetFormTitle().str() : std::string();
	pDoc->CloseDocument(FALSE);
	return title;
}

int RunTemplates(KvzHost& host)
{
	// The header row is always there, so a size of one means no templates.
	std::vector<std::vector<std::string>> rows{{"NAMESPACE", "VIEW NAME", "TITLE", "DOCUMENT", "FRAME", "VIEW"}};
	// FormTitle runs every listable document once, so listing templates opens and closes each in
	// turn.
	for (CSingleExtDocTemplate* t : AfxGetBaseApp()->GetTemplates())
		rows.push_back({t->GetNamespace().GetPathName().str(), t->GetViewName().str(), FormTitle(host, *t),
						t->GetDocClass()->m_lpszClassName, t->GetFrameClass()->m_lpszClassName,
						t->GetViewClass()->m_lpszClassName});
	if (rows.size() == 1)
		std::printf("No document templates are registered.\n");
	else
		PrintColumns(rows);
	return 0;
}

int RunTables(KvzHost& host)
{
	const auto catalog = host.Connection().GetCatalog();
	if (catalog.empty())
		std::printf("No tables are registered.\n");
	for (const CatalogEntry& e : catalog)
	{
		// A kind of 2 prints as a view, every other kind as a table.
		std::printf("%s (%s) %s\n", e.tableName.GetString(), e.kind == 2 ? "view" : "table", e.ns.GetPathName().GetString());
		// A record is created only to read its columns and is freed by unique_ptr; an entry
		// without a record class, or not a SqlRecord, prints its heading line alone.
		std::unique_ptr<CObject> obj(e.pRecordClass ? e.pRecordClass->CreateObject() : nullptr);
		auto* pRecord = DynamicDownCast<SqlRecord>(obj.get());
		if (!pRecord)
			continue;
		const auto& key = pRecord->GetPrimaryKey();
		std::vector<std::vector<std::string>> rows;
		for (int i = 0; i < pRecord->GetSize(); ++i)
		{
			// Items IsLocal reports true for are left out of the column list.
			if (pRecord->IsLocal(i))
				continue;
			const CString& column = pRecord->GetItem(i)->m_strColumnName;
			// A column is marked as key when its name appears in the primary key list.
			const bool isKey = std::find(key.begin(), key.end(), column) != key.end();
			rows.push_back({column.str(), TypeName(pRecord->GetDataObjAt(i)->GetDataType()), isKey ? "key" : ""});
		}
		PrintColumns(rows, "  ");
	}
	return 0;
}

// The exit status: an interrupted run says so, with what the stopped work said it kept. A Ctrl-C
// that nothing gave way to came when the work could no longer stop: all of it was done and stays.
int Finished(int rc)
{
	// EndOfWork is called on every path, interrupted or not.
	CliInteraction::EndOfWork();
	if (!CliInteraction::Interrupted())
		return rc;
	CliInteraction::ClearProgress();
	// Only a successful run whose interruption no work heeded keeps status 0; a failed or heeded
	// one reports interruption.
	if (rc == 0 && !CliInteraction::InterruptHeeded())
	{
		std::fprintf(stderr, "kvz: interrupted when the work was already done: all of it is kept.\n");
		return 0;
	}
	std::string kept;
	// Whatever the stopped work listed as kept is joined with spaces onto the message; with
	// nothing listed it reads just "interrupted.".
	for (const std::string& s : CliInteraction::KeptOnInterrupt())
		kept += " " + s;
	std::fprintf(stderr, "kvz: interrupted.%s\n", kept.c_str());
	// The interrupted status replaces rc even when rc was a failure.
	return CliInteraction::kInterruptedStatus;
}

// A command line kvz cannot take: said once, with how to get help, and exit status 2 (the usual
// status of a usage error, which scripts tell from a failed command's 1).
constexpr int kUsageError = 2;
int UsageError(const std::string& why)
{
	std::fprintf(stderr, "kvz: %s\nRun kvz --help for more information.\n", why.c_str());
	return kUsageError;
}

// The parser's complaint, said as kvz says it: a word where a subcommand belongs is named with the
// closest subcommand.
int ParseFailed(const CLI::App& app, const CLI::ParseError& e, int argc, char** argv)
{
	// The predicate accepts every subcommand, so all their names are candidates.
	std::vector<std::string> names;
	for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
		names.push_back(sub->get_name());
	// The first word that is neither an option nor an option's value stands where the subcommand goes.
	for (int i = 1; i < argc; ++i)
	{
		const std::string arg = argv[i];
		if (arg.rfind("-", 0) == 0)
		{
			// The option is looked up by its name before any "=": one taking a value written
			// apart, as in "--db x.db", makes the next word its value and skips it; flags and
			// unknown options skip only themselves.
			const CLI::Option* o = app.get_option_no_throw(arg.substr(0, arg.find('=')));
			if (o && o->get_type_size() != 0 && arg.find('=') == std::string::npos)
				++i;
			continue;
		}
		// When the first free word is a real subcommand, the error lies elsewhere and the parser's
		// own message is used.
		if (std::find(names.begin(), names.end(), arg) != names.end())
			break;
		std::string closest;
		size_t best = std::string::npos;
		for (const std::string& name : names)
			if (const size_t d = EditDistance(arg, name); d < best)
				best = d, closest = name;
		std::string list;
		for (const std::string& name : names)
			list += (list.empty() ? "" : ", ") + name;
		std::string why = "\"" + arg + "\" is not a command (" + list + ")";
		// A suggestion needs a distance of at most max(2, length/3): "tempates" (8 letters, limit
		// 2) is one letter short of "templates" and gets it.
		why += best <= std::max<size_t>(2, arg.size() / 3) ? ". Did you mean '" + closest + "'?" : std::string(".");
		return UsageError(why);
	}
	// No stray word was found: the parser's message stands.
	return UsageError(e.what());
}

// --dialog: the next dialog a document shows is filled with these steps, then confirmed.
void AnswerDialogs(const std::vector<std::string>& steps)
{
	// The steps are captured by copy because the handler runs later, when a document shows its
	// dialog, after this function has returned.
	AfxPushDialogAnswer([steps](CParsedDialog& dialog) {
		FormDriver form(dialog);
		for (const std::string& step : steps)
		{
			const auto eq = step.find('=');
			// A step splits at its first '=', so a value may itself hold '='; a step without one
			// presses the control named.
			const bool bOk = eq == std::string::npos ? form.Press(CString(step))
													 : form.Type(CString(step.substr(0, eq)), CString(step.substr(eq + 1)));
			// The first failing step cancels the dialog and the rest are not tried.
			if (!bOk)
			{
				std::fprintf(stderr, "kvz: --dialog %s: %s\n", step.c_str(), form.GetLastError().GetString());
				return IDCANCEL;
			}
		}
		return IDOK;
	});
}

// The options every command takes, before its name.
void AddGlobalOptions(CLI::App& app, GlobalOptions& opt)
{
	// Registered on the top-level app; main's fallthrough also lets them be written after the
	// subcommand name.
	app.add_option("--db", opt.db,
				   "The company database: a file, or a PostgreSQL database as a postgresql:// URI or libpq "
				   "connection string")
		->type_name("FILE");
	app.add_option("--date", opt.date, "The application date (dd/mm/yyyy or yyyy-mm-dd)")->type_name("DATE");
	app.add_option("--user", opt.user, "The operator's name")->type_name("NAME");
	auto* yes = app.add_flag("--yes", opt.yes,
							 "Answer yes (ok) to every question (questions are read from a terminal only: a script "
							 "answers with --yes, --no or --answer, never on stdin)");
	// Giving both --yes and --no is a parse error, reported with status 2.
	app.add_flag("--no", opt.no, "Answer no (cancel) to every question")->excludes(yes);
	app.add_option("--answer", opt.answers,
				   "Answer the questions whose text contains TEXT with REPLY (yes, no, ok, cancel), "
				   "whatever --yes and --no say")
		->type_name("TEXT=REPLY");
	app.add_option("--connect", opt.connect,
				   "Answer the connection test with this connect string (\"DSN=NAME;...\"), or cancel it "
				   "with \"cancel\"")
		->type_name("STRING");
	app.add_option("--choose-file", opt.chooseFile,
				   "Answer the file dialogs (\"&Sfoglia\") with this path, or cancel them with \"cancel\"")
		->type_name("PATH");
	app.add_option("--library", opt.libraries, "Load a further add-on library after the module's")->type_name("FILE");
	app.add_option("--report-format", opt.reportFormat,
				   "The form of the reports written: pdf, xlsx or csv (default: the report's own, else pdf)")
		->type_name("FORMAT");
	app.add_option("--report-dir", opt.reportDir,
				   "The folder the reports are written to (default: NAME-report beside the database NAME.db); "
				   "- writes the report to stdout (messages then go to stderr), a CSV as one table whose first "
				   "column, Parte, names the part of the report a row belongs to; with --json its text goes "
				   "inside the JSON document, so only a CSV")
		->type_name("DIR");
	app.add_option("--csv-form", opt.csvForm,
				   "The form of a CSV: plain (UTF-8, ',' between fields, '.' decimals; the default on stdout) "
				   "or excel (byte-order mark, ';', decimal comma, CRLF, as a spreadsheet set to Italian "
				   "opens it; the default in a file)")
		->type_name("FORM");
	app.add_option("--dialog", opt.dialog,
				   "Fill the next dialog a document shows, then press OK: TEXT=VALUE types into a control, TEXT "
				   "alone presses a button or radio button (repeat it for several controls)")
		->type_name("TEXT[=VALUE]");
	app.add_flag("--verbose", opt.verbose,
				 "Print the documents opened with their classes, the widget classes in --show, and the failed "
				 "internal checks on stderr too (they always go to $KVZ_LOG, default ~/.local/state/kvz/kvz.log)");
	app.add_option("--report-choice", opt.reportChoice, "The report chosen wherever a document offers a choice")
		->type_name("NAMESPACE");
}

}  // namespace

int main(int argc, char** argv)
{
	// Parses the command line, checks combinations the parser cannot, applies the global options,
	// then runs init, or opens the company and runs templates, tables or open; parse and option
	// errors return 2, failed commands 1.
	CLI::App app{"kvz: management accounting on the general ledger.", "kvz"};
	// Exactly one subcommand is required; none is a parse error.
	app.require_subcommand(1);
	// Options a subcommand does not know are passed up to the app, so global options may follow
	// the subcommand.
	app.fallthrough();
	app.set_version_flag("--version", "kvz " KVZ_VERSION, "Print the version and exit");
	GlobalOptions opt;
	AddGlobalOptions(app, opt);

	auto* init = app.add_subcommand("init", "Create a company database with every table of the module's libraries");
	std::string initFile;
	bool demo = false;
	init->add_option("FILE", initFile, "The database file or PostgreSQL database, which must exist (default: --db)");
	auto* demoFlag = init->add_flag("--demo", demo, "Fill in the demo company");
	bool replace = false;
	init->add_flag("--replace", replace,
				   "With --demo: replace the company's data that the database already holds, after a question")
		->needs(demoFlag);
	int scale = 1;
	// The scale is range-checked from 1 to kMaxDemoScale and requires --demo.
	init->add_option("--scale", scale, "Multiply the demo company's accounts, cost centres, jobs and entries")
		->check(CLI::Range(1, erp::kMaxDemoScale))
		->needs(demoFlag);
	auto* templates = app.add_subcommand("templates", "List the registered document templates");
	auto* tables = app.add_subcommand("tables", "List the registered tables with their columns");
	auto* open = app.add_subcommand("open", "Open a document by namespace and drive its form, in the order given");
	std::string ns, view = "Default";
	// "kvz open NAMESPACE --help" lists the document's controls; without a namespace, the options.
	open->set_help_flag();
	bool openHelp = false;
	open->add_flag("--help,-h", openHelp,
				   "With a NAMESPACE: list its controls, grids, buttons and commands; after steps, those of the "
				   "document they left open (one opened by a double-click or a button)");
	open->add_option("NAMESPACE", ns,
					 "The document's namespace (KvzNet.KvzMod.KvzDocuments.DParametri), or its last part when "
					 "only one document ends so (DParametri)");
	open->add_option("--view", view, "The view name (Default, Unattended)")->capture_default_str();
	FormStepOptions formSteps;
	bool json = false;
	// Adds the step options and --json to open; Collect later returns the steps in command-line
	// order.
	formSteps.Add(*open, json);

	try
	{
		app.parse(argc, argv);
	}
	catch (const CLI::Success& e)
	{
		// Prints the help or version and returns its status.
		return app.exit(e);  // --help, --version
	}
	catch (const CLI::ParseError& e)
	{
		return ParseFailed(app, e, argc, argv);
	}
	// "open --help" without a namespace prints the subcommand's option help and succeeds.
	if (open->parsed() && ns.empty())
	{
		if (openHelp)
		{
			std::printf("%s", open->help().c_str());
			return 0;
		}
		return UsageError("open needs the document's NAMESPACE (kvz --db FILE templates lists them)");
	}
	// init takes its file as an argument or --db; every other command needs --db.
	if (init->parsed() && initFile.empty() && opt.db.empty())
		return UsageError("init needs the database FILE (or --db FILE)");
	if (!init->parsed() && opt.db.empty())
		return UsageError("--db FILE is required");
	// stdout is the JSON document alone: a report sent there goes inside it, which only a text can.
	if (json && opt.reportDir == "-" && CString(opt.reportFormat).CompareNoCase("csv") != 0)
		return UsageError("--json with --report-dir - takes the report's text into the JSON document, so it needs "
						  "--report-format csv (a PDF or XLSX is no text: write it to a folder)");

	CliInteraction ui;
	// Bad options stop with status 2 before interrupts are caught or anything is opened.
	if (!ApplyGlobalOptions(opt, ui))
		return kUsageError;
	ui.CatchInterrupt();
	// ui answers questions for the rest of main; objects are destroyed in reverse order, so checks
	// reports while ui is still installed.
	InteractionScope scope(&ui);
	InternalChecks checks(opt.verbose);

	try
	{
		// The host is destroyed as the try block ends, before the checks' notice.
		KvzHost host;
		if (init->parsed())
		{
			// The FILE argument wins over --db.
			const std::string file = initFile.empty() ? opt.db : initFile;
			return Finished(RunInit(host, ui, file, demo, replace, scale, opt.libraries));
		}
		// A server's handshake moves on while the libraries' code loads.
		host.StartOpening(opt.db);
		const bool libraries = host.LoadLibraries(opt.libraries);
		if (!host.OpenCompany(opt.db, false))
			return 1;
		// A report option the host rejects is a usage error, status 2.
		if (!host.SetReportOutput(opt.reportFormat, opt.reportDir, opt.db, opt.csvForm))
			return kUsageError;
		AfxSetReportChoice(CString(), CString(opt.reportChoice));
		if (!opt.dialog.empty())
			AnswerDialogs(opt.dialog);
		// RegisterLibraries runs even when loading failed, as it comes first in the expression,
		// and schema changes are printed either way.
		const bool loaded = host.RegisterLibraries() && libraries;
		for (const CString& change : host.Connection().GetSchemaChanges())
			std::fprintf(stderr, "Schema of %s: %s.\n", host.CompanyName().c_str(), change.GetString());
		if (!loaded)
		{
			std::fprintf(stderr, "kvz: the libraries did not all load: nothing was done.\n");
			return 1;
		}
		int rc = 0;
		if (templates->parsed())
			rc = RunTemplates(host);
		else if (tables->parsed())
			rc = RunTables(host);
		else if (open->parsed())
		{
			std::string why;
			// A last part matching exactly one document becomes its full namespace; otherwise the
			// result is empty and why holds the reason.
			ns = FullDocumentName(ns, why);
			if (ns.empty())
			{
				std::fprintf(stderr, "kvz: %s\n", why.c_str());
				return 1;
			}
			std::vector<FormStep> steps = formSteps.Collect(*open);
			// Help after steps is run as a final step, so it lists the document those steps left
			// open.
			if (openHelp && !steps.empty())
				steps.push_back({"--help", ""});
			rc = openHelp && steps.empty() ? RunOpenHelp(host, ns, view)
										   : RunOpen(host, ui, ns, view, steps, json, formSteps.MaxRows(), formSteps.Columns(),
												 opt.verbose);
			// A document may go on after a report it could not write: the command has failed.
			if (rc == 0 && AfxGetReportRenderer()->GetFailedCount() > 0)
			{
				std::fprintf(stderr, "kvz: a report was not written.\n");
				rc = 1;
			}
		}
		return Finished(rc);
	}
	catch (const std::exception& e)
	{
		// Any exception that escapes is printed redacted, and Finished may still turn status 1
		// into the interrupted one.
		CliInteraction::ClearProgress();
		std::fprintf(stderr, "kvz: %s\n", plv::db::RedactSecrets(e.what()).c_str());
		return Finished(1);
	}
}
