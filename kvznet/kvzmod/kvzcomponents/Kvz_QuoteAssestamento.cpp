/*
 * Gives each cost centre's or job's base plan its percentage of its account's monthly adjustments,
 * and writes a share typed in a selection. Kvz_RipartisciAiCentri does the arithmetic: it reads
 * the account's own plan once and rewrites the month rows of each split it is given.
 * Kvz_RipartisciAgliAltri and Kvz_QuoteAssestamentoCambiate choose which splits to pass it.
 * Kvz_ScriviQuota checks other users and the total first. It then lets a callback apply the share
 * while the stored split still holds the old one, and only after that updates the split's row.
 */
#include "kvznet/kvzmod/kvzcomponents/Kvz_QuoteAssestamento.h"

#include <cmath>

#include "kvznet/kvzmod/kvzcomponents/Kvz_CentriInUso.h"
#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_Percentuale.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRighe.h"
#include "platform/plvgeneric/FormatHelpers.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
bool ConPercentuale(const DataPerc& aPerc)
{
	// A share within the type's epsilon of zero counts as no percentage.
	return std::fabs(aPerc) > DataPerc::GetStaticEpsilon();
}

bool StessoSplit(const Kvz_TCentriCommesseContiKvz& a, const Kvz_TCentriCommesseContiKvz& b)
{
	// Splits are matched by type and by centre code, ignoring case.
	return a.f_Tipo.GetItemValue() == b.f_Tipo.GetItemValue() &&
		   a.f_CentroCommessa.GetString().CompareNoCase(b.f_CentroCommessa.GetString()) == 0;
}

// Why another user keeps this share from being written now; empty when nothing does.
CString QuotaNonScrivibile(CPLVContext* pContext, SqlSession* pSession, CObject* pDoc,
						   const Kvz_TCentriCommesseContiKvz& aSplit)
{
	// The account's lock is checked only when no other save of the splits table is in progress.
	if (!Kvz_UnSalvataggioAllaVolta(pContext, Kvz_TCentriCommesseContiKvz::GetStaticName()))
		return "Un altro utente sta salvando le ripartizioni dei conti: riprovare al termine.";
	Kvz_TUAnagContiKvz conto(DynamicDownCast<CBaseDocument>(pDoc));
	conto.SetSqlSession(pSession);
	// Only a LOCKED result refuses; an account that is not found is not reported here.
	const auto trovato = conto.FindRecord(aSplit.f_Esercizio, aSplit.f_ContoKvz, TRUE);
	conto.Free();
	if (trovato == TableReader::LOCKED)
		return CString::Formatted("Il conto %s e' in uso da un altro utente: riprovare al termine della sua modifica.",
								  aSplit.f_ContoKvz.GetString().GetString());
	return CString();
}
}  // namespace

std::vector<Kvz_TCentriCommesseContiKvz> Kvz_CentriDelConto(SqlSession* pSession, CObject* pDocument,
															 const DataInt& aEsercizio, const DataStr& aConto)
{
	std::vector<Kvz_TCentriCommesseContiKvz> centri;
	Kvz_TCentriCommesseContiKvz rec;
	SqlTable t(&rec, pSession, pDocument);
	t.Open(FALSE);
	t.SelectAll();
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.f_ContoKvz);
	t.AddFilterColumn(rec.f_ContoKvz);
	t.AddSortColumn(rec.f_CentroCommessa);
	t.SetParamValue("p1", aEsercizio);
	t.SetParamValue("p2", aConto);
	// Every split of the account is returned, with or without a percentage.
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		centri.push_back(rec);
	return centri;
}

std::map<int, double> Kvz_RateiPianoBase(SqlSession* pSession, CObject* pDoc, const DataLng& aIDPianoBase)
{
	std::map<int, double> ratei;
	Kvz_TPianoBaseRighe rec;
	SqlTable t(&rec, pSession, pDoc);
	t.Open(FALSE);
	t.Select(rec.f_Mese);
	t.Select(rec.f_ImportoRateo);
	t.AddParam("p1", rec.f_IDPianoBase);
	t.AddFilterColumn(rec.f_IDPianoBase);
	t.SetParamValue("p1", aIDPianoBase);
	// Rows of the same month are summed, so each month appears once.
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		ratei[rec.f_Mese] += rec.f_ImportoRateo;
	return ratei;
}

