// The results of the models against the checker's own evaluation of their formulas (Evaluator),
// shared as a run by grouping shares the jobs' and centres' rows; the groupings' sums; one run's
// results whole, and the months a partial run kept. The rows the cost drivers write are their
// rules'; a figure the checker cannot tell is not compared, and counted with its reason.

#include "app/check/Evaluator.h"
#include "app/check/Rules.h"

#include "platform/plvoledb/driver/Driver.h"

#include <cctype>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace kvzcheck {

namespace {

struct ResultKey {
    int year;
    std::string model;
    int dataKind;
    bool operator<(const ResultKey& o) const { return std::tie(year, model, dataKind) < std::tie(o.year, o.model, o.dataKind); }
};

// A month the last run computed, when the rule is told which.
bool InRun(const Options& options, int month) {
    return !options.months || (month >= options.months->first && month <= options.months->second);
}

bool OfRun(const Options& options, int dataKind) { return !options.dataKind || *options.dataKind == dataKind; }

bool Wanted(const std::vector<std::string>& models, const std::string& model) {
    if (models.empty()) return true;
    for (const std::string& m : models)
        if (Key(m) == Key(model)) return true;
    return false;
}

const char* const kValueNames[14] = {"Valore",  "ValoreBudgetA", "ValoreBudgetB", "ValoreBudgetC", "Valore1",
                                     "Valore2", "Valore3",       "Valore4",       "Valore5",       "Valore6",
                                     "Valore7", "Valore8",       "Valore9",       "Valore10"};

// The run's "Tipo dato", as a fault names the results it compared.
std::string DataKindName(int kind) {
    static const char* const names[4] = {"Scelta del simbolo", "Saldo senza extracontabili", "Rateo", "Valore assestato"};
    return kind >= 0 && kind <= 3 ? fmt::format("data kind {} \"{}\"", kind, names[kind]) : fmt::format("data kind {}", kind);
}

// The fourteen figures of a result, in the run's order of its formulas: the main one, the three
// budgets, the ten further ones.
std::array<double, 14> Values(const Result& r) {
    std::array<double, 14> v{};
    v[0] = r.value;
    for (size_t b = 0; b < 3; ++b) v[1 + b] = r.budget[b];
    for (size_t f = 0; f < 10; ++f) v[4 + f] = r.further[f];
    return v;
}

// A ratio row (its progressive dividend and divisor named) stores a quotient: it is compared to
// the millionth, where a cent would pass a percentage off by 0.4 points; one that is money (a cost
// per head) may be stored to the cent.
bool Ratio(const ModelRow& row) { return !row.progressive[0].empty() && !row.progressive[1].empty(); }
bool SameRatio(double stored, double quotient) {
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-6 + 1e-9 * std::max(std::fabs(a), std::fabs(b)); };
    return near(stored, quotient) || near(stored, Round2(quotient));
}

// Money stored is the figure rounded to the cent, half a cent away from zero (an average of
// -13,922.555 is -13,922.56, on every backend); a figure stored off the cent is results-cents'.
bool SameCent(double stored, double figure) { return std::fabs(Round2(stored) - Round2(figure)) < 0.0005; }

void Count(const Options& options, const std::string& why, size_t n = 1) {
    if (!options.coverage) return;
    if (why.empty()) options.coverage->compared += n;
    else options.coverage->leftOut[why] += n;
}

// A date as stored ("YYYY-MM-DD", maybe with a time): its day number; none for the empty date.
std::optional<std::chrono::sys_days> Day(const std::string& text) {
    int y = 0, m = 0, d = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || y <= 1799) return std::nullopt;
    return std::chrono::sys_days(std::chrono::year(y) / m / d);
}

