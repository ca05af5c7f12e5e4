// Valuation of reclassified-code and extra-accounting-code symbols: a code or a range of codes
// of a model (its row's formula, or the figures the run stored for it), or an extra-accounting
// code's monthly formulas; and whether the model, code or grouping a symbol reads exists.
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
// Source name passed with every message text to AfxLoadSourceString, so each text is looked up
// under the same source.
const char* const kSource = "MngFormula";
}  // namespace

// Reads the codes from da to a of a register, both ends included and sorted by the code's text.
// Rows are filtered on the year and, when pColModello is given, on the model. The column objects
// are fields of rec: the cursor fills colCodice on each MoveNext, and every row's code is pushed
// as it stands then.
std::vector<DataStr> Kvz_CodiciTra(SqlRecord& rec, DataObj& colEsercizio, DataObj* pColModello, DataStr& colCodice,
								   const DataInt& esercizio, const DataStr& modello, const DataStr& da, const DataStr& a)
{
	SqlTable table(&rec, AfxGetDefaultSqlSession());
	table.Open(FALSE, FALSE, TRUE);
	table.SelectAll();
	table.AddParam("p18", colEsercizio);
	table.AddFilterColumn(colEsercizio);
	// A register without a model column is read with a null pColModello, so only the year and the
	// code range filter it.
	if (pColModello)
	{
		table.AddParam("p23", *pColModello);
		table.AddFilterColumn(*pColModello);
	}
	table.AddParam("p20", colCodice);
	table.AddParam("p21", colCodice);
	// The two parameters added just before, p20 and p21, are the lower and upper end of the
	// BETWEEN. They are valued below with da and a.
	table.AddBetweenColumn(colCodice);
	table.AddSortColumn(colCodice);
	table.SetParamValue("p18", esercizio);
	if (pColModello)
		table.SetParamValue("p23", modello);
	table.SetParamValue("p20", da);
	table.SetParamValue("p21", a);
	std::vector<DataStr> codici;
	for (table.Query(); !table.IsEOF(); table.MoveNext())
		codici.push_back(colCodice);
	table.Close();
	return codici;
}

// Gives the model's codes from da to a in the model's row order (f_Posizione), not in the text
// order of the codes. When both ends are rows of the model, the rows between their positions are
// read. Otherwise it falls back to the code register's text range, keeping only the codes whose
// row lies between the two positions. A code with no row is always kept in the fallback.
std::vector<DataStr> Kvz_CodiciDelModelloTra(SqlSession* pSession, const DataInt& esercizio, const DataStr& modello,
											 const DataStr& da, const DataStr& a)
{
	Kvz_TRRiclassificazioneRighe righe;
	righe.SetSqlSession(pSession);
	// A code with no row in the model gets position 0, which marks it as not found for the two
	// tests below.
	auto posizione = [&](const DataStr& codice) {
		return righe.FindRecord(esercizio, modello, codice) == TableReader::FOUND ? righe.GetRecord()->f_Posizione.GetValue()
																				   : 0;
	};
	const int daPos = posizione(da);
	const int aPos = posizione(a);
	std::vector<DataStr> codici;
	// Example: "VP" at position 3 and "VA" at position 7 select rows 3 to 7 with whatever codes
	// they have. If the start's position is after the end's, BETWEEN matches no row and the result
	// is empty.
	if (daPos != 0 && aPos != 0)
	{
		// The order of the codes' text is not the model's: "VP".."VA" runs down the rows.
		Kvz_TRiclassificazioneRighe r;
		SqlTable t(&r, pSession);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		t.AddParam("p1", r.f_Esercizio);
		t.AddFilterColumn(r.f_Esercizio);
		t.AddParam("p2", r.f_ModelloRiclassific);
		t.AddFilterColumn(r.f_ModelloRiclassific);
		t.AddParam("p3", r.f_Posizione);
		t.AddParam("p4", r.f_Posizione);
		t.AddBetweenColumn(r.f_Posizione);
		t.AddSortColumn(r.f_Posizione);
		t.SetParamValue("p1", esercizio);
		t.SetParamValue("p2", modello);
		t.SetParamValue("p3", DataInt(daPos));
		t.SetParamValue("p4", DataInt(aPos));
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			codici.push_back(r.f_CodRiclassificato);
		t.Close();
		return codici;
	}
	// At least one end has no row. The code register's text range is read instead and then pruned
	// by position.
	Kvz_TCodiciRiclassificato c;
	codici = Kvz_CodiciTra(c, c.f_Esercizio, &c.f_ModelloRiclassific, c.f_CodRiclassificato, esercizio, modello, da, a);
	std::erase_if(codici, [&](const DataStr& codice) {
		if (righe.FindRecord(esercizio, modello, codice) != TableReader::FOUND)
			return false;  // a code without a row is looked up, and said missing
		const int pos = righe.GetRecord()->f_Posizione.GetValue();
		// Example: daPos 0 and aPos 5 keep the codes at positions 1 to 5 and drop those at
		// positions above 5.
		return pos < daPos || pos > aPos;
	});
	return codici;
}

