#pragma once
// The base of every document whose rows hold formulas: it checks a formula under the
// document's formula context (year, model, the code that owns the formulas, which of its
// formulas), lists the codes the formula refers to and keeps how often each code is used,
// per using code and formula position (detail) and per code (general), and writes those
// counters to Kvz_ContatoriCodici and Kvz_ContatoriDettaglio.
//
// A derived document: on loading SvuotaMapContatori, then for each row SetContext and
// CaricaCodiciFormula for each of its formulas (positions 0 to 10), then
// CaricaContatoriGenerali; on a change of a formula SetPStrFormula/SetPosizFormula (and
// SetContext when the row changed) and the base's OnFormulaChanged; on saving SalvaContatori.
#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/KvzDblEnums.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TContatoriCodici.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TContatoriDettaglio.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciExtracont.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "platform/plvgeneric/Array.h"
#include "platform/plvges/FormViews.h"

class Kvz_CFormulaDoc;
class Kvz_CFormulaEdit;

// Code kinds of the usage counters (tag E_KVZ_TIPOSIMBOLO): the symbol kinds, and the cost
// centres and jobs of a base-plan symbol's account list.
enum : WORD
{
	KVZ_CONTATORE_CONTO = 0,
	KVZ_CONTATORE_EXTRACONT = 1,
	KVZ_CONTATORE_RICLASSIFICATO = 3,
	KVZ_CONTATORE_CENTRO = 4,
	KVZ_CONTATORE_COMMESSA = 5,
	KVZ_CONTATORE_RISULTATO = 6,
};

// Formula positions: 0 the row's main formula, 1 to 10 the further formulas.
constexpr int KVZ_NUM_POSIZ_FORMULA = 11;

// General usage counter of one code: the uses by other documents (read from the database when
// the element is made) and the uses by this document.
class Kvz_ArrayContatoriElem : public CObject
{
	DECLARE_DYNCREATE(Kvz_ArrayContatoriElem, CObject)
public:
	Kvz_ArrayContatoriElem() = default;
	Kvz_ArrayContatoriElem(const DataEnum& aTipoCodice, const DataStr& aCodice);

	long GetTotale() const { return static_cast<long>(m_nUtilizziAltri) + m_nUtilizziDoc; }

	DataEnum m_TipoCodice{E_KVZ_TIPOSIMBOLO, 0};
	DataStr m_Codice;
	int m_nUtilizziAltri = 0;
	int m_nUtilizziDoc = 0;
};

// An array of counters found by kind and code through an index of its own: a document holds one
// counter for every code the year uses, and asks for each code of every formula it counts. The
// elements are only added or all removed (through these members), and keep their kind and code.
template <class Elem>
class Kvz_ArrayCodici : public TArray<Elem>
{
public:
	int Add(Elem* p)
	{
		m_Indice.emplace(Chiave(p->m_TipoCodice.GetValue(), p->m_Codice.GetString()), p);
		return TArray<Elem>::Add(p);
	}
	void RemoveAll()
	{
		m_Indice.clear();
		TArray<Elem>::RemoveAll();
	}
	// The first element added with the kind and code (compared exactly), null when none.
	Elem* Cerca(const DataEnum& aTipoCodice, const DataStr& aCodice) const
	{
		auto it = m_Indice.find(Chiave(aTipoCodice.GetValue(), aCodice.GetString()));
		return it == m_Indice.end() ? nullptr : it->second;
	}

private:
	static std::string Chiave(DWORD nTipo, const CString& strCodice)
	{
		return std::to_string(nTipo) + '\x1f' + strCodice.str();
	}
	std::unordered_map<std::string, Elem*> m_Indice;
};

class Kvz_ArrayContatori : public Kvz_ArrayCodici<Kvz_ArrayContatoriElem>
{
	DECLARE_DYNAMIC(Kvz_ArrayContatori, Array)
};

// Detail usage counter of one code inside one using code: the uses at each formula position.
class Kvz_ArrayDettaglioContatoriElem : public CObject
{
	DECLARE_DYNCREATE(Kvz_ArrayDettaglioContatoriElem, CObject)
public:
	Kvz_ArrayDettaglioContatoriElem() = default;
	Kvz_ArrayDettaglioContatoriElem(const DataEnum& aTipoCodice, const DataStr& aCodice);

