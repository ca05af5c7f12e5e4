/*
 * Links the economic accounts in code ranges to a balance-sheet account. The document owns a
 * buffered grid of rows, each with a from code, a to code and a balance-sheet account, plus three
 * hot links attached in OnAttachData. The value-change handlers fill in descriptions, propose the
 * to code, and reject a balance-sheet account that is not at its own deepest grouping level.
 * OnBatchExecute rereads the host chart parameters, opens a batch transaction and runs Assegna
 * over every grid row, then rolls back or confirms depending on its result. Assegna writes the
 * link into each matching grouping row and into the account's record for the current year.
 */
#include "kvznet/kvzmod/kvzbatch/AssegnaContoPatrim.h"

#include <algorithm>

#include "kvznet/kvzmod/kvzcomponents/Kvz_ContoPadre.h"
#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TParametri.h"
#include "platform/erp/erpbasedbl/TChartOfAccounts.h"
#include "platform/erp/erpbasedbl/TLedgers.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvnamesolver/ApplicationContext.h"

namespace {
// Source name passed to the release-trace assertions.
const char* const kSource = "AssegnaContoPatrim";
const char* const kAnnullata = "Elaborazione annullata per errori: nessuna modifica registrata.";
const char* const kNonRegistrata = "Elaborazione non registrata: nessuna modifica salvata.";

// Control IDs numbered upward from 31810 in declaration order, used for the grid, the status line
// and each grid column.
enum : UINT
{
	IDC_CONTI_PATR_GRID = 31810,
	IDC_CONTI_PATR_STATO_ELAB,
	IDC_CONTI_PATR_DAL_CONTO,
	IDC_CONTI_PATR_DES_DAL,
	IDC_CONTI_PATR_AL_CONTO,
	IDC_CONTI_PATR_DES_AL,
	IDC_CONTI_PATR_CONTO_PA,
	IDC_CONTI_PATR_DES_CONTO_PA,
};

const char* const kParametriMancanti =
	"Parametri del piano dei conti del gestionale non impostati: i livelli dei conti non sono calcolabili.";
}  // namespace

// ---- buffer ------------------------------------------------------------------------------------

Kvz_DBTAssegnaContoPatrim::Kvz_DBTAssegnaContoPatrim(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TEnhRaggruppPdC::GetThisClass(), pDocument, _T("DBTAssegnaContoPatrim"), TRUE, FALSE)
{
}

// Returns the grid's current row as the enhanced grouping record, or null when no row is current;
// a row of another class is traced by the assertion.
Kvz_TEnhRaggruppPdC* Kvz_DBTAssegnaContoPatrim::GetCurrentRecord() const
{
	ASSERT_RELEASE_TRACE(!GetCurrentRow() || GetCurrentRow()->IsKindOf(Kvz_TEnhRaggruppPdC::GetThisClass()),
						 "Kvz_DBTAssegnaContoPatrim::GetCurrentRecord", kSource);
	return static_cast<Kvz_TEnhRaggruppPdC*>(GetCurrentRow());
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_AssegnaContoPatrimDoc, CAbstractFormDoc)
	ON_EN_VALUE_CHANGED(IDC_CONTI_PATR_DAL_CONTO, OnDalContoChanged)
	ON_EN_VALUE_CHANGED(IDC_CONTI_PATR_AL_CONTO, OnAlContoChanged)
	ON_EN_VALUE_CHANGED(IDC_CONTI_PATR_CONTO_PA, OnContoPatrimonialeChanged)
END_MESSAGE_MAP()

BOOL Kvz_AssegnaContoPatrimDoc::OnAttachData()
{
	SetFormTitle(_T("Assegnazione conti patrimoniali"));
	m_pDBT = std::make_unique<Kvz_DBTAssegnaContoPatrim>(this);

	// The range ends need not be accounts; the balance-sheet account must be one.
	m_pHKLDalConto = new HKLChartOfAccountsByLedgerType;
	m_pHKLAlConto = new HKLChartOfAccountsByLedgerType;
	m_pHKLContoPatrim = new HKLChartOfAccountsByLedgerType;
	// Only this lookup is restricted to balance-sheet ledger types and must name an existing
	// account; the range ends may be any code, such as a bare prefix.
	m_pHKLContoPatrim->SetLedgerTypeSelection(HKLChartOfAccountsByLedgerType::BALANCE_SHEET);
	m_pHKLContoPatrim->MustExistData(TRUE);
	for (HKLChartOfAccountsByLedgerType* pHKL : {m_pHKLDalConto, m_pHKLAlConto, m_pHKLContoPatrim})
	{
		// Add-on-fly is disabled on all three lookups, so no account can be created from this
		// form.
		pHKL->EnableAddOnFly(FALSE);
		Attach(pHKL, CString());
	}
	// A failure here does not stop the form from opening; OnBatchExecute reads the parameters
	// again and refuses the run.
	LeggiParametriPdC();
	return TRUE;
}

// Returns TRUE only when a parameter record exists and its ledger length is positive. On a missing
// record, a zero length or an SQL error (which is shown), the member is reset to a default record,
// so LivelloConto never works from values left over from an earlier read.
BOOL Kvz_AssegnaContoPatrimDoc::LeggiParametriPdC()
{
	try
	{
		TRChartOfAccountParameters reader(this);
		if (reader.FindRecord() == TableReader::FOUND && reader.GetRecord()->f_LedgerLength > 0)
		{
			m_ParametriPdC = *reader.GetRecord();
			return TRUE;
		}
	}
	catch (const SqlException& e)
	{
		e.ShowError();
	}
	m_ParametriPdC = TChartOfAccountParameters();
	return FALSE;
}

// The level follows from the code's length alone, through the host parameters.
int Kvz_AssegnaContoPatrimDoc::LivelloConto(const CString& strConto) const
{
	return m_ParametriPdC.GetLevelOf(strConto.GetLength());
}

// An account without a grouping row gives 0.
int Kvz_AssegnaContoPatrimDoc::UltimoLivelloRaggruppamento(const CString& strConto)
{
	Kvz_TRRaggruppPdC reader(this);
	if (reader.FindRecord(DataStr(strConto)) != TableReader::FOUND)
		return 0;
	return UltimoLivelloRaggruppamento(*reader.GetRecord());
}

// Scans from OttavoLivello back to PrimoLivello and returns the deepest flagged level, or 0 when
// no flag is set. Example: a row with SecondoLivello and QuartoLivello set gives 4.
int Kvz_AssegnaContoPatrimDoc::UltimoLivelloRaggruppamento(const Kvz_TRaggruppPdC& riga)
{
	const DataBool* livelli[] = {&riga.f_PrimoLivello, &riga.f_SecondoLivello, &riga.f_TerzoLivello,
								 &riga.f_QuartoLivello, &riga.f_QuintoLivello,  &riga.f_SestoLivello,
								 &riga.f_SettimoLivello, &riga.f_OttavoLivello};
	for (int n = 8; n >= 1; --n)
		if (*livelli[n - 1])
			return n;
	return 0;
}

void Kvz_AssegnaContoPatrimDoc::OnDalContoChanged()
{
	Kvz_TEnhRaggruppPdC* pRiga = m_pDBT->GetCurrentRecord();
	if (!pRiga)
		return;
	// The same description goes to the to column as well, since the proposed to code is derived
	// from the from code.
	const CString strDes = m_pHKLDalConto->GetDescription();
	pRiga->l_DescrDalConto = strDes;
	// The range proposed takes every code that begins with the from code.
	pRiga->l_AlConto = pRiga->l_DalConto.IsEmpty() ? CString() : pRiga->l_DalConto.GetString() + "zzzzzz";
	pRiga->l_DescrAlConto = strDes;
	UpdateDataView();
}

void Kvz_AssegnaContoPatrimDoc::OnAlContoChanged()
{
	// Unlike the other handlers, this one refreshes the view even when there is no current row.
	if (Kvz_TEnhRaggruppPdC* pRiga = m_pDBT->GetCurrentRecord())
		pRiga->l_DescrAlConto = m_pHKLAlConto->GetDescription();
	UpdateDataView();
}

