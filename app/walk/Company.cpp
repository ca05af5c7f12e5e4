#include "app/walk/Company.h"

#include "platform/plvoledb/driver/Postgres.h"
#include "platform/plvoledb/driver/Sqlite.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace walk {
namespace {

// "postgresql://user@host:port/name?options" as (everything before the name, the name, "?options").
struct ServerAddress {
    std::string server, name, options;
};

ServerAddress SplitAddress(const std::string& target)
{
    ServerAddress a;
    std::string base = target;
    if (auto q = base.find('?'); q != std::string::npos) {
        a.options = base.substr(q);
        base.resize(q);
    }
    auto slash = base.rfind('/');
    if (slash == std::string::npos || slash + 1 >= base.size() || base.find("://") + 2 >= slash)
        throw std::runtime_error("a server database is named by postgresql://HOST/NAME: " + target);
    a.server = base.substr(0, slash);
    a.name = base.substr(slash + 1);
    return a;
}

// A database name goes into CREATE DATABASE as a name (names cannot be bound): only plain ones,
// in small letters, as the server's names are read back (a --tag in capitals made databases the
// walk could not reach).
void CheckName(const std::string& name)
{
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) {
            return std::islower(c) || std::isdigit(c) || c == '_';
        }))
        throw std::runtime_error("not a plain database name (small letters, digits and _): " + name);
}

}  // namespace

std::string PrepareTemplate(const std::string& templ, const std::string& dir, const std::string& name)
{
    // The walk's own copy on a server too: the shared template is then read once, and a copy per
    // seed never waits for another test that copies it.
    if (plv::db::IsPostgresTarget(templ))
        return Company::Copy(templ, dir, name).Target();
    fs::create_directories(dir);
    std::string base = (fs::path(dir) / "template.db").string();
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(base + suffix);
    // A copy through SQLite itself: the template's log is folded in whatever its state.
    auto source = plv::db::OpenSqlite(templ, plv::db::OpenMode::ReadOnly);
    source->Execute("VACUUM INTO ?", {plv::db::Value(base)});
    return base;
}

Company Company::Copy(const std::string& templ, const std::string& dir, const std::string& name)
{
    Company c;
    if (plv::db::IsPostgresTarget(templ)) {
        ServerAddress a = SplitAddress(templ);
        CheckName(name);
        CheckName(a.name);
        c.server_ = true;
        c.target_ = a.server + "/" + name + a.options;
        auto admin = plv::db::OpenPostgres(a.server + "/postgres" + a.options);
        admin->Execute("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
        // The template may be in use for a moment by another copy being made: try again.
        for (int attempt = 0;; ++attempt) {
            try {
                admin->Execute("CREATE DATABASE \"" + name + "\" TEMPLATE \"" + a.name + "\"");
                break;
            } catch (const plv::db::DbError&) {
                if (attempt >= 240)
                    throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        }
        return c;
    }
    fs::create_directories(dir);
    c.target_ = (fs::path(dir) / (name + ".db")).string();
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(c.target_ + suffix);
    fs::copy_file(templ, c.target_);
    // A company copied as it stands (between two steps) may hold its last writes in its log.
    if (fs::exists(templ + "-wal"))
        fs::copy_file(templ + "-wal", c.target_ + "-wal");
    return c;
}

Company Company::Existing(const std::string& target)
{
    Company c;
    c.target_ = target;
    c.server_ = plv::db::IsPostgresTarget(target);
    return c;
}

std::unique_ptr<plv::db::Connection> Company::Open(bool write) const
{
    if (server_)
        return plv::db::OpenPostgres(target_);
    return plv::db::OpenSqlite(target_, write ? plv::db::OpenMode::OpenExisting : plv::db::OpenMode::ReadOnly);
}

std::vector<Row> Company::Query(const std::string& sql, const std::vector<plv::db::Value>& params) const
{
    auto db = Open();
    auto st = db->Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i)
        st->Bind(static_cast<int>(i) + 1, params[i]);
    std::vector<Row> rows;
    while (st->Step()) {
        Row r;
        for (int i = 0; i < st->ColumnCount(); ++i)
            r.push_back(st->Column(i));
        rows.push_back(std::move(r));
    }
    return rows;
}

void Company::Execute(const std::string& sql, const std::vector<plv::db::Value>& params) const
{
    auto db = Open(true);
    db->Execute(sql, params);
}

void Company::Drop() const
{
    if (!server_)
        return;
    ServerAddress a = SplitAddress(target_);
    CheckName(a.name);
    auto admin = plv::db::OpenPostgres(a.server + "/postgres" + a.options);
    admin->Execute("DROP DATABASE IF EXISTS \"" + a.name + "\" WITH (FORCE)");
}

std::string Text(const plv::db::Value& value)
{
    if (auto* s = std::get_if<std::string>(&value))
        return *s;
    if (auto* i = std::get_if<int64_t>(&value))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&value))
        return fmt::format("{}", *d);
    return "";
}

