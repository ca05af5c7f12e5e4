// Valuation of reclassification-result symbols: the stored results of a code or a range of
// codes of a model, read with one grouped query on the current company, or read in month
// order and aggregated here on another company. Valued anew at every occurrence, since the
// run writes the results.
#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaCursore.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaErrori.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/RiclassificatoChiave.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
const char* const kSource = "MngFormula";
const char* const kAggregati[] = {"SUM(%s)", "AVG(%s)", "COUNT(*)", "MAX(%s)", "MIN(%s)", "%s"};

void CompletaCodici(DataStr& aDa, DataStr& aA)
{
	if (aA.IsEmpty())
		aA = aDa;
	else if (aDa.IsEmpty())
		aDa = aA;
}

// A value column of the results by name, on either record.
template <class Rec>
auto Colonna(Rec& r, const CString& nome) -> decltype(&r.f_Valore)
{
	decltype(&r.f_Valore) colonne[] = {&r.f_Valore,  &r.f_Valore1, &r.f_Valore2, &r.f_Valore3, &r.f_Valore4, &r.f_Valore5,
						  &r.f_Valore6, &r.f_Valore7, &r.f_Valore8, &r.f_Valore9, &r.f_Valore10,
						  &r.f_ValoreBudgetA, &r.f_ValoreBudgetB, &r.f_ValoreBudgetC};
	const char* nomi[] = {"Valore",  "Valore1", "Valore2", "Valore3", "Valore4", "Valore5",       "Valore6",
						  "Valore7", "Valore8", "Valore9", "Valore10", "ValoreBudgetA", "ValoreBudgetB", "ValoreBudgetC"};
	for (size_t i = 0; i < std::size(nomi); ++i)
		if (nome == nomi[i])
			return colonne[i];
	return nullptr;
}

// The position of the first result of the model of the year under the data kind (of the code
// when one is given); none when there is no such result.
std::optional<int> PrimoRisultato(SqlSession* pSessione, const DataInt& aEsercizio, const DataStr& aModello,
								  const DataEnum& aTipoDato, const DataStr* pCodice)
{
	Kvz_TRiclassificato rec;
	SqlTable t(&rec, pSessione);
	t.Open(FALSE, FALSE, TRUE);
	t.Select(rec.f_Posizione);
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.f_ModelloRiclassific);
	t.AddFilterColumn(rec.f_ModelloRiclassific);
	t.AddParam("p3", rec.f_TipoDatoPianoBase);
	t.AddFilterColumn(rec.f_TipoDatoPianoBase);
	if (pCodice)
	{
		t.AddParam("p4", rec.f_CodRiclassificato);
		t.AddFilterColumn(rec.f_CodRiclassificato);
		t.SetParamValue("p4", *pCodice);
	}
	t.SetParamValue("p1", aEsercizio);
	t.SetParamValue("p2", aModello);
	t.SetParamValue("p3", aTipoDato);
	t.Query();
	std::optional<int> nPosizione;
	if (!t.IsEOF())
		nPosizione = rec.f_Posizione.GetValue();
	t.Close();
	return nPosizione;
}

// A code's position among the model's results, month by month (0 in a month without it).
std::array<int, 12> PosizioniMesi(SqlSession* pSessione, const DataInt& aEsercizio, const DataStr& aModello,
								  const DataEnum& aTipoDato, const DataStr& aCodice)
{
	Kvz_TRiclassificato rec;
	std::array<int, 12> posizioni{};
	for (const auto& [mese, posizione] : kvzdocuments::LeggiMesi(rec, pSessione, nullptr, aEsercizio, aModello, aTipoDato,
																  aCodice, 1, 12, &Kvz_TRiclassificato::f_Posizione))
		posizioni[static_cast<size_t>(mese - 1)] = static_cast<int>(posizione);
	return posizioni;
}

