/*
 * Turns a formula into a readable breakdown instead of a value. AttachDefault sets the year,
 * month, model and modes, and must come before Eval. Eval clears the shared state and calls Parse,
 * which runs the engine's own check and then walks the text, recording pieces of text and symbols
 * in m_Flat. The formulas of extra-accounting and reclassified codes and of macros are followed
 * recursively through shared members (current year and model, budget state, chain of followed
 * symbols), which each step saves and restores. DescriviSimboli then writes one sentence per
 * recorded symbol and adds detail lines under base-plan symbols.
 */
#include "kvznet/kvzmod/kvzdocuments/formule/EsplodiFormulaDescr.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <initializer_list>
#include <string>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagMacro.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAziende.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabili.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabiliTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodiciRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciExtracont.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaComune.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaErrori.h"
#include "platform/erp/erpledgerdbl/TCostCenters.h"
#include "platform/erp/erpledgerdbl/TJobs.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/EnumTexts.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
// Source name for every string looked up through Testo and for the assert and SQL error reports of
// this file.
const char* const kSource = "EsplodiFormulaDescr";
// The message type every message of this file is added to CMessages with.
const int kTipoMessaggio = 2;

// The text looked up under kSource, so each sentence below can be translated; the examples in
// later comments show the untranslated text.
CString Testo(const char* s)
{
	return AfxLoadSourceString(s, kSource);
}

// Pieces of a sentence joined by one space, the empty ones left out.
CString Frase(std::initializer_list<CString> parti)
{
	// Each piece is trimmed first, so a piece made only of spaces counts as empty and adds no
	// double space.
	std::string s;
	for (const CString& p : parti)
	{
		const std::string t = CString(p).Trim().str();
		if (t.empty())
			continue;
		if (!s.empty())
			s += ' ';
		s += t;
	}
	return CString(s);
}

// A value column as a reader names it: "il saldo contabile", "il valore 3".
CString NomeColonna(const CString& strColonna)
{
	// Example: "ValoreBudgetA" fails the plain "Valore" test and matches the budget prefix, and
	// substr(12) leaves "A", giving "il valore del budget A". "Valore3" gives "il valore 3". An
	// unknown column is returned as it stands.
	const std::string c = strColonna.str();
	if (c == "SaldoContabile")
		return Testo("il saldo contabile");
	if (c == "ImportoRateo")
		return Testo("il rateo");
	if (c == "TotaleAssestato")
		return Testo("il totale assestato");
	if (c == "ImportoMese")
		return Testo("l'importo del budget");
	if (c == "Valore")
		return Testo("il valore");
	if (c.rfind("ValoreBudget", 0) == 0)
		return CString::Formatted(Testo("il valore del budget %s"), c.substr(12).c_str());
	if (c.rfind("Valore", 0) == 0)
		return CString::Formatted(Testo("il valore %s"), c.substr(6).c_str());
	return strColonna;
}

// The aggregate of a symbol, with its column or without: "Somma del saldo contabile".
CString Aggregato(int nFunzione, const CString& strColonna)
{
	// Index 5 has no function word: the symbol reads the value itself, which the branches below
	// spell out.
	const char* const funzioni[] = {"Somma", "Media aritmetica", "Contatore", "Massimo", "Minimo", ""};
	// An aggregate code outside 0 to 5 gives an empty text, which Frase then leaves out of the
	// sentence.
	if (nFunzione < 0 || nFunzione > 5)
		return CString();
	const CString funzione = Testo(funzioni[nFunzione]);
	if (strColonna.IsEmpty())
		return nFunzione == 5 ? Testo("Valore") : funzione;
	// Example: (0, "SaldoContabile") gives "il saldo contabile", which becomes "del saldo
	// contabile" and then "Somma del saldo contabile".
	std::string colonna = NomeColonna(strColonna).str();
	if (nFunzione == 5)
	{
		// The column alone, without its article.
		const size_t spazio = colonna.find_first_of(" '");
		// Everything after the first space or apostrophe is kept. Example: "il valore del budget
		// A" becomes "valore del budget A", then "Valore del budget A".
		colonna = spazio == std::string::npos ? colonna : colonna.substr(spazio + 1);
		if (!colonna.empty())
			colonna[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(colonna[0])));
		return CString(colonna);
	}
	// "di" and the article: "del saldo", "dell'importo".
	if (colonna.rfind("il ", 0) == 0)
		colonna = "del " + colonna.substr(3);
	else if (colonna.rfind("l'", 0) == 0)
		colonna = "dell'" + colonna.substr(2);
	else
		colonna = "di " + colonna;
	return Frase({funzione, CString(colonna)});
}

CString AnnoMese(const DataInt& anno, const DataInt& mese)
{
	return CString::Formatted(Testo("per l'anno %s, mese %s,"), anno.FormatData().GetString(),
							  mese.FormatData().GetString());
}

// The other company a symbol reads, null for the current one; it holds no connection when the
// connection failed (said).
std::unique_ptr<Kvz_New_External> ApriAzienda(const Kvz_FormulaFlatElem& elem, CMessages* pMessages)
{
	if (!elem.m_bAziendaEsterna)
		return nullptr;
	// The company register is read through the current company's session; Kvz_New_External gets it
	// with the company code and the message list.
	Kvz_TRAziende aziende;
	aziende.SetSqlSession(AfxGetDefaultSqlSession());
	return std::make_unique<Kvz_New_External>(&aziende, elem.m_Azienda, nullptr, pMessages);
}

