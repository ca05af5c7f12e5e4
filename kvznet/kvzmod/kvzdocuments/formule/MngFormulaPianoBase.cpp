// Valuation of base-plan symbols: one grouped query per symbol over the base-plan or budget
// rows, an account list as one grouped query with the entries' signs, cursors prepared once
// per top engine and values kept for the run.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCentriCommesseContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRighe.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaErrori.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaCursore.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaComune.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/FormatHelpers.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/SqlTable.h"

using kvz_formula::kAggregati;
using kvz_formula::kOperatori;

namespace {
const char* const kSource = "MngFormula";


CString Quotato(const CString& nome)
{
	return "\"" + nome + "\"";
}

CString Applica(const char* formato, const CString& colonna)
{
	return CString::Formatted(formato, colonna.GetString());
}

// Item 0 or 4 of the ledger kind turns the amount's sign.
bool MastroInverte(long long mastro)
{
	return mastro == DataEnum(E_TIPOMASTRO, 0).GetValue() || mastro == DataEnum(E_TIPOMASTRO, 4).GetValue();
}
}  // namespace

void Kvz_New_MngFormula::SvuotaCachePianoBase()
{
	Kvz_New_MngFormula& radice = Radice();
	radice.m_CachePianoBase.clear();
	if (radice.m_pLetture)
		radice.m_pLetture->ValoriPianoBase().clear();
	radice.m_Annidate.clear();  // they may have read the base plan
	radice.m_ValoriPianoBase.clear();
	m_ValoriPianoBase.clear();
}

Kvz_New_MngFormula::StatoPianoBase Kvz_New_MngFormula::StatoPerPianoBase() const
{
	// What the base-plan cache's key takes from the engine, and the mode its definition check reads.
	StatoPianoBase stato;
	stato.nEsercizio = m_Esercizio.GetValue();
	stato.nMeseIniziale = m_MeseIniziale.GetValue();
	stato.nUltimoMese = UltimoMese();
	stato.strModello = m_Modello.GetString();
	stato.nModo = m_Modo.GetValue();
	stato.nTipoBudget = m_TipoBudget.GetValue();
	stato.bBudget = m_bFormulaBudget != FALSE;
	return stato;
}

BOOL Kvz_New_MngFormula::PianoBaseGiaValutato(const CString& strNome)
{
	if (!m_bDefinizioniStabili || !m_Ditta.IsEmpty() || m_ValoriPianoBase.empty())
		return FALSE;
	const StatoPianoBase stato = StatoPerPianoBase();
	auto it = m_ValoriPianoBase.find({strNome, stato.bBudget, stato.nTipoBudget});
	if (it == m_ValoriPianoBase.end() || !(it->second.stato == stato))
		return FALSE;
	// The symbol as its valuation makes it, in the place of the last occurrence's.
	const CString chiave = "_" + strNome;
	std::unique_ptr<Kvz_New_Simbolo>& p = m_MapSimboli[ChiaveSimbolo(m_Esercizio, m_Modello, chiave)];
	if (!p)
		p = std::make_unique<Kvz_New_Simbolo>();
	p->m_Nome = chiave;
	p->m_Tipo = DataEnum(E_KVZ_TIPOSIMBOLO, 0);
	p->m_Modello = m_Modello;
	p->m_Esercizio = m_Esercizio;
	p->m_pParent = m_pParentSimbolo;
	for (int m = 0; m < 12; ++m)
		p->m_Valori[m] = it->second.valori[static_cast<size_t>(m)];
	return TRUE;
}

BOOL Kvz_New_MngFormula::ValorizzaPianoBase(const CString& strNome)
{
	std::unique_ptr<Kvz_TSimboliPianoBase>* pLetta = nullptr;
	if (m_bDefinizioniStabili)
	{
		auto [it, bNuova] = m_DefinizioniLette.try_emplace(ChiaveSimbolo(m_Esercizio, m_Modello, strNome));
		if (!bNuova && it->second)
		{
			if (!ValorizzaPianoBase("_" + strNome, it->second.get()))
				return FALSE;
			TieniPianoBase(strNome);
			return TRUE;
		}
		pLetta = &it->second;
	}
	Kvz_TRSimboliPianoBase& reader = m_TRSimboliPB;
	const Kvz_TSimboliPianoBase* pDef = nullptr;
	try
	{
		if (Kvz_New_LettureStabili* pLetture = Letture())
			pDef = pLetture->SimboloPianoBase(m_Esercizio, m_Modello, strNome);
		else if (reader.FindRecord(m_Esercizio, DataStr(strNome), m_Modello) == TableReader::FOUND)
			pDef = reader.GetRecord();
		if (!pDef)
		{
			Messaggio(CString::Formatted(
				AfxLoadSourceString("Il simbolo %s (piano base) modello %s non e' presente in tabella simboli.", kSource),
				strNome.GetString(), m_Modello.GetString().GetString()));
			return FALSE;
		}
	}
	catch (const std::exception& e)
	{
		MostraErroreSql(e, "Kvz_New_MngFormula::ValorizzaPianoBase");
		return FALSE;
	}
	if (pLetta)
	{
		*pLetta = std::make_unique<Kvz_TSimboliPianoBase>();
		**pLetta = *pDef;
	}
	if (!ValorizzaPianoBase("_" + strNome, pDef))
		return FALSE;
	TieniPianoBase(strNome);
	return TRUE;
}

void Kvz_New_MngFormula::TieniPianoBase(const CString& strNome)
{
	if (!m_bDefinizioniStabili || !m_Ditta.IsEmpty() || m_RigaAnagrafica.f_UsaAziendaEsterna)
		return;
	auto it = m_MapSimboli.find(ChiaveSimbolo(m_Esercizio, m_Modello, "_" + strNome));
	if (it == m_MapSimboli.end() || !it->second)
		return;
	const StatoPianoBase stato = StatoPerPianoBase();
	ValoriPianoBase& tenuti = m_ValoriPianoBase[{strNome, stato.bBudget, stato.nTipoBudget}];
	tenuti.stato = stato;
	for (int m = 0; m < 12; ++m)
		tenuti.valori[static_cast<size_t>(m)] = it->second->m_Valori[m].GetValue();
}

