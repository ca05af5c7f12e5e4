/*
 * Works out account levels and parent codes from the segment lengths in the module parameters. It
 * also builds the formula text that sums or averages the codes in a symbol's range, rounds money
 * values, and spreads a total into parts to the cent. Both ComponiMacroDelSimbolo overloads first
 * fill in an open end of the symbol's range, then share one query walker; each passes a lambda
 * that adds its own filters and parameter values. The exported level goes through a wrapper bound
 * to the window, and the caller gets back a newly allocated string.
 */
#include "kvznet/kvzmod/kvzcomponents/general.h"

#include <cmath>
#include <exception>

#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabiliTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodiciRiclassificato.h"
#include "platform/plvgeneric/FormatHelpers.h"
#include "platform/plvgenlib/ExportedFunctions.h"
#include "platform/plvnamesolver/ApplicationContext.h"

namespace {
// The source name given to the release assertion.
const char* const kSource = "general";

// An open end of a range takes the other end's value and is written back into the caller's fields,
// so "A2".."" becomes "A2".."A2". Two empty ends stay empty.
void CompletaIntervallo(DataStr& aDa, DataStr& aA)
{
	if (aDa.IsEmpty() && !aA.IsEmpty())
		aDa = aA;
	else if (!aDa.IsEmpty() && aA.IsEmpty())
		aA = aDa;
}

// An SqlException is shown as it is. Any other exception first raises a release assertion and is
// then shown wrapped in an SqlException built from its text.
void MostraErrore(const std::exception& e)
{
	const auto* pSql = dynamic_cast<const SqlException*>(&e);
	if (!pSql)
		ASSERT_RELEASE_FAILED("e->IsKindOf((SqlException::GetThisClass()))", "ComponiMacroDelSimbolo", kSource);
	(pSql ? *pSql : SqlException(e.what())).ShowError(_T(""));
}

// Walks the codes the query gives: an SQL error keeps the terms read before it.
template <class Define>
DataStr ComponiSuiCodici(SqlRecord& aCodici, const DataStr& aCodice, const DataEnum& aAggregFunction, Define define)
{
	// Item 1 of the aggregate function is the average; every other item sums.
	const bool bMedia = aAggregFunction.GetValue() == DataEnum(E_KVZ_AGGREGFUNCTION, 1).GetValue();
	CString testo = bMedia ? "(" : "";
	int nCodici = 0;
	SqlTable table(&aCodici, AfxGetDefaultSqlSession());
	try
	{
		table.Open(FALSE, FALSE, TRUE);
		table.SelectAll();
		define(table);
		// The terms follow the codes' order whatever plan the database picks.
		table.AddSortColumn(aCodice);
		for (table.Query(); !table.IsEOF(); table.MoveNext())
		{
			// aCodice is the record's own code field and is refilled by each row, so each term is
			// the current row's code: rows A1 and A2 give "(A1)+(A2)".
			testo += CString::Formatted("%s(%s)", nCodici ? "+" : "", aCodice.GetString().GetString());
			++nCodici;
		}
	}
	catch (const std::exception& e)
	{
		MostraErrore(e);
	}
	// Closed after the try block, so the table is also closed after an error.
	table.Close();

	DataStr result;
	// When no row was read the result is emptied, which drops an average's opening "(" and gives
	// "".
	if (nCodici == 0)
	{
		result.Clear(TRUE);
		return result;
	}
	if (bMedia)
		testo += CString::Formatted(") / %d", nCodici);
	result = testo;
	return result;
}

}  // namespace

int Kvz_LivelloConto(const DataStr& aCodice, const Kvz_TParametri& aParametri)
{
	const int nLen = aCodice.GetLen();
	if (nLen == 0)
		return 0;
	const int lenSeg[7] = {aParametri.f_LenSeg1, aParametri.f_LenSeg2, aParametri.f_LenSeg3, aParametri.f_LenSeg4,
						   aParametri.f_LenSeg5, aParametri.f_LenSeg6, aParametri.f_LenSeg7};
	// fine[k]: the length from which a code has level k; fine[1] (the ledger part) is never compared.
	int fine[9] = {};
	// With 2/2/3 and the rest 0, fine[1]=2, fine[2]=4 and fine[3]=7, and the later ends are 0.
	// After a segment of 0, the next end counts from 0 again.
	fine[1] = aParametri.f_LenMastro;
	for (int k = 1; k <= 7; ++k)
		fine[k + 1] = lenSeg[k - 1] > 0 ? fine[k] + lenSeg[k - 1] : 0;
	// The search starts from the deepest level, so the first end the length reaches wins. With
	// ends 4 and 7, six characters give level 2 and three characters give level 1.
	for (int k = 8; k >= 2; --k)
		if (fine[k] > 0 && nLen >= fine[k])
			return k;
	return 1;
}

