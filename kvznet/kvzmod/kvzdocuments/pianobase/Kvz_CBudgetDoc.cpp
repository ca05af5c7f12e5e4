/*
 * Keeps one budget: a header with a month row for each month and a grid of financial rows, both
 * read by the header's IDBudget in month order and keyed from the header when new rows are made.
 * The document can be opened by the adjustments or by the budget selection. While it is open it
 * disables the caller's frame, and on close it gives the caller the budget again. In NEW it takes
 * an id and makes twelve month rows. The header's total, a range of months or the four quarters
 * are split to the cent through Kvz_RipartisciAlCentesimo, and RicalcolaProgressivi then
 * recomputes the running column and the total.
 */
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CBudgetDoc.h"

#include <climits>

#include "kvznet/kvzmod/kvzcomponents/GestIds.h"
#include "kvznet/kvzmod/kvzcomponents/general.h"
#include "kvznet/kvzmod/kvzdocuments/formule/FormulaCtrl.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CSelezBudgetDoc.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvnamesolver/ApplicationContext.h"

namespace {
// Source name under which this document's texts are loaded localized, through Testo below.
const char* const kSource = "DeBudget";
const char* const kNamespaceBudget = "KvzNet.KvzMod.KvzDocuments.DBudget";

CString Testo(LPCTSTR szTesto)
{
	return AfxLoadSourceString(szTesto, kSource);
}

// Where the range's months stop counting: any larger number is simply out of range.
constexpr int kMeseFuoriRange = 13;

// Both row buffers read the rows of the header's IDBudget, in month order.
void DefinisciQueryRighe(SqlTable& t, const DataLng& aIDBudget, const DataInt& aMese)
{
	// p1 is bound to IDBudget here, and each buffer's OnPrepareQuery sets it to the header's id
	// before the read.
	t.SelectAll();
	t.AddParam("p1", aIDBudget);
	t.AddFilterColumn(aIDBudget);
	t.AddSortColumn(aMese);
}

template <class Rec>
Rec* RigaDelMese(const DBTSlaveBuffered& righe, int nMese)
{
	// Linear scan that returns the first row of the month, or nullptr when the buffer has no such
	// month; GetDuplicateKeyPos keeps months unique among the budget rows.
	for (int i = 0; i < righe.GetSize(); ++i)
		if (auto* p = static_cast<Rec*>(righe.GetRow(i)); p->f_Mese == nMese)
			return p;
	return nullptr;
}
}  // namespace

// ---- range of months ---------------------------------------------------------------------------

int Kvz_RangeMesi::Conta() const
{
	// Index 0 is never counted, so a range such as "0-2" marks mesi[0] but Conta gives 2.
	int n = 0;
	for (int m = 1; m <= 12; ++m)
		n += mesi[m] ? 1 : 0;
	return n;
}

Kvz_RangeMesi Kvz_LeggiRangeMesi(const CString& strRange)
{
	Kvz_RangeMesi range;
	// The trailing comma makes the separator branch close the last number as well.
	const std::string testo = std::string(strRange.GetString()) + ",";
	// Any character outside the set returns at once with valido false and no month marked.
	for (char c : testo)
		if (std::string_view("0123456789,- ").find(c) == std::string_view::npos)
			return range;
	range.valido = true;
	int numero = 0;  // an empty number counts as 0
	int da = -1;     // unset
	for (char c : testo)
	{
		if (c >= '0' && c <= '9')
		{
			// Capping at 13 keeps long digit strings from overflowing: "999" stays 13, and the
			// marking loop then stops at 12.
			numero = std::min(numero * 10 + (c - '0'), kMeseFuoriRange);
			continue;
		}
		if (c == '-')
		{
			// A dash closes the start of a span; a dash with no digits before it starts the span
			// at 0.
			da = numero;
			numero = 0;
			continue;
		}
		// Reached on a comma or a space, both of which close an item; with no dash before it, the
		// item is a single month (da equals numero).
		if (da < 0)
			da = numero;
		// Trace of "1-3,5": '1' then '-' give da=1, '3' and ',' mark months 1 to 3, and '5' with
		// the added comma marks 5. A reversed "5-3" marks nothing, and an empty string marks only
		// index 0, so Conta gives 0.
		for (int m = std::max(da, 0); m <= std::min(numero, 12); ++m)
			range.mesi[m] = true;
		da = -1;
		numero = 0;
	}
	return range;
}

// ---- header buffer -----------------------------------------------------------------------------

Kvz_DBTBudgetTesta::Kvz_DBTBudgetTesta(CAbstractFormDoc* pDocument)
	: DBTMaster(Kvz_TBudgetTesta::GetThisClass(), pDocument, _T("DBTBudgetTesta"))
{
}

void Kvz_DBTBudgetTesta::OnDefineQuery()
{
	Kvz_TBudgetTesta* pRec = GetBudgetTesta();
	m_pTable->SelectAll();
	// The header is read by its own IDBudget; OnPrepareQuery sets p1 from the record before each
	// read.
	m_pTable->AddParam("p1", pRec->f_IDBudget);
	m_pTable->AddFilterColumn(pRec->f_IDBudget);
}

void Kvz_DBTBudgetTesta::OnPrepareQuery()
{
	m_pTable->SetParamValue("p1", GetBudgetTesta()->f_IDBudget);
}

void Kvz_DBTBudgetTesta::OnEnableControlsForFind()
{
	Kvz_TBudgetTesta* pRec = GetBudgetTesta();
	// These header fields are the ones usable as criteria in find mode.
	for (DataObj* p : std::initializer_list<DataObj*>{&pRec->f_ContoKvz, &pRec->f_CentroCommessa, &pRec->f_Esercizio,
													  &pRec->f_TipoBudget, &pRec->f_Descrizione})
		p->SetFindable(TRUE);
}

void Kvz_DBTBudgetTesta::OnDisableControlsForEdit()
{
	Kvz_TBudgetTesta* pRec = GetBudgetTesta();
	// Once a budget exists its year, type, account and cost centre/job are locked, since its rows
	// carry them as keys.
	for (DataObj* p : std::initializer_list<DataObj*>{&pRec->f_Esercizio, &pRec->f_TipoBudget, &pRec->f_ContoKvz,
													  &pRec->f_CentroCommessa})
		p->SetReadOnly(TRUE);
}

void Kvz_DBTBudgetTesta::OnPrepareBrowser(SqlTable* pTable)
{
	auto* pRec = static_cast<Kvz_TBudgetTesta*>(pTable->GetRecord());
	pTable->SelectAll();
	pTable->AddSortColumn(pRec->f_Esercizio);
	pTable->AddSortColumn(pRec->f_ContoKvz);
	pTable->AddSortColumn(pRec->f_TipoBudget);
	// Budgets of one account's cost centres share the three: browse them in a fixed order.
	pTable->AddSortColumn(pRec->f_CentroCommessa);
	pTable->AddSortColumn(pRec->f_IDBudget);
}

