#pragma once
// What the driver phases of a run wrote: one row per result row (target, code, data kind, month)
// that received a share or a following-phase value, with the amount of the driver's shares there,
// so that the next run, or the driver's deletion, takes back that amount (and no other driver's
// or company's) whatever the driver's definition says by then.
#include "platform/plvges/KeyedQuery.h"

class TKvzDriversScritti : public SqlRecord
{
	DECLARE_DYNCREATE(TKvzDriversScritti, SqlRecord)
public:
	explicit TKvzDriversScritti(BOOL bCallInit = TRUE);
	static LPCTSTR GetStaticName() { return _T("KvzDriversScritti"); }
	void BindRecord() override;

	DataInt f_Esercizio;  // the driver's year
	DataStr f_ModelloDrivers;
	DataStr f_Ditta;  // "." is the current company
	DataInt f_EsercizioRiclassific;
	DataStr f_ModelloRiclassific;
	DataStr f_CodRiclassificato;
	DataLng f_TipoDatoPianoBase;  // the data kind's plain value
	DataInt f_Mese;
	DataMon f_Valore;       // the sum of the driver's shares written there
	DataBool f_ConValore;   // FALSE: a kind-9 value, or a row recorded before the amounts were
};
