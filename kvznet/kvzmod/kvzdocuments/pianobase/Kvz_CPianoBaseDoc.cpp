/*
 * Maintains a base plan: one header per year, grouped account and optional cost centre/job, with
 * month rows holding an accounting balance and an adjustment. The header buffer reads one header
 * by its id, and the buffered row slave loads that header's rows ordered by month. The document
 * assigns a new header its id and number, and keeps the account and centre/job lookups narrowed to
 * the header's year and account. On save, OnOkTransaction checks the data, asks before removing
 * months, moves changes to upper levels or removes centre adjustments, then copies header keys
 * into the rows; deletion asks first and then updates the levels.
 */
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CPianoBaseDoc.h"

#include <map>
#include <set>

#include "kvznet/kvzmod/kvzcomponents/GestIds.h"
#include "kvznet/kvzmod/kvzcomponents/Kvz_CentriInUso.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRigaDett.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CentroDelConto.h"
#include "kvznet/kvzmod/kvzcomponents/Kvz_ContoPadre.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvnamesolver/ApplicationContext.h"

namespace {
// Source name under which every text of this file is loaded, both through Testo and through the
// direct AfxLoadSourceString call in the duplicate-month message.
const char* const kSource = "Kvz_CPianoBaseDoc";

// Loads the localized form of szTesto registered under kSource; callers pass the Italian text as
// the key and use the returned string.
CString Testo(LPCTSTR szTesto)
{
	return AfxLoadSourceString(szTesto, kSource);
}
}  // namespace

// ---- header buffer -----------------------------------------------------------------------------

Kvz_DBTPianoBaseTesta::Kvz_DBTPianoBaseTesta(CAbstractFormDoc* pDocument)
	: DBTMaster(Kvz_TPianoBaseTesta::GetThisClass(), pDocument, _T("DBTPianoBaseTesta"))
{
}

// In find mode only the account, the centre/job and the year can be typed as search values.
void Kvz_DBTPianoBaseTesta::OnEnableControlsForFind()
{
	Kvz_TPianoBaseTesta* pRec = GetPianoBaseTesta();
	pRec->f_ContoKvz.SetFindable(TRUE);
	pRec->f_CentroCommessa.SetFindable(TRUE);
	pRec->f_Esercizio.SetFindable(TRUE);
}

// The header is read by its id alone: p1 is declared here and gets its value in OnPrepareQuery
// before each read.
void Kvz_DBTPianoBaseTesta::OnDefineQuery()
{
	Kvz_TPianoBaseTesta* pRec = GetPianoBaseTesta();
	m_pTable->SelectAll();
	m_pTable->AddParam("p1", pRec->f_IDPianoBase);
	m_pTable->AddFilterColumn(pRec->f_IDPianoBase);
	m_pTable->AddSortColumn(pRec->f_IDPianoBase);
}

void Kvz_DBTPianoBaseTesta::OnPrepareQuery()
{
	// Binds p1 to the id the current header holds, so each read reloads the header with that id.
	m_pTable->SetParamValue("p1", GetPianoBaseTesta()->f_IDPianoBase);
}

// The browser lists every header in id order; the find query reuses the same setup.
void Kvz_DBTPianoBaseTesta::OnPrepareBrowser(SqlTable* pTable)
{
	pTable->SelectAll();
	pTable->AddSortColumn(static_cast<Kvz_TPianoBaseTesta*>(pTable->GetRecord())->f_IDPianoBase);
}

void Kvz_DBTPianoBaseTesta::OnPrepareFindQuery(SqlTable* pTable)
{
	OnPrepareBrowser(pTable);
}

// ---- month rows --------------------------------------------------------------------------------

Kvz_DBTPianoBaseRighe::Kvz_DBTPianoBaseRighe(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TPianoBaseRighe::GetThisClass(), pDocument, _T("DBTPianoBaseRighe"), TRUE, TRUE)
{
}

// Current record of the master header buffer; the rows' query parameter and their key come from
// it.
Kvz_TPianoBaseTesta* Kvz_DBTPianoBaseRighe::GetTesta() const
{
	return static_cast<Kvz_TPianoBaseTesta*>(GetMaster()->GetRecord());
}

// Rows of one header only, filtered on its id through p1 and sorted by month, so month 1 comes
// first.
void Kvz_DBTPianoBaseRighe::OnDefineQuery()
{
	auto* pRec = static_cast<Kvz_TPianoBaseRighe*>(GetRecord());
	m_pTable->SelectAll();
	m_pTable->AddParam("p1", pRec->f_IDPianoBase);
	m_pTable->AddFilterColumn(pRec->f_IDPianoBase);
	m_pTable->AddSortColumn(pRec->f_Mese);
}

void Kvz_DBTPianoBaseRighe::OnPrepareQuery()
{
	m_pTable->SetParamValue("p1", GetTesta()->f_IDPianoBase);
}

