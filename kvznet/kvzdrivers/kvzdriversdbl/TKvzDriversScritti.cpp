/*
 * Binds the record of what a driver's run wrote, keyed down to the month of each result row.
 */
#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzDriversScritti.h"

TKvzDriversScritti::TKvzDriversScritti(BOOL bCallInit) : SqlRecord(GetStaticName(), nullptr, TABLE_TYPE, FALSE)
{
	f_ModelloDrivers.SetUpperCase(TRUE);
	f_Ditta.SetUpperCase(TRUE);
	f_ModelloRiclassific.SetUpperCase(TRUE);
	f_CodRiclassificato.SetUpperCase(TRUE);
	BindRecord();
	if (bCallInit)
		Init();
}

void TKvzDriversScritti::BindRecord()
{
	RecordBinder b(*this);
	// Eight key columns in this order: the driver (year, model), the target company, year and
	// model, then code, data kind and month; only Valore and ConValore are plain columns.
	b.Key("Esercizio", f_Esercizio);
	b.Key("ModelloDrivers", f_ModelloDrivers);
	b.Key("Ditta", f_Ditta);
	b.Key("EsercizioRiclassific", f_EsercizioRiclassific);
	b.Key("ModelloRiclassific", f_ModelloRiclassific);
	b.Key("CodRiclassificato", f_CodRiclassificato);
	b.Key("TipoDatoPianoBase", f_TipoDatoPianoBase);
	b.Key("Mese", f_Mese);
	b.Col("Valore", f_Valore);
	b.Col("ConValore", f_ConValore);
	b.End();
}
