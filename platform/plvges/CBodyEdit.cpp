/*
 * Drives a grid of editable columns over the rows of a DBTSlaveBuffered buffer, both to show cells
 * and to carry out user actions given by code. Each ColumnInfo owns one CParsedCtrl that serves
 * every row. BindRow points each column's control at the matching field of one row, and the code
 * binds the current row again after any detour. Attach must come before AddColumn, because a
 * column finds its field in the buffer's record. The User methods check the request, move the
 * current row and then send BEN_ notifications; failures go through Refuse with a message.
 */
#include "platform/plvges/CBodyEdit.h"

#include "platform/plvnamesolver/ApplicationContext.h"

namespace {
const char* const kSource = "CBodyEdit";
}

ColumnInfo::ColumnInfo(CBodyEdit* pBody, UINT nID, const CString& strName, const CString& strTitle, int nFieldIndex,
					   int nChars, int nLines, std::unique_ptr<CParsedCtrl> pCtrl)
	: m_pBody(pBody),
	  m_nID(nID),
	  m_strName(strName),
	  m_strTitle(strTitle),
	  m_nFieldIndex(nFieldIndex),
	  m_nChars(nChars),
	  m_nLines(nLines),
	  m_pCtrl(std::move(pCtrl))
{
	m_pCtrl->SetParentCtrl(pBody);
}

CParsedCtrl* ColumnInfo::GetParsedCtrl() const
{
	// Rows come and go under the grid: the control follows the current one.
	m_pBody->BindRow(m_pBody->GetCurrRecord());
	return m_pCtrl.get();
}

CBodyEdit::CBodyEdit() = default;
CBodyEdit::~CBodyEdit() = default;

// A bound object that is not a DBTSlaveBuffered leaves m_pDBT null, and Customize is not called.
// Later calls then see no rows and a current row of -1.
BOOL CBodyEdit::Attach(CObject* pBound)
{
	m_pDBT = DynamicDownCast<DBTSlaveBuffered>(pBound);
	if (!m_pDBT)
		return FALSE;
	Customize();
	return TRUE;
}

ColumnInfo* CBodyEdit::AddColumn(UINT nID, LPCTSTR szName, LPCTSTR szTitle, CRuntimeClass* pCtrlClass, DataObj& field,
								 int nChars, int nLines, HotKeyLinkObj* pHotKeyLink)
{
	SqlRecord* pRec = m_pDBT ? m_pDBT->GetRecord() : nullptr;
	// The field is matched by address, not by value, so field must belong to the buffer's own
	// record. A copy of a row, or a grid with no buffer attached, leaves nField at -1 and the
	// column is refused.
	int nField = -1;
	for (int i = 0; pRec && i < pRec->GetSize(); ++i)
		if (pRec->GetDataObjAt(i) == &field)
			nField = i;
	// If the class creates something that is not a CParsedCtrl, that object is deleted here and
	// pCtrl stays null.
	CObject* p = pCtrlClass ? pCtrlClass->CreateObject() : nullptr;
	std::unique_ptr<CParsedCtrl> pCtrl(DynamicDownCast<CParsedCtrl>(p));
	if (!pCtrl)
		delete p;
	if (nField < 0 || !pCtrl)
	{
		ASSERT_RELEASE_FAILED("nField >= 0 && pCtrl", "CBodyEdit::AddColumn", kSource);
		return nullptr;
	}
	pCtrl->SetLink(m_pForm, nID, szName, pHotKeyLink);
	// A column with no title uses its name as the title, so the title lookup in GetColumn finds it
	// too.
	m_Columns.push_back(std::make_unique<ColumnInfo>(this, nID, szName, szTitle ? szTitle : szName, nField, nChars,
													 nLines, std::move(pCtrl)));
	// A buffer whose fill is put off is not filled for the columns: a cell's use binds its row.
	if (!m_pDBT->IsFillPending())
		BindRow(GetCurrRecord());
	return m_Columns.back().get();
}

ColumnInfo* CBodyEdit::GetColumn(int nCol) const
{
	return nCol >= 0 && nCol < GetColumnCount() ? m_Columns[static_cast<size_t>(nCol)].get() : nullptr;
}

ColumnInfo* CBodyEdit::GetColumn(const CString& strName) const
{
	// An exact name is preferred to an exact title, and both are preferred to the loose match
	// below. Each of these returns the first column found.
	for (auto& p : m_Columns)
		if (p->GetName() == strName)
			return p.get();
	for (auto& p : m_Columns)
		if (p->GetTitle() == strName)
			return p.get();
	// As a person types it: the title or name without its ':', in any case, or the record's column.
	ColumnInfo* pFound = nullptr;
	for (auto& p : m_Columns)
		if (IsSameLabel(strName, p->GetTitle()) || IsSameLabel(strName, p->GetName()) ||
			RecordColumn(*p).CompareNoCase(strName) == 0)
		{
			// A loose label that fits two columns is ambiguous, so it gives nullptr just as no
			// match does, and callers report it through NoColumn.
			if (pFound)
				return nullptr;
			pFound = p.get();
		}
	return pFound;
}

