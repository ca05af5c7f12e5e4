/*
 * Drives the selection form for base-plan adjustments. It shows three grids: the year's accounts
 * proposed for adjustment, the cost centres and jobs of the current account, and a month-by-month
 * preview of the base plan that matches the account and the chosen centre. A change of year or a
 * query runs OnRiempiDBTConti, which empties all three buffers and the selection, reloads the
 * accounts, and then fills the preview and the centres for the first account. Row changes and
 * clicks move the selection between account level (m_CentroCommessa empty) and centre level. A
 * double-click opens the adjustment document, and a button opens the ledger-card report.
 * BuildDataControlLinks needs the buffers from OnAttachData and ends with the first fill.
 */
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CSelezAssestamentoDoc.h"

#include <cmath>
#include <memory>

#include "kvznet/kvzmod/kvzcomponents/Kvz_QuoteAssestamento.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_Percentuale.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_ViewContatoriDoc.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvrendoviewer/CRendoDoc.h"
#include "platform/plvrendoviewer/CRendoInfo.h"

namespace {
const char* const kSource = "Kvz_CSelezAssestamentoDoc";
const LPCTSTR kNsAssestamento = _T("KvzNet.KvzMod.KvzDocuments.DAssestamento");

// Loads the localized form of a text, looked up under this file's source name.
CString Testo(LPCTSTR sz)
{
	return AfxLoadSourceString(sz, kSource);
}

// Shows a SQL error with an empty caption, after a release-time check that it really is a
// SqlException.
void MostraErrore(const SqlException& e, const char* method)
{
	ASSERT_RELEASE_TRACE(e.IsKindOf(SqlException::GetThisClass()), method, kSource);
	e.ShowError(_T(""));
}

// Maps a row's "balance changed" flag to the status bitmap used by both the accounts grid and the
// centres grid.
int BmpSaldoVariato(const DataBool& bVariato)
{
	return bVariato ? KVZ_BMP_SALDO_VARIATO : KVZ_BMP_RIGA_NORMALE;
}
}  // namespace

// ---- buffers -----------------------------------------------------------------------------------

Kvz_DBTSelezAssContiKvz::Kvz_DBTSelezAssContiKvz(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TAnagContiKvz::GetThisClass(), pDocument, _T("DBTSelezAssContiKvz"), TRUE, FALSE)
{
}

Kvz_DBTSelezCdcCommesseKvz::Kvz_DBTSelezCdcCommesseKvz(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TCentriCommesseContiKvz::GetThisClass(), pDocument, _T("DBTSelezCdcCommesseKvz"), TRUE,
					   FALSE)
{
}

Kvz_DBTAnteprimaPianoBase::Kvz_DBTAnteprimaPianoBase(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TEnhPianoBaseRighe::GetThisClass(), pDocument, _T("DBTAnteprimaPianoBase"), TRUE, FALSE)
{
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_CSelezAssestamentoDoc, CAbstractFormDoc)
	ON_EN_VALUE_CHANGED(IDC_SEL_ASS_ANNO, OnAnnoChanged)
	ON_BN_CLICKED(IDC_SEL_ASS_ANNO_PREC, OnAnnoPrecedente)
	ON_BN_CLICKED(IDC_SEL_ASS_ANNO_SUCC, OnAnnoSuccessivo)
	ON_BN_CLICKED(IDC_SEL_ASS_INTERROGA, OnInterroga)
	ON_BEN_ROW_CHANGED(IDC_SEL_ASS_CONTI, OnRigaContoChanged)
	ON_BEN_ROW_CHANGED(IDC_SEL_ASS_CDC_COMM, OnRigaCdcChanged)
	ON_BEN_ROW_CLICKED(IDC_SEL_ASS_CONTI, OnRigaContoClicked)
	ON_BEN_ROW_CLICKED(IDC_SEL_ASS_CDC_COMM, OnRigaCdcClicked)
	ON_BEN_ROW_DBLCLICKED(IDC_SEL_ASS_CONTI, OnRigaContoDblClicked)
	ON_BEN_ROW_DBLCLICKED(IDC_SEL_ASS_CDC_COMM, OnRigaCdcDblClicked)
	ON_EN_VALUE_CHANGED(IDC_SEL_ASS_CDC_PERC, OnPercRipartizioneChanged)
	ON_BN_CLICKED(IDC_SEL_ASS_SCHEDA_CONTABILE, OnSchedaContabile)
	ON_COMMAND(IDC_SEL_ASS_SCHEDA_CONTABILE, OnSchedaContabile)
	ON_COMMAND(ID_SEL_ASS_CONTATORI, OnContatori)
END_MESSAGE_MAP()

