/*
 * Clears the rows of type "Procedura esterna" in the results tables of every company in the
 * register and of the current company, then writes back the hand-entered area values. Companies
 * are reached one at a time through m_Connessione, chosen by m_Ditta. A company that cannot be
 * connected is collected in m_Irraggiungibili, handed to the writer and reported at the end. An
 * SQL error rolls the batch back; unreachable companies alone keep what was written but mark the
 * run failed.
 */
#include "kvznet/kvzdrivers/kvzappl/BDRicalcolaValoriEsterni.h"

#include <vector>

#include "kvznet/kvzdrivers/kvzappl/ValoriEsterni.h"
#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAziende.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/EnumTexts.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/SqlException.h"

namespace {
const char* const kSource = "BDRicalcolaValoriEsterni";

CString Testo(LPCTSTR sz)
{
	return AfxLoadSourceString(sz, kSource);
}
}  // namespace

BOOL BDRicalcolaValoriEsterni::OnAttachData()
{
	SetFormTitle(Testo(_T("Riporta valori esterni in tabella risultati")));
	m_Spiegazione = Testo(_T("La procedura azzera nella tabella risultati tutte le righe di tipo \"Procedura esterna\" "
							 "e vi riporta i valori inseriti a mano nelle tabelle predisposte (Mq etc...)."));
	return TRUE;
}

void BDRicalcolaValoriEsterni::Stato(LPCTSTR szTesto)
{
	m_StatoElab = Testo(szTesto);
	SetProgressText(m_StatoElab.GetString());
	UpdateDataView();
}

BOOL BDRicalcolaValoriEsterni::ConnectDB()
{
	// Connects to the company named in m_Ditta, which callers set first.
	return m_Connessione.Connetti(m_Ditta);
}

void BDRicalcolaValoriEsterni::OnBatchExecute()
{
	if (!StartBatchTransaction())
		return;
	BeginWaitCursor();
	// The unreachable set is cleared for each run, since both the writer and the final report read
	// it.
	m_Irraggiungibili.clear();
	m_bErrore = false;
	// Other companies are cleared before the current one, and the carry runs only without error,
	// so nothing is written after a failed clear.
	AzzeraValori_Ext();
	AzzeraValori();
	if (!m_bErrore)
		RiportaValori();
	EndWaitCursor();
	// The company's values cleared and not carried again would be lost: an error keeps nothing.
	if (m_bErrore)
	{
		GetContext()->Rollback();
		Stato(_T("Elaborazione annullata per errori: nessuna modifica registrata."));
	}
	else if (!Kvz_ConfermaTransazione(GetContext()))
	{
		m_bErrore = true;
		Stato(Kvz_NonRegistrata(GetContext(), _T("Elaborazione non registrata: nessuna modifica salvata.")));
	}
	else if (GetScheduler()->IsAborted())
		Stato(_T("Elaborazione interrotta su richiesta utente."));
	else if (!m_Irraggiungibili.empty())
	{
		// What could be written is kept; the run says what was not and fails.
		CString strAziende;
		// The names are joined with ", ": companies A and B give "A, B".
		for (const CString& strDitta : m_Irraggiungibili)
			strAziende += (strAziende.IsEmpty() ? "" : ", ") + strDitta;
		m_bErrore = true;
		m_StatoElab = CString::Formatted(Testo(_T("Elaborazione terminata con errori: valori non scritti per le "
												  "aziende non raggiungibili: %s.")),
										 strAziende.GetString());
		SetProgressText(m_StatoElab.GetString());
		UpdateDataView();
	}
	else
		Stato(_T("Elaborazione terminata."));
	if (m_bErrore)
		m_bBatchNotStarted = true;	// a run that failed is no success
}

// The companies of the register, each in its own database; one that cannot be reached is skipped
// after its message, here and in the carry that follows.
void BDRicalcolaValoriEsterni::AzzeraValori_Ext()
{
	std::vector<CString> aziende;
	Kvz_TAziende aAzienda;
	SqlTable aTable(&aAzienda, GetReadOnlySqlSession());
	try
	{
		aTable.Open(FALSE);
		aTable.SelectAll();
		aTable.AddSortColumn(aAzienda.f_Azienda);
		for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
			aziende.push_back(aAzienda.f_Azienda.GetString());
		aTable.Close();
	}
	catch (const SqlException& e)
	{
		// A failure reading the register is shown without flagging the run; the companies read
		// before it are still cleared.
		if (aTable.IsOpen())
			aTable.Close();
		e.ShowError(_T(""));
	}
	for (const CString& strAzienda : aziende)
	{
		// m_Ditta selects the company ConnectDB connects to.
		m_Ditta = strAzienda;
		if (!ConnectDB())
		{
			m_Irraggiungibili.insert(strAzienda);
			continue;
		}
		Stato(_T("Azzeramento tabelle ditte esterne in corso...."));
		try
		{
			SqlConnection* pConn = m_Connessione.GetInUso();
			// A context on that company's own connection supplies the updatable session the clear
			// runs in; the last argument is TRUE for every company other than the current one.
			CPLVContext context(pConn, this);
			kvzappl::AzzeraValoriEsterni(pConn, context.GetUpdatableSqlSession(),
										 !KvzConnessioneAzienda::DittaCorrente(m_Ditta));
		}
		catch (const SqlException& e)
		{
			e.ShowError(_T(""));
			m_bErrore = true;
		}
		// The connection is closed after each company, also after an error, before the next one is
		// opened.
		m_Connessione.Chiudi();
	}
}

