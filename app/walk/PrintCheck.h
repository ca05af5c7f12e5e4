#pragma once
// What a print by code shows against what is stored, by the print's own rules.
#include "app/walk/Company.h"

#include <string>

namespace walk {

// kvzOutput: the print's output, whose "Report written:" lines name its CSV files; the one with
// every month of from..to is read (of a side-by-side print, a comparison or a row's explosion at
// month to, the one written). "" when every figure agrees, else what differs.
std::string CheckPrint(const Company& company, const std::string& kvzOutput, int year, const std::string& model, int from,
                       int to);

}  // namespace walk