DataStr Kvz_CalcolaContoPadre(const DataStr& aConto, const Kvz_TParametri& aParametri)
{
	// The lengths of the code at each level. A segment of no length adds no level, so the
	// levels after it still count: every code has the same parent chain whatever its depth
	// (with 2/2/0/3, 4001001 -> 4001 -> 40).
	const int lunghezze[8] = {aParametri.f_LenMastro, aParametri.f_LenSeg1, aParametri.f_LenSeg2,
							  aParametri.f_LenSeg3,	aParametri.f_LenSeg4, aParametri.f_LenSeg5,
							  aParametri.f_LenSeg6,	aParametri.f_LenSeg7};
	int livelli[8] = {};
	int nLivelli = 0;
	// With no ledger length there are no levels, so every code gets an empty parent.
	if (lunghezze[0] > 0)
	{
		livelli[nLivelli++] = lunghezze[0];
		for (int k = 1; k < 8; ++k)
			if (lunghezze[k] > 0)
			{
				livelli[nLivelli] = livelli[nLivelli - 1] + lunghezze[k];
				++nLivelli;
			}
	}
	const CString conto = aConto.GetString();
	// The code is cut back to the level before the deepest one its length reaches. With levels
	// 2/4/7, a 9-character code is cut to 4 characters, and a 3-character code has no parent.
	for (int k = nLivelli - 1; k >= 1; --k)
		if (conto.GetLength() >= livelli[k])
			return DataStr(conto.Left(livelli[k - 1]));
	return DataStr();
}

DataInt Kvz_GetNrLivelloConto(DataStr* pCodice)
{
	if (!pCodice || pCodice->IsEmpty())
		return DataInt(0);
	Kvz_TRParametri reader;
	reader.SetSqlSession(AfxGetDefaultSqlSession());
	// A missing row leaves the record initialised: every code then has level 1.
	reader.FindRecord();
	return DataInt(Kvz_LivelloConto(*pCodice, *reader.GetRecord()));
}

DataStr ComponiMacroDelSimbolo(Kvz_TSimboliCodiciRiclass& aSimbolo)
{
	CompletaIntervallo(aSimbolo.f_ValoreCodice, aSimbolo.f_ValoreCodiceA);
	Kvz_TCodiciRiclassificato codici;
	return ComponiSuiCodici(codici, codici.f_CodRiclassificato, aSimbolo.f_AggregFunction, [&](SqlTable& t) {
		t.AddParam("p1", codici.f_Esercizio);
		t.AddFilterColumn(codici.f_Esercizio);
		t.AddParam("p2", codici.f_ModelloRiclassific);
		t.AddFilterColumn(codici.f_ModelloRiclassific);
		t.AddParam("p7", codici.f_CodRiclassificato);
		t.AddParam("p8", codici.f_CodRiclassificato);
		t.AddBetweenColumn(codici.f_CodRiclassificato);
		t.SetParamValue("p1", aSimbolo.f_Esercizio);
		t.SetParamValue("p2", aSimbolo.f_ModelloRiclassific);
		t.SetParamValue("p7", aSimbolo.f_ValoreCodice);
		t.SetParamValue("p8", aSimbolo.f_ValoreCodiceA);
	});
}