// ---- month rows --------------------------------------------------------------------------------

Kvz_DBTBudgetRighe::Kvz_DBTBudgetRighe(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TEnhBudgetRighe::GetThisClass(), pDocument, _T("DBTBudgetRighe"), TRUE, TRUE)
{
}

Kvz_TBudgetTesta* Kvz_DBTBudgetRighe::GetTesta() const
{
	// The master's record is the header, and both row buffers take their keys from it.
	return static_cast<Kvz_TBudgetTesta*>(GetMaster()->GetRecord());
}

Kvz_CBudgetDoc* Kvz_DBTBudgetRighe::GetBudgetDoc() const
{
	return static_cast<Kvz_CBudgetDoc*>(GetDocument());
}

Kvz_TEnhBudgetRighe* Kvz_DBTBudgetRighe::GetRigaMese(int nMese) const
{
	return RigaDelMese<Kvz_TEnhBudgetRighe>(*this, nMese);
}

void Kvz_DBTBudgetRighe::OnDefineQuery()
{
	auto* pRec = static_cast<Kvz_TBudgetRighe*>(GetRecord());
	DefinisciQueryRighe(*m_pTable, pRec->f_IDBudget, pRec->f_Mese);
}

void Kvz_DBTBudgetRighe::OnPrepareQuery()
{
	m_pTable->SetParamValue("p1", GetTesta()->f_IDBudget);
}

void Kvz_DBTBudgetRighe::OnPreparePrimaryKey(int, SqlRecord* pRec)
{
	// The rows are read by budget type, year, account and cost centre/job: they follow the header.
	auto* pRiga = static_cast<Kvz_TBudgetRighe*>(pRec);
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	pRiga->f_IDBudget = pTesta->f_IDBudget;
	pRiga->f_ContoKvz = pTesta->f_ContoKvz;
	pRiga->f_TipoCentroComm = pTesta->f_TipoCentroComm;
	pRiga->f_CentroCommessa = pTesta->f_CentroCommessa;
	pRiga->f_Esercizio = pTesta->f_Esercizio;
	pRiga->f_TipoBudget = pTesta->f_TipoBudget;
}

void Kvz_DBTBudgetRighe::OnPrepareRow(int nRow, SqlRecord* pRec)
{
	auto* pRiga = static_cast<Kvz_TEnhBudgetRighe*>(pRec);
	// Keys first. From the second row on, a new row also takes the VAT code and payment terms of
	// the row before it, so a new month starts with the codes of the previous one; the first row
	// returns with the keys only.
	OnPreparePrimaryKey(nRow, pRec);
	if (nRow <= 0)
		return;
	const Kvz_TEnhBudgetRighe* pPrec = GetRiga(nRow - 1);
	pRiga->f_CodIVA = pPrec->f_CodIVA;
	pRiga->f_CondPag = pPrec->f_CondPag;
	PreparaRiga(pRiga);
}

void Kvz_DBTBudgetRighe::OnPrepareAuxColumns(SqlRecord* pRec)
{
	PreparaRiga(static_cast<Kvz_TEnhBudgetRighe*>(pRec));
}

void Kvz_DBTBudgetRighe::PreparaRiga(Kvz_TEnhBudgetRighe* pRiga)
{
	DescriviCodici(pRiga);
	// Snapshot of the amount as read or prepared, kept beside the editable f_ImportoMese.
	pRiga->l_OldImportoMese = pRiga->f_ImportoMese;
}

void Kvz_DBTBudgetRighe::DescriviCodici(Kvz_TEnhBudgetRighe* pRiga)
{
	Kvz_CBudgetDoc* pDoc = GetBudgetDoc();
	// Both descriptions are cleared first, so an empty code or one the lookup does not find shows
	// no stale text.
	pRiga->l_DescrCondPag.Clear();
	pRiga->l_DescrIVA.Clear();
	if (!pRiga->f_CondPag.IsEmpty() && pDoc->m_pHKLPaymentTerms->FindRecord(&pRiga->f_CondPag))
		pRiga->l_DescrCondPag = pDoc->m_pHKLPaymentTerms->GetRecord()->f_Description;
	if (!pRiga->f_CodIVA.IsEmpty() && pDoc->m_pHKLTAX->FindRecord(&pRiga->f_CodIVA))
		pRiga->l_DescrIVA = pDoc->m_pHKLTAX->GetRecord()->f_Description;
}

DataObj* Kvz_DBTBudgetRighe::GetDuplicateKeyPos(SqlRecord* pRec)
{
	// The month is the duplicate key: the buffer allows one row per month.
	return &static_cast<Kvz_TBudgetRighe*>(pRec)->f_Mese;
}

// ---- financial rows ----------------------------------------------------------------------------

Kvz_DBTBudgetFinanzRighe::Kvz_DBTBudgetFinanzRighe(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TEnhBudgetFinanzRighe::GetThisClass(), pDocument, _T("DBTBudgetFinanzRighe"), TRUE, FALSE)
{
}

Kvz_TBudgetTesta* Kvz_DBTBudgetFinanzRighe::GetTesta() const
{
	return static_cast<Kvz_TBudgetTesta*>(GetMaster()->GetRecord());
}

Kvz_TEnhBudgetFinanzRighe* Kvz_DBTBudgetFinanzRighe::GetRigaMese(int nMese) const
{
	return RigaDelMese<Kvz_TEnhBudgetFinanzRighe>(*this, nMese);
}

void Kvz_DBTBudgetFinanzRighe::OnDefineQuery()
{
	auto* pRec = static_cast<Kvz_TBudgetFinanzRighe*>(GetRecord());
	DefinisciQueryRighe(*m_pTable, pRec->f_IDBudget, pRec->f_Mese);
}

void Kvz_DBTBudgetFinanzRighe::OnPrepareQuery()
{
	m_pTable->SetParamValue("p1", GetTesta()->f_IDBudget);
}

void Kvz_DBTBudgetFinanzRighe::OnPreparePrimaryKey(int, SqlRecord* pRec)
{
	auto* pRiga = static_cast<Kvz_TBudgetFinanzRighe*>(pRec);
	// Financial rows carry both ids of the header: the budget's and its financial budget's.
	pRiga->f_IDBudget = GetTesta()->f_IDBudget;
	pRiga->f_IDBudgetFinanz = GetTesta()->f_IDBudgetFinanz;
}

