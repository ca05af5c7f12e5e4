/*
 * The job record, its reader and its hotlink. The record binds an upper-case job code, a
 * description and a starting and ending date. The reader looks jobs up by code through its p1
 * parameter, and the hotlink matches on code and shows the description.
 */
#include "platform/erp/erpledgerdbl/TJobs.h"

TJobs::TJobs(BOOL bCallInit) : SqlRecord(GetStaticName())
{
	// Upper case is set before binding, as for cost centres.
	f_Job.SetUpperCase();
	BindRecord();
	if (bCallInit)
		Init();
}

void TJobs::BindRecord()
{
	RecordBinder b(*this);
	b.Key("Job", f_Job).Code(0);
	b.Col("Description", f_Description);
	b.Col("StartingDate", f_StartingDate);
	b.Col("EndingDate", f_EndingDate);
	b.End();
}

TRJobs::TRJobs(CBaseDocument* pDocument) : KeyedReader(TJobs::GetThisClass(), pDocument)
{
	m_Keys.Add("p1", "Job", m_Job);
}

TableReader::FindResult TRJobs::FindRecord(const DataStr& aJob)
{
	// FindRecord reads the key from m_Job, so it is assigned first.
	m_Job = aJob;
	return TableReader::FindRecord();
}

TJobs* TRJobs::GetRecord() const
{
	return TypedRecord<TJobs>("m_pRecord->IsKindOf((TJobs::GetThisClass()))", "TRJobs::GetRecord", "TJobs");
}

HKLJobs::HKLJobs() : ErpCodeHotKeyLink(TJobs::GetThisClass(), "Job", "Description") {}

TJobs* HKLJobs::GetRecord() const
{
	return static_cast<TJobs*>(HotKeyLink::GetRecord());
}
