/*
 * Decides whether the model row that measures a driver reaches, through its formula's symbols, a
 * code that is written after that row is read. It first loads the model's rows as code-to-formula
 * pairs and notes the rows of kind 9. It then loads the result symbols and the code symbols that
 * apply to this year and model, mapping each symbol name to ranges of codes. Finally it walks from
 * the measuring row through formulas, symbols and ranges, depth-first with a visited set, and
 * stops at the first forbidden code. Chiave normalises every code and name so matches ignore case
 * and surrounding spaces.
 */
#include "kvznet/kvzmod/kvzdocuments/riclassific/MisuraDriver.h"

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaComune.h"
#include "platform/plvoledb/SqlTable.h"

namespace kvzdocuments {
namespace {

// Key used by every map and set here: for example " r1 " becomes "R1".
std::string Chiave(const CString& s)
{
	CString u = s;
	u.Trim();
	u.MakeUpper();
	return u.str();
}

// The symbol names a formula writes ("_NAME"; "__NAME" is a macro).
std::set<std::string> Simboli(const std::string& formula)
{
	std::set<std::string> nomi;
	auto parola = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
	for (size_t i = 0; i < formula.size(); ++i)
	{
		// Only an underscore that starts a word counts; in "A_B" the underscore follows a word
		// character and is skipped.
		if (formula[i] != '_' || (i > 0 && parola(formula[i - 1])))
			continue;
		size_t j = i;
		while (j < formula.size() && formula[j] == '_')
			++j;
		size_t k = j;
		while (k < formula.size() && parola(formula[k]))
			++k;
		// Exactly one leading underscore followed by at least one word character: "_RVP" yields
		// "RVP", while "__M" (j is i + 2) and a lone "_" yield nothing.
		if (j == i + 1 && k > j)
			nomi.insert(Chiave(CString(formula.substr(j, k - j).c_str())));
		// The character at k is not a word character, so it cannot be an underscore, and the
		// loop's ++i skips it without losing a symbol.
		i = k;
	}
	return nomi;
}

// Opens a read cursor on all columns, narrows it to year and model, and calls fn once per row
// while rec holds that row; fn must read rec by reference.
template <class Rec, class Fn>
void PerRiga(Rec& rec, SqlSession* pSessione, CObject* pDoc, const DataInt& aEsercizio, const DataStr& aModello, Fn fn)
{
	SqlTable t(&rec, pSessione, pDoc);
	t.Open(FALSE);
	t.SelectAll();
	kvz_formula::FiltraAnnoModello(t, rec, aEsercizio, aModello);
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		fn();
	t.Close();
}

}  // namespace

std::optional<CString> MisuraCheLeggeQuote(SqlSession* pSessione, CObject* pDoc, const DataInt& aEsercizio,
										  const DataStr& aModello, const CString& strMisura,
										  const std::vector<CString>& scritti)
{
	const std::string modello = Chiave(aModello.GetString());
	const int nEsercizio = aEsercizio.GetValue();
	// A code found on more than one row keeps the formula of the last row read.
	std::map<std::string, std::string> formule;  // code -> main formula
	std::set<std::string> scrittiQui;
	{
		Kvz_TRiclassificazioneRighe rec;
		PerRiga(rec, pSessione, pDoc, aEsercizio, aModello, [&] {
			formule[Chiave(rec.f_CodRiclassificato.GetString())] = rec.f_Formula.GetString().str();
			if (rec.f_TipoRiga.GetItemValue() == 9)  // computed again after the shares
				scrittiQui.insert(Chiave(rec.f_CodRiclassificato.GetString()));
		});
	}
	// The ranges of the model's own codes each symbol reads.
	std::map<std::string, std::vector<std::pair<std::string, std::string>>> letti;
	// A range with one empty end becomes a single code: from "R5" to "" gives ("R5", "R5").
	auto intervallo = [&](const std::string& nome, const DataStr& da, const DataStr& a) {
		std::string d = Chiave(da.GetString()), f = Chiave(a.GetString());
		letti[nome].emplace_back(d.empty() ? f : d, f.empty() ? d : f);
	};
	{
		Kvz_TSimboliOutputRiclass rec;
		PerRiga(rec, pSessione, pDoc, aEsercizio, aModello, [&] {
			// Result symbols take a fixed year only when f_ValoreEsConst is set, otherwise the
			// run's year; an empty model matches the current one.
			const int nAnno = rec.f_ValoreEsConst ? rec.f_ValoreEs.GetValue() : nEsercizio;
			if (nAnno == nEsercizio && (rec.f_ValoreModello.IsEmpty() || Chiave(rec.f_ValoreModello.GetString()) == modello))
				intervallo(Chiave(rec.f_NomeSimbolo.GetString()), rec.f_ValoreCodice, rec.f_ValoreCodiceA);
		});
	}
	{
		Kvz_TSimboliCodiciRiclass rec;
		PerRiga(rec, pSessione, pDoc, aEsercizio, aModello, [&] {
			// Code symbols use the opposite sense: the flag set means the run's year, and
			// f_ValoreModelloSymb accepts any model.
			const int nAnno = rec.f_ValoreEsSymb ? nEsercizio : rec.f_ValoreEs.GetValue();
			if (nAnno == nEsercizio && (rec.f_ValoreModelloSymb || Chiave(rec.f_ValoreModello.GetString()) == modello))
				intervallo(Chiave(rec.f_NomeSimbolo.GetString()), rec.f_ValoreCodice, rec.f_ValoreCodiceA);
		});
	}
	// Forbidden codes are the model's kind-9 rows plus every non-blank code the caller passes.
	std::set<std::string> vietati = scrittiQui;
	for (const CString& s : scritti)
		if (!Chiave(s).empty())
			vietati.insert(Chiave(s));
	const std::string misura = Chiave(strMisura);
	// Seeding visti with the measuring code keeps it from being queued again; daVedere works as a
	// stack, so the walk is depth-first.
	std::set<std::string> visti{misura};
	std::vector<std::string> daVedere{misura};
	while (!daVedere.empty())
	{
		const std::string codice = daVedere.back();
		daVedere.pop_back();
		auto f = formule.find(codice);
		// A code with no row in the model has no formula to follow.
		if (f == formule.end())
			continue;
		for (const std::string& nome : Simboli(f->second))
		{
			auto l = letti.find(nome);
			if (l == letti.end())
				continue;
			// Ranges compare as strings: "R1" to "R3" also takes "R20" if it exists, because "R20"
			// sorts between "R2" and "R3".
			for (const auto& [da, a] : l->second)
				for (auto r = formule.lower_bound(da); r != formule.end() && r->first <= a; ++r)
				{
					// This check runs before the visited test, so a forbidden code is reported
					// even when it was already reached by another path.
					if (vietati.count(r->first))
						return CString::Formatted("la riga %s del modello %s, che misura il driver, legge il codice %s che i "
												  "drivers vi scrivono dopo averla letta",
												  misura.c_str(), modello.c_str(), r->first.c_str());
					// insert().second is true only the first time a code is seen, so cycles
					// between formulas end.
					if (visti.insert(r->first).second)
						daVedere.push_back(r->first);
				}
		}
	}
	return std::nullopt;
}

}  // namespace kvzdocuments
