#include "platform/plvoledb/driver/Postgres.h"

#include <fmt/core.h>
#include <poll.h>
#include <libpq-fe.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/plvoledb/driver/UserReasons.h"

namespace plv::db {
namespace {

// Type oids fixed by PostgreSQL itself.
constexpr Oid kBoolOid = 16, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kOidOid = 26, kFloat4Oid = 700,
              kFloat8Oid = 701, kNumericOid = 1700;

// The savepoint each statement of a transaction runs under.
constexpr const char* kStatementSavepoint = "plv_stmt";

// Serialises the creation of citext and LEN between sessions that find them missing together.
constexpr int64_t kSupportLockKey = 0x6b767a5f73757070;  // "kvz_supp"

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '$'; }

std::string Trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && IsBlank(s.back())) s.pop_back();
    return s;
}

// The SQLSTATE packed six bits a character, as PostgreSQL packs it internally.
int PackSqlState(const std::string& state) {
    if (state.size() != 5) return 0;
    int code = 0;
    for (int i = 0; i < 5; ++i) code |= ((state[static_cast<size_t>(i)] - '0') & 0x3F) << (6 * i);
    return code;
}

DbErrorKind KindOfState(const std::string& state) {
    if (state == "55P03" || state == "40001" || state == "40P01") return DbErrorKind::Busy;  // lock, serialisation, deadlock
    if (state == "3D000") return DbErrorKind::NotFound;
    return DbErrorKind::Other;
}

DbError ResultError(const PGresult* result, PGconn* conn, std::string_view context) {
    std::string state, message;
    if (result) {
        if (const char* s = PQresultErrorField(result, PG_DIAG_SQLSTATE)) state = s;
        if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) {
            message = primary;
            if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
                message += std::string(" (") + detail + ")";
        }
        // The lock timeout, told from a NOWAIT refusal of the same state by where it was raised.
        const char* function = PQresultErrorField(result, PG_DIAG_SOURCE_FUNCTION);
        if (state == "55P03" && function && std::strcmp(function, "ProcessInterrupts") == 0) message = kLockWaitOver;
    }
    if (message.empty()) message = Trimmed(PQerrorMessage(conn));
    if (message.empty()) message = "PostgreSQL error";
    return DbError(message, PackSqlState(state), KindOfState(state), context, state);
}

// Whether waiting awake for an answer pays: only while the machine has a processor free for the
// server to answer on (the load average under the processors), looked at again every second.
// On a busy machine the waiting thread would take the processor the answer needs.
bool AwakeWaitPays() {
    using Clock = std::chrono::steady_clock;
    static std::atomic<Clock::rep> lookedAt{0};
    static std::atomic<bool> pays{true};
    const Clock::rep now = Clock::now().time_since_epoch().count();
    const Clock::rep second = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)).count();
    Clock::rep last = lookedAt.load(std::memory_order_relaxed);
    if ((last == 0 || now - last >= second) &&
        lookedAt.compare_exchange_strong(last, now, std::memory_order_relaxed)) {
        double load = 0;
        const unsigned processors = std::thread::hardware_concurrency();
        if (getloadavg(&load, 1) == 1 && processors > 0)
            pays.store(load < static_cast<double>(processors), std::memory_order_relaxed);
    }
    return pays.load(std::memory_order_relaxed);
}

// The next result of the connection, as PQgetResult gives it. An answer that is on its way is
// waited for awake a little while first: the server answers most statements within a fraction of
// a millisecond, and a thread that sleeps until then is woken later than the answer came (on a
// virtual machine, often twice as late). Yielding lets a server on the same processor answer.
PGresult* NextResult(PGconn* conn) {
    constexpr auto kAwake = std::chrono::microseconds(250);
    if (PQflush(conn) == 0 && PQisBusy(conn) && PQconsumeInput(conn) && AwakeWaitPays()) {
        const auto until = std::chrono::steady_clock::now() + kAwake;
        while (PQisBusy(conn) && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
            if (!PQconsumeInput(conn)) break;
        }
    }
    return PQgetResult(conn);
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

bool Succeeded(const PGresult* r) {
    ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY;
}

// The last result of what was sent, each read in turn: the first failure among them raised.
Result LastResult(PGconn* conn, std::string_view context) {
    Result last;
    std::optional<DbError> error;
    while (PGresult* raw = NextResult(conn)) {
        Result r(raw);
        if (!Succeeded(r.get()) && !error) error = ResultError(r.get(), conn, context);
        last = std::move(r);
    }
    if (error) throw *error;
    if (!last) throw ResultError(nullptr, conn, context);
    return last;
}

// Rows inserted, updated or deleted by a command; other commands and queries change none.
int64_t ChangesOf(const PGresult* r) {
    const char* tag = PQcmdStatus(const_cast<PGresult*>(r));
    if (!tag) return 0;
    for (const char* dml : {"INSERT ", "UPDATE ", "DELETE ", "MERGE "})
        if (std::strncmp(tag, dml, std::strlen(dml)) == 0) return std::atoll(PQcmdTuples(const_cast<PGresult*>(r)));
    return 0;
}

// Names are folded as the translation folds quoted ones.
std::string QuoteIdentifier(const std::string& name) {
    if (name.empty()) throw DbError("empty savepoint name");
    std::string quoted = "\"";
    for (char c : name) {
        quoted += AsciiLower(c);
        if (c == '"') quoted += c;
    }
    return quoted + '"';
}

// A value as the text the server parses; nullopt is NULL.
std::optional<std::string> ParamText(const Value& value) {
    return std::visit(
        [](const auto& v) -> std::optional<std::string> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return std::nullopt;
            else if constexpr (std::is_same_v<T, int64_t>)
                return std::to_string(v);
            else if constexpr (std::is_same_v<T, double>) {
                if (std::isnan(v)) return std::string("NaN");
                if (std::isinf(v)) return std::string(v > 0 ? "Infinity" : "-Infinity");
                return fmt::format("{:.17g}", v);
            } else {
                if (v.find('\0') != std::string::npos)
                    throw DbError("text holding a NUL character cannot be sent to PostgreSQL");
                return v;
            }
        },
        value);
}

// A row as COPY's text format reads it: tab between values, \N for NULL, backslash escapes.
void AppendCopyRow(std::string& out, const std::vector<Value>& row) {
    for (size_t i = 0; i < row.size(); ++i) {
        if (i) out += '\t';
        std::optional<std::string> text = ParamText(row[i]);
        if (!text) {
            out += "\\N";
            continue;
        }
        for (char c : *text) switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
            }
    }
    out += '\n';
}

enum class ColumnKind { Integer, Boolean, Real, Numeric, Text };

ColumnKind KindOfType(Oid type) {
    switch (type) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
    case kOidOid: return ColumnKind::Integer;
    case kBoolOid: return ColumnKind::Boolean;
    case kFloat4Oid:
    case kFloat8Oid: return ColumnKind::Real;
    case kNumericOid: return ColumnKind::Numeric;
    default: return ColumnKind::Text;
    }
}

Value ConvertColumn(const PGresult* r, int row, int col, ColumnKind kind) {
    if (PQgetisnull(r, row, col)) return std::monostate{};
    const char* text = PQgetvalue(r, row, col);
    switch (kind) {
    case ColumnKind::Integer: return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
    case ColumnKind::Boolean: return int64_t{text[0] == 't' ? 1 : 0};
    case ColumnKind::Real: return std::strtod(text, nullptr);
    case ColumnKind::Numeric: {
        // SUM over bigint is numeric: whole values stay integers, as they would on SQLite.
        if (std::strpbrk(text, ".eEN") == nullptr) {
            errno = 0;
            char* end = nullptr;
            long long v = std::strtoll(text, &end, 10);
            if (errno == 0 && end && *end == '\0') return static_cast<int64_t>(v);
        }
        return std::strtod(text, nullptr);
    }
    case ColumnKind::Text: break;
    }
    return std::string(text, static_cast<size_t>(PQgetlength(r, row, col)));
}

void IgnoreNotice(void*, const PGresult*) {}

class PgConnection;

// Where a statement or a bulk writer finds its connection: emptied as the connection closes.
// A cursor may keep them past that (a document closed after its company): they may then be
// destroyed, but not used.
using ConnectionCell = std::shared_ptr<PgConnection*>;

PgConnection& Connected(const ConnectionCell& cell, std::string_view sql) {
    if (!*cell) throw DbError("the connection of the statement is closed", 0, DbErrorKind::Other, sql);
    return **cell;
}

// The rows of one COPY waiting in their connection.
struct PendingCopy {
    std::string table;  // as the caller names it
    std::string sql;  // as the caller would write it, for errors
    std::string copy;  // as sent
    size_t columns = 0;
    std::string data;
};

class PgBulkInsert final : public BulkInsert {
public:
    PgBulkInsert(ConnectionCell conn, PendingCopy& copy) : conn_(std::move(conn)), copy_(copy) {}
    void Add(const std::vector<Value>& row) override;

private:
    ConnectionCell conn_;
    PendingCopy& copy_;  // the connection's: alive while it is
};

// Whether the server holds a statement compiled. A compilation queued in a pipeline is shared
// with the queue, which reads its outcome, maybe after the statement has gone.
enum class Compilation { No, Queued, Yes };

class PgStatement final : public Statement {
public:
    PgStatement(ConnectionCell conn, std::string name, std::string sql, std::string translated, int params)
        : conn_(std::move(conn)), name_(std::move(name)), sql_(std::make_shared<const std::string>(std::move(sql))),
          translated_(std::move(translated)), values_(static_cast<size_t>(params)) {}
    ~PgStatement() override;

    void Bind(int index1, const Value& value) override {
        if (index1 < 1 || index1 > static_cast<int>(values_.size()))
            throw DbError(fmt::format("parameter index {} out of range", index1), 0, DbErrorKind::Other, *sql_);
        RestartIfStepped();
        values_[static_cast<size_t>(index1 - 1)] = ParamText(value);
    }

    void ClearBindings() override {
        RestartIfStepped();
        for (auto& v : values_) v.reset();
    }

    bool Step() override;

    int ColumnCount() const override { return PQnfields(Described()); }

    Value Column(int index0) const override {
        CheckColumn(index0);
        if (state_ != State::Row) throw DbError("no current row", 0, DbErrorKind::Other, *sql_);
        return ConvertColumn(result_.get(), row_, index0, kinds_[static_cast<size_t>(index0)]);
    }

    std::string ColumnName(int index0) const override {
        CheckColumn(index0);
        return PQfname(Described(), index0);
    }

    void Reset() override {
        result_.reset();
        state_ = State::Idle;
    }

    int64_t Changes() const override { return changes_; }
    const std::string& Sql() const override { return *sql_; }
    void Send() override;

    // The parameters as libpq takes them.
    std::vector<const char*> ParamPointers() const {
        std::vector<const char*> p;
        p.reserve(values_.size());
        for (const auto& v : values_) p.push_back(v ? v->c_str() : nullptr);
        return p;
    }
    const std::string& Name() const { return name_; }
    const std::shared_ptr<const std::string>& SharedSql() const { return sql_; }
    // The text as the server takes it, and whether the server holds it compiled under Name()
    // (or will have, its compilation being queued ahead of whatever is sent next).
    const std::string& Translated() const { return translated_; }
    int ParamCount() const { return static_cast<int>(values_.size()); }
    bool IsPrepared() const { return *compiled_ != Compilation::No; }
    void SetPrepared() { *compiled_ = Compilation::Yes; }
    const std::shared_ptr<Compilation>& SharedCompilation() const { return compiled_; }
    bool IsIdle() const { return state_ == State::Idle; }
    // Null once its connection has closed.
    const PgConnection* Connection() const { return *conn_; }
    // The result of a run made with others: Step() walks it.
    void SetRun(Result result) {
        result_ = std::move(result);
        changes_ = ChangesOf(result_.get());
        int n = PQnfields(result_.get());
        kinds_.resize(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) kinds_[static_cast<size_t>(c)] = KindOfType(PQftype(result_.get(), c));
        row_ = -1;
        state_ = State::Row;
    }

private:
    enum class State { Idle, Row, Done };

    void RestartIfStepped() {
        if (state_ != State::Idle) Reset();
    }
    void CheckColumn(int index0) const {
        if (index0 < 0 || index0 >= ColumnCount())
            throw DbError(fmt::format("column index {} out of range", index0), 0, DbErrorKind::Other, *sql_);
    }
    // The result of the current run, or the statement's description before the first.
    const PGresult* Described() const;

    ConnectionCell conn_;
    std::string name_;
    std::shared_ptr<const std::string> sql_;
    std::string translated_;
    std::shared_ptr<Compilation> compiled_ = std::make_shared<Compilation>(Compilation::No);
    std::vector<std::optional<std::string>> values_;
    Result result_;
    mutable Result description_;
    std::vector<ColumnKind> kinds_;
    State state_ = State::Idle;
    int row_ = -1;
    int64_t changes_ = 0;
};

class PgConnection final : public Connection {
public:
    PgConnection(PGconn* conn, std::string identity, const PostgresOptions& options)
        : conn_(conn), identity_(std::move(identity)), options_(options) {}
    ~PgConnection() override {
        ForgetReusable();
        *self_ = nullptr;  // statements still held elsewhere are closed with the session
        PQfinish(conn_);
    }  // the server rolls back what is still open

    // Compiled on the server with its first run, in the same round trip.
    std::unique_ptr<Statement> PrepareForRun(std::string_view sql) override {
        int params = 0;
        bool several = false;
        std::string translated = TranslateSql(sql, &params, &several);
        if (several) throw DbError("more than one statement in SQL text", 0, DbErrorKind::Other, sql);
        if (IsOnlyBlanks(translated)) throw DbError("no statement in SQL text", 0, DbErrorKind::Other, sql);
        std::string name = fmt::format("plv_{}", ++statements_);
        return std::make_unique<PgStatement>(self_, std::move(name), std::string(sql), std::move(translated), params);
    }

    std::unique_ptr<Statement> Prepare(std::string_view sql) override {
        auto st = PrepareForRun(sql);
        EnsurePrepared(static_cast<PgStatement&>(*st));
        return st;
    }

    // A text the server refuses fails inside a transaction too, without ending it.
    void EnsurePrepared(PgStatement& st) {
        if (st.IsPrepared()) return;
        Exchange([&] { return SendPrepare(st); }, st.Sql());
        st.SetPrepared();
    }

    int64_t Execute(std::string_view sql, const std::vector<Value>& params = {}) override {
        int count = 0;
        bool several = false;
        std::string translated = TranslateSql(sql, &count, &several);
        if (params.empty()) SchemaMayChange(sql);
        if (!params.empty() || !several) {
            BeforeStatement(sql);
            if (several) throw DbError("more than one statement in SQL text", 0, DbErrorKind::Other, sql);
            std::vector<std::optional<std::string>> texts;
            for (const auto& p : params) texts.push_back(ParamText(p));
            std::vector<const char*> pointers;
            for (const auto& t : texts) pointers.push_back(t ? t->c_str() : nullptr);
            Result r = Exchange(
                [&] {
                    return PQsendQueryParams(conn_, translated.c_str(), static_cast<int>(pointers.size()), nullptr,
                                             pointers.data(), nullptr, nullptr, 0);
                },
                sql);
            return ChangesOf(r.get());
        }
        // A script: inside a transaction under a savepoint of its own (three round trips: scripts
        // are rare), so that its failure undoes the whole script and nothing else.
        Sync();
        BeginNow();
        const bool guarded = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        if (guarded) Run("SAVEPOINT " + std::string(kStatementSavepoint));
        try {
            int64_t changes = RunScript(translated, sql);
            if (guarded) Run("RELEASE SAVEPOINT " + std::string(kStatementSavepoint));
            return changes;
        } catch (const DbError&) {
            if (guarded) UndoStatement();
            throw;
        }
    }

