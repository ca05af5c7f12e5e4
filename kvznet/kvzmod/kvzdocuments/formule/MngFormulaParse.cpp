// The formula read before it is valued: the syntax check, the symbol and macro names it uses
// (looked up in the year and model), their tree checked for recursion and the macros expanded
// into the text.
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaErrori.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaCursore.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaComune.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_NomiValidazione.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_SintassiFormula.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <string_view>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAziende.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabili.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRaggrupp.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabiliTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodiciRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciExtracont.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "platform/plvges/CAbstractFormDoc.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgeneric/StackSpace.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvparser/Expression.h"

using namespace kvz_formula;

namespace {
const char* const kSource = "MngFormula";
}  // namespace


namespace {
// Pending names for one form: the year, the model and the bare names. Parse adds each name with a
// "_" prefix to its table when the year and model match its own.
struct Sospesi
{
	int esercizio = 0;
	CString modello;
	std::set<CString> nomi;
};
// Function-local static map built on first use and keyed by the form's address. It is not
// thread_local, so every engine in the process sees the same pending names.
std::map<const void*, Sospesi>& NomiInSospeso()
{
	static std::map<const void*, Sospesi> sospesi;
	return sospesi;
}
}  // namespace

// An empty set removes the form's entry; any other set replaces the whole entry. Names are stored
// without the "_" prefix, which Parse adds.
void Kvz_New_MngFormula::SetNomiInSospeso(const void* pForm, const DataInt& aEsercizio, const DataStr& aModello,
										  std::set<CString> nomi)
{
	if (nomi.empty())
		NomiInSospeso().erase(pForm);
	else
		NomiInSospeso()[pForm] = Sospesi{aEsercizio.GetValue(), aModello.GetString(), std::move(nomi)};
}

// Returns an empty string when the text is blank or parses. Otherwise it retries with each unknown
// symbol the parser names, adding it as a Double. For example, "a+b*" first reports a, then b, and
// then the trailing operator, whose message is returned.
CString Kvz_ErroreDiSintassi(const CString& strFormula)
{
	CString formula = strFormula;
	// Decimal commas become points, so "1,5" parses as 1.5.
	formula.Replace(',', '.');
	if (CString(formula).Trim().IsEmpty())
		return CString();
	// Each name the text uses is made known in turn: what is left is the syntax's own fault.
	static const CString kSconosciuto = "Simbolo sconosciuto: ";
	ErpSymTable nomi;
	for (;;)
	{
		Parser parser(formula, nullptr, -1, 0);
		Expression expr(&nomi);
		if (expr.Parse(parser, DataType::Double, 0))
			return CString();
		const CString testo = expr.GetErrorText();
		const CString nome = testo.Find(kSconosciuto) == 0 ? testo.Mid(kSconosciuto.GetLength()) : CString();
		// A name that is already in the table and reported again would make the loop retry
		// forever, so its message is returned instead.
		if (nome.IsEmpty() || nomi.GetField(nome))
			return expr.GetErrorMessage();
		nomi.Add(nome, DataType::Double);
	}
}