CString CBodyEdit::RecordColumn(const ColumnInfo& column) const
{
	SqlRecord* pRec = m_pDBT ? m_pDBT->GetRecord() : nullptr;
	return pRec && column.GetFieldIndex() >= 0 && column.GetFieldIndex() < pRec->GetSize()
			   ? pRec->GetItem(column.GetFieldIndex())->m_strColumnName
			   : CString();
}

CString CBodyEdit::NoColumn(const CString& strName) const
{
	std::vector<CString> names;
	// Each column offers three spellings as candidates for the message: title, name and record
	// column. Some of them may be empty or equal.
	for (auto& p : m_Columns)
		for (const CString& name : {p->GetTitle(), p->GetName(), RecordColumn(*p)})
			names.push_back(name);
	return NoSuchName("No column", strName, names);
}

ColumnInfo* CBodyEdit::GetColumnInfo(UINT nID) const
{
	for (auto& p : m_Columns)
		if (p->GetCtrlID() == nID)
			return p.get();
	return nullptr;
}

void CBodyEdit::AddUserButton(UINT nID, LPCTSTR szText)
{
	m_UserButtons.emplace_back(nID, szText);
}

void CBodyEdit::BindRow(int nRow)
{
	// An out-of-range row, or no buffer, binds every control to nullptr.
	SqlRecord* pRow = m_pDBT ? m_pDBT->GetRow(nRow) : nullptr;
	for (auto& p : m_Columns)
		p->m_pCtrl->SetCtrlData(pRow ? pRow->GetDataObjAt(p->GetFieldIndex()) : nullptr);
}

void CBodyEdit::SetCurrRecord(int nRow)
{
	if (!m_pDBT)
		return;
	// The buffer turns an out-of-range row into -1. Binding then follows the index the buffer
	// kept, not the one that was asked for.
	m_pDBT->SetCurrentRow(nRow);
	BindRow(m_pDBT->GetCurrentRowIdx());
}

int CBodyEdit::GetCurrRecord() const
{
	return m_pDBT ? m_pDBT->GetCurrentRowIdx() : -1;
}

CString CBodyEdit::GetCellText(int nRow, int nCol) const
{
	ColumnInfo* pCol = GetColumn(nCol);
	SqlRecord* pRow = m_pDBT ? m_pDBT->GetRow(nRow) : nullptr;
	if (!pCol || !pRow)
		return CString();
	CParsedCtrl* pCtrl = pCol->m_pCtrl.get();
	// The shared control is borrowed to format another row, for example row 5 while row 2 is
	// current.
	pCtrl->SetCtrlData(pRow->GetDataObjAt(pCol->GetFieldIndex()));
	CString text = pCtrl->GetCtrlText();
	// Back on the current row: the control may be in use (its selection, its undo).
	const_cast<CBodyEdit*>(this)->BindRow(GetCurrRecord());
	return text;
}

BOOL CBodyEdit::Editable() const
{
	return m_pDBT && m_pForm && m_pForm->IsCtrlEditable(this);
}

BOOL CBodyEdit::CanAddRow() const
{
	return m_bAddRow && Editable();
}

BOOL CBodyEdit::CanInsertRow() const
{
	return m_bInsertRow && Editable();
}

BOOL CBodyEdit::CanDeleteRow() const
{
	return m_bDeleteRow && Editable();
}

BOOL CBodyEdit::IsChildEditable(const CParsedCtrl* pChild) const
{
	const ColumnInfo* pCol = nullptr;
	for (auto& p : m_Columns)
		if (p->m_pCtrl.get() == pChild)
			pCol = p.get();
	if (!pCol || pCol->IsReadOnly() || !pCol->IsVisible() || pChild->IsStatic() || !pChild->GetCtrlData() ||
		!Editable())
		return FALSE;
	// Whether the data may be edited is decided by the outermost form, reached by following parent
	// forms up from m_pForm.
	const CParsedForm* pRoot = m_pForm;
	while (pRoot->GetParentForm())
		pRoot = pRoot->GetParentForm();
	return pRoot->IsDataEditable(pChild->GetCtrlData());
}

BOOL CBodyEdit::RowsChanged(int nNewCurrent)
{
	SetCurrRecord(nNewCurrent);
	if (m_pForm)
		m_pForm->OnCtrlChanged(this);
	Notify(BEN_ROW_CHANGED);
	return TRUE;
}