// How a run by grouping shares the rows of the jobs' and centres' models: the grouping that last
// ran a model, the jobs at work in each month and their days, the header's share formula.
class Shares {
public:
    Shares(const Company& c, Evaluator& evaluator) : c_(c), evaluator_(evaluator) {
        for (const ModelHead& h : c.modelHeads) heads_[{h.year, Key(h.model)}] = &h;
        for (const ResultHead& h : c.resultHeaders)
            if (h.kind == 1) groupingRun_[{h.year, Key(h.code)}] = h.when;
        for (const auto& [year, grouping, model] : c.groupModels)
            if (heads_.count({year, model})) members_[{year, grouping}].push_back(model);
        for (const ModelRow& r : c.modelRows) rows_[{r.year, Key(r.model), Key(r.code)}] = &r;
        evaluator_.SharedRows([this](int year, const std::string& model, const std::string& code) {
            auto it = rows_.find({year, model, code});
            return it != rows_.end() && Shared(*it->second);
        });
    }

    const ModelHead* Head(int year, const std::string& model) const {
        auto it = heads_.find({year, Key(model)});
        return it == heads_.end() ? nullptr : it->second;
    }

    // The grouping whose run last computed the model: "" none (a run by code), nothing when the
    // checker cannot tell which of several.
    std::optional<std::string> GroupingOf(int year, const std::string& model) const {
        std::string best, when;
        bool tie = false;
        for (const auto& [year2, grouping, m] : c_.groupModels) {
            if (year2 != year || m != Key(model)) continue;
            auto run = groupingRun_.find({year, grouping});
            if (run == groupingRun_.end()) continue;
            if (best.empty() || run->second > when) best = grouping, when = run->second, tie = false;
            else if (run->second == when) tie = true;
        }
        if (tie) return std::nullopt;
        return best;
    }

    // Whether the run shares the row's figures: a job's or centre's model run by its grouping,
    // a row with a share kind, and for the header's share formula one to evaluate.
    bool Shared(const ModelRow& row) const {
        if (row.split == 0 || row.kind >= 6) return false;
        const ModelHead* head = Head(row.year, row.model);
        if (!head || head->kind == 0) return false;
        auto grouping = GroupingOf(row.year, row.model);
        if (!grouping || grouping->empty()) return false;
        return row.split != 3 || !head->shareFormula.empty();
    }

    // What the run multiplies the row's figures of the month by, then divides by: each job's part
    // of the month (alike among the jobs at work, or by their days) or the header's formula. Kept
    // apart, as the run computes them, so that a share on half a cent rounds as the run's does.
    Months Factor(const ModelRow& row, int month, const Context& ctx, double& divisor) {
        const ModelHead& head = *Head(row.year, row.model);
        divisor = 1;
        if (row.split == 3) return evaluator_.Formula(head.shareFormula, ctx);
        auto grouping = GroupingOf(row.year, row.model);
        int active = 0, days = 0;
        for (const std::string& member : members_[{row.year, *grouping}]) {
            const ModelHead* h = Head(row.year, member);
            if (h && h->kind != 0) {
                int d = Days(*h, month);
                active += d > 0;
                days += d;
            }
        }
        const int own = Days(head, month);
        Months factor;
        if (row.split == 1) {
            factor = Constant(own == 0 ? 0.0 : 1.0);  // a job not at work gets nothing
            divisor = std::max(active, 1);
        } else if (row.split == 2) {
            factor = Constant(static_cast<double>(own));
            divisor = std::max(days, 1);
        } else {
            factor = Constant(1);
        }
        return factor;
    }

private:
    const Company& c_;
    Evaluator& evaluator_;
    std::map<std::pair<int, std::string>, const ModelHead*> heads_;
    std::map<std::pair<int, std::string>, std::string> groupingRun_;
    std::map<std::pair<int, std::string>, std::vector<std::string>> members_;
    std::map<std::tuple<int, std::string, std::string>, const ModelRow*> rows_;

    // The job's days of work in the month (0 not at work); an empty date leaves its end open.
    static int Days(const ModelHead& head, int month) {
        using namespace std::chrono;
        const sys_days first = sys_days(year(head.year) / month / 1);
        const sys_days last = sys_days(year(head.year) / month / std::chrono::last);
        const sys_days start = Day(head.start).value_or(first), end = Day(head.end).value_or(last);
        if (start > last || end < first) return 0;
        return static_cast<int>((std::min(end, last) - std::max(start, first)).count()) + 1;
    }
};