// Clears the previous error, and an empty formula counts as valid. m_Formula itself is rewritten
// with points in place of commas, so callers see the changed text.
BOOL Kvz_New_MngFormula::Parse(const CString& strOwner)
{
	m_ErroreSintassi.Empty();
	if (m_Formula.IsEmpty())
		return TRUE;
	m_Formula.Replace(',', '.');
	ASSERT_RELEASE_TRACE(!m_Modello.IsEmpty(), "Kvz_New_MngFormula::Parse", kSource);
	ASSERT_RELEASE_TRACE(!m_Esercizio.IsEmpty(), "Kvz_New_MngFormula::Parse", kSource);

	// The table is rebuilt unless names are being kept and were read for this same year and model.
	// The model is compared ignoring case.
	if (!m_bMantieniNomi || !m_pSymTable || m_EsercizioNomi.GetValue() != m_Esercizio.GetValue() ||
		m_ModelloNomi.GetString().CompareNoCase(m_Modello.GetString()) != 0)
	{
		m_pSymTable = std::make_unique<ErpSymTable>();
		AttachAllSymbols();
		m_EsercizioNomi = m_Esercizio;
		m_ModelloNomi = m_Modello;
	}
	// Runs on every Parse. Pending names of any form with this year and model are added only if
	// absent, so a kept table grows and never shrinks here.
	for (const auto& [pForm, sospesi] : NomiInSospeso())
		if (sospesi.esercizio == m_Esercizio.GetValue() && sospesi.modello.CompareNoCase(m_Modello.GetString()) == 0)
			for (const CString& nome : sospesi.nomi)
				if (!m_pSymTable->GetField("_" + nome))
					m_pSymTable->Add("_" + nome, DataType::Double);

	Parser parser(m_Formula, nullptr, -1, 0);
	Expression expr(m_pSymTable.get());
	if (!expr.Parse(parser, DataType::Double, 0))
	{
		// No message of the engine's own: the caller reports the wrong formula, with this.
		m_ErroreSintassi = expr.GetErrorMessage();
		return FALSE;
	}

	// pAlbero points at the member tree, so EstraiSimboli never allocates at the top level.
	SvuotaAlberoMacro();
	Kvz_New_AlberoMacro* pAlbero = &m_AlberoMacro;
	if (!EstraiSimboli(strOwner, m_Formula, pAlbero, nullptr))
		return FALSE;
	// The count starts with the top-level branches, and EsplodiAlbero adds each level's children
	// to it.
	m_nRami = m_AlberoMacro.GetSize();
	return EsplodiAlbero(&m_AlberoMacro);
}

// Turning the option off drops the table, so the next Parse reads the names again.
void Kvz_New_MngFormula::MantieniNomi(BOOL b)
{
	m_bMantieniNomi = b;
	if (!b)
		m_pSymTable.reset();
}

// Symbols get the prefix "_" and macros "__", all typed Double. Each query is filtered by the two
// bound parameters and sorted by name.
void kvz_formula::LeggiNomi(ErpSymTable& symTable, const DataInt& aEsercizio, const DataStr& aModello, const char* method)
{
	Kvz_TAnagSimboli simboli;
	Kvz_TAnagMacro macro;
	// Every row of the year and model adds prefix + name.
	auto leggi = [&](SqlRecord& rec, DataInt& esercizio, DataStr& modello, DataStr& nome, const char* prefisso) {
		SqlTable table(&rec, AfxGetDefaultSqlSession());
		table.Open(FALSE, FALSE, TRUE);
		table.SelectAll();
		table.AddParam("p25", esercizio);
		table.AddFilterColumn(esercizio);
		table.AddParam("p23", modello);
		table.AddFilterColumn(modello);
		table.AddSortColumn(nome);
		table.SetParamValue("p25", aEsercizio);
		table.SetParamValue("p23", aModello);
		for (table.Query(); !table.IsEOF(); table.MoveNext())
			symTable.Add(prefisso + nome.GetString(), DataType::Double);
		table.Close();
	};
	// Symbols are read before macros, so a failure while reading symbols also skips every macro.
	try
	{
		leggi(simboli, simboli.f_Esercizio, simboli.f_ModelloRiclassific, simboli.f_NomeSimbolo, "_");
		leggi(macro, macro.f_Esercizio, macro.f_ModelloRiclassific, macro.f_NomeMacro, "__");
	}
	catch (const std::exception& e)
	{
		// The names read so far stay; the others count as unknown.
		MostraErroreSql(e, method);
	}
}

// Each branch's ancestors are walked up to the root, and a branch whose name matches any of them
// is a cycle. For example, A uses B and B uses A: the A under B has A as an ancestor. Only the
// first cycle found is reported.
BOOL kvz_formula::VerificaRicorsivita(Kvz_New_AlberoMacro* pAlbero, const FunzioneMessaggio& messaggio)
{
	for (int i = 0; i < pAlbero->GetSize(); ++i)
	{
		Kvz_New_AlberoMacroRamo* pRamo = pAlbero->GetRamo(i);
		for (Kvz_New_AlberoMacroRamo* p = pRamo->m_pPadre; p; p = p->m_pPadre)
			if (p->m_Nome == pRamo->m_Nome)
			{
				messaggio(CString::Formatted(
					AfxLoadSourceString("Ricorsivita' trovata sulla macro %s appartenente alla macro %s.", kSource),
					pRamo->m_Nome.GetString(), pRamo->m_pPadre->m_Nome.GetString()));
				return FALSE;
			}
	}
	return TRUE;
}