Kvz_CSelezAssestamentoDoc::Kvz_CSelezAssestamentoDoc()
	: m_TipoBudget(E_KVZ_TIPOBUDGET, 0),
	  m_bContiEconomici(TRUE),
	  m_bContiPatrimoniali(FALSE),
	  m_bTuttiConti(FALSE),
	  m_Anno(AfxGetApplicationDate().Year()),
	  m_TipoCentroComm(E_KVZ_TIPOCENTROCOMM, 0),
	  m_bEscludiNonMovimentati(FALSE),
	  m_bEscludiNonAssestati(FALSE),
	  m_bContoCliccato(FALSE),
	  m_strReportNamespace(_T("KvzNet.KvzMod.skcontab"))
{
	m_ContoKvz.SetUpperCase();
	m_CentroCommessa.SetUpperCase();
}

// Deletes the three buffers that OnAttachData allocates with new; m_pTRPianoBaseTesta is a
// unique_ptr and frees itself.
Kvz_CSelezAssestamentoDoc::~Kvz_CSelezAssestamentoDoc()
{
	delete m_pDBTConti;
	delete m_pDBTCdcComm;
	delete m_pDBTAnteprima;
}

// Creates the buffers before the view is built, because BuildDataControlLinks links the grids to
// these pointers and then fills them.
BOOL Kvz_CSelezAssestamentoDoc::OnAttachData()
{
	SetFormTitle(Testo(_T("Assestamento piano base per conto raggruppato")));
	// How often the year's reclassified codes are used: a command of the frame.
	if (CBaseFrame* pFrame = GetMasterFrame())
		pFrame->AddToolbarCommand(ID_SEL_ASS_CONTATORI, Testo(_T("&Contatori")));
	m_pDBTConti = new Kvz_DBTSelezAssContiKvz(this);
	m_pDBTCdcComm = new Kvz_DBTSelezCdcCommesseKvz(this);
	m_pDBTAnteprima = new Kvz_DBTAnteprimaPianoBase(this);
	m_pTRPianoBaseTesta = std::make_unique<Jex_TRPianoBaseTesta>(this);
	m_pTRPianoBaseTesta->SetSqlSession(GetReadOnlySqlSession());
	return TRUE;
}

// Returns null when the buffer does not exist or is empty. A negative current index, meaning no
// row is chosen yet, falls back to row 0, so callers see the first account.
Kvz_TAnagContiKvz* Kvz_CSelezAssestamentoDoc::GetContoCorrente() const
{
	if (!m_pDBTConti || m_pDBTConti->GetSize() == 0)
		return nullptr;
	const int nRow = m_pDBTConti->GetCurrentRowIdx();
	return m_pDBTConti->GetConto(nRow < 0 ? 0 : nRow);
}

// Looks up the base-plan head for the year, account, centre type and centre code. It returns -1
// when nothing matches, and also after an SQL error, which is shown to the user. When several
// heads match, for example with IDs 12 and 15 for two budget types, the sort on the ID makes it
// return 12.
DataLng Kvz_CSelezAssestamentoDoc::CercaIDPianoBase(const DataInt& aAnno, const DataStr& aConto, const DataEnum& aTipo,
													const DataStr& aCentroComm)
{
	Kvz_TPianoBaseTesta rec;
	try
	{
		SqlTable table(&rec, GetReadOnlySqlSession(), this);
		table.Open(FALSE, FALSE, TRUE);
		table.Select(rec.f_IDPianoBase);
		table.AddParam(_T("p1"), rec.f_Esercizio);
		table.AddFilterColumn(rec.f_Esercizio);
		table.AddParam(_T("p3"), rec.f_ContoKvz);
		table.AddFilterColumn(rec.f_ContoKvz);
		table.AddParam(_T("p7"), rec.f_TipoCentroComm);
		table.AddFilterColumn(rec.f_TipoCentroComm);
		table.AddParam(_T("p4"), rec.f_CentroCommessa);
		table.AddFilterColumn(rec.f_CentroCommessa);
		// The first one, whatever the budget type: the same on every backend.
		table.AddSortColumn(rec.f_IDPianoBase);
		table.SetParamValue(_T("p1"), aAnno);
		table.SetParamValue(_T("p3"), aConto);
		table.SetParamValue(_T("p7"), aTipo);
		table.SetParamValue(_T("p4"), aCentroComm);
		table.Query();
		// The ID is copied out of the bound record before Close, and -1 is kept as the "not found"
		// value that callers test with < 0.
		const DataLng id = table.IsEOF() ? DataLng(-1) : rec.f_IDPianoBase;
		table.Close();
		return id;
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CSelezAssestamentoDoc::CercaIDPianoBase");
		return DataLng(-1);
	}
}

