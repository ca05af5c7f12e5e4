// The cost drivers' tables (heads, targets, cost lines, increments, warehouses, floor areas) and
// the figures the driver phases of a run store: the targets' measures and percentages, their
// shares of each cost line under the line's codes, and the rows of kind 9 computed again after.

#include "app/check/Rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace kvzcheck {

namespace {

constexpr int kDriversRow = 6, kDriversSharedRow = 7, kOutsideRow = 8, kFollowingRow = 9;

std::string Or(const std::string& text) { return text.empty() ? "-" : text; }

// A record of the shares another company's driver wrote into this company's results: the run
// that wrote them keeps it here under the company "@".
bool OtherCompanysDriver(const DriverWritten& w) { return w.company == "@"; }

bool SameCompany(const std::string& a, const std::string& b) {
    return ThisCompany(a) ? ThisCompany(b) : Key(a) == Key(b);
}

// The months the last run computed, first and last.
std::pair<int, int> RunMonths(const Options& options) { return options.months ? *options.months : std::make_pair(1, 12); }

struct DriverIndex {
    std::map<std::tuple<int, std::string>, const DriverHead*> heads;               // year, KEY(driver)
    std::map<std::tuple<int, std::string>, std::vector<const DriverTarget*>> targets;
    std::map<std::tuple<int, std::string>, std::vector<const DriverCost*>> costs;  // by KEY(cost code)
    std::map<std::tuple<int, std::string, std::string>, const ModelRow*> rows;     // year, KEY(model), KEY(code)

    explicit DriverIndex(const Company& c) {
        for (const DriverHead& h : c.driverHeads) heads.emplace(std::make_tuple(h.year, Key(h.code)), &h);
        for (const DriverTarget& t : c.driverTargets) targets[{t.year, Key(t.driver)}].push_back(&t);
        for (const DriverCost& k : c.driverCosts) costs[{k.year, Key(k.driver)}].push_back(&k);
        for (auto& [key, list] : costs)
            std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return Key(a->code) < Key(b->code); });
        for (const ModelRow& r : c.modelRows) rows[{r.year, Key(r.model), Key(r.code)}] = &r;
    }
    const std::vector<const DriverTarget*>& Targets(int year, const std::string& driver) const {
        static const std::vector<const DriverTarget*> none;
        auto it = targets.find({year, Key(driver)});
        return it == targets.end() ? none : it->second;
    }
    const std::vector<const DriverCost*>& Costs(int year, const std::string& driver) const {
        static const std::vector<const DriverCost*> none;
        auto it = costs.find({year, Key(driver)});
        return it == costs.end() ? none : it->second;
    }
    const ModelRow* Row(int year, const std::string& model, const std::string& code) const {
        auto it = rows.find({year, Key(model), Key(code)});
        return it == rows.end() ? nullptr : it->second;
    }
};

