/*
 * Binds the driver head, keyed by year and model, with its calculation type, classification code,
 * warehouse and inactive flag; its hotlink lists heads of one year.
 */
#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzDriversTesta.h"

TKvzDriversTesta::TKvzDriversTesta(BOOL bCallInit) : SqlRecord(GetStaticName(), nullptr, TABLE_TYPE, FALSE)
{
	f_ModelloDrivers.SetUpperCase(TRUE);
	f_RiclassificazioneDrivers.SetUpperCase(TRUE);
	f_CodMagazzino.SetUpperCase(TRUE);
	BindRecord();
	if (bCallInit)
		Init();
}

void TKvzDriversTesta::BindRecord()
{
	RecordBinder b(*this);
	b.Key("Esercizio", f_Esercizio);
	b.Key("ModelloDrivers", f_ModelloDrivers).Code(0);
	b.Col("Descrizione", f_Descrizione);
	b.Col("TipoCalcolo", f_TipoCalcolo);
	b.Col("RiclassificazioneDrivers", f_RiclassificazioneDrivers).Code(0);
	// A plain column, not a key, so several heads of different years or codes can name the same
	// warehouse.
	b.Col("CodMagazzino", f_CodMagazzino);
	b.Col("Disattivo", f_Disattivo);
	b.End();
}

// ---- hotlink -----------------------------------------------------------------------------------

HKLKvzDriversTesta::HKLKvzDriversTesta() : DriversHotLink(TKvzDriversTesta::GetThisClass())
{
	// Bound under the parameter name ParamEs, the lookup keeps only heads whose Esercizio equals
	// m_Esercizio.
	SetFixedFilter(_T("ParamEs"), _T("Esercizio"), m_Esercizio);
}