// Each stored figure of a row computed from its formulas equals the checker's evaluation of the
// formula, shared as the run by grouping shares it; its reported totals are its dividend row's
// figures of the month, and its progressive codes the row's.
void ResultsFormula(const Company& c, const Options& options, Faults& faults) {
    const std::vector<std::string>& models = options.models;
    Evaluator evaluator(c);
    if (options.months) evaluator.RunMonths(options.months->first, options.months->second);
    if (!models.empty()) {
        std::map<std::pair<int, std::string>, int64_t> order;
        for (const ModelHead& h : c.modelHeads)
            if (Wanted(models, h.model)) order[{h.year, Key(h.model)}] = h.priority;
        evaluator.RunOrder(std::move(order));
    }
    Shares shares(c, evaluator);
    std::map<std::tuple<int, std::string, std::string>, const ModelRow*> rows;
    for (const ModelRow& r : c.modelRows) rows[{r.year, Key(r.model), Key(r.code)}] = &r;
    std::map<std::tuple<int, std::string, std::string, int, int>, const Result*> stored;  // year, model, code, kind, month
    for (const Result& r : c.results) stored[{r.year, Key(r.model), Key(r.code), r.dataKind, r.month}] = &r;
    for (const Result& res : c.results) {
        if (!Wanted(models, res.model) || !c.models.count({res.year, Key(res.model)}) || !InRun(options, res.month) ||
            !OfRun(options, res.dataKind))
            continue;
        auto it = rows.find({res.year, Key(res.model), Key(res.code)});
        if (it == rows.end() || res.month < 1 || res.month > 12) {
            Count(options, "a result of no row of its model (orphan-result)", 28);
            continue;
        }
        const ModelRow& row = *it->second;
        if (row.kind >= 6) {
            if (options.coverage) options.coverage->drivers += 28;
            continue;
        }
        const size_t m = static_cast<size_t>(res.month - 1);
        const std::array<double, 14> values = Values(res);
        const bool ratio = Ratio(row);
        auto fault = [&](const std::string& a, const std::string& b, const std::string& what) {
            faults.push_back({"results-formula", res.year, res.code, res.model, res.month, a, b,
                              what + ", " + DataKindName(res.dataKind)});
        };

        // The row's context, and whether the run shared it.
        Context ctx{res.year, row.model, false, 0, res.dataKind, "", 0, ""};
        std::optional<Months> factor;
        double divisor = 1;
        std::string unknownShare;
        const ModelHead* head = shares.Head(res.year, res.model);
        if (head && head->kind != 0) {
            ctx.runModel = Key(row.model), ctx.runPosition = row.position, ctx.runCode = Key(row.code);
            if (row.split != 0 && !shares.GroupingOf(res.year, res.model)) unknownShare = "a model in several groupings run at once";
            else if (shares.Shared(row)) factor = shares.Factor(row, res.month, ctx, divisor);
        }
        for (size_t s = 0; s < 14; ++s) {
            if (s == 12) {
                Count(options, "");  // the running total, results-one-run's
                continue;
            }
            const bool budget = s >= 1 && s <= 3;
            const std::string& formula = s == 0 ? row.formulas[0] : budget ? row.budgetFormulas[s - 1] : row.formulas[s - 3];
            Context slot = ctx;
            slot.budget = budget;
            slot.budgetType = budget ? static_cast<int>(s - 1) : 0;
            Months v = formula.empty() ? Constant(0) : evaluator.Formula(formula, slot);
            double expected = v[m].value_or(0);
            std::string why = v[m] ? std::string() : v.why;
            if (!unknownShare.empty()) why = unknownShare;
            else if (why.empty() && factor && !formula.empty()) {
                if (!(*factor)[m]) why = factor->why;
                else expected = Round2(expected * *(*factor)[m] / divisor);  // each share to the cent, as the run stores it
            }
            Count(options, why);
            if (why.empty() && !(ratio ? SameRatio(values[s], expected) : SameCent(values[s], expected)))
                fault(ratio ? fmt::format("{:.6f}", values[s]) : Money(values[s]), ratio ? fmt::format("{:.6f}", expected) : Money(expected),
                      fmt::format("stored {} against the evaluation of {}{}", kValueNames[s],
                                  formula.empty() ? std::string("an empty formula") : formula,
                                  factor && !formula.empty() ? fmt::format(", shared ({})", Money((*factor)[m].value_or(0) / divisor * 100) + " %")
                                                             : std::string()));
        }

        // The dividend row's figures of the month, as the run computed them (none: zero).
        std::array<double, 14> totals{};
        if (!row.dividend.empty()) {
            auto d = rows.find({res.year, Key(res.model), Key(row.dividend)});
            auto f = stored.find({res.year, Key(res.model), Key(row.dividend), res.dataKind, res.month});
            if (d != rows.end() && d->second->kind < 6 && f != stored.end()) totals = Values(*f->second);
        }
        for (size_t s = 0; s < 14; ++s) {
            Count(options, "");
            if (!SameMoney(res.totals[s], totals[s])) {
                fault(Money(res.totals[s]), Money(totals[s]),
                      fmt::format("stored reported total of {} against {}", kValueNames[s],
                                  row.dividend.empty() ? std::string("no dividend row") : "the dividend row " + row.dividend));
                break;
            }
        }
        for (size_t i = 0; i < 3; ++i)
            if (Key(res.progressive[i]) != Key(row.progressive[i]))
                fault(res.progressive[i].empty() ? "-" : res.progressive[i], row.progressive[i].empty() ? "-" : row.progressive[i],
                      i == 2 ? "stored sign to apply against the row's" : "stored progressive dividend and divisor against the row's");
    }
}

