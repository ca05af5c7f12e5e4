/*
 * Binds controls to DataObj values on a form and turns typed text, clicks and selections into
 * checked changes of that data. UserInput parses the text into a clone of the data through
 * ParseText and the local readers, then checks the field rule and the hotkey link; only after that
 * does ChangeValue assign the value, mark it modified, tell the form and notify EN_VALUE_CHANGED,
 * with AfxGetOldCtrlData returning the value it replaced. Every refusal goes through Refuse, which
 * keeps the reason in m_strLastError and returns FALSE. Subclasses change parsing, editability and
 * clicks: enum combos match item texts, bool buttons toggle or act as radio groups, plain buttons
 * only notify, and list boxes keep their own lines and selection.
 */
#include "platform/plvgenlib/CParsedCtrl.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/plvgenlib/CBaseDocument.h"
#include "platform/plvgenlib/CParsedForm.h"
#include "platform/plvgeneric/EnumTexts.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgeneric/TypedInput.h"
#include "platform/plvnamesolver/ApplicationContext.h"

namespace {
// The value a control held before its current change, set only while EN_VALUE_CHANGED is being
// notified and null otherwise.
const DataObj* g_pOldCtrlData = nullptr;

// The readers of typed text; an empty text is zero, or no date.
std::string ReadInteger(const CString& text, WORD type, long long& out)
{
	out = 0;
	// Only blanks count as empty: "  " gives 0 and an empty reason, so a cleared field is accepted
	// as zero.
	if (CString(text).Trim().IsEmpty())
		return {};
	// An int field is bounded to int's range, any other to long's; a non-empty string from the
	// reader is the reason for refusing.
	if (type == DATA_INT_TYPE)
		return typed_input::ReadInteger(text.str(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), out);
	return typed_input::ReadInteger(text.str(), std::numeric_limits<long>::min(), std::numeric_limits<long>::max(), out);
}

std::string ReadNumber(const CString& text, double& out)
{
	out = 0;
	if (CString(text).Trim().IsEmpty())
		return {};
	return typed_input::ReadNumber(text.str(), out);
}

// An amount: to the cent, 13 digits before the decimals at most (what a double keeps exactly
// enough).
std::string ReadAmount(const CString& text, double& out)
{
	out = 0;
	if (CString(text).Trim().IsEmpty())
		return {};
	std::string why = typed_input::ReadAmount(text.str(), 2, out);
	// The cap is checked only after a successful read, so a syntax error's reason wins;
	// 10000000000000 reads fine but is then refused here.
	if (why.empty() && std::fabs(out) > 9999999999999.99)
		why = "supera l'importo massimo tenuto al centesimo (9999999999999.99)";
	return why;
}

std::string ReadDate(const CString& text, DataDate& date)
{
	if (CString(text).Trim().IsEmpty())
	{
		// A blank date clears the data instead of failing.
		date.Clear();
		return {};
	}
	int d = 0, m = 0, y = 0;
	std::string why = typed_input::ReadDate(text.str(), 1800, d, m, y);
	// The date is set only when the reader accepted day, month and year; on an error it keeps its
	// old value.
	if (why.empty())
		date.SetDate(d, m, y);
	return why;
}

// Why the text is not a value of that type; empty when it is one (or the type has no reader here).
std::string TypedProblem(const CString& text, WORD type)
{
	// Scratch outputs: only the reason is returned, so no data is touched.
	long long n = 0;
	double d = 0;
	DataDate date;
	switch (type)
	{
	case DATA_INT_TYPE:
	case DATA_LNG_TYPE: return ReadInteger(text, type, n);
	case DATA_MON_TYPE: return ReadAmount(text, d);
	case DATA_DBL_TYPE:
	case DATA_QTY_TYPE:
	case DATA_PERC_TYPE: return ReadNumber(text, d);
	case DATA_DATE_TYPE: return ReadDate(text, date);
	case DATA_BOOL_TYPE:
	{
		bool b = false;
		return typed_input::ReadYesNo(text.str(), b, true);
	}
	default: return {};
	}
}

// Whether an enumeration value is an item of the data's own tag (any item when no text of the
// tag is registered): a value of another tag, or an item that does not exist, would be stored
// as a value no filter by item finds.
bool IsItemOfTag(const DataEnum& value, WORD wTag)
{
	// A zero wTag accepts any tag; with wTag 5, a value of tag 7 is refused.
	if (wTag && value.GetTagValue() != wTag)
		return false;
	// An empty list means the tag has no registered texts, and then any item is taken.
	const auto items = AfxGetEnumItems(value.GetTagValue());
	return items.empty() || std::any_of(items.begin(), items.end(), [&](const auto& item) {
			   return item.first == value.GetItemValue();
		   });
}

// The items a control takes, for the message that refuses another value.
std::string ItemsTaken(const std::vector<std::pair<WORD, CString>>& items)
{
	// Items {(1,"A"),(2,"B")} give the list "A (1), B (2)"; no items give an empty string, so the
	// caller keeps its generic phrase.
	std::string list;
	for (const auto& [wItem, text] : items)
		list += (list.empty() ? "" : ", ") + text.str() + " (" + std::to_string(wItem) + ")";
	return list.empty() ? std::string() : "non è una delle sue voci: " + list;
}

bool ParseInteger(CString text, long long& out)
{
	// Any item number is read with long's bounds; a blank text gives 0.
	return ReadInteger(text, DATA_LNG_TYPE, out).empty();
}

bool ParseBool(const CString& text, bool& out)
{
	// A check box also takes the mark of a ticked box.
	if (CString(text).Trim().CompareNoCase("x") == 0)
		out = true;
	else
		return typed_input::ReadYesNo(text.str(), out, true).empty();
	// Any text but "x" is left to the yes/no reader.
	return true;
}
}  // namespace

