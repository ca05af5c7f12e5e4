/*
 * Implements the form document's life cycle. Opening attaches the master buffer, the lookups and
 * the client documents, then shows either the batch parameters or a browse state. The user's
 * commands move the form between BROWSE, NEW, EDIT and FIND, always going back through ShowRecord,
 * ShowNoRecord and GoInBrowseMode. Saves and deletes run the document's hooks and each client
 * document's hooks inside one transaction of the document's context; any failure rolls the
 * transaction back and restores the edit lock. Browsing walks a cached key set, m_BrowseSet, which
 * is reloaded lazily. A process-wide refusal counter lets callers tell a refused action from one
 * that succeeded.
 */
#include "platform/plvges/CAbstractFormDoc.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/plvgeneric/Interaction.h"
#include "platform/plvges/ADMObj.h"
#include "platform/plvges/CBodyEdit.h"
#include "platform/plvges/CClientDoc.h"
#include "platform/plvges/DBTObject.h"
#include "platform/plvgenlib/LibraryEntry.h"
#include "platform/plvges/FormViews.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvrendoviewer/CRendoDoc.h"
#include "platform/plvrendoviewer/ReportDefinition.h"

namespace {
// Source name given to the release assertion that BatchStart raises.
const char* const kSource = "CAbstractFormDoc";
const char* const kNoTransaction = _TB("Non è possibile aprire una nuova transazione.");
const char* const kCompanyBusy = _TB("L'azienda è occupata da un'elaborazione in corso di un altro utente: nessuna "
									 "modifica registrata, riprovare al suo termine.");
const char* const kSaveChanges = _TB("Il documento è stato modificato. Salvare le modifiche?");
const char* const kLocked = _TB("Il documento è in uso da un altro utente.");
const char* const kNotFound = _TB("Nessun documento trovato.");
const char* const kStoppedKept =
	_TB("Elaborazione interrotta su richiesta utente: quanto elaborato prima dell'interruzione è stato salvato.");
const char* const kStoppedNothingKept = _TB("Elaborazione interrotta su richiesta utente: nessuna modifica salvata.");
}  // namespace

// ---- Scheduler, CAbstractDoc -------------------------------------------------------------------

BOOL Scheduler::IsAborted()
{
	// The abort is sticky: once seen it is cached, so later polls in the same run return TRUE
	// without asking again, and only Reset clears it.
	if (!m_bAborted && AfxIsAbortRequested())
		m_bAborted = true;
	return m_bAborted;
}

void CAbstractDoc::SetProgressText(const CString& strText)
{
	AfxSetProgressText(strText);
}

BOOL CAbstractDoc::SetError(const CString& strText)
{
	// The text is only queued in the message list; nothing is shown here and the call cannot fail.
	m_Messages.Add(strText, CMessages::MSG_ERROR);
	return TRUE;
}

BOOL CAbstractDoc::SetWarning(const CString& strText)
{
	m_Messages.Add(strText, CMessages::MSG_WARNING);
	return TRUE;
}

// ---- CAbstractFormDoc: data --------------------------------------------------------------------

CAbstractFormDoc::CAbstractFormDoc() : m_pClientDocs(std::make_unique<CClientDocArray>(this)) {}

CAbstractFormDoc::~CAbstractFormDoc()
{
	// Client documents refer to the buffers and lookups: they go first.
	m_pClientDocs.reset();
	m_pMaster.reset();
	m_HotLinks.clear();
}

ADMObj* CAbstractFormDoc::GetADM()
{
	// The cast is on this object, so only a derived class that also inherits ADMObj yields one;
	// otherwise the ADM calls on closing, browsing and saving are skipped.
	return dynamic_cast<ADMObj*>(this);
}

BOOL CAbstractFormDoc::Attach(DBTMaster* pMaster)
{
	if (!pMaster)
		return FALSE;
	// The document owns the buffer from here on; a master attached earlier is destroyed by the
	// reset.
	m_pMaster.reset(pMaster);
	return TRUE;
}

BOOL CAbstractFormDoc::Attach(HotKeyLink* pHotKeyLink, const CString& strName)
{
	if (!pHotKeyLink)
		return FALSE;
	// The lookup is bound to this document before the vector entry takes ownership; names are not
	// checked, so with duplicates GetHotLink returns the first one attached.
	pHotKeyLink->AttachDocument(this);
	m_HotLinks.emplace_back(strName, pHotKeyLink);
	return TRUE;
}

HotKeyLink* CAbstractFormDoc::GetHotLink(const CString& strName) const
{
	for (auto& [name, p] : m_HotLinks)
		if (name == strName)
			return p.get();
	return nullptr;
}

BOOL CAbstractFormDoc::HasClientDocToAttach(const CString& strDocName) const
{
	// Only the document part of the namespace is compared, ignoring case.
	return GetNamespace().GetObjectName(CPLVNamespace::DOCUMENT).CompareNoCase(strDocName) == 0;
}

BOOL CAbstractFormDoc::IsMasterData(const DataObj* pData) const
{
	// An identity test on pointers to the master record's fields: a different object with an equal
	// value does not count, and a null pData or a missing master gives FALSE.
	SqlRecord* pRec = m_pMaster ? m_pMaster->GetRecord() : nullptr;
	for (int i = 0; pRec && pData && i < pRec->GetSize(); ++i)
		if (pRec->GetDataObjAt(i) == pData)
			return TRUE;
	return FALSE;
}

namespace {
// Atomic, so increments from a worker thread and reads from the UI thread do not race.
std::atomic<unsigned> g_nRefusals{0};
}

