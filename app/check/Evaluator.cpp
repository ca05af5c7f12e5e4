// The checker's evaluation of formulas, symbol by symbol as each kind is valued.

#include "app/check/Evaluator.h"

#include "app/check/Rules.h"

#include "platform/plvgeneric/FormatHelpers.h"
#include "platform/plvoledb/driver/Driver.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <optional>
#include <vector>

namespace kvzcheck {

Months Constant(double value) {
    Months months;
    for (auto& m : months) m = value;
    return months;
}

ResultsRead ResultsReadBy(const Row& d, const Context& ctx) {
    ResultsRead r{d.B(3) ? static_cast<int>(d.I(5)) : ctx.year, 1, 12, d.S(9), d.S(10), d.S(11)};
    if (d.B(6)) r.first = r.last = static_cast<int>(d.I(8));
    if (r.to.empty()) r.to = r.from;
    if (r.from.empty()) r.from = r.to;
    return r;
}

ResultPick CodesBetween(const std::vector<Result>& results, const ResultPick& read, const std::string& from,
                        const std::string& to) {
    std::array<int, 13> low{}, high{};  // by month
    for (const Result& r : results) {
        if (r.month < 1 || r.month > 12 || !read(r)) continue;
        if (Key(r.code) == Key(from)) low[static_cast<size_t>(r.month)] = r.position;
        if (Key(r.code) == Key(to)) high[static_cast<size_t>(r.month)] = r.position;
    }
    // A month without a bound's code takes the position the code has in the first month that has it.
    for (auto* bound : {&low, &high}) {
        const auto first = std::find_if(bound->begin() + 1, bound->end(), [](int p) { return p != 0; });
        if (first != bound->end()) std::replace(bound->begin() + 1, bound->end(), 0, *first);
    }
    return [low, high, from = Key(from), to = Key(to), read](const Result& r) {
        if (r.month < 1 || r.month > 12 || !read(r)) return false;
        const size_t m = static_cast<size_t>(r.month);
        return low[m] != 0 ? r.position >= low[m] && r.position <= high[m] : Key(r.code) >= from && Key(r.code) <= to;
    };
}

Months Unknown(const std::string& why) {
    Months months;
    months.why = why;
    return months;
}

// To the cent as the run rounds: the decimal the figure stands for, half away from zero
// (80721.475 is 80721.48, whatever its binary neighbour).
double Round2(double value) { return FormatHelpers::RoundDecimals(value, 2); }

// What a read the run fails gives: the formula that makes it fails too, and its row keeps 0.
Months Fails() {
    Months months = Constant(0);
    months.fails = true;
    return months;
}

namespace {

bool IsSeparator(char ch) { return ch == ' ' || ch == '+' || ch == '-' || ch == '*' || ch == '/' || ch == '(' || ch == ')'; }


// Recursive descent over + - * / ( ) numbers and symbols; any other text is not told. Without
// values it only tells whether the text is a formula: every name is then an operand.
struct Parser {
    const std::string& s;
    size_t p;
    const std::map<std::string, Months>* values;
    int month;
    bool bad = false;
    std::string why;          // why a month is not told
    bool arithmetic = false;  // the month fails on its arithmetic alone: the run gives it 0

