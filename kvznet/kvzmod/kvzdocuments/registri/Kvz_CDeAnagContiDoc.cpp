/*
 * Maintains one year's grouped account at a time, with its grid of cost-centre and job splits, and
 * keeps the base plan, budgets, links and symbols that depend on it in step. The master buffer
 * reads the account by year and code; the slave buffer reads its splits and stamps each new row
 * with the master's keys. The document attaches lookups for the linked account, the budget code,
 * cost centres and jobs, and swaps the code column's lookup to follow each row's type. A save runs
 * OnOkTransaction (checks on percentages, ledger type and duplicates, removed splits, the moved
 * link, optional alignment of the flagged accounts, missing base-plan heads and months) and then
 * OnWrittenTransaction. A delete is gated by CanDoDeleteRecord and carried out by
 * OnDeleteTransaction. TrovaTesta, CercaIDPianoBase and CreaPianoBase share m_Teste and its buffer
 * m_Testa: TrovaTesta opens m_Teste on demand, and the other two close it when they finish.
 */
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeAnagContiDoc.h"

#include <memory>
#include <set>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_Percentuale.h"
#include "kvznet/kvzmod/kvzcomponents/GestIds.h"
#include "kvznet/kvzmod/kvzcomponents/Kvz_NuovoPianoBase.h"
#include "kvznet/kvzmod/kvzdbl/KvzDblLunghezze.h"
#include "kvznet/kvzmod/kvzdbl/KvzNetSettings.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetFinanzRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetFinanzTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodiciBudget.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TContatoriCodici.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TContatoriDettaglio.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRigaDett.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRipartizioniAssestamento.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CBudgetDoc.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CentroDelConto.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_DBTCodeList.h"
#include "kvznet/kvzmod/kvzcomponents/Kvz_ContoPadre.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_RicontoUtilizzi.h"
#include "platform/erp/erpledgerdbl/TCostCenters.h"
#include "platform/erp/erpledgerdbl/TJobs.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"

namespace {
// The tag under which every text of this document is loaded and every release trace is filed.
const char* const kSource = "Kvz_CDeAnagContiDoc";

// Item value 1 of the account type marks a balance-sheet account; every other value counts as not
// balance-sheet here.
bool IsPatrimoniale(const DataEnum& aTipoConto)
{
	return aTipoConto.GetItemValue() == 1;
}

// Item value 1 of a split's type marks a job; any other value is handled as a cost centre by the
// lookups and the messages.
bool IsCommessa(const DataEnum& aTipo)
{
	return aTipo.GetItemValue() == 1;
}

// The host's ledger types: an economic account is a cost or a revenue, a balance-sheet one any
// of the others.
constexpr WORD kMastroAttivita = 0;
constexpr WORD kMastroCosti = 3;
constexpr WORD kMastroRicavi = 4;

// A fit holds when exactly one of "the ledger is costs or revenues" and "the account is
// balance-sheet" is true. A balance-sheet account with ledger 3 gives true != true, so no fit; an
// economic account with ledger 4 gives true != false, a fit; the same account with ledger 0 gives
// false != false, no fit.
bool MastroDelTipo(const DataEnum& aTipoConto, const DataEnum& aTipoMastro)
{
	const bool bEconomico = aTipoMastro.GetItemValue() == kMastroCosti || aTipoMastro.GetItemValue() == kMastroRicavi;
	return bEconomico != IsPatrimoniale(aTipoConto);
}

// What a new account's ledger type becomes when the one it has does not fit its account type.
DataEnum MastroProposto(const DataEnum& aTipoConto)
{
	// Each proposal passes MastroDelTipo for its own type, so a proposed ledger never trips the
	// ledger check in OnOkTransaction.
	return DataEnum(E_TIPOMASTRO, IsPatrimoniale(aTipoConto) ? kMastroAttivita : kMastroCosti);
}

// The rules of the other registers on the year, the code and the description. A value of a
// stored account that breaks them (a longer code or description the import took from the
// host's chart) is kept as it is: that field is left without its rule while the account is shown.
void ApplicaRegoleCampi(Kvz_TAnagContiKvz& rec, bool bNuovo)
{
	// Each field gets its rule first. For a stored account (bNuovo false) the current value is
	// then checked, and a non-empty message means the value breaks the rule, so the rule is
	// replaced by an empty FieldRule. A new account always keeps all three rules.
	auto regola = [&](DataObj& campo, const FieldRule& r) {
		campo.SetFieldRule(r);
		if (!bNuovo && !CheckFieldRule(campo, CString(), false).IsEmpty())
			campo.SetFieldRule(FieldRule());
	};
	// The year, the code and the description get their rules in turn; the code's and the
	// description's lengths come from the shared kKvz length constants.
	regola(rec.f_Esercizio, {FieldRule::YEAR, 0, true});
	regola(rec.f_ContoKvz, {FieldRule::CODE, kKvzLenCodice, true});
	regola(rec.f_Descrizione, {FieldRule::TEXT, kKvzLenDescrizione, false});
}
}  // namespace

// ---- master record buffer ----------------------------------------------------------------------

Kvz_DBTDeAnagConti::Kvz_DBTDeAnagConti(CRuntimeClass* pClass, CAbstractFormDoc* pDocument)
	: DBTMaster(pClass, pDocument, _T("DBTDeAnagConti"))
{
}

// The master is found by year (p2) and code (p1). Both values are bound in OnPrepareQuery from the
// record's current fields, so both must be set before the account is read.
void Kvz_DBTDeAnagConti::OnDefineQuery()
{
	Kvz_TAnagContiKvz* pRec = GetAnagConti();
	m_pTable->SelectAll();
	m_pTable->AddParam("p2", pRec->f_Esercizio);
	m_pTable->AddFilterColumn(pRec->f_Esercizio);
	m_pTable->AddParam("p1", pRec->f_ContoKvz);
	m_pTable->AddFilterColumn(pRec->f_ContoKvz);
}

void Kvz_DBTDeAnagConti::OnPrepareQuery()
{
	m_pTable->SetParamValue("p2", GetAnagConti()->f_Esercizio);
	m_pTable->SetParamValue("p1", GetAnagConti()->f_ContoKvz);
}

// In find mode these six fields become search criteria, and the rules that would block a long code
// or description are lifted.
void Kvz_DBTDeAnagConti::OnEnableControlsForFind()
{
	Kvz_TAnagContiKvz* pRec = GetAnagConti();
	for (DataObj* p : {static_cast<DataObj*>(&pRec->f_Esercizio), static_cast<DataObj*>(&pRec->f_ContoKvz),
					   static_cast<DataObj*>(&pRec->f_TipoConto), static_cast<DataObj*>(&pRec->f_TipoMastro),
					   static_cast<DataObj*>(&pRec->f_Descrizione), static_cast<DataObj*>(&pRec->f_ContoCollegato)})
		p->SetFindable(TRUE);
	// A search may name any account the import wrote, however long its code or description.
	pRec->f_Esercizio.SetFieldRule(FieldRule::AnYear());
	pRec->f_ContoKvz.SetFieldRule(FieldRule());
	pRec->f_Descrizione.SetFieldRule(FieldRule());
}

// Once stored, the key (year, code) and both types are fixed in the form. Running
// ApplicaRegolaTipoConto afterwards keeps the link and inversion fields in step with the stored
// type.
void Kvz_DBTDeAnagConti::OnDisableControlsForEdit()
{
	Kvz_TAnagContiKvz* pRec = GetAnagConti();
	pRec->f_Esercizio.SetReadOnly(TRUE);
	pRec->f_ContoKvz.SetReadOnly(TRUE);
	pRec->f_TipoConto.SetReadOnly(TRUE);
	pRec->f_TipoMastro.SetReadOnly(TRUE);
	ApplicaRegolaTipoConto();
}

void Kvz_DBTDeAnagConti::OnDisableControlsForAddNew()
{
	ApplicaRegolaTipoConto();
}

// A balance-sheet account has no linked account and no sign inversion, so both fields are
// read-only for it. This runs for edit, for add-new, after a change of type and after
// OnPrepareAuxData fills a new record's defaults.
void Kvz_DBTDeAnagConti::ApplicaRegolaTipoConto()
{
	Kvz_TAnagContiKvz* pRec = GetAnagConti();
	const BOOL bPatrimoniale = IsPatrimoniale(pRec->f_TipoConto);
	pRec->f_InversioneSegno.SetReadOnly(bPatrimoniale);
	pRec->f_ContoCollegato.SetReadOnly(bPatrimoniale);
}

// SetError is reached only when the year or the code is empty, thanks to the short-circuit of &&;
// when both are filled the check passes without it.
BOOL Kvz_DBTDeAnagConti::OnCheckPrimaryKey()
{
	Kvz_TAnagContiKvz* pRec = GetAnagConti();
	return !((pRec->f_Esercizio.IsEmpty() || pRec->f_ContoKvz.IsEmpty()) &&
			 SetError(AfxLoadSourceString(_T("Indicare sia l'esercizio che il codice conto."), kSource)));
}

// Browsing walks the accounts of the application date's year.
void Kvz_DBTDeAnagConti::OnPrepareBrowser(SqlTable* pTable)
{
	// The filter takes the application date's year and not the record's, so browsing from an
	// account of another year walks the current year's accounts in code order.
	Kvz_TAnagContiKvz* pRec = GetAnagConti();
	pTable->SelectAll();
	pTable->AddParam("p2", pRec->f_Esercizio);
	pTable->AddFilterColumn(pRec->f_Esercizio);
	pTable->SetParamValue("p2", DataInt(AfxGetApplicationDate().Year()));
	pTable->AddSortColumn(pRec->f_ContoKvz);
}