const DataObj* AfxGetOldCtrlData()
{
	// Non-null only during a change notification; handlers read the previous value here.
	return g_pOldCtrlData;
}

// ---- CParsedCtrl -----------------------------------------------------------------------------

void CParsedCtrl::SetLink(CParsedForm* pForm, UINT nID, const CString& strName, HotKeyLinkObj* pHotKeyLink)
{
	m_pForm = pForm;
	m_nID = nID;
	m_strName = strName;
	m_pHotKeyLink = pHotKeyLink;
}

BOOL CParsedCtrl::Attach(CObject* pBound)
{
	// Any bound object that is not a DataObj leaves m_pData null, and UserInput then refuses every
	// text.
	m_pData = DynamicDownCast<DataObj>(pBound);
	return m_pData != nullptr;
}

void CParsedCtrl::ReattachHotKeyLink(HotKeyLinkObj* pHotKeyLink, BOOL)
{
	m_pHotKeyLink = pHotKeyLink;
}

CString CParsedCtrl::GetCtrlText() const
{
	return m_pData ? m_pData->FormatData() : CString();
}

BOOL CParsedCtrl::ParseText(const CString& strText, DataObj& value) const
{
	// The value is written as it is parsed, and an enum is assigned before its tag check, so a
	// refused text can leave it changed: UserInput therefore parses into a clone.
	switch (value.GetDataType())
	{
	case DATA_STR_TYPE:
		// Blanks around a code are none of it: a code of blanks is no code.
		if (value.GetFieldRule().kind == FieldRule::CODE)
			static_cast<DataStr&>(value).Assign(CString(strText).Trim());
		else
			static_cast<DataStr&>(value).Assign(strText);
		return TRUE;
	case DATA_INT_TYPE:
	case DATA_LNG_TYPE:
	{
		long long n = 0;
		if (!ReadInteger(strText, value.GetDataType(), n).empty())
			return FALSE;
		// Stored as a 64-bit integer; the range was already checked for int or long.
		value.SetDataValue(static_cast<std::int64_t>(n));
		return TRUE;
	}
	case DATA_DBL_TYPE:
	case DATA_MON_TYPE:
	case DATA_QTY_TYPE:
	case DATA_PERC_TYPE:
	{
		double d = 0;
		// Only money goes through ReadAmount and its cap; the other numeric types take any number
		// ReadNumber reads.
		if (!(value.GetDataType() == DATA_MON_TYPE ? ReadAmount(strText, d) : ReadNumber(strText, d)).empty())
			return FALSE;
		value.SetDataValue(d);
		return TRUE;
	}
	case DATA_DATE_TYPE:
		// A blank text clears the date and succeeds.
		return ReadDate(strText, static_cast<DataDate&>(value)).empty();
	case DATA_BOOL_TYPE:
	{
		bool b = false;
		if (!ParseBool(strText, b))
			return FALSE;
		static_cast<DataBool&>(value) = b ? TRUE : FALSE;
		return TRUE;
	}
	case DATA_ENUM_TYPE:
	{
		CString t = strText;
		t.Trim();
		DataEnum& e = static_cast<DataEnum&>(value);
		const WORD wTag = e.GetTagValue();
		unsigned tag = 0, item = 0;
		char tail = 0;
		// The form "tag:item": "3:7" stores tag 3 in the high word and item 7 in the low one;
		// trailing characters make sscanf return 3, so "3:7x" is not taken here.
		if (std::sscanf(t.GetString(), "%u:%u%c", &tag, &item, &tail) == 2 && tag <= 0xFFFF && item <= 0xFFFF)
			e = MAKELONG(item, tag);
		else if (t.Left(2).CompareNoCase("0x") == 0)
		{
			char* end = nullptr;
			unsigned long v = std::strtoul(t.GetString() + 2, &end, 16);
			// Refused when nothing follows "0x" or characters other than hex digits remain;
			// "0x00030007" is the whole value, tag 3 and item 7.
			if (!end || *end || t.GetLength() == 2)
				return FALSE;
			e = static_cast<DWORD>(v);
		}
		else
		{
			long long n = 0;
			// A blank, non-numeric or negative text is refused.
			if (t.IsEmpty() || !ParseInteger(t, n) || n < 0)
				return FALSE;
			// An item number keeps the enumeration's tag.
			e = n <= 0xFFFF ? MAKELONG(static_cast<WORD>(n), e.GetTagValue()) : static_cast<DWORD>(n);
		}
		// wTag was read before the assignment, so the check compares against the data's original
		// tag.
		return IsItemOfTag(e, wTag);
	}
	default:
		return FALSE;
	}
}

