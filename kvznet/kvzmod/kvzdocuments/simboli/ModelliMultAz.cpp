/*
 * Implements a batch browser that lists the year's items of another company in a read-only grid
 * and lets the user pick one for the calling symbol document. CModelliMultiAzBase takes the
 * company, model and year from the caller and disables the caller's frame while it is open. It
 * then fills the grid through the derived Leggi over that company's connection. A double click
 * stores the row through Scegli, and closing hands the choice back through Restituisci only if a
 * row was chosen. CModelliMultiAzDoc fills it with the reclassification model heads, ordered by
 * code.
 */
#include "kvznet/kvzmod/kvzdocuments/simboli/CModelliMultiAzDoc.h"

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAziende.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CPropSimboloOutRiclassDoc.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"

// ---- what both browsers share -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CModelliMultiAzBase, CAbstractFormDoc)
	ON_BEN_ROW_DBLCLICKED(IDC_MULTIAZ_GRID, OnDoppioClick)
END_MESSAGE_MAP()

CModelliMultiAzBase::CModelliMultiAzBase()
{
	SetBatchDocument(TRUE);
	// Default year; OnOpenDocument replaces it with the caller's year when that is fixed.
	m_Esercizio = AfxGetApplicationDate().Year();
}

CModelliMultiAzBase::~CModelliMultiAzBase() = default;

BOOL CModelliMultiAzBase::OnOpenDocument(const DocInvocationInfo* pInfo)
{
	if (!pInfo)
		return FALSE;
	// Null when the caller is not a symbol property document, though its frame is still disabled
	// below.
	m_pCaller = DynamicDownCast<Kvz_CPropSimboloOutRiclassDoc>(pInfo->m_pCallerDocument);
	if (pInfo->m_pCallerDocument && pInfo->m_pCallerDocument->GetMasterFrame())
		pInfo->m_pCallerDocument->GetMasterFrame()->EnableWindow(FALSE);
	if (m_pCaller)
	{
		m_Azienda = m_pCaller->m_Azienda;
		m_Modello = m_pCaller->m_ValoreModello;
		if (m_pCaller->m_EsConst == TRUE && !m_pCaller->m_Es.IsEmpty())
			m_Esercizio = m_pCaller->m_Es;
	}
	return CAbstractFormDoc::OnOpenDocument(pInfo);
}

BOOL CModelliMultiAzBase::OnAttachData()
{
	SetFormTitle(AfxLoadSourceString(Titolo(), Sorgente()));
	// The row class and DBT name come from the derived document's ClasseRighe and NomeDBT.
	m_pDBT = std::make_unique<DBTSlaveBuffered>(ClasseRighe(), this, NomeDBT(), TRUE, FALSE);
	return TRUE;
}

void CModelliMultiAzBase::PreparaGriglia(CBodyEdit& griglia)
{
	griglia.EnableAddRow(FALSE);
	griglia.EnableInsertRow(FALSE);
	griglia.EnableDeleteRow(FALSE);
	griglia.SetMultipleLinesPerRow(TRUE);
	// Static, so the grid's Customize can call it; filling happens when the grid is built.
	static_cast<CModelliMultiAzBase*>(griglia.GetDBT()->GetDocument())->RiempiDBT();
}

void CModelliMultiAzBase::ApriCursore(SqlTable& t, DataObj& colEsercizio, DataObj& colOrdine)
{
	t.Open(FALSE, FALSE, TRUE);
	t.SelectAll();
	t.AddSortColumn(colOrdine);
	t.AddParam("p1", colEsercizio);
	t.AddFilterColumn(colEsercizio);
	t.SetParamValue("p1", m_Esercizio);
}

void CModelliMultiAzBase::RiempiDBT()
{
	// Clears the rows so each refill replaces rather than appends.
	m_pDBT->RemoveAll(TRUE);
	Kvz_TRAziende aziende(this);
	aziende.SetSqlSession(AfxGetDefaultSqlSession());
	SqlConnection* pConnessione = Kvz_New_External::ApriConnessione(
		aziende, m_Azienda, 60, [](const CString& testo) { AfxMessageBox(testo); });
	// No connection (the reason already shown) leaves the grid empty but refreshed.
	if (!pConnessione)
	{
		UpdateDataView();
		return;
	}
	try
	{
		Leggi(pConnessione);
	}
	catch (const SqlException& e)
	{
		// The rows read so far stay.
		e.ShowError(_T(""));
	}
	// Reached whether Leggi finished or raised, so the connection is always closed.
	AfxGetOleDbMng()->CloseConnection(pConnessione);
	UpdateDataView();
}