// A search may name any year: the year is one of its criteria.
void Kvz_DBTDeAnagConti::OnPrepareFindQuery(SqlTable* pTable)
{
	// No filter is added: every year's accounts are found, sorted by year and then by code.
	Kvz_TAnagContiKvz* pRec = GetAnagConti();
	pTable->SelectAll();
	pTable->AddSortColumn(pRec->f_Esercizio);
	pTable->AddSortColumn(pRec->f_ContoKvz);
}

// ---- split rows --------------------------------------------------------------------------------

Kvz_DBTCentriCommesse::Kvz_DBTCentriCommesse(CRuntimeClass* pClass, CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(pClass, pDocument, _T("DBTCentriCommesse"), TRUE, TRUE)
{
}

Kvz_TAnagContiKvz* Kvz_DBTCentriCommesse::GetMasterRecord() const
{
	return static_cast<Kvz_TAnagContiKvz*>(GetMaster()->GetRecord());
}

Kvz_TCentriCommesseContiKvz* Kvz_DBTCentriCommesse::GetCentroCommessa(int nRow) const
{
	return static_cast<Kvz_TCentriCommesseContiKvz*>(GetRow(nRow));
}

// Returns null when no row is current, and every caller checks for that. The trace fires only when
// a row exists and is of another record class.
Kvz_TCentriCommesseContiKvz* Kvz_DBTCentriCommesse::GetCurrentRecord() const
{
	SqlRecord* p = GetCurrentRow();
	ASSERT_RELEASE_TRACE(!p || p->IsKindOf((Kvz_TCentriCommesseContiKvz::GetThisClass())),
						 "Kvz_DBTCentriCommesse::GetCurrentRecord", kSource);
	return static_cast<Kvz_TCentriCommesseContiKvz*>(p);
}

// The splits of the master account: the same year and code, in order of their cost-centre or job
// code.
void Kvz_DBTCentriCommesse::OnDefineQuery()
{
	auto* pRec = static_cast<Kvz_TCentriCommesseContiKvz*>(GetRecord());
	m_pTable->SelectAll();
	m_pTable->AddParam("p2", pRec->f_Esercizio);
	m_pTable->AddFilterColumn(pRec->f_Esercizio);
	m_pTable->AddParam("p1", pRec->f_ContoKvz);
	m_pTable->AddFilterColumn(pRec->f_ContoKvz);
	m_pTable->AddSortColumn(pRec->f_CentroCommessa);
}

void Kvz_DBTCentriCommesse::OnPrepareQuery()
{
	m_pTable->SetParamValue("p2", GetMasterRecord()->f_Esercizio);
	m_pTable->SetParamValue("p1", GetMasterRecord()->f_ContoKvz);
}

// A new row takes the master's year and code, so it belongs to that account. When the master was
// entered by hand the row is marked manual too, and that flag is what makes CreaPianoBase give the
// row a base plan on save.
void Kvz_DBTCentriCommesse::OnPreparePrimaryKey(int, SqlRecord* pRec)
{
	auto* pRow = static_cast<Kvz_TCentriCommesseContiKvz*>(pRec);
	const Kvz_TAnagContiKvz* pMaster = GetMasterRecord();
	pRow->f_Esercizio = pMaster->f_Esercizio;
	pRow->f_ContoKvz = pMaster->f_ContoKvz;
	if (pMaster->f_InseritoManualmente)
		pRow->f_InseritoManualmente = TRUE;
}

// A row holding anything must name its cost centre or job: without a code it would stand for
// the whole account in the base plan.
BOOL Kvz_DBTCentriCommesse::OnCheckPrimaryKey(int nRow, SqlRecord* pRec)
{
	auto* pRow = static_cast<Kvz_TCentriCommesseContiKvz*>(pRec);
	return !(pRow->f_CentroCommessa.IsEmpty() &&
			 SetError(CString::Formatted(
				 AfxLoadSourceString(_T("Riga %d: indicare il codice del centro di costo o della commessa."), kSource),
				 nRow + 1)));
}

// Every row after the first copies the type of the row above, so a run of jobs needs its type
// chosen only once; row 0 keeps the record's default type.
void Kvz_DBTCentriCommesse::OnPrepareRow(int nRow, SqlRecord* pRec)
{
	if (nRow < 1)
		return;
	if (Kvz_TCentriCommesseContiKvz* pAbove = GetCentroCommessa(nRow - 1))
		static_cast<Kvz_TCentriCommesseContiKvz*>(pRec)->f_Tipo = pAbove->f_Tipo;
}

// The code and type are kept before the row goes, because OnAfterDeleteRow and CancellaCdcComm
// need them once the row has left the grid. The deletion itself is never refused here.
BOOL Kvz_DBTCentriCommesse::OnBeforeDeleteRow(int nRow)
{
	if (Kvz_TCentriCommesseContiKvz* pRow = GetCentroCommessa(nRow))
	{
		m_CodiceCancellato = pRow->f_CentroCommessa;
		m_TipoCancellato = pRow->f_Tipo;
	}
	return TRUE;
}

// Asks only when the master has the flag and a code was captured, so deleting a row without a code
// asks nothing.
void Kvz_DBTCentriCommesse::OnAfterDeleteRow(int)
{
	if (!GetMasterRecord()->f_AggiungiCdcCommAuto || m_CodiceCancellato.IsEmpty())
		return;
	// Shown as it is; no is the answer nobody gives, as the deletion elsewhere commits at once.
	if (AfxMessageBox(_T("Cancellare i centri e le commesse su tutti i conti con il flag?"),
					  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
		static_cast<Kvz_CDeAnagContiDoc*>(GetDocument())->CancellaCdcComm();
}

// The split code is the field that gets the focus when two rows share a key.
DataObj* Kvz_DBTCentriCommesse::GetDuplicateKeyPos(SqlRecord* pRec)
{
	return &static_cast<Kvz_TCentriCommesseContiKvz*>(pRec)->f_CentroCommessa;
}

// The row is shown 1-based: an error on row index 2 reads "riga 3", followed by the type's text
// and the code.
CString Kvz_DBTCentriCommesse::GetDuplicateKeyMsg(SqlRecord* pRec)
{
	const auto* pRow = static_cast<Kvz_TCentriCommesseContiKvz*>(pRec);
	return CString::Formatted(AfxLoadSourceString(_T("Centri/Commesse, riga %d: %s %s esiste gia'."), kSource),
							  GetErrorRow() + 1, pRow->f_Tipo.FormatData().GetString(),
							  pRow->f_CentroCommessa.GetString().GetString());
}

// A row counts as empty when it has no code and no description and both percentages are zero as
// DataPerc judges them. Such a row is not treated as a split to check or save.
BOOL Kvz_DBTCentriCommesse::IsEmptyData(SqlRecord* pRec)
{
	auto* pRow = static_cast<Kvz_TCentriCommesseContiKvz*>(pRec);
	const DataPerc perc;
	return pRow->f_CentroCommessa.IsEmpty() && pRow->f_Descrizione.IsEmpty() && perc.IsZero(pRow->f_PercRipartizione) &&
		   perc.IsZero(pRow->f_PercRipartizioneBudget);
}

// ---- grid --------------------------------------------------------------------------------------

void Kvz_CentriCommesseBodyEdit::Customize()
{
	// The code column starts with the jobs lookup. The control's pointer is stored in the document
	// so that OnTipoRigaChanged and OnPrepareAuxData can switch its lookup between jobs and cost
	// centres.
	auto* pDoc = static_cast<Kvz_CDeAnagContiDoc*>(GetDBT()->GetDocument());
	auto* pRec = static_cast<Kvz_TCentriCommesseContiKvz*>(GetDBT()->GetRecord());
	AddColumn(IDC_ANAGCONTI_CC_TIPO, _T("Tipo"), AfxLoadSourceString(_T("Tipo"), kSource), RUNTIME_CLASS(CEnumCombo),
			  pRec->f_Tipo, 12);
	ColumnInfo* pCodice =
		AddColumn(IDC_ANAGCONTI_CC_CODICE, _T("Codice"), AfxLoadSourceString(_T("Codice"), kSource),
				  RUNTIME_CLASS(CStrEdit), pRec->f_CentroCommessa, 12, 1, pDoc->m_pHKLJobs);
	AddColumn(IDC_ANAGCONTI_CC_DESCRIZIONE, _T("Descrizione"), AfxLoadSourceString(_T("Descrizione"), kSource),
			  RUNTIME_CLASS(CStrEdit), pRec->f_Descrizione, 32);
	AddColumn(IDC_ANAGCONTI_CC_RIPARTIZIONE, _T("Ripartizione"), AfxLoadSourceString(_T("% ripartizione"), kSource),
			  RUNTIME_CLASS(CPercEdit), pRec->f_PercRipartizione, 8);
	AddColumn(IDC_ANAGCONTI_CC_RIPARTIZIONE_BUDGET, _T("RipartizioneBudget"),
			  AfxLoadSourceString(_T("% ripartizione budget"), kSource), RUNTIME_CLASS(CPercEdit),
			  pRec->f_PercRipartizioneBudget, 8);
	SetMultipleLinesPerRow(TRUE);
	// With no column returned, m_pCodiceCtrl stays null and every lookup switch is skipped.
	pDoc->m_pCodiceCtrl = pCodice ? pCodice->GetParsedCtrl() : nullptr;
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_CDeAnagContiDoc, CAbstractFormDoc)
	ON_EN_VALUE_CHANGED(IDC_ANAGCONTI_ESERCIZIO, OnTipoContoChanged)
	ON_EN_VALUE_CHANGED(IDC_ANAGCONTI_CONTO, OnTipoContoChanged)
	ON_EN_VALUE_CHANGED(IDC_ANAGCONTI_TIPOCONTO, OnTipoContoChanged)
	ON_EN_VALUE_CHANGED(IDC_ANAGCONTI_COLLEGATO, OnContoCollegatoChanged)
	ON_EN_VALUE_CHANGED(IDC_ANAGCONTI_CC_TIPO, OnTipoRigaChanged)
	ON_BEN_ROW_CHANGED(IDC_ANAGCONTI_CENTRI, OnTipoRigaChanged)
	ON_EN_VALUE_CHANGED(IDC_ANAGCONTI_CC_CODICE, OnCodiceRigaChanged)
END_MESSAGE_MAP()

Kvz_CDeAnagContiDoc::Kvz_CDeAnagContiDoc() : m_Teste(&m_Testa, nullptr, this) {}

// Closes m_Teste if a lookup left it open, then frees the two managers created in OnAttachData.
Kvz_CDeAnagContiDoc::~Kvz_CDeAnagContiDoc()
{
	if (m_Teste.IsOpen())
		m_Teste.Close();
	delete m_pIdMng;
	delete m_pNumMng;
}

// Null before OnAttachData has created the master buffer.
Kvz_TAnagContiKvz* Kvz_CDeAnagContiDoc::GetAnagConti() const
{
	return m_pDBTDeAnagConti ? m_pDBTDeAnagConti->GetAnagConti() : nullptr;
}

// The lookups are created and attached before the buffers, so the view's links and the grid's code
// column can reach them. The splits' buffer is attached under the master, so it follows the
// master's key.
BOOL Kvz_CDeAnagContiDoc::OnAttachData()
{
	SetFormTitle(AfxLoadSourceString(_T("Anagrafica conti raggruppati"), kSource));

	m_pHKLContiKvz = new KVZ_HKLAnagContiKvz();
	m_pHKLCodiciBudget = new Kvz_HKLCodiciBudget();
	m_pHKLJobs = new HKLJobs();
	m_pHKLCostCenters = new HKLCostCenters();
	// A split names a cost centre or job of the host: a base plan of an unknown one stands for nothing.
	m_pHKLJobs->MustExistData(TRUE);
	m_pHKLCostCenters->MustExistData(TRUE);
	Attach(m_pHKLContiKvz, CString());
	Attach(m_pHKLCodiciBudget, CString());
	Attach(m_pHKLJobs, CString());
	Attach(m_pHKLCostCenters, CString());

	m_pDBTDeAnagConti = new Kvz_DBTDeAnagConti(RUNTIME_CLASS(Kvz_TAnagContiKvz), this);
	m_pDBTCentriCommesse = new Kvz_DBTCentriCommesse(RUNTIME_CLASS(Kvz_TCentriCommesseContiKvz), this);
	m_pDBTCentriCommesse->SetPreloadStep(-1);
	m_pDBTDeAnagConti->Attach(m_pDBTCentriCommesse);

	// These managers supply the identifier and the number that Kvz_NumeraNuovoPianoBase gives each
	// new base-plan head in CreaPianoBase.
	m_pIdMng = new Kvz_IDManager(DataEnum(E_KVZ_SPECIEARCHIVIO, 0), this);
	m_pNumMng = new Kvz_NumNonFiscManager(DataEnum(E_KVZ_TIPODOCUMENTO, 0), this);

	// m_Teste writes new heads through the document's updatable session, with autocommit set.
	m_Teste.SetSqlSession(GetUpdatableSqlSession());
	m_Teste.SetAutocommit(TRUE);

	return Attach(m_pDBTDeAnagConti);
}

// The field rules come first, and a new account keeps all of them. A new account takes the
// application year, or the application date's year when that is 0, and the types remembered by
// SalvaDatiPrecedenti. A remembered ledger that does not fit is replaced: a balance-sheet type
// remembered with ledger Costs gets kMastroAttivita.
BOOL Kvz_CDeAnagContiDoc::OnPrepareAuxData()
{
	Kvz_TAnagContiKvz* pRec = GetAnagConti();
	ApplicaRegoleCampi(*pRec, GetFormMode() == NEW);
	if (GetFormMode() == NEW)
	{
		const int nAnno = AfxGetApplicationYear();
		pRec->f_Esercizio = nAnno ? nAnno : AfxGetApplicationDate().Year();
		CKvzNetSettings settings;
		pRec->f_TipoConto = DataEnum(E_TIPOCONTO, settings.GetDatiPrecTipoConto().GetItemValue());
		pRec->f_TipoMastro = DataEnum(E_TIPOMASTRO, settings.GetDatiPrecNaturaDelConto().GetItemValue());
		if (!MastroDelTipo(pRec->f_TipoConto, pRec->f_TipoMastro))
			pRec->f_TipoMastro = MastroProposto(pRec->f_TipoConto);
		pRec->f_InseritoManualmente = TRUE;
		pRec->f_ProponiInAssest = TRUE;
		pRec->f_ModifInAssest = TRUE;
		// The field states were set before the remembered type came in.
		m_pDBTDeAnagConti->ApplicaRegolaTipoConto();
	}

	// The linked-account lookup lists the opposite kind: economic accounts for a balance-sheet
	// account, balance-sheet ones otherwise, restricted to the record's year.
	m_pHKLContiKvz->SetSelTipoConto(IsPatrimoniale(pRec->f_TipoConto) ? KVZ_HKLAnagContiKvz::ECONOMICI
																	   : KVZ_HKLAnagContiKvz::PATRIMONIALI);
	m_pHKLContiKvz->SetSelEsercizio(pRec->f_Esercizio);

	// The linked account's description is read by year and code; it is empty when the link is
	// empty or names no account of that year.
	Kvz_TRAnagContiKvz conti(this);
	m_DesContoCollegato = conti.FindRecord(pRec->f_Esercizio, pRec->f_ContoCollegato) == TableReader::FOUND
							  ? conti.GetRecord()->f_Descrizione
							  : DataStr();

	// Loads the budget code's record, whose description the view shows as static text.
	m_pHKLCodiciBudget->FindRecord(&pRec->f_CodiceBudget, FALSE, FALSE, FALSE);

	// Outside browse, the code column's lookup starts from the first row's type. Moving to another
	// row switches it again through OnTipoRigaChanged.
	if (GetFormMode() != BROWSE && m_pDBTCentriCommesse->GetSize() > 0 && m_pCodiceCtrl)
		m_pCodiceCtrl->ReattachHotKeyLink(LookupDelTipo(m_pDBTCentriCommesse->GetCentroCommessa(0)->f_Tipo), FALSE);
	return TRUE;
}

// Jobs for item 1, cost centres for any other type, in step with IsCommessa.
HotKeyLink* Kvz_CDeAnagContiDoc::LookupDelTipo(const DataEnum& aTipo) const
{
	return IsCommessa(aTipo) ? static_cast<HotKeyLink*>(m_pHKLJobs) : static_cast<HotKeyLink*>(m_pHKLCostCenters);
}

// Item 0 lists balance-sheet accounts. Any other item lists economic ones and, when asked, clears
// the sign inversion.
void Kvz_CDeAnagContiDoc::ApplicaSelezioneCollegato(BOOL bAzzeraInversione)
{
	Kvz_TAnagContiKvz* pRec = GetAnagConti();
	m_pHKLContiKvz->SetSelEsercizio(pRec->f_Esercizio);
	if (pRec->f_TipoConto.GetItemValue() == 0)
		m_pHKLContiKvz->SetSelTipoConto(KVZ_HKLAnagContiKvz::PATRIMONIALI);
	else
	{
		m_pHKLContiKvz->SetSelTipoConto(KVZ_HKLAnagContiKvz::ECONOMICI);
		if (bAzzeraInversione)
			pRec->f_InversioneSegno = FALSE;
	}
}

// The message map routes changes of the year and of the code here as well as changes of the type.
// A balance-sheet account loses its link and the shown description, and the lookup is re-filtered
// for the new year and type.
void Kvz_CDeAnagContiDoc::OnTipoContoChanged()
{
	Kvz_TAnagContiKvz* pRec = GetAnagConti();
	m_pDBTDeAnagConti->ApplicaRegolaTipoConto();
	// A new account's ledger type follows its account type.
	if (GetFormMode() == NEW && !MastroDelTipo(pRec->f_TipoConto, pRec->f_TipoMastro))
		pRec->f_TipoMastro = MastroProposto(pRec->f_TipoConto);
	if (IsPatrimoniale(pRec->f_TipoConto))
	{
		pRec->f_ContoCollegato.Clear();
		m_DesContoCollegato.Clear();
	}
	ApplicaSelezioneCollegato(TRUE);
	UpdateDataView();
}

// The description shows only when a code is typed and the lookup found it; the lookup's record is
// the last one it checked.
void Kvz_CDeAnagContiDoc::OnContoCollegatoChanged()
{
	m_DesContoCollegato = GetAnagConti()->f_ContoCollegato.IsEmpty() || !m_pHKLContiKvz->IsFound()
							  ? DataStr()
							  : m_pHKLContiKvz->GetRecord()->f_Descrizione;
	UpdateDataView();
}

// Runs when a row's type changes and when the current row changes. With no control or no current
// row, only the view is refreshed.
void Kvz_CDeAnagContiDoc::OnTipoRigaChanged()
{
	if (m_pCodiceCtrl)
		if (Kvz_TCentriCommesseContiKvz* pRow = m_pDBTCentriCommesse->GetCurrentRecord())
			m_pCodiceCtrl->ReattachHotKeyLink(LookupDelTipo(pRow->f_Tipo), FALSE);
	UpdateDataView();
}

// A code not found leaves the description empty. The row is marked manual either way, so
// CreaPianoBase gives it a base plan on save.
void Kvz_CDeAnagContiDoc::OnCodiceRigaChanged()
{
	if (Kvz_TCentriCommesseContiKvz* pRow = m_pDBTCentriCommesse->GetCurrentRecord())
	{
		HotKeyLink* pLookup = LookupDelTipo(pRow->f_Tipo);
		// The lookup of the other type may be the control's still: the description is read
		// from the one that names the row's type.
		const BOOL bTrovato = pLookup->FindRecord(&pRow->f_CentroCommessa, FALSE, FALSE, FALSE);
		if (IsCommessa(pRow->f_Tipo))
			pRow->f_Descrizione = bTrovato ? m_pHKLJobs->GetRecord()->f_Description : DataStr();
		else
			pRow->f_Descrizione = bTrovato ? m_pHKLCostCenters->GetRecord()->f_Description : DataStr();
		pRow->f_InseritoManualmente = TRUE;
	}
	UpdateDataView();
}

// ---- saving ------------------------------------------------------------------------------------

BOOL Kvz_CDeAnagContiDoc::OnOkTransaction()
{
	// The splits' percentages are shares of the account: each from 0 to 100.
	for (int i = 0; i < m_pDBTCentriCommesse->GetSize(); ++i)
	{
		// The first percentage out of range stops the save, naming the 1-based row and the column,
		// before any total is checked.
		const Kvz_TCentriCommesseContiKvz* pRiga = m_pDBTCentriCommesse->GetCentroCommessa(i);
		CString strErrore = Kvz_PercentualeFuoriDominio(pRiga->f_PercRipartizione, _T("% ripartizione"));
		if (strErrore.IsEmpty())
			strErrore = Kvz_PercentualeFuoriDominio(pRiga->f_PercRipartizioneBudget, _T("% ripartizione budget"));
		if (!strErrore.IsEmpty())
		{
			AfxMessageBox(CString::Formatted(AfxLoadSourceString(_T("Centri/Commesse, riga %d: %s"), kSource), i + 1,
											 strErrore.GetString()),
						  MB_OK | MB_ICONERROR);
			return FALSE;
		}
	}
	// Together they are shares of one whole: the centres' of each kind of share at most all of
	// it, and the jobs' likewise (the two split the account each on its own).
	for (const bool bBudget : {false, true})
		for (const bool bCommesse : {false, true})
		{
			// Four totals are checked: the plain and the budget share, each for cost centres and
			// for jobs. Two centres at 60 and 50 give 110 for the centres' plain share, which
			// Kvz_QuoteOltreIlTutto judges; the first non-empty message stops the save.
			double dTotale = 0;
			for (int i = 0; i < m_pDBTCentriCommesse->GetSize(); ++i)
			{
				const Kvz_TCentriCommesseContiKvz* pRiga = m_pDBTCentriCommesse->GetCentroCommessa(i);
				if (static_cast<bool>(IsCommessa(pRiga->f_Tipo)) == bCommesse)
					dTotale += bBudget ? pRiga->f_PercRipartizioneBudget : pRiga->f_PercRipartizione;
			}
			const CString strErrore = Kvz_QuoteOltreIlTutto(GetAnagConti()->f_ContoKvz,
															bBudget ? _T("% ripartizione budget") : _T("% ripartizione"),
															bCommesse, dTotale);
			if (strErrore.IsEmpty())
				continue;
			AfxMessageBox(strErrore, MB_OK | MB_ICONERROR);
			return FALSE;
		}
	// A new account whose code its year already has: refused with the reason before the
	// alignment or the base plan writes anything, or a counter is taken.
	if (GetFormMode() == NEW)
	{
		// For a new account the order is the ledger fit, then the lock, then the duplicate, so
		// nothing is locked or written for a misfit ledger.
		const Kvz_TAnagContiKvz* pRec = GetAnagConti();
		if (!MastroDelTipo(pRec->f_TipoConto, pRec->f_TipoMastro))
		{
			AfxMessageBox(CString::Formatted(
							  IsPatrimoniale(pRec->f_TipoConto)
								  ? AfxLoadSourceString(_T("Il tipo mastro %s non e' di un conto patrimoniale."), kSource)
								  : AfxLoadSourceString(
										_T("Il tipo mastro %s non e' di un conto economico: indicare Costi o Ricavi."),
										kSource),
							  pRec->f_TipoMastro.FormatData().GetString()),
						  MB_OK | MB_ICONWARNING);
			SetCtrlFocus(pRec->f_TipoMastro);
			return FALSE;
		}
		try
		{
			// When false, another save holds the accounts table; the user is told the company is
			// busy and nothing is saved.
			if (!Kvz_UnSalvataggioAllaVolta(GetContext(), pRec->GetTableName()))
			{
				AfxMessageBox(Kvz_AziendaOccupata(), MB_OK | MB_ICONWARNING);
				return FALSE;
			}
			Kvz_TRAnagContiKvz conti(this);
			if (conti.FindRecord(pRec->f_Esercizio, pRec->f_ContoKvz) == TableReader::FOUND)
			{
				AfxMessageBox(CString::Formatted(AfxLoadSourceString(_T("Il conto %s esercizio %s esiste gia'."), kSource),
												 pRec->f_ContoKvz.GetString().GetString(),
												 pRec->f_Esercizio.FormatData().GetString()),
							  MB_OK | MB_ICONWARNING);
				SetCtrlFocus(pRec->f_ContoKvz);
				return FALSE;
			}
		}
		catch (const SqlException& e)
		{
			e.ShowError();
			return FALSE;
		}
	}
	// On edit, the splits gone from the grid are taken off first and the link is moved second; a
	// failure of either stops the save before the alignment and the base plan run.
	if (GetFormMode() == EDIT && (!TogliCentriRimossi() || !SpostaCollegamento()))
		return FALSE;
	// A share given or changed takes its part at once, whichever came first, the share or the
	// account's figures.
	auto quoteCambiate = [this] {
		if (GetFormMode() != EDIT)
			return TRUE;
		std::vector<Kvz_TCentriCommesseContiKvz> split;
		for (int i = 0; i < m_pDBTCentriCommesse->GetSize(); ++i)
			split.push_back(*m_pDBTCentriCommesse->GetCentroCommessa(i));
		const CString rifiuto = Kvz_QuoteCambiate(this, GetUpdatableSqlSession(), *GetAnagConti(), split);
		if (rifiuto.IsEmpty())
			return TRUE;
		AfxMessageBox(rifiuto, MB_OK | MB_ICONWARNING);
		return FALSE;
	};
	// For a flagged master, Yes aligns the other flagged accounts and goes on to the base plan. No
	// skips CreaPianoBase and SalvaDatiPrecedenti and only checks the shares. Cancel, the default
	// button, stops the save.
	if (GetAnagConti()->f_AggiungiCdcCommAuto)
	{
		switch (AfxMessageBox(AfxLoadSourceString(_T("Allineare i centri e le commesse su tutti i conti con il flag?"),
												  kSource),
							  MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3))
		{
		case IDYES: AllineaCdcComm(); break;
		case IDNO: return quoteCambiate();
		default: return FALSE;
		}
	}
	// The shares are checked only when the base plan succeeded, because || stops at the first
	// failure.
	if (!CreaPianoBase() || !quoteCambiate())
		return FALSE;
	// The remembered defaults are written only after every check and write before them has passed.
	if (GetFormMode() == NEW)
		SalvaDatiPrecedenti();
	return TRUE;
}

// Only a new account is recounted, and its code is the only one passed.
BOOL Kvz_CDeAnagContiDoc::OnWrittenTransaction()
{
	// A new account inside a range that saved formulas count is counted as their save would.
	if (GetFormMode() != NEW)
		return TRUE;
	const Kvz_TAnagContiKvz* pConto = GetAnagConti();
	return Kvz_RicontaUtilizziContiNeiModelli(this, pConto->f_Esercizio, {pConto->f_ContoKvz.GetString()});
}

// The stored account is read on the updatable session, so `prima` is the link before this save and
// *pConto the link after it. An account not yet stored has nothing to move. Missing parameters
// give a default record, and an SQL error is shown and stops the save.
BOOL Kvz_CDeAnagContiDoc::SpostaCollegamento()
{
	try
	{
		SqlSession* pSession = GetUpdatableSqlSession();
		const Kvz_TAnagContiKvz* pConto = GetAnagConti();
		Kvz_TRAnagContiKvz conti(this);
		conti.SetSqlSession(pSession);
		if (conti.FindRecord(pConto->f_Esercizio, pConto->f_ContoKvz) != TableReader::FOUND)
			return TRUE;
		const Kvz_TAnagContiKvz prima = *conti.GetRecord();
		Kvz_TRParametri lettore(this);
		lettore.SetSqlSession(pSession);
		const Kvz_TParametri parametri =
			lettore.FindRecord() == TableReader::FOUND ? *lettore.GetRecord() : Kvz_TParametri();
		Kvz_SpostaCollegamento(pSession, this, prima, *pConto, parametri);
	}
	catch (const SqlException& e)
	{
		e.ShowError();
		return FALSE;
	}
	return TRUE;
}

namespace {
// The symbols, "NAME (model)", whose lists name the account, or the account with the split given.
void ListeCheLeggono(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aConto,
					 const Kvz_TCentriCommesseContiKvz* pSplit, std::set<CString>& nomi)
{
	// Filters on the year and the account and, when a split is given, also on its code and type;
	// the type is rebuilt as a split-type enum from the split's item value. Names are added to the
	// caller's set, so repeats collapse.
	Kvz_TElencoContiSimboloPBase rec;
	SqlTable t(&rec, pSession);
	t.Open(FALSE, FALSE, TRUE);
	t.SelectAll();
	t.AddParam(_T("p1"), rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam(_T("p2"), rec.f_ContoSelez);
	t.AddFilterColumn(rec.f_ContoSelez);
	if (pSplit)
	{
		t.AddParam(_T("p3"), rec.f_CentroCommessa);
		t.AddFilterColumn(rec.f_CentroCommessa);
		t.AddParam(_T("p4"), rec.f_TipoCentroComm);
		t.AddFilterColumn(rec.f_TipoCentroComm);
		t.SetParamValue(_T("p3"), pSplit->f_CentroCommessa);
		t.SetParamValue(_T("p4"), DataEnum(E_KVZ_TIPOCENTROCOMM, pSplit->f_Tipo.GetItemValue()));
	}
	t.SetParamValue(_T("p1"), aEsercizio);
	t.SetParamValue(_T("p2"), aConto);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		nomi.insert(CString::Formatted("%s (%s)", rec.f_NomeSimbolo.GetString().GetString(),
									   rec.f_ModelloRiclassific.GetString().GetString()));
	t.Close();
}

// Joins the names with ", " in the set's sorted order: {"A (CE)", "B (SP)"} gives "A (CE), B
// (SP)", and an empty set gives an empty text.
CString Elenco(const std::set<CString>& nomi)
{
	CString elenco;
	for (const CString& n : nomi)
		elenco += (elenco.IsEmpty() ? _T("") : _T(", ")) + n;
	return elenco;
}
}  // namespace

// Works in three passes: it gathers the stored splits missing from the grid with their use, asks
// about each of them, and only then removes them, so a No leaves everything in place.
BOOL Kvz_CDeAnagContiDoc::TogliCentriRimossi()
{
	const Kvz_TAnagContiKvz* pConto = GetAnagConti();
	SqlSession* pSession = GetUpdatableSqlSession();
	struct Tolto
	{
		Kvz_TCentriCommesseContiKvz split;
		Kvz_UsoCentro uso;
	};
	std::vector<Tolto> tolti;
	{
		// The reader of uses lives only while the removed splits are gathered.
		Kvz_CentriInUso inUso(pSession, this);
		for (const Kvz_TCentriCommesseContiKvz& split :
			 Kvz_CentriDelConto(pSession, this, pConto->f_Esercizio, pConto->f_ContoKvz))
		{
			bool bNellaGriglia = false;
			for (int i = 0; i < m_pDBTCentriCommesse->GetSize() && !bNellaGriglia; ++i)
			{
				const Kvz_TCentriCommesseContiKvz* pRow = m_pDBTCentriCommesse->GetCentroCommessa(i);
				// The type must match and the code matches without regard to case: a stored "CC1"
				// and a grid "cc1" count as the same split, so it is not removed.
				bNellaGriglia = pRow->f_Tipo.GetItemValue() == split.f_Tipo.GetItemValue() &&
								pRow->f_CentroCommessa.GetString().CompareNoCase(split.f_CentroCommessa.GetString()) == 0;
			}
			if (bNellaGriglia)
				continue;
			const DataLng id = Kvz_IDPianoBase(pSession, this, pConto->f_Esercizio, pConto->f_ContoKvz,
											   DataEnum(E_KVZ_TIPOCENTROCOMM, split.f_Tipo.GetItemValue()),
											   split.f_CentroCommessa);
			tolti.push_back({split, inUso.Uso(split, id)});
		}
	}
	// A split with nothing in it goes without a question, with its empty base plan, unless a list
	// symbol reads it: then the runs fail on that symbol.
	bool bBudget = false;
	for (const Tolto& t : tolti)
	{
		std::set<CString> lettori;
		// Symbols are looked up on the read-only session. A No stops the whole save before any
		// split has been removed.
		ListeCheLeggono(GetReadOnlySqlSession(), pConto->f_Esercizio, pConto->f_ContoKvz, &t.split, lettori);
		if (!lettori.empty() &&
			AfxMessageBox(CString::Formatted(AfxLoadSourceString(_T("%s %s del conto %s dell'esercizio %d e' letto dai ")
																 _T("simboli %s: daranno errore a ogni ")
																 _T("riclassificazione. Toglierlo comunque?"),
																 kSource)
												 .GetString(),
											 IsCommessa(t.split.f_Tipo) ? "La commessa" : "Il centro di costo",
											 t.split.f_CentroCommessa.GetString().GetString(),
											 pConto->f_ContoKvz.GetString().GetString(),
											 static_cast<int>(pConto->f_Esercizio.GetValue()), Elenco(lettori).GetString()),
						  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
			return FALSE;
		// A split with nothing in it needs no second question; one in use must be confirmed with a
		// description of what goes with it.
		if (!t.uso.InUso())
			continue;
		// Any split in use with budgets makes the budget lock below necessary.
		bBudget = bBudget || t.uso.budget > 0;
		const CString domanda = CString::Formatted(
			AfxLoadSourceString(_T("Togliere %s %s dal conto %s dell'esercizio %d? Ha %s: con esso vengono cancellati ")
								_T("il suo piano base e i suoi budget con i loro budget finanziari; quanto dei suoi ")
								_T("assestamenti e dei suoi budget era riportato nel conto viene tolto dal conto e dai ")
								_T("livelli superiori."),
								kSource)
				.GetString(),
			IsCommessa(t.split.f_Tipo) ? "la commessa" : "il centro di costo",
			t.split.f_CentroCommessa.GetString().GetString(), pConto->f_ContoKvz.GetString().GetString(),
			static_cast<int>(pConto->f_Esercizio.GetValue()), t.uso.Descrizione().GetString());
		if (AfxMessageBox(domanda, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
			return FALSE;
	}
	// With nothing to remove, no lock is taken and no parameters are read.
	if (tolti.empty())
		return TRUE;
	// The budgets of the levels above change as a budget's save changes them: one at a time.
	if (bBudget && !Kvz_UnSalvataggioAllaVolta(GetContext(), Kvz_TBudgetTesta::GetStaticName()))
	{
		AfxMessageBox(AfxLoadSourceString(_T("Un altro utente sta salvando un budget: non salvato, riprovare al termine."),
										  kSource),
					  MB_OK | MB_ICONWARNING);
		return FALSE;
	}
	Kvz_TRParametri lettore(this);
	lettore.SetSqlSession(pSession);
	const Kvz_TParametri parametri =
		lettore.FindRecord() == TableReader::FOUND ? *lettore.GetRecord() : Kvz_TParametri();
	// Splits are removed one at a time, and the first refusal stops the save with its text.
	for (const Tolto& t : tolti)
	{
		const CString rifiuto = Kvz_TogliCentroDalConto(this, pSession, *pConto, t.split, parametri, false);
		if (!rifiuto.IsEmpty())
		{
			AfxMessageBox(rifiuto, MB_OK | MB_ICONWARNING);
			return FALSE;
		}
	}
	return TRUE;
}

// These values become the defaults that OnPrepareAuxData gives the next new account.
void Kvz_CDeAnagContiDoc::SalvaDatiPrecedenti()
{
	const Kvz_TAnagContiKvz* pRec = GetAnagConti();
	CKvzNetSettings settings;
	settings.SetDatiPrecEsercizio(pRec->f_Esercizio, TRUE);
	settings.SetDatiPrecTipoConto(pRec->f_TipoConto, TRUE);
	settings.SetDatiPrecNaturaDelConto(pRec->f_TipoMastro, TRUE);
}

// Walks the year's accounts that have the flag, on the read-only session, skipping the master
// itself (compared without case), and calls fn with each code. An SQL error ends the walk and is
// shown, not rethrown, so it does not stop the caller; the table is closed either way.
template <class Fn>
void Kvz_CDeAnagContiDoc::PerOgniContoConFlag(const char* method, Fn fn)
{
	const Kvz_TAnagContiKvz* pMaster = GetAnagConti();
	Kvz_TAnagContiKvz conto;
	SqlTable conti(&conto, GetReadOnlySqlSession(), this);
	try
	{
		conti.Open(FALSE, FALSE, TRUE);
		conti.SelectAll();
		conti.AddParam("p2", conto.f_Esercizio);
		conti.AddFilterColumn(conto.f_Esercizio);
		conti.AddParam("p1", conto.f_AggiungiCdcCommAuto);
		conti.AddFilterColumn(conto.f_AggiungiCdcCommAuto);
		conti.SetParamValue("p2", pMaster->f_Esercizio);
		conti.SetParamValue("p1", DataBool(TRUE));
		for (conti.Query(); !conti.IsEOF(); conti.MoveNext())
			if (conto.f_ContoKvz.GetString().CompareNoCase(pMaster->f_ContoKvz.GetString()) != 0)
				fn(conto.f_ContoKvz);
	}
	catch (const SqlException& e)
	{
		// What was written before the failure stays written.
		ASSERT_RELEASE_TRACE(e.IsKindOf((SqlException::GetThisClass())), method, kSource);
		e.ShowError(_T(""));
	}
	if (conti.IsOpen())
		conti.Close();
}

// Each coded grid row missing on a flagged account is added there with its code, type and
// description only. Rows already present are left as they are, and new ones get none of the grid's
// percentages. Rows without a code are skipped.
void Kvz_CDeAnagContiDoc::AllineaCdcComm()
{
	Kvz_TUCentriCommesseContiKvz cdc;
	cdc.SetSqlSession(GetUpdatableSqlSession());
	cdc.SetAutocommit(TRUE);
	const Kvz_TAnagContiKvz* pMaster = GetAnagConti();
	PerOgniContoConFlag("Kvz_CDeAnagContiDoc::AllineaCdcComm", [&](const DataStr& aConto) {
		for (int i = 0; i < m_pDBTCentriCommesse->GetSize(); ++i)
		{
			const Kvz_TCentriCommesseContiKvz* pRow = m_pDBTCentriCommesse->GetCentroCommessa(i);
			if (pRow->f_CentroCommessa.IsEmpty())
				continue;
			// Any result other than NOT_FOUND skips the row; only a missing split fills the buffer
			// as a new record.
			if (cdc.FindRecord(pMaster->f_Esercizio, aConto, pRow->f_CentroCommessa, pRow->f_Tipo, FALSE) !=
				TableReader::NOT_FOUND)
				continue;
			Kvz_TCentriCommesseContiKvz* pNew = cdc.GetRecord();
			pNew->f_Esercizio = pMaster->f_Esercizio;
			pNew->f_ContoKvz = aConto;
			pNew->f_CentroCommessa = pRow->f_CentroCommessa;
			pNew->f_Tipo = pRow->f_Tipo;
			pNew->f_Descrizione = pRow->f_Descrizione;
			cdc.UpdateRecord();
		}
	});
}

// Parameters and the reader of uses are made on the first flagged account, so nothing is read when
// no other account has the flag. Every split matching the deleted type and code (code compared
// without case) is removed when unused, and listed in `restano` when in use.
void Kvz_CDeAnagContiDoc::CancellaCdcComm()
{
	const Kvz_TAnagContiKvz* pMaster = GetAnagConti();
	SqlSession* pSession = GetUpdatableSqlSession();
	Kvz_TRParametri lettore(this);
	lettore.SetSqlSession(pSession);
	std::unique_ptr<Kvz_TParametri> pParametri;
	std::unique_ptr<Kvz_CentriInUso> pInUso;
	CString restano;
	PerOgniContoConFlag("Kvz_CDeAnagContiDoc::CancellaCdcComm", [&](const DataStr& aConto) {
		if (!pInUso)
		{
			pParametri = std::make_unique<Kvz_TParametri>();
			if (lettore.FindRecord() == TableReader::FOUND)
				*pParametri = *lettore.GetRecord();
			pInUso = std::make_unique<Kvz_CentriInUso>(pSession, this);
		}
		Kvz_TRAnagContiKvz conti(this);
		conti.SetSqlSession(pSession);
		// An account gone since the walk's query is passed over.
		if (conti.FindRecord(pMaster->f_Esercizio, aConto) != TableReader::FOUND)
			return;
		const Kvz_TAnagContiKvz conto = *conti.GetRecord();
		for (const Kvz_TCentriCommesseContiKvz& split : Kvz_CentriDelConto(pSession, this, pMaster->f_Esercizio, aConto))
		{
			if (split.f_Tipo.GetItemValue() != m_pDBTCentriCommesse->m_TipoCancellato.GetItemValue() ||
				split.f_CentroCommessa.GetString().CompareNoCase(m_pDBTCentriCommesse->m_CodiceCancellato.GetString()) != 0)
				continue;
			// One in use is taken off its own account, where its save asks and names what goes.
			const DataLng id = Kvz_IDPianoBase(pSession, this, pMaster->f_Esercizio, aConto,
											   DataEnum(E_KVZ_TIPOCENTROCOMM, split.f_Tipo.GetItemValue()),
											   split.f_CentroCommessa);
			if (pInUso->Uso(split, id, false).InUso())
				restano += (restano.IsEmpty() ? _T("") : _T(", ")) + aConto.GetString();
			else
				Kvz_TogliCentroDalConto(this, pSession, conto, split, *pParametri, true);
		}
	});
	// One message lists every account that keeps the split, with the deleted code.
	if (!restano.IsEmpty())
		AfxMessageBox(CString::Formatted(AfxLoadSourceString(_T("%s resta sui conti %s, dove ha piano base o budget: ")
															 _T("toglierlo dal conto stesso."),
															 kSource)
											 .GetString(),
										 m_pDBTCentriCommesse->m_CodiceCancellato.GetString().GetString(),
										 restano.GetString()),
					  MB_OK | MB_ICONWARNING);
}

// The first call opens m_Teste with its four filters; each call rebinds them and queries. The
// result is the head's identifier from m_Testa, or -1 when there is none. m_Teste is left open for
// the caller to close.
long Kvz_CDeAnagContiDoc::TrovaTesta(const DataInt& aEsercizio, const DataStr& aConto, const DataEnum& aTipo,
									 const DataStr& aCdcComm)
{
	if (!m_Teste.IsOpen())
	{
		m_Teste.Open(TRUE, FALSE, TRUE);
		m_Teste.SelectAll();
		m_Teste.AddParam("Anno", m_Testa.f_Esercizio);
		m_Teste.AddFilterColumn(m_Testa.f_Esercizio);
		m_Teste.AddParam("Conto", m_Testa.f_ContoKvz);
		m_Teste.AddFilterColumn(m_Testa.f_ContoKvz);
		m_Teste.AddParam("CdcComm", m_Testa.f_CentroCommessa);
		m_Teste.AddFilterColumn(m_Testa.f_CentroCommessa);
		m_Teste.AddParam("Tipo", m_Testa.f_TipoCentroComm);
		m_Teste.AddFilterColumn(m_Testa.f_TipoCentroComm);
	}
	m_Teste.SetParamValue("Anno", aEsercizio);
	m_Teste.SetParamValue("Conto", aConto);
	m_Teste.SetParamValue("Tipo", DataEnum(E_KVZ_TIPOCENTROCOMM, aTipo.GetItemValue()));
	m_Teste.SetParamValue("CdcComm", aCdcComm);
	m_Teste.Query();
	return m_Teste.IsEOF() ? -1 : static_cast<long>(m_Testa.f_IDPianoBase);
}

// Returns -1 both when no head exists and when the lookup failed, with the error shown. m_Teste is
// always closed, so the next search reopens it.
DataLng Kvz_CDeAnagContiDoc::CercaIDPianoBase(const DataInt& aEsercizio, const DataStr& aConto, const DataEnum& aTipo,
											  const DataStr& aCdcComm)
{
	DataLng id = -1L;
	try
	{
		id = TrovaTesta(aEsercizio, aConto, aTipo, aCdcComm);
	}
	catch (const SqlException& e)
	{
		ASSERT_RELEASE_TRACE(e.IsKindOf((SqlException::GetThisClass())), "Kvz_CDeAnagContiDoc::CercaIDPianoBase",
							 kSource);
		e.ShowError(_T(""));
	}
	if (m_Teste.IsOpen())
		m_Teste.Close();
	return id;
}

// SQL errors here are the save's: its transaction handling reports them.
BOOL Kvz_CDeAnagContiDoc::CreaPianoBase()
{
	// Only rows entered by hand and with a code get a base plan. A missing head is numbered and
	// inserted; then each month from 1 to 12 is added only where absent. A split that has months 1
	// to 6 gets rows 7 to 12.
	const Kvz_TAnagContiKvz* pMaster = GetAnagConti();
	const DataDate oggi = AfxGetApplicationDate();
	Jex_TUPianoBaseRighe righe;
	righe.SetSqlSession(GetUpdatableSqlSession());
	righe.SetAutocommit(TRUE);
	BOOL bOk = TRUE;
	for (int i = 0; i < m_pDBTCentriCommesse->GetSize() && bOk; ++i)
	{
		const Kvz_TCentriCommesseContiKvz* pRow = m_pDBTCentriCommesse->GetCentroCommessa(i);
		if (!pRow->f_InseritoManualmente || pRow->f_CentroCommessa.IsEmpty())
			continue;
		DataLng id = TrovaTesta(pMaster->f_Esercizio, pMaster->f_ContoKvz, pRow->f_Tipo, pRow->f_CentroCommessa);
		if (long(id) == -1)
		{
			// A header without its identifier or number would stand for nothing: none is written,
			// and the account is not saved.
			m_Testa.Init();
			if (!Kvz_NumeraNuovoPianoBase(m_Testa, oggi, *m_pIdMng, *m_pNumMng))
			{
				GetMessages()->Add(
					CString::Formatted(AfxLoadSourceString(_T("Impossibile numerare il piano base del conto %s, %s %s: "
															  "il conto non e' stato salvato."),
														   kSource),
									   pMaster->f_ContoKvz.GetString().GetString(),
									   IsCommessa(pRow->f_Tipo) ? "commessa" : "centro di costo",
									   pRow->f_CentroCommessa.GetString().GetString()),
					CMessages::MSG_ERROR);
				bOk = FALSE;
				// Heads and months written for earlier rows are already written when this row
				// fails.
				break;
			}
			Kvz_ChiaviTestaPianoBase(m_Testa, pMaster->f_Esercizio, pMaster->f_ContoKvz, pRow->f_CentroCommessa,
									 pRow->f_Tipo);
			m_Teste.AddNew(FALSE);
			m_Teste.Update();
			// The identifier comes from m_Testa, where numbering placed it before the insert.
			id = m_Testa.f_IDPianoBase;
		}
		for (int nMese = 1; nMese <= 12; ++nMese)
		{
			if (righe.FindRecord(id, DataInt(nMese), FALSE) == TableReader::FOUND)
				continue;
			// Each month is prepared with the master's ledger type and the row's split keys.
			Kvz_PreparaRigaPianoBase(*righe.GetRecord(), id, nMese, pMaster->f_Esercizio, pMaster->f_ContoKvz,
									 pRow->f_CentroCommessa, pRow->f_Tipo, pMaster->f_TipoMastro);
			righe.UpdateRecord();
		}
	}
	// Closed so that the next TrovaTesta reopens and rebinds it from the start.
	if (m_Teste.IsOpen())
		m_Teste.Close();
	return bOk;
}

// ---- form --------------------------------------------------------------------------------------

void Kvz_CDeAnagContiView::BuildDataControlLinks()
{
	// Binds each record field to its control. The two descriptions are static text bound to
	// m_DesContoCollegato and to the budget lookup's record, both filled in OnPrepareAuxData and
	// by the lookups.
	auto* pDoc = static_cast<Kvz_CDeAnagContiDoc*>(GetDocument());
	Kvz_TAnagContiKvz* pRec = pDoc->GetAnagConti();
	AddLink(IDC_ANAGCONTI_ESERCIZIO, _T("Esercizio"), RUNTIME_CLASS(CIntEdit), &pRec->f_Esercizio);
	AddLink(IDC_ANAGCONTI_CONTO, _T("ContoKvz"), RUNTIME_CLASS(CStrEdit), &pRec->f_ContoKvz);
	AddLink(IDC_ANAGCONTI_TIPOCONTO, _T("TipoConto"), RUNTIME_CLASS(CEnumCombo), &pRec->f_TipoConto);
	AddLink(IDC_ANAGCONTI_TIPOMASTRO, _T("TipoMastro"), RUNTIME_CLASS(CEnumCombo), &pRec->f_TipoMastro);
	AddLink(IDC_ANAGCONTI_DESCRIZIONE, _T("Descrizione"), RUNTIME_CLASS(CStrEdit), &pRec->f_Descrizione);
	AddLink(IDC_ANAGCONTI_COLLEGATO, _T("ContoCollegato"), RUNTIME_CLASS(CStrEdit), &pRec->f_ContoCollegato,
			pDoc->m_pHKLContiKvz);
	AddLink(IDC_ANAGCONTI_DES_COLLEGATO, _T("LINK_DES_CONTO_COLL"), RUNTIME_CLASS(CStrStatic), &pDoc->m_DesContoCollegato);
	SetLabels({{_T("LINK_DES_CONTO_COLL"), _T("Descrizione conto collegato")}});
	AddLink(IDC_ANAGCONTI_PROPONI, _T("ProponiInAssest"), RUNTIME_CLASS(CBoolButton), &pRec->f_ProponiInAssest);
	AddLink(IDC_ANAGCONTI_MODIFICABILE, _T("ModifInAssest"), RUNTIME_CLASS(CBoolButton), &pRec->f_ModifInAssest);
	AddLink(IDC_ANAGCONTI_INVERSIONE, _T("InversioneSegno"), RUNTIME_CLASS(CBoolButton), &pRec->f_InversioneSegno);
	AddLink(IDC_ANAGCONTI_BUDGET, _T("CodiceBudget"), RUNTIME_CLASS(CStrEdit), &pRec->f_CodiceBudget,
			pDoc->m_pHKLCodiciBudget);
	AddLink(IDC_ANAGCONTI_DES_BUDGET, _T("LINK_DES_COD_BUDGET"), RUNTIME_CLASS(CStrStatic),
			&pDoc->m_pHKLCodiciBudget->GetRecord()->f_Descrizione);
	SetLabels({{_T("LINK_DES_COD_BUDGET"), _T("Descrizione codice budget")}});
	AddLink(IDC_ANAGCONTI_CDCCOMM_AUTO, _T("AggiungiCdcCommAuto"), RUNTIME_CLASS(CBoolButton),
			&pRec->f_AggiungiCdcCommAuto);
	// Linked under their columns' names, which --set still takes.
	SetLabels({{_T("ContoKvz"), _T("Conto Kvz")},
			   {_T("TipoConto"), _T("Tipo conto")},
			   {_T("TipoMastro"), _T("Tipo mastro")},
			   {_T("ContoCollegato"), _T("Conto collegato")},
			   {_T("ProponiInAssest"), _T("Da proporre in assestamento")},
			   {_T("ModifInAssest"), _T("Da modificare in assestamento")},
			   {_T("InversioneSegno"), _T("Invertire il segno in passaggio assestamenti")},
			   {_T("CodiceBudget"), _T("Codice budget")},
			   {_T("AggiungiCdcCommAuto"), _T("Centri e commesse comuni ai conti con il flag")}});
	// The grid is bound to the splits' buffer, whose columns Kvz_CentriCommesseBodyEdit::Customize
	// builds.
	AddLink(IDC_ANAGCONTI_CENTRI, _T("Centri/Commesse"), RUNTIME_CLASS(Kvz_CentriCommesseBodyEdit),
			pDoc->GetCentriCommesse());
}

// ---- delete ------------------------------------------------------------------------------------

namespace {
// The account (ContoKvz) of each of the year's rows of a table whose column holds the account.
template <class Rec>
std::vector<CString> ContiDelleRighe(SqlSession* pSession, const DataInt& aEsercizio, DataStr Rec::*pColonna,
									 const DataStr& aConto)
{
	// Selects only ContoKvz, filtered on the year and on the given column; one entry is added per
	// row and repeats are kept, so the size is a row count.
	Rec rec;
	SqlTable t(&rec, pSession);
	t.Open(FALSE, FALSE, TRUE);
	t.Select(rec.f_ContoKvz);
	t.AddParam(_T("p1"), rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam(_T("p2"), rec.*pColonna);
	t.AddFilterColumn(rec.*pColonna);
	t.SetParamValue(_T("p1"), aEsercizio);
	t.SetParamValue(_T("p2"), aConto);
	std::vector<CString> conti;
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		conti.push_back(rec.f_ContoKvz.GetString());
	t.Close();
	return conti;
}

// How many rows of a table the account has in the year.
template <class Rec>
long ContaDelConto(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aConto)
{
	// Filtering on the account's own column makes the size its number of rows: two base-plan heads
	// give 2.
	return static_cast<long>(ContiDelleRighe(pSession, aEsercizio, &Rec::f_ContoKvz, aConto).size());
}

// The accounts of the year whose linked balance-sheet account it is.
std::set<CString> ContiCheLoCollegano(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aConto)
{
	// Accounts whose ContoCollegato is this one; the set drops repeats.
	const std::vector<CString> conti =
		ContiDelleRighe(pSession, aEsercizio, &Kvz_TAnagContiKvz::f_ContoCollegato, aConto);
	return std::set<CString>(conti.begin(), conti.end());
}

// The base-plan symbols of the year that name the account: alone, or in their list of accounts
// ("NAME (MODEL)", comma separated).
CString SimboliCheLeggono(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aConto)
{
	// Both sides are uppercased, so the account is matched without case: ValDaConto "c1" names
	// account "C1", and symbol X of model CE then yields "X (CE)". The names of the symbols' lists
	// are added to the same set.
	std::set<CString> nomi;
	CString conto = aConto.GetString();
	conto.MakeUpper();
	{
		Kvz_TSimboliPianoBase rec;
		SqlTable t(&rec, pSession);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		t.AddParam(_T("p1"), rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.SetParamValue(_T("p1"), aEsercizio);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			// Between, like and every account (items 6 to 8) name no account alone.
			const WORD op = rec.f_TipoOpeConto.GetItemValue();
			CString nominato = rec.f_ValDaConto.GetString();
			nominato.MakeUpper();
			if (op != 6 && op != 7 && op != 8 && nominato == conto)
				nomi.insert(CString::Formatted("%s (%s)", rec.f_NomeSimbolo.GetString().GetString(),
											   rec.f_ModelloRiclassific.GetString().GetString()));
		}
		t.Close();
	}
	ListeCheLeggono(pSession, aEsercizio, aConto, nullptr, nomi);
	return Elenco(nomi);
}
}  // namespace

// Refuses in this order: budget months with amounts, lower-level accounts, symbols that read it.
// Then it counts what would go. An account with nothing depending on it is deleted without a
// question.
BOOL Kvz_CDeAnagContiDoc::CanDoDeleteRecord()
{
	const Kvz_TAnagContiKvz* pConto = GetAnagConti();
	long nPiani = 0, nBudget = 0, nSplit = 0;
	std::set<CString> collegati;
	try
	{
		// A budget's amounts are carried to the parent accounts' budgets: its own delete takes
		// them off there, the account's would leave them.
		Kvz_TBudgetRighe riga;
		SqlTable t(&riga, GetReadOnlySqlSession());
		t.Open(FALSE, FALSE, TRUE);
		t.Select(riga.f_ContoKvz);
		t.AddParam(_T("p1"), riga.f_Esercizio);
		t.AddFilterColumn(riga.f_Esercizio);
		t.AddParam(_T("p2"), riga.f_ContoKvz);
		t.AddFilterColumn(riga.f_ContoKvz);
		t.AddParam(_T("p3"), riga.f_ImportoMese);
		// Only non-zero months block; a budget whose months are all zero is deleted along with the
		// account.
		t.AddFilterColumn(riga.f_ImportoMese, _T("<>"));
		t.SetParamValue(_T("p1"), pConto->f_Esercizio);
		t.SetParamValue(_T("p2"), pConto->f_ContoKvz);
		t.SetParamValue(_T("p3"), DataMon(0.0));
		t.Query();
		const bool bImporti = !t.IsEOF();
		t.Close();
		if (bImporti)
		{
			AfxMessageBox(CString::Formatted(AfxLoadSourceString(_T("Il conto %s ha budget con importi: cancellarli prima ")
																 _T("dal budget, che li toglie anche dai conti padre."),
																 kSource),
											 pConto->f_ContoKvz.GetString().GetString()),
						  MB_OK | MB_ICONWARNING);
			return FALSE;
		}
		// An account below it would name a parent that is gone (its budget's save would make one).
		Kvz_TRParametri parametri(this);
		parametri.SetSqlSession(GetReadOnlySqlSession());
		// Without a parameters record the lower-level check finds nothing and is passed.
		const std::vector<DataStr> sotto =
			parametri.FindRecord() == TableReader::FOUND
				? Kvz_ContiSotto(GetReadOnlySqlSession(), this, pConto->f_Esercizio, pConto->f_ContoKvz, *parametri.GetRecord())
				: std::vector<DataStr>();
		if (!sotto.empty())
		{
			CString nomi;
			for (const DataStr& c : sotto)
				nomi += (nomi.IsEmpty() ? _T("") : _T(", ")) + c.GetString();
			AfxMessageBox(CString::Formatted(AfxLoadSourceString(_T("Il conto %s ha i conti di livello inferiore %s: ")
																 _T("cancellarli prima."),
																 kSource),
											 pConto->f_ContoKvz.GetString().GetString(), nomi.GetString()),
						  MB_OK | MB_ICONWARNING);
			return FALSE;
		}
		// A symbol that names it, alone or in its list of accounts, would read what is not there.
		const CString lettori = SimboliCheLeggono(GetReadOnlySqlSession(), pConto->f_Esercizio, pConto->f_ContoKvz);
		if (!lettori.IsEmpty())
		{
			AfxMessageBox(CString::Formatted(AfxLoadSourceString(_T("Il conto %s e' letto dai simboli %s: toglierlo ")
																 _T("prima dalla loro definizione."),
																 kSource),
											 pConto->f_ContoKvz.GetString().GetString(), lettori.GetString()),
						  MB_OK | MB_ICONWARNING);
			return FALSE;
		}
		nPiani = ContaDelConto<Kvz_TPianoBaseTesta>(GetReadOnlySqlSession(), pConto->f_Esercizio, pConto->f_ContoKvz);
		nBudget = ContaDelConto<Kvz_TBudgetTesta>(GetReadOnlySqlSession(), pConto->f_Esercizio, pConto->f_ContoKvz);
		nSplit = ContaDelConto<Kvz_TCentriCommesseContiKvz>(GetReadOnlySqlSession(), pConto->f_Esercizio,
															 pConto->f_ContoKvz);
		collegati = ContiCheLoCollegano(GetReadOnlySqlSession(), pConto->f_Esercizio, pConto->f_ContoKvz);
	}
	catch (const SqlException& e)
	{
		e.ShowError();
		return FALSE;
	}
	// No base plan, budget, split or link: no question is asked.
	if (nPiani == 0 && nBudget == 0 && nSplit == 0 && collegati.empty())
		return TRUE;
	// Only links give the plain question; anything else gives the counts. The link sentence is
	// appended in either case, and No is the default button.
	CString domanda =
		nPiani == 0 && nBudget == 0 && nSplit == 0
			? CString::Formatted(AfxLoadSourceString(_T("Cancellare il conto %s dell'esercizio %d?"), kSource),
								 pConto->f_ContoKvz.GetString().GetString(), pConto->f_Esercizio.GetValue())
			: CString::Formatted(AfxLoadSourceString(_T("Cancellare il conto %s dell'esercizio %d? Ha %ld ")
													 _T("piani base, %ld budget e %ld centri/commesse, che ")
													 _T("vengono cancellati con il conto; i suoi saldi e ")
													 _T("assestamenti vengono tolti dai conti di livello ")
													 _T("superiore e dal conto patrimoniale collegato."),
													 kSource),
								 pConto->f_ContoKvz.GetString().GetString(), pConto->f_Esercizio.GetValue(), nPiani,
								 nBudget, nSplit);
	// The accounts linked to it would name an account that is gone: confirmed, they lose the link.
	if (!collegati.empty())
		domanda += CString::Formatted(AfxLoadSourceString(_T(" E' il conto collegato dei conti %s, che resteranno senza ")
														  _T("conto collegato."),
														  kSource),
									  Kvz_ElencoUtilizzatori(collegati).GetString());
	return AfxMessageBox(domanda, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Order matters: the account is taken out of the upper levels while its base plan still exists,
// and rows read through a subquery on budget or base-plan heads are deleted before those heads go.
BOOL Kvz_CDeAnagContiDoc::OnDeleteTransaction()
{
	// What is the account's alone goes with it (its cost centres/jobs go with the form's rows):
	// the base plan's months and headers, the budgets' financial parts, months and headers. The
	// levels above and the linked balance sheet no longer hold its base plan.
	const Kvz_TAnagContiKvz* pConto = GetAnagConti();
	SqlSession* pSession = GetUpdatableSqlSession();
	Kvz_TRParametri parametri(this);
	parametri.SetSqlSession(pSession);
	// Without a parameters record the upper levels and the linked account are left as they are.
	if (parametri.FindRecord() == TableReader::FOUND)
		Kvz_TogliDaiLivelli(pSession, this, *pConto, *parametri.GetRecord());
	// Accounts of the year linked to this one lose the link, as CanDoDeleteRecord warned.
	pSession->ExecuteSQL(CString::Formatted("UPDATE %s SET ContoCollegato = '' WHERE Esercizio = ? AND ContoCollegato = ?",
											Kvz_TAnagContiKvz::GetStaticName()),
						 {&pConto->f_Esercizio, &pConto->f_ContoKvz});
	const CString strBudget = Kvz_TBudgetTesta::GetStaticName();
	// Heads with IDBudgetFinanz 0 contribute no identifier, so a budget without a financial part
	// deletes no financial rows.
	const CString strIdFinanz = CString::Formatted(
		"IDBudgetFinanz IN (SELECT IDBudgetFinanz FROM %s WHERE Esercizio = ? AND ContoKvz = ? AND IDBudgetFinanz <> 0)",
		strBudget.GetString());
	// Financial rows go before their heads, and both before the budget heads that the subquery
	// reads are deleted at the end.
	for (LPCTSTR szFinanz : {Kvz_TBudgetFinanzRighe::GetStaticName(), Kvz_TBudgetFinanzTesta::GetStaticName()})
		pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE %s", szFinanz, strIdFinanz.GetString()),
							 {&pConto->f_Esercizio, &pConto->f_ContoKvz});
	// Detail rows are found through the base-plan heads, so they must go before those heads.
	pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE IDPianoBase IN (SELECT IDPianoBase FROM %s WHERE "
											"Esercizio = ? AND ContoKvz = ?)",
											Kvz_TPianoBaseRigaDett::GetStaticName(), Kvz_TPianoBaseTesta::GetStaticName()),
						 {&pConto->f_Esercizio, &pConto->f_ContoKvz});
	pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE Anno = ? AND ContoKvz = ?",
											Kvz_TRipartizioniAssestamento::GetStaticName()),
						 {&pConto->f_Esercizio, &pConto->f_ContoKvz});
	// The uses the models counted through symbols over a range of accounts (those naming it are
	// refused): the range no longer has it.
	const DataEnum conto(E_KVZ_TIPOSIMBOLO, 0);
	// The model counters of this code are removed from both tables.
	for (LPCTSTR szContatori : {Kvz_TContatoriDettaglio::GetStaticName(), Kvz_TContatoriCodici::GetStaticName()})
		pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE Esercizio = ? AND TipoCodice = ? AND Codice = ?", szContatori),
							 {&pConto->f_Esercizio, &conto, &pConto->f_ContoKvz});
	// Months are deleted before their heads, for the base plan and for the budgets.
	for (LPCTSTR szTabella : {Kvz_TPianoBaseRighe::GetStaticName(), Kvz_TPianoBaseTesta::GetStaticName(),
							  Kvz_TBudgetRighe::GetStaticName(), Kvz_TBudgetTesta::GetStaticName()})
		pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE Esercizio = ? AND ContoKvz = ?", szTabella),
							 {&pConto->f_Esercizio, &pConto->f_ContoKvz});
	return TRUE;
}

// bGone gives the "deleted by another user" text; otherwise the text names what changed in
// parentheses and asks to reopen the account.
CString Kvz_CDeAnagContiDoc::ChangedSinceOpening(const CString& strWhat, BOOL bGone) const
{
	const Kvz_TAnagContiKvz* pConto = GetAnagConti();
	if (bGone)
		return CString::Formatted(AfxLoadSourceString(_T("Il conto %s dell'esercizio %d e' stato cancellato da un altro "
														 "utente dopo l'apertura: non e' salvato."),
													  kSource),
								  pConto->f_ContoKvz.GetString().GetString(), pConto->f_Esercizio.GetValue());
	return CString::Formatted(AfxLoadSourceString(_T("Il conto %s dell'esercizio %d e' stato modificato da un altro "
													 "utente dopo l'apertura (%s): riaprire il conto."),
												  kSource),
							  pConto->f_ContoKvz.GetString().GetString(), pConto->f_Esercizio.GetValue(),
							  strWhat.GetString());
}

// Names the code and the year that another user created first.
CString Kvz_CDeAnagContiDoc::CreatedByAnotherUser() const
{
	const Kvz_TAnagContiKvz* pConto = GetAnagConti();
	return CString::Formatted(AfxLoadSourceString(_T("Il conto %s dell'esercizio %d esiste già, creato da un altro utente."),
												  kSource),
							  pConto->f_ContoKvz.GetString().GetString(), pConto->f_Esercizio.GetValue());
}
