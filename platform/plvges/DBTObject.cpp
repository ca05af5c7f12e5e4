/*
 * Loads and saves the database rows of a document. DBTObject holds one record, DBTSlaveBuffered
 * holds a list of rows under a master, and DBTMaster holds a head record together with its slaves.
 * Reading runs the query hooks on a cursor and keeps clones of what was read in m_pOldRecord and
 * m_OldRows. Writing compares the edited rows with those clones by key and sends parameterized
 * INSERT, UPDATE and DELETE statements with quoted identifiers. ChangedSinceRead reads the stored
 * rows again to tell what changed since they were read. The master handles its own record before
 * its slaves in Read, PrepareAndCheck and Write, and after them in Delete.
 */
#include "platform/plvges/DBTObject.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/plvges/CAbstractFormDoc.h"
#include "platform/plvnamesolver/ApplicationContext.h"

namespace {
// Each inner double quote is doubled and the whole name is wrapped, so a"b becomes "a""b" and a
// name cannot end the identifier early.
CString Quoted(const CString& identifier)
{
	CString q = identifier;
	q.Replace("\"", "\"\"");
	return "\"" + q + "\"";
}

// The columns a row is found by: its key, or every column of a table without one.
std::vector<int> KeyPositions(const SqlRecord& rec)
{
	std::vector<int> pos;
	for (auto& k : rec.GetPrimaryKey())
	{
		// Key names the record does not know are skipped. If none is found, every non-local column
		// counts as the key: columns A, B, local C and D give positions 0, 1 and 3.
		int i = rec.GetIndexFromColumnName(k);
		if (i >= 0)
			pos.push_back(i);
	}
	if (pos.empty())
		for (int i = 0; i < rec.GetSize(); ++i)
			if (!rec.IsLocal(i))
				pos.push_back(i);
	return pos;
}

// A row's key values, to find rows by key without comparing each pair (grids of many rows).
using KeyValues = std::vector<DataValue>;
KeyValues KeyOf(const SqlRecord& rec, const std::vector<int>& key)
{
	KeyValues v;
	v.reserve(key.size());
	for (int k : key)
		v.push_back(rec.GetDataObjAt(k)->GetDataValue());
	return v;
}

CString WhereKey(const SqlRecord& rec, const std::vector<int>& key)
{
	CString where;
	for (size_t n = 0; n < key.size(); ++n)
		where += (n ? " AND " : " WHERE ") + Quoted(rec.GetItem(key[n])->m_strColumnName) + " = ?";
	return where;
}

// The columns of the table whose stored values differ, by name.
CString ColumnsThatDiffer(const SqlRecord& a, const SqlRecord& b)
{
	CString what;
	// Columns are compared by position, so both records must share one layout. Local columns never
	// count.
	for (int i = 0; i < a.GetSize(); ++i)
		if (!a.IsLocal(i) && !a.GetDataObjAt(i)->IsEqual(*b.GetDataObjAt(i)))
			what += (what.IsEmpty() ? "" : ", ") + a.GetItem(i)->m_strColumnName;
	return what;
}

std::unique_ptr<SqlRecord> NewRecord(CRuntimeClass* pClass)
{
	CObject* p = pClass ? pClass->CreateObject() : nullptr;
	SqlRecord* pRec = DynamicDownCast<SqlRecord>(p);
	if (!pRec)
		delete p;
	return std::unique_ptr<SqlRecord>(pRec);
}
}  // namespace

// ---- DBTObject -------------------------------------------------------------------------------

DBTObject::DBTObject(CRuntimeClass* pRecordClass, CAbstractFormDoc* pDocument, const CString& strName)
	: m_pRecord(NewRecord(pRecordClass)), m_pDocument(pDocument), m_strName(strName)
{
	if (!m_pRecord)
	{
		ASSERT_RELEASE_FAILED("pRecordClass", "DBTObject::DBTObject", "DBTObject");
		throw CInvalidArgException("DBTObject: " + strName + ": no record class.");
	}
}

DBTObject::~DBTObject() = default;

// This always returns TRUE, so callers write return !SetError(...) to fail with FALSE.
BOOL DBTObject::SetError(const CString& strError)
{
	m_strError = strError;
	return TRUE;
}

SqlSession* DBTObject::GetReadSession() const
{
	return m_pDocument ? m_pDocument->GetReadOnlySqlSession() : nullptr;
}

SqlSession& DBTObject::GetWriteSession() const
{
	SqlSession* pSession = m_pDocument ? m_pDocument->GetUpdatableSqlSession() : nullptr;
	// The document's updatable session is used when there is one; otherwise the record's own
	// connection and its default session are used. An SqlException is thrown when neither gives a
	// valid connection.
	SqlConnection* pConn = pSession ? pSession->GetSqlConnection() : m_pRecord->GetConnection();
	if (!pConn || !pConn->IsValid())
		throw SqlException("Nessuna connessione al database.");
	return pSession ? *pSession : *pConn->GetDefaultSqlSession();
}

void DBTObject::OpenQuery()
{
	// The cursor is opened once and then kept, and OnDefineQuery runs only when a new cursor is
	// made.
	if (m_pTable && m_pTable->IsOpen())
		return;
	m_pOwnedTable = std::make_unique<SqlTable>(m_pRecord.get(), GetReadSession(), m_pDocument);
	m_pOwnedTable->Open(FALSE, FALSE, TRUE);
	m_pTable = m_pOwnedTable.get();
	OnDefineQuery();
}

BOOL DBTObject::Read()
{
	OpenQuery();
	OnPrepareQuery();
	m_pTable->Query();
	m_bReadByQuery = true;
	// An empty result clears m_pOldRecord, so a later Write inserts the record instead of updating
	// it.
	if (m_pTable->IsEmpty())
	{
		m_pOldRecord.reset();
		return FALSE;
	}
	m_pOldRecord.reset(m_pRecord->Clone());
	return TRUE;
}

std::vector<std::unique_ptr<SqlRecord>> DBTObject::ReadStoredAgain()
{
	// The hooks state the query on this buffer's record and cursor: a cursor of its own for the
	// while (the record's lock stays on the other), and the record as it was after.
	std::unique_ptr<SqlRecord> pSaved(m_pRecord->Clone());
	SqlTable* pCursor = m_pTable;
	std::vector<std::unique_ptr<SqlRecord>> rows;
	try
	{
		SqlTable table(m_pRecord.get(), &GetWriteSession(), m_pDocument);
		table.Open(FALSE, FALSE, TRUE);
		// m_pTable points at the local table while the hooks run. Both the cursor and the record's
		// values are put back on success and on exception, so the buffer keeps its own state
		// either way.
		m_pTable = &table;
		OnDefineQuery();
		OnPrepareQuery();
		for (table.Query(); !table.IsEOF(); table.MoveNext())
			rows.emplace_back(m_pRecord->Clone());
		table.Close();
	}
	catch (...)
	{
		m_pTable = pCursor;
		*m_pRecord = *pSaved;
		throw;
	}
	m_pTable = pCursor;
	*m_pRecord = *pSaved;
	return rows;
}

CString DBTObject::ChangedSinceRead(BOOL& bGone)
{
	bGone = FALSE;
	if (!m_bReadByQuery)
		return CString();
	const std::vector<std::unique_ptr<SqlRecord>> stored = ReadStoredAgain();
	// The cases work out as follows. If the row was read but none is stored now, bGone is set and
	// the table name is returned. If no row was read but one is stored now, the table name is
	// returned. If there is neither, the result is empty. If there are both, the names of the
	// columns that differ are returned, which is empty when the rows are equal.
	bGone = m_pOldRecord && stored.empty();
	if (!m_pOldRecord && stored.empty())
		return CString();
	if (!m_pOldRecord || stored.empty())
		return m_pRecord->GetTableName();
	return ColumnsThatDiffer(*m_pOldRecord, *stored.front());
}

BOOL DBTObject::PrepareAndCheck(BOOL)
{
	ClearError();
	// The BOOL argument is ignored here, and the key hooks always run.
	OnPreparePrimaryKey();
	return OnCheckPrimaryKey();
}

void DBTObject::Write(BOOL)
{
	SqlSession& conn = GetWriteSession();
	if (m_pOldRecord)
		UpdateRow(conn, *m_pRecord, *m_pOldRecord);
	else
		InsertRow(conn, *m_pRecord);
}

void DBTObject::Delete()
{
	// When nothing was read there is no stored row to delete.
	if (m_pOldRecord)
		DeleteRow(GetWriteSession(), *m_pOldRecord);
}

void DBTObject::InsertRow(SqlSession& conn, const SqlRecord& rec)
{
	rec.RefuseBrokenRules();
	CString columns, marks;
	std::vector<const DataObj*> values;
	for (int i = 0; i < rec.GetSize(); ++i)
	{
		if (rec.IsLocal(i))
			continue;
		columns += (values.empty() ? "" : ", ") + Quoted(rec.GetItem(i)->m_strColumnName);
		marks += values.empty() ? "?" : ", ?";
		// values stays in column order, so the n-th ? receives the n-th value.
		values.push_back(rec.GetDataObjAt(i));
	}
	conn.SendSQL("INSERT INTO " + Quoted(rec.GetTableName()) + " (" + columns + ") VALUES (" + marks + ")", values);
}

void DBTObject::InsertRows(SqlSession& conn, const std::vector<SqlRecord*>& rows)
{
	// A single row uses InsertRow's plain statement.
	if (rows.size() == 1)
	{
		InsertRow(conn, *rows.front());
		return;
	}
	// Within the least number of bound values any backend takes in one statement.
	constexpr size_t kMaxParams = 999;
	for (size_t from = 0; from < rows.size();)
	{
		const SqlRecord& first = *rows[from];
		CString columns, marks;
		size_t nColumns = 0;
		// The column list comes from the first row of each batch, so all rows must share its
		// layout.
		for (int i = 0; i < first.GetSize(); ++i)
		{
			if (first.IsLocal(i))
				continue;
			columns += (nColumns ? ", " : "") + Quoted(first.GetItem(i)->m_strColumnName);
			marks += nColumns ? ", ?" : "?";
			++nColumns;
		}
		// For example, 10 stored columns give 99 rows per statement and 990 bound values. Columns
		// beyond 999 still allow 1 row, and zero columns are guarded against.
		const size_t nPerStatement = std::max<size_t>(1, kMaxParams / std::max<size_t>(1, nColumns));
		const size_t to = std::min(rows.size(), from + nPerStatement);
		CString sql = "INSERT INTO " + Quoted(first.GetTableName()) + " (" + columns + ") VALUES ";
		std::vector<const DataObj*> values;
		for (size_t r = from; r < to; ++r)
		{
			const SqlRecord& rec = *rows[r];
			rec.RefuseBrokenRules();
			for (int i = 0; i < rec.GetSize(); ++i)
				if (!rec.IsLocal(i))
					values.push_back(rec.GetDataObjAt(i));
			// Two rows of two columns give VALUES (?, ?), (?, ?).
			sql += (r == from ? "(" : ", (") + marks + ")";
		}
		conn.SendSQL(sql, values);
		from = to;
	}
}

void DBTObject::UpdateRow(SqlSession& conn, const SqlRecord& rec, const SqlRecord& old)
{
	rec.RefuseBrokenRules();
	CString sets;
	std::vector<const DataObj*> values;
	for (int i = 0; i < rec.GetSize(); ++i)
	{
		if (rec.IsLocal(i))
			continue;
		sets += (values.empty() ? "" : ", ") + Quoted(rec.GetItem(i)->m_strColumnName) + " = ?";
		values.push_back(rec.GetDataObjAt(i));
	}
	std::vector<int> key = KeyPositions(old);
	// The WHERE uses the old row's key values, so a row whose key was edited is still found under
	// its stored key. Key values follow the SET values, matching the order of the ? marks.
	for (int k : key)
		values.push_back(old.GetDataObjAt(k));
	// If no row was affected, the stored row is gone, and an SqlException is thrown with a message
	// for the user.
	if (conn.ExecuteSQL("UPDATE " + Quoted(rec.GetTableName()) + " SET " + sets + WhereKey(old, key), values) == 0)
		// Said in the user's words: the table's name means nothing to the user.
		throw SqlException(CString("La riga non esiste piu': un altro utente l'ha cancellata. Riaprire il documento."));
}

void DBTObject::DeleteRow(SqlSession& conn, const SqlRecord& old)
{
	std::vector<int> key = KeyPositions(old);
	std::vector<const DataObj*> values;
	for (int k : key)
		values.push_back(old.GetDataObjAt(k));
	conn.SendSQL("DELETE FROM " + Quoted(old.GetTableName()) + WhereKey(old, key), values);
}

BOOL DBTObject::SameKey(const SqlRecord& a, const SqlRecord& b)
{
	// Only the key columns of a are compared, so rows that differ only outside the key count as
	// the same.
	for (int k : KeyPositions(a))
		if (a.GetDataObjAt(k)->GetDataValue() != b.GetDataObjAt(k)->GetDataValue())
			return FALSE;
	return TRUE;
}

// ---- DBTSlave --------------------------------------------------------------------------------

DBTSlave::DBTSlave(CRuntimeClass* pRecordClass, CAbstractFormDoc* pDocument, const CString& strName)
	: DBTObject(pRecordClass, pDocument, strName)
{
}

// ---- DBTSlaveBuffered ------------------------------------------------------------------------

DBTSlaveBuffered::DBTSlaveBuffered(CRuntimeClass* pRecordClass, CAbstractFormDoc* pDocument, const CString& strName,
								   BOOL bAllowEmpty, BOOL bCheckDuplicateKey)
	: DBTSlave(pRecordClass, pDocument, strName), m_bAllowEmpty(bAllowEmpty), m_bCheckDuplicateKey(bCheckDuplicateKey)
{
}

DBTSlaveBuffered::~DBTSlaveBuffered() = default;

SqlRecord* DBTSlaveBuffered::GetRow(int nRow) const
{
	return nRow >= 0 && nRow < GetSize() ? m_Rows[static_cast<size_t>(nRow)].get() : nullptr;
}

SqlRecord* DBTSlaveBuffered::GetOldRow(int nRow) const
{
	return nRow >= 0 && nRow < GetOldSize() ? m_OldRows[static_cast<size_t>(nRow)].get() : nullptr;
}

SqlRecord* DBTSlaveBuffered::GetSavedRow(const SqlRecord* pRow) const
{
	Fill();
	// The lookup is by row address. Rows read from the database map to their clones in m_OldRows,
	// while added rows and null give nullptr.
	auto it = pRow ? m_SavedOf.find(pRow) : m_SavedOf.end();
	return it == m_SavedOf.end() ? nullptr : it->second;
}

SqlRecord* DBTSlaveBuffered::GetSavedRow(int nRow) const
{
	return GetSavedRow(GetRow(nRow));
}

void DBTSlaveBuffered::SetCurrentRow(int nRow)
{
	m_nCurrentRow = nRow >= 0 && nRow < GetSize() ? nRow : -1;
}

std::unique_ptr<SqlRecord> DBTSlaveBuffered::NewRow() const
{
	std::unique_ptr<SqlRecord> pRow(m_pRecord->Create());
	if (!pRow)
		throw CInvalidArgException("DBTSlaveBuffered: " + m_strName + ": the record class cannot be created.");
	return pRow;
}

SqlRecord* DBTSlaveBuffered::AddRecord()
{
	return InsertRecord(GetSize());
}

SqlRecord* DBTSlaveBuffered::InsertRecord(int nRow)
{
	// nRow is clamped, so -3 becomes 0 and size+5 appends. The current index shifts so that the
	// same row stays current.
	nRow = std::clamp(nRow, 0, GetSize());
	auto it = m_Rows.insert(m_Rows.begin() + nRow, NewRow());
	if (m_nCurrentRow >= nRow)
		++m_nCurrentRow;
	OnPrepareRow(nRow, it->get());
	return m_Rows[static_cast<size_t>(nRow)].get();
}

BOOL DBTSlaveBuffered::RemoveRecord(int nRow)
{
	if (nRow < 0 || nRow >= GetSize())
		return FALSE;
	// The map entry is dropped before the row is freed. m_OldRows keeps the stored row, so Write
	// later deletes it.
	m_SavedOf.erase(m_Rows[static_cast<size_t>(nRow)].get());
	m_Rows.erase(m_Rows.begin() + nRow);
	// With 3 rows, current 2 and row 2 removed, the size becomes 2 and current becomes 1. Removing
	// row 0 of a single row makes current -1.
	if (m_nCurrentRow > nRow || m_nCurrentRow >= GetSize())
		--m_nCurrentRow;
	return TRUE;
}

void DBTSlaveBuffered::RemoveAll(BOOL bAlsoOld)
{
	Fill();
	m_Rows.clear();
	m_SavedOf.clear();
	m_nCurrentRow = -1;
	if (bAlsoOld)
	{
		m_OldRows.clear();
		m_pOldRecord.reset();
		m_bReadByQuery = false;
	}
}

