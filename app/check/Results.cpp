// The results of the models against the checker's own evaluation of their formulas: the four
// operators, brackets and "_NAME" symbols, over values the checker reads from the base plan, the
// budgets, the extra-accounting codes and the stored results itself. What the evaluation does not
// cover (another company's data, the cost drivers' rows, the jobs' and centres' shares, symbols
// read one row at a time) is left to the other rules: a figure it cannot tell is not compared.

#include "app/check/Rules.h"

#include "platform/plvoledb/driver/Driver.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace kvzcheck {

namespace {

// A formula's value in each month; an empty month is one the checker cannot tell.
using Months = std::array<std::optional<double>, 12>;

Months Constant(double value) {
    Months months;
    months.fill(value);
    return months;
}

Months Unknown() { return Months{}; }

bool IsSeparator(char ch) { return ch == ' ' || ch == '+' || ch == '-' || ch == '*' || ch == '/' || ch == '(' || ch == ')'; }

double Round2(double value) { return std::round(value * 100.0) / 100.0; }

// Recursive descent over + - * / ( ) numbers and symbols; any other text is not told. Without
// values it only tells whether the text is a formula: every name is then an operand.
struct Parser {
    const std::string& s;
    size_t p;
    const std::map<std::string, Months>* values;
    int month;
    bool bad = false;

    void Blank() {
        while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
    }
    std::optional<double> Whole() {
        Blank();
        if (p == s.size()) return 0.0;  // an empty formula keeps zero
        auto v = Sum();
        Blank();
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
            if (values && op == '/' && *w == 0) return std::nullopt;  // what a division by zero gives is the parser's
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

// The engine's context of one evaluation.
struct Context {
    int year = 0;
    std::string model;
    bool budget = false;
    int budgetType = 0;  // 0..2: the budget column A, B, C
    int mode = 0;        // the results' data kind: 0 as each symbol says, 1 balance, 2 adjustment, 3 adjusted
};

// The operands of a comparison item (tags of operators of amounts and of accounts alike).
template <typename T>
bool Compare(int op, const T& value, const T& from, const T& to) {
    switch (op) {
    case 0: return value == from;
    case 1: return value <= from;
    case 2: return value >= from;
    case 3: return value < from;
    case 4: return value > from;
    case 5: return value != from;
    case 6: return value >= from && value <= to;
    default: return true;
    }
}

class Evaluator {
public:
    explicit Evaluator(const Company& c) : c_(c) {
        for (const ModelRow& r : c.modelRows) rows_[{r.year, Key(r.model), Key(r.code)}] = &r;
        for (const auto& [year, code, month, formulas] : c.extraMonths) extra_[{year, Key(code), month}] = &formulas;
        for (const PlanRow& r : c.planRows) planRows_[{r.year, Key(r.centre)}].push_back(&r);
        for (const BudgetRow& r : c.budgetRows) budgetRows_[{r.year, Key(r.centre)}].push_back(&r);
        for (const Result& r : c.results) stored_[{r.year, Key(r.model), Key(r.code), r.dataKind}].push_back(&r);
    }

    // The formula's value in each month, as the engine gives it in this context.
    Months Formula(const std::string& text, const Context& ctx) {
        auto key = std::make_tuple(text, ctx.year, Key(ctx.model), ctx.budget, ctx.budgetType, ctx.mode);
        auto it = memo_.find(key);
        if (it != memo_.end()) return it->second;
        if (depth_ > 30) return Unknown();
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
    std::map<std::tuple<std::string, int, std::string, bool, int, int>, Months> memo_, symbolMemo_;
    int depth_ = 0;

    // Macros replaced by their texts, each one bracketed value; commas read as points.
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
            text.replace(at, end - at, "(" + it->second + ")");
        }
        std::replace(text.begin(), text.end(), ',', '.');
        return text;
    }

    Months Evaluate(const std::string& raw, const Context& ctx) {
        auto text = Prepare(raw, ctx);
        if (!text) return Unknown();
        if (ctx.mode == 1 && text->find("_E") != std::string::npos) return Unknown();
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
            i = end + 1;
        }
        Months result;
        for (int m = 0; m < 12; ++m) {
            Parser parser{*text, 0, &values, m};
            result[static_cast<size_t>(m)] = parser.Whole();
        }
        return result;
    }

