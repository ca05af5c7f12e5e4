/*
 * Enters one formula for every extra-accounting code of a year and month at once, then saves them
 * together. RiempiDBTExtracont fills the grid from the year's code headers, optionally within a
 * code range, with the stored month formula at the chosen position (main or numbered). Typing on a
 * row sets the formula context to that code and month and marks the code as changed. SalvaFormule
 * checks the syntax, writes in one transaction under the months' lock and recounts the changed
 * codes. Each change of year, month or selection first asks to save, and a refusal restores the
 * previous value.
 */
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CInsExtracontMensiliDoc.h"

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_SintassiFormula.h"
#include "kvznet/kvzmod/kvzdocuments/formule/FormulaCtrl.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeCodExtracontDoc.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_ViewContatoriDoc.h"
#include "kvznet/kvzmod/kvzdocuments/Kvz_Interruzione.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgenlib/CParsedCtrl.h"
#include "platform/plvgenlib/LibraryEntry.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
const char* const kSource = "Kvz_CInsExtracontMensiliDoc";

CString Testo(LPCTSTR sz)
{
	return AfxLoadSourceString(sz, kSource);
}
}  // namespace

// Used both to read the stored month's formula into the grid and to write the grid's formula back,
// so both go through one position mapping.
DataStr* Kvz_FormulaMese(Kvz_TCodExtracontabili& rec, int nPosiz)
{
	return rec.GetFormula(nPosiz);
}

// ---- buffer ------------------------------------------------------------------------------------

Kvz_DBTExtracontMensile::Kvz_DBTExtracontMensile(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TEnhCodExtracontabili::GetThisClass(), pDocument, _T("DBTExtracontMensile"), TRUE, FALSE)
{
}

// Null when no row is current; a row of another class fails the release assertion instead of being
// cast.
Kvz_TEnhCodExtracontabili* Kvz_DBTExtracontMensile::GetCurrentRecord() const
{
	ASSERT_RELEASE_TRACE(!GetCurrentRow() || GetCurrentRow()->IsKindOf((Kvz_TEnhCodExtracontabili::GetThisClass())),
						 "Kvz_DBTExtracontMensile::GetCurrentRecord", kSource);
	return static_cast<Kvz_TEnhCodExtracontabili*>(GetCurrentRow());
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_CInsExtracontMensiliDoc, Kvz_CUtilizzaFormuleDoc)
	ON_BN_CLICKED(IDC_INS_EXTRA_PREC, OnPrecedente)
	ON_BN_CLICKED(IDC_INS_EXTRA_SUCC, OnSuccessivo)
	ON_EN_VALUE_CHANGED(IDC_INS_EXTRA_ANNO, OnAnnoChanged)
	ON_EN_VALUE_CHANGED(IDC_INS_EXTRA_MESE, OnMeseChanged)
	ON_EN_VALUE_CHANGED(IDC_INS_EXTRA_CODICE_DA, OnCodiceDaChanged)
	ON_EN_VALUE_CHANGED(IDC_INS_EXTRA_USA_FORMULA_PRINC, OnFormulaPrincChanged)
	ON_EN_VALUE_CHANGED(IDC_INS_EXTRA_USA_FORMULA_COLONNA, OnFormulaPrincChanged)
	ON_BN_CLICKED(IDC_INS_EXTRA_VISUALIZZA, OnVisualizza)
	ON_BN_CLICKED(IDC_INS_EXTRA_SALVA, OnSalva)
	ON_BN_CLICKED(IDC_INS_EXTRA_CONTATORI, OnContatori)
	ON_BEN_ROW_CHANGED(IDC_INS_EXTRA_GRID, OnRigaChanged)
	ON_EN_VALUE_CHANGED(IDC_INS_EXTRA_COL_FORMULA, OnFormulaChanged)
END_MESSAGE_MAP()

