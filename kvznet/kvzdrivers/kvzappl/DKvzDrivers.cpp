/*
 * A cost-drivers document: a head keyed by year and driver code, with three grids below it. The
 * grids hold target models (possibly in other companies), cost lines with formulas, and monthly
 * increments per target and cost. Opening an existing driver rewrites two working tables of its
 * targets and costs, which the increments' lookups read. Saving checks targets, formulas and
 * increments, takes back the shares of removed targets and stores the current company as ".".
 * Deleting takes back every share the driver recorded writing. Taking back reads the
 * KvzDriversScritti record, subtracts in the target's database through m_Connessione (closed after
 * each use), and forgets the record.
 */
#include "kvznet/kvzdrivers/kvzappl/DKvzDrivers.h"

#include <optional>
#include <set>
#include <tuple>

#include "kvznet/kvzdrivers/kvzappl/ValoriEsterni.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_SintassiFormula.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAziende.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/CodiciDriver.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/MisuraDriver.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/RiclassificatoChiave.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/LibraryEntry.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"

namespace {
const char* const kSource = "DKvzDrivers";
const char* const kNsPicker = "KvzNet.KvzDrivers.KvzAppl.BDModelliMultiAzDrivers";

const DataEnum kTipoCodiceRiclassificato(E_KVZ_TIPOSIMBOLO, KVZ_CONTATORE_RICLASSIFICATO);
const DataEnum kTipoRigaNormale(E_KVZ_TIPORIGA, 0);

CString Testo(LPCTSTR sz)
{
	return AfxLoadSourceString(sz, kSource);
}

// Zeroes the value and carried total of every month's result row of one code of a model.
// Each row is committed as it is written.
template <class Rec>
void AzzeraCodice(Rec& aRec, SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aModello,
				  const DataStr& aCodice)
{
	// An empty code has no rows to zero. Either ribaltamento code of a cost line may be blank.
	if (aCodice.IsEmpty())
		return;
	SqlTable aTable(&aRec, pSession);
	try
	{
		aTable.SetAutocommit(TRUE);
		aTable.Open(TRUE);
		aTable.SelectAll();
		// The filters are year (p4), model (p5) and code (p3), with no month filter, so every
		// month's row of the code is edited.
		aTable.AddParam(_T("p4"), aRec.f_Esercizio);
		aTable.AddFilterColumn(aRec.f_Esercizio, _T(""));
		aTable.AddParam(_T("p5"), aRec.f_ModelloRiclassific);
		aTable.AddFilterColumn(aRec.f_ModelloRiclassific, _T(""));
		aTable.AddParam(_T("p3"), aRec.f_CodRiclassificato);
		aTable.AddFilterColumn(aRec.f_CodRiclassificato, _T(""));
		aTable.SetParamValue(_T("p4"), aEsercizio);
		aTable.SetParamValue(_T("p5"), aModello);
		aTable.SetParamValue(_T("p3"), aCodice);
		for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
		{
			aTable.Edit();
			aRec.f_Valore = 0.0;
			aRec.f_TotaleRiportato = 0.0;
			aRec.f_Valore9 = 0.0;  // every month of the code is zeroed
			aRec.SetStorable();
			aTable.Update();
		}
		aTable.Close();
	}
	catch (const SqlException& e)
	{
		if (aTable.IsOpen())
			aTable.Close();
		// The error is shown, not rethrown, so the caller goes on with its next code. Rows already
		// updated stay committed.
		e.ShowError(_T(""));
	}
}
// A target's company as the runs record it.
DataStr DittaRegistrata(const DataStr& aDitta)
{
	// A company DittaCorrente accepts is recorded as ".". Any other is trimmed and upper-cased,
	// e.g. " ab1 " becomes "AB1".
	if (KvzConnessioneAzienda::DittaCorrente(aDitta))
		return DataStr(CString(_T(".")));
	CString s = aDitta.GetString();
	s.Trim();
	s.MakeUpper();
	return DataStr(s);
}
}  // namespace

// ---- head --------------------------------------------------------------------------------------

DBTKvzDriversTesta::DBTKvzDriversTesta(CAbstractFormDoc* pDocument)
	: DBTTestaPerChiave(TKvzDriversTesta::GetThisClass(), pDocument, _T("KvzDriversTesta"))
{
}

TKvzDriversTesta* DBTKvzDriversTesta::GetKvzDriversTesta() const
{
	return static_cast<TKvzDriversTesta*>(GetRecord());
}

void DBTKvzDriversTesta::OnEnableControlsForFind()
{
	TKvzDriversTesta* pRec = GetKvzDriversTesta();
	pRec->f_Esercizio.SetFindable(TRUE);
	pRec->f_ModelloDrivers.SetFindable(TRUE);
	pRec->f_Descrizione.SetFindable(TRUE);
	pRec->f_RiclassificazioneDrivers.SetFindable(TRUE);
}

BOOL DBTKvzDriversTesta::OnCheckPrimaryKey()
{
	// An empty driver code fails the key check with the error set; the year is not checked here.
	return !(GetKvzDriversTesta()->f_ModelloDrivers.IsEmpty() && SetError(Testo(szEmptyPrimaryKeySegment)));
}

// ---- rows --------------------------------------------------------------------------------------

DBTKvzDriversRighe::DBTKvzDriversRighe(CRuntimeClass* pRecordClass, CAbstractFormDoc* pDocument, const CString& strName)
	: DBTRigheDellaTesta(pRecordClass, pDocument, strName, TRUE, TRUE)
{
}

DKvzDrivers* DBTKvzDriversRighe::GetDoc() const
{
	return static_cast<DKvzDrivers*>(GetDocument());
}

BOOL DBTKvzDriversRighe::OnCheckPrimaryKey(int, SqlRecord* pRec)
{
	// The same check on each row's copy of the driver code.
	return !(pRec->GetDataObjFromColumnName(_T("ModelloDrivers"))->IsEmpty() &&
			 SetError(Testo(szEmptyForeignKeySegment)));
}

DataObj* DBTKvzDriversRighe::GetDuplicateKeyPos(SqlRecord* pRec)
{
	return pRec ? pRec->GetDataObjFromColumnName(_T("ModelloDrivers")) : nullptr;
}

DBTKvzDriversModelli::DBTKvzDriversModelli(CAbstractFormDoc* pDocument)
	: DBTKvzDriversRighe(TKvzDriversModelli::GetThisClass(), pDocument, _T("KvzDriversModelli"))
{
}