    // The savepoint, the statement and its undoing in one round trip: a synchronisation after
    // the statement lets the undoing run whether it failed or not.
    void Probe(std::string_view sql, const std::vector<Value>& params) override {
        Sync();
        BeginNow();
        if (PQtransactionStatus(conn_) != PQTRANS_INTRANS || lockWaitOver_) {
            Execute(sql, params);
            return;
        }
        int count = 0;
        bool several = false;
        std::string translated = TranslateSql(sql, &count, &several);
        if (several) throw DbError("more than one statement in SQL text", 0, DbErrorKind::Other, sql);
        BeforeStatement(sql);
        std::vector<std::optional<std::string>> texts;
        for (const auto& p : params) texts.push_back(ParamText(p));
        std::vector<const char*> pointers;
        for (const auto& t : texts) pointers.push_back(t ? t->c_str() : nullptr);
        if (!PQenterPipelineMode(conn_)) throw ResultError(nullptr, conn_, sql);
        auto command = [&](const char* text) {
            return PQsendQueryParams(conn_, text, 0, nullptr, nullptr, nullptr, nullptr, 0);
        };
        const bool sent = command("SAVEPOINT plv_probe") &&
                          PQsendQueryParams(conn_, translated.c_str(), static_cast<int>(pointers.size()), nullptr,
                                            pointers.data(), nullptr, nullptr, 0) &&
                          PQpipelineSync(conn_) && command("ROLLBACK TO SAVEPOINT plv_probe") &&
                          command("RELEASE SAVEPOINT plv_probe") && PQpipelineSync(conn_);
        // Each statement's results, ended by a null; a synchronisation after the second and the fourth.
        std::optional<DbError> errors[4];
        auto readStatement = [&](int q) {
            while (PGresult* raw = NextResult(conn_)) {
                Result r(raw);
                if (PQresultStatus(r.get()) == PGRES_PIPELINE_ABORTED) continue;
                if (!Succeeded(r.get()) && !errors[q]) errors[q] = ResultError(r.get(), conn_, sql);
            }
        };
        auto readSync = [&] {
            for (int guard = 0; PQstatus(conn_) == CONNECTION_OK && guard < 16; ++guard) {
                PGresult* raw = NextResult(conn_);
                if (!raw) continue;
                Result r(raw);
                if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
            }
        };
        for (int q = 0; sent && q < 4 && PQstatus(conn_) == CONNECTION_OK; ++q) {
            readStatement(q);
            if (q == 1 || q == 3) readSync();
        }
        PQexitPipelineMode(conn_);
        std::optional<DbError> failure;
        if (!sent || PQstatus(conn_) != CONNECTION_OK)
            failure = ResultError(nullptr, conn_, sql);
        else if (errors[0])
            failure = errors[0];
        else if (errors[1] && !errors[1]->IsBusy())
            failure = errors[1];  // what went wrong in the undoing is then of no interest
        else
            failure = errors[2] ? errors[2] : errors[3] ? errors[3] : errors[1];
        if (!failure) return;
        lockWaitOver_ = failure->DriverMessage() == kLockWaitOver;
        throw *failure;
    }

    std::unique_ptr<BulkInsert> PrepareBulkInsert(const std::string& table,
                                                  const std::vector<std::string>& columns) override {
        std::string sql = "COPY " + table + " (";
        for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
        sql += ") FROM STDIN";
        PendingCopy* pending = nullptr;
        for (auto& c : copies_)
            if (c->sql == sql) pending = c.get();
        if (!pending) {
            copies_.push_back(std::make_unique<PendingCopy>());
            pending = copies_.back().get();
            pending->table = table;
            pending->sql = sql;
            pending->copy = TranslateSql(sql);
            pending->columns = columns.size();
        }
        return std::make_unique<PgBulkInsert>(self_, *pending);
    }

    void FlushBulkInserts() override { Sync(); }