BOOL Kvz_New_MngFormula::ValorizzaPianoBase(const CString& strChiave, const Kvz_TSimboliPianoBase* pDef)
{
	if (pDef)
		m_DefPianoBase = *pDef;
	else
		m_DefPianoBase = *m_TRSimboliPB.GetRecord();
	const Kvz_TSimboliPianoBase& def = m_DefPianoBase;

	// Every occurrence makes the symbol anew; the values come from the run's cache when the
	// same query was answered before.
	auto nuovo = std::make_unique<Kvz_New_Simbolo>();
	nuovo->m_Nome = strChiave;
	nuovo->m_Tipo = DataEnum(E_KVZ_TIPOSIMBOLO, 0);
	nuovo->m_Modello = m_Modello;
	nuovo->m_Esercizio = m_Esercizio;
	nuovo->m_pParent = m_pParentSimbolo;
	Kvz_New_Simbolo& simbolo = *nuovo;
	m_MapSimboli[ChiaveSimbolo(m_Esercizio, m_Modello, strChiave)] = std::move(nuovo);

	const CString errore = ErroreDefinizione(def);
	if (!errore.IsEmpty())
	{
		Messaggio(CString::Formatted(AfxLoadSourceString("Il simbolo %s (piano base) modello %s: %s.", kSource),
									 def.f_NomeSimbolo.GetString().GetString(), m_Modello.GetString().GetString(),
									 errore.GetString()));
		return FALSE;
	}

	// In a run the base plan stays as it is: a query's values serve the symbols of every model
	// that ask the same of it, also in the engines of other models.
	Kvz_New_MngFormula* pRadice = m_pRadice ? m_pRadice : this;
	Kvz_New_LettureStabili* pLetture = m_Ditta.IsEmpty() && !m_RigaAnagrafica.f_UsaAziendaEsterna ? Letture() : nullptr;
	std::map<CString, std::array<double, 12>>& cache = pLetture ? pLetture->ValoriPianoBase() : pRadice->m_CachePianoBase;
	const CString chiave = ChiaveCachePianoBase(def, pLetture != nullptr);
	auto it = cache.find(chiave);
	if (it != cache.end())
	{
		for (int m = 0; m < 12; ++m)
			simbolo.m_Valori[m] = it->second[static_cast<size_t>(m)];
		return TRUE;
	}
	if (!m_RigaAnagrafica.f_UsaAziendaEsterna && !VociElencoEsistono(def))
		return FALSE;
	if (!(m_RigaAnagrafica.f_UsaAziendaEsterna ? Ext_ValorizzaPianoBase(m_RigaAnagrafica.f_Azienda, simbolo, def)
											   : ValorizzaPianoBaseLocale(def, simbolo)))
		return FALSE;
	SommaMesiDelCalcolo(def, simbolo);
	std::array<double, 12> valori{};
	for (int m = 0; m < 12; ++m)
		valori[static_cast<size_t>(m)] = simbolo.m_Valori[m].GetValue();
	cache[chiave] = valori;
	return TRUE;
}

BOOL Kvz_New_MngFormula::VociElencoEsistono(const Kvz_TSimboliPianoBase& def)
{
	if (def.f_TipoOpeConto.GetItemValue() != 8 || !Kvz_ElencoPerConto(def))
		return TRUE;
	Kvz_TElencoContiSimboloPBase e;
	Kvz_TCentriCommesseContiKvz split;  // the type of its parameter
	CString strConto, strCentro;
	try
	{
		SqlTable t(&e, Sessione());
		t.Open(FALSE, FALSE, TRUE);
		t.Select(e.f_ContoSelez);
		t.Select(e.f_CentroCommessa);
		t.AddParam("p18", e.f_Esercizio);
		t.AddFilterColumn(e.f_Esercizio);
		t.AddParam("p23", e.f_ModelloRiclassific);
		t.AddFilterColumn(e.f_ModelloRiclassific);
		t.AddParam("p13", e.f_NomeSimbolo);
		t.AddFilterColumn(e.f_NomeSimbolo);
		const CString l = Quotato(Kvz_TElencoContiSimboloPBase::GetStaticName());
		t.m_strFilter += CString(fmt::format(
			" AND {0}.\"ContoSelez\" <> '' AND {0}.\"CentroCommessa\" <> '' AND NOT EXISTS (SELECT 1 FROM {1} c WHERE "
			"c.\"Esercizio\" = ? AND c.\"ContoKvz\" = {0}.\"ContoSelez\" AND c.\"CentroCommessa\" = {0}.\"CentroCommessa\" "
			"AND c.\"Tipo\" = {0}.\"TipoCentroComm\")",
			l.str(), Quotato(Kvz_TCentriCommesseContiKvz::GetStaticName()).str()));
		t.AddParam("p1c", split.f_Esercizio);
		t.SetParamValue("p18", m_Esercizio);
		t.SetParamValue("p23", m_Modello);
		t.SetParamValue("p13", def.f_NomeSimbolo);
		t.SetParamValue("p1c", AnnoRighe(def));
		t.Query();
		if (!t.IsEOF())
		{
			strConto = e.f_ContoSelez.GetString();
			strCentro = e.f_CentroCommessa.GetString();
		}
		t.Close();
	}
	catch (const std::exception& ex)
	{
		MostraErroreSql(ex, "Kvz_New_MngFormula::VociElencoEsistono");
		return FALSE;
	}
	if (strConto.IsEmpty())
		return TRUE;
	// A member gone reads nothing: no 0 in its place.
	Messaggio(CString::Formatted(
		AfxLoadSourceString("Il simbolo %s legge il conto %s con il centro di costo o la commessa %s, che il conto non ha "
							"nell'esercizio %d.",
							kSource),
		def.f_NomeSimbolo.GetString().GetString(), strConto.GetString(), strCentro.GetString(), AnnoRighe(def).GetValue()));
	return FALSE;
}

CString Kvz_New_MngFormula::ErroreDefinizione(const Kvz_TSimboliPianoBase& def) const
{
	const int aggreg = def.f_AggregFunction.GetItemValue();
	if (aggreg > 5)
		return CString::Formatted(AfxLoadSourceString("funzione di aggregazione %d non prevista", kSource), aggreg);
	if (Kvz_SommaMesiDelCalcolo(def) && aggreg != 0 && aggreg != 2)
		return AfxLoadSourceString("il mese del calcolo con un operatore diverso da \"=\" vuole la somma o il "
								   "conteggio",
								   kSource);
	const int opeConto = def.f_TipoOpeConto.GetItemValue();
	if (opeConto > 8)
		return CString::Formatted(AfxLoadSourceString("operatore sul conto %d non previsto", kSource), opeConto);
	const bool bBudget = IsBudget(def);
	if (!bBudget)
	{
		for (auto [bWhere, pOpe] : {std::pair{static_cast<bool>(def.f_WhereSaldo), &def.f_TipoOpeSaldo},
									std::pair{static_cast<bool>(def.f_WhereRateo), &def.f_TipoOpeRateo},
									std::pair{static_cast<bool>(def.f_WhereTotAss), &def.f_TipoOpeTotAss}})
			if (bWhere && pOpe->GetItemValue() > 6)
				return CString::Formatted(AfxLoadSourceString("operatore sull'importo %d non previsto", kSource),
										  pOpe->GetItemValue());
		// Each symbol's own choice of value: without one there is no value to read.
		const int modo = m_Modo.GetItemValue();
		if ((modo < 1 || modo > 3) && !def.f_SelSaldo && !def.f_SelRateo && !def.f_SelTotAss)
			return AfxLoadSourceString("nessun importo scelto (saldo, rateo o totale assestato)", kSource);
	}
	return "";
}

