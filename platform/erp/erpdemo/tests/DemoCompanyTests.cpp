/*
 * Tests for the demo company generator. The fixture builds the company database with the host
 * schema plus the module's view, fixes the application date, and reads any query back as rows of
 * text. The first test checks that one generated company is internally consistent: balances,
 * account codes, cost-accounting entries and the host's summaries. The second checks that reruns
 * are repeatable, that the size scales, and that bad scales are refused. The third checks that a
 * failed run leaves the company as it was. kFingerprint reduces the generated tables to one row,
 * so whole runs can be compared.
 */
#include <chrono>
#include <cmath>

#include "platform/erp/erpbasecomponents/SummariesBalancesChartOfAccounts.h"
#include "platform/erp/erpbasedbl/ErpBaseDblTables.h"
#include "platform/erp/erpbasedbl/tests/ErpFixture.h"
#include "platform/erp/erpdemo/DemoCompany.h"
#include "platform/erp/erpledgerdbl/ErpLedgerDblTables.h"
#include "platform/erp/erpsetup/CompanySetup.h"
#include "platform/plvoledb/driver/Driver.h"

namespace {
using Rows = std::vector<std::vector<std::string>>;

// Replaces the base fixture's table registration with the full company setup, so the module's view
// exists beside the host tables.
class DemoCompany : public ErpCompanyDb
{
protected:
	void RegisterTables(SqlConnection& connection) override { erp::SetupCompanyDatabase(connection); }
	void SetUp() override
	{
		ErpCompanyDb::SetUp();
		// Set after the base set-up, so every test sees the same application date whatever day it
		// runs.
		AfxSetApplicationDate(DataDate(15, 6, 2025));
	}

	// The rows of a query, each value as text.
	Rows Query(const char* sql) { return QueryOn(*m_pConn, sql); }
	// Static so it also reads the other databases opened in a test. Integers become decimal text,
	// doubles go through std::to_string (2.5 becomes "2.500000"), and any other value becomes
	// "NULL".
	static Rows QueryOn(SqlConnection& conn, const char* sql)
	{
		auto st = conn.Db().Prepare(sql);
		Rows rows;
		while (st->Step())
		{
			rows.emplace_back();
			for (int i = 0; i < st->ColumnCount(); ++i)
			{
				auto v = st->Column(i);
				rows.back().push_back(std::holds_alternative<std::string>(v)    ? std::get<std::string>(v)
									  : std::holds_alternative<std::int64_t>(v) ? std::to_string(std::get<std::int64_t>(v))
									  : std::holds_alternative<double>(v)       ? std::to_string(std::get<double>(v))
																				: "NULL");
			}
		}
		return rows;
	}
	// Reads the first column of the first row. at() throws on an empty result and stol throws on
	// text that is not a number.
	long Count(const char* sql) { return std::stol(Query(sql).at(0).at(0)); }
};

// What the company holds, table by table, in a few numbers.
const char* const kFingerprint =
	"SELECT (SELECT COUNT(*) || '/' || group_concat(Account || Description || CostAccounting || CostAccDetail, '') "
	"        FROM Erp_ChartOfAccounts), "
	"       (SELECT COUNT(*) || '/' || printf('%.2f', SUM(Amount)) || '/' || SUM(DebitCreditSign) || '/' || "
	"               group_concat(DISTINCT CostCenter) || '/' || group_concat(DISTINCT Job) FROM Erp_CostAccEntriesDetail), "
	"       (SELECT COUNT(*) || '/' || printf('%.2f', SUM(Debit * BalanceMonth) - SUM(Credit)) "
	"        FROM Erp_ChartOfAccountsBalances), "
	"       (SELECT group_concat(Job || StartingDate || EndingDate || Description, '') FROM Erp_Jobs)";
}  // namespace