// A missing end takes the other's value, so a single code can be written as either end. For
// example, "A10" and "" become "A10" and "A10". When both ends are empty they stay empty.
void Kvz_CompletaIntervallo(DataStr& aDa, DataStr& aA)
{
	if (aDa.IsEmpty())
		aDa = aA;
	else if (aA.IsEmpty())
		aA = aDa;
}


namespace {
// An average over the codes: each of the first months divided by the number of codes that
// have a formula in it, to the cent.
void Media(Kvz_New_Simbolo& simbolo, const std::array<int, 12>& conteggi, int nMesi)
{
	// Only the first nMesi months are averaged, so months past the last one keep their sums.
	for (int m = 0; m < nMesi; ++m)
	{
		// A month no code gave a formula in keeps its value; skipping it avoids dividing by zero.
		if (conteggi[static_cast<size_t>(m)] == 0)
			continue;
		// Example: a month summing 300 over 4 codes becomes 75.
		simbolo.m_Valori[m] = simbolo.m_Valori[m].GetValue() / conteggi[static_cast<size_t>(m)];
		simbolo.m_Valori[m].Round(2);
	}
}
}  // namespace

// Says once per symbol, year and model that its range selected no code. The model is named only
// when one is given, which is never the case for extra-accounting codes.
void Kvz_New_MngFormula::NessunCodice(const CString& strNome, const DataStr& aDa, const DataStr& aA,
									   const DataStr& aModello)
{
	const CString intervallo =
		aModello.IsEmpty()
			? CString::Formatted(AfxLoadSourceString("da %s a %s", kSource), aDa.GetString().GetString(),
								 aA.GetString().GetString())
			: CString::Formatted(AfxLoadSourceString("da %s a %s del modello %s", kSource), aDa.GetString().GetString(),
								 aA.GetString().GetString(), aModello.GetString().GetString());
	// The "nessuncodice" prefix keeps this key apart from the other once-only keys, such as the
	// "extracont" ones, that share the same set.
	MessaggioUnaVolta("nessuncodice\x1f" + ChiaveSimbolo(m_Esercizio, m_Modello, strNome),
					  CString::Formatted(AfxLoadSourceString("Il simbolo %s non seleziona alcun codice: %s.", kSource),
										 strNome.GetString(), intervallo.GetString()));
}

// Removes the symbol's map entry, keyed by year, model and the name with its one underscore. The
// values summed into it before a failure then do not stay in the map.
void Kvz_New_MngFormula::ScartaSimbolo(const CString& strNome)
{
	m_MapSimboli.erase(ChiaveSimbolo(m_Esercizio, m_Modello, "_" + strNome));
}