// A found record also has to carry exactly strNome as written. Otherwise the function returns
// false and riga is left as it was.
bool kvz_formula::CercaAnagrafica(Kvz_TRAnagSimboli& reader, const DataInt& aEsercizio, const DataStr& aModello,
								  const CString& strNome, Kvz_TAnagSimboli& riga)
{
	if (reader.FindRecord(aEsercizio, DataStr(strNome), aModello) != TableReader::FOUND ||
		reader.GetRecord()->f_NomeSimbolo.GetString() != strNome)
		return false;
	riga = *reader.GetRecord();
	return true;
}

CString kvz_formula::TestoSimboloMancante(const CString& strNome, const DataInt& aEsercizio, const DataStr& aModello)
{
	return CString::Formatted(
		AfxLoadSourceString("Il simbolo %s non esiste nell'esercizio %d per il modello %s.", kSource), strNome.GetString(),
		aEsercizio.GetValue(), aModello.GetString().GetString());
}

// Succeeds only on an exact name match and otherwise reports the missing macro through the
// callback. strFormula is not touched on failure.
BOOL kvz_formula::LeggiMacro(Kvz_TRAnagMacro& reader, const DataInt& aEsercizio, const DataStr& aModello,
							 const CString& strNome, CString& strFormula, const FunzioneMessaggio& messaggio)
{
	if (reader.FindRecord(aEsercizio, DataStr(strNome), aModello) == TableReader::FOUND &&
		reader.GetRecord()->f_NomeMacro.GetString() == strNome)
	{
		strFormula = reader.GetRecord()->f_Formula.GetString();
		return TRUE;
	}
	messaggio(TestoMacroMancante(strNome, aEsercizio, aModello));
	return FALSE;
}

CString kvz_formula::TestoMacroMancante(const CString& strNome, const DataInt& aEsercizio, const DataStr& aModello)
{
	return CString::Formatted(
		AfxLoadSourceString("La macro %s non esiste nell'esercizio %d per il modello %s.", kSource), strNome.GetString(),
		aEsercizio.GetValue(), aModello.GetString().GetString());
}

// On the default session the thread's shared name cache answers. Any other session reads straight
// from its own tables.
void Kvz_New_MngFormula::AttachAllSymbols()
{
	// The names are always the current company's, whatever company the engine is attached to.
	if (Sessione() == AfxGetDefaultSqlSession())
		NomiValidazione().AggiungiNomi(*m_pSymTable, m_Esercizio, m_Modello, "Kvz_New_MngFormula::AttachAllSymbols");
	else
		LeggiNomi(*m_pSymTable, m_Esercizio, m_Modello, "Kvz_New_MngFormula::AttachAllSymbols");
}

Kvz_NomiValidazione& Kvz_New_MngFormula::NomiValidazione()
{
	// One for every engine of the thread (a document's, its formula editor's): what one read
	// serves the others, and what one's save forgets the others read again.
	thread_local Kvz_NomiValidazione nomi;
	return nomi;
}

void Kvz_New_MngFormula::SvuotaNomiValidazione()
{
	NomiValidazione().Svuota();
}

void Kvz_New_MngFormula::SvuotaAlberoMacro()
{
	m_AlberoMacro.RemoveAll();
	m_nRami = 0;
}

