#include "platform/plvoledb/SqlConnection.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/SchemaCheck.h"
#include "platform/plvoledb/SqlRecord.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvoledb/driver/ConnectionString.h"
#include "platform/plvoledb/driver/LockRegistry.h"
#include "platform/plvoledb/driver/Postgres.h"
#include "platform/plvoledb/driver/Sqlite.h"

namespace {
std::atomic<std::uint64_t> g_NextSessionId{1};
std::atomic<SqlConnection*> g_pDefaultConnection{nullptr};

std::atomic<bool> g_bErroreMostrato{false};
}  // namespace

const char* const kCommitInDoubt =
	"La connessione al database si e' interrotta durante la conferma delle modifiche: non si sa se le modifiche "
	"sono state salvate: verificare i dati prima di ripetere il lavoro.";

SqlException FromDbError(const plv::db::DbError& e)
{
	// Two users' work that waited each for the other (deadlock_detected, serialization_failure):
	// the server ended this one, which a person can only try again.
	if (e.SqlState() == "40P01" || e.SqlState() == "40001")
		return SqlException("Un altro utente aggiornava gli stessi dati nello stesso momento: operazione interrotta dal "
							"database, riprovare.",
							e.Code(), e.IsBusy());
	if (e.Kind() == plv::db::DbErrorKind::CommitInDoubt)
	{
		SqlException x(kCommitInDoubt, e.Code());
		x.SetCommitInDoubt();
		return x;
	}
	SqlException x(e.what(), e.Code(), e.IsBusy());
	// unique_violation; SQLite's primary key and unique constraints.
	if (e.SqlState() == "23505" || e.Code() == 1555 || e.Code() == 2067)
		x.SetDuplicateKey();
	// in_failed_sql_transaction: the statement was not even tried.
	if (e.SqlState() == "25P02")
		x.SetFollowsFailure();
	return x;
}

namespace {

CString SavepointName(int depth)
{
	return CString::Formatted("plv_sp%d", depth);
}

CString ColumnType(const DataObj& obj, bool bServer)
{
	if (bServer)
	{
		// As SQL Server keeps them: 32-bit integers (enumerations too), doubles for money,
		// dates without time of day unless the object carries one.
		switch (obj.GetDataType())
		{
		case DATA_STR_TYPE: return CString(plv::db::PostgresTextType()) + " NOT NULL DEFAULT ''";
		case DATA_DATE_TYPE:
		{
			auto pDate = dynamic_cast<const DataDate*>(&obj);
			return pDate && pDate->IsFullDate() ? "timestamp(0) NOT NULL DEFAULT '1799-12-31 00:00:00'"
												: "date NOT NULL DEFAULT '1799-12-31'";
		}
		case DATA_DBL_TYPE:
		case DATA_MON_TYPE:
		case DATA_QTY_TYPE:
		case DATA_PERC_TYPE: return "double precision NOT NULL DEFAULT 0";
		case DATA_LNG_TYPE: return "bigint NOT NULL DEFAULT 0";  // the data object holds 64 bits
		case DATA_BOOL_TYPE: return "smallint NOT NULL DEFAULT 0";
		default: return "integer NOT NULL DEFAULT 0";
		}
	}
	switch (obj.GetDataType())
	{
	case DATA_STR_TYPE: return "TEXT COLLATE NOCASE NOT NULL DEFAULT ''";
	case DATA_DATE_TYPE: return "TEXT NOT NULL DEFAULT '1799-12-31'";
	case DATA_DBL_TYPE:
	case DATA_MON_TYPE:
	case DATA_QTY_TYPE:
	case DATA_PERC_TYPE: return "REAL NOT NULL DEFAULT 0";
	default: return "INTEGER NOT NULL DEFAULT 0";
	}
}

// Server row locks are advisory locks keyed by the folded table and key texts: every session
// of the server that asks for the row's lock sees it, and each lock is released on its own.
std::int64_t LockKeyPart(const CString& text)
{
	std::uint32_t hash = 2166136261u;  // FNV-1a
	for (char c : text.str())
	{
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char>(c - 'A' + 'a');
		hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
	}
	return static_cast<std::int32_t>(hash);
}

void AppendQuoted(std::string& out, const CString& identifier)
{
	out += '"';
	for (char c : identifier.str())
	{
		out += c;
		if (c == '"')
			out += '"';
	}
	out += '"';
}

CString Quoted(const CString& identifier)
{
	std::string q;
	AppendQuoted(q, identifier);
	return CString(std::move(q));
}

std::unique_ptr<SqlRecord> CreateRecord(CRuntimeClass* pClass)
{
	CObject* p = pClass ? pClass->CreateObject() : nullptr;
	SqlRecord* pRec = DynamicDownCast<SqlRecord>(p);
	if (!pRec)
		delete p;
	return std::unique_ptr<SqlRecord>(pRec);
}

const char* const kReleaseTable = "Plv_DatabaseRelease";
}  // namespace

// ---- SqlSession ------------------------------------------------------------------------------

SqlSession::SqlSession(SqlConnection* pConnection, BOOL bUpdatable, CPLVContext* pContext)
	: m_pConnection(pConnection), m_pContext(pContext), m_nId(g_NextSessionId++), m_bUpdatable(bUpdatable != FALSE)
{
}

SqlSession::~SqlSession()
{
	UnlockAll();
}

void SqlSession::UnlockAll()
{
	if (!m_pConnection || !m_pConnection->IsValid())
		return;
	auto held = std::move(m_ServerLocks);
	m_ServerLocks.clear();
	for (auto& [table, key] : held)
		m_pConnection->ServerLock(CString(table), CString(key), false);
	plv::db::LockRegistry::Instance().UnlockAll(m_nId, m_pConnection->GetDatabasePath().str());
}

plv::db::Connection& SqlSession::Db() const
{
	if (!m_pConnection)
		throw SqlException("Connessione al database non valida.");
	return m_pContext ? m_pContext->Db() : m_pConnection->Db();
}

BOOL SqlSession::IsInTransaction() const
{
	if (!m_pConnection || !m_pConnection->IsValid())
		return FALSE;
	if (!m_pConnection->IsServer())
		return m_pConnection->IsInTransaction();
	return Db().InTransaction();
}

long SqlSession::ExecuteSQL(LPCTSTR sql, const std::vector<const DataObj*>& params)
{
	if (!m_pConnection)
	{
		AfxNoteDatabaseChange();
		throw SqlException("Connessione al database non valida.");
	}
	if (!m_pConnection->IsServer())
		return m_pConnection->ExecuteSQL(sql, params);
	try
	{
		plv::db::Connection& db = Db();
		AfxNoteStatementChange(sql, db);
		std::vector<plv::db::Value> values;
		values.reserve(params.size());
		for (const DataObj* p : params)
			values.push_back(m_pConnection->StoredValue(*p));
		return static_cast<long>(db.Execute(sql, values));
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
}

void SqlSession::SendSQL(LPCTSTR sql, const std::vector<const DataObj*>& params)
{
	if (!m_pConnection)
		throw SqlException("Connessione al database non valida.");
	try
	{
		if (!m_pConnection->IsServer() && m_pConnection->GetTransactionDepth() == 0)
			m_pConnection->ReleaseReadSnapshot();
		plv::db::Connection& db = Db();
		AfxNoteStatementChange(sql, db);
		std::unique_ptr<plv::db::Statement> st = db.PrepareReused(sql);
		for (size_t i = 0; i < params.size(); ++i)
			st->Bind(static_cast<int>(i) + 1, m_pConnection->StoredValue(*params[i]));
		st->Send();
		if (auto pool = db.Reusable().lock())
			pool->Keep(std::move(st));
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
}

BOOL SqlSession::TryServerLock(const CString& table, const CString& key)
{
	if (HoldsServerLock(table, key))
		return TRUE;
	if (!m_pConnection->ServerLock(table, key, true))
		return FALSE;
	m_ServerLocks.emplace(table.str(), key.str());
	return TRUE;
}

void SqlSession::ReleaseServerLock(const CString& table, const CString& key)
{
	if (m_ServerLocks.erase({table.str(), key.str()}))
		m_pConnection->ServerLock(table, key, false);
}

BOOL SqlSession::HoldsServerLock(const CString& table, const CString& key) const
{
	return m_ServerLocks.count({table.str(), key.str()}) > 0;
}

// ---- SqlConnection ---------------------------------------------------------------------------

std::unique_ptr<SqlConnection> SqlConnection::Open(const CString& target, OpenMode mode)
{
	try
	{
		if (IsServerTarget(target))
		{
			plv::db::PostgresOpening opening(target.str());
			return Open(opening, target);
		}
		// Never a file named after an address that would hold its password.
		if (plv::db::HasPostgresAddressShape(target.str()))
			throw plv::db::DbError("the PostgreSQL address cannot be read: a quote left open or a word that is no "
								   "keyword=value");
		auto db = plv::db::OpenSqlite(target.str(), mode == CREATE_IF_MISSING ? plv::db::OpenMode::CreateIfMissing
																				: plv::db::OpenMode::OpenExisting);
		return std::make_unique<SqlConnection>(std::move(db));
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
}

std::unique_ptr<SqlConnection> SqlConnection::Open(plv::db::PostgresOpening& opening, const CString& target)
{
	try
	{
		return std::make_unique<SqlConnection>(opening.Finish(), target.str());
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
}

BOOL SqlConnection::IsServerTarget(const CString& target)
{
	return plv::db::IsPostgresTarget(target.str());
}

SqlConnection::SqlConnection(std::unique_ptr<plv::db::Connection> db, std::string serverTarget)
	: m_pDb(std::move(db)),
	  m_bServer(m_pDb && m_pDb->BackendName() == "postgresql"),
	  m_strServerTarget(std::move(serverTarget)),
	  m_pDefaultSession(std::make_unique<SqlSession>(this, TRUE))
{
	m_pDefaultSession->SetAutocommit(TRUE);
}

// What a live SqlSchemaCheck knows of a connection's schema, with the changes made since.
struct SqlSchemaRead
{
	// A table registered while a deferred check lives, checked at the check's end when needed.
	struct Pending
	{
		CString part;
		std::unique_ptr<SqlRecord> pRecord;
	};

	int nChecks = 0;
	// The tables registered are checked at the end of the outermost check, and only when the
	// fingerprints kept in the database say that the registration changed.
	bool bDeferred = false;
	std::unique_ptr<plv::db::Schema> pTables;  // null when not read (or not readable) at once
	bool bReleasesRead = false;
	bool bReleaseTable = false;  // the releases table is known to be there
	std::map<CString, int> releases;  // by upper-case library name
	CString part;
	std::vector<Pending> pending;
	bool bFinished = false;
};

namespace {
std::mutex g_SchemaMutex;
std::map<const SqlConnection*, SqlSchemaRead> g_Schemas;

// The live check of a connection, if any.
SqlSchemaRead* CheckOf(const SqlConnection* pConnection)
{
	std::lock_guard lock(g_SchemaMutex);
	auto it = g_Schemas.find(pConnection);
	return it == g_Schemas.end() ? nullptr : &it->second;
}

std::string SchemaKey(const CString& table)
{
	std::string key = table.str();
	for (char& c : key)
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char>(c - 'A' + 'a');
	return key;
}

// Where a part's fingerprint is kept: a row of the releases table that no library's name takes.
CString FingerprintKey(const CString& part)
{
	return part + ":schema";
}

// What the fingerprint covers, a new word when the check itself changes what it makes.
const char* const kFingerprintFormat = "kvz-schema 1\n";

// A part's fingerprint: its tables' definitions and, where the database keeps one, the schema's
// version, so that a change made by hand (a table dropped) is checked again. Never 0, which
// stands for none.
int Fingerprint(const std::string& definitions, std::int64_t version)
{
	std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
	auto add = [&](std::string_view text) {
		for (unsigned char c : text)
			hash = (hash ^ c) * 1099511628211ull;
	};
	add(definitions);
	add(std::to_string(version));
	// The releases' column is a 32-bit integer on a server.
	const int folded = static_cast<int>((hash ^ (hash >> 31) ^ (hash >> 62)) & 0x7fffffff);
	return folded ? folded : 1;
}
}  // namespace

SqlSchemaCheck::SqlSchemaCheck(SqlConnection* pConnection) : m_pConnection(pConnection)
{
	if (!m_pConnection || !m_pConnection->IsValid())
	{
		m_pConnection = nullptr;
		return;
	}
	{
		std::lock_guard lock(g_SchemaMutex);
		if (g_Schemas[m_pConnection].nChecks++ > 0)
			return;
	}
	SqlSchemaRead* pCheck = CheckOf(m_pConnection);
	// Inside a transaction a failed reading would end it on a server: the schema is read at once.
	if (!m_pConnection->Db().InTransaction())
	{
		pCheck->bDeferred = true;
		m_pConnection->ReadReleases(*pCheck);
		return;
	}
	try
	{
		pCheck->pTables = std::make_unique<plv::db::Schema>(m_pConnection->Db().ReadSchema());
	}
	catch (const plv::db::DbError&)
	{
		// Not readable at once (a view over a missing table, say): asked table by table.
	}
}

SqlSchemaCheck::~SqlSchemaCheck()
{
	if (!m_pConnection)
		return;
	try
	{
		Finish();
	}
	catch (const std::exception&)
	{
		// Each failure was shown; a caller that needs to know calls Finish itself.
	}
	std::lock_guard lock(g_SchemaMutex);
	auto it = g_Schemas.find(m_pConnection);
	if (it != g_Schemas.end() && --it->second.nChecks == 0)
		g_Schemas.erase(it);
}

void SqlSchemaCheck::SetPart(const CString& part)
{
	if (SqlSchemaRead* pCheck = m_pConnection ? CheckOf(m_pConnection) : nullptr)
		pCheck->part = part;
}

std::vector<CString> SqlSchemaCheck::Finish()
{
	SqlSchemaRead* pCheck = m_pConnection ? CheckOf(m_pConnection) : nullptr;
	if (!pCheck || pCheck->nChecks > 1 || std::exchange(pCheck->bFinished, true))
		return {};
	return m_pConnection->CheckPendingTables(*pCheck);
}

SqlConnection::~SqlConnection()
{
	for (SqlTable* pTable : m_PendingCursors)
		pTable->m_pPendingOn = nullptr;
	m_pDefaultSession.reset();
	if (m_pDb && m_pDb->InTransaction())
		m_pDb->Rollback();  // never commit half a document's work on the way out
	if (g_pDefaultConnection.load() == this)
		g_pDefaultConnection = nullptr;
}

std::unique_ptr<plv::db::Connection> SqlConnection::AcquireServerHandle()
{
	if (!m_IdleHandles.empty())
	{
		auto handle = std::move(m_IdleHandles.back());
		m_IdleHandles.pop_back();
		return handle;
	}
	if (m_strServerTarget.empty())
		throw SqlException("Nessuna connessione al server per un contesto proprio.");
	try
	{
		return plv::db::OpenPostgres(m_strServerTarget);
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
}

void SqlConnection::ReturnServerHandle(std::unique_ptr<plv::db::Connection> handle)
{
	// Every usable one is kept: there are never more than the transactions once open together,
	// and the statements a table prepared on one stay valid while the connection lives.
	if (!handle)
		return;
	try
	{
		if (handle->IsUsable() && handle->InTransaction())
		{
			try
			{
				handle->Rollback();
			}
			catch (const plv::db::DbError&)
			{
				// lost on the way: kept below as such
			}
		}
		if (handle->IsUsable() && !handle->InTransaction())
			m_IdleHandles.push_back(std::move(handle));
		else if (!handle->IsUsable())
			m_LostHandles.push_back(std::move(handle));  // the server has dropped its session already
	}
	catch (...)
	{
		// A handle that cannot be kept is closed: the server rolls back what it still holds.
	}
}

bool SqlConnection::LendOwnHandle(CPLVContext* pContext)
{
	if (m_pLentTo || !m_pDb || !m_pDb->IsUsable() || m_pDb->InTransaction())
		return false;
	m_pLentTo = pContext;
	return true;
}

void SqlConnection::EndLoan()
{
	m_pLentTo = nullptr;
	if (m_bTransactionInLent)  // its levels ended with the context's transaction
	{
		m_bTransactionInLent = false;
		m_nTransactionDepth = 0;
	}
	try
	{
		if (m_pDb->IsUsable() && m_pDb->InTransaction())
			m_pDb->Rollback();
	}
	catch (const plv::db::DbError&)
	{
		// lost on the way: the server has undone it
	}
}

BOOL SqlConnection::ServerLock(const CString& table, const CString& key, bool bLock)
{
	// Row locks are session locks, kept and released apart from any transaction: on the
	// connection's own handle, or on one of their own for a lock asked for while a transaction
	// is open there (a failing statement of it could leave a lock nobody can release). Each is
	// released on the handle that took it.
	const std::pair<std::string, std::string> row{table.str(), key.str()};
	auto held = m_ServerLockHolders.find(row);
	try
	{
		LockStatements* pOn = nullptr;
		if (!bLock)
		{
			if (held == m_ServerLockHolders.end())
				return TRUE;
			pOn = held->second ? &m_OwnLocks : &m_MainLocks;
			m_ServerLockHolders.erase(held);
		}
		else
		{
			const bool bOwn = Db().InTransaction();
			pOn = bOwn ? &m_OwnLocks : &m_MainLocks;
			if (bOwn && !m_pLockHandle)
				m_pLockHandle = AcquireServerHandle();
		}
		LockStatements& on = *pOn;
		if (!on.pTryLock)
		{
			plv::db::Connection& db = &on == &m_OwnLocks ? *m_pLockHandle : Db();
			on.pTryLock = db.Prepare("SELECT pg_catalog.pg_try_advisory_lock(?, ?)");
			on.pUnlock = db.Prepare("SELECT pg_catalog.pg_advisory_unlock(?, ?)");
		}
		plv::db::Statement& st = bLock ? *on.pTryLock : *on.pUnlock;
		st.Bind(1, LockKeyPart(GetDatabasePath() + "\x1f" + table));  // schemas of one database apart
		st.Bind(2, LockKeyPart(key));
		bool granted = st.Step() && st.Column(0) == plv::db::Value(std::int64_t(1));
		st.Reset();
		if (bLock && granted)
			m_ServerLockHolders[row] = &on == &m_OwnLocks;
		return granted;
	}
	catch (const plv::db::DbError& e)
	{
		if (bLock)
			throw FromDbError(e);
		return FALSE;  // the server ends the locks of a handle that is gone
	}
}

plv::db::Connection& SqlConnection::Db() const
{
	if (!m_pDb)
		throw SqlException("Connessione al database non valida.");
	return *m_pDb;
}

CString SqlConnection::GetDatabasePath() const
{
	return m_pDb ? CString(m_pDb->Path()) : CString();
}

CString SqlConnection::GetDatabaseFolder() const
{
	if (m_bServer)
		return CString();
	return CString(std::filesystem::path(GetDatabasePath().str()).parent_path().string());
}

DataValue SqlConnection::StoredValue(const DataObj& obj) const
{
	DataValue value = obj.GetDataValue();
	if (m_bServer && obj.GetDataType() == DATA_ENUM_TYPE)
		if (auto p = std::get_if<std::int64_t>(&value))
			return std::int64_t(static_cast<std::int32_t>(static_cast<std::uint32_t>(*p)));
	return value;
}

CString SqlConnection::GetTextColumnType() const
{
	return m_bServer ? CString(plv::db::PostgresTextType()) : CString("TEXT COLLATE NOCASE");
}

void SqlConnection::ReleaseReadSnapshot()
{
	// A server's results are read whole: no statement holds a snapshot while its rows are walked.
	if (m_bServer)
		return;
	auto pending = m_PendingCursors;  // each one leaves the list
	for (SqlTable* pTable : pending)
		pTable->BufferPendingRows();
}

void SqlConnection::BeginTransaction()
{
	try
	{
		if (m_nTransactionDepth == 0 && m_pLentTo)
		{
			// A context's transaction is open on the handle: this one is a level of it.
			Db().Savepoint(SavepointName(0).str());
			m_bTransactionInLent = true;
		}
		else if (m_nTransactionDepth == 0)
		{
			ReleaseReadSnapshot();  // the transaction must start on the latest commit
			Db().Begin();
		}
		else
			Db().Savepoint(SavepointName(m_nTransactionDepth).str());
		++m_nTransactionDepth;
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
}

void SqlConnection::CommitTransaction()
{
	if (m_nTransactionDepth == 0)
		return;
	try
	{
		if (m_nTransactionDepth == 1 && m_bTransactionInLent)
		{
			Db().Release(SavepointName(0).str());
			m_bTransactionInLent = false;
			AfxNoteDatabaseChange();
		}
		else if (m_nTransactionDepth == 1)
		{
			Db().Commit();
			AfxNoteCommit(Db());
		}
		else
		{
			Db().Release(SavepointName(m_nTransactionDepth - 1).str());
			AfxNoteDatabaseChange();
		}
		--m_nTransactionDepth;
	}
	catch (const plv::db::DbError& e)
	{
		// A commit that fails rolls back; a savepoint kept open leaves the transaction as it was.
		AfxNoteRollback(Db(), m_nTransactionDepth == 1 && !m_bTransactionInLent);
		throw FromDbError(e);
	}
}

void SqlConnection::RollbackTransaction()
{
	if (m_nTransactionDepth == 0)
		return;
	if (m_pDb)
		AfxNoteRollback(*m_pDb, m_nTransactionDepth == 1 && !m_bTransactionInLent);
	else
		AfxNoteDatabaseChange();
	--m_nTransactionDepth;
	// SQLite ends the whole transaction itself on a full disk or an I/O error: none of its
	// savepoints is left to go back to.
	const bool bSavepoint = m_nTransactionDepth > 0 || m_bTransactionInLent;
	if (bSavepoint && m_pDb && !m_pDb->InTransaction())
	{
		if (m_nTransactionDepth == 0)
			m_bTransactionInLent = false;
		return;
	}
	try
	{
		if (m_nTransactionDepth == 0 && m_bTransactionInLent)
		{
			m_bTransactionInLent = false;
			Db().RollbackTo(SavepointName(0).str());
			Db().Release(SavepointName(0).str());
		}
		else if (m_nTransactionDepth == 0)
		{
			ReleaseReadSnapshot();  // a rollback may abort pending statements
			Db().Rollback();
		}
		else
		{
			CString sp = SavepointName(m_nTransactionDepth);
			Db().RollbackTo(sp.str());
			Db().Release(sp.str());
		}
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
}

long SqlConnection::ExecuteSQL(LPCTSTR sql, const std::vector<const DataObj*>& params)
{
	if (m_pDb)
		AfxNoteStatementChange(sql, *m_pDb);
	else
		AfxNoteDatabaseChange();
	try
	{
		if (m_nTransactionDepth == 0)
			ReleaseReadSnapshot();
		std::vector<plv::db::Value> values;
		values.reserve(params.size());
		for (const DataObj* p : params)
			values.push_back(StoredValue(*p));
		return static_cast<long>(Db().Execute(sql, values));
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
}

namespace {
// A schema change on a server waits for every session that uses the table, and while it waits
// every later user of the table waits behind it: a company busy with another user's batch must
// say so at once rather than stop everyone for the whole default lock wait.
constexpr int kSchemaLockTimeoutMs = 1000;
const char* const kSchemaBusy =
	"The company's tables need a change (%s), but another user's work is using them: try again when it ends.";
}  // namespace

void SqlConnection::ChangeSchema(const CString& sql)
{
	if (m_bSchemaBusy)  // the tables are still in use: no second wait, no second message
		throw plv::db::DbError("the tables are in use by another session", 0, plv::db::DbErrorKind::Busy);
	if (!m_bServer || Db().InTransaction())
	{
		Db().Execute(sql.str());
		return;
	}
	Db().Begin();
	try
	{
		Db().Execute(CString::Formatted("SET LOCAL lock_timeout TO %d", kSchemaLockTimeoutMs).str());
		Db().Execute(sql.str());
		Db().Commit();
	}
	catch (...)
	{
		Db().Rollback();
		throw;
	}
}

CString SqlConnection::CreateTableSql(const SqlRecord& record, BOOL bServer)
{
	// Written for every table at each opening (the schema's fingerprint): one string, no copies.
	std::string sql = "CREATE TABLE IF NOT EXISTS ";
	sql.reserve(64 * (record.GetSize() + 1));
	AppendQuoted(sql, record.GetTableName());
	sql += " (";
	bool first = true;
	for (int i = 0; i < record.GetSize(); ++i)
	{
		if (record.IsLocal(i))
			continue;
		if (!first)
			sql += ", ";
		first = false;
		AppendQuoted(sql, record.GetItem(i)->m_strColumnName);
		sql += ' ';
		sql += ColumnType(*record.GetDataObjAt(i), bServer != FALSE).str();
	}
	// Rows of a table without a key are found again by rowid, which a server table must declare.
	if (bServer && record.GetPrimaryKey().empty())
		sql += std::string(first ? "" : ", ") + "\"rowid\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
	if (!record.GetPrimaryKey().empty())
	{
		sql += ", PRIMARY KEY (";
		for (size_t k = 0; k < record.GetPrimaryKey().size(); ++k)
		{
			if (k)
				sql += ", ";
			AppendQuoted(sql, record.GetPrimaryKey()[k]);
		}
		sql += ")";
	}
	sql += ")";
	return CString(std::move(sql));
}

BOOL SqlConnection::RegisterCatalogEntry(LPCTSTR, const CPLVNamespace& ns, CRuntimeClass* pRecordClass, int kind)
{
	if (!IsValid())
		return FALSE;
	std::unique_ptr<SqlRecord> pRec = CreateRecord(pRecordClass);
	if (!pRec)
		return FALSE;
	const CString table = pRec->GetTableName();
	if (kind == SqlRecord::TABLE_TYPE)
	{
		SqlSchemaRead* pCheck = CheckOf(this);
		if (pCheck && pCheck->bDeferred)
			pCheck->pending.push_back({pCheck->part, std::move(pRec)});
		else if (!CheckTable(*pRec, pCheck ? pCheck->pTables.get() : nullptr))
			return FALSE;
	}
	CString upper = table;
	upper.MakeUpper();
	m_Catalog[upper] = CatalogEntry{table, ns, pRecordClass, kind};
	return TRUE;
}

namespace {
// Names as CompareNoCase matches them.
std::set<std::string> FoldedNames(const std::vector<std::string>& names)
{
	std::set<std::string> out;
	for (const std::string& n : names)
		out.insert(Utf8ToUpper(n));
	return out;
}

CString IndexName(const CString& table, int n)
{
	return table + CString::Formatted("_ix%d", n);
}

// What a table's registration asks of the database: its definition and its indexes.
std::string TableDefinition(const SqlRecord& record, bool bServer)
{
	std::string text = SqlConnection::CreateTableSql(record, bServer).str();
	int n = 0;
	for (auto& index : record.GetIndexes())
	{
		text += "\n" + IndexName(record.GetTableName(), ++n).str() + " (";
		for (size_t k = 0; k < index.size(); ++k)
			text += (k ? ", " : "") + index[k].str();
		text += ")";
	}
	return text + "\n";
}
}  // namespace

std::vector<std::pair<CString, CString>> SqlConnection::TableChangesNeeded(const SqlRecord& record,
																			plv::db::Schema* pTables)
{
	const CString table = record.GetTableName();
	std::vector<std::pair<CString, CString>> steps;
	// The schema read at once, else asked table by table.
	plv::db::TableSchema* pKnown = nullptr;
	bool bExists = false;
	if (pTables)
	{
		auto it = pTables->find(SchemaKey(table));
		bExists = it != pTables->end();
		if (bExists)
			pKnown = &it->second;
	}
	else
		bExists = Db().TableExists(table.str());
	if (!bExists)
	{
		steps.emplace_back(CreateTableSql(record, m_bServer), "created table " + table);
		if (pTables)
		{
			pKnown = &(*pTables)[SchemaKey(table)];
			for (int i = 0; i < record.GetSize(); ++i)
				if (!record.IsLocal(i))
					pKnown->columns.push_back(record.GetItem(i)->m_strColumnName.str());
		}
	}
	else
	{
		// A newer release of the record may bind columns the table lacks.
		const std::set<std::string> existing = FoldedNames(pKnown ? pKnown->columns : Db().TableColumns(table.str()));
		for (int i = 0; i < record.GetSize(); ++i)
		{
			if (record.IsLocal(i))
				continue;
			const CString& col = record.GetItem(i)->m_strColumnName;
			if (existing.count(Utf8ToUpper(col.str())))
				continue;
			steps.emplace_back("ALTER TABLE " + Quoted(table) + " ADD COLUMN " + Quoted(col) + " " +
								   ColumnType(*record.GetDataObjAt(i), m_bServer),
							   "added column " + table + "." + col);
			if (pKnown)
				pKnown->columns.push_back(col.str());
		}
	}
	// An index already there is not created again: on a server even a statement that
	// changes nothing waits for the table's writers, so an up-to-date company opens without one.
	// A table made just now has none.
	const std::set<std::string> present =
		bExists ? FoldedNames(pKnown ? pKnown->indexes : Db().TableIndexes(table.str())) : std::set<std::string>{};
	int n = 0;
	for (auto& index : record.GetIndexes())
	{
		const CString name = IndexName(table, ++n);
		if (present.count(Utf8ToUpper(name.str())))
			continue;
		CString sql = CString::Formatted("CREATE INDEX IF NOT EXISTS %s ON %s (", Quoted(name).GetString(),
										 Quoted(table).GetString());
		for (size_t k = 0; k < index.size(); ++k)
			sql += (k ? ", " : "") + Quoted(index[k]);
		steps.emplace_back(sql + ")", CString());
		if (pKnown)
			pKnown->indexes.push_back(name.str());
	}
	return steps;
}

BOOL SqlConnection::CheckTable(const SqlRecord& record, plv::db::Schema* pTables)
{
	const CString table = record.GetTableName();
	try
	{
		for (const auto& [sql, change] : TableChangesNeeded(record, pTables))
		{
			ChangeSchema(sql);
			if (!change.IsEmpty())
				m_SchemaChanges.push_back(change);
		}
	}
	catch (const plv::db::DbError& e)
	{
		if (m_bServer && e.IsBusy())
		{
			if (!std::exchange(m_bSchemaBusy, true))
				SqlException(CString::Formatted(kSchemaBusy, table.GetString())).ShowError();
		}
		else
			SqlException(e.what()).ShowError();
		return FALSE;
	}
	return TRUE;
}

bool SqlConnection::ChangeSchemaAtOnce(SqlSchemaRead& check)
{
	// On a server, a new company's tables (or a new release's changes) are made in one transaction
	// and one round trip; a failure is told table by table by the caller, as without it.
	if (!m_bServer || !check.pTables || m_bSchemaBusy || Db().InTransaction())
		return false;
	plv::db::Schema planned = *check.pTables;
	std::string script;
	std::vector<CString> changes;
	for (const SqlSchemaRead::Pending& t : check.pending)
		for (auto& [sql, change] : TableChangesNeeded(*t.pRecord, &planned))
		{
			script += (script.empty() ? "" : ";\n") + sql.str();
			if (!change.IsEmpty())
				changes.push_back(change);
		}
	if (script.empty())
		return true;
	try
	{
		ChangeSchema(CString(std::move(script)));
	}
	catch (const plv::db::DbError&)
	{
		return false;
	}
	*check.pTables = std::move(planned);
	m_SchemaChanges.insert(m_SchemaChanges.end(), changes.begin(), changes.end());
	return true;
}

std::vector<CString> SqlConnection::CheckPendingTables(SqlSchemaRead& check)
{
	if (check.pending.empty())
		return {};
	// Each part's registration as the database must hold it, parts in the order they came.
	std::vector<std::pair<CString, std::string>> parts;
	for (const SqlSchemaRead::Pending& t : check.pending)
	{
		auto it = std::find_if(parts.begin(), parts.end(), [&](auto& p) { return p.first == t.part; });
		if (it == parts.end())
			it = parts.insert(parts.end(), {t.part, kFingerprintFormat});
		it->second += TableDefinition(*t.pRecord, m_bServer);
	}
	auto version = [&]() -> std::int64_t {
		try
		{
			return Db().SchemaVersion();
		}
		catch (const plv::db::DbError&)
		{
			return -1;  // the catalog is read; a later reading fails with the reason
		}
	};
	const std::int64_t before = version();
	const bool bUpToDate = std::all_of(parts.begin(), parts.end(), [&](const auto& p) {
		auto it = check.releases.find(Utf8ToUpper(FingerprintKey(p.first).str()).c_str());
		return it != check.releases.end() && it->second == Fingerprint(p.second, before);
	});
	if (bUpToDate)
		return {};

	// Read once for every table; what is missing is made.
	try
	{
		check.pTables = std::make_unique<plv::db::Schema>(Db().ReadSchema());
	}
	catch (const plv::db::DbError&)
	{
		// Not readable at once (a view over a missing table, say): asked table by table.
	}
	std::vector<CString> failed;
	if (!ChangeSchemaAtOnce(check))
		for (const SqlSchemaRead::Pending& t : check.pending)
			if (!CheckTable(*t.pRecord, check.pTables.get()) &&
				std::find(failed.begin(), failed.end(), t.part) == failed.end())
				failed.push_back(t.part);

	// The fingerprints of the schema now, kept for the next opening; a part that failed has
	// none, so that it is checked again. Written where the company can be written only: one
	// opened read-only is checked again each time.
	try
	{
		if (!check.bReleaseTable)
			CreateReleaseTable();  // first: making it changes the schema's version
		check.bReleaseTable = true;
		const std::int64_t after = version();
		for (const auto& [part, definitions] : parts)
		{
			const bool bFailed = std::find(failed.begin(), failed.end(), part) != failed.end();
			SetDatabaseRelease(FingerprintKey(part), bFailed ? 0 : Fingerprint(definitions, after));
		}
	}
	catch (const std::exception&)
	{
	}
	return failed;
}

void SqlConnection::ReadReleases(SqlSchemaRead& check)
{
	check.bReleasesRead = true;
	try
	{
		// Every library's release in one reading, compiled with its run; a company without the
		// table has none.
		auto st = Db().PrepareForRun(CString::Formatted("SELECT Library, Release FROM %s", kReleaseTable).str());
		while (st->Step())
		{
			auto name = st->Column(0);
			auto v = st->Column(1);
			if (!std::holds_alternative<std::string>(name))
				continue;
			check.releases[Utf8ToUpper(std::get<std::string>(name)).c_str()] =
				std::holds_alternative<std::int64_t>(v) ? static_cast<int>(std::get<std::int64_t>(v)) : 0;
		}
		check.bReleaseTable = true;
	}
	catch (const plv::db::DbError&)
	{
		check.releases.clear();
	}
}

void SqlConnection::CreateReleaseTable()
{
	Db().Execute(CString::Formatted("CREATE TABLE IF NOT EXISTS %s (Library %s PRIMARY KEY, Release INTEGER NOT NULL)",
									kReleaseTable, GetTextColumnType().GetString())
					 .str());
}

const CatalogEntry* SqlConnection::GetCatalogEntry(const CString& tableName) const
{
	CString upper = tableName;
	upper.MakeUpper();
	auto it = m_Catalog.find(upper);
	return it == m_Catalog.end() ? nullptr : &it->second;
}

std::vector<CatalogEntry> SqlConnection::GetCatalog() const
{
	std::vector<CatalogEntry> out;
	for (auto& [k, e] : m_Catalog)
		out.push_back(e);
	return out;
}

void SqlConnection::SetDatabaseRelease(const CString& library, int release)
{
	if (GetDatabaseRelease(library) == release)
		return;
	try
	{
		SqlSchemaRead* pCheck = CheckOf(this);
		if (!pCheck || !pCheck->bReleaseTable)
			CreateReleaseTable();
		Db().Execute(CString::Formatted("INSERT INTO %s (Library, Release) VALUES (?, ?) "
										"ON CONFLICT(Library) DO UPDATE SET Release = excluded.Release",
										kReleaseTable)
						 .str(),
					 {library.str(), std::int64_t(release)});
		if (pCheck)
		{
			pCheck->bReleaseTable = true;
			if (pCheck->pTables)
				(*pCheck->pTables)[SchemaKey(kReleaseTable)];
			pCheck->releases[Utf8ToUpper(library.str()).c_str()] = release;
		}
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
}

int SqlConnection::GetDatabaseRelease(const CString& library)
{
	try
	{
		SqlSchemaRead* pCheck = CheckOf(this);
		if (pCheck && !pCheck->bReleasesRead && pCheck->pTables)
		{
			if (pCheck->pTables->count(SchemaKey(kReleaseTable)))
				ReadReleases(*pCheck);
			pCheck->bReleasesRead = true;
		}
		if (pCheck && pCheck->bReleasesRead)
		{
			auto it = pCheck->releases.find(Utf8ToUpper(library.str()).c_str());
			return it == pCheck->releases.end() ? 0 : it->second;
		}
		if (!Db().TableExists(kReleaseTable))
			return 0;
		auto st = Db().Prepare(CString::Formatted("SELECT Release FROM %s WHERE Library = ?", kReleaseTable).str());
		st->Bind(1, library.str());
		if (!st->Step())
			return 0;
		auto v = st->Column(0);
		return std::holds_alternative<std::int64_t>(v) ? static_cast<int>(std::get<std::int64_t>(v)) : 0;
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
}

namespace {
thread_local SqlConnection* t_pThreadDefaultConnection = nullptr;
}

SqlConnection* AfxGetDefaultSqlConnection()
{
	return t_pThreadDefaultConnection ? t_pThreadDefaultConnection : g_pDefaultConnection.load();
}

SqlConnection* AfxSetThreadDefaultSqlConnection(SqlConnection* pConnection)
{
	return std::exchange(t_pThreadDefaultConnection, pConnection);
}

namespace {
std::atomic<std::uint64_t> g_nDatabaseChanges{0};
}  // namespace

std::uint64_t AfxGetDatabaseChanges()
{
	return g_nDatabaseChanges.load(std::memory_order_acquire);
}

void AfxNoteDatabaseChange()
{
	g_nDatabaseChanges.fetch_add(1, std::memory_order_acq_rel);
}

SqlSession* AfxGetDefaultSqlSession()
{
	SqlConnection* p = AfxGetDefaultSqlConnection();
	return p ? p->GetDefaultSqlSession() : nullptr;
}

SqlConnection* AfxSetDefaultSqlConnection(SqlConnection* pConnection)
{
	return g_pDefaultConnection.exchange(pConnection);
}

// ---- CPLVContext -----------------------------------------------------------------------------

CPLVContext::CPLVContext(SqlConnection* pConnection, CBaseDocument* pDocument)
	: m_pConnection(pConnection ? pConnection : AfxGetDefaultSqlConnection()), m_pDocument(pDocument)
{
	m_pUpdatable = std::make_unique<SqlSession>(m_pConnection, TRUE, this);
	m_pReadOnly = std::make_unique<SqlSession>(m_pConnection, FALSE, this);
}

CPLVContext::~CPLVContext()
{
	if (m_bInTransaction)
		Rollback();
	UnlockAll();
	ReturnOwnDb();
}

plv::db::Connection& CPLVContext::Db()
{
	if (!m_pConnection || !m_pConnection->IsServer())
	{
		if (!m_pConnection)
			throw SqlException("Connessione al database non valida.");
		return m_pConnection->Db();
	}
	if (m_pOwnDb)
		return *m_pOwnDb;
	if (m_bOnConnectionDb)
		return m_pConnection->Db();
	// Outside its transaction a context works on the connection's own handle, as any session
	// that is not in one: on the latest commits, or in the context's transaction that runs
	// there. A transaction of the connection's own keeps the handle to itself.
	if (!m_bInTransaction && (!m_pConnection->Db().InTransaction() || m_pConnection->m_pLentTo))
		return m_pConnection->Db();
	return OwnDb();
}

plv::db::Connection& CPLVContext::OwnDb()
{
	// A transaction of its own commits or rolls back apart from every other one (a counter's
	// step apart from the document's transaction): its own server session.
	if (!m_pOwnDb)
		m_pOwnDb = m_pConnection->AcquireServerHandle();
	return *m_pOwnDb;
}

void CPLVContext::ReturnOwnDb()
{
	// Between transactions the context holds no server session: the next context's transaction
	// takes the same one again rather than open another.
	if (m_pOwnDb && m_pConnection)
		m_pConnection->ReturnServerHandle(std::move(m_pOwnDb));
	m_pOwnDb.reset();
	if (m_bOnConnectionDb && m_pConnection)
		m_pConnection->EndLoan();
	m_bOnConnectionDb = false;
}

BOOL CPLVContext::StartTransaction()
{
	m_bBusy = false;
	m_bCommitInDoubt = false;
	SqlException::TransactionBegins();
	if (!m_pConnection || !m_pConnection->IsValid() || m_bInTransaction)
		return FALSE;
	try
	{
		if (m_pConnection->IsServer())
		{
			// The connection's own session serves the first transaction: no second one to open.
			m_bOnConnectionDb = !m_pOwnDb && m_pConnection->LendOwnHandle(this);
			(m_bOnConnectionDb ? m_pConnection->Db() : OwnDb()).Begin();
		}
		else
			m_pConnection->BeginTransaction();
	}
	catch (const SqlException& e)
	{
		m_bBusy = e.IsBusy();
		ReturnOwnDb();
		return FALSE;
	}
	catch (const plv::db::DbError& e)
	{
		m_bBusy = e.IsBusy();
		ReturnOwnDb();
		return FALSE;
	}
	m_bInTransaction = true;
	return TRUE;
}

BOOL CPLVContext::Commit()
{
	if (!m_bInTransaction)
		return FALSE;
	// A failure leaves the transaction to Rollback (on a server it is already undone).
	if (m_pConnection->IsServer())
	{
		plv::db::Connection& db = Db();
		try
		{
			db.Commit();
		}
		catch (const plv::db::DbError& e)
		{
			m_bCommitInDoubt = e.Kind() == plv::db::DbErrorKind::CommitInDoubt;
			AfxNoteRollback(db);
			throw FromDbError(e);
		}
		AfxNoteCommit(db);
	}
	else
	{
		for (; m_nParts > 0; --m_nParts)  // parts left open keep their work
			m_pConnection->CommitTransaction();
		m_pConnection->CommitTransaction();
	}
	m_bInTransaction = false;
	m_nParts = 0;
	++m_nCommits;
	UnlockAll();
	ReturnOwnDb();
	return TRUE;
}

void CPLVContext::Rollback()
{
	if (!m_bInTransaction)
		return;
	if (m_pConnection->IsServer())
		AfxNoteRollback(Db());
	else
		AfxNoteDatabaseChange();  // the connection's rollback below says which handle
	m_bInTransaction = false;
	try
	{
		// Parts still open go with the transaction: on SQLite they are levels of the connection's.
		if (!m_pConnection->IsServer())
			for (; m_nParts > 0; --m_nParts)
				m_pConnection->RollbackTransaction();
		m_nParts = 0;
		if (m_pConnection->IsServer())
			Db().Rollback();
		else
			m_pConnection->RollbackTransaction();
	}
	catch (const SqlException& e)
	{
		e.ShowError();
	}
	catch (const plv::db::DbError& e)
	{
		FromDbError(e).ShowError();
	}
	UnlockAll();
	ReturnOwnDb();
}

BOOL CPLVContext::StartPart()
{
	if (!m_bInTransaction)
		return FALSE;
	try
	{
		if (m_pConnection->IsServer())
			Db().Savepoint(CString::Formatted("plv_part%d", m_nParts).str());
		else
			m_pConnection->BeginTransaction();  // a savepoint inside the open transaction
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
	++m_nParts;
	return TRUE;
}

void CPLVContext::EndPart(BOOL bKeep)
{
	if (!m_bInTransaction || m_nParts == 0)
		return;
	AfxNoteDatabaseChange();
	--m_nParts;
	try
	{
		if (m_pConnection->IsServer())
		{
			const std::string name = CString::Formatted("plv_part%d", m_nParts).str();
			if (!bKeep)
				Db().RollbackTo(name);
			Db().Release(name);
		}
		else if (bKeep)
			m_pConnection->CommitTransaction();
		else
			m_pConnection->RollbackTransaction();
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
}

void CPLVContext::KeepOutOtherWriters(const CString& table)
{
	if (!m_bInTransaction || !m_pConnection->IsServer())
		return;
	try
	{
		// Plain readers and row-lock checks still pass; writers and other keepers wait.
		Db().Execute(("LOCK TABLE " + Quoted(table) + " IN SHARE ROW EXCLUSIVE MODE").str());
	}
	catch (const plv::db::DbError& e)
	{
		throw FromDbError(e);
	}
}

namespace {
constexpr int kBatchLockTimeoutMs = 30000;
}  // namespace

BOOL CPLVContext::KeepOutOtherBatches()
{
	m_bBusy = false;
	if (!m_bInTransaction)
		return FALSE;
	if (!m_pConnection->IsServer())
		return TRUE;  // the transaction holds the database's write lock already
	try
	{
		// Another batch may take a while: it is waited for longer than a row, once, then the
		// statements wait as long as before. One round trip: the subquery (kept apart from the
		// outer query by OFFSET 0) reads the wait, raises it and takes the lock, in that order,
		// before the outer query puts the wait back.
		Db().Execute(CString::Formatted("SELECT pg_catalog.set_config('lock_timeout', w.previous, true) FROM "
										"(SELECT pg_catalog.current_setting('lock_timeout') AS previous, "
										"pg_catalog.set_config('lock_timeout', '%d', true) AS raised, "
										"pg_catalog.pg_advisory_xact_lock(%lld) AS held OFFSET 0) w",
										kBatchLockTimeoutMs,
										static_cast<long long>(plv::db::PostgresBatchLockKey(m_pConnection->GetDatabasePath().str())))
						 .str());
	}
	catch (const plv::db::DbError& e)
	{
		m_bBusy = e.IsBusy();
		if (!m_bBusy)
			FromDbError(e).ShowError();
		return FALSE;
	}
	return TRUE;
}

void CPLVContext::UnlockAll()
{
	m_pUpdatable->UnlockAll();
	m_pReadOnly->UnlockAll();
}

// ---- other companies' databases ----------------------------------------------------------------

SqlConnection* COleDbManager::MakeNewConnection(const CString& connectionString, int, int, int, LPCTSTR, void*)
{
	m_strLastError.Empty();
	try
	{
		plv::db::ConnectionString cs(connectionString.str());
		SqlConnection* pCurrent = AfxGetDefaultSqlConnection();
		std::string folder = pCurrent ? pCurrent->GetDatabaseFolder().str() : std::filesystem::current_path().string();
		auto path = plv::db::ResolveSqlitePath(cs, folder);
		std::unique_ptr<SqlConnection> conn;
		if (path)
		{
			// A second handle on an open file would wait for its writer: the open one is shared.
			std::error_code ec;
			auto canonical = std::filesystem::canonical(*path, ec);
			if (!ec)
				if (SqlConnection* pShared = Share(CString(canonical.string())))
					return pShared;
			conn = SqlConnection::Open(CString(*path), SqlConnection::OPEN_EXISTING);
		}
		else
		{
			// A server database is known by the identity the server gives once connected.
			std::string target = ServerTarget(connectionString);
			conn = std::make_unique<SqlConnection>(plv::db::OpenPostgres(target), target);
		}
		if (SqlConnection* pShared = Share(conn->GetDatabasePath()))
			return pShared;
		SqlConnection* p = conn.get();
		m_Connections.push_back(Handed{p, std::move(conn), 1});
		return p;
	}
	catch (const plv::db::DbError& e)
	{
		m_strLastError = plv::db::RedactSecrets(e.what());
	}
	catch (const SqlException& e)
	{
		m_strLastError = plv::db::RedactSecrets(e.GetMessage().str());
	}
	return nullptr;
}

std::string COleDbManager::ServerTarget(const CString& connectionString)
{
	plv::db::ConnectionString cs(connectionString.str());
	auto get = [&](const char* key, const char* alias) {
		std::string v = cs.Get(key);
		return v.empty() && alias ? cs.Get(alias) : v;
	};
	std::string host = get("Data Source", "Server"), port;
	// "host,port" as SQL Server writes it, or "host:port" (one colon: not an IPv6 address).
	if (auto comma = host.find(','); comma != std::string::npos)
		port = host.substr(comma + 1), host.resize(comma);
	else if (auto colon = host.find(':'); colon != std::string::npos && host.find(':', colon + 1) == std::string::npos)
		port = host.substr(colon + 1), host.resize(colon);
	std::string database = get("Initial Catalog", "Database");
	if (host.empty())
		throw plv::db::DbError("connection string names no server");
	if (database.empty())
		throw plv::db::DbError("connection string names no Initial Catalog");
	return plv::db::PostgresKeywordString({{"host", host},
										   {"port", port},
										   {"dbname", database},
										   {"user", get("User ID", "UID")},
										   {"password", get("Password", "PWD")},
										   {"connect_timeout", get("Connect Timeout", "Timeout")}});
}

CString COleDbManager::BuildConnectionString(const CString& server, const CString& catalog, const CString& user,
											 const CString& password, int nConnectTimeout)
{
	return CString(plv::db::BuildConnectionString({{"Provider", "SQLOLEDB"},
												   {"Data Source", server.str()},
												   {"Initial Catalog", catalog.str()},
												   {"User ID", user.str()},
												   {"Password", password.str()},
												   {"Connect Timeout", std::to_string(nConnectTimeout)}}));
}

SqlConnection* COleDbManager::Share(const CString& identity)
{
	if (identity.IsEmpty())
		return nullptr;
	for (Handed& h : m_Connections)
		if (h.pConnection->GetDatabasePath() == identity)
		{
			++h.nUsers;
			return h.pConnection;
		}
	SqlConnection* pCurrent = AfxGetDefaultSqlConnection();
	if (!pCurrent || !pCurrent->IsValid() || pCurrent->GetDatabasePath() != identity)
		return nullptr;
	m_Connections.push_back(Handed{pCurrent, nullptr, 1});
	return pCurrent;
}

void COleDbManager::CloseConnection(SqlConnection* pConnection)
{
	auto it = std::find_if(m_Connections.begin(), m_Connections.end(),
						   [pConnection](const Handed& h) { return h.pConnection == pConnection; });
	if (it != m_Connections.end() && --it->nUsers == 0)
		m_Connections.erase(it);
}

COleDbManager* AfxGetOleDbMng()
{
	static COleDbManager* manager = new COleDbManager;
	return manager;
}

// ---- SqlException ----------------------------------------------------------------------------

BOOL SqlException::ShownInTransaction()
{
	return g_bErroreMostrato.load();
}

void SqlException::TransactionBegins()
{
	g_bErroreMostrato = false;
}

void SqlException::ShowError(LPCTSTR caption) const
{
	// The server's "current transaction is aborted" after the failure that aborted it tells the
	// user nothing more: the failure's own error was shown.
	if (m_bFollowsFailure && g_bErroreMostrato)
		return;
	g_bErroreMostrato = true;
	CString text = m_strMessage;
	if (text.GetLength() > 255)
	{
		int n = 255;
		while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
			--n;  // never half a UTF-8 character
		text = text.Left(n);
	}
	AfxMessageBox(text, MB_OK | MB_ICONERROR, caption ? caption : "");
}
