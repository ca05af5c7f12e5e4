/*
 * Drives a form document, or a dialog shown to the user, as a user would, and reads back what the
 * form shows. Each action goes through Act. Act refuses when the form is gone or its frame is
 * disabled, and watches the messages shown while a lambda runs inside a user-action scope. It then
 * decides success from the lambda's result, the document's refusal flag, the messages shown and
 * the refusal count. Reasons are kept in m_strLastError through Fail. Controls are found by
 * Control, which tries in turn a name, a bound column, a "TAB/NAME" path, and a label or column
 * that matches only one control.
 */
#include "platform/plvges/FormDriver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/plvgenlib/LibraryEntry.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlTable.h"

// The document may have closed as it opened (a close asked meanwhile runs when the opening ends).
FormDriver::FormDriver(CBaseDocument* pDocument)
	: m_pDocument(pDocument),
	  m_pForm(pDocument && AfxExistWebServiceStateObject(pDocument) ? pDocument->GetFirstView() : nullptr)
{
}

// A driver over a dialog given no document: IsOpen then depends on the form pointer alone, and
// Close refuses.
FormDriver::FormDriver(CParsedForm& form) : m_pForm(&form) {}

CBaseDocument* FormDriver::Open(CDocumentSet& documents, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
								CRuntimeClass* pViewClass, const CPLVNamespace& ns, CBaseDocument* pCaller)
{
	// The caller's scope covers the whole opening; the messages the opening left on the new
	// document are shown only when a document came back.
	CUserActionScope scope(pCaller);
	CBaseDocument* pDocument = documents.Open(pDocClass, pFrameClass, pViewClass, ns, pCaller);
	if (pDocument)
		pDocument->m_Messages.Show();
	return pDocument;
}

CBaseDocument* FormDriver::Open(LPCTSTR szNamespace, CBaseDocument* pCaller)
{
	// Without a command manager nothing can run a document by namespace, so null is returned.
	CPlvCommandInterface* pManager = AfxGetPlvCmdManager();
	if (!pManager)
		return nullptr;
	CUserActionScope scope(pCaller);
	return pManager->RunDocument(szNamespace, _T("Default"), nullptr, pCaller);
}

CAbstractFormDoc* FormDriver::GetDocument() const
{
	// Null for a dialog driver, for a document that has closed, and for a document that is not a
	// form document.
	return IsOpen() ? DynamicDownCast<CAbstractFormDoc>(m_pDocument) : nullptr;
}

BOOL FormDriver::IsOpen() const
{
	// A document counts as open while the framework still has its state object; Close relies on
	// the same test to see that the close happened.
	return m_pDocument ? AfxExistWebServiceStateObject(m_pDocument) : m_pForm != nullptr;
}

namespace {
// Fixed texts the driver uses when the document gave no reason; IsGenericRefusal matches them so
// that Act can replace them with what the document said.
const char kNotAvailable[] = "The command is not available or was refused.";
const char kNotDeleted[] = "The record was not deleted (the document does not delete it, or the answer was no).";
const char kBatchFailed[] = "The batch ended without success: see its messages and status.";
const char kRefused[] = "The document refused it.";

// The checks of the tests ($KVZ_TEST_CHECKS set, not 0).
bool TestChecksOn()
{
	const char* on = std::getenv("KVZ_TEST_CHECKS");
	// Unset, empty or "0" turns the checks off; for example KVZ_TEST_CHECKS=1 turns them on.
	return on && *on && std::strcmp(on, "0") != 0;
}

// A message of this style says an error: a plain message, or one with the error icon.
bool IsErrorMessage(UINT nType)
{
	// The icon bits are 0xF0: MB_OK|MB_ICONERROR and a bare MB_OK count as errors, while
	// MB_OK|MB_ICONWARNING and any MB_YESNO do not.
	const UINT icon = nType & 0xF0;
	return (nType & MB_TYPEMASK) == MB_OK && (icon == MB_ICONERROR || icon == 0);
}

// An action that showed an error and still reports success tells whoever drives the form that it
// was done: under the tests' checks a failed internal check, which stops the process there.
void ErrorThenSuccess(const CString& strError)
{
	// Outside the tests' checks this does nothing; under them it reports the shown text and stops
	// the process.
	if (!TestChecksOn())
		return;
	const CString check = "no error shown by an action that succeeds (it showed: " + strError + ")";
	ASSERT_RELEASE_FAILED(check.GetString(), "FormDriver::Act", __FILE__);
	std::fprintf(stderr, "assertion failed: %s\n", check.GetString());
	std::fflush(stderr);
	std::abort();
}
}  // namespace