void DBTKvzDriversModelli::AddOrder(SqlRecord* pRec)
{
	auto* pRiga = static_cast<TKvzDriversModelli*>(pRec);
	// After the head's key, targets are sorted by company, model and description.
	m_pTable->AddSortColumn(pRiga->f_Ditta);
	m_pTable->AddSortColumn(pRiga->f_ModelloRiclassific);
	m_pTable->AddSortColumn(pRiga->f_Descrizione);
}

// The current company is stored as ".": a row typed without a company and one typed with "."
// are the same target model, and the duplicate check sees it.
void DBTKvzDriversModelli::OnPreparePrimaryKey(int nRow, SqlRecord* pRec)
{
	DBTRigheDellaTesta::OnPreparePrimaryKey(nRow, pRec);
	auto* pRiga = static_cast<TKvzDriversModelli*>(pRec);
	if (pRiga->f_Ditta.IsEmpty())
		pRiga->f_Ditta = _T(".");
}

void DBTKvzDriversModelli::OnPrepareRow(int, SqlRecord* pRec)
{
	auto* pRiga = static_cast<TKvzDriversModelli*>(pRec);
	// A new target defaults its model year to the driver's year.
	pRiga->f_EsercizioRiclassific = GetDoc()->GetMasterRecord()->f_Esercizio;
	// The company-selection bitmap is set on new rows here and on rows read in
	// OnPrepareAuxColumns.
	pRiga->l_SelModelliDitta = KVZ_BITMAP_SEL_MODELLI_DITTA;
}

void DBTKvzDriversModelli::OnPrepareAuxColumns(SqlRecord* pRec)
{
	static_cast<TKvzDriversModelli*>(pRec)->l_SelModelliDitta = KVZ_BITMAP_SEL_MODELLI_DITTA;
}

// Removing a saved target model may also clear the shares the run wrote into its results: when
// the removal is saved, with it.
BOOL DBTKvzDriversModelli::OnBeforeDeleteRow(int nRow)
{
	DKvzDrivers* pDoc = GetDoc();
	TKvzDriversModelli* pRiga = GetRiga(nRow);
	// In NEW mode nothing has been saved, so there are no shares to take back.
	if (pDoc->GetFormMode() == CBaseDocument::NEW || !pRiga)
		return TRUE;
	if (AfxMessageBox(Testo(_T("Si vuole azzerare tutti gli eventuali ribaltamenti calcolati su questo modello?")),
					  MB_YESNO | MB_ICONQUESTION) == IDYES)
	{
		// A copy is kept because the grid row goes with the deletion. OnOkTransaction zeroes from
		// these copies, and the list is emptied in OnPrepareAuxData and after a successful save.
		auto p = std::make_unique<TKvzDriversModelli>(FALSE);
		*p = *pRiga;
		pDoc->m_DaAzzerare.push_back(std::move(p));
	}
	return TRUE;
}

DBTKvzDriversCosti::DBTKvzDriversCosti(CAbstractFormDoc* pDocument)
	: DBTKvzDriversRighe(TKvzDriversCosti::GetThisClass(), pDocument, _T("KvzDriversCosti"))
{
}

void DBTKvzDriversCosti::AddOrder(SqlRecord* pRec)
{
	m_pTable->AddSortColumn(static_cast<TKvzDriversCosti*>(pRec)->f_CodRiclassificCosto);
}

DBTKvzDriversIncrementi::DBTKvzDriversIncrementi(CAbstractFormDoc* pDocument)
	: DBTKvzDriversRighe(TKvzDriversIncrementi::GetThisClass(), pDocument, _T("KvzDriversIncrementi"))
{
}

