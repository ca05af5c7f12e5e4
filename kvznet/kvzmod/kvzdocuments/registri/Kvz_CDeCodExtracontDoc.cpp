/*
 * Edits an extracontable code of a year: a header record (year and code) with two buffered child
 * grids, one of month rows that each hold a set of formulas, and one of titles for the formula
 * columns. Opening in NEW or EDIT loads the counters of the codes the month formulas name and
 * makes sure every formula column has a description row. The save takes a one-at-a-time lock,
 * refuses an existing code, a bad month or a formula that does not parse, writes any copied
 * symbols and then saves the counters. The copy button fills both grids from another code and year
 * and test-writes that code's symbols inside a transaction that is rolled back, so the save writes
 * them again. Deletion clears the counters and removes the symbol tables' rows kept under the code
 * unless a reclassification model of the year has the same code.
 */
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeCodExtracontDoc.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_DBTCodeList.h"

#include <set>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_SintassiFormula.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagMacro.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciExtracont.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CopiaSimboli.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_SimboliSenzaProprietario.h"
#include "kvznet/kvzmod/kvzdocuments/formule/FormulaCtrl.h"
#include "kvznet/kvzmod/kvzdocuments/Kvz_Interruzione.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/LibraryEntry.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
// Source name for every localized string loaded through Testo and for the release asserts' traces.
const char* const kSource = "DeCodExtracont";
// Namespace of the counters document that OnVisualizzaContatori runs.
const char* const kNsContatori = "KvzNet.KvzMod.KvzDocuments.BDViewContatori";

// Kind of code written as TipoCodice in description rows and as the type of the formula context,
// so description rows of other kinds of code are never loaded or written here.
const DataEnum kTipoExtracont(E_KVZ_TIPOSIMBOLO, KVZ_CONTATORE_EXTRACONT);
// Budget type of the description rows this document creates and reads for column titles; loaded
// rows of any other budget type stay in the grid but never give a title.
const DataEnum kTipoBudgetDescrizioni(E_KVZ_TIPOBUDGET, 3);
// Row type handed to SetContext by SetContestoRiga for every month row.
const DataEnum kTipoRigaMese(E_KVZ_TIPORIGA, 0);

CString Testo(LPCTSTR sz)
{
	// Looks the string up under kSource, so it can be localized per source.
	return AfxLoadSourceString(sz, kSource);
}

// The eleven formulas of a month row, by formula index.
DataStr* Formula(Kvz_TCodExtracontabili& r, int nIndice)
{
	// The array is rebuilt on every call and points into r; nIndice is not checked, so callers
	// keep it in 0..KVZ_NUM_POSIZ_FORMULA-1.
	DataStr* formule[KVZ_NUM_POSIZ_FORMULA] = {&r.f_Formula,  &r.f_Formula1, &r.f_Formula2, &r.f_Formula3,
											   &r.f_Formula4, &r.f_Formula5, &r.f_Formula6, &r.f_Formula7,
											   &r.f_Formula8, &r.f_Formula9, &r.f_Formula10};
	return formule[nIndice];
}

CString NomeColonna(int nIndice)
{
	// Example: 0 gives "Formula", 3 gives "Formula3"; the same name is the grid column name and
	// the key of its default localized title.
	return nIndice == 0 ? CString("Formula") : CString::Formatted("Formula%d", nIndice);
}

using kvz_copia::CopiaSimboli;
using kvz_copia::LeggiSimboli;
using kvz_copia::RiportaValori;
}  // namespace

// ---- header ------------------------------------------------------------------------------------

Kvz_DBTContiKvzTesta::Kvz_DBTContiKvzTesta(CAbstractFormDoc* pDocument)
	: DBTMaster(Kvz_TCodExtracontabiliTesta::GetThisClass(), pDocument, _T("DBTContiKvzTesta"))
{
}

Kvz_TCodExtracontabiliTesta* Kvz_DBTContiKvzTesta::GetTesta() const
{
	// Unchecked cast: the master is built on Kvz_TCodExtracontabiliTesta in the constructor above.
	return static_cast<Kvz_TCodExtracontabiliTesta*>(GetRecord());
}

void Kvz_DBTContiKvzTesta::OnEnableControlsForFind()
{
	// In find mode only the two key fields can be searched on.
	GetTesta()->f_Esercizio.SetFindable(TRUE);
	GetTesta()->f_CodExtracont.SetFindable(TRUE);
}

void Kvz_DBTContiKvzTesta::OnDisableControlsForEdit()
{
	// Once a record is being edited its key can no longer be changed, since the month and
	// description rows are keyed by it.
	GetTesta()->f_Esercizio.SetReadOnly(TRUE);
	GetTesta()->f_CodExtracont.SetReadOnly(TRUE);
}

void Kvz_DBTContiKvzTesta::OnDefineQuery()
{
	Kvz_TCodExtracontabiliTesta* pRec = GetTesta();
	// Parameters are only declared here; OnPrepareQuery fills them before each query.
	m_pTable->SelectAll();
	m_pTable->AddParam(_T("p2"), pRec->f_Esercizio);
	m_pTable->AddFilterColumn(pRec->f_Esercizio);
	m_pTable->AddParam(_T("p1"), pRec->f_CodExtracont);
	m_pTable->AddFilterColumn(pRec->f_CodExtracont);
}

void Kvz_DBTContiKvzTesta::OnPrepareQuery()
{
	// Values are read from the header record each time, so the query follows whatever year and
	// code were typed or found.
	m_pTable->SetParamValue(_T("p2"), GetTesta()->f_Esercizio);
	m_pTable->SetParamValue(_T("p1"), GetTesta()->f_CodExtracont);
}

BOOL Kvz_DBTContiKvzTesta::OnCheckPrimaryKey()
{
	// The short-circuit && makes SetError run only when the year or the code is empty; with both
	// present the check passes without touching SetError.
	return !((GetTesta()->f_Esercizio.IsEmpty() || GetTesta()->f_CodExtracont.IsEmpty()) &&
			 SetError(Testo(_T("Indicare sia l'esercizio che il codice extracontabile."))));
}

void Kvz_DBTContiKvzTesta::OnPrepareBrowser(SqlTable* pTable)
{
	// The browser lists all codes, by year and then code.
	pTable->SelectAll();
	pTable->AddSortColumn(GetTesta()->f_Esercizio);
	pTable->AddSortColumn(GetTesta()->f_CodExtracont);
}

// ---- month rows --------------------------------------------------------------------------------

Kvz_DBTCodExtracont::Kvz_DBTCodExtracont(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TCodExtracontabili::GetThisClass(), pDocument, _T("DBTCodExtracont"), TRUE, TRUE)
{
}

Kvz_TCodExtracontabili* Kvz_DBTCodExtracont::GetRiga(int nRow) const
{
	// Unchecked cast; the grid's rows are built on Kvz_TCodExtracontabili in the constructor
	// above.
	return static_cast<Kvz_TCodExtracontabili*>(GetRow(nRow));
}