unsigned AfxGetRefusalCount()
{
	return g_nRefusals.load();
}

void AfxNoteRefusal()
{
	++g_nRefusals;
}

void CAbstractFormDoc::SetCtrlFocus(UINT nID)
{
	m_nFocusID = nID;
	// Sending the focus back counts as a refusal; NewRecord relies on this to tell a refusing
	// PrepareAux from one that merely returned FALSE.
	AfxNoteRefusal();
}

void CAbstractFormDoc::SetCtrlFocus(const DataObj& data)
{
	// Looks for the control bound to this exact data object in the first view; when there is none
	// the focus id becomes 0, but the refusal is still noted.
	CParsedCtrl* pCtrl = GetFirstView() ? GetFirstView()->GetLinkedParsedCtrl(&data) : nullptr;
	SetCtrlFocus(pCtrl ? pCtrl->GetCtrlID() : 0);
}

BOOL CAbstractFormDoc::IsDataEditable(const DataObj* pData) const
{
	// The order matters. A running batch locks everything. A batch at rest ignores the form mode.
	// In FIND only master fields marked findable are editable, and a null pData gives FALSE there
	// because IsMasterData rejects it before IsFindable is called.
	if (m_bRunningBatch)
		return FALSE;
	if (m_bBatch)
		return !pData || !pData->IsReadOnly();
	switch (GetFormMode())
	{
	case NEW:
	case EDIT: return !pData || !pData->IsReadOnly();
	case FIND: return IsMasterData(pData) && pData->IsFindable();
	default: return FALSE;
	}
}

BOOL CAbstractFormDoc::OnCmdMsg(UINT nID, UINT nCode)
{
	// Each client is called before the || test, so every client sees the command even after
	// another handled it; the result is TRUE if any handler took it.
	BOOL bHandled = CAbstractDoc::OnCmdMsg(nID, nCode);
	for (auto& pClient : *m_pClientDocs)
		bHandled = pClient->OnCmdMsg(nID, nCode) || bHandled;
	return bHandled;
}

BOOL CAbstractFormDoc::OnUpdateCmdUI(CCmdUI* pCmdUI)
{
	BOOL bHandled = CAbstractDoc::OnUpdateCmdUI(pCmdUI);
	for (auto& pClient : *m_pClientDocs)
		bHandled = pClient->OnUpdateCmdUI(pCmdUI) || bHandled;
	return bHandled;
}

// ---- opening and closing -------------------------------------------------------------------------

BOOL CAbstractFormDoc::OnOpenDocument(const DocInvocationInfo* pInfo)
{
	// Opening stops at the first attach that fails, the document's own first and then each
	// client's in order.
	if (!CAbstractDoc::OnOpenDocument(pInfo) || !OnAttachData())
		return FALSE;
	for (auto& pClient : *m_pClientDocs)
		if (!pClient->OnAttachData())
			return FALSE;
	// From here on an SqlException raised while reading ends the open, with its error shown.
	try
	{
		OnInitAuxData();
		for (auto& pClient : *m_pClientDocs)
			pClient->OnInitAuxData();
		if (m_bBatch)
		{
			// A batch form goes straight to EDIT so its parameters can be typed; the modified flag
			// is cleared after the setup has filled them.
			SetFormMode(EDIT);
			PrepareAux();
			DisableControlsForBatch();
			SetModifiedFlag(FALSE);
			return TRUE;
		}
		// When this browse finds nothing, the code falls through to the empty form.
		if (m_pMaster && !m_bOnlyOneRecord && m_bBrowseOnCreate && BrowseAt(BROWSE_FIRST))
			return TRUE;
		ShowNoRecord();
		if (m_pMaster && m_bOnlyOneRecord)
		{
			// The record is the first the browse query lists, whatever the master's query asks.
			std::vector<std::unique_ptr<SqlRecord>> records = m_pMaster->Search(FALSE);
			// An empty table leaves the form empty; NewRecord then still allows the single record,
			// because none is shown.
			if (!records.empty())
			{
				*m_pMaster->GetRecord() = *records.front();
				ShowRecord();
			}
		}
		// Both the empty form and the single record end unlocked and unmodified.
		GoInBrowseMode();
	}
	catch (const SqlException& e)
	{
		e.ShowError();
		return FALSE;
	}
	return TRUE;
}

void CAbstractFormDoc::OnCloseDocument()
{
	// CloseDocument clears this flag before closing; only reaching this base handler sets it
	// again, which is how IsCloseAccepted reports a close that went through.
	m_bCloseAccepted = true;
	if (m_pMaster)
		m_pMaster->Unlock();
	// The edit lock is released before the automation object is disposed and the base close runs.
	if (ADMObj* pADM = GetADM())
		pADM->ADMDispose();
	CAbstractDoc::OnCloseDocument();
}

BOOL CAbstractFormDoc::CloseDocument(BOOL bAsync)
{
	m_bCloseAccepted = false;
	return CAbstractDoc::CloseDocument(bAsync);
}

BOOL CAbstractFormDoc::SaveModified()
{
	// Batches, browse and find modes, and unmodified records have nothing to ask about; TRUE lets
	// the close go on.
	if (m_bBatch || (GetFormMode() != NEW && GetFormMode() != EDIT) || !IsModified())
		return TRUE;
	// Cancel keeps the document open. Yes closes only if the save succeeds. No drops the changes.
	switch (AfxMessageBox(kSaveChanges, MB_YESNOCANCEL | MB_ICONQUESTION))
	{
	case IDCANCEL: return FALSE;
	case IDYES: return SaveRecord();
	default: return TRUE;
	}
}

