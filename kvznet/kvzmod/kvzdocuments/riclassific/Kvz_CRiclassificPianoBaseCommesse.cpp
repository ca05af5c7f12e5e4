// The jobs of a grouping run: which are at work in a month, and their share of a split row.
#include <algorithm>

#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CRiclassificPianoBaseDoc.h"
#include "platform/plvgeneric/FormatHelpers.h"

// ---- jobs of the grouping ----------------------------------------------------------------------

void Kvz_CRiclassificPianoBaseDoc::SvuotaMapCommesse()
{
	// The map owns its jobs: each one is deleted here before the entries are removed.
	for (auto& [codice, p] : m_MapCommesse)
		delete p;
	m_MapCommesse.RemoveAll();
	// This clears the cached monthly totals, so the next TotaliMeseCommesse call rebuilds them
	// from the jobs that are in the map then.
	m_bTotaliCommesse = false;
}

// The totals across all jobs are built on the first call and reused until the cache is cleared. A
// month that some jobs lack takes only the jobs that have it. An index outside the built months
// gets a default-constructed entry.
const Kvz_CRiclassificPianoBaseDoc::MeseCommesse& Kvz_CRiclassificPianoBaseDoc::TotaliMeseCommesse(int nIdxMese) const
{
	if (!m_bTotaliCommesse)
	{
		m_TotaliCommesse.clear();
		for (auto& [codice, p] : m_MapCommesse)
		{
			const auto* pCommessa = static_cast<const Kvz_DatiDellaCommessa*>(p);
			const size_t nMesi = static_cast<size_t>(std::max(0, static_cast<int>(pCommessa->Mesi.GetSize())));
			// The vector grows to the longest job's month count.
			if (m_TotaliCommesse.size() < nMesi)
				m_TotaliCommesse.resize(nMesi);
			for (size_t i = 0; i < nMesi; ++i)
			{
				const auto* pMese = pCommessa->Mesi.GetAt(static_cast<int>(i));
				if (!pMese->Attiva)
					continue;
				++m_TotaliCommesse[i].nAttive;
				m_TotaliCommesse[i].nGiorni += pMese->Giorni;
			}
		}
		m_bTotaliCommesse = true;
	}
	static const MeseCommesse kNessuna;
	return nIdxMese >= 0 && static_cast<size_t>(nIdxMese) < m_TotaliCommesse.size()
			   ? m_TotaliCommesse[static_cast<size_t>(nIdxMese)]
			   : kNessuna;
}

// Example: month 3 of 2024, job starting 10 March with no end date: inizio is 10 March and fine is
// 31 March, so Giorni = 31 - 10 + 1 = 22. A job that ends before the 1st is not at work and gets 0
// days.
void Kvz_CRiclassificPianoBaseDoc::CalcolaMesiCommessa(const Kvz_DatiDellaCommessa& commessa, Kvz_MeseCommessa& mese,
													   int nMese) const
{
	const int nAnno = m_Esercizio;
	const DataDate primo(1, nMese, nAnno);
	const DataDate ultimo(MonthDays(nMese, nAnno), nMese, nAnno);
	// An empty date leaves that end open.
	const long inizio = commessa.DataInizio.IsEmpty() ? primo.GetDayNumber() : commessa.DataInizio.GetDayNumber();
	const long fine = commessa.DataFine.IsEmpty() ? ultimo.GetDayNumber() : commessa.DataFine.GetDayNumber();
	if (inizio > ultimo.GetDayNumber() || fine < primo.GetDayNumber())
	{
		mese.Attiva = FALSE;
		mese.Giorni = 0;
		return;
	}
	mese.Attiva = TRUE;
	// The days where the job's span and the month overlap, counting both ends, hence the +1.
	mese.Giorni = static_cast<int>(std::min(fine, ultimo.GetDayNumber()) - std::max(inizio, primo.GetDayNumber()) + 1);
}

DataInt Kvz_CRiclassificPianoBaseDoc::ContaCommesseAttive(int nIdxMese) const
{
	return DataInt(TotaliMeseCommesse(nIdxMese).nAttive);
}

DataInt Kvz_CRiclassificPianoBaseDoc::SommaGiorniCommesse(int nIdxMese) const
{
	return DataInt(TotaliMeseCommesse(nIdxMese).nGiorni);
}

void Kvz_CRiclassificPianoBaseDoc::RipartisciSuCommessa(const DataEnum& aTipoCalcolo, const DataStr& aModello,
														int nMese, DataMon& aValore, double dBase) const
{
	const WORD nTipo = aTipoCalcolo.GetItemValue();
	// A row whose kind is 0, or a run that is not by grouping, keeps the whole value.
	if (!PerRaggruppamento() || nTipo == 0)
		return;
	CObject* pObj = nullptr;
	if (!m_MapCommesse.Lookup(aModello.GetString(), pObj))
		return;
	const auto* pCommessa = static_cast<const Kvz_DatiDellaCommessa*>(pObj);
	// nMese counts from 1 and Mesi from 0. A month beyond those built keeps its value.
	const int nIdx = nMese - 1;
	if (nIdx < 0 || nIdx >= pCommessa->Mesi.GetSize())
		return;
	switch (nTipo)
	{
	case 1:
	{
		// The jobs at work in the month share the whole; one not at work has no part of it.
		const int n = ContaCommesseAttive(nIdx);
		// Example: 1000 over 3 jobs at work gives 333.33 to each.
		aValore = n > 0 && pCommessa->Mesi.GetAt(nIdx)->Attiva ? FormatHelpers::RoundDecimals(aValore.GetValue() / n, 2)
															  : 0.0;
		break;
	}
	case 2:
	{
		// Example: a job with 10 of the month's 40 days gives 1000 * 10 / 40 = 250. The clamp
		// stops a division by zero: this job's days count in the total, so the result is 0.
		int nTotale = SommaGiorniCommesse(nIdx);
		if (nTotale < 1)
			nTotale = 1;
		aValore = FormatHelpers::RoundDecimals(aValore.GetValue() * pCommessa->Mesi.GetAt(nIdx)->Giorni / nTotale, 2);
		break;
	}
	case 3:
		// The header's parametric formula gives the job's share of the month.
		aValore = FormatHelpers::RoundDecimals(aValore.GetValue() * dBase, 2);
		break;
	default:
		break;
	}
}