Kvz_CInsExtracontMensiliDoc::Kvz_CInsExtracontMensiliDoc()
	: m_Anno(AfxGetApplicationDate().Year()),
	  m_Mese(AfxGetApplicationDate().Month()),
	  m_NrColonna(0),
	  m_bUsaFormulaPrinc(TRUE),
	  m_bUsaFormulaColonna(FALSE),
	  m_TRCodExtracontabili(this)
{
	m_CodiceDa.SetUpperCase();
	m_CodiceA.SetUpperCase();
	m_NrColonna.SetReadOnly(TRUE);
}

BOOL Kvz_CInsExtracontMensiliDoc::OnAttachData()
{
	Kvz_CUtilizzaFormuleDoc::OnAttachData();
	SetFormTitle(Testo(_T("Inserimento mensile formule codici extracontabili")));
	// One lookup per range bound: a bound need not be an existing code, no code can be added from
	// here, and the lookup lists the codes of m_Anno, which CambiaAnno and OnAnnoChanged keep in
	// step.
	for (KVZ_HKLCodiciExtracont** ppHKL : {&m_pHKLDa, &m_pHKLA})
	{
		*ppHKL = new KVZ_HKLCodiciExtracont;
		Attach(*ppHKL, CString());
		(*ppHKL)->MustExistData(FALSE);
		(*ppHKL)->EnableAddOnFly(FALSE);
		(*ppHKL)->SetSelEsercizio(m_Anno);
	}
	// The grid's buffer is held here, not attached to the document; SalvaFormule writes its rows.
	m_pDBT = std::make_unique<Kvz_DBTExtracontMensile>(this);
	m_TRCodExtracontabili.SetSqlSession(GetReadOnlySqlSession());
	return TRUE;
}

// Returns 0 for the main formula, the column number when it lies in 1 .. KVZ_NUM_POSIZ_FORMULA -
// 1, or -1 after warning and focusing the field.
int Kvz_CInsExtracontMensiliDoc::PosizioneScelta()
{
	if (m_bUsaFormulaPrinc)
		return 0;
	const int n = m_NrColonna;
	// Another number would read one formula and count under another.
	if (n < 1 || n >= KVZ_NUM_POSIZ_FORMULA)
	{
		AfxMessageBox(Testo(_T("Indicare il numero di colonna da utilizzare.")));
		SetCtrlFocus(m_NrColonna);
		return -1;
	}
	return n;
}

BOOL Kvz_CInsExtracontMensiliDoc::MeseValido(BOOL bAvvisa)
{
	const int n = m_Mese;
	if (n >= 1 && n <= 12)
		return TRUE;
	if (bAvvisa)
	{
		AfxMessageBox(Testo(_T("Il mese indicato non e' valido.")));
		SetCtrlFocus(m_Mese);
	}
	return FALSE;
}

// The counters' context: the row's year and code, symbol type KVZ_CONTATORE_EXTRACONT and the
// month as "mese%d", e.g. month 3 gives "mese3".
void Kvz_CInsExtracontMensiliDoc::ContestoRiga(const Kvz_TEnhCodExtracontabili& riga)
{
	SetContext(DataStr(Testo(_T("Codice extracontabile"))), riga.f_Esercizio, riga.f_CodExtracont,
			   DataEnum(E_KVZ_TIPOSIMBOLO, KVZ_CONTATORE_EXTRACONT),
			   DataStr(CString::Formatted("mese%d", static_cast<int>(riga.f_Mese))), DataStr(),
			   DataEnum(E_KVZ_TIPORIGA, 0));
}