void Kvz_AssegnaContoPatrimDoc::OnContoPatrimonialeChanged()
{
	Kvz_TEnhRaggruppPdC* pRiga = m_pDBT->GetCurrentRecord();
	if (!pRiga)
		return;
	pRiga->l_DescrContoPatrim = m_pHKLContoPatrim->GetDescription();
	const CString strConto = pRiga->f_ContoPatrimoniale.GetString();
	// Accepted only when the level from the code's length equals the deepest level flagged on the
	// account's own grouping row; an account without a row gives 0 and is refused unless its level
	// is also 0. On refusal the account and its description are cleared and the focus goes back to
	// the column.
	if (!strConto.IsEmpty() && LivelloConto(strConto) != UltimoLivelloRaggruppamento(strConto))
	{
		AfxMessageBox(_T("Sono collegabili ai conti economici i conti patrimoniali raggruppati (vedi livello di "
						 "raggruppamento del mastro)."));
		pRiga->f_ContoPatrimoniale.Clear();
		pRiga->l_DescrContoPatrim.Clear();
		SetCtrlFocus(IDC_CONTI_PATR_CONTO_PA);
	}
	UpdateDataView();
}

void Kvz_AssegnaContoPatrimDoc::OnBatchExecute()
{
	// Without the host's code structure no account's level is known: nothing is written.
	if (!LeggiParametriPdC())
	{
		m_StatoElab = kParametriMancanti;
		AfxMessageBox(m_StatoElab.GetString());
		m_bBatchNotStarted = true;  // a refused run is no success
		return;
	}
	if (!StartBatchTransaction())
		return;

	BeginWaitCursor();
	m_StatoElab = _T("Aggiornamento in corso ...");
	SetProgressText(m_StatoElab.GetString());
	UpdateDataView();
	// Assegna returns the number of accounts updated, or -1 after an SQL exception it has already
	// shown.
	const int nAggiornati = Assegna();
	EndWaitCursor();
	// A run that met an error would leave part of the accounts linked: it keeps nothing.
	if (nAggiornati < 0)
	{
		GetContext()->Rollback();
		m_StatoElab = kAnnullata;
	}
	else
		m_StatoElab = GetScheduler()->WasAborted() ? CString(_T("Elaborazione interrotta su richiesta utente."))
												  : CString::Formatted("Aggiornati %d conti.", nAggiornati);
	GetMessages()->Show();
	// Confirmation is tried only for a run without errors; a run aborted by the user still
	// confirms what it wrote before the abort.
	const bool bRegistrata = nAggiornati >= 0 && Kvz_ConfermaTransazione(GetContext());
	if (nAggiornati >= 0 && !bRegistrata)
		m_StatoElab = Kvz_NonRegistrata(GetContext(), kNonRegistrata);
	if (!bRegistrata)
		m_bBatchNotStarted = true;	// a run that failed is no success
	SetProgressText(m_StatoElab.GetString());
	UpdateDataView();
}

