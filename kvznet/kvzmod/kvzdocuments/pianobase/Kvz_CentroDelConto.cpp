/*
 * Keeps the budgets of a grouped account's cost-centre and job splits in step with the account's
 * own budgets, and removes a split with everything it owns. Kvz_QuoteCambiate compares the splits
 * about to be saved with the stored ones. For each split whose budget share was removed or
 * changed, it calls CancellaBudgetCentro or QuotaBudgetCentro, after taking the one-save-at-a-time
 * lock once. It then updates the adjustment shares. Kvz_RinnovaQuoteBudget rewrites every split
 * that has a budget share, and Kvz_TogliCentroDalConto deletes a split's budgets and base plan.
 * All writes go through the caller's session, and a refusal comes back as a non-empty message.
 */
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CentroDelConto.h"

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "kvznet/kvzmod/kvzcomponents/GestIds.h"
#include "kvznet/kvzmod/kvzcomponents/Kvz_QuoteAssestamento.h"
#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_Percentuale.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetFinanzRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetFinanzTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseTesta.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CBudgetDoc.h"
#include "kvznet/kvzmod/kvzcomponents/Kvz_ContoPadre.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
// Anything within the type's epsilon of zero counts as no percentage, so a rounding residue such
// as 0.0000001 does not make a split look shared.
bool ConPercentuale(const DataPerc& aPerc)
{
	return std::fabs(aPerc) > DataPerc::GetStaticEpsilon();
}

// A split's budgets of every type, with their financial budgets, deleted; one that is no budget
// share was carried into the account's and goes off there and the levels above first.
CString CancellaBudgetCentro(CBaseDocument* pDoc, SqlSession* pSession, const Kvz_TAnagContiKvz& aConto,
							 const Kvz_TCentriCommesseContiKvz& aSplit, bool bQuotaBudget)
{
	// The split's type is rebuilt as an E_KVZ_TIPOCENTROCOMM value, the form the filter and budget
	// keys take it in.
	const DataEnum tipo(E_KVZ_TIPOCENTROCOMM, aSplit.f_Tipo.GetItemValue());
	// The headers are all read and the query closed before any delete runs, so the deletes never
	// act on a table that is still being iterated.
	std::vector<Kvz_TBudgetTesta> budget;
	{
		Kvz_TBudgetTesta rec;
		SqlTable t(&rec, pSession, pDoc);
		t.Open(FALSE);
		t.SelectAll();
		Kvz_FiltraSplit(t, rec, aConto.f_Esercizio, aConto.f_ContoKvz, tipo, aSplit.f_CentroCommessa);
		t.AddSortColumn(rec.f_IDBudget);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			budget.push_back(rec);
	}
	// Deletes every row of a table whose id column equals the given id, passed as a parameter.
	auto cancella = [pSession](LPCTSTR szTabella, LPCTSTR szColonna, const DataLng& aId) {
		pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE %s = ?", szTabella, szColonna), {&aId});
	};
	for (const Kvz_TBudgetTesta& b : budget)
	{
		// A budget that was no share had been carried into the account's budget. It must come off
		// there and off the levels above before it goes. A refusal stops here, but budgets already
		// deleted in this loop stay deleted unless the caller's transaction rolls back.
		if (!bQuotaBudget)
		{
			const CString rifiuto = Kvz_TogliBudgetDaiLivelli(pDoc, pSession, b);
			if (!rifiuto.IsEmpty())
				return rifiuto;
		}
		// Financial rows are deleted before their header, and budget rows before theirs.
		if (!b.f_IDBudgetFinanz.IsEmpty())
		{
			cancella(Kvz_TBudgetFinanzRighe::GetStaticName(), _T("IDBudgetFinanz"), b.f_IDBudgetFinanz);
			cancella(Kvz_TBudgetFinanzTesta::GetStaticName(), _T("IDBudgetFinanz"), b.f_IDBudgetFinanz);
		}
		cancella(Kvz_TBudgetRighe::GetStaticName(), _T("IDBudget"), b.f_IDBudget);
		cancella(Kvz_TBudgetTesta::GetStaticName(), _T("IDBudget"), b.f_IDBudget);
	}
	return CString();
}