// The driver's own words for a refusal the document did not explain.
BOOL FormDriver::IsGenericRefusal(const CString& strWhy)
{
	return strWhy == kNotAvailable || strWhy == kNotDeleted || strWhy == kBatchFailed || strWhy == kRefused;
}

BOOL FormDriver::Fail(const CString& strWhy)
{
	// Returns FALSE so that a handler can write "x || Fail(why)": the reason is stored only when x
	// is FALSE.
	m_strLastError = strWhy;
	return FALSE;
}

template <class Action>
BOOL FormDriver::Act(Action action, bool bTyped)
{
	// Cleared first, so that a reason left by an earlier action is never reported for this one.
	m_strLastError.Empty();
	if (!IsOpen() || !m_pForm)
		return Fail("The document is closed.");
	// A disabled frame takes no user input, so the action is refused before it runs.
	if (m_pDocument && m_pDocument->GetMasterFrame() && !m_pDocument->GetMasterFrame()->IsWindowEnabled())
		return Fail("The document's frame is disabled.");
	// Collects every message shown from here on; each failing path settles the watch before it
	// returns.
	MessageWatch watch;
	// Compared after the action: a rise together with a warning turns an apparent success into a
	// failure.
	const unsigned nRefusals = AfxGetRefusalCount();
	CBaseDocument* pDoc = m_pDocument;
	if (pDoc)
		pDoc->TakeActionRefused();
	BOOL bDone = FALSE;
	bool bRefused = false;
	// Typed input (Type, TypeCell) keeps the recent reads; every other action forgets them first.
	if (!bTyped)
		SqlTable::ForgetRecentReads();
	{
		CUserActionScope scope(m_pDocument);
		try
		{
			bDone = action();
			// The refusal flag is read only when the action succeeded and the document still
			// exists.
			bRefused = bDone && pDoc && AfxExistWebServiceStateObject(pDoc) && pDoc->TakeActionRefused();
		}
		catch (const SqlException& e)
		{
			// What a handler's database work did not catch, the user sees and the action fails.
			e.ShowError();
			watch.Settle();
			// A database error not caught by the handler becomes the action's reason.
			return Fail(e.GetMessage());
		}
	}
	// A close the action asked ran as the action ended: one the document then refused (an editor
	// that stays open on what it cannot accept) refuses the action too.
	if (bDone && !bRefused && pDoc && AfxExistWebServiceStateObject(pDoc) && pDoc->TakeActionRefused())
		bRefused = true;
	// The document's own words say why: a check that showed a message and sent the user back
	// to a control (or a save or run that failed under a button) refused the action, though the
	// handler itself returns nothing.
	CString said, error, unsettled;
	bool bWarned = false;
	// Collects three joined lists of the shown texts and whether any message had a non-information
	// icon. A text that is already contained in a list is skipped, so "Errore" is dropped after
	// "Errore di chiave".
	for (const ShownMessage& m : watch.Shown())
	{
		bWarned = bWarned || (m.type & 0xF0) != MB_ICONINFORMATION;
		if (said.Find(m.text) < 0)
			said += (said.IsEmpty() ? "" : "\n") + m.text;
		if (IsErrorMessage(m.type) && error.Find(m.text) < 0)
			error += (error.IsEmpty() ? "" : "\n") + m.text;
		if (IsErrorMessage(m.type) && !m.settled && unsettled.Find(m.text) < 0)
			unsettled += (unsettled.IsEmpty() ? "" : "\n") + m.text;
	}
	// A failure, or a refusal of an apparent success, always returns FALSE here.
	if (!bDone || bRefused)
	{
		// The driver's generic words give way to what the document said: its errors when it
		// said any (a warning or a note shown before them is not why it failed).
		const CString& why = error.IsEmpty() ? said : error;
		// The shown text replaces a reason that is empty, generic, or already among the shown
		// texts. For example, Save fails with kNotAvailable after an error "Codice mancante"; the
		// reason becomes "Codice mancante".
		if (!why.IsEmpty() && (m_strLastError.IsEmpty() || IsGenericRefusal(m_strLastError) || said.Find(m_strLastError) >= 0))
			m_strLastError = why;
		else if (m_strLastError.IsEmpty())
			m_strLastError = kRefused;
		watch.Settle();
		return FALSE;
	}
	// A success that showed a warning or an error while the refusal count rose is reported as a
	// failure, with every shown text as its reason.
	if (bWarned && AfxGetRefusalCount() != nRefusals)
	{
		watch.Settle();
		return Fail(said);
	}
	// An error message left unsettled by a successful action trips the tests' checks.
	if (!unsettled.IsEmpty())
		ErrorThenSuccess(unsettled);
	return TRUE;
}