    Months Symbol(const std::string& name, const Context& ctx) {
        auto memoKey = std::make_tuple(name, ctx.year, Key(ctx.model), ctx.budget, ctx.budgetType, ctx.mode);
        auto done = symbolMemo_.find(memoKey);
        if (done != symbolMemo_.end()) return done->second;
        Months value = ValueOf(name, ctx);
        symbolMemo_[memoKey] = value;
        return value;
    }

    Months ValueOf(const std::string& name, const Context& ctx) {
        std::tuple<int, std::string, std::string> key{ctx.year, Key(ctx.model), name};
        auto it = c_.symbols.find(key);
        if (it == c_.symbols.end()) return Unknown();
        auto ext = c_.symbolExternal.find(key);
        if (ext != c_.symbolExternal.end() && ext->second) return Unknown();  // another company's data
        switch (it->second) {
        case 0: {
            auto def = c_.basePlanSymbols.find(key);
            return def == c_.basePlanSymbols.end() ? Unknown() : BasePlan(def->second, ctx);
        }
        case 1: {
            auto def = c_.extraSymbols.find(key);
            return def == c_.extraSymbols.end() ? Unknown() : Extra(def->second, ctx);
        }
        case 3: {
            auto def = c_.reclassSymbols.find(key);
            return def == c_.reclassSymbols.end() ? Unknown() : Reclass(def->second, ctx);
        }
        case 6: {
            auto def = c_.outputSymbols.find(key);
            return def == c_.outputSymbols.end() ? Unknown() : Output(def->second, ctx);
        }
        default:
            return Unknown();
        }
    }