    void Blank() {
        while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
    }
    std::optional<double> Whole() {
        Blank();
        if (p == s.size()) return 0.0;  // an empty formula keeps zero
        auto v = Sum();
        Blank();
        if (!bad && p == s.size() && v && values && !std::isfinite(*v)) arithmetic = true;
        if (bad || p != s.size() || !v || (values && !std::isfinite(*v))) return std::nullopt;
        return v;
    }
    std::optional<double> Sum() {
        auto v = Product();
        for (;;) {
            Blank();
            if (!v || p >= s.size() || (s[p] != '+' && s[p] != '-')) return v;
            char op = s[p++];
            auto w = Product();
            if (!w) return std::nullopt;
            v = op == '+' ? *v + *w : *v - *w;
        }
    }
    std::optional<double> Product() {
        auto v = Unary();
        for (;;) {
            Blank();
            if (!v || p >= s.size() || (s[p] != '*' && s[p] != '/')) return v;
            char op = s[p++];
            auto w = Unary();
            if (!w) return std::nullopt;
            if (values && op == '/' && *w == 0) {
                arithmetic = true;
                return std::nullopt;
            }
            v = op == '*' ? *v * *w : *v / *w;
        }
    }
    std::optional<double> Unary() {
        Blank();
        if (p < s.size() && (s[p] == '-' || s[p] == '+')) {
            char op = s[p++];
            auto v = Unary();
            if (!v) return std::nullopt;
            return op == '-' ? -*v : *v;
        }
        return Primary();
    }
    std::optional<double> Primary() {
        Blank();
        if (p >= s.size()) return std::nullopt;
        if (s[p] == '(') {
            ++p;
            auto v = Sum();
            Blank();
            if (!v || p >= s.size() || s[p] != ')') return std::nullopt;
            ++p;
            return v;
        }
        if (s[p] == '_') {
            size_t end = p + 1;
            while (end < s.size() && !IsSeparator(s[end])) ++end;
            std::string name = s.substr(p + 1, end - p - 1);
            p = end;
            if (name.empty()) return std::nullopt;
            if (!values) return 1.0;
            auto it = values->find(name);
            if (it == values->end()) return std::nullopt;
            if (!it->second[static_cast<size_t>(month)]) why = it->second.why;
            return it->second[static_cast<size_t>(month)];
        }
        if (std::isdigit(static_cast<unsigned char>(s[p])) || s[p] == '.') {
            size_t end = p;
            while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.')) ++end;
            std::string number = s.substr(p, end - p);
            p = end;
            if (std::count(number.begin(), number.end(), '.') > 1 || number == ".") return std::nullopt;
            double value = std::strtod(number.c_str(), nullptr);
            if (!std::isfinite(value)) return std::nullopt;  // the engine refuses a number out of range
            return value;
        }
        return std::nullopt;
    }
};

}  // namespace

class Evaluator::Impl {
public:
    explicit Impl(const Company& c) : c_(c) {
        for (const ModelRow& r : c.modelRows) rows_[{r.year, Key(r.model), Key(r.code)}] = &r;
        for (const auto& [year, code, month, formulas] : c.extraMonths) extra_[{year, Key(code), month}] = &formulas;
        for (const PlanRow& r : c.planRows) planRows_[{r.year, Key(r.centre)}].push_back(&r);
        for (const BudgetRow& r : c.budgetRows) budgetRows_[{r.year, Key(r.centre)}].push_back(&r);
        for (const Result& r : c.results) {
            stored_[{r.year, Key(r.model), Key(r.code), r.dataKind}].push_back(&r);
            ranInKind_.insert({r.year, Key(r.model), r.dataKind});
        }
    }

    int firstMonth_ = 1, lastMonth_ = 12;  // the months the run computed

    // The formula's value in each month, as the engine gives it in this context.
    Months Formula(const std::string& text, const Context& ctx) {
        if (depth_ == 0) top_ = {ctx.year, Key(ctx.model)};
        auto key = std::make_tuple(text, ctx.year, Key(ctx.model), ctx.budget, ctx.budgetType, ctx.mode,
                                   std::make_tuple(ctx.runModel, ctx.runPosition, ctx.runCode, TopKey()));
        auto it = memo_.find(key);
        if (it != memo_.end()) return it->second;
        if (depth_ > 30) return Unknown("symbols nested too deep");
        ++depth_;
        Months result = Evaluate(text, ctx);
        --depth_;
        memo_[key] = result;
        return result;
    }

private:
    const Company& c_;
    std::map<std::tuple<int, std::string, std::string>, const ModelRow*> rows_;
    std::map<std::tuple<int, std::string, int>, const std::array<std::string, 11>*> extra_;
    // year, centre or job ("" the account's own) -> rows
    std::map<std::pair<int, std::string>, std::vector<const PlanRow*>> planRows_;
    std::map<std::pair<int, std::string>, std::vector<const BudgetRow*>> budgetRows_;
    // year, model, code, data kind -> the stored results of the row, month by month
    std::map<std::tuple<int, std::string, std::string, int>, std::vector<const Result*>> stored_;
    // year, model, data kind: the models with results of the kind
    std::set<std::tuple<int, std::string, int>> ranInKind_;
    const std::vector<const PlanRow*>& PlanRows(int year, const std::string& centre) const {
        static const std::vector<const PlanRow*> none;
        auto it = planRows_.find({year, Key(centre)});
        return it == planRows_.end() ? none : it->second;
    }
    const std::vector<const BudgetRow*>& BudgetRows(int year, const std::string& centre) const {
        static const std::vector<const BudgetRow*> none;
        auto it = budgetRows_.find({year, Key(centre)});
        return it == budgetRows_.end() ? none : it->second;
    }
    std::map<std::tuple<std::string, int, std::string, bool, int, int, std::tuple<std::string, int, std::string, std::string>>, Months>
        memo_, symbolMemo_;
    int depth_ = 0;

public:
    std::function<bool(int, const std::string&, const std::string&)> shared_;
    std::map<std::pair<int, std::string>, int64_t> runOrder_;  // the run's models, by priority
    std::pair<int, std::string> top_;                          // the model whose row is evaluated (KEY)
    // The model evaluated, where the run's order matters to what it reads.
    std::string TopKey() const { return runOrder_.empty() ? std::string() : top_.second; }

private:

    // Macros replaced by their texts, a whole expression as one bracketed value; commas read as
    // points.
    std::optional<std::string> Prepare(std::string text, const Context& ctx) {
        for (int guard = 0;; ++guard) {
            if (guard > 50) return std::nullopt;
            size_t at = text.find("__");
            if (at == std::string::npos) break;
            size_t end = at + 2;
            while (end < text.size() && !IsSeparator(text[end])) ++end;
            std::string name = text.substr(at + 2, end - at - 2);
            auto it = c_.macros.find({ctx.year, Key(ctx.model), name});
            if (name.empty() || it == c_.macros.end()) return std::nullopt;
            text.replace(at, end - at, WellFormed(it->second) ? "(" + it->second + ")" : it->second);
        }
        std::replace(text.begin(), text.end(), ',', '.');
        return text;
    }

    Months Evaluate(const std::string& raw, const Context& ctx) {
        // The run cannot compute a formula naming a macro that is not there (or macros that return
        // to themselves), nor one that is no formula: it keeps 0, and so does each formula that
        // reads its row.
        auto text = Prepare(raw, ctx);
        if (!text) return Fails();
        if (Parser shape{*text, 0, nullptr, 0, false, {}, false}; !shape.Whole()) return Fails();
        if (ctx.mode == 1) *text = Neutral(*text, ctx);
        // The symbols' values, each valued as its kind says.
        std::map<std::string, Months> values;
        size_t i = 0;
        while (i < text->size()) {
            if ((*text)[i] != '_') {
                ++i;
                continue;
            }
            size_t end = i + 1;
            while (end < text->size() && !IsSeparator((*text)[end])) ++end;
            std::string name = text->substr(i + 1, end - i - 1);
            if (!name.empty() && !values.count(name)) values[name] = Symbol(name, ctx);
            if (!name.empty() && values[name].fails) return Fails();
            i = end + 1;
        }
        Months result;
        for (int m = 0; m < 12; ++m) {
            Parser parser{*text, 0, &values, m, false, {}, false};
            result[static_cast<size_t>(m)] = parser.Whole();
            // A month the arithmetic fails (a division by zero, a result out of range) is 0.
            if (!result[static_cast<size_t>(m)] && parser.arithmetic) result[static_cast<size_t>(m)] = 0.0;
            if (!result[static_cast<size_t>(m)] && result.why.empty())
                result.why = parser.why.empty() ? "a formula the run cannot read" : parser.why;
        }
        return result;
    }

    std::string Neutral(const std::string& text, const Context& ctx) const {
        return NeutralOperands(text, [&](const std::string& name) {
            auto it = c_.symbols.find({ctx.year, Key(ctx.model), name});
            return it != c_.symbols.end() && it->second == 1;
        });
    }

    Months Symbol(const std::string& name, const Context& ctx) {
        auto memoKey = std::make_tuple(name, ctx.year, Key(ctx.model), ctx.budget, ctx.budgetType, ctx.mode,
                                       std::make_tuple(ctx.runModel, ctx.runPosition, ctx.runCode, TopKey()));
        auto done = symbolMemo_.find(memoKey);
        if (done != symbolMemo_.end()) return done->second;
        Months value = ValueOf(name, ctx);
        symbolMemo_[memoKey] = value;
        return value;
    }

    Months ValueOf(const std::string& name, const Context& ctx) {
        std::tuple<int, std::string, std::string> key{ctx.year, Key(ctx.model), name};
        auto it = c_.symbols.find(key);
        if (it == c_.symbols.end()) return Fails();  // the run names it and keeps 0
        auto ext = c_.symbolExternal.find(key);
        if (ext != c_.symbolExternal.end() && ext->second) return External(key, it->second, ctx);
        switch (it->second) {
        case 0: {
            auto def = c_.basePlanSymbols.find(key);
            return def == c_.basePlanSymbols.end() ? Unknown("a symbol without its definition") : BasePlan(def->second, ctx);
        }
        case 1: {
            auto def = c_.extraSymbols.find(key);
            return def == c_.extraSymbols.end() ? Unknown("a symbol without its definition") : Extra(def->second, ctx);
        }
        case 3: {
            auto def = c_.reclassSymbols.find(key);
            return def == c_.reclassSymbols.end() ? Unknown("a symbol without its definition") : Reclass(def->second, ctx);
        }
        case 6: {
            auto def = c_.outputSymbols.find(key);
            return def == c_.outputSymbols.end() ? Unknown("a symbol without its definition") : Output(def->second, ctx);
        }
        default:
            return Unknown("a symbol of a kind the run does not value");
        }
    }

    // Other companies, each read whole once, or why it cannot be read.
    struct Other {
        std::unique_ptr<Company> company;
        std::string why;
    };
    std::map<std::string, Other> others_;

    const Other& OtherCompanyOf(const std::string& code) {
        auto done = others_.find(Key(code));
        if (done != others_.end()) return done->second;
        Other& other = others_[Key(code)];
        other.company = ReadOtherCompany(c_, code, other.why);
        return other;
    }

