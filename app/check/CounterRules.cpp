// Usage counters against a recount from the stored formulas, lists and symbols, and the rows
// that belong to something that no longer exists.

#include "app/check/Evaluator.h"
#include "app/check/Rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

namespace kvzcheck {

namespace {

// The characters that end a name in ForEachName. Anything else, letters, digits, dots and
// underscores included, stays part of the name, so "_A_B+1" yields the one name "A_B".
bool IsSeparator(char ch) { return ch == ' ' || ch == '+' || ch == '-' || ch == '*' || ch == '/' || ch == '(' || ch == ')'; }

// Each name the formula writes, in order: fn(name, macro) for `_NAME` and `__MACRO`; fn returns
// false to stop. False when it was stopped.
template <class Fn>
bool ForEachName(const std::string& text, Fn fn) {
    // Walks the text once and skips everything up to the next underscore. For "_X+__M*2" it yields
    // "X" (not a macro), then "M" (a macro), and skips the "2".
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '_') {
            ++i;
            continue;
        }
        // Two underscores in a row open a macro name, and the name starts after both; one
        // underscore opens a symbol name.
        bool macro = i + 1 < text.size() && text[i + 1] == '_';
        size_t start = i + (macro ? 2 : 1), end = start;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        std::string name = text.substr(start, end - start);
        // A bare "_" or "__" followed at once by a separator (or the end) gives an empty name,
        // which is passed over without calling fn. A false from fn ends the walk and makes the
        // whole call false.
        if (!name.empty() && !fn(name, macro)) return false;
        // Skips the separator that ended the name as well; when the name ran to the end of the
        // text, the loop ends.
        i = end + 1;
    }
    return true;
}

// Expands every macro of the formula into the plain names it writes, in order and with repeats
// kept, so a symbol written twice is counted twice. A macro that the year and model do not have
// adds nothing.
void Collect(const Company& c, int year, const std::string& model, const std::string& text, std::vector<std::string>& names,
             int depth) {
    // Twenty levels is the bound: past it nothing more is added.
    if (depth > 20) return;  // a macro chain that returns to itself: the formula does not parse
    ForEachName(text, [&](const std::string& name, bool macro) {
        if (!macro) {
            names.push_back(name);
        } else if (auto it = c.macros.find({year, Key(model), name}); it != c.macros.end()) {
            Collect(c, year, model, it->second, names, depth + 1);
        }
        // Always true, so the whole formula is walked.
        return true;
    });
}

// Whether every name the formula writes is a symbol or a macro of the year and model, and every
// macro it opens, to any depth, exists without returning to itself: a formula that names anything
// else does not parse, and counts nothing. A name inside a macro is only counted, as the engine
// reads it: one that is not a symbol counts nothing and fails nothing.
bool NamesKnown(const Company& c, int year, const std::string& model, const std::string& text, int depth = 0) {
    // A chain deeper than twenty, which includes any macro that reaches itself again, makes the
    // formula unknown. Formula then counts nothing for it.
    if (depth > 20) return false;
    return ForEachName(text, [&](const std::string& name, bool macro) {
        // Only the formula's own plain names must be symbols of the year and model; at any depth
        // inside a macro every plain name passes.
        if (!macro) return depth > 0 || c.symbols.count({year, Key(model), name}) > 0;
        auto it = c.macros.find({year, Key(model), name});
        // A macro passes only when it exists and its own text passes, one level deeper.
        return it != c.macros.end() && NamesKnown(c, year, model, it->second, depth + 1);
    });
}