// Every new row takes the header's id as its key part; the row index is not used.
void Kvz_DBTPianoBaseRighe::OnPreparePrimaryKey(int, SqlRecord* pRec)
{
	static_cast<Kvz_TPianoBaseRighe*>(pRec)->f_IDPianoBase = GetTesta()->f_IDPianoBase;
}

// Proposes a month for a new row: the first row gets 1, any later row gets the previous row's
// month plus one. For example, after a row for month 5 the new row gets 6, while after 12 the sum
// is 13, so the month is left empty.
void Kvz_DBTPianoBaseRighe::OnPrepareRow(int nRow, SqlRecord* pRec)
{
	auto* pRiga = static_cast<Kvz_TPianoBaseRighe*>(pRec);
	if (nRow <= 0)
	{
		pRiga->f_Mese = 1;
		return;
	}
	// After December the user types the month.
	const int nMese = GetPianoBaseRiga(nRow - 1)->f_Mese + 1;
	if (nMese > 12)
		pRiga->f_Mese.Clear();
	else
		pRiga->f_Mese = nMese;
}

// The month is the key checked for duplicates among the rows of one header.
DataObj* Kvz_DBTPianoBaseRighe::GetDuplicateKeyPos(SqlRecord* pRec)
{
	return &static_cast<Kvz_TPianoBaseRighe*>(pRec)->f_Mese;
}

CString Kvz_DBTPianoBaseRighe::GetDuplicateKeyMsg(SqlRecord* pRec)
{
	// GetErrorRow is zero-based, so an error on row index 2 is reported as row 3.
	return CString::Formatted(AfxLoadSourceString(_T("Righe piano base, riga %d: il mese %d esiste gia'."), kSource),
							  GetErrorRow() + 1, static_cast<Kvz_TPianoBaseRighe*>(pRec)->f_Mese.GetValue());
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_CPianoBaseDoc, CAbstractFormDoc)
	ON_EN_VALUE_CHANGED(IDC_PBASE_CONTO, OnContoKvzChanged)
	ON_EN_VALUE_CHANGED(IDC_PBASE_ESERCIZIO, OnEsercizioChanged)
END_MESSAGE_MAP()

Kvz_TPianoBaseTesta* Kvz_CPianoBaseDoc::GetPianoBaseTesta() const
{
	// Header record held by the master buffer; the document and the view read and write its fields
	// through this pointer.
	return m_pDBTPianoBaseTesta->GetPianoBaseTesta();
}

// Creates the two lookups before the buffers because the view links their records. The rows buffer
// is attached to the header buffer before the header is attached to the document. The account
// lookup is opened to every account type.
BOOL Kvz_CPianoBaseDoc::OnAttachData()
{
	SetFormTitle(Testo(_T("Manutenzione piano base")));

	m_pHKLAnagContiKvz = new KVZ_HKLAnagContiKvz;
	Attach(m_pHKLAnagContiKvz, CString());
	m_pHKLAnagContiKvz->SetSelTipoConto(KVZ_HKLAnagContiKvz::ALL);

	m_pHKLCentriCommContiKvz = new Kvz_HKLCentriCommContiKvz;
	Attach(m_pHKLCentriCommContiKvz, CString());

	m_pDBTPianoBaseTesta = new Kvz_DBTPianoBaseTesta(this);
	m_pDBTPianoBaseRighe = new Kvz_DBTPianoBaseRighe(this);
	m_pDBTPianoBaseRighe->SetPreloadStep(-1);
	m_pDBTPianoBaseTesta->Attach(m_pDBTPianoBaseRighe);
	return Attach(m_pDBTPianoBaseTesta);
}

// In NEW mode the header first gets its id and number; if that fails the reason is shown, the
// refusal is noted and FALSE stops the new record. Only then are the manual flag and the current
// year set. EDIT mode stamps the modification date.
BOOL Kvz_CPianoBaseDoc::OnPrepareAuxData()
{
	Kvz_TPianoBaseTesta* pTesta = GetPianoBaseTesta();
	const DataDate oggi = AfxGetApplicationDate();
	if (GetFormMode() == NEW)
	{
		// Taken now, committed at once: an abandoned header leaves a gap in both series.
		Kvz_IDManager idMng(DataEnum(E_KVZ_SPECIEARCHIVIO, 0), this);
		Kvz_NumNonFiscManager numMng(DataEnum(E_KVZ_TIPODOCUMENTO, 0), this);
		if (!Kvz_NumeraNuovoPianoBase(*pTesta, oggi, idMng, numMng))
		{
			AfxMessageBox(
				Kvz_ConMotivo(Testo(_T("Nuovo piano base non creato: il suo identificativo non si può assegnare.")),
							  idMng, &numMng),
				MB_OK | MB_ICONERROR);
			AfxNoteRefusal();
			return FALSE;
		}
		pTesta->f_InseritoAMano = TRUE;
		pTesta->f_Esercizio = oggi.Year();
	}
	else if (GetFormMode() == EDIT)
		pTesta->f_DataUltModifica = oggi;

	// The account lookup is narrowed to the year and the centre lookup to the account and year,
	// and FindRecord fills the description statics for the codes already in the header.
	m_pHKLAnagContiKvz->SetSelEsercizio(pTesta->f_Esercizio);
	m_pHKLAnagContiKvz->FindRecord(&pTesta->f_ContoKvz);
	m_pHKLCentriCommContiKvz->SetSelContoKvz(pTesta->f_ContoKvz);
	m_pHKLCentriCommContiKvz->SetSelEsercizio(pTesta->f_Esercizio);
	m_pHKLCentriCommContiKvz->FindRecord(&pTesta->f_CentroCommessa);
	return TRUE;
}

