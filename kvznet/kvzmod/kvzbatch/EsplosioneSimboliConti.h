#pragma once
// Explodes the base-plan symbols of a model into their accounts: for a year and a range of
// months, every entry of each symbol's list (an account, an account of a cost centre or job, or
// a cost centre or job) with its signed base-plan values (ledger, forecast adjustments, other
// adjustments) from the rows the formula engine takes for it, into the work table
// Kvz_TmpEsplosioneCodici, then the report "KvzNet.KvzMod.EsplosioneSimboliConti" over it.
#include <array>
#include <memory>

#include "platform/plvges/FormViews.h"

class KVZ_HKLRiclassificazioneTesta;
class SqlTable;
class Kvz_TPianoBaseRighe;

class BDEsplosioneSimboliConti : public CAbstractFormDoc
{
	DECLARE_DYNCREATE(BDEsplosioneSimboliConti, CAbstractFormDoc)
	DECLARE_MESSAGE_MAP()
public:
	static constexpr const char* kReport = "KvzNet.KvzMod.EsplosioneSimboliConti";

	BDEsplosioneSimboliConti();
	~BDEsplosioneSimboliConti() override;

	BOOL OnAttachData() override;
	void OnBatchExecute() override;
	void DisableControlsForBatch() override {}

	// The three values of an entry over the months (kind 1 ledger balance, 2 forecast
	// adjustments, 3 other adjustments): an account's at account level, a cost centre's or job's
	// from its own rows (of its account, or of every account when the list takes them so), each
	// row with its ledger kind's sign when the symbol says so.
	struct Valori
	{
		double contabile = 0;
		double previsionale = 0;
		double assestamento = 0;
	};
	// Its query errors reach the caller: an entry is never listed with values it could not read.
	Valori RitornaValori(const DataStr& aConto, const DataStr& aCentro, long tipoCentro, bool bPerConto,
						 bool bSegnoDaMastro);

	DataInt m_Esercizio;
	DataStr m_Modello;
	DataStr m_DescriModello;
	DataInt m_DalMese;
	DataInt m_AlMese;
	DataStr m_StatoElab;
	long m_nRighe = 0;  // work rows written by the last run

protected:
	void OnEsercizioChanged();
	void OnModelloChanged();
	void CancellaElaborazionePrecedente();
	// FALSE, its error shown, when a row could not be read or written.
	bool GeneraTemporaneo();
	void EseguiReport();

private:
	KVZ_HKLRiclassificazioneTesta* m_pHKLModello = nullptr;  // owned by the document
	// One query with three conditional sums per shape (by account or not, signed by the ledger
	// kind or not), each prepared once per run.
	std::unique_ptr<Kvz_TPianoBaseRighe> m_pRigaPB;
	std::array<std::unique_ptr<SqlTable>, 4> m_Valori;
	DataMon m_SommaContabile, m_SommaPrevisionale, m_SommaAssestamento;
};

class UIEsplosioneSimboliConti : public CMasterFormView
{
	DECLARE_DYNCREATE(UIEsplosioneSimboliConti, CMasterFormView)
public:
	UIEsplosioneSimboliConti() : CMasterFormView(_T("UIEsplosioneSimboliConti"), 31829) {}
	void BuildDataControlLinks() override;
};