// Nothing of a driver outlives its head; a target of this company is a model of its year; an
// increment belongs to a target and a cost line of its driver; a warehouse named exists; floor
// areas have their month's head.
void OrphanDriver(const Company& c, Faults& faults) {
    DriverIndex index(c);
    auto fault = [&](int year, const std::string& code, const std::string& owner, int month, const std::string& a,
                     const std::string& b, const std::string& what) {
        faults.push_back({"orphan-driver", year, Or(code), Or(owner), month, a, b, what});
    };
    auto head = [&](int year, const std::string& driver) { return index.heads.count({year, Key(driver)}) > 0; };
    for (const DriverTarget& t : c.driverTargets) {
        if (!head(t.year, t.driver))
            fault(t.year, t.model, t.driver, 0, "target model", "no such driver", "a driver's target against its head");
        else if (ThisCompany(t.company) && !c.models.count({t.modelYear, Key(t.model)}))
            fault(t.year, t.model, t.driver, 0, fmt::format("target of {}", t.modelYear), "no such model",
                  "a driver's target in this company against the models of its year");
    }
    for (const DriverCost& k : c.driverCosts)
        if (!head(k.year, k.driver)) fault(k.year, k.code, k.driver, 0, "cost line", "no such driver", "a cost line against its driver");
    for (const DriverIncrement& i : c.driverIncrements) {
        if (!head(i.year, i.driver)) {
            fault(i.year, i.cost, i.driver, 0, "increments", "no such driver", "increments against their driver");
            continue;
        }
        bool target = false, line = false;
        for (const DriverTarget* t : index.Targets(i.year, i.driver))
            target = target || (SameCompany(t->company, i.company) && Key(t->model) == Key(i.model));
        for (const DriverCost* k : index.Costs(i.year, i.driver)) line = line || Key(k->code) == Key(i.cost);
        if (!target)
            fault(i.year, i.model, i.driver, 0, "increments", "no such target", "increments against the driver's targets");
        if (!line)
            fault(i.year, i.cost, i.driver, 0, "increments", "no such cost line", "increments against the driver's cost lines");
    }
    for (const DriverHead& h : c.driverHeads)
        if (!h.warehouse.empty() && !c.warehouses.count(Key(h.warehouse)))
            fault(h.year, h.warehouse, h.code, 0, "warehouse", "no such warehouse", "a driver's warehouse against the register");
    std::set<std::tuple<int, std::string, int>> floorHeads;
    for (const FloorHead& f : c.floorHeads) {
        floorHeads.emplace(f.year, Key(f.warehouse), f.month);
        if (!c.warehouses.count(Key(f.warehouse)))
            fault(f.year, f.warehouse, "-", f.month, "floor areas", "no such warehouse", "floor areas against their warehouse");
        if (f.month < 1 || f.month > 12)
            fault(f.year, f.warehouse, "-", f.month, "floor areas", "a month 1 to 12", "floor areas' month");
    }
    for (const FloorRow& f : c.floorRows)
        if (!floorHeads.count({f.year, Key(f.warehouse), f.month}))
            fault(f.year, f.model, f.warehouse, f.month, "floor area", "no month head", "a model's floor area against its month");
}

// The code that measures a driver is a row of each target model of this company; the codes that
// receive a cost line's shares are rows of a drivers kind there, and not the measuring row. The
// driver's save holds it; a model's row removed since breaks it, and the next run with the drivers
// fails naming the driver, so it holds after a run with the drivers that succeeded.
void DriverCodes(const Company& c, Faults& faults) {
    DriverIndex index(c);
    for (const DriverHead& h : c.driverHeads)
        for (const DriverTarget* t : index.Targets(h.year, h.code)) {
            if (!ThisCompany(t->company) || !c.models.count({t->modelYear, Key(t->model)})) continue;
            if (!h.measure.empty() && !index.Row(t->modelYear, t->model, h.measure))
                faults.push_back({"driver-codes", h.year, h.measure, t->model, 0, "measuring code", "no row of the target",
                                  fmt::format("the measuring code of driver {} against its target's rows", h.code)});
            for (const DriverCost* k : index.Costs(h.year, h.code))
                for (const std::string& code : {k->realloc, k->reallocStd}) {
                    if (code.empty()) continue;
                    const ModelRow* r = index.Row(t->modelYear, t->model, code);
                    std::string got = !r ? "no row of the target"
                                      : Key(code) == Key(h.measure) ? "the measuring row"
                                      : r->kind != kDriversRow && r->kind != kDriversSharedRow ? fmt::format("a row of kind {}", r->kind)
                                                                                                 : "";
                    if (!got.empty())
                        faults.push_back({"driver-codes", h.year, code, t->model, 0, got, "a drivers row",
                                          fmt::format("the code receiving cost line {} of driver {}", k->code, h.code)});
                }
        }
}

// The results of a year's model, by data kind, code and month.
using ResultCells = std::map<std::tuple<int, std::string, int, std::string, int>, const Result*>;