	long GetTotale() const;

	DataEnum m_TipoCodice{E_KVZ_TIPOSIMBOLO, 0};
	DataStr m_Codice;
	int m_nContatori[KVZ_NUM_POSIZ_FORMULA] = {};
};

class Kvz_ArrayDettaglioContatori : public Kvz_ArrayCodici<Kvz_ArrayDettaglioContatoriElem>
{
	DECLARE_DYNAMIC(Kvz_ArrayDettaglioContatori, Array)
};

// Detail counters by using code.
using Kvz_MapContatori = std::map<CString, std::unique_ptr<Kvz_ArrayDettaglioContatori>>;

// A symbol the form shows that only its save writes (a model's copy): the formula editor lists it
// with those of the database.
struct Kvz_SimboloNonSalvato
{
	DataEnum tipo{E_KVZ_TIPOSIMBOLO, 0};
	DataStr nome;
	DataStr descrizione;
};

// The symbols of a year and model (or extra-accounting code) as the session sees them, with the
// descriptions of their definitions. SqlException when a read fails.
std::vector<Kvz_SimboloNonSalvato> Kvz_SimboliDelModello(SqlSession* pSession, const DataInt& aEsercizio,
														  const DataStr& aModello);

// " AND <code column> IN (?, ...)" over the codes, bound: a hundred at most a query.
void Kvz_FiltraCodici(SqlTable& t, const DataStr& colonna, const std::vector<const DataStr*>& codici);

class Kvz_CUtilizzaFormuleDoc : public CAbstractFormDoc
{
	DECLARE_DYNCREATE(Kvz_CUtilizzaFormuleDoc, CAbstractFormDoc)
public:
	Kvz_CUtilizzaFormuleDoc();
	~Kvz_CUtilizzaFormuleDoc() override;
	Kvz_CUtilizzaFormuleDoc(const Kvz_CUtilizzaFormuleDoc&) = delete;
	Kvz_CUtilizzaFormuleDoc& operator=(const Kvz_CUtilizzaFormuleDoc&) = delete;

	// ---- context and links -----------------------------------------------------------------
	// Description of the context, year, model (for an extra-accounting code: the code), using
	// kind (tag E_KVZ_TIPOSIMBOLO: 1 extra-accounting code, 3 reclassification model), using
	// code (the model row's code; "mese%d" for an extra-accounting code's month), row
	// description, row kind (tag E_KVZ_TIPORIGA).
	void SetContext(const DataStr& aDescrizione, const DataInt& aEsercizio, const DataStr& aModello,
					const DataEnum& aTipoCodCheUtilizza, const DataStr& aCodiceCheUtilizza,
					const DataStr& aDescrizioneRiga, const DataEnum& aTipoRiga);
	const DataStr& GetDescrizione() const { return m_Descrizione; }
	const DataInt& GetEsercizio() const { return m_Esercizio; }
	const DataStr& GetModello() const { return m_Modello; }
	const DataEnum& GetTipoCodCheUtilizza() const { return m_TipoCodCheUtilizza; }
	const DataStr& GetCodiceCheUtilizza() const { return m_CodiceCheUtilizza; }
	const DataStr& GetDescrizioneRiga() const { return m_DescrizioneRiga; }
	const DataEnum& GetTipoRiga() const { return m_TipoRiga; }