void Kvz_DBTBudgetFinanzRighe::OnPrepareRow(int nRow, SqlRecord* pRec)
{
	OnPreparePrimaryKey(nRow, pRec);
}

void Kvz_DBTBudgetFinanzRighe::OnPrepareAuxColumns(SqlRecord* pRec)
{
	auto* pRiga = static_cast<Kvz_TEnhBudgetFinanzRighe*>(pRec);
	// Snapshots of the six figures as read, kept beside the stored ones.
	pRiga->l_OldImportoMese = pRiga->f_ImportoMese;
	pRiga->l_OldImpostaMese = pRiga->f_ImpostaMese;
	pRiga->l_OldImportoMeseAnnoPrec = pRiga->f_ImportoMeseAnnoPrec;
	pRiga->l_OldImpostaMeseAnnoPrec = pRiga->f_ImpostaMeseAnnoPrec;
	pRiga->l_OldImportoMeseAnnoSucc = pRiga->f_ImportoMeseAnnoSucc;
	pRiga->l_OldImpostaMeseAnnoSucc = pRiga->f_ImpostaMeseAnnoSucc;
	// l_TotaleRiga adds the amount and the prior-year amount; l_TotaleRigaAP adds the tax and the
	// prior-year tax.
	pRiga->l_TotaleRiga = pRiga->f_ImportoMese + pRiga->f_ImportoMeseAnnoPrec;
	pRiga->l_TotaleRigaAP = pRiga->f_ImpostaMese + pRiga->f_ImpostaMeseAnnoPrec;
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_CBudgetDoc, Kvz_CUtilizzaFormuleDoc)
	ON_EN_VALUE_CHANGED(IDC_BDG_ESERCIZIO, OnEsercizioChanged)
	ON_EN_VALUE_CHANGED(IDC_BDG_CONTO, OnContoKvzChanged)
	ON_EN_VALUE_CHANGED(IDC_BDG_CDC_COMM, OnCentroCommessaChanged)
	ON_EN_VALUE_CHANGED(IDC_BDG_RIGHE_IMPORTO, OnImportoChanged)
	ON_EN_VALUE_CHANGED(IDC_BDG_RIGHE_COND_PAG, OnCondPagChanged)
	ON_EN_VALUE_CHANGED(IDC_BDG_RIGHE_COD_IVA, OnCodIVAChanged)
	ON_EN_VALUE_CHANGED(IDC_BDG_PER_TOTALE, OnRipartizioneChanged)
	ON_EN_VALUE_CHANGED(IDC_BDG_PER_TRIMESTRE, OnRipartizioneChanged)
	ON_EN_VALUE_CHANGED(IDC_BDG_PER_FORMULA, OnRipartizioneChanged)
	ON_BN_CLICKED(IDC_BDG_PER_TOTALE, OnRipartizioneChanged)
	ON_BN_CLICKED(IDC_BDG_PER_TRIMESTRE, OnRipartizioneChanged)
	ON_BN_CLICKED(IDC_BDG_RIPARTISCI, OnRipartisci)
	ON_BN_CLICKED(IDC_BDG_CREA_BUDGET_FINANZ, OnCreaBudgetFinanz)
	ON_BN_CLICKED(IDC_BDG_ANNO_PRECEDENTE, OnBudgetAnnoPrecedente)
	ON_TCN_SELCHANGE(IDC_BDG_TABBER, OnTabChanged)
END_MESSAGE_MAP()

Kvz_CBudgetDoc::Kvz_CBudgetDoc() = default;

Kvz_CBudgetDoc::~Kvz_CBudgetDoc() = default;

BOOL Kvz_CBudgetDoc::OnOpenDocument(const DocInvocationInfo* pInfo)
{
	CBaseDocument* pCaller = pInfo ? pInfo->m_pCallerDocument : nullptr;
	// An adjustments caller is checked first; the budget selection is recorded only when the
	// caller is not one.
	if (auto* pAssest = dynamic_cast<Kvz_ChiamanteBudget*>(pCaller))
	{
		m_pChiamanteAssest = pAssest;
		m_pDocChiamanteAssest = pCaller;
	}
	else if (auto* pSelez = dynamic_cast<Kvz_CSelezBudgetDoc*>(pCaller))
		m_pChiamanteSelez = pSelez;
	const bool bChiamante = m_pChiamanteAssest || m_pChiamanteSelez;
	// The caller's frame stays disabled while the budget is open; it is enabled again on close or,
	// below, when the opening fails.
	if (bChiamante && pCaller->GetMasterFrame())
		pCaller->GetMasterFrame()->EnableWindow(FALSE);
	if (Kvz_CUtilizzaFormuleDoc::OnOpenDocument(pInfo))
		return TRUE;
	// Not opened: the caller takes input again.
	if (bChiamante && pCaller->GetMasterFrame())
		pCaller->GetMasterFrame()->EnableWindow(TRUE);
	m_pChiamanteAssest = nullptr;
	m_pDocChiamanteAssest = nullptr;
	m_pChiamanteSelez = nullptr;
	return FALSE;
}

void Kvz_CBudgetDoc::DimenticaChiamante()
{
	m_pChiamanteAssest = nullptr;
	m_pDocChiamanteAssest = nullptr;
	m_pChiamanteSelez = nullptr;
}

void Kvz_CBudgetDoc::OnCloseDocument()
{
	// AfxExistWebServiceStateObject checks that the caller still exists before any call is made on
	// it.
	if (m_pChiamanteAssest && AfxExistWebServiceStateObject(m_pDocChiamanteAssest))
	{
		// The adjustments reload their budget figures so that they reflect what was saved here;
		// BudgetChiuso is told only after their frame is enabled again.
		m_pChiamanteAssest->CaricaDatiBudget();
		if (m_pDocChiamanteAssest->GetMasterFrame())
			m_pDocChiamanteAssest->GetMasterFrame()->EnableWindow(TRUE);
		m_pChiamanteAssest->BudgetChiuso(this);
		m_pDocChiamanteAssest->UpdateDataView();
	}
	else if (m_pChiamanteSelez && AfxExistWebServiceStateObject(m_pChiamanteSelez))
	{
		// A budget just created shows in the preview too, so that the next opening edits it.
		m_pChiamanteSelez->RiempiDBTBudget(m_pChiamanteSelez->GetRigaContoCorrente());
		if (m_pChiamanteSelez->GetMasterFrame())
			m_pChiamanteSelez->GetMasterFrame()->EnableWindow(TRUE);
		// The selection's reference is cleared only when it points to this document.
		if (m_pChiamanteSelez->m_pBudgetDoc == this)
			m_pChiamanteSelez->m_pBudgetDoc = nullptr;
	}
	// The caller pointers are dropped before the base close, so nothing later reaches a caller
	// through them.
	DimenticaChiamante();
	ADMDispose();
	Kvz_CUtilizzaFormuleDoc::OnCloseDocument();
}