void BDRicalcolaValoriEsterni::AzzeraValori()
{
	Stato(_T("Azzeramento tabelle ditte corrente in corso...."));
	try
	{
		// The current company is cleared through the batch's own connection and session.
		kvzappl::AzzeraValoriEsterni(GetSqlConnection(), GetUpdatableSqlSession(), FALSE);
	}
	catch (const SqlException& e)
	{
		e.ShowError(_T(""));
		m_bErrore = true;
	}
}

// Every area row of every year, warehouse and month, under the code of its head.
void BDRicalcolaValoriEsterni::RiportaValori()
{
	Stato(_T("Ricalcolo valori in corso...."));
	TKvzMetriQuadriMesi aRiga;
	TKvzMetriQuadriTesta aTesta;
	SqlTable aMesi(&aRiga, GetReadOnlySqlSession());
	SqlTable aTeste(&aTesta, GetReadOnlySqlSession());
	kvzappl::ScrittoreValoriEsterni scrittore(this, m_Connessione);
	// The writer is told of each company already found unreachable before it writes anything.
	for (const CString& strDitta : m_Irraggiungibili)
		scrittore.SegnaIrraggiungibile(strDitta);
	try
	{
		aMesi.Open(FALSE);
		aMesi.SelectAll();
		aTeste.Open(FALSE);
		aTeste.SelectAll();
		aTeste.AddParam(_T("p5"), aTesta.f_Esercizio);
		aTeste.AddFilterColumn(aTesta.f_Esercizio, _T(""));
		aTeste.AddParam(_T("p7"), aTesta.f_CodMagazzino);
		aTeste.AddFilterColumn(aTesta.f_CodMagazzino, _T(""));
		aTeste.AddParam(_T("p6"), aTesta.f_Mese);
		aTeste.AddFilterColumn(aTesta.f_Mese, _T(""));
		for (aMesi.Query(); !aMesi.IsEOF(); aMesi.MoveNext())
		{
			// The head is looked up by the row's year, warehouse and month; a row without a head
			// is skipped, and each value is written under its head's driver code.
			aTeste.SetParamValue(_T("p5"), aRiga.f_Esercizio);
			aTeste.SetParamValue(_T("p7"), aRiga.f_CodMagazzino);
			aTeste.SetParamValue(_T("p6"), aRiga.f_Mese);
			aTeste.Query();
			if (aTeste.IsEOF())
				continue;
			// m_Ditta follows the row's company while the writer works.
			m_Ditta = aRiga.f_Ditta;
			scrittore.Scrivi(aRiga, aRiga.f_Mese, aTesta.f_CodiceDrivers);
		}
		aMesi.Close();
		aTeste.Close();
	}
	catch (const SqlException& e)
	{
		for (SqlTable* p : {&aMesi, &aTeste})
			if (p->IsOpen())
				p->Close();
		e.ShowError(_T(""));
		m_bErrore = true;
	}
	// Companies the writer could not reach join those found during the clear, so the final report
	// covers both.
	m_Irraggiungibili.insert(scrittore.Irraggiungibili().begin(), scrittore.Irraggiungibili().end());
}

void BDRicalcolaValoriEsterniView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<BDRicalcolaValoriEsterni*>(GetDocument());
	AddLink(IDC_RICOSTR_SPIEGAZIONE, _T("Descrizione"), RUNTIME_CLASS(CStrStatic), &pDoc->m_Spiegazione);
	AddLink(IDC_RICOSTR_STATO_ELAB, _T("RICOSTR_STATO_ELAB"), RUNTIME_CLASS(CStrStatic), &pDoc->m_StatoElab);
	SetLabels({{_T("RICOSTR_STATO_ELAB"), _T("Stato elaborazione")}});
}
