// The reads a run makes of what it does not write (symbols' definitions, model rows, the
// extra-accounting codes' months, the lists' entries, the base plan summed per centre): one
// query per table and year and model, or year and code, instead of one per row looked up; the
// rows are then found in memory.
#include <map>

#include <fmt/format.h>

#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRighe.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaComune.h"
#include "platform/plvgeneric/FormatHelpers.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
// The rows of one query, by their code as the database compares it.
template <class Rec>
using Gruppo = std::map<CString, std::unique_ptr<Rec>>;

// The group of rows under strGruppo, read by filtra (which defines the query's filters and sets
// their values) the first time it is asked for; the row of strChiave in it, null when none.
template <class Rec, class Filtra, class ChiaveDi>
const Rec* Cerca(std::map<CString, Gruppo<Rec>>& gruppi, SqlSession* pSession, const CString& strGruppo,
				 const CString& strChiave, Filtra filtra, ChiaveDi chiaveDi)
{
	// The first request for strGruppo reads all its rows with one query. The group is cached even
	// when empty, so it is never queried again. When two rows give the same key, emplace keeps the
	// first one read.
	auto it = gruppi.find(strGruppo);
	if (it == gruppi.end())
	{
		Gruppo<Rec> righe;
		Rec rec;
		SqlTable t(&rec, pSession);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		filtra(t, rec);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			// Each row is copied out because rec is overwritten by every MoveNext.
			auto p = std::make_unique<Rec>();
			*p = rec;
			righe.emplace(chiaveDi(rec), std::move(p));
		}
		t.Close();
		it = gruppi.emplace(strGruppo, std::move(righe)).first;
	}
	// strChiave must be built the same way as chiaveDi, through ChiaveTesto, or it never matches.
	auto riga = it->second.find(strChiave);
	return riga == it->second.end() ? nullptr : riga->second.get();
}

// The year, then \x1f, then the code as ChiaveTesto gives it. For example, year 3 with code "X"
// gives "3\x1f" followed by ChiaveTesto("X").
CString ChiaveAnnoCodice(const DataInt& aEsercizio, const DataStr& aCodice)
{
	return CString::Formatted("%d\x1f", aEsercizio.GetValue()) + Kvz_New_MngFormula::ChiaveTesto(aCodice.GetString());
}

// The registry tables keyed by year, model and name: a model's rows read together.
template <class Rec>
const Rec* CercaSimbolo(std::map<CString, Gruppo<Rec>>& gruppi, SqlSession* pSession, const DataInt& aEsercizio,
						const DataStr& aModello, const CString& strNome)
{
	// An empty name is never queried.
	if (strNome.IsEmpty())
		return nullptr;
	return Cerca(
		gruppi, pSession, ChiaveAnnoCodice(aEsercizio, aModello), Kvz_New_MngFormula::ChiaveTesto(strNome),
		[&](SqlTable& t, Rec& rec) {
			kvz_formula::FiltraAnnoModello(t, rec, aEsercizio, aModello);
		},
		[](const Rec& rec) { return Kvz_New_MngFormula::ChiaveTesto(rec.f_NomeSimbolo.GetString()); });
}
}  // namespace

// Holds one cache per table read. Each is filled on first request and kept until this object is
// destroyed.
struct Kvz_New_LettureStabili::Tabelle
{
	std::map<CString, Gruppo<Kvz_TAnagSimboli>> anagrafica;
	std::map<CString, Gruppo<Kvz_TSimboliCodiciRiclass>> riclass;
	std::map<CString, Gruppo<Kvz_TSimboliCodiciExtracont>> extracont;
	std::map<CString, Gruppo<Kvz_TSimboliPianoBase>> pianoBase;
	std::map<CString, Gruppo<Kvz_TSimboliOutputRiclass>> output;
	std::map<CString, Gruppo<Kvz_TRiclassificazioneRighe>> righe;
	std::map<CString, Gruppo<Kvz_TCodExtracontabili>> mesi;
	std::map<CString, RisultatiLetti> risultati;
	// A reference this class returns into one of these maps stays valid, since std::map never
	// moves its nodes.
	std::map<CString, SommePerCentro> somme;  // by year, months and value
	// By year and model, then by symbol name.
	std::map<CString, std::map<CString, std::map<std::pair<CString, long long>, int>>> segni;
	std::map<CString, std::array<double, 12>> valoriPianoBase;
};

