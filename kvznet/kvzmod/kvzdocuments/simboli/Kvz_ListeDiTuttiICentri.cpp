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

// The year's list symbols that read each of their centres on every account, of this company.
std::set<ChiaveSimbolo> ListePerTotali(SqlSession* pSession, CBaseDocument* pDoc, const DataInt& aEsercizio)
{
	std::set<ChiaveSimbolo> esterni, liste;
	Kvz_TAnagSimboli rec;
	PerOgniRiga(pSession, pDoc, aEsercizio, rec, [&] {
		if (rec.f_UsaAziendaEsterna)
			esterni.emplace(Chiave(rec.f_ModelloRiclassific.GetString()), Chiave(rec.f_NomeSimbolo.GetString()));
	});
	Kvz_TSimboliPianoBase def;
	PerOgniRiga(pSession, pDoc, aEsercizio, def, [&] {
		ChiaveSimbolo k{Chiave(def.f_ModelloRiclassific.GetString()), Chiave(def.f_NomeSimbolo.GetString())};
		if (def.f_TipoOpeConto.GetItemValue() == 8 && !def.f_WhereConto && def.f_SelContoVuoto && !esterni.count(k))
			liste.insert(std::move(k));
	});
	return liste;
}
}  // namespace

std::vector<Kvz_ListaDiTuttiICentri> Kvz_ListeDiTuttiICentri(SqlSession* pSession, CBaseDocument* pDoc,
															  const DataInt& aEsercizio, const DataStr& aCentro,
															  int nTipo, bool bConIlCentro)
{
	std::set<std::string> altri;
	Kvz_ViewCdcCommesse vista;
	PerOgniRiga(pSession, pDoc, aEsercizio, vista, [&] {
		if (vista.f_Tipo.GetItemValue() == nTipo && !vista.f_CentroCommessa.IsEmpty())
			altri.insert(Chiave(vista.f_CentroCommessa.GetString()));
	});
	const std::string centro = Chiave(aCentro.GetString());
	if (!altri.erase(centro) || altri.size() < 2)
		return {};
	const std::set<ChiaveSimbolo> perTotali = ListePerTotali(pSession, pDoc, aEsercizio);
	if (perTotali.empty())
		return {};
	struct Lista
	{
		Kvz_ListaDiTuttiICentri lista;
		std::set<std::string> centri;
		bool bAltro = false;  // an entry of an account, of the other kind or of another sign
	};
	std::map<ChiaveSimbolo, Lista> liste;
	Kvz_TElencoContiSimboloPBase e;
	PerOgniRiga(pSession, pDoc, aEsercizio, e, [&] {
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
	});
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
