/*
 * Edits a symbol whose value is read from the output of a reclassification run, on top of the
 * generic code-symbol document it derives from. PerOgniCampo is the one list of field-to-column
 * pairs, and both LeggiDefinizione and ScriviDefinizione run their per-pair action through it, so
 * reading and writing stay in step. Form() describes the form's control IDs and names once for
 * every instance. The three MultAz buttons pick a browse document and record in m_bBrowseCodiceDa
 * whether the Codice Da or the Codice A button started it. Sfoglia then checks that a company is
 * set and reachable before running that browser.
 */
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CPropSimboloOutRiclassDoc.h"

#include "kvznet/kvzmod/kvzdbl/Kvz_TAziende.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "platform/plvoledb/SqlConnection.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgenlib/CommandManager.h"

namespace {
// The form's fields and the definition's columns they are stored in, one to one.
template <class F>
void PerOgniCampo(Kvz_CPropSimboloOutRiclassDoc& d, Kvz_TSimboliOutputRiclass& r, F f)
{
	// Adding or removing a pair here changes reading and writing together, because both pass their
	// functor to this single list.
	f(d.m_Annotazioni, r.f_Annotazioni);
	f(d.m_EsConst, r.f_ValoreEsConst);
	f(d.m_EsSymb, r.f_ValoreEsSymb);
	f(d.m_Es, r.f_ValoreEs);
	f(d.m_MeseConst, r.f_ValoreMeseConst);
	f(d.m_MeseSymb, r.f_ValoreMeseSymb);
	f(d.m_Mese, r.f_ValoreMese);
	f(d.m_ValoreModello, r.f_ValoreModello);
	f(d.m_CodiceDa, r.f_ValoreCodice);
	f(d.m_CodiceA, r.f_ValoreCodiceA);
	f(d.m_AggregFunction, r.f_AggregFunction);
	f(d.m_NrColonna, r.f_ValoreDaUsare);
	f(d.m_UsaBudget, r.f_ValoreDalBudget);
	f(d.m_TipoBudget, r.f_TipoBudget);
	f(d.m_TipoDatoPBase, r.f_TipoDatoPBase);
}
}  // namespace

// Several radio groups share OnAbilita, while the model, code and description fields have their
// own handlers; any message not listed falls through to Kvz_CPropSimboloCodiceDoc.
BEGIN_MESSAGE_MAP(Kvz_CPropSimboloOutRiclassDoc, Kvz_CPropSimboloCodiceDoc)
	ON_BN_CLICKED(IDC_OUTRCL_SYMB_COPIA, OnCopiaInNuovoSimbolo)
	ON_BN_CLICKED(IDC_OUTRCL_SYMB_OK, OnOk)
	ON_BN_CLICKED(IDC_OUTRCL_SYMB_ANNULLA, OnAnnulla)
	ON_EN_VALUE_CHANGED(IDC_OUTRCL_TIPO_WHERE_ES_CONST_DA, OnAbilita)
	ON_EN_VALUE_CHANGED(IDC_OUTRCL_TIPO_WHERE_ES_SYMB_DA, OnAbilita)
	ON_EN_VALUE_CHANGED(IDC_OUTRCL_SYMB_USA_FORMULA_COLONNA, OnAbilita)
	ON_EN_VALUE_CHANGED(IDC_OUTRCL_SYMB_USA_FORMULA_PRINC, OnAbilita)
	ON_EN_VALUE_CHANGED(IDC_OUTRCL_TIPO_WHERE_MESE_CONST_DA, OnAbilita)
	ON_EN_VALUE_CHANGED(IDC_OUTRCL_TIPO_WHERE_MESE_SYMB_DA, OnAbilita)
	ON_EN_VALUE_CHANGED(IDC_OUTRCL_SYMB_USA_FORMULA_DEL_BUDGET, OnAbilita)
	ON_EN_VALUE_CHANGED(IDC_OUTRCL_SYMB_MODELLO, OnModelloChanged)
	ON_EN_VALUE_CHANGED(IDC_OUTRCL_SYMB_CODICE, OnCodiceDaChanged)
	ON_EN_VALUE_CHANGED(IDC_OUTRCL_SYMB_DESCRI_FORMULA, OnDescrizioneChanged)
	ON_BN_CLICKED(IDC_OUTRCL_MULTAZ_MODELLO, OnMultAzModello)
	ON_BN_CLICKED(IDC_OUTRCL_MULTAZ_CODICE_DA, OnMultAzCodiceDa)
	ON_BN_CLICKED(IDC_OUTRCL_MULTAZ_CODICE_A, OnMultAzCodiceA)