// Values a reclassified-code symbol. It reads the definition, checks that the model and code
// exist, and then sums each selected code into pSimbolo. Each code's figure comes from the run's
// stored row values, from the written results for row types 6 to 9, or from evaluating the row's
// formula. A range can be averaged. On failure the symbol is dropped and FALSE returned.
BOOL Kvz_New_MngFormula::ValorizzaRiclassific(const CString& strNome)
{
	Kvz_New_Simbolo* pSimbolo = nullptr;
	// pSimbolo is the out-parameter the later steps add into. A symbol already evaluated for this
	// year and model is not read again.
	if (SimboloGiaValutato(strNome, DataEnum(E_KVZ_TIPOSIMBOLO, 3), m_Modello, m_Esercizio, pSimbolo))
		return TRUE;
	try
	{
		// With stable reads, a run's definitions come from them. Otherwise they come from the
		// symbol reader, keyed by year, name and model.
		Kvz_New_LettureStabili* pLetture = Letture();
		Kvz_TRSimboliCodiciRiclass& reader = m_TRSimboliRiclass;
		const Kvz_TSimboliCodiciRiclass* pDef =
			pLetture ? pLetture->SimboloRiclass(m_Esercizio, m_Modello, strNome)
					 : reader.FindRecord(m_Esercizio, DataStr(strNome), m_Modello) == TableReader::FOUND ? reader.GetRecord()
																										  : nullptr;
		if (!pDef)
		{
			Messaggio(CString::Formatted(
				AfxLoadSourceString("Il simbolo %s (codice riclassificato) modello %s non e' presente in tabella simboli.",
									kSource),
				strNome.GetString(), m_Modello.GetString().GetString()));
			// A missing definition is said but does not fail the formula: TRUE is returned and the
			// values are not touched.
			return TRUE;
		}
		// Copied because Kvz_CompletaIntervallo rewrites the ends; the record the pointer shows
		// stays as read.
		Kvz_TSimboliCodiciRiclass def = *pDef;
		// A symbolic year or model needs the defaults attached. Without them TRUE is returned and
		// nothing is summed.
		if (!m_bDefaultAttached && (def.f_ValoreEsSymb || def.f_ValoreModelloSymb))
			return TRUE;
		const DataInt esercizio = def.f_ValoreEsSymb ? m_Esercizio : def.f_ValoreEs;
		const DataStr modello = def.f_ValoreModelloSymb ? m_Modello : def.f_ValoreModello;
		Kvz_CompletaIntervallo(def.f_ValoreCodice, def.f_ValoreCodiceA);
		// Inside a budget formula the formula's budget type decides; elsewhere a symbol defined
		// on a budget formula takes the one it names.
		const bool bBudget = m_bFormulaBudget || def.f_ValoreDalBudget;
		const DataEnum tipoBudget = m_bFormulaBudget ? m_TipoBudget : def.f_TipoBudget;
		// A model or a code that is not there has no formula to give: the symbol fails, never 0.
		if (!RiclassificatoEsiste(strNome, esercizio, modello, def.f_ValoreCodice, def.f_ValoreCodiceA))
		{
			// Dropped before FALSE, so no partial entry stays under the name.
			ScartaSimbolo(strNome);
			return FALSE;
		}
		// Another company's formula evaluated here would read this company's symbols.
		if (m_RigaAnagrafica.f_UsaAziendaEsterna)
		{
			// The other company's database does the whole valuation. This code only drops the
			// symbol when that fails.
			const BOOL bValutato = Ext_ValorizzaRiclassific(m_RigaAnagrafica.f_Azienda, def, esercizio, modello, bBudget,
															tipoBudget, *pSimbolo);
			if (!bValutato)
				ScartaSimbolo(strNome);
			return bValutato;
		}

		Kvz_TRRiclassificazioneRighe& righe = m_TRRighe;
		auto cercaRiga = [&](const DataStr& codice) -> const Kvz_TRiclassificazioneRighe* {
			if (pLetture)
				return pLetture->Riga(esercizio, modello, codice);
			return righe.FindRecord(esercizio, modello, codice) == TableReader::FOUND ? righe.GetRecord() : nullptr;
		};

		// bOk carries EvalFormula's answer out of valuta. nSelezionati counts every code handed to
		// valuta, whether or not it gave a figure.
		BOOL bOk = TRUE;
		int nSelezionati = 0;
		// Answers true when the code gave a figure (stored, written or evaluated). It answers
		// false when there is no column or no formula text, so such codes are left out of the
		// average's divisor.
		auto valuta = [&](const DataStr& codice) -> bool {
			const Kvz_TRiclassificazioneRighe* pRiga = cercaRiga(codice);
			const bool bTrovato = pRiga != nullptr;
			++nSelezionati;
			// A row of this run's model stored with its share is read as stored.
			if (const auto& valoriRighe = Radice().m_ValoriRighe; valoriRighe && !m_RigaAnagrafica.f_UsaAziendaEsterna)
			{
				// Example: budget type item 1 reads slot 2; formula number 0 reads slot 0; formula
				// number 2 reads slot 5.
				const int nSlot = bBudget ? 1 + static_cast<int>(tipoBudget.GetItemValue()) : def.f_FormulaDaUsare.GetValue() == 0 ? 0
									  : 3 + def.f_FormulaDaUsare.GetValue();
				// A null answer means the row is not stored for that slot, and the code falls
				// through to the next ways of reading.
				if (const double* pValori = valoriRighe(esercizio, modello, codice, nSlot))
				{
					++Radice().m_nNonRiutilizzabili;  // before the row is stored its formula is read
					// Adds only the first UltimoMese months.
					for (int m = 0; m < UltimoMese(); ++m)
						pSimbolo->m_Valori[m] += pValori[m];
					return true;
				}
			}
			// A row the run does not compute from a formula is read as stored.
			if (bTrovato && !m_RigaAnagrafica.f_UsaAziendaEsterna && pRiga->f_TipoRiga.GetItemValue() >= 6 &&
				pRiga->f_TipoRiga.GetItemValue() <= 9)
			{
				// A formula number outside 0 to 10 has no column, so the code is counted as
				// selected but gives nothing.
				const CString colonna = ColonnaDelCodice(bBudget, tipoBudget, def.f_FormulaDaUsare.GetValue());
				if (colonna.IsEmpty())
					return false;
				SommaRigaScritta(*pSimbolo, esercizio, modello, codice, colonna);
				return true;
			}
			// Here the row just read gives the formula; another company's comes from its database.
			CString testo;
			if (m_RigaAnagrafica.f_UsaAziendaEsterna)
				testo = CercaFormulaRiclassificato(esercizio, modello, codice, def.f_FormulaDaUsare, DataBool(bBudget),
												   tipoBudget);
			else
				testo = bTrovato ? FormulaDellaRiga(*pRiga, def.f_FormulaDaUsare.GetValue(), bBudget,
													tipoBudget)
								 : CString("0");
			// An empty formula column gives no figure and is not counted.
			if (testo.IsEmpty())
				return false;
			// Month -1 is passed for a model-row formula. bOk is overwritten for each code, and
			// the range loop stops at its first FALSE.
			bOk = bBudget ? EvalFormula(pSimbolo, testo, esercizio, DataInt(-1), modello, tipoBudget)
						  : EvalFormula(pSimbolo, testo, esercizio, DataInt(-1), modello);
			return true;
		};

		// For a single code, valuta's answer is not used and the no-code check below does not
		// apply; the existence check above has already covered it.
		if (def.f_ValoreCodice.GetString() == def.f_ValoreCodiceA.GetString())
			valuta(def.f_ValoreCodice);
		else
		{
			int nConteggio = 0;
			// Codes come in the model's row order, each end included.
			for (const DataStr& codice :
				 Kvz_CodiciDelModelloTra(Sessione(), esercizio, modello, def.f_ValoreCodice, def.f_ValoreCodiceA))
			{
				nConteggio += valuta(codice) ? 1 : 0;
				if (!bOk)
					break;
			}
			// Aggregate item 1 is the average. The divisor is the same for every month because
			// each valued code adds to all months. Example: 3 valued codes summing 90 in a month
			// give 30.
			if (bOk && nConteggio > 0 && def.f_AggregFunction.GetItemValue() == 1)
			{
				std::array<int, 12> conteggi;
				conteggi.fill(nConteggio);
				Media(*pSimbolo, conteggi, UltimoMese());
			}
			// A range that selects nothing has no figure to give: the formula fails, never 0.
			if (bOk && nSelezionati == 0)
			{
				NessunCodice(strNome, def.f_ValoreCodice, def.f_ValoreCodiceA, modello);
				bOk = FALSE;
			}
		}
		if (!bOk)
			ScartaSimbolo(strNome);
		return bOk;
	}
	catch (const std::exception& e)
	{
		MostraErroreSql(e, "Kvz_New_MngFormula::ValorizzaRiclassific");
		ScartaSimbolo(strNome);
		return FALSE;
	}
}