// A grouping's figure of a code and month is the sum of its models' (the rows the run computes),
// their reported totals alike; its progressive codes are one of its models'.
void ResultsGrouping(const Company& c, const Options& options, Faults& faults) {
    std::set<std::pair<int, std::string>> groupings;  // year, KEY
    for (const ResultHead& h : c.resultHeaders)
        if (h.kind == 1) groupings.insert({h.year, Key(h.code)});
    for (const auto& [year, grouping, model] : c.groupModels) groupings.insert({year, grouping});
    using Key4 = std::tuple<int, std::string, int, std::string, int>;  // year, grouping, data kind, code, month
    struct Sum {
        std::array<double, 14> values{}, totals{};
        std::set<std::string> progressive[3];
    };
    std::map<Key4, Sum> expected;
    std::map<std::pair<int, std::string>, std::vector<std::string>> membersOf;  // year, model -> groupings
    for (const auto& [year, grouping, model] : c.groupModels) membersOf[{year, model}].push_back(grouping);
    for (const Result& r : c.results) {
        if (r.kind >= 6 || !c.models.count({r.year, Key(r.model)})) continue;
        auto in = membersOf.find({r.year, Key(r.model)});
        if (in == membersOf.end()) continue;
        for (const std::string& grouping : in->second) {
            Sum& sum = expected[{r.year, grouping, r.dataKind, Key(r.code), r.month}];
            const auto values = Values(r);
            for (size_t s = 0; s < 14; ++s) sum.values[s] += values[s], sum.totals[s] += r.totals[s];
            for (size_t i = 0; i < 3; ++i)
                if (!r.progressive[i].empty()) sum.progressive[i].insert(Key(r.progressive[i]));
        }
    }
    std::set<Key4> seen;
    for (const Result& r : c.results) {
        if (!groupings.count({r.year, Key(r.model)}) || !Wanted(options.models, r.model) || !InRun(options, r.month)) continue;
        if (c.models.count({r.year, Key(r.model)})) {
            Count(options, "a grouping's code that is also a model's", 28);
            continue;
        }
        const Key4 key{r.year, Key(r.model), r.dataKind, Key(r.code), r.month};
        seen.insert(key);
        auto fault = [&](const std::string& a, const std::string& b, const std::string& what) {
            faults.push_back({"results-grouping", r.year, r.code, r.model, r.month, a, b, what});
        };
        auto it = expected.find(key);
        if (it == expected.end()) {
            Count(options, "", 28);
            fault(Money(r.value), "no result", "a grouping's result of a code none of its models has");
            continue;
        }
        const auto values = Values(r);
        bool off = false;
        for (size_t s = 0; s < 14 && !off; ++s) {
            if (!SameMoney(values[s], it->second.values[s]))
                fault(Money(values[s]), Money(it->second.values[s]),
                      fmt::format("stored {} against the sum of the grouping's models'", kValueNames[s])), off = true;
            else if (!SameMoney(r.totals[s], it->second.totals[s]))
                fault(Money(r.totals[s]), Money(it->second.totals[s]),
                      fmt::format("stored reported total of {} against the sum of the grouping's models'", kValueNames[s])), off = true;
        }
        Count(options, "", 28);
        for (size_t i = 0; i < 3; ++i) {
            const auto& codes = it->second.progressive[i];
            if (r.progressive[i].empty() ? !codes.empty() : !codes.count(Key(r.progressive[i])))
                fault(r.progressive[i].empty() ? "-" : r.progressive[i], codes.empty() ? "-" : *codes.begin(),
                      "stored progressive code against its models'");
        }
    }
    // Every code and month the grouping's models computed has its sum, once the grouping ran.
    std::set<std::tuple<int, std::string, int>> ran;  // year, grouping, data kind
    for (const Result& r : c.results)
        if (groupings.count({r.year, Key(r.model)})) ran.insert({r.year, Key(r.model), r.dataKind});
    for (const auto& [key, sum] : expected) {
        const auto& [year, grouping, kind, code, month] = key;
        if (ran.count({year, grouping, kind}) && !seen.count(key) && Wanted(options.models, grouping) && InRun(options, month))
            faults.push_back({"results-grouping", year, code, grouping, month, "no result", Money(sum.values[0]),
                                  "the sum of the grouping's models without its result"});
    }
}

