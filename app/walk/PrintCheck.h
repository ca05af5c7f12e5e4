#pragma once
// What a print shows against what is stored, by the print's own rules: the statement, the
// side-by-side print by code, the comparison (its projections and differences too) and a row's
// explosion, from their CSV or XLSX files (in a spreadsheet, each number's format too).
#include "app/walk/Company.h"

#include <string>

namespace walk {

// What the print was asked for that its files do not say: the value column ("0" the main one,
// "1".."10", "A".."C" the budgets) and the kind of data (-1: the one the results hold; with
// several, figures are not compared).
struct PrintRequest {
    std::string column = "0";
    int dataKind = -1;
};

// kvzOutput: the print's output, whose "Report written:" lines name its files (CSV and XLSX); of
// a statement the one with every month of from..to is read (of a side-by-side print, a
// comparison or a row's explosion at month to, the one written). "" when every figure agrees,
// else what differs.
std::string CheckPrint(const Company& company, const std::string& kvzOutput, int year, const std::string& model, int from,
                       int to, const PrintRequest& request = {});

}  // namespace walk