// A detail line of the element, added to it with the element's type and level.
Kvz_FormulaFlatElem* NuovoDettaglio(Kvz_FormulaFlatElem& elem)
{
	auto* p = new Kvz_FormulaFlatElem;
	p->m_bTesto = elem.m_bTesto;
	p->m_Tipo = elem.m_Tipo;
	p->m_Livello = elem.m_Livello;
	// The detail goes into the element's m_Dettagli, not into m_Flat, so DescriviSimboli's loop
	// over m_Flat never visits it.
	elem.m_Dettagli.Add(p);
	return p;
}
}  // namespace

// Looks the name up by the current m_Esercizio and m_Modello, so a caller that switches those
// members, as DescriviSimboli does, reads the definition of the right model. A missing definition
// is reported through Messaggio.
template <class Reader>
const auto* Kvz_EsplodiFormulaDescr::Definizione(Reader& reader, const CString& strNome, const char* szMancante)
{
	reader.SetSqlSession(AfxGetDefaultSqlSession());
	return kvz_formula::CercaDefinizione(reader, m_Esercizio, m_Modello, strNome, Testo(szMancante),
										 [this](const CString& t) { Messaggio(t); });
}

// A macro met in a formula, kept until EsplodiAlbero reads its own formula; figli collects the
// macros met inside that formula.
struct Kvz_EsplodiFormulaDescr::Ramo
{
	CString nome;
	Ramo* pPadre = nullptr;
	// A macro used in a budget formula is valued from that budget too.
	bool bBudget = false;
	// The budget state at the moment the macro was met, restored by EsplodiAlbero while the
	// macro's formula is walked.
	DataEnum tipoBudget{E_KVZ_TIPOBUDGET, 0};
	std::vector<std::unique_ptr<Ramo>> figli;
};

// A plain cast with no check on the index or the type: every item of the list is added as a
// Kvz_FormulaFlatElem.
Kvz_FormulaFlatElem* Kvz_FormulaFlat::GetElem(int i) const
{
	return static_cast<Kvz_FormulaFlatElem*>(GetAt(i));
}

Kvz_EsplodiFormulaDescr::Kvz_EsplodiFormulaDescr(CMessages* pMessages, CStringArray* pRighe)
	: m_pMessages(pMessages), m_pRighe(pRighe)
{
}

Kvz_EsplodiFormulaDescr::~Kvz_EsplodiFormulaDescr() = default;

void Kvz_EsplodiFormulaDescr::AttachDefault(const DataInt& aEsercizio, const DataInt& aMese, const DataStr& aModello,
											const DataEnum& aModo, const DataEnum& aModoUlteriore)
{
	// m_Esercizio and m_Modello change while followed codes are walked, but m_ModelloEsploso keeps
	// the attached model, which CodiceScritto compares against.
	m_Esercizio = aEsercizio;
	m_Mese = aMese;
	m_Modello = aModello;
	m_ModelloEsploso = aModello;
	m_Modo = aModo;
	m_ModoUlteriore = aModoUlteriore;
	m_bDefaultAttached = TRUE;
	// Cleared so that the next CodiceScritto reads the grouping flag again for the newly attached
	// model.
	m_bPerRaggruppamento.reset();
}

void Kvz_EsplodiFormulaDescr::Messaggio(const CString& strTesto)
{
	if (m_pMessages)
		m_pMessages->Add(strTesto, kTipoMessaggio);
	else
		AfxMessageBox(strTesto);
}

BOOL Kvz_EsplodiFormulaDescr::Eval()
{
	// An empty formula succeeds and leaves the list as it was.
	if (m_Formula.IsEmpty())
		return TRUE;
	if (!m_bDefaultAttached)
	{
		ASSERT_RELEASE_FAILED("0", "Kvz_EsplodiFormulaDescr::Eval", kSource);
		return FALSE;
	}
	// Resets everything the previous run left: the list, the chain of followed symbols, the cap
	// flag and the budget flag.
	m_Flat.RemoveAll();
	m_Catena.clear();
	m_bTroppi = false;
	m_bBudget = false;
	if (!Parse(CString()))
		return FALSE;
	// Descriptions come only after the whole walk. m_Flat holds elements only when a lines array
	// was given, because EstraiSimboli calls Aggiungi only then.
	DescriviSimboli();
	return TRUE;
}

BOOL Kvz_EsplodiFormulaDescr::Parse(const CString& strOwner)
{
	if (m_Formula.IsEmpty())
		return TRUE;
	// Every comma in the stored formula becomes a point before the check, and the stored text
	// keeps the change, as GetFormula then shows.
	m_Formula.Replace(',', '.');
	ASSERT_RELEASE_TRACE(!m_Modello.IsEmpty(), "Kvz_EsplodiFormulaDescr::Parse", kSource);
	ASSERT_RELEASE_TRACE(!m_Esercizio.IsEmpty(), "Kvz_EsplodiFormulaDescr::Parse", kSource);
	// The engine's own checks: syntax, names of the year and model, macros that come back.
	Kvz_New_MngFormula controllo(m_pMessages);
	controllo.AttachDefault(m_Esercizio, DataInt(1), m_Mese, m_Modello, m_Modo, m_ModoUlteriore);
	controllo.AttachFormula(m_Formula);
	if (!controllo.Parse(strOwner))
	{
		// Only a syntax error is reported here. Other failures of the engine's check return FALSE
		// without a message from this method.
		if (!controllo.GetErroreSintassi().IsEmpty())
			Messaggio(CString::Formatted(Testo("Formula %s errata: %s"), m_Formula.GetString(),
										 controllo.GetErroreSintassi().GetString()));
		return FALSE;
	}
	std::vector<std::unique_ptr<Ramo>> albero;
	// The top formula's symbols and its macros both start at level 1; EsplodiAlbero goes one level
	// deeper only for macros nested inside macros.
	if (!EstraiSimboli(strOwner, m_Formula, albero, nullptr, 1))
		return FALSE;
	return EsplodiAlbero(albero, 1);
}

