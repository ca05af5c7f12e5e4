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
// The message type of the engine's messages in the caller's list.
const int kTipoMessaggio = 2;
}  // namespace

Kvz_NomeInFormula Kvz_LeggiNomeInFormula(const std::string& text, int pos)
{
	Kvz_NomeInFormula r;
	int start = pos + 1;
	if (start < static_cast<int>(text.size()) && text[static_cast<size_t>(start)] == '_')
	{
		r.bMacro = true;
		++start;
	}
	r.fine = Parser::NameEnd(text, start);
	r.nome = CString(std::string_view(text).substr(static_cast<size_t>(start), static_cast<size_t>(r.fine - start)));
	return r;
}

CString Kvz_TestoAutoriferimento(const Kvz_NomeInFormula& letto)
{
	return CString::Formatted(
		AfxLoadSourceString(letto.bMacro ? "%s: la macro contiene se stessa tra gli operandi. Verificare la sua definizione "
										   "e/o i simboli contenuti che possono risolversi in formule."
										 : "%s: il simbolo contiene se stesso tra gli operandi. Verificare la sua "
										   "definizione e/o i simboli contenuti che possono risolversi in formule.",
							kSource),
		letto.nome.GetString());
}

void MostraErroreSql(const std::exception& e, const char* method, const char* file)
{
	const auto* pSql = dynamic_cast<const SqlException*>(&e);
	if (!pSql)
		ASSERT_RELEASE_FAILED("e->IsKindOf((SqlException::GetThisClass()))", method, file);
	(pSql ? *pSql : SqlException(e.what())).ShowError(_T(""));
}

// ---- Kvz_New_AlberoMacro -------------------------------------------------------------------

Kvz_New_AlberoMacroRamo* Kvz_New_AlberoMacro::GetRamo(int i) const
{
	return static_cast<Kvz_New_AlberoMacroRamo*>(GetAt(i));
}

// ---- Kvz_New_MngFormula --------------------------------------------------------------------

Kvz_New_MngFormula::Kvz_New_MngFormula(CMessages* pMessages, CStringArray* pNomi, Kvz_New_Simbolo* pParent,
									   CAbstractFormDoc* pDoc)
	: m_pDoc(pDoc), m_pParentSimbolo(pParent), m_pMessages(pMessages), m_pNomi(pNomi)
{
	InitSession();
}

Kvz_New_MngFormula::Kvz_New_MngFormula(const CString& strFormula, CMessages* pMessages, CStringArray* pNomi,
									   Kvz_New_Simbolo* pParent, CAbstractFormDoc* pDoc)
	: Kvz_New_MngFormula(pMessages, pNomi, pParent, pDoc)
{
	m_Formula = strFormula;
}


SqlSession* Kvz_New_MngFormula::Sessione() const
{
	SqlSession* pSession = m_pDoc ? m_pDoc->GetReadOnlySqlSession() : nullptr;
	return pSession ? pSession : AfxGetDefaultSqlSession();
}

void Kvz_New_MngFormula::InitSession()
{
	SqlSession* pSession = Sessione();
	m_TRAnagMacro.SetSqlSession(pSession);
	m_TRAnagSimboli.SetSqlSession(pSession);
	m_TRSimboliRiclass.SetSqlSession(pSession);
	m_TRSimboliExtra.SetSqlSession(pSession);
	m_TRRighe.SetSqlSession(pSession);
	m_TRCodExtra.SetSqlSession(pSession);
	m_TRSimboliPB.SetSqlSession(pSession);
	m_TRSimboliOutput.SetSqlSession(pSession);
}

void Kvz_New_MngFormula::AttachDefault(const DataInt& aEsercizio, const DataInt& aMeseIniziale,
									   const DataInt& aMeseFinale, const DataStr& aModello, const DataEnum& aModo,
									   const DataEnum& aModoUlteriore)
{
	m_Esercizio = aEsercizio;
	m_MeseIniziale = aMeseIniziale;
	m_MeseFinale = aMeseFinale;
	m_Modello = aModello;
	m_Modo = aModo;
	m_ModoUlteriore = aModoUlteriore;
	m_bDefaultAttached = TRUE;
}

