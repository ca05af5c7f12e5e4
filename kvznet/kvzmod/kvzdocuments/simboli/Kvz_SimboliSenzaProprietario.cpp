/*
 * Keeps, for each document's address, the set of symbols and macros (year, model as typed, name,
 * macro flag) that its formula editor wrote anew, so that they can later be forgotten or deleted.
 * Kvz_SegnaScrittoDallEditore adds to the set while the editor works; afterwards the document
 * calls either Kvz_DimenticaScrittiDallEditore, which keeps the rows, or
 * Kvz_TogliSimboliSenzaProprietario. That call deletes each noted name only while no model head
 * and no extra-accounting code of that year carries its model.
 */
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_SimboliSenzaProprietario.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagMacro.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabiliTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciExtracont.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "platform/plvoledb/SqlConnection.h"

namespace {
// Year, model (as typed), name, macro.
using Scritto = std::tuple<int, std::string, std::string, bool>;
// By document: the editors live on the user-interface thread.
std::map<const void*, std::set<Scritto>>& Scritti()
{
	// A function-local static shared by every document, with no locking of its own.
	static std::map<const void*, std::set<Scritto>> scritti;
	return scritti;
}
}  // namespace

void Kvz_SegnaScrittoDallEditore(const void* pDoc, const DataInt& aEsercizio, const DataStr& aModello,
								 const DataStr& aNome, bool bMacro)
{
	// A null document notes nothing, so it never has anything to remove.
	if (pDoc)
		Scritti()[pDoc].emplace(aEsercizio.GetValue(), aModello.GetString().str(), aNome.GetString().str(), bMacro);
}

void Kvz_DimenticaScrittiDallEditore(const void* pDoc)
{
	Scritti().erase(pDoc);
}

void Kvz_TogliSimboliSenzaProprietario(SqlSession* pSession, const void* pDoc)
{
	auto it = Scritti().find(pDoc);
	if (it == Scritti().end())
		return;
	// The set is copied and its entry erased before any delete runs: if ExecuteSQL raises midway,
	// the rest are forgotten, not retried.
	const std::set<Scritto> scritti = it->second;
	Scritti().erase(it);
	const CString senzaProprietario = CString::Formatted(
		" AND NOT EXISTS (SELECT 1 FROM %s m WHERE m.Esercizio = ? AND m.ModelloRiclassific = ?) AND NOT EXISTS "
		"(SELECT 1 FROM %s c WHERE c.Esercizio = ? AND c.CodExtracont = ?)",
		Kvz_TRiclassificazioneTesta::GetStaticName(), Kvz_TCodExtracontabiliTesta::GetStaticName());
	for (const auto& [nEsercizio, strModello, strNome, bMacro] : scritti)
	{
		const DataInt esercizio(nEsercizio);
		const DataStr modello{CString(strModello)}, nome{CString(strNome)};
		// The order follows the placeholders: year, model and name of the main WHERE, then year
		// and model for each NOT EXISTS.
		const std::vector<const DataObj*> parametri = {&esercizio, &modello, &nome,	  &esercizio,
																 &modello,	 &esercizio, &modello};
		// A macro is deleted from the macro table by NomeMacro; a symbol is deleted from each of
		// the six symbol tables in turn, each delete checking for an owner on its own.
		if (bMacro)
			pSession->ExecuteSQL(
				CString::Formatted("DELETE FROM %s WHERE Esercizio = ? AND ModelloRiclassific = ? AND NomeMacro = ?",
								   Kvz_TAnagMacro::GetStaticName()) +
					senzaProprietario,
				parametri);
		else
			for (LPCTSTR szTabella :
				 {Kvz_TAnagSimboli::GetStaticName(), Kvz_TSimboliPianoBase::GetStaticName(),
				  Kvz_TElencoContiSimboloPBase::GetStaticName(), Kvz_TSimboliCodiciExtracont::GetStaticName(),
				  Kvz_TSimboliCodiciRiclass::GetStaticName(), Kvz_TSimboliOutputRiclass::GetStaticName()})
				pSession->ExecuteSQL(
					CString::Formatted("DELETE FROM %s WHERE Esercizio = ? AND ModelloRiclassific = ? AND NomeSimbolo = ?",
									   szTabella) +
						senzaProprietario,
					parametri);
	}
}