BOOL FormDriver::DocCommand(BOOL (CAbstractFormDoc::*pCommand)())
{
	return Act([&]() -> BOOL {
		CAbstractFormDoc* pDoc = GetDocument();
		if (!pDoc)
			return Fail("No form document.");
		// A command that returns FALSE gets kNotAvailable; Act later replaces it with any message
		// the document showed.
		return (pDoc->*pCommand)() || Fail(kNotAvailable);
	});
}

BOOL FormDriver::New() { return DocCommand(&CAbstractFormDoc::NewRecord); }
BOOL FormDriver::Edit() { return DocCommand(&CAbstractFormDoc::EditRecord); }
BOOL FormDriver::Find() { return DocCommand(&CAbstractFormDoc::EnterFindMode); }
BOOL FormDriver::Save() { return DocCommand(&CAbstractFormDoc::SaveRecord); }
BOOL FormDriver::Escape() { return DocCommand(&CAbstractFormDoc::EscapeRecord); }
// A delete the document cannot take says why, and what would make it possible.
BOOL FormDriver::Delete()
{
	// These checks run only when no batch is running; each replaces the generic refusal with what
	// would make the delete possible.
	if (CAbstractFormDoc* pDoc = GetDocument(); pDoc && !pDoc->IsRunningBatch())
	{
		if (pDoc->IsABatchDocument() || !pDoc->GetMaster())
			return Fail("The document is a procedure: it has no record to delete.");
		if (pDoc->GetFormMode() != CBaseDocument::BROWSE)
			return Fail("Only a record shown in browse mode is deleted (--save or --escape first).");
		if (!pDoc->HasRecord())
			return Fail("No record is shown (--find, --set its key, --save finds one).");
	}
	// The document's own consent may ask the user: it is asked once, by the delete itself.
	if (DocCommand(&CAbstractFormDoc::DeleteRecord))
		return TRUE;
	// kNotAvailable survives only when no message replaced it, and becomes the more specific
	// kNotDeleted.
	if (m_strLastError == kNotAvailable)
		m_strLastError = kNotDeleted;
	return FALSE;
}
BOOL FormDriver::First() { return DocCommand(&CAbstractFormDoc::BrowseFirst); }
BOOL FormDriver::Prev() { return DocCommand(&CAbstractFormDoc::BrowsePrev); }
BOOL FormDriver::Next() { return DocCommand(&CAbstractFormDoc::BrowseNext); }
BOOL FormDriver::Last() { return DocCommand(&CAbstractFormDoc::BrowseLast); }
// A batch that started but ended without success has said why in its messages and status; the
// generic refusal would hide that it ran.
BOOL FormDriver::RunBatch()
{
	return Act([&]() -> BOOL {
		CAbstractFormDoc* pDoc = GetDocument();
		if (!pDoc)
			return Fail("No form document.");
		// A document that is not a batch, or whose batch is already running, cannot start one.
		if (!pDoc->IsABatchDocument() || pDoc->IsRunningBatch())
			return Fail(kNotAvailable);
		// kBatchFailed is generic, so the messages the batch showed take its place.
		return pDoc->BatchStart() || Fail(kBatchFailed);
	});
}

BOOL FormDriver::Report() { return DocCommand(&CAbstractFormDoc::PrintReport); }

BOOL FormDriver::Radar() { return DocCommand(&CAbstractFormDoc::ShowRadar); }