Kvz_New_LettureStabili::Kvz_New_LettureStabili(SqlSession* pSession)
	: m_pSession(pSession), m_pTabelle(std::make_unique<Tabelle>())
{
}

Kvz_New_LettureStabili::~Kvz_New_LettureStabili() = default;

// Exposes the map for callers to fill and read. Nothing in this class writes it.
std::map<CString, std::array<double, 12>>& Kvz_New_LettureStabili::ValoriPianoBase()
{
	return m_pTabelle->valoriPianoBase;
}

// Calls leggi only the first time the table letter, year and code are asked for, then returns the
// cached answer, false included. The code goes through ChiaveTesto, so codes with the same
// ChiaveTesto share one entry.
bool Kvz_New_LettureStabili::Esiste(char cTabella, const DataInt& aEsercizio, const DataStr& aCodice,
									const std::function<bool()>& leggi)
{
	const CString chiave = CString::Formatted("%c\x1f%d\x1f%s", cTabella, aEsercizio.GetValue(),
											  Kvz_New_MngFormula::ChiaveTesto(aCodice.GetString()).GetString());
	auto it = m_Esistenze.find(chiave);
	if (it == m_Esistenze.end())
		it = m_Esistenze.emplace(chiave, leggi()).first;
	return it->second;
}

const Kvz_TAnagSimboli* Kvz_New_LettureStabili::Anagrafica(const DataInt& aEsercizio, const DataStr& aModello,
														   const CString& strNome)
{
	return CercaSimbolo(m_pTabelle->anagrafica, m_pSession, aEsercizio, aModello, strNome);
}

const Kvz_TSimboliCodiciRiclass* Kvz_New_LettureStabili::SimboloRiclass(const DataInt& aEsercizio,
																		const DataStr& aModello, const CString& strNome)
{
	return CercaSimbolo(m_pTabelle->riclass, m_pSession, aEsercizio, aModello, strNome);
}

const Kvz_TSimboliCodiciExtracont* Kvz_New_LettureStabili::SimboloExtracont(const DataInt& aEsercizio,
																			const DataStr& aModello,
																			const CString& strNome)
{
	return CercaSimbolo(m_pTabelle->extracont, m_pSession, aEsercizio, aModello, strNome);
}

const Kvz_TSimboliPianoBase* Kvz_New_LettureStabili::SimboloPianoBase(const DataInt& aEsercizio,
																	  const DataStr& aModello, const CString& strNome)
{
	return CercaSimbolo(m_pTabelle->pianoBase, m_pSession, aEsercizio, aModello, strNome);
}

const Kvz_TSimboliOutputRiclass* Kvz_New_LettureStabili::SimboloOutput(const DataInt& aEsercizio,
																	   const DataStr& aModello, const CString& strNome)
{
	return CercaSimbolo(m_pTabelle->output, m_pSession, aEsercizio, aModello, strNome);
}

const Kvz_TRiclassificazioneRighe* Kvz_New_LettureStabili::Riga(const DataInt& aEsercizio, const DataStr& aModello,
																const DataStr& aCodice)
{
	// As the reader: no year or no model finds nothing.
	if (aEsercizio.GetValue() == 0 || aModello.IsEmpty())
		return nullptr;
	return Cerca(
		m_pTabelle->righe, m_pSession, ChiaveAnnoCodice(aEsercizio, aModello),
		Kvz_New_MngFormula::ChiaveTesto(aCodice.GetString()),
		[&](SqlTable& t, Kvz_TRiclassificazioneRighe& rec) {
			kvz_formula::FiltraAnnoModello(t, rec, aEsercizio, aModello);
		},
		[](const Kvz_TRiclassificazioneRighe& rec) {
			return Kvz_New_MngFormula::ChiaveTesto(rec.f_CodRiclassificato.GetString());
		});
}

// Reads all months of one code with one query and keys them by the month's number as text. Month
// 0, year 0 or an empty code finds nothing without a query.
const Kvz_TCodExtracontabili* Kvz_New_LettureStabili::MeseExtracont(const DataInt& aEsercizio, const DataStr& aCodice,
																	int nMese)
{
	if (aEsercizio.GetValue() == 0 || aCodice.IsEmpty() || nMese == 0)
		return nullptr;
	return Cerca(
		m_pTabelle->mesi, m_pSession, ChiaveAnnoCodice(aEsercizio, aCodice), CString::Formatted("%d", nMese),
		[&](SqlTable& t, Kvz_TCodExtracontabili& rec) {
			t.AddParam("p1", rec.f_Esercizio);
			t.AddFilterColumn(rec.f_Esercizio);
			t.AddParam("p2", rec.f_CodExtracont);
			t.AddFilterColumn(rec.f_CodExtracont);
			t.SetParamValue("p1", aEsercizio);
			t.SetParamValue("p2", aCodice);
		},
		[](const Kvz_TCodExtracontabili& rec) { return CString::Formatted("%d", rec.f_Mese.GetValue()); });
}

