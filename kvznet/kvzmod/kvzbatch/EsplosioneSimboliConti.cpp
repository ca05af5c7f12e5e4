/*
 * Lists, for one reclassification model and year, each account of the base-plan symbols together
 * with its amounts summed over a month range, and prints the list. OnBatchExecute validates the
 * model and months, opens the batch transaction and calls GeneraTemporaneo. GeneraTemporaneo
 * empties the work table, walks the symbol-account rows, sums base-plan rows through RitornaValori
 * and writes one work row per entry. The report is run only after the rows are committed, because
 * it reads them back. RitornaValori keeps up to four prepared sum queries in m_Valori, all bound
 * to the one record in m_pRigaPB, and GeneraTemporaneo frees them at the end of every run.
 */
#include "kvznet/kvzmod/kvzbatch/EsplosioneSimboliConti.h"

#include <algorithm>
#include <map>
#include <optional>

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TmpEsplosioneCodici.h"
#include "platform/erp/erpbasedbl/TChartOfAccounts.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvrendoviewer/CRendoDoc.h"
#include "platform/plvrendoviewer/CRendoInfo.h"

namespace {
// Source tag for the traces written when a SqlException is caught.
const char* const kSource = "EsplosioneSimboliConti";

enum : UINT
{
	// Consecutive control IDs used by the message map, the focus on errors and the view's links.
	IDC_ESPLOSIONE_CONTI_ESERC = 31830,
	IDC_ESPLOSIONE_CONTI_MODELLO,
	IDC_ESPLOSIONE_CONTI_DESCRI_MODELLO,
	IDC_ESPLOSIONE_CONTI_DAL_MESE,
	IDC_ESPLOSIONE_CONTI_AL_MESE,
	IDC_ESPLOSIONE_CONTI_STATO_ELAB,
};

}  // namespace

BEGIN_MESSAGE_MAP(BDEsplosioneSimboliConti, CAbstractFormDoc)
	ON_EN_VALUE_CHANGED(IDC_ESPLOSIONE_CONTI_ESERC, OnEsercizioChanged)
	ON_EN_VALUE_CHANGED(IDC_ESPLOSIONE_CONTI_MODELLO, OnModelloChanged)
END_MESSAGE_MAP()

BDEsplosioneSimboliConti::BDEsplosioneSimboliConti()
	: m_Esercizio(AfxGetApplicationDate().Year()), m_DalMese(1), m_AlMese(12)
{
	// Model codes are kept in upper case as they are typed.
	m_Modello.SetUpperCase();
}

BDEsplosioneSimboliConti::~BDEsplosioneSimboliConti() = default;

BOOL BDEsplosioneSimboliConti::OnAttachData()
{
	SetFormTitle(_T("Esplosione simboli"));
	// The lookup starts filtered on the initial year; OnEsercizioChanged keeps it in step when the
	// year changes.
	m_pHKLModello = new KVZ_HKLRiclassificazioneTesta;
	Attach(m_pHKLModello, _T("HKLModello"));
	m_pHKLModello->SetSelEsercizio(m_Esercizio);
	return TRUE;
}

// The lookup offers the models of the year being exploded.
void BDEsplosioneSimboliConti::OnEsercizioChanged()
{
	m_pHKLModello->SetSelEsercizio(m_Esercizio);
}

void BDEsplosioneSimboliConti::OnModelloChanged()
{
	// The description comes from the record the lookup holds for the code just typed, and an
	// emptied code clears it.
	m_DescriModello = m_Modello.IsEmpty() ? DataStr() : m_pHKLModello->GetRecord()->f_Descrizione;
	UpdateDataView();
}

