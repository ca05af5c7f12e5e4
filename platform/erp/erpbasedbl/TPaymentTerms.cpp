/*
 * Binds the payment-terms record, keyed by an upper-cased code, and offers a reader and a hotlink
 * over it. The reader finds one row by filling m_Code, bound as parameter p1, before the base
 * lookup runs. The hotlink lists and finds terms by code and description, and its GetRecord
 * returns the hotlink's current row as a payment-terms record.
 */
#include "platform/erp/erpbasedbl/TPaymentTerms.h"

TPaymentTerms::TPaymentTerms(BOOL bCallInit) : SqlRecord(GetStaticName())
{
	// Upper-casing lets a code typed as "306090fm" find the row stored as "306090FM".
	f_Code.SetUpperCase();
	BindRecord();
	if (bCallInit)
		Init();
}

void TPaymentTerms::BindRecord()
{
	RecordBinder b(*this);
	b.Key("Code", f_Code).Code(0);
	b.Col("Description", f_Description);
	b.Col("NoOfInstalments", f_NoOfInstalments);
	b.Col("DaysToFirstInstalment", f_DaysToFirstInstalment);
	b.Col("DaysBetweenInstalments", f_DaysBetweenInstalments);
	b.Col("EndOfMonth", f_EndOfMonth);
	b.Col("AmountsSplit", f_AmountsSplit);
	b.Col("TaxOnFirstInstalment", f_TaxOnFirstInstalment);
	b.End();
}

TRPaymentTerms::TRPaymentTerms(CBaseDocument* pDocument) : KeyedReader(TPaymentTerms::GetThisClass(), pDocument)
{
	m_Keys.Add("p1", "Code", m_Code);
}

TableReader::FindResult TRPaymentTerms::FindRecord(const DataStr& aCode)
{
	m_Code = aCode;
	return TableReader::FindRecord();
}

TPaymentTerms* TRPaymentTerms::GetRecord() const
{
	return TypedRecord<TPaymentTerms>("m_pRecord->IsKindOf((TPaymentTerms::GetThisClass()))",
									  "TRPaymentTerms::GetRecord", "TPaymentTerms");
}

HKLPaymentTerms::HKLPaymentTerms() : ErpCodeHotKeyLink(TPaymentTerms::GetThisClass(), "Code", "Description") {}

TPaymentTerms* HKLPaymentTerms::GetRecord() const
{
	return static_cast<TPaymentTerms*>(HotKeyLink::GetRecord());
}