// A month's result: in every month for a symbol of one fixed month, else in its own; a month
// without results stays 0.
void Risultato(Kvz_New_Simbolo& simbolo, const Kvz_TSimboliOutputRiclass& def, int mese, double v)
{
	if (def.f_ValoreMeseConst)
		for (DataDbl& valore : simbolo.m_Valori)
			valore = v;
	else if (mese >= 1 && mese <= 12)
		simbolo.m_Valori[mese - 1] = v;
}

// The range's bounds, "p5" and "p6": positions when the first code has results, else codes.
void ValoriIntervallo(SqlTable& t, const Kvz_TSimboliOutputRiclass& def, int daPos, int aPos)
{
	if (daPos != 0)
	{
		t.SetParamValue("p5", DataInt(daPos));
		t.SetParamValue("p6", DataInt(aPos));
	}
	else
	{
		t.SetParamValue("p5", def.f_ValoreCodice);
		t.SetParamValue("p6", def.f_ValoreCodiceA);
	}
}

// Whether a range selects any code: by position when its first code has results, else by code
// as the database compares them.
bool SelezionaCodici(const Kvz_TSimboliOutputRiclass& def, int daPos, int aPos)
{
	if (daPos != 0)
		return daPos <= aPos;
	return Kvz_New_MngFormula::ChiaveTesto(def.f_ValoreCodice.GetString()) <=
		   Kvz_New_MngFormula::ChiaveTesto(def.f_ValoreCodiceA.GetString());
}

// A range's bounds month by month: the positions its two codes have that month (a month without a
// code takes the position it has in the first month that has it), or 0 to compare by code. A run
// over part of the year after a row's removal leaves the other months' rows at their former
// positions.
class LimitiMesi
{
public:
	LimitiMesi(std::array<int, 12> da, std::array<int, 12> a) : m_Da(Completa(da)), m_A(Completa(a)) {}
	std::pair<int, int> operator()(int mese) const
	{
		if (mese < 1 || mese > 12)
			return {0, 0};
		return {m_Da[static_cast<size_t>(mese - 1)], m_A[static_cast<size_t>(mese - 1)]};
	}
	// Whether the range selects any code in months nDa..nA.
	bool Seleziona(const Kvz_TSimboliOutputRiclass& def, int nDa, int nA) const
	{
		bool bSeleziona = false, bPosizioni = false;
		for (int m = nDa; m <= nA; ++m)
			if (const auto [daM, aM] = (*this)(m); daM != 0)
			{
				bPosizioni = true;
				bSeleziona = bSeleziona || SelezionaCodici(def, daM, aM);
			}
		return bPosizioni ? bSeleziona : SelezionaCodici(def, 0, 0);
	}
	// The last month from nDa on (up to nA) whose bounds are those of nDa.
	int FineTratto(int nDa, int nA) const
	{
		int fine = nDa;
		while (fine < nA && (*this)(fine + 1) == (*this)(nDa))
			++fine;
		return fine;
	}

private:
	static std::array<int, 12> Completa(std::array<int, 12> mesi)
	{
		const auto primo = std::find_if(mesi.begin(), mesi.end(), [](int p) { return p != 0; });
		if (primo != mesi.end())
			std::replace(mesi.begin(), mesi.end(), 0, *primo);
		return mesi;
	}
	std::array<int, 12> m_Da, m_A;
};
}  // namespace

CString Kvz_New_MngFormula::ColonnaRisultato(const Kvz_TSimboliOutputRiclass& def, BOOL bEsterna) const
{
	const bool bBudget = bEsterna ? static_cast<bool>(def.f_ValoreDalBudget) : (def.f_ValoreDalBudget || m_bFormulaBudget);
	if (!bBudget)
	{
		const int n = def.f_ValoreDaUsare.GetValue();
		if (n == 0)
			return "Valore";
		return n >= 1 && n <= 10 ? CString::Formatted("Valore%d", n) : CString();
	}
	// On another company the definition's budget type decides; here the formula's inside a
	// budget formula, else the definition's.
	if (bEsterna)
	{
		const int item = def.f_TipoBudget.GetItemValue();
		return item == 1 ? "ValoreBudgetB" : item == 2 ? "ValoreBudgetC" : "ValoreBudgetA";
	}
	const DataEnum& tipo = m_bFormulaBudget ? m_TipoBudget : def.f_TipoBudget;
	if (tipo.GetTagValue() != E_KVZ_TIPOBUDGET)
		return "";
	switch (tipo.GetItemValue())
	{
	case 0: return "ValoreBudgetA";
	case 1: return "ValoreBudgetB";
	case 2: return "ValoreBudgetC";
	default: return "";
	}
}

BOOL Kvz_New_MngFormula::ValorizzaOutputRiclassific(const CString& strNome)
{
	++Radice().m_nNonRiutilizzabili;  // the run writes what it reads
	try
	{
		bool bTrovato;
		if (!m_Ditta.IsEmpty())
		{
			Kvz_New_External* pExternal = GetDatabase(m_Ditta);
			bTrovato = pExternal->CercaSimboloRisultato(m_Esercizio, m_Modello, DataStr(strNome), m_DefOutput);
		}
		else
		{
			const Kvz_TSimboliOutputRiclass* pDef = nullptr;
			if (Kvz_New_LettureStabili* pLetture = Letture())
				pDef = pLetture->SimboloOutput(m_Esercizio, m_Modello, strNome);
			else if (m_TRSimboliOutput.FindRecord(m_Esercizio, DataStr(strNome), m_Modello) == TableReader::FOUND)
				pDef = m_TRSimboliOutput.GetRecord();
			bTrovato = pDef != nullptr;
			if (bTrovato)
				m_DefOutput = *pDef;
		}
		// Never valued from the definition of another symbol.
		if (!bTrovato)
		{
			Messaggio(CString::Formatted(
				AfxLoadSourceString("Il simbolo %s (risultato riclassificazione) modello %s non e' presente in tabella simboli.",
									kSource),
				strNome.GetString(), m_Modello.GetString().GetString()));
			return FALSE;
		}
	}
	catch (const std::exception& e)
	{
		MostraErroreSql(e, "Kvz_New_MngFormula::ValorizzaOutputRiclassific");
		return FALSE;
	}

	auto nuovo = std::make_unique<Kvz_New_Simbolo>();
	nuovo->m_Nome = "_" + strNome;
	nuovo->m_Tipo = DataEnum(E_KVZ_TIPOSIMBOLO, 6);
	nuovo->m_Modello = m_Modello;
	nuovo->m_Esercizio = m_Esercizio;
	nuovo->m_pParent = m_pParentSimbolo;
	Kvz_New_Simbolo& simbolo = *nuovo;
	m_MapSimboli[ChiaveSimbolo(m_Esercizio, m_Modello, nuovo->m_Nome)] = std::move(nuovo);

	Kvz_TSimboliOutputRiclass def = m_DefOutput;
	const int aggreg = def.f_AggregFunction.GetItemValue();
	const CString colonna = ColonnaRisultato(def, m_RigaAnagrafica.f_UsaAziendaEsterna);
	if (aggreg > 5 || colonna.IsEmpty())
	{
		Messaggio(CString::Formatted(
			AfxLoadSourceString("Il simbolo %s (risultato riclassificazione) modello %s: %s.", kSource),
			strNome.GetString(), m_Modello.GetString().GetString(),
			(aggreg > 5 ? CString::Formatted(AfxLoadSourceString("funzione di aggregazione %d non prevista", kSource), aggreg)
						: AfxLoadSourceString("nessuna colonna di valori scelta", kSource))
				.GetString()));
		return FALSE;
	}
	if (m_RigaAnagrafica.f_UsaAziendaEsterna)
		return Ext_ValorizzaOutputRiclassific(m_RigaAnagrafica.f_Azienda, def, simbolo);
	return ValorizzaOutputLocale(def, simbolo);
}

