/*
 * Implements a lookup over one record: each query builds a new cursor on that record through
 * Define, and the subclass hooks OnDefineQuery and OnPrepareQuery shape and fill it. FindRecord
 * runs the exact-code query and leaves m_bFound, m_strLastValue and the record holding either the
 * found row or an initialized one. IsValid, ValidateValue, GetDescription and GetDescriptionOf
 * read that state, so they answer for the last FindRecord. Search copies the matching rows out
 * into clones. OfferAddOnFly asks the user and opens the maintaining document on the missing code.
 */
#include "platform/plvges/HotKeyLink.h"

#include "platform/plvgenlib/CParsedForm.h"
#include "platform/plvgenlib/LibraryEntry.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvges/CAbstractFormDoc.h"

#include "platform/plvnamesolver/ApplicationContext.h"

HotKeyLink::HotKeyLink(CRuntimeClass* pRecordClass, const CString& docNamespace, SqlConnection* pConnection)
	: m_strDocNamespace(docNamespace), m_pConnection(pConnection)
{
	// A null class, or one whose object is not a SqlRecord, leaves m_pRecord empty; the created
	// object is then deleted here, since nothing else owns it.
	CObject* p = pRecordClass ? pRecordClass->CreateObject() : nullptr;
	m_pRecord.reset(DynamicDownCast<SqlRecord>(p));
	if (!m_pRecord)
	{
		delete p;
		ASSERT_RELEASE_FAILED("pRecordClass", "HotKeyLink::HotKeyLink", "HotKeyLink");
	}
	else if (pConnection)
		m_pRecord->SetConnection(pConnection);
}

HotKeyLink::~HotKeyLink() = default;

SqlSession* HotKeyLink::ChooseSession() const
{
	// Without a connection of its own, a lookup attached to a document reads the document's
	// read-only session; otherwise it uses the default session of the record's connection, or null
	// when the record has none.
	if (!m_pConnection && m_pDocument)
		return m_pDocument->GetReadOnlySqlSession();
	SqlConnection* pConn = m_pRecord->GetConnection();
	return pConn ? pConn->GetDefaultSqlSession() : nullptr;
}

void HotKeyLink::Define(int nSelectionType)
{
	// Selection members may change between two searches: define the query anew each time.
	m_pOwnedTable = std::make_unique<SqlTable>(m_pRecord.get(), ChooseSession(), m_pDocument);
	m_pOwnedTable->Open(FALSE, FALSE, TRUE);
	m_pTable = m_pOwnedTable.get();
	m_nDefinedType = nSelectionType;
	OnDefineQuery(nSelectionType);
}

BOOL HotKeyLink::FindRecord(DataObj* pValue, BOOL, BOOL, BOOL)
{
	m_bFound = false;
	m_strError.Empty();
	if (!m_pRecord || !pValue)
		return FALSE;
	// The value is kept before the empty check, so IsValid's message and GetDescriptionOf always
	// refer to the last value asked.
	m_strLastValue = pValue->FormatData();
	if (pValue->IsEmpty())
	{
		// An empty value clears the record and counts as not found, without running a query.
		m_pRecord->Init();
		return FALSE;
	}
	Define(DIRECT_ACCESS);
	OnPrepareQuery(pValue, DIRECT_ACCESS);
	// Two controls checking one code, one after the other, read it once.
	m_pTable->SetReuseRecentRead();
	m_pTable->Query();
	m_bFound = !m_pTable->IsEmpty();
	if (!m_bFound)
		m_pRecord->Init();
	return m_bFound;
}

BOOL HotKeyLink::ValidateValue(DataObj* pValue)
{
	FindRecord(pValue);
	// FindRecord returned FALSE for an empty value; an empty value is still accepted here, even
	// when it must exist.
	if (pValue && pValue->IsEmpty())
		return TRUE;  // an empty value is not looked up
	return IsValid();
}

std::vector<std::unique_ptr<SqlRecord>> HotKeyLink::Search(int nSelectionType, const DataObj& value, int nMaxRows)
{
	std::vector<std::unique_ptr<SqlRecord>> rows;
	std::unique_ptr<DataObj> pValue(value.Clone());
	Define(nSelectionType);
	OnPrepareQuery(pValue.get(), nSelectionType);
	// Stops at nMaxRows: with 1000 and 1500 matching rows, the first 1000 in query order are
	// returned.
	for (m_pTable->Query(); !m_pTable->IsEOF() && static_cast<int>(rows.size()) < nMaxRows; m_pTable->MoveNext())
		rows.emplace_back(m_pRecord->Clone());
	// The record is shared with the cursor, so it is reset once the rows are copied out.
	m_pRecord->Init();
	return rows;
}

BOOL HotKeyLink::IsValid()
{
	if (!m_bFound && m_bMustExist)
		return SetErrorString(CString::Formatted("Il codice '%s' non esiste.", m_strLastValue.GetString()));
	return TRUE;
}

HotKeyLinkObj::AddOnFly HotKeyLink::OfferAddOnFly(CParsedCtrl* pCtrl, const DataObj& value)
{
	// The offer needs add-on-fly enabled, a code that must exist and was not found, a namespace, a
	// non-empty value and a control on a form.
	if (!m_bAddOnFly || !m_bMustExist || m_bFound || m_strDocNamespace.IsEmpty() || value.IsEmpty() || !pCtrl ||
		!pCtrl->GetForm())
		return ADD_NOT_OFFERED;
	CPlvCommandInterface* pCmd = AfxGetPlvCmdManager();
	auto* pCaller = DynamicDownCast<CAbstractFormDoc>(pCtrl->GetForm()->GetDocument());
	DataObj* pCode = GetDataObj();
	int nColumn = -1;
	// Locates the code's column by comparing DataObj pointers; it stays -1 when GetDataObj is null
	// or not one of the record's.
	for (int i = 0; pCode && i < m_pRecord->GetSize(); ++i)
		if (m_pRecord->GetDataObjAt(i) == pCode)
			nColumn = i;
	if (!pCmd || !pCaller || nColumn < 0)
		return ADD_NOT_OFFERED;
	const CString code = value.FormatData();
	if (AfxMessageBox(CString::Formatted("Il codice '%s' non esiste. Inserirlo?", code.GetString()),
					  MB_YESNO | MB_ICONQUESTION) != IDYES)
		return ADD_DECLINED;
	auto* pDoc = DynamicDownCast<CAbstractFormDoc>(pCmd->RunDocument(m_strDocNamespace, _T("Default"), nullptr, pCaller));
	if (!pDoc)
		return ADD_DECLINED;
	// A document that will not start on the code is closed again, and the offer counts as
	// declined.
	if (!pDoc->StartAddOnFly(pCtrl, m_pRecord->GetItem(nColumn)->m_strColumnName, value))
	{
		pDoc->CloseDocument(FALSE);
		return ADD_DECLINED;
	}
	return ADD_OPENED;
}

BOOL HotKeyLink::SetErrorString(const CString& text)
{
	m_strError = text;
	return FALSE;
}

CString HotKeyLink::GetDescription() const
{
	if (!m_bFound)
		return CString();
	DataObj* p = m_pRecord->GetDataObjFromColumnName("Descrizione");
	return p ? p->FormatData() : CString();
}

CString HotKeyLink::GetDescriptionOf(const DataObj& value) const
{
	// After FindRecord found "A1", GetDescriptionOf("B2") is empty, and GetDescriptionOf("A1")
	// gives the row's description.
	return m_bFound && !value.IsEmpty() && m_strLastValue == value.FormatData() ? GetDescription() : CString();
}