ResultCells Cells(const Company& c) {
    ResultCells cells;
    for (const Result& r : c.results) cells.emplace(std::make_tuple(r.year, Key(r.model), r.dataKind, Key(r.code), r.month), &r);
    return cells;
}

double Stored(const ResultCells& cells, int year, const std::string& model, int dataKind, const std::string& code, int month) {
    auto it = cells.find({year, Key(model), dataKind, Key(code), month});
    return it == cells.end() ? 0.0 : it->second->value;
}

// The data kind the last run with the drivers measured them in: the one named (--data-kind), since
// the other kinds keep what their own last run shared out; else the first whose results of the
// measuring codes give every active driver's stored measures in the run's months (0 when none does).
int DriversDataKind(const Company& c, const Options& options, const DriverIndex& index, const ResultCells& cells) {
    if (options.dataKind) return *options.dataKind;
    std::set<int> kinds;
    for (const Result& r : c.results) kinds.insert(r.dataKind);
    const auto [from, to] = RunMonths(options);
    for (int dk : kinds) {
        bool all = true;
        for (const DriverHead& h : c.driverHeads)
            for (const DriverTarget* t : index.Targets(h.year, h.code))
                for (int m = from; m <= to && all && !h.off && ThisCompany(t->company); ++m)
                    all = SameMoney(t->valOrig[static_cast<size_t>(m - 1)], Stored(cells, t->modelYear, t->model, dk, h.measure, m));
        if (all) return dk;
    }
    return 0;
}

// The increments a cost line gives a target (its row of the increments tab), or none.
const DriverIncrement* LineIncrements(const Company& c, const DriverTarget& t, const DriverCost& line) {
    for (const DriverIncrement& i : c.driverIncrements)
        if (i.year == t.modelYear && Key(i.driver) == Key(t.driver) && SameCompany(i.company, t.company) &&
            Key(i.model) == Key(t.model) && Key(i.cost) == Key(line.code))
            return &i;
    return nullptr;
}

// The increments the stored measure after increments (Val) shows: those of the last of the
// driver's cost lines (by code) that has a row for the target. Each line shares by its own.
const DriverIncrement* Increments(const Company& c, const DriverIndex& index, const DriverTarget& t) {
    const DriverIncrement* last = nullptr;
    for (const DriverCost* k : index.Costs(t.year, t.driver))
        if (const DriverIncrement* i = LineIncrements(c, t, *k)) last = i;
    return last;
}

// A measure raised (or lowered) by a month's increment, a percentage of it.
double Raised(double measure, const DriverIncrement* incr, size_t month) {
    return incr && std::fabs(incr->incr[month]) > 1e-9 ? measure + incr->incr[month] * measure / 100.0 : measure;
}