void CModelliMultiAzBase::OnBatchExecute()
{
	if (!StartBatchTransaction())
		return;
	BeginWaitCursor();
	RiempiDBT();
	EndWaitCursor();
	// A refused confirmation marks the batch as not started.
	if (!Kvz_ConfermaTransazione(GetContext()))
		m_bBatchNotStarted = true;
}

void CModelliMultiAzBase::OnDoppioClick()
{
	SqlRecord* pRiga = m_pDBT->GetCurrentRow();
	if (!pRiga)
		return;
	Scegli(pRiga);
	// Set before CloseDocument because OnCloseDocument reads it.
	m_bScelto = TRUE;
	CloseDocument(TRUE);
}

void CModelliMultiAzBase::OnCloseDocument()
{
	CBaseDocument* pCaller = GetCallerDocument();
	// Closed without a choice, the symbol keeps what it had.
	if (m_pCaller && m_bScelto)
		Restituisci(*m_pCaller);
	if (pCaller)
	{
		if (pCaller->GetMasterFrame())
			pCaller->GetMasterFrame()->EnableWindow(TRUE);
		pCaller->UpdateDataView();
		pCaller->Activate(nullptr, FALSE);
	}
	CAbstractFormDoc::OnCloseDocument();
}

// ---- the models ---------------------------------------------------------------------------------

void CModelliMultiAzDoc::Leggi(SqlConnection* pConnessione)
{
	Kvz_TModRiclassTeste_Ext rec(pConnessione);
	SqlTable t(&rec, pConnessione->GetDefaultSqlSession(), this);
	// Only rows of m_Esercizio, sorted by model code.
	ApriCursore(t, rec.f_Esercizio, rec.f_ModelloRiclassific);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
	{
		auto* pRiga = static_cast<Kvz_TRiclassificazioneTesta*>(m_pDBT->AddRecord());
		pRiga->f_Esercizio = rec.f_Esercizio;
		pRiga->f_ModelloRiclassific = rec.f_ModelloRiclassific;
		pRiga->f_Descrizione = rec.f_Descrizione;
		pRiga->f_Priorita = rec.f_Priorita;
		pRiga->f_DataCreazione = rec.f_DataCreazione;
		pRiga->f_DataUltModifica = rec.f_DataUltModifica;
		// The external record holds the type as a plain number, rebuilt here as an enum.
		pRiga->f_TipoModello = DataEnum(static_cast<DWORD>(rec.f_TipoModello.GetValue()));
		pRiga->f_DataInizio = rec.f_DataInizio;
		pRiga->f_DataFine = rec.f_DataFine;
		pRiga->f_FormulaCalcParametrico = rec.f_FormulaCalcParametrico;
	}
	t.Close();
}

void CModelliMultiAzDoc::Scegli(SqlRecord* pRiga)
{
	m_Modello = static_cast<Kvz_TRiclassificazioneTesta*>(pRiga)->f_ModelloRiclassific;
}

void CModelliMultiAzDoc::Restituisci(Kvz_CPropSimboloOutRiclassDoc& simbolo)
{
	simbolo.m_ValoreModello = m_Modello;
	// The model is written first, so the caller's handler sees the chosen value.
	simbolo.OnModelloScelto();
}

void CModelliMultiAzView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<CModelliMultiAzBase*>(GetDocument());
	AddLink(IDC_MULTIAZ_GRID, _T("Modelli di riclassificazione"), RUNTIME_CLASS(ModelliMultiAzEdit), pDoc->GetDBT());
}

void ModelliMultiAzEdit::Customize()
{
	auto* pRec = static_cast<Kvz_TRiclassificazioneTesta*>(GetDBT()->GetRecord());
	AddColumn(IDC_MULTIAZ_MODELLO, _T("Modello"), _T("Modello"), RUNTIME_CLASS(CStrStatic), pRec->f_ModelloRiclassific, 12);
	AddColumn(IDC_MULTIAZ_MOD_DESCRIZIONE, _T("Descrizione"), _T("Descrizione"), RUNTIME_CLASS(CStrStatic),
			  pRec->f_Descrizione, 30);
	// Fills the grid once its columns exist.
	CModelliMultiAzBase::PreparaGriglia(*this);
}
