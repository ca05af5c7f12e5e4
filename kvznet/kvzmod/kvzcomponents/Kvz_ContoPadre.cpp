/*
 * Keeps the stored base plans of the account levels in step by adding month-by-month differences
 * to them when a lowest-level account, its plan, a centre's adjustments or an economic account's
 * link change. Codes are climbed with Kvz_CalcolaContoPadre until it gives an empty code, and
 * Cambia adds a pair of amounts (book balance, adjustment) to one account's own plan rows. The
 * exported functions read the account's own plan and its children first, so the account must still
 * be stored when they run. Links are resolved by Kvz_ContiAlimentati, which picks one fed account
 * per branch.
 */
#include "kvznet/kvzmod/kvzcomponents/Kvz_ContoPadre.h"

#include <map>
#include <set>
#include <string>

#include "kvznet/kvzmod/kvzcomponents/Kvz_CentriInUso.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseTesta.h"
#include "platform/plvoledb/SqlTable.h"

DataLng Kvz_IDPianoBase(SqlSession* pSessione, CObject* pDoc, const DataInt& aAnno, const DataStr& aConto,
						const DataEnum& aTipo, const DataStr& aCentroComm)
{
	const std::vector<DataLng> teste = Kvz_TestePianoBase(pSessione, pDoc, aAnno, aConto, aTipo, aCentroComm);
	// Only the first head is used; with no own plan the result is -1, which Mesi and Cambia test
	// so that they do nothing.
	return teste.empty() ? DataLng(-1) : teste.front();
}

std::vector<std::pair<DataStr, DataStr>> Kvz_ContiAlimentati(SqlSession* pSessione, CObject* pDoc, const DataInt& aAnno,
															  const DataStr& aCollegato, const Kvz_TParametri& aParametri,
															  const DataStr* pEscluso)
{
	// The accounts the link selects, as the rebuild reads them: the codes that start with it.
	std::vector<std::string> codici;
	{
		Kvz_TAnagContiKvz rec;
		SqlTable t(&rec, pSessione, pDoc);
		t.Open(FALSE);
		t.Select(rec.f_ContoKvz);
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("p3", rec.f_ContoKvz);
		t.AddFilterLike(rec.f_ContoKvz);
		t.AddSortColumn(rec.f_ContoKvz);
		t.SetParamValue("p1", aAnno);
		// The sort by code puts the longer codes that begin with an account's code after it, which
		// the prefix scan below relies on.
		t.SetParamLike("p3", aCollegato);
		// The excluded account is dropped here, so every later step sees the branch as if it were
		// already gone.
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			if (!pEscluso || rec.f_ContoKvz != *pEscluso)
				codici.push_back(rec.f_ContoKvz.GetString().str());
		t.Close();
	}
	auto padreDi = [&](const std::string& c) { return Kvz_CalcolaContoPadre(DataStr(c.c_str()), aParametri); };
	const std::set<std::string> insieme(codici.begin(), codici.end());
	// The nearest account of the year above each: an account is a leaf when it is nobody's.
	std::set<std::string> padri;
	// Only the nearest selected ancestor of each code is marked. For example, if the parent of
	// 10101 is 101 and that of 101 is 1, selecting 1, 101 and 10101 marks 101 and 1, so only 10101
	// counts as a leaf.
	for (const std::string& c : codici)
		for (DataStr p = padreDi(c); !p.IsEmpty(); p = Kvz_CalcolaContoPadre(p, aParametri))
			if (insieme.count(p.GetString().str()))
			{
				padri.insert(p.GetString().str());
				break;
			}
	// True when sopra lies on the chain of c's parents; c is not on its own chain, so an account
	// is never below itself.
	auto sotto = [&](const std::string& c, const std::string& sopra) {
		for (DataStr p = padreDi(c); !p.IsEmpty(); p = Kvz_CalcolaContoPadre(p, aParametri))
			if (p.GetString().str() == sopra)
				return true;
		return false;
	};
	// Each branch the link selects gets the change once, at its first lowest-level account, and
	// the levels above from there: what the rebuild writes.
	std::vector<std::pair<DataStr, DataStr>> alimentati;
	for (size_t i = 0; i < codici.size(); ++i)
	{
		const std::string& codice = codici[i];
		bool bSotto = false;
		// A code below any other selected code is not a branch top and gives no pair, so each
		// branch yields one pair.
		for (const std::string& altro : codici)
			bSotto = bSotto || (altro != codice && sotto(codice, altro));
		if (bSotto)
			continue;
		std::string foglia;
		// The scan moves forward while codes still begin with the top's code and takes the first
		// leaf that is truly below the top by its parents, or the top itself. In the example above
		// the pair is (1, 10101). A code that only shares the prefix is passed over.
		for (size_t k = i; k < codici.size() && foglia.empty(); ++k)
		{
			if (codici[k].compare(0, codice.size(), codice) != 0)
				break;
			if (!padri.count(codici[k]) && (k == i || sotto(codici[k], codice)))
				foglia = codici[k];
		}
		if (!foglia.empty())
			alimentati.emplace_back(DataStr(codice.c_str()), DataStr(foglia.c_str()));
	}
	return alimentati;
}