// Each active driver's targets as the run leaves them: the measure read in each month of the run
// (ValOrig, the measuring code's result there), the measure after increments (Val), and the
// share of the driver's measures before increments (Perc) by its kind of calculation.
void DriverMeasures(const Company& c, const Options& options, Faults& faults) {
    DriverIndex index(c);
    const ResultCells cells = Cells(c);
    const int dk = DriversDataKind(c, options, index, cells);
    const auto [from, to] = RunMonths(options);
    for (const DriverHead& h : c.driverHeads) {
        if (h.off) continue;
        const auto& targets = index.Targets(h.year, h.code);
        std::array<double, 12> total{};
        for (const DriverTarget* t : targets)
            for (size_t m = 0; m < 12; ++m) total[m] += t->valOrig[m];
        double rangeTotal = 0;
        for (int m = from; m <= to; ++m) rangeTotal += total[static_cast<size_t>(m - 1)];
        for (const DriverTarget* t : targets) {
            auto fault = [&](int m, double got, double want, const std::string& what) {
                faults.push_back({"driver-measures", h.year, t->model, h.code, m, fmt::format("{:.6g}", got),
                                  fmt::format("{:.6g}", want), what});
            };
            const DriverIncrement* incr = Increments(c, index, *t);
            double rangeOwn = 0;
            for (int m = from; m <= to; ++m) rangeOwn += t->valOrig[static_cast<size_t>(m - 1)];
            for (int m = from; m <= to; ++m) {
                const size_t i = static_cast<size_t>(m - 1);
                if (ThisCompany(t->company) && c.models.count({t->modelYear, Key(t->model)})) {
                    double read = Stored(cells, t->modelYear, t->model, dk, h.measure, m);
                    if (!SameMoney(t->valOrig[i], read))
                        fault(m, t->valOrig[i], read, fmt::format("measure read (ValOrig) against the result of {}", h.measure));
                }
                const double raised = Raised(t->valOrig[i], incr, i);
                if (!SameMoney(t->val[i], raised))
                    fault(m, t->val[i], raised,
                          fmt::format("measure after increments (Val) against the measure and its increment of {}%",
                                      incr ? incr->incr[i] : 0.0));
                std::optional<double> perc;
                if (h.kind == 0 && total[i] > 0) perc = t->valOrig[i] / total[i];
                if (h.kind == 1 && rangeTotal > kMoneyTolerance && total[i] > 0) perc = rangeOwn / rangeTotal;
                if (h.kind == 2 && rangeTotal > kMoneyTolerance) perc = t->valOrig[i] / rangeTotal;
                if (perc && std::fabs(t->perc[i] - *perc) > 1e-6)
                    fault(m, t->perc[i], *perc, fmt::format("percentage (Perc) against the driver's kind {} share", h.kind));
            }
        }
    }
}

// One cost line's shares of one target, month by month (the main code's, the standard code's),
// from the line's cost F, its standard costs, the target's measure after increments and the
// driver's total of them; empty where the cost cannot be told.
struct Shares {
    std::array<std::optional<double>, 13> main, standard;
};

Shares ShareOut(int kind, const DriverCost& line, const MonthValues& f, const std::array<double, 12>& measure,
                const std::array<double, 13>& total, std::pair<int, int> run) {
    Shares s;
    const auto [from, to] = run;
    const int n = to - from + 1;
    for (int m = from; m <= to; ++m) s.main[static_cast<size_t>(m)] = s.standard[static_cast<size_t>(m)] = 0.0;
    auto F = [&](int m) { return f[static_cast<size_t>(m - 1)]; };
    auto S = [&](int m) { return line.standard[static_cast<size_t>(m - 1)]; };
    auto V = [&](int m) { return measure[static_cast<size_t>(m - 1)]; };
    bool standard = false, known = true;
    double st = 0, sf = 0, sv = 0, sc = 0;
    for (int m = 1; m <= 12; ++m) standard = standard || S(m) > kMoneyTolerance;
    for (int m = from; m <= to; ++m) {
        st += total[static_cast<size_t>(m)];
        sv += V(m);
        sc += S(m);
        known = known && F(m).has_value();
        sf += F(m).value_or(0);
    }
    for (int m = from; m <= to; ++m) {
        const size_t i = static_cast<size_t>(m);
        const double tm = total[i];
        if (kind == 0) {
            if (!(tm > 0)) continue;
            if (!F(m)) {
                s.main[i].reset();
                s.standard[i].reset();
                continue;
            }
            const double p = V(m) / tm;
            s.main[i] = p * (S(m) > kMoneyTolerance ? S(m) : *F(m));
            s.standard[i] = S(m) > kMoneyTolerance ? p * *F(m) : 0.0;
        } else if (kind == 1 || kind == 2) {
            if (!known) {
                s.main[i].reset();
                s.standard[i].reset();
                continue;
            }
            const double c = standard ? sc : sf, ft = standard ? sf : 0.0;
            if (kind == 1) {
                if (!(tm > 0)) continue;
                const double p = st > 0 ? sv / st : 0.0;
                s.main[i] = p * c / n;
                s.standard[i] = ft > kMoneyTolerance ? p * ft / n : 0.0;
            } else if (st > 0) {
                const double p = V(m) / st;
                s.main[i] = p * c;
                s.standard[i] = ft > kMoneyTolerance ? p * ft : 0.0;
            }
        }
    }
    return s;
}