BOOL Kvz_CBudgetDoc::OnAttachData()
{
	if (!Kvz_CUtilizzaFormuleDoc::OnAttachData())
		return FALSE;
	SetFormTitle(Testo(_T("Budget")));
	// The adjustments show the budget of their own account.
	if (m_pChiamanteAssest)
		SetBrowseOnCreate(TRUE);

	// Account and cost-centre lookups for the header; VAT and payment-terms lookups for the rows,
	// with MustExistData set and EnableAddOnFly off.
	m_pHKLAnagContiKvz = new KVZ_HKLAnagContiKvz;
	m_pHKLAnagContiKvz->SetSelTipoConto(KVZ_HKLAnagContiKvz::ALL);
	Attach(m_pHKLAnagContiKvz, CString());
	m_pHKLCentriCommContiKvz = new Kvz_HKLCentriCommContiKvz;
	Attach(m_pHKLCentriCommContiKvz, CString());
	m_pHKLTAX = new HKLTAX;
	m_pHKLTAX->EnableAddOnFly(FALSE);
	m_pHKLTAX->MustExistData(TRUE);
	Attach(m_pHKLTAX, CString());
	m_pHKLPaymentTerms = new HKLPaymentTerms;
	m_pHKLPaymentTerms->EnableAddOnFly(FALSE);
	m_pHKLPaymentTerms->MustExistData(TRUE);
	Attach(m_pHKLPaymentTerms, CString());

	m_pDBTBudgetTesta = new Kvz_DBTBudgetTesta(this);
	m_pDBTBudgetRighe = new Kvz_DBTBudgetRighe(this);
	m_pDBTBudgetRighe->SetPreloadStep(-1);
	m_pDBTBudgetFinanzRighe = new Kvz_DBTBudgetFinanzRighe(this);
	m_pDBTBudgetFinanzRighe->SetPreloadStep(-1);
	// Both row buffers are slaves of the header, and the header is attached to the document last.
	m_pDBTBudgetTesta->Attach(m_pDBTBudgetRighe);
	m_pDBTBudgetTesta->Attach(m_pDBTBudgetFinanzRighe);
	m_pDivider = std::make_unique<Divider>(this);
	return Attach(m_pDBTBudgetTesta);
}

BOOL Kvz_CBudgetDoc::OnPrepareAuxData()
{
	Kvz_CUtilizzaFormuleDoc::OnPrepareAuxData();
	Kvz_TBudgetTesta* pTesta = GetTesta();
	const FormMode mode = GetFormMode();
	const BOOL bModifica = mode == NEW || mode == EDIT;
	m_bAbilitaRipartisci = bModifica;
	m_bAbilitaCreaFinanz = bModifica;
	m_Range.Clear();
	const DataDate oggi = AfxGetApplicationDate();
	if (mode == NEW)
	{
		// Budget ids come from Kvz_IDManager under item 2 of the archive kind.
		Kvz_IDManager idMng(DataEnum(E_KVZ_SPECIEARCHIVIO, 2), this);
		DataLng id;
		// Without its identifier no budget can be made: what asked for one (a double click on a
		// selection, a new record) did not happen, and says so.
		if (!idMng.GetNextID(id))
		{
			AfxMessageBox(Kvz_ConMotivo(_T("Nuovo budget non creato: il suo identificativo non si può assegnare."), idMng),
						  MB_OK | MB_ICONERROR);
			AfxNoteRefusal();
			return FALSE;
		}
		pTesta->f_IDBudget = id;
		pTesta->f_DataCreazione = oggi;
		pTesta->f_DataUltModifica = oggi;
		// The year defaults to that of the application date; the callers below may replace it
		// along with the other keys.
		pTesta->f_Esercizio = oggi.Year();
		if (m_pChiamanteAssest)
			m_pChiamanteAssest->ChiaveNuovoBudget(*pTesta);
		else if (m_pChiamanteSelez)
		{
			pTesta->f_Esercizio = m_pChiamanteSelez->m_Anno;
			// With no type selected, item 0 of the enum is used, as OnContoKvzChanged does.
			pTesta->f_TipoCentroComm = m_pChiamanteSelez->m_TipoCentroCommSel.IsEmpty()
										   ? DataEnum(E_KVZ_TIPOCENTROCOMM, 0)
										   : m_pChiamanteSelez->m_TipoCentroCommSel;
			pTesta->f_TipoBudget = m_pChiamanteSelez->m_TipoBudget;
			pTesta->f_ContoKvz = m_pChiamanteSelez->m_ContoSel;
			pTesta->f_CentroCommessa = m_pChiamanteSelez->m_CentroCommSel;
			pTesta->f_Descrizione = m_pChiamanteSelez->m_DescriBudget;
		}
		// A new budget always starts with exactly twelve storable rows, months 1 to 12.
		m_pDBTBudgetRighe->RemoveAll(TRUE);
		for (int nMese = 1; nMese <= 12; ++nMese)
		{
			auto* pRiga = static_cast<Kvz_TEnhBudgetRighe*>(m_pDBTBudgetRighe->AddRecord());
			pRiga->f_Mese = nMese;
			pRiga->SetStorable();
		}
	}
	else if (mode == EDIT)
	{
		pTesta->f_DataUltModifica = oggi;
		if (m_pChiamanteSelez && !m_pChiamanteSelez->m_DescriBudget.IsEmpty())
		{
			pTesta->f_Descrizione = m_pChiamanteSelez->m_DescriBudget;
			// A description taken from the selection counts as a change, so the save question
			// covers it.
			SetModifiedFlag();
		}
	}

	// Taken now and committed at once, like the budget's own id: one taken inside a save that
	// then failed would go back with its rollback while the header kept it.
	if (bModifica && pTesta->f_IDBudgetFinanz.IsEmpty())
		AssegnaIDBudgetFinanz();

	m_pHKLAnagContiKvz->SetSelEsercizio(pTesta->f_Esercizio);
	m_pHKLAnagContiKvz->FindRecord(&pTesta->f_ContoKvz);
	m_pHKLCentriCommContiKvz->SetSelContoKvz(pTesta->f_ContoKvz);
	m_pHKLCentriCommContiKvz->SetSelEsercizio(pTesta->f_Esercizio);
	m_pHKLCentriCommContiKvz->FindRecord(&pTesta->f_CentroCommessa);

	// 0 means total, 1 quarters and 2 formula; any other value leaves all three flags FALSE.
	const WORD nRipartiz = pTesta->f_TipoRipartizImporti.GetItemValue();
	m_bPerTotale = nRipartiz == 0;
	m_bPerTrimestre = nRipartiz == 1;
	m_bPerFormula = nRipartiz == 2;

	// Zeroed first, so a missing financial header, one not found or a failed read shows zero
	// totals.
	m_TotaliFinanz.Azzera();
	if (!pTesta->f_IDBudgetFinanz.IsEmpty())
	{
		try
		{
			Jex_TRBudgetFinanzTesta finanz(this);
			if (finanz.FindRecord(pTesta->f_IDBudgetFinanz) == TableReader::FOUND)
				m_TotaliFinanz.Leggi(*finanz.GetRecord());
		}
		catch (const SqlException& e)
		{
			e.ShowError(_T(""));
		}
	}
	SetPStrFormula(&pTesta->f_Formula);
	// The running column is recomputed in every mode; the split rules apply only while the form
	// can be edited.
	RicalcolaProgressivi();
	if (bModifica)
		RegoleRipartizione();
	return TRUE;
}