	void SetCtrlFormula(Kvz_CFormulaEdit* pCtrl) { m_pCtrlFormula = pCtrl; }
	Kvz_CFormulaEdit* GetCtrlFormula() const { return m_pCtrlFormula; }
	// The formula field OnFormulaChanged works on, and its position (0 to 10).
	void SetPStrFormula(DataStr* pFormula) { m_pStrFormula = pFormula; }
	DataStr* GetPStrFormula() const { return m_pStrFormula; }
	void SetPosizFormula(int nPosiz) { m_nPosizFormula = nPosiz; }
	int GetPosizFormula() const { return m_nPosizFormula; }
	void SetNomeMacro(const DataStr& aNome) { m_NomeMacro = aNome; }
	DataStr GetNomeMacro() const { return m_NomeMacro; }
	void SetModificaMacro(const DataBool& b) { m_bModificaMacro = b; }
	DataBool GetModificaMacro() const { return m_bModificaMacro; }
	void SetInserimentoMacro(const DataBool& b) { m_bInserimentoMacro = b; }
	DataBool GetInserimentoMacro() const { return m_bInserimentoMacro; }
	// The formula editor open on this document (null: none).
	void SetCalledDoc(Kvz_CFormulaDoc* pDoc) { m_pCalledDoc = pDoc; }
	Kvz_CFormulaDoc* GetCalledDoc() const { return m_pCalledDoc; }
	Kvz_New_MngFormula* GetMngFormula() { return m_pMngFormula.get(); }

	// Set by OnFormulaChanged once the counters of a formula were recomputed.
	DataBool m_bContatoriModificati;

	// ---- hooks ---------------------------------------------------------------------------
	BOOL OnAttachData() override;
	// Forgets the symbols the engine valued; derived documents call it from their override.
	BOOL OnPrepareAuxData() override;
	// Whether a formula of this document uses the symbol (the base: FALSE). Derived documents
	// walk their rows with TrovatoNellaFormula; the formula editor asks before deleting one.
	virtual BOOL SimboloUtilizzato(CString strNome);
	// The symbols of the year and model the form holds unsaved (the base: none).
	virtual const std::vector<Kvz_SimboloNonSalvato>& SimboliNonSalvati() const;
	// A formula of the current row changed: derived documents point the formula field and
	// position (and the context) at it, then call the base, which checks the formula
	// ("Errore nella formula." when it does not parse, counters untouched) and recounts it.
	virtual void OnFormulaChanged();

	// ---- counting and saving ------------------------------------------------------------
	// TRUE when the name occurs anywhere in the formula's text (case counts).
	BOOL TrovatoNellaFormula(CString strNome, const DataStr& aFormula);
	// Recounts one formula at a position of the current using code; *pnSimboli, when given,
	// gets the number of symbol references (0 when the formula does not parse, which is
	// reported with "Errore nella formula %s.").
	void CaricaCodiciFormula(CString strFormula, int nPosiz, int* pnSimboli = nullptr);
	// Rebuilds the general counters from the detail counters of every using code.
	void CaricaContatoriGenerali();
	// Writes the general counters and this document's detail rows (year, model, using kind),
	// in one transaction on the document's session (joining the document's own when open).
	// FALSE, with the error in the message list, when the database refused: nothing written.
	BOOL SalvaContatori();
	void SvuotaMapContatori();
	void SvuotaContatoriGenerali();
	// A code's total (uses by others and by this document); 0 when not counted.
	DataLng GetContatoreGenerale(const DataEnum& aTipoCodice, const DataStr& aCodice) const;
	// A code's uses by this document, over every using code and position.
	DataLng GetContatoreDettaglio(const DataEnum& aTipoCodice, const DataStr& aCodice) const;
	// ---- counting for a batch ------------------------------------------------------------
	// The document whose transaction the counters join and whose sessions read what they count
	// (null: this document's own): a batch counts, before its commit, the uses that the accounts
	// it wrote make in saved formulas. A formula that does not parse then counts nothing unsaid:
	// it was said when it was saved.
	void SetDocumentoTransazione(CBaseDocument* pDoc) { m_pDocTransazione = pDoc; }
	// Count anew from the stored rows, and save as the model's or the code's save would, the uses
	// of a model's formulas or of an extra-accounting code's months. FALSE when the counters
	// could not be saved (said).
	BOOL RicontaModello(const DataInt& aEsercizio, const DataStr& aModello);
	BOOL RicontaCodiceExtracont(const DataInt& aEsercizio, const DataStr& aCodice);

	// The counts of these codes are about to be asked (a grid's rows): their stored uses are read
	// together, a query per hundred codes, where one by one each would be a query (a round trip
	// on a server); more codes than are read by code, the year's uses at once.
	void LeggiCodici(const DataEnum& aTipoCodice, const std::vector<DataStr>& codici) const;