TEST_F(DemoCompany, ACompanyWhoseBalancesAddUp)
{
	// Scale 1 is the base size. The counts expected below are the ones this scale gives.
	const erp::DemoCompanySummary s = erp::CreateDemoCompany(*m_pConn, 1);
	EXPECT_EQ(s.firstYear, 2024);
	EXPECT_EQ(s.lastYear, 2025);
	EXPECT_GT(s.accounts, 300);
	EXPECT_LT(s.accounts, 700);
	EXPECT_EQ(s.costCenters, 10);
	EXPECT_EQ(s.jobs, 12);
	EXPECT_GT(s.entries, 10000);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Erp_ChartOfAccounts"), s.accounts);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Erp_CostAccEntriesDetail"), s.entries);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Erp_ChartOfAccountsBalances"), s.balances);

	// Debits equal credits in every month of both years, for the ledger and the forecast.
	EXPECT_EQ(Count("SELECT COUNT(DISTINCT FiscalYear || '-' || BalanceType || '-' || BalanceMonth) "
					"FROM Erp_ChartOfAccountsBalances"),
			  48);
	// With the 48 distinct periods above (2 years × 2 balance types × 12 months), an empty result
	// means every period balances to within 0.001.
	EXPECT_EQ(Query("SELECT FiscalYear, BalanceType, BalanceMonth FROM Erp_ChartOfAccountsBalances "
					"GROUP BY FiscalYear, BalanceType, BalanceMonth HAVING ABS(SUM(Debit) - SUM(Credit)) > 0.001"),
			  Rows{});
	// Every kind of ledger moves; each year opens on the opening balance-sheet account, both sides alike.
	EXPECT_EQ(Count("SELECT COUNT(DISTINCT l.LedgerType) FROM Erp_ChartOfAccountsBalances b "
					"JOIN Erp_ChartOfAccounts a ON a.Account = b.Account JOIN Erp_Ledgers l ON l.Ledger = a.Ledger"),
			  6);
	// Four rows means one per fiscal year and balance type.
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Erp_ChartOfAccountsBalances WHERE Account = '4001001' AND BalanceMonth = 1 "
					"AND Debit > 1000000 AND ABS(Debit - Credit) < 0.001"),
			  4);

	// The codes follow the structure of the parameters: ledger 2, account 2, sub-account 3; only
	// sub-accounts carry balances, and every code sits under its parent.
	const TChartOfAccountParameters* p = AfxGetChartOfAccountsInfo()->GetChartOfAccountParameters();
	// The segment lengths give the only valid code lengths checked next: 2 for a ledger, 4 for an
	// account, 7 for a sub-account.
	EXPECT_EQ(p->f_LedgerLength + p->GetSegmentLength(1) + p->GetSegmentLength(2), 7);
	// Any row returned breaks a rule. A 4-character code's parent is its first 2 characters and a
	// 7-character code's parent is its first 4. CarriesBalances must equal the 0/1 value of the
	// length test.
	EXPECT_EQ(Query("SELECT Account FROM Erp_ChartOfAccounts WHERE LENGTH(Account) NOT IN (2, 4, 7) "
					"OR Ledger <> substr(Account, 1, 2) OR CarriesBalances <> (LENGTH(Account) = 7) "
					"OR Ledger NOT IN (SELECT Ledger FROM Erp_Ledgers) "
					"OR (LENGTH(Account) > 2 AND substr(Account, 1, CASE LENGTH(Account) WHEN 4 THEN 2 ELSE 4 END) "
					"    NOT IN (SELECT Account FROM Erp_ChartOfAccounts))"),
			  Rows{});
	// No balance row may sit on an account that cannot carry balances.
	EXPECT_EQ(Query("SELECT DISTINCT Account FROM Erp_ChartOfAccountsBalances WHERE Account NOT IN "
					"(SELECT Account FROM Erp_ChartOfAccounts WHERE CarriesBalances = 1)"),
			  Rows{});
	// Lower bounds only, since the exact counts depend on the scale.
	EXPECT_GT(Count("SELECT COUNT(*) FROM Erp_ChartOfAccounts WHERE CostAccounting = 1 AND CostAccDetail = 1"), 30);
	EXPECT_GT(Count("SELECT COUNT(*) FROM Erp_ChartOfAccounts WHERE ExcludedFromImport = 1"), 0);

	// The cost-accounting entries of an account add up to its ledger movements, month by month
	// (actual entries to the ledger, forecast ones to the forecast), and to the cost centres' balances.
	EXPECT_EQ(Query("SELECT b.FiscalYear, b.BalanceType, b.Account, b.BalanceMonth FROM Erp_ChartOfAccountsBalances b "
					"JOIN Erp_ChartOfAccounts a ON a.Account = b.Account AND a.CostAccounting = 1 "
					"WHERE ABS(b.Debit - b.Credit - IFNULL((SELECT SUM(CASE DebitCreditSign WHEN 4980736 THEN Amount "
					"ELSE -Amount END) FROM Erp_CostAccEntriesDetail e WHERE e.Account = b.Account AND e.FiscalYear = "
					"b.FiscalYear AND e.EntryType = 7995393 + b.BalanceType - 9306112 AND "
					"CAST(substr(e.PostingDate, 6, 2) AS INTEGER) = b.BalanceMonth), 0)) > 0.001"),
			  Rows{});
	// The LEFT JOIN starts from the balances, so a cost-centre balance with no entries is compared
	// against 0. Entries signed 4980736 add, and all others subtract.
	EXPECT_EQ(Query("SELECT c.CostCenter, c.Account FROM (SELECT CostCenter, Account, SUM(Debit - Credit) AS n "
					"FROM Erp_CostCentersBalances GROUP BY CostCenter, Account) c LEFT JOIN (SELECT CostCenter, Account, "
					"SUM(CASE DebitCreditSign WHEN 4980736 THEN Amount ELSE -Amount END) AS n FROM Erp_CostAccEntriesDetail "
					"GROUP BY CostCenter, Account) e USING (CostCenter, Account) WHERE ABS(c.n - IFNULL(e.n, 0)) > 0.001"),
			  Rows{});
	// At least some entries carry a job, so the date check below is not empty by default.
	EXPECT_GT(Count("SELECT COUNT(*) FROM Erp_CostAccEntriesDetail WHERE Job <> ''"), 100);
	// Each entry with a job must fall within that job's starting and ending dates.
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Erp_CostAccEntriesDetail WHERE Job <> '' AND Job NOT IN "
					"(SELECT Job FROM Erp_Jobs j WHERE PostingDate BETWEEN j.StartingDate AND j.EndingDate)"),
			  0);

	// The host's summary gives the same months.
	const auto row = Query("SELECT Account FROM Erp_ChartOfAccountsBalances WHERE FiscalYear = 2025 AND Account LIKE '21%' "
						   "GROUP BY Account ORDER BY COUNT(*) DESC, Account LIMIT 1");
	// The 2025 account under ledger 21 with the most balance rows, ties broken by code. This gives
	// the most months to compare.
	const CString account = row.at(0).at(0);
	// Index 0 is January, as the loop's m - 1 shows.
	DataMon months[12];
	// Balance type item 0 of the enumeration is compared below with stored BalanceType 9306112.
	ASSERT_TRUE(SummariesBalancesChartOfAccounts::BalancesOfFiscalYear(DataStr(account), DataDate(31, 12, 2025), months,
																	   DataEnum(E_BALANCETYPE, 0)));
	for (int m = 1; m <= 12; ++m)
	{
		const auto sum = Query(CString::Formatted("SELECT IFNULL(SUM(Debit - Credit), 0) FROM Erp_ChartOfAccountsBalances "
												  "WHERE FiscalYear = 2025 AND BalanceType = 9306112 AND Account = '%s' "
												  "AND BalanceMonth = %d",
												  account.GetString(), m));
		// Streaming m names the failing month.
		EXPECT_NEAR(months[m - 1], std::stod(sum.at(0).at(0)), 0.001) << m;
	}

	// Cost centres and jobs of each year through the module's view.
	EXPECT_EQ(Query("SELECT Esercizio, Tipo, COUNT(*) FROM Kvz_VwCdcCommesse GROUP BY Esercizio, Tipo"),
			  (Rows{{"2024", "983629824", "10"}, {"2024", "983629825", "12"}, {"2025", "983629824", "10"},
					{"2025", "983629825", "12"}}));
	// The fiscal year that contains 1 March 2025 must open on 1 January, the calendar year.
	TCompanyFiscalYears fy;
	ASSERT_TRUE(AfxGetCompanyInfo()->GetFiscalYear(DataDate(1, 3, 2025), fy));
	EXPECT_EQ(AfxGetCompanyInfo()->GetOpeningDate(fy.f_FiscalYear), DataDate(1, 1, 2025));
	// The fixed tables do not grow with the scale.
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Erp_TaxCodes"), 9);
	EXPECT_EQ(Count("SELECT COUNT(*) FROM Erp_PaymentTerms"), 8);
}

