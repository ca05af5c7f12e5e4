/*
 * Runs a dialog document that edits a copy of a caller's job and cost-center range filter.
 * OnOpenDocument copies the caller's filter into m_Filtro and disables the caller's frame. The
 * view binds the controls to m_Filtro and to four lookups that show each code's description, and
 * the handlers keep each range in step with its "all" box. Only OnOK marks the edit confirmed, and
 * OnCloseDocument then writes m_Filtro back into the caller's filter. However the document closes,
 * the caller is re-enabled, refreshed and reactivated.
 */
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_FiltriCommesseDoc.h"

#include "platform/erp/erpledgerdbl/TCostCenters.h"
#include "platform/erp/erpledgerdbl/TJobs.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvnamesolver/ApplicationContext.h"

namespace {
// Source name under which the form's strings are loaded and its failed assertion is reported.
const char* const kSource = "FiltriCommesse";

// The codes of one kind follow their "all" box: set, they are emptied and locked.
void RegolaIntervallo(const DataBool& bTutti, DataStr& aDa, DataStr& aA, BOOL bSvuota)
{
	// The open passes bSvuota FALSE, so codes copied from the caller keep their values and are
	// only locked; a box ticked by the user passes TRUE and empties them.
	if (bTutti && bSvuota)
	{
		aDa.Clear();
		aA.Clear();
	}
	// The lock follows the box both ways, so unticking unlocks the two codes but does not bring
	// back what was cleared.
	aDa.SetReadOnly(bTutti);
	aA.SetReadOnly(bTutti);
}
}  // namespace

BEGIN_MESSAGE_MAP(Kvz_FiltriCommesseDoc, CAbstractFormDoc)
	ON_BN_CLICKED(IDC_FILTRI_COMMESSE_OK, OnOK)
	ON_EN_VALUE_CHANGED(IDC_FILTRI_COMMESSE_TUTTE_COMMESSE, OnTutteCommesseChanged)
	ON_EN_VALUE_CHANGED(IDC_FILTRI_COMMESSE_TUTTI_CENTRO_COSTO, OnTuttiCentriCostoChanged)
	ON_EN_VALUE_CHANGED(IDC_FILTRI_COMMESSE_DALLA_COMMESSA, OnDallaCommessaChanged)
	ON_EN_VALUE_CHANGED(IDC_FILTRI_COMMESSE_DAL_CENTRO_COSTO, OnDalCentroCostoChanged)
END_MESSAGE_MAP()

BOOL Kvz_FiltriCommesseDoc::OnAttachData()
{
	SetFormTitle(AfxLoadSourceString(_TB("Filtri di estrazione commesse/centri di costo"), kSource));
	// One lookup per edit, so each end of each range keeps its own record, whose description the
	// view shows.
	m_pHKLDallaCommessa = new HKLJobs();
	m_pHKLAllaCommessa = new HKLJobs();
	m_pHKLDalCentroCosto = new HKLCostCenters();
	m_pHKLAlCentroCosto = new HKLCostCenters();
	// Each lookup is attached to the document; the view links each code edit to its lookup and
	// each description static to that lookup's record.
	for (HotKeyLink* p : std::initializer_list<HotKeyLink*>{m_pHKLDallaCommessa, m_pHKLAllaCommessa,
															m_pHKLDalCentroCosto, m_pHKLAlCentroCosto})
		Attach(p);
	return TRUE;
}

BOOL Kvz_FiltriCommesseDoc::OnOpenDocument(const DocInvocationInfo* pInfo)
{
	// With no invocation info the caller is null and the cast below fails, so the open is refused.
	m_pCaller = pInfo ? pInfo->m_pCallerDocument : nullptr;
	auto* pCon = dynamic_cast<Kvz_ConFiltroCommesse*>(m_pCaller);
	if (!pCon)
	{
		ASSERT_RELEASE_FAILED("0", "Kvz_FiltriCommesseDoc::OnOpenDocument", kSource);
		return FALSE;
	}
	// The caller's filter is kept only as a pointer for the write-back in OnCloseDocument; the
	// form edits the copy, so the caller sees nothing until the user confirms.
	m_pFiltroCaller = &pCon->GetFiltroCommesse();
	m_Filtro = *m_pFiltroCaller;
	// FALSE here locks the ranges whose box is already ticked without clearing the codes the
	// caller had.
	RegolaIntervallo(m_Filtro.m_bTutteCommesse, m_Filtro.m_DallaCommessa, m_Filtro.m_AllaCommessa, FALSE);
	RegolaIntervallo(m_Filtro.m_bTuttiCentriCosto, m_Filtro.m_DalCentroCosto, m_Filtro.m_AlCentroCosto, FALSE);
	// The caller's frame stays disabled until OnCloseDocument enables it again, so the caller
	// cannot be used while the form is open.
	if (m_pCaller->GetMasterFrame())
		m_pCaller->GetMasterFrame()->EnableWindow(FALSE);
	if (!CAbstractFormDoc::OnOpenDocument(pInfo))
		return FALSE;
	// The descriptions of the codes copied in.
	m_pHKLDallaCommessa->FindRecord(&m_Filtro.m_DallaCommessa);
	m_pHKLAllaCommessa->FindRecord(&m_Filtro.m_AllaCommessa);
	m_pHKLDalCentroCosto->FindRecord(&m_Filtro.m_DalCentroCosto);
	m_pHKLAlCentroCosto->FindRecord(&m_Filtro.m_AlCentroCosto);
	// Shows the copied codes together with the descriptions just looked up.
	UpdateDataView();
	return TRUE;
}

void Kvz_FiltriCommesseDoc::OnTutteCommesseChanged()
{
	// Both boxes share TuttiChanged, each passing the two codes and two lookups of its own kind.
	TuttiChanged(m_Filtro.m_bTutteCommesse, m_Filtro.m_DallaCommessa, m_Filtro.m_AllaCommessa, m_pHKLDallaCommessa,
				 m_pHKLAllaCommessa);
}

void Kvz_FiltriCommesseDoc::OnTuttiCentriCostoChanged()
{
	TuttiChanged(m_Filtro.m_bTuttiCentriCosto, m_Filtro.m_DalCentroCosto, m_Filtro.m_AlCentroCosto, m_pHKLDalCentroCosto,
				 m_pHKLAlCentroCosto);
}

void Kvz_FiltriCommesseDoc::TuttiChanged(const DataBool& bTutti, DataStr& aDa, DataStr& aA, HotKeyLink* pDa,
										  HotKeyLink* pA)
{
	RegolaIntervallo(bTutti, aDa, aA, TRUE);
	// The emptied codes show no description.
	pDa->FindRecord(&aDa);
	pA->FindRecord(&aA);
	UpdateDataView();
}

void Kvz_FiltriCommesseDoc::OnDallaCommessaChanged()
{
	// A new start code is copied into the end code, so one code is the default range; for example
	// a start of J01 makes the end J01, and the user may then widen it.
	m_Filtro.m_AllaCommessa = m_Filtro.m_DallaCommessa;
	// The end's lookup is searched again so its description follows the copied code.
	m_pHKLAllaCommessa->FindRecord(&m_Filtro.m_AllaCommessa);
	UpdateDataView();
}

void Kvz_FiltriCommesseDoc::OnDalCentroCostoChanged()
{
	// Same rule for cost centers: the end takes the start's value.
	m_Filtro.m_AlCentroCosto = m_Filtro.m_DalCentroCosto;
	m_pHKLAlCentroCosto->FindRecord(&m_Filtro.m_AlCentroCosto);
	UpdateDataView();
}

void Kvz_FiltriCommesseDoc::OnOK()
{
	// The only place the flag is set, so only the OK button makes the close write the filter back.
	m_bConfermato = true;
	CloseDocument(TRUE);
}

void Kvz_FiltriCommesseDoc::OnCloseDocument()
{
	// Closed any other way, the caller keeps the ranges it had.
	if (m_bConfermato && m_pFiltroCaller)
	{
		*m_pFiltroCaller = m_Filtro;
		// After the copy the caller's four codes are made editable again, whatever the boxes were.
		for (DataObj* p : {static_cast<DataObj*>(&m_pFiltroCaller->m_DallaCommessa), static_cast<DataObj*>(&m_pFiltroCaller->m_AllaCommessa),
						   static_cast<DataObj*>(&m_pFiltroCaller->m_DalCentroCosto), static_cast<DataObj*>(&m_pFiltroCaller->m_AlCentroCosto)})
			p->SetReadOnly(FALSE);
	}
	// Runs on every close, confirmed or not; m_pCaller is null only when no invocation info came
	// in.
	if (m_pCaller)
	{
		if (m_pCaller->GetMasterFrame())
			m_pCaller->GetMasterFrame()->EnableWindow(TRUE);
		m_pCaller->UpdateDataView();
		m_pCaller->Activate(nullptr, FALSE);
	}
	CAbstractFormDoc::OnCloseDocument();
}