CString Kvz_New_MngFormula::ChiaveCachePianoBase(const Kvz_TSimboliPianoBase& def, bool bComune) const
{
	// Shared by the models, the key leaves out what only names the symbol: its model, name and
	// notes. Not for a list, whose entries are the symbol's own.
	const bool bSenzaNome = bComune && def.f_TipoOpeConto.GetItemValue() != 8;
	// The engine's state the query depends on, then every column of the definition.
	std::string chiave = fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}", m_Esercizio.GetValue(),
									 bSenzaNome ? std::string("*") : m_Modello.GetString().str(),
									 m_MeseIniziale.GetValue(), UltimoMese(), m_Modo.GetValue(),
									 m_bFormulaBudget ? 1 : 0, m_TipoBudget.GetValue(),
									 m_RigaAnagrafica.f_UsaAziendaEsterna ? 1 : 0,
									 m_RigaAnagrafica.f_Azienda.GetString().str());
	// Stable definitions give the same columns at every occurrence: written once.
	std::string* pColonne = nullptr;
	if (m_bDefinizioniStabili)
	{
		auto [it, bNuova] = m_ColonneDefinizioni.try_emplace(
			ChiaveSimbolo(m_Esercizio, m_Modello, def.f_NomeSimbolo) + (bSenzaNome ? "\x1f*" : ""));
		if (!bNuova)
			return CString(chiave + it->second);
		pColonne = &it->second;
	}
	std::string colonne;
	for (int i = 0; i < def.GetSizeEx(); ++i)
	{
		const DataObj* p = def.GetDataObjAt(i);
		if (bSenzaNome && (p == &def.f_ModelloRiclassific || p == &def.f_NomeSimbolo || p == &def.f_Annotazioni))
			continue;
		if (const auto* pDbl = dynamic_cast<const DataDbl*>(p))
			colonne += fmt::format("\x1f{:.17g}", pDbl->GetValue());
		else
			colonne += "\x1f" + p->Str().str();
	}
	if (pColonne)
		*pColonne = colonne;
	return CString(chiave + colonne);
}

void Kvz_New_MngFormula::ComponiSelect(const Kvz_TSimboliPianoBase& def, CString& strMese, CString& strExpr1,
									   CString& strExpr2, CString& strExpr3, CString& strExpr4)
{
	const bool bBudget = IsBudget(def);
	CString colonne[3];
	if (bBudget)
		colonne[0] = colonne[1] = colonne[2] = Quotato("ImportoMese");
	else
	{
		colonne[0] = Quotato("SaldoContabile");
		colonne[1] = Quotato("ImportoRateo");
		colonne[2] = Quotato("TotaleAssestato");
	}
	strMese = Quotato("Mese");
	strExpr4.Empty();
	const int aggreg = def.f_AggregFunction.GetItemValue();
	const bool bUnoAUno = def.f_TipoOpeConto.GetItemValue() == 8 || aggreg == 5;
	const char* formato = bUnoAUno ? "%s" : kAggregati[std::clamp(aggreg, 0, 5)];
	strExpr1 = Applica(formato, colonne[0]);
	strExpr2 = Applica(formato, colonne[1]);
	strExpr3 = Applica(formato, colonne[2]);
	if (bUnoAUno && def.f_WhereCdcComm && !bBudget)
		strExpr4 = Quotato("TipoMastro");
}

void Kvz_New_MngFormula::ComponiWhere(const Kvz_TSimboliPianoBase& def, SqlTable& table, SqlRecord& rec,
									  BOOL bDefinisci, int& singleMonth)
{
	const bool bBudget = IsBudget(def);
	auto* pPB = dynamic_cast<Kvz_TPianoBaseRighe*>(&rec);
	auto* pBU = dynamic_cast<Kvz_TBudgetRighe*>(&rec);
	DataInt& esercizio = bBudget ? pBU->f_Esercizio : pPB->f_Esercizio;
	DataInt& mese = bBudget ? pBU->f_Mese : pPB->f_Mese;
	DataStr& conto = bBudget ? pBU->f_ContoKvz : pPB->f_ContoKvz;
	DataStr& cdc = bBudget ? pBU->f_CentroCommessa : pPB->f_CentroCommessa;

	auto uguale = [&](LPCTSTR param, DataObj& colonna, const DataObj& valore) {
		if (bDefinisci)
		{
			table.AddParam(param, colonna);
			table.AddFilterColumn(colonna);
		}
		table.SetParamValue(param, valore);
	};
	auto confronto = [&](LPCTSTR pDa, LPCTSTR pA, DataObj& colonna, int ope, const DataObj& da, const DataObj& a) {
		if (bDefinisci)
		{
			table.AddParam(pDa, colonna);
			if (ope == 6)
			{
				table.AddParam(pA, colonna);
				table.AddBetweenColumn(colonna);
			}
			else
				table.AddFilterColumn(colonna, kOperatori[ope]);
		}
		table.SetParamValue(pDa, da);
		if (ope == 6)
			table.SetParamValue(pA, a);
	};

	if (bBudget)
		uguale("p17", pBU->f_TipoBudget, def.f_SelBudget ? def.f_TipoBudget : m_TipoBudget);
	uguale("p1", esercizio, AnnoRighe(def));

	ASSERT_RELEASE_TRACE(!m_MeseFinale.IsEmpty(), "!m_FinoAlMese.IsEmpty()", kSource);
	const MesiSimbolo mesi = MesiRighe(def);
	singleMonth = mesi.bUnMese ? 1 : 0;
	confronto("p3", "p4", mese, 6, DataInt(mesi.da), DataInt(mesi.a));

	const int opeConto = def.f_TipoOpeConto.GetItemValue();
	if (opeConto != 8)
		uguale("p14", cdc, DataStr(""));
	if (opeConto <= 6)
		confronto("p5", "p6", conto, opeConto, def.f_ValDaConto, def.f_ValAConto);
	else if (opeConto == 7)
	{
		if (bDefinisci)
			table.AddParam("p5", conto);
		kvz_formula::FiltroModello(table, "p5", conto, def.f_ValDaConto, bDefinisci);
	}
	// A list is matched entry by entry inside the query (see ValorizzaPianoBaseLocale).

	if (bBudget)
		return;
	if (def.f_WhereSaldo)
		confronto("p7", "p8", pPB->f_SaldoContabile, def.f_TipoOpeSaldo.GetItemValue(), def.f_ValDaSaldo, def.f_ValASaldo);
	if (def.f_WhereRateo)
		confronto("p9", "p10", pPB->f_ImportoRateo, def.f_TipoOpeRateo.GetItemValue(), def.f_ValDaRateo, def.f_ValARateo);
	if (def.f_WhereTotAss)
		confronto("p11", "p12", pPB->f_TotaleAssestato, def.f_TipoOpeTotAss.GetItemValue(), def.f_ValDaTotAss,
				  def.f_ValATotAss);
}