BOOL FormDriver::Close()
{
	return Act([&]() -> BOOL {
		// A driver built over a dialog has no document to close.
		if (!m_pDocument)
			return Fail("A dialog closes with OK or Cancel.");
		// SaveModified may ask the user; FALSE means the answer kept the document open.
		if (!m_pDocument->SaveModified())
			return Fail("The document stays open.");
		m_pDocument->CloseDocument(FALSE);
		// Success only when the document's state object is gone: a close the document refused
		// leaves it and fails.
		return !AfxExistWebServiceStateObject(m_pDocument) || Fail("The document stays open.");
	});
}

BOOL FormDriver::IsCommandEnabled(UINT nID) const
{
	if (!IsOpen() || !m_pForm)
		return FALSE;
	// The form's update handlers run first and the document's second, so the document can change
	// what the form set.
	CCmdUI state(nID);
	m_pForm->OnUpdateCmdUI(&state);
	if (m_pDocument)
		m_pDocument->OnUpdateCmdUI(&state);
	return state.IsEnabled();
}

std::vector<std::pair<UINT, CString>> FormDriver::Commands() const
{
	std::vector<std::pair<UINT, CString>> commands;
	if (!IsOpen() || !m_pForm)
		return commands;
	// Toolbar commands come before the grids' user buttons; Command(CString) takes the first
	// caption that matches.
	if (m_pDocument && m_pDocument->GetMasterFrame())
		for (auto& c : m_pDocument->GetMasterFrame()->GetToolbarCommands())
			commands.emplace_back(c.nID, c.strCaption);
	for (CParsedCtrl* p : m_pForm->GetAllControls())
		if (auto* pGrid = DynamicDownCast<CBodyEdit>(p))
			for (auto& b : pGrid->GetUserButtons())
				commands.push_back(b);
	return commands;
}

BOOL FormDriver::Command(const CString& strCommand)
{
	// Captions carry their accelerator's '&'.
	auto plain = [](CString s) {
		s.Remove('&');
		s.Trim();
		return s;
	};
	for (auto& [nID, caption] : Commands())
		if (plain(caption).CompareNoCase(plain(strCommand)) == 0)
			return Command(nID);
	char* end = nullptr;
	// A caption that matches nothing may be a command ID: "123" runs ID 123, while "12a" and "0"
	// give "No command".
	const unsigned long n = std::strtoul(strCommand.GetString(), &end, 10);
	if (!strCommand.IsEmpty() && end && *end == '\0' && n > 0 && n <= 0xFFFFFFFFul)
		return Command(static_cast<UINT>(n));
	return Fail("No command " + strCommand + ".");
}

BOOL FormDriver::Command(UINT nID)
{
	return Act([&]() -> BOOL {
		if (!IsCommandEnabled(nID))
			return Fail("The command is disabled.");
		// Both the form and the still-open document get the command; it counts as handled when
		// either took it.
		BOOL bHandled = m_pForm->OnCmdMsg(nID, CN_COMMAND);
		if (m_pDocument && AfxExistWebServiceStateObject(m_pDocument))
			bHandled = m_pDocument->OnCmdMsg(nID, CN_COMMAND) || bHandled;
		return bHandled || Fail("Nothing handles the command.");
	});
}

BOOL FormDriver::Press(const CString& strControl)
{
	return Act([&]() -> BOOL {
		CParsedCtrl* pCtrl = Control(strControl);
		if (!pCtrl)
			return Fail(NoControl(strControl));
		return pCtrl->UserClick() || Fail(pCtrl->GetLastError());
	});
}

BOOL FormDriver::Type(const CString& strControl, const CString& strText)
{
	return Act([&]() -> BOOL {
		CParsedCtrl* pCtrl = Control(strControl);
		if (!pCtrl)
			return Fail(NoControl(strControl));
		if (pCtrl->UserInput(strText))
			return TRUE;
		// A control typed by its label is named so in the reason, not by the internal name the
		// form links it under.
		CString why = pCtrl->GetLastError();
		// For example, with name "CODE", label "Company code:" and typed "company code", the
		// reason "CODE: too long" becomes "Company code: too long".
		const CString name = CString(pCtrl->GetName()).TrimRight(':');
		const CString label = CString(pCtrl->GetLabel()).Trim().TrimRight(':');
		const CString typed = CString(strControl).Trim().TrimRight(':');
		if (why.Find(name + ": ") == 0 && typed.CompareNoCase(label) == 0 && label.CompareNoCase(name) != 0)
			why = label + why.Mid(name.GetLength());
		return Fail(why);
	}, true);
}