    // A symbol of another company: its results, or its base plan and budgets under this
    // company's definition.
    Months External(const std::tuple<int, std::string, std::string>& key, int kind, const Context& ctx) {
        auto company = c_.symbolCompany.find(key);
        const Other& other = OtherCompanyOf(company == c_.symbolCompany.end() ? std::string() : company->second);
        if (!other.company) return Unknown(other.why);
        switch (kind) {
        case 0: {
            auto def = c_.basePlanSymbols.find(key);
            return def == c_.basePlanSymbols.end() ? Unknown("a symbol without its definition")
                                                   : OtherPlan(def->second, c_, *other.company, ctx,
                                                                       MonthsRead(def->second, firstMonth_, lastMonth_));
        }
        case 3: {
            auto def = c_.reclassSymbols.find(key);
            return def == c_.reclassSymbols.end() ? Unknown("a symbol without its definition")
                                                  : OtherCodes(def->second, *other.company, ctx);
        }
        case 6: {
            auto def = c_.outputSymbols.find(key);
            return def == c_.outputSymbols.end() ? Unknown("a symbol without its definition")
                                                 : OtherResults(def->second, *other.company, ctx);
        }
        case 1: {
            auto def = c_.extraSymbols.find(key);
            return def == c_.extraSymbols.end() ? Unknown("a symbol without its definition") : Extra(def->second, ctx, other.company.get());
        }
        default:
            return Unknown("a symbol of a kind the run does not value");
        }
    }

