/*
 * Checks a company's data against a set of rules. The rules come from several rule groups, with
 * the result rules added only when asked for. CheckCompany loads the company (optionally for one
 * year), refuses unknown model names, and then lets every rule append its faults to one list.
 * Report groups those faults by rule, sorts them by key and caps the lines shown per rule.
 * RuleNames builds the same rule list, so the names match the checks run.
 */
#include "app/check/Checker.h"

#include "app/check/Rules.h"

#include "platform/plvoledb/driver/Postgres.h"
#include "platform/plvoledb/driver/Sqlite.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace kvzcheck {

std::string Fault::Line() const {
    // An empty code or centre prints as "-", and so does a month of zero or less.
    return fmt::format("{}: year {}, {}, {}, month {}: {} against {} ({})", rule, year, code.empty() ? "-" : code,
                       centre.empty() ? "-" : centre, month > 0 ? std::to_string(month) : std::string("-"), a, b, what);
}

namespace {

std::vector<Rule> Rules(const Options& options) {
    // The order is plan, counter, orphan, table and driver rules, then the result rules last.
    std::vector<Rule> rules = PlanRules();
    for (auto* more : {&CounterRules, &OrphanRules})
        for (Rule& rule : (*more)()) rules.push_back(std::move(rule));
    for (auto* more : {&TableRules, &DriverRules})
        for (Rule& rule : (*more)(options)) rules.push_back(std::move(rule));
    if (options.results)
        for (Rule& rule : ResultRules(options)) rules.push_back(std::move(rule));
    return rules;
}

}  // namespace

std::string Report(const std::vector<Fault>& faults, size_t rules, size_t rowsPerRule) {
    if (faults.empty()) return fmt::format("kvz_check: {} rules, no fault\n", rules);
    std::vector<std::string> order;
    std::map<std::string, std::vector<const Fault*>> byRule;
    for (const Fault& fault : faults) {
        // Rules are reported in the order their first fault appeared.
        if (!byRule.count(fault.rule)) order.push_back(fault.rule);
        byRule[fault.rule].push_back(&fault);
    }
    std::string text;
    for (const std::string& rule : order) {
        // In the order of the company's keys, not of the rows as a table gave them: the first
        // lines shown are the same on every backend and every run.
        auto& list = byRule[rule];
        // A stable sort keeps faults with equal keys in the order the rule produced them.
        std::stable_sort(list.begin(), list.end(), [](const Fault* x, const Fault* y) {
            return std::tie(x->year, x->code, x->centre, x->month) < std::tie(y->year, y->code, y->centre, y->month);
        });
        for (size_t i = 0; i < list.size() && i < rowsPerRule; ++i) text += list[i]->Line() + "\n";
        // Example: with rowsPerRule 5 and 8 faults, five lines are printed and then "... and 3
        // more".
        if (list.size() > rowsPerRule) text += fmt::format("{}: ... and {} more\n", rule, list.size() - rowsPerRule);
    }
    text += fmt::format("kvz_check: {} faults in {} rules\n", faults.size(), order.size());
    return text;
}

std::vector<std::string> RuleNames(const Options& options) {
    std::vector<std::string> names;
    for (const Rule& rule : Rules(options)) names.push_back(rule.name);
    return names;
}

std::string Coverage::Line() const {
    size_t out = 0;
    std::string why;
    for (const auto& [reason, n] : leftOut) {
        out += n;
        // Example: leftOut {a: 2, b: 3} gives out 5 and " (2 a; 3 b)".
        why += fmt::format("{}{} {}", why.empty() ? " (" : "; ", n, reason);
    }
    if (!why.empty()) why += ")";
    return fmt::format("kvz_check: results: {} figures compared, {} written by the cost drivers, {} left out{}\n", compared,
                       drivers, out, why);
}

std::vector<Fault> CheckCompany(plv::db::Connection& db, const Options& options) {
    Company company = Load(db, options.year);
    // The target is set after Load, so loading does not depend on it.
    company.target = options.target;
    for (const std::string& model : options.models) {
        // A name counts as known if it is a grouping, a model code in any loaded year, or a
        // grouping in groupModels, compared through Key. One unknown name throws before any rule
        // runs.
        bool known = company.groupings.count(Key(model)) > 0;
        for (const auto& [year, code] : company.models) known = known || code == Key(model);
        for (const auto& [year, grouping, member] : company.groupModels) known = known || grouping == Key(model);
        if (!known)
            throw UnknownModel(options.year ? fmt::format("no model or grouping {} in {}", model, *options.year)
                                            : fmt::format("no model or grouping {}", model));
    }
    std::vector<Fault> faults;
    for (const Rule& rule : Rules(options)) rule.check(company, faults);
    return faults;
}

std::unique_ptr<plv::db::Connection> OpenToRead(const std::string& target) {
    // SQLite files are opened read-only.
    return plv::db::IsPostgresTarget(target) ? plv::db::OpenPostgres(target)
                                             : plv::db::OpenSqlite(target, plv::db::OpenMode::ReadOnly);
}

std::vector<Fault> CheckCompany(const std::string& target, const Options& options) {
    Options withTarget = options;
    withTarget.target = target;
    // The temporary connection lives until the end of the full expression, so it stays open
    // through the whole check.
    return CheckCompany(*OpenToRead(target), withTarget);
}

}  // namespace kvzcheck