BOOL Kvz_New_MngFormula::ValorizzaOutputLocale(const Kvz_TSimboliOutputRiclass& defLetta, Kvz_New_Simbolo& simbolo)
{
	Kvz_TSimboliOutputRiclass def = defLetta;
	const int aggreg = def.f_AggregFunction.GetItemValue();
	const CString colonna = ColonnaRisultato(def, FALSE);
	CompletaCodici(def.f_ValoreCodice, def.f_ValoreCodiceA);
	try
	{
		// A model deleted (or never made), or one code of a model with rows that is none of them, has
		// no results to give: no 0 in their place, nor the figures a removed row left in another data
		// kind. A model without rows of its own (a grouping's header) gives what its results hold,
		// and so does a grouping code of the year, whose results its run stores under its code.
		const DataInt esercizio = def.f_ValoreEsConst ? def.f_ValoreEs : m_Esercizio;
		if (m_Ditta.IsEmpty() && !def.f_ValoreModello.IsEmpty() && !RaggruppamentoEsiste(esercizio, def.f_ValoreModello))
		{
			const bool bUnaRiga = ChiaveTesto(def.f_ValoreCodice.GetString()) == ChiaveTesto(def.f_ValoreCodiceA.GetString()) &&
								  ModelloHaRighe(esercizio, def.f_ValoreModello);
			if (!RiclassificatoEsiste(def.f_NomeSimbolo.GetString(), esercizio, def.f_ValoreModello, def.f_ValoreCodice,
									  bUnaRiga ? def.f_ValoreCodice : DataStr()))
				return FALSE;
		}
		// A model the run does not write gives its results once, then read here.
		Kvz_New_LettureStabili* pLetture = m_Ditta.IsEmpty() ? Letture() : nullptr;
		const Kvz_New_LettureStabili::RisultatiLetti* pLetti =
			pLetture && esercizio.GetValue() != 0 && !def.f_ValoreModello.IsEmpty()
				? pLetture->Risultati(esercizio, def.f_ValoreModello)
				: nullptr;
		// Nor does a model never run under the data kind being evaluated: no 0 for a figure not made.
		if (m_Ditta.IsEmpty() && !def.f_ValoreModello.IsEmpty() && !RisultatiDelTipo(esercizio, def.f_ValoreModello, pLetti))
		{
			Messaggio(CString::Formatted(
				AfxLoadSourceString("Il simbolo %s legge i risultati del modello %s, che non ne ha nell'esercizio %d per "
									"il dato \"%s\": va prima riclassificato.",
									kSource),
				def.f_NomeSimbolo.GetString().GetString(), def.f_ValoreModello.GetString().GetString(),
				esercizio.GetValue(), DataEnum(E_KVZ_TIPODATOPBASE, m_Modo.GetItemValue()).FormatData().GetString()));
			return FALSE;
		}
		// The range by the model's row order, among the results read (year and data kind), each month
		// at the positions its codes have that month when the first code has results; else by code.
		// A run over part of the year after a row's removal leaves the other months' rows at their
		// former positions.
		ASSERT_RELEASE_TRACE(!m_MeseFinale.IsEmpty(), "!m_FinoAlMese.IsEmpty()", kSource);
		const int da = def.f_ValoreMeseConst ? def.f_ValoreMese.GetValue() : m_MeseIniziale.GetValue();
		const int a = def.f_ValoreMeseConst ? def.f_ValoreMese.GetValue() : UltimoMese();
		auto posizioni = [&](const DataStr& codice) {
			if (!pLetti)
				return PosizioniRisultato(esercizio, def.f_ValoreModello, codice);
			std::array<int, 12> mesi{};
			const long tipo = static_cast<long>(m_Modo.GetValue());
			const CString chiave = ChiaveTesto(codice.GetString());
			for (int m = 1; m <= 12; ++m)
			{
				auto it = pLetti->posizioni.find({tipo, chiave, m});
				mesi[static_cast<size_t>(m - 1)] = it == pLetti->posizioni.end() ? 0 : it->second;
			}
			return mesi;
		};
		const LimitiMesi limiti(posizioni(def.f_ValoreCodice), posizioni(def.f_ValoreCodiceA));
		if (!limiti.Seleziona(def, da, a))
			NessunCodice(def.f_NomeSimbolo.GetString(), def.f_ValoreCodice, def.f_ValoreCodiceA, def.f_ValoreModello);

		if (pLetti)
		{
			// As the query: the engine's data kind, the months, the range; by month.
			const CString daCodice = ChiaveTesto(def.f_ValoreCodice.GetString());
			const CString aCodice = ChiaveTesto(def.f_ValoreCodiceA.GetString());
			std::vector<std::pair<int, double>> scelte;
			for (const auto& p : pLetti->righe)
			{
				const Kvz_TRiclassificato& riga = *p;
				const int mese = riga.f_Mese.GetValue();
				if (riga.f_TipoDatoPianoBase.GetValue() != m_Modo.GetValue() || mese < da || mese > a)
					continue;
				const auto [daM, aM] = limiti(mese);
				if (daM != 0 ? riga.f_Posizione.GetValue() < daM || riga.f_Posizione.GetValue() > aM
							 : ChiaveTesto(riga.f_CodRiclassificato.GetString()).str() < daCodice.str() ||
								   ChiaveTesto(riga.f_CodRiclassificato.GetString()).str() > aCodice.str())
					continue;
				const DataMon* pColonna = Colonna(riga, colonna);
				scelte.emplace_back(mese, pColonna ? pColonna->GetValue() : 0.0);
			}
			std::stable_sort(scelte.begin(), scelte.end(),
							 [](const auto& x, const auto& y) { return x.first < y.first; });
			Kvz_New_AggregatoMese aggregato(aggreg, [&](int mese, double v) { Risultato(simbolo, def, mese, v); });
			for (const auto& [mese, v] : scelte)
				aggregato.Riga(mese, v);
			aggregato.Chiudi();
			return TRUE;
		}

		// One query for each run of months whose bounds are the same (one for the whole range but
		// after a row's removal).
		for (int daMese = da; daMese <= a;)
		{
			const int aMese = limiti.FineTratto(daMese, a);
			const auto [daM, aM] = limiti(daMese);
			LeggiRisultatiMesi(def, aggreg, colonna, daMese, aMese, daM, aM, simbolo);
			daMese = aMese + 1;
		}
	}
	catch (const std::exception& e)
	{
		MostraErroreSql(e, "Kvz_New_MngFormula::ValorizzaOutputRiclassific");
		return FALSE;
	}
	return TRUE;
}

