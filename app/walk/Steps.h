#pragma once
// The steps of a walk: what a person does to the company through kvz's documents, one command
// at a time, drawn by a seeded generator from what the company holds at that moment.
#include "app/walk/Company.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace walk {

struct Step {
    std::string kind;
    // kvz's arguments after --db, --date, --report-dir and --report-format (global options first).
    std::vector<std::string> args;
    // A posting in the host's ledger instead: the amount added to the debit of an account's
    // month of the year's actual balances.
    bool ledger = false;
    std::string account;
    int month = 0;
    double amount = 0;
    // A run: the models whose stored results the checker then evaluates ("*" all the run computes,
    // else a range "FROM..TO" or a grouping "@CODE").
    std::string results;
    // Its months, first and last: the checker reads those of the models it computed, and the
    // other months of every model must be as they were before the run.
    int runFrom = 1, runTo = 12;
    // It computed the cost drivers too: the checker then holds their figures to it.
    bool drivers = false;
    // A print of a model by code over months printFrom..printTo, its CSV compared with the results.
    std::string printModel;
    int printFrom = 0, printTo = 0;
};

// A kind of step; one that meets a known fault of the module is drawn only when every kind is
// asked for, and says which fault.
struct StepKind {
    const char* name;
    int weight;
    const char* knownFault;  // null: drawn by default
};
const std::vector<StepKind>& StepKinds();

class Generator {
public:
    Generator(uint64_t seed, int year, bool everyKind);
    Step Next(const Company& company);

private:
    int Pick(int from, int to);  // inclusive
    bool Chance(int percent) { return Pick(1, 100) <= percent; }
    template <class T>
    const T& OneOf(const std::vector<T>& v) { return v[static_cast<size_t>(Pick(0, static_cast<int>(v.size()) - 1))]; }
    std::string Amount(bool mistyped);
    std::string NewCode(const char* prefix, size_t letters);
    // before: the position of the row the formula is for (only rows above it are read).
    std::string Formula(const Company& company, const std::string& model, bool mistyped, int before);
    bool Build(const std::string& kind, const Company& company, Step& step);
    // The registers, the base plan, the symbols, the monthly entries and the chart's batches
    // (StepsDocuments.cpp); the cost drivers (StepsDrivers.cpp).
    bool BuildDocument(const std::string& kind, const Company& company, Step& step);
    bool BuildDrivers(const std::string& kind, const Company& company, Step& step);

    std::mt19937_64 rng_;
    int year_;
    std::vector<const StepKind*> kinds_;
    int total_ = 0;
};

}  // namespace walk