Kvz_TCodExtracontabili* Kvz_DBTCodExtracont::GetCurrentRecord() const
{
	SqlRecord* pRow = GetCurrentRow();
	// Null when no row is current; a row of any other class is reported by the release trace
	// before the down-cast.
	ASSERT_RELEASE_TRACE(!pRow || pRow->IsKindOf((Kvz_TCodExtracontabili::GetThisClass())),
						 "Kvz_DBTCodExtracont::GetCurrentRecord", kSource);
	return DynamicDownCast<Kvz_TCodExtracontabili>(pRow);
}

void Kvz_DBTCodExtracont::OnDefineQuery()
{
	// Month rows are filtered by year and code and come back sorted by month.
	auto* pRec = static_cast<Kvz_TCodExtracontabili*>(GetRecord());
	m_pTable->SelectAll();
	m_pTable->AddParam(_T("p2"), pRec->f_Esercizio);
	m_pTable->AddFilterColumn(pRec->f_Esercizio);
	m_pTable->AddParam(_T("p1"), pRec->f_CodExtracont);
	m_pTable->AddFilterColumn(pRec->f_CodExtracont);
	m_pTable->AddSortColumn(pRec->f_Mese);
}

void Kvz_DBTCodExtracont::OnPrepareQuery()
{
	// Key values come from the document's header, not from the slave's own record, which holds no
	// key until rows are prepared.
	auto* pTesta = static_cast<Kvz_CDeCodExtracontDoc*>(GetDocument())->GetTesta();
	m_pTable->SetParamValue(_T("p2"), pTesta->f_Esercizio);
	m_pTable->SetParamValue(_T("p1"), pTesta->f_CodExtracont);
}

void Kvz_DBTCodExtracont::OnPreparePrimaryKey(int, SqlRecord* pRec)
{
	auto* pTesta = static_cast<Kvz_CDeCodExtracontDoc*>(GetDocument())->GetTesta();
	auto* pRiga = static_cast<Kvz_TCodExtracontabili*>(pRec);
	// Every row gets the header's key, so a row always belongs to the code being saved whatever it
	// held before.
	pRiga->f_Esercizio = pTesta->f_Esercizio;
	pRiga->f_CodExtracont = pTesta->f_CodExtracont;
}

// A new row takes the month after the row above it; past December it has none, and the save
// says so.
void Kvz_DBTCodExtracont::OnPrepareRow(int nRow, SqlRecord* pRec)
{
	auto* pRiga = static_cast<Kvz_TCodExtracontabili*>(pRec);
	// Example: the first row gets month 1; below a row of month 5 the new row gets 6, below month
	// 12 the value would be 13, so the month is cleared and the save rejects that row.
	if (nRow <= 0)
		pRiga->f_Mese = 1;
	else if (Kvz_TCodExtracontabili* pPrec = GetRiga(nRow - 1))
	{
		const int nMese = pPrec->f_Mese.GetValue() + 1;
		if (nMese > 12)
			pRiga->f_Mese.Clear(TRUE);
		else
			pRiga->f_Mese = nMese;
	}
	// Marks the new row to be written at save.
	pRec->SetStorable();
}

DataObj* Kvz_DBTCodExtracont::GetDuplicateKeyPos(SqlRecord* pRec)
{
	ASSERT_RELEASE_TRACE(pRec && pRec->IsKindOf((Kvz_TCodExtracontabili::GetThisClass())),
						 "Kvz_DBTCodExtracont::GetDuplicateKeyPos", kSource);
	// The month is the duplicate key: two rows with the same month are refused at save, with
	// GetDuplicateKeyMsg as the text.
	return pRec ? &static_cast<Kvz_TCodExtracontabili*>(pRec)->f_Mese : nullptr;
}

CString Kvz_DBTCodExtracont::GetDuplicateKeyMsg(SqlRecord* pRec)
{
	// The row number is shown 1-based: an error on row index 0 reads "riga 1".
	return CString::Formatted(Testo(_T("Mesi, riga %d: il mese %d esiste gia'.")), GetErrorRow() + 1,
							  static_cast<Kvz_TCodExtracontabili*>(pRec)->f_Mese.GetValue());
}

// ---- descriptions ------------------------------------------------------------------------------

Kvz_DBTDescrizioniExtrac::Kvz_DBTDescrizioniExtrac(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TDescrFormula::GetThisClass(), pDocument, _T("DBTDescrizioniExtrac"), TRUE, TRUE)
{
}

Kvz_TDescrFormula* Kvz_DBTDescrizioniExtrac::GetRiga(int nRow) const
{
	return static_cast<Kvz_TDescrFormula*>(GetRow(nRow));
}

void Kvz_DBTDescrizioniExtrac::OnDefineQuery()
{
	// Descriptions are filtered by year, kind of code and code, sorted by formula index and then
	// budget type.
	auto* pRec = static_cast<Kvz_TDescrFormula*>(GetRecord());
	m_pTable->SelectAll();
	m_pTable->AddParam(_T("p2"), pRec->f_Esercizio);
	m_pTable->AddFilterColumn(pRec->f_Esercizio);
	m_pTable->AddParam(_T("p3"), pRec->f_TipoCodice);
	m_pTable->AddFilterColumn(pRec->f_TipoCodice);
	m_pTable->AddParam(_T("p1"), pRec->f_Codice);
	m_pTable->AddFilterColumn(pRec->f_Codice);
	m_pTable->AddSortColumn(pRec->f_IndiceFormula);
	m_pTable->AddSortColumn(pRec->f_TipoBudget);
}

void Kvz_DBTDescrizioniExtrac::OnPrepareQuery()
{
	auto* pTesta = static_cast<Kvz_CDeCodExtracontDoc*>(GetDocument())->GetTesta();
	m_pTable->SetParamValue(_T("p2"), pTesta->f_Esercizio);
	// The kind is fixed, so only extracontable descriptions of this code are read.
	m_pTable->SetParamValue(_T("p3"), kTipoExtracont);
	m_pTable->SetParamValue(_T("p1"), pTesta->f_CodExtracont);
}

void Kvz_DBTDescrizioniExtrac::OnPreparePrimaryKey(int, SqlRecord* pRec)
{
	auto* pTesta = static_cast<Kvz_CDeCodExtracontDoc*>(GetDocument())->GetTesta();
	auto* pRiga = static_cast<Kvz_TDescrFormula*>(pRec);
	pRiga->f_Esercizio = pTesta->f_Esercizio;
	// Besides year and code the key carries the fixed kind, matching the filter in OnPrepareQuery.
	pRiga->f_TipoCodice = kTipoExtracont;
	pRiga->f_Codice = pTesta->f_CodExtracont;
}

