// The rows a model's save removes: the symbols that read their codes, the model's own and other
// models', and the cost drivers that measure by them or share onto them are named before anything
// is written, and the results of the codes go with the rows.
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CDeRiclassificazioniDoc.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzDriversCosti.h"
#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzDriversModelli.h"
#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzDriversTesta.h"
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
// Every message of this file is loaded under this source key.
const char* const kSource = "Kvz_CDeRiclassificazioniDoc";

// A code as the database compares it: ASCII letters without case.
std::string Chiave(const CString& strCodice)
{
	// Only a to z change, so "ab-1" becomes "AB-1" and any other byte stays as stored; removed
	// codes and the codes read from symbols and drivers are matched through this key.
	std::string s = strCodice.str();
	for (char& c : s)
		if (c >= 'a' && c <= 'z')
			c = static_cast<char>(c - 'a' + 'A');
	return s;
}

// Joins the set's entries in its sorted order, each once; the separator goes only between entries,
// as in "A, B", and an empty set gives an empty string.
CString Elenco(const std::set<CString>& voci, const char* tra = ", ")
{
	CString s;
	for (const CString& v : voci)
		s += (s.IsEmpty() ? "" : tra) + v;
	return s;
}
}  // namespace

// Each row as read is keyed by its own year, model and code; then each current row's code, under
// the header's year and model, is erased. These strings compare exactly, case included.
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

// The cost-driver models linked to a reclassification model of a year, as (driver year, driver
// model). Only links whose Ditta, once trimmed, is blank or "." are kept, and the driver year may
// differ from the model's.
std::vector<std::pair<int, CString>> Kvz_CDeRiclassificazioniDoc::DriversDelModello(const DataInt& esercizio,
																					   const DataStr& modello)
{
	std::vector<std::pair<int, CString>> drivers;
	for (const auto& p : kvz_copia::LeggiDi<TKvzDriversModelli>(
			 GetReadOnlySqlSession(), &TKvzDriversModelli::f_EsercizioRiclassific, esercizio,
			 &TKvzDriversModelli::f_ModelloRiclassific, modello))
	{
		CString strDitta = p->f_Ditta.GetString();
		strDitta.Trim();
		if (strDitta.IsEmpty() || strDitta == ".")
			drivers.emplace_back(p->f_Esercizio.GetValue(), p->f_ModelloDrivers.GetString());
	}
	return drivers;
}

// For each year and model among the removed rows, scans its drivers' head and cost rows for a
// removed code. usi maps a driver's shown name to the set of fields that name one; codici gathers
// those codes as the drivers store them.
Kvz_CDeRiclassificazioniDoc::UsiDeiDrivers Kvz_CDeRiclassificazioniDoc::CodiciDeiDrivers(
	const std::set<std::tuple<int, std::string, std::string>>& rimosse)
{
	UsiDeiDrivers trovati;
	std::set<std::pair<int, std::string>> modelli;
	for (const auto& [anno, modello, codice] : rimosse)
		modelli.emplace(anno, modello);
	for (const auto& [anno, modello] : modelli)
	{
		std::set<std::string> tolti;
		// Scans every removed row again for each model, keeping only that model's codes, keyed
		// through Chiave.
		for (const auto& [a, m, codice] : rimosse)
			if (a == anno && m == modello)
				tolti.insert(Chiave(codice.c_str()));
		// A code read by the run must be a row of every target: one removed fails the driver.
		auto usato = [&](const CString& strDriver, const char* come, const DataStr& aCodice) {
			const CString strCodice = aCodice.GetString();
			// A blank field names no code and is skipped.
			if (strCodice.IsEmpty() || !tolti.count(Chiave(strCodice)))
				return;
			// Example: driver "D1" whose cost row has ribaltamento code "a10", with "A10" removed:
			// usi["D1"] gets "codice di ribaltamento a10" and codici gets "a10".
			trovati.usi[strDriver].insert(CString::Formatted("%s %s", come, strCodice.GetString()));
			trovati.codici.insert(strCodice);
		};
		for (const auto& [annoDriver, driver] : DriversDelModello(DataInt(anno), DataStr(modello.c_str())))
		{
			const DataInt esercizio(annoDriver);
			const DataStr strDriver(driver);
			// A driver of another year is told by its year too.
			const CString strNome =
				annoDriver == anno ? driver : CString::Formatted("%s (%d)", driver.GetString(), annoDriver);
			for (const auto& p : kvz_copia::LeggiDi<TKvzDriversTesta>(GetReadOnlySqlSession(), &TKvzDriversTesta::f_Esercizio,
																	  esercizio, &TKvzDriversTesta::f_ModelloDrivers, strDriver))
				usato(strNome, "codice drivers", p->f_RiclassificazioneDrivers);
			for (const auto& p : kvz_copia::LeggiDi<TKvzDriversCosti>(GetReadOnlySqlSession(), &TKvzDriversCosti::f_Esercizio,
																	  esercizio, &TKvzDriversCosti::f_ModelloDrivers, strDriver))
			{
				// Both ribaltamento fields share one description, so a code named by both appears
				// once in the driver's set.
				usato(strNome, "codice di ribaltamento", p->f_CodRiclRibaldamento);
				usato(strNome, "codice di ribaltamento", p->f_CodRiclRibaldamentoStd);
			}
		}
	}
	return trovati;
}