// ---- modes ---------------------------------------------------------------------------------------

BOOL CAbstractFormDoc::PrepareAux()
{
	// Each hook is called on the left of &&, so all of them run even after one fails; the result
	// is FALSE if any returned FALSE.
	BOOL bOk = OnPrepareAuxData();
	for (auto& pClient : *m_pClientDocs)
		bOk = pClient->OnPrepareAuxData() && bOk;
	// The pages shown prepare theirs after the document's.
	if (CBaseView* pView = GetFirstView())
		for (CParsedCtrl* pCtrl : pView->GetAllControls())
			if (auto* pTabs = DynamicDownCast<CTabManager>(pCtrl))
				bOk = pTabs->PrepareActiveTab() && bOk;
	return bOk;
}

void CAbstractFormDoc::ResetFieldStates(FormMode mode)
{
	if (!m_pMaster)
		return;
	// FIND clears the findable flag of every field; the other modes clear read-only. The buffers'
	// mode hooks below start from that state.
	for (SqlRecord* pRec : m_pMaster->GetRecords())
		for (int i = 0; i < pRec->GetSize(); ++i)
			if (mode == FIND)
				pRec->GetDataObjAt(i)->SetFindable(FALSE);
			else
				pRec->GetDataObjAt(i)->SetReadOnly(FALSE);
	// The master comes first, then each slave in index order; BROWSE and NONE call no hook.
	std::vector<DBTObject*> buffers{m_pMaster.get()};
	for (int i = 0; i < m_pMaster->GetSlaveCount(); ++i)
		buffers.push_back(m_pMaster->GetSlave(i));
	for (DBTObject* p : buffers)
		switch (mode)
		{
		case FIND: p->OnEnableControlsForFind(); break;
		case EDIT: p->OnDisableControlsForEdit(); break;
		case NEW: p->OnDisableControlsForAddNew(); break;
		default: break;
		}
}

BOOL CAbstractFormDoc::ShowRecord()
{
	// Reads by the key the master record holds; when the record is missing, the form empties in
	// browse mode and the result is FALSE.
	if (!m_pMaster->Read())
	{
		ShowNoRecord();
		return FALSE;
	}
	m_bHasRecord = true;
	SetFormMode(BROWSE);
	// The result of PrepareAux is ignored: a record that was read is shown even if aux preparation
	// failed.
	PrepareAux();
	return TRUE;
}

void CAbstractFormDoc::ShowNoRecord()
{
	if (m_pMaster)
	{
		// The lock is dropped before Init clears the record, so no stale key is left behind.
		m_pMaster->Unlock();
		m_pMaster->Init();
	}
	m_bHasRecord = false;
	SetFormMode(BROWSE);
}

void CAbstractFormDoc::GoInBrowseMode()
{
	// The mode, the modified flag and the lock are settled before the browse hooks run: the
	// document's first, then each client's, then the ADM's.
	SetFormMode(BROWSE);
	SetModifiedFlag(FALSE);
	if (m_pMaster)
		m_pMaster->Unlock();
	OnGoInBrowseMode();
	for (auto& pClient : *m_pClientDocs)
		pClient->OnGoInBrowseMode();
	if (ADMObj* pADM = GetADM())
		pADM->ADMOnGoInBrowseMode();
}

BOOL CAbstractFormDoc::NewRecord()
{
	// In single-record mode a new record is allowed only while none is shown.
	if (m_bBatch || !m_pMaster || GetFormMode() != BROWSE || (m_bOnlyOneRecord && m_bHasRecord))
		return FALSE;
	// Copies the shown record so EscapeRecord can return to it; with nothing shown the copy stays
	// null, and escaping ends with the empty form.
	m_pShownKey.reset(m_bHasRecord ? m_pMaster->GetRecord()->Clone() : nullptr);
	m_pMaster->Unlock();
	m_pMaster->Init();
	m_bHasRecord = true;
	SetFormMode(NEW);
	ResetFieldStates(NEW);
	SetModifiedFlag(FALSE);
	// Aux data is initialized again, as at opening, so each new record starts from fresh document
	// data.
	OnInitAuxData();
	for (auto& pClient : *m_pClientDocs)
		pClient->OnInitAuxData();
	// A record the document could not prepare (it said why and refused) is not entered.
	const unsigned nRefusals = AfxGetRefusalCount();
	// Example: the count is 5 before the call; PrepareAux returns FALSE after a check called
	// SetCtrlFocus, which makes it 6, so the record is escaped. A FALSE with the count still at 5
	// keeps the new record open.
	if (!PrepareAux() && AfxGetRefusalCount() != nRefusals)
	{
		EscapeRecord();
		return FALSE;
	}
	return TRUE;
}

BOOL CAbstractFormDoc::EditRecord()
{
	if (m_bBatch || !m_pMaster || GetFormMode() != BROWSE || !m_bHasRecord)
		return FALSE;
	// Editing starts from what is stored once the record is ours: read before the lock, another
	// user's save that ends in between would be undone by this one's.
	if (!m_pMaster->Lock())
	{
		// Another user holds the lock: the record is read again so the form shows their current
		// data, and the form stays in browse mode.
		AfxMessageBox(kLocked, MB_OK | MB_ICONERROR);
		m_pMaster->Read();
		PrepareAux();
		return FALSE;
	}
	if (!m_pMaster->Read())
	{
		// The record vanished once it was locked: the lock is dropped and the form emptied before
		// the message.
		m_pMaster->Unlock();
		ShowNoRecord();
		AfxMessageBox(kNotFound, MB_OK | MB_ICONERROR);
		return FALSE;
	}
	SetFormMode(EDIT);
	ResetFieldStates(EDIT);
	SetModifiedFlag(FALSE);
	PrepareAux();
	return TRUE;
}