Kvz_FormulaFlatElem* Kvz_EsplodiFormulaDescr::Aggiungi(BOOL bTesto, const CString& strTesto, int nLivello)
{
	// Once the cap is reached every further call returns null. m_Bbtroppi makes sure the message
	// is given only once per run, and the null makes the callers stop the walk.
	if (m_Flat.GetSize() >= MaxElementi)
	{
		if (!m_bTroppi)
			Messaggio(CString::Formatted(Testo("La formula si espande in oltre %d elementi: esplosione interrotta."),
										 MaxElementi));
		m_bTroppi = true;
		return nullptr;
	}
	auto* p = new Kvz_FormulaFlatElem;
	p->m_bTesto = bTesto;
	p->m_Testo = strTesto;
	p->m_Livello = nLivello;
	// Each element records the budget state, year and model that hold when it is met;
	// DescriviSimboli later switches back to that year and model.
	p->m_bFormulaBudget = m_bBudget;
	p->m_TipoBudget = m_TipoBudget;
	p->m_EsercizioSimbolo = m_Esercizio;
	p->m_ModelloSimbolo = m_Modello;
	m_Flat.Add(p);
	if (m_pRighe)
		m_pRighe->Add(CString::Formatted(bTesto ? "%d %s" : Testo("%d %s").GetString(), nLivello, strTesto.GetString()));
	return p;
}

BOOL Kvz_EsplodiFormulaDescr::EstraiSimboli(const CString& strOwner, const CString& strText,
											std::vector<std::unique_ptr<Ramo>>& albero, Ramo* pPadre, int nLivello)
{
	const std::string& text = strText.str();
	CString inSospeso;
	Kvz_TRAnagSimboli anagrafica;
	anagrafica.SetSqlSession(AfxGetDefaultSqlSession());
	// i moves either by one character or to the end of the name just read. Example: in "_A+_B",
	// "_A" is read, "+" is kept as pending text, then "_B" is read.
	for (int i = 0; i < static_cast<int>(text.size());)
	{
		if (text[static_cast<size_t>(i)] != '_')
		{
			// Pending text builds up until the next recorded symbol, so the list keeps the order
			// of text and symbols.
			inSospeso += text[static_cast<size_t>(i++)];
			continue;
		}
		const Kvz_NomeInFormula letto = Kvz_LeggiNomeInFormula(text, i);
		i = letto.fine;
		if (letto.nome.IsEmpty())
			continue;
		// strOwner is the symbol or macro whose formula is being read, and is empty for the top
		// formula. A formula that names its owner fails the whole walk.
		if (!strOwner.IsEmpty() && letto.nome == strOwner)
		{
			Messaggio(Kvz_TestoAutoriferimento(letto));
			return FALSE;
		}
		if (letto.bMacro)
		{
			// Macros are not recorded in the list. They wait in the tree with the current budget
			// state and are exploded after this formula.
			auto pRamo = std::make_unique<Ramo>();
			pRamo->nome = letto.nome;
			pRamo->pPadre = pPadre;
			pRamo->bBudget = m_bBudget;
			pRamo->tipoBudget = m_TipoBudget;
			albero.push_back(std::move(pRamo));
			continue;
		}
		// A name the registry lacks is said and skipped: the reader's last row is no answer.
		if (anagrafica.FindRecord(m_Esercizio, DataStr(letto.nome), m_Modello) != TableReader::FOUND)
		{
			Messaggio(CString::Formatted(Testo("Il simbolo %s non e' presente nell'anagrafica simboli (esercizio %d, "
											   "modello %s): non esploso."),
										 letto.nome.GetString(), m_Esercizio.GetValue(),
										 m_Modello.GetString().GetString()));
			continue;
		}
		// A copy of the row found, used for the rest of this step.
		const Kvz_TAnagSimboli riga = *anagrafica.GetRecord();
		Kvz_FormulaFlatElem* p = nullptr;
		if (m_pRighe)
		{
			// Pending text goes in before the symbol, so a failed Aggiungi (the cap reached) ends
			// the walk here.
			if (!inSospeso.IsEmpty() && !Aggiungi(TRUE, inSospeso, nLivello))
				return FALSE;
			inSospeso.Empty();
			p = Aggiungi(FALSE, letto.nome, nLivello);
			if (!p)
				return FALSE;
			p->m_Tipo = riga.f_TipoSimbolo;
			p->m_bAziendaEsterna = riga.f_UsaAziendaEsterna;
			p->m_Azienda = riga.f_Azienda;
		}
		// Another company's code is that company's figure, not a formula of this one to follow.
		const WORD tipo = riga.f_TipoSimbolo.GetItemValue();
		// Inside a model run by grouping its own code is its stored figure, share taken, as the
		// run read it: not its formula over the whole company.
		DataStr codice;
		CString colonna;
		// A reclassified code of this company that the grouped run has stored is listed with its
		// code and column and is not followed. Its formula would describe the whole company, not
		// the stored share.
		if (tipo == 3 && !riga.f_UsaAziendaEsterna && CodiceScritto(letto.nome, codice, colonna))
		{
			if (p)
			{
				p->m_CodiceScritto = codice;
				p->m_ColonnaScritta = colonna;
			}
			continue;
		}
		// Type 1 is followed whatever the company flag says; type 3 only for the current company.
		// Every other type is listed only.
		const bool bSegui = tipo == 1 || (tipo == 3 && !riga.f_UsaAziendaEsterna);
		if (bSegui && !EsplodiSimbolo(letto.nome, riga.f_TipoSimbolo, pPadre, nLivello))
			return FALSE;
	}
	if (m_pRighe && !inSospeso.IsEmpty() && !Aggiungi(TRUE, inSospeso, nLivello))
		return FALSE;
	return TRUE;
}