BOOL CParsedCtrl::IsEditable() const
{
	// A control inside another control asks its parent; otherwise the form decides, and without a
	// form the control is not editable.
	if (m_pParentCtrl)
		return m_pParentCtrl->IsChildEditable(this);
	return m_pForm && m_pForm->IsCtrlEditable(this);
}

CString CParsedCtrl::GetDescription() const
{
	return m_pHotKeyLink && m_pData ? m_pHotKeyLink->GetDescriptionOf(*m_pData) : CString();
}

BOOL CParsedCtrl::Refuse(const CString& why)
{
	// Keeps the reason and returns FALSE, so callers can write return Refuse(...).
	m_strLastError = why;
	return FALSE;
}

BOOL CParsedCtrl::UserInput(const CString& strText)
{
	// Cleared first, so m_strLastError only ever describes this call.
	m_strLastError.Empty();
	if (!m_pData)
		return Refuse("The control shows no data.");
	if (!IsEditable())
		return Refuse("The control is read-only.");
	// Parsing into a clone leaves the bound data untouched when the text is refused.
	std::unique_ptr<DataObj> pValue(m_pData->Clone());
	if (!ParseText(strText, *pValue))
	{
		// The text is read again only to word the message; for an enum with no typed reason, the
		// items are listed, a combo's own valid items when it is one, by their low word.
		std::string why = TypedProblem(strText, pValue->GetDataType());
		if (why.empty() && pValue->GetDataType() == DATA_ENUM_TYPE)
		{
			const WORD wTag = static_cast<const DataEnum&>(*m_pData).GetTagValue();
			if (auto* pCombo = DynamicDownCast<CEnumCombo>(this))
			{
				std::vector<std::pair<WORD, CString>> items;
				for (const auto& [dwValue, text] : pCombo->GetItems())
					items.emplace_back(LOWORD(dwValue), text);
				why = ItemsTaken(items);
			}
			else
				why = ItemsTaken(AfxGetEnumItems(wTag));
		}
		// The message names the label without its trailing colon, quotes the text and gives the
		// reason or a generic phrase.
		return Refuse(CString::Formatted("%s: \"%s\" %s.", CString(m_strName).TrimRight(':').GetString(),
										 strText.GetString(), why.empty() ? "non è un valore ammesso" : why.c_str()));
	}
	// Named by its label without the colon that follows it on the form.
	if (const CString why = CheckFieldRule(*pValue, CString(m_strName).TrimRight(':'), true); !why.IsEmpty())
		return Refuse(why);
	// The link's check comes after the field rule, so a value it sees already passed that rule.
	if (m_pHotKeyLink && !m_pHotKeyLink->ValidateValue(pValue.get()))
	{
		// A refused value stays out of the data, as a form moves the focus back to the control;
		// the lookup goes back to the row of the value kept.
		CString text = m_pHotKeyLink->GetErrorString();
		// An offered add may be opened; FindRecord then repositions the lookup on the kept
		// m_pData, and an opened add ends with TRUE, no message and no change of the data here.
		const HotKeyLinkObj::AddOnFly added = m_pHotKeyLink->OfferAddOnFly(this, *pValue);
		m_pHotKeyLink->FindRecord(m_pData);
		if (added == HotKeyLinkObj::ADD_OPENED)
			return TRUE;
		AfxMessageBox(text, MB_OK | MB_ICONERROR);
		return Refuse(text);
	}
	return ChangeValue(*pValue);
}

