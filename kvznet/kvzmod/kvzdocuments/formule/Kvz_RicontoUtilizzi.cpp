#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_RicontoUtilizzi.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabili.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabiliTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_CUtilizzaFormuleDoc.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_DBTRiclassificazioni.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
const char* const kSource = "FormulaCtrl";

// A code as the database compares it (codes ignore ASCII case).
std::string Chiave(const CString& strCodice)
{
	CString u = strCodice;
	u.MakeUpper();
	return u.str();
}

// The codes of a column of the year's rows, as compared.
template <class Rec>
std::set<std::string> CodiciDellEsercizio(SqlSession* pSession, CBaseDocument* pDoc, const DataInt& aEsercizio,
										  Rec& rec, DataStr& colonna)
{
	std::set<std::string> codici;
	SqlTable t(&rec, pSession, pDoc);
	t.Open(FALSE);
	t.Select(colonna);
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.SetParamValue("p1", aEsercizio);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		codici.insert(Chiave(colonna.GetString()));
	return codici;
}
}  // namespace

namespace {
// The year's rows of one owner (a model's rows, a code's months) in order, read whole: counting
// them reads on the same session.
template <class Rec>
std::vector<Rec> RigheDi(SqlSession* pSession, CBaseDocument* pDoc, const DataInt& aEsercizio, DataStr Rec::*pColonna,
						 const DataStr& aCodice, DataInt Rec::*pOrdine)
{
	Rec rec;
	SqlTable t(&rec, pSession, pDoc);
	t.Open(FALSE, FALSE, TRUE);
	t.SelectAll();
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.*pColonna);
	t.AddFilterColumn(rec.*pColonna);
	t.AddSortColumn(rec.*pOrdine);
	t.SetParamValue("p1", aEsercizio);
	t.SetParamValue("p2", aCodice);
	std::vector<Rec> righe;
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		righe.emplace_back() = rec;
	t.Close();
	return righe;
}
}  // namespace

BOOL Kvz_CUtilizzaFormuleDoc::RicontaModello(const DataInt& aEsercizio, const DataStr& aModello)
{
	SvuotaMapContatori();
	SvuotaContatoriGenerali();
	GetMngFormula()->SvuotaNomiValidazione();
	const DataEnum tipo(E_KVZ_TIPOSIMBOLO, KVZ_CONTATORE_RICLASSIFICATO);
	const DataStr descrizione(AfxLoadSourceString(_T("Modello di riclassificazione"), kSource));
	// The model's own context even without rows: its counters are the ones replaced.
	SetContext(descrizione, aEsercizio, aModello, tipo, DataStr(), DataStr(), DataEnum(E_KVZ_TIPORIGA, 0));
	using Riga = Kvz_TRiclassificazioneRighe;
	for (Riga& riga : RigheDi(SessioneLettura(ContestoContatori()->GetUpdatableSqlSession()), this, aEsercizio,
							  &Riga::f_ModelloRiclassific, aModello, &Riga::f_Posizione))
	{
		SetContext(descrizione, aEsercizio, aModello, tipo, riga.f_CodRiclassificato, riga.f_Descrizione, riga.f_TipoRiga);
		// The budget formulas after the eleven are not counted.
		for (int nPosiz = 0; nPosiz < KVZ_NUM_POSIZ_FORMULA; ++nPosiz)
			CaricaCodiciFormula(Kvz_DBTRiclassificRighe::Formula(&riga, nPosiz).GetString(), nPosiz);
	}
	CaricaContatoriGenerali();
	return SalvaContatori();
}

BOOL Kvz_CUtilizzaFormuleDoc::RicontaCodiceExtracont(const DataInt& aEsercizio, const DataStr& aCodice)
{
	SvuotaMapContatori();
	SvuotaContatoriGenerali();
	GetMngFormula()->SvuotaNomiValidazione();
	const DataEnum tipo(E_KVZ_TIPOSIMBOLO, KVZ_CONTATORE_EXTRACONT);
	const DataStr descrizione(AfxLoadSourceString(_T("Codice extracontabile"), kSource));
	auto contesto = [&](int nMese) {
		SetContext(descrizione, aEsercizio, aCodice, tipo, DataStr(CString::Formatted("mese%d", nMese)), DataStr(),
				   DataEnum(E_KVZ_TIPORIGA, 0));
	};
	// The code's own context even without months: its counters are the ones replaced.
	contesto(0);
	using Mese = Kvz_TCodExtracontabili;
	for (Mese& mese : RigheDi(SessioneLettura(ContestoContatori()->GetUpdatableSqlSession()), this, aEsercizio,
							  &Mese::f_CodExtracont, aCodice, &Mese::f_Mese))
	{
		contesto(mese.f_Mese.GetValue());
		for (int nPosiz = 0; nPosiz < KVZ_NUM_POSIZ_FORMULA; ++nPosiz)
			CaricaCodiciFormula(mese.GetFormula(nPosiz)->GetString(), nPosiz);
	}
	CaricaContatoriGenerali();
	return SalvaContatori();
}