BOOL Kvz_EsplodiFormulaDescr::EsplodiSimbolo(const CString& strNome, const DataEnum& aTipo, Ramo* pPadre,
											 int nLivello)
{
	// A symbol met again inside its own chain of formulas is listed, not followed.
	if (std::find(m_Catena.begin(), m_Catena.end(), strNome) != m_Catena.end())
	{
		// A repeat is reported but does not fail the walk: the symbol stays listed and is simply
		// not followed again.
		Messaggio(CString::Formatted(Testo("Ricorsivita' trovata sul simbolo %s."), strNome.GetString()));
		return TRUE;
	}
	// The followed formula is a budget formula or not as the engine values it; restored after.
	const bool bBudget = m_bBudget;
	const DataEnum tipoBudget = m_TipoBudget;
	// A code's formula names the symbols of the code's own model and year, as the engine reads it.
	const DataInt esercizio = m_Esercizio;
	const DataStr modello = m_Modello;
	DataInt esercizioCodici = m_Esercizio;
	DataStr modelloCodici = m_Modello;
	CString testo;
	if (aTipo.GetItemValue() == 1)
	{
		// An extra-accounting code's formula is never walked as a budget formula. For a
		// reclassified code, ValorizzaRiclassific may switch the budget state on instead.
		m_bBudget = false;
		testo = ValorizzaExtracont(strNome);
	}
	else
		testo = ValorizzaRiclassific(strNome, &esercizioCodici, &modelloCodici);
	BOOL bOk = TRUE;
	// An empty formula (a missing definition or row) leaves nothing to follow and the state is
	// still restored.
	if (!testo.IsEmpty())
	{
		// The macros of the followed formula are part of it: exploded under the symbol, one level
		// deeper, not with the macros of the top formula.
		std::vector<std::unique_ptr<Ramo>> macro;
		// The name is pushed before the walk so that this symbol is caught if it comes back deeper
		// down. It is popped after the walk, so siblings that repeat a name are still followed.
		m_Catena.push_back(strNome);
		m_Esercizio = esercizioCodici;
		m_Modello = modelloCodici;
		// The symbol's name becomes the owner, so its own formula may not name it. Because the
		// budget state set by ValorizzaRiclassific is still on, the elements met get
		// m_bFormulaBudget.
		bOk = EstraiSimboli(strNome, testo, macro, pPadre, nLivello + 1);
		if (bOk && !macro.empty())
			bOk = EsplodiAlbero(macro, nLivello + 1);
		m_Esercizio = esercizio;
		m_Modello = modello;
		m_Catena.pop_back();
	}
	m_bBudget = bBudget;
	m_TipoBudget = tipoBudget;
	return bOk;
}

// Works breadth-first on each level: every branch's formula is walked at nLivello, and then its
// collected children go one level deeper.
BOOL Kvz_EsplodiFormulaDescr::EsplodiAlbero(std::vector<std::unique_ptr<Ramo>>& albero, int nLivello)
{
	Kvz_TRAnagMacro macro;
	macro.SetSqlSession(AfxGetDefaultSqlSession());
	for (auto& pRamo : albero)
	{
		// The engine's check has found every macro and no chain that comes back.
		if (macro.FindRecord(m_Esercizio, DataStr(pRamo->nome), m_Modello) != TableReader::FOUND)
			continue;
		const CString formula = macro.GetRecord()->f_Formula.GetString();
		m_bBudget = pRamo->bBudget;
		m_TipoBudget = pRamo->tipoBudget;
		const BOOL bOk = EstraiSimboli(pRamo->nome, formula, pRamo->figli, pRamo.get(), nLivello);
		// Reset to false, not to the value before the loop. EsplodiSimbolo restores its own saved
		// value after calling here.
		m_bBudget = false;
		if (!bOk)
			return FALSE;
		if (!pRamo->figli.empty() && !EsplodiAlbero(pRamo->figli, nLivello + 1))
			return FALSE;
	}
	return TRUE;
}