// After a run with the drivers, each row of a drivers kind of a model of this company holds, in
// each month of the run, the sum of the shares that the active drivers' cost lines give it (0
// where no driver writes it: the shares of a driver deleted, switched off or pointed elsewhere
// are taken back), so that the targets' shares add up to the drivers' costs; and each row of kind
// 9 of a target model holds its formula, valued over those shares.
void DriverShares(const Company& c, const Options& options, Faults& faults) {
    DriverIndex index(c);
    const ResultCells cells = Cells(c);
    const int dk = DriversDataKind(c, options, index, cells);
    const auto run = RunMonths(options);
    FormulaValues value = FormulaValuer(c);
    // year, KEY(model), KEY(code) -> the shares wanted by month (empty: not told)
    std::map<std::tuple<int, std::string, std::string>, std::array<std::optional<double>, 13>> wanted;
    auto add = [&](const DriverTarget& t, const std::string& code, const std::array<std::optional<double>, 13>& by) {
        if (code.empty()) return;
        auto [it, added] = wanted.try_emplace({t.modelYear, Key(t.model), Key(code)});
        if (added)
            for (auto& v : it->second) v = 0.0;
        for (size_t m = 1; m <= 12; ++m)
            if (!by[m] || !it->second[m]) it->second[m].reset();
            else *it->second[m] += *by[m];
    };
    std::set<std::tuple<int, std::string>> targetModels;
    for (const DriverHead& h : c.driverHeads) {
        const auto& targets = index.Targets(h.year, h.code);
        for (const DriverTarget* t : targets)
            if (ThisCompany(t->company)) targetModels.emplace(t->modelYear, Key(t->model));
        if (h.off) continue;
        for (const DriverCost* line : index.Costs(h.year, h.code)) {
            const MonthValues f = line->formula.empty() ? MonthValues{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}
                                                        : value(line->formula, h.year, h.code, dk);
            // The line's own measures: each target's measure read, raised by this line's increments.
            std::vector<std::array<double, 12>> measures;
            std::array<double, 13> total{};
            for (const DriverTarget* t : targets) {
                const DriverIncrement* incr = LineIncrements(c, *t, *line);
                auto& own = measures.emplace_back();
                for (size_t m = 0; m < 12; ++m) total[m + 1] += own[m] = Raised(t->valOrig[m], incr, m);
            }
            for (size_t n = 0; n < targets.size(); ++n) {
                const DriverTarget* t = targets[n];
                if (!ThisCompany(t->company)) continue;
                Shares s = ShareOut(h.kind, *line, f, measures[n], total, run);
                add(*t, line->realloc, s.main);
                add(*t, line->reallocStd, s.standard);
            }
        }
    }
    // And what another company's drivers wrote here, as this company records it.
    for (const DriverWritten& w : c.driverWritten) {
        if (!OtherCompanysDriver(w) || w.dataKind != dk || w.month < 1 || w.month > 12) continue;
        auto [it, added] = wanted.try_emplace({w.modelYear, Key(w.model), Key(w.code)});
        if (added)
            for (auto& v : it->second) v = 0.0;
        if (it->second[static_cast<size_t>(w.month)]) *it->second[static_cast<size_t>(w.month)] += w.amount;
    }
    for (const Result& r : c.results) {
        if (r.dataKind != dk || r.month < run.first || r.month > run.second || !ModelAsked(options, r.model)) continue;
        const ModelRow* row = index.Row(r.year, r.model, r.code);
        if (!row) continue;
        if (row->kind == kDriversRow || row->kind == kDriversSharedRow) {
            auto it = wanted.find({r.year, Key(r.model), Key(r.code)});
            std::optional<double> want = it == wanted.end() ? std::optional<double>(0.0) : it->second[static_cast<size_t>(r.month)];
            if (want && !SameMoney(r.value, *want))
                faults.push_back({"driver-shares", r.year, r.code, r.model, r.month, Money(r.value), Money(*want),
                                  it == wanted.end() ? "share stored where no driver's cost line writes"
                                                     : "share stored against the drivers' cost lines' shares of the row"});
        } else if (row->kind == kFollowingRow && row->split == 0 && targetModels.count({r.year, Key(r.model)})) {
            MonthValues v = value(row->formulas[0], r.year, r.model, dk);
            const auto& want = v[static_cast<size_t>(r.month - 1)];
            if (want && !SameMoney(r.value, *want))
                faults.push_back({"driver-shares", r.year, r.code, r.model, r.month, Money(r.value), Money(*want),
                                  fmt::format("row of kind 9 of a target against its formula {} after the shares",
                                              row->formulas[0].empty() ? std::string("(empty)") : row->formulas[0])});
        }
    }
}

