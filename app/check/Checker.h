#pragma once

// The company's invariants, read from its tables with plain SQL: parents equal to their
// children, budgets and shares, usage counters against a recount, nothing orphaned, results
// against an evaluation of their formulas. Written from the rules the module keeps, never by
// calling the module: none of its engine, savers, documents or queries is linked here, so that a
// fault in them cannot hide from the check.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace plv::db {
class Connection;
}

namespace kvzcheck {

// One row that breaks one rule.
struct Fault {
    std::string rule;    // short, stable, kebab-case ("base-plan-parent-sum")
    int year = 0;
    std::string code;    // account, reclassified code, symbol... ("-" when none)
    std::string centre;  // centre or job, model... ("-" when none)
    int month = 0;       // 0 when the row has none
    std::string a;       // the figure found
    std::string b;       // the figure the rule wants
    std::string what;    // what each is

    // "RULE: year Y, CODE, CENTRE, month M: A against B (WHAT)"
    std::string Line() const;
};

// How many stored figures of the results the rules compared, and why the others were not.
struct Coverage {
    size_t compared = 0;
    size_t drivers = 0;                        // rows the cost drivers or other procedures write
    std::map<std::string, size_t> leftOut;     // reason -> figures

    // "kvz_check: results: N figures compared, D written by the cost drivers, K left out (n reason; ...)"
    std::string Line() const;
};

struct Options {
    // The rule on results, for these models (empty: every model that has results).
    bool results = false;
    std::vector<std::string> models;
    std::optional<int> year;  // only this year; every year otherwise
    // The months a run just computed, first and last: the rules on results read these months of
    // the models asked, the others holding what earlier runs left them.
    std::optional<std::pair<int, int>> months;
    // The company as it was before that run (a file path or a postgresql:// address): with the
    // months, every result of the other months must be as it was there.
    std::string before;
    // The last run computed the cost drivers: their measures, percentages and shares, and the
    // rows computed again after them, then hold for the models asked.
    bool drivers = false;
    // Filled, when given, with what the rules on results compared.
    Coverage* coverage = nullptr;
    // Where the company is (a file path or a postgresql:// address), to reach the other
    // companies it names; CheckCompany on a target sets it.
    std::string target;
    // The data kind the run computed (0 the symbols' own choice, 1 balances without the
    // extra-accounting codes, 2 accruals, 3 adjusted totals): the rules on results read that kind
    // only, the others holding what earlier runs of theirs left.
    std::optional<int> dataKind;
};

// A model or grouping named in Options::models that the company does not have (of the year asked).
struct UnknownModel : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The names of the rules that CheckCompany applies with these options, in the order it applies them.
std::vector<std::string> RuleNames(const Options& options);

// Every fault of the company open on db, rule by rule in RuleNames' order. Reads only.
// Raises plv::db::DbError when a table cannot be read, UnknownModel when a model asked is none.
std::vector<Fault> CheckCompany(plv::db::Connection& db, const Options& options = {});

// The same on a database named as kvz names it (a file path or a postgresql:// address).
std::vector<Fault> CheckCompany(const std::string& target, const Options& options = {});

// What kvz_check prints: per broken rule one line per fault, at most rowsPerRule of them and then
// "RULE: ... and N more", and a last line "kvz_check: K faults in R rules"; without faults the
// one line "kvz_check: N rules, no fault" (N the rules applied).
std::string Report(const std::vector<Fault>& faults, size_t rules, size_t rowsPerRule = 20);

// Money is compared to the cent.
constexpr double kMoneyTolerance = 0.005;

}  // namespace kvzcheck