BOOL CParsedCtrl::ChangeValue(const DataObj& newValue)
{
	// An equal value marks nothing modified and sends no notification.
	if (m_pData->GetDataValue() == newValue.GetDataValue())
		return TRUE;
	std::unique_ptr<DataObj> pOld(m_pData->Clone());
	m_pData->Assign(newValue);
	m_pData->SetModified(TRUE);
	if (m_pForm)
		m_pForm->OnCtrlChanged(this);
	// The previous old value is saved and restored, so a change made by a handler inside the
	// notification does not leave the outer one pointing at a freed copy.
	const DataObj* pPrevious = g_pOldCtrlData;
	g_pOldCtrlData = pOld.get();
	Notify(EN_VALUE_CHANGED);
	g_pOldCtrlData = pPrevious;
	return TRUE;
}

BOOL CParsedCtrl::UserClick()
{
	return Refuse("The control takes no clicks.");
}

void CParsedCtrl::Notify(UINT nCode)
{
	if (m_pForm)
		m_pForm->Notify(m_nID, nCode);
}

// ---- controls --------------------------------------------------------------------------------

CString CPasswordEdit::GetCtrlText() const
{
	// As many asterisks as the formatted text is long: "abc" shows "***".
	return CString('*', m_pData ? m_pData->FormatData().GetLength() : 0);
}

BOOL CEnumCombo::ParseText(const CString& strText, DataObj& value) const
{
	// Tries, in order: a blank in a find, an item text of the data's tag, then the base parsing;
	// each accepted value must also pass IsValidItemListBox.
	CString t = strText;
	t.Trim();
	// A search may leave the enumeration out.
	if (t.IsEmpty() && value.GetDataType() == DATA_ENUM_TYPE && m_pForm && m_pForm->GetDocument() &&
		m_pForm->GetDocument()->GetFormMode() == CBaseDocument::FIND)
	{
		static_cast<DataEnum&>(value).SetEmpty();
		return TRUE;
	}
	if (value.GetDataType() == DATA_ENUM_TYPE)
		for (auto& [wItem, text] : AfxGetEnumItems(static_cast<DataEnum&>(value).GetTagValue()))
			if (Utf8CompareNoCase(text.str(), t.str()) == 0)
			{
				static_cast<DataEnum&>(value) = MAKELONG(wItem, static_cast<DataEnum&>(value).GetTagValue());
				return IsValidItemListBox(value);
			}
	return CParsedCtrl::ParseText(strText, value) && IsValidItemListBox(value);
}