BOOL CAbstractFormDoc::EnterFindMode()
{
	if (m_bBatch || !m_pMaster || GetFormMode() != BROWSE || m_bOnlyOneRecord)
		return FALSE;
	// The same saved copy as in NewRecord; escaping the search shows that record again.
	m_pShownKey.reset(m_bHasRecord ? m_pMaster->GetRecord()->Clone() : nullptr);
	m_pMaster->Unlock();
	m_pMaster->Init();
	// Only what the user types filters: an enumeration starts without an item too.
	SqlRecord* pRec = m_pMaster->GetRecord();
	for (int i = 0; i < pRec->GetSize(); ++i)
		if (auto* pEnum = DynamicDownCast<DataEnum>(pRec->GetDataObjAt(i)))
			pEnum->SetEmpty();
	// No record is shown in FIND; the master record now holds only the search criteria.
	m_bHasRecord = false;
	SetFormMode(FIND);
	ResetFieldStates(FIND);
	return TRUE;
}

BOOL CAbstractFormDoc::EscapeRecord()
{
	FormMode mode = GetFormMode();
	// Browse and batch forms have nothing to escape and stay as they are.
	if (m_bBatch || !m_pMaster || (mode != NEW && mode != EDIT && mode != FIND))
		return FALSE;
	m_pMaster->Unlock();
	// An edit goes back to the record as it was read, dropping what was typed; NEW and FIND go
	// back to the record shown before them, and ShowRecord then reads it by key.
	if (mode == EDIT && m_pMaster->m_pOldRecord)
		*m_pMaster->GetRecord() = *m_pMaster->m_pOldRecord;
	else if (m_pShownKey)
		*m_pMaster->GetRecord() = *m_pShownKey;
	if (mode == EDIT || m_pShownKey)
		ShowRecord();
	else
		ShowNoRecord();
	m_pShownKey.reset();
	// Leaving a search: browsing walks every record again.
	if (mode == FIND)
		m_bBrowseSetLoaded = false;
	// Runs even after ShowRecord has already set BROWSE: it clears the modified flag and runs the
	// browse hooks.
	GoInBrowseMode();
	return TRUE;
}

void CAbstractFormDoc::FocusRowField(DBTSlaveBuffered* pRows)
{
	// The error row becomes current first, so the buffer points at it even when no view or field
	// is found.
	pRows->SetCurrentRow(pRows->GetErrorRow());
	SqlRecord* pRow = pRows->GetCurrentRow();
	CBaseView* pView = GetFirstView();
	if (!pRow || !pRows->GetErrorField() || !pView)
		return;
	// The grid of the buffer, and its column on the field to correct.
	for (CParsedCtrl* pCtrl : pView->GetAllControls())
		if (auto* pBody = DynamicDownCast<CBodyEdit>(pCtrl); pBody && pBody->GetDBT() == pRows)
		{
			// Each grid bound to this buffer moves to the error row. If several columns show the
			// failing field, the last one sets the focus. The focus is set directly, not through
			// SetCtrlFocus, so no refusal is noted here.
			pBody->SetCurrRecord(pRows->GetErrorRow());
			for (int i = 0; i < pBody->GetColumnCount(); ++i)
				if (pRow->GetDataObjAt(pBody->GetColumn(i)->GetFieldIndex()) == pRows->GetErrorField())
					m_nFocusID = pBody->GetColumn(i)->GetCtrlID();
		}
}

BOOL CAbstractFormDoc::ReportCheckFailure()
{
	// The master's error has priority. Slaves are asked in order only while no text has been
	// found, and a slave with an error row gets its field focused even when it has no text.
	CString strError = m_pMaster->GetError();
	for (int i = 0; strError.IsEmpty() && i < m_pMaster->GetSlaveCount(); ++i)
	{
		DBTSlave* pSlave = m_pMaster->GetSlave(i);
		strError = pSlave->GetError();
		auto* pRows = DynamicDownCast<DBTSlaveBuffered>(pSlave);
		if (pRows && pRows->GetErrorRow() >= 0)
			FocusRowField(pRows);
	}
	// A check that failed without an error has told the user itself.
	if (!strError.IsEmpty())
		SetError(strError);
	// Always FALSE, so the save can return it directly.
	return FALSE;
}

void CAbstractFormDoc::KeepEditLock(BOOL bNew)
{
	// The rollback let every lock of the context go; the record is still being edited.
	if (!bNew)
		m_pMaster->Lock();
}

BOOL CAbstractFormDoc::StoppedBeforeCommit()
{
	// The person asked to stop (Ctrl-C) while the record was written: the save is undone whole,
	// as a batch that stops before its commit, and says so.
	if (!AfxIsAbortRequested())
		return FALSE;
	// Only "nothing kept" can be said here, because the caller then rolls back the whole save or
	// delete.
	AfxSayWhatWasKept(kStoppedNothingKept);
	return TRUE;
}

BOOL CAbstractFormDoc::SaveRecord()
{
	// A failed save, search or batch run is counted as a refusal, so a caller comparing the count
	// sees it.
	const BOOL bSaved = SaveOrSearch();
	if (!bSaved)
		AfxNoteRefusal();
	return bSaved;
}

