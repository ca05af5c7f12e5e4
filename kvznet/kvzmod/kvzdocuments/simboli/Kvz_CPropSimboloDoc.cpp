/*
 * Implements the base shared by the symbol definition documents, plus two helpers used by the
 * formula editor. A symbol document opened from a Kvz_CFormulaDoc copies the editor's context in
 * PrendiContesto, disables the editor's frame and registers itself as the editor's open symbol
 * document. A save goes through SalvaInTransazione, whose writer can call ScriviAnagrafica to
 * write the registry row after ProprietarioPresente checks that the owner noted at opening is
 * still there. OnBatchExecute runs SalvaConfermato inside the batch transaction, and
 * RestituisciAlEditore hands control back to the editor. The file also holds the dialog that picks
 * a new symbol's kind and the tab that picks the company.
 */
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CPropSimboloDoc.h"

#include <cstring>

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabili.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabiliTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_CFormulaDoc.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_CUtilizzaFormuleDoc.h"
#include "kvznet/kvzmod/kvzdocuments/Kvz_Interruzione.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_SimboliSenzaProprietario.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgenlib/LibraryEntry.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
// The characters a symbol name may contain, the ASCII digits and letters, tested one byte at a
// time in ControllaNome.
const char* const kAmmessi = "01234567890qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM";
}


// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_CPropSimboloDoc, CAbstractFormDoc)
	ON_EN_VALUE_CHANGED(IDC_SEL_AZ_CORRENTE, OnSceltaAziendaChanged)
	ON_EN_VALUE_CHANGED(IDC_SEL_AZ_ESTERNA, OnSceltaAziendaChanged)
	ON_EN_VALUE_CHANGED(IDC_SEL_AZ_COD_AZIENDA, OnCodAziendaChanged)
END_MESSAGE_MAP()

Kvz_CPropSimboloDoc::Kvz_CPropSimboloDoc()
{
	// A batch document, so the form's confirmation reaches OnBatchExecute inside a batch
	// transaction.
	SetBatchDocument(TRUE);
}

Kvz_CPropSimboloDoc::~Kvz_CPropSimboloDoc() = default;

CString Kvz_CPropSimboloDoc::NamespaceDocumento(const DataEnum& aTipoSimbolo)
{
	// An enum of another tag gives no namespace, the same as a kind with no document.
	if (aTipoSimbolo.GetTagValue() != E_KVZ_TIPOSIMBOLO)
		return CString();
	switch (aTipoSimbolo.GetItemValue())
	{
	case KVZ_SIMBOLO_PBASE:
		return _T("KvzNet.KvzMod.KvzDocuments.BDPropSimboloPBase");
	case KVZ_SIMBOLO_EXTRACONT:
		return _T("KvzNet.KvzMod.KvzDocuments.BDPropSimboloExtraC");
	case KVZ_SIMBOLO_RICLASS:
		return _T("KvzNet.KvzMod.KvzDocuments.BDPropSimboloRiclass");
	case KVZ_SIMBOLO_OUTRICLASS:
		return _T("KvzNet.KvzMod.KvzDocuments.BDPropSimboloOutRiclass");
	default:
		return CString();
	}
}

CBaseDocument* Kvz_CPropSimboloDoc::ApriDocumento(const DataEnum& aTipoSimbolo, CBaseDocument* pCaller)
{
	const CString ns = NamespaceDocumento(aTipoSimbolo);
	CPlvCommandInterface* pManager = AfxGetPlvCmdManager();
	// Null when the kind has no document or there is no command manager; otherwise whatever the
	// manager's RunDocument returns.
	if (ns.IsEmpty() || !pManager)
		return nullptr;
	return pManager->RunDocument(ns, _T("Default"), nullptr, pCaller);
}

