#pragma once
// Relations two paths through the module must keep, whatever the rules' reading: a model copied
// gives its source's figures when run.
#include "app/walk/Company.h"

#include <string>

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

}  // namespace walk