BOOL FormDriver::PickInto(CParsedCtrl* pCtrl, int nSelectionType, const CString& strPattern, int nPick)
{
	// The lookup needs both its record and the field it fills, whose value is typed into the
	// control.
	auto* pLink = dynamic_cast<HotKeyLink*>(pCtrl->GetHotKeyLink());
	if (!pLink || !pLink->GetRecord() || !pLink->GetDataObj())
		return Fail("The control has no lookup.");
	// The pattern is typed text too: refused as the control would refuse it typed.
	if (const CString why = CheckFieldRule(DataStr(strPattern), CString(pCtrl->GetName()).TrimRight(':'), true);
		!why.IsEmpty())
		return Fail(why);
	// The index in the lookup record of the field the link fills; the value of the picked row is
	// read at this index.
	int nField = -1;
	for (int i = 0; i < pLink->GetRecord()->GetSize(); ++i)
		if (pLink->GetRecord()->GetDataObjAt(i) == pLink->GetDataObj())
			nField = i;
	// Asks for nPick+1 rows, enough to reach the zero-based pick: nPick 2 asks for 3 rows and
	// takes the third.
	auto rows = pLink->Search(nSelectionType, DataStr(strPattern), nPick + 1);
	if (nField < 0 || nPick < 0 || nPick >= static_cast<int>(rows.size()))
		return Fail("The lookup lists no such row.");
	CString value = rows[static_cast<size_t>(nPick)]->GetDataObjAt(nField)->FormatData();
	// The value is typed as the user would type it, so the control's own checks and reactions run.
	return pCtrl->UserInput(value) || Fail(pCtrl->GetLastError());
}

BOOL FormDriver::Pick(const CString& strControl, int nSelectionType, const CString& strPattern, int nPick)
{
	return Act([&]() -> BOOL {
		CParsedCtrl* pCtrl = Control(strControl);
		if (!pCtrl)
			return Fail(NoControl(strControl));
		if (!pCtrl->IsEditable())
			return Fail("The control is read-only.");
		return PickInto(pCtrl, nSelectionType, strPattern, nPick);
	});
}

BOOL FormDriver::PickCell(const CString& strGrid, int nRow, const CString& strColumn, int nSelectionType,
						  const CString& strPattern, int nPick)
{
	return Act([&]() -> BOOL {
		CBodyEdit* pGrid = GridOrFail(strGrid);
		ColumnInfo* pCol = pGrid ? pGrid->GetColumn(strColumn) : nullptr;
		if (!pCol)
			return pGrid ? Fail(pGrid->NoColumn(strColumn)) : FALSE;
		// Moving to another row goes through a user click, which the grid may refuse; the row is
		// then made current so the cell's control is bound to it.
		if (nRow != pGrid->GetCurrRecord() && !pGrid->UserClickCell(nRow, strColumn))
			return Fail(pGrid->GetLastError());
		pGrid->SetCurrRecord(nRow);
		if (!pCol->GetParsedCtrl()->IsEditable())
			return Fail("The cell is read-only.");
		return PickInto(pCol->GetParsedCtrl(), nSelectionType, strPattern, nPick);
	});
}

BOOL FormDriver::ActivateTab(const CString& strTabManager, const CString& strTab)
{
	return Act([&]() -> BOOL {
		auto* pTabs = DynamicDownCast<CTabManager>(Control(strTabManager));
		if (!pTabs)
			return Fail("No tab manager " + strTabManager + ".");
		// The tab, found by name or title through GetDialog(strTab), is activated by its index.
		for (int i = 0; i < pTabs->GetDialogCount(); ++i)
			if (pTabs->GetDialog(i) == pTabs->GetDialog(strTab))
				return pTabs->UserActivateTab(i) || Fail(pTabs->GetLastError());
		return Fail("No tab " + strTab + ".");
	});
}