// Builds the accounts query: the selected year, accounts with ProponiInAssest set, and a type
// filter unless all accounts are wanted. The type is 0 when m_bContiEconomici is set and 1
// otherwise; m_bContiPatrimoniali is not read here.
void Kvz_CSelezAssestamentoDoc::PreparaQueryConti(SqlTable& table, Kvz_TAnagContiKvz& rec)
{
	table.SelectAll();
	table.AddParam(_T("p1"), rec.f_Esercizio);
	table.AddFilterColumn(rec.f_Esercizio);
	table.AddParam(_T("p2"), rec.f_ProponiInAssest);
	table.AddFilterColumn(rec.f_ProponiInAssest);
	table.SetParamValue(_T("p1"), m_Anno);
	table.SetParamValue(_T("p2"), DataBool(TRUE));
	if (!m_bTuttiConti)
	{
		table.AddParam(_T("p3"), rec.f_TipoConto);
		table.AddFilterColumn(rec.f_TipoConto);
		table.SetParamValue(_T("p3"), DataEnum(E_TIPOCONTO, m_bContiEconomici ? 0 : 1));
	}
	if (m_bEscludiNonMovimentati || m_bEscludiNonAssestati)
	{
		// One query for all accounts instead of one per account.
		Kvz_TPianoBaseRighe righe;
		// The quoted table name lets the subquery refer to the outer accounts row by name.
		const CString conti = CString::Formatted("\"%s\"", Kvz_TAnagContiKvz::GetStaticName());
		// The EXISTS is left open so the optional conditions can be added to it; its closing
		// parenthesis is appended below. Both conditions apply to the same row r, so with both
		// flags set an account needs one month that is both posted and adjusted.
		CString cond = CString::Formatted(
			" AND EXISTS (SELECT 1 FROM \"%s\" r WHERE r.\"Esercizio\" = %s.\"Esercizio\" AND r.\"ContoKvz\" = "
			"%s.\"ContoKvz\"",
			Kvz_TPianoBaseRighe::GetStaticName(), conti.GetString(), conti.GetString());
		if (m_bEscludiNonMovimentati)
			cond += " AND r.\"SaldoContabile\" <> 0";
		if (m_bEscludiNonAssestati)
			cond += " AND r.\"ImportoRateo\" <> 0";
		// Appended to the filter that AddFilterColumn has already built, which is why the text
		// starts with " AND".
		table.m_strFilter += cond + ")";
	}
	table.AddSortColumn(rec.f_ContoKvz);
}

// Full reload. It clears all three grids and the centre and account selection, then selects the
// first account found and fills its preview and centres at account level.
void Kvz_CSelezAssestamentoDoc::OnRiempiDBTConti()
{
	m_pDBTConti->RemoveAll(TRUE);
	m_pDBTCdcComm->RemoveAll(TRUE);
	m_pDBTAnteprima->RemoveAll(TRUE);
	// The grid pointer is only set once the view calls SetGridConti, so it can still be null here.
	if (m_pGridConti)
		m_pGridConti->ResetScrollRange();
	m_CentroCommessa.Clear();
	m_DesCentroCommessa.Clear();
	m_ContoKvz.Clear();
	m_TipoCentroComm = DataEnum(E_KVZ_TIPOCENTROCOMM, 0);
	try
	{
		Kvz_TAnagContiKvz rec;
		SqlTable table(&rec, GetReadOnlySqlSession(), this);
		table.Open(FALSE, FALSE, TRUE);
		PreparaQueryConti(table, rec);
		for (table.Query(); !table.IsEOF(); table.MoveNext())
		{
			auto* pRiga = static_cast<Kvz_TAnagContiKvz*>(m_pDBTConti->AddRecord());
			*pRiga = rec;
			// The one-character T column gets a blank entry.
			pRiga->l_TmpInp = _T(" ");
			pRiga->l_StatusBmp = BmpSaldoVariato(rec.f_SaldoVariato);
		}
		table.Close();
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CSelezAssestamentoDoc::OnRiempiDBTConti");
	}
	// After an SQL error the buffer may hold only part of the rows; whatever was loaded still gets
	// its first row selected.
	if (m_pDBTConti->GetSize() > 0)
	{
		if (m_pGridConti)
			m_pGridConti->SetCurrRecord(0);
		m_pDBTConti->SetCurrentRow(0);
		// The centre fields were cleared above, so RiempiDBTRighePBase looks for the account-level
		// plan of this first account.
		m_ContoKvz = m_pDBTConti->GetConto(0)->f_ContoKvz;
		RiempiDBTRighePBase();
		RiempiDBTCentriComm();
	}
	UpdateDataView();
}

