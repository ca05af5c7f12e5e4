#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CentroDelConto.h"

#include <cmath>
#include <map>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_Percentuale.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetFinanzRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetFinanzTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseTesta.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CBudgetDoc.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_ContoPadre.h"
#include "platform/plvgeneric/FormatHelpers.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
bool ConPercentuale(const DataPerc& aPerc)
{
	return std::fabs(aPerc) > DataPerc::GetStaticEpsilon();
}

// Each month's adjustment of a base plan.
std::map<int, double> Ratei(SqlSession* pSession, CObject* pDoc, const DataLng& aID)
{
	std::map<int, double> ratei;
	Kvz_TPianoBaseRighe rec;
	SqlTable t(&rec, pSession, pDoc);
	t.Open(FALSE);
	t.Select(rec.f_Mese);
	t.Select(rec.f_ImportoRateo);
	t.AddParam("p1", rec.f_IDPianoBase);
	t.AddFilterColumn(rec.f_IDPianoBase);
	t.SetParamValue("p1", aID);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		ratei[rec.f_Mese] += rec.f_ImportoRateo;
	return ratei;
}

// Each month's adjustment of the splits given (a percentage each) their share of the account's,
// as the adjustments' save writes it.
void RipartisciAiCentri(SqlSession* pSession, CObject* pDoc, const Kvz_TAnagContiKvz& aConto,
						const std::vector<Kvz_TCentriCommesseContiKvz>& aSplit)
{
	const DataInt& anno = aConto.f_Esercizio;
	const std::vector<DataLng> proprie =
		Kvz_TestePianoBase(pSession, pDoc, anno, aConto.f_ContoKvz, DataEnum(E_KVZ_TIPOCENTROCOMM, 0), DataStr());
	if (proprie.empty() || aSplit.empty())
		return;
	const std::map<int, double> conto = Ratei(pSession, pDoc, proprie.front());
	Kvz_TPianoBaseRighe rec;
	SqlTable t(&rec, pSession, pDoc);
	t.Open(TRUE);
	t.SelectAll();
	t.AddParam("p1", rec.f_IDPianoBase);
	t.AddFilterColumn(rec.f_IDPianoBase);
	for (const Kvz_TCentriCommesseContiKvz& c : aSplit)
	{
		const double perc = c.f_PercRipartizione;
		const DataLng id =
			Kvz_IDPianoBase(pSession, pDoc, anno, aConto.f_ContoKvz, DataEnum(E_KVZ_TIPOCENTROCOMM, c.f_Tipo.GetItemValue()),
							c.f_CentroCommessa);
		if (long(id) < 0)
			continue;
		t.SetParamValue("p1", id);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			const auto it = conto.find(rec.f_Mese);
			t.Edit();
			rec.f_ImportoRateo = DataMon(FormatHelpers::RoundDecimals((it == conto.end() ? 0.0 : it->second) * perc / 100.0, 2));
			rec.f_TotaleAssestato = rec.f_SaldoContabile + rec.f_ImportoRateo;
			t.Update();
		}
	}
}

// The account's splits with a percentage but the one taken off.
void RipartisciAiCentri(SqlSession* pSession, CObject* pDoc, const Kvz_TAnagContiKvz& aConto,
						const Kvz_TCentriCommesseContiKvz& aTolto)
{
	std::vector<Kvz_TCentriCommesseContiKvz> altri;
	for (const Kvz_TCentriCommesseContiKvz& c : Kvz_CentriDelConto(pSession, pDoc, aConto.f_Esercizio, aConto.f_ContoKvz))
		if (ConPercentuale(c.f_PercRipartizione) &&
			!(c.f_CentroCommessa == aTolto.f_CentroCommessa && c.f_Tipo == aTolto.f_Tipo))
			altri.push_back(c);
	RipartisciAiCentri(pSession, pDoc, aConto, altri);
}