// Answers whether the model, or the single code, that a symbol reads is there. It answers TRUE
// without a lookup for the running model when not needed, and for an external company whose
// connection failed. Otherwise it says whether the model or the code is missing and answers FALSE.
// A range only needs its model; its codes are checked when selected.
BOOL Kvz_New_MngFormula::RiclassificatoEsiste(const CString& strNome, const DataInt& aEsercizio, const DataStr& aModello,
											  const DataStr& aDa, const DataStr& aA)
{
	const bool bEsterna = m_RigaAnagrafica.f_UsaAziendaEsterna == TRUE;
	Kvz_New_External* pExternal = bEsterna ? GetDatabase(m_RigaAnagrafica.f_Azienda) : nullptr;
	if (pExternal && !pExternal->GetConnection())
		return TRUE;  // said once when the connection failed
	const bool bUnCodice = aDa.GetString() == aA.GetString();
	// The model being run is there, even while its rows are being written; in a run its rows are
	// stored, and a code of it that is no row has no formula to give.
	const bool bModelloInCorso = !bEsterna && ChiaveTesto(aModello.GetString()) == ChiaveTesto(m_Modello.GetString()) &&
								 aEsercizio.GetValue() == m_Esercizio.GetValue();
	Kvz_New_LettureStabili* pLetture = bEsterna ? nullptr : Letture();
	// A range of the running model, or a single code of it outside stable reads, is accepted at
	// once. Only a single code read in a run is checked against the stored rows.
	if (bModelloInCorso && (!bUnCodice || !pLetture))
		return TRUE;
	if (bUnCodice)
	{
		// The row is looked up in the other company's database, in the stable reads or through the
		// row reader, in that order of preference.
		BOOL bRiga = FALSE;
		if (pExternal)
			bRiga = pExternal->RigaEsiste(aEsercizio, aModello, aDa);
		else if (pLetture)
			bRiga = pLetture->Riga(aEsercizio, aModello, aDa) != nullptr;
		else
			bRiga = m_TRRighe.FindRecord(aEsercizio, aModello, aDa) == TableReader::FOUND;
		if (bRiga)
			return TRUE;
	}
	// A model is there with its header, or with rows of its own.
	BOOL bModello = bModelloInCorso;
	if (pExternal)
		bModello = pExternal->ModelloEsiste(aEsercizio, aModello);
	else if (!bModello && !(bModello = ModelloEsiste(aEsercizio, aModello)))
		bModello = ModelloHaRighe(aEsercizio, aModello);
	// A range of an existing model passes here; one that selects nothing fails later with
	// NessunCodice.
	if (bModello && !bUnCodice)
		return TRUE;
	const CString azienda =
		bEsterna ? CString::Formatted(AfxLoadSourceString(" dell'azienda %s", kSource),
									  m_RigaAnagrafica.f_Azienda.GetString().GetString())
				 : CString();
	// A single code of an existing model reaches the else branch and is said missing as a code,
	// not as a model.
	if (!bModello)
		Messaggio(CString::Formatted(
			AfxLoadSourceString("Il simbolo %s legge il modello %s%s, che non esiste nell'esercizio %d.", kSource),
			strNome.GetString(), aModello.GetString().GetString(), azienda.GetString(), aEsercizio.GetValue()));
	else
		Messaggio(CString::Formatted(
			AfxLoadSourceString("Il simbolo %s legge il codice %s del modello %s%s, che non esiste nell'esercizio %d.",
								kSource),
			strNome.GetString(), aDa.GetString().GetString(), aModello.GetString().GetString(), azienda.GetString(),
			aEsercizio.GetValue()));
	return FALSE;
}