// A stored figure that is money is a whole number of cents, as the run rounds what it stores
// (binary tails such as 35811.389999999985 differ by backend and by the order of a sum): every
// figure and reported total of a row computed from its formulas but a ratio's, a grouping's too.
// The run keeps the decimals of a quotient, a formula dividing by a name that it does not
// multiply back by one (x/_ADDC*_ADDETTI is an amount rescaled): only the rest is to the cent.
bool Quotient(const std::string& f) {
    auto part = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.'; };
    for (size_t at = f.find('/'); at != std::string::npos; at = f.find('/', at + 1)) {
        size_t i = at + 1;
        while (i < f.size() && (f[i] == ' ' || f[i] == '(')) ++i;
        if (i >= f.size() || f[i] != '_') continue;
        size_t end = i + 1;
        while (end < f.size() && part(f[end])) ++end;
        if (f.find_first_not_of('_', i) >= end) continue;
        size_t next = end;
        while (next < f.size() && (f[next] == ' ' || f[next] == ')')) ++next;
        if (next < f.size() && f[next] == '*') {
            ++next;
            while (next < f.size() && (f[next] == ' ' || f[next] == '(')) ++next;
            if (next < f.size() && f[next] == '_') continue;
        }
        return true;
    }
    return false;
}

// The formula of a value slot (Values' order); an empty budget formula follows the main one.
const std::string& SlotFormula(const ModelRow& row, size_t s) {
    if (s == 0) return row.formulas[0];
    if (s <= 3) return row.budgetFormulas[s - 1].empty() ? row.formulas[0] : row.budgetFormulas[s - 1];
    return row.formulas[s - 3];
}