Kvz_New_MngFormula::MesiSimbolo Kvz_New_MngFormula::MesiRighe(const Kvz_TSimboliPianoBase& def) const
{
	// An open upper bound is the last month computed.
	const int ultimo = UltimoMese();
	const int fino = def.f_ValAMeseConst && def.f_ValAMese.GetValue() != 0 ? def.f_ValAMese.GetValue() : 0;
	MesiSimbolo m;
	if (Kvz_SommaMesiDelCalcolo(def))
	{
		// Summed afterwards from the months read one by one: the months computed and the bounds
		// of the definition's own.
		// "<=" and "<" are the year to date: they read from January whatever month the run begins.
		const int ope = def.f_TipoOpeMese.GetItemValue();
		m.da = ope == 1 || ope == 3 ? 1 : std::max(m_MeseIniziale.GetValue(), 1);
		m.a = std::max(ultimo, 1);
		for (int limite : {def.f_ValDaMeseConst ? def.f_ValDaMese.GetValue() : 0, fino})
			if (limite >= 1 && limite <= 12)
			{
				m.da = std::min(m.da, limite);
				m.a = std::max(m.a, limite);
			}
		return m;
	}
	if (!def.f_ValDaMeseConst)
	{
		// "=" the month of the calculation: each month computed reads its own rows.
		m.da = m_MeseIniziale.GetValue();
		m.a = fino ? fino : ultimo;
		return m;
	}
	// A month of the definition, compared by the operator.
	const int v = def.f_ValDaMese.GetValue();
	switch (def.f_TipoOpeMese.GetItemValue())
	{
	case 0:  // =
		m.da = m.a = v;
		m.bUnMese = true;
		break;
	case 1:  // <=
		m.da = 1;
		m.a = v;
		break;
	case 2:  // >=
		m.da = v;
		m.a = ultimo;
		break;
	case 3:  // <
		m.da = 1;
		m.a = v - 1;
		break;
	case 4:  // >
		m.da = v + 1;
		m.a = ultimo;
		break;
	case 5:  // <>
		m.da = 1;
		m.a = ultimo;
		m.escluso = v;
		break;
	default:  // between
		m.da = v;
		m.a = fino ? fino : ultimo;
		m.bUnMese = fino == v;
		break;
	}
	return m;
}

void Kvz_New_MngFormula::SommaMesiDelCalcolo(const Kvz_TSimboliPianoBase& def, Kvz_New_Simbolo& simbolo) const
{
	if (!Kvz_SommaMesiDelCalcolo(def))
		return;
	const int ope = def.f_TipoOpeMese.GetItemValue();
	// What an operator leaves open ends at the months computed, but "<=" and "<", the year to
	// date, which begin in January.
	const int primo = std::max(m_MeseIniziale.GetValue(), 1), ultimo = UltimoMese();
	std::array<double, 12> mesi{};
	for (int m = 0; m < 12; ++m)
		mesi[static_cast<size_t>(m)] = simbolo.m_Valori[m].GetValue();
	for (int m = 1; m <= 12; ++m)
	{
		// The bounds from month m: the definition's own month, or m itself.
		const int bound = def.f_ValDaMeseConst ? def.f_ValDaMese.GetValue() : m;
		int da = primo, a = ultimo, escluso = 0;
		switch (ope)
		{
		case 0: da = a = bound; break;
		case 1: da = 1; a = bound; break;
		case 2: da = bound; break;
		case 3: da = 1; a = bound - 1; break;
		case 4: da = bound + 1; break;
		case 5: escluso = bound; break;
		default:
			da = bound;
			a = !def.f_ValAMeseConst ? m : def.f_ValAMese.GetValue() != 0 ? def.f_ValAMese.GetValue() : ultimo;
			break;
		}
		double somma = 0;
		for (int k = std::max(da, 1); k <= std::min(a, 12); ++k)
			if (k != escluso)
				somma = FormatHelpers::AddDecimals(somma, mesi[static_cast<size_t>(k - 1)]);
		simbolo.m_Valori[m - 1] = somma;
	}
}

int Kvz_New_MngFormula::SceltaImporto(const Kvz_TSimboliPianoBase& def) const
{
	const int modo = m_Modo.GetItemValue();
	return IsBudget(def) ? 0 : (modo >= 1 && modo <= 3) ? modo - 1 : def.f_SelSaldo ? 0 : def.f_SelRateo ? 1 : 2;
}

CString Kvz_New_MngFormula::ValoreRigaSql(const Kvz_TSimboliPianoBase& def) const
{
	const CString mastri = CString(
		fmt::format("({}, {})", DataEnum(E_TIPOMASTRO, 0).GetValue(), DataEnum(E_TIPOMASTRO, 4).GetValue()));
	if (IsBudget(def))
	{
		// A budget row has no ledger kind of its own: its account's gives the sign, as for the
		// base plan's rows.
		if (!Kvz_SegnoDaMastro(def))
			return Quotato("ImportoMese");
		const CString b = Quotato(Kvz_TBudgetRighe::GetStaticName());
		return CString(fmt::format("(CASE WHEN (SELECT a.\"TipoMastro\" FROM {} a WHERE a.\"Esercizio\" = {}.\"Esercizio\" "
								   "AND a.\"ContoKvz\" = {}.\"ContoKvz\") IN {} THEN -1 ELSE 1 END) * \"ImportoMese\"",
								   Quotato(Kvz_TAnagContiKvz::GetStaticName()).str(), b.str(), b.str(), mastri.str()));
	}
	const int scelta = SceltaImporto(def);
	// The adjusted value: the balance where there is no accrual, else the adjusted total.
	CString valore = scelta == 0   ? Quotato("SaldoContabile")
					 : scelta == 1 ? Quotato("ImportoRateo")
								   : CString(fmt::format("(CASE WHEN ABS(\"ImportoRateo\") < {:.17g} THEN "
														"\"SaldoContabile\" ELSE \"TotaleAssestato\" END)",
														GetMonEpsilon()));
	if (Kvz_SegnoDaMastro(def))
		valore = CString(fmt::format("(CASE WHEN \"TipoMastro\" IN {} THEN -1 ELSE 1 END) * {}", mastri.str(), valore.str()));
	return valore;
}

void Kvz_New_MngFormula::FiltroElenco(const Kvz_TSimboliPianoBase& def, SqlTable& table, BOOL bDefinisci)
{
	if (bDefinisci)
	{
		// Only rows some entry takes, matched as the signed sum matches them, through the index
		// on the account.
		const bool bConto = ElencoPerConto(def);
		const CString l = Quotato(Kvz_TElencoContiSimboloPBase::GetStaticName());
		table.m_strFilter += CString(fmt::format(
			" AND ({}\"CentroCommessa\", \"TipoCentroComm\") IN (SELECT {}l.\"CentroCommessa\", l.\"TipoCentroComm\" "
			"FROM {} l WHERE l.\"Esercizio\" = ? AND l.\"ModelloRiclassific\" = ? AND l.\"NomeSimbolo\" = ?)",
			bConto ? "\"ContoKvz\", " : "", bConto ? "l.\"ContoSelez\", " : "", l.str()));
		Kvz_TElencoContiSimboloPBase elenco;  // the types of the parameters
		table.AddParam("p18e", elenco.f_Esercizio);
		table.AddParam("p23e", elenco.f_ModelloRiclassific);
		table.AddParam("p13e", elenco.f_NomeSimbolo);
	}
	table.SetParamValue("p18e", m_Esercizio);
	table.SetParamValue("p23e", m_Modello);
	table.SetParamValue("p13e", def.f_NomeSimbolo);
}

CString Kvz_New_MngFormula::ChiaveTesto(const CString& strTesto)
{
	std::string s = strTesto.str();
	for (char& c : s)
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char>(c - 'A' + 'a');
	return CString(s);
}

