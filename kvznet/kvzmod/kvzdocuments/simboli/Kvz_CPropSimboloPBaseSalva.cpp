// Loading, field states, checking and saving of a base-plan symbol, and the tick and sign
// handlers of the cost-centre/job grid.
//
// The save is one transaction: the registry row, the definition, the explicit selection, the
// splits the selection needs and their base-plan headers and months go in together or not at
// all. Ticking a row writes nothing: the splits a tick asks for are written by the save.
#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CPropSimboloPBaseDoc.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CentroDelConto.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_NomiValidazione.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"

namespace {
// Loads a base-plan symbol's definition and registry row into the document, keeps field read-only
// states and dependent resets in step with the switches and operators, checks the entries and
// saves them. CaricaSimbolo copies the definition's columns through PerOgniCampo and records which
// kind of selection was stored (m_bElencoSalvato, m_bPerCdcCommSalvato, m_bEsternaSalvata).
// RigheNonMostrate compares those flags with the current ones to decide which stored list rows
// survive a save. SalvaSimbolo runs VerificaSimbolo, then within one transaction writes the
// registry row and the definition, and calls ScriviSelezione, which rewrites the list and adds new
// splits through ScriviSplitSelezionati. CancellaCdcCommNonSelezionati then adds or removes
// base-plan headers and months. The tick and sign handlers adjust counters, pair signs and
// modified flags that the save later reads.
const char* const kSource = "PropSimboloPBase";

// Looks up the text for this file's source key kSource; every message shown in the file goes
// through it.
CString Testo(LPCTSTR szTesto)
{
	return AfxLoadSourceString(szTesto, kSource);
}

// Raised inside the save when a step cannot go on; the message was shown already.
struct SalvataggioFallito
{
};

// The document's fields and the definition's columns they are stored in, one to one.
void PerOgniCampo(Kvz_CPropSimboloPBaseDoc& d, Kvz_TSimboliPianoBase& r,
				  const std::function<void(DataObj& documento, DataObj& colonna)>& f)
{
	// The same order serves both directions: CaricaSimbolo passes a lambda that assigns column to
	// document, SalvaSimbolo one that assigns document to column, so a field added here is loaded
	// and saved alike. Year, model, f_SelContoVuoto and the list flags are not covered and are
	// handled by the callers.
	f(d.m_NomeSimbolo, r.f_NomeSimbolo);
	f(d.m_Annotazioni, r.f_Annotazioni);
	f(d.m_SelSaldo, r.f_SelSaldo);
	f(d.m_SelRateo, r.f_SelRateo);
	f(d.m_SelTotAss, r.f_SelTotAss);
	f(d.m_SelBudget, r.f_SelBudget);
	f(d.m_TipoBudget, r.f_TipoBudget);
	f(d.m_AggregFunction, r.f_AggregFunction);
	f(d.m_WhereEs, r.f_WhereEs);
	f(d.m_TipoOpeEs, r.f_TipoOpeEs);
	f(d.m_ValDaEsConst, r.f_ValDaEsConst);
	f(d.m_ValDaEsSymb, r.f_ValDaEsSymb);
	f(d.m_ValDaEs, r.f_ValDaEs);
	f(d.m_ValAEsConst, r.f_ValAEsConst);
	f(d.m_ValAEsSymb, r.f_ValAEsSymb);
	f(d.m_ValAEs, r.f_ValAEs);
	f(d.m_WhereMese, r.f_WhereMese);
	f(d.m_TipoOpeMese, r.f_TipoOpeMese);
	f(d.m_ValDaMeseConst, r.f_ValDaMeseConst);
	f(d.m_ValDaMeseSymb, r.f_ValDaMeseSymb);
	f(d.m_ValDaMese, r.f_ValDaMese);
	f(d.m_ValAMeseConst, r.f_ValAMeseConst);
	f(d.m_ValAMeseSymb, r.f_ValAMeseSymb);
	f(d.m_ValAMese, r.f_ValAMese);
	f(d.m_WhereConto, r.f_WhereConto);
	f(d.m_WhereCdcComm, r.f_WhereCdcComm);
	f(d.m_TipoOpeConto, r.f_TipoOpeConto);
	f(d.m_ValDaConto, r.f_ValDaConto);
	f(d.m_ValAConto, r.f_ValAConto);
	f(d.m_WhereSaldo, r.f_WhereSaldo);
	f(d.m_TipoOpeSaldo, r.f_TipoOpeSaldo);
	f(d.m_ValDaSaldo, r.f_ValDaSaldo);
	f(d.m_ValASaldo, r.f_ValASaldo);
	f(d.m_WhereRateo, r.f_WhereRateo);
	f(d.m_TipoOpeRateo, r.f_TipoOpeRateo);
	f(d.m_ValDaRateo, r.f_ValDaRateo);
	f(d.m_ValARateo, r.f_ValARateo);
	f(d.m_WhereTotAss, r.f_WhereTotAss);
	f(d.m_TipoOpeTotAss, r.f_TipoOpeTotAss);
	f(d.m_ValDaTotAss, r.f_ValDaTotAss);
	f(d.m_ValATotAss, r.f_ValATotAss);
}

// A from/to group: the switch, the operator, the two ends with their constant/symbolic
// choices (null where the group has none).
struct Gruppo
{
	DataBool& where;
	DataEnum& ope;
	// Pointers rather than references, so a group without the constant/symbolic choice can hold
	// null; AggiornaStatoControlli dereferences them without a check, and both groups it builds
	// set all four.
	DataBool* daConst;
	DataBool* daSymb;
	DataObj& da;
	DataBool* aConst;
	DataBool* aSymb;
	DataObj& a;
};

const int kOpeTra = 6;    // "between" of the comparison operators
const int kOpeElenco = 8;  // the symbol's own list of accounts
}  // namespace

// ---- opening ------------------------------------------------------------------------------------

