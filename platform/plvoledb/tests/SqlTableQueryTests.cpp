// Queries through SqlTable: parameters bound by name, aggregates, LIKE and BETWEEN, free filters,
// grouping.
#include "platform/plvoledb/tests/SqlTableFixture.h"

using namespace plv_oledb_tests;

namespace {

TEST_F(SqlTableTest, RequeryWithNewValuesBindsByParameterNotByKeyOrder)
{
	SeedContatori();
	TContatori rec;
	SqlTable t(&rec);
	t.Open();
	t.SelectAll();
	// Names out of key order and values set out of add order: binding follows the add order.
	t.AddParam("p3", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p1", rec.f_TipoCodice);
	t.AddFilterColumn(rec.f_TipoCodice);
	t.AddParam("p2", rec.f_Codice);
	t.AddFilterColumn(rec.f_Codice);
	// Kept so the last check can show that setting new values between queries never rewrites the
	// generated SQL.
	const CString sql = t.GetSelectSql();

	struct Case
	{
		int esercizio;
		DWORD tipo;
		const char* codice;
		bool found;
		long valore;
	};
	// Worked example: {2023, kNota, "a1"} finds the seeded 2023/kNota/A1 row with Valore 30, while
	// {2024, kNota, "A1"} finds nothing because the only 2024 note is B1.
	const Case cases[] = {
		{2023, kNota, "a1", true, 30},  // the parameter takes the column's upper case
		{2023, kFattura, "A1", true, 10},
		{2024, kFattura, "A1", true, 40},
		{2024, kNota, "A1", false, 0},
		{2025, kFattura, "A1", false, 0},
		{2024, kNota, "B1", true, 21},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(::testing::Message() << c.esercizio << "/" << c.tipo << "/" << c.codice);
		t.SetParamValue("p2", DataStr(c.codice));
		t.SetParamValue("p1", DataEnum(c.tipo));
		t.SetParamValue("p3", DataInt(c.esercizio));
		t.Query();
		// ASSERT rather than EXPECT, so the value checks below never run against a result that has
		// no row.
		ASSERT_EQ(t.IsEmpty(), !c.found);
		if (c.found)
		{
			EXPECT_EQ(rec.f_Valore.GetValue(), c.valore);
			// A full key names at most one row, so a single step must reach the end.
			t.MoveNext();
			EXPECT_TRUE(t.IsEOF());
		}
	}
	EXPECT_EQ(t.GetSelectSql(), sql);

	// A partial key walks its rows in key order.
	SqlTable range(&rec);
	range.Open();
	range.SelectAll();
	range.AddParam("anno", rec.f_Esercizio);
	range.AddFilterColumn(rec.f_Esercizio);
	range.SetParamValue("anno", DataInt(2024));
	range.Query();
	// In key order (Esercizio, TipoCodice, Codice), 2024 holds invoices A1, AB, B1 and then the
	// note B1, so B1 appears twice. For 2023 it is invoices A1, A2 and then the note A1.
	EXPECT_EQ(Codes(range, rec), (std::vector<std::string>{"A1", "AB", "B1", "B1"}));
	range.SetParamValue("anno", DataInt(2023));
	range.Query();
	EXPECT_EQ(Codes(range, rec), (std::vector<std::string>{"A1", "A2", "A1"}));
	// Text added to the definition after a query counts from the next one.
	range.m_strFilter += " AND Valore > ?";
	range.AddParam("min", rec.f_Valore);
	range.SetParamValue("min", DataLng(15));
	range.AddSortColumn(rec.f_Codice);
	range.Query();
	EXPECT_EQ(Codes(range, rec), (std::vector<std::string>{"A1", "A2"}));
}

// Each case first sets the targets to sentinel values, so a query over no rows must overwrite them
// and cannot leave them as they were.
TEST_F(SqlTableTest, AggregatesOverNoRowsAreEmptyNeverStale)
{
	SeedContatori();
	TContatori rec;
	DataMon sum;
	DataLng count;
	DataStr maxCode;
	SqlTable t(&rec);
	t.Open();
	t.SelectSqlFun(CString::Formatted("SUM(%s)", t.GetColumnName(rec.f_Importo).GetString()), sum);
	t.SelectSqlFun("COUNT(*)", count);
	t.SelectSqlFun(CString::Formatted("MAX(%s)", t.GetColumnName(rec.f_Codice).GetString()), maxCode);
	t.AddParam("anno", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);

	struct Case
	{
		int esercizio;
		double sum;
		long count;
		const char* max;
	};
	// 2023 gives 100.50 + 0 + 12.25 = 112.75 over 3 rows, with MAX "A2". 2024 gives 7 + 0 + 3.5 +
	// 0 = 10.5 over 4 rows. A year with no rows must yield 0 and an empty string.
	const Case cases[] = {
		{2023, 112.75, 3, "A2"},
		{1999, 0, 0, ""},
		{2024, 10.5, 4, "B1"},
		{2030, 0, 0, ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.esercizio);
		sum = 999;
		count = 999;
		maxCode = "STALE";
		t.SetParamValue("anno", DataInt(c.esercizio));
		t.Query();
		EXPECT_DOUBLE_EQ(sum.GetValue(), c.sum);
		EXPECT_EQ(count.GetValue(), c.count);
		EXPECT_EQ(maxCode.GetString(), c.max);
	}

	// Grouped: no rows at all, and the targets do not keep the last group's values.
	SqlTable g(&rec);
	// count serves here as the SUM target. After the 2024 groups fill it, the 1999 query must
	// bring it back to 0.
	g.Open();
	g.Select(rec.f_Codice);
	g.SelectSqlFun(CString::Formatted("SUM(%s)", g.GetColumnName(rec.f_Valore).GetString()), count);
	g.AddParam("anno", rec.f_Esercizio);
	g.AddFilterColumn(rec.f_Esercizio);
	g.AddGroupByColumn(rec.f_Codice);
	g.SetParamValue("anno", DataInt(2024));
	g.Query();
	ASSERT_FALSE(g.IsEmpty());
	g.SetParamValue("anno", DataInt(1999));
	g.Query();
	EXPECT_TRUE(g.IsEmpty());
	EXPECT_EQ(count.GetValue(), 0);
}

TEST_F(SqlTableTest, LikeAndInclusiveBetween)
{
	SeedContatori();
	TContatori rec;
	SqlTable like(&rec);
	like.Open();
	like.SelectAll();
	like.AddParam("anno", rec.f_Esercizio);
	like.AddFilterColumn(rec.f_Esercizio);
	like.AddParam("cod", rec.f_Codice);
	like.AddFilterLike(rec.f_Codice);

	struct LikeCase
	{
		int esercizio;
		const char* prefix;
		std::vector<std::string> codes;
	};
	// Codes are compared with the column's case ignored, so "A" and "a" match the same rows. An
	// empty prefix matches every code of the year.
	const LikeCase likes[] = {
		{2024, "A", {"A1", "AB"}},
		{2024, "a", {"A1", "AB"}},
		{2024, "AB", {"AB"}},
		{2024, "", {"A1", "AB", "B1", "B1"}},
		{2024, "C", {}},
		{2025, "à", {"ÀB"}},  // the pattern takes the column's upper case, beyond ASCII too
		// Wildcards and the escape character in the value match only themselves.
		{2026, "A_", {"A_1"}},
		{2026, "A%", {"A%1"}},
		{2026, "A!", {"A!1"}},
		{2026, "A", {"A!1", "A%1", "AX1", "A_1"}},
	};
	// These 2026 rows hold the LIKE wildcards and the escape character literally. The cases check
	// that a prefix containing them matches only that character, while plain "A" matches all four
	// rows.
	for (const char* code : {"A_1", "AX1", "A%1", "A!1"})
		Exec("INSERT INTO T_Contatori (Esercizio, TipoCodice, Codice, Valore, Importo) VALUES (2026, 0, ?, 0, 0)",
			 {std::string(code)});
	for (const LikeCase& c : likes)
	{
		SCOPED_TRACE(c.prefix);
		like.SetParamValue("anno", DataInt(c.esercizio));
		like.SetParamLike("cod", DataStr(c.prefix));
		like.Query();
		std::vector<std::string> codes = Codes(like, rec);
		std::sort(codes.begin(), codes.end());
		EXPECT_EQ(codes, c.codes);
	}
	// A search by the beginning of a text finds the same rows through its range, a text stored in
	// lower case by another program too.
	for (const char* code : {"ab2", "ac1"})
		Exec("INSERT INTO T_Contatori (Esercizio, TipoCodice, Codice, Valore, Importo) VALUES (2027, 0, ?, 0, 0)",
			 {std::string(code)});
	// Every LIKE case is rerun through AddFilterBeginsWith on a fresh table each time. Two 2027
	// rows, written in lower case directly through SQL, are added to the cases.
	std::vector<LikeCase> begins(std::begin(likes), std::end(likes));
	begins.push_back({2027, "AB", {"AB2"}});  // read back in the column's upper case
	begins.push_back({2027, "a", {"AB2", "AC1"}});
	for (const LikeCase& c : begins)
	{
		SCOPED_TRACE(std::string("begins with ") + c.prefix);
		SqlTable t(&rec);
		t.Open();
		t.SelectAll();
		t.AddParam("anno", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.SetParamValue("anno", DataInt(c.esercizio));
		t.AddFilterBeginsWith("cod", rec.f_Codice, DataStr(c.prefix));
		t.Query();
		std::vector<std::string> codes = Codes(t, rec);
		std::sort(codes.begin(), codes.end());
		EXPECT_EQ(codes, c.codes);
	}

	SqlTable between(&rec);
	between.Open();
	between.SelectAll();
	between.AddParam("da", rec.f_Valore);
	between.AddParam("a", rec.f_Valore);
	// A single call uses both "da" and "a" as the lower and upper bound, in the order they were
	// added.
	between.AddBetweenColumn(rec.f_Valore);
	between.AddSortColumn(rec.f_Valore);
	struct BetweenCase
	{
		long from, to;
		std::vector<long> values;
	};
	// 15..21 matches AB 15, A2 20, B1 20 and the note B1 21. 10..10 shows that both ends are
	// inclusive. 30..20 shows that reversed bounds are not swapped and match nothing.
	const BetweenCase ranges[] = {
		{15, 21, {15, 20, 20, 21}},
		{10, 10, {10}},
		{41, 50, {}},
		{30, 20, {}},
	};
	for (const BetweenCase& c : ranges)
	{
		SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to);
		between.SetParamValue("da", DataLng(c.from));
		between.SetParamValue("a", DataLng(c.to));
		between.Query();
		std::vector<long> got;
		for (; !between.IsEOF(); between.MoveNext())
			got.push_back(rec.f_Valore.GetValue());
		EXPECT_EQ(got, c.values);
	}
}

TEST_F(SqlTableTest, FreeFilterPlaceholdersOutOfColumnOrder)
{
	SeedContatori();
	TContatori rec;
	SqlTable t(&rec);
	t.Open();
	t.SelectAll();
	t.AddParam("anno", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	// The "?" run Importo, Codice, Valore: not the order of the record's columns.
	t.m_strFilter += CString::Formatted(" AND (%s <> ? OR (%s = ? AND %s <> ?))", t.GetColumnName(rec.f_Importo).GetString(),
										t.GetColumnName(rec.f_Codice).GetString(), t.GetColumnName(rec.f_Valore).GetString());
	// Parameters follow the order of the "?" in the text: anno first from the column filter, then
	// Importo, Codice and Valore. Below, the values are set in the reverse order.
	t.AddParam("imp", rec.f_Importo);
	t.AddParam("cod", rec.f_Codice);
	t.AddParam("val", rec.f_Valore);

	struct Case
	{
		int esercizio;
		double importo;
		const char* codice;
		long valore;
	};
	const Case cases[] = {
		{2024, 0, "AB", 0},
		{2024, 0, "AB", 15},
		{2024, 3.5, "B1", 99},
		{2023, 100.5, "A2", 10},
		{2023, 12.25, "A1", 10},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(::testing::Message() << c.esercizio << " " << c.importo << " " << c.codice << " " << c.valore);
		t.SetParamValue("val", DataLng(c.valore));
		t.SetParamValue("cod", DataStr(c.codice));
		t.SetParamValue("imp", DataMon(c.importo));
		t.SetParamValue("anno", DataInt(c.esercizio));
		t.Query();
		std::vector<std::string> expected;
		// The expected codes come from applying the same predicate to kContatori in C++, after
		// sorting by key. Example: for {2024, 0, "AB", 0}, invoices A1 (7) and B1 (3.5) differ in
		// Importo, and AB passes on Valore 15 ≠ 0. The note B1 fails both tests, so the result is
		// A1, AB, B1.
		std::vector<const Contatore*> sorted;
		for (const Contatore& k : kContatori)
			sorted.push_back(&k);
		std::sort(sorted.begin(), sorted.end(), [](auto a, auto b) {
			return std::make_tuple(a->esercizio, a->tipo, std::string(a->codice)) <
				   std::make_tuple(b->esercizio, b->tipo, std::string(b->codice));
		});
		for (const Contatore* k : sorted)
			if (k->esercizio == c.esercizio &&
				(k->importo != c.importo || (std::string(k->codice) == c.codice && k->valore != c.valore)))
				expected.push_back(k->codice);
		EXPECT_EQ(Codes(t, rec), expected);
	}
}

TEST_F(SqlTableTest, GroupBySumAndTextIgnoresCase)
{
	struct Mov
	{
		const char* conto;
		int mese;
		double importo;
	};
	// The three spellings of Cassa sum to 10 + 5.5 = 15.5 in month 1 and 7 in month 2. In month 3,
	// -2.25 + 2.25 gives 0.
	const Mov movs[] = {
		{"Cassa", 1, 10}, {"CASSA", 1, 5.5}, {"cassa", 2, 7}, {"Banca", 1, 100}, {"Cassa", 3, -2.25}, {"Cassa", 3, 2.25},
	};
	long id = 0;
	for (const Mov& m : movs)
		Exec("INSERT INTO T_Movimenti (Id, Conto, Data, Mese, Importo) VALUES (?, ?, ?, ?, ?)",
			 {std::int64_t(++id), std::string(m.conto), std::string("2024-01-01"), std::int64_t(m.mese), m.importo});

	TMovimenti rec;
	DataMon total;
	SqlTable t(&rec);
	t.Open();
	t.Select(rec.f_Mese);
	t.SelectSqlFun(CString::Formatted("SUM(%s)", t.GetColumnName(rec.f_Importo).GetString()), total);
	t.AddParam("conto", rec.f_Conto);
	t.AddFilterColumn(rec.f_Conto);
	t.AddGroupByColumn(rec.f_Mese);
	// Each spelling of the parameter must find all five Cassa rows.
	for (const char* conto : {"cassa", "CASSA", "Cassa"})
	{
		SCOPED_TRACE(conto);
		t.SetParamValue("conto", DataStr(conto));
		t.Query();
		std::map<int, double> got;
		for (; !t.IsEOF(); t.MoveNext())
			got[rec.f_Mese.GetValue()] = total.GetValue();
		EXPECT_EQ(got, (std::map<int, double>{{1, 15.5}, {2, 7}, {3, 0}}));
	}

	// Grouping, sorting and LIKE ignore case too.
	SqlTable byConto(&rec);
	byConto.Open();
	byConto.Select(rec.f_Conto);
	byConto.SelectSqlFun("COUNT(*)", total);
	byConto.AddGroupByColumn(rec.f_Conto);
	byConto.Query();
	std::map<std::string, double> groups;
	for (; !byConto.IsEOF(); byConto.MoveNext())
		groups[Utf8ToUpper(rec.f_Conto.GetString().str())] += total.GetValue();
	EXPECT_EQ(groups, (std::map<std::string, double>{{"BANCA", 1}, {"CASSA", 5}}));

	// In a key, text that differs only in case is the same key.
	Exec("INSERT INTO T_Contatori (Esercizio, TipoCodice, Codice) VALUES (2024, 1, 'k')");
	// 'K' differs from the existing 'k' only in case, so the database rejects it as a duplicate
	// key with DbError.
	EXPECT_THROW(Exec("INSERT INTO T_Contatori (Esercizio, TipoCodice, Codice) VALUES (2024, 1, 'K')"), plv::db::DbError);
}

}  // namespace