CString Kvz_New_MngFormula::ChiaveVoce(const Kvz_TSimboliPianoBase& def, const CString& strConto,
									   const CString& strCentro, long long tipoCentro)
{
	// As the engine's list matches: centre or job and its kind, and the account when filtered.
	return CString(fmt::format("{}\x1f{}\x1f{}", ChiaveTesto(strCentro).str(), tipoCentro,
							   ElencoPerConto(def) ? ChiaveTesto(strConto).str() : std::string()));
}

BOOL Kvz_New_MngFormula::LeggiRighePianoBase(const Kvz_TSimboliPianoBase& def,
											 const std::function<void(const RigaPianoBase&)>& riga, bool& bUnMese)
{
	bUnMese = false;
	const CString errore = ErroreDefinizione(def);
	if (!errore.IsEmpty())
	{
		Messaggio(CString::Formatted(AfxLoadSourceString("Il simbolo %s (piano base) modello %s: %s.", kSource),
									 def.f_NomeSimbolo.GetString().GetString(), m_Modello.GetString().GetString(),
									 errore.GetString()));
		return FALSE;
	}
	const bool bBudget = IsBudget(def);
	std::unique_ptr<SqlRecord> pRec;
	if (bBudget)
		pRec = std::make_unique<Kvz_TBudgetRighe>();
	else
		pRec = std::make_unique<Kvz_TPianoBaseRighe>();
	try
	{
		SqlTable t(pRec.get(), Sessione());
		t.Open(FALSE);
		DataStr conto, centro;
		DataLng tipoCentro;
		DataInt mese;
		DataDbl valore;
		t.SelectSqlFun(Quotato("ContoKvz"), conto);
		t.SelectSqlFun(Quotato("CentroCommessa"), centro);
		t.SelectSqlFun(Quotato("TipoCentroComm"), tipoCentro);
		t.SelectSqlFun(Quotato("Mese"), mese);
		// Row by row, neither grouped nor sorted: SQLite cannot keep the index's order through
		// a list's IN on three columns and would sort every row in a temporary b-tree, which
		// costs more than the reading; the caller sums rows of the same key and month.
		t.SelectSqlFun(ValoreRigaSql(def), valore);
		int singleMonth = 0;
		ComponiWhere(def, t, *pRec, TRUE, singleMonth);
		if (def.f_TipoOpeConto.GetItemValue() == 8)
			FiltroElenco(def, t, TRUE);
		const int escluso = MesiRighe(def).escluso;
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			if (mese.GetValue() != escluso)
				riga(RigaPianoBase{conto.GetString(), centro.GetString(), tipoCentro.GetValue(), mese.GetValue(),
								   valore.GetValue()});
		t.Close();
		bUnMese = singleMonth != 0;
	}
	catch (const std::exception& e)
	{
		MostraErroreSql(e, "Kvz_New_MngFormula::LeggiRighePianoBase");
		return FALSE;
	}
	return TRUE;
}

void Kvz_New_MngFormula::ComponiSqlElenco(const Kvz_TSimboliPianoBase& def, const CString& tabella, bool bContoFiltrato,
										  CString& elencoSegno, CString& elencoFiltro) const
{
	// Each row counts once per list entry that takes it, with that entry's sign; the
	// ledger-kind sign rule applies per row. The rows are summed per month and what the
	// entries match (centre or job, its kind, the account when filtered), so the entries'
	// signs are summed once per group, not once per row.
	const CString l = Quotato(Kvz_TElencoContiSimboloPBase::GetStaticName());
	CString corrispondenza = "l.\"Esercizio\" = ? AND l.\"ModelloRiclassific\" = ? AND l.\"NomeSimbolo\" = ? AND "
							 "l.\"CentroCommessa\" = " +
							 tabella + ".\"CentroCommessa\" AND l.\"TipoCentroComm\" = " + tabella +
							 ".\"TipoCentroComm\"";
	if (bContoFiltrato)
		corrispondenza += " AND l.\"ContoSelez\" = " + tabella + ".\"ContoKvz\"";
	const CString valore = ValoreRigaSql(def);
	elencoSegno = CString(fmt::format("SUM({}) * (SELECT SUM(CASE WHEN l.\"SegnoConto\" = {} THEN 1 ELSE -1 END) "
									  "FROM {} l WHERE {})",
									  valore.str(), DataEnum(E_KVZ_SEGNOCONTO, 0).GetValue(), l.str(),
									  corrispondenza.str()));
	elencoFiltro = CString(fmt::format("EXISTS (SELECT 1 FROM {} l WHERE {})", l.str(), corrispondenza.str()));
}

