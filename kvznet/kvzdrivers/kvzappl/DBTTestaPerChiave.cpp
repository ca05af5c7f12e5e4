/*
 * Generic key-driven head and rows for records that know their own primary-key columns. The head
 * filters and parameterises its query on each key column by name and locks those columns in edit
 * mode. The rows filter and sort on the same column names and take their values from the head's
 * record. Each key column's name doubles as its query parameter name.
 */
#include "kvznet/kvzdrivers/kvzappl/DBTTestaPerChiave.h"

#include <memory>

#include "platform/plvges/CAbstractFormDoc.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
DataObj& Colonna(const SqlRecord& rec, const CString& strNome)
{
	// Dereferenced without a check: every key name must be a column of the record, including the
	// rows' record for the head's key names.
	return *rec.GetDataObjFromColumnName(strNome);
}
}  // namespace

// ---- head --------------------------------------------------------------------------------------

void DBTTestaPerChiave::OnDisableControlsForEdit()
{
	for (const CString& k : GetRecord()->GetPrimaryKey())
		Colonna(*GetRecord(), k).SetReadOnly(TRUE);
}

void DBTTestaPerChiave::OnDefineQuery()
{
	m_pTable->SelectAll();
	for (const CString& k : GetRecord()->GetPrimaryKey())
	{
		// One parameter per key column, named after the column, so OnPrepareQuery can set it by
		// the same name.
		m_pTable->AddParam(k, Colonna(*GetRecord(), k));
		m_pTable->AddFilterColumn(Colonna(*GetRecord(), k));
	}
}

void DBTTestaPerChiave::OnPrepareQuery()
{
	for (const CString& k : GetRecord()->GetPrimaryKey())
		m_pTable->SetParamValue(k, Colonna(*GetRecord(), k));
}

// ---- rows --------------------------------------------------------------------------------------

SqlRecord* DBTRigheDellaTesta::GetRecordTesta() const
{
	return GetDocument()->GetMaster()->GetRecord();
}

void DBTRigheDellaTesta::CopiaChiaveTesta(SqlRecord* pRec) const
{
	const SqlRecord* pTesta = GetRecordTesta();
	for (const CString& k : pTesta->GetPrimaryKey())
		Colonna(*pRec, k).Assign(Colonna(*pTesta, k));
}

void DBTRigheDellaTesta::OnDefineQuery()
{
	SqlRecord* pRec = GetRecord();
	// The head's key names are looked up in the rows' own record. For example, a head keyed on
	// Esercizio and ModelloDrivers filters and sorts the rows on those two row columns, then on
	// whatever AddOrder adds.
	const std::vector<CString>& chiave = GetRecordTesta()->GetPrimaryKey();
	m_pTable->SelectAll();
	for (const CString& k : chiave)
	{
		m_pTable->AddParam(k, Colonna(*pRec, k));
		m_pTable->AddFilterColumn(Colonna(*pRec, k));
	}
	for (const CString& k : chiave)
		m_pTable->AddSortColumn(Colonna(*pRec, k));
	AddOrder(pRec);
}

void DBTRigheDellaTesta::OnPrepareQuery()
{
	const SqlRecord* pTesta = GetRecordTesta();
	for (const CString& k : pTesta->GetPrimaryKey())
		m_pTable->SetParamValue(k, Colonna(*pTesta, k));
}

void DBTRigheDellaTesta::OnPreparePrimaryKey(int, SqlRecord* pRec)
{
	// Every row prepared for saving takes the head's key.
	CopiaChiaveTesta(pRec);
}