DataObj* Kvz_DBTDescrizioniExtrac::GetDuplicateKeyPos(SqlRecord* pRec)
{
	// Duplicates are judged by formula index alone.
	return pRec ? &static_cast<Kvz_TDescrFormula*>(pRec)->f_IndiceFormula : nullptr;
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_CDeCodExtracontDoc, Kvz_CUtilizzaFormuleDoc)
	ON_EN_VALUE_CHANGED(IDC_EXTRA_COPIA_ESERCIZIO, OnEsercizioCopiaChanged)
	ON_EN_VALUE_CHANGED(IDC_EXTRA_R_FORMULA, OnFormulaChanged)
	ON_EN_VALUE_CHANGED(IDC_EXTRA_R_FORMULA + 1, OnFormula1Changed)
	ON_EN_VALUE_CHANGED(IDC_EXTRA_R_FORMULA + 2, OnFormula2Changed)
	ON_EN_VALUE_CHANGED(IDC_EXTRA_R_FORMULA + 3, OnFormula3Changed)
	ON_EN_VALUE_CHANGED(IDC_EXTRA_R_FORMULA + 4, OnFormula4Changed)
	ON_EN_VALUE_CHANGED(IDC_EXTRA_R_FORMULA + 5, OnFormula5Changed)
	ON_EN_VALUE_CHANGED(IDC_EXTRA_R_FORMULA + 6, OnFormula6Changed)
	ON_EN_VALUE_CHANGED(IDC_EXTRA_R_FORMULA + 7, OnFormula7Changed)
	ON_EN_VALUE_CHANGED(IDC_EXTRA_R_FORMULA + 8, OnFormula8Changed)
	ON_EN_VALUE_CHANGED(IDC_EXTRA_R_FORMULA + 9, OnFormula9Changed)
	ON_EN_VALUE_CHANGED(IDC_EXTRA_R_FORMULA + 10, OnFormula10Changed)
	ON_BEN_ROW_CHANGED(IDC_EXTRA_RIGHE, OnRigaCorrenteChanged)
	ON_COMMAND(ID_EXTRA_CONTATORI, OnVisualizzaContatori)
	ON_BN_CLICKED(IDC_EXTRA_EFFETTUA_COPIA, OnCopiaCodExtrac)
END_MESSAGE_MAP()

Kvz_TCodExtracontabiliTesta* Kvz_CDeCodExtracontDoc::GetTesta() const
{
	// Unchecked cast: OnAttachData makes a Kvz_DBTContiKvzTesta the master.
	return static_cast<Kvz_DBTContiKvzTesta*>(GetMaster())->GetTesta();
}

BOOL Kvz_CDeCodExtracontDoc::OnAttachData()
{
	// Sets the title, adds the frame's counters command, then builds the header with its two child
	// grids and the lookup of the code to copy from.
	SetFormTitle(Testo(_T("Codici extracontabili")));
	// The counters are a command of the frame, not a control of the form.
	if (CBaseFrame* pFrame = GetMasterFrame())
		pFrame->AddToolbarCommand(ID_EXTRA_CONTATORI, Testo(_T("&Contatori")));
	auto* pTesta = new Kvz_DBTContiKvzTesta(this);
	m_pDBTMesi = new Kvz_DBTCodExtracont(this);
	m_pDBTDescrizioni = new Kvz_DBTDescrizioniExtrac(this);
	m_pDBTMesi->SetPreloadStep(-1);
	m_pDBTDescrizioni->SetPreloadStep(-1);
	pTesta->Attach(m_pDBTMesi);
	pTesta->Attach(m_pDBTDescrizioni);
	// Lookup behind the copy-from code field (linked in the view); its year starts as the
	// application date's year until OnPrepareAuxData or OnEsercizioCopiaChanged sets it.
	m_pHKLCopia = new KVZ_HKLCodiciExtracont;
	Attach(m_pHKLCopia);
	m_pHKLCopia->SetSelEsercizio(DataInt(AfxGetApplicationDate().Year()));
	// The master is attached last and its result is what the attach step returns.
	return Attach(pTesta);
}

BOOL Kvz_CDeCodExtracontDoc::OnPrepareAuxData()
{
	// The copy fields are reset on every preparation, so a copy choice never survives a change of
	// record or mode.
	Kvz_CUtilizzaFormuleDoc::OnPrepareAuxData();
	m_CopiaCodice.Clear(TRUE);
	m_CopiaFormule = FALSE;
	// The copy button's data is TRUE only for a new code; OnGoInBrowseMode sets it back to FALSE.
	m_CopiaAbilitata = GetFormMode() == NEW;
	if (GetFormMode() == NEW)
	{
		Kvz_TCodExtracontabiliTesta* pTesta = GetTesta();
		pTesta->f_Esercizio = AfxGetApplicationDate().Year();
		m_CopiaEsercizio = pTesta->f_Esercizio;
		m_pHKLCopia->SetSelEsercizio(pTesta->f_Esercizio);
		// A new code starts from a clean grid of the twelve months 1..12, whatever rows were
		// there.
		m_pDBTMesi->RemoveAll();
		for (int nMese = 1; nMese <= 12; ++nMese)
		{
			auto* pRiga = static_cast<Kvz_TCodExtracontabili*>(m_pDBTMesi->AddRecord());
			pRiga->f_Mese = nMese;
			pRiga->SetStorable();
		}
		// The prefilled months count as a change of the new document.
		SetModifiedFlag();
	}
	if (m_pDBTMesi->GetSize() > 0)
		SetContestoRiga(*m_pDBTMesi->GetRiga(0));
	if (GetFormMode() == NEW || GetFormMode() == EDIT)
	{
		// Counters are loaded only when the months can be edited, as only then can they change and
		// be saved.
		CaricaContatoriRighe();
		SvuotaContatoriGenerali();
		PreparaDescrizioniFormule();
	}
	return TRUE;
}

BOOL Kvz_CDeCodExtracontDoc::OnOkTransaction()
{
	// A new code its year already has: refused with the reason, not by the database's key. On a
	// server one save of the codes at a time, first: two users creating one code would both find
	// it free.
	try
	{
		// The lock comes before the existence check so that a second user's check runs after the
		// first save ends; both it and EsisteCodice report failures as SqlException, caught below.
		Kvz_MesiExtracontUnoAllaVolta(GetContext());
		if (GetFormMode() == NEW && EsisteCodice())
		{
			SegnalaCodiceEsistente();
			return FALSE;
		}
	}
	catch (const SqlException& e)
	{
		e.ShowError();
		return FALSE;
	}
	// Rows left empty by OnPrepareRow past December, or typed as 0 or 13, stop here: an empty
	// month on the third row gives "riga 3".
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
	{
		const DataInt& aMese = m_pDBTMesi->GetRiga(i)->f_Mese;
		if (aMese.IsEmpty() || aMese.GetValue() < 1 || aMese.GetValue() > 12)
		{
			AfxMessageBox(CString::Formatted(Testo(_T("Il mese alla riga %d non e' valido.")), i + 1));
			return FALSE;
		}
	}
	// A formula that does not parse is never stored: a run would fail on whatever row uses the
	// code. A name still unknown is only warned of, as the symbol may come later.
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
	{
		// Every formula of every month is parsed; the first one with a reason from
		// Kvz_ErroreDiSintassi stops the save, naming code, month, column title, text and reason.
		Kvz_TCodExtracontabili* pRiga = m_pDBTMesi->GetRiga(i);
		for (int nIndice = 0; nIndice < KVZ_NUM_POSIZ_FORMULA; ++nIndice)
		{
			const CString strFormula = Formula(*pRiga, nIndice)->GetString();
			const CString strMotivo = Kvz_ErroreDiSintassi(strFormula);
			if (strMotivo.IsEmpty())
				continue;
			AfxMessageBox(CString::Formatted(Testo(_T("Formula non valida: codice %s, mese %d, %s \"%s\": %s.")),
											 GetTesta()->f_CodExtracont.GetString().GetString(),
											 pRiga->f_Mese.GetValue(), Testo(NomeColonna(nIndice)).GetString(),
											 strFormula.GetString(), strMotivo.GetString()));
			return FALSE;
		}
	}
	// A copy's symbols come with the code they were copied for, or not at all.
	if (GetFormMode() == NEW && m_bSimboliDaCopiare)
		try
		{
			// Writes with the save's updatable session, from the source kept by
			// CopiaTuttiISimboli; any SQL error refuses the save.
			ScriviSimboliCopia(GetUpdatableSqlSession());
		}
		catch (const SqlException& e)
		{
			Message(CString::Formatted(Testo(_T("Simboli non copiati: %s")), e.what()));
			return FALSE;
		}
	// The uses of the codes the months name go with the months, or the counters would show a
	// code used by a saved formula as unused.
	CaricaContatoriRighe();
	// The save's result is the counters' save.
	return SalvaContatori();
}