CBodyEdit* FormDriver::GridOrFail(const CString& strGrid)
{
	CBodyEdit* pGrid = Grid(strGrid);
	// A list box named as a grid gets a hint instead of the list of grid names.
	if (!pGrid && DynamicDownCast<CListBox>(Control(strGrid)))
		Fail(strGrid + " is a list box, not a grid: choose its line with --select " + strGrid + "=LINE (its number, "
			 "its text or its first word).");
	else if (!pGrid)
	{
		std::vector<CString> names;
		for (CParsedCtrl* p : m_pForm ? m_pForm->GetAllControls() : std::vector<CParsedCtrl*>())
			if (DynamicDownCast<CBodyEdit>(p))
				names.push_back(p->GetName());
		Fail(NoSuchName("No grid", strGrid, names));
	}
	return pGrid;
}

BOOL FormDriver::SelectRow(const CString& strGrid, int nRow)
{
	return Act([&]() -> BOOL {
		CBodyEdit* pGrid = GridOrFail(strGrid);
		return pGrid && (pGrid->UserSelectRow(nRow) || Fail(pGrid->GetLastError()));
	});
}

BOOL FormDriver::DoubleClick(const CString& strGrid, int nRow, const CString& strColumn)
{
	return Act([&]() -> BOOL {
		CBodyEdit* pGrid = GridOrFail(strGrid);
		if (!pGrid)
			return FALSE;
		// No column: the row itself (a column of an empty title is no row).
		int nCol = -1;
		// The column is matched by its ColumnInfo pointer; an empty column name leaves -1, which
		// means the row itself.
		for (int i = 0; i < pGrid->GetColumnCount() && !strColumn.IsEmpty(); ++i)
			if (pGrid->GetColumn(i) == pGrid->GetColumn(strColumn))
				nCol = i;
		return pGrid->UserDoubleClick(nRow, nCol) || Fail(pGrid->GetLastError());
	});
}

BOOL FormDriver::TypeCell(const CString& strGrid, int nRow, const CString& strColumn, const CString& strText)
{
	return Act([&]() -> BOOL {
		CBodyEdit* pGrid = GridOrFail(strGrid);
		return pGrid && (pGrid->UserSetCell(nRow, strColumn, strText) || Fail(pGrid->GetLastError()));
	}, true);
}

BOOL FormDriver::AddRow(const CString& strGrid)
{
	return Act([&]() -> BOOL {
		CBodyEdit* pGrid = GridOrFail(strGrid);
		return pGrid && (pGrid->UserAddRow() || Fail(pGrid->GetLastError()));
	});
}

BOOL FormDriver::SelectLine(const CString& strList, int nLine)
{
	return ListAction(strList, [&](CListBox& list) { return list.UserSelect(nLine); });
}

BOOL FormDriver::DoubleClickLine(const CString& strList, int nLine)
{
	return ListAction(strList, [&](CListBox& list) { return list.UserDoubleClickLine(nLine); });
}

BOOL FormDriver::RightClickLine(const CString& strList, int nLine)
{
	return ListAction(strList, [&](CListBox& list) { return list.UserRightClick(nLine); });
}

BOOL FormDriver::ListAction(const CString& strList, const std::function<BOOL(CListBox&)>& action)
{
	// Shared by the list actions: finds the list box and takes its reason when the action fails.
	return Act([&]() -> BOOL {
		auto* pList = DynamicDownCast<CListBox>(Control(strList));
		if (!pList)
			return Fail("No list box " + strList + ".");
		return action(*pList) || Fail(pList->GetLastError());
	});
}

BOOL FormDriver::DoubleClickControl(const CString& strControl)
{
	return Act([&]() -> BOOL {
		CParsedCtrl* pCtrl = Control(strControl);
		if (!pCtrl)
			return Fail(NoControl(strControl));
		return pCtrl->UserDoubleClick() || Fail(pCtrl->GetLastError());
	});
}

BOOL FormDriver::ButtonUp(const CString& strControl)
{
	return Act([&]() -> BOOL {
		CParsedCtrl* pCtrl = Control(strControl);
		if (!pCtrl)
			return Fail(NoControl(strControl));
		return pCtrl->UserButtonUp() || Fail(pCtrl->GetLastError());
	});
}

BOOL FormDriver::InsertRow(const CString& strGrid, int nRow)
{
	return Act([&]() -> BOOL {
		CBodyEdit* pGrid = GridOrFail(strGrid);
		return pGrid && (pGrid->UserInsertRow(nRow) || Fail(pGrid->GetLastError()));
	});
}

