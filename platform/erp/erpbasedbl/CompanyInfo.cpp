/*
 * Binds the fiscal-year and company-data records to their columns and answers questions about the
 * company from the default connection. A keyed reader finds one fiscal year by its number.
 * GetFiscalYear instead queries for the year whose start and end enclose a date, and
 * GetOpeningDate uses the reader to return the start of a year that is opened. GetCompanyName
 * reads the company-data table and trims the name. All three return an empty result without
 * querying when no default connection is set, and AfxGetCompanyInfo hands every caller the same
 * instance.
 */
#include "platform/erp/erpbasedbl/CompanyInfo.h"

#include "platform/plvoledb/driver/Driver.h"

TCompanyFiscalYears::TCompanyFiscalYears(BOOL bCallInit) : SqlRecord(GetStaticName())
{
	BindRecord();
	if (bCallInit)
		Init();
}

void TCompanyFiscalYears::BindRecord()
{
	RecordBinder b(*this);
	// FiscalYear is the only key, and TRCompanyFiscalYears looks rows up by it.
	b.Key("FiscalYear", f_FiscalYear);
	b.Col("Description", f_Description);
	b.Col("StartDate", f_StartDate);
	b.Col("EndDate", f_EndDate);
	b.Col("Opened", f_Opened);
	b.End();
}

TCompanyData::TCompanyData(BOOL bCallInit) : SqlRecord(GetStaticName())
{
	BindRecord();
	if (bCallInit)
		Init();
}

void TCompanyData::BindRecord()
{
	RecordBinder b(*this);
	b.Col("CompanyName", f_CompanyName);
	b.Col("TaxIdNumber", f_TaxIdNumber);
	b.Col("Address", f_Address);
	b.Col("City", f_City);
	b.End();
}

TRCompanyFiscalYears::TRCompanyFiscalYears(CBaseDocument* pDocument)
	: KeyedReader(TCompanyFiscalYears::GetThisClass(), pDocument)
{
	// The reader's one parameter, p1, is bound to m_FiscalYear, which FindRecord fills before each
	// lookup.
	m_Keys.Add("p1", "FiscalYear", m_FiscalYear);
}

TableReader::FindResult TRCompanyFiscalYears::FindRecord(const DataInt& aFiscalYear)
{
	// The year goes into the bound parameter before the base reader runs the keyed lookup; the
	// result is FOUND or NOT_FOUND.
	m_FiscalYear = aFiscalYear;
	return TableReader::FindRecord();
}

TCompanyFiscalYears* TRCompanyFiscalYears::GetRecord() const
{
	return TypedRecord<TCompanyFiscalYears>("m_pRecord->IsKindOf((TCompanyFiscalYears::GetThisClass()))",
											"TRCompanyFiscalYears::GetRecord", "CompanyInfo");
}

BOOL CompanyInfo::GetFiscalYear(const DataDate& aDate, TCompanyFiscalYears& aFiscalYear) const
{
	// The output record is reset first, so on every FALSE return it holds no year; the tests read
	// its f_FiscalYear as 0.
	aFiscalYear.Init();
	if (aDate.IsEmpty() || !AfxGetDefaultSqlConnection())
		return FALSE;
	TCompanyFiscalYears rec;
	SqlTable table(&rec);
	table.Open(FALSE);
	table.SelectAll();
	// The same date is passed twice because each filter column binds its own parameter. Both
	// bounds are inclusive, so 1/7/2024 falls in the year from 1/7/2024 to 30/6/2025.
	table.AddParam("p1", rec.f_StartDate);
	table.AddFilterColumn(rec.f_StartDate, "<=");
	table.AddParam("p2", rec.f_EndDate);
	table.AddFilterColumn(rec.f_EndDate, ">=");
	table.AddSortColumn(rec.f_StartDate, TRUE);  // the latest start, should periods overlap
	table.SetParamValue("p1", aDate);
	table.SetParamValue("p2", aDate);
	table.Query();
	// rec is the table's row buffer, so copying it hands the caller the first row in sort order.
	const BOOL found = !table.IsEmpty();
	if (found)
		aFiscalYear = rec;
	table.Close();
	return found;
}

DataDate CompanyInfo::GetOpeningDate(const DataInt& aFiscalYear) const
{
	if (!AfxGetDefaultSqlConnection())
		return DataDate();
	TRCompanyFiscalYears reader;
	// A missing year and a year not yet opened both give an empty date, so the caller cannot tell
	// the two apart from the result.
	if (reader.FindRecord(aFiscalYear) != TableReader::FOUND || !reader.GetRecord()->f_Opened)
		return DataDate();
	return reader.GetRecord()->f_StartDate;
}

CString CompanyInfo::GetCompanyName() const
{
	SqlConnection* connection = AfxGetDefaultSqlConnection();
	if (!connection)
		return CString();
	TCompanyData rec;
	SqlTable table(&rec);
	try
	{
		table.Open(FALSE);
		table.SelectAll();
		table.Query();
	}
	catch (const SqlException&)
	{
		// The catalog asked only now: every kvz process reads the name, and a fresh server session
		// takes longer to look a table up in its catalog than to read the table.
		if (!connection->Db().TableExists(TCompanyData::GetStaticName()))
			return CString();
		// Any other failure reaches the caller, including one where the table exists but lacks the
		// expected column.
		throw;
	}
	// An empty table gives an empty name; otherwise the first row's name is returned without its
	// surrounding blanks.
	const CString name = table.IsEmpty() ? CString() : CString(rec.f_CompanyName.GetString()).Trim();
	table.Close();
	return name;
}

CompanyInfo* AfxGetCompanyInfo()
{
	// The instance is built on the first call and never deleted, so it lasts as long as the
	// process.
	static CompanyInfo* info = new CompanyInfo;
	return info;
}