// PerOgniNome's callback stops on a name equal to the owner, which is a self-reference. Macros
// become branches under pPadre. The branch list is created only when the first macro appears, and
// it goes through the reference into the caller's pointer, such as pRamo->m_pFigli. Other names
// are collected in m_pNomi when that is set.
BOOL Kvz_New_MngFormula::EstraiSimboli(const CString& strOwner, const CString& strText, Kvz_New_AlberoMacro*& pAlbero,
										Kvz_New_AlberoMacroRamo* pPadre)
{
	return PerOgniNome(strText.str(), [&](const NomeLetto& letto) {
		if (!strOwner.IsEmpty() && letto.nome == strOwner)
		{
			Messaggio(Kvz_TestoAutoriferimento(letto));
			return false;
		}
		if (letto.bMacro)
		{
			if (!pAlbero)
				pAlbero = new Kvz_New_AlberoMacro;
			pAlbero->Add(new Kvz_New_AlberoMacroRamo(letto.nome, pPadre));
		}
		else if (m_pNomi)
			m_pNomi->Add(letto.nome);
		return true;
	});
}

// Depth-first expansion. Each branch's macro text is read, its names become children, the branch
// total grows, and the children are checked for cycles before being expanded. For example, two
// macros that each use three give 2+6 = 8 branches.
BOOL Kvz_New_MngFormula::EsplodiAlbero(Kvz_New_AlberoMacro* pAlbero)
{
	for (int i = 0; i < pAlbero->GetSize(); ++i)
	{
		Kvz_New_AlberoMacroRamo* pRamo = pAlbero->GetRamo(i);
		CString formula;
		if (!LeggiMacroNota(pRamo->m_Nome, formula))
			return FALSE;
		if (!EstraiSimboli(pRamo->m_Nome, formula, pRamo->m_pFigli, pRamo))
			return FALSE;
		// A macro whose text uses no macros has no child list.
		if (!pRamo->m_pFigli)
			continue;
		// Macros used many times over many levels multiply: stop before the tree does.
		m_nRami += pRamo->m_pFigli->GetSize();
		if (m_nRami > MaxRamiMacro)
		{
			Messaggio(CString::Formatted(
				AfxLoadSourceString("Le macro della formula sono troppe o troppo annidate (oltre %d).", kSource),
				MaxRamiMacro));
			return FALSE;
		}
		if (!VerificaRicorsivita(pRamo->m_pFigli) || !EsplodiAlbero(pRamo->m_pFigli))
			return FALSE;
	}
	return TRUE;
}

BOOL Kvz_New_MngFormula::VerificaRicorsivita(Kvz_New_AlberoMacro* pAlbero)
{
	return kvz_formula::VerificaRicorsivita(pAlbero, [this](const CString& t) { Messaggio(t); });
}

BOOL Kvz_New_MngFormula::LeggiMacro(const CString& strNome, CString& strFormula)
{
	return kvz_formula::LeggiMacro(m_TRAnagMacro, m_Esercizio, m_Modello, strNome, strFormula,
								   [this](const CString& t) { Messaggio(t); });
}

// Any session other than the default one reads the database directly. Otherwise the cache answers:
// ASSENTE reports the macro missing without a query, and any result other than TROVATO falls back
// to a read.
BOOL Kvz_New_MngFormula::LeggiMacroNota(const CString& strNome, CString& strFormula)
{
	if (Sessione() != AfxGetDefaultSqlSession())
		return LeggiMacro(strNome, strFormula);
	switch (NomiValidazione().Macro(m_Esercizio, m_Modello, strNome, strFormula))
	{
	case Kvz_NomiValidazione::TROVATO: return TRUE;
	case Kvz_NomiValidazione::ASSENTE: Messaggio(TestoMacroMancante(strNome, m_Esercizio, m_Modello)); return FALSE;
	default: return LeggiMacro(strNome, strFormula);
	}
}

// ---- Preparing a formula for evaluation ----------------------------------------------------

BOOL Kvz_New_MngFormula::PreprocessForMacro(CString& strText)
{
	// Both the chain and the expansions start empty on each call, so nothing is reused between
	// formulas.
	std::vector<CString> catena;
	std::map<CString, CString> espanse;
	return EspandiMacro(strText, catena, espanse);
}