std::vector<std::pair<DWORD, CString>> CEnumCombo::GetItems() const
{
	// Only the tag's items that IsValidItemListBox keeps, each as the whole value with its tag;
	// data that is not an enum gives no items.
	std::vector<std::pair<DWORD, CString>> items;
	auto* pEnum = dynamic_cast<const DataEnum*>(m_pData);
	if (!pEnum)
		return items;
	for (auto& [wItem, text] : AfxGetEnumItems(pEnum->GetTagValue()))
	{
		DataEnum item(pEnum->GetTagValue(), wItem);
		if (IsValidItemListBox(item))
			items.emplace_back(item.GetValue(), text);
	}
	return items;
}

BOOL CBoolButton::UserInput(const CString& strText)
{
	bool b = false;
	// A refused text is re-read with the reader's default option only to get its reason.
	if (!ParseBool(strText, b))
		return Refuse(CString::Formatted("%s: \"%s\" %s.", CString(m_strName).TrimRight(':').GetString(),
										 strText.GetString(), typed_input::ReadYesNo(strText.str(), b).c_str()));
	// A radio button takes only "yes", as a click; a check box goes through the base UserInput so
	// the field rule and the link still apply.
	if (IsRadio())
		return b ? UserClick() : Refuse("A radio button is cleared by choosing another one of its group.");
	return CParsedCtrl::UserInput(b ? "1" : "0");
}

BOOL CBoolButton::UserClick()
{
	m_strLastError.Empty();
	if (!m_pData)
		return Refuse("The control shows no data.");
	if (!IsEditable())
		return Refuse("The control is read-only.");
	// A check box toggles through ChangeValue.
	if (!IsRadio())
		return ChangeValue(DataBool(!static_cast<DataBool&>(*m_pData)));
	// A radio already set is left alone and nothing is notified.
	if (static_cast<DataBool&>(*m_pData))
		return TRUE;
	// The group's other buttons clear first, so that every handler sees the final choice.
	std::vector<CBoolButton*> cleared;
	// Only controls under this control's form are searched; the others of the same group are
	// cleared directly, without ChangeValue.
	for (CParsedCtrl* p : m_pForm->GetAllControls())
	{
		auto* pButton = DynamicDownCast<CBoolButton>(p);
		if (pButton && pButton != this && pButton->m_nRadioGroup == m_nRadioGroup && pButton->m_pData &&
			static_cast<DataBool&>(*pButton->m_pData))
		{
			static_cast<DataBool&>(*pButton->m_pData) = FALSE;
			pButton->m_pData->SetModified(TRUE);
			cleared.push_back(pButton);
		}
	}
	// The change is certain, since this button was clear.
	ChangeValue(DataBool(TRUE));
	DataBool wasSet(TRUE);
	for (CBoolButton* pButton : cleared)
	{
		const DataObj* pPrevious = g_pOldCtrlData;
		g_pOldCtrlData = &wasSet;
		// Each cleared button is notified after the final choice, with TRUE as its old value.
		pButton->Notify(EN_VALUE_CHANGED);
		g_pOldCtrlData = pPrevious;
	}
	return TRUE;
}

BOOL CExtButton::Attach(CObject* pBound)
{
	// Data is optional for a button, so Attach always succeeds.
	m_pData = DynamicDownCast<DataObj>(pBound);
	return TRUE;
}

BOOL CExtButton::IsEditable() const
{
	if (!m_bEnabled || !m_bVisible || !m_pForm)
		return FALSE;
	// A DataBool bound to a button acts as its enable flag: false disables it.
	if (auto* pFlag = dynamic_cast<const DataBool*>(m_pData); pFlag && !*pFlag)
		return FALSE;
	return m_pForm->IsFormEnabled() && (!m_pForm->GetParentForm() || m_pForm->GetParentForm()->IsFormEnabled());
}

