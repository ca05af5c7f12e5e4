#pragma once

// The checker's own evaluation of a formula, month by month, as the run gives it: the four
// operators, brackets and "_NAME" symbols, over values the checker reads from the base plan, the
// budgets, the extra-accounting codes and the stored results. A month it cannot tell is empty,
// with the reason.

#include "app/check/Data.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kvzcheck {

// A formula's value in each month; an empty month is one the checker cannot tell, `why` says why.
struct Months : std::array<std::optional<double>, 12> {
    std::string why;
    bool fails = false;  // the run cannot evaluate it: the formula that reads it fails, its row keeps 0
};

Months Constant(double value);
Months Unknown(const std::string& why);
// What a read the run fails gives: the formula that makes it fails too, and its row keeps 0.
Months Fails();
double Round2(double value);

// The engine's context of one evaluation.
struct Context {
    int year = 0;
    std::string model;
    bool budget = false;
    int budgetType = 0;  // 0..2: the budget column A, B, C
    int mode = 0;        // the results' data kind: 0 as each symbol says, 1 balance, 2 adjustment, 3 adjusted
    // The row the run computes, in a model whose shared rows the later rows read as stored
    // (KEY of the model; empty otherwise).
    std::string runModel;
    int runPosition = 0;
    std::string runCode;  // KEY
};

// The operands of a comparison item (tags of operators of amounts and of accounts alike).
template <typename T>
inline bool Compare(int op, const T& value, const T& from, const T& to) {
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

// What a result symbol reads: the year, the months (a fixed one or the evaluation's), the model
// and its codes (an empty end takes the other's).
struct ResultsRead {
    int year, first, last;
    std::string model, from, to;
};
ResultsRead ResultsReadBy(const Row& definition, const Context& ctx);

// Which of a model's results (those `read` takes) a range of codes picks in each month: the codes
// between its two ends by their positions in that month (a row removed moves the rows after it
// only in the months and data kinds run since), or by their codes where the first has none there.
using ResultPick = std::function<bool(const Result&)>;
ResultPick CodesBetween(const std::vector<Result>& results, const ResultPick& read, const std::string& from,
                        const std::string& to);

// Another company (Others.cpp): read whole from its database, found through this company's
// register of companies; null, with the reason, when it cannot be read.
std::unique_ptr<Company> ReadOtherCompany(const Company& company, const std::string& code, std::string& why);
// Its results of a result symbol, its stored figures of a code symbol (under the evaluation's
// data kind), its base plan or budgets under this company's definition of a base-plan symbol.
Months OtherResults(const Row& definition, const Company& other, const Context& ctx);
Months OtherCodes(const Row& definition, const Company& other, const Context& ctx);
// Its base plan reads the months `months` names for each month of the calculation.
Months OtherPlan(const Row& definition, const Company& company, const Company& other, const Context& ctx,
                 const SymbolMonths& months);

// The data kind without extra-accounting amounts: each extra-accounting operand (a "_NAME" that
// `extra` tells) becomes the neutral element of the operator before it, 1 after "*" or "/", 0
// after "+" or "-", so that a term multiplied by a code left out is left out; a bracket does not
// change that operator. A leading operand takes the next operator's, and before a division
// becomes a factor (1 / B would invert B: 1 * B). A text of nothing left is "0".
std::string NeutralOperands(const std::string& text, const std::function<bool(const std::string&)>& extra);

class Evaluator {
public:
    explicit Evaluator(const Company& company);
    ~Evaluator();
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    // The formula's value in each month, as the engine gives it in this context.
    Months Formula(const std::string& text, const Context& ctx);
    // The months of the run (the year unless said), where a symbol's months over the calculation's
    // month end.
    void RunMonths(int first, int last);

    // Which rows of the run's model hold their shares (year, KEY model, KEY code): read as stored
    // by the rows after them.
    void SharedRows(std::function<bool(int, const std::string&, const std::string&)> shared);
    // The models of the run (year, KEY model) and their priorities: a model the run computes after
    // the one being checked gave it what it held before the run, which the checker cannot tell.
    void RunOrder(std::map<std::pair<int, std::string>, int64_t> order);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvzcheck
