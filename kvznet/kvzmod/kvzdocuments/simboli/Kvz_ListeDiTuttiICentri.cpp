#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_ListeDiTuttiICentri.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "kvznet/kvzmod/kvzdbl/KvzDblEnums.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_ViewCdcCommesse.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_NomiValidazione.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaComune.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_RicontoUtilizzi.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
const char* const kSource = "ListeDiTuttiICentri";

// A code as the database compares it (codes ignore ASCII case).
std::string Chiave(const CString& strCodice)
{
	return Kvz_NomiValidazione::Chiave(strCodice);
}

using ChiaveSimbolo = std::pair<std::string, std::string>;  // model, name

// fn() on each row of the year, read into rec.
template <class Rec, class Fn>
void PerOgniRiga(SqlSession* pSession, CBaseDocument* pDoc, const DataInt& aEsercizio, Rec& rec, Fn fn)
{
	SqlTable t(&rec, pSession, pDoc);
	t.Open(FALSE, FALSE, TRUE);
	t.SelectAll();
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.SetParamValue("p1", aEsercizio);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		fn();
	t.Close();
}

using Simbolo = std::pair<DataStr, DataStr>;  // model, name as stored

// Filters a cursor on one symbol of the year: its year and model, and its name.
template <class Rec>
void FiltraSimbolo(SqlTable& t, Rec& rec, const DataInt& aEsercizio, const Simbolo& simbolo)
{
	kvz_formula::FiltraAnnoModello(t, rec, aEsercizio, simbolo.first);
	t.AddParam("pNome", rec.f_NomeSimbolo);
	t.AddFilterColumn(rec.f_NomeSimbolo);
	t.SetParamValue("pNome", simbolo.second);
}

// The year's lists that may total every centre (or job) of the kind but this one: such a list
// names any other centre of the kind, here the first the year's centres give, which the entries'
// index on the centre finds. So a save among thousands of symbols reads only those few lists.
// The sign is read too and nothing is sorted: else the key's index, which holds the other
// columns and the order, looks cheaper to the embedded engine than the centre's, and it reads
// every entry of the year.
std::vector<Simbolo> ListeDiCentri(SqlSession* pSession, CBaseDocument* pDoc, const DataInt& aEsercizio,
								   const DataStr& aCentro, int nTipo)
{
	std::vector<Simbolo> liste;
	const DataEnum tipo(E_KVZ_TIPOCENTROCOMM, static_cast<WORD>(nTipo));
	Kvz_TElencoContiSimboloPBase e;
	Kvz_ViewCdcCommesse vista;
	SqlTable t(&e, pSession, pDoc);
	t.Open(FALSE, FALSE, TRUE);
	t.Select(e.f_ModelloRiclassific);
	t.Select(e.f_NomeSimbolo);
	t.Select(e.f_SegnoConto);
	t.AddParam("p1", e.f_Esercizio);
	t.AddFilterColumn(e.f_Esercizio);
	t.AddParam("p2", e.f_ContoSelez);
	t.AddFilterColumn(e.f_ContoSelez);
	t.AddParam("p3", e.f_TipoCentroComm);
	t.AddFilterColumn(e.f_TipoCentroComm);
	t.m_strFilter += CString::Formatted(" AND CentroCommessa = (SELECT v.CentroCommessa FROM %s v WHERE v.Esercizio = ? "
										"AND v.Tipo = ? AND v.CentroCommessa <> '' AND v.CentroCommessa <> ? LIMIT 1)",
										vista.GetTableName().GetString());
	t.AddParam("p4", vista.f_Esercizio);
	t.AddParam("p5", vista.f_Tipo);
	t.AddParam("p6", vista.f_CentroCommessa);
	t.SetParamValue("p1", aEsercizio);
	t.SetParamValue("p2", DataStr());
	t.SetParamValue("p3", tipo);
	t.SetParamValue("p4", aEsercizio);
	t.SetParamValue("p5", tipo);
	t.SetParamValue("p6", aCentro);
	t.SetUnordered();
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		liste.emplace_back(e.f_ModelloRiclassific, e.f_NomeSimbolo);
	t.Close();
	return liste;
}

