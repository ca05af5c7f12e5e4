#pragma once
// The company a walk works on: a copy of the finished demo company, an SQLite file or a database
// of a PostgreSQL server, read by the walker with the platform's own driver (its queries, and a
// logical dump of the module's tables) but written only by kvz, except for the host's ledger.
#include "platform/plvoledb/driver/Driver.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace walk {

using Row = std::vector<plv::db::Value>;

class Company {
public:
    // A fresh copy named NAME (letters, digits, '_') of the company TEMPLATE: a file is copied into
    // DIR (with its log, if it has one), a server database is made from it as from a template.
    static Company Copy(const std::string& templ, const std::string& dir, const std::string& name);
    // One that exists.
    static Company Existing(const std::string& target);
    Company() = default;

    const std::string& Target() const { return target_; }
    bool IsServer() const { return server_; }
    std::unique_ptr<plv::db::Connection> Open(bool write = false) const;
    std::vector<Row> Query(const std::string& sql, const std::vector<plv::db::Value>& params = {}) const;
    void Execute(const std::string& sql, const std::vector<plv::db::Value>& params = {}) const;
    // Removes the copy (the server's database; a file stays, for a person to look at).
    void Drop() const;

private:
    std::string target_;
    bool server_ = false;
};

// The template copied once for the walk, under NAME: a file with its write-ahead log folded in
// (each seed's copy is then one file copy), a server database that only the walk uses.
std::string PrepareTemplate(const std::string& templ, const std::string& dir, const std::string& name);

// Every table of the module and of the cost drivers (work tables aside), each row as one text,
// rows sorted (on a server, each table's count and digest of its rows): two dumps are equal when
// the company holds the same data.
using Dump = std::map<std::string, std::vector<std::string>>;
Dump DumpModule(const Company& company);
// The rows of the tables of DumpModule that have a month ("Mese"), but the results, whose month is
// outside from..to: what a run over those months must leave as it was (the results are the
// checker's, their running totals following the months run), the cost drivers' measures and
// percentages of those months among them.
Dump DumpOtherMonths(const Company& company, int from, int to);
// The module's tables row by row on either backend, numbers to the cent and the times of day a
// save stamps left out: two companies that hold the same data to the cent give the same dump.
// dataKind >= 0: of the tables by data kind ("TipoDatoPianoBase"), the rows of that kind alone.
Dump DumpComparable(const Company& company, int dataKind = -1);
// What differs between two dumps, at most maxLines lines ("" when equal).
std::string DumpDifference(const Dump& before, const Dump& after, size_t maxLines = 12);

std::string Text(const plv::db::Value& value);
double Number(const plv::db::Value& value);

}  // namespace walk