namespace {
// Whether the table of the record has a row of the year and code given.
BOOL RigaDiAnnoECodice(SqlSession* pSessione, SqlRecord& rec, DataInt& anno, DataStr& codice, const DataInt& aEsercizio,
					   const DataStr& aCodice)
{
	// Only the code column is selected: the answer is whether the filtered query returns any row.
	// anno and codice must be fields of rec for the filters to bind to them.
	SqlTable t(&rec, pSessione);
	t.Open(FALSE, FALSE, TRUE);
	t.Select(codice);
	t.AddParam("p1", anno);
	t.AddFilterColumn(anno);
	t.AddParam("p2", codice);
	t.AddFilterColumn(codice);
	t.SetParamValue("p1", aEsercizio);
	t.SetParamValue("p2", aCodice);
	t.Query();
	const BOOL bTrovata = !t.IsEOF();
	t.Close();
	return bTrovata;
}
}  // namespace

// With stable definitions (a run) a model's rows and the groupings stay as they are: each asked once.
BOOL Kvz_New_MngFormula::ModelloHaRighe(const DataInt& aEsercizio, const DataStr& aModello)
{
	// The model's column is passed as the code, so this asks for any row of the year and model.
	auto leggi = [&] {
		Kvz_TRiclassificazioneRighe r;
		return RigaDiAnnoECodice(Sessione(), r, r.f_Esercizio, r.f_ModelloRiclassific, aEsercizio, aModello) != FALSE;
	};
	Kvz_New_LettureStabili* pLetture = Letture();
	// With stable reads, Esiste is given leggi to call for an answer it does not hold yet. 'M'
	// here and 'R' in RaggruppamentoEsiste keep models and groupings apart.
	return pLetture ? pLetture->Esiste('M', aEsercizio, aModello, leggi) : leggi();
}

// Answers whether an extra-accounting code exists in the year, in the other company's database or
// in the code header register. A missing code is said, with the company when it is another's, and
// the answer is FALSE. A failed connection answers TRUE because it was already said.
BOOL Kvz_New_MngFormula::ExtracontEsiste(const CString& strNome, const DataInt& aEsercizio, const DataStr& aCodice)
{
	const bool bEsterna = m_RigaAnagrafica.f_UsaAziendaEsterna == TRUE;
	BOOL bEsiste = FALSE;
	if (bEsterna)
	{
		Kvz_New_External* pExternal = GetDatabase(m_RigaAnagrafica.f_Azienda);
		if (!pExternal->GetConnection())
			return TRUE;  // said once when the connection failed
		bEsiste = pExternal->CodiceExtracontEsiste(aEsercizio, aCodice);
	}
	else
	{
		Kvz_TCodExtracontabiliTesta codici;
		// Asking for the range from the code to itself selects exactly that code. The header
		// register has no model, so the model is empty and unused.
		bEsiste = !Kvz_CodiciTra(codici, codici.f_Esercizio, nullptr, codici.f_CodExtracont, aEsercizio, DataStr(),
								 aCodice, aCodice)
					   .empty();
	}
	if (bEsiste)
		return TRUE;
	Messaggio(CString::Formatted(
		AfxLoadSourceString("Il simbolo %s legge il codice extracontabile %s%s, che non esiste nell'esercizio %d.",
							kSource),
		strNome.GetString(), aCodice.GetString().GetString(),
		bEsterna ? CString::Formatted(AfxLoadSourceString(" dell'azienda %s", kSource),
									  m_RigaAnagrafica.f_Azienda.GetString().GetString())
					   .GetString()
				 : "",
		aEsercizio.GetValue()));
	return FALSE;
}