std::vector<SqlRecord*> DBTSlaveBuffered::GetRecords() const
{
	Fill();
	std::vector<SqlRecord*> all{m_pRecord.get()};
	for (auto& p : m_Rows)
		all.push_back(p.get());
	return all;
}

BOOL DBTSlaveBuffered::Read()
{
	RemoveAll(TRUE);
	OpenQuery();
	OnPrepareQuery();
	for (m_pTable->Query(); !m_pTable->IsEOF(); m_pTable->MoveNext())
	{
		std::unique_ptr<SqlRecord> pRow(m_pRecord->Clone());
		m_OldRows.emplace_back(m_pRecord->Clone());
		// Each row is cloned twice: one clone to edit and one as it was read, linked through
		// m_SavedOf.
		m_SavedOf[pRow.get()] = m_OldRows.back().get();
		OnPrepareAuxColumns(pRow.get());
		m_Rows.push_back(std::move(pRow));
	}
	m_bReadByQuery = true;
	m_pRecord->Init();
	m_nCurrentRow = m_Rows.empty() ? -1 : 0;
	return TRUE;
}

CString DBTSlaveBuffered::ChangedSinceRead(BOOL& bGone)
{
	bGone = FALSE;
	// Rows not read yet are read at saving, as they are stored then.
	if (IsFillPending() || !m_bReadByQuery)
		return CString();
	const std::vector<int> key = KeyPositions(*m_pRecord);
	// Rows a key does not tell apart (a view's, a table's without one) are matched by their values.
	std::multimap<KeyValues, const SqlRecord*> read;
	for (auto& pOld : m_OldRows)
		read.emplace(KeyOf(*pOld, key), pOld.get());
	// A row is named by its key columns the master's key does not give.
	std::set<CString> masterKey;
	if (m_pMaster)
		for (auto& k : m_pMaster->GetRecord()->GetPrimaryKey())
			masterKey.insert(k);
	auto label = [&](const SqlRecord& rec) {
		CString s;
		for (int k : key)
			if (!masterKey.count(rec.GetItem(k)->m_strColumnName))
				s += (s.IsEmpty() ? "" : "/") + rec.GetDataObjAt(k)->FormatData();
		return s;
	};
	std::set<CString> changed;
	for (auto& pNow : ReadStoredAgain())
	{
		const auto [from, to] = read.equal_range(KeyOf(*pNow, key));
		// Among the read rows with the same key, one with equal values is matched and consumed.
		// For example, if a keyless table had two identical rows when read and three now, two of
		// them match and the third is labelled.
		auto it = std::find_if(from, to, [&](const auto& r) { return ColumnsThatDiffer(*r.second, *pNow).IsEmpty(); });
		if (it == to)
		{
			changed.insert(label(*pNow));
			it = from;
		}
		// When some read row has the key but none has equal values, the first of them is consumed,
		// so a changed row is labelled only once. When no read row has the key, nothing is
		// consumed.
		if (it != read.end() && it != to)
			read.erase(it);
	}
	// The read rows left over are rows that were deleted or changed in the store.
	for (auto& [values, pOld] : read)
		changed.insert(label(*pOld));
	if (changed.empty())
		return CString();
	CString what;
	for (const CString& s : changed)
		if (!s.IsEmpty())
			what += (what.IsEmpty() ? " " : ", ") + s;
	// The result is "righe" followed by the labels in sorted order. Empty labels, such as when all
	// key columns come from the master, are dropped.
	return "righe" + what;
}

CString DBTSlaveBuffered::GetDuplicateKeyMsg(SqlRecord*)
{
	// Rows are counted from 1 for the user.
	return CString::Formatted(szDuplicatedKey, GetErrorRow() + 1);
}

