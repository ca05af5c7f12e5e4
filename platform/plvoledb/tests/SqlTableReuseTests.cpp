// What a reader may keep: lookups answered from the last reading, cursors read together, a
// table's change count.
#include "platform/plvoledb/tests/SqlTableFixture.h"

using namespace plv_oledb_tests;

namespace {

// A lookup that may reuse the last reading of the same query is answered from it until the process
// changes anything, the handle enters a transaction, a new user action starts or the reading ages.
TEST_F(SqlTableTest, ALookupReadJustBeforeAnswersTheSameLookupUntilAnythingMayHaveChanged)
{
	SeedContatori();
	// The value of a counter of 2023 (-1: none), as a lookup finds it.
	auto valore = [&](const char* codice, bool bRecente = true) {
		TContatori rec;
		SqlTable t(&rec);
		t.Open(FALSE);
		t.SelectAll();
		t.AddParam("e", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("c", rec.f_Codice);
		t.AddFilterColumn(rec.f_Codice);
		t.SetParamValue("e", DataInt(2023));
		t.SetParamValue("c", DataStr(codice));
		t.SetReuseRecentRead(bRecente);
		t.Query();
		return t.IsEOF() ? -1L : static_cast<long>(rec.f_Valore.GetValue());
	};
	// Another session's change: nothing this process counts.
	auto altrui = [&](long v) {
		Exec("UPDATE T_Contatori SET Valore = ? WHERE Esercizio = 2023 AND Codice = 'A2'", {std::int64_t(v)});
	};
	const struct
	{
		const char* what;
		std::function<void()> change;
		std::function<void()> after;
	} cases[] = {
		{"a write of the process", [&] { AddContatore(m_pConn->GetDefaultSqlSession(), "Z1"); }, [] {}},
		{"a new user action", [] { SqlTable::ForgetRecentReads(); }, [] {}},
		{"a reading too old", [] { SqlTable::SetRecentReadWindow(std::chrono::milliseconds(0)); },
		 [] { SqlTable::SetRecentReadWindow(std::chrono::milliseconds(1000)); }},
		{"a transaction begun", [&] { m_pConn->BeginTransaction(); }, [&] { m_pConn->RollbackTransaction(); }},
	};
	long v = 20;
	for (const auto& c : cases)
	{
		SqlTable::ForgetRecentReads();
		EXPECT_EQ(valore("A2"), v) << c.what;
		altrui(v + 1);
		EXPECT_EQ(valore("A2"), v) << c.what;                  // the last reading's row
		EXPECT_EQ(valore("A2", false), v + 1) << c.what;       // a reading that must see the latest
		c.change();
		EXPECT_EQ(valore("A2"), ++v) << c.what;
		c.after();
	}
	// A row not found is not found again, until something moves.
	SqlTable::ForgetRecentReads();
	EXPECT_EQ(valore("NUOVO"), -1);
	Exec("INSERT INTO T_Contatori (Esercizio, TipoCodice, Codice, Valore, Importo) VALUES (2023, ?, 'NUOVO', 5, 0)",
		 {std::int64_t(kFattura)});
	EXPECT_EQ(valore("NUOVO"), -1);
	SqlTable::ForgetRecentReads();
	EXPECT_EQ(valore("NUOVO"), 5);
}

// Cursors read together: each one's next query takes its rows from there once, unless the process
// wrote meanwhile; a cursor not ready to query is left to its own reading.
TEST_F(SqlTableTest, CursorsReadTogetherTakeTheirRowsOnceUnlessTheProcessWroteMeanwhile)
{
	SeedContatori();
	struct Cursore
	{
		TContatori rec;
		SqlTable t{&rec};
		explicit Cursore(const char* codice)
		{
			t.Open(FALSE);
			t.SelectAll();
			t.AddParam("c", rec.f_Codice);
			t.AddFilterColumn(rec.f_Codice);
			t.SetParamValue("c", DataStr(codice));
		}
		// The values of its rows, in key order.
		std::vector<long> Valori()
		{
			std::vector<long> v;
			for (t.Query(); !t.IsEOF(); t.MoveNext())
				v.push_back(static_cast<long>(rec.f_Valore.GetValue()));
			return v;
		}
	};
	auto altrui = [&](long v) { Exec("UPDATE T_Contatori SET Valore = ? WHERE Codice = 'B1'", {std::int64_t(v)}); };
	SqlTable::ForgetRecentReads();
	Cursore a("A1"), b("B1"), nonPronto("AB");
	nonPronto.t.AddParam("altro", nonPronto.rec.f_Esercizio);  // a parameter without a value
	nonPronto.t.AddFilterColumn(nonPronto.rec.f_Esercizio);
	SqlTable::ReadTogether({&a.t, &b.t, &nonPronto.t});
	altrui(99);  // another session's change after the reading
	EXPECT_EQ(a.Valori(), (std::vector<long>{10, 30, 40}));
	EXPECT_EQ(b.Valori(), (std::vector<long>{20, 21}));
	EXPECT_EQ(b.Valori(), (std::vector<long>{99, 99}));  // once
	EXPECT_THROW(nonPronto.Valori(), SqlException);

	// A write of the process between the reading and the query: read anew.
	SqlTable::ReadTogether({&a.t, &b.t});
	altrui(7);
	AddContatore(m_pConn->GetDefaultSqlSession(), "Z1");
	EXPECT_EQ(b.Valori(), (std::vector<long>{7, 7}));
}

namespace {
struct Inserite : TableInsertListener
{
	Inserite() { AfxAddTableInsertListener(this); }
	~Inserite() override { AfxRemoveTableInsertListener(this); }
	void OnRowInserted(const CString& table, const plv::db::Connection& handle, const SqlRecord& row,
					   std::uint64_t before) override
	{
		const auto* pRec = dynamic_cast<const TContatori*>(&row);
		righe.push_back({table.str(), pRec ? pRec->f_Codice.GetString().str() : std::string(),
						 AfxGetTableChanges(table, handle) == before + 1});
	}
	std::vector<std::tuple<std::string, std::string, bool>> righe;  // table, code, moved by the insert alone
};
}  // namespace

// A table's count moves with the process's writes to it, not with those to other tables; a commit
// moves it only for the handles that did not see the transaction's work.
TEST_F(SqlTableTest, ATablesChangeCountFollowsWritesToItAndCommitsOthersSee)
{
	const bool server = TestBackend::OnServer();
	const plv::db::Connection& db = m_pConn->Db();
	std::uint64_t prima = AfxGetTableChanges("T_Contatori", db);
	auto mosso = [&] {
		const std::uint64_t ora = AfxGetTableChanges("t_contatori", db);
		return std::exchange(prima, ora) != ora;
	};
	Inserite inserite;
	AddContatore(m_pConn->GetDefaultSqlSession(), "Z1");
	EXPECT_TRUE(mosso());
	m_pConn->ExecuteSQL("DELETE FROM T_Movimenti WHERE Id = -1");
	EXPECT_FALSE(mosso());
	const char* const scritture[] = {
		"UPDATE \"T_Contatori\" SET Valore = Valore WHERE Codice = 'NESSUNO'",
		"DELETE FROM t_contatori WHERE Codice = 'NESSUNO'",
		"INSERT INTO T_Contatori (Esercizio, TipoCodice, Codice) SELECT Esercizio, TipoCodice, 'Z2' FROM T_Contatori "
		"WHERE Codice = 'Z1'",
		// A text whose table is not told counts as every table's change.
		"DELETE FROM T_Movimenti WHERE Id = -1; DELETE FROM T_Movimenti WHERE Id = -2",
	};
	for (const char* sql : scritture)
	{
		m_pConn->ExecuteSQL(sql);
		EXPECT_TRUE(mosso()) << sql;
	}
	// A transaction on the reader's handle: the writes move the count, the commit adds nothing.
	CPLVContext a(m_pConn.get());
	ASSERT_TRUE(a.StartTransaction());
	AddContatore(a.GetUpdatableSqlSession(), "Z3");
	EXPECT_TRUE(mosso());
	ASSERT_TRUE(a.Commit());
	EXPECT_FALSE(mosso());
	// A rollback may undo what a reading saw.
	ASSERT_TRUE(a.StartTransaction());
	AddContatore(a.GetUpdatableSqlSession(), "Z4");
	EXPECT_TRUE(mosso());
	a.Rollback();
	EXPECT_TRUE(mosso());
	if (server)
	{
		// On a server a transaction begun while another is open works on a handle of its own:
		// the reader sees its work at its commit.
		CPLVContext b(m_pConn.get()), c(m_pConn.get());
		ASSERT_TRUE(b.StartTransaction());
		ASSERT_TRUE(c.StartTransaction());
		AddContatore(c.GetUpdatableSqlSession(), "Z5");
		mosso();
		ASSERT_TRUE(c.Commit());
		EXPECT_TRUE(mosso());
		b.Rollback();
	}
	// The rows added through cursors, each once the database took it, and only those.
	EXPECT_THROW(AddContatore(m_pConn->GetDefaultSqlSession(), "Z1"), SqlException);
	std::vector<std::tuple<std::string, std::string, bool>> attese = {
		{"T_Contatori", "Z1", true}, {"T_Contatori", "Z3", true}, {"T_Contatori", "Z4", true}};
	if (server)
		attese.emplace_back("T_Contatori", "Z5", true);
	EXPECT_EQ(inserite.righe, attese);
}

}  // namespace