void Kvz_CInsExtracontMensiliDoc::RiempiDBTExtracont()
{
	// Both checks come first, so an invalid choice warns and leaves the grid and its unsaved edits
	// as they were.
	if (!MeseValido(TRUE))
		return;
	const int nPosiz = PosizioneScelta();
	if (nPosiz < 0)
		return;
	// Past the checks any unsaved typing is dropped, so callers ask through ChiediSalvataggio
	// first.
	m_bContatoriModificati = FALSE;
	m_CodiciModificati.clear();
	BeginWaitCursor();
	m_pDBT->RemoveAll(TRUE);
	// The position the grid's formulas came from; SalvaFormule and OnFormulaChanged both do
	// nothing while it is negative.
	m_nPosizCaricata = nPosiz;
	Kvz_TCodExtracontabiliTesta aRec;
	SqlTable aTable(&aRec, GetReadOnlySqlSession(), this);
	try
	{
		aTable.Open(FALSE, FALSE, TRUE);
		aTable.SelectAll();
		aTable.AddParam(_T("p1"), aRec.f_Esercizio);
		aTable.AddFilterColumn(aRec.f_Esercizio);
		aTable.SetParamValue(_T("p1"), m_Anno);
		// With either bound filled both go to BETWEEN as they stand; with neither, every code of
		// the year is listed.
		if (!m_CodiceDa.IsEmpty() || !m_CodiceA.IsEmpty())
		{
			aTable.AddParam(_T("p2"), aRec.f_CodExtracont);
			aTable.AddParam(_T("p3"), aRec.f_CodExtracont);
			aTable.AddBetweenColumn(aRec.f_CodExtracont);
			aTable.SetParamValue(_T("p2"), m_CodiceDa);
			aTable.SetParamValue(_T("p3"), m_CodiceA);
		}
		aTable.AddSortColumn(aRec.f_CodExtracont);
		for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
		{
			auto* pRiga = static_cast<Kvz_TEnhCodExtracontabili*>(m_pDBT->AddRecord());
			pRiga->f_Esercizio = m_Anno;
			pRiga->f_CodExtracont = aRec.f_CodExtracont;
			pRiga->f_Mese = m_Mese;
			pRiga->l_Descrizione = aRec.f_Descrizione;
			// A code with no row for the month shows an empty formula; the month row is created
			// only if the save needs it.
			if (m_TRCodExtracontabili.FindRecord(m_Anno, aRec.f_CodExtracont, m_Mese) == TableReader::FOUND)
				pRiga->f_Formula = *Kvz_FormulaMese(*m_TRCodExtracontabili.GetRecord(), nPosiz);
		}
	}
	catch (const SqlException& e)
	{
		// A failed read is shown, and the rows read before it stay in the grid.
		e.ShowError();
	}
	if (aTable.IsOpen())
		aTable.Close();
	// The first row becomes current in the grid and the buffer, and the formula context follows
	// it.
	if (m_pDBT->GetSize() > 0)
	{
		if (m_pGrid)
			m_pGrid->SetCurrRecord(0);
		m_pDBT->SetCurrentRow(0);
		ContestoRiga(*m_pDBT->GetRiga(0));
	}
	EndWaitCursor();
	UpdateDataView();
}

BOOL Kvz_CInsExtracontMensiliDoc::RicontaCodice(const DataStr& aCodice)
{
	// The context's model is the code: its counters replace only its own previous ones.
	return RicontaCodiceExtracont(m_Anno, aCodice);
}

// Read on the updatable session so that, inside the save's transaction after the months' lock, a
// code deleted by another user is already missing.
std::set<CString> Kvz_CInsExtracontMensiliDoc::CodiciDellAnno(const DataInt& aAnno)
{
	std::set<CString> codici;
	Kvz_TCodExtracontabiliTesta aRec;
	SqlTable aTable(&aRec, GetUpdatableSqlSession(), this);
	aTable.Open(FALSE, FALSE, TRUE);
	aTable.Select(aRec.f_CodExtracont);
	aTable.AddParam(_T("p1"), aRec.f_Esercizio);
	aTable.AddFilterColumn(aRec.f_Esercizio);
	aTable.SetParamValue(_T("p1"), aAnno);
	for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
		codici.insert(aRec.f_CodExtracont.GetString());
	aTable.Close();
	return codici;
}