// Whether the list is a symbol of this company that reads each of its centres on every account.
bool PerTotali(SqlSession* pSession, CBaseDocument* pDoc, const DataInt& aEsercizio, const Simbolo& lista)
{
	bool bLista = false, bEsterno = false;
	auto leggi = [&](auto& rec, auto fn) {
		SqlTable t(&rec, pSession, pDoc);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		FiltraSimbolo(t, rec, aEsercizio, lista);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			fn();
		t.Close();
	};
	Kvz_TSimboliPianoBase def;
	leggi(def, [&] {
		bLista = bLista || (def.f_TipoOpeConto.GetItemValue() == 8 && !def.f_WhereConto && def.f_SelContoVuoto);
	});
	if (!bLista)
		return false;
	// Another company's symbol reads that company's centres.
	Kvz_TAnagSimboli rec;
	leggi(rec, [&] { bEsterno = bEsterno || rec.f_UsaAziendaEsterna; });
	return !bEsterno;
}

// How many entries the list has, all of them or those naming the centre alone (no account, the
// kind asked): a list that names it otherwise is no list of every centre, and is left out when
// read whole. Those are found by the key, whatever the list's length.
long long VociDellaLista(SqlSession* pSession, CBaseDocument* pDoc, const DataInt& aEsercizio, const Simbolo& lista,
						 const DataStr* pCentro, int nTipo)
{
	Kvz_TElencoContiSimboloPBase e;
	DataLng n;
	SqlTable t(&e, pSession, pDoc);
	t.Open(FALSE, FALSE, TRUE);
	t.SelectSqlFun("COUNT(*)", n);
	FiltraSimbolo(t, e, aEsercizio, lista);
	if (pCentro)
	{
		t.AddParam("pConto", e.f_ContoSelez);
		t.AddFilterColumn(e.f_ContoSelez);
		t.SetParamValue("pConto", DataStr());
		t.AddParam("pTipo", e.f_TipoCentroComm);
		t.AddFilterColumn(e.f_TipoCentroComm);
		t.SetParamValue("pTipo", DataEnum(E_KVZ_TIPOCENTROCOMM, static_cast<WORD>(nTipo)));
		t.AddParam("pCentro", e.f_CentroCommessa);
		t.AddFilterColumn(e.f_CentroCommessa);
		t.SetParamValue("pCentro", *pCentro);
	}
	t.Query();
	const long long voci = t.IsEOF() ? 0 : n.GetValue();
	t.Close();
	return voci;
}
}  // namespace

