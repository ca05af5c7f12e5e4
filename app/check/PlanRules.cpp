// Base plan, splits, budgets and financial budgets.

#include "app/check/Evaluator.h"
#include "app/check/Rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace kvzcheck {

bool SameMoney(double a, double b) { return std::fabs(a - b) <= kMoneyTolerance + 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

namespace {

std::string Or(const std::string& text) { return text.empty() ? "-" : text; }

// The base plan's month rows by header and month.
struct PlanIndex {
    std::map<std::pair<int64_t, int>, const PlanRow*> rows;
    // year, account, centre, kind -> the first header (the lowest id), as the module's look-up of
    // a header finds one: the header's budget type is the adjustments form's last choice, no key
    std::map<std::tuple<int, std::string, std::string, int>, const PlanHeader*> headers;

    explicit PlanIndex(const Company& c) {
        for (const PlanRow& r : c.planRows) rows.emplace(std::make_pair(r.id, r.month), &r);
        for (const PlanHeader& h : c.planHeaders) {
            int kind = h.centre.empty() ? 0 : h.kind;
            auto key = std::make_tuple(h.year, Key(h.account), Key(h.centre), kind);
            auto [it, added] = headers.emplace(key, &h);
            if (!added && h.id < it->second->id) it->second = &h;
        }
    }
    const PlanHeader* Own(int year, const std::string& account) const {
        auto it = headers.find({year, Key(account), std::string(), 0});
        return it == headers.end() ? nullptr : it->second;
    }
    const PlanHeader* Centre(int year, const std::string& account, const std::string& centre, int kind) const {
        auto it = headers.find({year, Key(account), Key(centre), kind});
        return it == headers.end() ? nullptr : it->second;
    }
    const PlanRow* Month(const PlanHeader* h, int month) const {
        if (!h) return nullptr;
        auto it = rows.find({h->id, month});
        return it == rows.end() ? nullptr : it->second;
    }
};

void BasePlanTotal(const Company& c, Faults& faults) {
    for (const PlanRow& r : c.planRows)
        if (!SameMoney(r.totale, r.saldo + r.rateo))
            faults.push_back({"base-plan-total", r.year, r.account, Or(r.centre), r.month, Money(r.totale),
                              Money(r.saldo + r.rateo), "adjusted total against book balance + adjustment"});
}

// Every upper-level account holds the sums of the lowest-level accounts below it: the ledger's
// balances are imported so, the rebuild of ledgers and sub-ledgers writes them so, and an
// adjustment saved on an account is carried to each of its parents. A level missing from the
// accounts of the year is passed over: its children feed the next level that exists.
// Broken on purpose, until the rebuild of ledgers and sub-ledgers sums the levels up again, by
// an adjustment saved on a centre or job with a split percentage, opened from the selection,
// which changes the account but not its parents ("Viene generata una squadratura dei dati").
void BasePlanParentSum(const Company& c, Faults& faults) {
    PlanIndex index(c);
    std::set<std::tuple<int, std::string>> parents;
    for (const Account& a : c.accounts) {
        std::string p = ParentCode(c, a.code);
        if (!p.empty()) parents.emplace(a.year, Key(p));
    }
    // year, parent, month -> sums of the leaves
    std::map<std::tuple<int, std::string, int>, std::pair<double, double>> sums;
    for (const Account& leaf : c.accounts) {
        if (parents.count({leaf.year, Key(leaf.code)})) continue;
        {
            const PlanHeader* h = index.Own(leaf.year, leaf.code);
            if (!h) continue;
            for (int m = 1; m <= 12; ++m) {
                const PlanRow* r = index.Month(h, m);
                if (!r) continue;
                for (std::string p = ParentCode(c, leaf.code); !p.empty(); p = ParentCode(c, p)) {
                    auto& s = sums[{leaf.year, Key(p), m}];
                    s.first += r->saldo;
                    s.second += r->rateo;
                }
            }
        }
    }
    for (const Account& a : c.accounts) {
        if (!parents.count({a.year, Key(a.code)})) continue;
        {
            const PlanHeader* h = index.Own(a.year, a.code);
            if (!h) continue;
            for (int m = 1; m <= 12; ++m) {
                const PlanRow* r = index.Month(h, m);
                auto it = sums.find({a.year, Key(a.code), m});
                double saldo = it == sums.end() ? 0 : it->second.first;
                double rateo = it == sums.end() ? 0 : it->second.second;
                double ownSaldo = r ? r->saldo : 0, ownRateo = r ? r->rateo : 0;
                if (!SameMoney(ownSaldo, saldo))
                    faults.push_back({"base-plan-parent-sum", a.year, a.code, "-", m, Money(ownSaldo), Money(saldo),
                                      "book balance against the sum of the lowest-level accounts below it"});
                if (!SameMoney(ownRateo, rateo))
                    faults.push_back({"base-plan-parent-sum", a.year, a.code, "-", m, Money(ownRateo), Money(rateo),
                                      "adjustment against the sum of the lowest-level accounts below it"});
            }
        }
    }
}

// A balance-sheet account named as linked by economic accounts carries, in each month, their
// adjustments from January to that month (less, for an account that inverts the sign): the
// rebuild writes exactly that and clears whatever else, and an adjustment saved on the economic
// account carries its change into every later month. A link names the accounts whose codes start
// with it: their branch is fed once, through its first lowest-level account; the levels above
// hold the sums of their children.
void BasePlanLinked(const Company& c, Faults& faults) {
    PlanIndex index(c);
    std::set<std::tuple<int, std::string>> parents;
    for (const Account& a : c.accounts) {
        std::string p = ParentCode(c, a.code);
        if (!p.empty()) parents.emplace(a.year, Key(p));
    }
    std::map<std::tuple<int, std::string, int>, double> expected;
    std::set<std::tuple<int, std::string>> linked;
    for (const Account& e : c.accounts) {
        if (e.tipoConto != 0 || e.linked.empty()) continue;
        const Account* target = nullptr;
        for (const Account& b : c.accounts)
            if (b.year == e.year && b.tipoConto == 1 && !parents.count({b.year, Key(b.code)}) &&
                Key(b.code).rfind(Key(e.linked), 0) == 0 && (!target || Key(b.code) < Key(target->code)))
                target = &b;
        if (!target) continue;
        const Account& b = *target;
        linked.emplace(b.year, Key(b.code));
        {
            const PlanHeader* h = index.Own(e.year, e.code);
            double running = 0;
            for (int m = 1; m <= 12; ++m) {
                const PlanRow* r = index.Month(h, m);
                running += r ? r->rateo : 0;
                expected[{b.year, Key(b.code), m}] += e.invert ? -running : running;
            }
        }
    }
    for (const Account& b : c.accounts) {
        if (!linked.count({b.year, Key(b.code)})) continue;
        {
            const PlanHeader* h = index.Own(b.year, b.code);
            if (!h) continue;
            for (int m = 1; m <= 12; ++m) {
                const PlanRow* r = index.Month(h, m);
                double own = r ? r->rateo : 0, want = expected[{b.year, Key(b.code), m}];
                if (!SameMoney(own, want))
                    faults.push_back({"base-plan-linked", b.year, b.code, "-", m, Money(own), Money(want),
                                      "adjustment against the linked economic accounts' adjustments to this month"});
            }
        }
    }
}

// A centre's or job's adjustment is its share of the account's, rounded to the cent: the
// account's adjustment save rewrites it so. Broken on purpose by an adjustment saved on the
// centre or job itself while its split has a percentage (the module warns "Viene generata una
// squadratura dei dati" and leaves it so).
void SplitShare(const Company& c, Faults& faults) {
    PlanIndex index(c);
    for (const Split& s : c.splits) {
        if (std::fabs(s.perc) < 1e-7) continue;
        {
            const PlanHeader* own = index.Own(s.year, s.account);
            const PlanHeader* centre = index.Centre(s.year, s.account, s.centre, s.kind);
            if (!own || !centre) continue;
            for (int m = 1; m <= 12; ++m) {
                const PlanRow* a = index.Month(own, m);
                const PlanRow* r = index.Month(centre, m);
                if (!a || !r) continue;
                double want = Round2(a->rateo * s.perc / 100.0);  // as the save rounds the share
                if (!SameMoney(r->rateo, want))
                    faults.push_back({"split-share", s.year, s.account, s.centre, m, Money(r->rateo), Money(want),
                                      fmt::format("adjustment against {}% of the account's", s.perc)});
            }
        }
    }
}

struct BudgetIndex {
    std::map<int64_t, std::map<int, double>> months;  // IDBudget -> month -> amount
    std::map<int64_t, std::vector<const BudgetRow*>> rows;
    // year, account, centre, kind, type -> header
    std::map<std::tuple<int, std::string, std::string, int, int64_t>, const BudgetHeader*> headers;

    explicit BudgetIndex(const Company& c) {
        for (const BudgetRow& r : c.budgetRows) {
            months[r.id][r.month] += r.amount;
            rows[r.id].push_back(&r);
        }
        for (const BudgetHeader& h : c.budgets)
            headers.emplace(std::make_tuple(h.year, Key(h.account), Key(h.centre), h.centre.empty() ? 0 : h.kind, h.type), &h);
    }
    double Month(int64_t id, int m) const {
        auto it = months.find(id);
        if (it == months.end()) return 0;
        auto jt = it->second.find(m);
        return jt == it->second.end() ? 0 : jt->second;
    }
};

// A budget saved carries its change to the budget of the account's parent and up, making it when
// there is none, and a budget's delete removes the budgets below it: a parent account of the
// register has a budget of the type wherever one of its children has. Its amounts are its own as
// typed on it plus the changes carried up from below, in whatever order they were saved (a parent
// of 150 of its own and a child of 50 holds 200), so they are not its children's sum, and the
// tables do not keep which part is its own.
void BudgetParent(const Company& c, Faults& faults) {
    BudgetIndex index(c);
    for (const BudgetHeader& b : c.budgets) {
        if (!b.centre.empty()) continue;
        auto a = c.accountByCode.find({b.year, Key(b.account)});
        if (a == c.accountByCode.end() || a->second->parent.empty()) continue;
        auto parent = c.accountByCode.find({b.year, Key(a->second->parent)});
        if (parent == c.accountByCode.end()) continue;
        if (!index.headers.count({b.year, Key(parent->second->code), std::string(), 0, b.type}))
            faults.push_back({"budget-parent", b.year, parent->second->code, "-", 0, "no budget",
                              fmt::format("a budget, as its child {} has", b.account),
                              "a parent account's budget against its children's"});
    }
}

// A centre's or job's budget is the account's times its budget share: the account's budget save
// writes it so, and so does a share given or changed. Broken on purpose, until the account's
// budget is saved again, when the centre's or job's own budget is saved: its change goes up to
// the account's budget, or, opened from the selection on a centre with a share, nowhere ("Viene
// generata una squadratura dei dati").
void BudgetShare(const Company& c, Faults& faults) {
    BudgetIndex index(c);
    for (const Split& s : c.splits) {
        if (std::fabs(s.percBudget) < 1e-7) continue;
        for (const BudgetHeader& centre : c.budgets) {
            if (centre.year != s.year || Key(centre.account) != Key(s.account) || Key(centre.centre) != Key(s.centre) ||
                centre.centre.empty() || centre.kind != s.kind)
                continue;
            // Without the account's own budget the share is of nothing: the budget's delete takes
            // its centres' and jobs' with it.
            auto own = index.headers.find({s.year, Key(s.account), std::string(), 0, centre.type});
            for (int m = 1; m <= 12; ++m) {
                double want = own == index.headers.end() ? 0 : index.Month(own->second->id, m) * s.percBudget / 100.0;
                double got = index.Month(centre.id, m);
                if (!SameMoney(got, want))
                    faults.push_back({"budget-share", s.year, s.account, s.centre, m, Money(got), Money(want),
                                      fmt::format("budget against {}% of the account's", s.percBudget)});
            }
        }
    }
}

// The budgets whose saves reach a budget's financial budget: a budget saved carries the change of
// its financial rows, as its own payment terms made them, to the budgets of its account's parents
// (by the register's ContoKvzPadre) and from a centre or job to its account's own, and an
// account's budget gives its centres and jobs their share of its rows. So the family of an
// account: its budgets and those of every account below it, with their centres and jobs.
struct BudgetFamily {
    int termRows = 0;     // its month rows with payment terms
    std::set<int> signs;  // its accounts' kinds of ledger: collected (+1) or paid (-1)
};

int Sign(const Company& c, int year, const std::string& account) {
    auto at = c.accountByCode.find({year, Key(account)});
    const int ledger = at == c.accountByCode.end() ? 0 : at->second->tipoMastro;
    return ledger == 1 || ledger == 4 ? 1 : -1;
}

// The financial budget belongs to its budget and its header totals are its rows' amounts and
// taxes. Its instalments, this year's and the next's, add up over the year to the budget's year,
// collected (positive) on a revenue (1) or assets (4) kind of ledger and paid (negative) on any
// other: every save adds to both the same change. Where no month row of the family has payment
// terms each month's amount is the budget's month, and nothing falls in the next year; with terms
// the months follow the host's schedule of each row that carried them (FinancialCarried). A family
// of both kinds of ledger carries each change with its own sign: its sums are not compared.
void FinancialBudget(const Company& c, Faults& faults) {
    BudgetIndex index(c);
    std::map<int64_t, const FinHeader*> headers;
    for (const FinHeader& f : c.finHeaders) headers.emplace(f.id, &f);
    std::map<int64_t, std::map<int, const FinRow*>> rows;
    for (const FinRow& r : c.finRows) rows[r.id][r.month] = &r;

    for (const FinHeader& f : c.finHeaders) {
        double total = 0;
        std::array<double, 4> quarters{};
        for (const auto& [m, r] : rows[f.id]) {
            total += r->amount + r->tax;
            if (m >= 1 && m <= 12) quarters[static_cast<size_t>((m - 1) / 3)] += r->amount + r->tax;
        }
        if (!SameMoney(f.total, total))
            faults.push_back({"financial-budget", f.year, f.account, Or(f.centre), 0, Money(f.total), Money(total),
                              "financial header total against its months' amounts and taxes"});
        for (size_t q = 0; q < 4; ++q)
            if (!SameMoney(f.quarters[q], quarters[q]))
                faults.push_back({"financial-budget", f.year, f.account, Or(f.centre), static_cast<int>(q * 3 + 1),
                                  Money(f.quarters[q]), Money(quarters[q]),
                                  fmt::format("financial quarter {} total against its months'", q + 1)});
    }

    // Each account's family, of each year and budget type: the budgets of the account and of the
    // accounts below it carry into it.
    std::map<std::tuple<int, std::string, int64_t>, BudgetFamily> families;
    for (const BudgetHeader& b : c.budgets) {
        int termRows = 0;
        for (const BudgetRow* r : index.rows[b.id]) termRows += r->terms.empty() ? 0 : 1;
        const int sign = Sign(c, b.year, b.account);
        std::set<std::string> seen;  // a register whose parents loop back is walked once
        for (std::string a = b.account; !a.empty() && seen.insert(Key(a)).second;) {
            BudgetFamily& family = families[{b.year, Key(a), b.type}];
            family.termRows += termRows;
            family.signs.insert(sign);
            auto at = c.accountByCode.find({b.year, Key(a)});
            a = at == c.accountByCode.end() ? std::string() : at->second->parent;
        }
    }

    for (const BudgetHeader& b : c.budgets) {
        if (b.finId == 0) continue;
        auto it = headers.find(b.finId);
        if (it == headers.end()) {
            faults.push_back({"financial-budget", b.year, b.account, Or(b.centre), 0, fmt::format("budget {}", b.id),
                              fmt::format("no financial header {}", b.finId), "budget against its financial budget"});
            continue;
        }
        const FinHeader& f = *it->second;
        if (f.year != b.year || Key(f.account) != Key(b.account) || Key(f.centre) != Key(b.centre) || f.type != b.type)
            faults.push_back({"financial-budget", b.year, b.account, Or(b.centre), 0,
                              fmt::format("{} {} {}", f.year, Or(f.account), Or(f.centre)),
                              fmt::format("{} {} {}", b.year, b.account, Or(b.centre)),
                              "financial header's year, account and centre against its budget's"});
        const BudgetFamily& family = families[{b.year, Key(b.account), b.type}];
        if (family.signs.size() > 1) continue;
        const double sign = Sign(c, b.year, b.account);
        // A balance-sheet account's months are balances at the month's end: they schedule nothing.
        auto at = c.accountByCode.find({b.year, Key(b.account)});
        const bool balances = at != c.accountByCode.end() && at->second->tipoConto == 1;
        const auto& months = rows[b.finId];
        double year = 0, budgetYear = 0;
        for (int m = 1; m <= 12; ++m) {
            auto jt = months.find(m);
            double got = jt == months.end() ? 0 : jt->second->amount;
            double next = jt == months.end() ? 0 : jt->second->amountNext;
            double want = balances ? 0.0 : sign * index.Month(b.id, m);
            year += got + next;
            budgetYear += want;
            if (family.termRows > 0) continue;
            if (!SameMoney(got, want))
                faults.push_back({"financial-budget", b.year, b.account, Or(b.centre), m, Money(got), Money(want),
                                  "financial amount against the budget's month (no payment terms)"});
            if (!SameMoney(next, 0))
                faults.push_back({"financial-budget", b.year, b.account, Or(b.centre), m, Money(next), Money(0),
                                  "financial amount of the next year without payment terms"});
        }
        // Each row's instalments are split to the cent.
        if (std::fabs(year - budgetYear) > kMoneyTolerance * (1 + family.termRows) + 1e-9 * std::fabs(budgetYear))
            faults.push_back({"financial-budget", b.year, b.account, Or(b.centre), 0, Money(year), Money(budgetYear),
                              "financial amounts of the year and the next against the budget's year"});
    }
}

// A budget's financial months are its own part scheduled by its own rows' terms plus what the
// budgets below carried into it as their terms made it (their saves carry each change, their
// deletes take it all off, its own save keeps it): its child accounts' own budgets (by the
// register's ContoKvzPadre) and, on an account's own budget, its centres' and jobs' budgets that
// are not a share of it. Its own part is its months less theirs. Where its own rows have no
// payment terms, each month's amount less theirs = its own part, and nothing of its own falls in
// the next year.
void FinancialCarried(const Company& c, Faults& faults) {
    BudgetIndex index(c);
    std::map<int64_t, std::map<int, const FinRow*>> fin;
    for (const FinRow& r : c.finRows) fin[r.id][r.month] = &r;
    std::set<std::tuple<int, std::string, std::string, int>> shares;
    for (const Split& s : c.splits)
        if (std::fabs(s.percBudget) >= 1e-7) shares.insert({s.year, Key(s.account), Key(s.centre), s.kind});
    std::map<std::tuple<int, std::string, int64_t>, std::vector<const BudgetHeader*>> carrying;
    for (const BudgetHeader& b : c.budgets) {
        std::string into;
        if (!b.centre.empty()) {
            if (!shares.count({b.year, Key(b.account), Key(b.centre), b.kind})) into = Key(b.account);
        } else if (auto a = c.accountByCode.find({b.year, Key(b.account)}); a != c.accountByCode.end()) {
            into = Key(a->second->parent);
            if (into == Key(b.account)) into.clear();
        }
        if (!into.empty()) carrying[{b.year, into, b.type}].push_back(&b);
    }
    auto amounts = [&](const BudgetHeader& b, int m) {
        auto it = fin.find(b.finId);
        const FinRow* r = b.finId == 0 || it == fin.end() || !it->second.count(m) ? nullptr : it->second.at(m);
        return std::make_pair(r ? r->amount : 0.0, r ? r->amountNext : 0.0);
    };
    for (const BudgetHeader& p : c.budgets) {
        if (!p.centre.empty() || p.finId == 0) continue;
        auto below = carrying.find({p.year, Key(p.account), p.type});
        if (below == carrying.end()) continue;
        bool terms = false;
        for (const BudgetRow* r : index.rows[p.id]) terms = terms || !r->terms.empty();
        if (terms) continue;
        const double sign = Sign(c, p.year, p.account);
        const double tolerance = kMoneyTolerance * static_cast<double>(1 + below->second.size());
        for (int m = 1; m <= 12; ++m) {
            double own = index.Month(p.id, m), carried = 0, carriedNext = 0;
            for (const BudgetHeader* b : below->second) {
                own -= index.Month(b->id, m);
                carried += amounts(*b, m).first;
                carriedNext += amounts(*b, m).second;
            }
            const auto [got, next] = amounts(p, m);
            if (std::fabs(got - carried - sign * own) > tolerance)
                faults.push_back({"financial-carried", p.year, p.account, "-", m, Money(got),
                                  Money(carried + sign * own),
                                  "financial amount against its own part of the month and what the budgets below carried"});
            if (std::fabs(next - carriedNext) > tolerance)
                faults.push_back({"financial-carried", p.year, p.account, "-", m, Money(next), Money(carriedNext),
                                  "financial amount of the next year against what the budgets below carried"});
        }
    }
}

// A month whose adjustment is broken into detail lines holds their sum: the detail's confirmation
// writes it to the month, and the base plan's save writes both.
void AdjustmentDetail(const Company& c, Faults& faults) {
    PlanIndex index(c);
    std::map<std::pair<int64_t, int>, std::pair<double, int>> lines;  // header, month -> sum, lines
    for (const auto& [id, month, line, amount] : c.planDetail) {
        auto& [sum, n] = lines[{id, month}];
        sum += amount;
        ++n;
    }
    for (const auto& [key, sum] : lines) {
        auto it = index.rows.find(key);
        if (it == index.rows.end()) continue;  // orphan-base-plan's
        const PlanRow& r = *it->second;
        if (std::fabs(r.rateo - sum.first) > kMoneyTolerance * sum.second + 1e-9 * std::fabs(sum.first))
            faults.push_back({"adjustment-detail", r.year, r.account, Or(r.centre), r.month, Money(r.rateo), Money(sum.first),
                              fmt::format("adjustment against the sum of its {} detail lines", sum.second)});
    }
}

// One base-plan header for an account, or for its split on one centre or job, of a year: the
// look-ups find one, and a second would hold months nobody reads.
void BasePlanHeader(const Company& c, Faults& faults) {
    std::map<std::tuple<int, std::string, std::string, int>, std::vector<int64_t>> headers;
    for (const PlanHeader& h : c.planHeaders)
        headers[{h.year, Key(h.account), Key(h.centre), h.centre.empty() ? 0 : h.kind}].push_back(h.id);
    for (const auto& [key, ids] : headers) {
        if (ids.size() < 2) continue;
        const auto& [year, account, centre, kind] = key;
        faults.push_back({"base-plan-header", year, account, Or(centre), 0, fmt::format("{} headers", ids.size()), "one",
                          "base-plan headers of one account and centre or job"});
    }
}

// A split's shares are parts of one whole: each of 0 to 100 %, and the centres' of an account, and
// the jobs', add up to 100 % at most, the adjustment's and the budget's alike.
void SplitPercent(const Company& c, Faults& faults) {
    std::map<std::tuple<int, std::string, int>, std::pair<double, double>> totals;  // year, account, kind
    for (const Split& s : c.splits) {
        auto& [perc, budget] = totals[{s.year, Key(s.account), s.kind}];
        perc += s.perc;
        budget += s.percBudget;
        for (const auto& [share, what] : {std::make_pair(s.perc, "split"), std::make_pair(s.percBudget, "budget")})
            if (share < -1e-7 || share > 100 + 1e-7)
                faults.push_back({"split-percent", s.year, s.account, s.centre, 0, fmt::format("{} %", share), "0 to 100 %",
                                  fmt::format("{} share of the centre or job", what)});
    }
    for (const auto& [key, sums] : totals) {
        const auto& [year, account, kind] = key;
        for (const auto& [sum, what] : {std::make_pair(sums.first, "split"), std::make_pair(sums.second, "budget")})
            if (sum > 100 + 1e-7)
                faults.push_back({"split-percent", year, account, kind == 0 ? "centres" : "jobs", 0, fmt::format("{} %", sum),
                                  "100 % at most", fmt::format("{} shares of the account's {} together", what,
                                                               kind == 0 ? "cost centres" : "jobs")});
    }
}

// The prior year's financial budget of the same type, account and centre or job gives each month
// what fell into this year: its amounts and taxes of the next year are this year's of the prior
// one (nothing without it).
void FinancialPriorYear(const Company& c, Faults& faults) {
    std::map<std::tuple<int, std::string, std::string, int64_t>, int64_t> byKey;
    for (const auto* list : {&c.finHeaders, &c.priorFinHeaders})
        for (const FinHeader& f : *list) byKey[{f.year, Key(f.account), Key(f.centre), f.type}] = f.id;
    std::map<int64_t, std::map<int, const FinRow*>> rows;
    for (const FinRow& r : c.finRows) rows[r.id][r.month] = &r;
    for (const FinHeader& f : c.finHeaders) {
        auto prior = byKey.find({f.year - 1, Key(f.account), Key(f.centre), f.type});
        for (const auto& [m, r] : rows[f.id]) {
            const FinRow* was = nullptr;
            if (prior != byKey.end())
                if (auto it = rows[prior->second].find(m); it != rows[prior->second].end()) was = it->second;
            const double amount = was ? was->amountNext : 0, tax = was ? was->taxNext : 0;
            const std::string what = prior == byKey.end() ? "without a financial budget of the prior year"
                                                          : "against the next year's of the prior year's financial budget";
            if (!SameMoney(r->amountPrev, amount))
                faults.push_back({"financial-prior-year", f.year, f.account, Or(f.centre), m, Money(r->amountPrev), Money(amount),
                                  "financial amount of the prior year " + what});
            if (!SameMoney(r->taxPrev, tax))
                faults.push_back({"financial-prior-year", f.year, f.account, Or(f.centre), m, Money(r->taxPrev), Money(tax),
                                  "financial tax of the prior year " + what});
        }
    }
}

// The VAT of a budget's month rows at their code's rate, settled the next month (monthly) or in
// the second month after the quarter (quarterly; the last quarter's and December's in the next
// year), paid (+) on a revenue or assets kind of ledger's budget as a cost's is recovered (-): a
// budget's financial taxes, where nothing below or above it carries into it (a centre's or job's
// share of its account's budget gets its share of the account's taxes). The whole budget by one
// settlement: the parameters' changed since it was made leave it by the other.
void FinancialTaxes(const Company& c, Faults& faults) {
    BudgetIndex index(c);
    std::map<int64_t, std::map<int, const FinRow*>> fin;
    for (const FinRow& r : c.finRows) fin[r.id][r.month] = &r;
    std::set<std::tuple<int, std::string, int64_t>> carriedInto;  // year, account, type
    for (const BudgetHeader& b : c.budgets) {
        if (!b.centre.empty()) carriedInto.insert({b.year, Key(b.account), b.type});
        else if (auto a = c.accountByCode.find({b.year, Key(b.account)}); a != c.accountByCode.end() && !a->second->parent.empty())
            carriedInto.insert({b.year, Key(a->second->parent), b.type});
    }
    // A centre's or job's share of its account's budget takes its share of the account's taxes
    // with the rows, whatever its own rows' VAT codes.
    std::set<std::tuple<int, std::string, std::string, int>> shares;
    for (const Split& s : c.splits)
        if (std::fabs(s.percBudget) >= 1e-7) shares.insert({s.year, Key(s.account), Key(s.centre), s.kind});
    for (const BudgetHeader& b : c.budgets) {
        if (b.finId == 0 || (b.centre.empty() && carriedInto.count({b.year, Key(b.account), b.type})) ||
            (!b.centre.empty() && shares.count({b.year, Key(b.account), Key(b.centre), b.kind})))
            continue;
        const double sign = -Sign(c, b.year, b.account);
        // The settlement in force when the budget was made: the parameters' now, or the other one
        // (a financial budget keeps the taxes it was made with until it is made again).
        std::array<std::array<double, 24>, 2> want{};  // by monthly: this year's twelve months, then the next's
        int rowsTaxed = 0;
        bool unknown = false;
        for (const BudgetRow* r : index.rows[b.id]) {
            if (r->vat.empty() || r->month < 1 || r->month > 12) continue;
            auto rate = c.vatRates.find(Key(r->vat));
            if (rate == c.vatRates.end()) {
                unknown = true;  // the host's reader finds no rate
                break;
            }
            for (int monthly = 0; monthly < 2; ++monthly) {
                const int m = monthly ? r->month + 1 : (r->month - 1) / 3 * 3 + 5;
                want[static_cast<size_t>(monthly)][static_cast<size_t>(m - 1)] += sign * r->amount * rate->second / 100.0;
            }
            ++rowsTaxed;
        }
        if (unknown) continue;
        const double tolerance = kMoneyTolerance * (1 + rowsTaxed);
        const auto& months = fin[b.finId];
        auto stored = [&](int m) {
            auto it = months.find(m);
            return it == months.end() ? std::make_pair(0.0, 0.0) : std::make_pair(it->second->tax, it->second->taxNext);
        };
        auto settled = [&](const std::array<double, 24>& w) {
            for (int m = 1; m <= 12; ++m) {
                const auto [tax, next] = stored(m);
                if (std::fabs(tax - w[static_cast<size_t>(m - 1)]) > tolerance ||
                    std::fabs(next - w[static_cast<size_t>(m + 11)]) > tolerance)
                    return false;
            }
            return true;
        };
        const auto& now = want[c.vatMonthly ? 1 : 0];
        if (settled(now) || settled(want[c.vatMonthly ? 0 : 1])) continue;
        for (int m = 1; m <= 12; ++m) {
            const auto [tax, next] = stored(m);
            const double w = now[static_cast<size_t>(m - 1)], wNext = now[static_cast<size_t>(m + 11)];
            if (std::fabs(tax - w) > tolerance)
                faults.push_back({"financial-taxes", b.year, b.account, Or(b.centre), m, Money(tax), Money(w),
                                  "financial tax against the VAT of the budget's months settled in it"});
            if (std::fabs(next - wNext) > tolerance)
                faults.push_back({"financial-taxes", b.year, b.account, Or(b.centre), m, Money(next), Money(wNext),
                                  "financial tax of the next year against the VAT of the budget's months settled in it"});
        }
    }
}

}  // namespace

std::vector<Rule> PlanRules() {
    return {{"base-plan-total", BasePlanTotal},     {"base-plan-parent-sum", BasePlanParentSum},
            {"base-plan-linked", BasePlanLinked},   {"split-share", SplitShare},
            {"budget-parent", BudgetParent}, {"budget-share", BudgetShare},
            {"financial-budget", FinancialBudget}, {"financial-carried", FinancialCarried},
            {"financial-prior-year", FinancialPriorYear}, {"financial-taxes", FinancialTaxes},
            {"adjustment-detail", AdjustmentDetail}, {"base-plan-header", BasePlanHeader},
            {"split-percent", SplitPercent}};
}

}  // namespace kvzcheck
