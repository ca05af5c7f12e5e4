/*
 * Compares two reclassified plans, called terms, side by side; each term chooses a year, a month
 * range, a model or a grouping code, a kind of data, a value column (main, numbered or budget) and
 * an optional projection. OnBatchExecute checks the parameters and opens a transaction. Inside it,
 * it writes temporary rows into term 1 for the code and month pairs that only term 2 has, reads
 * grouped sums and progressives for both terms into m_Righe, then deletes the temporary rows and
 * commits. It then sorts the rows, composes the column labels and runs the report, which reads the
 * rows back one at a time through GetRigaComparazione. The view binds each term's fields to its
 * own controls, and the message map routes their changes to per-term handlers that keep the
 * lookups and the enabled state of the fields consistent.
 */
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CComparazioneRiclassificDoc.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/KvzDblInfo.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodRaggrupp.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TDescrFormula.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TTmpRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdocuments/formule/FormulaCtrl.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Progressivi.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/ReportRows.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/ReportRun.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvrendoviewer/ReportDefinition.h"

namespace {
// Source name for every localized text loaded by Testo, and the source passed to the assertion in
// MostraErrore.
const char* const kSource = "ComparazioneRiclassific";
// Namespace of the report that OnBatchExecute runs; the constructor stores it in m_nsReport.
const char* const kReport = "KvzNet.KvzMod.ConfrontoRiclassif";
// Rows of this kind are left out of every sum.
const WORD kTipoRigaEsclusa = 7;
// Row kinds whose figure over a range is one month's value, the first or the last, instead of a
// sum of months; valoreMesi and unMese test for them.
const WORD kTipoRigaPrimoMese = 2;
const WORD kTipoRigaUltimoMese = 3;
// Width that Kvz_ChiaveConfronto pads or cuts codes to, so that the sort by key orders codes made
// only of digits by their number.
const int kLunghezzaChiave = 15;

// Control ids shared by the message map and by the view's link table; each term has its own set,
// with the suffix 1 or 2.
enum : UINT
{
	IDC_COMPARA_TIPO_DATO_1 = 53128,
	IDC_COMPARA_ESERCIZIO_1 = 53129,
	IDC_COMPARA_MESE_DA_1 = 53130,
	IDC_COMPARA_MODELLO_1 = 53131,
	IDC_COMPARA_DESCRI_MODELLO_1 = 53132,
	IDC_COMPARA_ESERCIZIO_2 = 53133,
	IDC_COMPARA_MESE_A_1 = 53134,
	IDC_COMPARA_MODELLO_2 = 53135,
	IDC_COMPARA_MESE_DA_2 = 53136,
	IDC_COMPARA_DESCRI_MODELLO_2 = 53137,
	IDC_COMPARA_TIPO_DATO_2 = 53138,
	IDC_COMPARA_MESE_A_2 = 53139,
	IDC_COMPARA_VALORE_PRINC_1 = 53140,
	IDC_COMPARA_VALORE_COLONNA_1 = 53141,
	IDC_COMPARA_VALORE_NR_COLONNA_1 = 53142,
	IDC_COMPARA_TIPO_BUDGET_1 = 53143,
	IDC_COMPARA_VALORE_BUDGET_1 = 53144,
	IDC_COMPARA_VALORE_PRINC_2 = 53145,
	IDC_COMPARA_VALORE_COLONNA_2 = 53146,
	IDC_COMPARA_VALORE_NR_COLONNA_2 = 53147,
	IDC_COMPARA_TIPO_BUDGET_2 = 53148,
	IDC_COMPARA_VALORE_BUDGET_2 = 53149,
	IDC_COMPARA_PROIEZI_MESI1 = 53150,
	IDC_COMPARA_PROIEZ_TOTMESI1 = 53151,
	IDC_COMPARA_ISMODELLO_1 = 53152,
	IDC_COMPARA_PROIEZI_MESI2 = 53153,
	IDC_COMPARA_PROIEZ_TOTMESI2 = 53154,
	IDC_COMPARA_ISRAGGRUPP_1 = 53155,
	IDC_COMPARA_ISMODELLO_2 = 53156,
	IDC_COMPARA_ISRAGGRUPP_2 = 53157,
};

// Loads the localized form of a text under kSource; every message and label in this file goes
// through it.
CString Testo(LPCTSTR sz)
{
	return AfxLoadSourceString(sz, kSource);
}

// True only strictly inside the open band from minus to plus the money epsilon;
// Kvz_PercentualeConfronto uses it to treat near-zero bases as zero.
bool IsZero(double v)
{
	return v < GetMonEpsilon() && v > -GetMonEpsilon();
}

// Asserts that the error is an SqlException and shows it to the user; the callers then go on, so
// one failed step does not stop the steps after it.
void MostraErrore(const SqlException& e, const char* method)
{
	ASSERT_RELEASE_TRACE(e.IsKindOf(SqlException::GetThisClass()), method, kSource);
	e.ShowError();
}

// The cursor's physical name of a results column named in the record.
CString NomeColonna(const SqlTable& t, const Kvz_TRiclassificato& rec, const CString& strColonna)
{
	// An empty string comes back when the record has no column of that name; LeggiTermini relies
	// on this to skip the carried-total sum.
	const DataObj* p = rec.GetDataObjFromColumnName(strColonna);
	return p ? t.GetColumnName(*p) : CString();
}

// A term's results of its year, model and kind of data, with months between two bounds;
// the excluded row kind left out unless asked.
void FiltraTermine(SqlTable& t, Kvz_TRiclassificato& rec, const DataInt& aEsercizio, const DataStr& aModello,
				   const DataEnum& aTipoDato, int nDa, int nA, bool bEscludi = true)
{
	// Adds the shared year, model and month-range filter first, then narrows the rows to the
	// term's kind of data.
	kvzdocuments::FiltraRisultati(t, rec, aEsercizio, aModello, DataInt(nDa), DataInt(nA));
	t.AddParam("pTipoDato", rec.f_TipoDatoPianoBase);
	t.AddFilterColumn(rec.f_TipoDatoPianoBase);
	t.SetParamValue("pTipoDato", aTipoDato);
	// With bEscludi set, rows of kind 7 are dropped with a "<>" filter; callers pass false when
	// they must also see those rows, as operands or as keys already taken.
	if (bEscludi)
	{
		t.AddParam("pTipoRiga", rec.f_TipoRiga);
		t.AddFilterColumn(rec.f_TipoRiga, "<>");
		t.SetParamValue("pTipoRiga", DataEnum(E_KVZ_TIPORIGA, kTipoRigaEsclusa));
	}
}

// A term's sums of a code, month by month.
struct Mese
{
	// Sum of the chosen value column for one month.
	double valore = 0;
	// Sum of the carried-total column for the same month; it stays unset when the term's column
	// has no carried column.
	double riportato = 0;
};
}  // namespace

// ---- term ---------------------------------------------------------------------------------------