CString Kvz_CDeCodExtracontDoc::ChangedSinceOpening(const CString& strWhat, BOOL bGone) const
{
	const Kvz_TCodExtracontabiliTesta* pTesta = GetTesta();
	// A record deleted by another user after opening gets its own message, naming code and year.
	if (bGone)
		return CString::Formatted(Testo(_T("Il codice extracontabile %s dell'esercizio %d e' stato cancellato da un "
										   "altro utente dopo l'apertura: non e' salvato.")),
								  pTesta->f_CodExtracont.GetString().GetString(), pTesta->f_Esercizio.GetValue());
	// The months are named by their number.
	CString what = strWhat;
	// Every occurrence of "righe" in the platform's description is changed to "mesi".
	what.Replace("righe", "mesi");
	return CString::Formatted(Testo(_T("Il codice extracontabile %s dell'esercizio %d e' stato modificato da un altro "
									   "utente dopo l'apertura (%s): riaprire il codice.")),
							  pTesta->f_CodExtracont.GetString().GetString(), pTesta->f_Esercizio.GetValue(),
							  what.GetString());
}

CString Kvz_CDeCodExtracontDoc::CreatedByAnotherUser() const
{
	const Kvz_TCodExtracontabiliTesta* pTesta = GetTesta();
	// Text shown when a code of the same year and name was created by another user after this one
	// was started.
	return CString::Formatted(Testo(_T("Il codice extracontabile %s dell'esercizio %d esiste già, creato da un altro "
									   "utente.")),
							  pTesta->f_CodExtracont.GetString().GetString(), pTesta->f_Esercizio.GetValue());
}

void Kvz_MesiExtracontUnoAllaVolta(CPLVContext* pContext)
{
	// The lock is keyed by the month table's name, so the save and the delete of every code share
	// one lock; failure is thrown as an SqlException so callers treat it like a database error.
	if (!Kvz_UnSalvataggioAllaVolta(pContext, Kvz_TCodExtracontabili::GetStaticName()))
		throw SqlException(Testo(_T("Un altro utente sta salvando dei codici extracontabili: riprovare al termine.")));
}

BOOL Kvz_CDeCodExtracontDoc::OnDeleteTransaction()
{
	// Not caught here: a held lock ends the delete with the exception.
	Kvz_MesiExtracontUnoAllaVolta(GetContext());
	// A code that goes takes its uses with it: no month is left to name them.
	SvuotaMapContatori();
	SvuotaContatoriGenerali();
	// The counters are emptied under the code's own context, with no month, so SalvaContatori
	// replaces them with nothing.
	SetContestoRiga(Kvz_TCodExtracontabili());
	if (!SalvaContatori())
		return FALSE;
	// And the symbols and macros its formulas defined, kept under its code as a model's are under
	// the model's: unless a model of the year has that code, whose they are too.
	const Kvz_TCodExtracontabiliTesta* pTesta = GetTesta();
	// A model with the same year and code shares these symbol rows, so finding one keeps them all.
	Kvz_TRRiclassificazioneTesta modello(this);
	modello.SetSqlSession(GetUpdatableSqlSession());
	if (modello.FindRecord(pTesta->f_Esercizio, pTesta->f_CodExtracont) == TableReader::FOUND)
		return TRUE;
	// Every symbol table loses the rows kept under this year and code, the key column being
	// ModelloRiclassific in each.
	for (LPCTSTR szTabella :
		 {Kvz_TAnagSimboli::GetStaticName(), Kvz_TSimboliPianoBase::GetStaticName(),
		  Kvz_TElencoContiSimboloPBase::GetStaticName(), Kvz_TSimboliCodiciExtracont::GetStaticName(),
		  Kvz_TSimboliCodiciRiclass::GetStaticName(), Kvz_TSimboliOutputRiclass::GetStaticName(),
		  Kvz_TAnagMacro::GetStaticName()})
		GetUpdatableSqlSession()->ExecuteSQL(
			CString::Formatted("DELETE FROM %s WHERE Esercizio = ? AND ModelloRiclassific = ?", szTabella),
			{&pTesta->f_Esercizio, &pTesta->f_CodExtracont});
	return TRUE;
}

BOOL Kvz_CDeCodExtracontDoc::CanDoDeleteRecord()
{
	const Kvz_TCodExtracontabiliTesta* pTesta = GetTesta();
	// Copies of the key, as they are used in the message after the query.
	const DataStr codice = pTesta->f_CodExtracont;
	const DataInt esercizio = pTesta->f_Esercizio;
	CString u = codice.GetString();
	// The code and both bounds are upper-cased, so the range test ignores case.
	u.MakeUpper();
	// The symbols of the year whose range of codes takes this one, "name (model)".
	std::set<CString> lettori;
	try
	{
		Kvz_TSimboliCodiciExtracont rec;
		SqlTable t(&rec, GetReadOnlySqlSession(), this);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		t.AddParam(_T("p1"), rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.SetParamValue(_T("p1"), esercizio);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			CString da = rec.f_ValoreCodice.GetString(), a = rec.f_ValoreCodiceA.GetString();
			da.MakeUpper();
			a.MakeUpper();
			// An empty upper bound means a single code: the range is just its lower value.
			if (a.IsEmpty())
				a = da;
			// Comparison is character by character: "A2" falls between "A10" and "A20" because '2'
			// follows '1' and "A2" is a prefix of "A20".
			if (u.str() >= da.str() && u.str() <= a.str())
				lettori.insert(CString::Formatted("%s (%s)", rec.f_NomeSimbolo.GetString().GetString(),
												  rec.f_ModelloRiclassific.GetString().GetString()));
		}
		t.Close();
	}
	catch (const SqlException& e)
	{
		// A failed read refuses the delete rather than letting it go on unchecked.
		e.ShowError();
		return FALSE;
	}
	// With no readers the delete goes on without asking; otherwise the user's answer decides.
	return lettori.empty() ||
		   Kvz_ConfermaCancellazioneInUso(CString::Formatted(
			   Testo(_T("Cancellare il codice extracontabile %s dell'esercizio %d? Lo leggono i simboli %s: daranno ")
					 _T("errore a ogni riclassificazione.")),
			   codice.GetString().GetString(), esercizio.GetValue(), Kvz_ElencoUtilizzatori(lettori).GetString()));
}

