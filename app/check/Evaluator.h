#pragma once

// The checker's own evaluation of a formula, month by month, as the run gives it: the four
// operators, brackets and "_NAME" symbols, over values the checker reads from the base plan, the
// budgets, the extra-accounting codes and the stored results. A month it cannot tell is empty,
// with the reason.

#include "app/check/Data.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kvzcheck {

// A formula's value in each month; an empty month is one the checker cannot tell, `why` says why.
struct Months : std::array<std::optional<double>, 12> {
    std::string why;
};

Months Constant(double value);
Months Unknown(const std::string& why);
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

class Evaluator {
public:
    explicit Evaluator(const Company& company);
    ~Evaluator();
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    // The formula's value in each month, as the engine gives it in this context.
    Months Formula(const std::string& text, const Context& ctx);

    // Which rows of the run's model hold their shares (year, KEY model, KEY code): read as stored
    // by the rows after them.
    void SharedRows(std::function<bool(int, const std::string&, const std::string&)> shared);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvzcheck
