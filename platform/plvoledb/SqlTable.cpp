/*
 * Implements a table cursor over a record's bound data objects. It builds SELECT, INSERT, UPDATE
 * and DELETE text from the record's columns and keys, and binds the named parameters in the order
 * they were added to the placeholders. Query loads the first row into the record. MoveNext then
 * serves rows from a buffer or from a statement kept one row ahead; on a local database that
 * statement is registered on the connection's pending list until it is drained or forgotten. A
 * thread-local cache of recent readings, invalidated by the global change count and a time window,
 * lets identical lookups and ReadTogether's batched reads skip the database. Open must come before
 * any definition, since it clears filters and parameters; Update needs AddNew or Edit first.
 */
#include "platform/plvoledb/SqlTable.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <utility>

#include "platform/plvoledb/driver/Driver.h"
#include "platform/plvoledb/driver/LockRegistry.h"

namespace {
// Escapes the wildcards of a LIKE pattern's fixed part; the same on every backend.
constexpr char kLikeEscape = '!';
// Doubles any embedded double quote and wraps the name, so a"b becomes "a""b" and cannot end the
// identifier early.
CString Quoted(const CString& identifier)
{
	CString q = identifier;
	q.Replace("\"", "\"\"");
	return "\"" + q + "\"";
}

// Placeholders in a statement, not counting those inside string literals.
int CountPlaceholders(const CString& sql)
{
	// Each single quote toggles the literal state, so a doubled quote inside a literal toggles
	// twice and stays inside: in 'it''s?' the question mark is not counted.
	int n = 0;
	bool inLiteral = false;
	for (char c : sql.str())
	{
		if (c == '\'')
			inLiteral = !inLiteral;
		else if (c == '?' && !inLiteral)
			++n;
	}
	return n;
}

// Whether pool is the one of db: a handle is known by its pool, which no later one shares.
bool IsPoolOf(const std::weak_ptr<plv::db::StatementPool>& pool, const plv::db::Connection& db)
{
	// Neither weak pointer ordering the other by owner means both share one control block, so the
	// test still holds after the pool has expired, and a pool created later never matches.
	const std::weak_ptr<plv::db::StatementPool> its = db.Reusable();
	return !pool.owner_before(its) && !its.owner_before(pool);
}

// The rows of the last lookups that may be reused (SetReuseRecentRead), newest first, of this
// thread: a thread works on connections of its own. Rows read together with others for the cursor
// that asks next (ReadTogether) serve it once, whether it reuses readings or not.
struct RecentRead
{
	// Ties the entry to one connection handle; a lookup on another handle never matches it.
	std::uint64_t handle;  // plv::db::Connection::Serial
	bool inTransaction;
	// The global change count when the statement started; any entry whose count differs from the
	// current one is discarded.
	std::uint64_t changes;  // AfxGetDatabaseChanges
	std::chrono::steady_clock::time_point when;
	std::string sql;
	std::vector<DataValue> params;
	std::vector<std::vector<DataValue>> rows;
	// Set for ReadTogether's entries: served on the next matching lookup even without reuse, then
	// removed.
	bool once;
};
// At most this many entries per thread; inserting at the front and popping the back drops the
// oldest.
constexpr size_t kRecentReads = 16;
constexpr size_t kRecentRows = 64;  // a larger result is not kept for reuse
thread_local std::vector<RecentRead> t_RecentReads;
// Window in milliseconds, shared by every thread; SetRecentReadWindow changes it for all at their
// next lookup.
std::atomic<std::int64_t> g_RecentWindowMs{1000};

// The rows of that reading kept (true), moved out when they serve once.
bool TakeRecentRead(const plv::db::Connection& db, const std::string& sql, const std::vector<DataValue>& params,
					bool bReuse, std::vector<std::vector<DataValue>>& rows)
{
	if (t_RecentReads.empty())
		return false;
	const std::uint64_t changes = AfxGetDatabaseChanges();
	// Entries written before now minus the window, or before any database change, are pruned
	// before matching.
	const auto oldest = std::chrono::steady_clock::now() - std::chrono::milliseconds(g_RecentWindowMs.load());
	// Anything older is of no use any more.
	std::erase_if(t_RecentReads, [&](const RecentRead& r) { return r.changes != changes || r.when < oldest; });
	// Scans newest first, so the latest matching reading wins; a match needs the same handle,
	// transaction state, SQL text and bound values.
	for (auto it = t_RecentReads.begin(); it != t_RecentReads.end(); ++it)
		if ((it->once || bReuse) && it->handle == db.Serial() && it->inTransaction == db.InTransaction() &&
			it->sql == sql && it->params == params)
		{
			// A reusable entry is copied so it can serve again; a once entry is moved out and
			// erased, and the iterator is not used after the erase.
			if (!it->once)
			{
				rows = it->rows;
				return true;
			}
			rows = std::move(it->rows);
			t_RecentReads.erase(it);
			return true;
		}
	return false;
}

void KeepRecentRead(const plv::db::Connection& db, std::uint64_t changes, const std::string& sql,
					std::vector<DataValue> params, std::vector<std::vector<DataValue>> rows, bool bOnce = false)
{
	// `changes` was taken before the statement ran, so rows are refused if anything changed
	// meanwhile; the row limit applies only to reusable entries, never to once entries.
	if ((!bOnce && rows.size() > kRecentRows) || changes != AfxGetDatabaseChanges())
		return;
	// An older entry for the same handle, SQL and values is replaced rather than kept twice.
	std::erase_if(t_RecentReads, [&](const RecentRead& r) {
		return r.handle == db.Serial() && r.sql == sql && r.params == params;
	});
	t_RecentReads.insert(t_RecentReads.begin(),
						 RecentRead{db.Serial(), db.InTransaction(), changes, std::chrono::steady_clock::now(), sql,
									std::move(params), std::move(rows), bOnce});
	if (t_RecentReads.size() > kRecentReads)
		t_RecentReads.pop_back();
}

// Every row of a statement just run, in its column order.
std::vector<std::vector<DataValue>> AllRows(plv::db::Statement& st)
{
	// Resetting after the last step leaves the statement ready to be bound and run again.
	std::vector<std::vector<DataValue>> rows;
	while (st.Step())
	{
		std::vector<DataValue>& row = rows.emplace_back();
		const int columns = st.ColumnCount();
		row.reserve(static_cast<size_t>(columns));
		for (int c = 0; c < columns; ++c)
			row.push_back(st.Column(c));
	}
	st.Reset();
	return rows;
}

// Strips one leading AND followed by a space or parenthesis: " and (a=1)" gives "(a=1)", while
// "ANDROID = 1" is left alone because its fourth character is R.
CString WithoutLeadingAnd(CString text)
{
	text.Trim();
	if (text.Left(4).CompareNoCase("AND ") == 0 || text.Left(4).CompareNoCase("AND(") == 0)
		text = text.Mid(3).Trim();
	return text;
}

}  // namespace

// ---- SqlRowSet -------------------------------------------------------------------------------

void SqlRowSet::AddParam(LPCTSTR szName, const DataObj& column, int)
{
	// Names compare case-insensitively; a duplicate throws. The trailing int is ignored.
	for (auto& p : m_Params)
		if (p.name.CompareNoCase(szName) == 0)
			throw SqlException(CString::Formatted("Parametro %s gia' definito.", szName));
	Param p;
	p.name = szName;
	// A cleared clone of the column, so later values are converted and stored with the column's
	// own type.
	p.value.reset(column.Clone());
	p.value->Clear();
	m_Params.push_back(std::move(p));
}

// Returns the first parameter whose name matches case-insensitively, and throws when none does.
SqlRowSet::Param& SqlRowSet::FindParam(LPCTSTR szName)
{
	for (auto& p : m_Params)
		if (p.name.CompareNoCase(szName) == 0)
			return p;
	throw SqlException(CString::Formatted("Parametro %s non definito.", szName));
}

BOOL SqlRowSet::ExistParam(LPCTSTR szName) const
{
	for (auto& p : m_Params)
		if (p.name.CompareNoCase(szName) == 0)
			return TRUE;
	return FALSE;
}

void SqlRowSet::SetParamValue(LPCTSTR szName, const DataObj& value)
{
	Param& p = FindParam(szName);
	p.value->Assign(value);
	// A plain value replaces any LIKE pattern set before on the same parameter.
	p.isLike = false;
	p.isSet = true;
}

void SqlRowSet::SetParamLike(LPCTSTR szName, const DataObj& value)
{
	Param& p = FindParam(szName);
	// The pattern is the value as the column stores it (upper case, dates as yyyy-mm-dd).
	p.value->Assign(value);
	// Assigning through the column's clone applies its conversions; a value that is not text falls
	// back to its formatted form.
	DataValue stored = p.value->GetDataValue();
	auto text = std::get_if<std::string>(&stored);
	// Its own "%", "_" and escape characters match only themselves.
	const std::string prefix = text ? *text : p.value->FormatData().str();
	// Escapes each wildcard and the escape character itself, then appends %: the prefix 50%_a
	// becomes 50!%!_a%, and a!b becomes a!!b%.
	std::string pattern;
	for (char c : prefix)
	{
		if (c == '%' || c == '_' || c == kLikeEscape)
			pattern += kLikeEscape;
		pattern += c;
	}
	p.likePattern = CString(pattern + "%");
	p.isLike = true;
	p.isSet = true;
}

// ---- SqlTable --------------------------------------------------------------------------------

void SqlTable::SetRecentReadWindow(std::chrono::milliseconds window)
{
	g_RecentWindowMs = window.count();
}

void SqlTable::ForgetRecentReads()
{
	// Clears only the calling thread's cache.
	t_RecentReads.clear();
}

// Prepares and binds the SELECT of each open table whose placeholders and parameters are complete,
// keeping only tables on the first accepted connection. With two or more, it runs them in one
// RunTogether call and stores each result as a once entry keyed by the same SQL and values Query
// will compute, so each table's next Query takes its rows. A skipped table simply reads on its
// own.
void SqlTable::ReadTogether(const std::vector<SqlTable*>& tables)
{
	struct Lettura
	{
		SqlTable* pTable;
		plv::db::Statement* pStatement;
		std::string sql;
		std::vector<DataValue> values;
	};
	std::vector<Lettura> letture;
	plv::db::Connection* pDb = nullptr;
	try
	{
		for (SqlTable* t : tables)
		{
			if (!t || !t->m_bOpen)
				continue;
			// Rebuilds the SQL and placeholder count when needed, before the count check below.
			const CString& sql = t->SelectSql();
			if (t->m_nPlaceholders != t->GetParamCount() ||
				std::any_of(t->m_Params.begin(), t->m_Params.end(), [](const Param& p) { return !p.isSet; }))
				continue;  // its own reading says what is wrong
			plv::db::Connection& db = t->Session().Db();
			// Tables on another connection are left to read alone.
			if (pDb && &db != pDb)
				continue;
			pDb = &db;
			std::vector<DataValue> values;
			for (auto& p : t->m_Params)
				values.push_back(p.isLike ? DataValue(p.likePattern.str()) : t->Stored(*p.value));
			// The statement sits in the table's own select slot, so a later Query on that table
			// prepares the same text again.
			plv::db::Statement& st = t->Prepared(t->m_pSelect, sql);
			for (size_t n = 0; n < values.size(); ++n)
				st.Bind(static_cast<int>(n) + 1, values[n]);
			letture.push_back({t, &st, sql.str(), std::move(values)});
		}
		if (letture.size() < 2)
			return;
		// Taken before running, so KeepRecentRead refuses the rows if anything changes meanwhile.
		const std::uint64_t changes = AfxGetDatabaseChanges();
		std::vector<plv::db::Statement*> statements;
		for (const Lettura& l : letture)
			statements.push_back(l.pStatement);
		try
		{
			pDb->RunTogether(statements);
		}
		catch (const std::exception& e)
		{
			letture.front().pTable->Raise(e);  // what fails the transaction is the caller's
		}
		// A query that failed alone, run again here, fails again at its own reading.
		for (Lettura& l : letture)
			KeepRecentRead(*pDb, changes, l.sql, std::move(l.values), AllRows(*l.pStatement), true);
	}
	catch (const SqlException&)
	{
		throw;
	}
	catch (const std::exception&)
	{
	}
}

// The third argument is ignored; the table starts closed.
SqlTable::SqlTable(SqlRecord* pRecord, SqlSession* pSession, CObject*) : m_pRecord(pRecord), m_pSession(pSession)
{
}

SqlTable::~SqlTable()
{
	// Releases locks, pending rows and statements held for this table.
	Close();
}

SqlSession* SqlTable::GetSqlSession() const
{
	// Its own session wins; otherwise the record's connection's default session is used, and the
	// result may be null.
	if (m_pSession)
		return m_pSession;
	SqlConnection* pConn = m_pRecord ? m_pRecord->GetConnection() : nullptr;
	return pConn ? pConn->GetDefaultSqlSession() : nullptr;
}

SqlConnection& SqlTable::Connection() const
{
	SqlSession* pSession = GetSqlSession();
	SqlConnection* pConn = pSession ? pSession->GetSqlConnection() : nullptr;
	// Throws when there is no session, no connection or an invalid one; callers use this as the
	// check that a database exists.
	if (!pConn || !pConn->IsValid())
		throw SqlException("Nessuna connessione al database.");
	return *pConn;
}

SqlSession& SqlTable::Session() const
{
	Connection();  // fails without a database
	// Connection() throws first in every case where GetSqlSession would return null, so the
	// dereference has a session.
	return *GetSqlSession();
}

DataValue SqlTable::Stored(const DataObj& obj) const
{
	return Connection().StoredValue(obj);
}

// Never returns. Driver errors go through FromDbError, which keeps their details; any other error
// becomes a message-only SqlException.
void SqlTable::Raise(const std::exception& e) const
{
	if (auto db = dynamic_cast<const plv::db::DbError*>(&e))
		throw FromDbError(*db);
	throw SqlException(e.what());
}

// The last two flags are ignored. Close comes first, so reopening drops pending rows, locks and
// statements; the connection check comes before m_bOpen is set, so a failure leaves the table
// closed. Parameters are cleared too, so AddParam calls must follow Open.
void SqlTable::Open(BOOL bUpdatable, BOOL, BOOL)
{
	Close();
	if (!m_pRecord)
		throw SqlException("Tabella senza record.");
	Connection();  // fails early without a database
	m_bUpdatable = bUpdatable != FALSE;
	m_bOpen = true;
	// A new opening is a new definition.
	ClearParams();
	m_strFilter.Empty();
	m_strSort.Empty();
	m_strGroupBy.Empty();
	m_bSelectAll = false;
	m_bUnordered = false;
	m_Selected.clear();
	m_Funs.clear();
	m_bSqlValid = false;
	m_strInsertSql.Empty();
	m_strUpdateSql.Empty();
	m_strDeleteSql.Empty();
	// The record's bindings are fixed once it is built.
	m_Columns.clear();
	m_Objs.clear();
	for (int i = 0; i < m_pRecord->GetSize(); ++i)
	{
		m_Objs.push_back(m_pRecord->GetDataObjAt(i));
		if (!m_pRecord->IsLocal(i))
			m_Columns.push_back(i);
	}
	m_Keys.clear();
	for (auto& k : m_pRecord->GetPrimaryKey())
	{
		// Key names not found in the record are skipped.
		int i = m_pRecord->GetIndexFromColumnName(k);
		if (i >= 0)
			m_Keys.push_back(i);
	}
}

void SqlTable::Close()
{
	// Rows a batch insert added and not sent yet stay with the connection.
	m_pBulk.reset();
	m_pBulkPool.reset();
	// Takes this cursor off the connection's pending list as well as dropping its buffered rows.
	ForgetPending();
	UnlockAll();
	KeepStatements();
	m_bOpen = false;
	// Marking the cursor empty and at EOF makes MoveNext return at once and Edit or Delete refuse.
	m_bEmpty = m_bEOF = true;
	m_EditMode = EditMode::None;
}

void SqlTable::CheckOpen(const char* what) const
{
	if (!m_bOpen)
		throw SqlException(CString::Formatted("%s: tabella %s non aperta.", what, m_pRecord ? m_pRecord->GetTableName().GetString() : ""));
}

void SqlTable::CheckUpdatable(const char* what) const
{
	CheckOpen(what);
	if (!m_bUpdatable)
		throw SqlException(CString::Formatted("%s: tabella %s aperta in sola lettura.", what,
											  m_pRecord->GetTableName().GetString()));
}

CString SqlTable::GetColumnName(const DataObj& column) const
{
	// Throws when the object is not one of the record's items, so a stray DataObj cannot reach the
	// SQL text.
	CString name = m_pRecord->GetColumnName(&column);
	if (name.IsEmpty())
		throw SqlException(CString::Formatted("Colonna non collegata al record della tabella %s.",
											  m_pRecord->GetTableName().GetString()));
	return name;
}

void SqlTable::SelectAll()
{
	m_bSelectAll = true;
	DefinitionChanged();
}

void SqlTable::Select(const DataObj& column)
{
	Select(GetColumnName(column));
}

void SqlTable::Select(LPCTSTR szColumn)
{
	int i = m_pRecord->GetIndexFromColumnName(szColumn);
	// Local items have no column in the table and are refused.
	if (i < 0 || m_pRecord->IsLocal(i))
		throw SqlException(CString::Formatted("Colonna %s inesistente nella tabella %s.", szColumn,
											  m_pRecord->GetTableName().GetString()));
	m_Selected.push_back(i);
	DefinitionChanged();
}

void SqlTable::SelectSqlFun(LPCTSTR szExpression, DataObj& target)
{
	// The expression goes into the SELECT verbatim; its value is loaded into target after the
	// plain columns.
	m_Funs.push_back({szExpression, &target});
	DefinitionChanged();
}

void SqlTable::AppendFilter(const CString& condition)
{
	// Conditions join with AND in call order; their placeholders are bound in m_Params order, so
	// parameters must be added in the same order as the conditions that use them.
	if (!WithoutLeadingAnd(m_strFilter).IsEmpty())
		m_strFilter += " AND ";
	m_strFilter += condition;
}

void SqlTable::AddFilterColumn(const DataObj& column, LPCTSTR szOperator)
{
	AddFilterColumn(GetColumnName(column), szOperator);
}

void SqlTable::AddFilterColumn(LPCTSTR szColumn, LPCTSTR szOperator)
{
	// A null or empty operator means equality: AddFilterColumn("Code", ">=") appends "Code" >= ?
	// (the name quoted).
	CString op = szOperator && *szOperator ? szOperator : "=";
	AppendFilter(Quoted(szColumn) + " " + op + " ?");
}

void SqlTable::AddFilterLike(const DataObj& column)
{
	CString name = Quoted(GetColumnName(column));
	SqlSession* pSession = GetSqlSession();
	SqlConnection* pConn = pSession ? pSession->GetSqlConnection() : nullptr;
	// On a server a date or number matches as its text.
	if (pConn && pConn->IsServer() && column.GetDataType() != DATA_STR_TYPE)
		name = "CAST(" + name + " AS text)";
	// The ESCAPE character must stay the one SetParamLike uses for the pattern.
	AppendFilter(name + " LIKE ? ESCAPE '" + CString(std::string(1, kLikeEscape)) + "'");
}

// Adds the parameter, the LIKE condition and its pattern. For a table's text column with a
// non-empty ASCII prefix, it also adds a range on two more parameters, named szParam__from and
// szParam__to, in placeholder order. The range restricts by plain comparisons the database can
// answer from an index on the column. For prefix AB the bounds are AB and AB followed by the last
// code point.
void SqlTable::AddFilterBeginsWith(LPCTSTR szParam, const DataObj& column, const DataObj& prefix)
{
	AddParam(szParam, column);
	AddFilterLike(column);
	SetParamLike(szParam, prefix);
	// The prefix as the column stores it (upper case where the column forces it), as the LIKE took it.
	const DataValue stored = FindParam(szParam).value->GetDataValue();
	const std::string* pText = std::get_if<std::string>(&stored);
	// Beyond ASCII the database's case folding of LIKE and of comparisons may differ, and a view's
	// column may compare case by case where a table's never does.
	if (m_pRecord->GetTableType() != SqlRecord::TABLE_TYPE || column.GetDataType() != DATA_STR_TYPE || !pText ||
		pText->empty() ||
		std::any_of(pText->begin(), pText->end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
		return;
	// The two extra names must not collide with another parameter, or AddParam throws.
	const CString from = CString(szParam) + "__from", to = CString(szParam) + "__to";
	AddParam(from, column);
	AddParam(to, column);
	const CString name = Quoted(GetColumnName(column));
	AppendFilter(name + " >= ? AND " + name + " < ?");
	SetParamValue(from, DataStr(CString(*pText)));
	// Every text that begins with the prefix sorts below it followed by the last code point.
	SetParamValue(to, DataStr(CString(*pText + "\xF4\x8F\xBF\xBF")));
}

void SqlTable::AddBetweenColumn(const DataObj& column)
{
	// Adds two placeholders, so the low and the high bound must be added as parameters in that
	// order.
	AppendFilter(Quoted(GetColumnName(column)) + " BETWEEN ? AND ?");
}

void SqlTable::AddSortColumn(const DataObj& column, BOOL bDescending)
{
	AddSortColumn(GetColumnName(column), bDescending);
}

void SqlTable::AddSortColumn(LPCTSTR szColumn, BOOL bDescending)
{
	// The name given as text is quoted but not checked against the record.
	if (!m_strSort.IsEmpty())
		m_strSort += ", ";
	m_strSort += Quoted(szColumn) + (bDescending ? " DESC" : "");
}

void SqlTable::AddGroupByColumn(const DataObj& column)
{
	if (!m_strGroupBy.IsEmpty())
		m_strGroupBy += ", ";
	m_strGroupBy += Quoted(GetColumnName(column));
}

// Reads the chosen columns (every non-local one when nothing was selected or SelectAll was
// called), then each function expression, then rowid. LoadRow consumes values in exactly this
// order. An updatable cursor also reads the keys Update and Delete need. With key Code and
// Select(Name) on an updatable table, it gives SELECT "Name", "Code" FROM "T" ORDER BY "Code".
CString SqlTable::BuildSelectSql(std::vector<int>& read, bool& hasRowid) const
{
	read.clear();
	if (m_bSelectAll || (m_Selected.empty() && m_Funs.empty()))
		read = m_Columns;
	else
		read = m_Selected;
	bool isTable = m_pRecord->GetTableType() == SqlRecord::TABLE_TYPE;
	if (m_bUpdatable)
		for (int k : m_Keys)
			if (std::find(read.begin(), read.end(), k) == read.end())
				read.push_back(k);

	CString sql = "SELECT ";
	for (size_t n = 0; n < read.size(); ++n)
		sql += (n ? ", " : "") + Quoted(m_pRecord->GetItem(read[n])->m_strColumnName);
	for (size_t n = 0; n < m_Funs.size(); ++n)
		sql += (n || !read.empty() ? ", " : "") + m_Funs[n].expression;
	// Keyless updatable tables read rowid, which Update, Delete and locking then use to find the
	// row.
	hasRowid = m_bUpdatable && m_Keys.empty() && isTable;
	if (hasRowid)
		sql += ", rowid";
	sql += " FROM " + Quoted(m_pRecord->GetTableName());
	CString filter = WithoutLeadingAnd(m_strFilter);
	if (!filter.IsEmpty())
		sql += " WHERE " + filter;
	if (!m_strGroupBy.IsEmpty())
		sql += " GROUP BY " + m_strGroupBy;
	// An explicit sort wins, then the grouping; failing both, plain table reads without functions
	// are ordered by key, or by rowid when there is no key, unless m_bUnordered is set.
	if (!m_strSort.IsEmpty())
		sql += " ORDER BY " + m_strSort;
	else if (!m_strGroupBy.IsEmpty())
		sql += " ORDER BY " + m_strGroupBy;
	else if (m_Funs.empty() && isTable && !m_bUnordered)
	{
		// "The first row found" must not depend on the database's whims.
		if (m_Keys.empty())
			sql += " ORDER BY rowid";
		else
		{
			sql += " ORDER BY ";
			for (size_t n = 0; n < m_Keys.size(); ++n)
				sql += (n ? ", " : "") + Quoted(m_pRecord->GetItem(m_Keys[n])->m_strColumnName);
		}
	}
	return sql;
}

CString SqlTable::GetSelectSql() const
{
	// Builds fresh text without touching the cached SQL or column list.
	std::vector<int> read;
	bool hasRowid = false;
	return BuildSelectSql(read, hasRowid);
}

const CString& SqlTable::SelectSql()
{
	// The texts are public: callers may have edited them since the last query.
	if (!m_bSqlValid || m_strSqlFilter != m_strFilter || m_strSqlSort != m_strSort || m_strSqlGroupBy != m_strGroupBy)
	{
		m_strSql = BuildSelectSql(m_Read, m_bHasRowid);
		m_nPlaceholders = CountPlaceholders(m_strSql);
		m_strSqlFilter = m_strFilter;
		m_strSqlSort = m_strSort;
		m_strSqlGroupBy = m_strGroupBy;
		m_bSqlValid = true;
	}
	return m_strSql;
}

void SqlTable::Keep(std::unique_ptr<plv::db::Statement>& slot)
{
	// The statement returns to its pool only while that pool is alive; the slot is empty
	// afterwards either way.
	if (!slot)
		return;
	if (auto pool = m_pPool.lock())
		pool->Keep(std::move(slot));
	slot.reset();
}

void SqlTable::SendBatch()
{
	try
	{
		// Sends every bulk-inserted row the connection still holds; failures surface as
		// SqlException.
		Session().Db().FlushBulkInserts();
	}
	catch (const std::exception& e)
	{
		Raise(e);
	}
}

void SqlTable::KeepStatements()
{
	// Covers all five statement slots this table prepares.
	for (auto* p : {&m_pSelect, &m_pInsert, &m_pUpdate, &m_pDelete, &m_pRowid})
		Keep(*p);
}

plv::db::Statement& SqlTable::Prepared(std::unique_ptr<plv::db::Statement>& slot, const CString& sql)
{
	// On a server another session may mean another handle: statements belong to theirs.
	plv::db::Connection& db = Session().Db();
	// When the session's handle changed, pending rows are dropped and every statement goes back to
	// the old pool before the new pool is adopted.
	if (!IsPoolOf(m_pPool, db))
	{
		ForgetPending();
		KeepStatements();
		m_pPool = db.Reusable();
	}
	// Identical text is reset and reused. Otherwise the old statement goes back to the pool, and
	// PrepareReused supplies one for the new text.
	if (!slot || slot->Sql() != sql.str())
	{
		// Closing and opening a cursor again, as the counters do for every value, costs no compilation.
		Keep(slot);
		slot = db.PrepareReused(sql.str());
	}
	else
		slot->Reset();
	return *slot;
}

// Validates the parameters, then takes rows from the recent-read cache, or reads them whole when
// reuse is on, or streams them one ahead. Function targets are cleared first, so an empty result
// leaves them cleared. With two placeholders but one parameter it throws, giving both counts.
void SqlTable::Query()
{
	CheckOpen("Query");
	m_EditMode = EditMode::None;
	ForgetPending();
	m_bEmpty = m_bEOF = true;
	try
	{
		const CString& sql = SelectSql();
		if (m_nPlaceholders != GetParamCount())
			throw SqlException(CString::Formatted("Tabella %s: %d parametri definiti per %d segnaposto.",
												  m_pRecord->GetTableName().GetString(), GetParamCount(), m_nPlaceholders));
		for (auto& p : m_Params)
			if (!p.isSet)
				throw SqlException(CString::Formatted("Parametro %s non valorizzato (tabella %s).", p.name.GetString(),
													  m_pRecord->GetTableName().GetString()));
		std::vector<DataValue> values;
		values.reserve(m_Params.size());
		for (auto& p : m_Params)
			values.push_back(p.isLike ? DataValue(p.likePattern.str()) : Stored(*p.value));
		for (auto& f : m_Funs)
			f.target->Clear();
		plv::db::Connection& db = Session().Db();
		std::vector<std::vector<DataValue>> rows;
		// Even with reuse off, a once entry from ReadTogether is taken here.
		bool bLetta = TakeRecentRead(db, sql.str(), values, m_bReuseRecent, rows);
		if (!bLetta && m_bReuseRecent)
		{
			const std::uint64_t changes = AfxGetDatabaseChanges();
			plv::db::Statement& st = Prepared(m_pSelect, sql);
			for (size_t n = 0; n < values.size(); ++n)
				st.Bind(static_cast<int>(n) + 1, values[n]);
			rows = AllRows(st);
			// A copy of the values is kept, since they also key the entry.
			KeepRecentRead(db, changes, sql.str(), values, rows);
			bLetta = true;
		}
		if (bLetta)
		{
			if (rows.empty())
				return;
			m_bEmpty = m_bEOF = false;
			// The first row goes into the record and the rest move into the buffer MoveNext
			// serves.
			LoadRow([&rows](int c) -> const DataValue& { return rows.front()[static_cast<size_t>(c)]; });
			m_Buffered.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
			m_nBuffered = 0;
			return;
		}
		plv::db::Statement& st = Prepared(m_pSelect, sql);
		for (size_t n = 0; n < values.size(); ++n)
			st.Bind(static_cast<int>(n) + 1, values[n]);
		if (!st.Step())
		{
			st.Reset();  // let go of the read snapshot at once
			return;
		}
		m_bEmpty = m_bEOF = false;
		LoadRow([&st](int c) { return st.Column(c); });
		// Steps one row further, so EOF can be known and a local cursor registers as pending.
		LookAhead();
	}
	catch (const SqlException&)
	{
		// Validation messages pass unchanged; other errors are converted by Raise.
		throw;
	}
	catch (const std::exception& e)
	{
		Raise(e);
	}
}

// Consumes values by running index: the read columns, then the function targets, then rowid,
// matching BuildSelectSql. A NULL clears the object, and a rowid that is not an integer becomes 0.
// The current key is recomputed as stored values, and Update, Delete and the locks use it to find
// this row.
template <class Get>
void SqlTable::LoadRow(Get column)
{
	int c = 0;
	for (int i : m_Read)
	{
		const DataValue& v = column(c++);
		DataObj* pObj = m_Objs[static_cast<size_t>(i)];
		if (std::holds_alternative<std::monostate>(v))
			pObj->Clear();
		else
			pObj->SetDataValue(v);
	}
	for (auto& f : m_Funs)
	{
		const DataValue& v = column(c++);
		if (std::holds_alternative<std::monostate>(v))
			f.target->Clear();  // an aggregate over no rows
		else
			f.target->SetDataValue(v);
	}
	if (m_bHasRowid)
	{
		const DataValue& v = column(c);
		auto p = std::get_if<std::int64_t>(&v);
		m_nCurrentRowid = p ? *p : 0;
	}
	const SqlConnection& conn = Connection();
	m_CurrentKey.resize(m_Keys.size());
	for (size_t k = 0; k < m_Keys.size(); ++k)
		m_CurrentKey[k] = conn.StoredValue(*m_Objs[static_cast<size_t>(m_Keys[k])]);
}

void SqlTable::LookAhead()
{
	// The statement already holds the next row when this returns true; MoveNext loads it from
	// there.
	m_bAhead = m_pSelect->Step();
	if (!m_bAhead)
	{
		m_pSelect->Reset();
		ForgetPending();
	}
	else if (!m_pPendingOn && !Connection().IsServer())  // a server's rows are read whole
	{
		m_pPendingOn = &Connection();
		m_pPendingOn->m_PendingCursors.push_back(this);
	}
}

// Drains the row already stepped onto and all remaining rows into the buffer, with the statement's
// own column layout, then resets the statement and leaves the pending list. On a read error the
// rows buffered so far are kept, and the cursor ends after them.
void SqlTable::BufferPendingRows()
{
	if (m_bAhead && m_pSelect)
	{
		try
		{
			int n = m_pSelect->ColumnCount();
			do
			{
				std::vector<DataValue> row;
				row.reserve(n);
				for (int c = 0; c < n; ++c)
					row.push_back(m_pSelect->Column(c));
				m_Buffered.push_back(std::move(row));
			} while (m_pSelect->Step());
		}
		catch (const std::exception&)
		{
			// The rows read so far stay; the cursor ends with them.
		}
		m_pSelect->Reset();
		m_bAhead = false;
	}
	if (m_pPendingOn)
	{
		std::erase(m_pPendingOn->m_PendingCursors, this);
		m_pPendingOn = nullptr;
	}
}

// Discards buffered rows, resets a statement still holding a row, and unregisters; calling it on
// an idle cursor does nothing.
void SqlTable::ForgetPending()
{
	m_Buffered.clear();
	m_nBuffered = 0;
	if (m_bAhead && m_pSelect)
		m_pSelect->Reset();
	m_bAhead = false;
	if (m_pPendingOn)
	{
		std::erase(m_pPendingOn->m_PendingCursors, this);
		m_pPendingOn = nullptr;
	}
}

// Serves the buffer first, then the statement kept ahead, and otherwise sets EOF without touching
// the record. With three cached rows, Query loads the first, two MoveNext calls load the others,
// and the third call only sets EOF.
void SqlTable::MoveNext()
{
	CheckOpen("MoveNext");
	if (m_bEOF)
		return;
	try
	{
		if (m_nBuffered < m_Buffered.size())
		{
			const std::vector<DataValue>& row = m_Buffered[m_nBuffered++];
			LoadRow([&row](int c) -> const DataValue& { return row[static_cast<size_t>(c)]; });
			if (m_nBuffered == m_Buffered.size())
			{
				m_Buffered.clear();
				m_nBuffered = 0;
			}
		}
		else if (m_bAhead)
		{
			plv::db::Statement& st = *m_pSelect;
			LoadRow([&st](int c) { return st.Column(c); });
			LookAhead();
		}
		else
			m_bEOF = true;
	}
	catch (const std::exception& e)
	{
		// On any failure the cursor ends at EOF before the error is raised as SqlException.
		ForgetPending();
		m_bEOF = true;
		Raise(e);
	}
}

void SqlTable::AddNew(BOOL bInit)
{
	CheckUpdatable("AddNew");
	// Init resets the record's values only when asked; the caller fills them before Update
	// inserts.
	if (bInit)
		m_pRecord->Init();
	m_EditMode = EditMode::Adding;
}

void SqlTable::Edit()
{
	CheckUpdatable("Edit");
	// Needs a current row, that is, a Query that found one or an earlier Update.
	if (m_bEmpty)
		throw SqlException(CString::Formatted("Tabella %s: nessuna riga corrente da modificare.", m_pRecord->GetTableName().GetString()));
	m_EditMode = EditMode::Editing;
}

void SqlTable::ReadInsertedRowid()
{
	// Reads the id the database gave the last insert on this handle; a value that is not an
	// integer leaves m_nCurrentRowid unchanged.
	plv::db::Statement& st =
		Prepared(m_pRowid, Connection().IsServer() ? "SELECT pg_catalog.lastval()" : "SELECT last_insert_rowid()");
	if (st.Step())
	{
		DataValue v = st.Column(0);
		if (auto p = std::get_if<std::int64_t>(&v))
			m_nCurrentRowid = *p;
	}
	st.Reset();
}

// Returns the number of rows changed. Broken rules are refused before any database work. The
// table's change is noted before writing, and outside a transaction the read snapshot is released
// first.
int SqlTable::Update(SqlRecord*, BOOL)
{
	CheckOpen("Update");
	if (m_EditMode == EditMode::None)
		throw SqlException(CString::Formatted("Tabella %s: Update senza AddNew o Edit.", m_pRecord->GetTableName().GetString()));
	m_pRecord->RefuseBrokenRules();
	try
	{
		SqlConnection& conn = Connection();
		SqlSession& session = *GetSqlSession();  // there is one: Connection() found it
		// Taken before the change is noted, and passed to AfxNoteRowInserted.
		const std::uint64_t before = AfxGetTableChanges(m_pRecord->GetTableName(), session.Db());
		AfxNoteTableChange(m_pRecord->GetTableName(), session.Db());
		if (!conn.IsInTransaction())
			conn.ReleaseReadSnapshot();
		// Converts a record item to the value the connection stores.
		auto column = [&](int i) { return conn.StoredValue(*m_Objs[static_cast<size_t>(i)]); };
		int changed = 0;
		if (m_EditMode == EditMode::Adding)
		{
			// Built once per opening from every non-local column; Open clears it.
			if (m_strInsertSql.IsEmpty())
			{
				CString sql = "INSERT INTO " + Quoted(m_pRecord->GetTableName()) + " (", values;
				for (size_t n = 0; n < m_Columns.size(); ++n)
				{
					sql += (n ? ", " : "") + Quoted(m_pRecord->GetItem(m_Columns[n])->m_strColumnName);
					values += n ? ", ?" : "?";
				}
				m_strInsertSql = sql + ") VALUES (" + values + ")";
			}
			// Batching applies only to keyed tables inside a session transaction. The bulk object
			// is rebuilt when the session's handle changes, and 1 is reported because the row is
			// only queued until SendBatch.
			if (m_bBatchInsert && !m_Keys.empty() && session.IsInTransaction())
			{
				plv::db::Connection& db = session.Db();
				if (!m_pBulk || !IsPoolOf(m_pBulkPool, db))
				{
					std::vector<std::string> columns;
					for (int c : m_Columns)
						columns.push_back(Quoted(m_pRecord->GetItem(c)->m_strColumnName).str());
					m_pBulk = db.PrepareBulkInsert(Quoted(m_pRecord->GetTableName()).str(), columns);
					m_pBulkPool = db.Reusable();
				}
				// The row's values take the places of the last row's.
				m_BulkRow.resize(m_Columns.size());
				for (size_t n = 0; n < m_Columns.size(); ++n)
					m_BulkRow[n] = column(m_Columns[n]);
				m_pBulk->Add(m_BulkRow);
				changed = 1;
			}
			else
			{
				plv::db::Statement& st = Prepared(m_pInsert, m_strInsertSql);
				for (size_t n = 0; n < m_Columns.size(); ++n)
					st.Bind(static_cast<int>(n) + 1, column(m_Columns[n]));
				// After Send, 1 is reported before any result of the insert is read.
				if (m_bSendNewRows && !m_Keys.empty() && conn.IsServer() && session.IsInTransaction())
				{
					st.Send();
					changed = 1;
				}
				else
				{
					st.Step();
					changed = static_cast<int>(st.Changes());
					st.Reset();
				}
				// A keyless table reads the new rowid so the row can be edited or deleted next; a
				// keyed insert is noted only when one row changed.
				if (m_Keys.empty())
					ReadInsertedRowid();
				else if (changed == 1)
					AfxNoteRowInserted(m_pRecord->GetTableName(), session.Db(), *m_pRecord, before);
			}
		}
		else
		{
			// Only the columns the cursor read: the others were never loaded into the record.
			const std::vector<int>& cols = m_bSqlValid && !m_Read.empty() ? m_Read : m_Columns;
			// Rebuilt whenever the column list differs from the one the cached text was made for.
			if (m_strUpdateSql.IsEmpty() || m_UpdateColumns != cols)
			{
				m_UpdateColumns = cols;
				CString sql = "UPDATE " + Quoted(m_pRecord->GetTableName()) + " SET ";
				for (size_t n = 0; n < cols.size(); ++n)
					sql += (n ? ", " : "") + Quoted(m_pRecord->GetItem(cols[n])->m_strColumnName) + " = ?";
				sql += " WHERE ";
				if (m_Keys.empty())
					sql += "rowid = ?";
				for (size_t n = 0; n < m_Keys.size(); ++n)
					sql += (n ? " AND " : "") + Quoted(m_pRecord->GetItem(m_Keys[n])->m_strColumnName) + " = ?";
				m_strUpdateSql = sql;
			}
			plv::db::Statement& st = Prepared(m_pUpdate, m_strUpdateSql);
			// Binds in text order: the SET values, then rowid for a keyless table, then the
			// current key values.
			int b = 1;
			for (int c : cols)
				st.Bind(b++, column(c));
			if (m_Keys.empty())
				st.Bind(b++, m_nCurrentRowid);
			for (auto& k : m_CurrentKey)
				st.Bind(b++, k);
			st.Step();
			changed = static_cast<int>(st.Changes());
			st.Reset();
		}
		m_EditMode = EditMode::None;
		// The current key now holds the values as written, so later Update, Delete or locks target
		// the row as stored; clearing empty allows Edit after inserting into an empty cursor.
		m_CurrentKey.resize(m_Keys.size());
		for (size_t k = 0; k < m_Keys.size(); ++k)
			m_CurrentKey[k] = column(m_Keys[k]);
		m_bEmpty = false;
		return changed;
	}
	catch (const SqlException&)
	{
		throw;
	}
	catch (const std::exception& e)
	{
		Raise(e);
	}
}

// Deletes the row found by current key or rowid. The record keeps its values, and the cursor is
// still not empty afterwards.
void SqlTable::Delete()
{
	CheckUpdatable("Delete");
	if (m_bEmpty)
		throw SqlException(CString::Formatted("Tabella %s: nessuna riga corrente da cancellare.", m_pRecord->GetTableName().GetString()));
	try
	{
		SqlConnection& conn = Connection();
		AfxNoteTableChange(m_pRecord->GetTableName(), Session().Db());
		if (!conn.IsInTransaction())
			conn.ReleaseReadSnapshot();
		// Built once per opening, and valid for every row because only the bound values change.
		if (m_strDeleteSql.IsEmpty())
		{
			CString sql = "DELETE FROM " + Quoted(m_pRecord->GetTableName()) + " WHERE ";
			if (m_Keys.empty())
				sql += "rowid = ?";
			for (size_t n = 0; n < m_Keys.size(); ++n)
				sql += (n ? " AND " : "") + Quoted(m_pRecord->GetItem(m_Keys[n])->m_strColumnName) + " = ?";
			m_strDeleteSql = sql;
		}
		plv::db::Statement& st = Prepared(m_pDelete, m_strDeleteSql);
		int b = 1;
		if (m_Keys.empty())
			st.Bind(b++, m_nCurrentRowid);
		for (auto& k : m_CurrentKey)
			st.Bind(b++, k);
		st.Step();
		st.Reset();
		m_EditMode = EditMode::None;
	}
	catch (const std::exception& e)
	{
		Raise(e);
	}
}

CString SqlTable::CurrentKeyText() const
{
	// Gives the rowid as text for a keyless table; otherwise each key value's text followed by
	// '\x1f', which keeps two keys apart when one value is a prefix of the other.
	std::string key;
	if (m_CurrentKey.empty())
		key = std::to_string(m_nCurrentRowid);
	for (auto& k : m_CurrentKey)
		key += DataValueText(k) + '\x1f';
	return CString(key);
}

// Both arguments are ignored. The process-wide registry is taken first, keyed by database path,
// table, key and session id. On a server the session lock and a row probe follow unless the
// session already holds it, and any refusal or exception gives the registry entry back. Each key
// is remembered once for unlocking.
BOOL SqlTable::LockCurrent(BOOL, LockRetriesMng*)
{
	CheckOpen("LockCurrent");
	if (m_bEmpty)
		return FALSE;
	SqlSession* pSession = GetSqlSession();
	SqlConnection& conn = Connection();
	CString key = CurrentKeyText();
	CString table = m_pRecord->GetTableName();
	auto& registry = plv::db::LockRegistry::Instance();
	if (!registry.TryLock(conn.GetDatabasePath().str(), table.str(), key.str(), pSession ? pSession->GetId() : 0))
		return FALSE;
	if (conn.IsServer() && pSession && !pSession->HoldsServerLock(table, key))
	{
		bool granted = false;
		try
		{
			granted = pSession->TryServerLock(table, key);
			if (granted && !LockRowInDatabase())
			{
				pSession->ReleaseServerLock(table, key);
				granted = false;
			}
		}
		catch (...)
		{
			registry.Unlock(conn.GetDatabasePath().str(), table.str(), key.str(), pSession->GetId());
			throw;
		}
		if (!granted)
		{
			registry.Unlock(conn.GetDatabasePath().str(), table.str(), key.str(), pSession->GetId());
			return FALSE;
		}
	}
	if (std::find(m_Locks.begin(), m_Locks.end(), key) == m_Locks.end())
		m_Locks.push_back(key);
	return TRUE;
}

// Returns FALSE when the row is held elsewhere; any other driver error is raised.
BOOL SqlTable::LockRowInDatabase()
{
	// Only a table's own rows can be locked; a view's are locked by the lock above alone.
	if (m_pRecord->GetTableType() != SqlRecord::TABLE_TYPE)
		return TRUE;
	CString sql = "SELECT 1 FROM " + Quoted(m_pRecord->GetTableName()) + " WHERE ";
	std::vector<DataValue> values;
	if (m_Keys.empty())
	{
		sql += "rowid = ?";
		values.push_back(m_nCurrentRowid);
	}
	for (size_t n = 0; n < m_Keys.size(); ++n)
	{
		sql += (n ? " AND " : "") + Quoted(m_pRecord->GetItem(m_Keys[n])->m_strColumnName) + " = ?";
		values.push_back(m_CurrentKey[n]);
	}
	sql += " FOR UPDATE NOWAIT";
	// Only a probe: nobody else may hold or be writing the row now. Outside a transaction the
	// row lock ends with the statement; inside one, with the probe's savepoint rolled back, so
	// that it is released with the lock above and a refusal does not abort the transaction.
	try
	{
		Session().Db().Probe(sql.str(), values);
	}
	catch (const plv::db::DbError& e)
	{
		if (!e.IsBusy())
			Raise(e);
		return FALSE;
	}
	return TRUE;
}

// Releases only keys this cursor locked: the server lock first, then the registry entry.
// Connection() throws when the connection is gone.
void SqlTable::UnlockCurrent()
{
	if (m_bEmpty || !m_pRecord)
		return;
	CString key = CurrentKeyText();
	auto it = std::find(m_Locks.begin(), m_Locks.end(), key);
	if (it == m_Locks.end())
		return;
	SqlSession* pSession = GetSqlSession();
	if (pSession)
		pSession->ReleaseServerLock(m_pRecord->GetTableName(), key);
	plv::db::LockRegistry::Instance().Unlock(Connection().GetDatabasePath().str(), m_pRecord->GetTableName().str(),
											 key.str(), pSession ? pSession->GetId() : 0);
	m_Locks.erase(it);
}

// Releases through the connection only while it is valid; the list is cleared in every case.
void SqlTable::UnlockAll()
{
	if (m_Locks.empty())
		return;
	SqlSession* pSession = GetSqlSession();
	SqlConnection* pConn = pSession ? pSession->GetSqlConnection() : nullptr;
	if (pConn && pConn->IsValid())
		for (auto& key : m_Locks)
		{
			pSession->ReleaseServerLock(m_pRecord->GetTableName(), key);
			plv::db::LockRegistry::Instance().Unlock(pConn->GetDatabasePath().str(), m_pRecord->GetTableName().str(),
													 key.str(), pSession->GetId());
		}
	m_Locks.clear();
}