void Kvz_CBudgetDoc::OnGoInBrowseMode()
{
	// In browse mode neither the split button nor the financial-budget button is enabled.
	m_bAbilitaRipartisci = FALSE;
	m_bAbilitaCreaFinanz = FALSE;
}

void Kvz_CBudgetDoc::RicalcolaProgressivi()
{
	// A balance-sheet account's month is a balance at the month's end: its running figure is the
	// month's own, not a sum of balances.
	const BOOL bPatrimoniale = ContoPatrimoniale();
	DataMon progressivo;
	for (int i = 0; i < m_pDBTBudgetRighe->GetSize(); ++i)
	{
		Kvz_TEnhBudgetRighe* pRiga = m_pDBTBudgetRighe->GetRiga(i);
		// Example with months of 100 and 200: an income account shows 100 and 300, a balance-sheet
		// account shows 100 and 200.
		progressivo = bPatrimoniale ? double(pRiga->f_ImportoMese) : progressivo + pRiga->f_ImportoMese;
		pRiga->l_ProgressivoImporto = progressivo;
	}
	// Unless a total is typed to be split, the budget's total is its months' sum.
	if (!m_bPerTotale)
		GetTesta()->f_TotBudget = progressivo;
}

BOOL Kvz_CBudgetDoc::ContoPatrimoniale()
{
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	if (!m_pHKLAnagContiKvz || pTesta->f_ContoKvz.IsEmpty())
		return FALSE;
	// The account lookup is narrowed to the header's year before the search.
	m_pHKLAnagContiKvz->SetSelEsercizio(pTesta->f_Esercizio);
	DataStr conto = pTesta->f_ContoKvz;
	return m_pHKLAnagContiKvz->FindRecord(&conto) &&
		   m_pHKLAnagContiKvz->GetRecord()->f_TipoConto == DataEnum(E_TIPOCONTO, 1);
}

BOOL Kvz_CBudgetDoc::IsTabFinanziarioAttivo() const
{
	CBaseTabDialog* pTab = m_pTabber ? m_pTabber->GetActiveDialog() : nullptr;
	// TRUE only when a tabber exists and its active page is the financial rows.
	return pTab && pTab->IsKindOf(RUNTIME_CLASS(Kvz_CRigheBudgetFinanzTabDlg));
}

void Kvz_CBudgetDoc::RegoleRipartizione()
{
	Kvz_TBudgetTesta* pTesta = GetTesta();
	DataMon* trimestri[] = {&pTesta->f_TotTrimestre1, &pTesta->f_TotTrimestre2, &pTesta->f_TotTrimestre3,
							&pTesta->f_TotTrimestre4};
	const FormMode mode = GetFormMode();
	if (IsTabFinanziarioAttivo())
	{
		// On the financial tab every split control is read-only and the split button is off,
		// whatever the mode.
		m_bPerTotale.SetReadOnly(TRUE);
		m_bPerTrimestre.SetReadOnly(TRUE);
		m_bAbilitaRipartisci = FALSE;
		pTesta->f_TotBudget.SetReadOnly(TRUE);
		m_Range.SetReadOnly(TRUE);
		for (DataMon* p : trimestri)
			p->SetReadOnly(TRUE);
	}
	else
	{
		m_bPerTotale.SetReadOnly(FALSE);
		m_bPerTrimestre.SetReadOnly(FALSE);
		// The split button is enabled only in NEW or EDIT.
		m_bAbilitaRipartisci = mode == NEW || mode == EDIT;
		// The total and the range can be typed only in total mode; the quarters only in quarter
		// mode.
		pTesta->f_TotBudget.SetReadOnly(!m_bPerTotale);
		m_Range.SetReadOnly(!m_bPerTotale);
		for (DataMon* p : trimestri)
			p->SetReadOnly(!m_bPerTrimestre);
	}
	if (!m_bPerTotale)
	{
		// Leaving total mode drops the range and recomputes, so the total becomes the months' sum
		// again.
		m_Range.Clear();
		RicalcolaProgressivi();
	}
	if (!m_bPerTrimestre)
		for (DataMon* p : trimestri)
			p->Clear();
	// A stored formula split is shown; this form neither offers nor edits it.
	m_bPerFormula.SetReadOnly(TRUE);
	pTesta->f_Formula.SetReadOnly(TRUE);
}

void Kvz_CBudgetDoc::OnRipartizioneChanged()
{
	RegoleRipartizione();
	UpdateDataView();
}

void Kvz_CBudgetDoc::OnTabChanged()
{
	if (GetFormMode() == NEW || GetFormMode() == EDIT)
		RegoleRipartizione();
	UpdateDataView();
}

void Kvz_CBudgetDoc::OnEsercizioChanged()
{
	const DataInt& esercizio = GetTesta()->f_Esercizio;
	// Both lookups follow the new year, so accounts and cost centres are searched in that year.
	m_pHKLAnagContiKvz->SetSelEsercizio(esercizio);
	m_pHKLCentriCommContiKvz->SetSelEsercizio(esercizio);
	UpdateDataView();
}

void Kvz_CBudgetDoc::OnContoKvzChanged()
{
	Kvz_TBudgetTesta* pTesta = GetTesta();
	// The cost centre belonged to the previous account: it is cleared along with its type and
	// description, and its lookup is narrowed to the new account and year.
	pTesta->f_CentroCommessa.Clear();
	pTesta->f_TipoCentroComm = DataEnum(E_KVZ_TIPOCENTROCOMM, 0);
	m_pHKLCentriCommContiKvz->GetRecord()->f_Descrizione.Clear();
	m_pHKLCentriCommContiKvz->SetSelContoKvz(pTesta->f_ContoKvz);
	m_pHKLCentriCommContiKvz->SetSelEsercizio(pTesta->f_Esercizio);
	UpdateDataView();
}