Kvz_TermineConfronto::Kvz_TermineConfronto()
	: Esercizio(AfxGetApplicationDate().Year()),
	  MeseDa(1),
	  MeseA(AfxGetApplicationDate().Month()),
	  TipoDatoPianoBase(E_KVZ_TIPODATOPBASE, 0),
	  ValorePrinc(TRUE),
	  ValoreColonna(FALSE),
	  NrColonna(0),
	  ValoreBudget(FALSE),
	  TipoBudget(E_KVZ_TIPOBUDGET, 0),
	  ProiezMesi(0),
	  ProiezTotMesi(12),
	  IsModello(TRUE),
	  IsRaggrupp(FALSE)
{
	// Model and grouping codes are kept in upper case, so that typed codes match the stored ones.
	// The defaults give the current year from month 1 to the current month, the main value, and a
	// projection of 0 months, which means none.
	Modello.SetUpperCase();
}

// The budget choice wins over the main value: with ValoreBudget set and budget type 1 the code is
// "B"; with only ValorePrinc set it is "0"; otherwise it is the column number, for example "7".
CString Kvz_TermineConfronto::CodiceColonna() const
{
	// The budget's letter, the main value's "0" or the column's number.
	return ValoreBudget ? CString(static_cast<char>('A' + TipoBudget.GetItemValue()))
		   : ValorePrinc ? CString("0")
						 : CString::Formatted("%d", NrColonna.GetValue());
}

kvzdocuments::ColonnaRisultati Kvz_TermineConfronto::Colonna() const
{
	// Maps the column code to the names of the results columns that hold its value and its carried
	// total.
	return kvzdocuments::ColonnaDaStampare(CodiceColonna());
}

// Scales a value read over ProiezMesi months up to ProiezTotMesi months: 300 over 3 months
// projected on 12 gives 300 / 3 * 12 = 1200. A ProiezMesi of 0 or less returns the value
// unchanged.
double Kvz_TermineConfronto::Proietta(double v) const
{
	const int nMesi = ProiezMesi;
	return nMesi > 0 ? v / nMesi * ProiezTotMesi.GetValue() : v;
}

// Keeps at most the first 15 characters and pads on the left with zeros, so "123" becomes twelve
// zeros followed by "123". Codes that share their first 15 characters get the same key.
CString Kvz_ChiaveConfronto(const CString& strCodice)
{
	std::string s = strCodice.str().substr(0, kLunghezzaChiave);
	s.insert(0, kLunghezzaChiave - s.size(), '0');
	return CString(s.c_str());
}

// Change from the first value to the second, as a percentage rounded to two decimals: from 200 to
// 250 it gives 50 * 100 / 200 = 25, times 100 is 2500, rounded and divided by 100 is 25.00. With a
// first value near zero the result is 0 when the second is also near zero, and 100 otherwise.
double Kvz_PercentualeConfronto(double dValore1, double dValore2)
{
	if (!IsZero(dValore1))
		return std::round((dValore2 - dValore1) * 100.0 / dValore1 * 100.0) / 100.0;
	return IsZero(dValore2) ? 0.0 : 100.0;
}

// ---- document -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_CComparazioneRiclassificDoc, CAbstractFormDoc)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_VALORE_PRINC_1, OnValoreChanged)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_VALORE_COLONNA_1, OnValoreChanged)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_VALORE_BUDGET_1, OnValoreChanged)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_VALORE_PRINC_2, OnValoreChanged)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_VALORE_COLONNA_2, OnValoreChanged)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_VALORE_BUDGET_2, OnValoreChanged)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_ESERCIZIO_1, OnEsercizio1Changed)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_ESERCIZIO_2, OnEsercizio2Changed)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_MESE_DA_1, OnMeseChanged)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_MESE_A_1, OnMeseChanged)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_MESE_DA_2, OnMeseChanged)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_MESE_A_2, OnMeseChanged)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_ISMODELLO_1, OnModelloRaggrupp1Changed)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_ISRAGGRUPP_1, OnModelloRaggrupp1Changed)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_ISMODELLO_2, OnModelloRaggrupp2Changed)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_ISRAGGRUPP_2, OnModelloRaggrupp2Changed)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_MODELLO_1, OnModello1Changed)
	ON_EN_VALUE_CHANGED(IDC_COMPARA_MODELLO_2, OnModello2Changed)
END_MESSAGE_MAP()

Kvz_CComparazioneRiclassificDoc::Kvz_CComparazioneRiclassificDoc() : m_nsReport(kReport) {}

// Hot links and controls are attached to the framework, so the destructor has nothing of its own
// to release.
Kvz_CComparazioneRiclassificDoc::~Kvz_CComparazioneRiclassificDoc() = default;

// Creates, for each term, the model and grouping hot links under the names "HKLModello1/2" and
// "HKLRaggrupp1/2"; the view fetches the model link by that name. The model link is narrowed to
// the current year and operator, and grouping codes cannot be added from the lookup.
BOOL Kvz_CComparazioneRiclassificDoc::OnAttachData()
{
	SetFormTitle(Testo(_T("Comparazione tra piani riclassificati")));
	// Without login information the operator is an empty name, and both the link selection and the
	// work-copy generation use that empty name.
	const CString operatore = AfxGetLoginInfos() ? AfxGetLoginInfos()->m_strUserName : CString();
	for (int n = 0; n < 2; ++n)
	{
		m_pHKLModello[n] = new KVZ_HKLTmpRiclassificazioneTesta;
		Attach(m_pHKLModello[n], CString::Formatted("HKLModello%d", n + 1));
		m_pHKLModello[n]->SetSelEsercizio(DataInt(AfxGetApplicationDate().Year()));
		m_pHKLModello[n]->SetSelOperatore(DataStr(operatore));
		m_pHKLRaggrupp[n] = new Kvz_HKLCodRaggrupp;
		Attach(m_pHKLRaggrupp[n], CString::Formatted("HKLRaggrupp%d", n + 1));
		m_pHKLRaggrupp[n]->EnableAddOnFly(FALSE);
	}
	// Builds the operator's work copy of the model headers for the current year; recording that
	// year in m_AnniGenerati keeps OnEsercizioChanged from building it again.
	AfxGetKvzDblInfo()->GeneraTmpRiclassificazioneTesta(DataStr(operatore));
	m_AnniGenerati.insert(AfxGetApplicationDate().Year());
	return TRUE;
}

// Budget mode locks the main and numbered choices and unlocks the budget type. The column number
// can be edited only when neither budget nor main value is chosen. Read-only flags are set on both
// terms before the single view refresh.
void Kvz_CComparazioneRiclassificDoc::AbilitaControlli()
{
	for (Kvz_TermineConfronto& t : m_Termine)
	{
		t.TipoBudget.SetReadOnly(!t.ValoreBudget);
		t.ValorePrinc.SetReadOnly(t.ValoreBudget);
		t.ValoreColonna.SetReadOnly(t.ValoreBudget);
		t.NrColonna.SetReadOnly(t.ValoreBudget || t.ValorePrinc);
	}
	UpdateDataView();
}