// Adds to the symbol the results already written for a code. It reads Mese and the named column
// for the year, model, code and m_Modo as base plan data type. Example: a row with Mese 4 adds
// into m_Valori[3]. Months 0 or past UltimoMese are skipped, and several rows of one month add up.
void Kvz_New_MngFormula::SommaRigaScritta(Kvz_New_Simbolo& simbolo, const DataInt& aEsercizio, const DataStr& aModello,
										  const DataStr& aCodice, const CString& strColonna)
{
	++Radice().m_nNonRiutilizzabili;  // the run writes what it reads
	Kvz_TRiclassificato rec;
	SqlTable t(&rec, Radice().Sessione());
	t.Open(FALSE, FALSE, TRUE);
	DataInt mese;
	DataDbl valore;
	// Both columns are chosen by name in quotes, so strColonna must be a column ColonnaDelCodice
	// names, such as "Valore3".
	t.SelectSqlFun(CString("\"Mese\""), mese);
	t.SelectSqlFun("\"" + strColonna + "\"", valore);
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.f_ModelloRiclassific);
	t.AddFilterColumn(rec.f_ModelloRiclassific);
	t.AddParam("p3", rec.f_CodRiclassificato);
	t.AddFilterColumn(rec.f_CodRiclassificato);
	t.AddParam("p4", rec.f_TipoDatoPianoBase);
	t.AddFilterColumn(rec.f_TipoDatoPianoBase);
	t.SetParamValue("p1", aEsercizio);
	t.SetParamValue("p2", aModello);
	t.SetParamValue("p3", aCodice);
	t.SetParamValue("p4", m_Modo);
	const int nUltimo = UltimoMese();
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		if (mese.GetValue() >= 1 && mese.GetValue() <= nUltimo)
			simbolo.m_Valori[mese.GetValue() - 1] += valore.GetValue();
	t.Close();
}

// Gives the text of a model row's formula: the budget type's or the numbered one, as
// FormulaDellaRiga picks it. A code with no row gives "0", so it counts as a zero and not as
// missing.
CString Kvz_New_MngFormula::CercaFormulaRiclassificato(const DataInt& aEsercizio, const DataStr& aModello,
													   const DataStr& aCodice, const DataInt& aNumero,
													   const DataBool& bBudget, const DataEnum& aTipoBudget)
{
	// A failing read of another company goes to the caller, which fails the symbol.
	if (m_RigaAnagrafica.f_UsaAziendaEsterna)
		return GetDatabase(m_RigaAnagrafica.f_Azienda)
			->FormulaRiclassificato(aEsercizio, aModello, aCodice, aNumero, bBudget, aTipoBudget);
	// In a run the row comes from the stable reads rather than from the reader.
	if (Kvz_New_LettureStabili* pLetture = Letture())
	{
		const Kvz_TRiclassificazioneRighe* pRiga = pLetture->Riga(aEsercizio, aModello, aCodice);
		return pRiga ? FormulaDellaRiga(*pRiga, aNumero.GetValue(), bBudget, aTipoBudget) : CString("0");
	}
	Kvz_TRRiclassificazioneRighe& righe = m_TRRighe;
	if (righe.FindRecord(aEsercizio, aModello, aCodice) != TableReader::FOUND)
		return "0";
	return FormulaDellaRiga(*righe.GetRecord(), aNumero.GetValue(), bBudget, aTipoBudget);
}