// The document whose formula the editor is working on opened the editor.
Kvz_CUtilizzaFormuleDoc* Kvz_CPropSimboloDoc::GetDocUtilizzo() const
{
	// The usage document is the editor's own caller; the downcast gives null when that caller is
	// of another class.
	return m_pFormulaDoc ? DynamicDownCast<Kvz_CUtilizzaFormuleDoc>(m_pFormulaDoc->GetCallerDocument()) : nullptr;
}

DataLng Kvz_CPropSimboloDoc::ContatoreDettaglio(const DataEnum& aTipoCodice, const DataStr& aCodice) const
{
	Kvz_CUtilizzaFormuleDoc* pDoc = GetDocUtilizzo();
	return pDoc ? pDoc->GetContatoreDettaglio(aTipoCodice, aCodice) : DataLng(0);
}

void Kvz_CPropSimboloDoc::LeggiContatori(const DataEnum& aTipoCodice, const std::vector<DataStr>& codici) const
{
	if (Kvz_CUtilizzaFormuleDoc* pDoc = GetDocUtilizzo())
		pDoc->LeggiCodici(aTipoCodice, codici);
}

DataLng Kvz_CPropSimboloDoc::ContatoreGenerale(const DataEnum& aTipoCodice, const DataStr& aCodice) const
{
	Kvz_CUtilizzaFormuleDoc* pDoc = GetDocUtilizzo();
	return pDoc ? pDoc->GetContatoreGenerale(aTipoCodice, aCodice) : DataLng(0);
}

BOOL Kvz_CPropSimboloDoc::OnAttachData()
{
	m_pHKLAziende = new Kvz_HKLAziende;
	Attach(m_pHKLAziende, CString());
	return TRUE;
}

void Kvz_CPropSimboloDoc::AggiornaStatoAzienda()
{
	// Any value other than TRUE in the current-company radio leaves the code editable.
	m_Azienda.SetReadOnly(m_AziendaCorrente == TRUE);
}

void Kvz_CPropSimboloDoc::DisableControlsForBatch()
{
	// In batch the company code gets the same lock rule as on the form.
	AggiornaStatoAzienda();
}

void Kvz_CPropSimboloDoc::OnBatchExecute()
{
	// Nothing is saved when the batch transaction cannot start.
	if (!StartBatchTransaction())
		return;
	// A refused or failed save rolls back whatever the derived save wrote, and the run is marked
	// not started so the form stays open.
	if (!SalvaConfermato())
	{
		GetContext()->Rollback();
		m_bBatchNotStarted = true;
		return;
	}
	// A failed confirmation of the transaction also marks the run not started; no rollback is
	// called here.
	if (!Kvz_ConfermaTransazione(GetContext()))
	{
		m_bBatchNotStarted = true;
		return;
	}
	// The confirmation is recorded only after the transaction was confirmed, and then the document
	// closes.
	m_bConfermato = TRUE;
	CloseDocument(TRUE);
}

void Kvz_CPropSimboloDoc::OnSceltaAziendaChanged()
{
	AggiornaStatoAzienda();
	// Switching to the current company empties the other company's code.
	if (m_AziendaCorrente == TRUE)
	{
		m_Azienda.Clear();
		// The lookup of the empty code clears the description and data source shown.
		m_pHKLAziende->FindRecord(&m_Azienda);
		// The record is also reset, so the linked statics are blank whatever the search left in
		// it.
		m_pHKLAziende->GetRecord()->Init();
	}
	UpdateDataView();
}

void Kvz_CPropSimboloDoc::OnCodAziendaChanged()
{
	// Only a refresh, so the description and data source the lookup found for the new code appear.
	UpdateDataView();
}

// ---- the shared flow ---------------------------------------------------------------------------