void Kvz_CComparazioneRiclassificDoc::OnEsercizioChanged(int n)
{
	// Each term looks its model up among the models of its own year: the operator's work copy
	// of that year is made the first time a term names it.
	const int nAnno = m_Termine[n].Esercizio.GetValue();
	// Only years from 1900 to 9999 generate a work copy, and only the first time each one is
	// named, because insert returns false for a year already in the set. The lookup is narrowed to
	// the typed year in every case.
	if (nAnno >= 1900 && nAnno <= 9999 && m_AnniGenerati.insert(nAnno).second)
	{
		const CString operatore = AfxGetLoginInfos() ? AfxGetLoginInfos()->m_strUserName : CString();
		AfxGetKvzDblInfo()->GeneraTmpRiclassificazioneTesta(DataStr(operatore), m_Termine[n].Esercizio);
	}
	m_pHKLModello[n]->SetSelEsercizio(m_Termine[n].Esercizio);
	UpdateDataView();
}

// Switching between model and grouping clears the code and its description, since a code of one
// kind has no meaning for the other. The code control's lookup is then pointed at the matching hot
// link.
void Kvz_CComparazioneRiclassificDoc::OnModelloRaggruppChanged(int n)
{
	Kvz_TermineConfronto& t = m_Termine[n];
	t.Modello.Clear();
	t.DescriModello.Clear();
	// The control pointer is null until BuildDataControlLinks has stored it, so the lookup is
	// swapped only once the form exists.
	if (m_pModelloCtrl[n])
		m_pModelloCtrl[n]->ReattachHotKeyLink(t.IsModello ? static_cast<HotKeyLinkObj*>(m_pHKLModello[n])
														  : m_pHKLRaggrupp[n]);
	UpdateDataView();
}

// The description comes from the record of whichever hot link the term is using, so it reflects
// the last code that link resolved. An empty code clears the description.
void Kvz_CComparazioneRiclassificDoc::OnModelloChanged(int n)
{
	Kvz_TermineConfronto& t = m_Termine[n];
	if (t.Modello.IsEmpty())
		t.DescriModello.Clear();
	else if (t.IsModello)
		t.DescriModello = m_pHKLModello[n]->GetRecord()->f_Descrizione;
	else
		t.DescriModello = m_pHKLRaggrupp[n]->GetRecord()->f_Descrizione;
	UpdateDataView();
}

// Returns the first problem found as a message for the user, or an empty string when every
// parameter passes. Both codes are checked first, then each term's budget type, column, months and
// projection, in that order.
CString Kvz_CComparazioneRiclassificDoc::ControllaParametri() const
{
	if (m_Termine[0].Modello.IsEmpty() || m_Termine[1].Modello.IsEmpty())
		return Testo(_T("Indicare entrambi i modelli di riclassificazione."));
	static const LPCTSTR kTermine[2] = {_T("primo"), _T("secondo")};
	for (int n = 0; n < 2; ++n)
	{
		const Kvz_TermineConfronto& t = m_Termine[n];
		const CString termine = Testo(kTermine[n]);
		// A value column that names nothing would be summed as "SUM()".
		if (t.ValoreBudget && t.TipoBudget.GetItemValue() > 2)
			return CString::Formatted(Testo(_T("Tipo budget non valido nel %s termine: indicare il budget A, B o C.")),
									  termine.GetString());
		if (!t.ValoreBudget && !t.ValorePrinc && (t.NrColonna < 1 || t.NrColonna > 10))
			return CString::Formatted(Testo(_T("Colonna %d non valida nel %s termine: indicare un numero da 1 a 10.")),
									  t.NrColonna.GetValue(), termine.GetString());
		// Months must run from 1 to 12 with the first not after the last; for example, from month
		// 5 to month 3 is refused.
		if (t.MeseDa < 1 || t.MeseA > 12 || t.MeseDa > t.MeseA)
			return CString::Formatted(Testo(_T("Mesi errati nel %s termine (dal mese %d al mese %d): indicare mesi da 1 "
											   "a 12, il primo non oltre l'ultimo.")),
									  termine.GetString(), t.MeseDa.GetValue(), t.MeseA.GetValue());
		// A projection of 0 months means none, and then the total is not checked; a positive month
		// count needs a total of at least 1 month.
		if (t.ProiezMesi < 0 || (t.ProiezMesi > 0 && t.ProiezTotMesi < 1))
			return CString::Formatted(Testo(_T("Proiezione non valida nel %s termine (%d su %d): indicare i mesi dei "
											   "valori e i mesi su cui proiettarli, oppure 0 mesi per nessuna.")),
									  termine.GetString(), t.ProiezMesi.GetValue(), t.ProiezTotMesi.GetValue());
	}
	return CString();
}

// Any failure sets m_bBatchNotStarted, which marks the run as unsuccessful. An invalid parameter
// stops the run before a transaction is opened, while a failed transaction start returns without a
// message of its own.
void Kvz_CComparazioneRiclassificDoc::OnBatchExecute()
{
	const CString errore = ControllaParametri();
	if (!errore.IsEmpty())
	{
		AfxMessageBox(errore, MB_OK | MB_ICONWARNING);
		m_bBatchNotStarted = true;
		return;
	}
	if (!StartBatchTransaction())
		return;
	CPLVContext* pContext = GetContext();
	BeginWaitCursor();
	// Rows from an earlier run are dropped before any read, so a failed run leaves nothing stale
	// to print.
	m_Righe.clear();
	BOOL bEstratti = FALSE;
	BOOL bTemp = TRUE;
	try
	{
		// The placeholder rows live only inside this transaction: others never see them, and
		// they go before it ends, whatever happened.
		ScriveNuoveRigheDaTab2();
		// The temporary rows must be written before the extraction, because only term 1's results,
		// these rows included, decide which codes become rows.
		bEstratti = EstraiDati();
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CComparazioneRiclassificDoc::EstraiDati");
		// A database error discards any rows already built, so the run is treated as having
		// extracted nothing.
		m_Righe.clear();
		bEstratti = FALSE;
	}
	try
	{
		// The delete runs whether or not the extraction succeeded, so the temporary rows are
		// removed on every path.
		AnnullaRigheTemp();
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CComparazioneRiclassificDoc::AnnullaRigheTemp");
		bTemp = FALSE;
	}
	// The transaction commits only if the delete succeeded; otherwise locks are released and
	// everything rolls back, which also removes the temporary rows.
	if (bTemp)
		bTemp = Kvz_ConfermaTransazione(pContext);
	else
	{
		pContext->UnlockAll();
		pContext->Rollback();
	}
	// The figures read stay good to print, but the error shown makes the run no success.
	if (!bTemp)
		m_bBatchNotStarted = true;
	EndWaitCursor();
	if (!bEstratti)
	{
		AfxMessageBox(Testo(_T("Nessun dato estratto per i parametri impostati.")), MB_OK | MB_ICONINFORMATION);
		m_bBatchNotStarted = true;
		UpdateDataView();
		return;
	}
	// Sorting and labels come before the view refresh and the report, so both show rows ordered by
	// key. The report is skipped when the scheduler was aborted.
	OrdinaRighe();
	ComponiEtichette();
	UpdateDataView();
	if (!GetScheduler()->IsAborted())
		EseguiReport();
}

// Sets each term's column label first to a default (the budget type's text, "Principale" or "Nr.
// n"). A non-empty description of that column in the term's model then replaces the default.
void Kvz_CComparazioneRiclassificDoc::ComponiEtichette()
{
	for (Kvz_TermineConfronto& t : m_Termine)
	{
		// The budget type's own text names it ("Budget A").
		if (t.ValoreBudget)
			t.DescriColonnaUsata = t.TipoBudget.FormatData();
		else if (t.ValorePrinc)
			t.DescriColonnaUsata = Testo(_T("Principale"));
		else
			t.DescriColonnaUsata = CString::Formatted(Testo(_T("Nr. %d")), t.NrColonna.GetValue());
		// The model's own title of that formula column, when it has one.
		try
		{
			Kvz_TRDescrFormula descrizioni(this);
			// Lookups for the main value or a numbered column pass budget type 3. The index is 0
			// for the main value and for budgets, and the column number otherwise.
			const DataEnum tipoBudget = t.ValoreBudget ? t.TipoBudget : DataEnum(E_KVZ_TIPOBUDGET, 3);
			const DataInt indice(t.ValoreBudget || t.ValorePrinc ? 0 : t.NrColonna.GetValue());
			if (descrizioni.FindRecord(t.Esercizio, DataEnum(E_KVZ_TIPOSIMBOLO, 3), t.Modello, tipoBudget, indice) ==
					TableReader::FOUND &&
				!descrizioni.GetRecord()->f_Descrizione.IsEmpty())
				t.DescriColonnaUsata = descrizioni.GetRecord()->f_Descrizione;
		}
		catch (const SqlException& e)
		{
			// A failed lookup only shows the error; the term keeps its default label.
			MostraErrore(e, "Kvz_CComparazioneRiclassificDoc::ComponiEtichette");
		}
		// Shows the projection as months over total, for example "3 su 12"; without a projection
		// the text is cleared.
		if (t.ProiezMesi > 0)
			t.DescriProiezione = CString::Formatted(Testo(_T("%d su %d")), t.ProiezMesi.GetValue(), t.ProiezTotMesi.GetValue());
		else
			t.DescriProiezione.Clear();
	}
}

// Collects the notes about excluded adjustments for each term, once per distinct text. The second
// term is skipped when it has the same year and kind of data as the first, since its note would be
// the same. The note is shown as a warning and also passed to the print.
void Kvz_CComparazioneRiclassificDoc::EseguiReport()
{
	// Adjustments a term's data kind leaves out are said once, here and on the print.
	CString nota;
	for (int n = 0; n < 2; ++n)
	{
		const Kvz_TermineConfronto& t = m_Termine[n];
		if (n == 1 && t.Esercizio == m_Termine[0].Esercizio && t.TipoDatoPianoBase == m_Termine[0].TipoDatoPianoBase)
			break;
		const CString testo = kvzdocuments::AssestamentiEsclusi(this, t.Esercizio, t.TipoDatoPianoBase);
		if (!testo.IsEmpty() && nota.Find(testo) < 0)
			nota += (nota.IsEmpty() ? "" : " ") + testo;
	}
	if (!nota.IsEmpty())
		Message(nota, CMessages::MSG_WARNING);
	// Callback that EseguiReportProcedura gets to fill the report's inputs. Each term's parameters
	// are named w_<field><term>, so term 2's year becomes w_Esercizio2.
	auto setInputs = [&](CRendoInfo& info) {
		for (int n = 0; n < 2; ++n)
		{
			const Kvz_TermineConfronto& t = m_Termine[n];
			auto nome = [n](const char* s) { return CString::Formatted("w_%s%d", s, n + 1); };
			info.AddParam(nome("Esercizio"), t.Esercizio);
			info.AddParam(nome("MeseDa"), t.MeseDa);
			info.AddParam(nome("MeseA"), t.MeseA);
			info.AddParam(nome("Modello"), t.Modello);
			info.AddParam(nome("DescriModello"), t.DescriModello);
			info.AddParam(nome("TipoDatoPianoBase"), t.TipoDatoPianoBase);
			info.AddParam(nome("DescriColonnaUsata"), t.DescriColonnaUsata);
			info.AddParam(nome("DescriProiezione"), t.DescriProiezione);
			// The column itself ("0", "1".."10", "A".."C"): the report tells a row the column has
			// no formula for.
			info.AddParam(nome("Colonna"), DataStr(t.CodiceColonna()));
		}
		// The report is started without asking for its own parameters.
		info.AddParam(_T("w_AskDialog"), DataBool(FALSE));
		info.AddParam(_T("w_NotaAssestamenti"), DataStr(nota));
		// Each term's model, year and months.
		for (const Kvz_TermineConfronto& t : m_Termine)
			info.m_strFileName += CString::Formatted("%s%s_%d_%02d-%02d", info.m_strFileName.IsEmpty() ? "" : "_",
													  t.Modello.GetString().GetString(), t.Esercizio.GetValue(),
													  t.MeseDa.GetValue(), t.MeseA.GetValue());
	};
	kvzdocuments::EseguiReportProcedura(this, m_pReport, m_nsReport, setInputs);
}

// Finds term 2's code and month pairs that term 1's results lack, and inserts a temporary row for
// each one under term 1's year, model and kind of data. This way LeggiTermini finds a term 1 group
// for every code term 2 has in those months. Only the key fields, kind, position, description and
// the temporary flag are set on the new rows.
void Kvz_CComparazioneRiclassificDoc::ScriveNuoveRigheDaTab2()
{
	const Kvz_TermineConfronto& t1 = m_Termine[0];
	const Kvz_TermineConfronto& t2 = m_Termine[1];
	// Term 1's rows in term 2's months, whatever their kind: a key taken is never written twice.
	std::set<std::pair<std::string, int>> presenti;
	{
		Kvz_TRiclassificato rec;
		SqlTable table(&rec, GetUpdatableSqlSession(), this);
		table.Open();
		table.Select(rec.f_CodRiclassificato);
		table.Select(rec.f_Mese);
		// Term 1's existing pairs are read over term 2's months, with no row kind excluded. The
		// insert then never duplicates any key already in term 1's results.
		FiltraTermine(table, rec, t1.Esercizio, t1.Modello, t1.TipoDatoPianoBase, t2.MeseDa, t2.MeseA, false);
		for (table.Query(); !table.IsEOF(); table.MoveNext())
			presenti.emplace(rec.f_CodRiclassificato.GetString().str(), rec.f_Mese.GetValue());
		table.Close();
	}
	Kvz_TRiclassificato letto;
	SqlTable lettura(&letto, GetUpdatableSqlSession(), this);
	lettura.Open();
	lettura.Select(letto.f_CodRiclassificato);
	lettura.Select(letto.f_Mese);
	lettura.Select(letto.f_Posizione);
	lettura.Select(letto.f_Descrizione);
	lettura.Select(letto.f_TipoRiga);
	// Term 2's rows of kind 7 are left out, so no temporary row is made from them.
	FiltraTermine(lettura, letto, t2.Esercizio, t2.Modello, t2.TipoDatoPianoBase, t2.MeseDa, t2.MeseA);
	lettura.AddSortColumn(letto.f_CodRiclassificato);
	lettura.AddSortColumn(letto.f_Mese);
	std::vector<std::unique_ptr<Kvz_TRiclassificato>> nuove;
	for (lettura.Query(); !lettura.IsEOF(); lettura.MoveNext())
		if (presenti.emplace(letto.f_CodRiclassificato.GetString().str(), letto.f_Mese.GetValue()).second)
			nuove.push_back(std::make_unique<Kvz_TRiclassificato>(letto));
	lettura.Close();
	if (nuove.empty())
		return;
	Kvz_TRiclassificato rec;
	SqlTable scrittura(&rec, GetUpdatableSqlSession(), this);
	// Opened for update with batch inserts, so all the new rows go out together before the close.
	scrittura.Open(TRUE);
	scrittura.SetBatchInsert(TRUE);
	for (const auto& p : nuove)
	{
		scrittura.AddNew(TRUE);
		rec.f_Temp = TRUE;
		rec.f_Esercizio = t1.Esercizio;
		rec.f_ModelloRiclassific = t1.Modello;
		rec.f_TipoDatoPianoBase = t1.TipoDatoPianoBase;
		rec.f_CodRiclassificato = p->f_CodRiclassificato;
		rec.f_TipoRiga = p->f_TipoRiga;
		rec.f_Mese = p->f_Mese;
		rec.f_Posizione = p->f_Posizione;
		rec.f_Descrizione = p->f_Descrizione;
		scrittura.Update();
	}
	scrittura.Close();
}

// Deletes every row flagged as temporary under term 1's year, model and kind of data, whichever
// run wrote it. The statement uses the same updatable session, so it runs inside the open
// transaction. The local table is built only to resolve the physical column names.
void Kvz_CComparazioneRiclassificDoc::AnnullaRigheTemp()
{
	const Kvz_TermineConfronto& t1 = m_Termine[0];
	const DataBool temp(TRUE);
	Kvz_TRiclassificato rec;
	SqlTable table(&rec, GetUpdatableSqlSession(), this);
	GetUpdatableSqlSession()->ExecuteSQL(
		CString::Formatted("DELETE FROM %s WHERE %s=? AND %s=? AND %s=? AND %s=?", Kvz_TRiclassificato::GetStaticName(),
						   table.GetColumnName(rec.f_Esercizio).GetString(),
						   table.GetColumnName(rec.f_ModelloRiclassific).GetString(),
						   table.GetColumnName(rec.f_TipoDatoPianoBase).GetString(),
						   table.GetColumnName(rec.f_Temp).GetString()),
		{&t1.Esercizio, &t1.Modello, &t1.TipoDatoPianoBase, &temp});
}

namespace {
// Term 1 by position, code, description and month; term 2 by code and month: one grouped query
// each, keyed by the results' own key. Rows of the excluded kind are never compared, but a
// progressive may take one as its operand.
using Gruppo = std::tuple<int, std::string, std::string>;  // position, code, description
using Mesi = std::map<int, Mese>;
// Everything the extraction reads, kept in maps whose ordered keys fix the output order. termine1
// is sorted by position, then code, then description.
struct Letture
{
	// Term 1's comparable months per group; each group here becomes one output row.
	std::map<Gruppo, Mesi> termine1;
	// Term 2's comparable months per code, matched to term 1's groups by code.
	std::map<std::string, Mesi> termine2;
	std::map<std::string, Mesi> operandi[2];       // every row of a code, by term
	std::map<std::string, WORD> tipiRisultati[2];  // the kind each term's results give a code
	std::map<std::string, DataEnum> tipi;          // the kind of each code's row in term 1's model
	// Each term's progressive definitions per code, handed to its ProgressiviCalcolati.
	std::map<CString, kvzdocuments::ProgressivoCodice> progressivi[2];
};

// Runs one grouped SUM query per term over its months. Term 1 also groups by position and
// description, so its groups carry those fields into the output rows.
void LeggiTermini(Kvz_CComparazioneRiclassificDoc* pDoc, SqlSession* pSession, Letture& l)
{
	for (int n = 0; n < 2; ++n)
	{
		const Kvz_TermineConfronto& t = pDoc->m_Termine[n];
		Kvz_TRiclassificato rec;
		DataDbl valore, riportato;
		SqlTable table(&rec, pSession, pDoc);
		table.Open();
		table.Select(rec.f_CodRiclassificato);
		table.Select(rec.f_Mese);
		table.Select(rec.f_TipoRiga);
		if (n == 0)
		{
			table.Select(rec.f_Posizione);
			table.Select(rec.f_Descrizione);
		}
		// Sums the value column that the term's choice maps to.
		table.SelectSqlFun(CString::Formatted("SUM(%s)", NomeColonna(table, rec, t.Colonna().valore).GetString()), valore);
		const CString colRiportato = NomeColonna(table, rec, t.Colonna().riportato);
		// The carried-total sum is selected only when that column exists, so riportato is bound
		// only then.
		if (!colRiportato.IsEmpty())
			table.SelectSqlFun(CString::Formatted("SUM(%s)", colRiportato.GetString()), riportato);
		FiltraTermine(table, rec, t.Esercizio, t.Modello, t.TipoDatoPianoBase, t.MeseDa, t.MeseA, false);
		if (n == 0)
		{
			table.AddGroupByColumn(rec.f_Posizione);
			table.AddGroupByColumn(rec.f_Descrizione);
		}
		table.AddGroupByColumn(rec.f_CodRiclassificato);
		table.AddGroupByColumn(rec.f_Mese);
		table.AddGroupByColumn(rec.f_TipoRiga);
		for (table.Query(); !table.IsEOF(); table.MoveNext())
		{
			const std::string codice = rec.f_CodRiclassificato.GetString().str();
			// Grouping also by row kind can return one code and month more than once, so each read
			// adds to its month's totals instead of replacing them.
			const Mese m{valore.GetValue(), riportato.GetValue()};
			// Every row, kind 7 included, counts as an operand, so a progressive can still use an
			// excluded row as an operand.
			Mese& op = l.operandi[n][codice][rec.f_Mese.GetValue()];
			op.valore += m.valore;
			op.riportato += m.riportato;
			// emplace keeps the first kind read for a code and ignores later ones.
			l.tipiRisultati[n].emplace(codice, rec.f_TipoRiga.GetItemValue());
			if (rec.f_TipoRiga.GetItemValue() == kTipoRigaEsclusa)
				continue;
			if (n == 1)
			{
				Mese& m2 = l.termine2[codice][rec.f_Mese.GetValue()];
				m2.valore += m.valore;
				m2.riportato += m.riportato;
				continue;
			}
			const Gruppo g{rec.f_Posizione.GetValue(), codice, rec.f_Descrizione.GetString().str()};
			Mese& m1 = l.termine1[g][rec.f_Mese.GetValue()];
			m1.valore += m.valore;
			m1.riportato += m.riportato;
		}
		table.Close();
	}
}

// Fills tipi from term 1's model rows only, and fills each term's progressives from the source
// that matches its choice.
void LeggiProgressivi(Kvz_CComparazioneRiclassificDoc* pDoc, SqlSession* pSession, Letture& l)
{
	// The kind of each code's row in term 1's model (none for a grouping code: kind 0), and each
	// term's progressives: from its model's rows, or from the results of a grouping code.
	for (int n = 0; n < 2; ++n)
	{
		const Kvz_TermineConfronto& t = pDoc->m_Termine[n];
		// A grouping has no model rows, so its progressives come from its own results over its
		// months, with kind 7 left out. emplace keeps the first definition read for each code.
		if (t.IsRaggrupp)
		{
			Kvz_TRiclassificato rec;
			SqlTable table(&rec, pSession, pDoc);
			table.Open();
			table.Select(rec.f_CodRiclassificato);
			table.Select(rec.f_SegnoDaApplicare);
			table.Select(rec.f_CodRiclDividendoProgr);
			table.Select(rec.f_CodRiclDivisoreProgr);
			FiltraTermine(table, rec, t.Esercizio, t.Modello, t.TipoDatoPianoBase, t.MeseDa, t.MeseA);
			for (table.Query(); !table.IsEOF(); table.MoveNext())
				l.progressivi[n].emplace(rec.f_CodRiclassificato.GetString(),
									   kvzdocuments::ProgressivoCodice{rec.f_SegnoDaApplicare.GetString(),
																	   rec.f_CodRiclDividendoProgr.GetString(),
																	   rec.f_CodRiclDivisoreProgr.GetString()});
			table.Close();
			continue;
		}
		// A model's rows are read for its whole year, not just the chosen months. Later rows with
		// the same code overwrite the progressive, while kind 7 rows give none.
		Kvz_TRiclassificazioneRighe riga;
		SqlTable table(&riga, pSession, pDoc);
		table.Open();
		table.Select(riga.f_CodRiclassificato);
		table.Select(riga.f_TipoRiga);
		kvzdocuments::SelezionaProgressivo(table, riga);
		table.AddParam("pEsercizio", riga.f_Esercizio);
		table.AddFilterColumn(riga.f_Esercizio);
		table.AddParam("pModello", riga.f_ModelloRiclassific);
		table.AddFilterColumn(riga.f_ModelloRiclassific);
		table.SetParamValue("pEsercizio", t.Esercizio);
		table.SetParamValue("pModello", t.Modello);
		for (table.Query(); !table.IsEOF(); table.MoveNext())
		{
			if (n == 0)
				l.tipi[riga.f_CodRiclassificato.GetString().str()] = riga.f_TipoRiga;
			if (riga.f_TipoRiga.GetItemValue() != kTipoRigaEsclusa)
				l.progressivi[n][riga.f_CodRiclassificato.GetString()] = kvzdocuments::ProgressivoDellaRiga(riga);
		}
		table.Close();
	}
}
}  // namespace

// Returns FALSE when term 1 has no comparable group, since rows of kind 7 alone give nothing to
// compare. Otherwise it builds one row per term 1 group and returns TRUE, even when term 2 has no
// data.
BOOL Kvz_CComparazioneRiclassificDoc::EstraiDati()
{
	m_Righe.clear();
	SqlSession* pSession = GetUpdatableSqlSession();  // the placeholder rows are this session's

	Letture l;
	LeggiTermini(this, pSession, l);
	if (l.termine1.empty())
		return FALSE;
	LeggiProgressivi(this, pSession, l);
	auto& [termine1, termine2, operandi, tipiRisultati, tipi, progressivi] = l;
	// Which months make a code's figure over a term's range: the kind its results carry, by
	// grouping as by model (a grouping has no model rows; a balance of kind 3 is the last
	// month's, never a sum of month-end balances).
	auto tipoDelModello = [&](int n, const std::string& codice) {
		if (auto it = tipiRisultati[n].find(codice); it != tipiRisultati[n].end())
			return it->second;
		auto it = tipi.find(codice);
		return it == tipi.end() ? WORD(0) : it->second.GetItemValue();
	};
	// Column 9, a running total, reads as a balance: its last month, never projected.
	auto tipoDi = [&](int n, const std::string& codice) {
		return kvzdocuments::TipoPerPeriodo(tipoDelModello(n, codice), m_Termine[n].CodiceColonna());
	};
	// A term's value of a code over its months: kinds 2 and 3 the first or the last month alone,
	// a balance that no projection multiplies; the others projected when asked and the term is.
	auto unMese = [](WORD tipo) { return tipo == kTipoRigaPrimoMese || tipo == kTipoRigaUltimoMese; };
	// For kind 3 from month 1 to 6, with 10 in each month, the value is month 6 alone, 10, and it
	// is never projected. For other kinds it is 60, and 120 when projected with 6 months over 12.
	auto valoreMesi = [&unMese](const Kvz_TermineConfronto& t, WORD tipo, const Mesi& mesi, bool bProietta) {
		double v = 0;
		for (const auto& [mese, m] : mesi)
			if ((tipo != kTipoRigaPrimoMese || mese == t.MeseDa) && (tipo != kTipoRigaUltimoMese || mese == t.MeseA))
				v += m.valore;
		return unMese(tipo) || !bProietta ? v : t.Proietta(v);
	};
	// Each term's progressives over its months as they are [0] and projected [1].
	std::unique_ptr<kvzdocuments::ProgressiviCalcolati> calcolo[2][2];
	for (int n = 0; n < 2; ++n)
		for (int p = 0; p < 2; ++p)
			calcolo[n][p] = std::make_unique<kvzdocuments::ProgressiviCalcolati>(
				progressivi[n], [&, n, p](const CString& c) {
					auto it = operandi[n].find(c.str());
					return it == operandi[n].end() ? 0.0 : valoreMesi(m_Termine[n], tipoDi(n, c.str()), it->second, p == 1);
				});
	// A progressive result for the code wins over its month sums. A code the term has no months
	// for reads as 0.
	auto valore = [&](int n, const CString& codice, const Mesi* mesi, bool bProietta) {
		if (const auto p = calcolo[n][bProietta ? 1 : 0]->Progressivo(codice))
			return *p;
		return mesi ? valoreMesi(m_Termine[n], tipoDi(n, codice.str()), *mesi, bProietta) : 0.0;
	};

	for (const auto& [g, mesi1] : termine1)
	{
		const auto& [posizione, codice, descrizione] = g;
		const CString strCodice(codice.c_str());
		Kvz_ConfrontoRCLArrayElem& r = m_Righe.emplace_back();
		auto itTipo = tipi.find(codice);
		// The row kind shown is the one from term 1's model row when it exists, else the kind from
		// the results.
		r.TipoRiga = itTipo == tipi.end() ? DataEnum(E_KVZ_TIPORIGA, tipoDelModello(0, codice)) : itTipo->second;
		// Kinds 2 and 3 compare the first or the last month alone; the carried totals still
		// cover the whole ranges.
		auto itMesi2 = termine2.find(codice);
		const Mesi* mesi[2] = {&mesi1, itMesi2 == termine2.end() ? nullptr : &itMesi2->second};
		double rip[2] = {0, 0};
		double confrontato[2] = {0, 0};
		for (int n = 0; n < 2; ++n)
		{
			const Kvz_TermineConfronto& t = m_Termine[n];
			if (mesi[n])
				for (const auto& [mese, m] : *mesi[n])
					rip[n] += m.riportato;
			// A term's figure over its months as they are; a projected term's projection beside
			// it (a balance's is the balance itself), and the comparison is of the projections.
			const double v = valore(n, strCodice, mesi[n], false);
			confrontato[n] = v;
			(n == 0 ? r.Valore1 : r.Valore2) = v;
			// With a projection, the projected value is what gets compared, while the plain value
			// is still stored for the print. The carried total is projected too, except for
			// single-month kinds.
			if (t.ProiezMesi > 0)
			{
				confrontato[n] = valore(n, strCodice, mesi[n], true);
				(n == 0 ? r.Proiettato1 : r.Proiettato2) = confrontato[n];
				if (!unMese(tipoDi(n, codice)))
					rip[n] = t.Proietta(rip[n]);
			}
		}
		r.CodRiclassificato = strCodice;
		r.Chiave = Kvz_ChiaveConfronto(strCodice);
		r.Descrizione = CString(descrizione.c_str());
		r.Posizione = posizione;
		r.Riportato1 = rip[0];
		r.Riportato2 = rip[1];
		// Difference and percentage use the compared values: projected 1200 against plain 1500
		// gives a difference of 300 and a percentage of 25.
		r.Differenza = confrontato[1] - confrontato[0];
		r.Percentuale = Kvz_PercentualeConfronto(confrontato[0], confrontato[1]);
	}
	// A note raised by more than one calculator is shown only once.
	std::set<CString> note;
	for (const auto& c : calcolo)
		for (const auto& p : c)
			for (const CString& nota : p->Note())
				if (note.insert(nota).second)
					Message(nota, CMessages::MSG_WARNING);
	return TRUE;
}

// Stable sort by the padded key. Rows arrive in position, code and description order, so rows with
// equal keys keep that order.
void Kvz_CComparazioneRiclassificDoc::OrdinaRighe()
{
	std::stable_sort(m_Righe.begin(), m_Righe.end(), [](const auto& a, const auto& b) {
		return a.Chiave.GetString().str() < b.Chiave.GetString().str();
	});
}

// Copies row nRiga into the report's fields. It returns FALSE, leaving the fields untouched, when
// RowAt gives no row for that index.
DataBool Kvz_CComparazioneRiclassificDoc::GetRigaComparazione(DataInt nRiga, DataStr& aCodice, DataStr& aDescrizione,
															  DataMon& aValore1, DataMon& aValore2,
															  DataMon& aDifferenza, DataPerc& aPercentuale,
															  DataMon& aRiportato1, DataMon& aRiportato2,
															  DataEnum& aTipoRiga, DataMon& aProiettato1,
															  DataMon& aProiettato2, DataInt& aPosizione)
{
	const Kvz_ConfrontoRCLArrayElem* r = kvzdocuments::RowAt(m_Righe, nRiga);
	if (!r)
		return DataBool(FALSE);
	aCodice = r->CodRiclassificato;
	aDescrizione = r->Descrizione;
	aValore1 = r->Valore1.GetValue();
	aValore2 = r->Valore2.GetValue();
	aDifferenza = r->Differenza.GetValue();
	aPercentuale = r->Percentuale;
	aRiportato1 = r->Riportato1.GetValue();
	aRiportato2 = r->Riportato2.GetValue();
	aTipoRiga = r->TipoRiga;
	aProiettato1 = r->Proiettato1.GetValue();
	aProiettato2 = r->Proiettato2.GetValue();
	aPosizione = r->Posizione;
	return DataBool(TRUE);
}

// ---- form ---------------------------------------------------------------------------------------

void Kvz_CComparazioneRiclassificView::BuildDataControlLinks()
{
	// The cast relies on this view always being created on a Kvz_CComparazioneRiclassificDoc.
	auto* pDoc = static_cast<Kvz_CComparazioneRiclassificDoc*>(GetDocument());
	struct Ids
	{
		UINT esercizio, meseDa, meseA, isModello, isRaggrupp, modello, descri, tipoDato, princ, colonna, nrColonna,
			budget, tipoBudget, proiezMesi, proiezTot;
	};
	// One table of control ids per term, so the loop below binds both terms with the same code.
	static const Ids kIds[2] = {
		{IDC_COMPARA_ESERCIZIO_1, IDC_COMPARA_MESE_DA_1, IDC_COMPARA_MESE_A_1, IDC_COMPARA_ISMODELLO_1,
		 IDC_COMPARA_ISRAGGRUPP_1, IDC_COMPARA_MODELLO_1, IDC_COMPARA_DESCRI_MODELLO_1, IDC_COMPARA_TIPO_DATO_1,
		 IDC_COMPARA_VALORE_PRINC_1, IDC_COMPARA_VALORE_COLONNA_1, IDC_COMPARA_VALORE_NR_COLONNA_1,
		 IDC_COMPARA_VALORE_BUDGET_1, IDC_COMPARA_TIPO_BUDGET_1, IDC_COMPARA_PROIEZI_MESI1, IDC_COMPARA_PROIEZ_TOTMESI1},
		{IDC_COMPARA_ESERCIZIO_2, IDC_COMPARA_MESE_DA_2, IDC_COMPARA_MESE_A_2, IDC_COMPARA_ISMODELLO_2,
		 IDC_COMPARA_ISRAGGRUPP_2, IDC_COMPARA_MODELLO_2, IDC_COMPARA_DESCRI_MODELLO_2, IDC_COMPARA_TIPO_DATO_2,
		 IDC_COMPARA_VALORE_PRINC_2, IDC_COMPARA_VALORE_COLONNA_2, IDC_COMPARA_VALORE_NR_COLONNA_2,
		 IDC_COMPARA_VALORE_BUDGET_2, IDC_COMPARA_TIPO_BUDGET_2, IDC_COMPARA_PROIEZI_MESI2, IDC_COMPARA_PROIEZ_TOTMESI2},
	};
	for (int n = 0; n < 2; ++n)
	{
		Kvz_TermineConfronto& t = pDoc->m_Termine[n];
		const Ids& id = kIds[n];
		// Puts the term number into a name pattern: for the second term, "COMPARA_ESERCIZIO_%d"
		// becomes "COMPARA_ESERCIZIO_2".
		auto nome = [n](const char* s) { return CString::Formatted(s, n + 1); };
		AddLink(id.esercizio, nome("COMPARA_ESERCIZIO_%d"), RUNTIME_CLASS(CIntEdit), &t.Esercizio);
		t.Esercizio.SetFieldRule(FieldRule::AnYear());
		AddLink(id.meseDa, nome("COMPARA_MESE_DA_%d"), RUNTIME_CLASS(CIntEdit), &t.MeseDa);
		AddLink(id.meseA, nome("COMPARA_MESE_A_%d"), RUNTIME_CLASS(CIntEdit), &t.MeseA);
		// Radio groups 2n+1 and 2n+2 give term 1 groups 1 and 2 and term 2 groups 3 and 4. Each
		// term's model-or-grouping choice and main-or-numbered choice are therefore exclusive only
		// within that term.
		AddRadio(id.isModello, nome("COMPARA_ISMODELLO_%d"), &t.IsModello, 2 * n + 1);
		AddRadio(id.isRaggrupp, nome("COMPARA_ISRAGGRUPP_%d"), &t.IsRaggrupp, 2 * n + 1);
		// Stores the code control so that OnModelloRaggruppChanged can swap its lookup. It starts
		// on the model hot link, which matches the IsModello default.
		pDoc->m_pModelloCtrl[n] = AddLink(id.modello, nome("COMPARA_MODELLO_%d"), RUNTIME_CLASS(CStrEdit), &t.Modello,
										  pDoc->GetHotLink(nome("HKLModello%d")));
		AddLink(id.descri, nome("COMPARA_DESCRI_MODELLO_%d"), RUNTIME_CLASS(CStrStatic), &t.DescriModello);
		AddLink(id.tipoDato, nome("COMPARA_TIPO_DATO_%d"), RUNTIME_CLASS(CEnumCombo), &t.TipoDatoPianoBase);
		AddRadio(id.princ, nome("COMPARA_VALORE_PRINC_%d"), &t.ValorePrinc, 2 * n + 2);
		AddRadio(id.colonna, nome("COMPARA_VALORE_COLONNA_%d"), &t.ValoreColonna, 2 * n + 2);
		AddLink(id.nrColonna, nome("COMPARA_VALORE_NR_COLONNA_%d"), RUNTIME_CLASS(CIntEdit), &t.NrColonna);
		AddLink(id.budget, nome("COMPARA_VALORE_BUDGET_%d"), RUNTIME_CLASS(CBoolButton), &t.ValoreBudget);
		AddLink(id.tipoBudget, nome("COMPARA_TIPO_BUDGET_%d"), RUNTIME_CLASS(Kvz_TipoBudgetInputCombo), &t.TipoBudget);
		AddLink(id.proiezMesi, nome("COMPARA_PROIEZI_MESI%d"), RUNTIME_CLASS(CIntEdit), &t.ProiezMesi);
		AddLink(id.proiezTot, nome("COMPARA_PROIEZ_TOTMESI%d"), RUNTIME_CLASS(CIntEdit), &t.ProiezTotMesi);
	}
	// Each term's labels end with its number: the form shows the two side by side.
	SetLabels({{_T("COMPARA_ESERCIZIO_1"), _T("Esercizio 1")},
			   {_T("COMPARA_MESE_DA_1"), _T("Dal mese 1")},
			   {_T("COMPARA_MESE_A_1"), _T("Al mese 1")},
			   {_T("COMPARA_ISMODELLO_1"), _T("Modello 1")},
			   {_T("COMPARA_ISRAGGRUPP_1"), _T("Raggruppamento 1")},
			   {_T("COMPARA_MODELLO_1"), _T("Codice 1")},
			   {_T("COMPARA_DESCRI_MODELLO_1"), _T("Descrizione 1")},
			   {_T("COMPARA_TIPO_DATO_1"), _T("Tipo dato 1")},
			   {_T("COMPARA_VALORE_PRINC_1"), _T("Principale 1")},
			   {_T("COMPARA_VALORE_COLONNA_1"), _T("Colonna numero 1")},
			   {_T("COMPARA_VALORE_NR_COLONNA_1"), _T("Numero colonna 1")},
			   {_T("COMPARA_VALORE_BUDGET_1"), _T("Valore calcolato per il tipo budget 1")},
			   {_T("COMPARA_TIPO_BUDGET_1"), _T("Tipo budget 1")},
			   {_T("COMPARA_PROIEZI_MESI1"), _T("Proiezione mesi 1")},
			   {_T("COMPARA_PROIEZ_TOTMESI1"), _T("Proiezione su 1")},
			   {_T("COMPARA_ESERCIZIO_2"), _T("Esercizio 2")},
			   {_T("COMPARA_MESE_DA_2"), _T("Dal mese 2")},
			   {_T("COMPARA_MESE_A_2"), _T("Al mese 2")},
			   {_T("COMPARA_ISMODELLO_2"), _T("Modello 2")},
			   {_T("COMPARA_ISRAGGRUPP_2"), _T("Raggruppamento 2")},
			   {_T("COMPARA_MODELLO_2"), _T("Codice 2")},
			   {_T("COMPARA_DESCRI_MODELLO_2"), _T("Descrizione 2")},
			   {_T("COMPARA_TIPO_DATO_2"), _T("Tipo dato 2")},
			   {_T("COMPARA_VALORE_PRINC_2"), _T("Principale 2")},
			   {_T("COMPARA_VALORE_COLONNA_2"), _T("Colonna numero 2")},
			   {_T("COMPARA_VALORE_NR_COLONNA_2"), _T("Numero colonna 2")},
			   {_T("COMPARA_VALORE_BUDGET_2"), _T("Valore calcolato per il tipo budget 2")},
			   {_T("COMPARA_TIPO_BUDGET_2"), _T("Tipo budget 2")},
			   {_T("COMPARA_PROIEZI_MESI2"), _T("Proiezione mesi 2")},
			   {_T("COMPARA_PROIEZ_TOTMESI2"), _T("Proiezione su 2")}});
}