BOOL CAbstractFormDoc::SaveOrSearch()
{
	FormMode mode = GetFormMode();
	if (mode == FIND && !m_bBatch)
	{
		// The search results replace the browse set, and BrowseAt below shows the first match
		// while the mode is still FIND.
		LoadBrowseSet(TRUE);
		if (m_BrowseSet.empty())
		{
			AfxMessageBox(kNotFound, MB_OK | MB_ICONINFORMATION);
			return FALSE;
		}
		return BrowseAt(BROWSE_FIRST);
	}
	// A batch form has no record to write: saving confirms it, as its OK button does.
	if (m_bBatch)
		return BatchStart();
	if (!m_pMaster || (mode != NEW && mode != EDIT))
		return FALSE;
	BOOL bNew = mode == NEW;
	// The checks run before any transaction, so a record that fails them touches nothing in the
	// database.
	if (!m_pMaster->PrepareAndCheck(bNew))
		return ReportCheckFailure();
	CPLVContext* pContext = GetContext();
	if (!pContext || !pContext->StartTransaction())
	{
		// A company held by another user's work gets its own message; any other failure gets the
		// generic one.
		Message(pContext && pContext->IsBusy() ? kCompanyBusy : kNoTransaction);
		return FALSE;
	}
	BOOL bSaved = FALSE;
	try
	{
		// The edit read the record before this transaction: on SQLite another process may have
		// saved it since (the edit's lock holds within a process only), and its change would be
		// written over without a word.
		if (!bNew && !ChecksChangesSinceOpening())
		{
			BOOL bGone = FALSE;
			// An empty description with bGone FALSE means the stored record still matches what the
			// edit read.
			const CString strWhat = m_pMaster->ChangedSinceRead(bGone);
			if (!strWhat.IsEmpty() || bGone)
			{
				// Rolled back and locked again before the message, so the user stays in edit mode
				// with their data.
				pContext->Rollback();
				KeepEditLock(bNew);
				AfxMessageBox(ChangedSinceOpening(strWhat, bGone), MB_OK | MB_ICONWARNING);
				return FALSE;
			}
		}
		// The && short-circuits: after a FALSE, the remaining clients' OK and after-OK hooks are
		// not called.
		bSaved = OnOkTransaction();
		for (auto& pClient : *m_pClientDocs)
			bSaved = bSaved && pClient->OnOkTransaction();
		for (auto& pClient : *m_pClientDocs)
			bSaved = bSaved && pClient->OnAfterOkTransaction();
		if (bSaved)
		{
			// Written only after every hook agreed; an abort request, a FALSE from
			// OnWrittenTransaction or a failed commit still rolls the write back below.
			m_pMaster->Write(bNew);
			bSaved = OnWrittenTransaction() && !StoppedBeforeCommit() && pContext->Commit();
		}
	}
	catch (const SqlException& e)
	{
		// For a duplicate key on a new record, the document's own message replaces the database
		// error when a stored record with this key can be read now.
		pContext->Rollback();
		KeepEditLock(bNew);
		if (bNew && e.IsDuplicateKey() && StoredNow())
			AfxMessageBox(CreatedByAnotherUser(), MB_OK | MB_ICONWARNING);
		else
			e.ShowError();
		return FALSE;
	}
	catch (...)
	{
		// Any other exception undoes the transaction and restores the lock before propagating.
		pContext->Rollback();
		KeepEditLock(bNew);
		throw;
	}
	if (!bSaved)
	{
		pContext->Rollback();
		KeepEditLock(bNew);
		return FALSE;
	}
	m_bBrowseSetLoaded = false;  // a new record joins the records browsed
	m_pShownKey.reset();
	// Reads the saved record again by key and puts the form in BROWSE.
	ShowRecord();
	if (ADMObj* pADM = GetADM())
		pADM->ADMOnSaveDocument();
	GoInBrowseMode();
	if (bNew && m_pAddOnFlyCtrl)
	{
		// The code added goes to the control that asked for it, and this document's work is done.
		CParsedCtrl* pCtrl = m_pAddOnFlyCtrl;
		CBaseDocument* pCaller = m_pAddOnFlyCaller;
		const CString code = m_pAddOnFlyCode->FormatData();
		// Cleared before the control is fed, so the code is delivered at most once.
		m_pAddOnFlyCtrl = nullptr;
		m_pAddOnFlyCaller = nullptr;
		// The control gets the code only if AfxExistWebServiceStateObject still finds the caller;
		// this document closes either way.
		if (AfxExistWebServiceStateObject(pCaller))
		{
			CUserActionScope scope(pCaller);
			pCtrl->UserInput(code);
		}
		CloseDocument(TRUE);
	}
	return TRUE;
}

BOOL CAbstractFormDoc::StoredNow()
{
	try
	{
		// A read that throws counts as "not stored", so the database's own error is shown instead.
		return !m_pMaster->ReadStoredAgain().empty();
	}
	catch (const SqlException&)
	{
		return FALSE;
	}
}

CString CAbstractFormDoc::CreatedByAnotherUser() const
{
	// The code is the key's texts (a year or a number beside it is what it stands under).
	const SqlRecord* pRec = m_pMaster->GetRecord();
	CString key;
	// Only string key columns go in, joined by spaces: string parts "AB" and "12" with an integer
	// column between them give "AB 12".
	for (const CString& column : pRec->GetPrimaryKey())
		if (const DataObj* pField = pRec->GetDataObjFromColumnName(column); pField && pField->GetDataType() == DATA_STR_TYPE)
			key += (key.IsEmpty() ? "" : " ") + pField->FormatData();
	return CString::Formatted(_TB("Il codice %s esiste già, creato da un altro utente."), key.GetString());
}