void Kvz_CDeCodExtracontDoc::OnGoInBrowseMode()
{
	// Leaving edit disables copying and drops any pending copy before cleaning up symbols.
	m_CopiaAbilitata = FALSE;
	LasciaCopia();
	TogliSimboliSenzaCodice();
}

void Kvz_CDeCodExtracontDoc::OnCloseDocument()
{
	// Same clean-up as returning to browse, before the base class closes the document.
	LasciaCopia();
	TogliSimboliSenzaCodice();
	Kvz_CUtilizzaFormuleDoc::OnCloseDocument();
}

void Kvz_CDeCodExtracontDoc::TogliSimboliSenzaCodice()
{
	// A new code left unsaved takes away the symbols its formula editor wrote.
	if (GetFormMode() != NEW)
	{
		// Outside NEW only the editor's record of what it wrote is forgotten; the symbols stay,
		// since they belong to a saved code.
		Kvz_DimenticaScrittiDallEditore(static_cast<Kvz_CUtilizzaFormuleDoc*>(this));
		return;
	}
	try
	{
		Kvz_TogliSimboliSenzaProprietario(GetUpdatableSqlSession(), static_cast<Kvz_CUtilizzaFormuleDoc*>(this));
	}
	catch (const SqlException& e)
	{
		// Errors are shown, not thrown, as callers are leaving the form.
		e.ShowError();
	}
}

void Kvz_CDeCodExtracontDoc::LasciaCopia()
{
	// Clears the pending copy and registers an empty set of pending names with no year or code.
	m_bSimboliDaCopiare = FALSE;
	m_SimboliCopia.clear();
	Kvz_New_MngFormula::SetNomiInSospeso(this, DataInt(), DataStr(), {});
}

void Kvz_CDeCodExtracontDoc::SetContestoRiga(const Kvz_TCodExtracontabili& aRiga)
{
	const Kvz_TCodExtracontabiliTesta* pTesta = GetTesta();
	// Example: month 4 gives the row name "mese4", so codes found in its formulas are counted
	// under that month.
	SetContext(DataStr(Testo(_T("Codice extracontabile"))), pTesta->f_Esercizio, pTesta->f_CodExtracont,
			   kTipoExtracont, DataStr(CString::Formatted("mese%d", aRiga.f_Mese.GetValue())), DataStr(), kTipoRigaMese);
}

void Kvz_CDeCodExtracontDoc::CaricaContatoriRighe()
{
	// Counters are rebuilt from nothing on each call, so removed formulas leave no counts behind.
	SvuotaMapContatori();
	// The symbols as they are now: other processes may have written some since the months were typed.
	GetMngFormula()->SvuotaNomiValidazione();
	// The code's own context even when it has no months: its counters are the ones replaced.
	SetContestoRiga(Kvz_TCodExtracontabili());
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
	{
		Kvz_TCodExtracontabili* pRiga = m_pDBTMesi->GetRiga(i);
		// The context is switched before each row's formulas are read, so each code is counted
		// under the month that names it.
		SetContestoRiga(*pRiga);
		for (int nIndice = 0; nIndice < KVZ_NUM_POSIZ_FORMULA; ++nIndice)
			CaricaCodiciFormula(Formula(*pRiga, nIndice)->GetString(), nIndice);
	}
	// General counters are loaded after every row has been read.
	CaricaContatoriGenerali();
}

void Kvz_CDeCodExtracontDoc::PreparaDescrizioniFormule()
{
	// One row per formula column, keyed by its index: the grid adds none of its own.
	for (int nIndice = 0; nIndice < KVZ_NUM_POSIZ_FORMULA; ++nIndice)
	{
		bool bPresente = false;
		// A row counts as present only if both its index and its budget type match.
		for (int i = 0; i < m_pDBTDescrizioni->GetSize() && !bPresente; ++i)
			bPresente = m_pDBTDescrizioni->GetRiga(i)->f_IndiceFormula.GetValue() == nIndice &&
						m_pDBTDescrizioni->GetRiga(i)->f_TipoBudget.GetItemValue() ==
							kTipoBudgetDescrizioni.GetItemValue();
		if (bPresente)
			continue;
		// Example: with loaded rows for indices 0 and 2 only, a row is added for every other
		// index, each marked to be stored.
		auto* pRiga = static_cast<Kvz_TDescrFormula*>(m_pDBTDescrizioni->AddRecord());
		pRiga->f_TipoBudget = kTipoBudgetDescrizioni;
		pRiga->f_IndiceFormula = nIndice;
		pRiga->SetStorable();
	}
	UpdateDataView();
}

void Kvz_CDeCodExtracontDoc::AggiornaTitoliFormule()
{
	for (int nIndice = 0; nIndice < KVZ_NUM_POSIZ_FORMULA; ++nIndice)
	{
		// Columns are registered by Kvz_CodExtracontBodyEdit::Customize; an index with no
		// registered column is skipped.
		ColumnInfo* pCol = m_pColonneFormula[nIndice];
		if (!pCol)
			continue;
		// A column's title is the row of its index, wherever the row stands.
		const Kvz_TDescrFormula* pDescr = nullptr;
		for (int i = 0; i < m_pDBTDescrizioni->GetSize() && !pDescr; ++i)
			if (const Kvz_TDescrFormula* p = m_pDBTDescrizioni->GetRiga(i);
				p->f_IndiceFormula.GetValue() == nIndice &&
				p->f_TipoBudget.GetItemValue() == kTipoBudgetDescrizioni.GetItemValue())
				pDescr = p;
		// Example: a description "Ricavi" at index 1 titles that column "Ricavi"; an empty one
		// falls back to the localized "Formula1".
		pCol->SetTitle(pDescr && !pDescr->f_Descrizione.IsEmpty() ? pDescr->f_Descrizione.GetString()
																  : Testo(NomeColonna(nIndice)));
	}
	// The grid is registered by Customize; until then only the data view is refreshed.
	if (m_pGrigliaMesi)
		m_pGrigliaMesi->RepaintBody();
	UpdateDataView();
}

void Kvz_CDeCodExtracontDoc::OnFormulaChanged()
{
	// Control IDC_EXTRA_R_FORMULA is formula index 0.
	FormulaChanged(0);
}

void Kvz_CDeCodExtracontDoc::FormulaChanged(int nIndice)
{
	// With no current month row there is no formula to edit, so nothing happens.
	Kvz_TCodExtracontabili* pRiga = m_pDBTMesi->GetCurrentRecord();
	if (!pRiga)
		return;
	// Points the base class at the edited field, its index and its month before the base class
	// handles the change.
	SetPStrFormula(Formula(*pRiga, nIndice));
	SetPosizFormula(nIndice);
	SetContestoRiga(*pRiga);
	Kvz_CUtilizzaFormuleDoc::OnFormulaChanged();
}