bool Kvz_EsplodiFormulaDescr::CodiceScritto(const CString& strNome, DataStr& aCodice, CString& strColonna)
{
	// Only the exploded model's own codes: inside another model's formula its codes are followed.
	if (Kvz_New_MngFormula::ChiaveTesto(m_Modello.GetString()) != Kvz_New_MngFormula::ChiaveTesto(m_ModelloEsploso.GetString()))
		return false;
	if (!m_bPerRaggruppamento)
	{
		Kvz_TRRiclassificazioneTesta testa;
		testa.SetSqlSession(AfxGetDefaultSqlSession());
		// A model head that is missing reads as type 0, so the model counts as not grouped. The
		// result is cached until the next AttachDefault.
		const bool bTrovata = testa.FindRecord(m_Esercizio, m_Modello) == TableReader::FOUND;
		const int nTipo = bTrovata ? testa.GetRecord()->f_TipoModello.GetItemValue() : 0;
		m_bPerRaggruppamento = nTipo == 1 || nTipo == 2;
	}
	if (!*m_bPerRaggruppamento)
		return false;
	Kvz_TRSimboliCodiciRiclass reader;
	reader.SetSqlSession(AfxGetDefaultSqlSession());
	if (reader.FindRecord(m_Esercizio, DataStr(strNome), m_Modello) != TableReader::FOUND)
		return false;
	Kvz_TSimboliCodiciRiclass def = *reader.GetRecord();
	// After Kvz_CompletaIntervallo the symbol has to name exactly one code (both ends equal) of
	// the current year and model. A range or another year or model is followed like any other
	// code.
	Kvz_CompletaIntervallo(def.f_ValoreCodice, def.f_ValoreCodiceA);
	const DataInt esercizio = def.f_ValoreEsSymb ? m_Esercizio : def.f_ValoreEs;
	const DataStr modello = def.f_ValoreModelloSymb ? m_Modello : def.f_ValoreModello;
	if (esercizio.GetValue() != m_Esercizio.GetValue() ||
		Kvz_New_MngFormula::ChiaveTesto(modello.GetString()) != Kvz_New_MngFormula::ChiaveTesto(m_Modello.GetString()) ||
		def.f_ValoreCodice.GetString() != def.f_ValoreCodiceA.GetString())
		return false;
	// The code is read from a budget when the walk is inside a budget formula or when the
	// definition asks for one. The budget type comes from the formula when inside one, else from
	// the definition.
	const bool bBudget = m_bBudget || def.f_ValoreDalBudget;
	strColonna = kvz_formula::ColonnaDelCodice(bBudget, m_bBudget ? m_TipoBudget : def.f_TipoBudget,
											   def.f_FormulaDaUsare.GetValue());
	aCodice = def.f_ValoreCodice;
	// The code is written even on a false return; callers use the outputs only on true.
	return !strColonna.IsEmpty();
}

CString Kvz_EsplodiFormulaDescr::ValorizzaRiclassific(const CString& strNome, DataInt* pEsercizio, DataStr* pModello)
{
	Kvz_TRSimboliCodiciRiclass reader;
	const auto* pDef =
		Definizione(reader, strNome, "Il simbolo %s (codice riclassificato) non e' presente in tabella simboli.");
	if (!pDef)
		return CString();
	Kvz_TSimboliCodiciRiclass def = *pDef;
	// With the "Symb" flag set the symbol takes the current year or model; otherwise it takes the
	// definition's constants.
	const DataInt esercizio = def.f_ValoreEsSymb ? m_Esercizio : def.f_ValoreEs;
	const DataStr modello = def.f_ValoreModelloSymb ? m_Modello : def.f_ValoreModello;
	// The outputs are written before the budget switch. EsplodiSimbolo then makes them the current
	// year and model while it walks the returned formula.
	if (pEsercizio)
		*pEsercizio = esercizio;
	if (pModello)
		*pModello = modello;
	// As the engine: inside a budget formula that budget's formula is followed; elsewhere a
	// symbol defined on a budget formula follows the one it names.
	if (!m_bBudget && def.f_ValoreDalBudget)
	{
		m_bBudget = true;
		m_TipoBudget = def.f_TipoBudget;
	}
	// The code list is handed over as a lambda and the formula of each code as another;
	// kvz_formula::TestoCodici builds the text from them. Both capture locals, which stay valid
	// for that call.
	auto codici = [&] {
		return Kvz_CodiciDelModelloTra(AfxGetDefaultSqlSession(), esercizio, modello, def.f_ValoreCodice,
									   def.f_ValoreCodiceA);
	};
	return kvz_formula::TestoCodici(def, codici, [&](const DataStr& codice) {
		return CercaFormulaRiclassificato(esercizio, modello, codice, def.f_FormulaDaUsare);
	});
}

CString Kvz_EsplodiFormulaDescr::ValorizzaExtracont(const CString& strNome)
{
	Kvz_TRSimboliCodiciExtracont reader;
	const auto* pDef =
		Definizione(reader, strNome, "Il simbolo %s (codice extracontabile) non e' presente in tabella simboli.");
	if (!pDef)
		return CString();
	Kvz_TSimboliCodiciExtracont def = *pDef;
	const DataInt esercizio = def.f_ValoreEsSymb ? m_Esercizio : def.f_ValoreEs;
	// The month follows the same rule as the year: current with the "Symb" flag set, else the
	// definition's.
	const DataInt mese = def.f_ValoreMeseSymb ? m_Mese : def.f_ValoreMese;
	auto codici = [&] {
		Kvz_TCodExtracontabiliTesta c;
		return Kvz_CodiciTra(c, c.f_Esercizio, nullptr, c.f_CodExtracont, esercizio, DataStr(), def.f_ValoreCodice,
							 def.f_ValoreCodiceA);
	};
	return kvz_formula::TestoCodici(def, codici, [&](const DataStr& codice) {
		return CercaFormulaExtracontabile(esercizio, mese, codice, def.f_FormulaDaUsare);
	});
}