void Kvz_New_MngFormula::AttachFormula(const CString& strFormula)
{
	m_Formula = strFormula;
	m_bFormulaBudget = FALSE;
}

void Kvz_New_MngFormula::AttachFormulaBudget(const CString& strFormula, const DataEnum& aTipoBudget)
{
	m_Formula = strFormula;
	m_bFormulaBudget = TRUE;
	m_TipoBudget = aTipoBudget;
}

void Kvz_New_MngFormula::Messaggio(const CString& strTesto)
{
	if (m_pMessages)
		m_pMessages->Add(strTesto, kTipoMessaggio);
	else
		AfxMessageBox(strTesto);
}
// ---- Evaluation ----------------------------------------------------------------------------

int Kvz_New_MngFormula::UltimoMese() const
{
	const int n = m_MeseFinale.GetValue();
	ASSERT_RELEASE_TRACE(n >= 0 && n <= 12, "Kvz_New_MngFormula::UltimoMese", kSource);
	return std::clamp(n, 0, 12);
}

CString Kvz_New_MngFormula::ChiaveSimbolo(const DataInt& aEsercizio, const DataStr& aModello, const CString& strNome)
{
	// Put together, not formatted: every occurrence of a symbol makes a few.
	std::string chiave = std::to_string(aEsercizio.GetValue());
	chiave += '\x1f';
	chiave += aModello.GetString().str();
	chiave += '\x1f';
	chiave += strNome.str();
	return CString(std::move(chiave));
}

void Kvz_New_MngFormula::MessaggioUnaVolta(const CString& strChiave, const CString& strTesto)
{
	Kvz_New_MngFormula* pRadice = m_pRadice ? m_pRadice : this;
	if (pRadice->m_DettiUnaVolta.insert(strChiave).second)
		Messaggio(strTesto);
}

DataDbl Kvz_New_MngFormula::GetResult(int idx) const
{
	if (!(idx >= 0 && idx < 12))
	{
		ASSERT_RELEASE_FAILED("idx >= 0 && idx < 12", "Kvz_New_MngFormula::GetResult", kSource);
		return DataDbl(0.0);
	}
	return m_Risultati[idx];
}

BOOL Kvz_New_MngFormula::Eval()
{
	// One engine serves many formulas: no month of the previous one may show through.
	for (DataDbl& r : m_Risultati)
		r = 0.0;
	if (m_Formula.IsEmpty())
		return TRUE;
	if (!m_bDefaultAttached)
	{
		ASSERT_RELEASE_FAILED("0", "Kvz_New_MngFormula::Eval", kSource);
		return FALSE;
	}
	// Outside a run the stored formulas may change between two evaluations.
	if (!m_pRadice && !m_bDefinizioniStabili)
		m_Annidate.clear();
	SvuotaAlberoMacro();
	m_bRicorsione = false;
	CString testo = m_Formula;
	return EvalExpression(&testo);
}

BOOL Kvz_New_MngFormula::LeggiAnagrafica(const CString& strNome)
{
	const int trovata = CercaRigaAnagrafica(strNome, m_RigaAnagrafica);
	// A name not in the registry is said so: the row of another symbol is never used for it.
	if (trovata == 0)
		Messaggio(TestoSimboloMancante(strNome, m_Esercizio, m_Modello));
	return trovata == 1;
}