	// While one lives, the two counts above are read from an index of every counter made once:
	// a symbol document asks them for each account of the year while it fills its grids, and
	// changes no counter meanwhile. A null document does nothing.
	class LetturaContatori
	{
	public:
		// bAnno: the counts of many of the year's codes will be asked (a grid of every account).
		explicit LetturaContatori(const Kvz_CUtilizzaFormuleDoc* pDoc, bool bAnno = false);
		~LetturaContatori();
		LetturaContatori(const LetturaContatori&) = delete;
		LetturaContatori& operator=(const LetturaContatori&) = delete;

	private:
		const Kvz_CUtilizzaFormuleDoc* m_pDoc;
	};

	const Kvz_ArrayContatori& GetContatoriGenerali() const;
	const Kvz_MapContatori& GetMapContatori() const;
	// The detail counters of a using code, null when it has none.
	Kvz_ArrayDettaglioContatori* GetDettaglioContatori(const CString& strCodiceCheUtilizza) const;
	// The symbol names the last count found.
	const CStringArray& GetSimboli() const { return m_Simboli; }

protected:
	// Parses a copy of the formula with decimal commas made points, in the context's year and
	// model, for the owner (a macro may not name itself); the names it refers to go to
	// m_Simboli; the reason of a wrong syntax, with its position, to the message list.
	BOOL ParseFormula(const CString& strFormula, const CString& strOwner = CString());

	Kvz_CFormulaDoc* m_pCalledDoc = nullptr;
	DataStr m_Descrizione;
	DataInt m_Esercizio;
	DataStr m_DescrizioneRiga;
	DataEnum m_TipoRiga{E_KVZ_TIPORIGA, 0};
	DataStr m_Modello;
	DataEnum m_TipoCodCheUtilizza{E_KVZ_TIPOSIMBOLO, 0};
	DataStr m_CodiceCheUtilizza;
	Kvz_CFormulaEdit* m_pCtrlFormula = nullptr;
	DataStr* m_pStrFormula = nullptr;
	int m_nPosizFormula = 0;
	DataStr m_NomeMacro;
	DataBool m_bModificaMacro;
	DataBool m_bInserimentoMacro;
	CStringArray m_Simboli;
	std::unique_ptr<Kvz_New_MngFormula> m_pMngFormula;
	Kvz_MapContatori m_MapContatori;
	Kvz_ArrayContatori m_ContatoriGenerali;
	// The formulas refused as they were typed, by the code that uses them: a check of the whole
	// record before its save does not say them again.
	std::set<std::pair<std::string, std::string>> m_FormuleSegnalate;
	BOOL FormulaSegnalata(const CString& strFormula) const;