    // The queries in one pipeline, each under a savepoint of its own inside a transaction, after
    // the statements queued before them; the first that fails stops the pipeline there, and is
    // undone alone: it and those after it run on their own later.
    void RunTogether(const std::vector<Statement*>& queries) override {
        std::vector<PgStatement*> sts;
        for (Statement* q : queries) {
            auto* p = dynamic_cast<PgStatement*>(q);
            if (p && p->Connection() == this && p->IsIdle()) sts.push_back(p);
        }
        if (sts.size() < 2) return;
        const bool merge = pipelining_ && !waiting_;
        if (!merge) Sync();
        RaiseFailedBegin();
        if (lockWaitOver_) return;
        const bool begin = std::exchange(beginPending_, false);
        const bool guarded = merge || begin || PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        if (!merge && !PQenterPipelineMode(conn_)) {
            beginPending_ = begin;
            return;
        }
        auto command = [&](const char* text) {
            return PQsendQueryParams(conn_, text, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
        };
        // What each command is: -1 BEGIN, -2 a savepoint or its release, -3 a compilation of the
        // query of that index (+ 3), else the run of the query of that index.
        std::vector<int> what;
        bool sent = true;
        if (begin) sent = command("BEGIN"), what.push_back(-1);
        for (size_t i = 0; sent && i < sts.size(); ++i) {
            PgStatement& st = *sts[i];
            if (guarded) sent = command("SAVEPOINT plv_stmt"), what.push_back(-2);
            if (sent && !st.IsPrepared()) sent = SendPrepare(st), what.push_back(-3 - static_cast<int>(i));
            if (sent) {
                BeforeStatement(st.Sql());
                auto pointers = st.ParamPointers();
                sent = PQsendQueryPrepared(conn_, st.Name().c_str(), static_cast<int>(pointers.size()),
                                           pointers.data(), nullptr, nullptr, 0) != 0;
                what.push_back(static_cast<int>(i));
            }
            if (sent && guarded) sent = command("RELEASE SAVEPOINT plv_stmt"), what.push_back(-2);
        }
        sent = sent && PQpipelineSync(conn_);
        std::optional<DbError> queuedError = QueuedResults(merge && sent);
        std::vector<Result> results(sts.size());
        std::vector<bool> compiled(sts.size(), false);
        bool failed = false;
        std::optional<DbError> beginError;
        for (size_t q = 0; sent && q < what.size() && PQstatus(conn_) == CONNECTION_OK; ++q)
            while (PGresult* raw = NextResult(conn_)) {
                Result r(raw);
                const ExecStatusType s = PQresultStatus(r.get());
                if (s == PGRES_PIPELINE_ABORTED) continue;
                if (!Succeeded(r.get())) {
                    failed = true;
                    if (what[q] == -1) beginError = ResultError(r.get(), conn_, "BEGIN");
                    continue;
                }
                if (failed) continue;
                if (what[q] <= -3)
                    compiled[static_cast<size_t>(-3 - what[q])] = true;
                else if (what[q] >= 0)
                    results[static_cast<size_t>(what[q])] = std::move(r);
            }
        for (int guard = 0; sent && PQstatus(conn_) == CONNECTION_OK && guard < 16; ++guard) {
            PGresult* raw = NextResult(conn_);
            if (!raw) continue;
            Result r(raw);
            if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
        }
        PQexitPipelineMode(conn_);
        if (merge) {
            pipelining_ = false;
            EndQueue();
        }
        if (queuedError) throw *queuedError;  // the transaction has failed
        if (begin && (!sent || beginError || PQstatus(conn_) != CONNECTION_OK)) {
            failedBegin_ = beginError ? *beginError : ResultError(nullptr, conn_, "BEGIN");
            RaiseFailedBegin();
        }
        for (size_t i = 0; i < sts.size(); ++i) {
            if (compiled[i]) sts[i]->SetPrepared();
            if (results[i]) sts[i]->SetRun(std::move(results[i]));
        }
        // The failing query's savepoint is still open in the aborted transaction: back to it.
        if (failed && guarded && PQstatus(conn_) == CONNECTION_OK &&
            PQtransactionStatus(conn_) == PQTRANS_INERROR)
            UndoStatement();
    }

    // A row waits with the others of its COPY; outside a transaction it goes at once.
    void AddCopyRow(PendingCopy& copy, const std::vector<Value>& row) {
        if (row.size() != copy.columns)
            throw DbError(fmt::format("{} values for {} columns", row.size(), copy.columns), 0, DbErrorKind::Other,
                          copy.sql);
        const size_t before = copy.data.size();
        AppendCopyRow(copy.data, row);
        if (InTransaction()) ++loaded_[copy.table];
        waiting_ += copy.data.size() - before;
        if (waiting_ >= kCopyChunk || !InTransaction()) FlushCopies();
    }

    // The BEGIN waits for the transaction's first statement and goes with it, in its round
    // trip; a transaction that sends none costs none.
    void Begin() override {
        Sync();
        if (InTransaction()) throw DbError("cannot start a transaction within a transaction");
        lockWaitOver_ = false;
        beginPending_ = true;
    }

    void Commit() override {
        try {
            CommitOrRaise();
        } catch (const DbError& e) {
            // No answer from the server once the COMMIT went (no state of its own): the server may
            // have committed before the connection was lost.
            if (!commitSent_ || !e.SqlState().empty() || PQstatus(conn_) == CONNECTION_OK) throw;
            throw DbError("the connection to the server was lost while the commit was under way", 0,
                          DbErrorKind::CommitInDoubt, "COMMIT");
        }
    }

    void CommitOrRaise() {
        commitSent_ = false;
        if (pipelining_ && !waiting_) {
            // The queued statements and the COMMIT in one round trip.
            BeforeStatement("COMMIT");
            const bool sent = PQsendQueryParams(conn_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
            if (sent) queued_.push_back({CommitText(), nullptr, {}});
            commitSent_ = sent;
            try {
                Drain(true);
                if (!sent) throw ResultError(nullptr, conn_, "COMMIT");
            } catch (const DbError&) {
                Rollback();
                throw;
            }
            AfterCommit();
            AnalyzeLoaded();
            return;
        }
        try {
            Sync();
            RaiseFailedBegin();
        } catch (const DbError&) {
            Rollback();
            throw;
        }
        if (!InTransaction()) throw DbError("cannot commit - no transaction is active");
        BeforeStatement("COMMIT");
        if (beginPending_) {
            // Nothing was sent: nothing to commit.
            beginPending_ = false;
            AfterCommit();
            return;
        }
        commitSent_ = true;
        Result r = Run("COMMIT");
        // COMMIT of a transaction that an error aborted answers ROLLBACK, without an error.
        if (std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
            throw DbError("the transaction was rolled back: a statement in it had failed");
        AfterCommit();
        AnalyzeLoaded();
    }

    void Rollback() override {
        loaded_.clear();
        DropCopies();
        lockWaitOver_ = false;
        beginPending_ = false;
        failedBegin_.reset();
        try {
            Sync();
        } catch (const DbError&) {
            // The queued work goes with the transaction.
        }
        if (InTransaction()) Run("ROLLBACK");
    }

    bool InTransaction() const override {
        if (pipelining_ || beginPending_ || failedBegin_) return true;
        PGTransactionStatusType s = PQtransactionStatus(conn_);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }

    void Savepoint(const std::string& name) override {
        Sync();
        RaiseFailedBegin();
        // With a BEGIN waiting, both in one round trip.
        Run((std::exchange(beginPending_, false) ? "BEGIN; SAVEPOINT " : "SAVEPOINT ") + QuoteIdentifier(name));
    }
    void Release(const std::string& name) override {
        Sync();
        BeginNow();
        Run("RELEASE SAVEPOINT " + QuoteIdentifier(name));
    }
    void RollbackTo(const std::string& name) override {
        try {
            Sync();
        } catch (const DbError&) {
            // Undone by the rollback.
        }
        BeginNow();
        Run("ROLLBACK TO SAVEPOINT " + QuoteIdentifier(name));
    }

    bool TableExists(const std::string& table) override {
        Result r = RunParams(
            "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.relname = $1 AND c.relkind IN ('r', 'v', 'm', 'p', 'f') "
            "AND (n.nspname = pg_catalog.current_schema() OR n.oid = pg_catalog.pg_my_temp_schema())",
            {Folded(table)});
        return PQntuples(r.get()) > 0;
    }

    std::vector<std::string> TableColumns(const std::string& table) override {
        Result r = RunParams(
            "SELECT a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.relname = $1 "
            "AND (n.nspname = pg_catalog.current_schema() OR n.oid = pg_catalog.pg_my_temp_schema()) "
            "AND c.relkind IN ('r', 'v', 'm', 'p', 'f') AND a.attnum > 0 AND NOT a.attisdropped "
            "ORDER BY a.attnum",
            {Folded(table)});
        std::vector<std::string> columns;
        for (int i = 0; i < PQntuples(r.get()); ++i) columns.emplace_back(PQgetvalue(r.get(), i, 0));
        return columns;
    }

    std::vector<std::string> TableIndexes(const std::string& table) override {
        // Read from the catalog: asking costs no lock, where CREATE INDEX IF NOT EXISTS waits
        // behind every writer of the table.
        Result r = RunParams(
            "SELECT i.relname FROM pg_catalog.pg_index x JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
            "JOIN pg_catalog.pg_class c ON c.oid = x.indrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.relname = $1 "
            "AND (n.nspname = pg_catalog.current_schema() OR n.oid = pg_catalog.pg_my_temp_schema())",
            {Folded(table)});
        std::vector<std::string> indexes;
        for (int i = 0; i < PQntuples(r.get()); ++i) indexes.emplace_back(PQgetvalue(r.get(), i, 0));
        return indexes;
    }

    Schema ReadSchema() override {
        // One statement for every table: a table without columns still gives a row (its
        // column null), an index a row of kind 1.
        Result r = RunParams(
            "SELECT c.relname, 0 AS k, a.attnum, a.attname FROM pg_catalog.pg_class c "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
            "WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') "
            "AND (n.nspname = pg_catalog.current_schema() OR n.oid = pg_catalog.pg_my_temp_schema()) "
            "UNION ALL SELECT c.relname, 1, 0, i.relname FROM pg_catalog.pg_index x "
            "JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid JOIN pg_catalog.pg_class c ON c.oid = x.indrelid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE (n.nspname = pg_catalog.current_schema() OR n.oid = pg_catalog.pg_my_temp_schema()) "
            "ORDER BY 1, 2, 3",
            {});
        Schema schema;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            TableSchema& t = schema[PQgetvalue(r.get(), i, 0)];
            if (PQgetisnull(r.get(), i, 3)) continue;
            (std::string_view(PQgetvalue(r.get(), i, 1)) == "0" ? t.columns : t.indexes)
                .emplace_back(PQgetvalue(r.get(), i, 3));
        }
        return schema;
    }

    std::string Path() const override { return identity_; }
    std::string BackendName() const override { return "postgresql"; }
    bool IsUsable() const override { return PQstatus(conn_) == CONNECTION_OK; }

    // ---- for statements ----

    Result RunPrepared(PgStatement& st) {
        auto pointers = st.ParamPointers();
        return Exchange(
            [&] {
                return PQsendQueryPrepared(conn_, st.Name().c_str(), static_cast<int>(pointers.size()),
                                           pointers.data(), nullptr, nullptr, 0);
            },
            st.Sql(), st.IsPrepared() ? nullptr : &st);
    }

    Result Describe(PgStatement& st) {
        EnsurePrepared(st);
        Sync();
        Result r(PQdescribePrepared(conn_, st.Name().c_str()));
        if (!r || !Succeeded(r.get())) throw ResultError(r.get(), conn_, st.Sql());
        return r;
    }

    // Inside a transaction the statement joins the pipeline; its outcome is read with the
    // others at the next synchronisation.
    bool Queue(PgStatement& st) {
        if (!pipelining_ && !beginPending_ && PQtransactionStatus(conn_) != PQTRANS_INTRANS) return false;
        if (waiting_) FlushCopies();
        if (!pipelining_) {
            if (dead_.size() >= 32) FlushDeallocations();  // as Sync does: rarely a round trip of its own
            if (!PQenterPipelineMode(conn_)) return false;
            pipelining_ = true;
        }
        if (beginPending_) {
            if (!PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0)) {
                DbError error = ResultError(nullptr, conn_, "BEGIN");
                Drain(false);
                throw error;
            }
            beginPending_ = false;
            queued_.push_back({BeginText(), nullptr, {}});
        }
        BeforeStatement(st.Sql());
        auto pointers = st.ParamPointers();
        // One not compiled yet is compiled in the queue too, ahead of its run: no round trip of
        // its own, and the next sends of it (a statement sent row by row) are not parsed again.
        // A text the server refuses then fails the transaction, as any queued error.
        bool sent = true;
        if (!st.IsPrepared()) {
            sent = SendPrepare(st);
            if (sent) {
                *st.SharedCompilation() = Compilation::Queued;
                queued_.push_back({st.SharedSql(), st.SharedCompilation(), st.Name()});
            }
        }
        sent = sent && PQsendQueryPrepared(conn_, st.Name().c_str(), static_cast<int>(pointers.size()),
                                           pointers.data(), nullptr, nullptr, 0);
        if (!sent) {
            DbError error = ResultError(nullptr, conn_, st.Sql());
            Drain(false);
            throw error;
        }
        queued_.push_back({st.SharedSql(), nullptr, {}});
        if (static_cast<int>(queued_.size()) >= options_.queueLimit) Sync();
        return true;
    }

    void Forget(const std::string& name) noexcept {
        try {
            dead_.push_back(name);
        } catch (...) {
        }
    }

private:
    // Blanks, comments and semicolons only.
    static bool IsOnlyBlanks(const std::string& sql) {
        for (size_t i = 0; i < sql.size();) {
            if (sql.compare(i, 2, "--") == 0) {
                size_t e = sql.find('\n', i);
                i = e == std::string::npos ? sql.size() : e;
            } else if (sql.compare(i, 2, "/*") == 0) {
                size_t e = sql.find("*/", i + 2);
                i = e == std::string::npos ? sql.size() : e + 2;
            } else if (IsBlank(sql[i]) || sql[i] == ';') {
                ++i;
            } else {
                return false;
            }
        }
        return true;
    }

    static std::string Folded(const std::string& name) {
        std::string out = name;
        for (char& c : out) c = AsciiLower(c);
        return out;
    }

    // Sends the BEGIN that waits, alone: for the rare paths that cannot take it along.
    void BeginNow() {
        RaiseFailedBegin();
        if (!beginPending_) return;
        beginPending_ = false;
        try {
            Run("BEGIN");
        } catch (const DbError& e) {
            failedBegin_ = e;
            throw;
        }
    }

    void RaiseFailedBegin() const {
        if (failedBegin_)
            throw DbError("the transaction could not begin: " + failedBegin_->DriverMessage(), failedBegin_->Code(),
                          failedBegin_->Kind(), "BEGIN", failedBegin_->SqlState());
    }

    // The texts a queued BEGIN and COMMIT are known by.
    static const std::shared_ptr<const std::string>& BeginText() {
        static const auto text = std::make_shared<const std::string>("BEGIN");
        return text;
    }
    static const std::shared_ptr<const std::string>& CommitText() {
        static const auto text = std::make_shared<const std::string>("COMMIT");
        return text;
    }

    Result Run(const std::string& sql) {
        Result r(PQexec(conn_, sql.c_str()));
        if (!r || !Succeeded(r.get())) throw ResultError(r.get(), conn_, sql);
        return r;
    }

    Result RunParams(const char* sql, const std::vector<std::string>& params) {
        std::vector<const char*> pointers;
        for (const auto& p : params) pointers.push_back(p.c_str());
        return Exchange(
            [&] {
                return PQsendQueryParams(conn_, sql, static_cast<int>(pointers.size()), nullptr, pointers.data(),
                                         nullptr, nullptr, 0);
            },
            sql);
    }

    bool SendPrepare(const PgStatement& st) {
        return PQsendPrepare(conn_, st.Name().c_str(), st.Translated().c_str(), st.ParamCount(), nullptr) != 0;
    }

    // Runs one statement that send() hands to libpq and returns its result, raising its error.
    // Inside a transaction the statement goes between a savepoint and its release, the three
    // in one round trip: a failure undoes the statement alone and the transaction goes on.
    // A statement not yet compiled (prepareFirst) is compiled in the same round trip.
    template <class Send>
    Result Exchange(Send send, std::string_view context, PgStatement* prepareFirst = nullptr) {
        // The statements queued before go ahead of this one in its round trip.
        const bool merge = pipelining_ && !waiting_;
        if (!merge) Sync();
        RaiseFailedBegin();
        // A transaction waits once for another session's lock: once a wait has run out, every
        // later statement of it fails at once rather than wait as long again.
        if (lockWaitOver_ && (merge || PQtransactionStatus(conn_) == PQTRANS_INTRANS))
            throw DbError(kLockWaitOver, 0, DbErrorKind::Busy, context, "55P03");
        lockWaitOver_ = false;
        const bool begin = std::exchange(beginPending_, false);
        const bool guarded = merge || begin || PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        if (!guarded && !prepareFirst) {
            if (!send()) throw ResultError(nullptr, conn_, context);
            return LastResult(conn_, context);
        }
        if (!merge && !PQenterPipelineMode(conn_)) throw ResultError(nullptr, conn_, context);
        const std::string start = std::string("SAVEPOINT ") + kStatementSavepoint;
        const std::string end = std::string("RELEASE SAVEPOINT ") + kStatementSavepoint;
        auto command = [&](const std::string& text) {
            return PQsendQueryParams(conn_, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        };
        // The commands in order: [begin] [savepoint] [compilation] statement [release].
        int commands = 0, began = -1, savepoint = -1, prepared = -1, statement = -1;
        bool sent = true;
        if (begin) sent = command("BEGIN"), began = commands++;
        if (sent && guarded) sent = command(start), savepoint = commands++;
        if (sent && prepareFirst) sent = SendPrepare(*prepareFirst), prepared = commands++;
        if (sent) sent = send(), statement = commands++;
        if (sent && guarded) sent = command(end), ++commands;
        sent = sent && PQpipelineSync(conn_);
        // The queued statements' results first: the first failure fails the transaction and
        // aborts everything after it in the pipeline, this statement too.
        std::optional<DbError> queuedError = QueuedResults(merge && sent);
        // The results of each, in order, each ended by a null; then the synchronisation.
        Result results[5];
        std::optional<DbError> errors[5];
        for (int q = 0; sent && q < commands && PQstatus(conn_) == CONNECTION_OK; ++q)
            while (PGresult* raw = NextResult(conn_)) {
                Result r(raw);
                ExecStatusType s = PQresultStatus(r.get());
                if (s == PGRES_PIPELINE_ABORTED) continue;
                if (!Succeeded(r.get()) && !errors[q]) errors[q] = ResultError(r.get(), conn_, context);
                results[q] = std::move(r);
            }
        for (int guard = 0; sent && PQstatus(conn_) == CONNECTION_OK && guard < 16; ++guard) {
            PGresult* raw = NextResult(conn_);
            if (!raw) continue;
            Result r(raw);
            if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
        }
        std::optional<DbError> failure;
        if (!sent || PQstatus(conn_) != CONNECTION_OK) failure = ResultError(nullptr, conn_, context);
        for (int q = 0; !failure && q < commands; ++q)
            if (errors[q]) failure = errors[q];
        PQexitPipelineMode(conn_);
        if (merge) {
            pipelining_ = false;
            EndQueue();
        }
        if (queuedError) throw *queuedError;  // the transaction has failed: nothing to undo alone
        if (prepared >= 0 && sent && results[prepared] && !errors[prepared]) prepareFirst->SetPrepared();
        if (!failure) return std::move(results[statement]);
        if (begin && (!sent || errors[began] || !results[began])) {
            // The transaction never began: it fails whole, as one whose BEGIN failed would.
            failedBegin_ = *failure;
            throw *failure;
        }
        if (guarded && !errors[savepoint] && PQstatus(conn_) == CONNECTION_OK) UndoStatement();
        lockWaitOver_ = failure->DriverMessage() == kLockWaitOver;
        throw *failure;
    }

    // The results of the queued statements sent ahead of a statement: the first failure, which
    // fails the transaction (a failed BEGIN is kept for the statements after it).
    std::optional<DbError> QueuedResults(bool read) {
        std::optional<DbError> queuedError;
        for (size_t i = 0; read && i < queued_.size() && PQstatus(conn_) == CONNECTION_OK; ++i)
            while (PGresult* raw = NextResult(conn_)) {
                Result r(raw);
                if (PQresultStatus(r.get()) == PGRES_COMMAND_OK) Compiled(queued_[i]);
                if (PQresultStatus(r.get()) != PGRES_FATAL_ERROR || queuedError) continue;
                queuedError = ResultError(r.get(), conn_, *queued_[i].sql);
                if (queued_[i].sql == BeginText()) failedBegin_ = *queuedError;
            }
        return queuedError;
    }

    // Back to the statement's savepoint, which goes too: the transaction is as it was before.
    void UndoStatement() {
        try {
            Run(std::string("ROLLBACK TO SAVEPOINT ") + kStatementSavepoint + "; RELEASE SAVEPOINT " +
                kStatementSavepoint);
        } catch (const DbError&) {
            // The statement's own error is the one to report; the transaction stays aborted.
        }
    }

    // Every statement's result is read, the changes summed, the first error raised.
    int64_t RunScript(const std::string& translated, std::string_view sql) {
        if (!PQsendQuery(conn_, translated.c_str())) throw ResultError(nullptr, conn_, sql);
        int64_t changes = 0;
        std::optional<DbError> error;
        while (PGresult* raw = NextResult(conn_)) {
            Result r(raw);
            if (!Succeeded(r.get())) {
                if (!error) error = ResultError(r.get(), conn_, sql);
            } else {
                changes += ChangesOf(r.get());
            }
        }
        if (error) throw *error;
        return changes;
    }

    // Reads the outcome of the queued statements and drops the prepared statements no longer
    // used; raises the first queued statement's error.
    void Sync() {
        Drain(true);
        FlushCopies();
        if (dead_.size() >= 32) FlushDeallocations();
    }

    // Each COPY with rows waiting runs, its rows sent in one piece; the first failure is raised
    // once every waiting row is gone (the transaction has failed with it).
    void FlushCopies() {
        if (!waiting_) return;
        Drain(true);
        BeginNow();
        waiting_ = 0;
        std::optional<DbError> error;
        for (auto& c : copies_) {
            if (c->data.empty()) continue;
            std::string data;
            data.swap(c->data);
            if (error) continue;
            Result start(PQexec(conn_, c->copy.c_str()));
            if (!start || PQresultStatus(start.get()) != PGRES_COPY_IN) {
                error = ResultError(start.get(), conn_, c->sql);
                continue;
            }
            if (PQputCopyData(conn_, data.data(), static_cast<int>(data.size())) != 1) {
                error = ResultError(nullptr, conn_, c->sql);
                PQputCopyEnd(conn_, "the rows could not be sent");
            } else if (PQputCopyEnd(conn_, nullptr) != 1) {
                error = ResultError(nullptr, conn_, c->sql);
            }
            while (PGresult* raw = NextResult(conn_)) {
                Result r(raw);
                if (PQresultStatus(r.get()) == PGRES_COPY_IN) break;  // never left: the connection is gone
                if (!Succeeded(r.get()) && !error) error = ResultError(r.get(), conn_, c->sql);
            }
        }
        if (error) throw *error;
    }

    // The transaction goes: so do the rows waiting for it.
    // A table a transaction filled in bulk has no statistics yet (the server gathers them a minute
    // later at best): planned blind, a grouping of its rows can sort them all on disk instead of
    // hashing them. Gathered right after the commit from a sample of a few hundred rows (enough
    // for a plan; the server refines them later), by a session that may: a refusal or a table
    // busy elsewhere leaves it to the server.
    void AnalyzeLoaded() {
        constexpr int64_t kBulkRows = 10000;
        std::string analyze;
        for (const auto& [table, rows] : loaded_)
            if (rows >= kBulkRows) analyze += (analyze.empty() ? "ANALYZE " : ", ") + table;
        loaded_.clear();
        if (analyze.empty()) return;
        try {
            Run("BEGIN; SET LOCAL default_statistics_target = 1; SET LOCAL lock_timeout = 200; " +
                TranslateSql(analyze) + "; COMMIT");
        } catch (const DbError&) {
            try {
                if (PQtransactionStatus(conn_) != PQTRANS_IDLE) Run("ROLLBACK");
            } catch (const DbError&) {
                // The session is gone: the next statement says so.
            }
        }
    }

    void DropCopies() {
        for (auto& c : copies_) c->data.clear();
        waiting_ = 0;
    }

    void Drain(bool raise) {
        if (!pipelining_) return;
        std::optional<DbError> error;
        if (PQpipelineSync(conn_)) {
            size_t index = 0;  // the queued statement whose results are read
            bool ended = false;
            for (;;) {
                PGresult* raw = NextResult(conn_);
                if (!raw) {
                    // One statement's results end with a null; two in a row mean nothing more comes.
                    if (ended || PQstatus(conn_) != CONNECTION_OK) break;
                    ended = true;
                    ++index;
                    continue;
                }
                ended = false;
                Result r(raw);
                ExecStatusType s = PQresultStatus(r.get());
                if (s == PGRES_PIPELINE_SYNC) break;
                // COMMIT of a transaction that an error aborted answers ROLLBACK, without an error.
                if (s == PGRES_COMMAND_OK && index < queued_.size()) Compiled(queued_[index]);
                if (s == PGRES_COMMAND_OK && !error && index < queued_.size() && queued_[index].sql == CommitText() &&
                    std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
                    error = DbError("the transaction was rolled back: a statement in it had failed");
                if (s == PGRES_FATAL_ERROR && !error) {
                    error = ResultError(r.get(), conn_, index < queued_.size() ? *queued_[index].sql : "queued statement");
                    if (index < queued_.size() && queued_[index].sql == BeginText()) failedBegin_ = *error;
                }
            }
        }
        if (!error && PQstatus(conn_) != CONNECTION_OK) error = ResultError(nullptr, conn_, "pipeline");
        PQexitPipelineMode(conn_);
        pipelining_ = false;
        EndQueue();
        if (error && raise) throw *error;
    }

    // A statement sent without waiting for its outcome; a compilation carries its statement's.
    struct Queued {
        std::shared_ptr<const std::string> sql;
        std::shared_ptr<Compilation> compiling;
        std::string name;
    };

    // A queued compilation the server took; its statement gone, the name is dropped later.
    void Compiled(Queued& q) {
        if (!q.compiling || *q.compiling != Compilation::Queued) return;
        *q.compiling = Compilation::Yes;
        if (q.compiling.use_count() == 1) Forget(q.name);
    }

    // The queue's outcomes are read: a compilation none was read for did not happen (an earlier
    // error aborted the pipeline, or the session ended).
    void EndQueue() {
        for (Queued& q : queued_)
            if (q.compiling && *q.compiling == Compilation::Queued) *q.compiling = Compilation::No;
        queued_.clear();
    }

    // In an aborted transaction DEALLOCATE would fail: the names wait for its end.
    void FlushDeallocations() {
        if (dead_.empty() || pipelining_ || PQtransactionStatus(conn_) == PQTRANS_INERROR) return;
        std::string sql;
        for (const auto& name : dead_) sql += "DEALLOCATE " + name + ";";
        dead_.clear();
        Result r(PQexec(conn_, sql.c_str()));  // a failure leaves only unused statements behind
    }

    PGconn* conn_;
    ConnectionCell self_ = std::make_shared<PgConnection*>(this);
    std::string identity_;
    PostgresOptions options_;
    uint64_t statements_ = 0;
    bool pipelining_ = false;
    bool lockWaitOver_ = false;  // a statement of the open transaction waited out a lock
    bool beginPending_ = false;  // Begin() was called: the BEGIN goes with the next statement
    bool commitSent_ = false;    // the COMMIT under way went to the server
    // The BEGIN sent with a statement failed: the transaction fails whole until Rollback().
    std::optional<DbError> failedBegin_;
    std::vector<Queued> queued_;
    std::vector<std::string> dead_;
    static constexpr size_t kCopyChunk = size_t{1} << 20;  // bytes of rows sent in one COPY
    std::vector<std::unique_ptr<PendingCopy>> copies_;
    size_t waiting_ = 0;  // bytes of rows waiting in copies_
    std::map<std::string, int64_t> loaded_;  // rows sent by COPY in the transaction, by table
};

void PgBulkInsert::Add(const std::vector<Value>& row) { Connected(conn_, "COPY").AddCopyRow(copy_, row); }

// A closed connection's session took its statements with it: nothing is left to drop.
PgStatement::~PgStatement() {
    if (*compiled_ == Compilation::Yes && *conn_) (*conn_)->Forget(name_);
}

bool PgStatement::Step() {
    if (state_ == State::Done) return false;
    if (state_ == State::Idle) {
        BeforeStatement(*sql_);
        changes_ = 0;
        result_ = Connected(conn_, *sql_).RunPrepared(*this);
        changes_ = ChangesOf(result_.get());
        int n = PQnfields(result_.get());
        kinds_.resize(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) kinds_[static_cast<size_t>(c)] = KindOfType(PQftype(result_.get(), c));
        row_ = -1;
        state_ = State::Row;
    }
    if (++row_ < PQntuples(result_.get())) return true;
    state_ = State::Done;
    return false;
}

void PgStatement::Send() {
    Reset();
    changes_ = 0;
    if (!Connected(conn_, *sql_).Queue(*this)) {
        while (Step()) {
        }
    }
    Reset();
}

const PGresult* PgStatement::Described() const {
    if (result_) return result_.get();
    if (!description_) description_ = Connected(conn_, *sql_).Describe(const_cast<PgStatement&>(*this));  // a cache
    return description_.get();
}

struct ConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};

}  // namespace

bool IsPostgresTarget(std::string_view target) {
    while (!target.empty() && IsBlank(target.front())) target.remove_prefix(1);
    if (target.empty() || target.front() == '/' || target.front() == '.') return false;
    auto startsWith = [&](std::string_view prefix) {
        if (target.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (AsciiLower(target[i]) != prefix[i]) return false;
        return true;
    };
    if (startsWith("postgresql://") || startsWith("postgres://")) return true;
    if (target.find('=') == std::string_view::npos) return false;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(std::string(target).c_str(), &error);
    PQfreemem(error);
    if (!options) return false;
    PQconninfoFree(options);
    return true;
}

namespace {
// Whether one of the keys, in any case, then '=' past blanks, stands in the text where `starts`
// says a key may begin (given the character before it, or none at the text's start).
template <size_t N, class Starts>
bool KeyAndEquals(std::string_view text, const std::string_view (&keys)[N], Starts starts) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (at > 0 && !starts(text[at - 1])) continue;
        for (std::string_view key : keys) {
            if (text.size() - at < key.size()) continue;
            bool same = true;
            for (size_t i = 0; i < key.size() && same; ++i) same = AsciiLower(text[at + i]) == key[i];
            if (!same) continue;
            size_t after = at + key.size();
            while (after < text.size() && IsBlank(text[after])) ++after;
            if (after < text.size() && text[after] == '=') return true;
        }
    }
    return false;
}
}  // namespace

bool HoldsPasswordKey(std::string_view text) {
    // A password's key in any shape of address (libpq's, OLE DB's "Password=", ODBC's "PWD="): in
    // any case, after anything but a letter, a digit or '_'.
    static constexpr std::string_view kSecretKeys[] = {"password", "pwd", "passwd", "sslpassword"};
    return KeyAndEquals(text, kSecretKeys, [](char c) {
        return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    });
}

bool HasPostgresAddressShape(std::string_view target) {
    if (IsPostgresTarget(target)) return true;
    // Whatever else it is, a text with a password in it is never a file's name.
    if (HoldsPasswordKey(target)) return true;
    while (!target.empty() && IsBlank(target.front())) target.remove_prefix(1);
    if (target.empty() || target.front() == '/' || target.front() == '.') return false;
    // libpq's keywords (its connection parameters): one of them and "=" at the start or after a
    // blank make "user=kvz password='x" an address libpq cannot read, never a file's name.
    static constexpr std::string_view kKeywords[] = {
        "host", "hostaddr", "port", "dbname", "user", "password", "passfile", "channel_binding",
        "connect_timeout", "client_encoding", "options", "application_name", "fallback_application_name",
        "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count", "tcp_user_timeout",
        "sslmode", "sslcompression", "sslcert", "sslkey", "sslpassword", "sslrootcert", "sslcrl", "sslcrldir",
        "sslsni", "requirepeer", "ssl_min_protocol_version", "ssl_max_protocol_version", "gssencmode",
        "krbsrvname", "gsslib", "gssdelegation", "service", "target_session_attrs", "load_balance_hosts",
        "require_auth", "sslcertmode"};
    return KeyAndEquals(target, kKeywords, [](char c) { return IsBlank(c); });
}