// Returns null unless m_bScrittiDati is set, and always for a model in m_ModelliScritti. Otherwise
// it reads all the year's result rows of the model once, in the sorted order below, and keeps each
// row's position under (data kind, code, month). For a duplicate key, emplace keeps the first row
// in that order.
const Kvz_New_LettureStabili::RisultatiLetti* Kvz_New_LettureStabili::Risultati(const DataInt& aEsercizio,
																				const DataStr& aModello)
{
	const CString strModello = Kvz_New_MngFormula::ChiaveTesto(aModello.GetString());
	if (!m_bScrittiDati || m_ModelliScritti.count(strModello))
		return nullptr;
	const CString strGruppo = ChiaveAnnoCodice(aEsercizio, aModello);
	auto it = m_pTabelle->risultati.find(strGruppo);
	if (it == m_pTabelle->risultati.end())
	{
		RisultatiLetti letti;
		Kvz_TRiclassificato rec;
		SqlTable t(&rec, m_pSession);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		kvz_formula::FiltraAnnoModello(t, rec, aEsercizio, aModello);
		t.AddSortColumn(rec.f_TipoDatoPianoBase);
		t.AddSortColumn(rec.f_CodRiclassificato);
		t.AddSortColumn(rec.f_Mese);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			auto p = std::make_unique<Kvz_TRiclassificato>();
			*p = rec;
			letti.posizioni.emplace(std::make_tuple(static_cast<long>(rec.f_TipoDatoPianoBase.GetValue()),
													Kvz_New_MngFormula::ChiaveTesto(rec.f_CodRiclassificato.GetString()),
													static_cast<int>(rec.f_Mese.GetValue())),
									rec.f_Posizione.GetValue());
			letti.righe.push_back(std::move(p));
		}
		t.Close();
		it = m_pTabelle->risultati.emplace(strGruppo, std::move(letti)).first;
	}
	return &it->second;
}

// Switching off drops the shared reads, so switching on again starts from fresh queries. The
// plan-base values are cleared either way.
void Kvz_New_MngFormula::SetDefinizioniStabili(BOOL b)
{
	m_bDefinizioniStabili = b != FALSE;
	m_ValoriPianoBase.clear();
	if (!m_bDefinizioniStabili)
		m_pLetture.reset();
}

// Only the root engine holds the reads, created on its session at the first request. Nested
// engines get the root's. The result is null while stable definitions are off.
Kvz_New_LettureStabili* Kvz_New_MngFormula::Letture()
{
	Kvz_New_MngFormula& radice = Radice();
	if (!radice.m_bDefinizioniStabili)
		return nullptr;
	if (!radice.m_pLetture)
		radice.m_pLetture = std::make_shared<Kvz_New_LettureStabili>(radice.Sessione());
	return radice.m_pLetture.get();
}