// Reloads the centres and jobs of the current account for the selected year. They are sorted by
// code and then by type, so a centre and a job with the same code appear next to each other.
void Kvz_CSelezAssestamentoDoc::RiempiDBTCentriComm()
{
	m_pDBTCdcComm->RemoveAll(TRUE);
	const Kvz_TAnagContiKvz* pConto = GetContoCorrente();
	if (!pConto)
		return;
	try
	{
		Kvz_TCentriCommesseContiKvz rec;
		SqlTable table(&rec, GetReadOnlySqlSession(), this);
		table.Open(FALSE, FALSE, TRUE);
		table.SelectAll();
		table.AddParam(_T("p1"), rec.f_Esercizio);
		table.AddFilterColumn(rec.f_Esercizio);
		table.AddParam(_T("p3"), rec.f_ContoKvz);
		table.AddFilterColumn(rec.f_ContoKvz);
		table.AddSortColumn(rec.f_CentroCommessa);
		// A cost centre and a job may share a code.
		table.AddSortColumn(rec.f_Tipo);
		table.SetParamValue(_T("p1"), m_Anno);
		table.SetParamValue(_T("p3"), pConto->f_ContoKvz);
		for (table.Query(); !table.IsEOF(); table.MoveNext())
		{
			auto* pRiga = static_cast<Kvz_TCentriCommesseContiKvz*>(m_pDBTCdcComm->AddRecord());
			*pRiga = rec;
			pRiga->l_StatusBmp = BmpSaldoVariato(rec.f_SaldoVariato);
		}
		table.Close();
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CSelezAssestamentoDoc::RiempiDBTCentriComm");
	}
	// Runs after the catch as well, so an empty or partial list is still shown.
	UpdateDataView();
}

// Fills the preview with the months of the plan found for the current selection; when there is no
// plan, the preview stays empty. Each row also gets running totals. For an income-statement
// account with book balances 100 and 50, the totals are 100 and 150. For a balance-sheet account
// the month's own figures are copied: 100, then 50.
void Kvz_CSelezAssestamentoDoc::RiempiDBTRighePBase()
{
	m_pDBTAnteprima->RemoveAll(TRUE);
	const Kvz_TAnagContiKvz* pConto = GetContoCorrente();
	if (!pConto)
		return;
	const DataLng id = CercaIDPianoBase(m_Anno, pConto->f_ContoKvz, m_TipoCentroComm, m_CentroCommessa);
	if (id < 0)
	{
		UpdateDataView();
		return;
	}
	try
	{
		// Every row is of the same account: its type is read once.
		BOOL bPatrimoniale = FALSE;
		Kvz_TRAnagContiKvz conti(this);
		conti.SetSqlSession(GetReadOnlySqlSession());
		// If the account is not found, it is treated as an income-statement account and its
		// figures are added up.
		if (conti.FindRecord(m_Anno, pConto->f_ContoKvz) == TableReader::FOUND)
			bPatrimoniale = conti.GetRecord()->f_TipoConto == DataEnum(E_TIPOCONTO, 1);

		Kvz_TEnhPianoBaseRighe rec;
		SqlTable table(&rec, GetReadOnlySqlSession(), this);
		table.Open(FALSE, FALSE, TRUE);
		table.SelectAll();
		table.AddParam(_T("p1"), rec.f_IDPianoBase);
		table.AddFilterColumn(rec.f_IDPianoBase);
		table.AddSortColumn(rec.f_Mese);
		table.SetParamValue(_T("p1"), id);
		DataMon progSaldo, progRateo, progTotale;
		for (table.Query(); !table.IsEOF(); table.MoveNext())
		{
			auto* pRiga = static_cast<Kvz_TEnhPianoBaseRighe*>(m_pDBTAnteprima->AddRecord());
			*pRiga = rec;
			// A row is flagged when it was already imported, its difference was not accepted, and
			// the previous and book balances differ by more than the money epsilon. For example,
			// 1000.00 against 1000.30.
			const BOOL bDifferenza = rec.f_GiaImportato && !rec.f_SaldoDiffAccettato &&
									 std::fabs(rec.f_SaldoPrecedente - rec.f_SaldoContabile) > GetMonEpsilon();
			pRiga->l_StatusBmp = bDifferenza ? KVZ_BMP_PBASE_DIFFERENZA : KVZ_BMP_PBASE_NORMALE;
			// A balance sheet's figures, book balance included, are already running balances.
			if (bPatrimoniale)
			{
				progSaldo = rec.f_SaldoContabile;
				progRateo = rec.f_ImportoRateo;
				progTotale = rec.f_TotaleAssestato;
			}
			else
			{
				progSaldo += rec.f_SaldoContabile;
				progRateo += rec.f_ImportoRateo;
				progTotale += rec.f_TotaleAssestato;
			}
			pRiga->l_ProgSaldoContabile = progSaldo;
			pRiga->l_ProgImportoRateo = progRateo;
			pRiga->l_ProgTotaleAssestato = progTotale;
		}
		table.Close();
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CSelezAssestamentoDoc::RiempiDBTRighePBase");
	}
	UpdateDataView();
}