	// A reading of the counters from the stored details, put off until the counters are looked
	// at: it fills the detail map and the general counters it is given. What was counted
	// meanwhile is laid over it as if it had run first; emptying the map or the general counters
	// drops its part, and a save, which reads by code what it needs, drops it whole.
	using LetturaRinviata = std::function<void(Kvz_MapContatori&, Kvz_ArrayContatori&)>;
	// The stored uses of one kind and code in key order, each with whether it is another
	// document's: the counts of a few codes are answered from them while the reading waits.
	struct UsoLetto
	{
		int nFormula;
		long nUtilizzi;
		bool bAltri;
	};
	// The uses of a few codes of a kind (a hundred at most), by the code as given.
	using UsiPerCodice = std::map<std::string, std::vector<UsoLetto>>;
	using LetturaCodice = std::function<UsiPerCodice(const DataEnum&, const std::vector<const DataStr*>&)>;
	// How many stored uses the reading would read: codes are read one by one while they are
	// few against it.
	using DimensioneLettura = std::function<long()>;
	void RinviaLettura(LetturaRinviata lettura, LetturaCodice perCodice, DimensioneLettura dimensione = nullptr);
	BOOL IsLetturaRinviata() const { return m_LetturaRinviata != nullptr; }
	void EseguiLetturaRinviata() const;

private:
	CBaseDocument* m_pDocTransazione = nullptr;
	CPLVContext* ContestoContatori();
	// The session the counts read on: the batch's (its writes not committed yet), else pPropria.
	SqlSession* SessioneLettura(SqlSession* pPropria);
	LetturaRinviata m_LetturaRinviata;
	LetturaCodice m_LetturaCodice;
	DimensioneLettura m_DimensioneLettura;
	mutable long m_nDimensioneLettura = -1;  // not asked yet
	mutable std::map<std::string, std::vector<UsoLetto>> m_UsiLetti;
	// How many codes are read by code, nLetti of them being read.
	size_t CodiciPerCodice(size_t nLetti) const;
	// A code's two counts from its stored uses while the reading waits (FALSE: read the year).
	BOOL ContaPerCodice(const DataEnum& aTipoCodice, const DataStr& aCodice, long& nGenerale, long& nDettaglio) const;
	void CostruisciIndice() const;
	bool m_bMappaRinviata = false;
	bool m_bGeneraliRinviati = false;
	// The formula positions counted, by using code, since the reading was put off.
	std::map<CString, std::bitset<KVZ_NUM_POSIZ_FORMULA>> m_PosizioniContate;
	void AnnullaLetturaRinviata();
	// The uses of the codes by other using kinds or other models, as stored, by kind and code
	// as the database compares them: the general counters less this document's stored uses.
	std::unordered_map<std::string, long> UtilizziAltri(const std::vector<const Kvz_ArrayDettaglioContatoriElem*>& codici);
	// The same summed from the other documents' stored uses, many codes a query.
	std::unordered_map<std::string, long> SommaUtilizziAltri(
		const std::vector<const Kvz_ArrayDettaglioContatoriElem*>& codici);
	// A code's uses by this document.
	struct UsiCodice
	{
		DWORD nTipo = 0;
		CString strCodice;
		long n = 0;
	};
	// Moves each code's general counter by the change of this document's uses, inside the save's
	// transaction (keys as ChiaveDb gives them: before, the stored uses; after, those now stored).
	void ScriviContatoriGenerali(SqlSession* pSession, const std::map<std::string, UsiCodice>& prima,
								 const std::map<std::string, UsiCodice>& dopo);

	// The counts by kind and code, while a LetturaContatori lives.
	struct IndiceContatori
	{
		std::unordered_map<std::string, long> dettaglio;
		std::unordered_map<std::string, long> generale;
	};
	mutable std::unique_ptr<IndiceContatori> m_pIndice;
	mutable int m_nLetture = 0;

	void CaricaValoriDelSimbolo(const DataStr& aNome, Kvz_ArrayDettaglioContatori& arr, int nPosiz);
	void CaricaContiPianoBase(const DataStr& aNome, Kvz_ArrayDettaglioContatori& arr, int nPosiz);
	void CaricaCodiciExtracont(const DataStr& aNome, Kvz_ArrayDettaglioContatori& arr, int nPosiz);
	void CaricaCodiciRiclassific(const DataStr& aNome, Kvz_ArrayDettaglioContatori& arr, int nPosiz);
	void CaricaCodiciOutRiclassific(const DataStr& aNome, Kvz_ArrayDettaglioContatori& arr, int nPosiz);
	// The symbol's definition row (year, name, model) by the reader: its ValoreCodice under nTipo.
	template <class Reader>
	void CaricaValoreCodice(Reader& reader, const DataStr& aNome, Kvz_ArrayDettaglioContatori& arr, int nPosiz,
							WORD nTipo, const char* szMetodo);
	void CaricaElemento(Kvz_ArrayDettaglioContatori& arr, int nPosiz, const DataStr& aCodice, const DataEnum& aTipo);
	void InitSession();
	void MostraMessaggi();

	Kvz_TRAnagSimboli m_TRAnagSimboli;
	Kvz_TRSimboliPianoBase m_TRSimboliPianoBase;
	Kvz_TRSimboliCodiciExtracont m_TRSimboliCodiciExtracont;
	Kvz_TRSimboliCodiciRiclass m_TRSimboliCodiciRiclass;
	Kvz_TRSimboliOutputRiclass m_TRSimboliOutputRiclass;
	Kvz_TRContatoriCodici m_TRContatoriCodici;
	Kvz_TUContatoriCodici m_TUContatoriCodici;
	Kvz_TUContatoriDettaglio m_TUContatoriDettaglio;
};