// The six amounts of a financial row.
std::array<DataMon*, 6> ImportiFinanz(Kvz_TBudgetFinanzRighe& r)
{
	// Source and destination arrays are built in this same order, so QuotaFinanz can pair them by
	// index.
	return {&r.f_ImportoMese,		   &r.f_ImpostaMese,		 &r.f_ImportoMeseAnnoPrec,
			&r.f_ImpostaMeseAnnoPrec, &r.f_ImportoMeseAnnoSucc, &r.f_ImpostaMeseAnnoSucc};
}

// The rows of a budget or financial budget, by its id.
template <class Rec>
std::vector<Rec> RigheBudget(SqlSession* pSession, CObject* pDoc, DataLng Rec::*pId, const DataLng& aId)
{
	// The rows are copied out sorted by month, so the caller can write while no cursor on the same
	// rows is open.
	std::vector<Rec> righe;
	Rec rec;
	SqlTable t(&rec, pSession, pDoc);
	t.Open(FALSE);
	t.SelectAll();
	t.AddParam("p1", rec.*pId);
	t.AddFilterColumn(rec.*pId);
	t.AddSortColumn(rec.f_Mese);
	t.SetParamValue("p1", aId);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		righe.push_back(rec);
	return righe;
}

// The financial budget of a split: the account's, months and totals, times the share.
void QuotaFinanz(SqlSession* pSession, CObject* pDoc, const Kvz_TBudgetTesta& aProprio, const DataLng& aIDBudget,
				 const DataLng& aIDFinanz, const DataStr& aCentro, double perc)
{
	// The split's old financial rows are dropped first, so the copy below replaces them instead of
	// adding to them.
	pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE IDBudgetFinanz = ?", Kvz_TBudgetFinanzRighe::GetStaticName()),
						 {&aIDFinanz});
	Kvz_TotaliFinanz totali;
	{
		Kvz_TBudgetFinanzRighe rec;
		SqlTable t(&rec, pSession, pDoc);
		t.Open(TRUE);
		t.SelectAll();
		// Each row is a copy, because ImportiFinanz needs a non-const row to take member
		// addresses.
		for (Kvz_TBudgetFinanzRighe r :
			 RigheBudget(pSession, pDoc, &Kvz_TBudgetFinanzRighe::f_IDBudgetFinanz, aProprio.f_IDBudgetFinanz))
		{
			t.AddNew();
			rec.f_IDBudgetFinanz = aIDFinanz;
			rec.f_IDBudget = aIDBudget;
			rec.f_Mese = r.f_Mese;
			// Every amount is scaled by the share. For example, 1200.00 for a month at perc 0.25
			// becomes 300.00.
			const std::array<DataMon*, 6> da = ImportiFinanz(r), a = ImportiFinanz(rec);
			for (size_t k = 0; k < da.size(); ++k)
				*a[k] = *da[k] * perc;
			// The totals are summed from the scaled rows as written, so the header matches its
			// rows.
			totali.Aggiungi(rec);
			t.Update();
		}
	}
	Kvz_TBudgetFinanzTesta rec;
	SqlTable t(&rec, pSession, pDoc);
	t.Open(TRUE);
	t.SelectAll();
	t.AddParam("p1", rec.f_IDBudgetFinanz);
	t.AddFilterColumn(rec.f_IDBudgetFinanz);
	t.SetParamValue("p1", aIDFinanz);
	t.Query();
	const DataDate oggi = AfxGetApplicationDate();
	// Identity fields are set only on a new header. An existing one keeps them and gets only a new
	// modification date and new totals.
	if (t.IsEOF())
	{
		t.AddNew();
		rec.f_IDBudgetFinanz = aIDFinanz;
		rec.f_IDBudget = aIDBudget;
		rec.f_DataCreazione = oggi;
		rec.f_Esercizio = aProprio.f_Esercizio;
		rec.f_ContoKvz = aProprio.f_ContoKvz;
		rec.f_CentroCommessa = aCentro;
		rec.f_TipoBudget = aProprio.f_TipoBudget;
	}
	else
		t.Edit();
	rec.f_DataUltModifica = oggi;
	totali.Scrivi(rec);
	t.Update();
}