// Expands the macros of the text, whose chain of enclosing macros is given: whole names only,
// each macro's text in brackets, a macro met again inside itself reported and refused. A macro
// once expanded holds no cycle, so its expansion is reused for every later reference.
BOOL Kvz_New_MngFormula::EspandiMacro(CString& strText, std::vector<CString>& catena,
									  std::map<CString, CString>& espanse)
{
	// The text is copied byte by byte, and only "__" starts a name, which Kvz_LeggiNomeInFormula
	// reads from i and returns with its end. For example, "__M*2" with M = "a+b" gives "(a+b)*2".
	const std::string text = strText.str();
	std::string out;
	out.reserve(text.size());
	for (int i = 0; i < static_cast<int>(text.size());)
	{
		const bool bMacro = text[static_cast<size_t>(i)] == '_' && i + 1 < static_cast<int>(text.size()) &&
							text[static_cast<size_t>(i) + 1] == '_';
		if (!bMacro)
		{
			out += text[static_cast<size_t>(i++)];
			continue;
		}
		const Kvz_NomeInFormula letto = Kvz_LeggiNomeInFormula(text, i);
		if (letto.nome.IsEmpty())
		{
			// "__" and no name: left for the syntax check to report.
			out.append(text, static_cast<size_t>(i), static_cast<size_t>(letto.fine - i));
			i = letto.fine;
			continue;
		}
		// catena holds the macros currently being expanded around this text. A name found in it
		// means a cycle, and then back() exists because the chain is not empty.
		if (std::find(catena.begin(), catena.end(), letto.nome) != catena.end())
		{
			Messaggio(CString::Formatted(
				AfxLoadSourceString("Ricorsivita' trovata sulla macro %s appartenente alla macro %s.", kSource),
				letto.nome.GetString(), catena.back().GetString()));
			return FALSE;
		}
		// Depth is checked before any read, so at most MaxLivelliMacro macros are ever open at
		// once.
		if (static_cast<int>(catena.size()) >= MaxLivelliMacro)
		{
			Messaggio(CString::Formatted(
				AfxLoadSourceString("Le macro della formula sono troppe o troppo annidate (oltre %d).", kSource),
				MaxLivelliMacro));
			return FALSE;
		}
		auto it = espanse.find(letto.nome);
		if (it == espanse.end())
		{
			CString formula;
			if (!LeggiMacro(letto.nome, formula))
				return FALSE;
			// The name is pushed before recursing and popped whatever the result, so the chain
			// always equals the enclosing macros.
			catena.push_back(letto.nome);
			const BOOL bOk = EspandiMacro(formula, catena, espanse);
			catena.pop_back();
			if (!bOk)
				return FALSE;
			// The text is stored already expanded, so a later reference pastes it without reading
			// or expanding again.
			it = espanse.emplace(letto.nome, formula).first;
		}
		// A macro is one value: __M*2 doubles the whole of M's text.
		out += '(';
		out += it->second.str();
		out += ')';
		// Checked after each macro is appended, so the text can only pass the limit by the macro
		// that triggers the message.
		if (out.size() > static_cast<size_t>(MaxLunghezzaEspansa))
		{
			Messaggio(CString::Formatted(
				AfxLoadSourceString("La formula con le macro espanse supera %d caratteri.", kSource), MaxLunghezzaEspansa));
			return FALSE;
		}
		i = letto.fine;
	}
	strText = CString(std::move(out));
	return TRUE;
}

BOOL Kvz_New_MngFormula::PreparaTesto(CString& strText)
{
	// Macros are expanded first, so the later steps see their texts as well.
	if (!PreprocessForMacro(strText))
		return FALSE;
	// Only a symbol the registry holds as an extra-accounting one is left out: a symbol of
	// another kind keeps its value whatever its name.
	if (m_Modo.GetValue() == DataEnum(E_KVZ_TIPODATOPBASE, 1).GetValue())
		strText = NeutralizzaExtracont(strText, [this](const CString& strNome) {
			Kvz_TAnagSimboli riga;
			return CercaRigaAnagrafica(strNome, riga) == 1 && riga.f_TipoSimbolo.GetItemValue() == 1;
		});
	// Run after expansion, so commas inside macro texts also become points.
	strText.Replace(',', '.');
	return TRUE;
}