// Values an extra-accounting symbol. For one code, or each code of a text-ordered range, it
// evaluates the month formulas and sums them into pSimbolo. It counts per month the codes that had
// a formula. A fixed month's value is copied to every month, and a range can then be averaged over
// those counts. Failures drop the symbol.
BOOL Kvz_New_MngFormula::ValorizzaExtracont(const CString& strNome)
{
	Kvz_New_Simbolo* pSimbolo = nullptr;
	// Same check as for reclassified codes, with its own symbol-type item.
	if (SimboloGiaValutato(strNome, DataEnum(E_KVZ_TIPOSIMBOLO, 1), m_Modello, m_Esercizio, pSimbolo))
		return TRUE;
	try
	{
		Kvz_New_LettureStabili* pLetture = Letture();
		Kvz_TRSimboliCodiciExtracont& reader = m_TRSimboliExtra;
		const Kvz_TSimboliCodiciExtracont* pDef =
			pLetture ? pLetture->SimboloExtracont(m_Esercizio, m_Modello, strNome)
					 : reader.FindRecord(m_Esercizio, DataStr(strNome), m_Modello) == TableReader::FOUND ? reader.GetRecord()
																										  : nullptr;
		if (!pDef)
		{
			Messaggio(CString::Formatted(
				AfxLoadSourceString("Il simbolo %s (codice extracontabile) modello %s non e' presente in tabella simboli.",
									kSource),
				strNome.GetString(), m_Modello.GetString().GetString()));
			// A missing definition is said but does not fail the formula, as for reclassified
			// codes.
			return TRUE;
		}
		// A copy, since the range ends are rewritten just below.
		Kvz_TSimboliCodiciExtracont def = *pDef;
		// A symbolic year or month needs the defaults attached; without them nothing is summed and
		// TRUE is returned.
		if (!m_bDefaultAttached && (def.f_ValoreEsSymb || def.f_ValoreMeseSymb))
			return TRUE;
		const DataInt esercizio = def.f_ValoreEsSymb ? m_Esercizio : def.f_ValoreEs;
		// A fixed month is that month's value in every month.
		const bool bMeseFisso = !def.f_ValoreMeseSymb;
		// The fixed month is kept between 1 and 12: for example, 0 reads month 1 and 15 reads
		// month 12.
		const int meseFisso = std::clamp(def.f_ValoreMese.GetValue(), 1, 12);
		Kvz_CompletaIntervallo(def.f_ValoreCodice, def.f_ValoreCodiceA);
		const int nMesi = UltimoMese();
		// With m_Modo item 1, formulas are found and counted but not evaluated, so the values are
		// left as they are.
		const bool bSenzaExtracontabili = m_Modo.GetItemValue() == 1;
		// Only a single code is checked up front; a range fails only when it selects no code.
		if (def.f_ValoreCodice.GetString() == def.f_ValoreCodiceA.GetString() &&
			!ExtracontEsiste(strNome, esercizio, def.f_ValoreCodice))
		{
			ScartaSimbolo(strNome);
			return FALSE;
		}

		// Per month, the codes that have a formula in it: the divisor of an average.
		std::array<int, 12> conteggi{};
		BOOL bOk = TRUE;
		auto valuta = [&](const DataStr& codice) {
			// A fixed month runs the loop once; the loop stops at the first failed evaluation.
			for (int m = bMeseFisso ? meseFisso : 1; bOk && m <= (bMeseFisso ? meseFisso : nMesi); ++m)
			{
				// A month with no row gives "0", so only an empty formula column, or a number
				// outside 0 to 10, is skipped.
				CString testo = CercaFormulaExtracontabile(esercizio, DataInt(m), codice, def.f_FormulaDaUsare);
				if (testo.IsEmpty())
					continue;
				++conteggi[static_cast<size_t>(m - 1)];
				if (bSenzaExtracontabili)
					continue;
				bOk = EvalFormula(pSimbolo, testo, esercizio, DataInt(m), codice);
				// What to mend is the code's month, not the row that reads it: named with the text
				// and, when it is no formula at all, why.
				if (!bOk)
				{
					const CString strMotivo = Kvz_ErroreDiSintassi(testo);
					// The key holds year, code and month, so each failing month is said once; the
					// formula is cut to 80 characters in the text.
					MessaggioUnaVolta(
						CString::Formatted("extracont\x1f%d\x1f%s\x1f%d", esercizio.GetValue(),
										   codice.GetString().GetString(), m),
						CString::Formatted(AfxLoadSourceString("Codice extracontabile %s, esercizio %d, mese %d: la formula "
															   "\"%s\" non si può calcolare%s%s.",
															   kSource),
										   codice.GetString().GetString(), esercizio.GetValue(), m,
										   testo.Left(80).GetString(), strMotivo.IsEmpty() ? "" : ": ",
										   strMotivo.GetString()));
				}
			}
		};
		const bool bIntervallo = def.f_ValoreCodice.GetString() != def.f_ValoreCodiceA.GetString();
		if (!bIntervallo)
			valuta(def.f_ValoreCodice);
		else
		{
			Kvz_TCodExtracontabiliTesta codici;
			// Codes in text order from the header register, with no model filter.
			const std::vector<DataStr> tra = Kvz_CodiciTra(codici, codici.f_Esercizio, nullptr, codici.f_CodExtracont,
														  esercizio, DataStr(), def.f_ValoreCodice, def.f_ValoreCodiceA);
			for (const DataStr& codice : tra)
			{
				valuta(codice);
				if (!bOk)
					break;
			}
			// Only a range with no code fails. A range whose codes have no formula still answers
			// TRUE with the values untouched.
			if (tra.empty())
			{
				NessunCodice(strNome, def.f_ValoreCodice, def.f_ValoreCodiceA, DataStr());
				bOk = FALSE;
			}
		}
		if (!bOk)
		{
			ScartaSimbolo(strNome);
			return FALSE;
		}
		// Example: with fixed month 3, slot 2's value and count go to every one of the first nMesi
		// months.
		if (bMeseFisso)
			for (int m = 0; m < nMesi; ++m)
			{
				pSimbolo->m_Valori[m] = pSimbolo->m_Valori[meseFisso - 1];
				conteggi[static_cast<size_t>(m)] = conteggi[static_cast<size_t>(meseFisso - 1)];
			}
		// One code is its own value; a range's average is over the codes of each month.
		if (bIntervallo && def.f_AggregFunction.GetItemValue() == 1)
			Media(*pSimbolo, conteggi, nMesi);
		return TRUE;
	}
	catch (const std::exception& e)
	{
		MostraErroreSql(e, "Kvz_New_MngFormula::ValorizzaExtracont");
		ScartaSimbolo(strNome);
		return FALSE;
	}
}