    // A result symbol: the stored results of a model's codes, month by month, as the run left them.
    Months Output(const Row& d, const Context& ctx) {
        int year = d.B(3) ? static_cast<int>(d.I(5)) : ctx.year;
        int first = 1, last = 12;
        if (d.B(6)) first = last = static_cast<int>(d.I(8));
        std::string model = d.S(9), from = d.S(10), to = d.S(11);
        if (to.empty()) to = from;
        if (from.empty()) from = to;
        int aggregate = d.E(12);
        if (aggregate >= 5) return Unknown();  // single rows: the order of rows decides
        int slot = static_cast<int>(d.I(16));
        bool budget = d.B(14) || ctx.budget;
        int budgetType = ctx.budget ? ctx.budgetType : 0;
        auto value = [&](const Result& r) -> std::optional<double> {
            if (budget) return budgetType >= 0 && budgetType <= 2 ? std::optional<double>(r.budget[static_cast<size_t>(budgetType)])
                                                                 : std::nullopt;
            if (slot == 0) return r.value;
            if (slot >= 1 && slot <= 10) return r.further[static_cast<size_t>(slot - 1)];
            return std::nullopt;
        };
        // The codes by their positions in the results, or by their codes when the first has none.
        auto position = [&](const std::string& code) {
            for (const Result& r : c_.results)
                if (r.year == ctx.year && Key(r.model) == Key(model) && Key(r.code) == Key(code)) return r.position;
            return 0;
        };
        int low = position(from), high = position(to);
        std::array<std::vector<double>, 12> groups;
        for (const Result& r : c_.results) {
            if (r.year != year || r.month < first || r.month > last || Key(r.model) != Key(model) || r.dataKind != ctx.mode)
                continue;
            bool in = low != 0 ? r.position >= low && r.position <= high : Key(r.code) >= Key(from) && Key(r.code) <= Key(to);
            if (!in) continue;
            auto v = value(r);
            if (!v) return Unknown();
            groups[static_cast<size_t>(r.month - 1)].push_back(*v);
        }
        std::array<std::optional<double>, 12> groupValue;
        int filled = 0;
        for (size_t m = 0; m < 12; ++m) {
            const auto& g = groups[m];
            if (g.empty()) continue;
            ++filled;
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
        return result;
    }

    // A base-plan symbol: the rows of the base plan (or of the budget) that its conditions pick,
    // month by month.
    Months BasePlan(const Row& d, const Context& ctx) {
        bool selSaldo = d.B(3), selRateo = d.B(4), selTot = d.B(5), selBudget = d.B(6);
        int defBudgetType = d.E(7), aggregate = d.E(8);
        int year = d.B(11) ? static_cast<int>(d.I(13)) : ctx.year;
        int first = d.B(19) && d.I(21) > 0 ? static_cast<int>(d.I(21)) : 1;
        int last = d.B(22) && d.I(24) > 0 ? static_cast<int>(d.I(24)) : 12;
        bool whereConto = d.B(25), whereCdc = d.B(26), selContoVuoto = d.B(27);
        int op = d.E(28);
        std::string from = d.S(29), to = d.S(30);
        bool budget = selBudget || ctx.budget;
        int budgetType = selBudget ? defBudgetType : ctx.budgetType;
        bool byRow = op == 8 || aggregate == 5;
        if (aggregate == 5 || aggregate > 5) return Unknown();  // single rows: the order of rows decides
        if (!budget && ctx.mode == 0 && !selSaldo && !selRateo && !selTot) return Unknown();
        if (first > last) return Constant(0);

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
            // Grouped by month: month m gets its group; a month without rows gets whichever group
            // the database returns first.
            std::array<std::vector<std::array<double, 3>>, 12> groups;
            if (budget) {
                for (const BudgetRow* p : BudgetRows(year, "")) {
                    const BudgetRow& r = *p;
                    if (r.type == budgetType && r.month >= first && r.month <= last && accountIn(r.account))
                        groups[static_cast<size_t>(r.month - 1)].push_back({r.amount, r.amount, r.amount});
                }
            } else {
                for (const PlanRow* p : PlanRows(year, "")) {
                    const PlanRow& r = *p;
                    if (r.month >= first && r.month <= last && accountIn(r.account) && amountIn(r))
                        groups[static_cast<size_t>(r.month - 1)].push_back({r.saldo, r.rateo, r.totale});
                }
            }
            std::array<std::optional<double>, 12> groupValue;
            int filled = 0;
            for (size_t m = 0; m < 12; ++m) {
                const auto& g = groups[m];
                if (g.empty()) continue;
                ++filled;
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
                groupValue[m] = budget ? std::optional<double>(v[0]) : pick(v[0], v[1], v[2]);
            }
            Months result;
            for (size_t m = 0; m < 12; ++m) {
                if (groupValue[m]) result[m] = groupValue[m];
                else if (filled == 0) result[m] = 0.0;
                else if (filled == 1)
                    for (const auto& g : groupValue)
                        if (g) result[m] = g;
            }
            return result;
        }

        // The account list: each entry's rows added (or taken away) in their month.
        if (first == last && (d.B(19) || d.B(22))) {
            // One month: the first row read goes to every month, the others to that month alone.
            Months result;
            Months sum = ListSum(d, ctx, year, first, last, budget, budgetType, whereConto, whereCdc, selContoVuoto, pick, amountIn);
            result[static_cast<size_t>(first - 1)] = sum[static_cast<size_t>(first - 1)];
            return result;
        }
        return ListSum(d, ctx, year, first, last, budget, budgetType, whereConto, whereCdc, selContoVuoto, pick, amountIn);
    }