BOOL FormDriver::DeleteRow(const CString& strGrid, int nRow)
{
	return Act([&]() -> BOOL {
		CBodyEdit* pGrid = GridOrFail(strGrid);
		return pGrid && (pGrid->UserDeleteRow(nRow) || Fail(pGrid->GetLastError()));
	});
}

ScriptedInteraction* FormDriver::Script()
{
	// Null unless the current interaction is scripted, which is the only case where answers can be
	// queued.
	return dynamic_cast<ScriptedInteraction*>(AfxGetInteraction());
}

BOOL FormDriver::Answer(int nAnswer)
{
	ScriptedInteraction* pScript = Script();
	if (!pScript)
		return FALSE;
	// The answer is queued for a later question, so it must be given before the action that asks.
	pScript->PushAnswer(nAnswer);
	return TRUE;
}

void FormDriver::AnswerDialog(std::function<int(FormDriver&)> fill)
{
	// The next dialog the framework shows is driven by fill through a driver built over that
	// dialog; fill's int result is handed back to the framework.
	AfxPushDialogAnswer([fill = std::move(fill)](CParsedDialog& dialog) {
		FormDriver driver(dialog);
		return fill(driver);
	});
}

// ---- reading -----------------------------------------------------------------------------------

CParsedCtrl* FormDriver::Control(const CString& strControl) const
{
	if (!IsOpen() || !m_pForm)
		return nullptr;
	// Tried in turn: the control's own name, then the column of a bound field, then a "TAB/NAME"
	// path, then a unique loose match.
	if (CParsedCtrl* pCtrl = m_pForm->FindControl(strControl))
		return pCtrl;
	for (SqlRecord* pRec : BoundRecords())
		if (DataObj* pData = pRec->GetDataObjFromColumnName(strControl))
			if (CParsedCtrl* pCtrl = m_pForm->GetLinkedParsedCtrl(pData))
				return pCtrl;
	// "TAB/NAME": the control of that name on a tab page (by its title or name), where pages
	// share the names of their controls.
	for (int nSlash = strControl.Find('/'); nSlash > 0; nSlash = strControl.Find('/', nSlash + 1))
	{
		const CString strTab = strControl.Left(nSlash);
		const CString strName = strControl.Mid(nSlash + 1);
		for (CParsedCtrl* p : m_pForm->GetAllControls())
			for (CParsedForm* pChild : p->GetChildForms())
				if (auto* pPage = DynamicDownCast<CBaseTabDialog>(pChild);
					pPage && (pPage->GetTitle().CompareNoCase(strTab) == 0 || pPage->GetName().CompareNoCase(strTab) == 0))
					if (CParsedCtrl* pCtrl = pPage->FindControl(strName))
						return pCtrl;
	}
	// A label typed in another case or without its ':', or a column in another case: only
	// when it names one control.
	CParsedCtrl* pFound = nullptr;
	for (CParsedCtrl* p : m_pForm->GetAllControls())
		if (IsSameLabel(strControl, p->GetName()) || IsSameLabel(strControl, p->GetLabel()) ||
			(!ColumnOf(p).IsEmpty() && ColumnOf(p).CompareNoCase(strControl) == 0))
		{
			// Two different controls matching makes the name ambiguous, so none is returned.
			if (pFound && pFound != p)
				return nullptr;
			pFound = p;
		}
	return pFound;
}

CString FormDriver::NoControl(const CString& strControl) const
{
	// Names, labels that differ from them, and stored columns together form the choices NoSuchName
	// offers.
	std::vector<CString> names;
	if (IsOpen() && m_pForm)
		for (CParsedCtrl* p : m_pForm->GetAllControls())
		{
			names.push_back(p->GetName());
			if (p->GetLabel() != p->GetName())
				names.push_back(p->GetLabel());
			if (CString column = ColumnOf(p); !column.IsEmpty())
				names.push_back(column);
		}
	return NoSuchName("No control", strControl, names);
}

std::vector<SqlRecord*> FormDriver::BoundRecords() const
{
	CAbstractFormDoc* pDoc = GetDocument();
	DBTMaster* pMaster = pDoc ? pDoc->GetMaster() : nullptr;
	if (!pMaster)
		return {};
	std::vector<SqlRecord*> records{pMaster->GetRecord()};
	for (int i = 0; i < pMaster->GetSlaveCount(); ++i)
		if (!pMaster->GetSlave(i)->IsKindOf(RUNTIME_CLASS(DBTSlaveBuffered)))
			records.push_back(pMaster->GetSlave(i)->GetRecord());
	return records;
}