void ResultsCents(const Company& c, const Options& options, Faults& faults) {
    std::map<std::tuple<int, std::string, std::string>, const ModelRow*> rows;  // year, model or grouping, code
    for (const ModelRow& r : c.modelRows) rows.emplace(std::make_tuple(r.year, Key(r.model), Key(r.code)), &r);
    for (const auto& [year, grouping, model] : c.groupModels)
        for (const ModelRow& r : c.modelRows)
            if (r.year == year && Key(r.model) == model) rows.emplace(std::make_tuple(year, grouping, Key(r.code)), &r);
    for (const Result& r : c.results) {
        if (!Wanted(options.models, r.model) || !InRun(options, r.month) || !OfRun(options, r.dataKind)) continue;
        auto row = rows.find({r.year, Key(r.model), Key(r.code)});
        if (row == rows.end() || row->second->kind >= 6 || Ratio(*row->second)) continue;
        const auto values = Values(r);
        const ModelRow* dividend = nullptr;
        if (!row->second->dividend.empty()) {
            auto d = rows.find({r.year, Key(r.model), Key(row->second->dividend)});
            if (d != rows.end()) dividend = d->second;
        }
        for (size_t s = 0; s < 28; ++s) {
            // The running column is a sum of what is stored (results-one-run's); a quotient keeps
            // its decimals, a reported total its dividend's.
            const ModelRow* of = s < 14 ? row->second : dividend;
            if (s % 14 == 12 || !of || of->kind >= 6 || Ratio(*of) || Quotient(SlotFormula(*of, s % 14))) continue;
            const double v = s < 14 ? values[s] : r.totals[s - 14];
            if (v == Round2(v)) continue;
            faults.push_back({"results-cents", r.year, r.code, r.model, r.month, fmt::format("{}", v), Money(v),
                              fmt::format("stored {}{} not to the cent, {}", s < 14 ? "" : "reported total of ",
                                          kValueNames[s % 14], DataKindName(r.dataKind))});
            break;
        }
    }
}

// The results of a model come from runs as a run leaves them: each month holds every row of the
// model once, and each month's progressive figure is the running total from January of the
// figures stored (a run over part of the year adds onto the months before it as they are, and
// sums the months after it again).
void ResultsOneRun(const Company& c, const Options& options, Faults& faults) {
    const std::vector<std::string>& models = options.models;
    std::map<ResultKey, std::map<int, std::map<std::string, std::vector<const Result*>>>> byModel;
    for (const Result& r : c.results)
        if (Wanted(models, r.model) && c.models.count({r.year, Key(r.model)}) && OfRun(options, r.dataKind))
            byModel[{r.year, Key(r.model), r.dataKind}][r.month][Key(r.code)].push_back(&r);
    std::map<std::tuple<int, std::string>, std::set<std::string>> modelCodes;
    for (const ModelRow& r : c.modelRows) modelCodes[{r.year, Key(r.model)}].insert(Key(r.code));
    for (const auto& [key, months] : byModel) {
        if (!c.resultHeads.count({key.year, key.model}))
            faults.push_back({"results-one-run", key.year, "-", key.model, months.begin()->first, "results",
                              "no results header", "a model's results against the header each run stamps"});
        const auto& codes = modelCodes[{key.year, key.model}];
        std::map<std::string, double> running;  // by code, the months so far
        for (const auto& [month, byCode] : months) {
            // A row added since an earlier run has no results in the months a later run over part
            // of the year did not compute.
            for (const std::string& code : codes)
                if (InRun(options, month) && !byCode.count(code))
                    faults.push_back({"results-one-run", key.year, code, key.model, month, "no result",
                                      fmt::format("{} rows of the month", byCode.size()),
                                      "a model row without its result in a month the run wrote"});
            for (const auto& [code, list] : byCode) {
                if (list.size() > 1)
                    faults.push_back({"results-one-run", key.year, code, key.model, month, fmt::format("{} results", list.size()),
                                      "one", "results of one row and month"});
                const Result* r = list.front();
                double& progressive = running[code];
                progressive += r->value;
                if (!SameMoney(r->further[8], progressive))
                    faults.push_back({"results-one-run", key.year, r->code, r->model, month, Money(r->further[8]),
                                      Money(progressive), "progressive Valore9 against the sum of the Valore stored from January"});
            }
        }
    }
}

}  // namespace