void DBTKvzDriversIncrementi::AddOrder(SqlRecord* pRec)
{
	auto* pRiga = static_cast<TKvzDriversIncrementi*>(pRec);
	m_pTable->AddSortColumn(pRiga->f_ModelloRiclassificInter);
	m_pTable->AddSortColumn(pRiga->f_CodRiclassificCosto);
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(DKvzDrivers, Kvz_CUtilizzaFormuleDoc)
	ON_BEN_ROW_CHANGED(IDC_KVZDRIVERS_GRID_COSTI, OnRigaChanged)
	ON_EN_VALUE_CHANGED(IDC_KVZDRIVERS_C_CODICE, OnCodiceRclChanged)
	ON_EN_VALUE_CHANGED(IDC_KVZDRIVERS_C_DESCRIZIONE, OnDescriRclChanged)
	ON_EN_VALUE_CHANGED(IDC_KVZDRIVERS_C_FORMULA, OnFormulaChanged)
	ON_EN_VALUE_CHANGED(IDC_KVZDRIVERS_MODELLO, OnKvzDriversModelloDriversChanged)
	ON_EN_VALUE_CHANGED(IDC_KVZDRIVERS_MAGAZZINO, OnKvzDriversMagazzinoChanged)
	ON_EN_VALUE_CHANGED(IDC_KVZDRIVERS_I_MODELLO, OnKvzDriversIncrementiModelloRiclassificInterChanged)
	ON_EN_VALUE_CHANGED(IDC_KVZDRIVERS_I_CODICE, OnKvzDriversIncrementiCodRiclassificCostoChanged)
	ON_BEN_ROW_DBLCLICKED(IDC_KVZDRIVERS_GRID_MODELLI, OnModelliDblClick)
END_MESSAGE_MAP()

DBTKvzDriversTesta* DKvzDrivers::GetDBTKvzDriversTesta() const
{
	return static_cast<DBTKvzDriversTesta*>(GetMaster());
}

TKvzDriversTesta* DKvzDrivers::GetMasterRecord() const
{
	return GetDBTKvzDriversTesta()->GetKvzDriversTesta();
}

TKvzDriversModelli* DKvzDrivers::GetDBTKvzDriversModelliRecord() const
{
	return static_cast<TKvzDriversModelli*>(m_pDBTModelli->GetCurrentRow());
}

TKvzDriversCosti* DKvzDrivers::GetDBTKvzDriversCostiRecord() const
{
	return static_cast<TKvzDriversCosti*>(m_pDBTCosti->GetCurrentRow());
}

TKvzDriversIncrementi* DKvzDrivers::GetDBTKvzDriversIncrementiRecord() const
{
	return static_cast<TKvzDriversIncrementi*>(m_pDBTIncrementi->GetCurrentRow());
}

BOOL DKvzDrivers::OnAttachData()
{
	SetFormTitle(Testo(_T("Kvz Drivers")));
	// The three row DBTs hang under the head, so they are read and saved with it.
	auto* pTesta = new DBTKvzDriversTesta(this);
	m_pDBTModelli = new DBTKvzDriversModelli(this);
	m_pDBTCosti = new DBTKvzDriversCosti(this);
	m_pDBTIncrementi = new DBTKvzDriversIncrementi(this);
	pTesta->Attach(m_pDBTModelli);
	pTesta->Attach(m_pDBTCosti);
	pTesta->Attach(m_pDBTIncrementi);

	m_pHKLTempModelli = new HKLKvzDriversTempModelli;
	m_pHKLTempCosti = new HKLKvzDriversTempCosti;
	m_pHKLMagazzini = new HKLKvzDriversMagazzini;
	m_pHKLAziende = new Kvz_HKLAziende;
	for (DriversHotLink* p : {static_cast<DriversHotLink*>(m_pHKLTempModelli),
							  static_cast<DriversHotLink*>(m_pHKLTempCosti), static_cast<DriversHotLink*>(m_pHKLMagazzini)})
	{
		// The working-table and warehouse lookups accept values they do not find; the companies
		// lookup keeps its default.
		p->MustExistData(FALSE);
		Attach(p, CString());
	}
	Attach(m_pHKLAziende, CString());
	return Attach(pTesta);
}

BOOL DKvzDrivers::OnPrepareAuxData()
{
	// Pending zeroings belong to the record being left and are dropped.
	m_DaAzzerare.clear();
	Kvz_CUtilizzaFormuleDoc::OnPrepareAuxData();
	TKvzDriversTesta* pTesta = GetMasterRecord();
	if (GetFormMode() == NEW)
		pTesta->f_Esercizio = AfxGetApplicationDate().Year();
	else
	{
		// The working tables are rewritten first, because the narrowed lookups below read them to
		// fill the increments' descriptions.
		SalvaTemporanei();
		RestringiHotLink();
		for (int i = 0; i < m_pDBTIncrementi->GetSize(); ++i)
		{
			TKvzDriversIncrementi* pRiga = m_pDBTIncrementi->GetRiga(i);
			// Cleared first, so a code no longer in the working tables shows no description.
			pRiga->l_DescrizioneModello.Clear();
			pRiga->l_DescrizioneCosto.Clear();
			if (m_pHKLTempModelli->FindRecord(&pRiga->f_ModelloRiclassificInter))
				pRiga->l_DescrizioneModello = m_pHKLTempModelli->GetRecord()->f_Descrizione;
			if (m_pHKLTempCosti->FindRecord(&pRiga->f_CodRiclassificCosto))
				pRiga->l_DescrizioneCosto = m_pHKLTempCosti->GetRecord()->f_Descrizione;
		}
	}
	// The formula context is set only when there are cost lines.
	if (m_pDBTCosti->GetSize() > 0)
		SetContext(DataStr(Testo(_T("Drivers"))), pTesta->f_Esercizio, pTesta->f_ModelloDrivers,
				   kTipoCodiceRiclassificato, DataStr(), DataStr(), kTipoRigaNormale);
	AggiornaDescriMagazzino();
	return TRUE;
}

BOOL DKvzDrivers::OnOkTransaction()
{
	// A new driver under a key that exists: the reason, before the database's key refuses it.
	if (GetFormMode() == NEW && EsisteChiave(this, *GetMasterRecord()))
	{
		AfxMessageBox(CString::Formatted(Testo(_T("Il driver %s esercizio %s esiste gia'.")),
										 GetMasterRecord()->f_ModelloDrivers.GetString().GetString(),
										 GetMasterRecord()->f_Esercizio.FormatData().GetString()),
					  MB_OK | MB_ICONWARNING);
		// Focus goes to the driver code so the user can change the key.
		SetCtrlFocus(IDC_KVZDRIVERS_MODELLO);
		return FALSE;
	}
	// All checks run before any zeroing, so a refused save takes back nothing.
	if (!ControllaModelliECosti())
		return FALSE;
	// The targets removed with their shares: zeroed now, with the save.
	for (const auto& p : m_DaAzzerare)
		if (!AzzeraRiga(*p))
			return FALSE;
	// Cleared only when every zeroing succeeded. A failure returns above with the list intact.
	m_DaAzzerare.clear();
	for (int i = 0; i < m_pDBTModelli->GetSize(); ++i)
	{
		TKvzDriversModelli* pRiga = m_pDBTModelli->GetRiga(i);
		// A target still without a company is stored as ".", matching DittaRegistrata and the
		// working tables.
		if (pRiga->f_Ditta.IsEmpty())
			pRiga->f_Ditta = _T(".");
		pRiga->SetStorable();
	}
	// An increment typed before the first save took its target's company while it was still
	// empty: stored as the targets are, so that the run finds it.
	for (int i = 0; i < m_pDBTIncrementi->GetSize(); ++i)
	{
		TKvzDriversIncrementi* pRiga = m_pDBTIncrementi->GetRiga(i);
		// Only a company DittaCorrente accepts but written differently, such as empty, is
		// rewritten; rows already holding "." are left unmarked.
		if (KvzConnessioneAzienda::DittaCorrente(pRiga->f_Ditta) && pRiga->f_Ditta.GetString() != _T("."))
		{
			pRiga->f_Ditta = _T(".");
			pRiga->SetStorable();
		}
	}
	return TRUE;
}

// What the save refuses in the targets, the cost lines and the increments, said.
BOOL DKvzDrivers::ControllaModelliECosti()
{
	// A target of this company that is no model of its year would get nothing at every run.
	Kvz_TRRiclassificazioneTesta testa(this);
	// Both ribaltamento codes of every cost line, blanks included, are passed to the checks of
	// every target.
	std::vector<CString> ribaltamenti;
	for (int i = 0; i < m_pDBTCosti->GetSize(); ++i)
	{
		ribaltamenti.push_back(m_pDBTCosti->GetRiga(i)->f_CodRiclRibaldamento.GetString());
		ribaltamenti.push_back(m_pDBTCosti->GetRiga(i)->f_CodRiclRibaldamentoStd.GetString());
	}
	for (int i = 0; i < m_pDBTModelli->GetSize(); ++i)
	{
		const TKvzDriversModelli* pRiga = m_pDBTModelli->GetRiga(i);
		// The codes the driver reads and writes must be rows of the target fit for them.
		std::optional<CString> errore;
		// controlla runs ErroreCodiciDriver against whichever rows table and session fit the
		// target's company and stores its message in errore. An empty optional means nothing was
		// found wrong.
		auto controlla = [&](auto& aRighe, SqlSession* pSession) {
			errore = kvzdocuments::ErroreCodiciDriver(
				pRiga->f_ModelloRiclassific.GetString(), GetMasterRecord()->f_RiclassificazioneDrivers.GetString(),
				ribaltamenti, [&](const CString& strCodice) {
					return kvzappl::TipoRigaDi(aRighe, pSession, pRiga->f_EsercizioRiclassific, pRiga->f_ModelloRiclassific,
									  DataStr(strCodice));
				});
		};
		CString strDitta = pRiga->f_Ditta.GetString();
		strDitta.Trim();
		// Only this company's targets are looked up among this company's model heads. Another
		// company's model is checked through its own connection below.
		if ((strDitta.IsEmpty() || strDitta == ".") &&
			testa.FindRecord(pRiga->f_EsercizioRiclassific, pRiga->f_ModelloRiclassific) != TableReader::FOUND)
		{
			AfxMessageBox(CString::Formatted(Testo(_T("Riga %d dei modelli: il modello %s non esiste nell'esercizio %d.")),
											 i + 1, pRiga->f_ModelloRiclassific.GetString().GetString(),
											 pRiga->f_EsercizioRiclassific.GetValue()),
						  MB_OK | MB_ICONERROR);
			return FALSE;
		}
		try
		{
			if (KvzConnessioneAzienda::DittaCorrente(DataStr(strDitta)))
			{
				Kvz_TRiclassificazioneRighe righe;
				controlla(righe, GetReadOnlySqlSession());
				// A measuring row that reads the driver's own shares there would not keep its measure.
				if (!errore)
					errore = kvzdocuments::MisuraCheLeggeQuote(GetReadOnlySqlSession(), this, pRiga->f_EsercizioRiclassific,
															   pRiga->f_ModelloRiclassific,
															   GetMasterRecord()->f_RiclassificazioneDrivers.GetString(),
															   ribaltamenti);
			}
		}
		catch (const SqlException& e)
		{
			e.ShowError(_T(""));
			return FALSE;
		}
		// A target of another company must be reachable now: the run would give it nothing.
		if (!KvzConnessioneAzienda::DittaCorrente(DataStr(strDitta)))
		{
			KvzConnessioneAzienda prova(this);
			// A local probe connection is used, so m_Connessione is not disturbed by the check.
			const BOOL bRaggiunta = prova.Connetti(DataStr(strDitta));
			if (bRaggiunta)
				try
				{
					SqlConnection* pConn = prova.GetInUso();
					CPLVContext context(pConn, this);
					Kvz_TModRiclassRighe_Ext righe(pConn);
					controlla(righe, context.GetReadOnlySqlSession());
				}
				catch (const SqlException& e)
				{
					prova.Chiudi();
					e.ShowError(_T(""));
					return FALSE;
				}
			// The probe is closed on every path before any message or return.
			prova.Chiudi();
			if (!bRaggiunta)
			{
				AfxMessageBox(CString::Formatted(Testo(_T("Riga %d dei modelli: l'azienda %s non si raggiunge, il modello %s "
														  "non avrebbe quote.")),
												 i + 1, strDitta.GetString(),
												 pRiga->f_ModelloRiclassific.GetString().GetString()),
							  MB_OK | MB_ICONERROR);
				return FALSE;
			}
		}
		// An error in the codes of either company is reported here, after the probe is closed, and
		// stops at the first target at fault.
		if (errore)
		{
			AfxMessageBox(CString::Formatted(Testo(_T("Riga %d dei modelli: %s.")), i + 1, errore->GetString()),
						  MB_OK | MB_ICONERROR);
			return FALSE;
		}
	}
	// A cost formula that does not parse is never stored: the run would fail on it.
	for (int i = 0; i < m_pDBTCosti->GetSize(); ++i)
	{
		const TKvzDriversCosti* pCosto = m_pDBTCosti->GetRiga(i);
		const CString strFormula = pCosto->f_Formula.GetString();
		// An empty reason means the formula parsed; the first bad formula refuses the save.
		const CString strMotivo = Kvz_ErroreDiSintassi(strFormula);
		if (strMotivo.IsEmpty())
			continue;
		AfxMessageBox(CString::Formatted(Testo(_T("Formula non valida: riga %d dei costi, costo %s, \"%s\": %s.")), i + 1,
										 pCosto->f_CodRiclassificCosto.GetString().GetString(), strFormula.GetString(),
										 strMotivo.GetString()),
					  MB_OK | MB_ICONERROR);
		return FALSE;
	}
	// A decrease of more than the whole would make a target's measure negative.
	for (int i = 0; i < m_pDBTIncrementi->GetSize(); ++i)
	{
		const TKvzDriversIncrementi* pRiga = m_pDBTIncrementi->GetRiga(i);
		for (int m = 0; m < 12; ++m)
			if (pRiga->f_Incr[m].GetValue() < -100.0)
			{
				AfxMessageBox(CString::Formatted(Testo(_T("Riga %d degli incrementi, mese %d: il decremento %s supera il "
														  "100%%.")),
												 i + 1, m + 1, pRiga->f_Incr[m].FormatData().GetString()),
							  MB_OK | MB_ICONERROR);
				return FALSE;
			}
	}
	return TRUE;
}

void DKvzDrivers::RestringiHotLink()
{
	// The two working-table lookups then list only rows of this driver code.
	m_pHKLTempModelli->SetModelloDrivers(GetMasterRecord()->f_ModelloDrivers);
	m_pHKLTempCosti->SetModelloDrivers(GetMasterRecord()->f_ModelloDrivers);
}

void DKvzDrivers::AggiornaDescriMagazzino()
{
	const DataStr& aCodice = GetMasterRecord()->f_CodMagazzino;
	m_DescriMagazzino.Clear();
	// With no warehouse code, or one not found, the description stays empty.
	if (!aCodice.IsEmpty() && m_pHKLMagazzini->FindRecord(const_cast<DataStr*>(&aCodice)))
		m_DescriMagazzino = m_pHKLMagazzini->GetRecord()->f_Descrizione;
}

// ---- formula context ---------------------------------------------------------------------------

void DKvzDrivers::SetContestoCosto(const TKvzDriversCosti* pCosto)
{
	if (!pCosto)
		return;
	const TKvzDriversTesta* pTesta = GetMasterRecord();
	// The context carries the driver's year and code with the current line's cost code and
	// description.
	SetContext(DataStr(Testo(_T("Modello di riclassificazione"))), pTesta->f_Esercizio, pTesta->f_ModelloDrivers,
			   kTipoCodiceRiclassificato, pCosto->f_CodRiclassificCosto, pCosto->f_Descrizione, kTipoRigaNormale);
}

void DKvzDrivers::OnRigaChanged()
{
	SetContestoCosto(GetDBTKvzDriversCostiRecord());
	UpdateDataView();
}

void DKvzDrivers::OnCodiceRclChanged()
{
	SetContestoCosto(GetDBTKvzDriversCostiRecord());
}

void DKvzDrivers::OnDescriRclChanged()
{
	const TKvzDriversCosti* pCosto = GetDBTKvzDriversCostiRecord();
	// A description typed before its code does not set the context.
	if (pCosto && !pCosto->f_CodRiclassificCosto.IsEmpty())
		SetContestoCosto(pCosto);
}

void DKvzDrivers::OnFormulaChanged()
{
	TKvzDriversCosti* pCosto = GetDBTKvzDriversCostiRecord();
	if (!pCosto)
		return;
	// The formula editor is pointed at this line's formula, from position 0, before the base
	// handler runs.
	SetPStrFormula(&pCosto->f_Formula);
	SetPosizFormula(0);
	Kvz_CUtilizzaFormuleDoc::OnFormulaChanged();
}

// ---- lookups -----------------------------------------------------------------------------------

void DKvzDrivers::OnKvzDriversModelloDriversChanged()
{
	// The lookups follow a changed driver code at once.
	RestringiHotLink();
	UpdateDataView();
}

void DKvzDrivers::OnKvzDriversMagazzinoChanged()
{
	AggiornaDescriMagazzino();
	UpdateDataView();
}

// The row takes the company and description of the target model the lookup found: a model that
// is not a target of the driver leaves the company as it was and no description.
void DKvzDrivers::OnKvzDriversIncrementiModelloRiclassificInterChanged()
{
	TKvzDriversIncrementi* pRiga = GetDBTKvzDriversIncrementiRecord();
	if (!pRiga)
		return;
	pRiga->l_DescrizioneModello.Clear();
	const TKvzDriversTempModelli* pTrovato = m_pHKLTempModelli->GetRecord();
	// The company and description are taken only when the lookup found a record whose model equals
	// the typed one.
	if (m_pHKLTempModelli->IsFound() &&
		pTrovato->f_ModelloRiclassific.GetString() == pRiga->f_ModelloRiclassificInter.GetString())
	{
		pRiga->l_DescrizioneModello = pTrovato->f_Descrizione;
		pRiga->f_Ditta = pTrovato->f_Ditta;
	}
	UpdateDataView();
}

void DKvzDrivers::OnKvzDriversIncrementiCodRiclassificCostoChanged()
{
	TKvzDriversIncrementi* pRiga = GetDBTKvzDriversIncrementiRecord();
	if (!pRiga)
		return;
	pRiga->l_DescrizioneCosto.Clear();
	const TKvzDriversTempCosti* pTrovato = m_pHKLTempCosti->GetRecord();
	if (m_pHKLTempCosti->IsFound() &&
		pTrovato->f_CodRiclassificCosto.GetString() == pRiga->f_CodRiclassificCosto.GetString())
		pRiga->l_DescrizioneCosto = pTrovato->f_Descrizione;
	UpdateDataView();
}

// ---- working tables ----------------------------------------------------------------------------

void DKvzDrivers::SalvaTemporanei()
{
	const TKvzDriversTesta* pTesta = GetMasterRecord();
	SqlSession* pSession = GetUpdatableSqlSession();
	// Without an updatable session or a driver code, nothing is rewritten.
	if (!pSession || pTesta->f_ModelloDrivers.IsEmpty())
		return;

	// A failed deletion does not stop the rewriting.
	auto cancella = [&](SqlRecord& aRec) {
		SqlTable aTable(&aRec, pSession);
		try
		{
			DataObj& aEsercizio = *aRec.GetDataObjFromColumnName(_T("Esercizio"));
			DataObj& aModello = *aRec.GetDataObjFromColumnName(_T("ModelloDrivers"));
			// Each deletion is committed at once, independent of the document's transaction.
			aTable.SetAutocommit(TRUE);
			aTable.Open(TRUE);
			aTable.SelectAll();
			aTable.AddParam(_T("p1"), aEsercizio);
			aTable.AddFilterColumn(aEsercizio, _T(""));
			aTable.AddParam(_T("p2"), aModello);
			aTable.AddFilterColumn(aModello, _T(""));
			aTable.SetParamValue(_T("p1"), pTesta->f_Esercizio);
			aTable.SetParamValue(_T("p2"), pTesta->f_ModelloDrivers);
			for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
				aTable.Delete();
			aTable.Close();
		}
		catch (const SqlException& e)
		{
			if (aTable.IsOpen())
				aTable.Close();
			e.ShowError(_T(""));
		}
	};
	{
		TKvzDriversTempCosti aCosti;
		// Costs, then models: each table loses all its rows of this year and driver before being
		// rewritten.
		cancella(aCosti);
		TKvzDriversTempModelli aModelli;
		cancella(aModelli);
	}

	try
	{
		Kvz_TUDriversTempModelli aModelli(this);
		aModelli.SetSqlSession(pSession);
		aModelli.SetAutocommit(TRUE);
		for (int i = 0; i < m_pDBTModelli->GetSize(); ++i)
		{
			const TKvzDriversModelli* pRiga = m_pDBTModelli->GetRiga(i);
			// As the save will store it, so that an increment names the company the run reads.
			const DataStr aDitta(KvzConnessioneAzienda::DittaCorrente(pRiga->f_Ditta) ? CString(_T("."))
																					   : pRiga->f_Ditta.GetString());
			// Any result other than NOT_FOUND skips the row, so two targets with the same company
			// and model give one working row.
			if (aModelli.FindRecord(pTesta->f_Esercizio, aDitta, pTesta->f_ModelloDrivers, pRiga->f_ModelloRiclassific,
									FALSE) != TableReader::NOT_FOUND)
				continue;
			TKvzDriversTempModelli* pTemp = aModelli.GetRecord();
			pTemp->f_Esercizio = pTesta->f_Esercizio;
			pTemp->f_Ditta = aDitta;
			pTemp->f_ModelloDrivers = pTesta->f_ModelloDrivers;
			pTemp->f_ModelloRiclassific = pRiga->f_ModelloRiclassific;
			pTemp->f_EsercizioRiclassific = pRiga->f_EsercizioRiclassific;
			pTemp->f_Descrizione = pRiga->f_Descrizione;
			aModelli.UpdateRecord();
		}
		aModelli.Free();

		Kvz_TUDriversTempCosti aCosti(this);
		aCosti.SetSqlSession(pSession);
		aCosti.SetAutocommit(TRUE);
		for (int i = 0; i < m_pDBTCosti->GetSize(); ++i)
		{
			const TKvzDriversCosti* pRiga = m_pDBTCosti->GetRiga(i);
			// Costs are keyed by code only, so a repeated cost code writes one row.
			if (aCosti.FindRecord(pTesta->f_Esercizio, pTesta->f_ModelloDrivers, pRiga->f_CodRiclassificCosto, FALSE) !=
				TableReader::NOT_FOUND)
				continue;
			TKvzDriversTempCosti* pTemp = aCosti.GetRecord();
			pTemp->f_Esercizio = pTesta->f_Esercizio;
			pTemp->f_ModelloDrivers = pTesta->f_ModelloDrivers;
			pTemp->f_CodRiclassificCosto = pRiga->f_CodRiclassificCosto;
			pTemp->f_Descrizione = pRiga->f_Descrizione;
			aCosti.UpdateRecord();
		}
		aCosti.Free();
	}
	catch (const SqlException& e)
	{
		// Rows written before an error stay committed, because autocommit is on.
		e.ShowError(_T(""));
	}
}

// ---- other companies ---------------------------------------------------------------------------

BOOL DKvzDrivers::ConnectDB(const DataStr& aDitta)
{
	return m_Connessione.Connetti(aDitta);
}

void DKvzDrivers::AzzeraValori(const DataInt& aEsercizio, const DataStr& aModello, const DataStr& aCodice1,
							   const DataStr& aCodice2)
{
	SqlSession* pSession = GetUpdatableSqlSession();
	// Without an updatable session nothing is zeroed.
	if (!pSession)
		return;
	Kvz_TRiclassificato aRec;
	AzzeraCodice(aRec, pSession, aEsercizio, aModello, aCodice1);
	AzzeraCodice(aRec, pSession, aEsercizio, aModello, aCodice2);
}

// A company that cannot be reached is skipped after the messages of the connection.
void DKvzDrivers::AzzeraValori_Ext(const DataStr& aDitta, const DataInt& aEsercizio, const DataStr& aModello,
								   const DataStr& aCodice1, const DataStr& aCodice2)
{
	if (ConnectDB(aDitta))
		AzzeraSuConnessione(aEsercizio, aModello, aCodice1, aCodice2);
	// Closed even when connecting failed.
	m_Connessione.Chiudi();
}

void DKvzDrivers::AzzeraSuConnessione(const DataInt& aEsercizio, const DataStr& aModello, const DataStr& aCodice1,
									  const DataStr& aCodice2)
{
	// Without a connection in use nothing is zeroed.
	SqlConnection* pConn = m_Connessione.GetInUso();
	if (!pConn)
		return;
	CPLVContext context(pConn, this);
	Kvz_TRiclassificato_Ext aRec(pConn);
	// The same template runs on the other company's results table, through a context on that
	// connection.
	AzzeraCodice(aRec, context.GetUpdatableSqlSession(), aEsercizio, aModello, aCodice1);
	AzzeraCodice(aRec, context.GetUpdatableSqlSession(), aEsercizio, aModello, aCodice2);
}

// What the runs recorded as written by this driver into a target: each cell with its amount.
std::vector<DKvzDrivers::Scritto> DKvzDrivers::ScrittiRegistrati(const TKvzDriversModelli& aRiga)
{
	std::vector<Scritto> scritti;
	TKvzDriversScritti aRec;
	SqlTable aTable(&aRec, GetReadOnlySqlSession());
	aTable.Open(FALSE);
	aTable.SelectAll();
	aTable.AddParam(_T("p1"), aRec.f_Esercizio);
	aTable.AddFilterColumn(aRec.f_Esercizio, _T(""));
	aTable.AddParam(_T("p2"), aRec.f_ModelloDrivers);
	aTable.AddFilterColumn(aRec.f_ModelloDrivers, _T(""));
	aTable.AddParam(_T("p3"), aRec.f_Ditta);
	aTable.AddFilterColumn(aRec.f_Ditta, _T(""));
	aTable.AddParam(_T("p4"), aRec.f_EsercizioRiclassific);
	aTable.AddFilterColumn(aRec.f_EsercizioRiclassific, _T(""));
	aTable.AddParam(_T("p5"), aRec.f_ModelloRiclassific);
	aTable.AddFilterColumn(aRec.f_ModelloRiclassific, _T(""));
	aTable.SetParamValue(_T("p1"), GetMasterRecord()->f_Esercizio);
	aTable.SetParamValue(_T("p2"), GetMasterRecord()->f_ModelloDrivers);
	// The company is matched as the runs record it, so a target typed empty and one typed "." both
	// match "." and " ab1 " matches "AB1".
	aTable.SetParamValue(_T("p3"), DittaRegistrata(aRiga.f_Ditta));
	aTable.SetParamValue(_T("p4"), aRiga.f_EsercizioRiclassific);
	aTable.SetParamValue(_T("p5"), aRiga.f_ModelloRiclassific);
	// Each record gives code, data type, month, amount and whether an amount was recorded. SQL
	// errors are not caught here but in the callers.
	for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
		scritti.push_back({aRec.f_CodRiclassificato.GetString(), aRec.f_TipoDatoPianoBase.GetValue(), aRec.f_Mese.GetValue(),
						   aRec.f_Valore.GetValue(), aRec.f_ConValore != FALSE});
	aTable.Close();
	return scritti;
}

// Whether the company ever recorded what its drivers wrote: results kept from before the record
// hold shares nothing recorded.
BOOL DKvzDrivers::NienteRegistrato()
{
	TKvzDriversScritti aRec;
	SqlTable aTable(&aRec, GetReadOnlySqlSession());
	aTable.Open(FALSE);
	aTable.SelectAll();
	// Any row at all, of any driver, means the company keeps the record.
	aTable.Query();
	const BOOL bNiente = aTable.IsEOF();
	aTable.Close();
	return bNiente;
}

// Takes back what the driver recorded writing into a target's results, on the session of the
// target's database: a share by its amount (what other drivers, of this company or another, wrote
// under the code stays), a cell recorded before the amounts were zeroed; then the running column
// 9 of each code. In another company, the record it keeps of other companies' shares follows.
void DKvzDrivers::TogliScritti(SqlSession* pSession, const TKvzDriversModelli& aRiga, const std::vector<Scritto>& scritti,
							   BOOL bAltra)
{
	// Each touched code is collected with its data type, so column 9 is recomputed once per pair
	// after all cells change.
	std::set<std::pair<CString, long>> codici;
	const DataStr aModello(DataStr(aRiga.f_ModelloRiclassific.GetString()));
	for (const Scritto& s : scritti)
	{
		const DataStr aCodice(s.strCodice);
		const DataLng tipo(s.nTipoDato);
		const DataInt mese(s.nMese);
		const DataMon valore(s.dValore);
		// The five key columns come in this order, and every parameter list below follows it.
		const CString strChiave = "\"Esercizio\" = ? AND \"ModelloRiclassific\" = ? AND \"TipoDatoPianoBase\" = ? AND "
								  "\"CodRiclassificato\" = ? AND \"Mese\" = ?";
		if (s.bConValore)
		{
			// Subtraction keeps other drivers' parts: a cell holding 300 with 120 recorded by this
			// driver keeps 180.
			pSession->ExecuteSQL("UPDATE \"Kvz_Riclassificato\" SET \"Valore\" = \"Valore\" - ? WHERE " + strChiave,
								 {&valore, &aRiga.f_EsercizioRiclassific, &aModello, &tipo, &aCodice, &mese});
			// A row left with nothing carries nothing.
			pSession->ExecuteSQL("UPDATE \"Kvz_Riclassificato\" SET \"Valore\" = 0, \"TotaleRiportato\" = 0 WHERE " +
									 strChiave + " AND ABS(\"Valore\") < 0.005",
								 {&aRiga.f_EsercizioRiclassific, &aModello, &tipo, &aCodice, &mese});
			// bAltra: the target's database is not this company's, so its KvzDriversScritti rows
			// with company "@" are reduced by the same amount, and those brought under 0.005 are
			// deleted.
			if (bAltra)
			{
				const DataStr altra(CString(_T("@")));
				try
				{
					pSession->ExecuteSQL(
						"UPDATE \"KvzDriversScritti\" SET \"Valore\" = \"Valore\" - ? WHERE \"Esercizio\" = ? AND "
						"\"ModelloDrivers\" = ? AND \"Ditta\" = ? AND \"EsercizioRiclassific\" = ? AND "
						"\"ModelloRiclassific\" = ? AND \"CodRiclassificato\" = ? AND \"TipoDatoPianoBase\" = ? AND \"Mese\" = ?",
						{&valore, &GetMasterRecord()->f_Esercizio, &GetMasterRecord()->f_ModelloDrivers, &altra,
						 &aRiga.f_EsercizioRiclassific, &aModello, &aCodice, &tipo, &mese});
					pSession->ExecuteSQL(
						"DELETE FROM \"KvzDriversScritti\" WHERE \"Esercizio\" = ? AND \"ModelloDrivers\" = ? AND \"Ditta\" = ? "
						"AND \"EsercizioRiclassific\" = ? AND \"ModelloRiclassific\" = ? AND \"CodRiclassificato\" = ? AND "
						"\"TipoDatoPianoBase\" = ? AND \"Mese\" = ? AND ABS(\"Valore\") < 0.005",
						{&GetMasterRecord()->f_Esercizio, &GetMasterRecord()->f_ModelloDrivers, &altra,
						 &aRiga.f_EsercizioRiclassific, &aModello, &aCodice, &tipo, &mese});
				}
				catch (const SqlException&)
				{
					// No cost drivers' tables there: no record of other companies' shares.
				}
			}
		}
		else
			pSession->ExecuteSQL("UPDATE \"Kvz_Riclassificato\" SET \"Valore\" = 0, \"TotaleRiportato\" = 0 WHERE " + strChiave,
								 {&aRiga.f_EsercizioRiclassific, &aModello, &tipo, &aCodice, &mese});
		// A cell recorded without an amount is zeroed whole, carried total included.
		codici.emplace(s.strCodice, s.nTipoDato);
	}
	// Column 9 is recalculated after all amounts of the code and data type have changed.
	for (const auto& [strCodice, nTipo] : codici)
		kvzdocuments::RiportaValore9(pSession, aRiga.f_EsercizioRiclassific, aModello, static_cast<DWORD>(nTipo),
									 DataStr(strCodice), 1);
}

// Another company is connected once for the target. One not in the register has no results
// to reset (a warning); one that cannot be reached is told once and nothing is reset. What the
// runs recorded for the target is forgotten with it. Only what this driver recorded writing is
// taken back; in a company that never recorded anything, this company's target loses the shares
// of today's cost lines' codes (results kept from before the record).
BOOL DKvzDrivers::AzzeraRiga(const TKvzDriversModelli& aRiga)
{
	std::vector<Scritto> scritti;
	BOOL bNiente = FALSE;
	try
	{
		// An error reading the record refuses the zeroing before anything is changed.
		scritti = ScrittiRegistrati(aRiga);
		// The fallback applies only when this target has no entries and the company has no record
		// at all.
		bNiente = scritti.empty() && NienteRegistrato();
	}
	catch (const SqlException& e)
	{
		e.ShowError(_T(""));
		return FALSE;
	}
	const BOOL bCorrente = KvzConnessioneAzienda::DittaCorrente(aRiga.f_Ditta);
	// The fallback zeroes both ribaltamento codes of every current cost line in every month of the
	// target model, whoever wrote them.
	if (bNiente && bCorrente)
		for (int i = 0; i < m_pDBTCosti->GetSize(); ++i)
			AzzeraValori(aRiga.f_EsercizioRiclassific, aRiga.f_ModelloRiclassific, m_pDBTCosti->GetRiga(i)->f_CodRiclRibaldamento,
						 m_pDBTCosti->GetRiga(i)->f_CodRiclRibaldamentoStd);
	// With no entries for this target there is nothing to take back and nothing to forget.
	if (scritti.empty())
		return TRUE;
	if (!bCorrente)
	{
		try
		{
			Kvz_TRAziende aziende(this);
			// Register read failures fall through to the connection, which reports them.
			if (aziende.FindRecord(aRiga.f_Ditta) != TableReader::FOUND)
			{
				AfxMessageBox(CString::Formatted(Testo(_T("Azienda %s non censita: nessuna quota da azzerare.")),
												 aRiga.f_Ditta.GetString().GetString()),
							  MB_OK | MB_ICONWARNING);
				// Returning TRUE lets the save or deletion go on; this target's record entries are
				// left in place on this path.
				return TRUE;
			}
		}
		catch (const SqlException&)
		{
			// The connection says why the register cannot be read.
		}
		// FALSE refuses the save or deletion, and nothing has been taken back.
		if (!ConnectDB(aRiga.f_Ditta))
			return FALSE;
	}
	try
	{
		if (bCorrente)
			TogliScritti(GetUpdatableSqlSession(), aRiga, scritti, FALSE);
		else if (SqlConnection* pConn = m_Connessione.GetInUso())
		{
			CPLVContext context(pConn, this);
			// bAltra holds only when the connection in use differs from this document's, so a
			// company resolving to this database leaves the "@" record alone.
			TogliScritti(context.GetUpdatableSqlSession(), aRiga, scritti, pConn != GetSqlConnection());
		}
	}
	catch (const SqlException& e)
	{
		// The connection is closed on the error path as on success.
		m_Connessione.Chiudi();
		e.ShowError(_T(""));
		return FALSE;
	}
	m_Connessione.Chiudi();
	// The entries are deleted in this company under the company as recorded, e.g. "." for this
	// one, so the next run starts clean for this target.
	const DataStr aDitta = DittaRegistrata(aRiga.f_Ditta);
	GetUpdatableSqlSession()->ExecuteSQL(
		"DELETE FROM \"KvzDriversScritti\" WHERE \"Esercizio\" = ? AND \"ModelloDrivers\" = ? AND \"Ditta\" = ? AND "
		"\"EsercizioRiclassific\" = ? AND \"ModelloRiclassific\" = ?",
		{&GetMasterRecord()->f_Esercizio, &GetMasterRecord()->f_ModelloDrivers, &aDitta, &aRiga.f_EsercizioRiclassific,
		 &aRiga.f_ModelloRiclassific});
	return TRUE;
}

// ---- deletion ----------------------------------------------------------------------------------

// Its targets as they stand, and those the runs recorded it wrote into (a target removed since).
std::vector<std::unique_ptr<TKvzDriversModelli>> DKvzDrivers::TargetDelDriver()
{
	std::vector<std::unique_ptr<TKvzDriversModelli>> target;
	// Keyed on recorded company, year and upper-cased model: a grid target "." with model "m1" and
	// a recorded entry "." with "M1" in the same year give one target.
	std::set<std::tuple<CString, int, CString>> visti;
	auto aggiungi = [&](const DataStr& aDitta, const DataInt& aEsercizio, const DataStr& aModello) {
		CString strModello = aModello.GetString();
		strModello.MakeUpper();
		if (!visti.emplace(DittaRegistrata(aDitta).GetString(), aEsercizio.GetValue(), strModello).second)
			return;
		// The copies carry only the key columns AzzeraRiga reads.
		auto p = std::make_unique<TKvzDriversModelli>();
		p->f_Esercizio = GetMasterRecord()->f_Esercizio;
		p->f_ModelloDrivers = GetMasterRecord()->f_ModelloDrivers;
		p->f_Ditta = aDitta;
		p->f_EsercizioRiclassific = aEsercizio;
		p->f_ModelloRiclassific = aModello;
		target.push_back(std::move(p));
	};
	// Grid targets come first, so an entry also found in the record keeps the company as typed in
	// the grid.
	for (int i = 0; i < m_pDBTModelli->GetSize(); ++i)
	{
		const TKvzDriversModelli* pRiga = m_pDBTModelli->GetRiga(i);
		aggiungi(pRiga->f_Ditta, pRiga->f_EsercizioRiclassific, pRiga->f_ModelloRiclassific);
	}
	TKvzDriversScritti aRec;
	SqlTable aTable(&aRec, GetReadOnlySqlSession());
	aTable.Open(FALSE);
	aTable.SelectAll();
	aTable.AddParam(_T("p1"), aRec.f_Esercizio);
	aTable.AddFilterColumn(aRec.f_Esercizio, _T(""));
	aTable.AddParam(_T("p2"), aRec.f_ModelloDrivers);
	aTable.AddFilterColumn(aRec.f_ModelloDrivers, _T(""));
	aTable.AddSortColumn(aRec.f_Ditta);
	aTable.AddSortColumn(aRec.f_EsercizioRiclassific);
	aTable.AddSortColumn(aRec.f_ModelloRiclassific);
	aTable.SetParamValue(_T("p1"), GetMasterRecord()->f_Esercizio);
	aTable.SetParamValue(_T("p2"), GetMasterRecord()->f_ModelloDrivers);
	for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
		if (aRec.f_Ditta.GetString() != _T("@"))  // another company's driver's shares here
			aggiungi(aRec.f_Ditta, aRec.f_EsercizioRiclassific, aRec.f_ModelloRiclassific);
	aTable.Close();
	return target;
}

BOOL DKvzDrivers::CanDoDeleteRecord()
{
	const TKvzDriversTesta* pTesta = GetMasterRecord();
	CString strModelli;
	try
	{
		for (const auto& p : TargetDelDriver())
		{
			CString strModello = p->f_ModelloRiclassific.GetString();
			// Another company's target is shown as company/model, e.g. "AB1/M1"; this company's
			// targets show the model alone.
			if (!KvzConnessioneAzienda::DittaCorrente(p->f_Ditta))
				strModello = p->f_Ditta.GetString() + "/" + strModello;
			strModelli += (strModelli.IsEmpty() ? "" : ", ") + strModello;
		}
	}
	catch (const SqlException& e)
	{
		e.ShowError(_T(""));
		// Failing to read the record refuses the deletion.
		return FALSE;
	}
	const CString strDriver = CString::Formatted(Testo(_T("Cancellare il driver %s dell'esercizio %d")),
												 pTesta->f_ModelloDrivers.GetString().GetString(),
												 pTesta->f_Esercizio.GetValue());
	const CString strDomanda =
		strModelli.IsEmpty()
			? strDriver + "?"
			: strDriver + CString::Formatted(Testo(_T(" e azzerare le quote che ha ribaltato sui modelli %s?")),
											 strModelli.GetString());
	// MB_DEFBUTTON2 makes No the default answer.
	return AfxMessageBox(strDomanda, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// A driver that no longer exists shares nothing: its shares go with it. A target's company that
// cannot be reached keeps the driver.
BOOL DKvzDrivers::OnDeleteTransaction()
{
	try
	{
		// The first target that cannot be zeroed refuses the deletion.
		for (const auto& p : TargetDelDriver())
			if (!AzzeraRiga(*p))
				return FALSE;
	}
	catch (const SqlException& e)
	{
		e.ShowError(_T(""));
		return FALSE;
	}
	return TRUE;
}

// ---- model picker ------------------------------------------------------------------------------

void DKvzDrivers::OnModelliDblClick()
{
	OnEstraiMultiAz();
}

void DKvzDrivers::OnEstraiMultiAz()
{
	const TKvzDriversModelli* pRiga = GetDBTKvzDriversModelliRecord();
	if (!pRiga)
		return;
	// CModelliMultiAzDriversDoc reads these three fields on opening to choose its company and
	// year.
	m_DittaPicker = pRiga->f_Ditta;
	m_ModelloPicker = pRiga->f_ModelloRiclassific;
	m_EsercizioPicker = pRiga->f_EsercizioRiclassific;
	// A picker that did not open (its company cannot be reached, said there) picked nothing.
	CPlvCommandInterface* pCmd = AfxGetPlvCmdManager();
	// This document is passed as caller, so the picker can write back into the current target row.
	if (!pCmd || !pCmd->RunDocument(kNsPicker, _T("Default"), nullptr, this))
		SetActionRefused();
	UpdateDataView();
}
