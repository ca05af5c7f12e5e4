/*
 * Tests the base ERP tables on a company database where RegisterTables has registered them. The
 * helpers write ledgers and accounts, and each account takes the ledger named by its first two
 * characters. The cases check the catalog entries and enum texts, exact and pattern lookups
 * through readers and hotlinks, and the ledger-type filter with its validation messages. They also
 * cover the chart's segment parameters, fiscal years found by date, tax codes and payment terms
 * written with plain SQL, and the three outcomes of reading the company name.
 */
#include "platform/erp/erpbasedbl/ErpBaseDblTables.h"
#include "platform/erp/erpbasedbl/tests/ErpFixture.h"
#include "platform/plvgeneric/EnumTexts.h"

namespace {
using V = std::vector<CString>;

class BaseDbl : public ErpCompanyDb
{
protected:
	// Registration runs as the fixture's hook, so the tables exist before each case, and a failed
	// registration stops the case.
	void RegisterTables(SqlConnection& connection) override { ASSERT_TRUE(erp::RegisterBaseTables(connection)); }

	void Ledger(const char* code, const char* description, WORD type)
	{
		TLedgers r;
		r.f_Ledger = code;
		r.f_Description = description;
		r.f_LedgerType = DataEnum(E_LEDGERTYPE, type);
		InsertRow(r);
	}

	void Account(const char* code, const char* description, BOOL bBalances = TRUE)
	{
		TChartOfAccounts r;
		r.f_Account = code;
		r.f_Description = description;
		// The ledger is the code's first two characters, so account 0501001 belongs to ledger 05,
		// which Ledger must have written.
		r.f_Ledger = CString(code).Left(2);
		r.f_CarriesBalances = bBalances;
		InsertRow(r);
	}

	// A small chart: assets, liabilities, costs and revenues.
	void SmallChart()
	{
		Ledger("05", "Crediti verso clienti", LEDGER_ASSETS);
		Ledger("14", "Debiti verso fornitori", LEDGER_LIABILITIES);
		Ledger("21", "Costi per servizi", LEDGER_COSTS);
		Ledger("30", "Ricavi delle vendite", LEDGER_REVENUES);
		// 05 and 0501 are written without balances, and the lookup test reads that flag back.
		Account("05", "Crediti verso clienti", FALSE);
		Account("0501", "Clienti Italia", FALSE);
		Account("0501001", "Rossi S.p.A.");
		Account("0501002", "Bianchi S.r.l.");
		Account("1401001", "Fornitore Verdi");
		Account("2101001", "Consulenze amministrative");
		Account("2101002", "Energia elettrica");
		Account("3001001", "Ricavi vendite Italia");
	}
};
}  // namespace

TEST_F(BaseDbl, TablesAndEnumerationTexts)
{
	// Each table must appear in the catalog under the base namespace path with its own name
	// appended.
	for (const char* table : {"Erp_ChartOfAccounts", "Erp_ChartOfAccountParameters", "Erp_Ledgers", "Erp_FiscalYears",
							  "Erp_TaxCodes", "Erp_PaymentTerms"})
	{
		const CatalogEntry* e = m_pConn->GetCatalogEntry(table);
		ASSERT_NE(e, nullptr) << table;
		EXPECT_EQ(e->ns.GetPathName(), CString("Erp.Base.ErpBaseDbl.") + table);
	}
	EXPECT_TRUE(erp::RegisterBaseTables(*m_pConn));  // again: nothing changes
	EXPECT_EQ(TChartOfAccounts().GetPrimaryKey(), V{"Account"});

	// Each enum value must format to its display text.
	const std::pair<DataEnum, const char*> texts[] = {
		{DataEnum(E_ACCOUNTTYPE, 0), "Economico"},    {DataEnum(E_ACCOUNTTYPE, 1), "Patrimoniale"},
		{DataEnum(E_LEDGERNATURE, 4), "Ricavi"},      {DataEnum(E_LEDGERTYPE, 0), "Attività"},
		{DataEnum(E_VATPAYMENT, 0), "Mensile"},       {DataEnum(E_READINGBASIS, 1), "Anagrafica conti raggruppati"},
		{DataEnum(E_DEBITCREDIT, 1), "Avere"},        {DataEnum(E_BALANCETYPE, 1), "Previsionale"},
		{DataEnum(E_COSTACCENTRYTYPE, 2), "Previsionale"},
	};
	for (auto& [value, text] : texts)
		EXPECT_EQ(value.FormatData(), text) << value.GetValue();
	EXPECT_EQ(AfxGetEnumItems(E_LEDGERTYPE).size(), 6u);
	EXPECT_EQ(TLedgers().f_LedgerType.GetValue(), 0x2E0000u);
}