std::vector<Kvz_ListaDiTuttiICentri> Kvz_ListeDiTuttiICentri(SqlSession* pSession, CBaseDocument* pDoc,
															  const DataInt& aEsercizio, const DataStr& aCentro,
															  int nTipo, bool bConIlCentro)
{
	// The few lists that may be of every centre first: the year's centres and the lists' entries
	// are read only for those that pass.
	std::map<ChiaveSimbolo, Simbolo> perTotali;
	for (Simbolo& lista : ListeDiCentri(pSession, pDoc, aEsercizio, aCentro, nTipo))
		// The cheap questions first: whether it names this centre, then whether it names two.
		if ((VociDellaLista(pSession, pDoc, aEsercizio, lista, &aCentro, nTipo) > 0) == bConIlCentro &&
			VociDellaLista(pSession, pDoc, aEsercizio, lista, nullptr, nTipo) >= 2 && PerTotali(pSession, pDoc, aEsercizio, lista))
			perTotali.try_emplace({Chiave(lista.first.GetString()), Chiave(lista.second.GetString())}, std::move(lista));
	if (perTotali.empty())
		return {};
	std::set<std::string> altri;
	Kvz_ViewCdcCommesse vista;
	PerOgniRiga(pSession, pDoc, aEsercizio, vista, [&] {
		if (vista.f_Tipo.GetItemValue() == nTipo && !vista.f_CentroCommessa.IsEmpty())
			altri.insert(Chiave(vista.f_CentroCommessa.GetString()));
	});
	const std::string centro = Chiave(aCentro.GetString());
	if (!altri.erase(centro) || altri.size() < 2)
		return {};
	struct Lista
	{
		Kvz_ListaDiTuttiICentri lista;
		std::set<std::string> centri;
		bool bAltro = false;  // an entry of an account, of the other kind or of another sign
	};
	std::map<ChiaveSimbolo, Lista> liste;
	Kvz_TElencoContiSimboloPBase e;
	auto leggi = [&] {
		ChiaveSimbolo k{Chiave(e.f_ModelloRiclassific.GetString()), Chiave(e.f_NomeSimbolo.GetString())};
		if (!perTotali.count(k))
			return;
		auto [it, bNuova] = liste.try_emplace(std::move(k));
		Lista& l = it->second;
		if (bNuova)
			l.lista = {e.f_ModelloRiclassific, e.f_NomeSimbolo, e.f_SegnoConto, e.f_SelContoVuoto, DataStr()};
		l.bAltro = l.bAltro || !e.f_ContoSelez.IsEmpty() || e.f_CentroCommessa.IsEmpty() ||
				   e.f_TipoCentroComm.GetItemValue() != nTipo ||
				   e.f_SegnoConto.GetItemValue() != l.lista.segno.GetItemValue();
		if (l.centri.insert(Chiave(e.f_CentroCommessa.GetString())).first->compare(centro) == 0)
			l.lista.centro = e.f_CentroCommessa;
	};
	// The few lists left, each read whole.
	for (const auto& [k, simbolo] : perTotali)
	{
		SqlTable t(&e, pSession, pDoc);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		FiltraSimbolo(t, e, aEsercizio, simbolo);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			leggi();
		t.Close();
	}
	std::vector<Kvz_ListaDiTuttiICentri> trovate;
	for (auto& [k, l] : liste)
		if (!l.bAltro && l.centri.count(centro) == (bConIlCentro ? 1u : 0u) &&
			std::includes(l.centri.begin(), l.centri.end(), altri.begin(), altri.end()))
			trovate.push_back(l.lista);
	return trovate;
}

CString Kvz_NomiDelleListe(const std::vector<Kvz_ListaDiTuttiICentri>& liste)
{
	CString nomi;
	for (const Kvz_ListaDiTuttiICentri& l : liste)
		nomi += CString::Formatted("%s%s (%s)", nomi.IsEmpty() ? "" : ", ", l.simbolo.GetString().GetString(),
								   l.modello.GetString().GetString());
	return nomi;
}

BOOL Kvz_AggiungiCentroAlleListe(CBaseDocument* pDoc, SqlSession* pSession, const DataInt& aEsercizio,
								 const DataStr& aCentro, int nTipo, const std::vector<Kvz_ListaDiTuttiICentri>& liste)
{
	if (liste.empty())
		return TRUE;
	std::vector<DataStr> modelli;
	try
	{
		Kvz_TElencoContiSimboloPBase e;
		SqlTable t(&e, pSession, pDoc);
		t.Open(TRUE);
		for (const Kvz_ListaDiTuttiICentri& l : liste)
		{
			t.AddNew(TRUE);
			e.f_Esercizio = aEsercizio;
			e.f_ModelloRiclassific = l.modello;
			e.f_NomeSimbolo = l.simbolo;
			e.f_ContoSelez = DataStr();
			e.f_TipoCentroComm = DataEnum(E_KVZ_TIPOCENTROCOMM, nTipo);
			e.f_CentroCommessa = aCentro;
			e.f_SegnoConto = l.segno;
			e.f_SelContoVuoto = l.selContoVuoto;
			t.Update();
			modelli.push_back(l.modello);
		}
		t.Close();
	}
	catch (const SqlException& ex)
	{
		ex.ShowError();
		return FALSE;
	}
	// Each list names one more centre: its model's counters count it.
	return Kvz_RicontaUtilizziDeiProprietari(pDoc, aEsercizio, modelli);
}