void Kvz_CDeCodExtracontDoc::OnRigaCorrenteChanged()
{
	// Keeps the formula context on the selected month, so editing a formula counts its codes under
	// that month.
	if (Kvz_TCodExtracontabili* pRiga = m_pDBTMesi->GetCurrentRecord())
		SetContestoRiga(*pRiga);
}

BOOL Kvz_CDeCodExtracontDoc::EsisteCodice()
{
	// Existence is judged by the month rows: a code with no saved month rows is reported as
	// absent.
	Kvz_TCodExtracontabili aRiga;
	SqlTable aTable(&aRiga, GetReadOnlySqlSession());
	aTable.Open(FALSE, FALSE, TRUE);
	aTable.SelectAll();
	aTable.AddParam(_T("p2"), aRiga.f_Esercizio);
	aTable.AddFilterColumn(aRiga.f_Esercizio);
	aTable.AddParam(_T("p1"), aRiga.f_CodExtracont);
	aTable.AddFilterColumn(aRiga.f_CodExtracont);
	aTable.SetParamValue(_T("p2"), GetTesta()->f_Esercizio);
	aTable.SetParamValue(_T("p1"), GetTesta()->f_CodExtracont);
	aTable.Query();
	// Any row of that year and code means the code exists.
	const BOOL bEsiste = !aTable.IsEOF();
	aTable.Close();
	return bEsiste;
}

void Kvz_CDeCodExtracontDoc::SegnalaCodiceEsistente()
{
	// The year is shown through FormatData; focus then moves to the code so it can be changed.
	AfxMessageBox(CString::Formatted(Testo(_T("Il codice extracontabile %s esercizio %s esiste gia'.")),
									 GetTesta()->f_CodExtracont.GetString().GetString(),
									 GetTesta()->f_Esercizio.FormatData().GetString()));
	SetCtrlFocus(GetTesta()->f_CodExtracont);
}

void Kvz_CDeCodExtracontDoc::OnEsercizioCopiaChanged()
{
	// The target code is checked first, so a copy is never prepared onto a code that already
	// exists.
	if (EsisteCodice())
	{
		SegnalaCodiceEsistente();
		return;
	}
	// The copy-from lookup then lists codes of the chosen year.
	m_pHKLCopia->SetSelEsercizio(m_CopiaEsercizio);
	UpdateDataView();
}

BOOL Kvz_CDeCodExtracontDoc::SimboloUtilizzato(CString strNome)
{
	// A symbol named in any formula of any month counts as used before the base class is asked.
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
		for (int nIndice = 0; nIndice < KVZ_NUM_POSIZ_FORMULA; ++nIndice)
			if (TrovatoNellaFormula(strNome, *Formula(*m_pDBTMesi->GetRiga(i), nIndice)))
				return TRUE;
	return Kvz_CUtilizzaFormuleDoc::SimboloUtilizzato(strNome);
}

// Opened while editing, the counters show the months as they stand; only the save writes them.
void Kvz_CDeCodExtracontDoc::OnVisualizzaContatori()
{
	// In browse mode the counters shown are the saved ones; in NEW or EDIT they are rebuilt from
	// the months first.
	if (GetFormMode() == NEW || GetFormMode() == EDIT)
		CaricaContatoriRighe();
	m_pContatoriDoc = nullptr;
	// Without a command manager no counters document is run and the pointer stays null.
	if (CPlvCommandInterface* pCmd = AfxGetPlvCmdManager())
		m_pContatoriDoc = pCmd->RunDocument(kNsContatori, _T("Default"), nullptr, this);
}

// ---- copy --------------------------------------------------------------------------------------

void Kvz_CDeCodExtracontDoc::OnCopiaCodExtrac()
{
	Kvz_TCodExtracontabiliTesta* pTesta = GetTesta();
	// Shows the message and moves focus to the field to fill; its void result lets each check
	// return through it.
	auto rifiuta = [this](LPCTSTR szTesto, const DataObj& aFocus) {
		AfxMessageBox(Testo(szTesto));
		SetCtrlFocus(aFocus);
	};
	// Source code, year and target code are checked in that order, then the target must not exist.
	if (m_CopiaCodice.IsEmpty())
		return rifiuta(_T("Indicare il codice extracontabile da cui copiare."), m_CopiaCodice);
	if (pTesta->f_Esercizio.IsEmpty())
		return rifiuta(_T("Indicare l'esercizio."), pTesta->f_Esercizio);
	if (pTesta->f_CodExtracont.IsEmpty())
		return rifiuta(_T("Indicare il codice extracontabile."), pTesta->f_CodExtracont);
	if (EsisteCodice())
		return SegnalaCodiceEsistente();

	// The current months are dropped before reading the source's months.
	m_pDBTMesi->RemoveAll(FALSE);
	try
	{
		Kvz_TCodExtracontabili aLetta;
		SqlTable aTable(&aLetta, GetReadOnlySqlSession());
		aTable.Open(FALSE, FALSE, TRUE);
		aTable.SelectAll();
		aTable.AddParam(_T("p2"), aLetta.f_Esercizio);
		aTable.AddFilterColumn(aLetta.f_Esercizio);
		aTable.AddParam(_T("p1"), aLetta.f_CodExtracont);
		aTable.AddFilterColumn(aLetta.f_CodExtracont);
		aTable.AddSortColumn(aLetta.f_Mese);
		aTable.SetParamValue(_T("p2"), m_CopiaEsercizio);
		aTable.SetParamValue(_T("p1"), m_CopiaCodice);
		// Each copied row takes the source's code and month; formulas come only when "Anche le
		// formule" is set, otherwise the months arrive empty.
		for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
		{
			auto* pRiga = static_cast<Kvz_TCodExtracontabili*>(m_pDBTMesi->AddRecord());
			pRiga->f_CodExtracont = aLetta.f_CodExtracont;
			pRiga->f_Mese = aLetta.f_Mese;
			if (m_CopiaFormule)
				for (int nIndice = 0; nIndice < KVZ_NUM_POSIZ_FORMULA; ++nIndice)
					*Formula(*pRiga, nIndice) = *Formula(aLetta, nIndice);
		}
		aTable.Close();
	}
	catch (const SqlException& e)
	{
		// A read error is shown and the copy goes on with the rows read so far.
		e.ShowError();
	}

	m_pDBTDescrizioni->RemoveAll(FALSE);
	try
	{
		Kvz_TDescrFormula aLetta;
		SqlTable aTable(&aLetta, GetReadOnlySqlSession());
		aTable.Open(FALSE, FALSE, TRUE);
		aTable.SelectAll();
		aTable.AddParam(_T("p2"), aLetta.f_Esercizio);
		aTable.AddFilterColumn(aLetta.f_Esercizio);
		aTable.AddParam(_T("p3"), aLetta.f_TipoCodice);
		aTable.AddFilterColumn(aLetta.f_TipoCodice);
		aTable.AddParam(_T("p1"), aLetta.f_Codice);
		aTable.AddFilterColumn(aLetta.f_Codice);
		aTable.AddSortColumn(aLetta.f_IndiceFormula);
		aTable.AddSortColumn(aLetta.f_TipoBudget);
		aTable.SetParamValue(_T("p2"), m_CopiaEsercizio);
		aTable.SetParamValue(_T("p3"), kTipoExtracont);
		aTable.SetParamValue(_T("p1"), m_CopiaCodice);
		for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
		{
			auto* pRiga = static_cast<Kvz_TDescrFormula*>(m_pDBTDescrizioni->AddRecord());
			*static_cast<SqlRecord*>(pRiga) = aLetta;
			pRiga->f_Esercizio = pTesta->f_Esercizio;
			pRiga->f_TipoCodice = kTipoExtracont;
			pRiga->f_Codice = pTesta->f_CodExtracont;
			pRiga->SetStorable();
		}
		aTable.Close();
	}
	catch (const SqlException& e)
	{
		e.ShowError();
	}

	// Symbols that could not be copied leave the copy short of them: the step is refused, what
	// the form holds stays for the person to see.
	LasciaCopia();
	// LasciaCopia runs first, so a failed copy leaves no pending symbols from an earlier one;
	// symbols are copied only with the formulas that name them.
	if (m_CopiaFormule && !CopiaTuttiISimboli())
		SetActionRefused();
	SetModifiedFlag();
	// Titles follow the copied descriptions.
	AggiornaTitoliFormule();
}

