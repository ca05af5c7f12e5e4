// kvz_printcheck: a print's files against the company it was printed from, by the print's own
// rules (PrintCheck.h). Reads the output kvz gave for the print (its "Report written:" lines);
// prints what differs and exits 1, or exits 0 when every figure agrees.
//   kvz_printcheck --db FILE|URI --output KVZ_OUTPUT --year Y --model M --from A --to B
//                  [--column 0|1..10|A..C] [--kind N]
#include "app/walk/PrintCheck.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

int Integer(const std::string& option, const std::string& text, int low, int high)
{
    size_t used = 0;
    int n = 0;
    try {
        n = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty() || n < low || n > high)
        throw std::runtime_error(option + ": " + text + " is no number from " + std::to_string(low) + " to " + std::to_string(high));
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string db, output, model;
    int year = 0, from = 1, to = 12;
    walk::PrintRequest request;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            if (i + 1 >= argc)
                throw std::runtime_error(a + " needs a value");
            const std::string v = argv[++i];
            if (a == "--db")
                db = v;
            else if (a == "--output")
                output = v;
            else if (a == "--model")
                model = v;
            else if (a == "--year")
                year = Integer(a, v, 1900, 9999);
            else if (a == "--from")
                from = Integer(a, v, 1, 12);
            else if (a == "--to")
                to = Integer(a, v, 1, 12);
            else if (a == "--kind")
                request.dataKind = Integer(a, v, 0, 3);
            else if (a == "--column") {
                const bool budget = v == "A" || v == "B" || v == "C";
                if (!budget)
                    Integer(a, v, 0, 10);
                request.column = v;
            } else
                throw std::runtime_error("unknown option " + a);
        }
        if (db.empty() || output.empty() || !year)
            throw std::runtime_error("--db, --output and --year are needed");
        std::ifstream in(output);
        if (!in)
            throw std::runtime_error("cannot read " + output);
        std::stringstream text;
        text << in.rdbuf();
        const std::string faults =
            walk::CheckPrint(walk::Company::Existing(db), text.str(), year, model, from, to, request);
        if (!faults.empty()) {
            std::cout << faults;
            return 1;
        }
        std::cout << "every printed figure agrees with the company\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "kvz_printcheck: " << e.what() << "\n";
        return 2;
    }
}