// The results of months nDaMese..nAMese of the range, by positions nDaPos..nAPos (0: by code), in one
// query of the engine's data kind, aggregated by month.
void Kvz_New_MngFormula::LeggiRisultatiMesi(const Kvz_TSimboliOutputRiclass& def, int aggreg, const CString& colonna, int nDaMese,
											int nAMese, int nDaPos, int nAPos, Kvz_New_Simbolo& simbolo)
{
	Kvz_New_MngFormula* pRadice = m_pRadice ? m_pRadice : this;
	const bool bPosizione = nDaPos != 0;
	const CString forma = CString(fmt::format("R|{}|{}|{}", aggreg, colonna.str(), bPosizione));
	auto& pCursore = pRadice->m_CursoriPianoBase[forma];
	const bool bDefinisci = !pCursore;
	if (bDefinisci)
	{
		pCursore = std::make_unique<Kvz_New_Cursore>();
		pCursore->pRec = std::make_unique<Kvz_TRiclassificato>();
		pCursore->pTable = std::make_unique<SqlTable>(pCursore->pRec.get(), pRadice->Sessione());
	}
	Kvz_New_Cursore& c = *pCursore;
	SqlTable& t = *c.pTable;
	auto& r = static_cast<Kvz_TRiclassificato&>(*c.pRec);
	if (bDefinisci)
	{
		try
		{
			t.Open(FALSE, FALSE, TRUE);
			t.SelectSqlFun("\"Mese\"", c.mese);
			t.SelectSqlFun(CString::Formatted(kAggregati[aggreg], ("\"" + colonna + "\"").GetString()), c.valori[0]);
			t.AddParam("p1", r.f_Esercizio);
			t.AddFilterColumn(r.f_Esercizio);
			t.AddParam("p3", r.f_Mese);
			t.AddParam("p4", r.f_Mese);
			t.AddBetweenColumn(r.f_Mese);
			t.AddParam("p23", r.f_ModelloRiclassific);
			t.AddFilterColumn(r.f_ModelloRiclassific);
			t.AddParam("p24", r.f_TipoDatoPianoBase);
			t.AddFilterColumn(r.f_TipoDatoPianoBase);
			DataObj& colRange = bPosizione ? static_cast<DataObj&>(r.f_Posizione) : r.f_CodRiclassificato;
			t.AddParam("p5", colRange);
			t.AddParam("p6", colRange);
			t.AddBetweenColumn(colRange);
			if (aggreg == 5)
				t.AddSortColumn(r.f_Mese);
			else
				t.AddGroupByColumn(r.f_Mese);
		}
		catch (...)
		{
			pCursore.reset();
			throw;
		}
	}
	t.SetParamValue("p1", def.f_ValoreEsConst ? def.f_ValoreEs : m_Esercizio);
	t.SetParamValue("p3", DataInt(nDaMese));
	t.SetParamValue("p4", DataInt(nAMese));
	t.SetParamValue("p23", def.f_ValoreModello);
	t.SetParamValue("p24", m_Modo);
	ValoriIntervallo(t, def, nDaPos, nAPos);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		Risultato(simbolo, def, c.mese.GetValue(), c.valori[0].GetValue());
}