void Kvz_CPropSimboloPBaseDoc::CaricaSimbolo()
{
	// Read on the read-only session. When no definition is found, the document fields keep their
	// current values.
	Kvz_TRSimboliPianoBase definizione(this);
	definizione.SetSqlSession(GetReadOnlySqlSession());
	const DataInt esercizio = EsercizioSimbolo();
	if (definizione.FindRecord(esercizio, m_NomeSimbolo, m_Modello) == TableReader::FOUND)
	{
		Kvz_TSimboliPianoBase& r = *definizione.GetRecord();
		PerOgniCampo(*this, r, [](DataObj& documento, DataObj& colonna) { documento.Assign(colonna); });
		// One stored flag feeds two fields, m_SelContiCdcComm being its opposite, so after a load
		// exactly one of "all accounts of the centre/job" and "listed accounts" is set.
		m_TuttiContiDelCdcComm = r.f_SelContoVuoto;
		m_SelContiCdcComm = r.f_SelContoVuoto != TRUE;
	}
	// Outside the list operator the selection is always by account, so the cost-centre/job switch
	// is forced off; this runs also when no definition was found.
	if (m_TipoOpeConto.GetItemValue() != kOpeElenco)
	{
		m_WhereConto = TRUE;
		m_WhereCdcComm = FALSE;
	}
	// Kept as the name the symbol was loaded under.
	m_OldNomeSimbolo = m_NomeSimbolo;
	Kvz_TRAnagSimboli anagrafica(this);
	anagrafica.SetSqlSession(GetReadOnlySqlSession());
	if (anagrafica.FindRecord(esercizio, m_NomeSimbolo, m_Modello) == TableReader::FOUND)
	{
		m_UsaAziendaEsterna = anagrafica.GetRecord()->f_UsaAziendaEsterna;
		m_Azienda = anagrafica.GetRecord()->f_Azienda;
	}
	// m_AziendaCorrente is the opposite of the external-company flag, which keeps its previous
	// value when no registry row is found.
	m_AziendaCorrente = m_UsaAziendaEsterna != TRUE;
	// Snapshots of what is stored: RigheNonMostrate keeps stored rows only while the current
	// operator, cost-centre/job switch and company flag still match them.
	m_bElencoSalvato = m_TipoOpeConto.GetItemValue() == kOpeElenco;
	m_bPerCdcCommSalvato = m_WhereCdcComm == TRUE;
	m_bEsternaSalvata = m_UsaAziendaEsterna == TRUE;
	FiltriDelSimbolo();
	AggiornaStatoControlli();
}

void Kvz_CPropSimboloPBaseDoc::FiltriDelSimbolo()
{
	// What was remembered is a default for a new symbol: a stored one is shown whole.
	LeggiImpostazioni();
	// The account filters go back to "all accounts", with no segment and no cost-centre/job range,
	// overriding what LeggiImpostazioni just loaded.
	m_TuttiConti = TRUE;
	m_Economici = FALSE;
	m_Patrimoniali = FALSE;
	m_SelMastri = FALSE;
	for (int k = 1; k <= 7; ++k)
		SelSeg(k) = FALSE;
	m_CdcCommDa.Clear();
	m_CdcCommA.Clear();
	const ElencoSalvato salvato = LeggiElencoSalvato();
	// The kind shown follows the stored rows: only centres gives m_Centri, only jobs gives
	// m_Commesse, both or neither gives m_Entrambi. Example: stored rows with a centre and a job
	// leave m_Centri and m_Commesse false and m_Entrambi true.
	m_Centri = salvato.centri && !salvato.commesse;
	m_Commesse = salvato.commesse && !salvato.centri;
	m_Entrambi = m_Centri != TRUE && m_Commesse != TRUE;
}

std::vector<Kvz_CPropSimboloPBaseDoc::RigaSalvata> Kvz_CPropSimboloPBaseDoc::RigheNonMostrate()
{
	// Returns the stored list rows the grids do not show, so ScriviSelezione can write them back
	// after deleting all of the symbol's rows; VerificaSimbolo also counts them as a selection.
	std::vector<RigaSalvata> tenute;
	// Another kind of selection, or another company's, replaces the stored one.
	if (!m_bElencoSalvato || m_TipoOpeConto.GetItemValue() != kOpeElenco ||
		m_bPerCdcCommSalvato != (m_WhereCdcComm == TRUE) || m_bEsternaSalvata != (m_UsaAziendaEsterna == TRUE))
		return tenute;
	const ElencoSalvato salvato = LeggiElencoSalvato();
	for (const RigaSalvata& r : salvato.righe)
	{
		bool bMostrata = false;
		// By cost centre/job a stored row is shown when a grid row has its code and kind; by
		// account, when a grid row has its account.
		if (m_WhereCdcComm == TRUE)
		{
			for (int i = 0; i < m_pDBTSelCdcComm->GetSize() && !bMostrata; ++i)
			{
				const Kvz_ViewCdcCommesse* pCdc = m_pDBTSelCdcComm->GetCdcComm(i);
				if (pCdc->f_CentroCommessa != r.cdcComm || pCdc->f_Tipo.GetItemValue() != r.tipo.GetItemValue())
					continue;
				bMostrata = true;
				// A ticked cost centre/job whose accounts were never listed keeps its stored ones.
				if (pCdc->l_Sel == TRUE && m_SelContiCdcComm == TRUE)
				{
					bool bConti = false;
					for (int j = 0; j < m_CdcCommConti.GetSize() && !bConti; ++j)
					{
						const Kvz_TEnhCentriCommesseContiKvz* p = m_CdcCommConti.GetAt(j);
						bConti = p->f_CentroCommessa == r.cdcComm && p->f_Tipo.GetItemValue() == r.tipo.GetItemValue();
					}
					bMostrata = bConti;
				}
			}
		}
		else
		{
			for (int i = 0; i < m_pDBTSelConti->GetSize() && !bMostrata; ++i)
				bMostrata = m_pDBTSelConti->GetConto(i)->f_ContoKvz == r.conto;
		}
		// Example: stored accounts A and B with only A in the account grid returns B alone.
		if (!bMostrata)
			tenute.push_back(r);
	}
	return tenute;
}

// ---- field states -------------------------------------------------------------------------------