int Kvz_AssegnaContoPatrimDoc::Assegna()
{
	int nAggiornati = 0;
	// The yearly account records are looked up for the year of the application date.
	const DataInt esercizio(AfxGetApplicationDate().Year());
	try
	{
		Kvz_TUAnagContiKvz aggConti(this, GetMessages());
		aggConti.SetSqlSession(GetUpdatableSqlSession());
		aggConti.SetAutocommit(TRUE);

		Kvz_TRaggruppPdC rec;
		SqlTable raggrupp(&rec, GetUpdatableSqlSession(), this);
		raggrupp.SetAutocommit(TRUE);
		raggrupp.Open(TRUE);
		raggrupp.SelectAll();
		// p2 and p3 are the bounds of the BETWEEN on Conto; each grid row sets them before Query,
		// and the rows come back in code order.
		raggrupp.AddParam("p2", rec.f_Conto);
		raggrupp.AddParam("p3", rec.f_Conto);
		raggrupp.AddBetweenColumn(rec.f_Conto);
		raggrupp.AddSortColumn(rec.f_Conto);

		// The accounts of every range first, for the progress.
		long nConti = 0, nConto = 0;
		{
			// A separate read-only count with the same BETWEEN gives the total for the "n of
			// total" progress text; rows with either end empty are skipped here just as in the
			// main loop.
			Kvz_TRaggruppPdC aConta;
			DataLng n;
			SqlTable conta(&aConta, GetReadOnlySqlSession(), this);
			conta.Open(FALSE);
			conta.SelectSqlFun("COUNT(*)", n);
			conta.AddParam("p2", aConta.f_Conto);
			conta.AddParam("p3", aConta.f_Conto);
			conta.AddBetweenColumn(aConta.f_Conto);
			for (int i = 0; i < m_pDBT->GetSize(); ++i)
			{
				const Kvz_TEnhRaggruppPdC* pRiga = m_pDBT->GetRiga(i);
				if (pRiga->l_DalConto.IsEmpty() || pRiga->l_AlConto.IsEmpty())
					continue;
				conta.SetParamValue("p2", pRiga->l_DalConto);
				conta.SetParamValue("p3", pRiga->l_AlConto);
				conta.Query();
				// Overlapping ranges are counted twice, and accounts that will be skipped are
				// counted too; std::max below keeps the shown total from falling below the current
				// position.
				nConti += conta.IsEOF() ? 0 : static_cast<long>(n);
			}
			conta.Close();
		}
		TRChartOfAccounts pdc(this);
		TRLedgers mastri(this);
		Kvz_TParametri parametri;
		{
			Kvz_TRParametri lettore(this);
			lettore.SetSqlSession(GetUpdatableSqlSession());
			// Without a parameter record, a default-constructed Kvz_TParametri is passed on.
			if (lettore.FindRecord() == TableReader::FOUND)
				parametri = *lettore.GetRecord();
		}
		// The abort flag is checked before each grid row and again before each account.
		for (int i = 0; i < m_pDBT->GetSize() && !GetScheduler()->IsAborted(); ++i)
		{
			const Kvz_TEnhRaggruppPdC* pRiga = m_pDBT->GetRiga(i);
			if (pRiga->l_DalConto.IsEmpty() || pRiga->l_AlConto.IsEmpty())
				continue;
			raggrupp.SetParamValue("p2", pRiga->l_DalConto);
			raggrupp.SetParamValue("p3", pRiga->l_AlConto);
			for (raggrupp.Query(); !raggrupp.IsEOF(); raggrupp.MoveNext())
			{
				if (GetScheduler()->IsAborted())
					break;
				const CString strConto = rec.f_Conto.GetString();
				// Balance-sheet accounts are linked to, never linked.
				const BOOL bInPdc = pdc.FindRecord(rec.f_Conto) == TableReader::FOUND;
				++nConto;
				m_StatoElab = CString::Formatted("Aggiornamento in corso conto %s %s(%ld di %ld) ...", strConto.GetString(),
												 bInPdc ? (pdc.GetRecord()->f_Description.GetString() + " ").GetString()
														: "",
												 nConto, std::max(nConto, nConti));
				SetProgressText(m_StatoElab.GetString());
				// The ledger comes from the chart record when the account exists there, otherwise
				// from the first f_LedgerLength characters of the code. Example: ledger length 2
				// and code "2101001" outside the chart give ledger "21".
				const DataStr mastro(bInPdc ? pdc.GetRecord()->f_Ledger.GetString()
											: strConto.Left(m_ParametriPdC.f_LedgerLength));
				// A missing ledger gives a warning, and the account is skipped and not counted.
				if (mastri.FindRecord(mastro) != TableReader::FOUND)
				{
					GetMessages()->Add(CString::Formatted("Mastro del conto %s non trovato: conto non aggiornato.",
														  strConto.GetString()),
									   CMessages::MSG_WARNING);
					continue;
				}
				if (mastri.GetRecord()->IsBalanceSheet())
					continue;
				// Only accounts at their own deepest grouping level are linked; example: a code of
				// level 3 with TerzoLivello as its deepest flag.
				if (LivelloConto(strConto) != UltimoLivelloRaggruppamento(rec))
					continue;

				UpdateDataView();

				// The link is written on the grouping row through the open cursor, before the
				// yearly record is touched.
				raggrupp.Edit();
				rec.f_ContoPatrimoniale = pRiga->f_ContoPatrimoniale;
				raggrupp.Update();

				// Without a record for the year only the grouping row changes, and the account is
				// still counted.
				if (aggConti.FindRecord(esercizio, rec.f_Conto, FALSE) == TableReader::FOUND)
				{
					// Kept from before the change so Kvz_SpostaCollegamento can move what was
					// carried from the old link to the new one.
					const Kvz_TAnagContiKvz prima = *aggConti.GetRecord();
					aggConti.GetRecord()->f_ContoCollegato = pRiga->f_ContoPatrimoniale;
					// A failed update becomes an SqlException caught below; the result is then -1
					// and OnBatchExecute rolls back the whole run.
					if (!aggConti.UpdateRecord())
						throw SqlException(CString::Formatted("Il conto %s dell'esercizio %d non è stato aggiornato.",
															  strConto.GetString(), int(esercizio)));
					// What the account's adjustments carried into the balance sheet follows the link.
					Kvz_SpostaCollegamento(GetUpdatableSqlSession(), this, prima, *aggConti.GetRecord(), parametri);
				}
				++nAggiornati;
			}
		}
		raggrupp.Close();
	}
	catch (const SqlException& e)
	{
		ASSERT_RELEASE_TRACE(e.IsKindOf(RUNTIME_CLASS(SqlException)), "Kvz_AssegnaContoPatrimDoc::OnBatchExecute",
							 kSource);
		e.ShowError();
		return -1;
	}
	return nAggiornati;
}