BOOL DBTSlaveBuffered::PrepareAndCheck(BOOL)
{
	ClearError();
	m_nErrorRow = -1;
	m_pErrorField = nullptr;
	if (!m_bAllowEmpty && GetSize() == 0)
		return !SetError("Il documento richiede almeno una riga.");
	const std::vector<int> key = KeyPositions(*m_pRecord);
	std::set<KeyValues> kept;
	for (int i = 0; i < GetSize(); ++i)
	{
		SqlRecord* pRow = GetRow(i);
		// Empty rows are skipped here and are skipped by Write as well.
		if (IsEmptyData(pRow))
			continue;
		OnPreparePrimaryKey(i, pRow);
		if (!OnCheckPrimaryKey(i, pRow))
		{
			m_nErrorRow = i;
			return FALSE;
		}
		KeyValues values = KeyOf(*pRow, key);
		// Duplicates are checked only when the flag is set and GetDuplicateKeyPos gives a field.
		// For example, if rows 0 and 3 share a key, row 3 is reported and the message says row 4.
		if (m_bCheckDuplicateKey)
			if (DataObj* pPos = GetDuplicateKeyPos(pRow))
				if (kept.count(values))
				{
					m_nErrorRow = i;
					m_pErrorField = pPos;
					SetError(GetDuplicateKeyMsg(pRow));
					return FALSE;
				}
		kept.insert(std::move(values));
	}
	return TRUE;
}

void DBTSlaveBuffered::Write(BOOL)
{
	SqlSession& conn = GetWriteSession();
	std::vector<SqlRecord*> rows;
	for (int i = 0; i < GetSize(); ++i)
		if (!IsEmptyData(GetRow(i)))
		{
			// Keys are prepared before they are collected, so the key sets below see the final
			// keys.
			OnPreparePrimaryKey(i, GetRow(i));
			rows.push_back(GetRow(i));
		}
	const std::vector<int> key = KeyPositions(*m_pRecord);
	std::set<KeyValues> current;
	for (SqlRecord* pRow : rows)
		current.insert(KeyOf(*pRow, key));
	// Deletions first: a row whose key changed may take the key another row had.
	std::map<KeyValues, const SqlRecord*> kept;
	// For example, with old keys {1, 2} and current keys {2, 3}, key 1 is deleted, key 2 is
	// updated if it changed, and key 3 is inserted.
	for (auto& pOld : m_OldRows)
	{
		KeyValues values = KeyOf(*pOld, key);
		if (!current.count(values))
			DeleteRow(conn, *pOld);
		else
			kept.emplace(std::move(values), pOld.get());
	}
	// The new rows after the changed ones, many a statement.
	std::vector<SqlRecord*> added;
	for (SqlRecord* pRow : rows)
	{
		auto it = kept.find(KeyOf(*pRow, key));
		if (it == kept.end())
			added.push_back(pRow);
		else if (!pRow->IsEqual(*it->second))
			UpdateRow(conn, *pRow, *it->second);
	}
	if (!added.empty())
		InsertRows(conn, added);
}

void DBTSlaveBuffered::Delete()
{
	Fill();
	SqlSession& conn = GetWriteSession();
	// Every row that was read is deleted, whatever edits were made to it.
	for (auto& pOld : m_OldRows)
		DeleteRow(conn, *pOld);
}

// ---- DBTMaster -------------------------------------------------------------------------------

DBTMaster::DBTMaster(CRuntimeClass* pRecordClass, CAbstractFormDoc* pDocument, const CString& strName)
	: DBTObject(pRecordClass, pDocument, strName)
{
}

DBTMaster::~DBTMaster() = default;

BOOL DBTMaster::Attach(DBTSlave* pSlave)
{
	if (!pSlave)
		return FALSE;
	// The slave receives the back pointer that ChangedSinceRead uses to leave the master's key out
	// of row labels.
	pSlave->m_pMaster = this;
	m_Slaves.emplace_back(pSlave);
	return TRUE;
}

DBTSlave* DBTMaster::GetDBTSlave(const CString& strName) const
{
	for (auto& p : m_Slaves)
		if (p->GetName() == strName)
			return p.get();
	return nullptr;
}

void DBTMaster::OnPrepareBrowser(SqlTable* pTable)
{
	pTable->SelectAll();
	for (auto& k : m_pRecord->GetPrimaryKey())
		pTable->AddSortColumn(k);
}

void DBTMaster::Init()
{
	DBTObject::Init();
	for (auto& p : m_Slaves)
		p->Init();
}

BOOL DBTMaster::Read()
{
	// If the master row is not found, FALSE is returned and the slaves are left as they were.
	if (!DBTObject::Read())
		return FALSE;
	// The slaves' queries go to the database together: on a server one round trip for them all.
	std::vector<SqlTable*> tables;
	for (auto& p : m_Slaves)
	{
		p->OpenQuery();
		p->OnPrepareQuery();
		tables.push_back(p->m_pTable);
	}
	SqlTable::ReadTogether(tables);
	for (auto& p : m_Slaves)
		if (!p->Read())
			p->Init();
	return TRUE;
}