void Kvz_CPropSimboloPBaseDoc::AggiornaStatoControlli()
{
	AggiornaStatoAzienda();
	// Mode 1 locks the name; the budget kind is editable only with its switch on, and the
	// cost-centre/job switch only under the list operator.
	m_NomeSimbolo.SetReadOnly(m_ModoDoc.GetItemValue() == 1);
	m_TipoBudget.SetReadOnly(m_SelBudget != TRUE);
	const BOOL bElenco = m_TipoOpeConto.GetItemValue() == kOpeElenco;
	m_WhereCdcComm.SetReadOnly(!bElenco);

	// Year and month: the upper end applies to a range only; a year without its switch goes
	// back to "the formula's year".
	Gruppo anni{m_WhereEs, m_TipoOpeEs, &m_ValDaEsConst, &m_ValDaEsSymb, m_ValDaEs, &m_ValAEsConst, &m_ValAEsSymb, m_ValAEs};
	Gruppo mesi{m_WhereMese,	   m_TipoOpeMese,   &m_ValDaMeseConst, &m_ValDaMeseSymb,
				m_ValDaMese,	   &m_ValAMeseConst, &m_ValAMeseSymb, m_ValAMese};
	// In each group the operator and lower-end flags are editable once the switch is on, the
	// upper-end flags only for "between"; an end whose symbolic flag is set is locked itself while
	// its flags stay editable.
	for (Gruppo* g : {&anni, &mesi})
	{
		const BOOL bWhere = g->where == TRUE;
		const BOOL bTra = bWhere && g->ope.GetItemValue() == kOpeTra;
		g->ope.SetReadOnly(!bWhere);
		g->daConst->SetReadOnly(!bWhere);
		g->daSymb->SetReadOnly(!bWhere);
		g->da.SetReadOnly(!bWhere || *g->daSymb == TRUE);
		g->aConst->SetReadOnly(!bTra);
		g->aSymb->SetReadOnly(!bTra);
		g->a.SetReadOnly(!bTra || *g->aSymb == TRUE);
		// The month's range is reset by its operator alone, the year's by switch and operator.
		const BOOL bAzzeraA = g == &anni ? !bTra : g->ope.GetItemValue() != kOpeTra;
		if (bAzzeraA)
		{
			g->a.Clear();
			*g->aConst = TRUE;
			*g->aSymb = FALSE;
		}
	}
	// The month has no such reset: its lower end keeps its value when its switch is off.
	if (m_WhereEs != TRUE)
	{
		m_ValDaEs.Clear();
		m_ValDaEsConst = TRUE;
		m_ValDaEsSymb = FALSE;
	}

	// The upper account end is used by "between" and by the list; under any other operator it is
	// emptied.
	const BOOL bRangeConti = m_TipoOpeConto.GetItemValue() == kOpeTra || bElenco;
	m_ValAConto.SetReadOnly(!bRangeConti);
	if (!bRangeConti)
		m_ValAConto.Clear();
	// The account-class filters and the seven segment flags are editable only under the list
	// operator.
	for (DataBool* p : {&m_Economici, &m_Patrimoniali, &m_TuttiConti, &m_SelMastri})
		p->SetReadOnly(!bElenco);
	for (int k = 1; k <= 7; ++k)
		SelSeg(k).SetReadOnly(!bElenco);

	struct Importo
	{
		DataBool& where;
		DataEnum& ope;
		DataMon& da;
		DataMon& a;
	};
	// Unlike year and month, each amount empties both unused ends: the upper one unless "between"
	// with the switch on, the lower one unless the switch is on.
	for (const Importo& i : {Importo{m_WhereSaldo, m_TipoOpeSaldo, m_ValDaSaldo, m_ValASaldo},
							 Importo{m_WhereRateo, m_TipoOpeRateo, m_ValDaRateo, m_ValARateo},
							 Importo{m_WhereTotAss, m_TipoOpeTotAss, m_ValDaTotAss, m_ValATotAss}})
	{
		const BOOL bWhere = i.where == TRUE;
		const BOOL bTra = bWhere && i.ope.GetItemValue() == kOpeTra;
		i.ope.SetReadOnly(!bWhere);
		i.da.SetReadOnly(!bWhere);
		i.a.SetReadOnly(!bTra);
		if (!bTra)
			i.a.Clear();
		if (!bWhere)
			i.da.Clear();
	}
	UpdateDataView();
}

// Batch mode gets the same field states as interactive editing.
void Kvz_CPropSimboloPBaseDoc::DisableControlsForBatch()
{
	AggiornaStatoControlli();
}

// ---- checking -----------------------------------------------------------------------------------

BOOL Kvz_CPropSimboloPBaseDoc::VerificaSimbolo()
{
	// Shows the message, moves the focus to the field when one is given and yields FALSE, so each
	// check returns it directly; checks run in order and the first failure stops the rest.
	auto rifiuta = [&](const CString& testo, const DataObj* pFocus) {
		AfxMessageBox(testo);
		if (pFocus)
			SetCtrlFocus(*pFocus);
		return FALSE;
	};
	// ControllaNome returns an empty text when the name passes; its second argument is whether the
	// mode differs from 1.
	const CString errNome = ControllaNome(m_NomeSimbolo, m_ModoDoc.GetItemValue() != 1, kSource);
	if (!errNome.IsEmpty())
		return rifiuta(errNome, &m_NomeSimbolo);
	if (m_WhereEs == TRUE)
	{
		// An end is required only when given as a constant, so a symbolic end needs no value here;
		// the upper end is checked only for "between".
		if (m_ValDaEsConst == TRUE && m_ValDaEs.IsEmpty())
			return rifiuta(Testo(_T("Indicare l'esercizio.")), &m_ValDaEs);
		if (m_TipoOpeEs.GetItemValue() == kOpeTra && m_ValAEsConst == TRUE && m_ValAEs.IsEmpty())
			return rifiuta(Testo(_T("Indicare l'esercizio.")), &m_ValAEs);
	}
	if (m_WhereMese == TRUE)
	{
		if (m_ValDaMeseConst == TRUE && m_ValDaMese.IsEmpty())
			return rifiuta(Testo(_T("Indicare il mese.")), &m_ValDaMese);
		if (m_TipoOpeMese.GetItemValue() == kOpeTra && m_ValAMeseConst == TRUE && m_ValAMese.IsEmpty())
			return rifiuta(Testo(_T("Indicare il mese.")), &m_ValAMese);
		// A month given as a constant is a month of the year.
		const int nDa = m_ValDaMese.GetValue(), nA = m_ValAMese.GetValue();
		// Example: a constant lower month of 13 is refused with 13 in the message and the focus on
		// that field.
		if (m_ValDaMeseConst == TRUE && (nDa < 1 || nDa > 12))
			return rifiuta(CString::Formatted(Testo(_T("Mese da: %d è fuori dall'intervallo da 1 a 12.")), nDa),
						   &m_ValDaMese);
		if (m_TipoOpeMese.GetItemValue() == kOpeTra && m_ValAMeseConst == TRUE && (nA < 1 || nA > 12))
			return rifiuta(CString::Formatted(Testo(_T("Mese a: %d è fuori dall'intervallo da 1 a 12.")), nA),
						   &m_ValAMese);
	}
	const int opeConto = m_TipoOpeConto.GetItemValue();
	// Every operator but the list needs a lower account, and "between" also needs the upper one.
	if (opeConto != kOpeElenco && m_ValDaConto.IsEmpty())
		return rifiuta(Testo(_T("Indicare il conto.")), &m_ValDaConto);
	if (opeConto == kOpeTra && m_ValAConto.IsEmpty())
		return rifiuta(Testo(_T("Indicare il conto.")), &m_ValAConto);
	// The list passes with nothing ticked while RigheNonMostrate still returns stored rows, since
	// the save writes those back.
	if (opeConto == kOpeElenco && m_nSelezionati.GetValue() < 1 && RigheNonMostrate().empty())
		return rifiuta(Testo(_T("Selezionare almeno un conto.")), nullptr);
	struct Importo
	{
		DataBool& where;
		DataEnum& ope;
		DataMon& da;
		DataMon& a;
		LPCTSTR szMessaggio;
	};
	for (const Importo& i : {Importo{m_WhereSaldo, m_TipoOpeSaldo, m_ValDaSaldo, m_ValASaldo, _T("Indicare il saldo.")},
							 Importo{m_WhereRateo, m_TipoOpeRateo, m_ValDaRateo, m_ValARateo, _T("Indicare il rateo.")},
							 Importo{m_WhereTotAss, m_TipoOpeTotAss, m_ValDaTotAss, m_ValATotAss,
									 _T("Indicare il totale assestato.")}})
	{
		// An amount is checked only with its switch on; its own message key goes through Testo.
		if (i.where != TRUE)
			continue;
		if (i.da.IsEmpty())
			return rifiuta(Testo(i.szMessaggio), &i.da);
		if (i.ope.GetItemValue() == kOpeTra && i.a.IsEmpty())
			return rifiuta(Testo(i.szMessaggio), &i.a);
	}
	// Aggregation value 5 is accepted only when year, month and account are all compared with
	// operator 0; otherwise the message is shown and no field takes the focus.
	if (m_AggregFunction.GetItemValue() == 5 &&
		!(m_WhereEs == TRUE && m_TipoOpeEs.GetItemValue() == 0 && m_WhereMese == TRUE &&
		  m_TipoOpeMese.GetItemValue() == 0 && opeConto == 0))
	{
		AfxMessageBox(Testo(_T("La condizione di estrazione e di ricerca indicata non e' univoca (estrae piu' di una ")
							_T("riga dal database).")));
		return FALSE;
	}
	// Compared by an operator, the month of the calculation sums the months it takes: an average,
	// a maximum or a minimum of them is no sum of the months'.
	if (Kvz_SommaMesiDelCalcolo(m_ValDaMeseConst == TRUE, m_TipoOpeMese.GetItemValue(), m_ValAMeseConst == TRUE) &&
		m_AggregFunction.GetItemValue() != 0 && m_AggregFunction.GetItemValue() != 2)
		return rifiuta(Testo(_T("Il mese del calcolo con un operatore diverso da \"=\" vuole la somma o il conteggio.")),
					   &m_AggregFunction);
	// Accounts of several grouping levels count the same amounts more than once: said, not
	// refused (a user may mean it). Another company's accounts are not at hand here.
	if (opeConto != kOpeElenco && m_UsaAziendaEsterna != TRUE)
	{
		try
		{
			// A warning only: a database error while reading the accounts is shown, and the check
			// still returns TRUE.
			const CString livelli = Kvz_TestoLivelliConti(
				m_NomeSimbolo.GetString(), Kvz_ContiDellaCondizione(AfxGetDefaultSqlConnection(), EsercizioSimbolo(),
																   opeConto, m_ValDaConto, m_ValAConto));
			if (!livelli.IsEmpty())
				AfxMessageBox(livelli, MB_OK | MB_ICONWARNING);
		}
		catch (const SqlException& e)
		{
			e.ShowError();
		}
	}
	return TRUE;
}