// Goes back to account level: an empty m_CentroCommessa is the state that the click handlers test
// for.
void Kvz_CSelezAssestamentoDoc::SelezionaLivelloConto()
{
	m_CentroCommessa.Clear();
	m_DesCentroCommessa.Clear();
	m_TipoCentroComm = DataEnum(E_KVZ_TIPOCENTROCOMM, 0);
}

void Kvz_CSelezAssestamentoDoc::OnAnnoChanged()
{
	OnRiempiDBTConti();
}

void Kvz_CSelezAssestamentoDoc::OnAnnoPrecedente()
{
	// Changing the year invalidates every grid, so the whole selection is rebuilt.
	m_Anno = int(m_Anno) - 1;
	OnRiempiDBTConti();
}

void Kvz_CSelezAssestamentoDoc::OnAnnoSuccessivo()
{
	m_Anno = int(m_Anno) + 1;
	OnRiempiDBTConti();
}

void Kvz_CSelezAssestamentoDoc::OnInterroga()
{
	OnRiempiDBTConti();
}

// A new account row resets the selection to account level, then reloads the preview and the
// centres. Both read the account through GetContoCorrente.
void Kvz_CSelezAssestamentoDoc::OnRigaContoChanged()
{
	const Kvz_TAnagContiKvz* pConto = GetContoCorrente();
	if (!pConto)
		return;
	m_ContoKvz = pConto->f_ContoKvz;
	SelezionaLivelloConto();
	RiempiDBTRighePBase();
	RiempiDBTCentriComm();
	UpdateDataView();
}

// Moves to centre level: the chosen centre's code, type and description become the selection, and
// the preview is reloaded for them.
void Kvz_CSelezAssestamentoDoc::OnRigaCdcChanged()
{
	const Kvz_TCentriCommesseContiKvz* pCdc = m_pDBTCdcComm->GetCdc(m_pDBTCdcComm->GetCurrentRowIdx());
	if (!pCdc)
		return;
	m_CentroCommessa = pCdc->f_CentroCommessa;
	m_TipoCentroComm = pCdc->f_Tipo;
	m_DesCentroCommessa = pCdc->f_Descrizione;
	RiempiDBTRighePBase();
	UpdateDataView();
}

// Sets the flag that lets the next centre click take effect.
void Kvz_CSelezAssestamentoDoc::OnRigaContoClicked()
{
	m_bContoCliccato = TRUE;
	const Kvz_TAnagContiKvz* pConto = GetContoCorrente();
	// The account already selected, clicked again: back from its cost centre/job to itself.
	if (pConto && pConto->f_ContoKvz == m_ContoKvz && !m_CentroCommessa.IsEmpty())
	{
		SelezionaLivelloConto();
		RiempiDBTRighePBase();
	}
	UpdateDataView();
}

// Acts only right after an account click and clears the flag, so a second centre click in a row
// does nothing here. The account is taken from the centre row itself.
void Kvz_CSelezAssestamentoDoc::OnRigaCdcClicked()
{
	if (!m_bContoCliccato)
		return;
	m_bContoCliccato = FALSE;
	const Kvz_TCentriCommesseContiKvz* pCdc = m_pDBTCdcComm->GetCdc(m_pDBTCdcComm->GetCurrentRowIdx());
	if (!pCdc)
		return;
	m_ContoKvz = pCdc->f_ContoKvz;
	m_CentroCommessa = pCdc->f_CentroCommessa;
	m_TipoCentroComm = pCdc->f_Tipo;
	RiempiDBTRighePBase();
	UpdateDataView();
}

void Kvz_CSelezAssestamentoDoc::OnRigaContoDblClicked()
{
	// A double-click on an account also sets the flag, just like a single click.
	m_bContoCliccato = TRUE;
	ApriAssestamento();
}

void Kvz_CSelezAssestamentoDoc::OnRigaCdcDblClicked()
{
	ApriAssestamento();
}