END_MESSAGE_MAP()

const Kvz_FormSimboloCodice& Kvz_CPropSimboloOutRiclassDoc::Form() const
{
	// The immediately invoked lambda runs only on the first call. The static result is then shared
	// by every document of this class and returned by reference for the life of the program.
	static const Kvz_FormSimboloCodice form = [] {
		Kvz_FormSimboloCodice f;
		f.tabber = {IDC_OUTRCL_SYMB_TABBER, _T("CPropSimboloOutRiclassView")};
		f.nOk = IDC_OUTRCL_SYMB_OK;
		f.nAnnulla = IDC_OUTRCL_SYMB_ANNULLA;
		f.nCopia = IDC_OUTRCL_SYMB_COPIA;
		f.descrDocumento = {IDC_OUTRCL_SYMB_DESCR_DOCUMENTO, _T("OUTRCL_SYMB_DESCR_DOCUMENTO")};
		f.esercizioVis = {IDC_OUTRCL_SYMB_ESERCIZIO, _T("OUTRCL_SYMB_ESERCIZIO")};
		f.modelloVis = {IDC_OUTRCL_SYMB_MODELLO_VIS, _T("OUTRCL_SYMB_MODELLO_VIS")};
		f.codiceVis = {IDC_OUTRCL_SYMB_CODICE_VIS, _T("OUTRCL_SYMB_CODICE_VIS")};
		f.tipoRiga = {IDC_OUTRCL_SYMB_TIPORIGA, _T("OUTRCL_SYMB_TIPORIGA")};
		f.descrRiga = {IDC_OUTRCL_SYMB_DESCR_RIGA, _T("OUTRCL_SYMB_DESCR_RIGA")};
		f.nome = {IDC_OUTRCL_NOME_SIMBOLO, _T("OUTRCL_NOME_SIMBOLO")};
		f.note = {IDC_OUTRCL_SYMB_NOTE, _T("OUTRCL_SYMB_NOTE")};
		f.aggreg = {IDC_OUTRCL_SYMB_FUNZ_AGGREG, _T("OUTRCL_SYMB_FUNZ_AGGREG")};
		f.princ = {IDC_OUTRCL_SYMB_USA_FORMULA_PRINC, _T("OUTRCL_SYMB_USA_FORMULA_PRINC")};
		f.colonna = {IDC_OUTRCL_SYMB_USA_FORMULA_COLONNA, _T("OUTRCL_SYMB_USA_FORMULA_COLONNA")};
		f.nrColonna = {IDC_OUTRCL_SYMB_NR_COLONNA, _T("OUTRCL_SYMB_NR_COLONNA")};
		f.budget = {IDC_OUTRCL_SYMB_USA_FORMULA_DEL_BUDGET, _T("OUTRCL_SYMB_USA_FORMULA_DEL_BUDGET")};
		f.tipoBudget = {IDC_OUTRCL_SYMB_USA_TIPO_BUDGET, _T("OUTRCL_SYMB_USA_TIPO_BUDGET")};
		f.esConst = {IDC_OUTRCL_TIPO_WHERE_ES_CONST_DA, _T("OUTRCL_TIPO_WHERE_ES_CONST_DA")};
		f.esSymb = {IDC_OUTRCL_TIPO_WHERE_ES_SYMB_DA, _T("OUTRCL_TIPO_WHERE_ES_SYMB_DA")};
		f.es = {IDC_OUTRCL_SYMB_ES_DA, _T("OUTRCL_SYMB_ES_DA")};
		f.meseConst = {IDC_OUTRCL_TIPO_WHERE_MESE_CONST_DA, _T("OUTRCL_TIPO_WHERE_MESE_CONST_DA")};
		f.meseSymb = {IDC_OUTRCL_TIPO_WHERE_MESE_SYMB_DA, _T("OUTRCL_TIPO_WHERE_MESE_SYMB_DA")};
		f.mese = {IDC_OUTRCL_SYMB_MESE_DA, _T("OUTRCL_SYMB_MESE_DA")};
		f.modello = {IDC_OUTRCL_SYMB_MODELLO, _T("OUTRCL_SYMB_MODELLO")};
		f.codiceDa = {IDC_OUTRCL_SYMB_CODICE, _T("OUTRCL_SYMB_CODICE")};
		f.codiceA = {IDC_OUTRCL_SYMB_CODICE_A, _T("OUTRCL_SYMB_CODICE_A")};
		f.descrFormula = {IDC_OUTRCL_SYMB_DESCRI_FORMULA, _T("OUTRCL_SYMB_DESCRI_FORMULA")};
		// Unlike the other members, this one is a dialog template ID rather than a control ID/name
		// pair.
		f.nTab = IDD_DATI_SIMB_OUTRICLASS;
		return f;
	}();
	return form;
}

BOOL Kvz_CPropSimboloOutRiclassDoc::OnAttachData()
{
	// The title is loaded through the source-string lookup keyed by Sorgente(). The two lookups
	// are created before the base attach runs, and the base's result becomes this method's result.
	SetFormTitle(AfxLoadSourceString(_T("Definizione valore da risultato riclassificazione"), Sorgente()));
	CreaLookupRiclassificati();
	CreaLookupDescrizioni();
	return Kvz_CPropSimboloCodiceDoc::OnAttachData();
}

void Kvz_CPropSimboloOutRiclassDoc::ImpostaDefault()
{
	// The model is chosen: it is always a constant.
	m_ModelloConst = TRUE;
	m_ModelloSymb = FALSE;
	// Enum defaults are given as an enum type plus an item value.
	m_TipoBudget = DataEnum(E_KVZ_TIPOBUDGET, 3);
	m_TipoDatoPBase = DataEnum(E_KVZ_TIPODATOPBASE, 0);
}

void Kvz_CPropSimboloOutRiclassDoc::LeggiDefinizione()
{
	// LeggiRiga receives the read record type and a functor; it calls the functor with the row and
	// its own per-pair action, which PerOgniCampo applies to each field and column.
	LeggiRiga<Kvz_TRSimboliOutputRiclass>([&](Kvz_TSimboliOutputRiclass& r, auto f) { PerOgniCampo(*this, r, f); });
	// The model flags are not among the mapped columns, so after a read they are set again to the
	// same state ImpostaDefault gives.
	m_ModelloConst = TRUE;
	m_ModelloSymb = FALSE;
}

BOOL Kvz_CPropSimboloOutRiclassDoc::ScriviDefinizione(SqlSession* pSession)
{
	// Writes use the update record type but the same pairs as the read, and the result of
	// ScriviRiga is passed back to the caller.
	return ScriviRiga<Kvz_TUSimboliOutputRiclass>(pSession,
												  [&](Kvz_TSimboliOutputRiclass& r, auto f) { PerOgniCampo(*this, r, f); });
}

// ---- the browsers of the company's models and codes ---------------------------------------------

void Kvz_CPropSimboloOutRiclassDoc::Sfoglia(LPCTSTR szNamespace)
{
	// With no company set, nothing is browsed: the user gets a message and the action is refused.
	if (m_Azienda.IsEmpty())
	{
		AfxMessageBox(AfxLoadSourceString(_T("Effettuare connessione ad un'azienda."), Sorgente()));
		SetActionRefused();
		return;
	}
	// A company that cannot be reached has nothing to browse: said, and no browser opens.
	{
		// The connection is opened only to prove the company can be reached and is closed at once.
		// The enclosing block also ends the life of aziende before the browser runs.
		Kvz_TRAziende aziende(this);
		aziende.SetSqlSession(AfxGetDefaultSqlSession());
		SqlConnection* pConnessione = Kvz_New_External::ApriConnessione(
			aziende, m_Azienda, 60, [](const CString& testo) { AfxMessageBox(testo, MB_OK | MB_ICONERROR); });
		if (!pConnessione)
		{
			SetActionRefused();
			return;
		}
		AfxGetOleDbMng()->CloseConnection(pConnessione);
	}
	CPlvCommandInterface* pManager = AfxGetPlvCmdManager();
	// A missing command manager and a failed RunDocument are treated alike; this document is
	// passed to the browser it runs.
	if (!pManager || !pManager->RunDocument(szNamespace, _T("Default"), nullptr, this))
		SetActionRefused();
	// The view is refreshed on every path that gets past the early returns, refused or not.
	UpdateDataView();
}

void Kvz_CPropSimboloOutRiclassDoc::OnMultAzModello()
{
	Sfoglia(_T("KvzNet.KvzMod.KvzDocuments.BDModelliMultiAz"));
}

void Kvz_CPropSimboloOutRiclassDoc::OnMultAzCodiceDa()
{
	// Sfoglia with an empty namespace only shows the no-company message and refuses, because its
	// own empty-company check returns before RunDocument; m_bBrowseCodiceDa is left as it was.
	if (m_Azienda.IsEmpty())
		return Sfoglia(_T(""));
	// TRUE marks that the row browser was started from Codice Da; OnMultAzCodiceA sets FALSE
	// before starting the same browser.
	m_bBrowseCodiceDa = TRUE;
	Sfoglia(_T("KvzNet.KvzMod.KvzDocuments.BDModelliRigheMultiAz"));
}

void Kvz_CPropSimboloOutRiclassDoc::OnMultAzCodiceA()
{
	if (m_Azienda.IsEmpty())
		return Sfoglia(_T(""));
	m_bBrowseCodiceDa = FALSE;
	Sfoglia(_T("KvzNet.KvzMod.KvzDocuments.BDModelliRigheMultiAz"));
}

// ---- form ---------------------------------------------------------------------------------------

CRuntimeClass* Kvz_CPropSimboloOutRiclassView::ClasseTabber() const
{
	// The generic code-symbol view builds its tab strip and data tab from the runtime classes
	// returned by these two methods.
	return RUNTIME_CLASS(Kvz_CSimbOutRiclassTabber);
}

CRuntimeClass* Kvz_CPropSimboloOutRiclassView::ClasseTab() const
{
	return RUNTIME_CLASS(Kvz_CDatiOutRiclassTabDlg);
}

void Kvz_CDatiOutRiclassTabDlg::AggiungiAltri(Kvz_CPropSimboloCodiceDoc& d)
{
	// The cast assumes the base always hands this tab a Kvz_CPropSimboloOutRiclassDoc; no type
	// check is made.
	auto& doc = static_cast<Kvz_CPropSimboloOutRiclassDoc&>(d);
	// The data-type combo is bound to m_TipoDatoPBase, which ImpostaDefault sets and PerOgniCampo
	// stores.
	AddLink(IDC_OUTRCL_SYMB_TIPO_DATO, _T("OUTRCL_SYMB_TIPO_DATO"), RUNTIME_CLASS(CEnumCombo), &doc.m_TipoDatoPBase);
	// A result symbol takes a value the run wrote, not a formula.
	SetLabels({{_T("OUTRCL_SYMB_TIPO_DATO"), _T("Elaborazione relativa al dato")},
			   {_T("OUTRCL_SYMB_USA_FORMULA_DEL_BUDGET"), _T("Valore calcolato per il tipo budget")}});
	// Three buttons of one caption on the form: each named after the field it fills.
	AddButton(IDC_OUTRCL_MULTAZ_MODELLO, _T("MultAz modello"));
	AddButton(IDC_OUTRCL_MULTAZ_CODICE_DA, _T("MultAz codice da"));
	AddButton(IDC_OUTRCL_MULTAZ_CODICE_A, _T("MultAz codice a"));
}