// Generation is deterministic, scales with its argument, and rejects out-of-range scales before
// writing.
TEST_F(DemoCompany, TheSameCompanyEveryTimeAndScaled)
{
	erp::CreateDemoCompany(*m_pConn, 1);
	const Rows first = Query(kFingerprint);
	erp::CreateDemoCompany(*m_pConn, 1);  // again over the same company: replaced, the same
	EXPECT_EQ(Query(kFingerprint), first);

	// A fresh file in the fixture's folder, so the first company stays untouched.
	auto other = SqlConnection::Open((m_Folder / "altra.db").string(), SqlConnection::CREATE_IF_MISSING);
	const erp::DemoCompanySummary s2 = erp::CreateDemoCompany(*other, 2);  // tables made as needed
	// Scale 2 must differ from scale 1, not just copy it.
	EXPECT_NE(QueryOn(*other, kFingerprint), first);
	EXPECT_EQ(s2.costCenters, 20);
	EXPECT_EQ(s2.jobs, 24);
	EXPECT_GT(s2.accounts, 500);
	// Count runs on the scale-1 company, so scale 2 needs more than 80% of twice those entries:
	// 12000 entries at scale 1 require more than 19200.
	EXPECT_GT(s2.entries, 2 * Count("SELECT COUNT(*) FROM Erp_CostAccEntriesDetail") * 8 / 10);

	// A scale whose customers outnumber a sub-account's three digits keeps every code in the structure.
	auto large = SqlConnection::Open((m_Folder / "grande.db").string(), SqlConnection::CREATE_IF_MISSING);
	// At scale 15 the customers would overflow three digits if codes simply grew.
	erp::CreateDemoCompany(*large, 15);
	EXPECT_EQ(QueryOn(*large, "SELECT Account FROM Erp_ChartOfAccounts WHERE LENGTH(Account) > 7"), Rows{});
	// Exactly 999 sub-accounts under 0501 means the group stops at the limit instead of making
	// longer codes.
	EXPECT_EQ(QueryOn(*large, "SELECT COUNT(*) FROM Erp_ChartOfAccounts WHERE Account LIKE '0501%' AND LENGTH(Account) = 7"),
			  (Rows{{"999"}}));

	EXPECT_THROW(erp::CreateDemoCompany(*m_pConn, 0), std::invalid_argument);
	EXPECT_THROW(erp::CreateDemoCompany(*m_pConn, erp::kMaxDemoScale + 1), std::invalid_argument);
	EXPECT_EQ(Query(kFingerprint), first);  // untouched
}

// Generation runs as one transaction: an error partway through must undo everything, including
// clearing the earlier company.
TEST_F(DemoCompany, AFailureLeavesTheCompanyAsItWas)
{
	erp::CreateDemoCompany(*m_pConn, 1);
	const Rows before = Query(kFingerprint);
	// A row the demo's own would clash with, through a trigger that refuses the jobs.
	Sql("CREATE TRIGGER no_jobs BEFORE INSERT ON Erp_Jobs BEGIN SELECT RAISE(ABORT, 'niente commesse'); END");
	// The trigger aborts the first job insert, so the run fails after it has started replacing
	// data.
	EXPECT_THROW(erp::CreateDemoCompany(*m_pConn, 1), SqlException);
	EXPECT_EQ(Query(kFingerprint), before);
	// The failure must end with the transaction closed, not left pending.
	EXPECT_FALSE(m_pConn->IsInTransaction());
}