namespace {
// The question on the lists, in the words for a centre (nTipo 0) or for a job, each naming the
// centre, the lists, the year and the centre again: IDYES, IDNO or IDCANCEL (nobody answering).
int Chiedi(LPCTSTR perCentro, LPCTSTR perCommessa, int nTipo, const DataInt& aEsercizio, const DataStr& aCentro,
		   const std::vector<Kvz_ListaDiTuttiICentri>& liste)
{
	const CString testo = CString::Formatted(
		AfxLoadSourceString(nTipo == 0 ? perCentro : perCommessa, kSource).GetString(), aCentro.GetString().GetString(),
		Kvz_NomiDelleListe(liste).GetString(), static_cast<int>(aEsercizio.GetValue()), aCentro.GetString().GetString());
	const int risposta = AfxMessageBox(testo, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
	return risposta == IDYES || risposta == IDNO ? risposta : IDCANCEL;
}
}  // namespace

BOOL Kvz_ChiediCentroNelleListe(CBaseDocument* pDoc, SqlSession* pSession, const DataInt& aEsercizio,
								const DataStr& aCentro, int nTipo, std::vector<Kvz_ListaDiTuttiICentri>& liste)
{
	liste = Kvz_ListeDiTuttiICentri(pSession, pDoc, aEsercizio, aCentro, nTipo, false);
	if (liste.empty())
		return TRUE;
	const int risposta =
		Chiedi(_T("Il centro di costo %s non è nei simboli %s, che sommano tutti gli altri centri di costo ")
			   _T("dell'esercizio %d: aggiungerlo? Se no, quanto quei simboli lasciano fuori comprende anche ciò che ")
			   _T("il modello di %s conta già."),
			   _T("La commessa %s non è nei simboli %s, che sommano tutte le altre commesse dell'esercizio %d: ")
			   _T("aggiungerla? Se no, quanto quei simboli lasciano fuori comprende anche ciò che il modello di %s ")
			   _T("conta già."),
			   nTipo, aEsercizio, aCentro, liste);
	if (risposta == IDNO)
		liste.clear();
	return risposta != IDCANCEL;
}

BOOL Kvz_ChiediCentroFuoriDalleListe(CBaseDocument* pDoc, SqlSession* pSession, const DataInt& aEsercizio,
									 const DataStr& aCentro, int nTipo)
{
	const std::vector<Kvz_ListaDiTuttiICentri> liste =
		Kvz_ListeDiTuttiICentri(pSession, pDoc, aEsercizio, aCentro, nTipo, true);
	if (liste.empty())
		return TRUE;
	const int risposta =
		Chiedi(_T("Il centro di costo %s è nei simboli %s, che sommano tutti i centri di costo dell'esercizio %d: ")
			   _T("toglierlo? Se no, quanto vi contano per %s non sarà contato da nessun modello."),
			   _T("La commessa %s è nei simboli %s, che sommano tutte le commesse dell'esercizio %d: toglierla? Se ")
			   _T("no, quanto vi contano per %s non sarà contato da nessun modello."),
			   nTipo, aEsercizio, aCentro, liste);
	if (risposta != IDYES)
		return risposta == IDNO;
	std::vector<DataStr> modelli;
	const DataStr vuoto;
	const DataEnum tipo(E_KVZ_TIPOCENTROCOMM, nTipo);
	const CString sql =
		CString::Formatted("DELETE FROM %s WHERE Esercizio = ? AND ModelloRiclassific = ? AND NomeSimbolo = ? AND ContoSelez = ? "
						   "AND TipoCentroComm = ? AND CentroCommessa = ?",
						   Kvz_TElencoContiSimboloPBase::GetStaticName());
	for (const Kvz_ListaDiTuttiICentri& l : liste)
	{
		pSession->ExecuteSQL(sql, {&aEsercizio, &l.modello, &l.simbolo, &vuoto, &tipo, &l.centro});
		modelli.push_back(l.modello);
	}
	// Each list names one centre less: its model's counters no longer count it.
	return Kvz_RicontaUtilizziDeiProprietari(pDoc, aEsercizio, modelli);
}