BOOL CExtButton::UserClick()
{
	m_strLastError.Empty();
	if (!IsEditable())
		return Refuse("The button is disabled.");
	// A click only notifies BN_CLICKED; no data changes.
	Notify(BN_CLICKED);
	return TRUE;
}

// ---- mouse and selection -------------------------------------------------------------------

BOOL CParsedCtrl::UserDoubleClick()
{
	m_strLastError.Empty();
	// Only the window's enabled and visible state is checked, not editability.
	if (!m_bEnabled || !m_bVisible)
		return Refuse("The control is disabled.");
	OnLButtonDblClk(0, CPoint());
	Notify(EN_DBLCLK);
	return TRUE;
}

BOOL CParsedCtrl::UserButtonUp()
{
	m_strLastError.Empty();
	if (!m_bEnabled || !m_bVisible)
		return Refuse("The control is disabled.");
	OnLButtonUp(0, CPoint());
	Notify(EN_LBUTTONUP);
	return TRUE;
}

void CParsedCtrl::GetSel(int& nStart, int& nEnd) const
{
	// The text may have changed under the selection.
	const int nChars = GetCtrlText().GetCharCount();
	// Clamped to the current text: a selection 2..10 on a 5-character text reads 2..5.
	nStart = std::clamp(m_nSelStart, 0, nChars);
	nEnd = std::clamp(m_nSelEnd, nStart, nChars);
}

void CParsedCtrl::SetSel(int nStart, int nEnd)
{
	const int nChars = GetCtrlText().GetCharCount();
	m_nSelStart = std::clamp(nStart, 0, nChars);
	// A negative end selects to the end of the text.
	m_nSelEnd = nEnd < 0 ? nChars : std::clamp(nEnd, m_nSelStart, nChars);
}

BOOL CParsedCtrl::ReplaceSel(LPCTSTR szNewText, BOOL bCanUndo)
{
	int nStart = 0, nEnd = 0;
	GetSel(nStart, nEnd);
	const CString text = GetCtrlText();
	const CString put = szNewText ? szNewText : "";
	// Text "12345" with selection 1..3 and "x" put gives "1x45", and the caret goes to 2.
	const CString newText = text.MidChars(0, nStart) + put + text.MidChars(nEnd);
	std::unique_ptr<DataObj> pBefore(m_pData ? m_pData->Clone() : nullptr);
	// The new text goes through UserInput, so a replacement that does not parse or pass the checks
	// changes nothing and keeps the old undo.
	if (!UserInput(newText))
		return FALSE;
	if (bCanUndo)
		m_pUndo = std::move(pBefore);
	m_nSelStart = m_nSelEnd = nStart + put.GetCharCount();
	return TRUE;
}

BOOL CParsedCtrl::Undo()
{
	if (!m_pUndo)
		return FALSE;
	// The undo value is taken out first, so it is used up even if UserInput refuses it.
	std::unique_ptr<DataObj> pValue = std::move(m_pUndo);
	return UserInput(pValue->FormatData());
}

// ---- CListBox --------------------------------------------------------------------------------

int CListBox::AddString(LPCTSTR szText)
{
	int nAt = GetCount();
	if (m_bSorted)
	{
		// After the lines that sort before or equal to it, as a sorted list box does.
		nAt = 0;
		// Placed after lines that sort before or equal: adding "B" to "a","b","b","c" gives index
		// 3.
		while (nAt < GetCount() && Utf8CompareNoCase(m_Lines[static_cast<size_t>(nAt)].text.str(), szText ? szText : "") <= 0)
			++nAt;
	}
	return InsertString(nAt, szText);
}

int CListBox::InsertString(int nIndex, LPCTSTR szText)
{
	if (nIndex < 0 || nIndex > GetCount())
		nIndex = GetCount();
	m_Lines.insert(m_Lines.begin() + nIndex, Line{szText ? szText : "", 0});
	// The selection moves with its line; no selection (LB_ERR) stays as it is.
	if (m_nCurSel >= nIndex)
		++m_nCurSel;
	return nIndex;
}