// Returns a copy, so callers can pass it on without tying it to the header field.
DataInt Kvz_CPianoBaseDoc::EsercizioLookup() const
{
	// A search may leave the year empty: the lookups then offer the current year's codes.
	const DataInt& esercizio = GetPianoBaseTesta()->f_Esercizio;
	return esercizio.IsEmpty() ? DataInt(AfxGetApplicationDate().Year()) : esercizio;
}

// Clears the centre/job and its description, then narrows the centre lookup to the new account and
// the lookup year.
void Kvz_CPianoBaseDoc::OnContoKvzChanged()
{
	Kvz_TPianoBaseTesta* pTesta = GetPianoBaseTesta();
	// The cost centres and jobs are the new account's.
	pTesta->f_CentroCommessa.Clear();
	m_pHKLCentriCommContiKvz->GetRecord()->f_Descrizione.Clear();
	m_pHKLCentriCommContiKvz->SetSelContoKvz(pTesta->f_ContoKvz);
	m_pHKLCentriCommContiKvz->SetSelEsercizio(EsercizioLookup());
	UpdateDataView();
}

// Narrows both lookups to the new year; codes already typed are not cleared here, and
// ControllaTesta checks them against the year on save.
void Kvz_CPianoBaseDoc::OnEsercizioChanged()
{
	const DataInt esercizio = EsercizioLookup();
	m_pHKLAnagContiKvz->SetSelEsercizio(esercizio);
	m_pHKLCentriCommContiKvz->SetSelEsercizio(esercizio);
	UpdateDataView();
}

// Shows the error, moves focus only when nFocus is nonzero (0 means none), and returns FALSE so
// checks can end with return Rifiuta(...).
BOOL Kvz_CPianoBaseDoc::Rifiuta(const CString& strMessaggio, UINT nFocus)
{
	AfxMessageBox(strMessaggio, MB_OK | MB_ICONERROR);
	if (nFocus)
		SetCtrlFocus(nFocus);
	return FALSE;
}

// Makes the first row whose month is outside 1..12 current and reports it by its one-based number,
// so row index 11 is shown as row 12.
BOOL Kvz_CPianoBaseDoc::ControllaMesi()
{
	for (int i = 0; i < m_pDBTPianoBaseRighe->GetSize(); ++i)
	{
		const int nMese = m_pDBTPianoBaseRighe->GetPianoBaseRiga(i)->f_Mese;
		if (nMese >= 1 && nMese <= 12)
			continue;
		m_pDBTPianoBaseRighe->SetCurrentRow(i);
		return Rifiuta(CString::Formatted(Testo(_T("Il mese alla riga %d non e' valido.")).GetString(), i + 1),
					   IDC_PBASE_RIGHE_MESE);
	}
	return TRUE;
}