    // A result symbol: the stored results of a model's codes, month by month, as the run left them.
    Months Output(const Row& d, const Context& ctx) {
        const auto [year, first, last, model, from, to] = ResultsReadBy(d, ctx);
        // A model that is not there, or one code of a model with rows that is none of them, fails
        // the run's formula, which keeps 0: not the figures a removed row left in a data kind not
        // run since. A model without rows (a grouping's header) gives what its results hold, and
        // so does a grouping code of the year.
        if (year == ctx.year && !model.empty()) {
            auto row = rows_.lower_bound({year, Key(model), std::string()});
            const bool hasRows = row != rows_.end() && std::get<0>(row->first) == year && std::get<1>(row->first) == Key(model);
            auto group = c_.groupModels.lower_bound({year, Key(model), std::string()});
            const bool grouping = group != c_.groupModels.end() && std::get<0>(*group) == year &&
                                  std::get<1>(*group) == Key(model);
            if ((!hasRows && !grouping && !c_.models.count({year, Key(model)})) ||
                (hasRows && Key(from) == Key(to) && !rows_.count({year, Key(model), Key(from)})))
                return Fails();
            // A model the run computes after the reader: the reader saw what it held before the run.
            if (Key(model) != top_.second) {
                auto reader = runOrder_.find(top_), read = runOrder_.find({year, Key(model)});
                if (reader != runOrder_.end() && read != runOrder_.end() && read->second >= reader->second)
                    return Unknown("a model the run computes after the one that reads it");
            }
        }
        // Nor does a model with no results of the data kind evaluated (never run in it): no 0 for a
        // figure not made. The model computed writes its own as it goes.
        if (!model.empty() && !(year == ctx.year && Key(model) == Key(ctx.model)) && !ranInKind_.count({year, Key(model), ctx.mode}))
            return Fails();
        int aggregate = d.E(12);
        if (aggregate > 5) return Unknown("a result symbol of an aggregate the run does not know");
        int slot = static_cast<int>(d.I(16));
        // Inside a budget formula its budget type decides; elsewhere the one the symbol names.
        bool budget = d.B(14) || ctx.budget;
        int budgetType = ctx.budget ? ctx.budgetType : d.E(15);
        auto value = [&](const Result& r) -> std::optional<double> {
            if (budget) return budgetType >= 0 && budgetType <= 2 ? std::optional<double>(r.budget[static_cast<size_t>(budgetType)])
                                                                 : std::nullopt;
            if (slot == 0) return r.value;
            if (slot >= 1 && slot <= 10) return r.further[static_cast<size_t>(slot - 1)];
            return std::nullopt;
        };
        const ResultPick in = CodesBetween(
            c_.results, [&](const Result& r) { return r.year == year && r.dataKind == ctx.mode && Key(r.model) == Key(model); },
            from, to);
        std::array<std::vector<double>, 12> groups;
        for (const Result& r : c_.results) {
            if (r.month < first || r.month > last || !in(r)) continue;
            auto v = value(r);
            if (!v) return Unknown("a result symbol over no column");
            groups[static_cast<size_t>(r.month - 1)].push_back(*v);
        }
        std::array<std::optional<double>, 12> groupValue;
        int filled = 0;
        bool several = false;  // one row at a time, a month of several rows: the order of rows decides
        for (size_t m = 0; m < 12; ++m) {
            const auto& g = groups[m];
            if (g.empty()) continue;
            ++filled;
            if (aggregate == 5) {
                groupValue[m] = g.back();
                several = several || std::any_of(g.begin(), g.end(), [&](double v) { return v != g.front(); });
                continue;
            }
            double sum = 0, lo = g[0], hi = g[0];
            for (double v : g) {
                sum += v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            groupValue[m] = aggregate == 0 ? sum : aggregate == 1 ? sum / static_cast<double>(g.size())
                            : aggregate == 2 ? static_cast<double>(g.size())
                            : aggregate == 3 ? hi : lo;
        }
        // Each month its own results, 0 without any; a symbol of one fixed month gives that
        // month's in every month.
        Months result = Constant(0);
        for (size_t m = 0; m < 12; ++m) {
            if (groupValue[m]) result[m] = groupValue[m];
            else if (d.B(6) && filled == 1)
                for (const auto& g : groupValue)
                    if (g) result[m] = g;
        }
        if (several) return Unknown("a result symbol read one row at a time over months of several rows");
        return result;
    }

    // A base-plan symbol: the rows of the base plan (or of the budget) that its conditions pick,
    // month by month.
    Months BasePlan(const Row& d, const Context& ctx) {
        bool selSaldo = d.B(3), selRateo = d.B(4), selTot = d.B(5), selBudget = d.B(6);
        int defBudgetType = d.E(7), aggregate = d.E(8);
        int year = d.B(11) ? static_cast<int>(d.I(13)) : ctx.year;
        const SymbolMonths months = MonthsRead(d, firstMonth_, lastMonth_);
        std::array<bool, 12> anyReads{};  // the months whose rows some month of the calculation reads
        for (const auto& feed : months.feed)
            for (size_t k = 0; k < 12; ++k) anyReads[k] = anyReads[k] || feed[k];
        auto read = [&](int month) { return month >= 1 && month <= 12 && anyReads[static_cast<size_t>(month - 1)]; };
        bool whereConto = d.B(25), whereCdc = d.B(26), selContoVuoto = d.B(27);
        int op = d.E(28);
        std::string from = d.S(29), to = d.S(30);
        bool budget = selBudget || ctx.budget;
        int budgetType = selBudget ? defBudgetType : ctx.budgetType;
        bool byRow = op == 8 || aggregate == 5;
        if (aggregate > 5) return Unknown("a base-plan symbol of an aggregate the run does not know");
        if (!budget && ctx.mode == 0 && !selSaldo && !selRateo && !selTot) return Unknown("a base-plan symbol that selects no amount");

        auto accountIn = [&](const std::string& account) {
            if (op <= 6) return Compare(op, Key(account), Key(from), Key(to));
            if (op == 7) return Like(account, from);
            return true;
        };
        auto amountIn = [&](const PlanRow& r) {
            if (d.B(33) && !Compare(d.E(34), r.saldo, d.D(35), d.D(36))) return false;
            if (d.B(37) && !Compare(d.E(38), r.rateo, d.D(39), d.D(40))) return false;
            if (d.B(41) && !Compare(d.E(42), r.totale, d.D(43), d.D(44))) return false;
            return true;
        };
        // One row's value, or the three sums of a month's group, by the data kind and the symbol.
        auto pick = [&](double saldo, double rateo, double totale) -> std::optional<double> {
            int mode = ctx.mode;
            if (mode == 1 || (mode == 0 && selSaldo)) return saldo;
            if (mode == 2 || (mode == 0 && selRateo)) return rateo;
            if (mode == 3 || (mode == 0 && selTot)) return std::fabs(rateo) < 1e-9 ? saldo : totale;
            return std::nullopt;
        };

        if (!byRow) {
            // Grouped by month: each month of the calculation aggregates the rows of the months it
            // reads (its own, one month of the definition's, or a run of months), 0 without rows.
            std::array<std::vector<std::array<double, 3>>, 12> groups;
            if (budget) {
                for (const BudgetRow* p : BudgetRows(year, "")) {
                    const BudgetRow& r = *p;
                    if (r.type == budgetType && read(r.month) && accountIn(r.account))
                        groups[static_cast<size_t>(r.month - 1)].push_back({r.amount, r.amount, r.amount});
                }
            } else {
                for (const PlanRow* p : PlanRows(year, "")) {
                    const PlanRow& r = *p;
                    if (read(r.month) && accountIn(r.account) && amountIn(r))
                        groups[static_cast<size_t>(r.month - 1)].push_back({r.saldo, r.rateo, r.totale});
                }
            }
            Months result;
            for (size_t m = 0; m < 12; ++m) {
                std::vector<std::array<double, 3>> g;
                for (size_t k = 0; k < 12; ++k)
                    if (months.feed[m][k]) g.insert(g.end(), groups[k].begin(), groups[k].end());
                if (g.empty()) {
                    result[m] = 0.0;
                    continue;
                }
                std::array<double, 3> v{};
                for (size_t k = 0; k < 3; ++k) {
                    double sum = 0, lo = g[0][k], hi = g[0][k];
                    for (const auto& row : g) {
                        sum += row[k];
                        lo = std::min(lo, row[k]);
                        hi = std::max(hi, row[k]);
                    }
                    v[k] = aggregate == 0 ? sum : aggregate == 1 ? sum / static_cast<double>(g.size())
                                              : aggregate == 2 ? static_cast<double>(g.size())
                                              : aggregate == 3 ? hi : lo;
                }
                result[m] = budget ? std::optional<double>(v[0]) : pick(v[0], v[1], v[2]);
            }
            return result;
        }

        if (op != 8) {
            // Row by row in month order: the first row read gives every month, each row then its
            // own month, a later row of a month over an earlier one.
            std::array<std::vector<double>, 12> byMonth;
            if (budget) {
                for (const BudgetRow* p : BudgetRows(year, "")) {
                    const BudgetRow& r = *p;
                    if (r.type == budgetType && read(r.month) && accountIn(r.account))
                        byMonth[static_cast<size_t>(r.month - 1)].push_back(r.amount);
                }
            } else {
                for (const PlanRow* p : PlanRows(year, "")) {
                    const PlanRow& r = *p;
                    if (!read(r.month) || !accountIn(r.account) || !amountIn(r)) continue;
                    auto v = pick(r.saldo, r.rateo, r.totale);
                    if (!v) return Unknown("a base-plan symbol that selects no amount");
                    double value = *v;
                    if (whereCdc && selContoVuoto && (r.tipoMastro == 0 || r.tipoMastro == 4)) value = -value;
                    byMonth[static_cast<size_t>(r.month - 1)].push_back(value);
                }
            }
            Months result = Constant(0);
            result.why = "a base-plan symbol read one row at a time over months of several rows (the order of rows decides)";
            auto firstRead = std::find_if(byMonth.begin(), byMonth.end(), [](const auto& rows) { return !rows.empty(); });
            for (size_t m = 0; m < 12; ++m) {
                const auto& rows = byMonth[m].empty() && firstRead != byMonth.end() ? *firstRead : byMonth[m];
                if (rows.size() > 1) result[m].reset();
                else if (rows.size() == 1) result[m] = rows[0];
            }
            return result;
        }

        // The account list: each entry's rows added (or taken away) in their month, each month of
        // the calculation the sum of the months it reads.
        Months sums = ListSum(d, ctx, year, budget, budgetType, whereConto, whereCdc, selContoVuoto, pick, amountIn);
        Months result = Constant(0);
        result.why = sums.why;
        for (size_t m = 0; m < 12; ++m)
            for (size_t k = 0; k < 12; ++k) {
                if (!months.feed[m][k]) continue;
                if (!sums[k] || !result[m]) result[m].reset();
                else *result[m] = FormatHelpers::AddDecimals(*result[m], *sums[k]);
            }
        return result;
    }

    template <typename Pick, typename AmountIn>
    Months ListSum(const Row& d, const Context& ctx, int year, bool budget, int budgetType,
                   bool whereConto, bool whereCdc, bool selContoVuoto, const Pick& pick, const AmountIn& amountIn) {
        Months result = Constant(0);
        for (const Row& e : c_.symbolLists) {
            if (e.I(0) != ctx.year || Key(e.S(1)) != Key(ctx.model) || e.S(2) != d.S(2)) continue;
            std::string account = e.S(3), centre = e.S(5);
            int kind = e.E(4);
            double sign = e.E(6) == 0 ? 1.0 : -1.0;
            bool anyAccount = !whereConto && selContoVuoto;
            if (budget) {
                for (const BudgetRow* p : BudgetRows(year, centre)) {
                    const BudgetRow& r = *p;
                    if (r.type == budgetType && r.month >= 1 && r.month <= 12 && r.kind == kind &&
                        (anyAccount || Key(r.account) == Key(account))) {
                        // A budget row's sign is its account's kind of ledger's, as a plan row's.
                        auto a = c_.accountByCode.find({r.year, Key(r.account)});
                        bool flip = whereCdc && selContoVuoto && a != c_.accountByCode.end() &&
                                    (a->second->tipoMastro == 0 || a->second->tipoMastro == 4);
                        double& month = *result[static_cast<size_t>(r.month - 1)];
                        month = FormatHelpers::AddDecimals(month, (flip ? -sign : sign) * r.amount);
                    }
                }
                continue;
            }
            for (const PlanRow* p : PlanRows(year, centre)) {
                const PlanRow& r = *p;
                if (r.month < 1 || r.month > 12 || r.kind != kind || !(anyAccount || Key(r.account) == Key(account)) ||
                    !amountIn(r))
                    continue;
                auto v = pick(r.saldo, r.rateo, r.totale);
                if (!v) return Unknown("a base-plan symbol that selects no amount");
                double value = *v;
                if (whereCdc && selContoVuoto && (r.tipoMastro == 0 || r.tipoMastro == 4)) value = -value;
                // Added as decimals, as the run adds them: a half cent of the sum rounds alike.
                double& month = *result[static_cast<size_t>(r.month - 1)];
                month = FormatHelpers::AddDecimals(month, sign * value);
            }
        }
        return result;
    }

    // An extra-accounting-code symbol: the codes' month formulas, each in its own month.
    // Another company's symbol takes the codes' formulas from that company's months, evaluated
    // here.
    Months Extra(const Row& d, const Context& ctx, const Company* textsFrom = nullptr) {
        int year = d.B(4) ? ctx.year : static_cast<int>(d.I(5));
        // A symbol of one code that the year does not hold fails the run's formula, whatever the data kind.
        if (!textsFrom) {
            const std::string one = d.S(9).empty() ? d.S(10) : d.S(9);
            if ((d.S(10).empty() || Key(d.S(9)) == Key(d.S(10))) && !one.empty() && !c_.extraCodes.count({year, Key(one)}))
                return Fails();
        }
        if (ctx.mode == 1) return Constant(0);  // the data kind without extra-accounting amounts
        // A fixed month gives that month's value in every month.
        const int fixed = d.B(7) ? 0 : std::clamp(static_cast<int>(d.I(8)), 1, 12);
        const bool average = d.E(11) == 1;
        std::string from = d.S(9), to = d.S(10);
        if (from.empty()) from = to;
        if (to.empty()) to = from;
        int slot = static_cast<int>(d.I(12));
        Months result = Constant(0);
        std::array<int, 12> counts{};  // the codes with a formula in the month: an average's divisor
        for (const auto& [y, code] : c_.extraCodes) {
            if (y != year || code < Key(from) || code > Key(to)) continue;
            for (int m = fixed ? fixed : 1; m <= (fixed ? fixed : 12); ++m) {
                const std::array<std::string, 11>* formulas = nullptr;
                if (textsFrom) {
                    for (const auto& [y2, code2, m2, f] : textsFrom->extraMonths)
                        if (y2 == year && m2 == m && Key(code2) == code) formulas = &f;
                } else if (auto it = extra_.find({year, code, m}); it != extra_.end())
                    formulas = it->second;
                std::string text = !formulas ? "0" : slot >= 0 && slot <= 10 ? (*formulas)[static_cast<size_t>(slot)] : "";
                if (text.empty()) continue;
                ++counts[static_cast<size_t>(m - 1)];
                Context nested{year, code, false, 0, ctx.mode, ctx.runModel, ctx.runPosition, ctx.runCode};
                Months v = Formula(text, nested);
                if (v.fails) return Fails();
                auto& out = result[static_cast<size_t>(m - 1)];
                if (!v[static_cast<size_t>(m - 1)]) {
                    if (out) result.why = v.why;
                    out.reset();
                } else if (out) *out += *v[static_cast<size_t>(m - 1)];
            }
        }
        if (fixed)
            for (size_t m = 0; m < 12; ++m) result[m] = result[static_cast<size_t>(fixed - 1)], counts[m] = counts[static_cast<size_t>(fixed - 1)];
        if (average && Key(from) != Key(to))
            for (size_t m = 0; m < 12; ++m)
                if (result[m] && counts[m] > 0) result[m] = Round2(*result[m] / counts[m]);
        return result;
    }

    // A reclassified-code symbol: the formulas of the codes it names, evaluated again.
    Months Reclass(const Row& d, const Context& ctx) {
        int year = d.B(4) ? ctx.year : static_cast<int>(d.I(5));
        std::string model = d.B(7) ? ctx.model : d.S(8);
        std::string from = d.S(9), to = d.S(10);
        if (from.empty()) from = to;
        if (to.empty()) to = from;
        bool average = d.E(11) == 1;
        int slot = static_cast<int>(d.I(12));
        // Inside a budget formula its budget type decides; elsewhere a symbol on a budget
        // formula takes the one it names.
        const bool budget = ctx.budget || d.B(13);
        const int budgetType = ctx.budget ? ctx.budgetType : d.E(14);
        auto row = [&](const std::string& code) -> const ModelRow* {
            auto it = rows_.find({year, Key(model), Key(code)});
            return it == rows_.end() ? nullptr : it->second;
        };
        const ModelRow* low = row(from);
        const ModelRow* high = row(to);
        int lowPos = low ? low->position : 0, highPos = high ? high->position : 0;
        auto text = [&](const std::string& code) -> std::string {
            const ModelRow* r = row(code);
            if (r && (r->position < lowPos || r->position > highPos)) return {};
            if (!r) return "0";
            if (budget) return budgetType >= 0 && budgetType <= 2 ? r->budgetFormulas[static_cast<size_t>(budgetType)] : "0";
            return slot >= 0 && slot <= 10 ? r->formulas[static_cast<size_t>(slot)] : std::string();
        };
        // A range whose two ends are rows of the model reads the rows between them in the model's
        // order; otherwise the codes between the two texts, within the rows' positions.
        std::vector<std::string> codes;
        if (Key(from) == Key(to)) codes.push_back(from);
        else if (low && high) {
            for (const ModelRow& r : c_.modelRows)
                if (r.year == year && Key(r.model) == Key(model) && r.position >= lowPos && r.position <= highPos)
                    codes.push_back(Key(r.code));
        } else
            for (const auto& [y, m, code] : c_.reclassCodes)
                if (y == year && m == Key(model) && code >= Key(from) && code <= Key(to)) codes.push_back(code);
        // A row the run does not compute from a formula (the cost drivers', other procedures')
        // gives the figures stored for it, a month without any 0.
        // So does a row of the run's model that holds its share, once the run has computed it.
        auto storedFigures = [&](const std::string& code) -> std::optional<Months> {
            const ModelRow* r = row(code);
            if (!r) return std::nullopt;
            if (r->position < lowPos || r->position > highPos) return std::nullopt;
            bool shared = !ctx.runModel.empty() && year == ctx.year && Key(model) == ctx.runModel &&
                          std::make_pair(r->position, Key(code)) < std::make_pair(ctx.runPosition, ctx.runCode) && shared_ &&
                          shared_(year, Key(model), Key(code));
            if (!shared && (r->kind < 6 || r->kind > 9)) return std::nullopt;
            if (!budget && (slot < 0 || slot > 10)) return Unknown("a code symbol over no column");
            // The running column is stored in place of a shared row's column 9.
            if (shared && !budget && slot == 9) return Unknown("a code symbol over column 9 of a shared row");
            Months v = Constant(0);
            auto it = stored_.find({year, Key(model), Key(code), ctx.mode});
            if (it == stored_.end()) return v;
            for (const Result* res : it->second) {
                if (res->month < 1 || res->month > 12) continue;
                double figure = budget ? (budgetType >= 0 && budgetType <= 2 ? res->budget[static_cast<size_t>(budgetType)] : 0.0)
                                : slot == 0 ? res->value
                                            : res->further[static_cast<size_t>(slot - 1)];
                *v[static_cast<size_t>(res->month - 1)] += figure;
            }
            return v;
        };
        Months result = Constant(0);
        int count = 0;
        for (const std::string& code : codes) {
            std::optional<Months> figures = storedFigures(code);
            std::string t = figures ? std::string() : text(code);
            if (!figures && t.empty()) continue;
            ++count;
            Context nested{year, model, budget, budgetType, ctx.mode, ctx.runModel, ctx.runPosition, ctx.runCode};
            Months v = figures ? *figures : Formula(t, nested);
            if (v.fails) return Fails();
            for (size_t m = 0; m < 12; ++m) {
                if (!v[m]) {
                    if (result[m]) result.why = v.why;
                    result[m].reset();
                } else if (result[m]) *result[m] += *v[m];
            }
        }
        if (average && count > 0 && Key(from) != Key(to))
            for (auto& v : result)
                if (v) v = Round2(*v / count);
        return result;
    }
};

std::string NeutralOperands(const std::string& text, const std::function<bool(const std::string&)>& extra) {
    std::string out;
    char last = 0;       // the last operator, none after an operand replaced
    bool times = false;  // a leading operand before a division: its division becomes a product
    bool any = false;
    for (size_t i = 0; i < text.size();) {
        const char ch = text[i];
        if (ch == '+' || ch == '-' || ch == '*' || ch == '/') {
            last = ch;
            out += times ? '*' : ch;
            times = false;
            ++i;
            continue;
        }
        if (ch != '_') {
            out += ch;
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        if (end == i + 1 || !extra(text.substr(i + 1, end - i - 1))) {
            out.append(text, i, end - i);
            i = end;
            continue;
        }
        any = true;
        if (!last) {
            const size_t next = text.find_first_of("+-*/", end);
            if (next != std::string::npos) last = text[next];
            times = last == '/';
        }
        if (last) out += last == '*' || last == '/' ? '1' : '0';
        last = 0;
        i = end;
    }
    if (!any) return text;
    return out.empty() ? "0" : out;
}

Evaluator::Evaluator(const Company& company) : impl_(std::make_unique<Impl>(company)) {}

void Evaluator::RunMonths(int first, int last) {
    impl_->firstMonth_ = first;
    impl_->lastMonth_ = last;
}
Evaluator::~Evaluator() = default;
Months Evaluator::Formula(const std::string& text, const Context& ctx) { return impl_->Formula(text, ctx); }
void Evaluator::SharedRows(std::function<bool(int, const std::string&, const std::string&)> shared) {
    impl_->shared_ = std::move(shared);
}
void Evaluator::RunOrder(std::map<std::pair<int, std::string>, int64_t> order) { impl_->runOrder_ = std::move(order); }

bool WellFormed(const std::string& formula) {
    std::string text = formula;
    std::replace(text.begin(), text.end(), ',', '.');
    Parser parser{text, 0, nullptr, 0, false, {}, false};
    return parser.Whole().has_value();
}

}  // namespace kvzcheck