// The five tables are written together: a symbol never exists on the new code without its
// definition or its account list. At the button they are written to be checked and read back, then
// undone; the code's save writes them again in its own transaction.
BOOL Kvz_CDeCodExtracontDoc::CopiaTuttiISimboli()
{
	// Without a context or an updatable session nothing is written.
	CPLVContext* pContext = GetContext();
	SqlSession* pSession = GetUpdatableSqlSession();
	if (!pContext || !pSession)
	{
		Message(Testo(_T("Simboli non copiati: nessuna connessione al database.")));
		return FALSE;
	}
	if (!pContext->StartTransaction())
	{
		Message(Kvz_TransazioneNonAperta(pContext));
		return FALSE;
	}
	// The source is kept apart from the copy fields, so changing those after the button does not
	// change what the save writes.
	m_EsercizioCopiato = m_CopiaEsercizio;
	m_CodiceCopiato = m_CopiaCodice;
	try
	{
		ScriviSimboliCopia(pSession);
		// The target's symbols are read back while the transaction is still open, so the written
		// rows are visible to the read.
		m_SimboliCopia = Kvz_SimboliDelModello(pSession, GetTesta()->f_Esercizio, GetTesta()->f_CodExtracont);
	}
	catch (const std::exception& e)
	{
		// Any exception rolls back and empties the list; one that is not an SqlException is also
		// reported by the release assert.
		pContext->Rollback();
		m_SimboliCopia.clear();
		if (!dynamic_cast<const SqlException*>(&e))
			ASSERT_RELEASE_FAILED("e->IsKindOf((SqlException::GetThisClass()))",
								  "Kvz_CDeCodExtracontDoc::CopiaTuttiISimboli", kSource);
		Message(CString::Formatted(Testo(_T("Simboli non copiati: %s")), e.what()));
		return FALSE;
	}
	// Rolled back even on success: the rows are only written for real by ScriviSimboliCopia at
	// save.
	pContext->Rollback();
	m_bSimboliDaCopiare = TRUE;
	std::set<CString> nomi;
	for (const Kvz_SimboloNonSalvato& s : m_SimboliCopia)
		nomi.insert(s.nome.GetString());
	// The names read back are registered as pending under the target year and code.
	Kvz_New_MngFormula::SetNomiInSospeso(this, GetTesta()->f_Esercizio, GetTesta()->f_CodExtracont, std::move(nomi));
	return TRUE;
}

void Kvz_CDeCodExtracontDoc::ScriviSimboliCopia(SqlSession* pSession)
{
	// Source from the values kept at the button, target from the header as it is now.
	const DataInt aEsOrig = m_EsercizioCopiato;
	const DataStr aCodOrig = m_CodiceCopiato;
	const DataInt aEsDest = GetTesta()->f_Esercizio;
	const DataStr aCodDest = GetTesta()->f_CodExtracont;
	const DataDate aOggi = AfxGetApplicationDate();
	CopiaSimboli<Kvz_TAnagSimboli, Kvz_TUAnagSimboli>(pSession, aEsOrig, aCodOrig, aEsDest, aCodDest,
													  [&aOggi](Kvz_TAnagSimboli& r) {
														  // Symbol definitions copied onto the target start
														  // with the application date as both creation and
														  // last change.
														  r.f_DataCreazione = aOggi;
														  r.f_DataUltModifica = aOggi;
													  });
	CopiaSimboli<Kvz_TSimboliPianoBase, Kvz_TUSimboliPianoBase>(pSession, aEsOrig, aCodOrig, aEsDest, aCodDest,
																[](Kvz_TSimboliPianoBase&) {});
	// The account lists are topped up also for symbols the target already had. A row is known by
	// its account and its cost centre or job: an account listed under two cost centres keeps both
	// rows.
	{
		// A row already on the target with the same symbol, account and cost centre or job is
		// skipped; any result other than NOT_FOUND also skips it.
		Kvz_TRElencoContiSimboloPBase aTrovaConto(this);
		aTrovaConto.SetSqlSession(pSession);
		Kvz_TElencoContiSimboloPBase aNuovo;
		SqlTable aScrivi(&aNuovo, pSession);
		aScrivi.Open(TRUE, FALSE, TRUE);
		for (const auto& pConto : LeggiSimboli<Kvz_TElencoContiSimboloPBase>(pSession, aEsOrig, aCodOrig))
		{
			if (aTrovaConto.FindRecord(aEsDest, pConto->f_NomeSimbolo, aCodDest, pConto->f_ContoSelez,
									   pConto->f_TipoCentroComm, pConto->f_CentroCommessa) != TableReader::NOT_FOUND)
				continue;
			aScrivi.AddNew(TRUE);
			aNuovo = *pConto;
			// The source row is written again under the target's year and code.
			aNuovo.f_Esercizio = aEsDest;
			aNuovo.f_ModelloRiclassific = aCodDest;
			aScrivi.Update(nullptr, FALSE);
		}
		aScrivi.Close();
	}
	CopiaSimboli<Kvz_TSimboliCodiciExtracont, Kvz_TUSimboliCodiciExtracont>(
		pSession, aEsOrig, aCodOrig, aEsDest, aCodDest, [](Kvz_TSimboliCodiciExtracont&) {});
	CopiaSimboli<Kvz_TSimboliOutputRiclass, Kvz_TUSimboliOutputRiclass>(
		pSession, aEsOrig, aCodOrig, aEsDest, aCodDest, RiportaValori<Kvz_TSimboliOutputRiclass>(aCodOrig, aEsDest, aCodDest));
	CopiaSimboli<Kvz_TSimboliCodiciRiclass, Kvz_TUSimboliCodiciRiclass>(
		pSession, aEsOrig, aCodOrig, aEsDest, aCodDest, RiportaValori<Kvz_TSimboliCodiciRiclass>(aCodOrig, aEsDest, aCodDest));
}