// A split's budgets of every type, with their financial budgets, deleted; one that is no budget
// share was carried into the account's and goes off there and the levels above first.
CString CancellaBudgetCentro(CBaseDocument* pDoc, SqlSession* pSession, const Kvz_TAnagContiKvz& aConto,
							 const Kvz_TCentriCommesseContiKvz& aSplit, bool bQuotaBudget)
{
	const DataEnum tipo(E_KVZ_TIPOCENTROCOMM, aSplit.f_Tipo.GetItemValue());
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
	auto cancella = [pSession](LPCTSTR szTabella, LPCTSTR szColonna, const DataLng& aId) {
		pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE %s = ?", szTabella, szColonna), {&aId});
	};
	for (const Kvz_TBudgetTesta& b : budget)
	{
		if (!bQuotaBudget)
		{
			const CString rifiuto = Kvz_TogliBudgetDaiLivelli(pDoc, pSession, b);
			if (!rifiuto.IsEmpty())
				return rifiuto;
		}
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
}  // namespace

CString Kvz_QuoteCambiate(CBaseDocument* pDoc, SqlSession* pSession, const Kvz_TAnagContiKvz& aConto,
						  const std::vector<Kvz_TCentriCommesseContiKvz>& aSplit)
{
	std::vector<Kvz_TCentriCommesseContiKvz> assestamenti;
	const std::vector<Kvz_TCentriCommesseContiKvz> prima =
		Kvz_CentriDelConto(pSession, pDoc, aConto.f_Esercizio, aConto.f_ContoKvz);
	for (const Kvz_TCentriCommesseContiKvz& c : aSplit)
	{
		const Kvz_TCentriCommesseContiKvz* pPrima = nullptr;
		for (const Kvz_TCentriCommesseContiKvz& p : prima)
			if (p.f_Tipo.GetItemValue() == c.f_Tipo.GetItemValue() &&
				p.f_CentroCommessa.GetString().CompareNoCase(c.f_CentroCommessa.GetString()) == 0)
				pPrima = &p;
		const double percPrima = pPrima ? static_cast<double>(pPrima->f_PercRipartizione) : 0.0;
		if (ConPercentuale(c.f_PercRipartizione) && !DataPerc().IsZero(c.f_PercRipartizione - percPrima))
			assestamenti.push_back(c);
		// A budget share taken away is a share of nothing: the budget it gave goes.
		if (pPrima && ConPercentuale(pPrima->f_PercRipartizioneBudget) && !ConPercentuale(c.f_PercRipartizioneBudget))
		{
			const CString rifiuto = CancellaBudgetCentro(pDoc, pSession, aConto, c, true);
			if (!rifiuto.IsEmpty())
				return rifiuto;
		}
	}
	RipartisciAiCentri(pSession, pDoc, aConto, assestamenti);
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
	if (!ConPercentuale(aSplit.f_PercRipartizione))
	{
		std::map<int, double> ratei;
		bool bRatei = false;
		for (const DataLng& id : teste)
			for (const auto& [nMese, rateo] : Ratei(pSession, pDoc, id))
			{
				ratei[nMese] += rateo;
				bRatei = bRatei || !DataMon().IsZero(DataMon(rateo));
			}
		if (bRatei)
		{
			Kvz_TogliAssestamentiCentro(pSession, pDoc, aConto, ratei, aParametri);
			RipartisciAiCentri(pSession, pDoc, aConto, aSplit);
		}
	}
	for (const DataLng& id : teste)
		Kvz_CancellaPianoBase(pSession, id);
	if (bRiga)
		pSession->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE Esercizio = ? AND ContoKvz = ? AND CentroCommessa = ? "
												"AND Tipo = ?",
												Kvz_TCentriCommesseContiKvz::GetStaticName()),
							 {&anno, &aConto.f_ContoKvz, &aSplit.f_CentroCommessa, &aSplit.f_Tipo});
	return CString();
}