BOOL CBodyEdit::UserSelectRow(int nRow)
{
	m_strLastError.Empty();
	if (!m_pDBT || nRow < 0 || nRow >= m_pDBT->GetSize())
		return Refuse("No such row.");
	if (!m_bEnabled || !m_bVisible)
		return Refuse("The grid is disabled.");
	m_nHitRow = nRow;
	// BEN_ROW_CHANGED goes out only when the row really moves, while BEN_ROW_CLICKED goes out on
	// every accepted click.
	if (nRow != GetCurrRecord())
	{
		SetCurrRecord(nRow);
		Notify(BEN_ROW_CHANGED);
	}
	Notify(BEN_ROW_CLICKED);
	return TRUE;
}

BOOL CBodyEdit::UserClickCell(int nRow, const CString& strColumn)
{
	ColumnInfo* pCol = GetColumn(strColumn);
	if (!pCol)
		return Refuse(NoColumn(strColumn));
	// The hit column is stored as an index found by identity; a match on the third column stores
	// 2.
	m_nHitColumn = -1;
	for (int i = 0; i < GetColumnCount(); ++i)
		if (GetColumn(i) == pCol)
			m_nHitColumn = i;
	return UserSelectRow(nRow);
}

BOOL CBodyEdit::UserDoubleClick(int nRow, int nCol)
{
	m_nHitColumn = nCol;
	if (!UserSelectRow(nRow))
		return FALSE;
	// A cell being edited has its own control: the double-click is that control's, on the row.
	ColumnInfo* pCol = GetColumn(nCol);
	// Handlers of UserSelectRow may have changed the rows, so the row is checked again and made
	// current before the control is bound.
	if (pCol && m_pDBT->GetRow(nRow))
	{
		SetCurrRecord(nRow);
		CParsedCtrl* pCtrl = pCol->GetParsedCtrl();
		if (pCtrl->IsEditable())
			return pCtrl->UserDoubleClick() || Refuse(pCtrl->GetLastError());
	}
	Notify(BEN_ROW_DBLCLICKED);
	return TRUE;
}

BOOL CBodyEdit::UserSetCell(int nRow, const CString& strColumn, const CString& strText)
{
	m_strLastError.Empty();
	ColumnInfo* pCol = GetColumn(strColumn);
	if (!pCol)
		return Refuse(NoColumn(strColumn));
	// A different row is reached through UserClickCell, so selection and its notifications run as
	// they would for a real click.
	if (nRow != GetCurrRecord() && !UserClickCell(nRow, strColumn))
		return FALSE;
	// The row-changed handlers may have changed the rows.
	if (!m_pDBT->GetRow(nRow))
		return Refuse("No such row.");
	SetCurrRecord(nRow);
	CParsedCtrl* pCtrl = pCol->GetParsedCtrl();
	// The text goes through the control's own parsing into the bound field of the row, and the
	// control's error message is passed on.
	if (!pCtrl->UserInput(strText))
		return Refuse(pCtrl->GetLastError());
	return TRUE;
}

BOOL CBodyEdit::UserAddRow()
{
	m_strLastError.Empty();
	if (!CanAddRow())
		return Refuse("Rows cannot be added.");
	SqlRecord* pRow = m_pDBT->AddRecord();
	int nRow = m_pDBT->GetUpperBound();
	m_pDBT->OnAfterAddRow(nRow, pRow);
	return RowsChanged(nRow);
}

BOOL CBodyEdit::UserInsertRow(int nRow)
{
	m_strLastError.Empty();
	if (!CanInsertRow())
		return Refuse("Rows cannot be inserted.");
	// nRow may equal the size, which puts the new row after the last one.
	if (nRow < 0 || nRow > m_pDBT->GetSize())
		return Refuse("No such row.");
	SqlRecord* pRow = m_pDBT->InsertRecord(nRow);
	m_pDBT->OnAfterInsertRow(nRow, pRow);
	return RowsChanged(nRow);
}

BOOL CBodyEdit::UserDeleteRow(int nRow)
{
	m_strLastError.Empty();
	if (!CanDeleteRow())
		return Refuse("Rows cannot be deleted.");
	if (nRow < 0 || nRow >= m_pDBT->GetSize())
		return Refuse("No such row.");
	if (!m_pDBT->OnBeforeDeleteRow(nRow))
		return Refuse("The document keeps the row.");
	m_pDBT->RemoveRecord(nRow);
	m_pDBT->OnAfterDeleteRow(nRow);
	// The grid lands on the row that moved into the deleted row's place, or on the last row when
	// the deleted row was last.
	return RowsChanged(std::min(nRow, m_pDBT->GetUpperBound()));
}
