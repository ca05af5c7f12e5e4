#pragma once
// Copies a year's grouped accounts, and on request their cost centres and jobs, into another
// year: accounts already there are overwritten, the others added, none deleted. Each split copied
// has its base plan in the new year (an empty one made where there is none), and the uses that
// the new year's formulas make of the accounts copied are counted again.
#include "kvznet/kvzmod/kvzdbl/Kvz_TCentriCommesseContiKvz.h"
#include "platform/plvges/FormViews.h"

class Kvz_CDuplicaContiEsercizioDoc : public CAbstractFormDoc
{
	DECLARE_DYNCREATE(Kvz_CDuplicaContiEsercizioDoc, CAbstractFormDoc)
public:
	Kvz_CDuplicaContiEsercizioDoc();

	BOOL OnAttachData() override;
	void OnBatchExecute() override;
	// The form stays as it is while the batch runs.
	void DisableControlsForBatch() override {}

	DataInt m_EsercizioDa;
	DataInt m_EsercizioA;
	DataStr m_StatoElab;
	DataLng m_ContatoreConti;  // accounts copied by the last run
	DataBool m_AncheCommCdc;

protected:
	BOOL DuplicaPdc();	// FALSE: an error met, shown
	// The split's empty base plan in the new year, where it has none. SqlException on an error.
	void PianoDelCentro(const Kvz_TCentriCommesseContiKvz& aCentro, const DataEnum& aTipoMastro);
};

class Kvz_CDuplicaContiEsercizioView : public CMasterFormView
{
	DECLARE_DYNCREATE(Kvz_CDuplicaContiEsercizioView, CMasterFormView)
public:
	Kvz_CDuplicaContiEsercizioView() : CMasterFormView(_T("DuplicaContiEsercizio"), 31803) {}
	void BuildDataControlLinks() override;
};