BOOL Kvz_New_MngFormula::RisultatiDelTipo(const DataInt& aEsercizio, const DataStr& aModello,
										  const Kvz_New_LettureStabili::RisultatiLetti* pLetti)
{
	// The model being run writes its results as it goes.
	if (ChiaveTesto(aModello.GetString()) == ChiaveTesto(m_Modello.GetString()) &&
		aEsercizio.GetValue() == m_Esercizio.GetValue())
		return TRUE;
	const long tipo = static_cast<long>(m_Modo.GetValue());
	if (pLetti)
	{
		auto it = pLetti->posizioni.lower_bound({tipo, CString(), 0});
		return it != pLetti->posizioni.end() && std::get<0>(it->first) == tipo;
	}
	return PrimoRisultato(Sessione(), aEsercizio, aModello, m_Modo, nullptr).has_value();
}

std::array<int, 12> Kvz_New_MngFormula::PosizioniRisultato(const DataInt& aEsercizio, const DataStr& aModello,
															const DataStr& aCodice)
{
	return PosizioniMesi(Sessione(), aEsercizio, aModello, m_Modo, aCodice);
}

namespace
{
// The other company's results of a model's months and range (by position or by code), in row
// order and by month; made once a connection and shape.
Kvz_New_Cursore& CursoreRisultatiEsterni(Kvz_New_External& esterna, bool bPosizione)
{
	const CString forma = bPosizione ? "R|pos" : "R|cod";
	if (Kvz_New_Cursore* pCursore = esterna.Cursore(forma))
		return *pCursore;
	Kvz_New_Cursore& c = esterna.NuovoCursore(forma);
	c.pRec = std::make_unique<Kvz_TRiclassificato_Ext>(esterna.GetConnection());
	c.pTable = std::make_unique<SqlTable>(c.pRec.get(), esterna.GetConnection()->GetDefaultSqlSession());
	auto& r = static_cast<Kvz_TRiclassificato_Ext&>(*c.pRec);
	SqlTable& t = *c.pTable;
	t.Open(FALSE, FALSE, TRUE);
	t.SelectAll();
	t.AddParam("p18", r.f_Esercizio);
	t.AddFilterColumn(r.f_Esercizio);
	t.AddParam("p29", r.f_Mese);
	t.AddParam("p30", r.f_Mese);
	t.AddBetweenColumn(r.f_Mese);
	t.AddParam("p23", r.f_ModelloRiclassific);
	t.AddFilterColumn(r.f_ModelloRiclassific);
	t.AddParam("p24", r.f_TipoDatoPianoBase);
	t.AddFilterColumn(r.f_TipoDatoPianoBase);
	DataObj& colRange = bPosizione ? static_cast<DataObj&>(r.f_Posizione) : r.f_CodRiclassificato;
	t.AddParam("p5", colRange);
	t.AddParam("p6", colRange);
	t.AddBetweenColumn(colRange);
	t.AddSortColumn(r.f_Mese);
	return c;
}
}  // namespace