// The checks stop at the first failure, in this order: id, year, account, centre/job, duplicate
// plan. On success aConto holds the account record, and the header's centre type is set for the
// rows.
BOOL Kvz_CPianoBaseDoc::ControllaTesta(Kvz_TAnagContiKvz& aConto)
{
	Kvz_TPianoBaseTesta* pTesta = GetPianoBaseTesta();
	// A header whose id could not be taken is never written (it would share the empty key).
	if (pTesta->f_IDPianoBase.IsEmpty())
		return Rifiuta(Testo(_T("Il piano base non ha un identificativo: ripetere l'inserimento.")), 0);
	if (pTesta->f_Esercizio <= 0)
		return Rifiuta(Testo(_T("Indicare l'esercizio.")), IDC_PBASE_ESERCIZIO);
	// The reclassification run reads the months by year, account and cost centre/job.
	if (pTesta->f_ContoKvz.IsEmpty())
		return Rifiuta(Testo(_T("Indicare il conto raggruppato.")), IDC_PBASE_CONTO);
	// The account must exist in the header's year; its record is copied into aConto for
	// CompletaRighe and the level updates.
	Kvz_TRAnagContiKvz conti(this);
	if (conti.FindRecord(pTesta->f_Esercizio, pTesta->f_ContoKvz) != TableReader::FOUND)
		return Rifiuta(CString::Formatted(Testo(_T("Il conto raggruppato %s non esiste nell'esercizio %d.")).GetString(),
										  pTesta->f_ContoKvz.GetString().GetString(), int(pTesta->f_Esercizio)),
					   IDC_PBASE_CONTO);
	aConto = *conti.GetRecord();

	// Resets the type to enum item 0 first, so a header without a centre/job never keeps the type
	// of a centre removed earlier.
	pTesta->f_TipoCentroComm = DataEnum(E_KVZ_TIPOCENTROCOMM, 0);
	if (!pTesta->f_CentroCommessa.IsEmpty())
	{
		m_pHKLCentriCommContiKvz->SetSelContoKvz(pTesta->f_ContoKvz);
		m_pHKLCentriCommContiKvz->SetSelEsercizio(pTesta->f_Esercizio);
		if (!m_pHKLCentriCommContiKvz->FindRecord(&pTesta->f_CentroCommessa))
			return Rifiuta(
				CString::Formatted(
					Testo(_T("Il centro/commessa %s non e' del conto raggruppato %s nell'esercizio %d.")).GetString(),
					pTesta->f_CentroCommessa.GetString().GetString(), pTesta->f_ContoKvz.GetString().GetString(),
					int(pTesta->f_Esercizio)),
				IDC_PBASE_CDC_COMM);
		// A job's plan is read as a job's.
		pTesta->f_TipoCentroComm = m_pHKLCentriCommContiKvz->GetRecord()->f_Tipo;
	}

	// A second plan of the same account would be counted twice by the run.
	Kvz_TPianoBaseTesta altro;
	// Looks for another header with the same year, account, centre/job and type. p5 uses "<>" on
	// the id so that, in EDIT mode, the header does not match its own saved row.
	SqlTable t(&altro, GetReadOnlySqlSession(), this);
	t.Open(FALSE);
	t.Select(altro.f_CodPianoBase);
	t.AddParam("p1", altro.f_Esercizio);
	t.AddFilterColumn(altro.f_Esercizio);
	t.AddParam("p2", altro.f_ContoKvz);
	t.AddFilterColumn(altro.f_ContoKvz);
	t.AddParam("p3", altro.f_CentroCommessa);
	t.AddFilterColumn(altro.f_CentroCommessa);
	t.AddParam("p4", altro.f_TipoCentroComm);
	t.AddFilterColumn(altro.f_TipoCentroComm);
	t.AddParam("p5", altro.f_IDPianoBase);
	t.AddFilterColumn(altro.f_IDPianoBase, _T("<>"));
	t.SetParamValue("p1", pTesta->f_Esercizio);
	t.SetParamValue("p2", pTesta->f_ContoKvz);
	t.SetParamValue("p3", pTesta->f_CentroCommessa);
	t.SetParamValue("p4", pTesta->f_TipoCentroComm);
	t.SetParamValue("p5", pTesta->f_IDPianoBase);
	t.Query();
	// No row means no other plan. Otherwise the first one found is named, with account and centre
	// joined by a space, for example "ACC C1".
	if (t.IsEOF())
		return TRUE;
	const CString strConto = pTesta->f_CentroCommessa.IsEmpty()
								 ? pTesta->f_ContoKvz.GetString()
								 : pTesta->f_ContoKvz.GetString() + " " + pTesta->f_CentroCommessa.GetString();
	return Rifiuta(CString::Formatted(Testo(_T("Esiste gia' il piano base nr. %s per %s nell'esercizio %d.")).GetString(),
									  altro.f_CodPianoBase.GetString().GetString(), strConto.GetString(),
									  int(pTesta->f_Esercizio)),
				   IDC_PBASE_CONTO);
}

// Copies the header's year, account, centre/job and type into every row, adds the account's mastro
// type, and sets the total to balance plus adjustment, for example 100 + 25 = 125.
void Kvz_CPianoBaseDoc::CompletaRighe(const Kvz_TAnagContiKvz& aConto)
{
	const Kvz_TPianoBaseTesta* pTesta = GetPianoBaseTesta();
	for (int i = 0; i < m_pDBTPianoBaseRighe->GetSize(); ++i)
	{
		Kvz_TPianoBaseRighe* pRiga = m_pDBTPianoBaseRighe->GetPianoBaseRiga(i);
		pRiga->f_Esercizio = pTesta->f_Esercizio;
		pRiga->f_ContoKvz = pTesta->f_ContoKvz;
		pRiga->f_CentroCommessa = pTesta->f_CentroCommessa;
		pRiga->f_TipoCentroComm = pTesta->f_TipoCentroComm;
		pRiga->f_TipoMastro = aConto.f_TipoMastro;
		pRiga->f_TotaleAssestato = pRiga->f_SaldoContabile + pRiga->f_ImportoRateo;
	}
}