void BDEsplosioneSimboliConti::OnBatchExecute()
{
	// Checked before the transaction opens; months left at 0 would list every value as 0.
	CString errore;
	UINT nFocus = 0;
	Kvz_TRRiclassificazioneTesta testa(this);
	// The checks run in order and stop at the first failure. Each one sets both the message and
	// the control that gets the focus, using the comma operator.
	if (m_Modello.IsEmpty())
		errore = "Indicare il modello di riclassificazione.", nFocus = IDC_ESPLOSIONE_CONTI_MODELLO;
	else if (testa.FindRecord(m_Esercizio, m_Modello) != TableReader::FOUND)
		errore = CString::Formatted("Il modello %s non esiste nell'esercizio %d.", m_Modello.GetString().GetString(),
									int(m_Esercizio)),
		nFocus = IDC_ESPLOSIONE_CONTI_MODELLO;
	else if (m_DalMese < 1 || m_AlMese > 12 || m_DalMese > m_AlMese)
		errore = CString::Formatted("Mesi errati (dal mese %d al mese %d): indicare mesi da 1 a 12, il primo non "
									"oltre l'ultimo.",
									int(m_DalMese), int(m_AlMese)),
		nFocus = IDC_ESPLOSIONE_CONTI_DAL_MESE;
	if (!errore.IsEmpty())
	{
		AfxMessageBox(errore);
		SetCtrlFocus(nFocus);
		m_bBatchNotStarted = true;
		return;
	}
	// Reached only when FindRecord above returned FOUND, so testa holds the model and its
	// description goes into every work row.
	m_DescriModello = testa.GetRecord()->f_Descrizione;
	if (!StartBatchTransaction())
		return;

	BeginWaitCursor();
	// The rows are committed before the report reads them; a listing or commit that fails
	// keeps and prints nothing.
	const bool bListati = GeneraTemporaneo();
	// Only a failed listing is rolled back here; a failed commit also falls into the else branch
	// below, which prints nothing.
	if (!bListati)
		GetContext()->Rollback();
	if (bListati && Kvz_ConfermaTransazione(GetContext()))
	{
		// Also after an abort: the report shows what was listed so far.
		EseguiReport();
		m_StatoElab = GetScheduler()->WasAborted() ? CString(_T("Elaborazione interrotta su richiesta utente."))
												  : CString(_T("Elaborazione terminata."));
		if (m_nRighe == 0 && !GetScheduler()->WasAborted())
			GetMessages()->Add(
				CString::Formatted("Nessun conto nei simboli del piano base del modello %s nell'esercizio %d.",
								   m_Modello.GetString().GetString(), int(m_Esercizio)),
				CMessages::MSG_WARNING);
	}
	else
	{
		m_StatoElab = _T("Elaborazione non registrata.");
		GetMessages()->Add("Elaborazione non registrata: l'elenco dei conti dei simboli non è stato salvato e non "
						   "è stato stampato.",
						   CMessages::MSG_ERROR);
		// Nothing was kept, so no row counts as listed.
		m_nRighe = 0;
		m_bBatchNotStarted = true;
	}
	SetProgressText(m_StatoElab.GetString());
	EndWaitCursor();
	UpdateDataView();
	GetMessages()->Show();
}

// Removes every row of the work table, for any model and year, before a new listing. An error here
// is traced but not shown, and the run goes on.
void BDEsplosioneSimboliConti::CancellaElaborazionePrecedente()
{
	try
	{
		// In the run's transaction: on a server the default connection would commit it on its own.
		Kvz_TmpEsplosioneCodici rec;
		GetUpdatableSqlSession()->ExecuteSQL(CString::Formatted("DELETE FROM %s", rec.GetTableName().GetString()));
	}
	catch (const SqlException& e)
	{
		ASSERT_RELEASE_TRACE(e.IsKindOf(RUNTIME_CLASS(SqlException)),
							 "BDEsplosioneSimboliConti::CancellaElaborazionePrecedente", kSource);
	}
}