BOOL Kvz_CPropSimboloDoc::PrendiContesto(const DocInvocationInfo* pInfo, const char* szMetodo, const char* szFile)
{
	CBaseDocument* pCaller = pInfo ? pInfo->m_pCallerDocument : nullptr;
	// A caller that is not a formula editor is refused, but having no caller is allowed, and the
	// document then works without an editor.
	m_pFormulaDoc = DynamicDownCast<Kvz_CFormulaDoc>(pCaller);
	if (pCaller && !m_pFormulaDoc)
	{
		ASSERT_RELEASE_FAILED("0", szMetodo, szFile);
		return FALSE;
	}
	if (m_pFormulaDoc)
	{
		// The editor stays disabled and keeps this document as its open symbol document until
		// RestituisciAlEditore undoes both.
		if (m_pFormulaDoc->GetMasterFrame())
			m_pFormulaDoc->GetMasterFrame()->EnableWindow(FALSE);
		m_pFormulaDoc->SetOpenSymbolDoc(this);
		m_Descrizione = m_pFormulaDoc->GetDescrizione();
		m_Esercizio = m_pFormulaDoc->GetEsercizio();
		m_DescrizioneRiga = m_pFormulaDoc->GetDescrizioneRiga();
		m_TipoRiga = m_pFormulaDoc->GetTipoRiga();
		m_Modello = m_pFormulaDoc->GetModello();
		m_TipoCodCheUtilizza = m_pFormulaDoc->GetTipoCodCheUtilizza();
		m_CodiceCheUtilizza = m_pFormulaDoc->GetCodiceCheUtilizza();
		m_ModoDoc = m_pFormulaDoc->GetModoDocSimbolo();
		m_NomeSimboloSelez = m_pFormulaDoc->GetNomeSimboloSelez();
	}
	// An empty year from the editor, or no editor at all, falls back to the application date's
	// year.
	if (m_Esercizio.IsEmpty())
		m_Esercizio = AfxGetApplicationDate().Year();
	// The owner is read once, with the year and model now final, and compared with the database
	// again at save time.
	RicordaProprietario();
	return TRUE;
}

DataInt Kvz_CPropSimboloDoc::EsercizioContesto() const
{
	return m_Esercizio.IsEmpty() ? DataInt(AfxGetApplicationDate().Year()) : m_Esercizio;
}

DataStr Kvz_CPropSimboloDoc::NomeProposto(LPCTSTR szPrefisso) const
{
	if (!m_pFormulaDoc)
		return DataStr();
	// Example: prefix S, using code C10 and an editor formula with 3 symbols give SC103.
	return DataStr(CString::Formatted("%s%s%d", szPrefisso, m_CodiceCheUtilizza.GetString().GetString(),
									  m_pFormulaDoc->GetNumSimboli()));
}

CString Kvz_CPropSimboloDoc::ControllaNome(const DataStr& aNome, BOOL bNuovo, const char* szSource) const
{
	// In edit mode an empty name passes: the loop has nothing to test and the duplicate check runs
	// only for new names.
	if (bNuovo && aNome.IsEmpty())
		return AfxLoadSourceString(_T("Indicare il nome del simbolo."), szSource);
	const CString nome = aNome.GetString();
	for (int i = 0; i < nome.GetLength(); ++i)
	{
		const char c = nome[i];
		// The scan stops at the first byte outside the set; the '\0' test is needed because strchr
		// would match the string's terminator.
		if (c != '\0' && std::strchr(kAmmessi, c))
			continue;
		// The character as typed: a multi-byte one is shown whole.
		int n = 1;
		// UTF-8 continuation bytes (10xxxxxx) after the lead byte are counted into n, so the
		// message quotes the whole character; for example 'è', bytes C3 A8, gives n = 2.
		while (i + n < nome.GetLength() && (static_cast<unsigned char>(nome[i + n]) & 0xC0) == 0x80)
			++n;
		CString testo = AfxLoadSourceString(
			_T("Carattere '%c' non ammesso. Il nome del simbolo puo' contenere soltanto numeri e lettere."), szSource);
		// The placeholder is replaced as text instead of being formatted, because the character
		// may span several bytes.
		testo.Replace(_T("%c"), nome.Mid(i, n));
		return testo;
	}
	if (bNuovo)
	{
		// The const_cast lets the const check build a reader and take the read-only session, which
		// need a non-const document.
		Kvz_TRAnagSimboli anagrafica(const_cast<Kvz_CPropSimboloDoc*>(this));
		anagrafica.SetSqlSession(const_cast<Kvz_CPropSimboloDoc*>(this)->GetReadOnlySqlSession());
		// Looked up by the context's year, the name and the model; a found row gives its kind for
		// the message.
		if (anagrafica.FindRecord(EsercizioContesto(), aNome, m_Modello) == TableReader::FOUND)
			return CString::Formatted(
				AfxLoadSourceString(_T("Un simbolo con questo nome e' gia' stato registrato come valore da %s. Per ")
									_T("modificarlo: nell'editor di una formula del modello %s, sceglierlo in ")
									_T("\"Simboli definiti\" e premere \"Proprieta' del simbolo\"."),
									szSource),
				anagrafica.GetRecord()->f_TipoSimbolo.Str().GetString(), m_Modello.GetString().GetString());
	}
	// An empty string means the name is accepted.
	return CString();
}

