/*
 * Queries the document's read-only session through a fresh record of the same class, filtered on
 * every primary-key column. Each parameter is named after its column and takes its value from the
 * given record; the result is true when any row comes back.
 */
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_EsisteChiave.h"

#include <memory>

#include "platform/plvges/CAbstractFormDoc.h"
#include "platform/plvoledb/SqlTable.h"

bool EsisteChiave(CAbstractFormDoc* pDoc, const SqlRecord& rec)
{
	// A record class that cannot create a record counts as no row found.
	std::unique_ptr<SqlRecord> pLetto(rec.Create());
	if (!pLetto)
		return false;
	SqlTable table(pLetto.get(), pDoc->GetReadOnlySqlSession(), pDoc);
	table.Open(FALSE, FALSE, TRUE);
	table.SelectAll();
	for (const CString& k : rec.GetPrimaryKey())
	{
		table.AddParam(k, *pLetto->GetDataObjFromColumnName(k));
		table.AddFilterColumn(*pLetto->GetDataObjFromColumnName(k));
	}
	for (const CString& k : rec.GetPrimaryKey())
		table.SetParamValue(k, *rec.GetDataObjFromColumnName(k));
	table.Query();
	const bool bTrovato = !table.IsEOF();
	table.Close();
	return bTrovato;
}