// Returns false after a SqlException has been shown. The sum queries and their shared record are
// released on both paths, because the next run must bind its own year and months.
bool BDEsplosioneSimboliConti::GeneraTemporaneo()
{
	bool bOk = true;
	m_nRighe = 0;
	CancellaElaborazionePrecedente();
	try
	{
		Kvz_TElencoContiSimboloPBase elenco;
		SqlTable righe(&elenco, GetReadOnlySqlSession(), this);
		righe.Open(FALSE);
		righe.SelectAll();
		righe.AddParam("p1", elenco.f_Esercizio);
		righe.AddFilterColumn(elenco.f_Esercizio);
		righe.AddParam("p2", elenco.f_ModelloRiclassific);
		righe.AddFilterColumn(elenco.f_ModelloRiclassific);
		// Sorted by symbol and then by account, which is also the order of the progress messages.
		righe.AddSortColumn(elenco.f_ModelloRiclassific);
		righe.AddSortColumn(elenco.f_NomeSimbolo);
		righe.AddSortColumn(elenco.f_ContoSelez);
		righe.SetParamValue("p1", m_Esercizio);
		righe.SetParamValue("p2", m_Modello);

		Kvz_TUTmpEsplosioneCodici lavoro(this, GetMessages());
		lavoro.SetSqlSession(GetUpdatableSqlSession());
		TRChartOfAccounts conti(this);
		Kvz_TRSimboliPianoBase simboli(this);
		// Each account and symbol is read once, however many rows name it.
		std::map<CString, CString> descrConti;
		// A symbol without a definition is cached as nullopt, so it is never looked up twice.
		std::map<CString, std::optional<Kvz_TSimboliPianoBase>> definizioni;
		// Keyed by the same string as the entry key below, so entries with the same filters are
		// summed only once.
		std::map<CString, Valori> valori;

		long nRighe = 0, nRiga = 0;
		{
			// The count first, for the progress.
			Kvz_TElencoContiSimboloPBase contato;
			DataLng n;
			SqlTable conta(&contato, GetReadOnlySqlSession(), this);
			conta.Open(FALSE);
			conta.SelectSqlFun("COUNT(*)", n);
			conta.AddParam("p1", contato.f_Esercizio);
			conta.AddFilterColumn(contato.f_Esercizio);
			conta.AddParam("p2", contato.f_ModelloRiclassific);
			conta.AddFilterColumn(contato.f_ModelloRiclassific);
			conta.SetParamValue("p1", m_Esercizio);
			conta.SetParamValue("p2", m_Modello);
			conta.Query();
			// If the count returns no row, the total is 0. std::max then keeps "n of m" from
			// showing n above m, for example row 11 of a count of 10 shows "11 di 11".
			nRighe = conta.IsEOF() ? 0 : static_cast<long>(n);
			conta.Close();
		}
		for (righe.Query(); !righe.IsEOF(); righe.MoveNext())
		{
			if (GetScheduler()->IsAborted())
				break;
			const CString simbolo = elenco.f_NomeSimbolo.GetString();
			const CString conto = elenco.f_ContoSelez.GetString();
			++nRiga;
			m_StatoElab = CString::Formatted("Simbolo %s - Conto %s (%ld di %ld) ...", simbolo.GetString(),
											 conto.GetString(), nRiga, std::max(nRiga, nRighe));
			SetProgressText(m_StatoElab.GetString());
			UpdateDataView();

			auto itConto = descrConti.find(conto);
			if (itConto == descrConti.end())
				itConto = descrConti
							  .emplace(conto, conti.FindRecord(elenco.f_ContoSelez) == TableReader::FOUND
												  ? conti.GetRecord()->f_Description.GetString()
												  : CString())
							  .first;
			auto itSimbolo = definizioni.find(simbolo);
			if (itSimbolo == definizioni.end())
			{
				std::optional<Kvz_TSimboliPianoBase> def;
				if (simboli.FindRecord(m_Esercizio, elenco.f_NomeSimbolo, m_Modello) == TableReader::FOUND)
					def = *simboli.GetRecord();
				itSimbolo = definizioni.emplace(simbolo, std::move(def)).first;
			}
			const std::optional<Kvz_TSimboliPianoBase>& def = itSimbolo->second;
			// An entry takes the rows the engine matches it with: its centre or job and kind, and
			// its account when the list takes rows by account.
			const CString centro = elenco.f_CentroCommessa.GetString();
			const long tipoCentro = static_cast<long>(elenco.f_TipoCentroComm.GetValue());
			// A row without a centre or job, or whose symbol has no definition, is always taken by
			// account.
			const bool bPerConto = centro.IsEmpty() || !def || Kvz_ElencoPerConto(*def);
			const bool bSegnoDaMastro = def && Kvz_SegnoDaMastro(*def);
			// The parts are joined by the \x1f separator, and the account is included only when
			// rows are taken by account. For example, a centre C1 taken not by account gives the
			// same key for every account listed with C1, the same kind and the same sign rule, so
			// they share one sum.
			const CString chiave = CString::Formatted("%s\x1f%s\x1f%ld\x1f%d%d", bPerConto ? conto.GetString() : "",
													  centro.GetString(), tipoCentro, bPerConto, bSegnoDaMastro);
			auto itValori = valori.find(chiave);
			if (itValori == valori.end())
				itValori = valori
							   .emplace(chiave, RitornaValori(elenco.f_ContoSelez, elenco.f_CentroCommessa, tipoCentro,
															  bPerConto, bSegnoDaMastro))
							   .first;

			// One row per entry: an account listed twice for the same centre or job gives one, the
			// last one's sign; a centre's or job's entry is named after it.
			const bool bCommessa = elenco.f_TipoCentroComm.GetItemValue() == 1;
			// The entry's name is the account, the account followed by a space and the centre, or
			// the centre alone when the account is empty, for example "6010 C1".
			const DataStr riga(centro.IsEmpty() ? conto : CString(conto + (conto.IsEmpty() ? "" : " ") + centro));
			CString descrizione = itConto->second;
			// With kind 1 the description reads "<account description>, commessa C1", and any
			// other kind reads "centro di costo"; an empty account description drops the comma.
			if (!centro.IsEmpty())
				descrizione = CString::Formatted(bCommessa ? "%s%scommessa %s" : "%s%scentro di costo %s",
												 descrizione.GetString(), descrizione.IsEmpty() ? "" : ", ",
												 centro.GetString());
			// The work row is keyed by year, model, a single-space code, symbol and entry name;
			// with FALSE, a missing row is prepared as a new one.
			lavoro.FindRecord(m_Esercizio, m_Modello, DataStr(" "), elenco.f_NomeSimbolo, riga, FALSE);
			Kvz_TmpEsplosioneCodici* pRiga = lavoro.GetRecord();
			pRiga->f_Esercizio = m_Esercizio;
			pRiga->f_ModelloRiclassific = m_Modello;
			pRiga->f_CodRiclassificato = DataStr(" ");
			pRiga->f_Descrizione = m_DescriModello;
			pRiga->f_Simbolo = elenco.f_NomeSimbolo;
			pRiga->f_DescrizioneSimbolo = def ? def->f_Annotazioni : DataStr();
			pRiga->f_Conto = riga;
			pRiga->f_DescrizioneConto = descrizione;
			// Signed, without a negative zero (a server stores it as such).
			const double segno = elenco.f_SegnoConto.GetItemValue() == 0 ? 1.0 : -1.0;
			// Adding 0.0 turns -0.0 into 0.0. For example, a zero amount with sign -1 gives -0.0 +
			// 0.0 = 0.0.
			auto firmato = [segno](double x) { return segno * x + 0.0; };
			const Valori& v = itValori->second;
			pRiga->f_ValoreContabile = firmato(v.contabile);
			pRiga->f_ValorePrevisionale = firmato(v.previsionale);
			pRiga->f_ValoreAssestamento = firmato(v.assestamento);
			// The total is the sum of the three amounts after the sign has been applied.
			pRiga->f_Totale = pRiga->f_ValoreContabile.GetValue() + pRiga->f_ValorePrevisionale.GetValue() +
							  pRiga->f_ValoreAssestamento.GetValue();
			if (!lavoro.UpdateRecord())
				throw SqlException(CString::Formatted("Il conto %s del simbolo %s non è stato scritto.", conto.GetString(),
													  simbolo.GetString()));
			// Counted only after a successful write; OnBatchExecute warns when the count stays 0.
			++m_nRighe;
		}
		righe.Close();
	}
	catch (const SqlException& e)
	{
		ASSERT_RELEASE_TRACE(e.IsKindOf(RUNTIME_CLASS(SqlException)), "BDEsplosioneSimboliConti::GeneraTemporaneo",
							 kSource);
		e.ShowError();
		bOk = false;
	}
	for (auto& pValori : m_Valori)
	{
		if (pValori)
			pValori->Close();
		pValori.reset();
	}
	m_pRigaPB.reset();
	return bOk;
}