// Opens the adjustment document with this document as caller. It needs a current account row and a
// non-empty preview. Otherwise it shows the account and year, or refuses the action silently when
// there is no row. The action is also refused when no document is returned.
void Kvz_CSelezAssestamentoDoc::ApriAssestamento()
{
	if (!m_pDBTConti || m_pDBTConti->GetSize() == 0 || m_pDBTConti->GetCurrentRowIdx() < 0)
		return;
	// Cleared first, so a failed open leaves no stale pointer.
	m_pDocAssestamento = nullptr;
	// The adjustments are of the account's base plan: without one there is nothing to adjust.
	if (!m_pDBTAnteprima || m_pDBTAnteprima->GetSize() == 0)
	{
		const Kvz_TAnagContiKvz* pConto = GetContoCorrente();
		AfxMessageBox(CString::Formatted(AfxLoadSourceString(_T("Il conto %s non ha un piano base nell'anno %d: "
																"nessun assestamento da aprire."),
															 kSource),
										 pConto ? pConto->f_ContoKvz.GetString().GetString() : "",
										 static_cast<int>(m_Anno)),
					  MB_OK | MB_ICONERROR);
		SetActionRefused();
		return;
	}
	if (CPlvCommandInterface* pCmd = AfxGetPlvCmdManager())
		m_pDocAssestamento = pCmd->RunDocument(kNsAssestamento, _T("Default"), nullptr, this);
	if (!m_pDocAssestamento)
		SetActionRefused();
}

// Adds up the percentages of the other rows of the same type as the edited row and passes that sum
// with the row to Kvz_PercRipartizioneDigitata. Centres and jobs are counted separately. With
// centres A 30 and B 50 and job C 100, editing A gives 50.
void Kvz_CSelezAssestamentoDoc::OnPercRipartizioneChanged()
{
	const int nRiga = m_pDBTCdcComm->GetCurrentRowIdx();
	Kvz_TCentriCommesseContiKvz* pCdc = m_pDBTCdcComm->GetCdc(nRiga);
	if (!pCdc)
		return;
	// The account's other centres (or jobs) share the same whole.
	double dAltre = 0;
	for (int i = 0; i < m_pDBTCdcComm->GetSize(); ++i)
		if (i != nRiga && m_pDBTCdcComm->GetCdc(i)->f_Tipo.GetItemValue() == pCdc->f_Tipo.GetItemValue())
			dAltre += m_pDBTCdcComm->GetCdc(i)->f_PercRipartizione;
	Kvz_PercRipartizioneDigitata(GetContext(), this, *pCdc, dAltre);
}

// Prints the ledger card of the current account for the month of the current preview row. The
// range runs from day 1 to MonthDays, so month 2 of a leap year covers days 1 to 29. The same
// account is both the start and the end of the account range, and no parameter dialog is shown.
void Kvz_CSelezAssestamentoDoc::OnSchedaContabile()
{
	const Kvz_TAnagContiKvz* pConto = GetContoCorrente();
	const Kvz_TEnhPianoBaseRighe* pRiga = m_pDBTAnteprima->GetRiga(m_pDBTAnteprima->GetCurrentRowIdx());
	// Without a preview row the month is 0, which fails the range check below.
	const int nMese = pRiga ? static_cast<int>(pRiga->f_Mese) : 0;
	const int nAnno = m_Anno;
	// The ledger card is of one account and month: without them nothing is printed, and said.
	if (!pConto || m_pDBTConti->GetCurrentRowIdx() < 0 || nMese < 1 || nMese > 12)
	{
		AfxMessageBox(AfxLoadSourceString(_T("Scegliere un conto e un mese del piano scelto per la scheda contabile."),
										  kSource));
		SetActionRefused();
		return;
	}
	CPlvCommandInterface* pCmd = AfxGetPlvCmdManager();
	if (!pCmd)
	{
		SetActionRefused();
		return;
	}
	auto pInfo = std::make_unique<CRendoInfo>();
	pInfo->SetNamespace(CPLVNamespace(m_strReportNamespace));
	pInfo->AddReport(CPLVNamespace(m_strReportNamespace));
	pInfo->AddParam(_T("w_DataInizio"), DataDate(1, nMese, nAnno));
	pInfo->AddParam(_T("w_DataFine"), DataDate(MonthDays(nMese, nAnno), nMese, nAnno));
	pInfo->AddParam(_T("w_ContoInizio"), pConto->f_ContoKvz);
	pInfo->AddParam(_T("w_ContoFine"), pConto->f_ContoKvz);
	pInfo->AddParam(_T("w_AskDialog"), DataBool(FALSE));
	// release() hands the report info over to RunReport. A report that is returned is released at
	// once; a missing one refuses the action.
	if (CRendoDoc* pReport = pCmd->RunReport(pInfo.release(), this))
		pCmd->ReleaseReport(pReport);
	else
		SetActionRefused();
}

// The command is the toolbar button added in OnAttachData.
void Kvz_CSelezAssestamentoDoc::OnContatori()
{
	Kvz_ApriContatori(this);
}

// ---- form --------------------------------------------------------------------------------------