namespace {
// A symbol is a model's or an extra-accounting code's (or both, of one code): each that exists
// counts its formulas as its save would, in the batch's transaction.
BOOL Riconta(CBaseDocument* pDoc, const DataInt& aEsercizio, const std::map<std::string, DataStr>& modelli)
{
	if (modelli.empty())
		return TRUE;
	std::set<std::string> esistenti, codiciExtra;
	try
	{
		SqlSession* pSession = pDoc->GetReadOnlySqlSession();
		Kvz_TRiclassificazioneTesta testa;
		esistenti = CodiciDellEsercizio(pSession, pDoc, aEsercizio, testa, testa.f_ModelloRiclassific);
		Kvz_TCodExtracontabiliTesta codice;
		codiciExtra = CodiciDellEsercizio(pSession, pDoc, aEsercizio, codice, codice.f_CodExtracont);
	}
	catch (const SqlException& e)
	{
		e.ShowError();
		return FALSE;
	}
	Kvz_CUtilizzaFormuleDoc doc;
	doc.SetDocumentoTransazione(pDoc);
	for (const auto& [chiave, modello] : modelli)
	{
		if (esistenti.count(chiave) && !doc.RicontaModello(aEsercizio, modello))
			return FALSE;
		if (codiciExtra.count(chiave) && !doc.RicontaCodiceExtracont(aEsercizio, modello))
			return FALSE;
	}
	return TRUE;
}
}  // namespace

BOOL Kvz_RicontaUtilizziContiNeiModelli(CBaseDocument* pDoc, const DataInt& aEsercizio, const std::vector<CString>& conti)
{
	if (conti.empty())
		return TRUE;
	SqlSession* pSession = pDoc->GetReadOnlySqlSession();
	// The models and codes (as stored) whose symbols count the accounts a comparison, a range or a
	// pattern reads, or every account, that takes one of the accounts: a list names its accounts
	// whether they exist or not, "=" its one account.
	std::map<std::string, DataStr> modelli;
	try
	{
		Kvz_TSimboliPianoBase def;
		SqlTable t(&def, pSession, pDoc);
		t.Open(FALSE);
		t.Select(def.f_ModelloRiclassific);
		t.Select(def.f_TipoOpeConto);
		t.Select(def.f_ValDaConto);
		t.Select(def.f_ValAConto);
		t.Select(def.f_ElencoConti);
		t.AddParam("p1", def.f_Esercizio);
		t.AddFilterColumn(def.f_Esercizio);
		t.SetParamValue("p1", aEsercizio);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			const int ope = def.f_TipoOpeConto.GetItemValue();
			if (def.f_ElencoConti || ope == 0 || ope > 8)
				continue;
			// Compared as the database compares codes, case aside.
			Kvz_TSimboliPianoBase maiuscolo;
			maiuscolo.f_TipoOpeConto = def.f_TipoOpeConto;
			maiuscolo.f_ValDaConto = DataStr(Chiave(def.f_ValDaConto.GetString()).c_str());
			maiuscolo.f_ValAConto = DataStr(Chiave(def.f_ValAConto.GetString()).c_str());
			if (ope == 8 || std::any_of(conti.begin(), conti.end(), [&](const CString& c) {
					return Kvz_CondizioneContoPrende(maiuscolo, CString(Chiave(c).c_str()));
				}))
				modelli.emplace(Chiave(def.f_ModelloRiclassific.GetString()), def.f_ModelloRiclassific);
		}
		t.Close();
	}
	catch (const SqlException& e)
	{
		e.ShowError();
		return FALSE;
	}
	return Riconta(pDoc, aEsercizio, modelli);
}

BOOL Kvz_RicontaUtilizziDeiProprietari(CBaseDocument* pDoc, const DataInt& aEsercizio,
									   const std::vector<DataStr>& proprietari)
{
	std::map<std::string, DataStr> modelli;
	for (const DataStr& p : proprietari)
		modelli.emplace(Chiave(p.GetString()), p);
	return Riconta(pDoc, aEsercizio, modelli);
}

BOOL Kvz_RicontaUtilizziCodiciExtracont(CBaseDocument* pDoc, const DataInt& aEsercizio, const std::vector<CString>& codici)
{
	Kvz_CUtilizzaFormuleDoc doc;
	doc.SetDocumentoTransazione(pDoc);
	for (const CString& codice : codici)
		if (!doc.RicontaCodiceExtracont(aEsercizio, DataStr(codice)))
			return FALSE;
	return TRUE;
}