std::vector<DataStr> Kvz_ContiSotto(SqlSession* pSessione, CObject* pDoc, const DataInt& aAnno, const DataStr& aConto,
									const Kvz_TParametri& aParametri)
{
	std::vector<DataStr> sotto;
	Kvz_TAnagContiKvz rec;
	SqlTable t(&rec, pSessione, pDoc);
	t.Open(FALSE);
	t.Select(rec.f_ContoKvz);
	t.Select(rec.f_ContoKvzPadre);
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddSortColumn(rec.f_ContoKvz);
	t.SetParamValue("p1", aAnno);
	// An account counts as below when either its stored parent or its code's parent is aConto.
	// aConto itself is left out, so an empty result means it has no children.
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		if (rec.f_ContoKvz != aConto &&
			(rec.f_ContoKvzPadre == aConto || Kvz_CalcolaContoPadre(rec.f_ContoKvz, aParametri) == aConto))
			sotto.push_back(rec.f_ContoKvz);
	t.Close();
	return sotto;
}

namespace {
// The book balance and adjustment of each month of an account's own base plan.
std::map<int, std::pair<double, double>> Mesi(SqlSession* pSessione, CObject* pDoc, const DataInt& aAnno,
											  const DataStr& aConto)
{
	std::map<int, std::pair<double, double>> mesi;
	// Type 0 with an empty centre selects the account's own plan, not a centre's or a job's.
	const DataLng id = Kvz_IDPianoBase(pSessione, pDoc, aAnno, aConto, DataEnum(E_KVZ_TIPOCENTROCOMM, 0), DataStr());
	if (long(id) < 0)
		return mesi;
	Kvz_TPianoBaseRighe rec;
	SqlTable t(&rec, pSessione, pDoc);
	t.Open(FALSE);
	t.SelectAll();
	t.AddParam("p1", rec.f_IDPianoBase);
	t.AddFilterColumn(rec.f_IDPianoBase);
	t.AddSortColumn(rec.f_Mese);
	t.SetParamValue("p1", id);
	// If two rows share a month, the one read later replaces the earlier one.
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		mesi[rec.f_Mese] = {double(rec.f_SaldoContabile), double(rec.f_ImportoRateo)};
	t.Close();
	return mesi;
}

// The month rows of an account's own base plan, each changed by the month's amounts.
void Cambia(SqlSession* pSessione, CObject* pDoc, const DataInt& aAnno, const DataStr& aConto,
			const std::map<int, std::pair<double, double>>& aMesi)
{
	const DataLng id = Kvz_IDPianoBase(pSessione, pDoc, aAnno, aConto, DataEnum(E_KVZ_TIPOCENTROCOMM, 0), DataStr());
	if (long(id) < 0)
		return;
	Kvz_TPianoBaseRighe rec;
	SqlTable t(&rec, pSessione, pDoc);
	t.Open(TRUE);
	t.SelectAll();
	t.AddParam("p1", rec.f_IDPianoBase);
	t.AddFilterColumn(rec.f_IDPianoBase);
	t.AddParam("p2", rec.f_Mese);
	t.AddFilterColumn(rec.f_Mese);
	for (const auto& [nMese, importi] : aMesi)
	{
		// A month whose two amounts are both zero is neither queried nor written.
		if (importi.first == 0 && importi.second == 0)
			continue;
		t.SetParamValue("p1", id);
		t.SetParamValue("p2", DataInt(nMese));
		// Each month is fetched as its own row. A month with no row in the plan is skipped, not
		// inserted.
		t.Query();
		if (t.IsEOF())
			continue;
		t.Edit();
		rec.f_SaldoContabile = rec.f_SaldoContabile + importi.first;
		rec.f_ImportoRateo = rec.f_ImportoRateo + importi.second;
		// The total is recomputed from the updated fields, so every changed row keeps total = book
		// balance + adjustment.
		rec.f_TotaleAssestato = rec.f_SaldoContabile + rec.f_ImportoRateo;
		t.Update();
	}
	t.Close();
}
// An economic account's adjustments (the second of each month's pair) as running totals from
// January, times segno (and inverted where the account asks), added to a fed balance-sheet
// account and the levels above it.
void CaricaCollegato(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aEconomico,
					 std::map<int, std::pair<double, double>> aMesi, const DataStr& aFoglia, double segno,
					 const Kvz_TParametri& aParametri)
{
	// With InversioneSegno the sign flips, so a removal (segno -1) adds to the fed accounts.
	segno *= aEconomico.f_InversioneSegno ? -1.0 : 1.0;
	double progressivo = 0;
	// Fed accounts take running totals, and no book balance. Adjustments of Jan 10 and Mar 5 with
	// segno 1 become 10, 10, 15 and then 15 through December. aMesi is a copy, and a missing month
	// is created as zero.
	for (int nMese = 1; nMese <= 12; ++nMese)
	{
		progressivo += aMesi[nMese].second * segno;
		aMesi[nMese] = {0.0, progressivo};
	}
	// The fed leaf is changed first, then each level above it.
	for (DataStr c = aFoglia; !c.IsEmpty(); c = Kvz_CalcolaContoPadre(c, aParametri))
		Cambia(pSessione, pDoc, aEconomico.f_Esercizio, c, aMesi);
}

// An economic account's adjustments of the months, times segno, on the balance-sheet accounts a
// link feeds.
void CaricaNelCollegamento(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aConto,
						   const DataStr& aCollegato, const std::map<int, std::pair<double, double>>& aMesi,
						   double segno, const Kvz_TParametri& aParametri)
{
	// An account of TipoConto 1, or one without a link, feeds nothing.
	if (aConto.f_TipoConto == DataEnum(E_TIPOCONTO, 1) || aCollegato.IsEmpty())
		return;
	for (const auto& [codice, foglia] : Kvz_ContiAlimentati(pSessione, pDoc, aConto.f_Esercizio, aCollegato, aParametri))
		CaricaCollegato(pSessione, pDoc, aConto, aMesi, foglia, segno, aParametri);
}

// An economic account's adjustments of the months taken off the balance-sheet accounts its link feeds.
void TogliDalCollegato(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aConto,
					   const std::map<int, std::pair<double, double>>& aMesi, const Kvz_TParametri& aParametri)
{
	// The stored link is used with segno -1, which takes back what the same months added with +1.
	CaricaNelCollegamento(pSessione, pDoc, aConto, aConto.f_ContoCollegato, aMesi, -1.0, aParametri);
}
}  // namespace