void Kvz_RipartisciAiCentri(SqlSession* pSession, CObject* pDoc, const DataInt& aEsercizio, const DataStr& aConto,
							const std::vector<Kvz_TCentriCommesseContiKvz>& aSplit, const std::set<int>* pSoloMesi)
{
	const std::vector<DataLng> proprie =
		Kvz_TestePianoBase(pSession, pDoc, aEsercizio, aConto, DataEnum(E_KVZ_TIPOCENTROCOMM, 0), DataStr());
	// Without the account's own plan, or with no splits, nothing is written.
	if (proprie.empty() || aSplit.empty())
		return;
	const std::map<int, double> conto = Kvz_RateiPianoBase(pSession, pDoc, proprie.front());
	Kvz_TPianoBaseRighe rec;
	SqlTable t(&rec, pSession, pDoc);
	t.Open(TRUE);
	t.SelectAll();
	t.AddParam("p1", rec.f_IDPianoBase);
	t.AddFilterColumn(rec.f_IDPianoBase);
	for (const Kvz_TCentriCommesseContiKvz& c : aSplit)
	{
		// A split at 0% gets 0 in every month, which is how a share taken back is cleared.
		const double perc = c.f_PercRipartizione;
		const std::vector<DataLng> teste = Kvz_TestePianoBase(
			pSession, pDoc, aEsercizio, aConto, DataEnum(E_KVZ_TIPOCENTROCOMM, c.f_Tipo.GetItemValue()), c.f_CentroCommessa);
		if (teste.empty())
			continue;
		// Only the split's first plan head is rewritten; a split with no plan is skipped.
		t.SetParamValue("p1", teste.front());
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			if (pSoloMesi && !pSoloMesi->count(rec.f_Mese))
				continue;
			const auto it = conto.find(rec.f_Mese);
			t.Edit();
			// The split's adjustment is replaced, not added to. For example, an account month of
			// 1,234.56 at 25% gives 308.64, rounded to cents, and a month the account lacks gives
			// 0.
			rec.f_ImportoRateo = DataMon(FormatHelpers::RoundDecimals((it == conto.end() ? 0.0 : it->second) * perc / 100.0, 2));
			rec.f_TotaleAssestato = rec.f_SaldoContabile + rec.f_ImportoRateo;
			t.Update();
		}
	}
}

void Kvz_RipartisciAgliAltri(SqlSession* pSession, CObject* pDoc, const DataInt& aEsercizio, const DataStr& aConto,
							 const DataEnum& aTipo, const DataStr& aCentro)
{
	std::vector<Kvz_TCentriCommesseContiKvz> altri;
	// The split left out is the one whose adjustment moved into the account. Splits without a
	// percentage keep what they hold.
	for (const Kvz_TCentriCommesseContiKvz& c : Kvz_CentriDelConto(pSession, pDoc, aEsercizio, aConto))
		if (ConPercentuale(c.f_PercRipartizione) &&
			!(c.f_Tipo.GetItemValue() == aTipo.GetItemValue() &&
			  c.f_CentroCommessa.GetString().CompareNoCase(aCentro.GetString()) == 0))
			altri.push_back(c);
	Kvz_RipartisciAiCentri(pSession, pDoc, aEsercizio, aConto, altri);
}

void Kvz_QuoteAssestamentoCambiate(SqlSession* pSession, CObject* pDoc, const DataInt& aEsercizio,
								   const DataStr& aConto, const std::vector<Kvz_TCentriCommesseContiKvz>& aSplit)
{
	const std::vector<Kvz_TCentriCommesseContiKvz> prima = Kvz_CentriDelConto(pSession, pDoc, aEsercizio, aConto);
	std::vector<Kvz_TCentriCommesseContiKvz> cambiati;
	for (const Kvz_TCentriCommesseContiKvz& c : aSplit)
	{
		double percPrima = 0.0;
		// A split not yet stored counts as 0%, so a new split with a percentage is treated as
		// changed.
		for (const Kvz_TCentriCommesseContiKvz& p : prima)
			if (StessoSplit(p, c))
				percPrima = p.f_PercRipartizione;
		// A share taken back to 0 is a share of nothing: what it gave the split goes at once.
		if ((ConPercentuale(c.f_PercRipartizione) || ConPercentuale(percPrima)) &&
			!DataPerc().IsZero(c.f_PercRipartizione - percPrima))
			cambiati.push_back(c);
	}
	// This must run before the stored rows are updated, since prima is read from them. A split
	// stored at 20% and given 0% has its months cleared; one at 30% on both sides is skipped.
	Kvz_RipartisciAiCentri(pSession, pDoc, aEsercizio, aConto, cambiati);
}