BOOL DBTMaster::PrepareAndCheck(BOOL bNew)
{
	ClearError();
	if (bNew)
		OnPreparePrimaryKey();
	if (!OnCheckPrimaryKey())
		return FALSE;
	for (auto& p : m_Slaves)
		if (!p->PrepareAndCheck(bNew))
			return FALSE;
	return TRUE;
}

void DBTMaster::Write(BOOL bNew)
{
	SqlSession& conn = GetWriteSession();
	if (bNew || !m_pOldRecord)
		InsertRow(conn, *m_pRecord);
	else
		UpdateRow(conn, *m_pRecord, *m_pOldRecord);
	for (auto& p : m_Slaves)
	{
		// With no old record, DBTObject::Write on a plain slave inserts the row instead of
		// updating it.
		if (bNew)
			p->m_pOldRecord.reset();
		p->Write(bNew);
	}
}

void DBTMaster::Delete()
{
	for (auto& p : m_Slaves)
		p->Delete();
	DBTObject::Delete();
}

std::vector<SqlRecord*> DBTMaster::GetRecords() const
{
	std::vector<SqlRecord*> all{m_pRecord.get()};
	for (auto& p : m_Slaves)
		for (SqlRecord* r : p->GetRecords())
			all.push_back(r);
	return all;
}

CString DBTMaster::ChangedSinceRead(BOOL& bGone)
{
	CString what = DBTObject::ChangedSinceRead(bGone);
	// When the master row is gone, the slaves are not read again.
	if (bGone)
		return what;
	for (auto& p : m_Slaves)
	{
		BOOL bSlaveGone = FALSE;
		const CString slave = p->ChangedSinceRead(bSlaveGone);
		if (!slave.IsEmpty())
			what += (what.IsEmpty() ? "" : "; ") + slave;
	}
	return what;
}

std::vector<std::unique_ptr<SqlRecord>> DBTMaster::Search(BOOL bFind)
{
	// The hooks state the query on this record's own fields: read into it, then restore it.
	std::unique_ptr<SqlRecord> pSaved(m_pRecord->Clone());
	std::vector<std::unique_ptr<SqlRecord>> found;
	try
	{
		SqlTable table(m_pRecord.get(), GetReadSession(), m_pDocument);
		table.Open(FALSE, FALSE, TRUE);
		if (bFind)
		{
			OnPrepareFindQuery(&table);
			int n = 0;
			for (int i = 0; i < pSaved->GetSize(); ++i)
			{
				DataObj* pCriterion = pSaved->GetDataObjAt(i);
				// The search criteria are the values the record held before the search. Local,
				// non-findable and empty fields are skipped. For example, code "AB" matches codes
				// that begin with AB, while qty 5 matches only 5. Parameter numbers count only the
				// fields that are used.
				if (pSaved->IsLocal(i) || !m_pRecord->GetDataObjAt(i)->IsFindable() || pCriterion->IsEmpty())
					continue;
				CString param = CString::Formatted("__find%d", n++);
				DataObj& column = *m_pRecord->GetDataObjAt(i);
				// Texts are searched by their beginning, other values exactly.
				if (column.GetDataType() == DATA_STR_TYPE)
					table.AddFilterBeginsWith(param, column, *pCriterion);
				else
				{
					table.AddParam(param, column);
					table.AddFilterColumn(column);
					table.SetParamValue(param, *pCriterion);
				}
			}
		}
		else
			OnPrepareBrowser(&table);
		for (table.Query(); !table.IsEOF(); table.MoveNext())
			found.emplace_back(m_pRecord->Clone());
	}
	catch (...)
	{
		*m_pRecord = *pSaved;
		throw;
	}
	*m_pRecord = *pSaved;
	return found;
}

BOOL DBTMaster::Lock()
{
	// With no cursor, or an empty one, there is nothing to lock, and TRUE is returned.
	return m_pTable && !m_pTable->IsEmpty() ? m_pTable->LockCurrent(FALSE) : TRUE;
}

void DBTMaster::Unlock()
{
	if (m_pTable)
		m_pTable->UnlockAll();
}