// ---- form --------------------------------------------------------------------------------------

void Kvz_AssegnaContoPatrimEdit::Customize()
{
	auto* pDoc = static_cast<Kvz_AssegnaContoPatrimDoc*>(GetDBT()->GetDocument());
	auto* pRec = static_cast<Kvz_TEnhRaggruppPdC*>(GetDBT()->GetRecord());
	// The edit column IDs match the message map, so changing the from code, the to code or the
	// balance-sheet account fires the handler for that column.
	AddColumn(IDC_CONTI_PATR_DAL_CONTO, _T("DalConto"), _T("Dal conto"), RUNTIME_CLASS(CStrEdit), pRec->l_DalConto, 15,
			  1, pDoc->GetHKLDalConto());
	AddColumn(IDC_CONTI_PATR_DES_DAL, _T("DescrizioneDal"), _T("Descrizione"), RUNTIME_CLASS(CStrStatic),
			  pRec->l_DescrDalConto, 20);
	AddColumn(IDC_CONTI_PATR_AL_CONTO, _T("AlConto"), _T("Al conto"), RUNTIME_CLASS(CStrEdit), pRec->l_AlConto, 15, 1,
			  pDoc->GetHKLAlConto());
	AddColumn(IDC_CONTI_PATR_DES_AL, _T("DescrizioneAl"), _T("Descrizione"), RUNTIME_CLASS(CStrStatic),
			  pRec->l_DescrAlConto, 20);
	AddColumn(IDC_CONTI_PATR_CONTO_PA, _T("ContoPatrimoniale"), _T("Conto patrimoniale"), RUNTIME_CLASS(CStrEdit),
			  pRec->f_ContoPatrimoniale, 15, 1, pDoc->GetHKLContoPatrim());
	AddColumn(IDC_CONTI_PATR_DES_CONTO_PA, _T("DescrizioneConto"), _T("Descrizione"), RUNTIME_CLASS(CStrStatic),
			  pRec->l_DescrContoPatrim, 20);
}

void Kvz_AssegnaContoPatrimView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_AssegnaContoPatrimDoc*>(GetDocument());
	AddLink(IDC_CONTI_PATR_GRID, _T("Conti patrimoniali"), RUNTIME_CLASS(Kvz_AssegnaContoPatrimEdit), pDoc->GetDBT());
	// The status line is bound to m_StatoElab, which OnBatchExecute and Assegna rewrite as the run
	// progresses.
	AddLink(IDC_CONTI_PATR_STATO_ELAB, _T("Stato dell'elaborazione:"), RUNTIME_CLASS(CStrStatic), &pDoc->m_StatoElab);
}