CString Kvz_ScriviQuota(CPLVContext* pContext, CObject* pDoc, const Kvz_TCentriCommesseContiKvz& aSplit, bool bBudget,
						const std::function<CString(SqlSession*, const Kvz_TCentriCommesseContiKvz&)>& aQuote)
{
	// Inside a save's transaction the share goes with it; otherwise it has one of its own.
	const bool bPropria = pContext && !pContext->IsInTransaction();
	// With no context, or a transaction that cannot be started, it refuses before reading
	// anything.
	if (!pContext || (bPropria && !pContext->StartTransaction()))
		return Kvz_TransazioneNonAperta(pContext);
	SqlSession* pSession = pContext->GetUpdatableSqlSession();
	// This text stays the answer when no stored split matches, since only the loop below replaces
	// it.
	CString rifiuto = CString::Formatted("Il centro/commessa %s del conto %s non è stato trovato.",
										 aSplit.f_CentroCommessa.GetString().GetString(),
										 aSplit.f_ContoKvz.GetString().GetString());
	try
	{
		// Another user's share of the account is checked against this one once it is stored: on a
		// server one share's write at a time, and none while the account is edited in its register
		// (whose save writes the shares it read).
		if (bPropria)
			rifiuto = QuotaNonScrivibile(pContext, pSession, pDoc, aSplit);
		const std::vector<Kvz_TCentriCommesseContiKvz> centri =
			rifiuto.IsEmpty() ? Kvz_CentriDelConto(pSession, pDoc, aSplit.f_Esercizio, aSplit.f_ContoKvz)
							  : std::vector<Kvz_TCentriCommesseContiKvz>();
		// The whole is checked against the shares stored, not those the form showed.
		double dTotale = bBudget ? aSplit.f_PercRipartizioneBudget : aSplit.f_PercRipartizione;
		for (const Kvz_TCentriCommesseContiKvz& c : centri)
			if (!StessoSplit(c, aSplit) && c.f_Tipo.GetItemValue() == aSplit.f_Tipo.GetItemValue())
				dTotale += bBudget ? c.f_PercRipartizioneBudget : c.f_PercRipartizione;
		const CString oltre = Kvz_QuoteOltreIlTutto(aSplit.f_ContoKvz, bBudget ? _T("% ripartizione budget") : _T("% ripartizione"),
													aSplit.f_Tipo.GetItemValue() == 1, dTotale);
		if (!oltre.IsEmpty())
			rifiuto = oltre;
		// A refused total runs the loop on an empty list, so nothing is written.
		for (Kvz_TCentriCommesseContiKvz nuovo : oltre.IsEmpty() ? centri : std::vector<Kvz_TCentriCommesseContiKvz>())
		{
			if (!StessoSplit(nuovo, aSplit))
				continue;
			DataPerc& quota = bBudget ? nuovo.f_PercRipartizioneBudget : nuovo.f_PercRipartizione;
			quota = bBudget ? aSplit.f_PercRipartizioneBudget : aSplit.f_PercRipartizione;
			// The callback runs while the row still holds the old share, so it can compare against
			// it. The row is updated only when the callback returns empty.
			rifiuto = aQuote(pSession, nuovo);
			if (rifiuto.IsEmpty())
				pSession->ExecuteSQL(CString::Formatted("UPDATE %s SET %s = ? WHERE Esercizio = ? AND ContoKvz = ? "
														"AND CentroCommessa = ? AND Tipo = ?",
														Kvz_TCentriCommesseContiKvz::GetStaticName(),
														bBudget ? "PercRipartizioneBudget" : "PercRipartizione"),
									 {&quota, &nuovo.f_Esercizio, &nuovo.f_ContoKvz, &nuovo.f_CentroCommessa, &nuovo.f_Tipo});
			break;
		}
	}
	catch (const SqlException& e)
	{
		// A database error becomes the refusal, so an own transaction is rolled back below.
		rifiuto = e.m_strError();
	}
	// Inside a caller's transaction, commit or rollback is left to the caller.
	if (!bPropria)
		return rifiuto;
	if (!rifiuto.IsEmpty())
		pContext->Rollback();
	else if (!Kvz_ConfermaTransazione(pContext))
		rifiuto = "La transazione non è stata confermata.";
	return rifiuto;
}

BOOL Kvz_PercRipartizioneDigitata(CPLVContext* pContext, CObject* pDoc, Kvz_TCentriCommesseContiKvz& aSplit,
								  double dAltre)
{
	if (!Kvz_PercentualeDigitata(aSplit.f_PercRipartizione, _T("% ripartizione")) ||
		!Kvz_QuotaDigitata(aSplit.f_PercRipartizione, _T("% ripartizione"), aSplit.f_ContoKvz,
						   aSplit.f_Tipo.GetItemValue() == 1, dAltre))
		return FALSE;
	const CString rifiuto =
		Kvz_ScriviQuota(pContext, pDoc, aSplit, false, [pDoc](SqlSession* pSession, const Kvz_TCentriCommesseContiKvz& aNuovo) {
			Kvz_QuoteAssestamentoCambiate(pSession, pDoc, aNuovo.f_Esercizio, aNuovo.f_ContoKvz, {aNuovo});
			return CString();
		});
	return Kvz_PercentualeAccettata(aSplit.f_PercRipartizione, rifiuto);
}
