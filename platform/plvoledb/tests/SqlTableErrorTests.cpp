// Bad input: wrong definitions raise SqlException; a failed transaction's echoes and deadlocks.
#include "platform/plvoledb/tests/SqlTableFixture.h"

using namespace plv_oledb_tests;

namespace {

TEST_F(SqlTableTest, BadDefinitionsRaiseSqlException)
{
	SeedContatori();
	TContatori rec;
	struct Case
	{
		const char* what;
		std::function<void(SqlTable&)> define;
		const char* message;
	};
	const Case cases[] = {
		{"set but never added", [&](SqlTable& t) { t.SetParamValue("anno", DataInt(2024)); }, "anno"},
		{"added but never set",
		 [&](SqlTable& t) {
			 t.AddParam("anno", rec.f_Esercizio);
			 t.AddFilterColumn(rec.f_Esercizio);
		 },
		 "anno"},
		{"more parameters than placeholders",
		 [&](SqlTable& t) {
			 t.AddParam("anno", rec.f_Esercizio);
			 t.SetParamValue("anno", DataInt(2024));
		 },
		 "parametri"},
		{"fewer parameters than placeholders",
		 [&](SqlTable& t) {
			 t.AddParam("anno", rec.f_Esercizio);
			 t.AddFilterColumn(rec.f_Esercizio);
			 t.AddFilterColumn(rec.f_Codice);
			 t.SetParamValue("anno", DataInt(2024));
		 },
		 "parametri"},
		{"a name added twice",
		 [&](SqlTable& t) {
			 t.AddParam("anno", rec.f_Esercizio);
			 t.AddParam("ANNO", rec.f_Esercizio);
		 },
		 "ANNO"},
		{"unknown column in free filter",
		 [&](SqlTable& t) {
			 t.m_strFilter = " AND Pippo = ?";
			 t.AddParam("anno", rec.f_Esercizio);
			 t.SetParamValue("anno", DataInt(2024));
		 },
		 TestBackend::OnServer() ? "column \"pippo\" does not exist" : "no such column: Pippo"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		SqlTable t(&rec);
		t.Open();
		t.SelectAll();
		try
		{
			c.define(t);
			t.Query();
			ADD_FAILURE() << "no SqlException";
		}
		catch (const SqlException& e)
		{
			EXPECT_NE(e.GetMessage().Find(c.message), -1) << e.GetMessage().GetString();
		}
	}

	// An SQL error inside a transaction leaves it able to roll back.
	CPLVContext ctx(m_pConn.get());
	ASSERT_TRUE(ctx.StartTransaction());
	ctx.GetUpdatableSqlSession()->ExecuteSQL("DELETE FROM T_Contatori");
	SqlTable t(&rec, ctx.GetUpdatableSqlSession());
	t.Open(TRUE);
	t.m_strFilter = "Pippo = 1";
	EXPECT_THROW(t.Query(), SqlException);
	ctx.Rollback();
	EXPECT_FALSE(m_pConn->IsInTransaction());
	EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_Contatori"), (std::vector<Row>{{std::int64_t(std::size(kContatori))}}));
	ASSERT_TRUE(ctx.StartTransaction());
	EXPECT_TRUE(ctx.Commit());

	// A message too long for a message box is cut between characters.
	SqlException(CString(std::string(254, 'x') + "è")).ShowError();
	EXPECT_EQ(m_Ui.LastMessage(), CString(std::string(254, 'x')));
}

// The server's words a person cannot act on: the echoes of a transaction an error aborted, once
// that error was shown, and two users' work the server ended for waiting each for the other.
TEST_F(SqlTableTest, AFailedTransactionsEchoesAreNotShownAndADeadlockIsSaidPlainly)
{
	using plv::db::DbError;
	using plv::db::DbErrorKind;
	const DbError echo("current transaction is aborted, commands ignored until end of transaction block", 0,
					   DbErrorKind::Other, "SELECT 1", "25P02");
	SqlException::TransactionBegins();
	FromDbError(DbError("valore rifiutato", 0, DbErrorKind::Other, "INSERT INTO t VALUES (1)", "P0001")).ShowError();
	const CString reason = m_Ui.LastMessage();
	EXPECT_NE(reason.Find("valore rifiutato"), -1) << reason.GetString();
	FromDbError(echo).ShowError();
	EXPECT_EQ(m_Ui.LastMessage(), reason);
	EXPECT_TRUE(SqlException::ShownInTransaction());
	// An echo with nothing shown before it in its transaction is all there is to say.
	SqlException::TransactionBegins();
	EXPECT_FALSE(SqlException::ShownInTransaction());
	FromDbError(echo).ShowError();
	EXPECT_NE(m_Ui.LastMessage().Find("current transaction is aborted"), -1);

	const CString deadlock = FromDbError(DbError("deadlock detected", 0, DbErrorKind::Other, "UPDATE t SET x = 1", "40P01")).GetMessage();
	EXPECT_NE(deadlock.Find("Un altro utente aggiornava gli stessi dati"), -1) << deadlock.GetString();
	EXPECT_EQ(deadlock.Find("[in: "), -1) << deadlock.GetString();
}

}  // namespace