const char* PostgresTextType() { return "citext COLLATE ucs_basic"; }

std::int64_t PostgresBatchLockKey(const std::string& companyPath) {
    // Advisory locks of one bigint are a key space apart from the row locks' pairs of integers.
    constexpr std::uint64_t kKey = 0x6b767a5f62617463;  // "kvz_batc"
    const size_t schema = companyPath.find("?schema=");
    if (schema == std::string::npos) return static_cast<std::int64_t>(kKey);
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a of the schema's part
    for (size_t i = schema; i < companyPath.size(); ++i)
        hash = (hash ^ static_cast<unsigned char>(companyPath[i])) * 1099511628211ull;
    return static_cast<std::int64_t>(hash ^ kKey);
}

std::string PostgresKeywordString(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (value.empty()) continue;
        if (!out.empty()) out += ' ';
        out += key + "='";
        for (char c : value) {
            if (c == '\\' || c == '\'') out += '\\';
            out += c;
        }
        out += '\'';
    }
    return out;
}

std::string TranslateSql(std::string_view sql, int* params, bool* several) {
    std::string out;
    out.reserve(sql.size() + 16);
    int count = 0;
    bool ended = false, more = false;
    const size_t n = sql.size();
    size_t i = 0;
    while (i < n) {
        const char c = sql[i];
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t e = sql.find('\n', i);
            e = e == std::string_view::npos ? n : e;
            out.append(sql.substr(i, e - i));
            i = e;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t j = i + 2;
            for (int depth = 1; j < n && depth > 0;) {
                if (sql[j] == '/' && j + 1 < n && sql[j + 1] == '*') {
                    ++depth;
                    j += 2;
                } else if (sql[j] == '*' && j + 1 < n && sql[j + 1] == '/') {
                    --depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            out.append(sql.substr(i, j - i));
            i = j;
            continue;
        }
        if (IsBlank(c)) {
            out += c;
            ++i;
            continue;
        }
        if (c == ';') {
            ended = true;
            out += c;
            ++i;
            continue;
        }
        if (ended) more = true;
        if (c == '\'') {
            // E'...' takes backslash escapes; standard strings only the doubled quote.
            const bool escapes = i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i < 2 || !IsIdentChar(sql[i - 2]));
            size_t j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == '\\') {
                    j += 2;
                    continue;
                }
                if (sql[j] == '\'') {
                    if (j + 1 < n && sql[j + 1] == '\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            j = std::min(j, n);
            out.append(sql.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == '"') {
            out += '"';
            size_t j = i + 1;
            while (j < n) {
                if (sql[j] == '"') {
                    if (j + 1 < n && sql[j + 1] == '"') {
                        out += "\"\"";
                        j += 2;
                        continue;
                    }
                    out += '"';
                    ++j;
                    break;
                }
                out += AsciiLower(sql[j]);
                ++j;
            }
            i = j;
            continue;
        }
        if (c == '$' && i + 1 < n && !(sql[i + 1] >= '0' && sql[i + 1] <= '9')) {
            // A dollar-quoted string: $$...$$ or $tag$...$tag$.
            size_t j = i + 1;
            while (j < n && IsIdentChar(sql[j]) && sql[j] != '$') ++j;
            if (j < n && sql[j] == '$') {
                std::string_view tag = sql.substr(i, j - i + 1);
                size_t close = sql.find(tag, j + 1);
                size_t e = close == std::string_view::npos ? n : close + tag.size();
                out.append(sql.substr(i, e - i));
                i = e;
                continue;
            }
        }
        if (IsIdentStart(c)) {
            size_t j = i;
            while (j < n && IsIdentChar(sql[j])) ++j;
            out.append(sql.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == '?') {
            out += '$';
            out += std::to_string(++count);
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    if (params) *params = count;
    if (several) *several = more;
    return out;
}

// The connection's handshake, moved on by Advance() without waiting and finished by Finish().
struct PostgresOpening::State {
    std::string target;
    PostgresOptions options;
    std::unique_ptr<PGconn, ConnCloser> conn;
    std::optional<DbError> error;
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    bool connected = false;
    bool probeSent = false;

    // The session's settings and what the module needs of the database, in one round trip.
    std::string ProbeSql() const {
        return fmt::format(
            "SET DateStyle TO ISO, YMD; SET IntervalStyle TO postgres; SET extra_float_digits TO 1; "
            "SET standard_conforming_strings TO on; SET lock_timeout TO {}; "
            "SELECT pg_catalog.current_database(), pg_catalog.current_schema(), "
            "pg_catalog.to_regtype('citext') IS NOT NULL "
            "AND pg_catalog.to_regprocedure('len(text)') IS NOT NULL "
            "AND pg_catalog.to_regprocedure('len(anycompatible)') IS NOT NULL",
            std::max(0, options.lockTimeoutMs));
    }
    void Fail() {
        // libpq's message names host, port and database, never the password.
        std::string message = Trimmed(PQerrorMessage(conn.get()));
        const bool missing = message.find("does not exist") != std::string::npos;
        error = DbError(message, 0, missing ? DbErrorKind::NotFound : DbErrorKind::Other);
    }
    // One step of the handshake when the socket is ready for it (or waiting for it); false when
    // it must wait and may not.
    bool Step(bool wait) {
        pollfd p{PQsocket(conn.get()), static_cast<short>(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (p.fd < 0) {
            Fail();
            return true;
        }
        int ready;
        do ready = poll(&p, 1, wait ? -1 : 0);
        while (ready < 0 && errno == EINTR);
        if (ready == 0) return false;
        polling = PQconnectPoll(conn.get());
        if (polling == PGRES_POLLING_OK) connected = true;
        else if (polling == PGRES_POLLING_FAILED) Fail();
        return true;
    }
};

PostgresOpening::PostgresOpening(const std::string& target, const PostgresOptions& options)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.target = target;
    s.options = options;
    // A target libpq cannot read is refused as PQconnectdb refuses it, with its reason.
    char* parseError = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(target.c_str(), &parseError);
    if (!parsed) {
        s.error = DbError(Trimmed(parseError ? parseError : "out of memory connecting to PostgreSQL"));
        PQfreemem(parseError);
        return;
    }
    PQconninfoFree(parsed);
    // The client encoding travels with the connection request: no round trip of its own.
    const char* const keywords[] = {"dbname", "client_encoding", nullptr};
    const char* const values[] = {target.c_str(), "UTF8", nullptr};
    s.conn.reset(PQconnectStartParams(keywords, values, 1));
    if (!s.conn) s.error = DbError("out of memory connecting to PostgreSQL");
    else if (PQstatus(s.conn.get()) == CONNECTION_BAD) s.Fail();
    else PQsetNoticeReceiver(s.conn.get(), IgnoreNotice, nullptr);
}

PostgresOpening::~PostgresOpening() = default;

void PostgresOpening::Advance() noexcept {
    State& s = *state_;
    try {
        while (!s.error && !s.connected && s.Step(false)) {
        }
        if (!s.error && s.connected && !s.probeSent)
            s.probeSent = PQsendQuery(s.conn.get(), s.ProbeSql().c_str()) != 0;
    } catch (...) {
        // Finish says what went wrong.
    }
}

std::unique_ptr<Connection> PostgresOpening::Finish() {
    State& s = *state_;
    while (!s.error && !s.connected) s.Step(true);
    if (s.error) throw *s.error;
    PGconn* conn = s.conn.get();
    const std::string probeSql = s.ProbeSql();
    if (!s.probeSent && !PQsendQuery(conn, probeSql.c_str())) throw ResultError(nullptr, conn, probeSql);
    s.probeSent = true;
    Result probe = LastResult(conn, probeSql);  // the probe's row
    if (PQntuples(probe.get()) != 1) throw ResultError(probe.get(), conn, probeSql);

    auto run = [&](const std::string& sql) {
        Result r(PQexec(conn, sql.c_str()));
        if (!r || !Succeeded(r.get())) throw ResultError(r.get(), conn, sql);
        return r;
    };
    if (std::strcmp(PQgetvalue(probe.get(), 0, 2), "t") != 0) {
        try {
            run(fmt::format(
                "BEGIN; SELECT pg_catalog.pg_advisory_xact_lock({}); "
                "CREATE EXTENSION IF NOT EXISTS citext; "
                "CREATE OR REPLACE FUNCTION len(text) RETURNS integer LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE "
                "AS $plv$SELECT pg_catalog.char_length(pg_catalog.rtrim($1, ' '))$plv$; "
                "CREATE OR REPLACE FUNCTION len(anycompatible) RETURNS integer LANGUAGE sql IMMUTABLE STRICT "
                "PARALLEL SAFE AS $plv$SELECT pg_catalog.char_length(pg_catalog.rtrim($1::text, ' '))$plv$; "
                "COMMIT",
                kSupportLockKey));
        } catch (const DbError& e) {
            Result rollback(PQexec(conn, "ROLLBACK"));
            throw DbError("the database lacks the citext extension or the LEN function and they could not be "
                          "created: " + e.DriverMessage(),
                          e.Code(), e.Kind(), {}, e.SqlState());
        }
    }

    std::string host = PQhost(conn) ? PQhost(conn) : "";
    std::string identity = fmt::format("postgresql://{}:{}/{}", host, PQport(conn) ? PQport(conn) : "",
                                       PQgetvalue(probe.get(), 0, 0));
    if (!PQgetisnull(probe.get(), 0, 1)) {
        std::string schema = PQgetvalue(probe.get(), 0, 1);
        if (schema != "public") identity += "?schema=" + schema;
    }
    return std::make_unique<PgConnection>(s.conn.release(), std::move(identity), s.options);
}

std::unique_ptr<Connection> OpenPostgres(const std::string& target, const PostgresOptions& options) {
    return PostgresOpening(target, options).Finish();
}

}  // namespace plv::db