BOOL Kvz_New_MngFormula::Ext_ValorizzaOutputRiclassific(const DataStr& aAzienda, const Kvz_TSimboliOutputRiclass& defLetta,
														Kvz_New_Simbolo& simbolo)
{
	Kvz_New_External* pExternal = GetDatabase(aAzienda);
	if (!pExternal->GetConnection())
		return TRUE;  // said once when the connection failed; the symbol stays 0
	Kvz_TSimboliOutputRiclass def = defLetta;
	CompletaCodici(def.f_ValoreCodice, def.f_ValoreCodiceA);
	const CString colonna = ColonnaRisultato(def, TRUE);
	try
	{
		// A model the other company does not have has no results to give: no 0 in their place.
		const DataInt esercizio = def.f_ValoreEsConst ? def.f_ValoreEs : m_Esercizio;
		if (!def.f_ValoreModello.IsEmpty() && !pExternal->ModelloEsiste(esercizio, def.f_ValoreModello))
		{
			Messaggio(CString::Formatted(
				AfxLoadSourceString("Il simbolo %s legge il modello %s dell'azienda %s, che non esiste nell'esercizio %d.",
									kSource),
				def.f_NomeSimbolo.GetString().GetString(), def.f_ValoreModello.GetString().GetString(),
				aAzienda.GetString().GetString(), esercizio.GetValue()));
			return FALSE;
		}
		// Nor does one its run never stored under the data kind read: no 0 for a figure not made.
		const DataEnum tipoDato(E_KVZ_TIPODATOPBASE, def.f_TipoDatoPBase.GetItemValue());
		if (!def.f_ValoreModello.IsEmpty() && !pExternal->RisultatiEsistono(esercizio, def.f_ValoreModello, tipoDato))
		{
			Messaggio(CString::Formatted(
				AfxLoadSourceString("Il simbolo %s legge i risultati del modello %s dell'azienda %s, che non ne ha "
									"nell'esercizio %d per il dato \"%s\": va prima riclassificato la'.",
									kSource),
				def.f_NomeSimbolo.GetString().GetString(), def.f_ValoreModello.GetString().GetString(),
				aAzienda.GetString().GetString(), esercizio.GetValue(), tipoDato.FormatData().GetString()));
			return FALSE;
		}
		// The range as here: by the model's row order, under the data kind read, each month at the
		// positions its codes have that month when its first code has results there.
		ASSERT_RELEASE_TRACE(!m_MeseFinale.IsEmpty(), "!m_FinoAlMese.IsEmpty()", kSource);
		const int da = def.f_ValoreMeseConst ? def.f_ValoreMese.GetValue() : m_MeseIniziale.GetValue();
		const int a = def.f_ValoreMeseConst ? def.f_ValoreMese.GetValue() : UltimoMese();
		const DataLng tipoLetto(static_cast<long>(def.f_TipoDatoPBase.GetValue()));
		const LimitiMesi limiti(pExternal->PosizioniRisultato(esercizio, def.f_ValoreModello, tipoLetto, def.f_ValoreCodice),
								pExternal->PosizioniRisultato(esercizio, def.f_ValoreModello, tipoLetto, def.f_ValoreCodiceA));
		if (!limiti.Seleziona(def, da, a))
			NessunCodice(def.f_NomeSimbolo.GetString(), def.f_ValoreCodice, def.f_ValoreCodiceA, def.f_ValoreModello);
		Kvz_New_AggregatoMese aggregato(def.f_AggregFunction.GetItemValue(),
										[&](int mese, double v) { Risultato(simbolo, def, mese, v); });
		// One query for each run of months whose bounds are the same.
		for (int daMese = da; daMese <= a;)
		{
			const int aMese = limiti.FineTratto(daMese, a);
			const auto [daM, aM] = limiti(daMese);
			Kvz_New_Cursore& c = CursoreRisultatiEsterni(*pExternal, daM != 0);
			auto& r = static_cast<Kvz_TRiclassificato_Ext&>(*c.pRec);
			SqlTable& t = *c.pTable;
			t.SetParamValue("p18", def.f_ValoreEsConst ? def.f_ValoreEs : m_Esercizio);
			t.SetParamValue("p29", DataInt(daMese));
			t.SetParamValue("p30", DataInt(aMese));
			t.SetParamValue("p23", def.f_ValoreModello);
			t.SetParamValue("p24", tipoLetto);
			ValoriIntervallo(t, def, daM, aM);
			const DataMon* pColonna = Colonna(r, colonna);
			for (t.Query(); !t.IsEOF(); t.MoveNext())
				aggregato.Riga(r.f_Mese.GetValue(), pColonna ? pColonna->GetValue() : 0.0);
			daMese = aMese + 1;
		}
		aggregato.Chiudi();
	}
	catch (const std::exception& e)
	{
		AfxMessageBox(CString(std::string(e.what()).substr(0, 255)));
		return FALSE;
	}
	return TRUE;
}