// ---- saving -------------------------------------------------------------------------------------

BOOL Kvz_CPropSimboloPBaseDoc::SalvaSimbolo()
{
	// The checks run before the transaction opens, so a refused entry writes nothing.
	if (!VerificaSimbolo())
		return FALSE;
	SetProgressText(Testo(_T("Salvataggio del simbolo in corso...")));
	// SalvaInTransazione receives the writes as a lambda; a FALSE from any step, or a
	// SalvataggioFallito thrown by the helpers and turned into FALSE here, gives up the save.
	const BOOL bOk = SalvaInTransazione(
		[&](SqlSession* pSession) -> BOOL {
			try
			{
				if (!ScriviAnagrafica(pSession, m_NomeSimbolo, KVZ_SIMBOLO_PBASE))
					return FALSE;
				const DataInt esercizio = EsercizioSimbolo();
				Kvz_TUSimboliPianoBase definizione(this);
				definizione.SetSqlSession(pSession);
				definizione.SetAutocommit(TRUE);
				// Both found and not found are accepted, so the same record serves an existing
				// definition and a missing one; any other find result ends the save.
				const TableReader::FindResult trovataDef =
					definizione.FindRecord(esercizio, m_NomeSimbolo, m_Modello, FALSE);
				if (trovataDef != TableReader::FOUND && trovataDef != TableReader::NOT_FOUND)
					return FALSE;
				Kvz_TSimboliPianoBase& r = *definizione.GetRecord();
				PerOgniCampo(*this, r, [](DataObj& documento, DataObj& colonna) { colonna.Assign(documento); });
				// Year and model are set after the copy, and the list flags come from fields
				// PerOgniCampo does not cover.
				r.f_Esercizio = esercizio;
				r.f_ModelloRiclassific = m_Modello;
				r.f_SelContoVuoto = m_TuttiContiDelCdcComm;
				r.f_ElencoContiCdcComm = m_SelContiCdcComm;
				r.f_ElencoConti = m_TipoOpeConto.GetItemValue() == kOpeElenco;
				if (!definizione.UpdateRecord())
					return FALSE;
				// Order matters: CancellaCdcCommNonSelezionati queries the list rows
				// ScriviSelezione has just written to tell which splits are still selected.
				ScriviSelezione();
				CancellaCdcCommNonSelezionati();
				return TRUE;
			}
			catch (const SalvataggioFallito&)
			{
				return FALSE;
			}
		},
		kSource);
	// What was done stays as the last word of the save.
	SetProgressText(bOk ? CString::Formatted(Testo(_T("Simbolo %s salvato (modello %s, esercizio %d).")),
											 m_NomeSimbolo.GetString().GetString(), m_Modello.GetString().GetString(),
											 static_cast<int>(EsercizioSimbolo().GetValue()))
						: CString());
	// On failure the progress text set at the end is empty.
	return bOk;
}

