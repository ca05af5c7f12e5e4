#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_CUtilizzaFormuleDoc.h"

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_SintassiFormula.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_NomiValidazione.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaComune.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaErrori.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CopiaSimboli.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlMultiInsert.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
const char* const kSource = "FormulaCtrl";

// The key of a kind and code in the counters' index.
std::string ChiaveContatore(const DataEnum& aTipoCodice, const DataStr& aCodice)
{
	return std::to_string(aTipoCodice.GetValue()) + '\x1f' + aCodice.GetString().str();
}

// A kind and code as the database compares them (codes ignore ASCII case).
std::string ChiaveDb(const DataEnum& aTipoCodice, const DataStr& aCodice)
{
	CString u = aCodice.GetString();
	u.MakeUpper();
	return std::to_string(aTipoCodice.GetValue()) + '\x1f' + u.str();
}

// While the year's reading is put off, the counts of at least this many codes are read by code,
// and of more while they are few against the uses the reading would read (one code's query costs
// about what the reading spends on eight of its rows).
constexpr size_t kCodiciPerCodice = 64;
constexpr long kRighePerCodice = 8;
constexpr size_t kCodiciPerQuery = 100;  // codes bound in one IN list

// A list a hundred at a time, each block one query.
template <class T, class F>
void PerCento(const std::vector<T>& elenco, F f)
{
	for (size_t nDa = 0; nDa < elenco.size(); nDa += kCodiciPerQuery)
		f(std::vector<T>(elenco.begin() + static_cast<std::ptrdiff_t>(nDa),
						 elenco.begin() + static_cast<std::ptrdiff_t>(std::min(elenco.size(), nDa + kCodiciPerQuery))));
}

CString ConPunti(const CString& strFormula)
{
	CString s = strFormula;
	s.Replace(',', '.');
	return s;
}
}  // namespace

// ---- counter arrays ----------------------------------------------------------------------------

Kvz_ArrayContatoriElem::Kvz_ArrayContatoriElem(const DataEnum& aTipoCodice, const DataStr& aCodice)
	: m_TipoCodice(aTipoCodice), m_Codice(aCodice)
{
}

Kvz_ArrayDettaglioContatoriElem::Kvz_ArrayDettaglioContatoriElem(const DataEnum& aTipoCodice, const DataStr& aCodice)
	: m_TipoCodice(aTipoCodice), m_Codice(aCodice)
{
}

long Kvz_ArrayDettaglioContatoriElem::GetTotale() const
{
	long n = 0;
	for (int c : m_nContatori)
		n += c;
	return n;
}

// ---- Kvz_CUtilizzaFormuleDoc -------------------------------------------------------------------

Kvz_CUtilizzaFormuleDoc::Kvz_CUtilizzaFormuleDoc()
	: m_pMngFormula(std::make_unique<Kvz_New_MngFormula>(&m_Messages, &m_Simboli, nullptr, nullptr))
{
	InitSession();
}

Kvz_CUtilizzaFormuleDoc::~Kvz_CUtilizzaFormuleDoc()
{
	SvuotaMapContatori();
}

void Kvz_CUtilizzaFormuleDoc::InitSession()
{
	// Readers built without a document read on the default session of the current company;
	// the updaters get the document's updatable session when the counters are saved.
	m_nPosizFormula = 0;
}

void Kvz_CUtilizzaFormuleDoc::SetContext(const DataStr& aDescrizione, const DataInt& aEsercizio,
										 const DataStr& aModello, const DataEnum& aTipoCodCheUtilizza,
										 const DataStr& aCodiceCheUtilizza, const DataStr& aDescrizioneRiga,
										 const DataEnum& aTipoRiga)
{
	m_Descrizione = aDescrizione;
	m_Esercizio = aEsercizio;
	m_Modello = aModello;
	m_TipoCodCheUtilizza = aTipoCodCheUtilizza;
	m_CodiceCheUtilizza = aCodiceCheUtilizza;
	m_DescrizioneRiga = aDescrizioneRiga;
	m_TipoRiga = aTipoRiga;
}

BOOL Kvz_CUtilizzaFormuleDoc::OnAttachData()
{
	return TRUE;
}

BOOL Kvz_CUtilizzaFormuleDoc::OnPrepareAuxData()
{
	// A record read or about to be edited may have changed the symbols: value them anew, and
	// check its formulas against the symbols as they are now.
	m_pMngFormula->SvuotaMapSimboli();
	m_pMngFormula->SvuotaCachePianoBase();
	m_pMngFormula->SvuotaNomiValidazione();
	return TRUE;
}

BOOL Kvz_CUtilizzaFormuleDoc::SimboloUtilizzato(CString)
{
	return FALSE;
}

std::vector<Kvz_SimboloNonSalvato> Kvz_SimboliDelModello(SqlSession* pSession, const DataInt& aEsercizio,
														  const DataStr& aModello)
{
	std::map<CString, CString> descrizioni;
	auto leggi = [&](auto* pTipo) {
		using Record = std::remove_pointer_t<decltype(pTipo)>;
		for (const auto& p : kvz_copia::LeggiSimboli<Record>(pSession, aEsercizio, aModello))
			descrizioni[Kvz_New_MngFormula::ChiaveTesto(p->f_NomeSimbolo.GetString())] = p->f_Annotazioni.GetString();
	};
	leggi(static_cast<Kvz_TSimboliPianoBase*>(nullptr));
	leggi(static_cast<Kvz_TSimboliCodiciExtracont*>(nullptr));
	leggi(static_cast<Kvz_TSimboliCodiciRiclass*>(nullptr));
	leggi(static_cast<Kvz_TSimboliOutputRiclass*>(nullptr));
	std::vector<Kvz_SimboloNonSalvato> simboli;
	for (const auto& p : kvz_copia::LeggiSimboli<Kvz_TAnagSimboli>(pSession, aEsercizio, aModello))
	{
		const auto it = descrizioni.find(Kvz_New_MngFormula::ChiaveTesto(p->f_NomeSimbolo.GetString()));
		simboli.push_back({p->f_TipoSimbolo, p->f_NomeSimbolo, DataStr(it == descrizioni.end() ? CString() : it->second)});
	}
	return simboli;
}

const std::vector<Kvz_SimboloNonSalvato>& Kvz_CUtilizzaFormuleDoc::SimboliNonSalvati() const
{
	static const std::vector<Kvz_SimboloNonSalvato> nessuno;
	return nessuno;
}

BOOL Kvz_CUtilizzaFormuleDoc::TrovatoNellaFormula(CString strNome, const DataStr& aFormula)
{
	return aFormula.GetString().Find(strNome) >= 0;
}

BOOL Kvz_CUtilizzaFormuleDoc::ParseFormula(const CString& strFormula, const CString& strOwner)
{
	m_Simboli.RemoveAll();
	m_pMngFormula->AttachModello(m_Modello);
	m_pMngFormula->AttachEsercizio(m_Esercizio);
	m_pMngFormula->AttachFormula(ConPunti(strFormula));
	if (m_pMngFormula->Parse(strOwner))
		return TRUE;
	// The engine says nothing of its own about the syntax: its reason goes with our message.
	if (!m_pMngFormula->GetErroreSintassi().IsEmpty())
		m_Messages.Add(m_pMngFormula->GetErroreSintassi(), CMessages::MSG_ERROR);
	return FALSE;
}

BOOL Kvz_CUtilizzaFormuleDoc::FormulaSegnalata(const CString& strFormula) const
{
	return m_FormuleSegnalate.count({m_CodiceCheUtilizza.GetString().str(), ConPunti(strFormula).str()}) > 0;
}

void Kvz_CUtilizzaFormuleDoc::MostraMessaggi()
{
	if (!m_Messages.IsEmpty())
		m_Messages.Show();
}

void Kvz_CUtilizzaFormuleDoc::OnFormulaChanged()
{
	if (!m_pStrFormula)
	{
		ASSERT_RELEASE_FAILED("0", "Kvz_CUtilizzaFormuleDoc::OnFormulaChanged", kSource);
		return;
	}
	const CString strFormula = ConPunti(m_pStrFormula->GetString());
	const std::vector<CMessages::Message> prima = m_Messages.GetMessages();
	if (!strFormula.IsEmpty() && !ParseFormula(strFormula))
	{
		// One message with the user's action: ours, with the engine's reason in it.
		const CString strMotivo = m_pMngFormula->GetErroreSintassi();
		if (!strMotivo.IsEmpty())
		{
			m_Messages.Clear();
			for (const CMessages::Message& m : prima)
				m_Messages.Add(m.text, m.type);
		}
		m_FormuleSegnalate.insert({m_CodiceCheUtilizza.GetString().str(), strFormula.str()});
		// The text stays as typed, to be mended: the save refuses it while it does not parse.
		SetWarning(strMotivo.IsEmpty()
					 ? AfxLoadSourceString(_T("Errore nella formula."), kSource)
					 : CString::Formatted(AfxLoadSourceString(_T("Errore nella formula. %s."), kSource),
										  strMotivo.GetString()));
		return;
	}
	CaricaCodiciFormula(strFormula, m_nPosizFormula, nullptr);
	CaricaContatoriGenerali();
	m_bContatoriModificati = TRUE;
}

Kvz_ArrayDettaglioContatori* Kvz_CUtilizzaFormuleDoc::GetDettaglioContatori(const CString& strCodiceCheUtilizza) const
{
	EseguiLetturaRinviata();
	auto it = m_MapContatori.find(strCodiceCheUtilizza);
	return it == m_MapContatori.end() ? nullptr : it->second.get();
}

void Kvz_CUtilizzaFormuleDoc::CaricaCodiciFormula(CString strFormula, int nPosiz, int* pnSimboli)
{
	if (pnSimboli)
		*pnSimboli = 0;
	if (nPosiz < 0 || nPosiz >= KVZ_NUM_POSIZ_FORMULA)
	{
		ASSERT_RELEASE_FAILED("nPosiz >= 0 && nPosiz <= 10", "Kvz_CUtilizzaFormuleDoc::CaricaCodiciFormula", kSource);
		return;
	}
	const CString strCodice = m_CodiceCheUtilizza.GetString();
	if (m_bMappaRinviata)
		m_PosizioniContate[strCodice].set(nPosiz);
	auto& pArr = m_MapContatori[strCodice];
	if (!pArr)
		pArr = std::make_unique<Kvz_ArrayDettaglioContatori>();
	else
		for (int i = 0; i < pArr->GetSize(); ++i)
			pArr->GetAt(i)->m_nContatori[nPosiz] = 0;

	if (strFormula.IsEmpty())
		return;

	BeginWaitCursor();
	std::vector<CMessages::Message> prima;
	if (m_pDocTransazione)
		prima = m_Messages.GetMessages();
	const BOOL bLetta = ParseFormula(strFormula);
	if (!bLetta && m_pDocTransazione)
	{
		// Counted for a batch: the formula was said when it was saved.
		m_Messages.Clear();
		for (const CMessages::Message& m : prima)
			m_Messages.Add(m.text, m.type);
		EndWaitCursor();
		return;
	}
	if (!bLetta)
	{
		// A name not known (yet) leaves the formula to be valued once it is: a warning. Only a
		// text that is no formula is an error.
		const bool bSintassi = !Kvz_ErroreDiSintassi(strFormula).IsEmpty();
		if (!bSintassi)
		{
			const std::vector<CMessages::Message> detti = m_Messages.GetMessages();
			m_Messages.Clear();
			for (const CMessages::Message& m : detti)
				m_Messages.Add(m.text, m.type == CMessages::MSG_ERROR ? CMessages::MSG_WARNING : m.type);
		}
		MostraMessaggi();
		AfxMessageBox(CString::Formatted(AfxLoadSourceString(_T("Errore nella formula %s."), kSource),
										 strFormula.GetString()),
					  MB_OK | (bSintassi ? MB_ICONERROR : MB_ICONWARNING));
		EndWaitCursor();
		return;
	}
	// Copied: valuing a symbol reads the tables, never the list, but the list is the engine's.
	CStringArray nomi;
	for (int i = 0; i < m_Simboli.GetSize(); ++i)
		nomi.Add(m_Simboli.GetAt(i));
	for (int i = 0; i < nomi.GetSize(); ++i)
		CaricaValoriDelSimbolo(DataStr(nomi.GetAt(i)), *pArr, nPosiz);
	if (pnSimboli)
		*pnSimboli = nomi.GetSize();
	EndWaitCursor();
}

void Kvz_CUtilizzaFormuleDoc::CaricaValoriDelSimbolo(const DataStr& aNome, Kvz_ArrayDettaglioContatori& arr, int nPosiz)
{
	// The registry's rows of the year and model read once for every name; read by name only
	// when they could not be.
	const Kvz_TAnagSimboli* pSimbolo = nullptr;
	const auto esito = m_pMngFormula->NomiValidazione().Simbolo(m_Esercizio, m_Modello, aNome.GetString(), false, pSimbolo);
	if (esito == Kvz_NomiValidazione::ASSENTE)
		return;  // a name the registry does not know counts nothing
	if (esito == Kvz_NomiValidazione::NON_LETTO)
	{
		try
		{
			if (m_TRAnagSimboli.FindRecord(m_Esercizio, aNome, m_Modello) != TableReader::FOUND)
				return;
		}
		catch (const std::exception& e)
		{
			MostraErroreSql(e, "Kvz_CUtilizzaFormuleDoc::CaricaValoriDelSimbolo", kSource);
			return;
		}
		pSimbolo = m_TRAnagSimboli.GetRecord();
	}
	switch (pSimbolo->f_TipoSimbolo.GetItemValue())
	{
	case KVZ_CONTATORE_CONTO:
		// Rows that take their value from other rows count no base-plan accounts.
		if (m_TipoRiga.GetItemValue() != 1)
			CaricaContiPianoBase(aNome, arr, nPosiz);
		break;
	case KVZ_CONTATORE_EXTRACONT:
		CaricaCodiciExtracont(aNome, arr, nPosiz);
		break;
	case KVZ_CONTATORE_RICLASSIFICATO:
		CaricaCodiciRiclassific(aNome, arr, nPosiz);
		break;
	case KVZ_CONTATORE_RISULTATO:
		CaricaCodiciOutRiclassific(aNome, arr, nPosiz);
		break;
	default:
		break;
	}
}

template <class Reader>
void Kvz_CUtilizzaFormuleDoc::CaricaValoreCodice(Reader& reader, const DataStr& aNome, Kvz_ArrayDettaglioContatori& arr,
												 int nPosiz, WORD nTipo, const char* szMetodo)
{
	using Rec = std::remove_const_t<std::remove_pointer_t<decltype(reader.GetRecord())>>;
	const Rec* pDef = nullptr;
	switch (m_pMngFormula->NomiValidazione().Definizione(m_Esercizio, m_Modello, aNome.GetString(), pDef))
	{
	case Kvz_NomiValidazione::TROVATO:
		CaricaElemento(arr, nPosiz, pDef->f_ValoreCodice, DataEnum(E_KVZ_TIPOSIMBOLO, nTipo));
		return;
	case Kvz_NomiValidazione::ASSENTE: return;
	default: break;
	}
	try
	{
		if (reader.FindRecord(m_Esercizio, aNome, m_Modello) == TableReader::FOUND)
			CaricaElemento(arr, nPosiz, reader.GetRecord()->f_ValoreCodice, DataEnum(E_KVZ_TIPOSIMBOLO, nTipo));
	}
	catch (const std::exception& e)
	{
		MostraErroreSql(e, szMetodo, kSource);
	}
}

void Kvz_CUtilizzaFormuleDoc::CaricaCodiciExtracont(const DataStr& aNome, Kvz_ArrayDettaglioContatori& arr, int nPosiz)
{
	CaricaValoreCodice(m_TRSimboliCodiciExtracont, aNome, arr, nPosiz, KVZ_CONTATORE_EXTRACONT,
					   "Kvz_CUtilizzaFormuleDoc::CaricaCodiciExtracont");
}

void Kvz_CUtilizzaFormuleDoc::CaricaCodiciRiclassific(const DataStr& aNome, Kvz_ArrayDettaglioContatori& arr, int nPosiz)
{
	CaricaValoreCodice(m_TRSimboliCodiciRiclass, aNome, arr, nPosiz, KVZ_CONTATORE_RICLASSIFICATO,
					   "Kvz_CUtilizzaFormuleDoc::CaricaCodiciRiclassific");
}

void Kvz_CUtilizzaFormuleDoc::CaricaCodiciOutRiclassific(const DataStr& aNome, Kvz_ArrayDettaglioContatori& arr,
														 int nPosiz)
{
	CaricaValoreCodice(m_TRSimboliOutputRiclass, aNome, arr, nPosiz, KVZ_CONTATORE_RISULTATO,
					   "Kvz_CUtilizzaFormuleDoc::CaricaCodiciOutRiclassific");
}

void Kvz_CUtilizzaFormuleDoc::CaricaContiPianoBase(const DataStr& aNome, Kvz_ArrayDettaglioContatori& arr, int nPosiz)
{
	const DataEnum conto(E_KVZ_TIPOSIMBOLO, KVZ_CONTATORE_CONTO);
	Kvz_TSimboliPianoBase def;
	const Kvz_TSimboliPianoBase* pDef = nullptr;
	switch (m_pMngFormula->NomiValidazione().Definizione(m_Esercizio, m_Modello, aNome.GetString(), pDef))
	{
	case Kvz_NomiValidazione::TROVATO: def = *pDef; break;
	case Kvz_NomiValidazione::ASSENTE: return;
	default:
		try
		{
			if (m_TRSimboliPianoBase.FindRecord(m_Esercizio, aNome, m_Modello) != TableReader::FOUND)
				return;
			def = *m_TRSimboliPianoBase.GetRecord();
		}
		catch (const std::exception& e)
		{
			MostraErroreSql(e, "Kvz_CUtilizzaFormuleDoc::CaricaContiPianoBase", kSource);
			return;
		}
	}

	// "=" names its one account; the other conditions count every account they read.
	const int ope = def.f_TipoOpeConto.GetItemValue();
	if (ope == 0 || ope > 8)
	{
		CaricaElemento(arr, nPosiz, def.f_ValDaConto, conto);
		return;
	}

	if (def.f_ElencoConti)
	{
		Kvz_TElencoContiSimboloPBase rec;
		SqlTable table(&rec, SessioneLettura(AfxGetDefaultSqlSession()));
		try
		{
			table.Open(FALSE, FALSE, TRUE);
			table.SelectAll();
			table.AddParam("p2", rec.f_Esercizio);
			table.AddFilterColumn(rec.f_Esercizio);
			table.AddParam("p5", rec.f_ModelloRiclassific);
			table.AddFilterColumn(rec.f_ModelloRiclassific);
			table.AddParam("p1", rec.f_NomeSimbolo);
			table.AddFilterColumn(rec.f_NomeSimbolo);
			table.AddSortColumn(rec.f_ContoSelez);
			table.SetParamValue("p2", m_Esercizio);
			table.SetParamValue("p5", m_Modello);
			table.SetParamValue("p1", aNome);
			// One count per run of rows of one account (a row per cost centre or job).
			DataStr ultimo;
			for (table.Query(); !table.IsEOF(); table.MoveNext())
			{
				if (!rec.f_ContoSelez.IsEmpty() && rec.f_ContoSelez != ultimo)
				{
					CaricaElemento(arr, nPosiz, rec.f_ContoSelez, conto);
					ultimo = rec.f_ContoSelez;
				}
				if (!rec.f_CentroCommessa.IsEmpty())
					CaricaElemento(arr, nPosiz, rec.f_CentroCommessa,
								   DataEnum(E_KVZ_TIPOSIMBOLO, rec.f_TipoCentroComm.GetItemValue() == 0
																  ? KVZ_CONTATORE_CENTRO
																  : KVZ_CONTATORE_COMMESSA));
			}
		}
		catch (const std::exception& e)
		{
			// What was counted before the failure stays.
			MostraErroreSql(e, "Kvz_CUtilizzaFormuleDoc::CaricaContiPianoBase", kSource);
		}
		table.Close();
		return;
	}

	Kvz_TAnagContiKvz rec;
	SqlTable table(&rec, SessioneLettura(AfxGetDefaultSqlSession()));
	try
	{
		table.Open(FALSE, FALSE, TRUE);
		table.SelectAll();
		table.AddParam("p2", rec.f_Esercizio);
		table.AddFilterColumn(rec.f_Esercizio);
		if (ope == 6)
		{
			table.AddParam("p3", rec.f_ContoKvz);
			table.AddParam("p4", rec.f_ContoKvz);
			table.AddBetweenColumn(rec.f_ContoKvz);
		}
		else if (ope == 7)
		{
			table.AddParam("p3", rec.f_ContoKvz);
			table.AddFilterColumn(rec.f_ContoKvz, "LIKE");
		}
		else if (ope <= 5)
		{
			table.AddParam("p3", rec.f_ContoKvz);
			table.AddFilterColumn(rec.f_ContoKvz, kvz_formula::kOperatori[ope]);
		}
		table.AddSortColumn(rec.f_ContoKvz);
		table.SetParamValue("p2", m_Esercizio);
		if (ope == 6)
		{
			table.SetParamValue("p3", def.f_ValDaConto);
			table.SetParamValue("p4", def.f_ValAConto);
		}
		else if (ope == 7)
			table.SetParamValue("p3", DataStr(kvz_formula::ModelloLike(def.f_ValDaConto.GetString())));
		else if (ope <= 5)
			table.SetParamValue("p3", def.f_ValDaConto);
		for (table.Query(); !table.IsEOF(); table.MoveNext())
			CaricaElemento(arr, nPosiz, rec.f_ContoKvz, conto);
	}
	catch (const std::exception& e)
	{
		MostraErroreSql(e, "Kvz_CUtilizzaFormuleDoc::CaricaContiPianoBase", kSource);
	}
	table.Close();
}

void Kvz_CUtilizzaFormuleDoc::CaricaElemento(Kvz_ArrayDettaglioContatori& arr, int nPosiz, const DataStr& aCodice,
											 const DataEnum& aTipo)
{
	// A definition without a code names nothing to count.
	if (aCodice.IsEmpty())
		return;
	Kvz_ArrayDettaglioContatoriElem* p = arr.Cerca(aTipo, aCodice);
	if (!p)
	{
		p = new Kvz_ArrayDettaglioContatoriElem(aTipo, aCodice);
		arr.Add(p);
	}
	++p->m_nContatori[nPosiz];
}

void Kvz_CUtilizzaFormuleDoc::CaricaContatoriGenerali()
{
	for (int i = 0; i < m_ContatoriGenerali.GetSize(); ++i)
		m_ContatoriGenerali.GetAt(i)->m_nUtilizziDoc = 0;

	// The details of a code follow each other: the code looked up once while it stays the same.
	auto stesso = [](const Kvz_ArrayDettaglioContatoriElem* a, const Kvz_ArrayDettaglioContatoriElem* b) {
		return a && a->m_TipoCodice.GetValue() == b->m_TipoCodice.GetValue() &&
			   a->m_Codice.GetString() == b->m_Codice.GetString();
	};
	// The other documents' uses of the codes new here: read by code, many codes a query, when
	// they are many.
	std::vector<const Kvz_ArrayDettaglioContatoriElem*> nuovi;
	{
		std::set<std::string> visti;
		const Kvz_ArrayDettaglioContatoriElem* pPrec = nullptr;
		for (const auto& [codice, pArr] : m_MapContatori)
			for (int i = 0; i < pArr->GetSize(); ++i)
			{
				const Kvz_ArrayDettaglioContatoriElem* p = pArr->GetAt(i);
				if (!stesso(pPrec, p) && !m_ContatoriGenerali.Cerca(p->m_TipoCodice, p->m_Codice) &&
					visti.insert(ChiaveDb(p->m_TipoCodice, p->m_Codice)).second)
					nuovi.push_back(p);
				pPrec = p;
			}
	}
	std::unordered_map<std::string, long> altri;
	if (!nuovi.empty())
	{
		try
		{
			altri = UtilizziAltri(nuovi);
		}
		catch (const std::exception& e)
		{
			MostraErroreSql(e, "Kvz_CUtilizzaFormuleDoc::CaricaContatoriGenerali", kSource);
		}
	}
	const Kvz_ArrayDettaglioContatoriElem* pPrec = nullptr;
	Kvz_ArrayContatoriElem* pGenPrec = nullptr;
	for (const auto& [codice, pArr] : m_MapContatori)
		for (int i = 0; i < pArr->GetSize(); ++i)
		{
			const Kvz_ArrayDettaglioContatoriElem* pDett = pArr->GetAt(i);
			// The one made for the previous detail of the code is the one its lookup finds now.
			Kvz_ArrayContatoriElem* pGen = stesso(pPrec, pDett)
											   ? pGenPrec
											   : m_ContatoriGenerali.Cerca(pDett->m_TipoCodice, pDett->m_Codice);
			if (!pGen)
			{
				pGen = new Kvz_ArrayContatoriElem(pDett->m_TipoCodice, pDett->m_Codice);
				if (auto it = altri.find(ChiaveDb(pDett->m_TipoCodice, pDett->m_Codice)); it != altri.end())
					pGen->m_nUtilizziAltri = static_cast<int>(it->second);
				m_ContatoriGenerali.Add(pGen);
			}
			pPrec = pDett;
			pGenPrec = pGen;
			pGen->m_nUtilizziDoc += static_cast<int>(pDett->GetTotale());
		}
}

namespace {
using Codici = std::vector<const Kvz_ArrayDettaglioContatoriElem*>;

// The codes by kind, a hundred a block: each block one query, its codes bound in an IN list by
// FiltraCodici, a range of the key (year, kind, code) per code.
template <class F>
void PerBlocchi(const Codici& codici, F f)
{
	std::map<DWORD, Codici> perTipo;
	for (const Kvz_ArrayDettaglioContatoriElem* p : codici)
		perTipo[p->m_TipoCodice.GetValue()].push_back(p);
	for (const auto& [nTipo, elenco] : perTipo)
		PerCento(elenco, f);
}

void FiltraCodici(SqlTable& t, const DataStr& colonna, const Codici& blocco)
{
	std::vector<const DataStr*> codici;
	for (const Kvz_ArrayDettaglioContatoriElem* p : blocco)
		codici.push_back(&p->m_Codice);
	Kvz_FiltraCodici(t, colonna, codici);
}
}  // namespace

void Kvz_FiltraCodici(SqlTable& t, const DataStr& colonna, const std::vector<const DataStr*>& codici)
{
	CString strCodici;
	for (size_t k = 0; k < codici.size(); ++k)
	{
		t.AddParam(CString::Formatted("c%zu", k), colonna);
		strCodici += k == 0 ? "?" : ", ?";
	}
	t.m_strFilter += CString::Formatted(" AND %s IN (%s)", t.GetColumnName(colonna).GetString(), strCodici.GetString());
	for (size_t k = 0; k < codici.size(); ++k)
		t.SetParamValue(CString::Formatted("c%zu", k), *codici[k]);
}

std::unordered_map<std::string, long> Kvz_CUtilizzaFormuleDoc::UtilizziAltri(const Codici& codici)
{
	// A code's general counter is the sum of every stored use of it (each save writes it so):
	// the others' uses are that less this document's own, which are few, where summing the
	// others' detail grows with the year's documents (a code every centre's model reads).
	std::unordered_map<std::string, long> propri;
	{
		Kvz_TContatoriDettaglio rec(FALSE);
		SqlTable t(&rec, SessioneLettura(GetReadOnlySqlSession()));
		t.Open(FALSE, FALSE, TRUE);
		t.Select(rec.f_TipoCodice);
		t.Select(rec.f_Codice);
		t.Select(rec.f_ContatoreUtilizzi);
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("p2", rec.f_ModelloRiclassific);
		t.AddFilterColumn(rec.f_ModelloRiclassific);
		t.AddParam("p3", rec.f_TipoCodCheUtilizza);
		t.AddFilterColumn(rec.f_TipoCodCheUtilizza);
		t.SetUnordered();
		t.SetParamValue("p1", m_Esercizio);
		t.SetParamValue("p2", m_Modello);
		t.SetParamValue("p3", m_TipoCodCheUtilizza);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			propri[ChiaveDb(rec.f_TipoCodice, rec.f_Codice)] += rec.f_ContatoreUtilizzi.GetValue();
		t.Close();
	}
	std::unordered_map<std::string, long> altri;
	std::set<std::string> generali;
	PerBlocchi(codici, [&](const Codici& blocco) {
		Kvz_TContatoriCodici rec(FALSE);
		SqlTable t(&rec, SessioneLettura(GetReadOnlySqlSession()));
		t.Open(FALSE, FALSE, TRUE);
		t.Select(rec.f_TipoCodice);
		t.Select(rec.f_Codice);
		t.Select(rec.f_ContatoreUtilizzi);
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("p2", rec.f_TipoCodice);
		t.AddFilterColumn(rec.f_TipoCodice);
		t.SetUnordered();
		t.SetParamValue("p1", m_Esercizio);
		t.SetParamValue("p2", blocco.front()->m_TipoCodice);
		FiltraCodici(t, rec.f_Codice, blocco);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			const std::string chiave = ChiaveDb(rec.f_TipoCodice, rec.f_Codice);
			const auto it = propri.find(chiave);
			const long nAltri = rec.f_ContatoreUtilizzi.GetValue() - (it == propri.end() ? 0L : it->second);
			// A counter below the document's own uses does not hold their sum: recounted.
			if (nAltri >= 0 && generali.insert(chiave).second)
				altri[chiave] = nAltri;
		}
		t.Close();
	});
	// A code without a general counter (none used it, or it was lost) or with one that does not
	// hold: its uses summed, a lookup by key that finds nothing for a code nobody uses.
	Codici daSommare;
	for (const Kvz_ArrayDettaglioContatoriElem* p : codici)
		if (!generali.count(ChiaveDb(p->m_TipoCodice, p->m_Codice)))
			daSommare.push_back(p);
	if (!daSommare.empty())
		for (auto& [chiave, n] : SommaUtilizziAltri(daSommare))
			altri[chiave] = n;
	return altri;
}

std::unordered_map<std::string, long> Kvz_CUtilizzaFormuleDoc::SommaUtilizziAltri(const Codici& codici)
{
	std::unordered_map<std::string, long> altri;
	PerBlocchi(codici, [&](const Codici& blocco) {
		Kvz_TContatoriDettaglio rec(FALSE);
		SqlTable t(&rec, SessioneLettura(GetReadOnlySqlSession()));
		t.Open(FALSE, FALSE, TRUE);
		DataEnum tipo(E_KVZ_TIPOSIMBOLO, 0);
		DataStr codice;
		DataLng somma;
		t.SelectSqlFun(t.GetColumnName(rec.f_TipoCodice), tipo);
		t.SelectSqlFun(t.GetColumnName(rec.f_Codice), codice);
		t.SelectSqlFun(CString::Formatted("SUM(%s)", t.GetColumnName(rec.f_ContatoreUtilizzi).GetString()), somma);
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("p2", rec.f_TipoCodice);
		t.AddFilterColumn(rec.f_TipoCodice);
		t.AddParam("p3", rec.f_TipoCodCheUtilizza);
		t.AddParam("p4", rec.f_TipoCodCheUtilizza);
		t.AddParam("p5", rec.f_ModelloRiclassific);
		const CString kind = t.GetColumnName(rec.f_TipoCodCheUtilizza);
		t.m_strFilter += CString::Formatted(" AND (%s <> ? OR (%s = ? AND %s <> ?))", kind.GetString(), kind.GetString(),
											t.GetColumnName(rec.f_ModelloRiclassific).GetString());
		t.m_strGroupBy = t.GetColumnName(rec.f_TipoCodice) + ", " + t.GetColumnName(rec.f_Codice);
		t.SetParamValue("p1", m_Esercizio);
		t.SetParamValue("p2", blocco.front()->m_TipoCodice);
		t.SetParamValue("p3", m_TipoCodCheUtilizza);
		t.SetParamValue("p4", m_TipoCodCheUtilizza);
		t.SetParamValue("p5", m_Modello);
		FiltraCodici(t, rec.f_Codice, blocco);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			altri[ChiaveDb(tipo, codice)] += somma.GetValue();
		t.Close();
	});
	return altri;
}

void Kvz_CUtilizzaFormuleDoc::RinviaLettura(LetturaRinviata lettura, LetturaCodice perCodice,
											DimensioneLettura dimensione)
{
	m_UsiLetti.clear();
	m_LetturaCodice = std::move(perCodice);
	m_DimensioneLettura = std::move(dimensione);
	m_nDimensioneLettura = -1;
	m_LetturaRinviata = std::move(lettura);
	m_bMappaRinviata = m_bGeneraliRinviati = m_LetturaRinviata != nullptr;
	m_PosizioniContate.clear();
}

void Kvz_CUtilizzaFormuleDoc::AnnullaLetturaRinviata()
{
	m_LetturaRinviata = nullptr;
	m_LetturaCodice = nullptr;
	m_DimensioneLettura = nullptr;
	m_nDimensioneLettura = -1;
	m_UsiLetti.clear();
	m_bMappaRinviata = m_bGeneraliRinviati = false;
	m_PosizioniContate.clear();
}

void Kvz_CUtilizzaFormuleDoc::EseguiLetturaRinviata() const
{
	if (!m_LetturaRinviata)
		return;
	// Looking at the counters reads them: the document is the same, only read later.
	auto* pDoc = const_cast<Kvz_CUtilizzaFormuleDoc*>(this);
	LetturaRinviata lettura = std::move(pDoc->m_LetturaRinviata);
	pDoc->m_LetturaRinviata = nullptr;
	Kvz_MapContatori mappa;
	Kvz_ArrayContatori generali;
	lettura(mappa, generali);
	if (m_bMappaRinviata)
	{
		// Each formula position counted since replaces the read counts of that position, the
		// counts found the first element of their kind and code, as they would have.
		for (auto& [codice, pArr] : pDoc->m_MapContatori)
		{
			auto& pLetti = mappa[codice];
			if (!pLetti)
			{
				pLetti = std::move(pArr);
				continue;
			}
			const auto it = m_PosizioniContate.find(codice);
			if (it != m_PosizioniContate.end())
				for (int i = 0; i < pLetti->GetSize(); ++i)
					for (int nPosiz = 0; nPosiz < KVZ_NUM_POSIZ_FORMULA; ++nPosiz)
						if (it->second.test(nPosiz))
							pLetti->GetAt(i)->m_nContatori[nPosiz] = 0;
			for (int i = 0; i < pArr->GetSize(); ++i)
			{
				const Kvz_ArrayDettaglioContatoriElem* p = pArr->GetAt(i);
				Kvz_ArrayDettaglioContatoriElem* pDest = pLetti->Cerca(p->m_TipoCodice, p->m_Codice);
				if (!pDest)
				{
					pDest = new Kvz_ArrayDettaglioContatoriElem(p->m_TipoCodice, p->m_Codice);
					pLetti->Add(pDest);
				}
				for (int nPosiz = 0; nPosiz < KVZ_NUM_POSIZ_FORMULA; ++nPosiz)
					pDest->m_nContatori[nPosiz] += p->m_nContatori[nPosiz];
			}
		}
		pDoc->m_MapContatori = std::move(mappa);
	}
	if (m_bGeneraliRinviati)
	{
		// The codes counted since that the reading did not know follow its own.
		for (int i = 0; i < m_ContatoriGenerali.GetSize(); ++i)
		{
			const Kvz_ArrayContatoriElem* p = m_ContatoriGenerali.GetAt(i);
			if (generali.Cerca(p->m_TipoCodice, p->m_Codice))
				continue;
			auto* pCopia = new Kvz_ArrayContatoriElem(p->m_TipoCodice, p->m_Codice);
			pCopia->m_nUtilizziAltri = p->m_nUtilizziAltri;
			generali.Add(pCopia);
		}
		pDoc->m_ContatoriGenerali.RemoveAll();
		for (int i = 0; i < generali.GetSize(); ++i)
		{
			const Kvz_ArrayContatoriElem* p = generali.GetAt(i);
			auto* pCopia = new Kvz_ArrayContatoriElem(p->m_TipoCodice, p->m_Codice);
			pCopia->m_nUtilizziAltri = p->m_nUtilizziAltri;
			pDoc->m_ContatoriGenerali.Add(pCopia);
		}
	}
	pDoc->AnnullaLetturaRinviata();
	pDoc->CaricaContatoriGenerali();
	if (m_nLetture > 0)
		CostruisciIndice();
}

const Kvz_ArrayContatori& Kvz_CUtilizzaFormuleDoc::GetContatoriGenerali() const
{
	EseguiLetturaRinviata();
	return m_ContatoriGenerali;
}

const Kvz_MapContatori& Kvz_CUtilizzaFormuleDoc::GetMapContatori() const
{
	EseguiLetturaRinviata();
	return m_MapContatori;
}

void Kvz_CUtilizzaFormuleDoc::SvuotaContatoriGenerali()
{
	m_ContatoriGenerali.RemoveAll();
	m_bGeneraliRinviati = false;
	if (!m_bMappaRinviata)
		AnnullaLetturaRinviata();
}

