#pragma once
// Reclassification models: how the ledger becomes a statement. A model of a year holds rows,
// each a reclassified code with up to fourteen formulas; every code is also the formula
// symbol "R" + code, kept in step with the rows, and the formulas' uses of codes are counted.
// Template "DModelliRiclassific"; reports read the explosion of its formulas row by row.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TCodiciRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TContatoriDettaglio.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_CUtilizzaFormuleDoc.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_DBTRiclassificazioni.h"
#include "platform/plvgenlib/CParsedForm.h"

class HKLJobs;
class Kvz_FormulaFlat;
class HKLCostCenters;
class Kvz_TRiclassificazioneRaggrupp;
class Kvz_TDescrFormula;
struct Kvz_RegistroCodici;

enum : UINT
{
	IDC_RCL_ESERCIZIO = 54100,
	IDC_RCL_MODELLO,
	IDC_RCL_DESCRIZIONE,
	IDC_RCL_PRIORITA,
	IDC_RCL_TIPOMODELLO,
	IDC_RCL_TABBER,
	IDC_RCL_RIGHE,
	IDC_RCL_DATAINIZIO,
	IDC_RCL_DATAFINE,
	IDC_RCL_COPIA_ESERC,
	IDC_RCL_COPIA_DA,
	IDC_RCL_ANCHE_FORMULE,
	IDC_RCL_COPIA,
	IDC_RCL_FORMULA_PARAM,
	IDC_RCL_RAGGRUPP,
	IDC_RCL_DESCRIZIONI,
	IDC_RCL_TUTTI_OPERATORI,
	IDC_RCL_OPERATORI,
	ID_RCL_VISUALIZZA_CONTATORI,
};

// A row of a formula explosion: a title row starts a symbol, the rows after it explain it.
struct Kvz_RigaEsplosione
{
	struct Dettaglio
	{
		DataStr Testi[6];
		DataMon Importi[2];
	};
	DataBool Titolo;
	DataStr Testo;
	DataEnum TipoSimbolo;
	DataStr Descrizione;  // what the symbol reads, in words
	DataInt Livello;      // 1 the exploded formula, one more per formula followed
	std::vector<Dettaglio> Dettagli;
	// A base-plan symbol's figure as the run reads it (its months by its month operator, its
	// aggregate), of the month and from January: what its total is, whatever its lines add up to.
	bool bFigura = false;
	double Figura[2] = {0, 0};
};

class Kvz_CDeRiclassificazioniDoc;

// The parameters of a formula explosion, copied back into the document on OK.
class Kvz_ParamEsposFormulaDlg : public CParsedDialog
{
	DECLARE_DYNAMIC(Kvz_ParamEsposFormulaDlg, CParsedDialog)
public:
	explicit Kvz_ParamEsposFormulaDlg(Kvz_CDeRiclassificazioniDoc* pDoc);
	void BuildDataControlLinks() override;
	BOOL OnInitDialog() override;
	void OnOK() override;

	DataInt m_Esercizio;
	DataInt m_Mese;
	DataBool m_bPrincipale;
	DataBool m_bColonna;
	DataInt m_Colonna;
	DataBool m_bSaldo;
	DataBool m_bRateo;
	DataBool m_bAssestato;
	// OK was refused on a value out of its range (the dialog then ends cancelled).
	bool m_bValoriRifiutati = false;

private:
	Kvz_CDeRiclassificazioniDoc* m_pDoc;
};

class Kvz_CDeRiclassificazioniDoc : public Kvz_CUtilizzaFormuleDoc
{
	DECLARE_DYNCREATE(Kvz_CDeRiclassificazioniDoc, Kvz_CUtilizzaFormuleDoc)
	DECLARE_MESSAGE_MAP()
public:
	Kvz_CDeRiclassificazioniDoc();
	~Kvz_CDeRiclassificazioniDoc() override;

	Kvz_TRiclassificazioneTesta* GetTesta() const { return m_pDBTTesta->GetTesta(); }
	Kvz_DBTRiclassificRighe* GetDBTRighe() const { return m_pDBTRighe; }
	Kvz_DBTDescrizioni* GetDBTDescrizioni() const { return m_pDBTDescrizioni; }