void Kvz_CBudgetDoc::OnCentroCommessaChanged()
{
	Kvz_TBudgetTesta* pTesta = GetTesta();
	// An empty code resets the type to item 0; a code the lookup does not find leaves the type as
	// it was.
	if (pTesta->f_CentroCommessa.IsEmpty())
		pTesta->f_TipoCentroComm = DataEnum(E_KVZ_TIPOCENTROCOMM, 0);
	else if (m_pHKLCentriCommContiKvz->FindRecord(&pTesta->f_CentroCommessa))
		pTesta->f_TipoCentroComm = m_pHKLCentriCommContiKvz->GetRecord()->f_Tipo;
	UpdateDataView();
}

void Kvz_CBudgetDoc::OnImportoChanged()
{
	RicalcolaProgressivi();
	UpdateDataView();
}

void Kvz_CBudgetDoc::PropagaCodice(DataStr Kvz_TBudgetRighe::*pCodice, DataStr Kvz_TEnhBudgetRighe::*pDescr)
{
	const int nCorrente = m_pDBTBudgetRighe->GetCurrentRowIdx();
	Kvz_TEnhBudgetRighe* pRiga = m_pDBTBudgetRighe->GetRiga(nCorrente);
	if (!pRiga)
		return;
	// The current row's descriptions are refreshed first, so that they are copied together with
	// the code.
	m_pDBTBudgetRighe->DescriviCodici(pRiga);
	for (int i = nCorrente + 1; i < m_pDBTBudgetRighe->GetSize(); ++i)
	{
		Kvz_TEnhBudgetRighe* pDopo = m_pDBTBudgetRighe->GetRiga(i);
		// Only later rows with an empty code are filled; earlier rows and codes already set stay
		// as they are. Example: a code set on the fourth row fills the empty ones among rows 5 to
		// 12.
		if (!(pDopo->*pCodice).IsEmpty())
			continue;
		pDopo->*pCodice = pRiga->*pCodice;
		pDopo->*pDescr = pRiga->*pDescr;
		pDopo->SetStorable();
	}
	UpdateDataView();
}

void Kvz_CBudgetDoc::OnCondPagChanged()
{
	PropagaCodice(&Kvz_TBudgetRighe::f_CondPag, &Kvz_TEnhBudgetRighe::l_DescrCondPag);
}

void Kvz_CBudgetDoc::OnCodIVAChanged()
{
	PropagaCodice(&Kvz_TBudgetRighe::f_CodIVA, &Kvz_TEnhBudgetRighe::l_DescrIVA);
}

BOOL Kvz_CBudgetDoc::Rifiuta(const CString& strMessaggio, UINT nFocus)
{
	AfxMessageBox(strMessaggio, MB_OK | MB_ICONERROR);
	if (nFocus)
		SetCtrlFocus(nFocus);
	// Always FALSE, so that a check can end with return Rifiuta(...); a focus id of 0 moves no
	// focus.
	return FALSE;
}

// ---- split of the totals -----------------------------------------------------------------------

void Kvz_CBudgetDoc::OnRipartisci()
{
	// PreparaRigheBudget runs only for an empty buffer, and its failure stops the split.
	if (m_pDBTBudgetRighe->GetSize() == 0 && !PreparaRigheBudget())
		return;
	SetModifiedFlag();
	const Kvz_TBudgetTesta* pTesta = GetTesta();
	if (m_bPerTotale)
	{
		// An empty range spreads the total over months 1 to 12.
		if (m_Range.IsEmpty())
			SpargiAlCentesimo(1, 12, pTesta->f_TotBudget);
		else if (!ApplicaRange())
			return;
	}
	else if (m_bPerTrimestre)
	{
		const DataMon* trimestri[] = {&pTesta->f_TotTrimestre1, &pTesta->f_TotTrimestre2, &pTesta->f_TotTrimestre3,
									  &pTesta->f_TotTrimestre4};
		// q=0 covers months 1 to 3 and q=3 months 10 to 12; each quarter's figure is spread over
		// its own three months.
		for (int q = 0; q < 4; ++q)
			SpargiAlCentesimo(3 * q + 1, 3 * q + 3, *trimestri[q]);
	}
	// In formula mode nothing is spread and only the running column and total are recomputed.
	RicalcolaProgressivi();
	UpdateDataView();
}

BOOL Kvz_CBudgetDoc::ApplicaRange()
{
	const Kvz_RangeMesi range = Kvz_LeggiRangeMesi(m_Range.GetString());
	if (!range.valido)
		return Rifiuta(Testo(_T("Il range indicato contiene caratteri non validi.")), IDC_BDG_RANGE);
	const int nMesi = range.Conta();
	// With no month from 1 to 12 marked, nothing changes and the split counts as done.
	if (nMesi == 0)
		return TRUE;
	std::vector<Kvz_TEnhBudgetRighe*> righe;
	// Rows are collected in ascending month; marked months missing from the buffer are skipped,
	// and the total is shared among those that are present.
	for (int nMese = 1; nMese <= 12; ++nMese)
		if (range.mesi[nMese])
			if (Kvz_TEnhBudgetRighe* pRiga = m_pDBTBudgetRighe->GetRigaMese(nMese))
				righe.push_back(pRiga);
	AssegnaAlCentesimo(righe, GetTesta()->f_TotBudget);
	return TRUE;
}

void Kvz_CBudgetDoc::SpargiAlCentesimo(int nDalMese, int nAlMese, double totale)
{
	std::vector<Kvz_TEnhBudgetRighe*> righe;
	for (int nMese = nDalMese; nMese <= nAlMese; ++nMese)
		if (Kvz_TEnhBudgetRighe* pRiga = m_pDBTBudgetRighe->GetRigaMese(nMese))
			righe.push_back(pRiga);
	AssegnaAlCentesimo(righe, totale);
}

void Kvz_CBudgetDoc::AssegnaAlCentesimo(const std::vector<Kvz_TEnhBudgetRighe*>& aRighe, double totale)
{
	// Part i goes to row i, so the caller's order decides which month gets which part; both
	// callers pass ascending months.
	const std::vector<double> importi = Kvz_RipartisciAlCentesimo(totale, static_cast<int>(aRighe.size()));
	for (size_t i = 0; i < aRighe.size(); ++i)
		aRighe[i]->f_ImportoMese = importi[i];
}

// ---- prior year --------------------------------------------------------------------------------