BOOL Kvz_CInsExtracontMensiliDoc::SalvaFormule()
{
	// Nothing typed since the last load or save: nothing to write, and success.
	if (!m_bContatoriModificati)
		return TRUE;
	// A negative position means the grid was never loaded.
	if (m_nPosizCaricata < 0 || !MeseValido(TRUE))
		return FALSE;
	// A formula that does not parse is never stored, nor are the others with it.
	for (int i = 0; i < m_pDBT->GetSize(); ++i)
	{
		const Kvz_TEnhCodExtracontabili* pRiga = m_pDBT->GetRiga(i);
		const CString strFormula = pRiga->f_Formula.GetString();
		const CString strMotivo = Kvz_ErroreDiSintassi(strFormula);
		if (strMotivo.IsEmpty())
			continue;
		// Example: code A1, month 3, position 2 names the column "Formula2"; the bad row becomes
		// current so it can be corrected.
		AfxMessageBox(CString::Formatted(Testo(_T("Formula non valida: codice %s, mese %d, %s \"%s\": %s.")),
										 pRiga->f_CodExtracont.GetString().GetString(), static_cast<int>(pRiga->f_Mese),
										 m_nPosizCaricata == 0 ? "Formula"
															   : CString::Formatted("Formula%d", m_nPosizCaricata).GetString(),
										 strFormula.GetString(), strMotivo.GetString()));
		if (m_pGrid)
			m_pGrid->SetCurrRecord(i);
		m_pDBT->SetCurrentRow(i);
		return FALSE;
	}
	CPLVContext* pContext = GetContext();
	// Without a context or a transaction nothing is written, and the message says why.
	if (!pContext || !pContext->StartTransaction())
	{
		AfxMessageBox(Kvz_TransazioneNonAperta(pContext));
		return FALSE;
	}
	BeginWaitCursor();
	Kvz_TEnhCodExtracontabili aRec;
	SqlTable aTable(&aRec, GetUpdatableSqlSession(), this);
	BOOL bOk = TRUE;
	std::set<CString> eliminati;
	try
	{
		// The lock is taken before the codes are read, so the list is the one the writes meet.
		Kvz_MesiExtracontUnoAllaVolta(pContext);
		// The grid holds the codes of one year.
		const std::set<CString> esistenti = CodiciDellAnno(m_pDBT->GetSize() > 0 ? m_pDBT->GetRiga(0)->f_Esercizio : m_Anno);
		aTable.Open(TRUE, FALSE, TRUE);
		aTable.SelectAll();
		aTable.AddParam(_T("p1"), aRec.f_Esercizio);
		aTable.AddFilterColumn(aRec.f_Esercizio);
		aTable.AddParam(_T("p2"), aRec.f_Mese);
		aTable.AddFilterColumn(aRec.f_Mese);
		aTable.AddParam(_T("p3"), aRec.f_CodExtracont);
		aTable.AddFilterColumn(aRec.f_CodExtracont);
		for (int i = 0; i < m_pDBT->GetSize(); ++i)
		{
			// The rows keep the year and month they were loaded for, whatever the fields say now.
			// A code deleted meanwhile gets no month back (what was typed on it is named below);
			// a row not typed on only fills a month still missing, and only when it showed none:
			// what another user saved or removed meanwhile stays so.
			const Kvz_TEnhCodExtracontabili* pRiga = m_pDBT->GetRiga(i);
			const CString codice = pRiga->f_CodExtracont.GetString();
			const bool bScritta = m_CodiciModificati.count(codice) > 0;
			if (!esistenti.count(codice))
			{
				if (bScritta)
					eliminati.insert(codice);
				continue;
			}
			aTable.SetParamValue(_T("p1"), pRiga->f_Esercizio);
			aTable.SetParamValue(_T("p2"), pRiga->f_Mese);
			aTable.SetParamValue(_T("p3"), pRiga->f_CodExtracont);
			aTable.Query();
			// Month missing and typed: inserted; missing, untyped and empty: inserted with an
			// empty formula; present and typed: edited; anything else is left alone.
			if (aTable.IsEmpty() && (bScritta || pRiga->f_Formula.IsEmpty()))
			{
				aTable.AddNew();
				aRec.f_Esercizio = pRiga->f_Esercizio;
				aRec.f_CodExtracont = pRiga->f_CodExtracont;
				aRec.f_Mese = pRiga->f_Mese;
			}
			else if (bScritta && !aTable.IsEmpty())
				aTable.Edit();
			else
				continue;
			// The position the grid was loaded from: the radio buttons may have moved since.
			*Kvz_FormulaMese(aRec, m_nPosizCaricata) = pRiga->f_Formula;
			// Only the loaded position is set; on an inserted row the other formulas keep the
			// record's initial values.
			aTable.Update();
		}
		aTable.Close();
		// Each typed code still present is recounted; a failed recount throws, so the whole save
		// is rolled back.
		for (const CString& codice : m_CodiciModificati)
			if (!eliminati.count(codice) && !RicontaCodice(DataStr(codice)))
				throw SqlException(Testo(_T("Contatori di utilizzo non salvati.")));
		// A Ctrl-C before the commit undoes the save whole; after it the save is kept.
		if (Kvz_FermatoPrimaDelCommit())
		{
			pContext->Rollback();
			EndWaitCursor();
			return FALSE;
		}
		if (!pContext->Commit())
			throw SqlException(Testo(_T("La transazione non è stata confermata.")));
	}
	catch (const SqlException& e)
	{
		// Any SqlException of the save lands here, including the months' lock held too long by
		// another user: table closed, transaction rolled back, nothing kept.
		if (aTable.IsOpen())
			aTable.Close();
		pContext->Rollback();
		e.ShowError();
		AfxMessageBox(Testo(_T("Formule non salvate: nessuna modifica registrata.")));
		bOk = FALSE;
	}
	EndWaitCursor();
	if (bOk)
	{
		// Only a committed save clears the typed state; after a failure the grid keeps its edits
		// for another try.
		m_bContatoriModificati = FALSE;
		m_CodiciModificati.clear();
		// Codes that vanished are named only after the commit, since their formulas were left out
		// of it.
		if (!eliminati.empty())
		{
			CString elenco;
			for (const CString& codice : eliminati)
				elenco += (elenco.IsEmpty() ? "" : ", ") + codice;
			AfxMessageBox(CString::Formatted(
				Testo(_T("Codici extracontabili eliminati da un altro utente, le loro formule non sono state salvate: %s.")),
				elenco.GetString()), MB_OK | MB_ICONWARNING);
		}
	}
	// The counters were rebuilt code by code: the grid's context is its current row's again.
	if (Kvz_TEnhCodExtracontabili* pRiga = m_pDBT->GetCurrentRecord())
		ContestoRiga(*pRiga);
	return bOk;
}

