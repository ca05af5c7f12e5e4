#pragma once

// The rules, one function each, over the company as read.

#include "app/check/Data.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvzcheck {

using Faults = std::vector<Fault>;

struct Rule {
    std::string name;
    std::function<void(const Company&, Faults&)> check;
};

// Base plan, splits, budgets, financial budgets.
std::vector<Rule> PlanRules();
// Usage counters against a recount.
std::vector<Rule> CounterRules();
// Rows that belong to something that no longer exists.
std::vector<Rule> OrphanRules();
// Results of the models against their formulas, for the models and months asked (no model:
// every model), and the months a run did not compute against the company before it.
std::vector<Rule> ResultRules(const Options& options);

// The cost drivers' tables and the figures their phases store.
std::vector<Rule> DriverRules(const Options& options);
// Every month present where twelve are kept, symbols' figures within their ranges, and the budget
// codes and companies that accounts and symbols name.
std::vector<Rule> TableRules(const Options& options);

// Whether the rules on results were asked for the model (no model named: every one).
bool ModelAsked(const Options& options, const std::string& model);

bool SameMoney(double a, double b);

// A formula's value in each month (empty: a month the checker cannot tell), as the engine gives it
// in a model (or a cost driver) of a year, for a data kind. One valuer per company read: it keeps
// what it valued.
using MonthValues = std::array<std::optional<double>, 12>;
using FormulaValues = std::function<MonthValues(const std::string& formula, int year, const std::string& model, int dataKind)>;
FormulaValues FormulaValuer(const Company& company);
// The jobs' and centres' models a run by grouping computes none of (their share formula fails:
// the run stores nothing of them), under the data kind: year, KEY of the model.
std::set<std::pair<int, std::string>> SharesFailed(const Company& company, int dataKind);

// A company named as kvz names it, opened to be read.
std::unique_ptr<plv::db::Connection> OpenToRead(const std::string& target);

// The symbol names a formula reads, macros opened (each name once per occurrence), as the
// formula language writes them: "_NAME" a symbol, "__NAME" a macro.
std::vector<std::string> FormulaSymbols(const Company& company, int year, const std::string& model,
                                        const std::string& formula);

// Whether the text is a formula of the language (commas read as points), whatever its names are.
bool WellFormed(const std::string& formula);

}  // namespace kvzcheck