BOOL Kvz_New_MngFormula::ValorizzaPianoBaseLocale(const Kvz_TSimboliPianoBase& def, Kvz_New_Simbolo& simbolo)
{
	const bool bBudget = IsBudget(def);
	const bool bElenco = def.f_TipoOpeConto.GetItemValue() == 8;
	const bool bContoFiltrato = Kvz_ElencoPerConto(def);
	const bool bSegnoMastro = Kvz_SegnoDaMastro(def) && !bBudget;
	const int scelta = SceltaImporto(def);

	// In a run, a list over centres or jobs with all their accounts and no filter on the amounts
	// is summed from the year's sums per centre, read once for every such list of the run.
	if (bElenco && !bBudget && !ElencoPerConto(def) && !def.f_WhereSaldo && !def.f_WhereRateo && !def.f_WhereTotAss)
		if (Kvz_New_LettureStabili* pLetture = Letture())
			return ValorizzaElencoCentri(*pLetture, def, simbolo);

	CString strMese, expr[4];
	ComponiSelect(def, strMese, expr[0], expr[1], expr[2], expr[3]);
	const CString tabella = Quotato(bBudget ? Kvz_TBudgetRighe::GetStaticName() : Kvz_TPianoBaseRighe::GetStaticName());
	const double eps = GetMonEpsilon();
	// Only a list selects a signed sum and filters by its entries.
	CString elencoSegno, elencoFiltro;
	if (bElenco)
		ComponiSqlElenco(def, tabella, bContoFiltrato, elencoSegno, elencoFiltro);

	Kvz_New_MngFormula* pRadice = m_pRadice ? m_pRadice : this;
	const bool bUnoAUno = bElenco || def.f_AggregFunction.GetItemValue() == 5;
	// The shape of the query: what the select, the filters and the sort depend on.
	const CString forma = CString(fmt::format(
		"{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{:.17g}", bBudget, bElenco, bContoFiltrato, bSegnoMastro, scelta,
		def.f_AggregFunction.GetItemValue(), def.f_TipoOpeConto.GetItemValue(), expr[3].str(),
		def.f_WhereSaldo ? def.f_TipoOpeSaldo.GetItemValue() : -1, def.f_WhereRateo ? def.f_TipoOpeRateo.GetItemValue() : -1,
		def.f_WhereTotAss ? def.f_TipoOpeTotAss.GetItemValue() : -1, eps));
	auto& pCursore = pRadice->m_CursoriPianoBase[forma];
	const BOOL bDefinisci = !pCursore;
	try
	{
		if (bDefinisci)
		{
			pCursore = std::make_unique<Kvz_New_Cursore>();
			if (bBudget)
				pCursore->pRec = std::make_unique<Kvz_TBudgetRighe>();
			else
				pCursore->pRec = std::make_unique<Kvz_TPianoBaseRighe>();
			pCursore->pTable = std::make_unique<SqlTable>(pCursore->pRec.get(), pRadice->Sessione());
			pCursore->pTable->Open(FALSE, FALSE, TRUE);
		}
		Kvz_New_Cursore& c = *pCursore;
		SqlTable& table = *c.pTable;
		DataInt& colMese = bBudget ? static_cast<Kvz_TBudgetRighe&>(*c.pRec).f_Mese
								   : static_cast<Kvz_TPianoBaseRighe&>(*c.pRec).f_Mese;
		Kvz_TElencoContiSimboloPBase elenco;  // the types of the list's parameters
		if (bDefinisci)
		{
			table.SelectSqlFun(strMese, c.mese);
			if (bElenco)
			{
				// The parameters of the signed sum come first in the text, so they are added first.
				table.SelectSqlFun(elencoSegno, c.valori[0]);
				table.AddParam("p18", elenco.f_Esercizio);
				table.AddParam("p23", elenco.f_ModelloRiclassific);
				table.AddParam("p13", elenco.f_NomeSimbolo);
			}
			else
			{
				for (int i = 0; i < 3; ++i)
					table.SelectSqlFun(expr[i], c.valori[i]);
				if (!expr[3].IsEmpty())
				{
					table.SelectSqlFun(expr[3], c.mastro);
					c.bMastro = true;
				}
			}
		}
		int singleMonth = 0;
		ComponiWhere(def, table, *c.pRec, bDefinisci, singleMonth);
		if (bElenco)
			FiltroElenco(def, table, bDefinisci);
		if (bDefinisci)
		{
			if (bUnoAUno && !bElenco)
				table.AddSortColumn(colMese);
			else
				table.AddGroupByColumn(colMese);
			if (bElenco)
			{
				auto* pPB = dynamic_cast<Kvz_TPianoBaseRighe*>(c.pRec.get());
				auto* pBU = dynamic_cast<Kvz_TBudgetRighe*>(c.pRec.get());
				table.AddGroupByColumn(bBudget ? pBU->f_CentroCommessa : pPB->f_CentroCommessa);
				table.AddGroupByColumn(bBudget ? pBU->f_TipoCentroComm : pPB->f_TipoCentroComm);
				if (bContoFiltrato)
					table.AddGroupByColumn(bBudget ? pBU->f_ContoKvz : pPB->f_ContoKvz);
			}
		}
		if (bElenco)
		{
			table.SetParamValue("p18", m_Esercizio);
			table.SetParamValue("p23", m_Modello);
			table.SetParamValue("p13", def.f_NomeSimbolo);
		}

		// A list gives a row per group, in month order: a month's value is its rows' sum.
		int meseSommato = -1;
		double somma = 0;
		const int escluso = MesiRighe(def).escluso;
		for (table.Query(); !table.IsEOF(); table.MoveNext())
		{
			if (c.mese.GetValue() == escluso)
				continue;
			double v;
			if (bElenco)
			{
				v = c.valori[0].GetValue();
				if (c.mese.GetValue() == meseSommato)
					v += somma;
				meseSommato = c.mese.GetValue();
				somma = v;
			}
			else
			{
				const double saldo = c.valori[0].GetValue(), rateo = c.valori[1].GetValue(), totale = c.valori[2].GetValue();
				v = scelta == 0 ? saldo : scelta == 1 ? rateo : (std::fabs(rateo) < eps ? saldo : totale);
				if (c.bMastro && bSegnoMastro && MastroInverte(c.mastro.GetValue()))
					v = -v;
			}
			// A symbol of one month is that month in every month; otherwise each month is its
			// own rows', and a month without rows stays 0.
			const int mese = c.mese.GetValue();
			if (singleMonth)
				for (DataDbl& valore : simbolo.m_Valori)
					valore = v;
			else if (mese >= 1 && mese <= 12)
				simbolo.m_Valori[mese - 1] = v;
		}
	}
	catch (const std::exception& e)
	{
		if (bDefinisci)
			pCursore.reset();
		MostraErroreSql(e, "Kvz_New_MngFormula::ValorizzaPianoBase");
		return FALSE;
	}
	return TRUE;
}

BOOL Kvz_New_MngFormula::ValorizzaElencoCentri(Kvz_New_LettureStabili& letture, const Kvz_TSimboliPianoBase& def,
											   Kvz_New_Simbolo& simbolo)
{
	const MesiSimbolo mesi = MesiRighe(def);
	const int da = mesi.da, a = mesi.a;
	std::array<double, 12> valori{};
	std::array<bool, 12> presenti{};
	try
	{
		const Kvz_New_LettureStabili::SommePerCentro& somme =
			letture.SommeCentri(AnnoRighe(def), da, a, ValoreRigaSql(def));
		// As the list's query: each centre's rows times its entries' summed signs, a month the
		// sum of its centres, as decimals (the server's sums are exact; the same half cent rounds
		// alike on every backend).
		for (const auto& [chiave, nSegno] : letture.SegniElenco(m_Esercizio, m_Modello, def.f_NomeSimbolo.GetString()))
		{
			auto it = somme.find(chiave);
			if (it == somme.end())
				continue;
			for (size_t m = 0; m < 12; ++m)
				if (it->second.presenti[m])
				{
					valori[m] = FormatHelpers::AddDecimals(valori[m], it->second.mesi[m] * nSegno);
					presenti[m] = true;
				}
		}
	}
	catch (const std::exception& e)
	{
		MostraErroreSql(e, "Kvz_New_MngFormula::ValorizzaPianoBase");
		return FALSE;
	}
	// A symbol of one month is that month in every month; otherwise each month is its own rows',
	// and a month without rows stays as it is.
	for (size_t m = 0; m < 12; ++m)
	{
		if (!presenti[m] || !mesi.Letto(static_cast<int>(m) + 1))
			continue;
		if (mesi.bUnMese)
			for (DataDbl& valore : simbolo.m_Valori)
				valore = valori[m];
		else
			simbolo.m_Valori[m] = valori[m];
	}
	return TRUE;
}

DataInt Kvz_New_MngFormula::AnnoRighe(const Kvz_TSimboliPianoBase& def) const
{
	return def.f_ValDaEsConst ? def.f_ValDaEs : m_Esercizio;
}

std::vector<Kvz_New_MngFormula::VoceElencoEsterno> Kvz_New_MngFormula::VociElencoEsterno(const Kvz_TSimboliPianoBase& def,
																								   bool bElenco)
{
	std::vector<VoceElencoEsterno> voci;
	if (bElenco)
	{
		Kvz_TElencoContiSimboloPBase e;
		SqlTable t(&e, Sessione());
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		t.AddParam("p18", e.f_Esercizio);
		t.AddFilterColumn(e.f_Esercizio);
		t.AddParam("p23", e.f_ModelloRiclassific);
		t.AddFilterColumn(e.f_ModelloRiclassific);
		t.AddParam("p13", e.f_NomeSimbolo);
		t.AddFilterColumn(e.f_NomeSimbolo);
		t.SetParamValue("p18", m_Esercizio);
		t.SetParamValue("p23", m_Modello);
		t.SetParamValue("p13", def.f_NomeSimbolo);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			voci.push_back({e.f_ContoSelez, e.f_CentroCommessa, e.f_TipoCentroComm, e.f_SegnoConto.GetItemValue() != 0});
		t.Close();
	}
	else
		voci.push_back({DataStr(), DataStr(), DataEnum(E_KVZ_TIPOCENTROCOMM, 0), false});
	return voci;
}