// TRUE lets the caller go on: nothing to save, saved, or the user chose No; FALSE on Cancel, on a
// closed box, or when the save fails.
BOOL Kvz_CInsExtracontMensiliDoc::ChiediSalvataggio()
{
	if (!m_bContatoriModificati)
		return TRUE;
	switch (AfxMessageBox(Testo(_T("Modifiche non ancora salvate. Le salvo?")), MB_YESNOCANCEL | MB_ICONQUESTION))
	{
	case IDYES:
		return SalvaFormule();
	case IDNO:
		return TRUE;
	default:
		return FALSE;
	}
}

void Kvz_CInsExtracontMensiliDoc::OnFormulaChanged()
{
	// Typing is ignored when no row is current or nothing was loaded; otherwise the base handler
	// gets the row's formula, its code-and-month context and the loaded position.
	Kvz_TEnhCodExtracontabili* pRiga = m_pDBT ? m_pDBT->GetCurrentRecord() : nullptr;
	if (!pRiga || m_nPosizCaricata < 0)
		return;
	ContestoRiga(*pRiga);
	SetPStrFormula(&pRiga->f_Formula);
	// Counted at the position the grid shows, which is where it will be saved.
	SetPosizFormula(m_nPosizCaricata);
	Kvz_CUtilizzaFormuleDoc::OnFormulaChanged();
	// What was typed is the row's until it is saved, or refused by the save when it does not
	// parse: never dropped without a word.
	m_CodiciModificati.insert(pRiga->f_CodExtracont.GetString());
	m_bContatoriModificati = TRUE;
}