int Kvz_New_MngFormula::CercaRigaAnagrafica(const CString& strNome, Kvz_TAnagSimboli& riga)
{
	if (!m_Ditta.IsEmpty())
	{
		Kvz_New_External* pExternal = GetDatabase(m_Ditta);
		if (!pExternal->GetConnection())
			return -1;  // said when the connection failed
		try
		{
			return pExternal->CercaSimbolo(m_Esercizio, m_Modello, DataStr(strNome), riga) ? 1 : 0;
		}
		catch (const std::exception& e)
		{
			AfxMessageBox(CString(std::string(e.what()).substr(0, 255)));
			return -1;
		}
	}
	if (Kvz_New_LettureStabili* pLetture = Letture())
	{
		const Kvz_TAnagSimboli* pRiga = pLetture->Anagrafica(m_Esercizio, m_Modello, strNome);
		if (!pRiga || pRiga->f_NomeSimbolo.GetString() != strNome)
			return 0;
		riga = *pRiga;
		return 1;
	}
	// With stable definitions a name is looked up once, found or not.
	std::unique_ptr<Kvz_TAnagSimboli>* pLetta = nullptr;
	if (m_bDefinizioniStabili)
	{
		auto [it, bNuova] = m_AnagraficheLette.try_emplace(ChiaveSimbolo(m_Esercizio, m_Modello, strNome));
		if (!bNuova)
		{
			if (!it->second)
				return 0;
			riga = *it->second;
			return 1;
		}
		pLetta = &it->second;
	}
	if (!CercaAnagrafica(m_TRAnagSimboli, m_Esercizio, m_Modello, strNome, riga))
		return 0;
	if (pLetta)
	{
		*pLetta = std::make_unique<Kvz_TAnagSimboli>();
		**pLetta = riga;
	}
	return 1;
}

// One formula text as prepared, its symbol names in text order and its compiled expression.
struct Kvz_New_MngFormula::Compilata
{
	std::vector<CString> nomi;
	ErpSymTable table;
	Expression expr{&table};
	bool bValida = false;
};

Kvz_New_MngFormula::Compilata* Kvz_New_MngFormula::Compila(const CString& strFormula)
{
	// A run evaluates the same texts over and over: prepared and parsed once per engine.
	// Looked up without copying the texts.
	const std::tuple<const CString&, int, const CString&, DWORD> chiave(strFormula, m_Esercizio.GetValue(),
																	 m_Modello.GetString(), m_Modo.GetValue());
	auto it = m_Compilate.find(chiave);
	if (it != m_Compilate.end())
		return it->second.get();
	CString testo = strFormula;
	if (!PreparaTesto(testo))
		return nullptr;
	auto c = std::make_unique<Compilata>();
	PerOgniNome(testo.str(), [&](const NomeLetto& letto) {
		if (!letto.bMacro)  // a macro left here is for the syntax check
		{
			c->nomi.push_back(letto.nome);
			c->table.Add("_" + letto.nome, DataType::Double);
		}
		return true;
	});
	Parser parser(testo, nullptr, -1, 0);
	c->bValida = c->expr.Parse(parser, DataType::Double, 1) != FALSE;
	return m_Compilate.emplace(CompilataChiave(chiave), std::move(c)).first->second.get();
}

BOOL Kvz_New_MngFormula::EvalExpression(CString* pText)
{
	Compilata* pCompilata = Compila(*pText);
	if (!pCompilata || !pCompilata->bValida)
		return FALSE;
	// Every occurrence is valued as it comes (extra-accounting symbols only once).
	for (const CString& nome : pCompilata->nomi)
	{
		if (PianoBaseGiaValutato(nome))
			continue;
		if (!LeggiAnagrafica(nome) || !AziendaRaggiungibile(nome))
			return FALSE;
		switch (m_RigaAnagrafica.f_TipoSimbolo.GetItemValue())
		{
		case 1:
			if (!ValorizzaExtracont(nome))
				return FALSE;
			break;
		case 0:
			if (!ValorizzaPianoBase(nome))
				return FALSE;
			break;
		case 3:
			if (!ValorizzaRiclassific(nome))
				return FALSE;
			break;
		case 6:
			if (!ValorizzaOutputRiclassific(nome))
				return FALSE;
			break;
		default: break;  // valued elsewhere, or not at all
		}
	}
	ErpSymTable& table = pCompilata->table;
	Expression& expr = pCompilata->expr;
	const int nMesi = UltimoMese();
	// The fields and the symbols whose values they take, side by side.
	std::vector<SymField*> campi;
	std::vector<const Kvz_New_Simbolo*> simboli;
	for (auto& pField : table)
	{
		auto it = m_MapSimboli.find(ChiaveSimbolo(m_Esercizio, m_Modello, pField->GetName()));
		if (it == m_MapSimboli.end())
		{
			if (nMesi > 0)
			{
				// A symbol met inside its own formula was said and skipped: no assertion.
				if (!m_bRicorsione)
					ASSERT_RELEASE_FAILED("0", "Kvz_New_MngFormula::EvalExpression", kSource);
				return FALSE;
			}
			continue;
		}
		campi.push_back(pField.get());
		simboli.push_back(it->second.get());
	}
	CString mesiFalliti, errore;
	int nFalliti = 0;
	for (int m = 0; m < nMesi; ++m)
	{
		SymField::SetValues(campi, [&](size_t i) { return simboli[i]->m_Valori[m].GetValue(); });
		double valore = 0;
		// A month whose symbols all read nothing (a budget column no budget fills, a month without
		// data) has nothing to divide: 0, said of nobody.
		const bool bSenzaDati = !simboli.empty() && std::all_of(simboli.begin(), simboli.end(), [m](const Kvz_New_Simbolo* p) {
			return p->m_Valori[m].GetValue() == 0;
		});
		if (!expr.Eval(valore))
		{
			valore = 0;
			if (!bSenzaDati)
			{
				if (errore.IsEmpty())
					errore = expr.GetErrorText();
				mesiFalliti += CString::Formatted(nFalliti++ ? ", %d" : "%d", m + 1);
			}
		}
		m_Risultati[m] = valore;
	}
	// Those months get 0; a run of many formulas hears of it once per row and column where the
	// caller said them (a symbol's own formula once per formula), with every month.
	if (nFalliti > 0)
	{
		const CString strDove = m_pRadice ? CString() : m_Dove;
		const CString strModello = strDove.IsEmpty() ? m_Modello.GetString() : m_Modello.GetString() + ", " + strDove;
		MessaggioUnaVolta("calcolo\x1f" + strModello + "\x1f" + m_Formula,
						  nFalliti == 1
							  ? CString::Formatted(AfxLoadSourceString("Modello %s, formula %s, mese %s: %s. Il mese vale 0.",
																	   kSource),
												   strModello.GetString(), m_Formula.GetString(),
												   mesiFalliti.GetString(), errore.GetString())
							  : CString::Formatted(AfxLoadSourceString(
													   "Modello %s, formula %s, mesi %s: %s. Quei mesi valgono 0.", kSource),
												   strModello.GetString(), m_Formula.GetString(),
												   mesiFalliti.GetString(), errore.GetString()));
	}
	return TRUE;
}

BOOL Kvz_New_MngFormula::SimboloGiaValutato(const CString& strNome, const DataEnum& aTipo, const DataStr& aModello,
											const DataInt& aEsercizio, Kvz_New_Simbolo*& pSimbolo)
{
	const CString nome = "_" + strNome;
	const CString chiave = ChiaveSimbolo(aEsercizio, aModello, nome);
	const bool bRiclassificato = aTipo.GetItemValue() == 3;
	auto it = m_MapSimboli.find(chiave);
	if (it != m_MapSimboli.end() && !bRiclassificato)
	{
		pSimbolo = it->second.get();
		return TRUE;
	}
	auto nuovo = std::make_unique<Kvz_New_Simbolo>();
	nuovo->m_Nome = nome;
	nuovo->m_Tipo = aTipo;
	nuovo->m_Modello = aModello;
	nuovo->m_Esercizio = aEsercizio;
	nuovo->m_pParent = m_pParentSimbolo;
	for (Kvz_New_Simbolo* p = nuovo->m_pParent; p; p = p->m_pParent)
	{
		if (p->m_Nome == nome && p->m_Esercizio.GetValue() == aEsercizio.GetValue() &&
			p->m_Modello.GetString() == aModello.GetString())
		{
			++Radice().m_nNonRiutilizzabili;
			MessaggioUnaVolta("ricorsione\x1f" + chiave,
							  CString::Formatted(AfxLoadSourceString("Ricorsivita' trovata sul simbolo %s.", kSource),
												 nome.GetString()));
			pSimbolo = nullptr;
			m_bRicorsione = true;
			return TRUE;
		}
	}
	pSimbolo = nuovo.get();
	m_MapSimboli[chiave] = std::move(nuovo);
	return FALSE;
}

BOOL Kvz_New_MngFormula::EvalFormula(Kvz_New_Simbolo* pSimbolo, const CString& strFormula, const DataInt& aEsercizio,
									 const DataInt& aMese, const DataStr& aModello)
{
	return EvalFormula(pSimbolo, strFormula, aEsercizio, aMese, aModello, nullptr);
}

BOOL Kvz_New_MngFormula::EvalFormula(Kvz_New_Simbolo* pSimbolo, const CString& strFormula, const DataInt& aEsercizio,
									 const DataInt& aMese, const DataStr& aModello, const DataEnum& aTipoBudget)
{
	return EvalFormula(pSimbolo, strFormula, aEsercizio, aMese, aModello, &aTipoBudget);
}

CString Kvz_New_MngFormula::TestoTroppoAnnidato(const Kvz_New_Simbolo* pUltimo)
{
	std::vector<CString> catena;
	for (const Kvz_New_Simbolo* p = pUltimo; p; p = p->m_pParent)
		catena.push_back(p->m_Nome);
	std::reverse(catena.begin(), catena.end());
	// The first names and the last ones: where the chain starts and where it was stopped.
	CString testo;
	const size_t n = catena.size();
	for (size_t i = 0; i < n; ++i)
	{
		if (i == 3 && n > 6)
		{
			testo += " > ...";
			i = n - 4;
			continue;
		}
		testo += (i ? " > " : "") + catena[i];
	}
	return CString::Formatted(
		AfxLoadSourceString("Simboli annidati troppo in profondita' (%d livelli): %s. La formula non e' calcolata.",
							kSource),
		static_cast<int>(n), testo.GetString());
}

BOOL Kvz_New_MngFormula::EvalFormula(Kvz_New_Simbolo* pSimbolo, const CString& strFormula, const DataInt& aEsercizio,
									 const DataInt& aMese, const DataStr& aModello, const DataEnum* pTipoBudget)
{
	if (strFormula.IsEmpty() || !pSimbolo)
		return TRUE;
	Annidamento a;
	a.formula = strFormula;
	a.esercizio = aEsercizio;
	a.meseIniziale = m_MeseIniziale;
	// A month past the last one (a symbol's fixed month) is evaluated up to that month.
	a.ultimo = aMese.GetValue() > UltimoMese() && aMese.GetValue() <= 12 ? aMese : m_MeseFinale;
	a.modello = aModello;
	a.modo = m_Modo;
	a.modoUlteriore = m_ModoUlteriore;
	a.bBudget = pTipoBudget != nullptr;
	if (pTipoBudget)
		a.tipoBudget = *pTipoBudget;
	// The same formula in the same setting gives the same figures: valued once, then reused.
	a.chiave = CString::Formatted("%d\x1f%s\x1f%d\x1f%d\x1f%u\x1f%d\x1f%s", aEsercizio.GetValue(),
								  aModello.GetString().GetString(), m_MeseIniziale.GetValue(), a.ultimo.GetValue(),
								  m_Modo.GetValue(), pTipoBudget ? static_cast<int>(pTipoBudget->GetItemValue()) : -1,
								  strFormula.GetString());
	const Annidata risultato = ValutaAnnidata(a, m_nLivello + 1, pSimbolo);
	if (!risultato.bValida)
		return FALSE;
	const int mese = aMese.GetValue();
	if (mese < 1)
	{
		for (int m = 0; m < UltimoMese(); ++m)
			pSimbolo->m_Valori[m] += risultato.valori[static_cast<size_t>(m)];
	}
	else if (mese <= 12)
		pSimbolo->m_Valori[mese - 1] += risultato.valori[static_cast<size_t>(mese - 1)];
	else
		ASSERT_RELEASE_FAILED("aMese <= 12", "Kvz_New_MngFormula::EvalFormula", kSource);
	return TRUE;
}

void Kvz_New_MngFormula::Fermata(std::shared_ptr<const Annidamento> pFormula, int nLivello)
{
	Kvz_New_MngFormula& radice = Radice();
	++radice.m_nTroppoAnnidate;
	radice.m_pFermata = std::move(pFormula);
	radice.m_nLivelloFermata = nLivello;
}

Kvz_New_MngFormula::Annidata Kvz_New_MngFormula::ValutaAnnidata(const Annidamento& a, int nLivello,
																 Kvz_New_Simbolo* pSimbolo)
{
	Kvz_New_MngFormula& radice = Radice();
	if (auto it = radice.m_Annidate.find(a.chiave); it != radice.m_Annidate.end())
	{
		const Annidata nota = it->second;
		if (nota.bValida || !nota.pFermata)
			return nota;
		// Where its chain was stopped, or deeper: stopped again at once.
		if (nLivello >= nota.nLivelloFermata)
		{
			Fermata(nota.pFermata, nLivello + nota.nDistanza);
			return nota;
		}
		// Higher up, the chain may end within the bound: the formula it was stopped at, valued at the
		// level it now has, tells. Stopped again, this one is kept stopped here.
		const int nTroppoAnnidate = radice.m_nTroppoAnnidate;
		const int nNonRiutilizzabili = radice.m_nNonRiutilizzabili;
		const Annidata fermata = ValutaAnnidata(*nota.pFermata, nLivello + nota.nDistanza, pSimbolo);
		auto itNota = radice.m_Annidate.find(a.chiave);
		if (!fermata.bValida)
		{
			Annidata ancora = nota;
			if (radice.m_nTroppoAnnidate != nTroppoAnnidate)
			{
				ancora.nLivelloFermata = nLivello;
				ancora.pFermata = radice.m_pFermata;
				ancora.nDistanza = radice.m_nLivelloFermata - nLivello;
			}
			else
				ancora.pFermata.reset();  // it failed for another reason, which no level mends
			if (itNota != radice.m_Annidate.end())
			{
				// Kept as the formula's own evaluation would be: not after a recursion or the run's figures.
				if (radice.m_nNonRiutilizzabili == nNonRiutilizzabili)
					itNota->second = ancora;
				else
					radice.m_Annidate.erase(itNota);
			}
			return ancora;
		}
		// It ends within the bound now: evaluated again below, its chain as far as that formula.
		if (itNota != radice.m_Annidate.end())
			radice.m_Annidate.erase(itNota);
	}
	if (nLivello > MaxLivelliAnnidati || AfxStackRemaining() < MinStackLibero)
	{
		Fermata(std::make_shared<const Annidamento>(a), nLivello);
		MessaggioUnaVolta("annidamento", TestoTroppoAnnidato(pSimbolo));
		return Annidata{};
	}
	// Off the stack: a chain of formulas nests one engine per level.
	auto nested = std::make_unique<Kvz_New_MngFormula>(m_pMessages, m_pNomi, pSimbolo, nullptr);
	nested->m_pRadice = &radice;
	nested->m_nLivello = nLivello;
	nested->AttachDefault(a.esercizio, a.meseIniziale, a.ultimo, a.modello, a.modo, a.modoUlteriore);
	if (a.bBudget)
		nested->AttachFormulaBudget(a.formula, a.tipoBudget);
	else
		nested->AttachFormula(a.formula);
	const int nNonRiutilizzabili = radice.m_nNonRiutilizzabili;
	const int nTroppoAnnidate = radice.m_nTroppoAnnidate;
	// A formula that cannot be evaluated leaves no value to add: the symbol fails with it, as
	// it does when it met a symbol inside its own formula (said once), which has no value.
	Annidata calcolata;
	calcolata.bValida = nested->Eval() != FALSE;
	if (calcolata.bValida)
		for (int m = 0; m < 12; ++m)
			calcolata.valori[static_cast<size_t>(m)] = nested->m_Risultati[m].GetValue();
	const bool bFermata = radice.m_nTroppoAnnidate != nTroppoAnnidate;
	if (!calcolata.bValida && bFermata)
	{
		calcolata.nLivelloFermata = nLivello;
		calcolata.pFermata = radice.m_pFermata;
		calcolata.nDistanza = radice.m_nLivelloFermata - nLivello;
	}
	// A chain stopped by the nesting bound is kept as stopped: every later row that reaches it
	// as deep stops at once instead of walking it to the bound again.
	if (radice.m_nNonRiutilizzabili == nNonRiutilizzabili && (!bFermata || !calcolata.bValida))
		radice.m_Annidate.insert_or_assign(a.chiave, calcolata);
	return calcolata;
}


// Here, where every member's type is complete.
Kvz_New_MngFormula::~Kvz_New_MngFormula() = default;