// Deletes the detail lines of every month present in the old rows but missing from the current
// rows, using the updatable session.
void Kvz_CPianoBaseDoc::CancellaDettagliMesiTolti()
{
	std::set<int> mesi;
	for (int i = 0; i < m_pDBTPianoBaseRighe->GetSize(); ++i)
		mesi.insert(m_pDBTPianoBaseRighe->GetPianoBaseRiga(i)->f_Mese);
	const DataLng& id = GetPianoBaseTesta()->f_IDPianoBase;
	const CString sql =
		CString::Formatted("DELETE FROM %s WHERE IDPianoBase=? AND Mese=?", Kvz_TPianoBaseRigaDett::GetStaticName());
	for (int i = 0; i < m_pDBTPianoBaseRighe->GetOldSize(); ++i)
	{
		const DataInt& mese = static_cast<Kvz_TPianoBaseRighe*>(m_pDBTPianoBaseRighe->GetOldRow(i))->f_Mese;
		if (!mesi.count(mese))
			GetUpdatableSqlSession()->ExecuteSQL(sql, {&id, &mese});
	}
}

// Month values are checked before the header. Removed months are looked for only in EDIT mode,
// because a new plan has no old rows.
BOOL Kvz_CPianoBaseDoc::OnOkTransaction()
{
	if (!ControllaMesi())
		return FALSE;
	Kvz_TAnagContiKvz conto;
	if (!ControllaTesta(conto))
		return FALSE;
	const std::set<int> tolti = GetFormMode() == EDIT ? MesiTolti() : std::set<int>();
	if (!tolti.empty() && !ConfermaMesiTolti(tolti))
		return FALSE;
	Kvz_TCentriCommesseContiKvz split;
	// LeggiSplit is FALSE both without a centre/job and when no split row of the header's type
	// exists; that case goes through the level changes.
	if (!LeggiSplit(split))
	{
		// An account's own amounts are inside the levels above it: a change moves them too. An
		// upper level's are its children's sum.
		const auto variazioni = Variazioni();
		// Nothing moves when no month changed. An account with lower-level accounts is refused,
		// because its plan comes from those accounts.
		if (!variazioni.empty())
		{
			const Kvz_TParametri parametri = Parametri();
			if (!Kvz_ContiSotto(GetUpdatableSqlSession(), this, conto.f_Esercizio, conto.f_ContoKvz, parametri).empty())
				return Rifiuta(CString::Formatted(Testo(_T("Il conto %s ha conti di livello inferiore: il suo piano base ")
														_T("e' la somma dei loro.")),
												  conto.f_ContoKvz.GetString().GetString()),
							   IDC_PBASE_RIGHE_MESE);
			Kvz_RiportaAiLivelli(GetUpdatableSqlSession(), this, conto, parametri, variazioni);
		}
	}
	else if (!tolti.empty() && DataPerc().IsZero(split.f_PercRipartizione))
	{
		// A centre's adjustments without a split percentage were carried into its account.
		std::map<int, double> ratei;
		for (int i = 0; i < m_pDBTPianoBaseRighe->GetOldSize(); ++i)
		{
			const auto* pVecchia = static_cast<Kvz_TPianoBaseRighe*>(m_pDBTPianoBaseRighe->GetOldRow(i));
			if (tolti.count(pVecchia->f_Mese))
				ratei[pVecchia->f_Mese] = double(pVecchia->f_ImportoRateo);
		}
		Kvz_TogliAssestamentiCentro(GetUpdatableSqlSession(), this, conto, ratei, Parametri());
	}
	if (!tolti.empty())
	{
		// A month taken away takes its adjustment's detail lines with it, and stays, emptied: a
		// plan keeps its twelve months.
		CancellaDettagliMesiTolti();
		// Each removed month comes back as a new row with that month, and CompletaRighe then fills
		// its keys and total.
		for (int nMese : tolti)
			static_cast<Kvz_TPianoBaseRighe*>(m_pDBTPianoBaseRighe->AddRecord())->f_Mese = nMese;
	}
	CompletaRighe(conto);
	return TRUE;
}

