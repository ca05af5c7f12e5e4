/*
 * A model picker opened from a cost-drivers document. It disables the caller's frame while open,
 * connects to the company named in the caller's picker fields, and lists that company's model
 * heads for the caller's year in a read-only grid. Double-clicking a row records its model and
 * description and closes the document. On close, the pick is written into the caller's current
 * target row only while the caller is entering or editing. The caller's frame is then enabled
 * again and the connection closed. The grid is filled when it is built and again by the batch run
 * inside a transaction.
 */
#include "kvznet/kvzdrivers/kvzappl/CModelliMultiAzDriversDoc.h"

#include "kvznet/kvzdrivers/kvzappl/DKvzDrivers.h"
#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"

namespace {
const char* const kSource = "CModelliMultiAzDriversDoc";

CString Testo(LPCTSTR sz)
{
	return AfxLoadSourceString(sz, kSource);
}
}  // namespace

DBTModelliMultiAzDrivers::DBTModelliMultiAzDrivers(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TRiclassificazioneTesta::GetThisClass(), pDocument, _T("DBTModelliMultiAzDrivers"), TRUE,
					   FALSE)
{
}

BEGIN_MESSAGE_MAP(CModelliMultiAzDriversDoc, CAbstractFormDoc)
	ON_BEN_ROW_DBLCLICKED(IDC_MODELLI_MULTIAZ_GRID, OnModelloScelto)
END_MESSAGE_MAP()

// Opened alone it has nobody to pick for.
BOOL CModelliMultiAzDriversDoc::OnOpenDocument(const DocInvocationInfo* pInfo)
{
	// Without a caller document there is no row to write a pick into, so opening fails before the
	// caller's frame is touched.
	if (!pInfo || !pInfo->m_pCallerDocument)
		return FALSE;
	m_pChiamante = pInfo->m_pCallerDocument;
	// The caller stays disabled until RiabilitaChiamante runs, either on close or after a failed
	// open below.
	if (CBaseFrame* pFrame = m_pChiamante->GetMasterFrame())
		pFrame->EnableWindow(FALSE);
	// Only a DKvzDrivers caller supplies company, model and year. Any other caller leaves these
	// fields at their initial values.
	if (auto* pDrivers = DynamicDownCast<DKvzDrivers>(m_pChiamante))
	{
		m_Azienda = pDrivers->m_DittaPicker;
		m_Modello = pDrivers->m_ModelloPicker;
		m_Esercizio = pDrivers->m_EsercizioPicker;
	}
	// A failed base open must undo the disabling above and close the connection, or the caller
	// would stay unusable.
	if (CAbstractFormDoc::OnOpenDocument(pInfo))
		return TRUE;
	// Not opened: the caller is usable again.
	RiabilitaChiamante();
	m_Connessione.Chiudi();
	return FALSE;
}

BOOL CModelliMultiAzDriversDoc::OnAttachData()
{
	SetFormTitle(Testo(_T("Modelli riclassificazione")));
	// The grid's rows live in m_pDBT, which RiempiDBT clears and refills.
	m_pDBT = std::make_unique<DBTModelliMultiAzDrivers>(this);
	// Failing to reach the company fails attachment, so the document does not open (see
	// OnOpenDocument).
	return ConnectDB();
}

BOOL CModelliMultiAzDriversDoc::ConnectDB()
{
	// m_Azienda comes from the caller's company picker. RiempiDBT then reads through whatever
	// connection GetInUso returns.
	return m_Connessione.Connetti(m_Azienda);
}

void CModelliMultiAzDriversDoc::RiempiDBT()
{
	SqlConnection* pConn = m_Connessione.GetInUso();
	// With no connection or no grid yet, the list is left as it is.
	if (!pConn || !m_pDBT)
		return;
	// Cleared first, because both Customize and the batch call this and a refill must not
	// duplicate rows.
	m_pDBT->RemoveAll(TRUE);
	CPLVContext context(pConn, this);
	Kvz_TModRiclassTeste_Ext aTesta(pConn);
	SqlTable aTable(&aTesta, context.GetReadOnlySqlSession());
	try
	{
		aTable.Open(FALSE);
		aTable.SelectAll();
		// Only heads of the caller's year are listed, sorted by model code. p1 is bound to the
		// filter column and then given m_Esercizio.
		aTable.AddParam(_T("p1"), aTesta.f_Esercizio);
		aTable.AddFilterColumn(aTesta.f_Esercizio, _T(""));
		aTable.AddSortColumn(aTesta.f_ModelloRiclassific);
		aTable.SetParamValue(_T("p1"), m_Esercizio);
		for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
		{
			auto* pRiga = static_cast<Kvz_TRiclassificazioneTesta*>(m_pDBT->AddRecord());
			pRiga->f_Esercizio = aTesta.f_Esercizio;
			pRiga->f_ModelloRiclassific = aTesta.f_ModelloRiclassific;
			pRiga->f_Descrizione = aTesta.f_Descrizione;
			pRiga->f_Priorita = aTesta.f_Priorita;
			pRiga->f_DataCreazione = aTesta.f_DataCreazione;
			pRiga->f_DataUltModifica = aTesta.f_DataUltModifica;
			pRiga->f_DataInizio = aTesta.f_DataInizio;
			pRiga->f_DataFine = aTesta.f_DataFine;
			// The model type is carried over through its numeric value into a new DataEnum.
			pRiga->f_TipoModello = DataEnum(static_cast<DWORD>(aTesta.f_TipoModello.GetValue()));
			pRiga->f_FormulaCalcParametrico = aTesta.f_FormulaCalcParametrico;
		}
		aTable.Close();
	}
	catch (const SqlException& e)
	{
		// The rows read so far stay.
		if (aTable.IsOpen())
			aTable.Close();
		// The error is shown, not rethrown, so the view is still refreshed with whatever was read.
		e.ShowError(_T(""));
	}
	UpdateDataView();
}

void CModelliMultiAzDriversDoc::OnBatchExecute()
{
	if (!StartBatchTransaction())
		return;
	RiempiDBT();
	if (!Kvz_ConfermaTransazione(GetContext()))
		m_bBatchNotStarted = true;
}

void CModelliMultiAzDriversDoc::OnModelloScelto()
{
	// A current index with no record behind it, as in an empty grid, picks nothing.
	const int nRow = m_pDBT->GetCurrentRowIdx();
	const Kvz_TRiclassificazioneTesta* pRiga = m_pDBT->GetRiga(nRow);
	if (!pRiga)
		return;
	m_Modello = pRiga->f_ModelloRiclassific;
	m_Descrizione = pRiga->f_Descrizione;
	// m_bScelto tells OnCloseDocument that a pick was made. CloseDocument then runs that
	// write-back.
	m_bScelto = TRUE;
	CloseDocument(TRUE);
}

// Only a pick is written back, and only into a record being entered or edited: closing without
// one leaves the caller's row as it was.
void CModelliMultiAzDriversDoc::OnCloseDocument()
{
	if (auto* pDrivers = DynamicDownCast<DKvzDrivers>(m_pChiamante))
	{
		const CBaseDocument::FormMode mode = pDrivers->GetFormMode();
		TKvzDriversModelli* pRiga = pDrivers->GetDBTKvzDriversModelliRecord();
		if (m_bScelto && pRiga && (mode == CBaseDocument::NEW || mode == CBaseDocument::EDIT))
		{
			// Both the caller's picker fields and its current target row take the pick, and the
			// caller is marked modified so its save stores the new model.
			pDrivers->m_ModelloPicker = m_Modello;
			pDrivers->m_DescrizionePicker = m_Descrizione;
			pRiga->f_ModelloRiclassific = m_Modello;
			pRiga->f_Descrizione = m_Descrizione;
			pDrivers->SetModifiedFlag();
		}
	}
	// The caller is enabled, refreshed and activated whether or not anything was picked.
	RiabilitaChiamante();
	if (m_pChiamante)
	{
		m_pChiamante->UpdateDataView();
		m_pChiamante->Activate();
	}
	// The connection is closed before the base close.
	m_Connessione.Chiudi();
	CAbstractFormDoc::OnCloseDocument();
}

void CModelliMultiAzDriversDoc::RiabilitaChiamante()
{
	if (m_pChiamante)
		if (CBaseFrame* pFrame = m_pChiamante->GetMasterFrame())
			pFrame->EnableWindow(TRUE);
}

// ---- form --------------------------------------------------------------------------------------

void ModelliMultiAzDriversEdit::Customize()
{
	auto* pRec = static_cast<Kvz_TRiclassificazioneTesta*>(GetDBT()->GetRecord());
	AddColumn(IDC_MODELLI_MULTIAZ_MODELLO, _T("Modello"), Testo(_T("Modello")), RUNTIME_CLASS(CStrStatic),
			  pRec->f_ModelloRiclassific, 10);
	AddColumn(IDC_MODELLI_MULTIAZ_DESCRIZIONE, _T("Descrizione"), Testo(_T("Descrizione")), RUNTIME_CLASS(CStrStatic),
			  pRec->f_Descrizione, 40);
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
	SetMultipleLinesPerRow(TRUE);
	// The rows are filled as soon as the grid's columns exist, so the list shows on opening.
	static_cast<CModelliMultiAzDriversDoc*>(GetDBT()->GetDocument())->RiempiDBT();
}

void CModelliMultiAzDriversView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<CModelliMultiAzDriversDoc*>(GetDocument());
	AddLink(IDC_MODELLI_MULTIAZ_GRID, Testo(_T("Modelli di riclassificazione")), RUNTIME_CLASS(ModelliMultiAzDriversEdit),
			pDoc->GetDBT());
}