BOOL Kvz_CPropSimboloDoc::SalvaInTransazione(const std::function<BOOL(SqlSession*)>& scrivi, const char*)
{
	CPLVContext* pContext = GetContext();
	// Inside the form's confirmation the transaction is the run's; otherwise the save opens one.
	const bool bPropria = pContext && !pContext->IsInTransaction();
	// With no context, or when this call cannot start its own transaction, the user is told and
	// nothing is written.
	if (!pContext || (bPropria && !pContext->StartTransaction()))
	{
		AfxMessageBox(Kvz_TransazioneNonAperta(pContext));
		return FALSE;
	}
	BOOL bOk = FALSE;
	try
	{
		// The writer gets the updatable session; an SQL exception from it is shown and counts as a
		// failed write.
		bOk = scrivi(GetUpdatableSqlSession());
	}
	catch (const SqlException& e)
	{
		e.ShowError(_T(""));
		bOk = FALSE;
	}
	// Only a transaction this call opened is ended here; inside the run's transaction a FALSE goes
	// back to OnBatchExecute, which rolls back.
	if (bPropria)
	{
		// When Kvz_FermatoPrimaDelCommit returns true, a successful write is rolled back instead
		// of committed.
		if (bOk && Kvz_FermatoPrimaDelCommit())
			bOk = FALSE;
		if (bOk)
			bOk = pContext->Commit();
		else
			pContext->Rollback();
	}
	return bOk;
}