// Sums the base-plan rows of the year between the chosen months for one entry. The booked balance
// is the first sum. Accruals flagged as coming from the forecast are the second, and the other
// accruals are the third. The query is built once for each pair of flags, and after that only its
// parameters change.
BDEsplosioneSimboliConti::Valori BDEsplosioneSimboliConti::RitornaValori(const DataStr& aConto, const DataStr& aCentro,
																	  long tipoCentro, bool bPerConto,
																	  bool bSegnoDaMastro)
{
	Valori v;
	if (!m_pRigaPB)
		m_pRigaPB = std::make_unique<Kvz_TPianoBaseRighe>();
	Kvz_TPianoBaseRighe& r = *m_pRigaPB;
	// Slot index from the two flags: 0 is neither, 1 is by account, 2 is sign from ledger, 3 is
	// both.
	std::unique_ptr<SqlTable>& pValori = m_Valori[(bPerConto ? 1 : 0) + (bSegnoDaMastro ? 2 : 0)];
	if (!pValori)
	{
		pValori = std::make_unique<SqlTable>(&r, GetReadOnlySqlSession(), this);
		SqlTable& t = *pValori;
		t.Open(FALSE);
		// Column names are wrapped in double quotes as SQL delimited identifiers.
		auto quotato = [&](const DataObj& c) { return "\"" + t.GetColumnName(c) + "\""; };
		// As the engine counts such rows: ledger kinds 0 and 4 subtract.
		const CString segno =
			bSegnoDaMastro ? CString::Formatted("(CASE WHEN %s IN (%ld, %ld) THEN -1 ELSE 1 END) * ",
												quotato(r.f_TipoMastro).GetString(),
												static_cast<long>(DataEnum(E_TIPOMASTRO, 0).GetValue()),
												static_cast<long>(DataEnum(E_TIPOMASTRO, 4).GetValue()))
						   : CString();
		const CString saldo = segno + quotato(r.f_SaldoContabile);
		const CString rateo = segno + quotato(r.f_ImportoRateo);
		const CString daPrev = quotato(r.f_RateoDaPrevisionale);
		t.SelectSqlFun(CString::Formatted("SUM(%s)", saldo.GetString()), m_SommaContabile);
		t.SelectSqlFun(CString::Formatted("SUM(CASE WHEN %s <> 0 THEN %s ELSE 0 END)", daPrev.GetString(),
										  rateo.GetString()),
					   m_SommaPrevisionale);
		t.SelectSqlFun(CString::Formatted("SUM(CASE WHEN %s = 0 THEN %s ELSE 0 END)", daPrev.GetString(),
										  rateo.GetString()),
					   m_SommaAssestamento);
		t.AddParam("p0", r.f_Esercizio);
		t.AddFilterColumn(r.f_Esercizio);
		if (bPerConto)
		{
			t.AddParam("p3", r.f_ContoKvz);
			t.AddFilterColumn(r.f_ContoKvz);
		}
		// An account's entry reads the account level: the rows of its cost centres and jobs
		// repeat its amounts.
		t.AddParam("p6", r.f_CentroCommessa);
		t.AddFilterColumn(r.f_CentroCommessa);
		t.AddParam("p7", r.f_TipoCentroComm);
		t.AddFilterColumn(r.f_TipoCentroComm);
		t.AddParam("p4", r.f_Mese);
		t.AddParam("p5", r.f_Mese);
		t.AddBetweenColumn(r.f_Mese);
		// The year and months are bound only when the query is built; this holds because
		// GeneraTemporaneo frees every query at the end of each run.
		t.SetParamValue("p0", m_Esercizio);
		t.SetParamValue("p4", m_DalMese);
		t.SetParamValue("p5", m_AlMese);
	}
	if (bPerConto)
		pValori->SetParamValue("p3", aConto);
	pValori->SetParamValue("p6", aCentro);
	// The centre filter is always set, so an empty centre selects only rows without a centre or
	// job.
	pValori->SetParamValue("p7", DataEnum(static_cast<DWORD>(tipoCentro)));
	// Cleared before each query, so that the previous entry's sums cannot carry over.
	m_SommaContabile.Clear();
	m_SommaPrevisionale.Clear();
	m_SommaAssestamento.Clear();
	pValori->Query();
	// With no result row, v keeps the values it was constructed with.
	if (!pValori->IsEOF())
	{
		v.contabile = m_SommaContabile.GetValue();
		v.previsionale = m_SommaPrevisionale.GetValue();
		v.assestamento = m_SommaAssestamento.GetValue();
	}
	return v;
}