CString CAbstractFormDoc::ChangedSinceOpening(const CString& strWhat, BOOL bGone) const
{
	// A deleted record takes precedence over changed columns.
	if (bGone)
		return _TB("Il record e' stato cancellato da un altro utente dopo l'apertura: non e' salvato.");
	return CString::Formatted(_TB("Il record e' stato modificato da un altro utente dopo l'apertura (%s): riaprirlo."),
							  strWhat.GetString());
}

BOOL CAbstractFormDoc::StartAddOnFly(CParsedCtrl* pCtrl, const CString& strColumn, const DataObj& code)
{
	DataObj* pField = m_pMaster ? m_pMaster->GetRecord()->GetDataObjFromColumnName(strColumn) : nullptr;
	// The column must exist in the master record and a new record must start; the code is put into
	// the fresh record after NewRecord's Init and aux preparation.
	if (!pField || !NewRecord())
		return FALSE;
	pField->Assign(code);
	m_pAddOnFlyCtrl = pCtrl;
	m_pAddOnFlyCaller = pCtrl->GetForm()->GetDocument();
	// What is handed back after the save is this clone, so it is the code as started, even if the
	// user changes the field.
	m_pAddOnFlyCode.reset(pField->Clone());
	UpdateDataView();
	return TRUE;
}

BOOL CAbstractFormDoc::DeleteRecord()
{
	// CanDoDeleteRecord is asked only once everything else allows a delete.
	if (m_bBatch || !m_pMaster || GetFormMode() != BROWSE || !m_bHasRecord || !CanDoDeleteRecord())
		return FALSE;
	if (!m_pMaster->Lock())
	{
		AfxMessageBox(kLocked, MB_OK | MB_ICONERROR);
		return FALSE;
	}
	// What goes is what is stored now: rows saved elsewhere since the record was read go too.
	if (!m_pMaster->Read())
	{
		// No explicit unlock is needed here; ShowNoRecord releases the master.
		ShowNoRecord();
		AfxMessageBox(kNotFound, MB_OK | MB_ICONERROR);
		return FALSE;
	}
	CPLVContext* pContext = GetContext();
	if (!pContext || !pContext->StartTransaction())
	{
		m_pMaster->Unlock();
		Message(pContext && pContext->IsBusy() ? kCompanyBusy : kNoTransaction);
		return FALSE;
	}
	BOOL bDeleted = FALSE;
	try
	{
		// As in the save, a FALSE from any hook skips the remaining clients and the delete.
		bDeleted = OnDeleteTransaction();
		for (auto& pClient : *m_pClientDocs)
			bDeleted = bDeleted && pClient->OnDeleteTransaction();
		if (bDeleted)
		{
			m_pMaster->Delete();
			bDeleted = !StoppedBeforeCommit() && pContext->Commit();
		}
	}
	catch (const SqlException& e)
	{
		pContext->Rollback();
		m_pMaster->Unlock();
		e.ShowError();
		return FALSE;
	}
	catch (...)
	{
		pContext->Rollback();
		m_pMaster->Unlock();
		throw;
	}
	if (!bDeleted)
	{
		pContext->Rollback();
		m_pMaster->Unlock();
		return FALSE;
	}
	// Browsing goes on at the record that followed.
	if (m_bBrowseSetLoaded && m_nBrowsePos >= 0 && m_nBrowsePos < static_cast<int>(m_BrowseSet.size()))
		m_BrowseSet.erase(m_BrowseSet.begin() + m_nBrowsePos);
	else
		m_bBrowseSetLoaded = false;
	ShowNoRecord();
	if (m_bBrowseSetLoaded && !m_BrowseSet.empty())
	{
		m_nBrowsePos = std::min(m_nBrowsePos, static_cast<int>(m_BrowseSet.size()) - 1);
		*m_pMaster->GetRecord() = *m_BrowseSet[static_cast<size_t>(m_nBrowsePos)];
		ShowRecord();
	}
	GoInBrowseMode();
	return TRUE;
}

void CAbstractFormDoc::LoadBrowseSet(BOOL bFind)
{
	// bFind TRUE filters by the criteria in the master record. The shown record's position is then
	// found by key, or left at -1, so that Next starts at 0.
	m_BrowseSet = m_pMaster->Search(bFind);
	m_bBrowseSetLoaded = true;
	m_nBrowsePos = -1;
	for (size_t i = 0; m_bHasRecord && i < m_BrowseSet.size(); ++i)
		if (DBTObject::SameKey(*m_BrowseSet[i], *m_pMaster->GetRecord()))
			m_nBrowsePos = static_cast<int>(i);
}

BOOL CAbstractFormDoc::BrowseAt(BrowseMove move)
{
	FormMode mode = GetFormMode();
	// FIND is accepted because the search calls this while still in FIND; NONE covers the first
	// browse at opening.
	if (m_bBatch || !m_pMaster || m_bOnlyOneRecord || (mode != BROWSE && mode != FIND && mode != NONE))
		return FALSE;
	if (!m_bBrowseSetLoaded)
		LoadBrowseSet(FALSE);
	int n = static_cast<int>(m_BrowseSet.size());
	int pos = -1;
	// Example: 3 records at position 1: NEXT gives 2, PREV gives 0, LAST gives 2. NEXT from 2
	// gives 3, which is out of range, so the result is FALSE and the form is unchanged.
	switch (move)
	{
	case BROWSE_FIRST: pos = 0; break;
	case BROWSE_LAST: pos = n - 1; break;
	case BROWSE_NEXT: pos = m_nBrowsePos + 1; break;
	case BROWSE_PREV: pos = m_nBrowsePos < 0 ? -1 : m_nBrowsePos - 1; break;
	}
	if (pos < 0 || pos >= n)
		return FALSE;
	*m_pMaster->GetRecord() = *m_BrowseSet[static_cast<size_t>(pos)];
	// If the record was deleted since the set was loaded, ShowRecord empties the form and the
	// position stays as it was.
	if (!ShowRecord())
		return FALSE;
	m_nBrowsePos = pos;
	m_pShownKey.reset();
	GoInBrowseMode();
	return TRUE;
}