// The figures of a row the drivers fill besides its value and running total: the phases write a
// share's (or a kind-9 row's) value and its carried total, the dividend row's value of the month,
// where a driver writes the row; the run ensures the rest at zero and nothing writes them.
void DriverRowFigures(const Company& c, const Options& options, Faults& faults) {
    DriverIndex index(c);
    const ResultCells cells = Cells(c);
    const int dk = DriversDataKind(c, options, index, cells);
    const auto [from, to] = RunMonths(options);
    // year, KEY(model), KEY(code): rows a driver's cost line writes; year, KEY(model): its targets
    std::set<std::tuple<int, std::string, std::string>> shared;
    std::set<std::tuple<int, std::string>> targets;
    for (const DriverHead& h : c.driverHeads)
        for (const DriverTarget* t : index.Targets(h.year, h.code)) {
            if (!ThisCompany(t->company)) continue;
            targets.emplace(t->modelYear, Key(t->model));  // a switched-off driver's too: the following phase runs
            if (h.off) continue;
            for (const DriverCost* line : index.Costs(h.year, h.code))
                for (const std::string& code : {line->realloc, line->reallocStd})
                    if (!code.empty()) shared.emplace(t->modelYear, Key(t->model), Key(code));
        }
    for (const DriverWritten& w : c.driverWritten)
        if (OtherCompanysDriver(w)) shared.emplace(w.modelYear, Key(w.model), Key(w.code));
    for (const Result& r : c.results) {
        if (r.dataKind != dk || r.month < from || r.month > to || !ModelAsked(options, r.model)) continue;
        const ModelRow* row = index.Row(r.year, r.model, r.code);
        if (!row || (row->kind != kDriversRow && row->kind != kDriversSharedRow && row->kind != kFollowingRow)) continue;
        auto fault = [&](const std::string& what, double got, double want) {
            faults.push_back({"driver-row-figures", r.year, r.code, r.model, r.month, Money(got), Money(want), what});
        };
        for (size_t i = 0; i < 10; ++i)
            if (i != 8 && !SameMoney(r.further[i], 0)) fault(fmt::format("Valore{} of a row the drivers fill", i + 1), r.further[i], 0);
        for (size_t i = 0; i < 3; ++i)
            if (!SameMoney(r.budget[i], 0))
                fault(fmt::format("ValoreBudget{} of a row the drivers fill", static_cast<char>('A' + i)), r.budget[i], 0);
        for (size_t i = 1; i < 14; ++i)
            if (!SameMoney(r.totals[i], 0)) fault(fmt::format("carried total {} of a row the drivers fill", i), r.totals[i], 0);
        const bool written = row->kind == kFollowingRow ? targets.count({r.year, Key(r.model)}) > 0
                                                        : shared.count({r.year, Key(r.model), Key(r.code)}) > 0;
        const double carried = written && !row->dividend.empty() ? Stored(cells, r.year, r.model, dk, row->dividend, r.month) : 0.0;
        if (!SameMoney(r.totals[0], carried))
            fault(written ? "TotaleRiportato against the dividend row " + Or(row->dividend) + "'s value of the month"
                          : "TotaleRiportato of a row no driver writes",
                  r.totals[0], carried);
    }
}