void BDEsplosioneSimboliConti::EseguiReport()
{
	// Without the command manager, the listing stays in the work table and nothing is printed.
	CPlvCommandInterface* pCmd = AfxGetPlvCmdManager();
	if (!pCmd)
		return;  // no framework around the document (a batch run from code)
	if (!AfxGetReportEngine())
	{
		GetMessages()->Add("Stampa non eseguita: nessun motore di stampa disponibile.", CMessages::MSG_WARNING);
		return;
	}
	auto pInfo = std::make_unique<CRendoInfo>();
	pInfo->SetNamespace(CPLVNamespace(kReport));
	pInfo->AddReport(CPLVNamespace(kReport));
	// The report gets the months and the model as parameters, and reads the rows committed in the
	// work table.
	pInfo->AddParam("w_DAlMese", m_DalMese);
	pInfo->AddParam("w_AlMese", m_AlMese);
	pInfo->AddParam("w_Modello", m_Modello);
	// The report runs unattended, with no ask dialog, preview or progress, and closes when it
	// ends.
	pInfo->m_bShowAskDialog = FALSE;
	pInfo->m_bShowPreview = FALSE;
	pInfo->m_bShowProgress = FALSE;
	pInfo->m_bUnattended = TRUE;
	pInfo->m_bCloseOnEnd = TRUE;
	// The report info is handed to RunReport, and the document it returns is released at once.
	if (CRendoDoc* pReport = pCmd->RunReport(pInfo.release(), this))
		pCmd->ReleaseReport(pReport);
}