CString Kvz_EsplodiFormulaDescr::CercaFormulaRiclassificato(const DataInt& aEsercizio, const DataStr& aModello,
															const DataStr& aCodice, const DataInt& aIndice)
{
	Kvz_TRRiclassificazioneRighe righe;
	righe.SetSqlSession(AfxGetDefaultSqlSession());
	// The row is found by year, model and code. A missing row is reported and gives an empty
	// formula, which EsplodiSimbolo then does not follow.
	if (righe.FindRecord(aEsercizio, aModello, aCodice) != TableReader::FOUND)
	{
		Messaggio(CString::Formatted(
			Testo("Il codice riclassificato esercizio %s modello %s codice %s non e' presente in tabella."),
			aEsercizio.FormatData().GetString(), aModello.GetString().GetString(), aCodice.GetString().GetString()));
		return CString();
	}
	// The current budget state goes to FormulaDellaRiga; for a budget symbol ValorizzaRiclassific
	// has just switched it on.
	return kvz_formula::FormulaDellaRiga(*righe.GetRecord(), aIndice.GetValue(), m_bBudget, m_TipoBudget);
}

CString Kvz_EsplodiFormulaDescr::CercaFormulaExtracontabile(const DataInt& aEsercizio, const DataInt& aMese,
															const DataStr& aCodice, const DataInt& aIndice)
{
	Kvz_TRCodExtracontabili mesi;
	mesi.SetSqlSession(AfxGetDefaultSqlSession());
	if (mesi.FindRecord(aEsercizio, aCodice, aMese) != TableReader::FOUND)
	{
		Messaggio(CString::Formatted(
			Testo("Il codice extracontabile esercizio %s mese %s codice %s non e' presente in tabella."),
			aEsercizio.FormatData().GetString(), aMese.FormatData().GetString(), aCodice.GetString().GetString()));
		return CString();
	}
	// An index that GetFormula does not map gives null, and so an empty formula.
	const DataStr* p = mesi.GetRecord()->GetFormula(aIndice.GetValue());
	return p ? p->GetString() : CString();
}

// ---- descriptions ----------------------------------------------------------------------------

void Kvz_EsplodiFormulaDescr::DescriviSimboli()
{
	for (int i = 0; i < m_Flat.GetSize(); ++i)
	{
		Kvz_FormulaFlatElem& e = *m_Flat.GetElem(i);
		// Text pieces get no description.
		if (e.m_bTesto)
			continue;
		const CString nome = e.m_Testo.GetString();
		// Described as the model whose symbol it is.
		const DataInt esercizio = m_Esercizio;
		const DataStr modello = m_Modello;
		// The switch makes Definizione and the sentences read the symbol's own model. m_Mese is
		// not switched. An element with no model recorded keeps the current ones.
		if (!e.m_ModelloSimbolo.IsEmpty())
		{
			m_Esercizio = e.m_EsercizioSimbolo;
			m_Modello = e.m_ModelloSimbolo;
		}
		switch (e.m_Tipo.GetItemValue())
		{
		case 0: e.m_Descrizione = ValorizzaPianoBase(e); break;
		case 1:
			e.m_Descrizione = DescriviCodici<Kvz_TRSimboliCodiciExtracont>(
				nome, "Il simbolo %s (codice extracontabile) non e' presente in tabella simboli.");
			break;
		case 3:
			e.m_Descrizione = DescriviCodici<Kvz_TRSimboliCodiciRiclass>(
				nome, "Il simbolo %s (codice riclassificato) non e' presente in tabella simboli.");
			break;
		case 6: e.m_Descrizione = DescriviOutputRiclassific(nome); break;
		// Any other type keeps an empty description.
		default: break;
		}
		m_Esercizio = esercizio;
		m_Modello = modello;
	}
}

// A symbol over a range of codes (extra-accounting or reclassified): its aggregate, year and month
// and the range.
template <class Reader>
CString Kvz_EsplodiFormulaDescr::DescriviCodici(const CString& strNome, const char* szMancante)
{
	Reader reader;
	const auto* pDef = Definizione(reader, strNome, szMancante);
	if (!pDef)
		return CString();
	const auto& def = *pDef;
	const CString da = def.f_ValoreCodice.GetString(), a = def.f_ValoreCodiceA.GetString();
	// A missing end stands for the other: one code.
	const CString codici = a.IsEmpty() || da.IsEmpty() || a == da
							   ? CString::Formatted(Testo("del codice %s"), (da.IsEmpty() ? a : da).GetString())
							   : CString::Formatted(Testo("dal codice %s al codice %s"), da.GetString(), a.GetString());
	// No column is passed, so the aggregate is the function name alone, or "Valore" for index 5.
	return Frase({Aggregato(def.f_AggregFunction.GetItemValue(), CString()), AnnoMese(m_Esercizio, m_Mese), codici});
}

