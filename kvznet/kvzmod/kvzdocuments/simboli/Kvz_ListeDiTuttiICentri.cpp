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

// The year's list symbols that read each of their centres on every account, of this company:
// asked by their definition, so that a year of many symbols is not read whole at each save.
using Simbolo = std::pair<DataStr, DataStr>;  // model, name as stored

std::map<ChiaveSimbolo, Simbolo> ListePerTotali(SqlSession* pSession, CBaseDocument* pDoc, const DataInt& aEsercizio)
{
	std::vector<Simbolo> trovate;
	{
		Kvz_TSimboliPianoBase def;
		SqlTable t(&def, pSession, pDoc);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		t.AddParam("p1", def.f_Esercizio);
		t.AddFilterColumn(def.f_Esercizio);
		t.AddParam("p2", def.f_TipoOpeConto);
		t.AddFilterColumn(def.f_TipoOpeConto);
		t.SetParamValue("p1", aEsercizio);
		t.SetParamValue("p2", DataEnum(E_KVZ_TIPOOPECONTO, 8));
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			if (!def.f_WhereConto && def.f_SelContoVuoto)
				trovate.emplace_back(def.f_ModelloRiclassific, def.f_NomeSimbolo);
		t.Close();
	}
	std::map<ChiaveSimbolo, Simbolo> liste;
	if (trovate.empty())
		return liste;
	// Another company's symbol reads that company's centres.
	Kvz_TAnagSimboli rec;
	SqlTable t(&rec, pSession, pDoc);
	t.Open(FALSE, FALSE, TRUE);
	t.SelectAll();
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.f_ModelloRiclassific);
	t.AddFilterColumn(rec.f_ModelloRiclassific);
	t.AddParam("p3", rec.f_NomeSimbolo);
	t.AddFilterColumn(rec.f_NomeSimbolo);
	t.SetParamValue("p1", aEsercizio);
	for (const auto& [modello, nome] : trovate)
	{
		t.SetParamValue("p2", modello);
		t.SetParamValue("p3", nome);
		bool bEsterno = false;
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			bEsterno = bEsterno || rec.f_UsaAziendaEsterna;
		if (!bEsterno)
			liste.try_emplace({Chiave(modello.GetString()), Chiave(nome.GetString())}, modello, nome);
	}
	t.Close();
	return liste;
}

// Whether the list may be one of every centre of the kind, with the centre (bConIlCentro) or
// without: only centres of that kind, of one sign, without accounts. Asked of the database, which
// reads only the list's entries and stops at the first that says no.
bool PuoEssereDiTutti(SqlSession* pSession, CBaseDocument* pDoc, const DataInt& aEsercizio, const Simbolo& lista,
					  const DataStr& aCentro, int nTipo, bool bConIlCentro)
{
	const auto& [modello, nome] = lista;
	const DataEnum tipo(E_KVZ_TIPOCENTROCOMM, static_cast<WORD>(nTipo));
	Kvz_TElencoContiSimboloPBase e;
	auto conta = [&](const char* conteggio, const char* condizione, const DataObj* pValore) {
		DataLng n;
		SqlTable t(&e, pSession, pDoc);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectSqlFun(conteggio, n);
		t.AddParam("p1", e.f_Esercizio);
		t.AddFilterColumn(e.f_Esercizio);
		t.AddParam("p2", e.f_ModelloRiclassific);
		t.AddFilterColumn(e.f_ModelloRiclassific);
		t.AddParam("p3", e.f_NomeSimbolo);
		t.AddFilterColumn(e.f_NomeSimbolo);
		t.m_strFilter += condizione;
		if (pValore)
			t.AddParam("p4", *pValore);
		t.SetParamValue("p1", aEsercizio);
		t.SetParamValue("p2", modello);
		t.SetParamValue("p3", nome);
		if (pValore)
			t.SetParamValue("p4", *pValore);
		t.Query();
		const long long risultato = t.IsEOF() ? 0 : n.GetValue();
		t.Close();
		return risultato;
	};
	if (conta("COUNT(*)", " AND (ContoSelez <> '' OR CentroCommessa = '' OR TipoCentroComm <> ?)", &tipo) > 0 ||
		conta("COUNT(DISTINCT SegnoConto)", "", nullptr) > 1)
		return false;
	return (conta("COUNT(*)", " AND CentroCommessa = ?", &aCentro) > 0) == bConIlCentro;
}
}  // namespace

std::vector<Kvz_ListaDiTuttiICentri> Kvz_ListeDiTuttiICentri(SqlSession* pSession, CBaseDocument* pDoc,
															  const DataInt& aEsercizio, const DataStr& aCentro,
															  int nTipo, bool bConIlCentro)
{
	// The few lists that may be of every centre first: the year's centres and the lists' entries
	// are read only for those that pass.
	std::map<ChiaveSimbolo, Simbolo> perTotali = ListePerTotali(pSession, pDoc, aEsercizio);
	std::erase_if(perTotali, [&](const auto& k) {
		return !PuoEssereDiTutti(pSession, pDoc, aEsercizio, k.second, aCentro, nTipo, bConIlCentro);
	});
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
	{
		SqlTable t(&e, pSession, pDoc);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		t.AddParam("p1", e.f_Esercizio);
		t.AddFilterColumn(e.f_Esercizio);
		t.AddParam("p2", e.f_ModelloRiclassific);
		t.AddFilterColumn(e.f_ModelloRiclassific);
		t.AddParam("p3", e.f_NomeSimbolo);
		t.AddFilterColumn(e.f_NomeSimbolo);
		t.SetParamValue("p1", aEsercizio);
		for (const auto& [k, simbolo] : perTotali)
		{
			t.SetParamValue("p2", simbolo.first);
			t.SetParamValue("p3", simbolo.second);
			for (t.Query(); !t.IsEOF(); t.MoveNext())
				leggi();
		}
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