BOOL Kvz_CInsExtracontMensiliDoc::SaveModified()
{
	if (!ChiediSalvataggio())
		return FALSE;
	return Kvz_CUtilizzaFormuleDoc::SaveModified();
}

void Kvz_CInsExtracontMensiliDoc::DisableControlsForBatch()
{
	m_NrColonna.SetReadOnly(m_bUsaFormulaPrinc);
}

void Kvz_CInsExtracontMensiliDoc::CambioRifiutato()
{
	// The save that failed has said why; a question nobody answered is said here.
	if (m_bContatoriModificati)
		GetMessages()->Add(Testo(_T("Modifiche non ancora salvate: la selezione resta quella mostrata.")));
	SetActionRefused();
}

// The year moves by nDelta only after the unsaved formulas are saved or dropped; the grid and both
// lookups then follow the new year.
void Kvz_CInsExtracontMensiliDoc::CambiaAnno(int nDelta)
{
	if (!ChiediSalvataggio())
	{
		CambioRifiutato();
		return;
	}
	m_Anno = static_cast<int>(m_Anno) + nDelta;
	RiempiDBTExtracont();
	m_pHKLDa->SetSelEsercizio(m_Anno);
	m_pHKLA->SetSelEsercizio(m_Anno);
	UpdateDataView();
}

void Kvz_CInsExtracontMensiliDoc::OnPrecedente()
{
	CambiaAnno(-1);
}

void Kvz_CInsExtracontMensiliDoc::OnSuccessivo()
{
	CambiaAnno(+1);
}

void Kvz_CInsExtracontMensiliDoc::OnAnnoChanged()
{
	if (ChiediSalvataggio())
	{
		RiempiDBTExtracont();
		m_pHKLDa->SetSelEsercizio(m_Anno);
		m_pHKLA->SetSelEsercizio(m_Anno);
	}
	else
	{
		// The field goes back to the year the grid still shows.
		if (const DataObj* pOld = AfxGetOldCtrlData())
			m_Anno.Assign(*pOld);
		CambioRifiutato();
	}
	UpdateDataView();
}

void Kvz_CInsExtracontMensiliDoc::OnMeseChanged()
{
	// An invalid month only warns; the grid stays on the month it was loaded for.
	if (!MeseValido(TRUE))
		return;
	if (ChiediSalvataggio())
		RiempiDBTExtracont();
	else
	{
		if (const DataObj* pOld = AfxGetOldCtrlData())
			m_Mese.Assign(*pOld);
		CambioRifiutato();
	}
	UpdateDataView();
}

void Kvz_CInsExtracontMensiliDoc::OnCodiceDaChanged()
{
	// Example: from AB the upper bound becomes ABZZZ, so the range covers the codes beginning with
	// AB whose remaining characters sort up to ZZZ.
	m_CodiceA = DataStr(m_CodiceDa.GetString() + Testo(_T("ZZZ")));
	UpdateDataView();
}

void Kvz_CInsExtracontMensiliDoc::OnFormulaPrincChanged()
{
	m_NrColonna.SetReadOnly(m_bUsaFormulaPrinc);
	// Back on the main formula the number resets to 0; choosing a numbered formula leaves it at 0
	// until one is typed, which PosizioneScelta refuses.
	if (m_bUsaFormulaPrinc)
		m_NrColonna = 0;
	UpdateDataView();
}

void Kvz_CInsExtracontMensiliDoc::OnVisualizza()
{
	// The checks come before the question, so an invalid choice neither saves nor reloads.
	if (!MeseValido(TRUE) || PosizioneScelta() < 0)
		return;
	if (ChiediSalvataggio())
	{
		RiempiDBTExtracont();
		UpdateDataView();
	}
	else
		CambioRifiutato();
}

void Kvz_CInsExtracontMensiliDoc::OnSalva()
{
	if (!SalvaFormule())
		SetActionRefused();
	UpdateDataView();
}

void Kvz_CInsExtracontMensiliDoc::OnContatori()
{
	// The counters open only after a save that succeeded or had nothing to write, so they include
	// what was typed.
	if (!SalvaFormule())
	{
		SetActionRefused();
		return;
	}
	Kvz_ApriContatori(this);
}