BOOL CAbstractFormDoc::BrowseRecord(BOOL, int)
{
	if (m_bBatch || !m_pMaster || (GetFormMode() != BROWSE && GetFormMode() != NONE))
		return FALSE;
	// The set is dropped, so the next browse reloads it and finds this record's place in it.
	m_bBrowseSetLoaded = false;
	BOOL bFound = ShowRecord();
	GoInBrowseMode();
	return bFound;
}

// ---- batch -------------------------------------------------------------------------------------

BOOL CAbstractFormDoc::StartBatchTransaction()
{
	CPLVContext* pContext = GetContext();
	// If other batches cannot be kept out, the transaction just opened is rolled back before the
	// message.
	if (pContext && pContext->StartTransaction())
	{
		if (pContext->KeepOutOtherBatches())
			return TRUE;
		pContext->Rollback();
	}
	Message(pContext && pContext->IsBusy() ? kCompanyBusy : kNoTransaction);
	m_bBatchNotStarted = true;  // the run did nothing: it must not report success
	return FALSE;
}

BOOL CAbstractFormDoc::PrintReport()
{
	if (!CanDoReport())
	{
		AfxMessageBox("This document offers no report.", MB_OK | MB_ICONINFORMATION);
		return FALSE;
	}
	const CString report = AfxGetDocumentDefaultReport(GetNamespace().GetPathName());
	CPlvCommandInterface* pCmd = AfxGetPlvCmdManager();
	if (report.IsEmpty() || !pCmd)
	{
		AfxMessageBox(CString::Formatted("No report is set for the document %s.", GetNamespace().GetPathName().GetString()),
					  MB_OK | MB_ICONINFORMATION);
		return FALSE;
	}
	auto* pInfo = new CRendoInfo;
	pInfo->AddReport(CPLVNamespace(report));
	// The report has this document as its context; ReleaseReport is called whatever came back, and
	// the result says whether a report document was produced.
	CRendoDoc* pReport = pCmd->RunReport(pInfo, this, nullptr, nullptr, TRUE);
	pCmd->ReleaseReport(pReport);
	return pReport != nullptr;
}

namespace {

const char* const kRadarReport = "Framework.Radar";

// The records of the context document's master table, every stored column, by primary key.
class CRadarReport : public CReportDefinition
{
public:
	CString GetNamespace() const override { return kRadarReport; }
	void Build(CReportContext& ctx, CReportOutput& out) override
	{
		// The context must be a form document with a master, otherwise the report fails with an
		// application error.
		auto* pDoc = dynamic_cast<CAbstractFormDoc*>(ctx.GetContextObject());
		DBTMaster* pMaster = pDoc ? pDoc->GetMaster() : nullptr;
		if (!pMaster)
			throw CApplicationErrorException("the document has no master table");
		CRuntimeClass* pClass = pMaster->GetRecord()->GetRuntimeClass();
		// A fresh record of the master's class is filled by the table read, so the record shown on
		// the form is not overwritten.
		std::unique_ptr<CObject> obj(pClass->CreateObject());
		auto* pRec = dynamic_cast<SqlRecord*>(obj.get());
		if (!pRec)
			throw CApplicationErrorException("the master record cannot be read on its own");
		out.title = pDoc->GetFormTitle().IsEmpty() ? pRec->GetTableName() : pDoc->GetFormTitle();
		// Each column under the label of the form's control that shows it; a column the form does
		// not show is left out, but for the key.
		std::vector<CParsedCtrl*> controls;
		if (CBaseView* pView = pDoc->GetFirstView())
			controls = pView->GetAllControls();
		const SqlRecord* pShown = pMaster->GetRecord();
		const std::vector<CString> keys = pRec->GetPrimaryKey();
		// A label matches when its control shows the field at the same index of the shown record;
		// "&Code: " becomes "Code".
		auto heading = [&](int i) -> CString {
			const DataObj* pData = i < pShown->GetSize() ? pShown->GetDataObjAt(i) : nullptr;
			for (const CParsedCtrl* pCtrl : controls)
				if (pData && pCtrl->GetCtrlData() == pData && !pCtrl->GetLabel().IsEmpty())
				{
					std::string text = pCtrl->GetLabel().str();
					text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
					while (!text.empty() && (text.back() == ':' || text.back() == ' '))
						text.pop_back();
					return CString(text);
				}
			return CString();
		};
		std::vector<ReportColumn> columns;
		std::vector<int> items;
		for (int i = 0; i < pRec->GetSize(); ++i)
			if (!pRec->IsLocal(i))
			{
				const CString name = pRec->GetItem(i)->m_strColumnName;
				CString title = heading(i);
				const bool key = std::find(keys.begin(), keys.end(), name) != keys.end();
				if (title.IsEmpty() && !key)
					continue;
				if (title.IsEmpty())
					title = name;
				const WORD type = pRec->GetDataObjAt(i)->GetDataType();
				const bool number = type == DATA_MON_TYPE || type == DATA_DBL_TYPE || type == DATA_QTY_TYPE ||
									type == DATA_PERC_TYPE || type == DATA_INT_TYPE || type == DATA_LNG_TYPE;
				// Integer and long columns are Integer, the other numeric types Balance, and
				// everything else Text.
				columns.push_back({title,
								   !number								   ? ColumnKind::Text
								   : type == DATA_INT_TYPE || type == DATA_LNG_TYPE ? ColumnKind::Integer
																				   : ColumnKind::Balance,
								   1});
				items.push_back(i);
			}
		// The rows first: each column as wide as what it holds.
		std::vector<std::vector<ReportCell>> rows;
		std::vector<size_t> widths(columns.size());
		for (size_t c = 0; c < columns.size(); ++c)
			widths[c] = std::min<size_t>(columns[c].heading.str().size(), 12);
		SqlTable table(pRec, pDoc->GetReadOnlySqlSession());
		table.Open();
		table.SelectAll();
		// Rows are sorted by each key column in key order.
		for (const CString& key : keys)
			table.AddSortColumn(key.GetString());
		table.Query();
		for (; !table.IsEOF(); table.MoveNext())
		{
			std::vector<ReportCell> row;
			for (int i : items)
			{
				const DataObj* p = pRec->GetDataObjAt(i);
				const SoapValue v = p->GetSoapValue();
				const size_t c = row.size();
				if (columns[c].kind == ColumnKind::Text)
					row.emplace_back(p->FormatData());
				else if (auto d = std::get_if<double>(&v))
					row.emplace_back(*d);
				else if (auto n = std::get_if<int>(&v))
					row.emplace_back(*n);
				else
					row.emplace_back();
				const size_t len = columns[c].kind == ColumnKind::Text ? row.back().GetText().str().size() : 12;
				widths[c] = std::max(widths[c], std::min<size_t>(len, 40));
			}
			rows.push_back(std::move(row));
		}
		for (size_t c = 0; c < columns.size(); ++c)
			columns[c].width = static_cast<double>(std::max<size_t>(widths[c], 3) + 2) / 10.0;  // with room for the gaps
		CReportTable& t = out.AddTable(out.title, std::move(columns));
		for (auto& row : rows)
			t.AddRow(std::move(row));
		table.Close();
	}
};

}  // namespace

