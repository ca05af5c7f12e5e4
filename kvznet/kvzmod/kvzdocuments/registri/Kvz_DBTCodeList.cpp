/*
 * Implements the master buffer shared by the code-list registers. The query filters on every
 * primary-key column through parameters p1 to pN, and each prepare fills them from the record, so
 * both steps must walk the key in the same order. Column turns a column name into the record's
 * data object and throws when there is none. Two free helpers build the text that names a code's
 * users and ask before a code still in use is deleted.
 */
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_DBTCodeList.h"

#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_EsisteChiave.h"
#include "platform/plvges/CAbstractFormDoc.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvnamesolver/ApplicationContext.h"

namespace {
const char* const kSource = "Kvz_DBTCodeList";

CString ParamName(size_t n)
{
	// Key column n, counted from 0, is bound as p(n+1): the first column is "p1".
	return CString::Formatted("p%zu", n + 1);
}
}  // namespace

Kvz_DBTCodeList::Kvz_DBTCodeList(CRuntimeClass* pRecordClass, CAbstractFormDoc* pDocument, const CString& strName,
								 std::vector<KeyCheck> checks, std::vector<LPCTSTR> findable)
	: DBTMaster(pRecordClass, pDocument, strName), m_Checks(std::move(checks)), m_Findable(std::move(findable))
{
}

DataObj& Kvz_DBTCodeList::Column(LPCTSTR szColumn) const
{
	DataObj* p = GetRecord()->GetDataObjFromColumnName(szColumn);
	if (!p)
	{
		// An unknown column name is a fault in how the register is set up: a release assert fires,
		// then an exception names the buffer and the column.
		ASSERT_RELEASE_FAILED("GetDataObjFromColumnName(szColumn)", "Kvz_DBTCodeList::Column", kSource);
		throw CInvalidArgException(CString::Formatted("%s: no column %s.", GetName().GetString(), szColumn));
	}
	return *p;
}

void Kvz_DBTCodeList::OnDefineQuery()
{
	// By the whole key: a code may stand under several years and models.
	m_pTable->SelectAll();
	const std::vector<CString>& key = GetRecord()->GetPrimaryKey();
	for (size_t n = 0; n < key.size(); ++n)
	{
		m_pTable->AddParam(ParamName(n), Column(key[n]));
		m_pTable->AddFilterColumn(Column(key[n]));
	}
}

void Kvz_DBTCodeList::OnPrepareQuery()
{
	const std::vector<CString>& key = GetRecord()->GetPrimaryKey();
	for (size_t n = 0; n < key.size(); ++n)
		m_pTable->SetParamValue(ParamName(n), Column(key[n]));
}

void Kvz_DBTCodeList::OnEnableControlsForFind()
{
	for (LPCTSTR column : m_Findable)
		Column(column).SetFindable(TRUE);
}

void Kvz_DBTCodeList::OnDisableControlsForEdit()
{
	// Only the first check's column is locked, so the code's own column must come first and the
	// check list may not be empty.
	Column(m_Checks.front().column).SetReadOnly(TRUE);
}

BOOL Kvz_DBTCodeList::OnCheckPrimaryKey()
{
	// The checks run in the order given, so when several key columns are empty, the message of the
	// earliest one is the one set.
	for (const KeyCheck& check : m_Checks)
		if (Column(check.column).IsEmpty() && SetError(AfxLoadSourceString(check.missing, kSource)))
			return FALSE;
	// A new record under a code that exists: said in words, before the database's key refuses it.
	if (GetDocument()->GetFormMode() == CAbstractFormDoc::NEW && EsisteChiave(GetDocument(), *GetRecord()))
	{
		SetError(CString::Formatted(AfxLoadSourceString(_T("Il codice %s esiste gia'."), kSource),
									Column(m_Checks.front().column).FormatData().GetString()));
		return FALSE;
	}
	return TRUE;
}

CString Kvz_ElencoUtilizzatori(const std::set<CString>& utilizzatori)
{
	constexpr size_t kMostrati = 10;
	CString elenco;
	size_t n = 0;
	for (const CString& u : utilizzatori)
	{
		// With twelve users, the first ten are joined by commas and " e altri 2" follows; the
		// set's sort order decides which ten are named.
		if (n++ == kMostrati)
			break;
		elenco += (elenco.IsEmpty() ? "" : ", ") + u;
	}
	if (utilizzatori.size() > kMostrati)
		elenco += CString::Formatted(" e altri %zu", utilizzatori.size() - kMostrati);
	return elenco;
}

BOOL Kvz_ConfermaCancellazioneInUso(const CString& domanda)
{
	// No is the default button, so pressing Enter keeps the code.
	return AfxMessageBox(domanda, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