CString Kvz_EsplodiFormulaDescr::DescriviOutputRiclassific(const CString& strNome)
{
	Kvz_TRSimboliOutputRiclass reader;
	const auto* pDef =
		Definizione(reader, strNome, "Il simbolo %s (risultato riclassificazione) non e' presente in tabella simboli.");
	if (!pDef)
		return CString();
	Kvz_TSimboliOutputRiclass def = *pDef;
	CString colonna;
	if (def.f_ValoreDalBudget)
	{
		// Example: budget type 1 gives "ValoreBudgetB", and Aggregato turns it into "Somma del
		// valore del budget B" for aggregate 0. A type outside 0 to 2 leaves no column.
		const char* const budget[] = {"ValoreBudgetA", "ValoreBudgetB", "ValoreBudgetC"};
		const int t = def.f_TipoBudget.GetItemValue();
		if (t >= 0 && t <= 2)
			colonna = budget[t];
	}
	else if (const int n = def.f_ValoreDaUsare.GetValue(); n == 0)
		colonna = "Valore";
	else if (n >= 1 && n <= 10)
		colonna = CString::Formatted("Valore%d", n);
	// Here the "Const" flags pick the definition's year and month when set, the reverse sense of
	// the "Symb" flags used for codes.
	const DataInt anno = def.f_ValoreEsConst ? def.f_ValoreEs : m_Esercizio;
	const DataInt mese = def.f_ValoreMeseConst ? def.f_ValoreMese : m_Mese;
	Kvz_CompletaIntervallo(def.f_ValoreCodiceA, def.f_ValoreCodice);
	return Frase({Aggregato(def.f_AggregFunction.GetItemValue(), colonna),
				  CString::Formatted(Testo("riclassificato da %s a %s per l'anno %s, mese %s, modello %s"),
							  def.f_ValoreCodice.GetString().GetString(), def.f_ValoreCodiceA.GetString().GetString(),
							  anno.FormatData().GetString(), mese.FormatData().GetString(),
							  def.f_ValoreModello.GetString().GetString())});
}

CString Kvz_EsplodiFormulaDescr::DescriviColonnaPianoBase(const Kvz_TSimboliPianoBase& def) const
{
	CString colonna;
	if (def.f_SelBudget)
		colonna = "ImportoMese";
	else
	{
		// A mode of 1, 2 or 3 overrides the symbol's own choice. Otherwise the symbol's flags are
		// tried in the order balance, accrual, adjusted total; with none set the sentence names
		// only the function.
		const int modo = m_Modo.GetItemValue();
		colonna = modo == 1 ? "SaldoContabile"
				  : modo == 2 ? "ImportoRateo"
				  : modo == 3 ? "TotaleAssestato"
				  : def.f_SelSaldo ? "SaldoContabile"
				  : def.f_SelRateo ? "ImportoRateo"
				  : def.f_SelTotAss ? "TotaleAssestato"
									: "";
	}
	// A list sums its entries with their signs.
	return Aggregato(def.f_TipoOpeConto.GetItemValue() == 8 ? 0 : def.f_AggregFunction.GetItemValue(), colonna);
}

CString Kvz_EsplodiFormulaDescr::DescriviTestataPianoBase(const Kvz_TSimboliPianoBase& def) const
{
	// The budget type, in brackets, appears only for a budget symbol. The cost-centre and job
	// wording is used only when the symbol filters on them and takes an empty account selection.
	return Frase({def.f_SelBudget ? CString::Formatted(Testo("(%s)"), def.f_TipoBudget.FormatData().GetString())
								   : CString(),
				  AnnoMese(m_Esercizio, m_Mese),
				  def.f_WhereCdcComm && def.f_SelContoVuoto ? Testo("per le commesse e i centri:")
															 : Testo("per i conti:")});
}