void Kvz_TogliAssestamentiCentro(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aConto,
								 const std::map<int, double>& aRatei, const Kvz_TParametri& aParametri)
{
	std::map<int, std::pair<double, double>> meno;
	for (const auto& [nMese, rateo] : aRatei)
		meno[nMese] = {0.0, -rateo};
	for (DataStr c = aConto.f_ContoKvz; !c.IsEmpty(); c = Kvz_CalcolaContoPadre(c, aParametri))
		Cambia(pSessione, pDoc, aConto.f_Esercizio, c, meno);
	std::map<int, std::pair<double, double>> ratei;
	// The amounts are passed positive because TogliDalCollegato applies segno -1 itself.
	for (const auto& [nMese, rateo] : aRatei)
		ratei[nMese] = {0.0, rateo};
	TogliDalCollegato(pSessione, pDoc, aConto, ratei, aParametri);
}

void Kvz_TogliDaiLivelli(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aConto,
						 const Kvz_TParametri& aParametri)
{
	const DataInt& anno = aConto.f_Esercizio;
	// An account with children returns before anything is written.
	if (!Kvz_ContiSotto(pSessione, pDoc, anno, aConto.f_ContoKvz, aParametri).empty())
		return;
	std::map<int, std::pair<double, double>> meno = Mesi(pSessione, pDoc, anno, aConto.f_ContoKvz);
	for (auto& [nMese, importi] : meno)
		importi = {-importi.first, -importi.second};
	// The walk starts at the parent, because the account's own plan goes with the account.
	for (DataStr p = Kvz_CalcolaContoPadre(aConto.f_ContoKvz, aParametri); !p.IsEmpty();
		 p = Kvz_CalcolaContoPadre(p, aParametri))
		Cambia(pSessione, pDoc, anno, p, meno);
	// An economic account's adjustments from January: in the balance sheet its link feeds, from a
	// branch's fed account to the next one of the branch when the fed one goes.
	auto carica = [&](const Kvz_TAnagContiKvz& economico, const DataStr& aFoglia, double segno) {
		CaricaCollegato(pSessione, pDoc, economico, Mesi(pSessione, pDoc, anno, economico.f_ContoKvz), aFoglia, segno,
						aParametri);
	};
	// An account not of TipoConto 1 only takes its link's contribution off and stops. Only
	// accounts of TipoConto 1 can be fed.
	if (aConto.f_TipoConto != DataEnum(E_TIPOCONTO, 1))
	{
		TogliDalCollegato(pSessione, pDoc, aConto, Mesi(pSessione, pDoc, anno, aConto.f_ContoKvz), aParametri);
		return;
	}
	std::vector<Kvz_TAnagContiKvz> economici;
	{
		Kvz_TAnagContiKvz rec;
		SqlTable t(&rec, pSessione, pDoc);
		t.Open(FALSE);
		t.SelectAll();
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddSortColumn(rec.f_ContoKvz);
		t.SetParamValue("p1", anno);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			if (rec.f_TipoConto != DataEnum(E_TIPOCONTO, 1) && !rec.f_ContoCollegato.IsEmpty())
				economici.push_back(rec);
	}
	for (const Kvz_TAnagContiKvz& e : economici)
		for (const auto& [codice, foglia] : Kvz_ContiAlimentati(pSessione, pDoc, anno, e.f_ContoCollegato, aParametri))
		{
			// A branch that was the account alone is gone with it.
			if (foglia != aConto.f_ContoKvz || codice == aConto.f_ContoKvz)
				continue;
			// The account is still in the register, so the branch is read again without it. The
			// pair with the same top names the account that now receives the feeder's running
			// adjustments, with segno +1.
			for (const auto& [dopo, nuova] :
				 Kvz_ContiAlimentati(pSessione, pDoc, anno, e.f_ContoCollegato, aParametri, &aConto.f_ContoKvz))
				if (dopo == codice)
					carica(e, nuova, 1.0);
		}
}

