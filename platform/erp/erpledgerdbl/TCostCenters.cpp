/*
 * The cost-centre record, its reader and its hotlink. The record binds an upper-case code key and
 * a description. The reader stores the searched code as its p1 key parameter before the generic
 * find runs, and both the reader and the hotlink cast their current record back to TCostCenters.
 */
#include "platform/erp/erpledgerdbl/TCostCenters.h"

TCostCenters::TCostCenters(BOOL bCallInit) : SqlRecord(GetStaticName())
{
	// Set before binding, so the key is upper-cased before any binding or Init runs.
	f_CostCenter.SetUpperCase();
	BindRecord();
	if (bCallInit)
		Init();
}

void TCostCenters::BindRecord()
{
	RecordBinder b(*this);
	b.Key("CostCenter", f_CostCenter).Code(0);
	b.Col("Description", f_Description);
	b.End();
}

TRCostCenters::TRCostCenters(CBaseDocument* pDocument) : KeyedReader(TCostCenters::GetThisClass(), pDocument)
{
	m_Keys.Add("p1", "CostCenter", m_CostCenter);
}

TableReader::FindResult TRCostCenters::FindRecord(const DataStr& aCostCenter)
{
	// The parameter has to be set before the generic find, which reads the key through
	// m_CostCenter.
	m_CostCenter = aCostCenter;
	return TableReader::FindRecord();
}

TCostCenters* TRCostCenters::GetRecord() const
{
	// The strings only describe the kind check, for reporting when the record has another class.
	return TypedRecord<TCostCenters>("m_pRecord->IsKindOf((TCostCenters::GetThisClass()))", "TRCostCenters::GetRecord",
									 "TCostCenters");
}

HKLCostCenters::HKLCostCenters() : ErpCodeHotKeyLink(TCostCenters::GetThisClass(), "CostCenter", "Description") {}

TCostCenters* HKLCostCenters::GetRecord() const
{
	return static_cast<TCostCenters*>(HotKeyLink::GetRecord());
}
