// kvz_walk: random walks off the demo's path. From a copy of the finished demo company, a seeded
// generator drives the documents through `kvz open` one step at a time, as a person would, and
// after each step:
//  - a step that succeeds (exit 0) leaves every invariant of the company true (kvz_check, with the
//    stored results of the models a run just computed);
//  - a step that is refused or fails leaves the module's tables as they were (a logical dump);
//  - a print by code shows what is stored (PrintCheck.cpp);
//  - no step crashes, hangs or trips a sanitizer.
// A failing walk is shrunk to the fewest steps that still fail the same way, printed as the kvz
// commands that reproduce it.
#include "app/walk/Company.h"
#include "app/walk/PrintCheck.h"
#include "app/walk/Relations.h"
#include "app/walk/Steps.h"
#include "platform/plvoledb/driver/Postgres.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace walk {
namespace {

struct Options {
    std::string kvz, check, templ, work, tag = "w";
    int year = 2026;
    std::vector<uint64_t> seeds = {1};
    int steps = 40;
    double seconds = 0;  // 0: no bound
    double shrinkSeconds = 300;
    int stepTimeout = 300;
    bool everyKind = false;
    int pairs = 0;  // > 0: this many pairs of steps at once a seed, instead of steps one by one
    // Each step also on a copy of this server database, the two companies compared at the end of
    // each seed (the walk's template then an SQLite file).
    std::string alsoTempl;
};

struct Failure {
    std::string signature;  // what fails, compared when shrinking: the same fault, not any
    std::string text;
};

// How often a kind was drawn, refused as expected (kept the company as it was) and succeeded.
struct Tally {
    int drawn = 0, refused = 0, succeeded = 0;
};

// A kind drawn this often that never did what it is for fails the walk: by then a kind that works
// one time in four has shown it (the chance of ten misses is under 6%), and a walk of the fixed seeds
// draws the same steps every time, so a kind that fails this way fails it always, not by luck.
constexpr int kDrawsToJudge = 10;

// Kinds that type what must be refused (a mistyped amount or formula, a code that clashes, a
// symbol a formula names deleted): what they are for is the refusal, which must then happen; every
// other kind must now and then succeed (a delete of a code in use, confirmed, is done).
bool MeantToBeRefused(const std::string& kind)
{
    auto ends = [&](const std::string& tail) { return kind.size() > tail.size() && kind.ends_with(tail); };
    return ends("-mistyped") || ends("-clash") || kind == "symbol-delete-used";
}

// The kinds that never did what they are for (drawn at least kDrawsToJudge times), one line each.
std::string KindsNeverDone(const std::map<std::string, Tally>& kinds)
{
    std::string out;
    for (const auto& [kind, t] : kinds) {
        if (t.drawn < kDrawsToJudge)
            continue;
        if (MeantToBeRefused(kind) ? t.refused == 0 : t.succeeded == 0)
            out += fmt::format("FAIL: {} drawn {} times was never {}\n", kind, t.drawn, MeantToBeRefused(kind) ? "refused" : "done");
    }
    return out;
}

std::string KindsSummary(const std::map<std::string, Tally>& kinds)
{
    std::string out = fmt::format("kvz_walk: by kind, drawn / refused as expected / succeeded (judged from {} draws):\n", kDrawsToJudge);
    for (const auto& [kind, t] : kinds)
        out += fmt::format("  {:<28} {:>5} {:>5} {:>5}{}\n", kind, t.drawn, t.refused, t.succeeded,
                           t.drawn < kDrawsToJudge ? "  (too few to judge)" : MeantToBeRefused(kind) ? "  (meant to be refused)" : "");
    return out;
}

std::string Quote(const std::string& s)
{
    if (!s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-./:=,@+%") == std::string::npos)
        return s;
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ProcessResult {
    int status = 0;
    int signal = 0;
    bool timedOut = false;
    std::string output;
};

// Starts a program with stdout and stderr into outFile, stdin empty, in a process group of its
// own (stopped whole when it runs past the timeout).
pid_t StartProcess(const std::vector<std::string>& argv, const std::string& settingsDir, const std::string& outFile)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        setpgid(0, 0);
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        if (!settingsDir.empty())
            setenv("KVZ_SETTINGS_DIR", settingsDir.c_str(), 1);
        // In a sanitizer build the leak checker's stop of a process that ends with a server
        // connection now and then crashes by itself ("Tracer caught signal 11"), which a walk
        // would take for a fault of the step; leaks are the other tests' business.
        std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
        if (asan.find("detect_leaks") == std::string::npos)
            setenv("ASAN_OPTIONS", (asan.empty() ? "detect_leaks=0" : asan + ":detect_leaks=0").c_str(), 1);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

ProcessResult WaitProcess(pid_t pid, const std::string& outFile, Clock::time_point deadline)
{
    ProcessResult r;
    int wstatus = 0;
    for (;;) {
        pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid)
            break;
        if (Clock::now() > deadline) {
            r.timedOut = true;
            kill(-pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFSIGNALED(wstatus))
        r.signal = WTERMSIG(wstatus);
    else if (WIFEXITED(wstatus))
        r.status = WEXITSTATUS(wstatus);
    r.output = ReadFile(outFile);
    return r;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& settingsDir, const std::string& outFile,
                         int timeoutSeconds)
{
    pid_t pid = StartProcess(argv, settingsDir, outFile);
    return WaitProcess(pid, outFile, Clock::now() + std::chrono::seconds(timeoutSeconds));
}

std::string Tail(const ProcessResult& r)
{
    std::string out = r.output;
    if (out.size() > 2500)
        out = "..." + out.substr(out.size() - 2500);
    return out;
}

// A step that crashed, hung or tripped a sanitizer.
std::optional<Failure> ProcessFault(const ProcessResult& r, int timeout)
{
    if (r.timedOut)
        return Failure{"timeout", fmt::format("the step ran past {} s:\n{}", timeout, Tail(r))};
    if (r.signal)
        return Failure{"crash", fmt::format("the step ended by signal {}:\n{}", r.signal, Tail(r))};
    if (r.output.find("Sanitizer") != std::string::npos || r.output.find("runtime error:") != std::string::npos)
        return Failure{"sanitizer", "a sanitizer reported during the step:\n" + Tail(r)};
    return std::nullopt;
}

// A run that meets formulas it cannot evaluate leaves them at 0, keeps the rest and says so
// with a non-zero status: a run done, whose results of those rows no formula gives.
bool KeptWithErrors(const ProcessResult& r, const Step& s)
{
    return r.status == 1 && !s.results.empty() && r.output.find("Riclassificazione terminata con errori") != std::string::npos;
}

// Drivers the run could not compute keep their shares and rows of kind 9 as before: the drivers'
// rules then hold the last run's figures, not this one's.
bool DriversNotComputed(const std::string& output)
{
    return output.find(" non ricalcolato, quote e righe") != std::string::npos ||
           output.find(" non ricalcolati, quote e righe") != std::string::npos;
}

// The rows a run that ended with errors named as left at 0, with the columns whose formulas failed:
// "modello M riga C (Formula, Budget A, Formula3)".
struct FailedRow {
    std::string model, code;
    std::vector<std::string> columns;  // the stored columns
};

std::vector<FailedRow> FailedRows(const std::string& output)
{
    static const std::map<std::string, std::string> kStored = {
        {"Formula", "Valore"},     {"Budget A", "ValoreBudgetA"}, {"Budget B", "ValoreBudgetB"}, {"Budget C", "ValoreBudgetC"},
        {"Formula1", "Valore1"},   {"Formula2", "Valore2"},       {"Formula3", "Valore3"},       {"Formula4", "Valore4"},
        {"Formula5", "Valore5"},   {"Formula6", "Valore6"},       {"Formula7", "Valore7"},       {"Formula8", "Valore8"},
        {"Formula10", "Valore10"}};  // Valore9 holds the running total, not column 9's formula
    std::vector<FailedRow> rows;
    const size_t start = output.find("Riclassificazione terminata con errori");
    if (start == std::string::npos)
        return rows;
    const std::string line = output.substr(start, output.find('\n', start) - start);
    for (size_t at = line.find("modello "); at != std::string::npos; at = line.find("modello ", at + 1)) {
        const size_t riga = line.find(" riga ", at), open = line.find(" (", riga == std::string::npos ? at : riga),
                     close = line.find(')', open == std::string::npos ? at : open);
        if (riga == std::string::npos || open == std::string::npos || close == std::string::npos)
            break;
        FailedRow row{line.substr(at + 8, riga - at - 8), line.substr(riga + 6, open - riga - 6), {}};
        if (row.model.find(' ') != std::string::npos || row.code.find(' ') != std::string::npos)
            continue;
        std::istringstream cols(line.substr(open + 2, close - open - 2));
        for (std::string col; std::getline(cols, col, ',');) {
            col.erase(0, col.find_first_not_of(' '));
            if (auto it = kStored.find(col); it != kStored.end())
                row.columns.push_back(it->second);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The first line of a refusal that shows the database's own text instead of a message of the
// module's ("" when none does): a person cannot act on a constraint's name or an aborted transaction.
std::string RawServerText(const std::string& output)
{
    static const char* const raw[] = {"duplicate key value", "violates ", "current transaction is aborted", "deadlock detected",
                                      "could not serialize access", "[in: ", "SQLSTATE", "database is locked", "SQLITE_",
                                      "UNIQUE constraint failed", "constraint failed", "canceling statement due to",
                                      "server closed the connection", "could not obtain lock", "terminating connection"};
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        for (const char* r : raw)
            if (line.find(r) != std::string::npos)
                return line;
    return "";
}

// In a pair, whether step s leaves unchanged what the other step's run computes from: a print or
// a comparison. Another run may rewrite results the run reads, or share out drivers' rows.
bool OnlyReads(const Step& s)
{
    return s.kind == "print" || s.kind == "compare";
}

class Walker {
public:
    explicit Walker(Options o) : o_(std::move(o)) {}
    int Main();

private:
    struct Context {
        Company company;
        std::string settings, dir;
        // The accounts an adjustment or budget saved on a centre or job with a split percentage
        // left unbalanced on purpose (upper case).
        std::set<std::string> unbalanced;
        // Models and codes a symbol was saved for after they were deleted (upper case).
        std::set<std::string> waiting;
        // Models copied (source, copy), upper case.
        std::vector<std::pair<std::string, std::string>> copies;
        // A driver was given another code and the run made again, and one so moved past another
        // driver (once each a seed).
        bool driverRenamed = false, driverMoved = false;
    };
    // After a run with the drivers: on a copy of the company before it (beforeRun), one driver
    // given a code that sorts after the others' and the run made again gives the same data.
    std::optional<Failure> RenameKeepsFigures(const Context& c, const Step& run, const std::string& beforeRun, int index);
    int DriverCount(const Company& company) const
    {
        return static_cast<int>(Number(company.Query("SELECT COUNT(*) FROM KvzDriversTesta WHERE Esercizio = ?", {int64_t{o_.year}})[0][0]));
    }
    // After a run that computed a copied model and its source: the same figures, while both still
    // compute from the same header, rows and symbols.
    std::optional<Failure> CopiesAgree(const Context& c, const Step& run, const std::string& models);
    // The step left the levels above its account as they were, and said so: allowed from now on.
    void NoteUnbalanced(Context& c, const Step& s, const std::string& output) const;
    // A symbol saved for a model or code that is not there (its partner deleted it first): the
    // symbol waits for its owner, as the symbol's form allows.
    void NoteWaiting(Context& c, const Step& s) const;
    // The checker's fault lines less those the unbalanced accounts explain ("" when none is left).
    std::string NotExplained(const Context& c, const std::string& output);
    // Two users at once: the steps drawn one after the other from the same company, the second
    // started offset seconds after the first (b first when bFirst).
    struct Pair {
        Step a, b;
        double offset = 0;
        bool bFirst = false;
        bool sameField = false;  // a pair on one record (its steps' typed): both type the same field
    };
    // A pair on one record: each field holds what one of the users who saved typed, as one order
    // or the other leaves it.
    std::optional<Failure> SameRecordKept(const Context& c, const Pair& p, const bool done[2]) const;
    Context Fresh(const std::string& name, const std::string& templ = "");
    // The same seed on SQLite and on the server: each step's outcome and the data at the end alike.
    int MainBackends();
    std::string alsoTemplate_;
    // user: "" the first user, "2" the second (each its own settings and report folder).
    std::vector<std::string> KvzArgs(const Context& c, const Step& s, const std::string& user = "") const;
    void Post(Context& c, const Step& s) const;
    std::optional<Failure> ExecutePair(Context& c, const Pair& p, int index, bool done[2]);
    std::string PairReproduction(const std::vector<Pair>& pairs) const;
    int MainPairs();
    // succeeded: set to whether the step was done (else it was refused); user as for KvzArgs.
    std::optional<Failure> Execute(Context& c, const Step& s, bool check, int index, bool* succeeded = nullptr,
                                   const std::string& user = "");
    // A pair whose run the other step could have fed: the pair's outcome must be one of the two
    // orders. Each order is replayed step by step on a copy of the company before the pair (its
    // runs checked as in a walk of single steps); serial: set when the outcome is one of them.
    std::optional<Failure> OneOfTheOrders(const Context& c, const Pair& p, const Context& before, int index, bool& serial);
    std::string ResultsModels(const Company& company, const std::string& spec) const;
    // results: the models a run computed; a run over part of the year (its months and the
    // company before it) also keeps the other months.
    std::optional<Failure> Check(Context& c, const std::string& results, int index, const Step* run = nullptr,
                                 const std::string& before = "");
    // After a run that ended with errors: the rows it named as left at 0 hold 0 in the run's months.
    std::optional<Failure> FailedRowsAtZero(const Context& c, const std::string& output, const Step& run) const;
    // A yearly total spread over the months adds back to what was typed.
    std::optional<Failure> SpreadAddsUp(const Context& c, const Step& s) const;
    // Every run checked, or said why not: the counts the summary gives.
    void CountRun(const Step& s, bool done, bool checked, bool withErrors);
    std::string RunsSummary() const
    {
        return fmt::format("kvz_walk: runs done {}: checked {} ({} of them ended with errors), unchecked {}; checks whose faults "
                           "were all of accounts left unbalanced on purpose: {}; copies of models compared with their sources: {}; drivers "
                           "renamed and run again: {} ({} of them moved past another){}\n",
                           runsChecked_ + runsUnchecked_, runsChecked_, runsWithErrorsChecked_, runsUnchecked_, unbalancedAllowed_,
                           copiesCompared_, driversRenamed_, driversMoved_, o_.pairs > 0 ? fmt::format("; pairs found one of the two orders: {}", pairsSerial_) : "");
    }
    bool StillFails(const std::vector<Step>& steps, const Failure& f);
    std::vector<Step> Shrink(std::vector<Step> steps, const Failure& f);
    std::string Reproduction(const std::vector<Step>& steps) const;

    Options o_;
    std::string template_;
    int replays_ = 0;
    // Where the time goes: the steps, the checker, the dumps.
    double stepSeconds_ = 0, checkSeconds_ = 0, dumpSeconds_ = 0;
    int runsChecked_ = 0, runsUnchecked_ = 0, runsWithErrorsChecked_ = 0;
    // Checks whose every fault an unbalanced account explained.
    int unbalancedAllowed_ = 0;
    // Copies compared with their sources after a run; drivers renamed and run again.
    int copiesCompared_ = 0, driversRenamed_ = 0, driversMoved_ = 0;
    // Pairs whose outcome was compared with the two orders (and was one of them).
    int pairsSerial_ = 0;
};

Walker::Context Walker::Fresh(const std::string& name, const std::string& templ)
{
    Context c;
    c.dir = (fs::path(o_.work) / name).string();
    fs::remove_all(c.dir);
    fs::create_directories(c.dir);
    c.settings = c.dir + "/settings";
    fs::create_directories(c.settings);
    c.company = Company::Copy(templ.empty() ? template_ : templ, c.dir, fmt::format("walk_{}_{}", o_.tag, name));
    return c;
}

int Walker::MainBackends()
{
    alsoTemplate_ = PrepareTemplate(o_.alsoTempl, (fs::path(o_.work) / "template-server").string(), fmt::format("walk_{}_stemplate", o_.tag));
    struct DropTemplate {
        const std::string& target;
        ~DropTemplate()
        {
            try {
                Company::Existing(target).Drop();
            } catch (const std::exception&) {
            }
        }
    } dropTemplate{alsoTemplate_};
    auto start = Clock::now();
    int faults = 0, totalSteps = 0;
    for (uint64_t seed : o_.seeds) {
        Context file = Fresh(fmt::format("seed{}", seed)), server = Fresh(fmt::format("server{}", seed), alsoTemplate_);
        Generator g(seed, o_.year, o_.everyKind);
        std::vector<Step> done;
        std::string fault;
        for (int i = 0; i < o_.steps && fault.empty(); ++i) {
            Step s = g.Next(file.company);
            done.push_back(s);
            ++totalSteps;
            bool onFile = false, onServer = false;
            if (auto f = Execute(file, s, true, i, &onFile))
                fault = fmt::format("step {} ({}) on SQLite: {}", i + 1, s.kind, f->text);
            else if (auto f2 = Execute(server, s, true, i, &onServer))
                fault = fmt::format("step {} ({}) on PostgreSQL: {}", i + 1, s.kind, f2->text);
            else if (onFile != onServer)
                fault = fmt::format("step {} ({}) was {} on SQLite and {} on PostgreSQL", i + 1, s.kind, onFile ? "done" : "refused",
                                    onServer ? "done" : "refused");
        }
        if (fault.empty())
            if (std::string differ = DumpDifference(DumpComparable(file.company), DumpComparable(server.company), 30); !differ.empty())
                fault = fmt::format("after {} steps the two companies differ (SQLite -, PostgreSQL +):\n{}", done.size(), differ);
        file.company.Drop();
        server.company.Drop();
        if (fault.empty()) {
            fs::remove_all(file.dir);
            fs::remove_all(server.dir);
            continue;
        }
        ++faults;
        std::cout << fmt::format("FAIL: seed {}: {}\nThe steps (seed {}):\n{}", seed, fault, seed, Reproduction(done));
        std::cout.flush();
    }
    std::cout << fmt::format("kvz_walk: {} steps over {} seeds on SQLite and PostgreSQL in {:.0f} s, {} seed(s) apart\n", totalSteps,
                             o_.seeds.size(), std::chrono::duration<double>(Clock::now() - start).count(), faults);
    std::cout << RunsSummary();
    if (faults == 0)
        std::cout << "kvz_walk: every seed ended in the same data on both backends\n";
    return faults ? 1 : 0;
}

std::vector<std::string> Walker::KvzArgs(const Context& c, const Step& s, const std::string& user) const
{
    std::vector<std::string> a = {o_.kvz, "--db", c.company.Target(), "--date", fmt::format("31/12/{}", o_.year),
                                  "--report-dir", c.dir + "/report" + user, "--report-format", "csv"};
    a.insert(a.end(), s.args.begin(), s.args.end());
    return a;
}

// The models whose results a run computed, named for the checker.
std::string Walker::ResultsModels(const Company& company, const std::string& spec) const
{
    if (spec.empty())
        return "";
    std::vector<Row> rows;
    const int64_t year = o_.year;
    if (spec == "*") {
        rows = company.Query("SELECT ModelloRiclassific FROM Kvz_RiclassificazioneTesta WHERE Esercizio = ? AND TipoModello % 65536 = 0 "
                             "ORDER BY ModelloRiclassific", {year});
    } else if (spec[0] == '@') {
        rows = company.Query("SELECT ModelloRiclassific FROM Kvz_RiclassificazioneRaggrupp WHERE Esercizio = ? AND CodRaggrupp = ? "
                             "ORDER BY ModelloRiclassific", {year, spec.substr(1)});
    } else {
        auto dots = spec.find("..");
        rows = company.Query("SELECT ModelloRiclassific FROM Kvz_RiclassificazioneTesta WHERE Esercizio = ? AND TipoModello % 65536 = 0 "
                             "AND ModelloRiclassific BETWEEN ? AND ? ORDER BY ModelloRiclassific",
                             {year, spec.substr(0, dots), spec.substr(dots + 2)});
    }
    std::string list;
    for (const auto& r : rows)
        list += (list.empty() ? "" : ",") + Text(r[0]);
    return list;
}

namespace {
std::string Upper(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}
}  // namespace

std::optional<Failure> Walker::Check(Context& c, const std::string& results, int index, const Step* run,
                                     const std::string& before)
{
    if (o_.check.empty())
        return std::nullopt;
    std::vector<std::string> argv = {o_.check, c.company.Target(), "--year", std::to_string(o_.year)};
    if (!results.empty()) {
        argv.insert(argv.end(), {"--results", results, "--data-kind", std::to_string(run ? run->dataKind : 0)});
        if (run && run->drivers)
            argv.push_back("--drivers");
        if (run && (run->runFrom != 1 || run->runTo != 12)) {
            argv.insert(argv.end(), {"--months", fmt::format("{}-{}", run->runFrom, run->runTo)});
            if (!before.empty())
                argv.insert(argv.end(), {"--before", before});
        }
    }
    auto t0 = Clock::now();
    ProcessResult r = RunProcess(argv, "", fmt::format("{}/check-{}.txt", c.dir, index), o_.stepTimeout);
    checkSeconds_ += std::chrono::duration<double>(Clock::now() - t0).count();
    if (r.status == 0 && !r.signal && !r.timedOut)
        return std::nullopt;
    if (r.status == 1 && !r.signal && !r.timedOut) {
        const std::string faults = NotExplained(c, r.output);
        if (faults.empty()) {
            ++unbalancedAllowed_;
            return std::nullopt;
        }
        // One fault per line, "RULE-NAME: ...": the rules broken are the fault.
        std::set<std::string> rules;
        std::istringstream in(faults);
        for (std::string line; std::getline(in, line);)
            if (auto colon = line.find(": "); colon != std::string::npos && line.find(' ') > colon && colon > 0)
                rules.insert(line.substr(0, colon));
        std::string sig = "check";
        for (const auto& rule : rules)
            sig += " " + rule;
        std::string text = r.output.size() > 3000 ? r.output.substr(0, 3000) + "...\n" : r.output;
        return Failure{sig, "an invariant does not hold after the step:\n" + text};
    }
    throw std::runtime_error(fmt::format("the checker {} could not check {} (status {}): {}", o_.check, c.company.Target(),
                                         r.status, r.output));
}

std::optional<Failure> Walker::FailedRowsAtZero(const Context& c, const std::string& output, const Step& run) const
{
    for (const FailedRow& row : FailedRows(output)) {
        // A model whose share formula failed ("riga testata") is not computed and stores nothing
        // (rows other procedures fill, kinds 6 to 9, are theirs).
        if (row.code == "testata") {
            auto found = c.company.Query("SELECT Mese, CodRiclassificato FROM Kvz_Riclassificato WHERE Esercizio = ? AND ModelloRiclassific = ? "
                                         "AND TipoDatoPianoBase % 65536 = ? AND Mese BETWEEN ? AND ? AND TipoRiga % 65536 NOT BETWEEN 6 AND 9 "
                                         "ORDER BY Mese, CodRiclassificato",
                                         {int64_t{o_.year}, row.model, int64_t{run.dataKind}, int64_t{run.runFrom}, int64_t{run.runTo}});
            if (!found.empty())
                return Failure{"failed-share-kept",
                               fmt::format("the run said the model {} was not computed (its share formula failed), yet month {} holds "
                                           "its row {}:\n{}",
                                           row.model, Text(found[0][0]), Text(found[0][1]),
                                           output.size() > 2500 ? output.substr(output.size() - 2500) : output)};
        }
        for (const std::string& column : row.columns) {
            auto found = c.company.Query(fmt::format("SELECT Mese, {} FROM Kvz_Riclassificato WHERE Esercizio = ? AND ModelloRiclassific = ? "
                                                     "AND CodRiclassificato = ? AND TipoDatoPianoBase % 65536 = ? AND Mese BETWEEN ? AND ? "
                                                     "AND {} <> 0 ORDER BY Mese",
                                                     column, column),
                                         {int64_t{o_.year}, row.model, row.code, int64_t{run.dataKind}, int64_t{run.runFrom},
                                          int64_t{run.runTo}});
            if (!found.empty())
                return Failure{"failed-row-kept",
                               fmt::format("the run said the row {} of the model {} was left at 0 ({}), yet month {} holds {}:\n{}", row.code,
                                           row.model, column, Text(found[0][0]), Text(found[0][1]),
                                           output.size() > 2500 ? output.substr(output.size() - 2500) : output)};
        }
    }
    return std::nullopt;
}

std::optional<Failure> Walker::CopiesAgree(const Context& c, const Step& run, const std::string& models)
{
    if (models.empty() || c.copies.empty())
        return std::nullopt;
    const std::string list = "," + Upper(models) + ",";
    for (const auto& [source, copy] : c.copies) {
        if (list.find("," + source + ",") == std::string::npos || list.find("," + copy + ",") == std::string::npos)
            continue;
        const std::string print = ModelFingerprint(c.company, o_.year, source);
        if (print.empty() || print != ModelFingerprint(c.company, o_.year, copy))
            continue;
        ++copiesCompared_;
        if (std::string differ = CopyDiffers(c.company, o_.year, source, copy, run.dataKind, run.runFrom, run.runTo); !differ.empty())
            return Failure{"copy-differs", "a model copied and run does not give its source's figures: " + differ};
    }
    return std::nullopt;
}

std::optional<Failure> Walker::RenameKeepsFigures(const Context& c, const Step& run, const std::string& beforeRun, int index)
{
    const auto [driver, code] = DriverToRename(Company::Existing(beforeRun), o_.year);
    if (driver.empty())
        return std::nullopt;
    Context o = c;
    o.dir = c.dir + "/renamed";
    fs::remove_all(o.dir);
    fs::create_directories(o.dir);
    o.settings = o.dir + "/settings";
    if (fs::exists(c.settings))
        fs::copy(c.settings, o.settings, fs::copy_options::recursive);
    o.company = Company::Copy(beforeRun, o.dir, fmt::format("walk_{}_renamed", o_.tag));
    struct DropCopy {
        const Company& copy;
        ~DropCopy()
        {
            try {
                copy.Drop();
            } catch (const std::exception&) {
            }
        }
    } dropCopy{o.company};
    auto steps = RenameDriverSteps(o.company, o_.year, driver, code);
    Step again = run;
    again.args.clear();
    std::string said;
    for (auto& args : steps) {
        again.args = args;
        ProcessResult r = RunProcess(KvzArgs(o, again), o.settings, fmt::format("{}/step-{}-{}.txt", o.dir, index, said.size()), o_.stepTimeout);
        said += Tail(r);
        if (r.status != 0 || ProcessFault(r, o_.stepTimeout))
            return Failure{"driver-rename-refused", fmt::format("the driver {} could not be given the code {} as a person would (deleted, "
                                                                "then made again):\n{}", driver, code, said)};
    }
    ProcessResult r = RunProcess(KvzArgs(o, run), o.settings, fmt::format("{}/step-{}-run.txt", o.dir, index), o_.stepTimeout);
    if (r.status != 0 || ProcessFault(r, o_.stepTimeout))
        return Failure{"driver-rename-run", fmt::format("with the driver {} under the code {} the same run ended with exit {}:\n{}", driver,
                                                        code, r.status, Tail(r))};
    ++driversRenamed_;
    if (DriverCount(o.company) > 1)
        ++driversMoved_;
    const std::string differ = DumpDifference(DumpComparable(c.company, run.dataKind),
                                              CodeReplaced(DumpComparable(o.company, run.dataKind), code, driver), 12);
    if (!differ.empty())
        return Failure{"driver-rename", fmt::format("the driver {} under the code {} (its place among the drivers changed) gives other "
                                                    "data after the same run (as it was -, renamed +, the code read back):\n{}",
                                                    driver, code, differ)};
    fs::remove_all(o.dir);
    return std::nullopt;
}

std::optional<Failure> Walker::SpreadAddsUp(const Context& c, const Step& s) const
{
    if (s.spreadTotal.empty())
        return std::nullopt;
    // "1234,56" or "-12,30"; anything else was refused or is not an amount to hold the months to.
    std::string typed = s.spreadTotal;
    if (typed.find_first_not_of("-0123456789,") != std::string::npos || std::count(typed.begin(), typed.end(), ',') != 1)
        return std::nullopt;
    std::replace(typed.begin(), typed.end(), ',', '.');
    const double total = std::strtod(typed.c_str(), nullptr);
    auto sums = c.company.Query("SELECT t.TipoBudget, SUM(r.ImportoMese) FROM Kvz_BudgetT t JOIN Kvz_BudgetR r ON r.IDBudget = t.IDBudget "
                                "WHERE t.Esercizio = ? AND t.ContoKvz = ? AND t.CentroCommessa = '' GROUP BY t.TipoBudget ORDER BY 1",
                                {int64_t{o_.year}, s.spreadAccount});
    std::string held;
    for (const auto& r : sums) {
        if (std::abs(Number(r[1]) - total) < 0.005)
            return std::nullopt;
        held += fmt::format(" {:.2f} (budget type {})", Number(r[1]), Text(r[0]));
    }
    return Failure{"spread-total", fmt::format("the budget of {} typed as a total of {} and spread holds in its months{}", s.spreadAccount,
                                               s.spreadTotal, held.empty() ? " nothing" : held)};
}

void Walker::CountRun(const Step& s, bool done, bool checked, bool withErrors)
{
    if (s.results.empty() || !done)
        return;
    ++(checked ? runsChecked_ : runsUnchecked_);
    if (checked && withErrors)
        ++runsWithErrorsChecked_;
}

void Walker::NoteUnbalanced(Context& c, const Step& s, const std::string& output) const
{
    if (!s.unbalances.empty() && output.find("Viene generata una squadratura dei dati") != std::string::npos)
        c.unbalanced.insert(Upper(s.unbalances));
}

void Walker::NoteWaiting(Context& c, const Step& s) const
{
    for (const std::string& a : s.args)
        for (const char* owner : {"PB_SYMB_MODELLO=", "EX_SYMB_MODELLO="})
            if (a.starts_with(owner)) {
                const std::string code = a.substr(std::string(owner).size());
                const int64_t y = o_.year;
                if (Number(c.company.Query("SELECT (SELECT COUNT(*) FROM Kvz_RiclassificazioneTesta WHERE Esercizio = ? AND "
                                           "ModelloRiclassific = ?) + (SELECT COUNT(*) FROM Kvz_CodExtracontabili WHERE Esercizio = ? "
                                           "AND CodExtracont = ?)", {y, code, y, code})[0][0]) == 0)
                    c.waiting.insert(Upper(code));
            }
}

// The module's own warning names the case: a centre's or job's adjustment saved from its selection
// while its split has a percentage changes the account and its linked account, not the levels
// above (their sums break) nor the other centres' shares (theirs break); a budget so saved
// carries its change nowhere (the centres' budget shares break). Those faults, on those accounts,
// are what the person was told; any other is a fault. A rule whose lines run past those shown is
// judged by the lines shown.
std::string Walker::NotExplained(const Context& c, const std::string& output)
{
    std::string left;
    std::set<std::string> explainedRules, otherRules;
    std::vector<std::pair<std::string, std::string>> more;  // rule, its "... and N more" line
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(": ");
        if (colon == std::string::npos || colon == 0 || line.find(' ') < colon || line.starts_with("kvz_check")) {
            continue;
        }
        const std::string rule = line.substr(0, colon);
        if (line.compare(colon + 2, 8, "... and ") == 0) {
            more.emplace_back(rule, line);
            continue;
        }
        bool explained = false;
        // "RULE: year Y, CODE, CENTRE, month M: ..."
        if (rule == "orphan-symbol" && !c.waiting.empty()) {
            const size_t code = line.find(", ", colon), centre = code == std::string::npos ? code : line.find(", ", code + 2);
            const size_t end = centre == std::string::npos ? centre : line.find(", ", centre + 2);
            if (end != std::string::npos && c.waiting.count(Upper(line.substr(centre + 2, end - centre - 2))))
                explained = true;
        }
        if (const size_t code = line.find(", ", colon); !c.unbalanced.empty() && code != std::string::npos) {
            const size_t end = line.find(", ", code + 2);
            const std::string account = Upper(line.substr(code + 2, end == std::string::npos ? 0 : end - code - 2));
            for (const std::string& u : c.unbalanced) {
                if ((rule == "split-share" || rule == "budget-share") && account == u)
                    explained = true;
                if (rule == "base-plan-parent-sum" && account.size() < u.size() && u.starts_with(account))
                    explained = true;
            }
        }
        (explained ? explainedRules : otherRules).insert(rule);
        if (!explained)
            left += line + "\n";
    }
    for (const auto& [rule, line] : more)
        if (!explainedRules.count(rule) || otherRules.count(rule))
            left += line + "\n";
    return left;
}

// The host's ledger, as its posting would leave it: the month's debit of the account.
void Walker::Post(Context& c, const Step& s) const
{
    c.company.Execute("UPDATE Erp_ChartOfAccountsBalances SET Debit = Debit + ? WHERE FiscalYear = ? AND BalanceYear = ? "
                      "AND BalanceMonth = ? AND Account = ? AND BalanceType % 65536 = 0",
                      {s.amount, int64_t(o_.year), int64_t(o_.year), int64_t(s.month), s.account});
}

std::optional<Failure> Walker::Execute(Context& c, const Step& s, bool check, int index, bool* succeeded, const std::string& user)
{
    // What the company held before the step, for a step that fails: a server's dump, or a copy of
    // the file (dumped only when needed).
    Dump before;
    std::string snapshot;
    auto t0 = Clock::now();
    if (check && c.company.IsServer()) {
        before = DumpModule(c.company);
    } else if (check) {
        snapshot = c.dir + "/before.db";
        for (const char* suffix : {"", "-wal"}) {
            fs::remove(snapshot + suffix);
            if (fs::exists(c.company.Target() + suffix))
                fs::copy_file(c.company.Target() + suffix, snapshot + suffix);
        }
    }
    // A run over part of the year is checked against the company before it: on a server a copy
    // of the database, on SQLite the copy of the file above.
    bool partialRun = check && !s.results.empty() && (s.runFrom != 1 || s.runTo != 12);
    // Every other table the run writes by month keeps its other months too.
    const Dump otherMonths = partialRun ? DumpOtherMonths(c.company, s.runFrom, s.runTo) : Dump{};
    // The first run of a seed with the drivers over the whole year is run again with one driver
    // renamed (its delete zeroes its shares in every month and data kind: those of the run's
    // kind are then all made again), and so is the first where the driver then moves past another.
    const bool renameDriver = check && s.drivers && s.brokenDriver.empty() && s.runFrom == 1 && s.runTo == 12 &&
                              (!c.driverRenamed || (!c.driverMoved && DriverCount(c.company) > 1));
    std::optional<Company> beforeRun;
    if ((partialRun || renameDriver) && c.company.IsServer())
        beforeRun = Company::Copy(c.company.Target(), c.dir, fmt::format("walk_{}_before", o_.tag));
    struct DropCopy {
        std::optional<Company>& copy;
        ~DropCopy()
        {
            try {
                if (copy)
                    copy->Drop();
            } catch (const std::exception&) {
            }
        }
    } dropBefore{beforeRun};
    std::string beforeTarget = !partialRun ? "" : beforeRun ? beforeRun->Target() : snapshot;
    auto t1 = Clock::now();
    dumpSeconds_ += std::chrono::duration<double>(t1 - t0).count();
    ProcessResult r;
    if (s.ledger) {
        Post(c, s);
    } else {
        r = RunProcess(KvzArgs(c, s, user), c.settings + user, fmt::format("{}/step-{}{}.txt", c.dir, index, user), o_.stepTimeout);
    }
    stepSeconds_ += std::chrono::duration<double>(Clock::now() - t1).count();
    if (r.status == 0) {
        NoteUnbalanced(c, s, r.output);
        if (!s.copyName.empty())
            c.copies.emplace_back(Upper(s.copiedFrom), Upper(s.copyName));
    }
    if (!check) {
        if (succeeded)
            *succeeded = r.status == 0 || KeptWithErrors(r, s);
        return std::nullopt;
    }
    auto tail = [&] { return Tail(r); };
    if (auto f = ProcessFault(r, o_.stepTimeout))
        return f;
    bool keptWithErrors = KeptWithErrors(r, s);
    if (s.unanswered && r.status == 0)
        return Failure{"not-asked", "the step was done without the question nobody answered:\n" + tail()};
    if (!s.brokenDriver.empty() &&
        (r.status == 0 || (keptWithErrors && r.output.find("Driver " + s.brokenDriver + ":") == std::string::npos)))
        return Failure{"broken-driver-run",
                       fmt::format("the run did not fail the driver {}, which needs a code one of its targets has no row of:\n{}",
                                   s.brokenDriver, tail())};
    if (succeeded)
        *succeeded = r.status == 0 || keptWithErrors;
    if (r.status == 0 || keptWithErrors) {
        // A run that ended with errors wrote every model it computed, the formulas it could not
        // evaluate left at 0: the models are held to the rules all the same, those rows to 0.
        Step run = s;
        if (keptWithErrors && DriversNotComputed(r.output))
            run.drivers = false;
        const std::string models = ResultsModels(c.company, s.results);
        CountRun(s, true, true, keptWithErrors);
        if (auto f = Check(c, models, index, &run, beforeTarget))
            return f;
        if (keptWithErrors)
            if (auto f = FailedRowsAtZero(c, r.output, s))
                return f;
        if (partialRun)
            if (std::string changed = DumpDifference(otherMonths, DumpOtherMonths(c.company, s.runFrom, s.runTo)); !changed.empty())
                return Failure{"other-months-changed", fmt::format("the run over months {} to {} changed other months:\n{}\nits output:\n{}",
                                                                   s.runFrom, s.runTo, changed, tail())};
        if (auto f = SpreadAddsUp(c, s))
            return f;
        if (r.status == 0)
            if (auto f = CopiesAgree(c, s, models))
                return f;
        if (renameDriver && r.status == 0 && !DriversNotComputed(r.output)) {
            c.driverRenamed = true;
            c.driverMoved = c.driverMoved || DriverCount(c.company) > 1;
            if (auto f = RenameKeepsFigures(c, s, beforeRun ? beforeRun->Target() : snapshot, index))
                return f;
        }
        if (!s.printModel.empty()) {
            std::string difference = CheckPrint(c.company, r.output, o_.year, s.printModel, s.printFrom, s.printTo);
            if (!difference.empty())
                return Failure{"print", "the print does not show what is stored:\n" + difference};
        }
        return std::nullopt;
    }
    if (!snapshot.empty())
        before = DumpModule(Company::Existing(snapshot));
    std::string difference = DumpDifference(before, DumpModule(c.company));
    if (!difference.empty())
        return Failure{"refused-changed", fmt::format("the step failed (exit {}) and changed the company:\n{}\nits output:\n{}",
                                                      r.status, difference, tail())};
    return std::nullopt;
}

bool Walker::StillFails(const std::vector<Step>& steps, const Failure& f)
{
    ++replays_;
    Context c = Fresh("shrink");
    std::optional<Failure> got;
    for (size_t i = 0; i < steps.size(); ++i)
        got = Execute(c, steps[i], i + 1 == steps.size(), static_cast<int>(i));
    c.company.Drop();
    fs::remove_all(c.dir);
    return got && got->signature == f.signature;
}

// Delta debugging over the steps before the failing one (which stays last): the fewest that
// still give the same fault, within the time allowed.
std::vector<Step> Walker::Shrink(std::vector<Step> steps, const Failure& f)
{
    auto until = Clock::now() + std::chrono::duration<double>(o_.shrinkSeconds);
    Step last = steps.back();
    std::vector<Step> rest(steps.begin(), steps.end() - 1);
    auto with = [&](std::vector<Step> v) {
        v.push_back(last);
        return v;
    };
    if (StillFails(with({}), f))
        return with({});
    size_t n = 2;
    while (rest.size() >= 1 && Clock::now() < until) {
        size_t chunk = (rest.size() + n - 1) / n;
        bool reduced = false;
        for (size_t start = 0; start < rest.size() && Clock::now() < until; start += chunk) {
            std::vector<Step> complement(rest.begin(), rest.begin() + static_cast<long>(start));
            complement.insert(complement.end(), rest.begin() + static_cast<long>(std::min(start + chunk, rest.size())), rest.end());
            if (complement.size() < rest.size() && StillFails(with(complement), f)) {
                rest = complement;
                n = std::max<size_t>(n - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            if (n >= rest.size())
                break;
            n = std::min(rest.size(), n * 2);
        }
    }
    return with(rest);
}

std::string Walker::Reproduction(const std::vector<Step>& steps) const
{
    bool server = plv::db::IsPostgresTarget(template_);
    std::string out;
    std::string db = server ? "\"$DB\"" : "x.db";
    if (server) {
        out += fmt::format("  createdb -T {} walk_repro; DB=<the server>/walk_repro\n", Quote(template_));
    } else {
        out += fmt::format("  sqlite3 {} \".backup x.db\"\n", Quote(o_.templ));
    }
    out += "  export KVZ_SETTINGS_DIR=$(mktemp -d)\n";
    std::string client = server ? "psql \"$DB\" -c" : "sqlite3 x.db";
    for (const auto& s : steps) {
        if (s.ledger) {
            out += fmt::format("  {} \"UPDATE Erp_ChartOfAccountsBalances SET Debit = Debit + {} WHERE FiscalYear = {} AND BalanceYear = {} "
                               "AND BalanceMonth = {} AND Account = '{}' AND BalanceType % 65536 = 0\"\n",
                               client, s.amount, o_.year, o_.year, s.month, s.account);
            continue;
        }
        out += fmt::format("  kvz --db {} --date 31/12/{} --report-format csv", db, o_.year);
        for (const auto& a : s.args) {
            out += ' ';
            out += Quote(a);
        }
        out += "\n";
    }
    if (!steps.empty() && !steps.back().ledger) {
        const Step& last = steps.back();
        std::string results, partial;
        if (!last.results.empty()) {
            results = fmt::format("{} --results MODELS --data-kind {}  # the models the run computed",
                                  last.drivers ? " --drivers" : "", last.dataKind);
            if (last.runFrom != 1 || last.runTo != 12) {
                partial = fmt::format(" --months {}-{} --before BEFORE", last.runFrom, last.runTo);
                results += ", BEFORE a copy of the company made before the run";
            }
        }
        out += fmt::format("  kvz_check {} --year {}{}{}\n", db, o_.year, partial, results);
    }
    return out;
}

int Walker::Main()
{
    template_ = PrepareTemplate(o_.templ, (fs::path(o_.work) / "template").string(), fmt::format("walk_{}_template", o_.tag));
    struct DropTemplate {
        const std::string& target;
        ~DropTemplate()
        {
            if (!plv::db::IsPostgresTarget(target))
                return;
            try {
                Company::Existing(target).Drop();
            } catch (const std::exception&) {
            }
        }
    } dropTemplate{template_};
    if (o_.pairs > 0)
        return MainPairs();
    if (!o_.alsoTempl.empty())
        return MainBackends();
    auto start = Clock::now();
    auto timeLeft = [&] { return o_.seconds <= 0 || Clock::now() - start < std::chrono::duration<double>(o_.seconds); };
    int totalSteps = 0, seedsRun = 0, faults = 0;
    std::map<std::string, Tally> kinds;
    for (uint64_t seed : o_.seeds) {
        if (!timeLeft())
            break;
        ++seedsRun;
        int faultsBefore = faults;
        Context c = Fresh(fmt::format("seed{}", seed));
        Generator g(seed, o_.year, o_.everyKind);
        std::vector<Step> done;
        for (int i = 0; i < o_.steps && timeLeft(); ++i) {
            Step s = g.Next(c.company);
            done.push_back(s);
            ++totalSteps;
            Tally& tally = kinds[s.kind];
            ++tally.drawn;
            bool succeeded = false;
            auto f = Execute(c, s, true, i, &succeeded);
            if (!f) {
                ++(succeeded ? tally.succeeded : tally.refused);
                continue;
            }
            ++faults;
            std::cout << fmt::format("FAIL: seed {}, step {} ({}): {}\n", seed, i + 1, s.kind, f->text);
            std::cout.flush();
            std::vector<Step> shrunk = Shrink(done, *f);
            std::cout << fmt::format("The {} of {} steps that reproduce it (seed {}, {} replays):\n{}", shrunk.size(), done.size(), seed,
                                     replays_, Reproduction(shrunk));
            std::cout.flush();
            break;
        }
        c.company.Drop();
        // A walk that kept the company sound leaves nothing to look at.
        if (faults == faultsBefore)
            fs::remove_all(c.dir);
    }
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    std::cout << fmt::format("kvz_walk: {} steps over {} seeds in {:.0f} s on {}, {} fault(s)\n", totalSteps, seedsRun, secs,
                             plv::db::IsPostgresTarget(template_) ? "PostgreSQL" : "SQLite", faults);
    std::cout << KindsSummary(kinds);
    std::cout << fmt::format("kvz_walk: {:.0f} s in kvz, {:.0f} s in the checker, {:.0f} s in dumps\n", stepSeconds_, checkSeconds_,
                             dumpSeconds_);
    std::cout << RunsSummary();
    // A walk cut short by a fault has not drawn what it would have: only a whole walk is judged.
    if (faults == 0) {
        std::string never = KindsNeverDone(kinds);
        std::cout << never;
        if (!never.empty())
            return 1;
    }
    if (faults == 0)
        std::cout << "kvz_walk: every step kept the company sound\n";
    return faults ? 1 : 0;
}

// Both steps of a pair started as two users would, the second after the offset; then each must
// have been done or refused with a message a person reads, and the company must be sound.
std::optional<Failure> Walker::ExecutePair(Context& c, const Pair& p, int index, bool done[2])
{
    const Step* steps[2] = {&p.a, &p.b};
    std::string outs[2] = {fmt::format("{}/step-{}a.txt", c.dir, index), fmt::format("{}/step-{}b.txt", c.dir, index)};
    pid_t pids[2] = {-1, -1};
    auto start = [&](int k) {
        if (steps[k]->ledger)
            Post(c, *steps[k]);
        else
            pids[k] = StartProcess(KvzArgs(c, *steps[k], k == 0 ? "" : "2"), k == 0 ? c.settings : c.settings + "2", outs[k]);
    };
    // A run the other step may feed is judged by the two orders, replayed from the company (and
    // each user's settings) as they were before the pair.
    std::optional<Context> before;
    struct DropBefore {
        std::optional<Context>& before;
        ~DropBefore()
        {
            try {
                if (before)
                    before->company.Drop();
            } catch (const std::exception&) {
            }
        }
    } dropBefore{before};
    for (int k = 0; k < 2 && !before; ++k)
        if (!steps[k]->results.empty() && !OnlyReads(*steps[1 - k])) {
            auto t = Clock::now();
            before = c;
            before->dir = c.dir + "/before-pair";
            fs::remove_all(before->dir);
            fs::create_directories(before->dir);
            before->company = Company::Copy(c.company.Target(), before->dir, fmt::format("walk_{}_pair", o_.tag));
            before->settings = before->dir + "/settings";
            for (const std::string user : {"", "2"})
                if (fs::exists(c.settings + user))
                    fs::copy(c.settings + user, before->settings + user, fs::copy_options::recursive);
            dumpSeconds_ += std::chrono::duration<double>(Clock::now() - t).count();
        }
    auto t0 = Clock::now();
    int first = p.bFirst ? 1 : 0;
    start(first);
    std::this_thread::sleep_for(std::chrono::duration<double>(p.offset));
    start(1 - first);
    auto deadline = Clock::now() + std::chrono::seconds(o_.stepTimeout);
    ProcessResult r[2];
    for (int k = 0; k < 2; ++k)
        if (pids[k] > 0)
            r[k] = WaitProcess(pids[k], outs[k], deadline);
    stepSeconds_ += std::chrono::duration<double>(Clock::now() - t0).count();
    for (int k = 0; k < 2; ++k) {
        const char* who = k == 0 ? "first" : "second";
        if (auto f = ProcessFault(r[k], o_.stepTimeout)) {
            f->text = fmt::format("the {} step ({}): {}", who, steps[k]->kind, f->text);
            return f;
        }
        done[k] = r[k].status == 0 || KeptWithErrors(r[k], *steps[k]);
        if (done[k])
            continue;
        if (std::string line = RawServerText(r[k].output); !line.empty())
            return Failure{"raw-message", fmt::format("the {} step ({}) was refused with the database's own text:\n  {}\nits output:\n{}", who,
                                                      steps[k]->kind, line, Tail(r[k]))};
        if (r[k].output.find_first_not_of(" \n\r\t") == std::string::npos)
            return Failure{"silent-refusal", fmt::format("the {} step ({}) ended with exit {} and said nothing", who, steps[k]->kind,
                                                         r[k].status)};
    }
    for (int k = 0; k < 2; ++k)
        if (done[k]) {
            NoteUnbalanced(c, *steps[k], r[k].output);
            NoteWaiting(c, *steps[k]);
        }
    // The results a run computed are checked here when the other step could not have changed
    // what they are computed from (it was refused or only read); else the pair's outcome must be
    // one of the two orders, whose runs are checked one after the other.
    auto onlyReads = [&](int k) { return !done[k] || OnlyReads(*steps[k]); };
    bool serial = false;
    for (int k = 0; k < 2 && !serial; ++k)
        if (done[k] && !steps[k]->results.empty() && !onlyReads(1 - k)) {
            if (!before)
                throw std::logic_error("a pair to replay in either order, and no copy of the company before it");
            if (auto f = OneOfTheOrders(c, p, *before, index, serial))
                return f;
        }
    std::string results;
    std::optional<Step> run;
    bool checkedRun[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        const Step& s = *steps[k];
        // Two runs done together go to the two orders: at most one run is checked here.
        if (!done[k] || s.results.empty() || !onlyReads(1 - k))
            continue;
        checkedRun[k] = true;
        results = ResultsModels(c.company, s.results);
        run = s;
        run->drivers = s.drivers && !DriversNotComputed(r[k].output);
    }
    for (int k = 0; k < 2; ++k)
        CountRun(*steps[k], done[k], checkedRun[k] || serial, KeptWithErrors(r[k], *steps[k]));
    if (auto f = Check(c, results, index, run ? &*run : nullptr))
        return f;
    if (auto f = SameRecordKept(c, p, done))
        return f;
    for (int k = 0; k < 2; ++k)
        if (checkedRun[k] && KeptWithErrors(r[k], *steps[k]))
            if (auto f = FailedRowsAtZero(c, r[k].output, *steps[k]))
                return f;
    for (int k = 0; k < 2; ++k) {
        const Step& s = *steps[k];
        if (!done[k] || s.printModel.empty() || !onlyReads(1 - k))
            continue;
        std::string difference = CheckPrint(c.company, r[k].output, o_.year, s.printModel, s.printFrom, s.printTo);
        if (!difference.empty())
            return Failure{"print", "the print does not show what is stored:\n" + difference};
    }
    return std::nullopt;
}

std::optional<Failure> Walker::OneOfTheOrders(const Context& c, const Pair& p, const Context& before, int index, bool& serial)
{
    serial = false;
    // The replays' runs are the pair's, counted once by the pair.
    const int counted[3] = {runsChecked_, runsUnchecked_, runsWithErrorsChecked_};
    auto t = Clock::now();
    const Dump outcome = DumpComparable(c.company);
    dumpSeconds_ += std::chrono::duration<double>(Clock::now() - t).count();
    const Step* steps[2] = {&p.a, &p.b};
    std::string apart;
    for (int order = 0; order < 2 && !serial; ++order) {
        // The order the pair was started in first.
        const int k0 = (order == 0) == !p.bFirst ? 0 : 1;
        const std::string named = fmt::format("the {} step ({}) then the {} ({})", k0 == 0 ? "first" : "second", steps[k0]->kind,
                                              k0 == 0 ? "second" : "first", steps[1 - k0]->kind);
        Context o = before;
        o.dir = fmt::format("{}/order{}", c.dir, order + 1);
        fs::remove_all(o.dir);
        fs::create_directories(o.dir);
        o.settings = o.dir + "/settings";
        for (const std::string user : {"", "2"})
            if (fs::exists(before.settings + user))
                fs::copy(before.settings + user, o.settings + user, fs::copy_options::recursive);
        o.company = Company::Copy(before.company.Target(), o.dir, fmt::format("walk_{}_order", o_.tag));
        std::optional<Failure> f;
        for (int i = 0; i < 2 && !f; ++i) {
            const int k = i == 0 ? k0 : 1 - k0;
            f = Execute(o, *steps[k], !steps[k]->results.empty(), index * 2 + i, nullptr, k == 0 ? "" : "2");
        }
        runsChecked_ = counted[0];
        runsUnchecked_ = counted[1];
        runsWithErrorsChecked_ = counted[2];
        std::string differ;
        if (!f) {
            t = Clock::now();
            differ = DumpDifference(DumpComparable(o.company), outcome, 12);
            dumpSeconds_ += std::chrono::duration<double>(Clock::now() - t).count();
        }
        o.company.Drop();
        if (f) {
            f->text = fmt::format("with {}, one after the other: {}", named, f->text);
            return f;
        }
        fs::remove_all(o.dir);
        serial = differ.empty();
        apart += fmt::format("{} leave (-) what the pair left (+):\n{}", named, differ);
    }
    pairsSerial_ += serial ? 1 : 0;
    if (!serial)
        return Failure{"not-serial", "the two steps at once left what neither order leaves:\n" + apart};
    return std::nullopt;
}

std::optional<Failure> Walker::SameRecordKept(const Context& c, const Pair& p, const bool done[2]) const
{
    const Step* steps[2] = {&p.a, &p.b};
    if (p.a.readBack.empty() || p.b.readBack.empty())
        return std::nullopt;
    // Amounts to the cent, texts as typed.
    auto same = [](const std::string& held, const std::string& typed) {
        char* end = nullptr;
        const double h = std::strtod(held.c_str(), &end);
        const bool number = !held.empty() && *end == 0;
        const double t = std::strtod(typed.c_str(), &end);
        if (number && !typed.empty() && *end == 0)
            return std::abs(h - t) < 0.005;
        return held == typed;
    };
    for (int k = 0; k < 2; ++k) {
        const Step& s = *steps[k];
        auto held = c.company.Query(s.readBack, s.readParams);
        if (held.size() > 1)
            return Failure{"same-record-twice", fmt::format("after two users saved one record ({}), it is held {} times", s.kind, held.size())};
        const std::string value = held.empty() ? "" : Text(held[0][0]);
        // What either user who saved this field typed; one who typed another field leaves it.
        bool kept = false, anyTyped = false;
        for (int j = 0; j < 2; ++j)
            if (done[j] && (j == k || (p.sameField && steps[j]->readBack == s.readBack))) {
                anyTyped = true;
                kept = kept || same(value, steps[j]->typed);
            }
        if (anyTyped && !kept)
            return Failure{"same-record-lost",
                           fmt::format("two users edited one record ({}, {}): the {} user's save was done, yet the field holds "
                                       "\"{}\", which {} typed",
                                       s.kind, p.sameField ? "the same field" : "a field each", k == 0 ? "first" : "second", value,
                                       p.sameField ? "neither" : "that user had not")};
    }
    return std::nullopt;
}

std::string Walker::PairReproduction(const std::vector<Pair>& pairs) const
{
    std::vector<Step> all;
    for (const auto& p : pairs) {
        all.push_back(p.a);
        all.push_back(p.b);
    }
    // The commands as one user after the other would type them, then the pairs as they ran.
    std::string out = Reproduction(all);
    out += "  the pairs ran so (each 'A & sleep OFFSET; B; wait', the checker after each):\n";
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        out += fmt::format("    {}: {} then {} after {:.2f} s\n", i + 1, p.bFirst ? p.b.kind : p.a.kind, p.bFirst ? p.a.kind : p.b.kind,
                           p.offset);
    }
    return out;
}

int Walker::MainPairs()
{
    // The second step after the first at these offsets in turn: together, within a statement or
    // two, within a save, after the first has begun its writes.
    static const double kOffsets[] = {0, 0.01, 0.03, 0.08, 0.2, 0.5};
    auto start = Clock::now();
    int totalPairs = 0, seedsRun = 0, faults = 0;
    std::map<std::string, Tally> kinds;
    for (uint64_t seed : o_.seeds) {
        ++seedsRun;
        int faultsBefore = faults;
        Context c = Fresh(fmt::format("pairs{}", seed));
        fs::create_directories(c.settings + "2");
        Generator g(seed, o_.year, o_.everyKind);
        std::vector<Pair> done;
        for (int i = 0; i < o_.pairs; ++i) {
            Pair p;
            // Every third pair two users edit one record.
            std::string same;
            if (i % 3 != 2 || !g.NextSame(c.company, !c.company.IsServer(), p.a, p.b, same, p.sameField)) {
                p.a = g.Next(c.company);
                p.b = g.Next(c.company);
            }
            p.offset = kOffsets[(static_cast<size_t>(i) + seed) % std::size(kOffsets)];
            p.bFirst = (i + seed) % 2 == 1;
            done.push_back(p);
            ++totalPairs;
            bool ok[2] = {false, false};
            auto f = ExecutePair(c, p, i, ok);
            for (int k = 0; k < 2; ++k) {
                Tally& t = kinds[k == 0 ? p.a.kind : p.b.kind];
                ++t.drawn;
                if (!f)
                    ++(ok[k] ? t.succeeded : t.refused);
            }
            if (!f)
                continue;
            ++faults;
            std::cout << fmt::format("FAIL: seed {}, pair {} ({} and {}): {}\n", seed, i + 1, p.a.kind, p.b.kind, f->text);
            std::cout << fmt::format("The {} pairs that led to it (seed {}):\n{}", done.size(), seed, PairReproduction(done));
            std::cout.flush();
            break;
        }
        c.company.Drop();
        if (faults == faultsBefore)
            fs::remove_all(c.dir);
    }
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    std::cout << fmt::format("kvz_walk: {} pairs of steps at once over {} seeds in {:.0f} s on {}, {} fault(s)\n", totalPairs, seedsRun,
                             secs, plv::db::IsPostgresTarget(template_) ? "PostgreSQL" : "SQLite", faults);
    std::cout << KindsSummary(kinds);
    std::cout << fmt::format("kvz_walk: {:.0f} s in kvz, {:.0f} s in the checker\n", stepSeconds_, checkSeconds_);
    std::cout << RunsSummary();
    if (faults == 0) {
        std::string never = KindsNeverDone(kinds);
        std::cout << never;
        if (!never.empty())
            return 1;
        std::cout << "kvz_walk: every pair kept the company sound\n";
    }
    return faults ? 1 : 0;
}

std::vector<uint64_t> ParseSeeds(const std::string& text)
{
    // "1,2,5-9"
    std::vector<uint64_t> seeds;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        if (part.empty())
            continue;
        auto dash = part.find('-');
        uint64_t from = std::stoull(part.substr(0, dash));
        uint64_t to = dash == std::string::npos ? from : std::stoull(part.substr(dash + 1));
        for (uint64_t s = from; s <= to; ++s)
            seeds.push_back(s);
    }
    if (seeds.empty())
        throw std::runtime_error("no seed in \"" + text + "\"");
    return seeds;
}

const char* const kUsage =
    "Usage: kvz_walk --kvz KVZ (--template DB | --server-template NAME) --work DIR [--check KVZ_CHECK] [--year YEAR] [--seeds 1,2,5-9]\n"
    "                [--steps N | --pairs N] [--seconds S] [--shrink-seconds S] [--every-kind] [--tag NAME]\n"
    "                [--and-server-template NAME]\n"
    "--pairs N: two users at once, N pairs of steps a seed started together at several offsets,\n"
    "the invariants checked after each pair and every refusal a message of the module's.\n"
    "DB: the finished demo company, an SQLite file or a postgresql:// database (copied for each seed);\n"
    "NAME: that database on the server of KVZ_TEST_PG (status 77 without one, 1 under CI=true).\n"
    "The environment overrides: KVZ_WALK_SEEDS, KVZ_WALK_STEPS, KVZ_WALK_PAIRS (a walk of pairs),\n"
    "KVZ_WALK_SECONDS (0: no bound; a walk of steps one by one only),\n"
    "KVZ_WALK_ALL=1 (also the steps that meet known faults), KVZ_CHECK (the checker).\n"
    "--and-server-template NAME: each seed walked on the SQLite template and on a copy of NAME (a database\n"
    "of KVZ_TEST_PG's server) step by step, each step done on both or refused on both, and the two\n"
    "companies' tables the same to the cent at the end.\n";

}  // namespace
}  // namespace walk

int main(int argc, char** argv)
{
    using namespace walk;
    Options o;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string a = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc)
                    throw std::runtime_error(a + " needs a value");
                return argv[++i];
            };
            if (a == "--kvz")
                o.kvz = value();
            else if (a == "--check")
                o.check = value();
            else if (a == "--template")
                o.templ = value();
            else if (a == "--server-template" || a == "--and-server-template") {
                // A database of the test run's server (KVZ_TEST_PG names one of its databases).
                std::string name = value();
                const char* pg = std::getenv("KVZ_TEST_PG");
                if (!pg || !*pg) {
                    std::cout << "KVZ_TEST_PG is not set: no server to walk on\n";
                    const char* ci = std::getenv("CI");
                    return ci && std::string(ci) == "true" ? 1 : 77;
                }
                std::string base = pg;
                base = base.substr(0, base.find('?'));
                (a == "--server-template" ? o.templ : o.alsoTempl) = base.substr(0, base.rfind('/') + 1) + name;
            } else if (a == "--work")
                o.work = value();
            else if (a == "--year")
                o.year = std::stoi(value());
            else if (a == "--seeds")
                o.seeds = ParseSeeds(value());
            else if (a == "--steps")
                o.steps = std::stoi(value());
            else if (a == "--seconds")
                o.seconds = std::stod(value());
            else if (a == "--shrink-seconds")
                o.shrinkSeconds = std::stod(value());
            else if (a == "--pairs")
                o.pairs = std::stoi(value());
            else if (a == "--every-kind")
                o.everyKind = true;
            else if (a == "--tag")
                o.tag = value();
            else if (a == "-h" || a == "--help") {
                std::cout << kUsage << "Two users on one record in the pairs mode, not drawn by default on SQLite:\n";
                bool held = false;
                for (const auto& k : SamePairKinds())
                    if (k.knownFaultOnFile) {
                        std::cout << fmt::format("  {} (not by default on SQLite: {})\n", k.name, k.knownFaultOnFile);
                        held = true;
                    }
                if (!held)
                    std::cout << "  none\n";
                std::cout << "Steps not drawn by default:\n";
                bool any = false;
                for (const auto& k : StepKinds())
                    if (k.knownFault) {
                        std::cout << fmt::format("  {} (not by default: {})\n", k.name, k.knownFault);
                        any = true;
                    }
                if (!any)
                    std::cout << "  none\n";
                return 0;
            } else
                throw std::runtime_error("unknown option " + a);
        }
        if (const char* e = std::getenv("KVZ_WALK_SEEDS"); e && *e)
            o.seeds = ParseSeeds(e);
        if (const char* e = std::getenv("KVZ_WALK_STEPS"); e && *e)
            o.steps = std::stoi(e);
        if (const char* e = std::getenv("KVZ_WALK_PAIRS"); e && *e && o.pairs > 0)
            o.pairs = std::stoi(e);
        if (const char* e = std::getenv("KVZ_WALK_SECONDS"); e && *e)
            o.seconds = std::stod(e);
        if (const char* e = std::getenv("KVZ_WALK_ALL"); e && std::string(e) == "1")
            o.everyKind = true;
        if (const char* e = std::getenv("KVZ_CHECK"); e && *e)
            o.check = e;
        if (o.kvz.empty() || o.templ.empty() || o.work.empty())
            throw std::runtime_error("--kvz, --template and --work are needed");
        if (!o.check.empty() && !fs::exists(o.check)) {
            std::cout << "kvz_walk: no checker at " << o.check << ": the invariants are not checked after a step\n";
            o.check.clear();
        }
    } catch (const std::exception& e) {
        std::cerr << "kvz_walk: " << e.what() << "\n" << kUsage;
        return 2;
    }
    try {
        return Walker(o).Main();
    } catch (const std::exception& e) {
        std::cout << "kvz_walk: " << e.what() << "\n";
        return 2;
    }
}