BOOL Kvz_CUtilizzaFormuleDoc::SalvaContatori()
{
	// The save replaces this document's stored uses and moves each code's general counter by
	// the difference: the others' uses, stored or being saved at the same time, stay counted.
	AnnullaLetturaRinviata();
	CPLVContext* pContext = ContestoContatori();
	if (!pContext || !pContext->GetUpdatableSqlSession())
	{
		Message(AfxLoadSourceString(_T("Contatori di utilizzo non salvati: nessuna connessione al database."), kSource));
		return FALSE;
	}
	BeginWaitCursor();
	// Inside the document's own save the counters go with it; otherwise they get a
	// transaction of their own, so that the old detail rows are never gone without the new.
	const bool bPropria = !pContext->IsInTransaction();
	if (bPropria && !pContext->StartTransaction())
	{
		EndWaitCursor();
		Message(Kvz_TransazioneNonAperta(pContext));
		return FALSE;
	}
	try
	{
		// The writes go without waiting on a server (SendSQL): one that fails fails the
		// transaction, the counters' own or the save they belong to, at its next statement.
		SqlSession* pSession = pContext->GetUpdatableSqlSession();
		// This document's uses by kind and code as the database compares them: those stored
		// (only this document writes them) and those it stores now.
		std::map<std::string, UsiCodice> vecchi, nuovi;
		Kvz_TContatoriDettaglio det;
		{
			SqlTable table(&det, pSession, this);
			table.Open();
			table.Select(det.f_TipoCodice);
			table.Select(det.f_Codice);
			table.AddParam("p1", det.f_Esercizio);
			table.AddFilterColumn(det.f_Esercizio);
			table.AddParam("p2", det.f_ModelloRiclassific);
			table.AddFilterColumn(det.f_ModelloRiclassific);
			table.AddParam("p3", det.f_TipoCodCheUtilizza);
			table.AddFilterColumn(det.f_TipoCodCheUtilizza);
			table.SetParamValue("p1", m_Esercizio);
			table.SetParamValue("p2", m_Modello);
			table.SetParamValue("p3", m_TipoCodCheUtilizza);
			// Unordered, with a column the key's index does not hold: else SQLite walks the year's
			// every row through the key's index to find the document's few.
			table.Select(det.f_ContatoreUtilizzi);
			table.SetUnordered();
			for (table.Query(); !table.IsEOF(); table.MoveNext())
			{
				UsiCodice& u = vecchi[ChiaveDb(det.f_TipoCodice, det.f_Codice)];
				u.nTipo = det.f_TipoCodice.GetValue();
				u.strCodice = det.f_Codice.GetString();
				u.n += det.f_ContatoreUtilizzi.GetValue();
			}
			table.Close();
		}
		const CString strDelete = CString::Formatted(
			"DELETE FROM %s WHERE %s = ? AND %s = ? AND %s = ?", det.GetTableName().GetString(),
			det.GetColumnName(&det.f_Esercizio).GetString(), det.GetColumnName(&det.f_ModelloRiclassific).GetString(),
			det.GetColumnName(&det.f_TipoCodCheUtilizza).GetString());
		pSession->SendSQL(strDelete, {&m_Esercizio, &m_Modello, &m_TipoCodCheUtilizza});

		// The codes this document counts, even with no use left: their general rows stay, at 0.
		for (const auto& [codice, pArr] : m_MapContatori)
			for (int i = 0; i < pArr->GetSize(); ++i)
			{
				const Kvz_ArrayDettaglioContatoriElem* pDett = pArr->GetAt(i);
				UsiCodice& u = nuovi[ChiaveDb(pDett->m_TipoCodice, pDett->m_Codice)];
				u.nTipo = pDett->m_TipoCodice.GetValue();
				u.strCodice = pDett->m_Codice.GetString();
			}
		// After the delete every detail row is new: added many a statement, a key the database
		// sees twice keeping its last count, as row by row.
		{
			std::map<std::string, std::pair<const Kvz_ArrayDettaglioContatoriElem*, std::pair<CString, int>>> righe;
			std::vector<std::string> ordine;
			for (const auto& [codice, pArr] : m_MapContatori)
			{
				CString strUsa = codice;
				strUsa.MakeUpper();
				for (int i = 0; i < pArr->GetSize(); ++i)
				{
					const Kvz_ArrayDettaglioContatoriElem* pDett = pArr->GetAt(i);
					for (int nPosiz = 0; nPosiz < KVZ_NUM_POSIZ_FORMULA; ++nPosiz)
					{
						if (pDett->m_nContatori[nPosiz] <= 0)
							continue;
						const std::string chiave = ChiaveDb(pDett->m_TipoCodice, pDett->m_Codice) + '\x1f' +
												   strUsa.str() + '\x1f' + std::to_string(nPosiz);
						auto [it, bNuova] = righe.insert_or_assign(
							chiave, std::make_pair(pDett, std::make_pair(codice, nPosiz)));
						if (bNuova)
							ordine.push_back(chiave);
					}
				}
			}
			SqlMultiInsert ins(pSession, Kvz_TContatoriDettaglio(FALSE), 100);
			for (const std::string& chiave : ordine)
			{
				const auto& [pDett, uso] = righe.at(chiave);
				auto& r = static_cast<Kvz_TContatoriDettaglio&>(ins.NewRow());
				r.f_Esercizio = m_Esercizio;
				r.f_TipoCodice = pDett->m_TipoCodice;
				r.f_Codice = pDett->m_Codice;
				r.f_ModelloRiclassific = m_Modello;
				r.f_TipoCodCheUtilizza = m_TipoCodCheUtilizza;
				r.f_CodiceCheUtilizza = DataStr(uso.first);
				r.f_FormulaCheUtilizza = DataInt(uso.second);
				r.f_ContatoreUtilizzi = DataLng(pDett->m_nContatori[uso.second]);
				nuovi[ChiaveDb(pDett->m_TipoCodice, pDett->m_Codice)].n += pDett->m_nContatori[uso.second];
			}
			ins.Send();
		}
		ScriviContatoriGenerali(pSession, vecchi, nuovi);
		m_TUContatoriCodici.Free();
		m_TUContatoriDettaglio.Free();
		if (bPropria)
			pContext->Commit();
	}
	catch (const std::exception& e)
	{
		m_TUContatoriCodici.Free();
		m_TUContatoriDettaglio.Free();
		if (bPropria)
			pContext->Rollback();
		if (!dynamic_cast<const SqlException*>(&e))
			ASSERT_RELEASE_FAILED("e->IsKindOf((SqlException::GetThisClass()))", "Kvz_CUtilizzaFormuleDoc::SalvaContatori",
								  kSource);
		EndWaitCursor();
		Message(CString::Formatted(AfxLoadSourceString(_T("Contatori di utilizzo non salvati: %s"), kSource), e.what()));
		return FALSE;
	}
	EndWaitCursor();
	return TRUE;
}

CPLVContext* Kvz_CUtilizzaFormuleDoc::ContestoContatori()
{
	return m_pDocTransazione ? m_pDocTransazione->GetContext() : GetContext();
}

SqlSession* Kvz_CUtilizzaFormuleDoc::SessioneLettura(SqlSession* pPropria)
{
	return m_pDocTransazione ? m_pDocTransazione->GetReadOnlySqlSession() : pPropria;
}

void Kvz_CUtilizzaFormuleDoc::ScriviContatoriGenerali(SqlSession* pSession, const std::map<std::string, UsiCodice>& prima,
													  const std::map<std::string, UsiCodice>& dopo)
{
	// The change of each code's uses, in key order: two saves that share codes lock their
	// counters in the same order, one waiting for the other, never each for the other.
	struct Variazione
	{
		const UsiCodice* pUso;
		long nPrima, nDelta;
		bool bContato;  // counted by this document now
	};
	std::map<std::string, Variazione> variazioni;
	for (const auto& [chiave, u] : prima)
		variazioni.emplace(chiave, Variazione{&u, u.n, -u.n, false});
	for (const auto& [chiave, u] : dopo)
	{
		auto [it, bNuova] = variazioni.emplace(chiave, Variazione{&u, 0, u.n, true});
		if (!bNuova)
		{
			it->second.nDelta += u.n;
			it->second.bContato = true;
		}
	}
	if (variazioni.empty())
		return;

	// The counters as they stand, read in the transaction: one that is missing, or below this
	// document's stored uses (it does not hold their sum), is counted again from the stored uses.
	Kvz_TContatoriCodici gen(FALSE);
	std::unordered_map<std::string, long> letti;
	{
		std::map<DWORD, std::vector<DataStr>> perTipo;
		for (const auto& [chiave, v] : variazioni)
			perTipo[v.pUso->nTipo].emplace_back(v.pUso->strCodice);
		for (const auto& [nTipo, codici] : perTipo)
		{
			std::vector<const DataStr*> elenco;
			for (const DataStr& c : codici)
				elenco.push_back(&c);
			PerCento(elenco, [&](const std::vector<const DataStr*>& blocco) {
				SqlTable t(&gen, pSession, this);
				t.Open();
				t.Select(gen.f_TipoCodice);
				t.Select(gen.f_Codice);
				t.Select(gen.f_ContatoreUtilizzi);
				t.AddParam("p1", gen.f_Esercizio);
				t.AddFilterColumn(gen.f_Esercizio);
				t.AddParam("p2", gen.f_TipoCodice);
				t.AddFilterColumn(gen.f_TipoCodice);
				t.SetUnordered();
				t.SetParamValue("p1", m_Esercizio);
				t.SetParamValue("p2", DataEnum(nTipo));
				Kvz_FiltraCodici(t, gen.f_Codice, blocco);
				for (t.Query(); !t.IsEOF(); t.MoveNext())
					letti[ChiaveDb(gen.f_TipoCodice, gen.f_Codice)] = gen.f_ContatoreUtilizzi.GetValue();
				t.Close();
			});
		}
	}

	const CString strTabella = gen.GetTableName();
	const CString strEsercizio = gen.GetColumnName(&gen.f_Esercizio);
	const CString strTipo = gen.GetColumnName(&gen.f_TipoCodice);
	const CString strCodice = gen.GetColumnName(&gen.f_Codice);
	const CString strContatore = gen.GetColumnName(&gen.f_ContatoreUtilizzi);
	const CString strConflitto = CString::Formatted(" ON CONFLICT (%s, %s, %s) DO UPDATE SET %s = ", strEsercizio.GetString(),
													strTipo.GetString(), strCodice.GetString(), strContatore.GetString());
	// A counter that holds: moved by the difference, many a statement (on a server by the row's
	// value when the statement gets its lock, so that of a save committed meanwhile is kept).
	const CString strSposta = CString::Formatted("INSERT INTO %s (%s, %s, %s, %s) VALUES ", strTabella.GetString(),
												 strEsercizio.GetString(), strTipo.GetString(), strCodice.GetString(),
												 strContatore.GetString());
	const CString strSpostaCoda =
		strConflitto + CString::Formatted("%s.%s + excluded.%s", strTabella.GetString(), strContatore.GetString(),
										  strContatore.GetString());
	// One to count again: the sum of the stored uses, this document's new ones included; a
	// missing one another save makes meanwhile is then moved by the difference instead.
	Kvz_TContatoriDettaglio det(FALSE);
	const CString strSomma = CString::Formatted(
		"INSERT INTO %s (%s, %s, %s, %s) SELECT ?, ?, ?, (SELECT COALESCE(SUM(d.%s), 0) FROM %s d WHERE d.%s = ? AND "
		"d.%s = ? AND d.%s = ?) WHERE 1 = 1",
		strTabella.GetString(), strEsercizio.GetString(), strTipo.GetString(), strCodice.GetString(), strContatore.GetString(),
		det.GetColumnName(&det.f_ContatoreUtilizzi).GetString(), det.GetTableName().GetString(),
		det.GetColumnName(&det.f_Esercizio).GetString(), det.GetColumnName(&det.f_TipoCodice).GetString(),
		det.GetColumnName(&det.f_Codice).GetString());
	const CString strRicontaMancante =
		strSomma + strConflitto + CString::Formatted("%s.%s + ?", strTabella.GetString(), strContatore.GetString());
	const CString strRicontaErrato = strSomma + strConflitto + CString::Formatted("excluded.%s", strContatore.GetString());

	struct Valori
	{
		DataEnum tipo;
		DataStr codice;
		DataLng delta;
	};
	std::vector<Valori> valori;
	valori.reserve(variazioni.size());
	constexpr size_t kRighePerIstruzione = 200;
	std::vector<const Valori*> blocco;
	auto invia = [&] {
		if (blocco.empty())
			return;
		CString sql = strSposta;
		std::vector<const DataObj*> parametri;
		for (size_t k = 0; k < blocco.size(); ++k)
		{
			sql += k == 0 ? "(?, ?, ?, ?)" : ", (?, ?, ?, ?)";
			parametri.insert(parametri.end(), {&m_Esercizio, &blocco[k]->tipo, &blocco[k]->codice, &blocco[k]->delta});
		}
		pSession->SendSQL(sql + strSpostaCoda, parametri);
		blocco.clear();
	};
	for (const auto& [chiave, v] : variazioni)
	{
		const auto it = letti.find(chiave);
		// A code no longer counted here whose counter is missing has none made.
		if (it != letti.end() ? it->second >= v.nPrima && v.nDelta == 0 : !v.bContato)
			continue;
		const Valori& val = valori.emplace_back(Valori{DataEnum(v.pUso->nTipo), DataStr(v.pUso->strCodice), DataLng(v.nDelta)});
		if (it != letti.end() && it->second >= v.nPrima)
		{
			blocco.push_back(&val);
			if (blocco.size() == kRighePerIstruzione)
				invia();
			continue;
		}
		invia();
		if (it == letti.end())
			pSession->SendSQL(strRicontaMancante,
							  {&m_Esercizio, &val.tipo, &val.codice, &m_Esercizio, &val.tipo, &val.codice, &val.delta});
		else
			pSession->SendSQL(strRicontaErrato, {&m_Esercizio, &val.tipo, &val.codice, &m_Esercizio, &val.tipo, &val.codice});
	}
	invia();
}

void Kvz_CUtilizzaFormuleDoc::SvuotaMapContatori()
{
	m_MapContatori.clear();
	m_bMappaRinviata = false;
	m_PosizioniContate.clear();
	if (!m_bGeneraliRinviati)
		AnnullaLetturaRinviata();
}

size_t Kvz_CUtilizzaFormuleDoc::CodiciPerCodice(size_t nLetti) const
{
	if (nLetti < kCodiciPerCodice)
		return kCodiciPerCodice;
	if (m_nDimensioneLettura < 0)
		m_nDimensioneLettura = m_DimensioneLettura ? std::max(0L, m_DimensioneLettura()) : 0L;
	return std::max(kCodiciPerCodice, static_cast<size_t>(m_nDimensioneLettura / kRighePerCodice));
}

void Kvz_CUtilizzaFormuleDoc::LeggiCodici(const DataEnum& aTipoCodice, const std::vector<DataStr>& codici) const
{
	if (!m_LetturaRinviata || !m_LetturaCodice)
		return;
	std::vector<const DataStr*> daLeggere;
	std::set<std::string> chiavi;
	for (const DataStr& codice : codici)
	{
		const std::string chiave = ChiaveContatore(aTipoCodice, codice);
		if (!m_UsiLetti.count(chiave) && chiavi.insert(chiave).second)
			daLeggere.push_back(&codice);
	}
	if (daLeggere.empty())
		return;
	// More than the counts read by code: the year's reading, at once rather than after as many
	// codes read by code as it allows.
	const size_t nLetti = m_UsiLetti.size() + daLeggere.size();
	if (nLetti > CodiciPerCodice(nLetti))
	{
		EseguiLetturaRinviata();
		return;
	}
	PerCento(daLeggere, [&](const std::vector<const DataStr*>& blocco) {
		UsiPerCodice usi = m_LetturaCodice(aTipoCodice, blocco);
		for (const DataStr* p : blocco)
			m_UsiLetti.emplace(ChiaveContatore(aTipoCodice, *p), std::move(usi[p->GetString().str()]));
	});
}

BOOL Kvz_CUtilizzaFormuleDoc::ContaPerCodice(const DataEnum& aTipoCodice, const DataStr& aCodice, long& nGenerale,
											 long& nDettaglio) const
{
	if (!m_LetturaRinviata || !m_LetturaCodice)
		return FALSE;
	const std::string chiave = ChiaveContatore(aTipoCodice, aCodice);
	auto letti = m_UsiLetti.find(chiave);
	if (letti == m_UsiLetti.end())
	{
		// Past a few codes the reading of the year serves better.
		if (m_UsiLetti.size() >= CodiciPerCodice(m_UsiLetti.size()))
			return FALSE;
		UsiPerCodice usi = m_LetturaCodice(aTipoCodice, {&aCodice});
		letti = m_UsiLetti.emplace(chiave, std::move(usi[aCodice.GetString().str()])).first;
	}
	// As the reading would have left the counters, then what was counted since laid over it:
	// the read uses of the code are the elements of the code's own array (in key order), its
	// counted uses those of the using codes' arrays.
	std::array<long, KVZ_NUM_POSIZ_FORMULA> primo{};  // the first read element, by position
	long nLetti = 0, nAltri = 0;
	const bool bLetti = m_bMappaRinviata && !letti->second.empty();
	const auto posizioni = m_PosizioniContate.find(aCodice.GetString());
	auto contata = [&](int nPosiz) { return posizioni != m_PosizioniContate.end() && posizioni->second.test(nPosiz); };
	for (size_t i = 0; i < letti->second.size(); ++i)
	{
		const UsoLetto& u = letti->second[i];
		if (u.bAltri)
			nAltri += u.nUtilizzi;
		if (!m_bMappaRinviata || u.nFormula < 0 || u.nFormula >= KVZ_NUM_POSIZ_FORMULA || contata(u.nFormula))
			continue;
		nLetti += u.nUtilizzi;
		if (i == 0)
			primo[static_cast<size_t>(u.nFormula)] += u.nUtilizzi;
	}
	long nContati = 0;
	bool bElementi = bLetti;
	nDettaglio = 0;
	for (const auto& [codice, pArr] : m_MapContatori)
	{
		const Kvz_ArrayDettaglioContatoriElem* p = pArr->Cerca(aTipoCodice, aCodice);
		const long n = p ? p->GetTotale() : 0;
		bElementi = bElementi || p;
		nContati += n;
		// In the code's own array the first element is the read one, the counts added to it.
		if (!(bLetti && codice == aCodice.GetString()))
			nDettaglio += n;
	}
	if (bLetti)
	{
		long nPrimo = 0;
		for (long n : primo)
			nPrimo += n;
		const auto proprio = m_MapContatori.find(aCodice.GetString());
		const Kvz_ArrayDettaglioContatoriElem* p =
			proprio == m_MapContatori.end() ? nullptr : proprio->second->Cerca(aTipoCodice, aCodice);
		nDettaglio += nPrimo + (p ? p->GetTotale() : 0);
	}
	// The general counter: the read one, else the one counted since, else one the counts make
	// with the other documents' stored uses; none when nothing names the code.
	const Kvz_ArrayContatoriElem* pGen = m_ContatoriGenerali.Cerca(aTipoCodice, aCodice);
	const bool bGenLetto = m_bGeneraliRinviati && !letti->second.empty();
	const long nPrimo = bGenLetto || !pGen ? nAltri : pGen->m_nUtilizziAltri;
	nGenerale = bGenLetto || pGen || bElementi ? nPrimo + nLetti + nContati : 0;
	return TRUE;
}

DataLng Kvz_CUtilizzaFormuleDoc::GetContatoreGenerale(const DataEnum& aTipoCodice, const DataStr& aCodice) const
{
	long nGenerale = 0, nDettaglio = 0;
	if (ContaPerCodice(aTipoCodice, aCodice, nGenerale, nDettaglio))
		return DataLng(nGenerale);
	EseguiLetturaRinviata();
	if (m_nLetture > 0 && !m_pIndice)
		CostruisciIndice();
	if (m_pIndice)
	{
		auto it = m_pIndice->generale.find(ChiaveContatore(aTipoCodice, aCodice));
		return DataLng(it == m_pIndice->generale.end() ? 0L : it->second);
	}
	const Kvz_ArrayContatoriElem* p = m_ContatoriGenerali.Cerca(aTipoCodice, aCodice);
	return DataLng(p ? p->GetTotale() : 0L);
}

DataLng Kvz_CUtilizzaFormuleDoc::GetContatoreDettaglio(const DataEnum& aTipoCodice, const DataStr& aCodice) const
{
	long nGenerale = 0, nDettaglio = 0;
	if (ContaPerCodice(aTipoCodice, aCodice, nGenerale, nDettaglio))
		return DataLng(nDettaglio);
	EseguiLetturaRinviata();
	if (m_nLetture > 0 && !m_pIndice)
		CostruisciIndice();
	if (m_pIndice)
	{
		auto it = m_pIndice->dettaglio.find(ChiaveContatore(aTipoCodice, aCodice));
		return DataLng(it == m_pIndice->dettaglio.end() ? 0L : it->second);
	}
	long n = 0;
	for (const auto& [codice, pArr] : m_MapContatori)
		if (const Kvz_ArrayDettaglioContatoriElem* p = pArr->Cerca(aTipoCodice, aCodice))
			n += p->GetTotale();
	return DataLng(n);
}

Kvz_CUtilizzaFormuleDoc::LetturaContatori::LetturaContatori(const Kvz_CUtilizzaFormuleDoc* pDoc, bool bAnno)
	: m_pDoc(pDoc)
{
	if (!m_pDoc)
		return;
	if (bAnno)
		m_pDoc->EseguiLetturaRinviata();
	if (m_pDoc->m_nLetture++ > 0)
		return;
	// A reading put off is not done for a few codes: the index is made when it is.
	if (!m_pDoc->m_LetturaRinviata)
		m_pDoc->CostruisciIndice();
}

void Kvz_CUtilizzaFormuleDoc::CostruisciIndice() const
{
	// As the lookups without the index: the first element of a kind and code in each array.
	auto pIndice = std::make_unique<IndiceContatori>();
	for (const auto& [codice, pArr] : m_MapContatori)
	{
		std::unordered_map<std::string, long> primi;
		const Kvz_ArrayDettaglioContatoriElem* pPrec = nullptr;
		for (int i = 0; i < pArr->GetSize(); ++i)
		{
			const Kvz_ArrayDettaglioContatoriElem* p = pArr->GetAt(i);
			// The next elements of the same kind and code are not the first.
			if (!pPrec || pPrec->m_TipoCodice.GetValue() != p->m_TipoCodice.GetValue() ||
				pPrec->m_Codice.GetString() != p->m_Codice.GetString())
				primi.emplace(ChiaveContatore(p->m_TipoCodice, p->m_Codice), p->GetTotale());
			pPrec = p;
		}
		for (const auto& [chiave, n] : primi)
			pIndice->dettaglio[chiave] += n;
	}
	for (int i = 0; i < m_ContatoriGenerali.GetSize(); ++i)
	{
		const Kvz_ArrayContatoriElem* p = m_ContatoriGenerali.GetAt(i);
		pIndice->generale.emplace(ChiaveContatore(p->m_TipoCodice, p->m_Codice), p->GetTotale());
	}
	m_pIndice = std::move(pIndice);
}

Kvz_CUtilizzaFormuleDoc::LetturaContatori::~LetturaContatori()
{
	if (m_pDoc && --m_pDoc->m_nLetture == 0)
		m_pDoc->m_pIndice.reset();
}