	// ---- hooks ---------------------------------------------------------------------------
	BOOL OnAttachData() override;
	BOOL OnPrepareAuxData() override;
	// Positions, empty-formula warnings, the rows' codes and symbols, the counters and the
	// short descriptions, all in the save's transaction.
	BOOL OnOkTransaction() override;
	// Its save checks what another user saved since the edit read it, in its own words.
	BOOL ChecksChangesSinceOpening() const override { return TRUE; }
	BOOL OnDeleteTransaction() override;
	// A grouping's results are the sums of its models': the model deleted takes its figures out of
	// those of its groupings, and the rows it alone fed go.
	BOOL TogliDaiRaggruppamenti();
	// Asks first, naming the models and drivers that read the model: no answer, no delete.
	BOOL CanDoDeleteRecord() override;
	void OnGoInBrowseMode() override;
	void OnCloseDocument() override;
	BOOL SimboloUtilizzato(CString strNome) override;
	// Those of a copy the form holds, until its save writes them.
	const std::vector<Kvz_SimboloNonSalvato>& SimboliNonSalvati() const override { return m_SimboliCopia; }
	void OnFormulaChanged() override;
	// The current row's budget formulas that equalled the main formula before it became
	// strPrecedente's successor take the new main formula; one typed over keeps its own text.
	void SeguiFormulaPrincipale(const CString& strPrecedente);

	// ---- operations ----------------------------------------------------------------------
	// Rebuilds the detail counters from every row's main and numbered formulas, then the
	// general counters.
	void CaricaCodiciFormulaRighe();
	// By symbol name (upper case, without the underscore): the codes among codici (the rows' codes
	// in their order) that each reclassified-code symbol of the model reads in this model.
	// pMancanti, when given, gets the symbols over one code of the model that is no row, with it.
	std::map<std::string, std::vector<std::string>>
	CodiciLettiDaiSimboli(const std::vector<std::string>& codici, std::map<std::string, std::string>* pMancanti = nullptr);
	void AvvisaRapportiSenzaProgressivo();
	// The counters of the header's year from the stored usage details (all models), read when
	// first looked at; bRileggi FALSE: the details read before serve, while this process has not
	// written them since.
	void InizializzaContatoriDaTabella(BOOL bRileggi = TRUE);
	// The typed rows' symbols "R" + code, written only by the save, are known to the formula
	// checks meanwhile.
	void AggiornaSimboliRighe();
	// Keeps the row's code in the code list and its symbol "R" + code with its definition,
	// through the given updaters (the save's, inside its transaction).
	void RegistraCodiceRiga(Kvz_TRiclassificazioneRighe* pRiga, Kvz_RegistroCodici& registro);
	// The same for every row of the model, inside the save's transaction: the codes, symbols and
	// definitions the model has are read once per table, and the rows that have none of them get
	// theirs by statements of many rows each; the others go through the updaters.
	void RegistraCodiciRighe(Kvz_RegistroCodici& registro);
	// Deletes from the table every row of the model and year to clear; FALSE when it failed
	// (the error was shown).
	BOOL AzzeraTabellaModello(LPCTSTR szTabella, LPCTSTR szColEsercizio, LPCTSTR szColModello);
	// Every symbol, macro, code, result and usage detail of the model and year to clear, on the
	// document's session (inside its transaction when one is open); FALSE when a step failed.
	BOOL CancellaTuttiISimboli();
	// The symbols of every kind of the copy's source model that the header's model lacks, with
	// their definitions and account lists; FALSE when a step failed (the error was shown).
	BOOL CopiaTuttiISimboli();
	// The extra-accounting code aOrig of the header's year copied, with its months, to aDest
	// unless aDest exists or aOrig does not. SqlException when a write fails.
	void CreaCodiceExtracontabile(const DataStr& aOrig, const DataStr& aDest);
	DataMon ScegliValoreEsplosione(const DataMon& a, const DataMon& b, const DataMon& c) const;

	// The grid's formula column of a formula index (0 main, 1..10, 11..13 budget A to C).
	void SetColonnaFormula(int nIndex, ColumnInfo* pColumn);
	ColumnInfo* GetColonnaFormula(int nIndex) const;
	// The view hands over the header's model-code control.
	void SetCtrlModello(CParsedCtrl* pCtrl) { m_pCtrlModello = pCtrl; }
	// Titles of the formula columns from the description rows.
	void IntitolaColonneFormula();

	// Appends the rows of the explosion of a flat list, each base-plan symbol's parts valued
	// for the year, month and value chosen in the explosion's dialog.
	void ValutaEsplosione(const Kvz_FormulaFlat& flat);
	// The engine's mode (data kind item) of the value kind the explosion dialog chose.
	WORD ModoEsplosione() const;
	DataBool Kvz_GetNextRigaEsplos(DataInt& nRiga, DataStr& aTitolo, DataStr& aTesto);
	DataBool Kvz_GetSubNextRigaEsplos(DataInt nRiga, DataInt& nSubRiga, DataStr& aTesto1, DataStr& aTesto2,
									  DataStr& aTesto3, DataStr& aTesto4, DataStr& aTesto5, DataStr& aTesto6,
									  DataMon& aImporto1, DataMon& aImporto2);
	// The row's description, its depth and whether it is a symbol (not a piece of formula text).
	DataBool Kvz_GetDescrRigaEsplos(DataInt nRiga, DataStr& aDescrizione, DataInt& nLivello, DataBool& bSimbolo);
	// A symbol row's own figure (Kvz_RigaEsplosione::Figura); FALSE when it has none.
	DataBool Kvz_GetFiguraRigaEsplos(DataInt nRiga, DataDbl& aMese, DataDbl& aProgressivo);

	// ---- document data -------------------------------------------------------------------
	Kvz_HKLCodRaggrupp* m_pHKLCodRaggrupp = nullptr;
	KVZ_HKLRiclassificazioneTesta* m_pHKLCopiaDa = nullptr;
	HKLJobs* m_pHKLJobs = nullptr;
	HKLCostCenters* m_pHKLCostCenters = nullptr;

	DataStr RCL_COPIA_DA;
	DataInt RCL_COPIA_ESERC;
	DataBool RCL_ANCHE_FORMULE{TRUE};
	DataBool RCL_COPIA;
	DataBool m_bCopiaInCorso;	// the form holds a copy its save is to write
	DataStr m_ModelloCopiaDa;	// the model copied, of the year
	DataInt m_EsercizioCopiaDa;
	BOOL m_bCopiaFormule = FALSE;  // with the symbols of every kind
	BOOL m_bCopiaSuRighe = FALSE;  // over rows typed before: their symbols go
	std::vector<Kvz_SimboloNonSalvato> m_SimboliCopia;  // what the copy gives the model, as its save writes it
	DataStr m_ModelloDaAzzerare;
	// The cost drivers of this company that have the model being deleted among their targets.
	bool m_bTogliDaiDrivers = false;
	DataInt m_EsercizioDaAzzerare;

	// Explosion of a formula: the year and month valued (the progressive from January), the
	// formula column (0 the main one, 1 to 10), the value read, and the rows a report reads back.
	DataInt m_EsercizioEsplosione;
	DataInt m_ColonnaEsplosione;
	DataStr m_FormulaEsplosa;
	DataInt m_MeseEsplosione;
	int m_nRigaEsplosione = 0;
	BOOL m_bEsplosioneSaldo = TRUE;
	BOOL m_bEsplosioneRateo = FALSE;
	BOOL m_bEsplosioneAssestato = FALSE;
	std::vector<Kvz_RigaEsplosione> m_RigheEsplosione;
	// The symbols of the last explosion whose figure in a run of each symbol's own choice is not
	// the one of the kind exploded (a base-plan symbol choosing another amount; under the balance
	// without extra-accounting amounts, an extra-accounting symbol): empty when that run's result
	// is the figure the explosion explains.
	CString m_SimboliAltroDato;