// Turns every comma into a dot, so "1,5" reaches WellFormed as "1.5". Names in the text are
// changed the same way.
std::string Decimal(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// year, counted kind, counted code, model, using kind, using code, position
using DetailKey = std::tuple<int, int, std::string, std::string, int, std::string, int>;

// Holds the company by reference and gathers the counts. Formula checks a formula, Symbol turns
// each name it yields into the codes that name reads, and Add counts each code once per reading.
struct Recount {
    const Company& c;
    std::map<DetailKey, int64_t> counts;

    void Add(int year, int kind, const std::string& code, const std::string& model, int usingKind,
             const std::string& usingCode, int position) {
        // Code, model and using code go through Key, as CounterDetail builds its stored keys, so
        // the two maps meet. Each call adds exactly one.
        ++counts[{year, kind, Key(code), Key(model), usingKind, Key(usingCode), position}];
    }

    // Looks up the name's kind among the symbols of the year and model; a name with no symbol adds
    // nothing. Kinds 0, 1, 3 and 6 each read their own definition, and any other kind adds
    // nothing.
    void Symbol(int year, const std::string& model, const std::string& name, int rowKind, int usingKind,
                const std::string& usingCode, int position) {
        std::tuple<int, std::string, std::string> key{year, Key(model), name};
        auto it = c.symbols.find(key);
        if (it == c.symbols.end()) return;
        auto add = [&](int kind, const std::string& code) { Add(year, kind, code, model, usingKind, usingCode, position); };
        switch (it->second) {
        case 0: {
            // A base-plan symbol in a formula of a kind-1 row counts no account.
            if (rowKind == 1) return;
            auto def = c.basePlanSymbols.find(key);
            if (def == c.basePlanSymbols.end()) return;
            const Row& d = def->second;
            // Operator 0 reads the single account in column 29.
            int op = d.E(28);  // TipoOpeConto
            if (op == 0) {
                add(0, d.S(29));
                return;
            }
            // From operator 6 up, with the list flag set, the symbol reads its account list. Each
            // account is counted once, and each row's column-5 code is counted as kind 4 when
            // column 4 is 0, kind 5 otherwise.
            if (op >= 6 && d.B(31)) {  // ElencoConti
                std::vector<const Row*> list;
                for (const Row& r : c.symbolLists)
                    if (r.I(0) == year && Key(r.S(1)) == Key(model) && r.S(2) == name) list.push_back(&r);
                // Sorting by account puts equal accounts next to each other. The dedup below
                // compares only with the last one counted, so list rows A, B, A count A once and B
                // once. Stable sorting keeps the table order among equal accounts.
                std::stable_sort(list.begin(), list.end(),
                                 [](const Row* a, const Row* b) { return Key(a->S(3)) < Key(b->S(3)); });
                std::string last;
                bool any = false;
                for (const Row* r : list) {
                    std::string account = r->S(3);
                    // A row with no account counts no account, but its column-5 code is still
                    // counted on the next line.
                    if (!account.empty() && (!any || Key(account) != Key(last))) {
                        add(0, account);
                        last = account;
                        any = true;
                    }
                    // Counted for every list row, repeats of an account included.
                    if (!r->S(5).empty()) add(r->E(4) == 0 ? 4 : 5, r->S(5));
                }
                return;
            }
            // Otherwise the symbol reads a set of the year's accounts: operator 8 reads every
            // account, operators up to 6 go through Compare with columns 29 and 30, and operator 7
            // goes through Like with column 29. An operator above 8 selects none.
            for (const Account& a : c.accounts) {
                if (a.year != year) continue;
                // Every account the symbol reads.
                bool in = op == 8 || (op <= 6 && Compare(op, Key(a.code), Key(d.S(29)), Key(d.S(30))));
                if (op == 7) in = Like(a.code, d.S(29));
                if (in) add(0, a.code);
            }
            return;
        }
        case 1: {
            auto def = c.extraSymbols.find(key);
            // Counts the kind-1 code in column 9 of the definition; without a definition it counts
            // nothing.
            if (def != c.extraSymbols.end()) add(1, def->second.S(9));
            return;
        }
        case 3: {
            auto def = c.reclassSymbols.find(key);
            // The same for reclassified codes, kind 3, also from column 9.
            if (def != c.reclassSymbols.end()) add(3, def->second.S(9));
            return;
        }
        case 6: {
            auto def = c.outputSymbols.find(key);
            // Result symbols name their code in column 10, counted as kind 6.
            if (def != c.outputSymbols.end()) add(6, def->second.S(10));
            return;
        }
        default:
            return;
        }
    }

    // Counts the symbols of one formula at its using kind, using code and position.
    void Formula(int year, const std::string& model, const std::string& text, int rowKind, int usingKind,
                 const std::string& usingCode, int position) {
        // A formula the engine cannot parse (its syntax, or a name it does not know) counts nothing.
        std::string formula = Decimal(text);
        // The formula counts all of its symbols or none of them: an empty text, a syntax
        // WellFormed refuses, or an unknown name anywhere drops the whole formula.
        if (formula.empty() || !WellFormed(formula) || !NamesKnown(c, year, model, formula)) return;
        // Symbols reached only through macros are counted under this formula's row and position as
        // well.
        for (const std::string& name : FormulaSymbols(c, year, model, formula))
            Symbol(year, model, name, rowKind, usingKind, usingCode, position);
    }
};

// The usage of a code in the formulas of the models (using kind 3) and of the extra-accounting
// codes' months (using kind 1): what the counters' detail should hold. Budgets and cost-driver
// models count their formulas under other using kinds, not recounted here.
std::map<DetailKey, int64_t> RecountDetail(const Company& c) {
    // Model rows count with using kind 3, their own code as the using code and the formula's index
    // as the position. Extra-accounting months pass their code in the model's place, because their
    // symbols and macros belong to the code.
    Recount recount{c, {}};
    for (const ModelRow& r : c.modelRows)
        for (size_t p = 0; p < r.formulas.size(); ++p)
            recount.Formula(r.year, r.model, r.formulas[p], r.kind, 3, r.code, static_cast<int>(p));
    // A month's using code is its number in digits, month 3 as "3"; stored rows are brought to
    // that form by UsingCode.
    for (const auto& [year, code, month, formulas] : c.extraMonths)
        for (size_t p = 0; p < formulas.size(); ++p)
            recount.Formula(year, code, formulas[p], 0, 1, std::to_string(month), static_cast<int>(p));
    return recount.counts;
}

// The using code of an extra-accounting code's month is the month, as digits ("mese" before
// them in older rows).
std::string UsingCode(const Row& r) {
    // The stored using code is column 5, and its using kind is column 4.
    std::string code = r.S(5);
    // Only for a month (using kind 1): a code whose Key begins with "MESE" loses its first four
    // characters, leaving the digits.
    if (r.E(4) == 1 && Key(code).rfind("MESE", 0) == 0) code = code.substr(4);
    return code;
}

// Compares the stored detail with the recount, key by key. A key missing on either side counts as
// 0: recounted 2 and stored 3 gives a fault "3" against "2", and a stored 4 under a key the
// recount lacks gives "4" against "0".
void CounterDetail(const Company& c, Faults& faults) {
    auto expected = RecountDetail(c);
    std::map<DetailKey, int64_t> stored;
    for (const Row& r : c.detailCounters) {
        int usingKind = r.E(4);
        // The recount covers only using kinds 1 and 3, so rows of other kinds are left to
        // counter-general.
        if (usingKind != 1 && usingKind != 3) continue;
        // Rows with the same key are summed, count taken from column 7. Column 6 is the position.
        stored[{static_cast<int>(r.I(0)), r.E(1), Key(r.S(2)), Key(r.S(3)), usingKind, Key(UsingCode(r)),
                static_cast<int>(r.I(6))}] += r.I(7);
    }
    auto report = [&](const DetailKey& k, int64_t got, int64_t want) {
        const auto& [year, kind, code, model, usingKind, usingCode, position] = k;
        // The fault carries the code and model as they stand in the key (after Key), not as
        // stored, with no month.
        faults.push_back({"counter-detail", year, code, model, 0, std::to_string(got), std::to_string(want),
                          fmt::format("uses of the code (kind {}) by {} {} formula {}, stored against recounted", kind,
                                      usingKind == 3 ? "row" : "month", usingCode, position)});
    };
    for (const auto& [k, want] : expected) {
        auto it = stored.find(k);
        int64_t got = it == stored.end() ? 0 : it->second;
        if (got != want) report(k, got, want);
    }
    for (const auto& [k, got] : stored)
        if (!expected.count(k) && got != 0) report(k, got, 0);
}

// Each general counter must equal the sum of its detail over every using kind, not only kinds 1
// and 3; no detail at all means it must be 0.
void CounterGeneral(const Company& c, Faults& faults) {
    std::map<std::tuple<int, int, std::string>, int64_t> sums;
    // Summed per year, counted kind and Key of the code.
    for (const Row& r : c.detailCounters) sums[{static_cast<int>(r.I(0)), r.E(1), Key(r.S(2))}] += r.I(7);
    std::set<std::tuple<int, int, std::string>> general;
    for (const Row& r : c.generalCounters) {
        std::tuple<int, int, std::string> k{static_cast<int>(r.I(0)), r.E(1), Key(r.S(2))};
        general.insert(k);
        auto it = sums.find(k);
        int64_t want = it == sums.end() ? 0 : it->second;
        // Column 3 holds the general count. Two general rows with the same key are each held to
        // the same sum.
        if (r.I(3) != want)
            faults.push_back({"counter-general", std::get<0>(k), r.S(2), "-", 0, std::to_string(r.I(3)), std::to_string(want),
                              fmt::format("uses of the code (kind {}) against the sum of its detail", r.E(1))});
    }
    // Detail whose sum is nonzero must have a general counter; a zero sum needs none.
    for (const auto& [k, sum] : sums)
        if (!general.count(k) && sum != 0)
            faults.push_back({"counter-general", std::get<0>(k), std::get<2>(k), "-", 0, "none", std::to_string(sum),
                              fmt::format("no general counter for the code (kind {}) against the sum of its detail",
                                          std::get<1>(k))});
}

// ---- orphans

using Check = std::function<void(const Company&, Faults&)>;

// The centres and jobs split on each account: year, account, centre, kind.
std::set<std::tuple<int, std::string, std::string, int>> SplitKeys(const Company& c) {
    // The key is year, account, centre and kind, with account and centre through Key, as every
    // check of this block looks them up.
    std::set<std::tuple<int, std::string, std::string, int>> keys;
    for (const Split& s : c.splits) keys.emplace(s.year, Key(s.account), Key(s.centre), s.kind);
    return keys;
}

// Checks three levels: a header against its account (and, for a centre or job, its split), a month
// row against its header id, and a detail line against its header id and month.
void OrphanBasePlan(const Company& c, Faults& faults) {
    std::set<int64_t> headers;
    const auto splits = SplitKeys(c);
    for (const PlanHeader& h : c.planHeaders) {
        headers.insert(h.id);
        // The split is looked at only when the account exists, so a header with neither gives one
        // fault.
        if (!c.accountByCode.count({h.year, Key(h.account)}))
            faults.push_back({"orphan-base-plan", h.year, h.account, h.centre.empty() ? "-" : h.centre, 0,
                              fmt::format("base-plan header {}", h.id), "no such account", "header against its account"});
        else if (!h.centre.empty() && !splits.count({h.year, Key(h.account), Key(h.centre), h.kind}))
            faults.push_back({"orphan-base-plan", h.year, h.account, h.centre, 0, fmt::format("base-plan header {}", h.id),
                              "no such split", "a centre's or job's header against its split on the account"});
    }
    for (const PlanRow& r : c.planRows)
        if (!headers.count(r.id))
            faults.push_back({"orphan-base-plan", r.year, r.account, r.centre.empty() ? "-" : r.centre, r.month,
                              fmt::format("base-plan row of header {}", r.id), "no such header", "month row against its header"});
    // Built from every month row, orphaned ones included, so lines under a row whose header is
    // gone are faulted only at the row.
    std::set<std::pair<int64_t, int>> rows;
    for (const PlanRow& r : c.planRows) rows.emplace(r.id, r.month);
    // A detail line carries no year, account or centre, hence 0 and "-".
    for (const auto& [id, month, line, amount] : c.planDetail)
        if (!rows.count({id, month}))
            faults.push_back({"orphan-base-plan", 0, "-", "-", month, fmt::format("detail line {} of header {}", line, id),
                              "no such month row", "adjustment detail line against its month row"});
}

// A split belongs to its account, and has the centre's or job's base plan on the account that
// the account's save makes with it (the other way, a base plan without its split, is
// orphan-base-plan's).
void OrphanSplit(const Company& c, Faults& faults) {
    // Only headers with a centre or job can match a split.
    std::set<std::tuple<int, std::string, std::string, int>> plans;
    for (const PlanHeader& h : c.planHeaders)
        if (!h.centre.empty()) plans.emplace(h.year, Key(h.account), Key(h.centre), h.kind);
    for (const Split& s : c.splits)
        if (!c.accountByCode.count({s.year, Key(s.account)}))
            faults.push_back({"orphan-split", s.year, s.account, s.centre, 0, "centre/job split", "no such account",
                              "split against its account"});
        else if (!plans.count({s.year, Key(s.account), Key(s.centre), s.kind}))
            faults.push_back({"orphan-split", s.year, s.account, s.centre, 0, "centre/job split", "no base plan",
                              "split against the centre's or job's base plan on the account"});
}

// Budgets follow the plan's pattern: a header against its account and split, month rows against
// their header, and financial headers and their month rows against theirs.
void OrphanBudget(const Company& c, Faults& faults) {
    std::set<int64_t> budgets, fins;
    const auto splits = SplitKeys(c);
    for (const BudgetHeader& b : c.budgets) {
        budgets.insert(b.id);
        if (!c.accountByCode.count({b.year, Key(b.account)}))
            faults.push_back({"orphan-budget", b.year, b.account, b.centre.empty() ? "-" : b.centre, 0,
                              fmt::format("budget {}", b.id), "no such account", "budget against its account"});
        else if (!b.centre.empty() && !splits.count({b.year, Key(b.account), Key(b.centre), b.kind}))
            faults.push_back({"orphan-budget", b.year, b.account, b.centre, 0, fmt::format("budget {}", b.id),
                              "no such split", "a centre's or job's budget against its split on the account"});
    }
    // Every financial header goes in, even one whose budget is gone, so its month rows are not
    // faulted as well.
    for (const FinHeader& f : c.finHeaders) fins.insert(f.id);
    std::set<int64_t> seen;
    // One fault per missing header id, carrying the month of the first row found.
    for (const BudgetRow& r : c.budgetRows)
        if (!budgets.count(r.id) && seen.insert(r.id).second)
            faults.push_back({"orphan-budget", 0, "-", "-", r.month, fmt::format("rows of budget {}", r.id), "no such header",
                              "budget month rows against their header"});
    for (const FinHeader& f : c.finHeaders)
        if (!budgets.count(f.budgetId))
            faults.push_back({"orphan-budget", f.year, f.account, f.centre.empty() ? "-" : f.centre, 0,
                              fmt::format("financial header {} of budget {}", f.id, f.budgetId), "no such budget",
                              "financial budget against its budget"});
    // Cleared so that a budget id also used by financial rows does not hide their fault.
    seen.clear();
    for (const FinRow& r : c.finRows)
        if (!fins.count(r.id) && seen.insert(r.id).second)
            faults.push_back({"orphan-budget", 0, "-", "-", r.month, fmt::format("rows of financial budget {}", r.id),
                              "no such header", "financial month rows against their header"});
}

// A symbol or macro's owner is a model or an extra-accounting code of the same year.
bool ModelOrCode(const Company& c, int year, const std::string& model) {
    // Symbols and macros belong to a model, or (in the extra-accounting codes' formulas) to a code.
    return c.models.count({year, Key(model)}) || c.extraCodes.count({year, Key(model)});
}

// Checks both directions: every symbol has an owner and a definition of its kind, and every
// definition has a symbol of that kind. One symbol can break both of its checks.
void OrphanSymbol(const Company& c, Faults& faults) {
    for (const auto& [k, kind] : c.symbols) {
        const auto& [year, model, name] = k;
        if (!ModelOrCode(c, year, model))
            faults.push_back({"orphan-symbol", year, name, model, 0, "symbol", "no such model", "symbol against its model"});
        bool defined = (kind == 0 && c.basePlanSymbols.count(k)) || (kind == 1 && c.extraSymbols.count(k)) ||
                       (kind == 3 && c.reclassSymbols.count(k)) || (kind == 6 && c.outputSymbols.count(k)) ||
                       (kind != 0 && kind != 1 && kind != 3 && kind != 6);
        if (!defined)
            faults.push_back({"orphan-symbol", year, name, model, 0, fmt::format("symbol of kind {}", kind),
                              "no definition", "symbol against its definition"});
    }
    auto definitions = [&](const auto& map, int kind, const char* what) {
        for (const auto& [k, row] : map) {
            auto it = c.symbols.find(k);
            // A definition whose symbol has another kind is faulted as if it had none.
            if (it == c.symbols.end() || it->second != kind)
                faults.push_back({"orphan-symbol", std::get<0>(k), std::get<2>(k), std::get<1>(k), 0, what,
                                  "no symbol of that kind", "definition against its symbol"});
        }
    };
    definitions(c.basePlanSymbols, 0, "base-plan definition");
    definitions(c.extraSymbols, 1, "extra-accounting definition");
    definitions(c.reclassSymbols, 3, "reclassified-code definition");
    definitions(c.outputSymbols, 6, "result definition");
    for (const Row& r : c.symbolLists) {
        // Keyed as the symbol maps are: model through Key, name as written.
        std::tuple<int, std::string, std::string> k{static_cast<int>(r.I(0)), Key(r.S(1)), r.S(2)};
        if (!c.basePlanSymbols.count(k))
            faults.push_back({"orphan-symbol", std::get<0>(k), r.S(2), r.S(1), 0,
                              fmt::format("account list row {} {}", r.S(3), r.S(5)), "no base-plan definition",
                              "account list against its symbol"});
    }
}

// A macro needs only an owner; its text is not looked into here.
void OrphanMacro(const Company& c, Faults& faults) {
    for (const auto& [k, text] : c.macros)
        if (!ModelOrCode(c, std::get<0>(k), std::get<1>(k)))
            faults.push_back({"orphan-macro", std::get<0>(k), std::get<2>(k), std::get<1>(k), 0, "macro", "no such model",
                              "macro against its model"});
}

// Faults a general counter only when it is nonzero, its code is gone and no stored formula names
// that code, and detail likewise against the exact recount key. Detail also needs its using owner.
void OrphanCounter(const Company& c, Faults& faults) {
    // A code that no longer exists keeps the uses of the formulas that still name it (through a
    // symbol kept over it): they fail at the run, and count the code again when it is made anew.
    // Only uses that no stored formula gives are left behind.
    auto recount = RecountDetail(c);
    std::set<std::tuple<int, int, std::string>> named;
    // Year, kind and code of every use the recount finds, whatever formula gives it.
    for (const auto& [k, n] : recount) named.emplace(std::get<0>(k), std::get<1>(k), std::get<2>(k));
    auto exists = [&](int year, int kind, const std::string& code) {
        switch (kind) {
        case 0: return c.accountByCode.count({year, Key(code)}) > 0;
        case 1: return c.extraCodes.count({year, Key(code)}) > 0;
        default: return true;  // reclassified codes, centres and results: named by model, not checked here
        }
    };
    // Rows where exists is true (any kind but 0 and 1) are never faulted here.
    for (const Row& r : c.generalCounters)
        if (r.I(3) != 0 && !exists(static_cast<int>(r.I(0)), r.E(1), r.S(2)) &&
            !named.count({static_cast<int>(r.I(0)), r.E(1), Key(r.S(2))}))
            faults.push_back({"orphan-counter", static_cast<int>(r.I(0)), r.S(2), "-", 0,
                              fmt::format("{} uses (kind {})", r.I(3), r.E(1)), "no such code", "usage counter against its code"});
    std::set<std::tuple<int, std::string, std::string>> rows;
    for (const ModelRow& r : c.modelRows) rows.emplace(r.year, Key(r.model), Key(r.code));
    for (const Row& r : c.detailCounters) {
        int year = static_cast<int>(r.I(0));
        int usingKind = r.E(4);
        bool owner = true;
        // A row's using owner is the model row named by columns 3 and 5. For a month it is the
        // extra-accounting code in column 3; other using kinds pass.
        if (usingKind == 3) owner = rows.count({year, Key(r.S(3)), Key(r.S(5))}) > 0;
        if (usingKind == 1) owner = c.extraCodes.count({year, Key(r.S(3))}) > 0;
        if (!owner)
            faults.push_back({"orphan-counter", year, r.S(2), r.S(3), 0,
                              fmt::format("{} uses by {} formula {}", r.I(7), r.S(5), r.I(6)), "no such using code",
                              "usage detail against the formula that used the code"});
        else if (!exists(year, r.E(1), r.S(2)) &&
                 !recount.count({year, r.E(1), Key(r.S(2)), Key(r.S(3)), usingKind, Key(UsingCode(r)), static_cast<int>(r.I(6))}))
            faults.push_back({"orphan-counter", year, r.S(2), r.S(3), 0,
                              fmt::format("{} uses by {} formula {}", r.I(7), r.S(5), r.I(6)), "no such code",
                              "usage detail against its code"});
    }
}

// Model rows, groupings, print operators and formula column titles each need their owner.
void OrphanModelRow(const Company& c, Faults& faults) {
    for (const ModelRow& r : c.modelRows)
        if (!c.models.count({r.year, Key(r.model)}))
            faults.push_back({"orphan-model-row", r.year, r.code, r.model, 0, "model row", "no such model",
                              "model row against its model"});
    // A model's groupings, print operators and formula column titles go with it; so do the titles
    // of an extra-accounting code's formulas with the code.
    for (const auto& [year, grouping, model] : c.groupModels)
        if (!c.models.count({year, model}))
            faults.push_back({"orphan-model-row", year, grouping, model, 0, "grouping of the model", "no such model",
                              "model grouping against its model"});
    // A grouping code is looked up without a year.
    for (const auto& [year, grouping, model] : c.groupModels)
        if (!c.groupings.count(grouping))
            faults.push_back({"orphan-model-row", year, grouping, model, 0, "model in the grouping", "no such grouping code",
                              "grouping member against its grouping code"});
    for (const auto& [year, model] : c.printOperators)
        if (!c.models.count({year, Key(model)}))
            faults.push_back({"orphan-model-row", year, "-", model, 0, "print operators", "no such model",
                              "print operators against their model"});
    for (const auto& [year, kind, code] : c.formulaTitles) {
        // Titles of kind 3 belong to a model and those of kind 1 to an extra-accounting code; any
        // other kind passes.
        bool owner = kind == 3 ? c.models.count({year, Key(code)}) > 0 : kind == 1 ? c.extraCodes.count({year, Key(code)}) > 0 : true;
        if (!owner)
            faults.push_back({"orphan-model-row", year, "-", code, 0, fmt::format("formula column titles (kind {})", kind),
                              kind == 3 ? "no such model" : "no such code", "formula column titles against their owner"});
    }
}

void OrphanExtraMonth(const Company& c, Faults& faults) {
    for (const auto& [year, code, month, formulas] : c.extraMonths)
        if (!c.extraCodes.count({year, Key(code)}))
            faults.push_back({"orphan-extra-month", year, code, "-", month, "month formulas", "no such code",
                              "extra-accounting month against its code"});
}

// A result needs its owner and then the row under that owner.
void OrphanResult(const Company& c, Faults& faults) {
    // Results are kept under their model, or, for a run by grouping, under the grouping code,
    // whose rows are those of its models.
    std::set<std::tuple<int, std::string, std::string>> rows;
    for (const ModelRow& r : c.modelRows) rows.emplace(r.year, Key(r.model), Key(r.code));
    // A grouping's rows are those of each of its models of that year, copied under the grouping
    // code, so a result run by grouping finds its row.
    for (const auto& [year, grouping, model] : c.groupModels)
        for (const ModelRow& r : c.modelRows)
            if (r.year == year && Key(r.model) == model) rows.emplace(year, grouping, Key(r.code));
    auto owner = [&](int year, const std::string& model) {
        // A grouping code is found whatever the year.
        return c.models.count({year, Key(model)}) || c.groupings.count(Key(model));
    };
    std::set<std::tuple<int, std::string, std::string>> seen;
    for (const Result& r : c.results) {
        // One fault per year, model and code, with the month of the first result read.
        if (!seen.emplace(r.year, Key(r.model), Key(r.code)).second) continue;
        if (!owner(r.year, r.model))
            faults.push_back({"orphan-result", r.year, r.code, r.model, r.month, "result", "no such model",
                              "result against its model"});
        else if (!rows.count({r.year, Key(r.model), Key(r.code)}))
            faults.push_back({"orphan-result", r.year, r.code, r.model, r.month, "result", "no such model row",
                              "result against its model row"});
    }
    // A results header needs only its owner.
    for (const auto& [year, model] : c.resultHeads)
        if (!owner(year, model))
            faults.push_back({"orphan-result", year, "-", model, 0, "results header", "no such model",
                              "results header against its model"});
}

}  // namespace

// Returns the plain names the formula reaches, macros expanded, without checking them;
// Recount::Formula runs NamesKnown before calling it.
std::vector<std::string> FormulaSymbols(const Company& company, int year, const std::string& model,
                                        const std::string& formula) {
    std::vector<std::string> names;
    Collect(company, year, model, formula, names, 0);
    return names;
}

// The counter rules' names with their checks, general before detail.
std::vector<Rule> CounterRules() { return {{"counter-general", CounterGeneral}, {"counter-detail", CounterDetail}}; }

// The orphan rules' names with their checks, in this order; each walks the loaded tables and
// appends its faults.
std::vector<Rule> OrphanRules() {
    return {{"orphan-base-plan", OrphanBasePlan}, {"orphan-split", OrphanSplit},
            {"orphan-budget", OrphanBudget},      {"orphan-symbol", OrphanSymbol},
            {"orphan-macro", OrphanMacro},        {"orphan-counter", OrphanCounter},
            {"orphan-model-row", OrphanModelRow}, {"orphan-extra-month", OrphanExtraMonth},
            {"orphan-result", OrphanResult}};
}

}  // namespace kvzcheck