// For each month, returns (balance, adjustment) as the current sums minus, in EDIT mode, the old
// sums. For example, month 4 going from (100, 20) to (150, 20) gives (50, 0) and stays; an
// unchanged month gives (0, 0) and is dropped; a removed month gives minus its old amounts.
std::map<int, std::pair<double, double>> Kvz_CPianoBaseDoc::Variazioni() const
{
	std::map<int, std::pair<double, double>> variazioni;
	for (int i = 0; i < m_pDBTPianoBaseRighe->GetSize(); ++i)
	{
		const Kvz_TPianoBaseRighe* pRiga = m_pDBTPianoBaseRighe->GetPianoBaseRiga(i);
		auto& v = variazioni[pRiga->f_Mese];
		v.first += double(pRiga->f_SaldoContabile);
		v.second += double(pRiga->f_ImportoRateo);
	}
	if (GetFormMode() == EDIT)
		for (int i = 0; i < m_pDBTPianoBaseRighe->GetOldSize(); ++i)
		{
			const auto* pVecchia = static_cast<Kvz_TPianoBaseRighe*>(m_pDBTPianoBaseRighe->GetOldRow(i));
			auto& v = variazioni[pVecchia->f_Mese];
			v.first -= double(pVecchia->f_SaldoContabile);
			v.second -= double(pVecchia->f_ImportoRateo);
		}
	const DataMon zero;
	// Both differences are compared to zero as money amounts through DataMon, and a month is
	// dropped only when both are zero.
	std::erase_if(variazioni, [&](const auto& v) {
		return zero.IsZero(DataMon(v.second.first)) && zero.IsZero(DataMon(v.second.second));
	});
	return variazioni;
}

// Months in the old rows that no current row has. For example, old months {1, 2, 3} and current
// {1, 3} give {2}.
std::set<int> Kvz_CPianoBaseDoc::MesiTolti() const
{
	std::set<int> restano, tolti;
	for (int i = 0; i < m_pDBTPianoBaseRighe->GetSize(); ++i)
		restano.insert(m_pDBTPianoBaseRighe->GetPianoBaseRiga(i)->f_Mese);
	for (int i = 0; i < m_pDBTPianoBaseRighe->GetOldSize(); ++i)
	{
		const int nMese = static_cast<Kvz_TPianoBaseRighe*>(m_pDBTPianoBaseRighe->GetOldRow(i))->f_Mese;
		if (!restano.count(nMese))
			tolti.insert(nMese);
	}
	return tolti;
}