BOOL Kvz_New_MngFormula::Ext_ValorizzaRiclassific(const DataStr& aAzienda, const Kvz_TSimboliCodiciRiclass& def,
												   const DataInt& aEsercizio, const DataStr& aModello, bool bBudget,
												   const DataEnum& aTipoBudget, Kvz_New_Simbolo& simbolo)
{
	// Read as a result symbol of that company reads it: the code's column, month by month, under
	// this evaluation's data kind; a range's average over its codes, to the cent.
	Kvz_TSimboliOutputRiclass risultato;
	risultato.f_NomeSimbolo = def.f_NomeSimbolo;
	risultato.f_ValoreEsConst = TRUE;
	risultato.f_ValoreEs = aEsercizio;
	risultato.f_ValoreMeseConst = FALSE;
	risultato.f_ValoreModello = aModello;
	risultato.f_ValoreCodice = def.f_ValoreCodice;
	risultato.f_ValoreCodiceA = def.f_ValoreCodiceA;
	const bool bMedia = def.f_AggregFunction.GetItemValue() == 1;
	risultato.f_AggregFunction = DataEnum(E_KVZ_AGGREGFUNCTION, bMedia ? 1 : 0);
	risultato.f_TipoDatoPBase = DataEnum(E_KVZ_TIPODATOPBASE, m_Modo.GetItemValue());
	risultato.f_ValoreDalBudget = bBudget;
	risultato.f_TipoBudget = aTipoBudget;
	risultato.f_ValoreDaUsare = def.f_FormulaDaUsare;
	if (!Ext_ValorizzaOutputRiclassific(aAzienda, risultato, simbolo))
		return FALSE;
	if (bMedia)
		for (DataDbl& valore : simbolo.m_Valori)
			valore.Round(2);
	return TRUE;
}