// A split's budgets made its budget share of the account's, of every type the account has (one it
// has not is made), months and financial months, as the account's budget save writes them.
CString QuotaBudgetCentro(CBaseDocument* pDoc, SqlSession* pSession, const Kvz_TAnagContiKvz& aConto,
						  const Kvz_TCentriCommesseContiKvz& aSplit)
{
	// The stored percentage becomes a fraction: 25 gives 0.25.
	const double perc = aSplit.f_PercRipartizioneBudget / 100.0;
	const DataEnum tipo(E_KVZ_TIPOCENTROCOMM, aSplit.f_Tipo.GetItemValue());
	std::vector<Kvz_TBudgetTesta> proprie;
	{
		Kvz_TBudgetTesta rec;
		SqlTable t(&rec, pSession, pDoc);
		t.Open(FALSE);
		t.SelectAll();
		// Type 0 with an empty centre selects the account's own budgets, not those of any split.
		Kvz_FiltraSplit(t, rec, aConto.f_Esercizio, aConto.f_ContoKvz, DataEnum(E_KVZ_TIPOCENTROCOMM, 0), DataStr());
		t.AddSortColumn(rec.f_IDBudget);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			proprie.push_back(rec);
	}
	const DataDate oggi = AfxGetApplicationDate();
	for (const Kvz_TBudgetTesta& b : proprie)
	{
		Kvz_ChiaveBudget chiave;
		chiave.esercizio = aConto.f_Esercizio;
		chiave.tipoBudget = b.f_TipoBudget;
		chiave.conto = aConto.f_ContoKvz;
		chiave.centroCommessa = aSplit.f_CentroCommessa;
		chiave.pTipoCentroComm = &tipo;
		DataLng idFinanz;
		// Looks up the split's existing budget of the same type. It returns an empty id when there
		// is none, and fills idFinanz with its financial id if it has one.
		DataLng id = Kvz_TrovaBudget(pSession, pDoc, chiave, &idFinanz);
		const bool bNuovo = id.IsEmpty();
		// A new id is drawn only when no budget exists, and failing to get one stops everything
		// with a message.
		if (bNuovo && !Kvz_IDManager(DataEnum(E_KVZ_SPECIEARCHIVIO, 2), pDoc).GetNextID(id))
			return CString::Formatted("Nessun identificativo per il budget di %s sul conto %s.",
									  aSplit.f_CentroCommessa.GetString().GetString(),
									  aConto.f_ContoKvz.GetString().GetString());
		// A financial id is drawn only when the account's budget has a financial budget and the
		// split's has none yet.
		if (idFinanz.IsEmpty() && !b.f_IDBudgetFinanz.IsEmpty() &&
			!Kvz_IDManager(DataEnum(E_KVZ_SPECIEARCHIVIO, 3), pDoc).GetNextID(idFinanz))
			return CString::Formatted("Nessun identificativo per il budget finanziario di %s sul conto %s.",
									  aSplit.f_CentroCommessa.GetString().GetString(),
									  aConto.f_ContoKvz.GetString().GetString());
		{
			Kvz_TBudgetTesta rec;
			SqlTable t(&rec, pSession, pDoc);
			t.Open(TRUE);
			t.SelectAll();
			t.AddParam("p1", rec.f_IDBudget);
			t.AddFilterColumn(rec.f_IDBudget);
			t.SetParamValue("p1", id);
			t.Query();
			if (t.IsEOF())
			{
				t.AddNew();
				rec.f_IDBudget = id;
				rec.f_DataCreazione = oggi;
				rec.f_Esercizio = b.f_Esercizio;
				rec.f_ContoKvz = b.f_ContoKvz;
				rec.f_TipoBudget = b.f_TipoBudget;
				rec.f_TipoCentroComm = tipo;
				rec.f_CentroCommessa = aSplit.f_CentroCommessa;
			}
			else
				t.Edit();
			rec.f_IDBudgetFinanz = idFinanz;
			rec.f_DataUltModifica = oggi;
			// The totals are scaled like the rows. For example, 10000 at perc 0.3 gives 3000 for
			// the year, and the same is done for each quarter.
			rec.f_TotBudget = b.f_TotBudget * perc;
			rec.f_TotTrimestre1 = b.f_TotTrimestre1 * perc;
			rec.f_TotTrimestre2 = b.f_TotTrimestre2 * perc;
			rec.f_TotTrimestre3 = b.f_TotTrimestre3 * perc;
			rec.f_TotTrimestre4 = b.f_TotTrimestre4 * perc;
			t.Update();
		}
		// The split's month rows are replaced whole by the account's rows scaled by the share.
		pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE IDBudget = ?", Kvz_TBudgetRighe::GetStaticName()), {&id});
		{
			Kvz_TBudgetRighe rec;
			SqlTable t(&rec, pSession, pDoc);
			t.Open(TRUE);
			t.SelectAll();
			for (const Kvz_TBudgetRighe& r : RigheBudget(pSession, pDoc, &Kvz_TBudgetRighe::f_IDBudget, b.f_IDBudget))
			{
				t.AddNew();
				rec.f_IDBudget = id;
				rec.f_Mese = r.f_Mese;
				rec.f_ContoKvz = r.f_ContoKvz;
				rec.f_TipoCentroComm = tipo;
				rec.f_CentroCommessa = aSplit.f_CentroCommessa;
				rec.f_Esercizio = r.f_Esercizio;
				rec.f_TipoBudget = r.f_TipoBudget;
				rec.f_ImportoMese = r.f_ImportoMese * perc;
				rec.f_CodIVA = r.f_CodIVA;
				rec.f_CondPag = r.f_CondPag;
				t.Update();
			}
		}
		// The financial copy follows only when the account's budget has a financial budget.
		if (!b.f_IDBudgetFinanz.IsEmpty())
			QuotaFinanz(pSession, pDoc, b, id, idFinanz, aSplit.f_CentroCommessa, perc);
	}
	return CString();
}
}  // namespace