// Returns TRUE with nothing removed or nothing to warn of. Returns FALSE on a database error while
// reading symbols, or when the user answers No to the warning, whose default button is No.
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
			// A symbol missing from the registry counts as the company's own; only one found with
			// f_UsaAziendaEsterna TRUE is left out.
			return anagrafica.FindRecord(aEsercizio, aNome, aModello) != TableReader::FOUND ||
				   anagrafica.GetRecord()->f_UsaAziendaEsterna != TRUE;
		};
		// Only a symbol over one code fails without it; a range reads the codes there are. A
		// row's own symbol goes with the row; the model's other symbols over it fail too.
		auto letto = [&](const auto& p, int anno, const std::string& modello) {
			// A range, such as "A10" to "A20", is skipped, while "A10" to "a10" is one code. Also
			// skipped: the row's own symbol, named "R" followed by the code within the same model,
			// as in "RA10".
			const std::string da = Chiave(p->f_ValoreCodice.GetString());
			if (da != Chiave(p->f_ValoreCodiceA.GetString()) ||
				(Chiave(p->f_ModelloRiclassific.GetString()) == Chiave(modello.c_str()) &&
				 Chiave(p->f_NomeSimbolo.GetString()) == "R" + da))
				return;
			// Matches a removed code of the same year through Chiave. The symbol's model comes
			// from the query that found it.
			for (const auto& [a, m, codice] : rimosse)
				if (a == anno && Chiave(codice.c_str()) == da &&
					propria(p->f_Esercizio, p->f_ModelloRiclassific, p->f_NomeSimbolo))
				{
					codici.insert(codice.c_str());
					modelli.insert(p->f_ModelloRiclassific.GetString());
					// Listed as "name di model", so one name in two models gives two entries.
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
			// Symbols of any model that name this model explicitly, with the flag not TRUE.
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
			// Output symbols naming the model are read with no flag test.
			for (const auto& p : kvz_copia::LeggiDi<Kvz_TSimboliOutputRiclass>(
					 GetReadOnlySqlSession(), &Kvz_TSimboliOutputRiclass::f_Esercizio, esercizio,
					 &Kvz_TSimboliOutputRiclass::f_ValoreModello, strModello))
				letto(p, anno, modello);
		}
	}
	catch (const SqlException& e)
	{
		// A failed read leaves the check incomplete, so the save is not confirmed.
		e.ShowError();
		return FALSE;
	}
	UsiDeiDrivers drivers;
	try
	{
		// Every SqlException from the driver scan is taken as having no drivers, so the warning
		// only covers symbols.
		drivers = CodiciDeiDrivers(rimosse);
	}
	catch (const SqlException&)
	{
		// A company without the cost-driver tables has no drivers to name.
		drivers = {};
	}
	// Nothing reads a removed code: the save goes on without asking.
	if (codici.empty() && drivers.usi.empty())
		return TRUE;
	CString testo;
	// The wording is chosen by the count of codes. Example: codici {"A10"}, modelli {"M1"},
	// simboli {"RX di M1"} gives "La riga A10 e' letta dai simboli dei modelli M1 (RX di M1)"
	// followed by the error sentence.
	if (!codici.empty())
		testo = CString::Formatted(
					codici.size() == 1
						? AfxLoadSourceString("La riga %s e' letta dai simboli dei modelli %s (%s)", kSource)
						: AfxLoadSourceString("Le righe %s sono lette dai simboli dei modelli %s (%s)", kSource),
					Elenco(codici).GetString(), Elenco(modelli).GetString(), Elenco(simboli).GetString()) +
				AfxLoadSourceString(": daranno errore a ogni riclassificazione.", kSource);
	if (!drivers.usi.empty())
	{
		std::set<CString> nomi, usi;
		for (const auto& [driver, come] : drivers.usi)
		{
			nomi.insert(driver);
			usi.insert(driver + ": " + Elenco(come));
		}
		// Joined to the symbols' text with a space. Each driver's uses appear as "driver: uses",
		// and drivers are separated by "; " because their uses are already separated by commas.
		testo += (testo.IsEmpty() ? "" : " ") +
				 CString::Formatted(drivers.codici.size() == 1
										? AfxLoadSourceString("La riga %s serve ai drivers %s (%s)", kSource)
										: AfxLoadSourceString("Le righe %s servono ai drivers %s (%s)", kSource),
									Elenco(drivers.codici).GetString(), Elenco(nomi).GetString(), Elenco(usi, "; ").GetString()) +
				 AfxLoadSourceString(": le riclassificazioni con i drivers non li ricalcoleranno.", kSource);
	}
	return AfxMessageBox(testo + AfxLoadSourceString(" Salvare comunque il modello?", kSource),
						 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Runs two deletes for each removed row, on the updatable session. No SqlException is caught here,
// so a failed delete reaches the caller.
void Kvz_CDeRiclassificazioniDoc::CancellaRisultatiRimossi(const std::set<std::tuple<int, std::string, std::string>>& rimosse)
{
	// The model's results of the code, and a grouping's where none of its other models has the code.
	const CString strRisultati = Kvz_TRiclassificato::GetStaticName();
	const CString strRaggrupp = Kvz_TRiclassificazioneRaggrupp::GetStaticName();
	const CString strRighe = Kvz_TRiclassificazioneRighe::GetStaticName();
	// Deletes the model's own results for the year and code.
	const CString strDelModello = CString::Formatted(
		"DELETE FROM %s WHERE Esercizio=? AND ModelloRiclassific=? AND CodRiclassificato=?", strRisultati.GetString());
	// Deletes results stored under a grouping code that contains this model, unless another model
	// of that grouping still has a row with the code in the rows table. The unaliased results
	// table name correlates the NOT EXISTS with the outer row. The seven parameters bind in
	// placeholder order: year, code (outer), year, model (groupings), year, code, model (other
	// models).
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
		// The argument order here must match the placeholder order described for the grouping
		// statement; swapping any two entries filters on the wrong values.
		pSession->ExecuteSQL(strDeiRaggruppamenti,
							 {&esercizio, &strCodice, &esercizio, &strModello, &esercizio, &strCodice, &strModello});
	}
}