    template <typename Pick, typename AmountIn>
    Months ListSum(const Row& d, const Context& ctx, int year, int first, int last, bool budget, int budgetType,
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
                    if (r.type == budgetType && r.month >= first && r.month <= last && r.kind == kind &&
                        (anyAccount || Key(r.account) == Key(account))) {
                        // A budget row's sign is its account's kind of ledger's, as a plan row's.
                        auto a = c_.accountByCode.find({r.year, Key(r.account)});
                        bool flip = whereCdc && selContoVuoto && a != c_.accountByCode.end() &&
                                    (a->second->tipoMastro == 0 || a->second->tipoMastro == 4);
                        *result[static_cast<size_t>(r.month - 1)] += (flip ? -sign : sign) * r.amount;
                    }
                }
                continue;
            }
            for (const PlanRow* p : PlanRows(year, centre)) {
                const PlanRow& r = *p;
                if (r.month < first || r.month > last || r.kind != kind || !(anyAccount || Key(r.account) == Key(account)) ||
                    !amountIn(r))
                    continue;
                auto v = pick(r.saldo, r.rateo, r.totale);
                if (!v) return Unknown();  // the previous row's value: the order of rows decides
                double value = *v;
                if (whereCdc && selContoVuoto && (r.tipoMastro == 0 || r.tipoMastro == 4)) value = -value;
                *result[static_cast<size_t>(r.month - 1)] += sign * value;
            }
        }
        return result;
    }

    // An extra-accounting-code symbol: the codes' month formulas, each in its own month.
    Months Extra(const Row& d, const Context& ctx) {
        if (ctx.mode == 1) return Unknown();
        int year = d.B(4) ? ctx.year : static_cast<int>(d.I(5));
        if (!d.B(7)) return Unknown();  // a fixed month: what it is to give is not settled
        if (d.E(11) == 1) return Unknown();
        std::string from = d.S(9), to = d.S(10);
        if (from.empty()) from = to;
        if (to.empty()) to = from;
        int slot = static_cast<int>(d.I(12));
        Months result = Constant(0);
        for (const auto& [y, code] : c_.extraCodes) {
            if (y != year || code < Key(from) || code > Key(to)) continue;
            for (int m = 1; m <= 12; ++m) {
                auto it = extra_.find({year, code, m});
                std::string text = it == extra_.end() ? "0" : slot >= 0 && slot <= 10 ? (*it->second)[static_cast<size_t>(slot)] : "";
                if (text.empty()) continue;
                Context nested{year, code, false, 0, ctx.mode};
                Months v = Formula(text, nested);
                auto& out = result[static_cast<size_t>(m - 1)];
                if (!v[static_cast<size_t>(m - 1)]) out.reset();
                else if (out) *out += *v[static_cast<size_t>(m - 1)];
            }
        }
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
            if (ctx.budget) return ctx.budgetType >= 0 && ctx.budgetType <= 2 ? r->budgetFormulas[static_cast<size_t>(ctx.budgetType)] : "0";
            return slot >= 0 && slot <= 10 ? r->formulas[static_cast<size_t>(slot)] : std::string();
        };
        std::vector<std::string> codes;
        if (Key(from) == Key(to)) codes.push_back(from);
        else
            for (const auto& [y, m, code] : c_.reclassCodes)
                if (y == year && m == Key(model) && code >= Key(from) && code <= Key(to)) codes.push_back(code);
        // A row the run does not compute from a formula (the cost drivers', other procedures')
        // gives the figures stored for it, a month without any 0.
        auto storedFigures = [&](const std::string& code) -> std::optional<Months> {
            const ModelRow* r = row(code);
            if (!r || r->kind < 6 || r->kind > 9) return std::nullopt;
            if (r->position < lowPos || r->position > highPos) return std::nullopt;
            if (!ctx.budget && (slot < 0 || slot > 10)) return std::nullopt;
            Months v = Constant(0);
            auto it = stored_.find({year, Key(model), Key(code), ctx.mode});
            if (it == stored_.end()) return v;
            for (const Result* res : it->second) {
                if (res->month < 1 || res->month > 12) continue;
                double figure = ctx.budget ? (ctx.budgetType >= 0 && ctx.budgetType <= 2 ? res->budget[static_cast<size_t>(ctx.budgetType)] : 0.0)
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
            Months v = figures ? *figures : Formula(t, Context{year, model, ctx.budget, ctx.budgetType, ctx.mode});
            for (size_t m = 0; m < 12; ++m) {
                if (!v[m]) result[m].reset();
                else if (result[m]) *result[m] += *v[m];
            }
        }
        if (average && count > 0 && Key(from) != Key(to))
            for (auto& v : result)
                if (v) v = Round2(*v / count);
        return result;
    }
};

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