// With no stored content in the removed months, no question is asked. Otherwise a yes/no question
// with No as the default; the list reads like "2, 5", and the wording switches between singular
// and plural on the count.
BOOL Kvz_CPianoBaseDoc::ConfermaMesiTolti(const std::set<int>& aMesi)
{
	const CString contenuto = Contenuto(&aMesi);
	if (contenuto.IsEmpty())
		return TRUE;
	CString mesi;
	for (int m : aMesi)
		mesi += CString::Formatted(mesi.IsEmpty() ? "%d" : ", %d", m);
	const Kvz_TPianoBaseTesta* pTesta = GetPianoBaseTesta();
	return AfxMessageBox(CString::Formatted(Testo(_T("Togliere %s %s dal piano base del conto %s%s%s? %s %s: ")
												  _T("resta vuoto, anche nei livelli superiori.")),
											aMesi.size() == 1 ? "il mese" : "i mesi", mesi.GetString(), pTesta->f_ContoKvz.GetString().GetString(),
											pTesta->f_CentroCommessa.IsEmpty() ? "" : " ",
											pTesta->f_CentroCommessa.GetString().GetString(), aMesi.size() == 1 ? "Ha" : "Hanno",
											contenuto.GetString()),
						 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Reads the saved rows and detail lines of the header from the database, not from the buffer,
// limited to pMesi when given or all months for nullptr. It returns an empty string when there is
// nothing, otherwise for example "saldi contabili, assestamenti e 3 righe di dettaglio degli
// assestamenti".
CString Kvz_CPianoBaseDoc::Contenuto(const std::set<int>* pMesi)
{
	const DataLng& id = GetPianoBaseTesta()->f_IDPianoBase;
	bool bSaldi = false, bAssestamenti = false;
	long nDettagli = 0;
	const DataMon zero;
	Kvz_TPianoBaseRighe riga;
	SqlTable righe(&riga, GetReadOnlySqlSession(), this);
	righe.Open(FALSE, FALSE, TRUE);
	righe.SelectAll();
	righe.AddParam("p1", riga.f_IDPianoBase);
	righe.AddFilterColumn(riga.f_IDPianoBase);
	righe.SetParamValue("p1", id);
	for (righe.Query(); !righe.IsEOF(); righe.MoveNext())
		if (!pMesi || pMesi->count(riga.f_Mese))
		{
			bSaldi = bSaldi || !zero.IsZero(riga.f_SaldoContabile);
			bAssestamenti = bAssestamenti || !zero.IsZero(riga.f_ImportoRateo);
		}
	righe.Close();
	Kvz_TPianoBaseRigaDett dett;
	SqlTable dettagli(&dett, GetReadOnlySqlSession(), this);
	dettagli.Open(FALSE, FALSE, TRUE);
	dettagli.SelectAll();
	dettagli.AddParam("p1", dett.f_IDPianoBase);
	dettagli.AddFilterColumn(dett.f_IDPianoBase);
	dettagli.SetParamValue("p1", id);
	for (dettagli.Query(); !dettagli.IsEOF(); dettagli.MoveNext())
		nDettagli += !pMesi || pMesi->count(dett.f_Mese) ? 1 : 0;
	dettagli.Close();
	std::vector<CString> parti;
	if (bSaldi)
		parti.push_back(Testo(_T("saldi contabili")));
	if (bAssestamenti)
		parti.push_back(Testo(_T("assestamenti")));
	if (nDettagli > 0)
		parti.push_back(CString::Formatted(Testo(_T("%ld righe di dettaglio degli assestamenti")), nDettagli));
	CString testo;
	// The first part has no separator, the last one " e " and the others ", ", so two parts read
	// "A e B".
	for (size_t i = 0; i < parti.size(); ++i)
		testo += (i == 0 ? _T("") : i + 1 == parti.size() ? _T(" e ") : _T(", ")) + parti[i];
	return testo;
}

// Returns TRUE on the first split row for year, account and centre/job whose type matches the
// header's; aSplit then holds that row. A header without a centre/job never has a split.
BOOL Kvz_CPianoBaseDoc::LeggiSplit(Kvz_TCentriCommesseContiKvz& aSplit)
{
	const Kvz_TPianoBaseTesta* pTesta = GetPianoBaseTesta();
	if (pTesta->f_CentroCommessa.IsEmpty())
		return FALSE;
	SqlTable t(&aSplit, GetReadOnlySqlSession(), this);
	t.Open(FALSE, FALSE, TRUE);
	t.SelectAll();
	t.AddParam("p1", aSplit.f_Esercizio);
	t.AddFilterColumn(aSplit.f_Esercizio);
	t.AddParam("p2", aSplit.f_ContoKvz);
	t.AddFilterColumn(aSplit.f_ContoKvz);
	t.AddParam("p3", aSplit.f_CentroCommessa);
	t.AddFilterColumn(aSplit.f_CentroCommessa);
	t.SetParamValue("p1", pTesta->f_Esercizio);
	t.SetParamValue("p2", pTesta->f_ContoKvz);
	t.SetParamValue("p3", pTesta->f_CentroCommessa);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		if (aSplit.f_Tipo.GetItemValue() == pTesta->f_TipoCentroComm.GetItemValue())
			return TRUE;
	return FALSE;
}

// Reads the parameters through the updatable session; when none are found, a default-constructed
// record is returned.
Kvz_TParametri Kvz_CPianoBaseDoc::Parametri()
{
	Kvz_TRParametri lettore(this);
	lettore.SetSqlSession(GetUpdatableSqlSession());
	return lettore.FindRecord() == TableReader::FOUND ? *lettore.GetRecord() : Kvz_TParametri();
}

// With a split, the question names the centre and, when it has one, its use. Without a split, a
// question is asked only when the plan has content. An empty question lets the delete go ahead,
// and an SqlException shows its error and refuses it.
BOOL Kvz_CPianoBaseDoc::CanDoDeleteRecord()
{
	const Kvz_TPianoBaseTesta* pTesta = GetPianoBaseTesta();
	CString domanda;
	try
	{
		Kvz_TCentriCommesseContiKvz split;
		if (LeggiSplit(split))
		{
			// Its split would be left without a plan: it goes off the account, with its budgets.
			const CString uso = Kvz_CentriInUso(GetReadOnlySqlSession(), this).Uso(split, pTesta->f_IDPianoBase).Descrizione();
			const CString centro = pTesta->f_CentroCommessa.GetString();
			domanda = CString::Formatted(
				Testo(_T("Cancellare il piano base di %s sul conto %s dell'esercizio %d? %s%s senza piano base e' ")
					  _T("tolto anche dal conto, con i suoi budget.")),
				centro.GetString(), pTesta->f_ContoKvz.GetString().GetString(), int(pTesta->f_Esercizio),
				uso.IsEmpty() ? "" : CString::Formatted("%s ha %s; ", centro.GetString(), uso.GetString()).GetString(),
				centro.GetString());
		}
		else if (const CString contenuto = Contenuto(nullptr); !contenuto.IsEmpty())
			domanda = CString::Formatted(
				Testo(_T("Cancellare il piano base del conto %s dell'esercizio %d? Ha %s: saranno tolti anche dai ")
					  _T("livelli superiori. La prossima importazione dei saldi riscrive i saldi contabili, non gli ")
					  _T("assestamenti.")),
				pTesta->f_ContoKvz.GetString().GetString(), int(pTesta->f_Esercizio), contenuto.GetString());
	}
	catch (const SqlException& e)
	{
		e.ShowError();
		return FALSE;
	}
	return domanda.IsEmpty() || AfxMessageBox(domanda, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// The account is looked up in the updatable session. With a split, a non-empty refusal text stops
// the delete with a warning; without one, the plan is taken out of the levels. The detail lines
// are deleted by id even when the account is no longer found.
BOOL Kvz_CPianoBaseDoc::OnDeleteTransaction()
{
	const Kvz_TPianoBaseTesta* pTesta = GetPianoBaseTesta();
	SqlSession* pSession = GetUpdatableSqlSession();
	Kvz_TRAnagContiKvz conti(this);
	conti.SetSqlSession(pSession);
	const BOOL bConto = conti.FindRecord(pTesta->f_Esercizio, pTesta->f_ContoKvz) == TableReader::FOUND;
	Kvz_TCentriCommesseContiKvz split;
	if (bConto && LeggiSplit(split))
	{
		const CString rifiuto = Kvz_TogliCentroDalConto(this, pSession, *conti.GetRecord(), split, Parametri(), true);
		if (!rifiuto.IsEmpty())
		{
			AfxMessageBox(rifiuto, MB_OK | MB_ICONWARNING);
			return FALSE;
		}
	}
	else if (bConto)
		Kvz_TogliPianoDaiLivelli(pSession, this, *conti.GetRecord(), Parametri());
	pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE IDPianoBase=?", Kvz_TPianoBaseRigaDett::GetStaticName()),
						 {&pTesta->f_IDPianoBase});
	return TRUE;
}

// ---- form --------------------------------------------------------------------------------------

void Kvz_CPianoBaseView::BuildDataControlLinks()
{
	// The account and centre/job edits are bound to their lookups, and the statics show the
	// description fields of those lookups' records.
	auto* pDoc = static_cast<Kvz_CPianoBaseDoc*>(GetDocument());
	Kvz_TPianoBaseTesta* pRec = pDoc->GetPianoBaseTesta();
	AddLink(IDC_PBASE_NUMERO, _T("Nr.assegnato"), RUNTIME_CLASS(CStrStatic), &pRec->f_CodPianoBase);
	AddLink(IDC_PBASE_ESERCIZIO, _T("Esercizio"), RUNTIME_CLASS(CIntEdit), &pRec->f_Esercizio);
	AddLink(IDC_PBASE_DESCRIZIONE, _T("Descrizione"), RUNTIME_CLASS(CStrEdit), &pRec->f_Descrizione);
	AddLink(IDC_PBASE_DATA_CREAZIONE, _T("Data creazione"), RUNTIME_CLASS(CDateStatic), &pRec->f_DataCreazione);
	AddLink(IDC_PBASE_DATA_ULT_MODIFICA, _T("Ultima modifica"), RUNTIME_CLASS(CDateStatic), &pRec->f_DataUltModifica);
	AddLink(IDC_PBASE_CONTO, _T("Conto raggruppato"), RUNTIME_CLASS(CStrEdit), &pRec->f_ContoKvz, pDoc->m_pHKLAnagContiKvz);
	AddLink(IDC_PBASE_CONTO_DESCRI, _T("PBASE_CONTO_DESCRI"), RUNTIME_CLASS(CStrStatic),
			&pDoc->m_pHKLAnagContiKvz->GetRecord()->f_Descrizione);
	SetLabels({{_T("PBASE_CONTO_DESCRI"), _T("Descrizione conto")}});
	AddLink(IDC_PBASE_CDC_COMM, _T("Centro/commessa"), RUNTIME_CLASS(CStrEdit), &pRec->f_CentroCommessa,
			pDoc->m_pHKLCentriCommContiKvz);
	AddLink(IDC_PBASE_CDC_COMM_DESCRI, _T("PBASE_CONTO_DES_CDC_COMM"), RUNTIME_CLASS(CStrStatic),
			&pDoc->m_pHKLCentriCommContiKvz->GetRecord()->f_Descrizione);
	SetLabels({{_T("PBASE_CONTO_DES_CDC_COMM"), _T("Descrizione centro/commessa")}});
	AddLink(IDC_PBASE_RIGHE, _T("Righe piano base"), RUNTIME_CLASS(Kvz_RighePianoBaseBodyEdit), pDoc->m_pDBTPianoBaseRighe);
}

// The body offers only the month (width 4) and the accounting balance (width 16) as columns.
void Kvz_RighePianoBaseBodyEdit::Customize()
{
	auto* pRec = static_cast<Kvz_TPianoBaseRighe*>(GetDBT()->GetRecord());
	AddColumn(IDC_PBASE_RIGHE_MESE, _T("Mese"), _T("Mese"), RUNTIME_CLASS(CIntEdit), pRec->f_Mese, 4);
	AddColumn(IDC_PBASE_RIGHE_SALDO, _T("SaldoContabile"), _T("Saldo contabile"), RUNTIME_CLASS(CMoneyEdit),
			  pRec->f_SaldoContabile, 16);
}