// What the phases record as written by each driver (KvzDriversScritti) is what a run or a delete
// takes back: on a row of a drivers kind of this company, the amounts recorded add up to the
// stored share, and each names a driver that exists.
void DriverWrittenRule(const Company& c, const Options& options, Faults& faults) {
    if (!c.driverWrittenRead) return;
    DriverIndex index(c);
    const ResultCells cells = Cells(c);
    const int dk = DriversDataKind(c, options, index, cells);
    const auto [from, to] = RunMonths(options);
    std::map<std::tuple<int, std::string, std::string, int>, double> recorded;  // year, KEY(model), KEY(code), month
    for (const DriverWritten& w : c.driverWritten) {
        const bool other = OtherCompanysDriver(w);
        if ((!ThisCompany(w.company) && !other) || w.dataKind != dk) continue;
        const ModelRow* row = index.Row(w.modelYear, w.model, w.code);
        if (row && (row->kind == kDriversRow || row->kind == kDriversSharedRow))
            recorded[{w.modelYear, Key(w.model), Key(w.code), w.month}] += w.amount;
        if (!other && !index.heads.count({w.year, Key(w.driver)}))
            faults.push_back({"driver-written", w.modelYear, w.code, w.model, w.month, "written by " + Or(w.driver), "no such driver",
                              "a share recorded as written by a driver against the drivers"});
    }
    for (const Result& r : c.results) {
        if (r.dataKind != dk || r.month < from || r.month > to || !ModelAsked(options, r.model)) continue;
        const ModelRow* row = index.Row(r.year, r.model, r.code);
        if (!row || (row->kind != kDriversRow && row->kind != kDriversSharedRow)) continue;
        auto it = recorded.find({r.year, Key(r.model), Key(r.code), r.month});
        const double sum = it == recorded.end() ? 0.0 : it->second;
        if (!SameMoney(r.value, sum))
            faults.push_back({"driver-written", r.year, r.code, r.model, r.month, Money(r.value), Money(sum),
                              "share stored against the amounts the drivers recorded writing (KvzDriversScritti)"});
    }
}