	// The counters view opened from here (cleared on it when this document goes).
	CBaseDocument* m_pViewContatori = nullptr;

protected:
	// Notifications.
	void OnModelloChanged();
	void OnTipoModelloChanged();
	void OnEsercizioCopiaChanged();
	void OnCopiaModello();
	BOOL CopiaIndicata();
	// A copy's source as read: its rows, groupings and column titles.
	using RigheCopia = std::vector<std::unique_ptr<Kvz_TRiclassificazioneRighe>>;
	using RaggruppamentiCopia = std::vector<std::unique_ptr<Kvz_TRiclassificazioneRaggrupp>>;
	using DescrizioniCopia = std::vector<std::unique_ptr<Kvz_TDescrFormula>>;
	// The copy's steps; each that fails says why and ends the transaction by annulla.
	BOOL VerificaModelliCopia(const DataInt& aEsOrig, const DataStr& aModOrig, const DataInt& aEsDest,
							  const DataStr& aModDest, const std::function<void()>& annulla);
	BOOL LeggiCopia(const DataInt& aEsOrig, const DataStr& aModOrig, RigheCopia& righe,
					RaggruppamentiCopia& raggruppamenti, DescrizioniCopia& descrizioni,
					const std::function<void()>& annulla);
	void PrendiTestata(const Kvz_TRiclassificazioneTesta& orig);
	// The form takes a copy's rows (with their formulas when asked), groupings and column titles.
	void PrendiCopia(const RigheCopia& righe, const RaggruppamentiCopia& raggruppamenti,
					 const DescrizioniCopia& descrizioni, BOOL bFormule);
	void OnRigaChanged();
	void OnCodiceRigaChanged();
	void OnDescrizioneRigaChanged();
	void OnSegnoChanged();
	void OnTipoRigaChanged();
	void OnRaggruppamentoChanged();
	void OnReportRiclassificazione();
	// Explodes a formula of the current row into its valued parts and prints them.
	void OnEsplodiFormula();
	void OnVisualizzaContatori();
	void OnFormula1Changed() { OnFormulaNChanged(1); }
	void OnFormula2Changed() { OnFormulaNChanged(2); }
	void OnFormula3Changed() { OnFormulaNChanged(3); }
	void OnFormula4Changed() { OnFormulaNChanged(4); }
	void OnFormula5Changed() { OnFormulaNChanged(5); }
	void OnFormula6Changed() { OnFormulaNChanged(6); }
	void OnFormula7Changed() { OnFormulaNChanged(7); }
	void OnFormula8Changed() { OnFormulaNChanged(8); }
	void OnFormula9Changed() { OnFormulaNChanged(9); }
	void OnFormula10Changed() { OnFormulaNChanged(10); }

private:
	// The year's usage details as last read, for a new model code of the same record: what the
	// counts take of each row.
	struct Dettaglio
	{
		DataEnum tipoCodice;
		DataStr codice;
		CString modello;
		WORD tipoUtilizza;
		int nFormula;
		long nUtilizzi;
		// The rest of the key as stored, for the key's order.
		DataValue tipoCodiceDb, tipoUtilizzaDb;
		CString codiceUtilizza;
	};
	std::vector<Dettaglio> m_Dettagli;
	bool m_bDettagliLetti = false;
	int m_nDettagliEsercizio = 0;
	std::uint64_t m_nDettagliCambi = 0;  // AfxGetTableChanges of the details when read
	bool m_bRileggiRinviato = false;  // the reading put off reads the details again

	void OnFormulaNChanged(int nIndex);
	// The formula context of a row ("Modello di riclassificazione", year, model, kind 3, code).
	void SetContestoRiga(const Kvz_TRiclassificazioneRighe* pRiga);
	void SetContestoModello();
	// Field states and row values of the model type.
	void ApplicaTipoModello();
	void AggiornaLookupModello();
	// Job or cost centre of the model code into the header; FALSE when the job is unknown.
	BOOL LeggiCommessa();
	void LeggiCentroDiCosto();
	BOOL EsisteModello() const;
	// The model's rows as stored now differ from those its edit began from (another user saved it
	// meanwhile).
	BOOL RigheCambiateDopoApertura();
	// What another user saved of the model since the edit read it (its header's columns, its rows),
	// in words; empty when nothing.
	CString CambiatoDopoApertura();
	// Tells that the header's model already exists in its year, focus on the model code.
	void SegnalaModelloEsistente();
	// Year, model and code of each row read that the form no longer has.
	std::set<std::tuple<int, std::string, std::string>> RigheRimosse() const;
	// Rows removed whose codes other models' symbols read, or that a cost driver measures by or
	// shares onto, are saved only once confirmed.
	BOOL ConfermaRigheLette(const std::set<std::tuple<int, std::string, std::string>>& rimosse);
	// The cost drivers of this company with the model among their targets: year and name of each.
	// Throws SqlException.
	std::vector<std::pair<int, CString>> DriversDelModello(const DataInt& esercizio, const DataStr& modello);
	// Of the removed rows, the codes the drivers need, and by driver its uses ("codice drivers
	// CODE", "codice di ribaltamento CODE"). Throws SqlException.
	struct UsiDeiDrivers
	{
		std::set<CString> codici;
		std::map<CString, std::set<CString>> usi;
	};
	UsiDeiDrivers CodiciDeiDrivers(const std::set<std::tuple<int, std::string, std::string>>& rimosse);
	// Their results, under the model and under the groupings no other model gives the code; throws.
	void CancellaRisultatiRimossi(const std::set<std::tuple<int, std::string, std::string>>& rimosse);
	// Symbols, definitions and code-list entries of the codes no longer saved.
	void CancellaCodiciRimossi();
	void CancellaCodice(Kvz_RegistroCodici& registro, const DataInt& aEsercizio, const DataStr& aModello,
						const DataStr& aCodice);
	void AggiornaDescrizioniBrevi();
	// General counters of codes not yet counted, their uses by others read in one query.
	// The year's usage details into a detail map (by used code) and general counters, for the
	// model given; the details read last serve again unless bRileggi or the process wrote them.
	void LeggiContatoriDaTabella(const DataInt& esercizio, const CString& modello, bool bRileggi,
								 Kvz_MapContatori& mappa, Kvz_ArrayContatori& generali);
	// The stored uses of the year, counted.
	long ContaUsiDellEsercizio(const DataInt& esercizio);
	// The stored uses of a few codes of the year, each code's in key order, for the model given.
	UsiPerCodice LeggiUsiDeiCodici(const DataInt& esercizio, const CString& modello, const DataEnum& aTipo,
								   const std::vector<const DataStr*>& codici);
	// The model's results and the counters its rows' uses make.
	BOOL CancellaRisultatiEContatori();
	// Ends a copy in progress: the form no longer holds one to write.
	void ChiudiCopia();
	// The copy's codes and symbols written for the header's model, in the open transaction;
	// FALSE when a step failed (the error was shown).
	BOOL ScriviCopia();
	// The form is left without saving (back to browse, closed or destroyed): the copy in
	// progress goes, and the typed rows' symbols are forgotten.
	void LasciaSenzaSalvare();
	// The symbols written for a new model left unsaved go, unless another owns the name.
	void TogliSimboliSenzaModello();
	// The account lists of the source's base-plan symbols, and the register rows they need.
	void CopiaElenchiConti(SqlSession* pSession, const DataInt& aEsOrig, const DataStr& aModOrig);
	// The register row (year, account, kind, cost centre or job) when it is missing.
	void AssicuraCentroConto(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aConto,
							 const DataEnum& aTipo, const DataStr& aCentro);
	// Copy: refuses with a message and the focus on the control; FALSE.
	BOOL RifiutaCopia(const CString& strTesto, UINT nFocus);
	void EseguiReport(LPCTSTR szNamespace);