void Kvz_CBudgetDoc::OnBudgetAnnoPrecedente()
{
	// The budget document is opened before the lookup; when no budget is found the message is
	// shown and MostraBudget is never called.
	Kvz_ADMBudgetObj* pADM = Kvz_ADMBudgetObj::ApriDocumentoBudget(kNamespaceBudget);
	if (!pADM)
		return;
	const DataLng id = CercaBudget();
	if (id.IsEmpty())
	{
		AfxMessageBox(Testo(_T("Non e' stato definito il budget per l'anno precedente.")), MB_OK | MB_ICONINFORMATION);
		return;
	}
	pADM->MostraBudget(id);
}

// ---- form --------------------------------------------------------------------------------------

void Kvz_CBudgetView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CBudgetDoc*>(GetDocument());
	Kvz_TBudgetTesta* pRec = pDoc->GetTesta();
	AddLink(IDC_BDG_ESERCIZIO, _T("Esercizio"), RUNTIME_CLASS(CIntEdit), &pRec->f_Esercizio);
	AddLink(IDC_BDG_DATA_CREAZIONE, _T("Data creazione"), RUNTIME_CLASS(CDateStatic), &pRec->f_DataCreazione);
	AddLink(IDC_BDG_DATA_ULT_MODIFICA, _T("Ultima modifica"), RUNTIME_CLASS(CDateStatic), &pRec->f_DataUltModifica);
	AddLink(IDC_BDG_TIPO_BUDGET, _T("Tipo budget"), RUNTIME_CLASS(Kvz_TipoBudgetInputCombo), &pRec->f_TipoBudget);
	AddLink(IDC_BDG_DESCRIZIONE, _T("Descrizione"), RUNTIME_CLASS(CStrEdit), &pRec->f_Descrizione);
	AddLink(IDC_BDG_CONTO, _T("Conto raggruppato"), RUNTIME_CLASS(CStrEdit), &pRec->f_ContoKvz, pDoc->m_pHKLAnagContiKvz);
	AddLink(IDC_BDG_CONTO_DESCRI, _T("BDG_CONTO_DESCRI"), RUNTIME_CLASS(CStrStatic),
			&pDoc->m_pHKLAnagContiKvz->GetRecord()->f_Descrizione);
	AddLink(IDC_BDG_CDC_COMM, _T("Centro/commessa"), RUNTIME_CLASS(CStrEdit), &pRec->f_CentroCommessa,
			pDoc->m_pHKLCentriCommContiKvz);
	AddLink(IDC_BDG_CONTO_DESCRI_CDC_COMM, _T("BDG_CONTO_DESCRI_CDC_COMM"), RUNTIME_CLASS(CStrStatic),
			&pDoc->m_pHKLCentriCommContiKvz->GetRecord()->f_Descrizione);
	AddLink(IDC_BDG_CONTO_TIPO_CDC_COMM, _T("BDG_CONTO_TIPO_CDC_COMM"), RUNTIME_CLASS(CEnumStatic),
			&pRec->f_TipoCentroComm);
	// The three radios are one group, keyed by IDC_BDG_PER_TOTALE.
	AddRadio(IDC_BDG_PER_TOTALE, _T("BDG_PER_TOTALE"), &pDoc->m_bPerTotale, IDC_BDG_PER_TOTALE);
	AddRadio(IDC_BDG_PER_TRIMESTRE, _T("BDG_PER_TRIMESTRE"), &pDoc->m_bPerTrimestre, IDC_BDG_PER_TOTALE);
	AddRadio(IDC_BDG_PER_FORMULA, _T("BDG_PER_FORMULA"), &pDoc->m_bPerFormula, IDC_BDG_PER_TOTALE);
	AddLink(IDC_BDG_TOT_BUDGET, _T("Totale budget"), RUNTIME_CLASS(CMoneyEdit), &pRec->f_TotBudget);
	AddLink(IDC_BDG_TOT_TRIM1, _T("1° trimestre"), RUNTIME_CLASS(CMoneyEdit), &pRec->f_TotTrimestre1);
	AddLink(IDC_BDG_TOT_TRIM2, _T("2° trimestre"), RUNTIME_CLASS(CMoneyEdit), &pRec->f_TotTrimestre2);
	AddLink(IDC_BDG_TOT_TRIM3, _T("3° trimestre"), RUNTIME_CLASS(CMoneyEdit), &pRec->f_TotTrimestre3);
	AddLink(IDC_BDG_TOT_TRIM4, _T("4° trimestre"), RUNTIME_CLASS(CMoneyEdit), &pRec->f_TotTrimestre4);
	if (auto* pFormula = static_cast<Kvz_CFormulaEdit*>(
			AddLink(IDC_BDG_FORMULA, _T("Formula"), RUNTIME_CLASS(Kvz_CFormulaEdit), &pRec->f_Formula)))
		pFormula->SetPos(0);
	AddLink(IDC_BDG_RANGE, _T("BDG_RANGE"), RUNTIME_CLASS(CStrEdit), &pDoc->m_Range);
	AddLink(IDC_BDG_RIPARTISCI, _T("BDG_RIPARTISCI"), RUNTIME_CLASS(CExtButton), &pDoc->m_bAbilitaRipartisci);
	AddLink(IDC_BDG_CREA_BUDGET_FINANZ, _T("CREA_BUDGET_FINANZ"), RUNTIME_CLASS(CExtButton), &pDoc->m_bAbilitaCreaFinanz);
	// Bound to m_bSempre rather than to a mode flag such as the two buttons above.
	AddLink(IDC_BDG_ANNO_PRECEDENTE, _T("Budget anno precedente"), RUNTIME_CLASS(CExtButton), &pDoc->m_bSempre);
	auto* pTabber = static_cast<Kvz_CTabberBudget*>(
		AddLink(IDC_BDG_TABBER, _T("BDG_TABBER"), RUNTIME_CLASS(Kvz_CTabberBudget), nullptr));
	// Kept so that IsTabFinanziarioAttivo can tell which page is active.
	pDoc->m_pTabber = pTabber;
	pTabber->AddDialog(RUNTIME_CLASS(Kvz_CRigheBudgetTabDlg), IDD_BDG_RIGHE, Testo(_T("Righe budget")));
	// Offered too: the user sees the months the amounts are paid in.
	pTabber->AddDialog(RUNTIME_CLASS(Kvz_CRigheBudgetFinanzTabDlg), IDD_BDG_RIGHE_FINANZ, Testo(_T("Budget finanziario")));
	SetLabels({{_T("BDG_CONTO_DESCRI"), _T("Descrizione conto")},
			   {_T("BDG_CONTO_DESCRI_CDC_COMM"), _T("Descrizione centro/commessa")},
			   {_T("BDG_CONTO_TIPO_CDC_COMM"), _T("Tipo centro/commessa")},
			   {_T("BDG_PER_TOTALE"), _T("Per totale")},
			   {_T("BDG_PER_TRIMESTRE"), _T("Per trimestre")},
			   {_T("BDG_PER_FORMULA"), _T("Per formula")},
			   {_T("BDG_RANGE"), _T("Mesi")},
			   {_T("BDG_RIPARTISCI"), _T("Ripartisci")},
			   {_T("CREA_BUDGET_FINANZ"), _T("Crea budget finanziario")},
			   {_T("BDG_TABBER"), _T("Righe")}});
}

