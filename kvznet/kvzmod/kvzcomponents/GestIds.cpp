/*
 * Hands out document identifiers and non-fiscal numbers, each from one counter row that is read
 * and written through a SqlTable in the manager's own CPLVContext. Each taking call
 * (GetNextCounter, GetNextCounters, SetCounter, SetPrevCounter) runs WriteCounter, which starts a
 * transaction that keeps other writers out, queries the row, then advances, creates or steps it
 * back through the derived hooks before writing and committing. ReadNextCounter only reads and
 * computes in memory, and can lock the row for a form document. m_nLockCount keeps the table open
 * between that locked read and the later write that closes it. A failure leaves its reason in
 * m_strMotivo and, for form documents, in the document's messages, while Kvz_NumeriPianoBase takes
 * values for a whole batch in one step and hands them out in turn.
 */
#include "kvznet/kvzmod/kvzcomponents/GestIds.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvges/CAbstractFormDoc.h"
#include "platform/plvnamesolver/ApplicationContext.h"

namespace {
// Source name passed to the assertions and to AfxLoadSourceString for the user-facing texts.
const char* const kSource = "GestIds";
}

// ---- Kvz_CounterManagerObj ---------------------------------------------------------------------

Kvz_CounterManagerObj::Kvz_CounterManagerObj(CRuntimeClass* pClass, CBaseDocument* pDocument)
	: m_pDocument(pDocument), m_Context(AfxGetDefaultSqlConnection(), nullptr)
{
	ASSERT_RELEASE_TRACE(pClass, "Kvz_CounterManagerObj::Kvz_CounterManagerObj", kSource);
	// The record is built from the runtime class; an object that is not a SqlRecord is deleted and
	// m_pRecord stays null, which QueryRow then turns into a SqlException instead of reading.
	CObject* p = pClass ? pClass->CreateObject() : nullptr;
	m_pRecord = DynamicDownCast<SqlRecord>(p);
	if (!m_pRecord)
		delete p;
	m_pTable = new SqlTable(m_pRecord, m_Context.GetUpdatableSqlSession());
	// Outside a document transaction each step is committed at once.
	m_pTable->SetAutocommit(TRUE);
	// No row lock is counted for the document until LockRow takes one.
	m_nLockCount = 0;
}

Kvz_CounterManagerObj::~Kvz_CounterManagerObj()
{
	Free();
}

void Kvz_CounterManagerObj::Free()
{
	if (m_pTable && m_pTable->IsOpen())
		m_pTable->Close();
	// Pointers are set to null so that a Free already called leaves nothing for the destructor to
	// delete again.
	delete m_pTable;
	m_pTable = nullptr;
	delete m_pRecord;
	m_pRecord = nullptr;
}

void Kvz_CounterManagerObj::OnSetCounter()
{
	// The base version raises a release assertion, so Step::Set works only in a manager that
	// overrides OnSetCounter.
	ASSERT_RELEASE_FAILED("0", "Kvz_CounterManagerObj::OnSetCounter", kSource);
}

void Kvz_CounterManagerObj::UnlockCurrent()
{
	if (m_pTable)
		m_pTable->UnlockCurrent();
}

void Kvz_CounterManagerObj::UnlockAll()
{
	if (m_pTable)
		m_pTable->UnlockAll();
}

void Kvz_CounterManagerObj::CloseTable()
{
	if (m_pTable && m_pTable->IsOpen())
		m_pTable->Close();
}

void Kvz_CounterManagerObj::QueryRow(BOOL bUpdatable)
{
	// The SqlException reaches the caller's catch, which rolls back and reports it like any
	// database error.
	if (!m_pTable || !m_pRecord)
		throw SqlException("Tabella dei contatori senza record.");
	// A cursor a plain read left open (while a form's lock is counted) cannot write: it is
	// opened again for writing. Only an updatable cursor holds row locks, so none is lost.
	if (m_pTable->IsOpen() && bUpdatable && !m_pTable->IsUpdatable())
		m_pTable->Close();
	if (!m_pTable->IsOpen())
	{
		// Columns and filters are defined once per opening by OnDefineQuery; OnPrepareQuery binds
		// the current key values on every read, so one open cursor serves a changing date or kind.
		m_pTable->Open(bUpdatable, FALSE, TRUE);
		OnDefineQuery();
	}
	OnPrepareQuery();
	m_pTable->Query();
}