double Number(const plv::db::Value& value)
{
    if (auto* i = std::get_if<int64_t>(&value))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&value))
        return *d;
    if (auto* s = std::get_if<std::string>(&value)) {
        try {
            return std::stod(*s);
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

namespace {

// The module's and the drivers' tables; the prints' and the run's work copies are scratch, rebuilt
// by whoever uses them, and views repeat what tables hold. The identifiers' counters are taken at
// once, outside the document's transaction, when a new record is begun (a base plan, a budget): a
// gap in the numbers is no change of data.
bool ModuleTable(const std::string& table, const plv::db::TableSchema& schema)
{
    bool module = table.rfind("kvz", 0) == 0;
    bool scratch = table.rfind("kvz_tmp", 0) == 0 || table.rfind("kvzdriverstemp", 0) == 0 || table.rfind("kvz_vw", 0) == 0 ||
                   table == "kvz_operatoristampe" || table == "kvz_iddocumenti" || table == "kvz_numdocumenti";
    return module && !scratch && !schema.columns.empty();
}

std::string Lower(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// Each row of a query as one text, sorted; value: how a column's value is written (nullopt: left out).
template <class Value>
std::vector<std::string> Rows(plv::db::Connection& db, const std::string& sql, const std::vector<plv::db::Value>& params, Value value)
{
    auto st = db.Prepare(sql);
    for (size_t i = 0; i < params.size(); ++i)
        st->Bind(static_cast<int>(i) + 1, params[i]);
    std::vector<std::string> rows;
    while (st->Step()) {
        std::string line;
        for (int i = 0; i < st->ColumnCount(); ++i)
            if (auto text = value(i, st->Column(i))) {
                if (!line.empty())
                    line += " | ";
                line += *text;
            }
        rows.push_back(std::move(line));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace

Dump DumpOtherMonths(const Company& company, int from, int to)
{
    auto db = company.Open();
    Dump dump;
    for (const auto& [table, schema] : db->ReadSchema()) {
        if (!ModuleTable(table, schema) || table == "kvz_riclassificato")
            continue;
        // The drivers' measures and percentages, a column a month.
        if (table == "kvzdriversmodelli") {
            static const char* const kMonths[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                                  "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
            std::string columns = "Esercizio, ModelloDrivers, Ditta, EsercizioRiclassific, ModelloRiclassific";
            for (int m = 1; m <= 12; ++m)
                if (m < from || m > to)
                    for (const char* what : {"ValOrig", "Val", "Perc"})
                        columns += fmt::format(", {}{}", what, kMonths[m - 1]);
            dump[table] = Rows(*db, "SELECT " + columns + " FROM KvzDriversModelli", {},
                               [](int, const plv::db::Value& v) -> std::optional<std::string> { return plv::db::IsNull(v) ? "NULL" : Text(v); });
            continue;
        }
        std::string month;
        for (const auto& c : schema.columns)
            if (Lower(c) == "mese")
                month = c;
        if (month.empty())
            continue;
        dump[table] = Rows(*db, fmt::format("SELECT * FROM \"{}\" WHERE {} < ? OR {} > ?", table, month, month),
                           {int64_t{from}, int64_t{to}}, [](int, const plv::db::Value& v) -> std::optional<std::string> {
                               return plv::db::IsNull(v) ? "NULL" : Text(v);
                           });
    }
    return dump;
}

Dump DumpComparable(const Company& company, int dataKind)
{
    auto db = company.Open();
    Dump dump;
    for (const auto& [table, schema] : db->ReadSchema()) {
        if (!ModuleTable(table, schema))
            continue;
        // The time of day a run or a save stamps differs from one walk to the next.
        std::vector<bool> stamped;
        std::string where;
        for (const auto& c : schema.columns) {
            const std::string name = Lower(c);
            stamped.push_back(name.rfind("data", 0) == 0 && (name.find("ult") != std::string::npos || name.find("elab") != std::string::npos));
            if (dataKind >= 0 && name == "tipodatopianobase")
                where = fmt::format(" WHERE {} % 65536 = {}", c, dataKind);
        }
        dump[table] = Rows(*db, "SELECT * FROM \"" + table + "\"" + where, {}, [&](int i, const plv::db::Value& v) -> std::optional<std::string> {
            if (static_cast<size_t>(i) < stamped.size() && stamped[static_cast<size_t>(i)])
                return std::nullopt;
            if (plv::db::IsNull(v))
                return "NULL";
            if (auto* d = std::get_if<double>(&v))
                return fmt::format("{:.2f}", std::round(*d * 100) / 100 + 0.0);
            std::string text = Text(v);
            // A fixed-width text comes back padded from one backend and not the other.
            text.erase(text.find_last_not_of(' ') + 1);
            return text;
        });
    }
    return dump;
}

Dump DumpModule(const Company& company)
{
    auto db = company.Open();
    Dump dump;
    for (const auto& [table, schema] : db->ReadSchema()) {
        if (!ModuleTable(table, schema))
            continue;
        std::vector<std::string>& rows = dump[table];
        if (company.IsServer()) {
            // The server digests its own rows: one line a table, its count and a hash of its rows
            // in order (what differs is then named by table, the rows by a run on a file).
            auto digest = db->Prepare("SELECT COUNT(*), md5(COALESCE(string_agg(t::text, '|' ORDER BY t::text), '')) FROM \"" +
                                      table + "\" AS t");
            while (digest->Step())
                rows.push_back(fmt::format("{} rows, digest {}", Text(digest->Column(0)), Text(digest->Column(1))));
            continue;
        }
        auto st = db->Prepare("SELECT * FROM \"" + table + "\"");
        while (st->Step()) {
            std::string line;
            for (int i = 0; i < st->ColumnCount(); ++i) {
                if (i)
                    line += " | ";
                plv::db::Value v = st->Column(i);
                line += plv::db::IsNull(v) ? "NULL" : Text(v);
            }
            rows.push_back(std::move(line));
        }
        std::sort(rows.begin(), rows.end());
    }
    return dump;
}

std::string DumpDifference(const Dump& before, const Dump& after, size_t maxLines)
{
    std::vector<std::string> lines;
    auto add = [&](std::string s) {
        if (lines.size() < maxLines)
            lines.push_back(std::move(s));
        else if (lines.size() == maxLines)
            lines.push_back("...");
    };
    std::vector<std::string> tables;
    for (const auto& [t, rows] : before)
        tables.push_back(t);
    for (const auto& [t, rows] : after)
        if (!before.count(t))
            tables.push_back(t);
    for (const auto& t : tables) {
        static const std::vector<std::string> none;
        auto b = before.find(t), a = after.find(t);
        const auto& rb = b == before.end() ? none : b->second;
        const auto& ra = a == after.end() ? none : a->second;
        if (rb == ra)
            continue;
        std::vector<std::string> gone, added;
        std::set_difference(rb.begin(), rb.end(), ra.begin(), ra.end(), std::back_inserter(gone));
        std::set_difference(ra.begin(), ra.end(), rb.begin(), rb.end(), std::back_inserter(added));
        add(fmt::format("{}: {} rows before, {} after", t, rb.size(), ra.size()));
        for (size_t i = 0; i < gone.size() && i < 3; ++i)
            add("  - " + gone[i]);
        for (size_t i = 0; i < added.size() && i < 3; ++i)
            add("  + " + added[i]);
    }
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

}  // namespace walk