Kvz_New_Cursore& Kvz_New_MngFormula::NuovoCursoreEsterno(Kvz_New_External& ext, const CString& forma, bool bBudget)
{
	Kvz_New_Cursore& c = ext.NuovoCursore(forma);
	SqlConnection* pConn = ext.GetConnection();
	if (bBudget)
		c.pRec = std::make_unique<Kvz_TBudgetR_Ext>(pConn);
	else
		c.pRec = std::make_unique<Kvz_TPBaseR_Ext>(pConn);
	c.pTable = std::make_unique<SqlTable>(c.pRec.get(), pConn->GetDefaultSqlSession());
	c.pTable->Open(FALSE, FALSE, TRUE);
	c.pTable->SelectAll();
	return c;
}

std::set<CString> Kvz_New_MngFormula::ContiInversiEsterni(Kvz_New_External& ext, const Kvz_TSimboliPianoBase& def) const
{
	std::set<CString> contiInversi;
	Kvz_TAnagContiKvz_Ext conto(ext.GetConnection());
	SqlTable tc(&conto, ext.GetConnection()->GetDefaultSqlSession());
	tc.Open(FALSE, FALSE, TRUE);
	tc.SelectAll();
	tc.AddParam("p18", conto.f_Esercizio);
	tc.AddFilterColumn(conto.f_Esercizio);
	tc.SetParamValue("p18", AnnoRighe(def));
	for (tc.Query(); !tc.IsEOF(); tc.MoveNext())
		if (MastroInverte(conto.f_TipoMastro.GetValue()))
			contiInversi.insert(ChiaveTesto(conto.f_ContoKvz.GetString()));
	tc.Close();
	return contiInversi;
}

BOOL Kvz_New_MngFormula::Ext_ValorizzaPianoBase(const DataStr& aAzienda, Kvz_New_Simbolo& simbolo,
												const Kvz_TSimboliPianoBase& def)
{
	Kvz_New_External* pExternal = GetDatabase(aAzienda);
	if (!pExternal->GetConnection())
		return TRUE;  // said once when the connection failed; the symbol stays 0
	const bool bBudget = IsBudget(def);
	const int opeConto = def.f_TipoOpeConto.GetItemValue();
	const bool bElenco = opeConto == 8;
	const bool bContoFiltrato = Kvz_ElencoPerConto(def);
	const int scelta = SceltaImporto(def);
	const double eps = GetMonEpsilon();

	try
	{
		// The list's entries are the current company's; other symbols read once, unfiltered.
		const std::vector<VoceElencoEsterno> voci = VociElencoEsterno(def, bElenco);

		const CString forma = CString(fmt::format("PB|{}|{}|{}", bBudget, opeConto, bContoFiltrato));
		Kvz_New_Cursore* pCursore = pExternal->Cursore(forma);
		const bool bDefinisci = !pCursore;
		if (bDefinisci)
		{
			pCursore = &NuovoCursoreEsterno(*pExternal, forma, bBudget);
		}
		Kvz_New_Cursore& c = *pCursore;
		SqlTable& t = *c.pTable;
		auto* pPB = dynamic_cast<Kvz_TPBaseR_Ext*>(c.pRec.get());
		auto* pBU = dynamic_cast<Kvz_TBudgetR_Ext*>(c.pRec.get());
		DataInt& colMese = bBudget ? pBU->f_Mese : pPB->f_Mese;
		DataStr& colConto = bBudget ? pBU->f_ContoKvz : pPB->f_ContoKvz;
		DataStr& colCdc = bBudget ? pBU->f_CentroCommessa : pPB->f_CentroCommessa;
		DataLng& colTipoCdc = bBudget ? pBU->f_TipoCentroComm : pPB->f_TipoCentroComm;
		auto filtro = [&](LPCTSTR param, DataObj& colonna, const DataObj& valore, LPCTSTR ope = nullptr) {
			if (bDefinisci)
			{
				t.AddParam(param, colonna);
				t.AddFilterColumn(colonna, ope);
			}
			t.SetParamValue(param, valore);
		};
		auto tra = [&](DataObj& colonna, const DataObj& da, const DataObj& a, LPCTSTR p1, LPCTSTR p2) {
			if (bDefinisci)
			{
				t.AddParam(p1, colonna);
				t.AddParam(p2, colonna);
				t.AddBetweenColumn(colonna);
			}
			t.SetParamValue(p1, da);
			t.SetParamValue(p2, a);
		};
		if (bBudget)
			filtro("p17", pBU->f_TipoBudget,
				   DataLng(static_cast<long>((def.f_SelBudget ? def.f_TipoBudget : m_TipoBudget).GetValue())));
		filtro("p31", bBudget ? pBU->f_Esercizio : pPB->f_Esercizio, def.f_ValDaEsConst ? def.f_ValDaEs : m_Esercizio);
		ASSERT_RELEASE_TRACE(!m_MeseFinale.IsEmpty(), "!m_FinoAlMese.IsEmpty()", kSource);
		const MesiSimbolo mesi = MesiRighe(def);
		const bool singleMonth = mesi.bUnMese;
		tra(colMese, DataInt(mesi.da), DataInt(mesi.a), "p3", "p4");
		if (!bElenco)
		{
			filtro("p14", colCdc, DataStr(""));
			if (opeConto <= 5)
				filtro("p5", colConto, def.f_ValDaConto, kOperatori[opeConto]);
			else if (opeConto == 6)
				tra(colConto, def.f_ValDaConto, def.f_ValAConto, "p5", "p6");
			else
			{
				if (bDefinisci)
					t.AddParam("p5", colConto);
				kvz_formula::FiltroModello(t, "p5", colConto, def.f_ValDaConto, bDefinisci);
			}
		}
		else if (bDefinisci)
		{
			t.AddParam("p16", colTipoCdc);
			t.AddFilterColumn(colTipoCdc);
			t.AddParam("p15", colCdc);
			t.AddFilterColumn(colCdc);
			if (bContoFiltrato)
			{
				t.AddParam("p5", colConto);
				t.AddFilterColumn(colConto);
			}
		}
		// The grouping by month needs the rows in month order.
		if (bDefinisci)
			t.AddSortColumn(colMese);

		// The ledger-kind sign rule as on the current company's rows: a list's or single rows'; a
		// list's budget rows by their account's ledger kind there.
		const bool bSegnoMastro = !bBudget && (bElenco || def.f_AggregFunction.GetItemValue() == 5) && Kvz_SegnoDaMastro(def);
		const std::set<CString> contiInversi =
			bBudget && bElenco && Kvz_SegnoDaMastro(def) ? ContiInversiEsterni(*pExternal, def) : std::set<CString>();
		auto valore = [&]() -> double {
			if (bBudget)
				return contiInversi.count(ChiaveTesto(pBU->f_ContoKvz.GetString())) ? -pBU->f_ImportoMese.GetValue()
																					 : pBU->f_ImportoMese.GetValue();
			const double saldo = pPB->f_SaldoContabile.GetValue(), rateo = pPB->f_ImportoRateo.GetValue();
			const double v =
				scelta == 0 ? saldo : scelta == 1 ? rateo : std::fabs(rateo) < eps ? saldo : pPB->f_TotaleAssestato.GetValue();
			return bSegnoMastro && MastroInverte(pPB->f_TipoMastro.GetValue()) ? -v : v;
		};
		for (const VoceElencoEsterno& voce : voci)
		{
			if (bElenco)
			{
				t.SetParamValue("p16", DataLng(static_cast<long>(voce.tipo.GetValue())));
				t.SetParamValue("p15", voce.cdc);
				if (bContoFiltrato)
					t.SetParamValue("p5", voce.conto);
			}
			// A list always sums its signed amounts and adds each month to what the other
			// entries gave; a symbol of one month is that month in every month, every entry's.
			Kvz_New_AggregatoMese aggregato(bElenco ? 0 : def.f_AggregFunction.GetItemValue(), [&](int mese, double v) {
				for (int m = singleMonth ? 1 : mese; m <= (singleMonth ? 12 : mese); ++m)
					simbolo.m_Valori[m - 1] = bElenco ? simbolo.m_Valori[m - 1].GetValue() + v : v;
			});
			for (t.Query(); !t.IsEOF(); t.MoveNext())
				if (colMese.GetValue() != mesi.escluso)
					aggregato.Riga(colMese.GetValue(), voce.bSottrae ? -valore() : valore());
			aggregato.Chiudi();
		}
	}
	catch (const std::exception& e)
	{
		AfxMessageBox(CString(std::string(e.what()).substr(0, 255)));
		return FALSE;
	}
	return TRUE;
}