void Kvz_CInsExtracontMensiliDoc::OnRigaChanged()
{
	if (Kvz_TEnhCodExtracontabili* pRiga = m_pDBT->GetCurrentRecord())
	{
		ContestoRiga(*pRiga);
		UpdateDataView();
	}
}

// ---- form --------------------------------------------------------------------------------------

void Kvz_ExtracontMensileEdit::Customize()
{
	auto* pRec = static_cast<Kvz_TEnhCodExtracontabili*>(GetDBT()->GetRecord());
	AddColumn(IDC_INS_EXTRA_COL_CODICE, _T("CodiceExtracontabile"), Testo(_T("Codice extracontabile")),
			  RUNTIME_CLASS(CStrStatic), pRec->f_CodExtracont, 11);
	AddColumn(IDC_INS_EXTRA_COL_DESCRIZIONE, _T("Descrizione"), Testo(_T("Descrizione")), RUNTIME_CLASS(CStrStatic),
			  pRec->l_Descrizione, 30);
	// Always index 0: the row's Formula holds whichever formula of the month the grid shows.
	AddColumn(IDC_INS_EXTRA_COL_FORMULA, _T("Formula"), Testo(_T("Formula")), RUNTIME_CLASS(Kvz_CFormulaEdit),
			  pRec->f_Formula, 32, 2);
	// No rows can be added, inserted or deleted: the grid holds exactly the codes read from the
	// year's headers, and only the formula column is editable.
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
	SetMultipleLinesPerRow(TRUE);
}

void Kvz_CInsExtracontMensiliView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CInsExtracontMensiliDoc*>(GetDocument());
	AddLink(IDC_INS_EXTRA_MESE, _T("Mese"), RUNTIME_CLASS(CIntEdit), &pDoc->m_Mese);
	AddButton(IDC_INS_EXTRA_PREC, _T("<-"));
	AddLink(IDC_INS_EXTRA_ANNO, _T("Anno"), RUNTIME_CLASS(CIntEdit), &pDoc->m_Anno);
	pDoc->m_Anno.SetFieldRule(FieldRule::AnYear());
	AddButton(IDC_INS_EXTRA_SUCC, _T("->"));
	AddButton(IDC_INS_EXTRA_CONTATORI, _T("Contatori"));
	AddLink(IDC_INS_EXTRA_CODICE_DA, _T("Dal codice"), RUNTIME_CLASS(CStrEdit), &pDoc->m_CodiceDa, pDoc->GetHKLDa());
	AddLink(IDC_INS_EXTRA_CODICE_A, _T("Al codice"), RUNTIME_CLASS(CStrEdit), &pDoc->m_CodiceA, pDoc->GetHKLA());
	AddRadio(IDC_INS_EXTRA_USA_FORMULA_PRINC, _T("Formula principale"), &pDoc->m_bUsaFormulaPrinc, 1);
	AddRadio(IDC_INS_EXTRA_USA_FORMULA_COLONNA, _T("Formula numero:"), &pDoc->m_bUsaFormulaColonna, 1);
	AddLink(IDC_INS_EXTRA_NR_COLONNA, _T("Numero formula"), RUNTIME_CLASS(CIntEdit), &pDoc->m_NrColonna);
	AddButton(IDC_INS_EXTRA_VISUALIZZA, _T("Visualizza"));
	AddButton(IDC_INS_EXTRA_SALVA, _T("&Salva"));
	// The grid reaches the document before the first fill, which makes the grid's first row
	// current.
	pDoc->SetGrid(static_cast<Kvz_ExtracontMensileEdit*>(AddLink(IDC_INS_EXTRA_GRID, _T("Codici extracontabili"),
																	 RUNTIME_CLASS(Kvz_ExtracontMensileEdit),
																	 pDoc->GetDBT())));
	// The first fill runs once the links exist, for the month and year of the application date.
	pDoc->RiempiDBTExtracont();
}