int CListBox::DeleteString(UINT nIndex)
{
	const int n = static_cast<int>(nIndex);
	if (n >= GetCount())
		return LB_ERR;
	m_Lines.erase(m_Lines.begin() + n);
	// Deleting the selected line leaves no selection; the count left is returned.
	if (m_nCurSel == n)
		m_nCurSel = LB_ERR;
	else if (m_nCurSel > n)
		--m_nCurSel;
	return GetCount();
}

void CListBox::ResetContent()
{
	m_Lines.clear();
	m_nCurSel = LB_ERR;
}

int CListBox::GetText(int nIndex, CString& strText) const
{
	if (nIndex < 0 || nIndex >= GetCount())
		return LB_ERR;
	strText = m_Lines[static_cast<size_t>(nIndex)].text;
	return strText.GetLength();
}

CString CListBox::GetText(int nIndex) const
{
	CString text;
	GetText(nIndex, text);
	return text;
}

int CListBox::FindStringExact(int nStartAfter, LPCTSTR szText) const
{
	// From the line after nStartAfter, round to the top again.
	for (int k = 1; k <= GetCount(); ++k)
	{
		// Wraps round: with 4 lines, starting after 2 checks 3, 0, 1, 2; -1 starts at 0, and an
		// empty list finds nothing.
		const int i = (std::max(nStartAfter, -1) + k) % GetCount();
		if (Utf8CompareNoCase(m_Lines[static_cast<size_t>(i)].text.str(), szText ? szText : "") == 0)
			return i;
	}
	return LB_ERR;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const
{
	return nIndex >= 0 && nIndex < GetCount() ? m_Lines[static_cast<size_t>(nIndex)].data : 0;
}

int CListBox::SetItemData(int nIndex, DWORD_PTR data)
{
	if (nIndex < 0 || nIndex >= GetCount())
		return LB_ERR;
	m_Lines[static_cast<size_t>(nIndex)].data = data;
	return 0;
}

int CListBox::SetCurSel(int nSelect)
{
	if (nSelect < 0 || nSelect >= GetCount())
	{
		m_nCurSel = LB_ERR;
		// -1 clears the selection and returns 0; any other out-of-range index also clears it but
		// returns LB_ERR.
		return nSelect == -1 ? 0 : LB_ERR;
	}
	m_nCurSel = nSelect;
	return nSelect;
}

CString CListBox::GetCtrlText() const
{
	// With no selection, GetText fails and the text is empty.
	return GetText(m_nCurSel);
}

BOOL CListBox::IsEditable() const
{
	// Choosing a line changes no data: only the window's and the form's state count.
	if (!m_bEnabled || !m_bVisible || !m_pForm || !m_pForm->IsFormEnabled())
		return FALSE;
	return !m_pForm->GetParentForm() || m_pForm->GetParentForm()->IsFormEnabled();
}

BOOL CListBox::UserInput(const CString& strText)
{
	// The first line from the top that matches case-insensitively is chosen.
	const int n = FindStringExact(-1, strText);
	if (n == LB_ERR)
		return Refuse("The list has no line \"" + strText + "\".");
	return UserSelect(n);
}

BOOL CListBox::UserSelect(int nIndex)
{
	m_strLastError.Empty();
	if (!IsEditable())
		return Refuse("The list is disabled.");
	if (nIndex < 0 || nIndex >= GetCount())
		return Refuse("The list has no such line.");
	// Choosing the line already selected sends no LBN_SELCHANGE.
	if (nIndex != m_nCurSel)
	{
		m_nCurSel = nIndex;
		Notify(LBN_SELCHANGE);
	}
	return TRUE;
}

BOOL CListBox::UserDoubleClickLine(int nIndex)
{
	// The first click of the two chooses the line.
	if (!UserSelect(nIndex))
		return FALSE;
	OnLButtonDblClk(0, CPoint());
	Notify(LBN_DBLCLK);
	return TRUE;
}

BOOL CListBox::UserRightClick(int nIndex)
{
	if (!UserSelect(nIndex))
		return FALSE;
	OnRButtonDown(0, CPoint());
	Notify(LBN_RBUTTONDOWN);
	return TRUE;
}