// A month's floor areas add up to its head's total, and each area saved for a model of this
// company that has the head's code is in that model's results as the month's value. Warehouses
// whose months write the same code into the same model share one result, which holds the area
// saved last: any of theirs will do, as the checker cannot tell the order of the saves.
void DriverFloorAreas(const Company& c, Faults& faults) {
    DriverIndex index(c);
    const ResultCells cells = Cells(c);
    std::map<std::tuple<int, std::string, int>, double> sums;
    for (const FloorRow& f : c.floorRows) sums[{f.year, Key(f.warehouse), f.month}] += f.area;
    struct Written {
        std::string model, code;
        std::vector<std::pair<std::string, double>> areas;  // warehouse, area
    };
    std::map<std::tuple<int, std::string, std::string, int>, Written> written;  // year, KEY(model), KEY(code), month
    for (const FloorHead& h : c.floorHeads) {
        double sum = sums[{h.year, Key(h.warehouse), h.month}];
        if (std::fabs(sum - h.total) > 1e-6)
            faults.push_back({"driver-floor-areas", h.year, h.warehouse, "-", h.month, fmt::format("{:.6g}", h.total),
                              fmt::format("{:.6g}", sum), "total floor area against the sum of the models' areas"});
        for (const FloorRow& f : c.floorRows) {
            if (f.year != h.year || Key(f.warehouse) != Key(h.warehouse) || f.month != h.month || !ThisCompany(f.company)) continue;
            if (h.code.empty() || !index.Row(f.modelYear, f.model, h.code)) continue;
            Written& w = written[{f.modelYear, Key(f.model), Key(h.code), f.month}];
            w.model = f.model;
            w.code = h.code;
            w.areas.emplace_back(h.warehouse, f.area);
        }
    }
    for (const auto& [cell, w] : written) {
        const auto& [year, model, code, month] = cell;
        const auto& areas = w.areas;
        auto it = cells.find({year, model, 0, code, month});
        const bool one = std::any_of(areas.begin(), areas.end(), [&](const auto& a) {
            return it != cells.end() && SameMoney(it->second->value, a.second);
        });
        if (one) continue;
        std::string warehouses, wanted;
        for (const auto& [warehouse, area] : areas) {
            warehouses += (warehouses.empty() ? "" : ", ") + warehouse;
            wanted += (wanted.empty() ? "" : " or ") + Money(area);
        }
        faults.push_back({"driver-floor-areas", year, w.code, w.model, month,
                          it == cells.end() ? std::string("no result") : Money(it->second->value), wanted,
                          fmt::format("result against the floor area saved for warehouse{} {}", areas.size() > 1 ? "s" : "",
                                      warehouses)});
    }
    // A month whose floor areas are gone (its head deleted, or no area for the model) holds no
    // area in the results: the delete takes back what the save wrote.
    std::set<std::string> codes;  // KEY(code) the floor areas write, through their heads or their drivers
    for (const FloorHead& h : c.floorHeads)
        if (!h.code.empty()) codes.insert(Key(h.code));
    for (const DriverHead& h : c.driverHeads)
        if (!h.warehouse.empty() && !h.measure.empty()) codes.insert(Key(h.measure));
    std::set<std::tuple<int, std::string, std::string, int>> areas;  // year, KEY(model), KEY(code), month
    for (const FloorHead& h : c.floorHeads)
        for (const FloorRow& f : c.floorRows)
            if (f.year == h.year && Key(f.warehouse) == Key(h.warehouse) && f.month == h.month && ThisCompany(f.company))
                areas.emplace(f.modelYear, Key(f.model), Key(h.code), f.month);
    for (const Result& r : c.results) {
        if (r.dataKind != 0 || !codes.count(Key(r.code)) || areas.count({r.year, Key(r.model), Key(r.code), r.month})) continue;
        // A row made one of this kind from a formula row keeps its formula's last figures until
        // areas are saved for it: only a row that never had a formula is the floor areas' alone.
        const ModelRow* row = index.Row(r.year, r.model, r.code);
        if (row && row->kind == kOutsideRow && row->formulas[0].empty() && !SameMoney(r.value, 0))
            faults.push_back({"driver-floor-areas", r.year, r.code, r.model, r.month, Money(r.value), Money(0),
                              "result of a month that holds no floor area for the model"});
    }
}

}  // namespace

std::vector<Rule> DriverRules(const Options& options) {
    std::vector<Rule> rules = {{"orphan-driver", OrphanDriver}, {"driver-floor-areas", DriverFloorAreas}};
    if (options.results && options.drivers) {
        rules.push_back({"driver-codes", DriverCodes});
        rules.push_back({"driver-measures", [options](const Company& c, Faults& f) { DriverMeasures(c, options, f); }});
        rules.push_back({"driver-shares", [options](const Company& c, Faults& f) { DriverShares(c, options, f); }});
        rules.push_back({"driver-row-figures", [options](const Company& c, Faults& f) { DriverRowFigures(c, options, f); }});
        rules.push_back({"driver-written", [options](const Company& c, Faults& f) { DriverWrittenRule(c, options, f); }});
    }
    return rules;
}

}  // namespace kvzcheck
