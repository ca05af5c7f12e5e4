#pragma once
// A cursor on one result row: year, model, data kind, code and month, for this company's record
// and for another company's (whose kinds are plain longs).
#include <map>

#include "platform/plvoledb/SqlTable.h"

namespace kvzdocuments {

template <class Rec>
void FiltroChiave(SqlTable& t, Rec& r)
{
	t.SelectAll();
	t.AddParam("p1", r.f_Esercizio);
	t.AddFilterColumn(r.f_Esercizio);
	t.AddParam("p2", r.f_ModelloRiclassific);
	t.AddFilterColumn(r.f_ModelloRiclassific);
	t.AddParam("p3", r.f_TipoDatoPianoBase);
	t.AddFilterColumn(r.f_TipoDatoPianoBase);
	t.AddParam("p4", r.f_CodRiclassificato);
	t.AddFilterColumn(r.f_CodRiclassificato);
	t.AddParam("p5", r.f_Mese);
	t.AddFilterColumn(r.f_Mese);
}

// The data kind is given as the record's column holds it.
inline void CercaChiave(SqlTable& t, const DataInt& aEsercizio, const DataStr& aModello, const DataObj& aTipoDato,
						const DataStr& aCodice, int nMese)
{
	t.SetParamValue("p1", aEsercizio);
	t.SetParamValue("p2", aModello);
	t.SetParamValue("p3", aTipoDato);
	t.SetParamValue("p4", aCodice);
	t.SetParamValue("p5", DataInt(nMese));
	t.Query();
}

// The months of one code from nDal to nAl that have a row, with one of their columns (the value
// unless another is named): one query for them all instead of one a month. The data kind is given
// as the record's column holds it.
template <class Rec, class Colonna = decltype(Rec::f_Valore)>
std::map<int, double> LeggiMesi(Rec& r, SqlSession* pSessione, CObject* pDoc, const DataInt& aEsercizio,
								const DataStr& aModello, const DataObj& aTipoDato, const DataStr& aCodice, int nDal,
								int nAl, Colonna Rec::*pColonna = &Rec::f_Valore)
{
	SqlTable t(&r, pSessione, pDoc);
	t.Open(FALSE);
	t.Select(r.f_Mese);
	t.Select(r.*pColonna);
	t.AddParam("p1", r.f_Esercizio);
	t.AddFilterColumn(r.f_Esercizio);
	t.AddParam("p2", r.f_ModelloRiclassific);
	t.AddFilterColumn(r.f_ModelloRiclassific);
	t.AddParam("p3", r.f_TipoDatoPianoBase);
	t.AddFilterColumn(r.f_TipoDatoPianoBase);
	t.AddParam("p4", r.f_CodRiclassificato);
	t.AddFilterColumn(r.f_CodRiclassificato);
	t.AddParam("p5", r.f_Mese);
	t.AddParam("p6", r.f_Mese);
	t.AddBetweenColumn(r.f_Mese);
	t.SetParamValue("p1", aEsercizio);
	t.SetParamValue("p2", aModello);
	t.SetParamValue("p3", aTipoDato);
	t.SetParamValue("p4", aCodice);
	t.SetParamValue("p5", DataInt(nDal));
	t.SetParamValue("p6", DataInt(nAl));
	std::map<int, double> mesi;
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		mesi[r.f_Mese.GetValue()] = static_cast<double>((r.*pColonna).GetValue());
	t.Close();
	return mesi;
}

// An update of one result row's columns (a list such as "\"Valore\" = ?, \"TotaleRiportato\" = ?")
// by its key, whose values follow the columns' ones: year, model, data kind, code and month.
inline CString AggiornaRiga(const char* szColonne)
{
	return CString("UPDATE \"Kvz_Riclassificato\" SET ") + szColonne +
		   " WHERE \"Esercizio\" = ? AND \"ModelloRiclassific\" = ? AND \"TipoDatoPianoBase\" = ? AND "
		   "\"CodRiclassificato\" = ? AND \"Mese\" = ?";
}

// The statement that sets column 9 (the running total of Valore from January) of a model's rows
// of a data kind (parameters: year, model, data kind) that the condition also picks.
inline CString AggiornaValore9(const char* szCondizione)
{
	return CString("UPDATE \"Kvz_Riclassificato\" SET \"Valore9\" = (SELECT SUM(p.\"Valore\") FROM \"Kvz_Riclassificato\" p "
				   "WHERE p.\"Esercizio\" = \"Kvz_Riclassificato\".\"Esercizio\" AND p.\"ModelloRiclassific\" = "
				   "\"Kvz_Riclassificato\".\"ModelloRiclassific\" AND p.\"TipoDatoPianoBase\" = "
				   "\"Kvz_Riclassificato\".\"TipoDatoPianoBase\" AND p.\"CodRiclassificato\" = "
				   "\"Kvz_Riclassificato\".\"CodRiclassificato\" AND p.\"Mese\" <= \"Kvz_Riclassificato\".\"Mese\") WHERE "
				   "\"Esercizio\" = ? AND \"ModelloRiclassific\" = ? AND \"TipoDatoPianoBase\" = ? AND (") +
		   szCondizione + ")";
}

// Column 9 of one code of a model, from a month on: for the rows procedures other than the run
// write (the drivers' shares, the values from outside), after they wrote them. The data kind is
// its plain value, as both records hold it.
inline void RiportaValore9(SqlSession* pSessione, const DataInt& aEsercizio, const DataStr& aModello, DWORD nTipoDato,
						   const DataStr& aCodice, int nDalMese)
{
	const DataLng tipo(static_cast<long>(nTipoDato));
	const DataInt dal(nDalMese);
	pSessione->ExecuteSQL(AggiornaValore9("\"CodRiclassificato\" = ? AND \"Mese\" >= ?"),
						  {&aEsercizio, &aModello, &tipo, &aCodice, &dal});
}

}  // namespace kvzdocuments