// The transaction takes the database's write lock before the row is read (on SQLite a
// BEGIN IMMEDIATE, or a savepoint of the transaction already open on the connection; on a
// server the counter table's write lock, in the manager's own transaction), so the row read is
// the one written and a missing row is created by exactly one taker.
void Kvz_CounterManagerObj::StartAtomicStep()
{
	if (m_Context.StartTransaction())
	{
		// Only a transaction that actually started gets the counter table's other writers kept out
		// before the row is read.
		m_Context.KeepOutOtherWriters(m_pRecord->GetTableName());
		return;
	}
	// Without a transaction, a missing or invalid connection is reported as such; otherwise the
	// context's busy flag travels in the exception so ReportFailure shows Kvz_AziendaOccupata's
	// text instead of the exception's.
	SqlConnection* pConnection = m_Context.GetSqlConnection();
	if (!pConnection || !pConnection->IsValid())
		throw SqlException("Nessuna connessione al database.");
	throw SqlException(Kvz_TransazioneNonAperta(&m_Context), 0, m_Context.IsBusy());
}

BOOL Kvz_CounterManagerObj::LockRow()
{
	// Another user's session on the server holds the row only while it takes its value: it is
	// waited for, briefly, as SQLite's write lock would make it wait.
	SqlConnection* pConnection = m_Context.GetSqlConnection();
	const bool bServer = pConnection && pConnection->IsServer();
	// On a server a refused lock is retried every 10 ms for up to 5 seconds, about 500 tries; on
	// any other connection the first refusal returns FALSE.
	const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (!m_pTable->LockCurrent(TRUE, nullptr))
	{
		if (!bServer || std::chrono::steady_clock::now() >= limit)
			return FALSE;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	// Only a form document releases its locks through a later operation of the manager.
	if (m_pDocument && m_pDocument->IsKindOf(CAbstractFormDoc::GetThisClass()))
		++m_nLockCount;
	return TRUE;
}

void Kvz_CounterManagerObj::EndOperation()
{
	// Pairs with LockRow's count: a form that locked the row in ReadNextCounter holds 1, the write
	// that follows brings it to 0 and closes the table; a count already at 0 stays 0 and closes
	// the table each time.
	if (m_nLockCount > 0)
		--m_nLockCount;
	if (m_nLockCount == 0)
		CloseTable();
}

void Kvz_CounterManagerObj::ReportFailure(const std::exception& e, const char* method, BOOL bWithTitle)
{
	// Anything other than a SqlException asserts, but its what() text is still stored as the
	// reason below.
	if (!dynamic_cast<const SqlException*>(&e))
		ASSERT_RELEASE_FAILED("e->IsKindOf((SqlException::GetThisClass()))", method, kSource);
	// Another user's work that held the counters past the wait is said as such, in words.
	const auto* pSql = dynamic_cast<const SqlException*>(&e);
	m_strMotivo = pSql && pSql->IsBusy() ? Kvz_AziendaOccupata() : CString(e.what());
	// Managers without a document, or with a non-form one, keep the reason only in m_strMotivo for
	// GetMotivo and Kvz_ConMotivo.
	if (!m_pDocument || !m_pDocument->IsKindOf(CAbstractFormDoc::GetThisClass()))
		return;
	CMessages* pMessages = m_pDocument->GetMessages();
	if (bWithTitle)
		pMessages->Add(AfxLoadSourceString(_T("Errore aggiornando gli identificatori univoci di documento"), kSource),
					   CMessages::MSG_ERROR, nullptr, 0);
	pMessages->Add(m_strMotivo, CMessages::MSG_ERROR, nullptr, 0);
}

// The row stayed locked by another user past the wait: said, as the failure's reason.
BOOL Kvz_CounterManagerObj::RowHeld()
{
	m_strMotivo = AfxLoadSourceString(_T("Il contatore e' in uso da un altro utente: riprovare al termine del suo "
										 "lavoro."),
									  kSource);
	// The cursor is closed so the next call opens and reads the row afresh.
	CloseTable();
	return FALSE;
}

BOOL Kvz_CounterManagerObj::WriteCounter(Step step, const char* method, long nSteps)
{
	// Cleared first so GetMotivo is empty after a success.
	m_strMotivo.Empty();
	try
	{
		StartAtomicStep();
		QueryRow(TRUE);
		// Prev steps back only a row that exists and locks it first; with no row nothing is
		// written and the empty step still commits.
		if (step == Step::Prev)
		{
			if (!m_pTable->IsEmpty())
			{
				// A lock refused past the wait rolls back the open step and leaves through
				// RowHeld, which closes the table without passing through EndOperation.
				if (!LockRow())
				{
					m_Context.Rollback();
					return RowHeld();
				}
				m_pTable->Edit();
				OnSubtractCounter();
				m_pTable->Update(nullptr, FALSE);
			}
		}
		else
		{
			// Next and Set create the row when its key has none: AddNew gives a fresh row and
			// OnInitDefaults fills it before the counter is applied.
			if (m_pTable->IsEmpty())
			{
				m_pTable->AddNew(TRUE);
				OnInitDefaults();
			}
			else
				m_pTable->Edit();
			// nSteps increments happen in one write: GetNextCounters(3) on a row at 100 leaves
			// 103, the same state three GetNextCounter calls would leave.
			if (step == Step::Next)
				for (long i = 0; i < nSteps; ++i)
					OnUpdateCounter();
			else
				OnSetCounter();
			m_pTable->Update(nullptr, FALSE);
		}
		m_Context.Commit();
		m_pTable->UnlockCurrent();
	}
	catch (const std::exception& e)
	{
		// Any failure rolls back the whole step, so the row keeps its old value or stays missing,
		// and the cursor is closed whatever the lock count.
		m_Context.Rollback();
		ReportFailure(e, method, TRUE);
		CloseTable();
		return FALSE;
	}
	// Success releases one counted lock; the table stays open while a form's locks remain.
	EndOperation();
	return TRUE;
}

BOOL Kvz_CounterManagerObj::GetNextCounter()
{
	return WriteCounter(Step::Next, "Kvz_CounterManagerObj::GetNextCounter");
}

BOOL Kvz_CounterManagerObj::GetNextCounters(long n)
{
	// Reports failures under GetNextCounter's method name.
	return WriteCounter(Step::Next, "Kvz_CounterManagerObj::GetNextCounter", n);
}

BOOL Kvz_CounterManagerObj::SetCounter()
{
	return WriteCounter(Step::Set, "Kvz_CounterManagerObj::SetCounter");
}

// Gives the last value back only when the row, read under the write lock, still holds it.
BOOL Kvz_CounterManagerObj::SetPrevCounter()
{
	return WriteCounter(Step::Prev, "Kvz_CounterManagerObj::SetPrevCounter");
}

BOOL Kvz_CounterManagerObj::ReadNextCounter(BOOL bLock, BOOL bUpdate)
{
	// Locks are counted for the owner document, so asking for one with no document asserts and
	// fails before the table is touched.
	if (bLock && !m_pDocument)
	{
		ASSERT_RELEASE_FAILED("0", "Kvz_CounterManagerObj::ReadNextCounter", kSource);
		return FALSE;
	}
	m_strMotivo.Empty();
	try
	{
		// The cursor opens updatable only when the row is to be locked.
		QueryRow(bLock);
		// With no row, the record gets its initial and default values in memory so that bUpdate
		// computes the first value the row would get; nothing is written.
		if (m_pTable->IsEmpty())
		{
			m_pRecord->Init();
			OnInitDefaults();
		}
		else if (bLock && !LockRow())
			return RowHeld();
		if (bUpdate)
			OnUpdateCounter();
	}
	catch (const std::exception& e)
	{
		ReportFailure(e, "Kvz_CounterManagerObj::ReadNextCounter", FALSE);
		CloseTable();
		return FALSE;
	}
	// The cursor, and with it the row lock, stays open while a form document's lock is counted.
	if (m_nLockCount == 0)
		CloseTable();
	return TRUE;
}

CString Kvz_ConMotivo(const CString& testo, const Kvz_CounterManagerObj& primo, const Kvz_CounterManagerObj* pSecondo)
{
	// The first manager's reason wins when it has one or there is no second; e.g. an empty first
	// reason and "occupato" from the second give "testo occupato", and two empty reasons give the
	// text alone.
	const CString& motivo = !primo.GetMotivo().IsEmpty() || !pSecondo ? primo.GetMotivo() : pSecondo->GetMotivo();
	return motivo.IsEmpty() ? testo : testo + " " + motivo;
}

// ---- Kvz_IDManager -----------------------------------------------------------------------------

Kvz_IDManager::Kvz_IDManager(const DataEnum& aSpecieArchivio, CBaseDocument* pDocument)
	: Kvz_CounterManagerObj(Kvz_TIDDocumenti::GetThisClass(), pDocument)
{
	// The enum must carry the archive-kind tag, since its value is the key of the counter row.
	ASSERT_RELEASE_TRACE(aSpecieArchivio.GetTagValue() == E_KVZ_SPECIEARCHIVIO, "Kvz_IDManager::Kvz_IDManager",
						 kSource);
	m_SpecieArchivio = aSpecieArchivio;
}

Kvz_IDManager::~Kvz_IDManager() = default;

BOOL Kvz_IDManager::GetNextID(DataLng& id)
{
	// The row is read and locked first, which needs an owner document (see ReadNextCounter), and
	// then the value is taken in the atomic write, whose OnUpdateCounter leaves the final
	// m_UltimoID.
	if (!ReadNextCounter(TRUE, TRUE) || !GetNextCounter())
		return FALSE;
	id = m_UltimoID;
	return TRUE;
}

BOOL Kvz_IDManager::GetNextIDs(long n, DataLng& first)
{
	// Below 1 nothing is taken and the call still succeeds, with first left as it was.
	if (n < 1)
		return TRUE;
	if (!ReadNextCounter(TRUE, TRUE) || !GetNextCounters(n))
		return FALSE;
	// The row ends at the last of the n values: at 100 before and n = 3 it holds 103, so first =
	// 103 - 2 = 101.
	first = static_cast<long>(m_UltimoID) - (n - 1);
	return TRUE;
}

void Kvz_IDManager::OnDefineQuery()
{
	Kvz_TIDDocumenti* pRec = GetIdent();
	GetTable()->SelectAll();
	// The row is chosen by archive kind alone, bound as p1.
	GetTable()->AddParam("p1", pRec->f_SpecieArchivio, 1);
	GetTable()->AddFilterColumn(pRec->f_SpecieArchivio, "");
}

void Kvz_IDManager::OnPrepareQuery()
{
	GetTable()->SetParamValue("p1", m_SpecieArchivio);
}

BOOL Kvz_IDManager::OnUpdateCounter()
{
	Kvz_TIDDocumenti* pRec = GetIdent();
	// The kind is written back so that a row just added by AddNew carries its key.
	pRec->f_SpecieArchivio = m_SpecieArchivio;
	pRec->f_UltimoID = pRec->f_UltimoID + 1;
	m_UltimoID = pRec->f_UltimoID;
	return TRUE;
}

// ---- Kvz_NumNonFiscManager ---------------------------------------------------------------------

Kvz_NumNonFiscManager::Kvz_NumNonFiscManager()
	: Kvz_CounterManagerObj(Kvz_TNumDocumenti::GetThisClass(), nullptr), m_TipoDoc(E_KVZ_TIPODOCUMENTO, 0)
{
}

Kvz_NumNonFiscManager::Kvz_NumNonFiscManager(const DataEnum& aTipoDoc, CBaseDocument* pDocument)
	: Kvz_NumNonFiscManager(aTipoDoc, pDocument, 8)
{
}

Kvz_NumNonFiscManager::Kvz_NumNonFiscManager(const DataEnum& aTipoDoc, CBaseDocument* pDocument, int nCtrlLen)
	: Kvz_CounterManagerObj(Kvz_TNumDocumenti::GetThisClass(), pDocument), m_nCtrlLen(nCtrlLen)
{
	ASSERT_RELEASE_TRACE(aTipoDoc.GetTagValue() == E_KVZ_TIPODOCUMENTO, "Kvz_NumNonFiscManager::Kvz_NumNonFiscManager",
						 kSource);
	m_TipoDoc = aTipoDoc;
}

Kvz_NumNonFiscManager::~Kvz_NumNonFiscManager() = default;

BOOL Kvz_NumNonFiscManager::OttieniProssimoNumero(const DataDate& aData, DataStr& aNumero)
{
	// The date is stored before the query because OnPrepareQuery binds its year as part of the
	// row's key.
	m_DataDoc = aData;
	if (!GetNextCounter())
		return FALSE;
	aNumero = m_Numero;
	return TRUE;
}

BOOL Kvz_NumNonFiscManager::OttieniProssimiNumeri(const DataDate& aData, long n, long& nPrimo)
{
	if (n < 1)
		return TRUE;
	m_DataDoc = aData;
	if (!GetNextCounters(n))
		return FALSE;
	// Same arithmetic as GetNextIDs: UltNrDoc at 41 with n = 3 becomes 44, so nPrimo = 42.
	nPrimo = static_cast<long>(GetNNF()->f_UltNrDoc) - (n - 1);
	return TRUE;
}

// GetPrefix followed by the counter zero-padded to GetLenNumero: width 8 and 42 give "00000042",
// and 123456789 stays whole.
CString Kvz_NumNonFiscManager::Numero(const DataInt& aAnno, long nContatore)
{
	// Padded to the width, never cut.
	return GetPrefix(aAnno) + CString::Formatted("%0*ld", GetLenNumero(), nContatore);
}

BOOL Kvz_NumNonFiscManager::LeggiProssimoNumero(const DataDate& aData, DataStr& aNumero, BOOL bLock)
{
	m_DataDoc = aData;
	// m_Numero is computed in memory only; the row itself is not written here.
	if (!ReadNextCounter(bLock, TRUE))
		return FALSE;
	aNumero = m_Numero;
	return TRUE;
}

void Kvz_NumNonFiscManager::SetTipoDoc(const DataEnum& aTipoDoc, int nLen)
{
	m_TipoDoc = aTipoDoc;
	if (nLen >= 0)
		m_nCtrlLen = nLen;
	// Reads the new type's row without locking or advancing it, so the record shows its current
	// state.
	ReadNextCounter(FALSE, FALSE);
}

CString Kvz_NumNonFiscManager::GetPrefix(const DataInt& aAnno)
{
	return ComponiPrefisso(aAnno);
}

CString Kvz_NumNonFiscManager::ComponiPrefisso(const DataInt&) const
{
	// No prefix here, so GetPrefix adds nothing unless a derived class overrides it.
	return CString();
}

void Kvz_NumNonFiscManager::OnDefineQuery()
{
	Kvz_TNumDocumenti* pRec = GetNNF();
	GetTable()->SelectAll();
	GetTable()->AddParam("p2", pRec->f_Anno, 1);
	GetTable()->AddParam("p3", pRec->f_TipoDoc, 1);
	GetTable()->AddFilterColumn(pRec->f_Anno, "");
	GetTable()->AddFilterColumn(pRec->f_TipoDoc, "");
}

void Kvz_NumNonFiscManager::OnPrepareQuery()
{
	// An empty date is replaced by the application date and kept, so OnUpdateCounter later writes
	// the same year and date that were queried.
	if (m_DataDoc.IsEmpty())
		m_DataDoc = AfxGetApplicationDate();
	GetTable()->SetParamValue("p2", DataInt(m_DataDoc.Year()));
	GetTable()->SetParamValue("p3", m_TipoDoc);
}

BOOL Kvz_NumNonFiscManager::OnUpdateCounter()
{
	Kvz_TNumDocumenti* pRec = GetNNF();
	// Type, year and date are written back so that a newly added row carries its key and the last
	// document's date.
	pRec->f_TipoDoc = m_TipoDoc;
	pRec->f_Anno = m_DataDoc.Year();
	pRec->f_DataUltDoc = m_DataDoc;
	pRec->f_UltNrDoc = pRec->f_UltNrDoc + 1;
	// m_Numero keeps the text of the last value taken, which OnSubtractCounter reads back.
	m_Numero = Numero(pRec->f_Anno, long(pRec->f_UltNrDoc));
	return TRUE;
}

void Kvz_NumNonFiscManager::OnSubtractCounter()
{
	Kvz_TNumDocumenti* pRec = GetNNF();
	// With the empty prefix m_Numero holds only digits, so "00000042" reads as 42, and the row
	// steps back to 41 only if its UltNrDoc is still 42, meaning nobody took a later number.
	long last = std::strtol(m_Numero.GetString().GetString(), nullptr, 10);
	if (last == long(pRec->f_UltNrDoc))
		pRec->f_UltNrDoc = last - 1;
}

BOOL Kvz_NumeraNuovoPianoBase(Kvz_TPianoBaseTesta& aTesta, const DataDate& aData, Kvz_IDManager& aIdMng,
							  Kvz_NumNonFiscManager& aNumMng)
{
	DataLng id;
	DataStr numero;
	// The identifier is taken first, then the number; the header is filled only when both were
	// taken.
	if (!aIdMng.GetNextID(id) || !aNumMng.OttieniProssimoNumero(aData, numero))
		return FALSE;
	aTesta.f_IDPianoBase = id;
	aTesta.f_CodPianoBase = numero;
	aTesta.f_DataCreazione = aData;
	aTesta.f_DataUltModifica = aData;
	return TRUE;
}

BOOL Kvz_NumeriPianoBase::Prenota(long n, const DataDate& aData)
{
	// Reset first so that a failed or empty reservation makes Numera take its values one at a
	// time.
	m_nRimasti = 0;
	if (n < 1)
		return TRUE;
	DataLng id;
	long nNumero = 0;
	if (!m_IdMng.GetNextIDs(n, id) || !m_NumMng.OttieniProssimiNumeri(aData, n, nNumero))
		return FALSE;
	m_nId = static_cast<long>(id);
	m_nNumero = nNumero;
	// The reserved numbers' year, by the same empty-date rule OnPrepareQuery applies.
	m_nAnno = aData.IsEmpty() ? AfxGetApplicationDate().Year() : aData.Year();
	m_nRimasti = n;
	return TRUE;
}

BOOL Kvz_NumeriPianoBase::Numera(Kvz_TPianoBaseTesta& aTesta, const DataDate& aData)
{
	const int nAnno = aData.IsEmpty() ? AfxGetApplicationDate().Year() : aData.Year();
	// An exhausted reservation, or a header dated in another year, falls back to a single take.
	if (m_nRimasti <= 0 || nAnno != m_nAnno)
		return Kvz_NumeraNuovoPianoBase(aTesta, aData, m_IdMng, m_NumMng);
	// Reserved values go out in order: after Prenota(3) with id 101 and number 42, the headers get
	// 101/42, 102/43 and 103/44, and a fourth falls back.
	aTesta.f_IDPianoBase = m_nId++;
	aTesta.f_CodPianoBase = m_NumMng.Numero(DataInt(m_nAnno), m_nNumero++);
	aTesta.f_DataCreazione = aData;
	aTesta.f_DataUltModifica = aData;
	--m_nRimasti;
	return TRUE;
}