CString Kvz_QuoteCambiate(CBaseDocument* pDoc, SqlSession* pSession, const Kvz_TAnagContiKvz& aConto,
						  const std::vector<Kvz_TCentriCommesseContiKvz>& aSplit)
{
	// The stored splits give the previous share of each incoming split.
	const std::vector<Kvz_TCentriCommesseContiKvz> prima =
		Kvz_CentriDelConto(pSession, pDoc, aConto.f_Esercizio, aConto.f_ContoKvz);
	bool bBloccati = false;
	for (const Kvz_TCentriCommesseContiKvz& c : aSplit)
	{
		const Kvz_TCentriCommesseContiKvz* pPrima = nullptr;
		// A split matches on type and on a case-insensitive code. With duplicates, the last match
		// is used.
		for (const Kvz_TCentriCommesseContiKvz& p : prima)
			if (p.f_Tipo.GetItemValue() == c.f_Tipo.GetItemValue() &&
				p.f_CentroCommessa.GetString().CompareNoCase(c.f_CentroCommessa.GetString()) == 0)
				pPrima = &p;
		// A budget share taken away is a share of nothing: the budget it gave goes; one given or
		// changed takes its share of the account's budgets at once.
		const double quotaPrima = pPrima ? static_cast<double>(pPrima->f_PercRipartizioneBudget) : 0.0;
		// Removed means the share is now 0 but was not before: stored 20, new 0. Changed means a
		// non-zero share that differs: stored 20, new 30. A new split with 15 also counts as
		// changed, because its previous share is 0. Stored 20, new 20 is neither, so the split is
		// skipped.
		const bool bTolta = !ConPercentuale(c.f_PercRipartizioneBudget) && ConPercentuale(quotaPrima);
		const bool bCambiata =
			ConPercentuale(c.f_PercRipartizioneBudget) && !DataPerc().IsZero(c.f_PercRipartizioneBudget - quotaPrima);
		if (!bTolta && !bCambiata)
			continue;
		// The centre's budgets are written from the account's as a budget's save writes them: one
		// at a time, so that another user's delete or save of the account's budget is seen whole.
		if (!bBloccati && !Kvz_UnSalvataggioAllaVolta(pDoc->GetContext(), Kvz_TBudgetTesta::GetStaticName()))
			return CString("Un altro utente sta salvando un budget: non salvato, riprovare al termine.");
		// The lock is taken only on the first split that needs writing, so saving splits with no
		// budget change takes no lock.
		bBloccati = true;
		const CString rifiuto = bTolta ? CancellaBudgetCentro(pDoc, pSession, aConto, c, true)
									   : QuotaBudgetCentro(pDoc, pSession, aConto, c);
		if (!rifiuto.IsEmpty())
			return rifiuto;
	}
	// Adjustment shares are handled for the whole list, whether or not any budget share moved.
	Kvz_QuoteAssestamentoCambiate(pSession, pDoc, aConto.f_Esercizio, aConto.f_ContoKvz, aSplit);
	return CString();
}