void Kvz_SelezAssContiKvzEdit::Customize()
{
	// The columns bind to the fields of the buffer's record template; the status column gets a
	// text for each of its two bitmaps.
	auto* pRec = static_cast<Kvz_TAnagContiKvz*>(GetDBT()->GetRecord());
	if (auto* pStato = DynamicDownCast<CIntBitmap>(
			AddColumn(IDC_SEL_ASS_CONTI_BMP, _T("Bmp"), _T("Stato"), RUNTIME_CLASS(CIntBitmap), pRec->l_StatusBmp, 2)
				->GetParsedCtrl()))
		pStato->SetBitmapTexts({{KVZ_BMP_RIGA_NORMALE, _T("")}, {KVZ_BMP_SALDO_VARIATO, _T("Saldo variato")}});
	AddColumn(IDC_SEL_ASS_CONTI_CONTO, _T("ContoKvz"), _T("Conto Kvz"), RUNTIME_CLASS(CStrStatic), pRec->f_ContoKvz, 11);
	AddColumn(IDC_SEL_ASS_CONTI_DESCRI, _T("Descrizione"), _T("Descrizione"), RUNTIME_CLASS(CStrStatic),
			  pRec->f_Descrizione, 30);
	AddColumn(IDC_SEL_ASS_CONTI_T, _T("T"), _T(" "), RUNTIME_CLASS(CStrEdit), pRec->l_TmpInp, 1);
	// The list is fixed: rows cannot be added, inserted or deleted.
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
	// Accounts editable in the adjustments are drawn in blue.
	SetRowColor(TRUE, 0xFF0000);
}

void Kvz_SelezCdcCommesseKvzEdit::Customize()
{
	auto* pRec = static_cast<Kvz_TCentriCommesseContiKvz*>(GetDBT()->GetRecord());
	if (auto* pStato = DynamicDownCast<CIntBitmap>(
			AddColumn(IDC_SEL_ASS_CDC_BMP, _T("Bmp"), _T("Stato"), RUNTIME_CLASS(CIntBitmap), pRec->l_StatusBmp, 2)
				->GetParsedCtrl()))
		pStato->SetBitmapTexts({{KVZ_BMP_RIGA_NORMALE, _T("")}, {KVZ_BMP_SALDO_VARIATO, _T("Saldo variato")}});
	AddColumn(IDC_SEL_ASS_CDC_TIPO, _T("Tipo"), _T("Tipo"), RUNTIME_CLASS(CEnumStatic), pRec->f_Tipo, 14);
	AddColumn(IDC_SEL_ASS_CDC_CODICE, _T("CentroCommessa"), _T("Centro/Commessa"), RUNTIME_CLASS(CStrStatic),
			  pRec->f_CentroCommessa, 12);
	AddColumn(IDC_SEL_ASS_CDC_DESCRI, _T("Descrizione"), _T("Descrizione"), RUNTIME_CLASS(CStrStatic),
			  pRec->f_Descrizione, 16, 2);
	// This is the one editable column. Its changes arrive through IDC_SEL_ASS_CDC_PERC at
	// OnPercRipartizioneChanged.
	AddColumn(IDC_SEL_ASS_CDC_PERC, _T("Ripartizione"), _T("% ripartizione"), RUNTIME_CLASS(CPercEdit),
			  pRec->f_PercRipartizione, 8);
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
	SetRowColor(TRUE, 0xFF0000);
}