TEST_F(BaseDbl, ChartOfAccountsByExactCodeAndPattern)
{
	SmallChart();
	TRChartOfAccounts reader;
	ASSERT_EQ(reader.FindRecord(DataStr("0501001")), TableReader::FOUND);
	EXPECT_EQ(reader.GetRecord()->f_Description.GetString(), "Rossi S.p.A.");
	EXPECT_EQ(reader.GetRecord()->f_Ledger.GetString(), "05");
	EXPECT_TRUE(reader.GetRecord()->f_CarriesBalances);
	// 0501 is found by its exact code, with no balances.
	EXPECT_EQ(reader.FindRecord(DataStr("0501")), TableReader::FOUND);
	EXPECT_FALSE(reader.GetRecord()->f_CarriesBalances);
	// A missing code leaves the reader's record empty rather than keeping the previous row.
	EXPECT_EQ(reader.FindRecord(DataStr("0501009")), TableReader::NOT_FOUND);
	EXPECT_TRUE(reader.GetRecord()->f_Description.IsEmpty());

	HKLChartOfAccounts hkl;
	EXPECT_EQ(hkl.GetAddOnFlyNamespace(), "Base.ErpBaseDocuments.DChartOfAccountsAddOnFly");
	// UPPER_BUTTON lists codes that begin with the pattern, in code order. LOWER_BUTTON lists
	// descriptions that begin with it, ignoring case, in description order, so "c" gives Clienti,
	// Consulenze, Crediti. COMBO_ACCESS with no pattern lists every code.
	struct Case
	{
		int type;
		const char* pattern;
		V codes;
	} cases[] = {
		{HotKeyLink::UPPER_BUTTON, "0501", {"0501", "0501001", "0501002"}},
		{HotKeyLink::UPPER_BUTTON, "21", {"2101001", "2101002"}},
		{HotKeyLink::UPPER_BUTTON, "9", {}},
		{HotKeyLink::LOWER_BUTTON, "c", {"0501", "2101001", "05"}},  // by description
		{HotKeyLink::COMBO_ACCESS, "", {"05", "0501", "0501001", "0501002", "1401001", "2101001", "2101002", "3001001"}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Listed(hkl, c.type, c.pattern), c.codes) << c.type << " " << c.pattern;

	DataStr code("2101002");
	// An exact code fills both the hotlink's description and its record.
	ASSERT_TRUE(hkl.FindRecord(&code));
	EXPECT_EQ(hkl.GetDescription(), "Energia elettrica");
	EXPECT_EQ(hkl.GetRecord()->f_Account.GetString(), "2101002");
	code = "21010";  // a pattern is no code
	EXPECT_FALSE(hkl.FindRecord(&code));
	EXPECT_EQ(hkl.GetDescription(), "");
}

TEST_F(BaseDbl, AccountsByLedgerType)
{
	SmallChart();
	HKLChartOfAccountsByLedgerType hkl;
	// With no selection set the filter adds nothing, so all eight accounts are listed.
	EXPECT_EQ(Listed(hkl, HotKeyLink::UPPER_BUTTON, "").size(), 8u);
	hkl.SetLedgerTypeSelection(HKLChartOfAccountsByLedgerType::BALANCE_SHEET);
	// A balance-sheet selection keeps only ledgers 05 and 14; the cost and revenue accounts drop
	// out.
	EXPECT_EQ(Listed(hkl, HotKeyLink::UPPER_BUTTON, ""), (V{"05", "0501", "0501001", "0501002", "1401001"}));
	// The description pattern combines with the ledger filter, leaving the one balance-sheet
	// account whose description starts with f.
	EXPECT_EQ(Listed(hkl, HotKeyLink::LOWER_BUTTON, "f"), (V{"1401001"}));
	hkl.SetLedgerTypeSelection(HKLChartOfAccountsByLedgerType::INCOME_STATEMENT);
	EXPECT_EQ(Listed(hkl, HotKeyLink::COMBO_ACCESS, ""), (V{"2101001", "2101002", "3001001"}));

	// The exact code is found whatever its ledger and refused with the reason.
	hkl.MustExistData(TRUE);
	DataStr code("0501001");
	// The selection is still income statement, so the assets account is refused with the
	// economic-ledger message.
	EXPECT_FALSE(hkl.ValidateValue(&code));
	EXPECT_EQ(hkl.GetErrorString(), "Il conto indicato non appartiene a un mastro economico.");
	code = "3001001";
	EXPECT_TRUE(hkl.ValidateValue(&code));
	hkl.SetLedgerTypeSelection(HKLChartOfAccountsByLedgerType::BALANCE_SHEET);
	// The same revenue account, valid a moment ago, is refused once the selection changes to
	// balance sheet.
	EXPECT_FALSE(hkl.ValidateValue(&code));
	EXPECT_EQ(hkl.GetErrorString(), "Il conto indicato non appartiene a un mastro patrimoniale.");
	code = "0599999";
	// A code that does not exist fails the base check, whose message is reported instead of the
	// ledger one.
	EXPECT_FALSE(hkl.ValidateValue(&code));
	EXPECT_EQ(hkl.GetErrorString(), "Il codice '0599999' non esiste.");

	TRLedgers ledgers;
	ASSERT_EQ(ledgers.FindRecord(DataStr("14")), TableReader::FOUND);
	EXPECT_EQ(ledgers.GetRecord()->f_LedgerType.GetItemValue(), LEDGER_LIABILITIES);
	// A liabilities ledger counts as balance sheet; a revenues ledger does not.
	EXPECT_TRUE(ledgers.GetRecord()->IsBalanceSheet());
	ASSERT_EQ(ledgers.FindRecord(DataStr("30")), TableReader::FOUND);
	EXPECT_FALSE(ledgers.GetRecord()->IsBalanceSheet());
}

TEST_F(BaseDbl, ChartOfAccountParameters)
{
	const TChartOfAccountParameters* p = AfxGetChartOfAccountsInfo()->GetChartOfAccountParameters();
	EXPECT_EQ(p->f_LedgerLength, 0);  // no row yet
	EXPECT_EQ(p->GetSegmentLength(1), 0);

	TChartOfAccountParameters r;
	r.f_LedgerLength = 2;
	r.f_NrOfSegments = 2;
	r.f_SegmentName[0] = "Conto";
	r.f_SegmentLength[0] = 2;
	r.f_SegmentName[1] = "Sottoconto";
	r.f_SegmentLength[1] = 3;
	InsertRow(r);
	// The parameters are fetched again after the insert and show the new row.
	p = AfxGetChartOfAccountsInfo()->GetChartOfAccountParameters();
	EXPECT_EQ(p->f_LedgerLength, 2);
	EXPECT_EQ(p->f_NrOfSegments, 2);
	EXPECT_EQ(p->GetSegmentName(2), "Sottoconto");
	EXPECT_EQ(p->GetSegmentLength(2), 3);
	// Segment numbers past the declared count give length 0, including number 8.
	EXPECT_EQ(p->GetSegmentLength(3), 0);
	EXPECT_EQ(p->GetSegmentLength(8), 0);
	EXPECT_EQ(p->GetColumnCount(), 16);
	const int levels[] = {2, 4, 7, 7};  // ledger, account, sub-account; no further segments
	// Level lengths add up: the ledger's 2 digits, plus 2 for the account give 4, plus 3 for the
	// sub-account give 7. A fourth level adds nothing.
	for (int n = 1; n <= 4; ++n)
		EXPECT_EQ(p->GetLevelLength(n), levels[n - 1]) << n;
	// GetLevelOf maps a code length back to its level; 5 matches no cumulative length, so it gives
	// 0.
	EXPECT_EQ(p->GetLevelOf(4), 2);
	EXPECT_EQ(p->GetLevelOf(7), 3);  // the first level that long
	EXPECT_EQ(p->GetLevelOf(5), 0);

	TRChartOfAccountParameters reader;
	// The parameters reader finds its row without being given a key.
	ASSERT_EQ(reader.FindRecord(), TableReader::FOUND);
	EXPECT_EQ(reader.GetRecord()->GetSegmentName(1), "Conto");
}

TEST_F(BaseDbl, FiscalYearsAndOpeningDates)
{
	// Fiscal years from July to June; the last one not opened yet.
	const struct
	{
		int year;
		DataDate start, end;
		BOOL opened;
	} years[] = {
		{2024, DataDate(1, 7, 2023), DataDate(30, 6, 2024), TRUE},
		{2025, DataDate(1, 7, 2024), DataDate(30, 6, 2025), TRUE},
		{2026, DataDate(1, 7, 2025), DataDate(30, 6, 2026), FALSE},
	};
	for (auto& y : years)
	{
		TCompanyFiscalYears r;
		r.f_FiscalYear = y.year;
		r.f_StartDate = y.start;
		r.f_EndDate = y.end;
		r.f_Opened = y.opened;
		InsertRow(r);
	}
	const struct
	{
		DataDate date;
		int fiscalYear;  // 0: none
		DataDate opening;
	} cases[] = {
		{DataDate(31, 3, 2025), 2025, DataDate(1, 7, 2024)}, {DataDate(1, 7, 2024), 2025, DataDate(1, 7, 2024)},
		{DataDate(30, 6, 2024), 2024, DataDate(1, 7, 2023)}, {DataDate(15, 8, 2025), 2026, DataDate()},
		{DataDate(1, 1, 2020), 0, DataDate()},               {DataDate(), 0, DataDate()},
	};
	// 1/7/2024 and 30/6/2024 test the two inclusive bounds. 15/8/2025 falls in 2026, which is not
	// opened, so it has no opening date, and neither a 2020 date nor an empty date finds a year.
	for (auto& c : cases)
	{
		TCompanyFiscalYears fy;
		EXPECT_EQ(AfxGetCompanyInfo()->GetFiscalYear(c.date, fy), c.fiscalYear != 0) << c.date.FormatData();
		EXPECT_EQ(fy.f_FiscalYear, c.fiscalYear) << c.date.FormatData();
		// After a failed lookup fy's year is 0, and the opening date of year 0 must also be empty.
		EXPECT_EQ(AfxGetCompanyInfo()->GetOpeningDate(fy.f_FiscalYear), c.opening) << c.date.FormatData();
	}
}

TEST_F(BaseDbl, VatCodesAndPaymentTerms)
{
	// The codes are written upper-case with SQL, and the lookups below pass lower-case codes that
	// must still find them.
	Sql("INSERT INTO Erp_TaxCodes (TaxCode, Description, Perc) VALUES ('22', 'Aliquota 22%', 22), "
		"('10', 'Aliquota 10%', 10), ('N4', 'Esente art. 10', 0)");
	Sql("INSERT INTO Erp_PaymentTerms (Code, Description, NoOfInstalments, DaysToFirstInstalment, "
		"DaysBetweenInstalments, EndOfMonth, AmountsSplit, TaxOnFirstInstalment) VALUES "
		"('RD', 'Rimessa diretta', 1, 0, 0, 0, 6029312, 0), ('306090FM', 'Ri.Ba. 30/60/90 gg f.m.', 3, 30, 30, 1, "
		"6029313, 1)");

	TRTAX tax;
	ASSERT_EQ(tax.FindRecord(DataStr("22")), TableReader::FOUND);
	EXPECT_DOUBLE_EQ(tax.GetRecord()->f_Perc, 22.0);
	EXPECT_EQ(tax.FindRecord(DataStr("21")), TableReader::NOT_FOUND);
	HKLTAX hklTax;
	// The combo lists codes in code order, digits before letters.
	EXPECT_EQ(Listed(hklTax, HotKeyLink::COMBO_ACCESS, ""), (V{"10", "22", "N4"}));
	EXPECT_EQ(Listed(hklTax, HotKeyLink::LOWER_BUTTON, "esente"), (V{"N4"}));
	DataStr code("n4");
	ASSERT_TRUE(hklTax.FindRecord(&code));
	EXPECT_EQ(hklTax.GetDescription(), "Esente art. 10");

	TRPaymentTerms terms;
	ASSERT_EQ(terms.FindRecord(DataStr("306090fm")), TableReader::FOUND);
	const TPaymentTerms& t = *terms.GetRecord();
	EXPECT_EQ(t.f_NoOfInstalments, 3);
	EXPECT_TRUE(t.f_EndOfMonth);
	EXPECT_EQ(t.f_AmountsSplit.GetValue(), DataEnum(E_INSTALMENTSPLIT, 1).GetValue());
	EXPECT_TRUE(t.f_TaxOnFirstInstalment);
	HKLPaymentTerms hklTerms;
	EXPECT_EQ(Listed(hklTerms, HotKeyLink::UPPER_BUTTON, "3"), (V{"306090FM"}));
	code = "RD";
	ASSERT_TRUE(hklTerms.FindRecord(&code));
	EXPECT_EQ(hklTerms.GetDescription(), "Rimessa diretta");
}

// The company's name from its data, trimmed; none without a row or without the table, while a
// table that cannot be read for another reason is an error, not an empty name.
TEST_F(BaseDbl, CompanyNameFromItsData)
{
	// With no row yet the name is empty.
	EXPECT_EQ(AfxGetCompanyInfo()->GetCompanyName(), "");
	TCompanyData rec;
	rec.f_CompanyName = "  Officine Rossi S.r.l. ";
	InsertRow(rec);
	EXPECT_EQ(AfxGetCompanyInfo()->GetCompanyName(), "Officine Rossi S.r.l.");

	// With the table dropped, the catalog check returns an empty name instead of throwing.
	Sql("DROP TABLE Erp_CompanyData");
	EXPECT_EQ(AfxGetCompanyInfo()->GetCompanyName(), "");
	// A table of that name without CompanyName makes the query fail while the table still exists,
	// so the exception reaches the test.
	Sql("CREATE TABLE Erp_CompanyData (Other TEXT)");
	EXPECT_THROW(AfxGetCompanyInfo()->GetCompanyName(), SqlException);
}