bool Wanted(const std::vector<std::string>& models, const std::string& model) {
    if (models.empty()) return true;
    for (const std::string& m : models)
        if (Key(m) == Key(model)) return true;
    return false;
}

// Each stored figure of a row computed from its formulas equals the checker's evaluation of the
// formula; the run's progressive column is the sum of the main figure from the run's first month.
void ResultsFormula(const Company& c, const Options& options, Faults& faults) {
    const std::vector<std::string>& models = options.models;
    Evaluator evaluator(c);
    std::map<std::tuple<int, std::string, std::string>, const ModelRow*> rows;
    for (const ModelRow& r : c.modelRows) rows[{r.year, Key(r.model), Key(r.code)}] = &r;
    for (const Result& res : c.results) {
        if (!Wanted(models, res.model) || !c.models.count({res.year, Key(res.model)}) || !InRun(options, res.month)) continue;
        auto it = rows.find({res.year, Key(res.model), Key(res.code)});
        if (it == rows.end()) continue;
        const ModelRow& row = *it->second;
        // Rows the cost drivers or other procedures fill, and the jobs' shares, are not told here.
        if (row.kind >= 6 || row.split != 0) continue;
        size_t m = static_cast<size_t>(res.month - 1);
        if (res.month < 1 || res.month > 12) continue;
        auto compare = [&](const std::string& formula, bool budget, int type, double stored, const std::string& what) {
            Months v = evaluator.Formula(formula, Context{res.year, row.model, budget, type, res.dataKind});
            if (v[m] && !SameMoney(stored, *v[m]))
                faults.push_back({"results-formula", res.year, res.code, res.model, res.month, Money(stored), Money(*v[m]),
                                  fmt::format("stored {} against the evaluation of {}", what,
                                              formula.empty() ? std::string("an empty formula") : formula)});
        };
        compare(row.formulas[0], false, 0, res.value, "Valore");
        for (int b = 0; b < 3; ++b)
            compare(row.budgetFormulas[static_cast<size_t>(b)], true, b, res.budget[static_cast<size_t>(b)],
                    fmt::format("ValoreBudget{}", static_cast<char>('A' + b)));
        for (size_t f = 1; f <= 10; ++f)
            if (f != 9) compare(row.formulas[f], false, 0, res.further[f - 1], fmt::format("Valore{}", f));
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
        if (Wanted(models, r.model) && c.models.count({r.year, Key(r.model)}))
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
                if (r->kind >= 6) continue;  // rows the cost drivers or other procedures write carry no progressive
                if (!SameMoney(r->further[8], progressive))
                    faults.push_back({"results-one-run", key.year, r->code, r->model, month, Money(r->further[8]),
                                      Money(progressive), "progressive Valore9 against the sum of the Valore stored from January"});
            }
        }
    }
}

}  // namespace

bool WellFormed(const std::string& formula) {
    std::string text = formula;
    std::replace(text.begin(), text.end(), ',', '.');
    Parser parser{text, 0, nullptr, 0};
    return parser.Whole().has_value();
}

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

std::vector<Rule> ResultRules(const Options& options) {
    std::vector<Rule> rules = {{"results-one-run", [options](const Company& c, Faults& f) { ResultsOneRun(c, options, f); }},
                               {"results-formula", [options](const Company& c, Faults& f) { ResultsFormula(c, options, f); }}};
    if (options.months && !options.before.empty())
        rules.push_back({"results-months-kept", [options](const Company& c, Faults& f) { ResultsMonthsKept(c, options, f); }});
    return rules;
}

}  // namespace kvzcheck