// ---- form --------------------------------------------------------------------------------------

void Kvz_CodExtracontBodyEdit::Customize()
{
	auto* pDoc = static_cast<Kvz_CDeCodExtracontDoc*>(GetDBT()->GetDocument());
	auto* pRec = static_cast<Kvz_TCodExtracontabili*>(GetDBT()->GetRecord());
	// Month column first, then one column per formula index.
	AddColumn(IDC_EXTRA_R_MESE, _T("Mese"), Testo(_T("Mese")), RUNTIME_CLASS(CIntEdit), pRec->f_Mese, 4);
	for (int nIndice = 0; nIndice < KVZ_NUM_POSIZ_FORMULA; ++nIndice)
	{
		const CString strNome = NomeColonna(nIndice);
		// Control IDs run from IDC_EXTRA_R_FORMULA by index, matching the message map, so an edit
		// in column 3 reaches the handler for index 3.
		ColumnInfo* pCol = AddColumn(IDC_EXTRA_R_FORMULA + static_cast<UINT>(nIndice), strNome, Testo(strNome),
									 RUNTIME_CLASS(Kvz_CFormulaEdit), *Formula(*pRec, nIndice), 32, 2);
		if (auto* pEdit = pCol ? DynamicDownCast<Kvz_CFormulaEdit>(pCol->GetParsedCtrl()) : nullptr)
			pEdit->SetPos(nIndice);
		// The document keeps each column for AggiornaTitoliFormule.
		pDoc->SetColonnaFormula(nIndice, pCol);
	}
	SetMultipleLinesPerRow(TRUE);
	// Registers the grid so title changes repaint it.
	pDoc->SetGrigliaMesi(this);
}

void Kvz_DescrizioniExtracBodyEdit::Customize()
{
	auto* pRec = static_cast<Kvz_TDescrFormula*>(GetDBT()->GetRecord());
	// The formula index is shown only, never edited, since it is the row's key.
	AddColumn(IDC_EXTRA_D_COLONNA, _T("ColonnaFormula"), Testo(_T("Colonna formula")), RUNTIME_CLASS(CIntStatic),
			  pRec->f_IndiceFormula, 4);
	AddColumn(IDC_EXTRA_D_DESCRIZIONE, _T("Descrizione"), Testo(_T("Descrizione")), RUNTIME_CLASS(CStrEdit),
			  pRec->f_Descrizione, 50);
	// A row per formula column, made by the document: a row added here would have no column.
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
}

void Kvz_ExtracontRigheDlg::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CDeCodExtracontDoc*>(GetDocument());
	AddLink(IDC_EXTRA_RIGHE, Testo(_T("Mesi")), RUNTIME_CLASS(Kvz_CodExtracontBodyEdit),
			pDoc->GetDBTMesi());
}

BOOL Kvz_ExtracontRigheDlg::OnPrepareAuxData()
{
	// Titles are refreshed each time the months page is prepared.
	static_cast<Kvz_CDeCodExtracontDoc*>(GetDocument())->AggiornaTitoliFormule();
	return TRUE;
}

void Kvz_ExtracontDescriDlg::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CDeCodExtracontDoc*>(GetDocument());
	// Second tab: the formula column descriptions.
	AddLink(IDC_EXTRA_DESCRIZIONI, Testo(_T("Descrizioni extracontabili")),
			RUNTIME_CLASS(Kvz_DescrizioniExtracBodyEdit), pDoc->GetDBTDescrizioni());
}

void Kvz_CDeCodExtracontView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CDeCodExtracontDoc*>(GetDocument());
	Kvz_TCodExtracontabiliTesta* pRec = pDoc->GetTesta();
	// Header fields: year, code and description.
	AddLink(IDC_EXTRA_ESERCIZIO, Testo(_T("Esercizio")), RUNTIME_CLASS(CIntEdit), &pRec->f_Esercizio);
	AddLink(IDC_EXTRA_CODICE, Testo(_T("Codice")), RUNTIME_CLASS(CStrEdit), &pRec->f_CodExtracont);
	AddLink(IDC_EXTRA_DESCRIZIONE, Testo(_T("Descrizione")), RUNTIME_CLASS(CStrEdit), &pRec->f_Descrizione);
	// Copy fields are bound to document members, not to a record, and use fixed names with their
	// own labels.
	AddLink(IDC_EXTRA_COPIA_ESERCIZIO, _T("EXTRA_COPIA_ESERCIZIO"), RUNTIME_CLASS(CIntEdit), &pDoc->m_CopiaEsercizio);
	SetLabels({{_T("EXTRA_COPIA_ESERCIZIO"), _T("Copia dall'esercizio")}});
	// The copy-from year accepts only year values.
	pDoc->m_CopiaEsercizio.SetFieldRule(FieldRule::AnYear());
	AddLink(IDC_EXTRA_COPIA_CODICE, _T("EXTRA_COPIA_CODICE"), RUNTIME_CLASS(CStrEdit), &pDoc->m_CopiaCodice,
			pDoc->GetHKLCopia());
	SetLabels({{_T("EXTRA_COPIA_CODICE"), _T("Copia dal codice")}});
	AddLink(IDC_EXTRA_COPIA_FORMULE, _T("EXTRA_COPIA_ANCHE_LE_FORMULE"), RUNTIME_CLASS(CBoolButton),
			&pDoc->m_CopiaFormule);
	SetLabels({{_T("EXTRA_COPIA_ANCHE_LE_FORMULE"), _T("Anche le formule")}});
	// The copy button is bound to m_CopiaAbilitata, which OnPrepareAuxData sets TRUE only for a
	// new code.
	AddLink(IDC_EXTRA_EFFETTUA_COPIA, _T("EXTRA_EFFETTUA_COPIA"), RUNTIME_CLASS(CExtButton), &pDoc->m_CopiaAbilitata);
	SetLabels({{_T("EXTRA_EFFETTUA_COPIA"), _T("Effettua copia")}});
	auto* pTabber = static_cast<Kvz_CodExtracontTabber*>(
		AddLink(IDC_EXTRA_TABBER, Testo(_T("Codici extracontabili")), RUNTIME_CLASS(Kvz_CodExtracontTabber), nullptr));
	// The tabber may not be created; its two pages are added only when it is.
	if (pTabber)
	{
		pTabber->AddDialog(RUNTIME_CLASS(Kvz_ExtracontRigheDlg), IDD_DECODEXTRACONT_RIGHE,
						   Testo(_T("Codici extracontabili")));
		pTabber->AddDialog(RUNTIME_CLASS(Kvz_ExtracontDescriDlg), IDD_DECODEXTRACONT_DESCRI,
						   Testo(_T("Descrizioni extracontabili")));
	}
}