	Kvz_DBTRiclassificTesta* m_pDBTTesta = nullptr;
	Kvz_DBTRiclassificRighe* m_pDBTRighe = nullptr;
	Kvz_DBTRaggrupp* m_pDBTRaggrupp = nullptr;
	Kvz_DBTOperatoriStampe* m_pDBTOperatoriStampe = nullptr;
	Kvz_DBTDescrizioni* m_pDBTDescrizioni = nullptr;
	CParsedCtrl* m_pCtrlModello = nullptr;
	ColumnInfo* m_pColonneFormula[KVZ_NUM_FORMULE_RIGA] = {};
	WORD m_nTipoModello = 0;  // the type before the user's change
};

class Kvz_RiclassRigheDlg : public CTabDialog
{
	DECLARE_DYNCREATE(Kvz_RiclassRigheDlg, CTabDialog)
public:
	Kvz_RiclassRigheDlg() : CTabDialog(_T("RiclassRigheDlg")) {}
	void BuildDataControlLinks() override;
	BOOL OnPrepareAuxData() override;
};

class Kvz_AltriDatiDlg : public CTabDialog
{
	DECLARE_DYNCREATE(Kvz_AltriDatiDlg, CTabDialog)
public:
	Kvz_AltriDatiDlg() : CTabDialog(_T("AltriDatiDlg")) {}
	void BuildDataControlLinks() override;
};

class Kvz_OperatoriStampeDlg : public CTabDialog
{
	DECLARE_DYNCREATE(Kvz_OperatoriStampeDlg, CTabDialog)
public:
	Kvz_OperatoriStampeDlg() : CTabDialog(_T("OperatoriStampeDlg")) {}
	void BuildDataControlLinks() override;
};

// The master frame with the command that shows the usage counters of the model's codes.
class Kvz_CDeRiclassificazioniFrame : public CMasterFrame
{
	DECLARE_DYNCREATE(Kvz_CDeRiclassificazioniFrame, CMasterFrame)
public:
	BOOL OnCreateAuxToolbar() override;
};

class Kvz_CDeRiclassificazioniView : public CMasterFormView
{
	DECLARE_DYNCREATE(Kvz_CDeRiclassificazioniView, CMasterFormView)
public:
	Kvz_CDeRiclassificazioniView() : CMasterFormView(_T("CDeRiclassificazioniView")) {}
	void BuildDataControlLinks() override;
};