void UIEsplosioneSimboliConti::BuildDataControlLinks()
{
	auto* pDoc = static_cast<BDEsplosioneSimboliConti*>(GetDocument());
	AddLink(IDC_ESPLOSIONE_CONTI_ESERC, _T("Esercizio:"), RUNTIME_CLASS(CIntEdit), &pDoc->m_Esercizio);
	pDoc->m_Esercizio.SetFieldRule(FieldRule::AnYear());
	// The model edit is tied to the "HKLModello" lookup attached in OnAttachData.
	AddLink(IDC_ESPLOSIONE_CONTI_MODELLO, _T("Modello:"), RUNTIME_CLASS(CStrEdit), &pDoc->m_Modello,
			pDoc->GetHotLink(_T("HKLModello")));
	AddLink(IDC_ESPLOSIONE_CONTI_DESCRI_MODELLO, _T("ESPLOSIONE_CONTI_DESCRI_MODELLO"), RUNTIME_CLASS(CStrStatic),
			&pDoc->m_DescriModello);
	SetLabels({{_T("ESPLOSIONE_CONTI_DESCRI_MODELLO"), _T("Descrizione modello")}});
	AddLink(IDC_ESPLOSIONE_CONTI_DAL_MESE, _T("Dal mese:"), RUNTIME_CLASS(CIntEdit), &pDoc->m_DalMese);
	AddLink(IDC_ESPLOSIONE_CONTI_AL_MESE, _T("Al mese:"), RUNTIME_CLASS(CIntEdit), &pDoc->m_AlMese);
	AddLink(IDC_ESPLOSIONE_CONTI_STATO_ELAB, _T("Stato elaborazione"), RUNTIME_CLASS(CStrStatic), &pDoc->m_StatoElab);
}