// Sums the base plan per centre and kind, month by month, for months nDa..nA. Each year, month
// range and value expression is read once and cached, and the reference returned points into that
// cache.
const Kvz_New_LettureStabili::SommePerCentro& Kvz_New_LettureStabili::SommeCentri(const DataInt& aEsercizio, int nDa,
																				   int nA, const CString& strValore)
{
	const CString strChiave = CString(fmt::format("{}\x1f{}\x1f{}\x1f{}", aEsercizio.GetValue(), nDa, nA, strValore.str()));
	auto it = m_pTabelle->somme.find(strChiave);
	if (it != m_pTabelle->somme.end())
		return it->second;
	SommePerCentro somme;
	Kvz_TPianoBaseRighe rec;
	SqlTable t(&rec, m_pSession);
	t.Open(FALSE, FALSE, TRUE);
	DataInt mese;
	DataStr centro;
	DataLng tipo;
	DataDbl valore;
	t.SelectSqlFun("\"Mese\"", mese);
	t.SelectSqlFun("\"CentroCommessa\"", centro);
	t.SelectSqlFun("\"TipoCentroComm\"", tipo);
	// A server sums the groups by hashing; SQLite would sort the year's rows by text keys, which
	// costs more than the rows read once and summed here, and grows faster than they do.
	const BOOL bServer = m_pSession->GetSqlConnection()->IsServer();
	// On a server each row is already a SUM grouped by month, centre and kind. Otherwise each row
	// is a raw value, read unordered. The loop adds rows either way, so the two give the same
	// sums.
	t.SelectSqlFun(bServer ? "SUM(" + strValore + ")" : strValore, valore);
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.f_Mese);
	t.AddParam("p3", rec.f_Mese);
	// The month is restricted to the range set by p2 and p3.
	t.AddBetweenColumn(rec.f_Mese);
	if (bServer)
	{
		t.AddGroupByColumn(rec.f_Mese);
		t.AddGroupByColumn(rec.f_CentroCommessa);
		t.AddGroupByColumn(rec.f_TipoCentroComm);
	}
	else
		t.SetUnordered();
	t.SetParamValue("p1", aEsercizio);
	t.SetParamValue("p2", DataInt(nDa));
	t.SetParamValue("p3", DataInt(nA));
	SommeCentro* pUltima = nullptr;
	CString strUltimo;
	long nUltimo = 0;
	for (t.Query(); !t.IsEOF(); t.MoveNext())
	{
		const int m = mese.GetValue();
		// Rows of a month outside 1..12 are skipped, because they have no slot.
		if (m < 1 || m > 12)
			continue;
		// Codes that differ only in case are one group in the database: added up here too. The
		// rows of a centre follow each other mostly: its group looked up once for them.
		if (!pUltima || centro.GetString() != strUltimo || tipo.GetValue() != nUltimo)
		{
			strUltimo = centro.GetString();
			nUltimo = tipo.GetValue();
			// operator[] creates the centre's entry at its first row. The pointer stays valid
			// while later centres are inserted.
			pUltima = &somme[{Kvz_New_MngFormula::ChiaveTesto(strUltimo), nUltimo}];
		}
		SommeCentro& s = *pUltima;
		double& dMese = s.mesi[static_cast<size_t>(m - 1)];
		dMese = FormatHelpers::AddDecimals(dMese, valore.GetValue());
		// Marks the month as present, so a month whose rows sum to zero can be told from a month
		// with no rows.
		s.presenti[static_cast<size_t>(m - 1)] = true;
	}
	t.Close();
	return m_pTabelle->somme.emplace(strChiave, std::move(somme)).first->second;
}

// Counts, for each symbol of the model's lists and each (centre, kind) pair, +1 for every row
// whose SegnoConto equals value 0 of E_KVZ_SEGNOCONTO and -1 for every other row. For example, two
// such rows and one other give 1. The whole model is read once per year and model.
const std::map<std::pair<CString, long long>, int>& Kvz_New_LettureStabili::SegniElenco(const DataInt& aEsercizio,
																						 const DataStr& aModello,
																						 const CString& strNome)
{
	const CString strGruppo = ChiaveAnnoCodice(aEsercizio, aModello);
	auto it = m_pTabelle->segni.find(strGruppo);
	if (it == m_pTabelle->segni.end())
	{
		std::map<CString, std::map<std::pair<CString, long long>, int>> perSimbolo;
		Kvz_TElencoContiSimboloPBase rec;
		SqlTable t(&rec, m_pSession);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		kvz_formula::FiltraAnnoModello(t, rec, aEsercizio, aModello);
		const DataEnum somma(E_KVZ_SEGNOCONTO, 0);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			perSimbolo[Kvz_New_MngFormula::ChiaveTesto(rec.f_NomeSimbolo.GetString())]
					  [{Kvz_New_MngFormula::ChiaveTesto(rec.f_CentroCommessa.GetString()),
						static_cast<long long>(rec.f_TipoCentroComm.GetValue())}] +=
				rec.f_SegnoConto.GetValue() == somma.GetValue() ? 1 : -1;
		t.Close();
		it = m_pTabelle->segni.emplace(strGruppo, std::move(perSimbolo)).first;
	}
	// Symbols with no rows get this shared empty map, so the returned reference is always valid.
	static const std::map<std::pair<CString, long long>, int> kNessuno;
	auto simbolo = it->second.find(Kvz_New_MngFormula::ChiaveTesto(strNome));
	return simbolo == it->second.end() ? kNessuno : simbolo->second;
}