void Kvz_RiportaAiLivelli(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aConto,
						  const Kvz_TParametri& aParametri, const std::map<int, std::pair<double, double>>& aVariazioni)
{
	const DataInt& anno = aConto.f_Esercizio;
	// The walk starts at the parent; the account's own plan rows are not touched here.
	for (DataStr p = Kvz_CalcolaContoPadre(aConto.f_ContoKvz, aParametri); !p.IsEmpty();
		 p = Kvz_CalcolaContoPadre(p, aParametri))
		Cambia(pSessione, pDoc, anno, p, aVariazioni);
	// Through the running total, a variation of +20 in April is added to every fed month from
	// April to December.
	CaricaNelCollegamento(pSessione, pDoc, aConto, aConto.f_ContoCollegato, aVariazioni, 1.0, aParametri);
}

void Kvz_SpostaCollegamento(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aPrima,
							const Kvz_TAnagContiKvz& aDopo, const Kvz_TParametri& aParametri)
{
	// Nothing moves unless the link, the sign inversion (compared as booleans) or the account type
	// changes.
	if (aPrima.f_ContoCollegato == aDopo.f_ContoCollegato &&
		static_cast<bool>(aPrima.f_InversioneSegno) == static_cast<bool>(aDopo.f_InversioneSegno) &&
		aPrima.f_TipoConto == aDopo.f_TipoConto)
		return;
	// The months are read once. The old record's link and sign take them off, then the new
	// record's put them on.
	const std::map<int, std::pair<double, double>> mesi = Mesi(pSessione, pDoc, aPrima.f_Esercizio, aPrima.f_ContoKvz);
	TogliDalCollegato(pSessione, pDoc, aPrima, mesi, aParametri);
	CaricaNelCollegamento(pSessione, pDoc, aDopo, aDopo.f_ContoCollegato, mesi, 1.0, aParametri);
}

void Kvz_TogliPianoDaiLivelli(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aConto,
							  const Kvz_TParametri& aParametri, const std::set<int>* pMesi)
{
	if (!Kvz_ContiSotto(pSessione, pDoc, aConto.f_Esercizio, aConto.f_ContoKvz, aParametri).empty())
		return;
	std::map<int, std::pair<double, double>> meno;
	// Without pMesi every month is negated. With {3}, only March is taken off the levels, and the
	// fed accounts lose it from March to December.
	for (const auto& [nMese, importi] : Mesi(pSessione, pDoc, aConto.f_Esercizio, aConto.f_ContoKvz))
		if (!pMesi || pMesi->count(nMese))
			meno[nMese] = {-importi.first, -importi.second};
	Kvz_RiportaAiLivelli(pSessione, pDoc, aConto, aParametri, meno);
}