// Gives the formula of a code's month, chosen by formula number. The other company's database is
// used when set, then the stable reads, then the month reader. A month with no row gives "0".
CString Kvz_New_MngFormula::CercaFormulaExtracontabile(const DataInt& aEsercizio, const DataInt& aMese,
													   const DataStr& aCodice, const DataInt& aNumero)
{
	// A failing read of another company goes to the caller, which fails the symbol.
	if (m_RigaAnagrafica.f_UsaAziendaEsterna)
		return GetDatabase(m_RigaAnagrafica.f_Azienda)->FormulaExtracontabile(aEsercizio, aMese, aCodice, aNumero);
	if (Kvz_New_LettureStabili* pLetture = Letture())
	{
		const Kvz_TCodExtracontabili* pMese = pLetture->MeseExtracont(aEsercizio, aCodice, aMese.GetValue());
		return pMese ? FormulaNumero(*pMese, aNumero.GetValue()) : CString("0");
	}
	Kvz_TRCodExtracontabili& reader = m_TRCodExtra;
	if (reader.FindRecord(aEsercizio, aCodice, aMese) != TableReader::FOUND)
		return "0";
	return FormulaNumero(*reader.GetRecord(), aNumero.GetValue());
}

// Caches at the root object (itself when there is no root) whether a model's header exists. The
// key is the year and ChiaveTesto of the model joined by \x1f. The first call queries the header
// and stores the answer; later calls for the same key answer from the map.
BOOL Kvz_New_MngFormula::ModelloEsiste(const DataInt& aEsercizio, const DataStr& aModello)
{
	Kvz_New_MngFormula* pRadice = m_pRadice ? m_pRadice : this;
	const CString chiave = CString::Formatted("%d\x1f%s", aEsercizio.GetValue(), ChiaveTesto(aModello.GetString()).GetString());
	auto it = pRadice->m_ModelliEsistenti.find(chiave);
	if (it == pRadice->m_ModelliEsistenti.end())
	{
		Kvz_TRRiclassificazioneTesta testa;
		testa.SetSqlSession(Sessione());
		it = pRadice->m_ModelliEsistenti.emplace(chiave, testa.FindRecord(aEsercizio, aModello) == TableReader::FOUND).first;
	}
	return it->second;
}

// Answers whether a grouping code has a row in the year. In a run the answer goes through the
// stable reads under 'R'.
BOOL Kvz_New_MngFormula::RaggruppamentoEsiste(const DataInt& aEsercizio, const DataStr& aCodice)
{
	auto leggi = [&] {
		Kvz_TRiclassificazioneRaggrupp r;
		return RigaDiAnnoECodice(Sessione(), r, r.f_Esercizio, r.f_CodRaggrupp, aEsercizio, aCodice) != FALSE;
	};
	Kvz_New_LettureStabili* pLetture = Letture();
	return pLetture ? pLetture->Esiste('R', aEsercizio, aCodice, leggi) : leggi();
}

