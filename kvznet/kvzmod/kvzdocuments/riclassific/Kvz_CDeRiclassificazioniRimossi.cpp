// The rows a model's save removes: the symbols that read their codes, the model's own and other
// models', are named before anything is written, and the results of the codes go with the rows.
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CDeRiclassificazioniDoc.h"

#include <set>
#include <string>
#include <tuple>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRaggrupp.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CopiaSimboli.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/SqlException.h"

namespace {
const char* const kSource = "Kvz_CDeRiclassificazioniDoc";

// A code as the database compares it: ASCII letters without case.
std::string Chiave(const CString& strCodice)
{
	std::string s = strCodice.str();
	for (char& c : s)
		if (c >= 'a' && c <= 'z')
			c = static_cast<char>(c - 'a' + 'A');
	return s;
}

CString Elenco(const std::set<CString>& voci)
{
	CString s;
	for (const CString& v : voci)
		s += (s.IsEmpty() ? "" : ", ") + v;
	return s;
}
}  // namespace

std::set<std::tuple<int, std::string, std::string>> Kvz_CDeRiclassificazioniDoc::RigheRimosse() const
{
	std::set<std::tuple<int, std::string, std::string>> rimosse;
	const int esercizio = static_cast<int>(GetTesta()->f_Esercizio);
	const std::string modello = GetTesta()->f_ModelloRiclassific.GetString().str();
	for (int i = 0; i < m_pDBTRighe->GetOldSize(); ++i)
	{
		const Kvz_TRiclassificazioneRighe* pLetta = m_pDBTRighe->GetRigaLetta(i);
		rimosse.emplace(static_cast<int>(pLetta->f_Esercizio), pLetta->f_ModelloRiclassific.GetString().str(),
						pLetta->f_CodRiclassificato.GetString().str());
	}
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		rimosse.erase({esercizio, modello, m_pDBTRighe->GetRiga(i)->f_CodRiclassificato.GetString().str()});
	return rimosse;
}

BOOL Kvz_CDeRiclassificazioniDoc::ConfermaRigheLette(const std::set<std::tuple<int, std::string, std::string>>& rimosse)
{
	if (rimosse.empty())
		return TRUE;
	std::set<CString> codici, modelli, simboli;
	try
	{
		Kvz_TRAnagSimboli anagrafica(this);
		anagrafica.SetSqlSession(GetReadOnlySqlSession());
		// A symbol over another company's model reads that company's rows.
		auto propria = [&](const DataInt& aEsercizio, const DataStr& aModello, const DataStr& aNome) {
			return anagrafica.FindRecord(aEsercizio, aNome, aModello) != TableReader::FOUND ||
				   anagrafica.GetRecord()->f_UsaAziendaEsterna != TRUE;
		};
		// Only a symbol over one code fails without it; a range reads the codes there are. A
		// row's own symbol goes with the row; the model's other symbols over it fail too.
		auto letto = [&](const auto& p, int anno, const std::string& modello) {
			const std::string da = Chiave(p->f_ValoreCodice.GetString());
			if (da != Chiave(p->f_ValoreCodiceA.GetString()) ||
				(Chiave(p->f_ModelloRiclassific.GetString()) == Chiave(modello.c_str()) &&
				 Chiave(p->f_NomeSimbolo.GetString()) == "R" + da))
				return;
			for (const auto& [a, m, codice] : rimosse)
				if (a == anno && Chiave(codice.c_str()) == da &&
					propria(p->f_Esercizio, p->f_ModelloRiclassific, p->f_NomeSimbolo))
				{
					codici.insert(codice.c_str());
					modelli.insert(p->f_ModelloRiclassific.GetString());
					simboli.insert(p->f_NomeSimbolo.GetString() + " di " + p->f_ModelloRiclassific.GetString());
				}
		};
		std::set<std::pair<int, std::string>> modelliRimossi;
		for (const auto& [anno, modello, codice] : rimosse)
			modelliRimossi.emplace(anno, modello);
		for (const auto& [anno, modello] : modelliRimossi)
		{
			const DataInt esercizio(anno);
			const DataStr strModello(modello.c_str());
			for (const auto& p : kvz_copia::LeggiDi<Kvz_TSimboliCodiciRiclass>(
					 GetReadOnlySqlSession(), &Kvz_TSimboliCodiciRiclass::f_Esercizio, esercizio,
					 &Kvz_TSimboliCodiciRiclass::f_ValoreModello, strModello))
				if (p->f_ValoreModelloSymb != TRUE)
					letto(p, anno, modello);
			// The model's own symbols over the model evaluated read this one's rows.
			for (const auto& p : kvz_copia::LeggiDi<Kvz_TSimboliCodiciRiclass>(
					 GetReadOnlySqlSession(), &Kvz_TSimboliCodiciRiclass::f_Esercizio, esercizio,
					 &Kvz_TSimboliCodiciRiclass::f_ModelloRiclassific, strModello))
				if (p->f_ValoreModelloSymb == TRUE)
					letto(p, anno, modello);
			for (const auto& p : kvz_copia::LeggiDi<Kvz_TSimboliOutputRiclass>(
					 GetReadOnlySqlSession(), &Kvz_TSimboliOutputRiclass::f_Esercizio, esercizio,
					 &Kvz_TSimboliOutputRiclass::f_ValoreModello, strModello))
				letto(p, anno, modello);
		}
	}
	catch (const SqlException& e)
	{
		e.ShowError();
		return FALSE;
	}
	if (codici.empty())
		return TRUE;
	const CString testo =
		codici.size() == 1
			? CString::Formatted(AfxLoadSourceString("La riga %s e' letta dai simboli dei modelli %s (%s)", kSource),
								 Elenco(codici).GetString(), Elenco(modelli).GetString(), Elenco(simboli).GetString())
			: CString::Formatted(AfxLoadSourceString("Le righe %s sono lette dai simboli dei modelli %s (%s)", kSource),
								 Elenco(codici).GetString(), Elenco(modelli).GetString(), Elenco(simboli).GetString());
	return AfxMessageBox(testo + AfxLoadSourceString(": daranno errore a ogni riclassificazione. Salvare comunque il "
													  "modello?",
													  kSource),
						 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void Kvz_CDeRiclassificazioniDoc::CancellaRisultatiRimossi(const std::set<std::tuple<int, std::string, std::string>>& rimosse)
{
	// The model's results of the code, and a grouping's where none of its other models has the code.
	const CString strRisultati = Kvz_TRiclassificato::GetStaticName();
	const CString strRaggrupp = Kvz_TRiclassificazioneRaggrupp::GetStaticName();
	const CString strRighe = Kvz_TRiclassificazioneRighe::GetStaticName();
	const CString strDelModello = CString::Formatted(
		"DELETE FROM %s WHERE Esercizio=? AND ModelloRiclassific=? AND CodRiclassificato=?", strRisultati.GetString());
	const CString strDeiRaggruppamenti = CString::Formatted(
		"DELETE FROM %s WHERE Esercizio=? AND CodRiclassificato=? AND ModelloRiclassific IN "
		"(SELECT g.CodRaggrupp FROM %s g WHERE g.Esercizio=? AND g.ModelloRiclassific=?) AND NOT EXISTS "
		"(SELECT 1 FROM %s r JOIN %s a ON a.Esercizio=r.Esercizio AND a.ModelloRiclassific=r.ModelloRiclassific "
		"WHERE a.CodRaggrupp=%s.ModelloRiclassific AND r.Esercizio=? AND r.CodRiclassificato=? AND "
		"r.ModelloRiclassific<>?)",
		strRisultati.GetString(), strRaggrupp.GetString(), strRighe.GetString(), strRaggrupp.GetString(),
		strRisultati.GetString());
	SqlSession* pSession = GetUpdatableSqlSession();
	for (const auto& [anno, modello, codice] : rimosse)
	{
		const DataInt esercizio(anno);
		const DataStr strModello(modello.c_str());
		const DataStr strCodice(codice.c_str());
		pSession->ExecuteSQL(strDelModello, {&esercizio, &strModello, &strCodice});
		pSession->ExecuteSQL(strDeiRaggruppamenti,
							 {&esercizio, &strCodice, &esercizio, &strModello, &esercizio, &strCodice, &strModello});
	}
}