BOOL CAbstractFormDoc::ShowRadar()
{
	if (!CanDoRadar() || !GetMaster())
	{
		AfxMessageBox("This document offers no browse list.", MB_OK | MB_ICONINFORMATION);
		return FALSE;
	}
	// Registered under this module on first use and reused afterwards.
	if (!AfxFindReportDefinition(kRadarReport))
		AfxRegisterReportDefinition(std::make_unique<CRadarReport>(), AfxGetThisModule());
	CPlvCommandInterface* pCmd = AfxGetPlvCmdManager();
	if (!pCmd)
		return FALSE;
	auto* pInfo = new CRendoInfo;
	pInfo->AddReport(CPLVNamespace(kRadarReport));
	// The report runs without asking for parameters.
	pInfo->m_bShowAskDialog = FALSE;
	CRendoDoc* pReport = pCmd->RunReport(pInfo, this, nullptr, nullptr, TRUE);
	pCmd->ReleaseReport(pReport);
	return pReport != nullptr;
}

BOOL CAbstractFormDoc::BatchStart()
{
	// A start while a run is in progress is refused.
	if (!m_bBatch || m_bRunningBatch)
		return FALSE;
	m_bRunningBatch = true;
	m_bBatchNotStarted = false;
	m_Scheduler.Reset();
	m_strKeptOnAbort.Empty();
	CPLVContext* pContext = GetContext();
	// Remembered so only a transaction the run itself opened is rolled back; the commit count
	// later tells whether anything was committed.
	bool bWasInTransaction = pContext && pContext->IsInTransaction();
	const int nCommits = pContext ? pContext->GetCommitCount() : 0;
	bool bFailed = false;
	try
	{
		OnBatchExecute();
	}
	catch (const SqlException& e)
	{
		e.ShowError();
		bFailed = true;
	}
	catch (...)
	{
		// The running flag is cleared and the run's own transaction rolled back before the
		// exception propagates.
		m_bRunningBatch = false;
		if (pContext && !bWasInTransaction && pContext->IsInTransaction())
			pContext->Rollback();
		throw;
	}
	// A transaction the run opened and left open is rolled back as a failure; the assertion is
	// raised only when no SqlException already explained it.
	if (pContext && !bWasInTransaction && pContext->IsInTransaction())
	{
		// A run that ends with its transaction open has not finished its work: none of it stays.
		if (!bFailed)
			ASSERT_RELEASE_FAILED("!GetContext()->IsInTransaction()", "CAbstractFormDoc::BatchStart", kSource);
		pContext->Rollback();
		bFailed = true;
	}
	m_bRunningBatch = false;
	if (m_Scheduler.WasAborted())
	{
		// Text set through SetKeptOnAbort wins. Otherwise, with commit count 2 before the run and
		// 3 after, something was kept; equal counts mean nothing was kept.
		if (m_strKeptOnAbort.IsEmpty())
			m_strKeptOnAbort = pContext && pContext->GetCommitCount() != nCommits ? kStoppedKept : kStoppedNothingKept;
		AfxSayWhatWasKept(m_strKeptOnAbort);
	}
	// Field states and the view are refreshed after every run, failed or not.
	DisableControlsForBatch();
	UpdateDataView();
	// m_bBatchNotStarted is set when StartBatchTransaction could not open, so such a run returns
	// FALSE even though nothing threw.
	if (bFailed || m_bBatchNotStarted)
	{
		AfxNoteRefusal();
		return FALSE;
	}
	return TRUE;
}