void Kvz_CRigheBudgetTabDlg::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CBudgetDoc*>(GetDocument());
	AddLink(IDC_BDG_RIGHE, _T("Righe budget"), RUNTIME_CLASS(Kvz_RigheBudgetBodyEdit), pDoc->m_pDBTBudgetRighe);
}

void Kvz_CRigheBudgetFinanzTabDlg::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CBudgetDoc*>(GetDocument());
	AddLink(IDC_BDG_FIN_RIGHE, _T("Righe budget finanziario"), RUNTIME_CLASS(Kvz_RigheBudgetFinanzBodyEdit),
			pDoc->m_pDBTBudgetFinanzRighe);
	AddLink(IDC_BDG_FIN_TOTALE, _T("BDG_FIN_TOTALE"), RUNTIME_CLASS(CMoneyStatic), &pDoc->m_TotaliFinanz.totale);
	const UINT ids[] = {IDC_BDG_FIN_TOT_TRIM1, IDC_BDG_FIN_TOT_TRIM2, IDC_BDG_FIN_TOT_TRIM3, IDC_BDG_FIN_TOT_TRIM4};
	const LPCTSTR nomi[] = {_T("BDG_FIN_TOT_TRIM1"), _T("BDG_FIN_TOT_TRIM2"), _T("BDG_FIN_TOT_TRIM3"),
							_T("BDG_FIN_TOT_TRIM4")};
	for (int i = 0; i < 4; ++i)
		AddLink(ids[i], nomi[i], RUNTIME_CLASS(CMoneyStatic), &pDoc->m_TotaliFinanz.trimestri[i]);
	SetLabels({{_T("BDG_FIN_TOTALE"), _T("Totale finanziario")},
			   {_T("BDG_FIN_TOT_TRIM1"), _T("1° trimestre finanziario")},
			   {_T("BDG_FIN_TOT_TRIM2"), _T("2° trimestre finanziario")},
			   {_T("BDG_FIN_TOT_TRIM3"), _T("3° trimestre finanziario")},
			   {_T("BDG_FIN_TOT_TRIM4"), _T("4° trimestre finanziario")}});
}

void Kvz_RigheBudgetBodyEdit::Customize()
{
	auto* pDoc = static_cast<Kvz_CBudgetDoc*>(GetDBT()->GetDocument());
	auto* pRec = static_cast<Kvz_TEnhBudgetRighe*>(GetDBT()->GetRecord());
	AddColumn(IDC_BDG_RIGHE_MESE, _T("Mese"), _T("Mese"), RUNTIME_CLASS(CIntEdit), pRec->f_Mese, 4);
	AddColumn(IDC_BDG_RIGHE_IMPORTO, _T("Importo"), _T("Importo"), RUNTIME_CLASS(CMoneyEdit), pRec->f_ImportoMese, 16);
	AddColumn(IDC_BDG_RIGHE_PROGRESSIVO, _T("Progressivo"), _T("Progressivo"), RUNTIME_CLASS(CMoneyStatic),
			  pRec->l_ProgressivoImporto, 16);
	AddColumn(IDC_BDG_RIGHE_COD_IVA, _T("CodiceIVA"), _T("Codice IVA"), RUNTIME_CLASS(CStrEdit), pRec->f_CodIVA, 6, 1,
			  pDoc->m_pHKLTAX);
	AddColumn(IDC_BDG_RIGHE_DES_IVA, _T("DescrizioneIva"), _T("Descrizione iva"), RUNTIME_CLASS(CStrStatic),
			  pRec->l_DescrIVA, 20);
	AddColumn(IDC_BDG_RIGHE_COND_PAG, _T("CondPagamento"), _T("Cond. pagamento"), RUNTIME_CLASS(CStrEdit),
			  pRec->f_CondPag, 8, 1, pDoc->m_pHKLPaymentTerms);
	AddColumn(IDC_BDG_RIGHE_DES_COND_PAG, _T("DescrizioneCondPag"), _T("Descrizione cond. pag."),
			  RUNTIME_CLASS(CStrStatic), pRec->l_DescrCondPag, 20);
	SetMultipleLinesPerRow();
}

void Kvz_RigheBudgetFinanzBodyEdit::Customize()
{
	auto* pRec = static_cast<Kvz_TEnhBudgetFinanzRighe*>(GetDBT()->GetRecord());
	struct Colonna
	{
		UINT nID;
		LPCTSTR szNome, szTitolo;
		DataObj& dato;
	};
	const Colonna colonne[] = {
		{IDC_BDG_FIN_IMPORTO, _T("Importo"), _T("Importo"), pRec->f_ImportoMese},
		{IDC_BDG_FIN_IMPORTO_AP, _T("ImportoAnnoPrec"), _T("Importo anno prec."), pRec->f_ImportoMeseAnnoPrec},
		{IDC_BDG_FIN_TOTALE_IMPORTO, _T("TotaleImporto"), _T("Totale importo"), pRec->l_TotaleRiga},
		{IDC_BDG_FIN_IMPOSTA, _T("Imposta"), _T("Imposta"), pRec->f_ImpostaMese},
		{IDC_BDG_FIN_IMPOSTA_AP, _T("ImpostaAnnoPrec"), _T("Imposta anno prec."), pRec->f_ImpostaMeseAnnoPrec},
		{IDC_BDG_FIN_TOTALE_IMPOSTA, _T("TotaleImposta"), _T("Totale imposta"), pRec->l_TotaleRigaAP},
	};
	// The financial grid is read-only: the month and six money columns are all static, and rows
	// can be neither added, inserted nor deleted.
	AddColumn(IDC_BDG_FIN_MESE, _T("Mese"), _T("Mese"), RUNTIME_CLASS(CIntStatic), pRec->f_Mese, 4)->SetReadOnly();
	for (const Colonna& c : colonne)
		AddColumn(c.nID, c.szNome, Testo(c.szTitolo), RUNTIME_CLASS(CMoneyStatic), c.dato, 16)->SetReadOnly();
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
	SetMultipleLinesPerRow();
}
