// kvz_check DB [--results all|MODEL[,MODEL...] [--drivers]] [--year YEAR] [--months FROM-TO [--before DB]] [--data-kind 0-3]:
// the company's invariants, each broken one named with the rows that break it. Exit 0 clean, 1 with faults, 2 when the
// database cannot be read or an argument is wrong.

#include "app/check/Checker.h"

#include "platform/plvoledb/driver/ConnectionString.h"
#include "platform/plvoledb/driver/Value.h"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// Every argument error ends here: the reason and the synopsis go to stderr and 2 comes back, so
// each check in main can simply return Usage(...) and exit with the code for a wrong argument.
int Usage(const std::string& why) {
    fmt::print(stderr,
               "kvz_check: {} (usage: kvz_check DB [--results all|MODEL[,MODEL...] [--drivers]] [--year YEAR] [--months FROM-TO "
               "[--before DB]] [--data-kind 0-3])\n",
               why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments after the program's name; an option that takes a value consumes the next one
    // by advancing i.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string target;
    kvzcheck::Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Both options take a value. A flag given last, with nothing after it, is refused before
        // any reading.
        if (arg == "--months" || arg == "--before") {
            if (i + 1 >= args.size()) return Usage(arg + " needs a value");
            std::string value = args[++i];
            if (arg == "--before") {
                if (value.empty()) return Usage("--before needs a database");
                options.before = value;
                continue;
            }
            // "3-5", or "3" for one month
            int from = 0, to = 0;
            char dash = 0, extra = 0;
            // Examples: "3-5" gives n = 3 and dash '-'; "3" gives n = 1 and to becomes from;
            // "3-5x" gives n = 4 and "3x5" a dash of 'x', both refused; "5-3" passes the scan but
            // fails from > to; "3-" stops at n = 2.
            int n = std::sscanf(value.c_str(), "%d%c%d%c", &from, &dash, &to, &extra);
            if (n == 1) to = from;
            if (!((n == 1) || (n == 3 && dash == '-')) || from < 1 || to > 12 || from > to)
                return Usage("--months wants FROM-TO within 1-12, not " + value);
            options.months = std::make_pair(from, to);
        } else if (arg == "--data-kind") {
            if (i + 1 >= args.size()) return Usage(arg + " needs a value");
            const std::string& value = args[++i];
            // Only a single digit from 0 to 3 is taken. "01" fails on its size and "4" on its
            // range.
            if (value.size() != 1 || value[0] < '0' || value[0] > '3') return Usage("--data-kind wants 0 to 3, not " + value);
            options.dataKind = value[0] - '0';
        } else if (arg == "--results" || arg == "--year") {
            if (i + 1 >= args.size()) return Usage(arg + " needs a value");
            std::string value = args[++i];
            if (arg == "--results") {
                options.results = true;
                // "CE,SIN" gives CE and SIN. A trailing comma leaves start at the string's size,
                // which the loop condition still lets in, so "CE," is refused as an empty model,
                // as are ",CE" and "CE,,SIN".
                if (value != "all") {
                    size_t start = 0;
                    while (start <= value.size()) {
                        size_t comma = value.find(',', start);
                        std::string model = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                        if (model.empty()) return Usage("an empty model in --results");
                        options.models.push_back(model);
                        if (comma == std::string::npos) break;
                        start = comma + 1;
                    }
                }
            } else {
                size_t used = 0;
                int year = 0;
                // stoi throws on text with no number or one out of int's range. used is then reset
                // to 0 so the check below refuses it, as it refuses "2026x" (used 4 of 5) and
                // years outside 1900 to 9999.
                try {
                    year = std::stoi(value, &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                if (used != value.size() || year < 1900 || year > 9999) return Usage("--year wants a year, not " + value);
                options.year = year;
            }
        } else if (arg == "--drivers") {
            options.drivers = true;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return Usage("unknown option " + arg);
        } else if (target.empty()) {
            target = arg;
        } else {
            return Usage("one database only");
        }
    }
    // The options that depend on others are checked only after every argument is read, so their
    // order on the command line does not matter.
    if (target.empty()) return Usage("no database");
    if (options.months && !options.results) return Usage("--months is for --results");
    if (options.drivers && !options.results) return Usage("--drivers is for --results");
    if (!options.before.empty() && !options.months) return Usage("--before needs --months");
    if (options.dataKind && !options.results) return Usage("--data-kind is for --results");

    std::vector<kvzcheck::Fault> faults;
    kvzcheck::Coverage coverage;
    // Coverage is gathered only when results are checked; the pointer refers to a local that
    // outlives the CheckCompany call.
    if (options.results) options.coverage = &coverage;
    try {
        faults = kvzcheck::CheckCompany(target, options);
    } catch (const kvzcheck::UnknownModel& e) {
        return Usage(std::string("--results: ") + e.what());
    } catch (const std::exception& e) {
        // The message is passed through RedactSecrets with the target, its line breaks become
        // spaces and trailing spaces are cut, so the failure prints as one stderr line.
        std::string why = plv::db::RedactSecrets(e.what(), target);
        for (char& ch : why)
            if (ch == '\n' || ch == '\r') ch = ' ';
        while (!why.empty() && why.back() == ' ') why.pop_back();
        fmt::print(stderr, "kvz_check: {} cannot be read: {}\n", plv::db::RedactAddress(target), why);
        return 2;
    }
    // The coverage line comes before the report. Report gets the number of rules RuleNames lists
    // for these options, and the exit code is 0 with no fault and 1 otherwise.
    if (options.results) fmt::print("{}", coverage.Line());
    fmt::print("{}", kvzcheck::Report(faults, kvzcheck::RuleNames(options).size()));
    std::fflush(stdout);
    return faults.empty() ? 0 : 1;
}
