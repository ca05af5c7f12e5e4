/*
 * Binds the ledgers record, which is keyed by an upper-cased Ledger code, and provides a reader
 * that finds one ledger by that code.
 */
#include "platform/erp/erpbasedbl/TLedgers.h"

TLedgers::TLedgers(BOOL bCallInit) : SqlRecord(GetStaticName())
{
	f_Ledger.SetUpperCase();
	BindRecord();
	if (bCallInit)
		Init();
}

void TLedgers::BindRecord()
{
	RecordBinder b(*this);
	b.Key("Ledger", f_Ledger).Code(0);
	b.Col("Description", f_Description);
	b.Col("LedgerType", f_LedgerType);
	b.End();
}

TRLedgers::TRLedgers(CBaseDocument* pDocument) : KeyedReader(TLedgers::GetThisClass(), pDocument)
{
	// p1 is bound to m_Ledger, which FindRecord fills before the base lookup reads it.
	m_Keys.Add("p1", "Ledger", m_Ledger);
}

TableReader::FindResult TRLedgers::FindRecord(const DataStr& aLedger)
{
	m_Ledger = aLedger;
	return TableReader::FindRecord();
}

TLedgers* TRLedgers::GetRecord() const
{
	return TypedRecord<TLedgers>("m_pRecord->IsKindOf((TLedgers::GetThisClass()))", "TRLedgers::GetRecord", "TLedgers");
}