CString FormDriver::ColumnOf(const CParsedCtrl* pCtrl) const
{
	// Only stored columns count: a local field of the record has no column name to offer.
	for (SqlRecord* pRec : BoundRecords())
		for (int i = 0; pCtrl && pCtrl->GetCtrlData() && i < pRec->GetSize(); ++i)
			if (pRec->GetDataObjAt(i) == pCtrl->GetCtrlData() && !pRec->IsLocal(i))
				return pRec->GetItem(i)->m_strColumnName;
	return CString();
}

CString FormDriver::Text(const CString& strControl) const
{
	CParsedCtrl* pCtrl = Control(strControl);
	return pCtrl ? pCtrl->GetCtrlText() : CString();
}

CString FormDriver::Description(const CString& strControl) const
{
	CParsedCtrl* pCtrl = Control(strControl);
	return pCtrl ? pCtrl->GetDescription() : CString();
}

BOOL FormDriver::IsEditable(const CString& strControl) const
{
	CParsedCtrl* pCtrl = Control(strControl);
	// A disabled frame makes every control read-only here, whatever the control says.
	if (!pCtrl || (m_pDocument && m_pDocument->GetMasterFrame() && !m_pDocument->GetMasterFrame()->IsWindowEnabled()))
		return FALSE;
	return pCtrl->IsEditable();
}

BOOL FormDriver::IsVisible(const CString& strControl) const
{
	CParsedCtrl* pCtrl = Control(strControl);
	return pCtrl && pCtrl->IsWindowVisible();
}

BOOL FormDriver::IsEnabled(const CString& strControl) const
{
	CParsedCtrl* pCtrl = Control(strControl);
	return pCtrl && pCtrl->IsWindowEnabled();
}

CBaseDocument::FormMode FormDriver::Mode() const
{
	return IsOpen() && m_pDocument ? m_pDocument->GetFormMode() : CBaseDocument::NONE;
}

BOOL FormDriver::IsModified() const
{
	return IsOpen() && m_pDocument && m_pDocument->IsModified();
}

CBodyEdit* FormDriver::Grid(const CString& strGrid) const
{
	return DynamicDownCast<CBodyEdit>(Control(strGrid));
}

int FormDriver::RowCount(const CString& strGrid) const
{
	CBodyEdit* pGrid = Grid(strGrid);
	// GetSize runs any fill put off first, so the count includes rows not yet loaded.
	return pGrid && pGrid->GetDBT() ? pGrid->GetDBT()->GetSize() : 0;
}

int FormDriver::CurrentRow(const CString& strGrid) const
{
	CBodyEdit* pGrid = Grid(strGrid);
	return pGrid ? pGrid->GetCurrRecord() : -1;
}

CString FormDriver::Cell(const CString& strGrid, int nRow, const CString& strColumn) const
{
	CBodyEdit* pGrid = Grid(strGrid);
	if (!pGrid)
		return CString();
	// The column is matched by pointer to turn its name into the index GetCellText needs.
	for (int i = 0; i < pGrid->GetColumnCount(); ++i)
		if (pGrid->GetColumn(i) == pGrid->GetColumn(strColumn))
			return pGrid->GetCellText(nRow, i);
	return CString();
}

BOOL FormDriver::IsCellEditable(const CString& strGrid, int nRow, const CString& strColumn) const
{
	CBodyEdit* pGrid = Grid(strGrid);
	ColumnInfo* pCol = pGrid ? pGrid->GetColumn(strColumn) : nullptr;
	SqlRecord* pRow = pGrid && pGrid->GetDBT() ? pGrid->GetDBT()->GetRow(nRow) : nullptr;
	if (!pCol || !pRow)
		return FALSE;
	CParsedCtrl* pCtrl = pCol->GetParsedCtrl();
	// The column's single control is bound to the asked row's field only to ask IsEditable, then
	// bound back to the current row.
	pCtrl->SetCtrlData(pRow->GetDataObjAt(pCol->GetFieldIndex()));
	BOOL bEditable = pCtrl->IsEditable();
	pGrid->SetCurrRecord(pGrid->GetCurrRecord());  // bound to the current row again
	return bEditable;
}