namespace {
// Whether the record of the year and code is there, read in the session's transaction.
template <class Record>
bool Esiste(SqlSession* pSession, CBaseDocument* pDoc, const DataInt& aEsercizio, DataStr Record::*pCodice,
			const DataStr& aCodice)
{
	// Selects only the year column, filtered on the year and code parameters; whether any row
	// comes back is the answer.
	Record rec;
	SqlTable t(&rec, pSession, pDoc);
	t.Open();
	t.Select(rec.f_Esercizio);
	t.AddParam("Anno", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("Codice", rec.*pCodice);
	t.AddFilterColumn(rec.*pCodice);
	t.SetParamValue("Anno", aEsercizio);
	t.SetParamValue("Codice", aCodice);
	t.Query();
	const bool bTrovato = !t.IsEOF();
	t.Close();
	return bTrovato;
}
}  // namespace

Kvz_CPropSimboloDoc::Proprietario Kvz_CPropSimboloDoc::LeggiProprietario(SqlSession* pSession, const DataInt& aEsercizio)
{
	// The model is first looked for among the reclassification headers, then as an
	// extra-accounting code header; the first match decides the owner's kind.
	if (Esiste(pSession, this, aEsercizio, &Kvz_TRiclassificazioneTesta::f_ModelloRiclassific, m_Modello))
		return Proprietario::Modello;
	if (Esiste(pSession, this, aEsercizio, &Kvz_TCodExtracontabiliTesta::f_CodExtracont, m_Modello))
		return Proprietario::Codice;
	return Proprietario::Nessuno;
}

void Kvz_CPropSimboloDoc::RicordaProprietario()
{
	try
	{
		// With no model there is no owner to watch, and a read error is treated as no owner, so
		// the save then skips the check.
		m_ProprietarioVisto =
			m_Modello.IsEmpty() ? Proprietario::Nessuno : LeggiProprietario(GetReadOnlySqlSession(), EsercizioContesto());
	}
	catch (const SqlException&)
	{
		m_ProprietarioVisto = Proprietario::Nessuno;
	}
}

BOOL Kvz_CPropSimboloDoc::ProprietarioPresente(SqlSession* pSession, const DataInt& aEsercizio)
{
	// A symbol may be defined before its model or code: only an owner seen on the form and gone
	// since (deleted by another user) refuses the save. The delete holds the owners' tables until
	// it ends: the owner is read here after it, or the delete comes after this save and finds
	// the symbol.
	if (m_ProprietarioVisto == Proprietario::Nessuno)
		return TRUE;
	// (The tables whose holds a model's delete and a code's delete take.)
	for (LPCTSTR szTabella : {Kvz_TRiclassificazioneTesta::GetStaticName(), Kvz_TCodExtracontabili::GetStaticName()})
		if (!Kvz_UnSalvataggioAllaVolta(GetContext(), szTabella))
		{
			// When the hold on either table is not obtained, the save is refused with the
			// busy-company warning.
			AfxMessageBox(Kvz_AziendaOccupata(), MB_OK | MB_ICONWARNING);
			return FALSE;
		}
	// Any owner present now lets the save go on, even one of the other kind than the one seen.
	if (LeggiProprietario(pSession, aEsercizio) != Proprietario::Nessuno)
		return TRUE;
	// The message names the model or the code by the kind seen at opening, together with the year.
	AfxMessageBox(CString::Formatted(
					  AfxLoadSourceString(m_ProprietarioVisto == Proprietario::Modello
											  ? _T("Il modello %s dell'esercizio %d e' stato cancellato da un altro "
												   "utente dopo l'apertura: simbolo non salvato.")
											  : _T("Il codice extracontabile %s dell'esercizio %d e' stato cancellato da "
												   "un altro utente dopo l'apertura: simbolo non salvato."),
										  "Kvz_CPropSimboloDoc"),
					  m_Modello.GetString().GetString(), static_cast<int>(aEsercizio.GetValue())),
				  MB_OK | MB_ICONWARNING);
	return FALSE;
}

BOOL Kvz_CPropSimboloDoc::ScriviAnagrafica(SqlSession* pSession, const DataStr& aNome, WORD nTipo)
{
	const DataInt esercizio = EsercizioContesto();
	// The owner is checked in the save's own session before the registry row is touched.
	if (!ProprietarioPresente(pSession, esercizio))
		return FALSE;
	const DataDate oggi = AfxGetApplicationDate();
	Kvz_TUAnagSimboli anagrafica(this);
	anagrafica.SetSqlSession(pSession);
	anagrafica.SetAutocommit(TRUE);
	// Looked up for update by year, name and model; any result other than found or not found ends
	// the save with FALSE.
	const TableReader::FindResult trovato = anagrafica.FindRecord(esercizio, aNome, m_Modello, FALSE);
	if (trovato != TableReader::FOUND && trovato != TableReader::NOT_FOUND)
		return FALSE;
	Kvz_TAnagSimboli& a = *anagrafica.GetRecord();
	// Only a new row gets its key, kind and creation date; an existing row keeps them, so its kind
	// is never changed here.
	if (trovato == TableReader::NOT_FOUND)
	{
		a.f_NomeSimbolo = aNome;
		a.f_ModelloRiclassific = m_Modello;
		a.f_Esercizio = esercizio;
		a.f_TipoSimbolo = DataEnum(E_KVZ_TIPOSIMBOLO, nTipo);
		a.f_DataCreazione = oggi;
	}
	a.f_DataUltModifica = oggi;
	// The company fields follow IsAziendaEsterna; with the current company an empty code is
	// stored.
	a.f_UsaAziendaEsterna = IsAziendaEsterna();
	a.f_Azienda = IsAziendaEsterna() ? m_Azienda : DataStr();
	if (!anagrafica.UpdateRecord())
		return FALSE;
	// A new model or code left unsaved takes it away again.
	if (trovato == TableReader::NOT_FOUND)
		Kvz_SegnaScrittoDallEditore(GetDocUtilizzo(), esercizio, m_Modello, aNome, false);
	return TRUE;
}

void Kvz_CPropSimboloDoc::RestituisciAlEditore(BOOL bSalvato, BOOL bNuovo, const DataStr& aNome)
{
	Kvz_CFormulaDoc* pEditore = m_pFormulaDoc;
	if (!pEditore)
		return;
	// Cleared first, so a second call finds no editor and returns at once.
	m_pFormulaDoc = nullptr;
	if (bSalvato)
	{
		pEditore->RiempiListBoxSimboli();
		// Only a new symbol is inserted into the editor's formula box.
		if (bNuovo)
			Kvz_CListBoxFormula::InsertSymbol(aNome.GetString(), _T("_"), pEditore->m_pBoxFormula,
											  &pEditore->m_Formula, 1);
	}
	// Undoes what PrendiContesto set: the editor no longer has an open symbol document, and its
	// frame is enabled again.
	pEditore->SetOpenSymbolDoc(nullptr);
	if (pEditore->GetMasterFrame())
		pEditore->GetMasterFrame()->EnableWindow(TRUE);
	pEditore->UpdateDataView();
	pEditore->Activate(nullptr, FALSE);
}

// ---- kind dialog -------------------------------------------------------------------------------

Kvz_SceltaTipoSimboloDlg::Kvz_SceltaTipoSimboloDlg(Kvz_CFormulaDoc* pFormulaDoc, DataEnum* pTipoSimbolo)
	: CParsedDialog(IDD_SCELTA_TIPO_SIMBOLO, nullptr,
					AfxLoadSourceString(_T("Scelta tipo simbolo da definire"), "Kvz_CPropSimboloDoc")),
	  m_pFormulaDoc(pFormulaDoc),
	  m_pTipoSimbolo(pTipoSimbolo)
{
}

void Kvz_SceltaTipoSimboloDlg::BuildDataControlLinks()
{
	// The three radios, all given the same last argument, form one group; KVZ_SIMBOLO_OUTRICLASS
	// has no radio.
	AddRadio(IDC_SCELTA_SIMB_PBASE, _T("Valore calcolato dal piano base"), &m_bPianoBase, 1);
	AddRadio(IDC_SCELTA_SIMB_EXTRACONT, _T("Formula da un codice extracontabile"), &m_bExtracont, 1);
	AddRadio(IDC_SCELTA_SIMB_RICLASS, _T("Formula da un codice riclassificato"), &m_bRiclassificato, 1);
}

BOOL Kvz_SceltaTipoSimboloDlg::OnInitDialog()
{
	if (!CParsedDialog::OnInitDialog())
		return FALSE;
	// All three are cleared first, then the editor's current kind ticks its radio; another tag or
	// kind leaves none ticked.
	m_bPianoBase = FALSE;
	m_bExtracont = FALSE;
	m_bRiclassificato = FALSE;
	if (m_pTipoSimbolo && m_pTipoSimbolo->GetTagValue() == E_KVZ_TIPOSIMBOLO)
	{
		switch (m_pTipoSimbolo->GetItemValue())
		{
		case KVZ_SIMBOLO_PBASE:
			m_bPianoBase = TRUE;
			break;
		case KVZ_SIMBOLO_EXTRACONT:
			m_bExtracont = TRUE;
			break;
		case KVZ_SIMBOLO_RICLASS:
			m_bRiclassificato = TRUE;
			break;
		default:
			break;
		}
	}
	CenterWindow();
	return TRUE;
}

void Kvz_SceltaTipoSimboloDlg::OnOK()
{
	if (m_pTipoSimbolo)
	{
		// With no radio ticked the editor's kind is left as it was, and the dialog still closes
		// with OK.
		if (m_bPianoBase == TRUE)
			*m_pTipoSimbolo = DataEnum(E_KVZ_TIPOSIMBOLO, KVZ_SIMBOLO_PBASE);
		else if (m_bExtracont == TRUE)
			*m_pTipoSimbolo = DataEnum(E_KVZ_TIPOSIMBOLO, KVZ_SIMBOLO_EXTRACONT);
		else if (m_bRiclassificato == TRUE)
			*m_pTipoSimbolo = DataEnum(E_KVZ_TIPOSIMBOLO, KVZ_SIMBOLO_RICLASS);
	}
	CParsedDialog::OnOK();
}

// ---- company tab -------------------------------------------------------------------------------

Kvz_CPropSimboloDoc* Kvz_CAziendeSimboloTabDlg::GetDoc() const
{
	// Null when the tab belongs to another kind of document; BuildDataControlLinks then links
	// nothing.
	return DynamicDownCast<Kvz_CPropSimboloDoc>(GetDocument());
}

void Kvz_CAziendeSimboloTabDlg::BuildDataControlLinks()
{
	Kvz_CPropSimboloDoc* pDoc = GetDoc();
	if (!pDoc)
		return;
	// Both radios use IDC_SEL_AZ_CORRENTE as their group, so choosing one clears the other, and
	// either change runs OnSceltaAziendaChanged.
	AddRadio(IDC_SEL_AZ_CORRENTE, _T("SEL_AZ_CORRENTE"), &pDoc->m_AziendaCorrente, IDC_SEL_AZ_CORRENTE);
	AddRadio(IDC_SEL_AZ_ESTERNA, _T("SEL_AZ_ESTERNA"), &pDoc->m_UsaAziendaEsterna, IDC_SEL_AZ_CORRENTE);
	AddLink(IDC_SEL_AZ_COD_AZIENDA, _T("SEL_AZ_COD_AZIENDA"), RUNTIME_CLASS(CStrEdit), &pDoc->m_Azienda,
			pDoc->m_pHKLAziende);
	// The statics show the data source and description of the lookup's record, which the search on
	// m_Azienda fills.
	Kvz_TAziende* pAzienda = pDoc->m_pHKLAziende->GetRecord();
	AddLink(IDC_SEL_AZ_DS_ODBC, _T("SEL_AZ_DS_ODBC"), RUNTIME_CLASS(CStrStatic), &pAzienda->f_DataSource);
	AddLink(IDC_SEL_AZ_DESCRIZIONE, _T("SEL_AZ_DESCRIZIONE"), RUNTIME_CLASS(CStrStatic), &pAzienda->f_Descrizione);
	SetLabels({{_T("SEL_AZ_CORRENTE"), _T("Azienda corrente")},
			   {_T("SEL_AZ_ESTERNA"), _T("Altra azienda")},
			   {_T("SEL_AZ_COD_AZIENDA"), _T("Codice azienda")},
			   {_T("SEL_AZ_DS_ODBC"), _T("Database dell'azienda")},
			   {_T("SEL_AZ_DESCRIZIONE"), _T("Descrizione azienda")}});
}

BOOL Kvz_CAziendeSimboloTabDlg::OnPrepareAuxData()
{
	Kvz_CPropSimboloDoc* pDoc = GetDoc();
	if (pDoc && pDoc->m_pHKLAziende)
		pDoc->m_pHKLAziende->FindRecord(&pDoc->m_Azienda);
	return TRUE;
}
