#pragma once
// Relations two paths through the module must keep, whatever the rules' reading: a model copied
// gives its source's figures when run; a driver under another code (another place in the drivers'
// order) gives the same figures.
#include "app/walk/Company.h"

#include <string>
#include <utility>
#include <vector>

namespace walk {

// What a model computes from, as a text (its header, rows, symbols and macros, its own code and
// descriptions left out); "" for a model whose figures may differ from a copy's for good reasons:
// one that reads another model's results (the run's order then decides what it reads), has rows
// the cost drivers or other procedures write, or is shared over jobs or centres.
std::string ModelFingerprint(const Company& company, int year, const std::string& model);

// The first figures of the run's months and data kind where the copy differs from its source
// ("" when none does), rows the run computes from formulas.
std::string CopyDiffers(const Company& company, int year, const std::string& source, const std::string& copy, int dataKind, int from,
                        int to);

// A driver of the year to give another code, and that code, which sorts after every driver's of
// the year (the first by code moves last); empty when the year has none the steps below can type
// again.
std::pair<std::string, std::string> DriverToRename(const Company& company, int year);

// kvz's arguments (after the global options) that give the driver its new code as a person would,
// the module having no rename: the driver deleted (its shares zeroed), then made again under the
// new code with its header, targets and cost lines. Empty when it holds what they cannot type:
// increments, standard costs, a target of another company.
std::vector<std::vector<std::string>> RenameDriverSteps(const Company& company, int year, const std::string& driver,
                                                        const std::string& newCode);

// The dump with every field that is exactly `from` read as `to`.
Dump CodeReplaced(const Dump& dump, const std::string& from, const std::string& to);

}  // namespace walk