DataStr ComponiMacroDelSimbolo(Kvz_TSimboliCodiciExtracont& aSimbolo)
{
	CompletaIntervallo(aSimbolo.f_ValoreCodice, aSimbolo.f_ValoreCodiceA);
	Kvz_TCodExtracontabiliTesta codici;
	return ComponiSuiCodici(codici, codici.f_CodExtracont, aSimbolo.f_AggregFunction, [&](SqlTable& t) {
		t.AddParam("p1", codici.f_Esercizio);
		t.AddFilterColumn(codici.f_Esercizio);
		t.AddParam("p7", codici.f_CodExtracont);
		t.AddParam("p8", codici.f_CodExtracont);
		t.AddBetweenColumn(codici.f_CodExtracont);
		t.SetParamValue("p1", aSimbolo.f_Esercizio);
		t.SetParamValue("p7", aSimbolo.f_ValoreCodice);
		t.SetParamValue("p8", aSimbolo.f_ValoreCodiceA);
	});
}

DataMon ArrotondaValore(const DataMon& aValore, const DataInt& aDecimali, const DataEnum& aTipoArrotondamento)
{
	const WORD nItem = aTipoArrotondamento.GetItemValue();
	if (aValore.IsEmpty() || nItem == 0)
		return aValore;

	int nMode;
	switch (nItem)
	{
	case 1: nMode = FormatHelpers::ROUND_HALF_EVEN; break;
	case 2: nMode = FormatHelpers::ROUND_UP; break;
	case 4: nMode = FormatHelpers::ROUND_DOWN; break;
	default: nMode = FormatHelpers::ROUND_NEAREST; break;
	}
	const int nDecimali = aDecimali;
	// Decimals 2 give a quantum of 0.01 and decimals -2 give 100, so 1250 to the nearest becomes
	// 1300.
	const double quantum = nDecimali >= 0 ? 1.0 / std::pow(10.0, nDecimali) : std::pow(10.0, -nDecimali);
	// The sign is set aside so that each mode rounds the magnitude: -2.341 rounded up is -2.35,
	// and rounded down is -2.34.
	const bool bNegativo = aValore.GetValue() <= -DataMon::GetStaticEpsilon();
	const double rounded = FormatHelpers::Round(std::fabs(aValore.GetValue()), quantum, nMode);
	// Zero, not -0.0: reports format the plain double they are handed.
	return DataMon(bNegativo && rounded != 0 ? -rounded : rounded);
}

void Kvz_AlCentesimo(std::vector<double>& aParti, double totale)
{
	double somma = 0.0;
	for (const double parte : aParti)
		somma += parte;
	// The parts make the whole when their raw sum is within half a cent of the total. Only then is
	// a remainder placed.
	const bool bIntero = std::fabs(somma - totale) < 0.005;
	size_t ultima = aParti.size();
	double arrotondate = 0.0;
	for (size_t i = 0; i < aParti.size(); ++i)
	{
		// This is tested before rounding, so a part under half a cent, which rounds to 0, never
		// takes the remainder.
		if (std::fabs(aParti[i]) >= 0.005)
			ultima = i;
		aParti[i] = FormatHelpers::RoundDecimals(aParti[i], 2);
		arrotondate += aParti[i];
	}
	if (bIntero && ultima < aParti.size())
		aParti[ultima] = FormatHelpers::RoundDecimals(aParti[ultima] + totale - arrotondate, 2);
}

std::vector<double> Kvz_RipartisciAlCentesimo(double totale, int nParti)
{
	// A count of zero or less gives an empty vector, which the spread leaves as it is.
	std::vector<double> parti(nParti > 0 ? static_cast<size_t>(nParti) : 0, nParti > 0 ? totale / nParti : 0.0);
	Kvz_AlCentesimo(parti, totale);
	return parti;
}

PLV_EXPORT int __Kvz_GetNrLivelloConto(HWND hWnd, BSTR* pCodice)
{
	using namespace plv::exports;
	DataStr codice;
	codice.SetCollateCultureSensitive(true);
	// A null string reads as empty, which gives level 0.
	codice.SetSoapValue(ToSoap(pCodice ? *pCodice : nullptr));
	// Always through the wrapper: it runs here only when this thread owns the window.
	CGlobalFunctionT_Param1<DataInt, DataStr*> call(hWnd, &Kvz_GetNrLivelloConto, &codice);
	call.Call(false);
	// The caller's string is freed and replaced even when its text is unchanged; a null pointer
	// gets nothing back.
	if (pCodice)
	{
		SysFreeString(*pCodice);
		*pCodice = FromSoap<BSTR>(codice.GetSoapValue());
	}
	// The level comes back through its soap value.
	return FromSoap<int>(call.GetResult().GetSoapValue());
}