std::vector<Kvz_ContoLivello> Kvz_ContiDellaCondizione(SqlConnection* pConn, const DataInt& aEsercizio, int ope,
													   const DataStr& aDa, const DataStr& aA)
{
	Kvz_TAnagContiKvz_Ext rec(pConn);
	auto apri = [&](SqlTable& t) {
		t.Open(FALSE);
		t.SelectAll();
		t.AddParam("p18", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
	};
	// The accounts' parents by the account's key (absent: no such account in the year).
	std::map<CString, std::optional<CString>> padri;
	// The selected accounts first.
	std::vector<Kvz_ContoLivello> conti;
	{
		SqlTable t(&rec, pConn->GetDefaultSqlSession());
		apri(t);
		t.AddParam("p20", rec.f_ContoKvz);
		if (ope == 6)
		{
			t.AddParam("p21", rec.f_ContoKvz);
			t.AddBetweenColumn(rec.f_ContoKvz);
		}
		else if (ope == 7)
			t.AddFilterColumn(rec.f_ContoKvz, "LIKE");
		else
			t.AddFilterColumn(rec.f_ContoKvz, kOperatori[std::clamp(ope, 0, 5)]);
		t.AddSortColumn(rec.f_ContoKvz);
		t.SetParamValue("p18", aEsercizio);
		if (ope == 7)
			t.SetParamValue("p20", DataStr(kvz_formula::ModelloLike(aDa.GetString())));
		else
			t.SetParamValue("p20", aDa);
		if (ope == 6)
			t.SetParamValue("p21", aA);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			conti.push_back({rec.f_ContoKvz.GetString(), rec.f_Descrizione.GetString(), 0});
			padri[Kvz_New_MngFormula::ChiaveTesto(rec.f_ContoKvz.GetString())] =
				Kvz_New_MngFormula::ChiaveTesto(rec.f_ContoKvzPadre.GetString());
		}
		t.Close();
	}
	// A few selected accounts climb by key, as many reads as their levels; many read the whole
	// year once.
	constexpr size_t kPerChiave = 64;
	const bool bTutti = conti.size() > kPerChiave;
	if (bTutti)
	{
		SqlTable t(&rec, pConn->GetDefaultSqlSession());
		apri(t);
		t.SetParamValue("p18", aEsercizio);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			padri[Kvz_New_MngFormula::ChiaveTesto(rec.f_ContoKvz.GetString())] =
				Kvz_New_MngFormula::ChiaveTesto(rec.f_ContoKvzPadre.GetString());
		t.Close();
	}
	std::unique_ptr<SqlTable> pPerChiave;
	auto padre = [&](const CString& chiave) -> const std::optional<CString>& {
		auto it = padri.find(chiave);
		if (it != padri.end() || bTutti)
		{
			static const std::optional<CString> kNessuno;
			return it == padri.end() ? kNessuno : it->second;
		}
		if (!pPerChiave)
		{
			pPerChiave = std::make_unique<SqlTable>(&rec, pConn->GetDefaultSqlSession());
			apri(*pPerChiave);
			pPerChiave->AddParam("p22", rec.f_ContoKvz);
			pPerChiave->AddFilterColumn(rec.f_ContoKvz);
		}
		std::optional<CString> trovato;
		pPerChiave->SetParamValue("p18", aEsercizio);
		pPerChiave->SetParamValue("p22", DataStr(chiave));
		// The database may fold more letters than the key does: the account whose key it is.
		for (pPerChiave->Query(); !pPerChiave->IsEOF(); pPerChiave->MoveNext())
			if (Kvz_New_MngFormula::ChiaveTesto(rec.f_ContoKvz.GetString()) == chiave)
				trovato = Kvz_New_MngFormula::ChiaveTesto(rec.f_ContoKvzPadre.GetString());
		return padri.emplace(chiave, std::move(trovato)).first->second;
	};
	auto livello = [&](const CString& strConto) {
		int n = 1;
		CString c = Kvz_New_MngFormula::ChiaveTesto(strConto);
		// Bounded: a register whose parents go round never ends the climb.
		for (; n < 64; ++n)
		{
			const std::optional<CString>& p = padre(c);
			if (!p || p->IsEmpty() || !padre(*p))
				break;
			c = *p;
		}
		return n;
	};
	for (Kvz_ContoLivello& c : conti)
		c.livello = livello(c.conto);
	if (pPerChiave && pPerChiave->IsOpen())
		pPerChiave->Close();
	return conti;
}

CString Kvz_TestoLivelliConti(const CString& strNome, const std::vector<Kvz_ContoLivello>& conti)
{
	std::map<int, CString> esempi;  // the first account of each level
	for (const Kvz_ContoLivello& c : conti)
		esempi.try_emplace(c.livello, c.conto);
	if (esempi.size() < 2)
		return "";
	std::string livelli;
	for (const auto& [n, conto] : esempi)
		livelli += fmt::format("{}{} {}: {}", livelli.empty() ? "" : ", ",
							   AfxLoadSourceString("livello", kSource).str(), n, conto.str());
	return CString::Formatted(AfxLoadSourceString("Il simbolo %s prende conti di piu' livelli del raggruppamento (%s): "
												  "gli importi di un conto sono anche nei conti che lo raggruppano e "
												  "verrebbero contati piu' volte.",
												  kSource),
							  strNome.GetString(), livelli.c_str());
}