CString Kvz_RinnovaQuoteBudget(CBaseDocument* pDoc, SqlSession* pSession, const DataInt& aEsercizio,
							   const DataStr& aConto, const DataStr& aEscluso)
{
	// Only year and account are filled, the two fields QuotaBudgetCentro reads from the account.
	Kvz_TAnagContiKvz conto;
	conto.f_Esercizio = aEsercizio;
	conto.f_ContoKvz = aConto;
	for (const Kvz_TCentriCommesseContiKvz& c : Kvz_CentriDelConto(pSession, pDoc, aEsercizio, aConto))
	{
		// Splits without a budget share have nothing to renew. The excluded centre is compared
		// case-insensitively, as in Kvz_QuoteCambiate.
		if (!ConPercentuale(c.f_PercRipartizioneBudget) ||
			(!aEscluso.IsEmpty() && c.f_CentroCommessa.GetString().CompareNoCase(aEscluso.GetString()) == 0))
			continue;
		const CString rifiuto = QuotaBudgetCentro(pDoc, pSession, conto, c);
		if (!rifiuto.IsEmpty())
			return rifiuto;
	}
	return CString();
}

// ---- removal -----------------------------------------------------------------------------------

CString Kvz_TogliCentroDalConto(CBaseDocument* pDoc, SqlSession* pSession, const Kvz_TAnagContiKvz& aConto,
								const Kvz_TCentriCommesseContiKvz& aSplit, const Kvz_TParametri& aParametri, bool bRiga)
{
	const DataInt& anno = aConto.f_Esercizio;
	const DataEnum tipo(E_KVZ_TIPOCENTROCOMM, aSplit.f_Tipo.GetItemValue());

	// Its budgets: one carried into the account's is taken off there first.
	const CString rifiuto = CancellaBudgetCentro(pDoc, pSession, aConto, aSplit, !aSplit.f_PercRipartizioneBudget.IsEmpty());
	if (!rifiuto.IsEmpty())
		return rifiuto;

	// Its base plan: adjustments carried into the account are taken off there first.
	const std::vector<DataLng> teste =
		Kvz_TestePianoBase(pSession, pDoc, anno, aConto.f_ContoKvz, tipo, aSplit.f_CentroCommessa);
	// Only a split with no percentage had its adjustments carried into the account, so only then
	// are they taken back.
	if (!ConPercentuale(aSplit.f_PercRipartizione))
	{
		// Adjustments are summed per month across all of the split's base-plan headers. Any
		// non-zero month makes the account's figures need correcting.
		std::map<int, double> ratei;
		bool bRatei = false;
		for (const DataLng& id : teste)
			for (const auto& [nMese, rateo] : Kvz_RateiPianoBase(pSession, pDoc, id))
			{
				ratei[nMese] += rateo;
				bRatei = bRatei || !DataMon().IsZero(DataMon(rateo));
			}
		if (bRatei)
		{
			Kvz_TogliAssestamentiCentro(pSession, pDoc, aConto, ratei, aParametri);
			Kvz_RipartisciAgliAltri(pSession, pDoc, anno, aConto.f_ContoKvz, tipo, aSplit.f_CentroCommessa);
		}
	}
	// The headers are deleted last, after their adjustments have been read and taken off the
	// account.
	for (const DataLng& id : teste)
		Kvz_CancellaPianoBase(pSession, id);
	// The split's row goes only when asked. Otherwise the caller's form removes it.
	if (bRiga)
		pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE Esercizio = ? AND ContoKvz = ? AND CentroCommessa = ? "
												"AND Tipo = ?",
												Kvz_TCentriCommesseContiKvz::GetStaticName()),
							 {&anno, &aConto.f_ContoKvz, &aSplit.f_CentroCommessa, &aSplit.f_Tipo});
	return CString();
}