CString Kvz_EsplodiFormulaDescr::DescrizioneConto(const DataStr& aConto, SqlConnection* pAltra)
{
	if (pAltra)
	{
		// Another company has no reader of its own here: the query is built by hand on that
		// connection. The parameter names given to AddParam and SetParamValue must match.
		Kvz_TAnagContiKvz_Ext rec(pAltra);
		SqlTable t(&rec, pAltra->GetDefaultSqlSession());
		t.Open(FALSE);
		t.SelectAll();
		t.AddParam("p18", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("p20", rec.f_ContoKvz);
		t.AddFilterColumn(rec.f_ContoKvz);
		t.SetParamValue("p18", m_Esercizio);
		t.SetParamValue("p20", aConto);
		t.Query();
		// Only the first row counts; no row gives an empty description.
		const CString d = t.IsEOF() ? CString() : rec.f_Descrizione.GetString();
		t.Close();
		return d;
	}
	Kvz_TRAnagContiKvz conti;
	conti.SetSqlSession(AfxGetDefaultSqlSession());
	return conti.FindRecord(m_Esercizio, aConto) == TableReader::FOUND ? conti.GetRecord()->f_Descrizione.GetString()
																	   : CString();
}

CString Kvz_EsplodiFormulaDescr::ValorizzaPianoBase(Kvz_FormulaFlatElem& elem)
{
	Kvz_TRSimboliPianoBase reader;
	const auto* pDef = Definizione(reader, elem.m_Testo.GetString(),
								   "Il simbolo %s (piano base) non e' presente in tabella simboli.");
	if (!pDef)
		return CString();
	const Kvz_TSimboliPianoBase def = *pDef;
	// A list symbol takes its lines from the list table instead of an account condition.
	if (def.f_TipoOpeConto.GetItemValue() == 8)
		return ValorizzaPBaseDaElenco(elem, def);
	const CString frase = Frase({DescriviColonnaPianoBase(def), DescriviTestataPianoBase(def)});

	// The accounts the symbol's condition takes, as the engine reads them.
	const int ope = def.f_TipoOpeConto.GetItemValue();
	// With no start of range there are no accounts to list, except for operator 6 when an end is
	// set.
	if (def.f_ValDaConto.IsEmpty() && (ope != 6 || def.f_ValAConto.IsEmpty()))
		return frase;
	const std::unique_ptr<Kvz_New_External> pEsterna = ApriAzienda(elem, m_pMessages);
	SqlConnection* pConn = pEsterna ? pEsterna->GetConnection() : nullptr;
	// A company whose connection failed has already been reported by ApriAzienda, so the sentence
	// comes back alone.
	if (pEsterna && !pConn)
		return frase;
	try
	{
		// pEsterna holds the other company's connection until the end of this method, which covers
		// the query. The current company uses the default connection.
		const std::vector<Kvz_ContoLivello> conti = Kvz_ContiDellaCondizione(
			pConn ? pConn : AfxGetDefaultSqlConnection(), m_Esercizio, ope, def.f_ValDaConto, def.f_ValAConto);
		for (const Kvz_ContoLivello& c : conti)
		{
			Kvz_FormulaFlatElem* p = NuovoDettaglio(elem);
			p->m_Testo = c.conto;
			p->m_Descrizione = c.descrizione;
		}
		const CString livelli = Kvz_TestoLivelliConti(def.f_NomeSimbolo.GetString(), conti);
		if (!livelli.IsEmpty())
			Messaggio(livelli);
	}
	catch (const std::exception& e)
	{
		// Detail lines added before the failure stay, and the sentence is still returned.
		MostraErroreSql(e, "Kvz_EsplodiFormulaDescr::ValorizzaPianoBase", kSource);
	}
	return frase;
}

CString Kvz_EsplodiFormulaDescr::ValorizzaPBaseDaElenco(Kvz_FormulaFlatElem& elem, const Kvz_TSimboliPianoBase& def)
{
	const CString frase = Frase({DescriviColonnaPianoBase(def), DescriviTestataPianoBase(def)});
	const std::unique_ptr<Kvz_New_External> pEsterna = ApriAzienda(elem, m_pMessages);
	SqlConnection* pConn = pEsterna ? pEsterna->GetConnection() : nullptr;
	TRJobs commesse;
	commesse.SetSqlSession(AfxGetDefaultSqlSession());
	TRCostCenters centri;
	centri.SetSqlSession(AfxGetDefaultSqlSession());
	try
	{
		Kvz_TElencoContiSimboloPBase voce;
		// The list itself is always read from the current company, even for a symbol of another
		// company. Only account descriptions use pConn.
		SqlTable elenco(&voce, AfxGetDefaultSqlSession());
		elenco.Open(FALSE);
		elenco.SelectAll();
		elenco.AddParam("p13", voce.f_NomeSimbolo);
		elenco.AddFilterColumn(voce.f_NomeSimbolo);
		elenco.AddParam("p23", voce.f_ModelloRiclassific);
		elenco.AddFilterColumn(voce.f_ModelloRiclassific);
		elenco.AddParam("p18", voce.f_Esercizio);
		elenco.AddFilterColumn(voce.f_Esercizio);
		// In the order of the list: by account, then by cost centre or job.
		elenco.AddSortColumn(voce.f_ContoSelez);
		elenco.AddSortColumn(voce.f_CentroCommessa);
		elenco.SetParamValue("p13", def.f_NomeSimbolo);
		elenco.SetParamValue("p23", m_Modello);
		elenco.SetParamValue("p18", m_Esercizio);
		for (elenco.Query(); !elenco.IsEOF(); elenco.MoveNext())
		{
			// Each list row gets a detail line with its sign and stored entry, even a row that
			// then has no text.
			Kvz_FormulaFlatElem* p = NuovoDettaglio(elem);
			p->m_Segno = voce.f_SegnoConto;
			p->m_bVoce = TRUE;
			p->m_VoceConto = voce.f_ContoSelez;
			p->m_VoceCentro = voce.f_CentroCommessa;
			p->m_VoceTipoCentro = voce.f_TipoCentroComm;
			const bool bConto = !voce.f_ContoSelez.IsEmpty();
			// With an account, the row is a centre line only when the symbol does not filter on
			// centres and the row names one. Without an account, it is a centre line when the row
			// or the symbol selects the empty account.
			const bool bCentro = bConto ? !def.f_WhereCdcComm && !voce.f_CentroCommessa.IsEmpty()
										: voce.f_SelContoVuoto || def.f_WhereCdcComm;
			if (!bConto && !bCentro)
				continue;
			if (bCentro)
			{
				// The centre line is marked with item 5 of the symbol types. Its account
				// description always comes from the current company.
				p->m_Tipo = DataEnum(E_KVZ_TIPOSIMBOLO, 5);
				p->m_Testo = voce.f_CentroCommessa;
				p->m_Conto = voce.f_ContoSelez;
				if (bConto)
					p->m_DescrConto = DescrizioneConto(voce.f_ContoSelez, nullptr);
				// A code is looked up first among jobs and then among cost centres, and the first
				// one found gives the description.
				if (commesse.FindRecord(voce.f_CentroCommessa) == TableReader::FOUND)
					p->m_Descrizione = commesse.GetRecord()->f_Description;
				else if (centri.FindRecord(voce.f_CentroCommessa) == TableReader::FOUND)
					p->m_Descrizione = centri.GetRecord()->f_Description;
				continue;
			}
			p->m_Testo = voce.f_ContoSelez;
			// An account of another company whose connection failed stays without a description.
			if (!elem.m_bAziendaEsterna || pConn)
				p->m_Descrizione = DescrizioneConto(voce.f_ContoSelez, pConn);
		}
		elenco.Close();
	}
	catch (const std::exception& e)
	{
		MostraErroreSql(e, "Kvz_EsplodiFormulaDescr::ValorizzaPBaseDaElenco", kSource);
	}
	return frase;
}