void Kvz_AnteprimaPianoBaseEdit::Customize()
{
	// The three "Pr" columns show the running totals that RiempiDBTRighePBase computes; they are
	// not stored fields.
	auto* pRec = static_cast<Kvz_TEnhPianoBaseRighe*>(GetDBT()->GetRecord());
	AddColumn(IDC_SEL_ASS_PB_MESE, _T("Mese"), _T("Mese"), RUNTIME_CLASS(CIntStatic), pRec->f_Mese, 4);
	if (auto* pStato = DynamicDownCast<CIntBitmap>(
			AddColumn(IDC_SEL_ASS_PB_BMP, _T("Bmp"), _T("Stato"), RUNTIME_CLASS(CIntBitmap), pRec->l_StatusBmp, 2)
				->GetParsedCtrl()))
		pStato->SetBitmapTexts({{KVZ_BMP_PBASE_NORMALE, _T("")}, {KVZ_BMP_PBASE_DIFFERENZA, _T("Differenza")}});
	AddColumn(IDC_SEL_ASS_PB_OK, _T("OK"), _T("OK"), RUNTIME_CLASS(CBoolStatic), pRec->f_SaldoDiffAccettato, 3);
	AddColumn(IDC_SEL_ASS_PB_PREC, _T("Prec"), _T("Prec."), RUNTIME_CLASS(CMoneyStatic), pRec->f_SaldoPrecedente, 14);
	AddColumn(IDC_SEL_ASS_PB_CONTABILE, _T("Contabile"), _T("Contabile"), RUNTIME_CLASS(CMoneyStatic),
			  pRec->f_SaldoContabile, 14);
	AddColumn(IDC_SEL_ASS_PB_ASSEST, _T("Assestamento"), _T("Assestamento"), RUNTIME_CLASS(CMoneyStatic),
			  pRec->f_ImportoRateo, 14);
	AddColumn(IDC_SEL_ASS_PB_P, _T("P"), _T("P"), RUNTIME_CLASS(CBoolStatic), pRec->f_RateoDaPrevisionale, 3);
	AddColumn(IDC_SEL_ASS_PB_TOTALE, _T("Totale"), _T("Totale"), RUNTIME_CLASS(CMoneyStatic), pRec->f_TotaleAssestato,
			  14);
	AddColumn(IDC_SEL_ASS_PB_PR_CONT, _T("PrCont"), _T("Pr.cont."), RUNTIME_CLASS(CMoneyStatic),
			  pRec->l_ProgSaldoContabile, 14);
	AddColumn(IDC_SEL_ASS_PB_PR_ASSEST, _T("PrAssest"), _T("Pr.assest."), RUNTIME_CLASS(CMoneyStatic),
			  pRec->l_ProgImportoRateo, 14);
	AddColumn(IDC_SEL_ASS_PB_PR_TOTALE, _T("PrTotale"), _T("Pr.totale"), RUNTIME_CLASS(CMoneyStatic),
			  pRec->l_ProgTotaleAssestato, 14);
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
	// The button sends IDC_SEL_ASS_SCHEDA_CONTABILE, which the message map sends to
	// OnSchedaContabile both as a click and as a command.
	AddUserButton(IDC_SEL_ASS_SCHEDA_CONTABILE, _T("Scheda contabile"));
}

void Kvz_CSelezAssestamentoView::BuildDataControlLinks()
{
	// The three radios share group 1. SetGridConti stores the grid that OnRiempiDBTConti scrolls
	// and positions. The final call gives the first fill, so it must stay after every link.
	auto* pDoc = static_cast<Kvz_CSelezAssestamentoDoc*>(GetDocument());
	AddRadio(IDC_SEL_ASS_TIPO_CONTO_ECON, _T("Econom."), &pDoc->m_bContiEconomici, 1);
	AddRadio(IDC_SEL_ASS_TIPO_CONTO_PATRIM, _T("Patrim."), &pDoc->m_bContiPatrimoniali, 1);
	AddRadio(IDC_SEL_ASS_TIPO_CONTO_TUTTI, _T("Tutti"), &pDoc->m_bTuttiConti, 1);
	AddButton(IDC_SEL_ASS_ANNO_PREC, _T("<-"));
	AddLink(IDC_SEL_ASS_ANNO, _T("Anno"), RUNTIME_CLASS(CIntEdit), &pDoc->m_Anno);
	pDoc->m_Anno.SetFieldRule(FieldRule::AnYear());
	AddButton(IDC_SEL_ASS_ANNO_SUCC, _T("->"));
	AddLink(IDC_SEL_ASS_TIPO_BUDGET, _T("Default t.budget"), RUNTIME_CLASS(CEnumCombo), &pDoc->m_TipoBudget);
	AddLink(IDC_SEL_ASS_ESCLUDI_NON_MOV, _T("Escludi non movimentati"), RUNTIME_CLASS(CBoolButton),
			&pDoc->m_bEscludiNonMovimentati);
	AddLink(IDC_SEL_ASS_ESCLUDI_NON_ASSEST, _T("Escludi non assestati"), RUNTIME_CLASS(CBoolButton),
			&pDoc->m_bEscludiNonAssestati);
	AddButton(IDC_SEL_ASS_INTERROGA, _T("&Interroga"));
	AddLink(IDC_SEL_ASS_ANTEPRIMA, _T("Anteprima piano base"), RUNTIME_CLASS(Kvz_AnteprimaPianoBaseEdit),
			pDoc->m_pDBTAnteprima);
	pDoc->SetGridConti(DynamicDownCast<CBodyEdit>(
		AddLink(IDC_SEL_ASS_CONTI, _T("Conti"), RUNTIME_CLASS(Kvz_SelezAssContiKvzEdit), pDoc->m_pDBTConti)));
	AddLink(IDC_SEL_ASS_CDC_COMM, _T("Centri commesse"), RUNTIME_CLASS(Kvz_SelezCdcCommesseKvzEdit), pDoc->m_pDBTCdcComm);
	pDoc->OnRiempiDBTConti();
}