void Kvz_CPropSimboloPBaseDoc::ScriviSelezione()
{
	const DataInt esercizio = EsercizioSimbolo();
	SqlSession* pSession = GetUpdatableSqlSession();
	// Read before the delete below, since RigheNonMostrate reads the stored list that the delete
	// removes.
	const std::vector<RigaSalvata> tenute = RigheNonMostrate();
	Kvz_TElencoContiSimboloPBase elenco;
	// Every earlier row of the symbol goes, whatever its operator. The symbol's save gives up on
	// any error: on a server the writes go without waiting, with the transaction's next statement.
	pSession->SendSQL(CString::Formatted("DELETE FROM %s WHERE %s = ? AND %s = ? AND %s = ?",
										 elenco.GetTableName().GetString(),
										 elenco.GetColumnName(&elenco.f_NomeSimbolo).GetString(),
										 elenco.GetColumnName(&elenco.f_ModelloRiclassific).GetString(),
										 elenco.GetColumnName(&elenco.f_Esercizio).GetString()),
					  {&m_NomeSimbolo, &m_Modello, &esercizio});
	// Under any other operator the symbol has no list, and the delete alone is the result.
	if (m_TipoOpeConto.GetItemValue() != kOpeElenco)
		return;

	SqlTable t(&elenco, pSession, this);
	t.Open(TRUE);
	t.SetAutocommit(TRUE);
	t.SetSendNewRows();
	// Each call appends one row for this symbol, year and model; rows without an account or cost
	// centre/job get an empty DataStr there.
	auto scrivi = [&](const DataStr& conto, const DataEnum& tipo, const DataStr& cdcComm, const DataEnum& segno,
					  BOOL bContoVuoto) {
		t.AddNew();
		elenco.f_Esercizio = esercizio;
		elenco.f_ModelloRiclassific = m_Modello;
		elenco.f_NomeSimbolo = m_NomeSimbolo;
		elenco.f_ContoSelez = conto;
		elenco.f_TipoCentroComm = tipo;
		elenco.f_CentroCommessa = cdcComm;
		elenco.f_SegnoConto = segno;
		elenco.f_SelContoVuoto = bContoVuoto;
		t.Update();
	};
	// By account: each ticked account writes one row per pair in m_ContiCdcComm not flagged
	// l_Modified, with the pair's sign; an account without such a pair writes one row of kind 0,
	// no cost centre/job and the account's sign. Example: A with pairs A/C1 and A/C2 gives two
	// rows, B with none gives one.
	if (m_WhereConto == TRUE)
	{
		for (int i = 0; i < m_pDBTSelConti->GetSize(); ++i)
		{
			const Kvz_TEnhAnagContiKvz* pConto = m_pDBTSelConti->GetConto(i);
			if (pConto->l_Sel != TRUE)
				continue;
			BOOL bCoppie = FALSE;
			for (int j = 0; j < m_ContiCdcComm.GetSize(); ++j)
			{
				const Kvz_TEnhCentriCommesseContiKvz* p = m_ContiCdcComm.GetAt(j);
				if (p->f_ContoKvz != pConto->f_ContoKvz || p->l_Modified == TRUE)
					continue;
				scrivi(pConto->f_ContoKvz, p->f_Tipo, p->f_CentroCommessa, p->l_SegnoConto, FALSE);
				bCoppie = TRUE;
			}
			if (!bCoppie)
				scrivi(pConto->f_ContoKvz, DataEnum(E_KVZ_TIPOCENTROCOMM, 0), DataStr(), pConto->l_SegnoConto, FALSE);
		}
	}
	else if (m_WhereCdcComm == TRUE)
	{
		// By cost centre/job: with listed accounts, each pair of the centre and kind gives a row
		// with the account's sign, so a ticked centre without pairs writes no row; otherwise one
		// row without account carries the centre's sign and the "all accounts" flag.
		for (int i = 0; i < m_pDBTSelCdcComm->GetSize(); ++i)
		{
			const Kvz_ViewCdcCommesse* pCdc = m_pDBTSelCdcComm->GetCdcComm(i);
			if (pCdc->l_Sel != TRUE)
				continue;
			if (m_SelContiCdcComm == TRUE)
			{
				for (int j = 0; j < m_CdcCommConti.GetSize(); ++j)
				{
					const Kvz_TEnhCentriCommesseContiKvz* p = m_CdcCommConti.GetAt(j);
					if (p->f_CentroCommessa == pCdc->f_CentroCommessa &&
						p->f_Tipo.GetValue() == pCdc->f_Tipo.GetValue())
						scrivi(p->f_ContoKvz, pCdc->f_Tipo, pCdc->f_CentroCommessa, p->l_SegnoConto, FALSE);
				}
			}
			else
				scrivi(DataStr(), pCdc->f_Tipo, pCdc->f_CentroCommessa, pCdc->l_SegnoConto, m_TuttiContiDelCdcComm);
		}
	}
	// What the grids did not show stays as it was.
	for (const RigaSalvata& r : tenute)
		scrivi(r.conto, r.tipo, r.cdcComm, r.segno, r.contoVuoto == TRUE);
	// The list table is closed before the splits are written.
	t.Close();
	ScriviSplitSelezionati();
}

// The splits the ticks asked for that do not exist yet; a pair without an account is no split.
void Kvz_CPropSimboloPBaseDoc::ScriviSplitSelezionati()
{
	// Another company's accounts and splits are that company's: here only the list is written.
	if (m_UsaAziendaEsterna == TRUE)
		return;
	// Pairs come from the account-side array under WhereConto and from the centre-side one under
	// WhereCdcComm; with neither switch on there is nothing to write.
	Kvz_ArrayContiCdcComm* pCoppie = m_WhereConto == TRUE ? &m_ContiCdcComm : m_WhereCdcComm == TRUE ? &m_CdcCommConti : nullptr;
	if (!pCoppie)
		return;
	Kvz_TCentriCommesseContiKvz split;
	SqlTable t(&split, GetUpdatableSqlSession(), this);
	t.Open(TRUE);
	t.SetAutocommit(TRUE);
	// One query filtered by year, account, kind and cost centre/job is prepared once and rerun for
	// each pair.
	t.SelectAll();
	t.AddParam("Eserc", split.f_Esercizio);
	t.AddFilterColumn(split.f_Esercizio);
	t.AddParam("Conto", split.f_ContoKvz);
	t.AddFilterColumn(split.f_ContoKvz);
	t.AddParam("Tipo", split.f_Tipo);
	t.AddFilterColumn(split.f_Tipo);
	t.AddParam("CdcComm", split.f_CentroCommessa);
	t.AddFilterColumn(split.f_CentroCommessa);
	const DataInt esercizio = EsercizioSimbolo();
	for (int i = 0; i < pCoppie->GetSize(); ++i)
	{
		const Kvz_TEnhCentriCommesseContiKvz* p = pCoppie->GetAt(i);
		if (p->f_ContoKvz.IsEmpty() || p->f_CentroCommessa.IsEmpty())
			continue;
		// Under WhereConto only the pairs of ticked accounts are part of the symbol.
		if (m_WhereConto == TRUE)
		{
			bool bContoSel = false;
			for (int j = 0; j < m_pDBTSelConti->GetSize() && !bContoSel; ++j)
				bContoSel = m_pDBTSelConti->GetConto(j)->l_Sel == TRUE &&
							m_pDBTSelConti->GetConto(j)->f_ContoKvz == p->f_ContoKvz;
			if (!bContoSel)
				continue;
		}
		t.SetParamValue("Eserc", esercizio);
		t.SetParamValue("Conto", p->f_ContoKvz);
		t.SetParamValue("Tipo", p->f_Tipo);
		t.SetParamValue("CdcComm", p->f_CentroCommessa);
		// An existing split is left as it is, whoever inserted it.
		t.Query();
		if (!t.IsEOF())
			continue;
		CString descrizione;
		// The description comes from the matching grid row: with several matches the last wins,
		// with none it stays empty.
		for (int j = 0; j < m_pDBTSelCdcComm->GetSize(); ++j)
		{
			const Kvz_ViewCdcCommesse* pCdc = m_pDBTSelCdcComm->GetCdcComm(j);
			if (pCdc->f_CentroCommessa == p->f_CentroCommessa && pCdc->f_Tipo.GetValue() == p->f_Tipo.GetValue())
				descrizione = pCdc->f_Descrizione.GetString();
		}
		t.AddNew();
		split.f_Esercizio = esercizio;
		split.f_ContoKvz = p->f_ContoKvz;
		split.f_CentroCommessa = p->f_CentroCommessa;
		// Kind 1 is kept; any other value is written as 0.
		split.f_Tipo = DataEnum(E_KVZ_TIPOCENTROCOMM, p->f_Tipo.GetItemValue() == 1 ? 1 : 0);
		split.f_Descrizione = descrizione;
		// Marked as inserted by a symbol with no share; LeggiSplitDeiCodici reads only splits with
		// that mark.
		split.f_InseritoManualmente = FALSE;
		split.f_PercRipartizione = 0.0;
		split.f_InseritoDaSimbolo = TRUE;
		t.Update();
	}
	t.Close();
}

// ---- splits and base plan that follow the selection --------------------------------------------

std::vector<DataStr> Kvz_CPropSimboloPBaseDoc::CodiciConSelezioneCambiata()
{
	// The accounts (or cost centres/jobs) whose selection changed since the grids were filled.
	std::vector<DataStr> cambiati;
	if (m_WhereConto == TRUE)
	{
		for (int i = 0; i < m_pDBTSelConti->GetSize(); ++i)
		{
			const Kvz_TEnhAnagContiKvz* p = m_pDBTSelConti->GetConto(i);
			// A row counts as changed when its tick differs from the one it had when filled, or
			// when its pairs changed, as flagged by OnSelCdcCommChanged on the account.
			if (p->l_SelCommCdcModif == TRUE || (p->l_Sel == TRUE) != (p->l_OldSel == TRUE))
				cambiati.push_back(p->f_ContoKvz);
		}
	}
	else if (m_WhereCdcComm == TRUE)
	{
		for (int i = 0; i < m_pDBTSelCdcComm->GetSize(); ++i)
		{
			const Kvz_ViewCdcCommesse* p = m_pDBTSelCdcComm->GetCdcComm(i);
			if (p->l_SelContiModif == TRUE || (p->l_Sel == TRUE) != (p->l_OldSel == TRUE))
				cambiati.push_back(p->f_CentroCommessa);
		}
	}
	return cambiati;
}

std::vector<std::unique_ptr<Kvz_TCentriCommesseContiKvz>> Kvz_CPropSimboloPBaseDoc::LeggiSplitDeiCodici(
	const std::vector<DataStr>& cambiati, const DataInt& esercizio)
{
	// Read first: the caller then changes the table the cursor walks. By account, then cost
	// centre/job: ordered here when every code is of ASCII characters (asked to order them, a
	// database walks the year's splits by its primary key instead of the few of the codes
	// named), by the database otherwise.
	std::vector<std::unique_ptr<Kvz_TCentriCommesseContiKvz>> splits;
	// The first pass reads unordered; when every code read is ASCII it sorts in memory and stops,
	// otherwise a second pass rereads with the database ordering. The vector is cleared at each
	// pass, so the second does not add to the first.
	for (const bool bOrdinati : {false, true})
	{
		splits.clear();
		Kvz_TCentriCommesseContiKvz split;
		SqlTable tSplit(&split, GetUpdatableSqlSession(), this);
		tSplit.Open(TRUE);
		tSplit.SetAutocommit(TRUE);
		tSplit.SelectAll();
		tSplit.AddParam("Anno", split.f_Esercizio);
		tSplit.AddFilterColumn(split.f_Esercizio);
		tSplit.AddParam("InsDaSimb", split.f_InseritoDaSimbolo);
		tSplit.AddFilterColumn(split.f_InseritoDaSimbolo);
		// One bound parameter per code of the list.
		const DataStr& colonna = m_WhereConto == TRUE ? split.f_ContoKvz : split.f_CentroCommessa;
		CString segnaposti;
		for (size_t i = 0; i < cambiati.size(); ++i)
		{
			// Example: three codes give parameters In0, In1 and In2 and the placeholders "?,?,?".
			const CString nome = CString::Formatted("In%d", static_cast<int>(i));
			tSplit.AddParam(nome, colonna);
			segnaposti += i ? _T(",?") : _T("?");
		}
		tSplit.m_strFilter += CString::Formatted(" AND %s in (%s)", tSplit.GetColumnName(colonna).GetString(),
												 segnaposti.GetString());
		if (bOrdinati)
		{
			tSplit.AddSortColumn(split.f_Esercizio);
			tSplit.AddSortColumn(split.f_ContoKvz);
			tSplit.AddSortColumn(split.f_CentroCommessa);
		}
		else
			tSplit.SetUnordered();
		tSplit.SetParamValue("Anno", esercizio);
		tSplit.SetParamValue("InsDaSimb", DataBool(TRUE));
		for (size_t i = 0; i < cambiati.size(); ++i)
			tSplit.SetParamValue(CString::Formatted("In%d", static_cast<int>(i)), cambiati[i]);
		bool bAscii = true;
		for (tSplit.Query(); !tSplit.IsEOF(); tSplit.MoveNext())
		{
			auto p = std::make_unique<Kvz_TCentriCommesseContiKvz>();
			*p = split;
			bAscii = bAscii && Kvz_SoloAscii(p->f_ContoKvz.GetString()) && Kvz_SoloAscii(p->f_CentroCommessa.GetString());
			splits.push_back(std::move(p));
		}
		tSplit.Close();
		if (bOrdinati)
			break;
		if (bAscii)
		{
			// Within an account and centre, by kind, as the primary key lists them.
			std::stable_sort(splits.begin(), splits.end(), [](const auto& a, const auto& b) {
				// Account first, then cost centre/job, each by the same comparison, and kind
				// breaks ties; stable_sort keeps the read order among equal keys.
				if (const int c = Kvz_ConfrontaComeDatabase(a->f_ContoKvz.GetString(), b->f_ContoKvz.GetString()))
					return c < 0;
				if (const int c = Kvz_ConfrontaComeDatabase(a->f_CentroCommessa.GetString(), b->f_CentroCommessa.GetString()))
					return c < 0;
				return a->f_Tipo.GetItemValue() < b->f_Tipo.GetItemValue();
			});
			break;
		}
	}

	return splits;
}

void Kvz_CPropSimboloPBaseDoc::CancellaCdcCommNonSelezionati()
{
	// A grid not yet filled has had nothing ticked or unticked.
	if (m_UsaAziendaEsterna == TRUE || m_pDBTSelConti->IsFillPending())
		return;
	// The accounts (or cost centres/jobs) whose selection changed since the grids were filled.
	const std::vector<DataStr> cambiati = CodiciConSelezioneCambiata();
	if (cambiati.empty())
		return;

	const DataInt esercizio = EsercizioSimbolo();
	const DataDate oggi = AfxGetApplicationDate();
	const std::vector<std::unique_ptr<Kvz_TCentriCommesseContiKvz>> splits = LeggiSplitDeiCodici(cambiati, esercizio);

	Kvz_TElencoContiSimboloPBase elenco;
	SqlTable tElenco(&elenco, GetUpdatableSqlSession(), this);
	tElenco.Open();
	// The list is searched by year, account, kind and cost centre/job in the rows of any symbol,
	// including those just written; one hit means the split is still selected.
	tElenco.Select(elenco.f_NomeSimbolo);
	tElenco.AddParam("Anno", elenco.f_Esercizio);
	tElenco.AddFilterColumn(elenco.f_Esercizio);
	tElenco.AddParam("Conto", elenco.f_ContoSelez);
	tElenco.AddFilterColumn(elenco.f_ContoSelez);
	tElenco.AddParam("Tipo", elenco.f_TipoCentroComm);
	tElenco.AddFilterColumn(elenco.f_TipoCentroComm);
	tElenco.AddParam("CdcComm", elenco.f_CentroCommessa);
	tElenco.AddFilterColumn(elenco.f_CentroCommessa);

	Jex_TUPianoBaseRighe righe(this);
	righe.SetSqlSession(GetUpdatableSqlSession());
	righe.SetAutocommit(TRUE);
	Kvz_TRAnagContiKvz conti(this);
	conti.SetSqlSession(GetReadOnlySqlSession());
	Kvz_CentriInUso inUso(GetUpdatableSqlSession(), this);

	for (const auto& pSplit : splits)
	{
		const Kvz_TCentriCommesseContiKvz& s = *pSplit;
		tElenco.SetParamValue("Anno", esercizio);
		tElenco.SetParamValue("Conto", s.f_ContoKvz);
		tElenco.SetParamValue("Tipo", s.f_Tipo);
		tElenco.SetParamValue("CdcComm", s.f_CentroCommessa);
		tElenco.Query();
		const bool bSelezionato = !tElenco.IsEOF();

		// An id of 0 or less means the split has no base-plan header yet.
		DataLng id = CercaIDPianoBase(s.f_ContoKvz, s.f_Tipo, s.f_CentroCommessa);
		if (bSelezionato)
		{
			if (id.GetValue() <= 0)
			{
				// A header needs its own id and number before it or its months are written.
				DataLng nuovoId;
				DataStr numero;
				// Both an id and a number are obtained before anything is added; either missing
				// shows the reason and throws, which ends the whole save.
				if (!m_pIDManager->GetNextID(nuovoId) || nuovoId.GetValue() <= 0 ||
					!m_pNumManager->OttieniProssimoNumero(oggi, numero) || numero.IsEmpty())
				{
					AfxMessageBox(Kvz_ConMotivo(
						CString::Formatted(
							Testo(_T("Il piano base del conto %s, centro/commessa %s non ha un identificativo o un ")
								  _T("numero: il simbolo non è stato salvato.")),
							s.f_ContoKvz.GetString().GetString(), s.f_CentroCommessa.GetString().GetString()),
						*m_pIDManager, m_pNumManager.get()));
					throw SalvataggioFallito();
				}
				SqlTable& t = *m_pTblPianoBaseTesta;
				t.AddNew();
				m_PianoBaseTesta.f_IDPianoBase = nuovoId;
				m_PianoBaseTesta.f_DataCreazione = oggi;
				m_PianoBaseTesta.f_ContoKvz = s.f_ContoKvz;
				m_PianoBaseTesta.f_CentroCommessa = s.f_CentroCommessa;
				m_PianoBaseTesta.f_TipoCentroComm = s.f_Tipo;
				m_PianoBaseTesta.f_Esercizio = esercizio;
				// A new header gets budget kind 3, today's date as both creation and last change,
				// and the number as its code.
				m_PianoBaseTesta.f_TipoBudget = DataEnum(E_KVZ_TIPOBUDGET, 3);
				m_PianoBaseTesta.f_CodPianoBase = numero;
				m_PianoBaseTesta.f_DataUltModifica = oggi;
				t.Update();
				id = nuovoId;
			}
			// The account is read once per split so each new month gets its f_TipoMastro; when the
			// account is not found that field is not set.
			const BOOL bConto = conti.FindRecord(esercizio, s.f_ContoKvz) == TableReader::FOUND;
			// Months 1 to 12: an existing month is kept, a missing one is added with its amounts
			// cleared, and any other find result aborts the save. Example: a header with months 1
			// to 6 gains months 7 to 12.
			for (int mese = 1; mese <= 12; ++mese)
			{
				const TableReader::FindResult r = righe.FindRecord(id, DataInt(mese), FALSE);
				if (r == TableReader::FOUND)
					continue;
				if (r != TableReader::NOT_FOUND)
					throw SalvataggioFallito();
				Kvz_TEnhPianoBaseRighe& riga = *righe.GetRecord();
				riga.f_IDPianoBase = id;
				riga.f_Mese = mese;
				riga.f_ContoKvz = s.f_ContoKvz;
				riga.f_CentroCommessa = s.f_CentroCommessa;
				riga.f_TipoCentroComm = s.f_Tipo;
				riga.f_Esercizio = esercizio;
				if (bConto)
					riga.f_TipoMastro = conti.GetRecord()->f_TipoMastro;
				for (DataObj* pImporto : std::initializer_list<DataObj*>{&riga.f_SaldoContabile, &riga.f_SaldoPrecedente, &riga.f_SaldoDiffAccettato,
										  &riga.f_ImportoRateo, &riga.f_RateoDaPrevisionale, &riga.f_TotaleAssestato})
					pImporto->Clear();
				if (!righe.UpdateRecord())
					throw SalvataggioFallito();
			}
			continue;
		}

		// Selected by no symbol any more: a split in use (a share, a budget, amounts in its months, an
		// adjustment line) stays whole, as the rebuild keeps it; any other goes with its plan.
		if (inUso.Uso(s, id, false).InUso())
			continue;
		// The split row itself is deleted by its four key values on the updatable session.
		GetUpdatableSqlSession()->ExecuteSQL(
			CString::Formatted("DELETE FROM %s WHERE %s = ? AND %s = ? AND %s = ? AND %s = ?",
							   s.GetTableName().GetString(), s.GetColumnName(&s.f_Esercizio).GetString(),
							   s.GetColumnName(&s.f_ContoKvz).GetString(), s.GetColumnName(&s.f_Tipo).GetString(),
							   s.GetColumnName(&s.f_CentroCommessa).GetString()),
			{&s.f_Esercizio, &s.f_ContoKvz, &s.f_Tipo, &s.f_CentroCommessa});
		// Without a header id the split had no plan, so there is nothing more to delete.
		if (id.GetValue() <= 0)
			continue;
		Jex_TUPianoBaseTesta testa(this);
		testa.SetSqlSession(GetUpdatableSqlSession());
		testa.SetAutocommit(TRUE);
		// A missing header is no error; a failed delete is, and aborts the save.
		if (testa.FindRecord(id, FALSE) == TableReader::FOUND && !testa.DeleteRecord())
			throw SalvataggioFallito();
		// Each of the twelve months is deleted when found, and a failed delete aborts the save.
		for (int mese = 1; mese <= 12; ++mese)
			if (righe.FindRecord(id, DataInt(mese), FALSE) == TableReader::FOUND && !righe.DeleteRecord())
				throw SalvataggioFallito();
	}
	tElenco.Close();
}

// ---- closing and the commands that save ---------------------------------------------------------

void Kvz_CPropSimboloPBaseDoc::OnCloseDocument()
{
	// The confirmation saved already (it refuses to confirm what it could not save).
	ChiudiConnessioneEsterna();
	// The external connection is closed before the result goes back to the editor and the base
	// class closes the document.
	RestituisciAlEditore(m_bConfermato == TRUE, m_ModoDoc.GetItemValue() != 1, m_NomeSimbolo);
	Kvz_CPropSimboloDoc::OnCloseDocument();
}

void Kvz_CPropSimboloPBaseDoc::OnCopiaInNuovoSimbolo()
{
	// The current symbol is saved first; if that fails the document stays as it is.
	if (!SalvaSimbolo())
		return;
	// Mode 0 with the name and old name emptied turns the document into a new symbol with the same
	// definition; AggiornaStatoControlli then unlocks the name, as the mode is no longer 1.
	m_ModoDoc = DataEnum(E_KVZ_MODODOCSIMBOLO, 0);
	m_NomeSimbolo.Clear();
	m_OldNomeSimbolo.Clear();
	SetCtrlFocus(m_NomeSimbolo);
	AggiornaStatoControlli();
	UpdateDataView();
}

// ---- cost-centre/job ticks and signs ------------------------------------------------------------

void Kvz_CPropSimboloPBaseDoc::OnSelCdcCommChanged()
{
	Kvz_ViewCdcCommesse* pCdc = m_pDBTSelCdcComm->GetCurrentRecord();
	if (!pCdc)
		return;
	// Counters are kept only when m_TipoRiga is not 1, while m_nSelezionati always follows the
	// tick; VerificaSimbolo reads it for the list.
	const BOOL bContatori = m_TipoRiga.GetItemValue() != 1;
	if (pCdc->l_Sel == TRUE)
	{
		if (bContatori)
		{
			Kvz_CPropSimboloPBaseDoc::IncrementaContatore(pCdc->l_ContatoreDettaglio);
			Kvz_CPropSimboloPBaseDoc::IncrementaContatore(pCdc->l_ContatoreGenerale);
		}
		m_nSelezionati = m_nSelezionati + 1;
	}
	else
	{
		if (bContatori)
		{
			Kvz_CPropSimboloPBaseDoc::DecrementaContatore(pCdc->l_ContatoreDettaglio);
			Kvz_CPropSimboloPBaseDoc::DecrementaContatore(pCdc->l_ContatoreGenerale);
		}
		m_nSelezionati = m_nSelezionati - 1;
	}
	// By cost centre/job every account row is updated against the centre, and unticking also
	// decrements the counters of ticked accounts.
	if (m_WhereCdcComm == TRUE)
	{
		for (int i = 0; i < m_pDBTSelConti->GetSize(); ++i)
		{
			Kvz_TEnhAnagContiKvz* pConto = m_pDBTSelConti->GetConto(i);
			if (pConto->l_Sel == TRUE && pCdc->l_Sel != TRUE && bContatori)
			{
				Kvz_CPropSimboloPBaseDoc::DecrementaContatore(pConto->l_ContatoreDettaglio);
				Kvz_CPropSimboloPBaseDoc::DecrementaContatore(pConto->l_ContatoreGenerale);
			}
			AggiornaContoDelCdcComm(pConto, pCdc);
		}
	}
	else
	{
		// By account the centre is paired with the current account, or the first one when none is
		// current, and that account is flagged so CodiciConSelezioneCambiata reports it.
		Kvz_TEnhAnagContiKvz* pConto = m_pDBTSelConti->GetCurrentRecord();
		if (!pConto && m_pDBTSelConti->GetSize() > 0)
			pConto = m_pDBTSelConti->GetConto(0);
		// No account: nothing to pair the cost centre/job with.
		if (pConto)
		{
			AggiornaCdcCommDelConto(pConto, pCdc);
			pConto->l_SelCommCdcModif = TRUE;
		}
	}
	UpdateDataView();
}

void Kvz_CPropSimboloPBaseDoc::OnSegnoCdcCommChanged()
{
	Kvz_ViewCdcCommesse* pCdc = m_pDBTSelCdcComm->GetCurrentRecord();
	Kvz_TEnhAnagContiKvz* pConto = m_pDBTSelConti->GetCurrentRecord();
	// Only a ticked cost centre/job under WhereConto with a current account has a pair whose sign
	// can follow; otherwise nothing changes.
	if (!pCdc || !pConto || pCdc->l_Sel != TRUE || m_WhereConto != TRUE)
		return;
	Kvz_TEnhCentriCommesseContiKvz* pCoppia = nullptr;
	int nIndice = -1;
	// The pair found by CercaCdcCommDelConto takes the centre's sign, which ScriviSelezione writes
	// for that account's row.
	if (CercaCdcCommDelConto(pConto, pCdc, pCoppia, nIndice) && pCoppia)
	{
		pCoppia->l_SegnoConto = pCdc->l_SegnoConto;
		UpdateDataView();
	}
}

void Kvz_CPropSimboloPBaseDoc::OnSegnoContoChanged()
{
	Kvz_TEnhAnagContiKvz* pConto = m_pDBTSelConti->GetCurrentRecord();
	Kvz_ViewCdcCommesse* pCdc = m_pDBTSelCdcComm->GetCurrentRecord();
	// Under WhereCdcComm a ticked account's new sign goes to its pair with the current cost
	// centre/job; otherwise nothing changes.
	if (!pConto || !pCdc || pConto->l_Sel != TRUE || m_WhereCdcComm != TRUE)
		return;
	Kvz_TEnhCentriCommesseContiKvz* pCoppia = nullptr;
	int nIndice = -1;
	// The pair found by CercaContoDelCdcComm takes the account's sign, which ScriviSelezione
	// writes for centres with listed accounts.
	if (CercaContoDelCdcComm(pConto, pCdc, pCoppia, nIndice) && pCoppia)
	{
		pCoppia->l_SegnoConto = pConto->l_SegnoConto;
		UpdateDataView();
	}
}