// A run over part of the year replaces those months of its models and keeps the others as they
// were: in a month after the run only the running column 9 (and what carries it) follows the
// new months.
void ResultsMonthsKept(const Company& c, const Options& options, Faults& faults) {
    auto db = OpenToRead(options.before);
    const std::vector<Result> before = LoadResults(*db, options.year);
    db.reset();
    using Key5 = std::tuple<int, std::string, int, std::string, int>;  // year, model, data kind, code, month
    auto keyOf = [](const Result& r) { return Key5{r.year, Key(r.model), r.dataKind, Key(r.code), r.month}; };
    std::map<Key5, const Result*> after;
    for (const Result& r : c.results)
        if (!InRun(options, r.month)) after[keyOf(r)] = &r;
    auto fault = [&](const Result& r, const std::string& a, const std::string& b, const std::string& what) {
        faults.push_back({"results-months-kept", r.year, r.code, r.model, r.month, a, b, what});
    };
    const int last = options.months->second;
    for (const Result& was : before) {
        if (InRun(options, was.month)) continue;
        auto it = after.find(keyOf(was));
        if (it == after.end()) {
            fault(was, "no result", Money(was.value), "a result of a month the run did not compute, gone");
            continue;
        }
        const Result& now = *it->second;
        after.erase(it);
        std::vector<std::pair<std::string, std::pair<double, double>>> figures = {{"Valore", {now.value, was.value}}};
        for (size_t i = 0; i < 10; ++i)
            if (!(i == 8 && was.month > last)) figures.push_back({fmt::format("Valore{}", i + 1), {now.further[i], was.further[i]}});
        for (size_t i = 0; i < 3; ++i)
            figures.push_back({fmt::format("ValoreBudget{}", static_cast<char>('A' + i)), {now.budget[i], was.budget[i]}});
        for (const auto& [column, two] : figures)
            if (!SameMoney(two.first, two.second)) {
                fault(was, Money(two.first), Money(two.second),
                      fmt::format("{} of a month the run did not compute, against before the run", column));
                break;
            }
    }
    for (const auto& [key, now] : after)
        fault(*now, Money(now->value), "no result", "a result the run added in a month it did not compute");
}

std::set<std::pair<int, std::string>> SharesFailed(const Company& company, int dataKind) {
    Evaluator evaluator(company);
    Shares shares(company, evaluator);
    std::set<std::pair<int, std::string>> failed;
    for (const ModelRow& row : company.modelRows) {
        if (row.split != 3 || row.kind >= 6 || failed.count({row.year, Key(row.model)})) continue;
        const ModelHead* head = shares.Head(row.year, row.model);
        auto grouping = head && head->kind != 0 ? shares.GroupingOf(row.year, row.model) : std::nullopt;
        if (!grouping || grouping->empty()) continue;
        Context ctx;
        ctx.year = row.year;
        ctx.model = row.model;
        ctx.mode = dataKind;
        if (head->shareFormula.empty() || evaluator.Formula(head->shareFormula, ctx).fails) failed.insert({row.year, Key(row.model)});
    }
    return failed;
}

FormulaValues FormulaValuer(const Company& company) {
    auto evaluator = std::make_shared<Evaluator>(company);
    return [evaluator](const std::string& formula, int year, const std::string& model, int dataKind) {
        Context ctx;
        ctx.year = year;
        ctx.model = model;
        ctx.mode = dataKind;
        const Months months = evaluator->Formula(formula, ctx);
        MonthValues values;
        std::copy(months.begin(), months.end(), values.begin());
        return values;
    };
}

std::vector<Rule> ResultRules(const Options& options) {
    std::vector<Rule> rules = {{"results-one-run", [options](const Company& c, Faults& f) { ResultsOneRun(c, options, f); }},
                               {"results-formula", [options](const Company& c, Faults& f) { ResultsFormula(c, options, f); }},
                               {"results-grouping", [options](const Company& c, Faults& f) { ResultsGrouping(c, options, f); }},
                               {"results-cents", [options](const Company& c, Faults& f) { ResultsCents(c, options, f); }}};
    if (options.months && !options.before.empty())
        rules.push_back({"results-months-kept", [options](const Company& c, Faults& f) { ResultsMonthsKept(c, options, f); }});
    return rules;
}

}  // namespace kvzcheck