void Kvz_FiltriCommesseView::BuildDataControlLinks()
{
	// The links bind straight to the document's m_Filtro fields, so what the user types lands in
	// the copy, never in the caller's filter.
	auto* pDoc = static_cast<Kvz_FiltriCommesseDoc*>(GetDocument());
	Kvz_FiltroCommesse& f = pDoc->m_Filtro;
	AddLink(IDC_FILTRI_COMMESSE_TUTTE_COMMESSE, _T("Tutte"), RUNTIME_CLASS(CBoolButton), &f.m_bTutteCommesse);
	// Each code edit carries its lookup, and the static after it shows f_Description of that
	// lookup's record, which the document's FindRecord calls fill.
	AddLink(IDC_FILTRI_COMMESSE_DALLA_COMMESSA, _T("Dalla commessa"), RUNTIME_CLASS(CStrEdit), &f.m_DallaCommessa,
			pDoc->m_pHKLDallaCommessa);
	AddLink(IDC_FILTRI_COMMESSE_DESCRI_DALLA_COMMESSA, _T("FILTRI_COMMESSE_DESCRI_DALLA_COMMESSA"),
			RUNTIME_CLASS(CStrStatic), &pDoc->m_pHKLDallaCommessa->GetRecord()->f_Description);
	AddLink(IDC_FILTRI_COMMESSE_ALLA_COMMESSA, _T("Alla commessa"), RUNTIME_CLASS(CStrEdit), &f.m_AllaCommessa,
			pDoc->m_pHKLAllaCommessa);
	AddLink(IDC_FILTRI_COMMESSE_DESCRI_ALLA_COMMESSA, _T("FILTRI_COMMESSE_DESCRI_ALLA_COMMESSA"),
			RUNTIME_CLASS(CStrStatic), &pDoc->m_pHKLAllaCommessa->GetRecord()->f_Description);
	AddLink(IDC_FILTRI_COMMESSE_TUTTI_CENTRO_COSTO, _T("Tutti"), RUNTIME_CLASS(CBoolButton), &f.m_bTuttiCentriCosto);
	AddLink(IDC_FILTRI_COMMESSE_DAL_CENTRO_COSTO, _T("Dal centro di costo"), RUNTIME_CLASS(CStrEdit), &f.m_DalCentroCosto,
			pDoc->m_pHKLDalCentroCosto);
	AddLink(IDC_FILTRI_COMMESSE_DESCRI_DAL_CENTRO_COSTO, _T("FILTRI_COMMESSE_DESCRI_DAL_CENTRO_COSTO"),
			RUNTIME_CLASS(CStrStatic), &pDoc->m_pHKLDalCentroCosto->GetRecord()->f_Description);
	AddLink(IDC_FILTRI_COMMESSE_AL_CENTRO_COSTO, _T("Al centro di costo"), RUNTIME_CLASS(CStrEdit), &f.m_AlCentroCosto,
			pDoc->m_pHKLAlCentroCosto);
	AddLink(IDC_FILTRI_COMMESSE_DESCRI_AL_CENTRO_COSTO, _T("FILTRI_COMMESSE_DESCRI_AL_CENTRO_COSTO"),
			RUNTIME_CLASS(CStrStatic), &pDoc->m_pHKLAlCentroCosto->GetRecord()->f_Description);
	AddLink(IDC_FILTRI_COMMESSE_OK, _T("OK"), RUNTIME_CLASS(CExtButton), &pDoc->m_bSempre);
	// The description statics are linked under key names, and these pairs give them their visible
	// labels.
	SetLabels({{_T("FILTRI_COMMESSE_DESCRI_DALLA_COMMESSA"), _T("Descrizione dalla commessa")},
			   {_T("FILTRI_COMMESSE_DESCRI_ALLA_COMMESSA"), _T("Descrizione alla commessa")},
			   {_T("FILTRI_COMMESSE_DESCRI_DAL_CENTRO_COSTO"), _T("Descrizione dal centro di costo")},
			   {_T("FILTRI_COMMESSE_DESCRI_AL_CENTRO_COSTO"), _T("Descrizione al centro di costo")}});
}
