// Sessions, row locks and transactions: locks seen by other sessions and processes, parts of a
// transaction, contexts and their nesting, statements of a lost session, counters taken by
// processes at once.
#include "platform/plvoledb/tests/SqlTableFixture.h"

using namespace plv_oledb_tests;

namespace {

TEST_F(SqlTableTest, RowLockRefusedToAnotherSessionUntilUnlockOrCommit)
{
	SeedContatori();
	CPLVContext first(m_pConn.get()), second(m_pConn.get());
	TContatori recA, recB;
	auto open = [](SqlTable& t, TContatori& rec, const char* cod) {
		t.Open(TRUE);
		t.SelectAll();
		t.AddParam("cod", rec.f_Codice);
		t.AddFilterColumn(rec.f_Codice);
		t.AddParam("anno", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.SetParamValue("cod", DataStr(cod));
		t.SetParamValue("anno", DataInt(2024));
		t.Query();
		ASSERT_FALSE(t.IsEmpty());
	};
	SqlTable a(&recA, first.GetUpdatableSqlSession()), b(&recB, second.GetUpdatableSqlSession());
	open(a, recA, "A1");
	open(b, recB, "a1");

	ASSERT_TRUE(first.StartTransaction());
	EXPECT_TRUE(a.LockCurrent());
	EXPECT_TRUE(a.LockCurrent());  // again by its holder
	EXPECT_FALSE(b.LockCurrent());
	a.UnlockCurrent();
	EXPECT_TRUE(b.LockCurrent());
	EXPECT_FALSE(a.LockCurrent());
	b.UnlockCurrent();

	EXPECT_TRUE(a.LockCurrent());
	SqlTable other(&recB, second.GetUpdatableSqlSession());
	open(other, recB, "AB");
	EXPECT_TRUE(other.LockCurrent());  // another row is free
	EXPECT_FALSE(b.LockCurrent());
	EXPECT_TRUE(first.Commit());  // the transaction's end releases its locks
	EXPECT_TRUE(b.LockCurrent());
	EXPECT_FALSE(a.LockCurrent());
	b.Close();  // closing the cursor releases them too
	EXPECT_TRUE(a.LockCurrent());
}

// A cursor on the counter row (2024, invoice, code) of the session's connection.
void OpenCounter(SqlTable& t, TContatori& rec, const char* codice)
{
	t.Open(TRUE);
	t.SelectAll();
	t.AddParam("anno", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("tipo", rec.f_TipoCodice);
	t.AddFilterColumn(rec.f_TipoCodice);
	t.AddParam("cod", rec.f_Codice);
	t.AddFilterColumn(rec.f_Codice);
	t.SetParamValue("anno", DataInt(2024));
	t.SetParamValue("tipo", kFattura);
	t.SetParamValue("cod", DataStr(codice));
	t.Query();
}

TEST_F(SqlTableTest, RowLockSeenByOtherConnectionsAndProcesses)
{
	SeedContatori();
	const bool server = TestBackend::OnServer();
	auto other = SqlConnection::Open(m_Target);
	TContatori recA, recB;
	recB.SetConnection(other.get());
	SqlTable a(&recA), b(&recB);
	OpenCounter(a, recA, "A1");
	OpenCounter(b, recB, "A1");
	ASSERT_FALSE(a.IsEmpty());
	ASSERT_FALSE(b.IsEmpty());

	EXPECT_TRUE(a.LockCurrent());
	EXPECT_FALSE(b.LockCurrent());
	a.UnlockCurrent();
	EXPECT_TRUE(b.LockCurrent());
	b.UnlockCurrent();

	// Another process: on a server it is another workstation and sees the lock; SQLite's row
	// locks are kept per process.
	int locked[2], done[2];
	ASSERT_EQ(pipe(locked), 0);
	ASSERT_EQ(pipe(done), 0);
	pid_t pid = fork();
	ASSERT_GE(pid, 0);
	if (pid == 0)
	{
		close(locked[0]);
		close(done[1]);  // the parent's end closing ends the wait below, whatever happens there
		int rc = 1;
		try
		{
			auto conn = SqlConnection::Open(m_Target);
			TContatori rec;
			rec.SetConnection(conn.get());
			SqlTable t(&rec);
			OpenCounter(t, rec, "A1");
			rc = !t.IsEmpty() && t.LockCurrent() ? 0 : 2;
			char c = static_cast<char>(rc);
			(void)!write(locked[1], &c, 1);
			(void)!read(done[0], &c, 1);  // holds the lock until told to end
		}
		catch (const std::exception& e)
		{
			std::fprintf(stderr, "child: %s\n", e.what());
			char c = static_cast<char>(rc);
			(void)!write(locked[1], &c, 1);
		}
		_exit(rc);
	}
	close(locked[1]);
	close(done[0]);
	char c = 1;
	const bool childLocked = read(locked[0], &c, 1) == 1 && c == 0;
	const bool parentLocked = childLocked && a.LockCurrent();
	a.UnlockCurrent();
	close(done[1]);
	close(locked[0]);
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	ASSERT_TRUE(childLocked) << "the other process could not lock the row";
	EXPECT_EQ(parentLocked, !server);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	EXPECT_TRUE(a.LockCurrent());  // a process that ends lets go of its locks
	a.UnlockCurrent();

	if (server)
	{
		// A row another connection is writing is reported locked at once, not waited on.
		other->BeginTransaction();
		other->ExecuteSQL("UPDATE T_Contatori SET Valore = 99 WHERE Esercizio = 2024 AND Codice = 'A1'");
		auto start = std::chrono::steady_clock::now();
		EXPECT_FALSE(a.LockCurrent());
		EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
		CPLVContext ctx(m_pConn.get());
		ASSERT_TRUE(ctx.StartTransaction());
		SqlTable inTx(&recA, ctx.GetUpdatableSqlSession());
		OpenCounter(inTx, recA, "A1");
		EXPECT_FALSE(inTx.LockCurrent());  // refused inside a transaction too, which goes on
		ctx.GetUpdatableSqlSession()->ExecuteSQL("UPDATE T_Contatori SET Valore = 7 WHERE Codice = 'B1'");
		other->CommitTransaction();
		EXPECT_TRUE(inTx.LockCurrent());
		inTx.UnlockCurrent();
		EXPECT_TRUE(ctx.Commit());
		const std::string check = "SELECT Valore FROM T_Contatori WHERE Esercizio = 2024 AND Codice = 'A1' AND "
								  "TipoCodice = " + std::to_string(DWORD(kFattura));
		EXPECT_EQ(Rows(check.c_str()), (std::vector<Row>{{std::int64_t(99)}}));
	}
}

TEST_F(SqlTableTest, CursorsStandingOnRowsDoNotHoldBackTheConnection)
{
	SeedContatori();
	auto other = SqlConnection::Open(m_Target);
	TContatori rec, walkRec;
	SqlTable one(&rec), walk(&walkRec);
	one.Open();
	one.SelectAll();
	for (DataObj* key : {static_cast<DataObj*>(&rec.f_Esercizio), static_cast<DataObj*>(&rec.f_TipoCodice),
						 static_cast<DataObj*>(&rec.f_Codice)})
	{
		one.AddParam(one.GetColumnName(*key), *key);
		one.AddFilterColumn(*key);
	}
	one.SetParamValue("Esercizio", DataInt(2024));
	one.SetParamValue("TipoCodice", kFattura);
	one.SetParamValue("Codice", DataStr("A1"));
	one.Query();
	ASSERT_EQ(rec.f_Valore.GetValue(), 40);
	// A walk over a year that stopped at its first row.
	walk.Open();
	walk.SelectAll();
	walk.AddParam("anno", walkRec.f_Esercizio);
	walk.AddFilterColumn(walkRec.f_Esercizio);
	walk.SetParamValue("anno", DataInt(2024));
	walk.Query();
	ASSERT_EQ(walkRec.f_Codice.GetString(), "A1");

	other->ExecuteSQL("UPDATE T_Contatori SET Valore = Valore + 100");
	// A write outside a transaction and a transaction both start from the other's commit.
	TContatori added;
	SqlTable add(&added);
	add.Open(TRUE);
	add.AddNew();
	added.f_Esercizio = 2030;
	added.f_Codice = "NEW";
	EXPECT_EQ(add.Update(), 1);
	other->ExecuteSQL("UPDATE T_Contatori SET Valore = Valore + 100");
	CPLVContext ctx(m_pConn.get());
	ASSERT_TRUE(ctx.StartTransaction());
	one.Query();
	EXPECT_EQ(rec.f_Valore.GetValue(), 240);
	EXPECT_TRUE(ctx.Commit());

	// The walk goes on over the rows as they were when it started.
	std::vector<long> values;
	for (; !walk.IsEOF(); walk.MoveNext())
		values.push_back(walkRec.f_Valore.GetValue());
	EXPECT_EQ(values, (std::vector<long>{40, 15, 20, 21}));
}

// A part of a context's transaction is undone alone or kept with it; parts left open go with the
// transaction's end, whichever it is.
TEST_F(SqlTableTest, APartOfATransactionIsUndoneAloneOrKeptWithIt)
{
	auto add = [](CPLVContext& ctx, const char* cod) { AddContatore(ctx.GetUpdatableSqlSession(), cod, TRUE); };
	Exec("DELETE FROM T_Contatori");
	CPLVContext ctx(m_pConn.get());
	EXPECT_FALSE(ctx.StartPart());  // outside a transaction there is none
	ASSERT_TRUE(ctx.StartTransaction());
	add(ctx, "P1");
	ASSERT_TRUE(ctx.StartPart());
	add(ctx, "P2");
	ctx.EndPart(TRUE);
	ASSERT_TRUE(ctx.StartPart());
	add(ctx, "P3");
	ASSERT_TRUE(ctx.StartPart());  // nested
	add(ctx, "P4");
	ctx.EndPart(TRUE);
	ctx.EndPart(FALSE);  // P3 and P4 go
	ASSERT_TRUE(ctx.StartPart());
	add(ctx, "P5");  // left open: kept by the commit
	EXPECT_TRUE(ctx.Commit());
	EXPECT_FALSE(m_pConn->IsInTransaction());
	EXPECT_EQ(CommittedCodes(m_Target), (std::vector<std::string>{"P1", "P2", "P5"}));

	ASSERT_TRUE(ctx.StartTransaction());
	ASSERT_TRUE(ctx.StartPart());
	add(ctx, "P6");
	ctx.Rollback();  // an open part goes with the transaction
	EXPECT_FALSE(m_pConn->IsInTransaction());
	EXPECT_EQ(CommittedCodes(m_Target), (std::vector<std::string>{"P1", "P2", "P5"}));
	ASSERT_TRUE(ctx.StartTransaction());  // and the context is whole again
	add(ctx, "P7");
	EXPECT_TRUE(ctx.Commit());
	EXPECT_EQ(CommittedCodes(m_Target), (std::vector<std::string>{"P1", "P2", "P5", "P7"}));
}

// A session's temporary table tells which session a context works on. On SQLite always the
// connection's; on a server the connection's between its transactions, and for a transaction one
// of its own, the same one again for the next context's transaction when none is open.
// A temporary table is seen by the server session that made it only: it tells which session
// a context works on.
TEST_F(SqlTableTest, ContextsWorkOnTheConnectionsSessionUnlessAnotherTransactionHoldsIt)
{
	const bool server = TestBackend::OnServer();
	m_pConn->ExecuteSQL("CREATE TEMP TABLE T_Sessione (x integer)");
	CPLVContext a(m_pConn.get());
	EXPECT_TRUE(a.Db().TableExists("T_Sessione"));
	ASSERT_TRUE(a.StartTransaction());
	EXPECT_TRUE(a.Db().TableExists("T_Sessione"));  // the first transaction: the connection's own session
	a.Db().Execute("CREATE TEMP TABLE T_Transazione (x integer)");
	EXPECT_TRUE(a.Commit());
	EXPECT_TRUE(a.Db().TableExists("T_Sessione"));
	EXPECT_TRUE(m_pConn->Db().TableExists("T_Transazione"));

	CPLVContext b(m_pConn.get()), c(m_pConn.get());
	ASSERT_TRUE(b.StartTransaction());
	EXPECT_TRUE(b.Db().TableExists("T_Transazione"));
	ASSERT_TRUE(c.StartTransaction());  // while b's is open: apart from it
	EXPECT_EQ(c.Db().TableExists("T_Transazione"), !server);
	c.Rollback();
	b.Rollback();
	EXPECT_TRUE(b.Db().TableExists("T_Sessione"));
}

// The connection's own transaction begun inside a context's on the same session is a level of
// it, as on SQLite: undone alone, kept or undone with the context's.
TEST_F(SqlTableTest, TheConnectionsTransactionInsideAContextsIsALevelOfIt)
{
	auto add = [&](const char* cod) { AddContatore(m_pConn->GetDefaultSqlSession(), cod); };
	for (bool commit : {true, false})
	{
		SCOPED_TRACE(commit ? "commit" : "rollback");
		Exec("DELETE FROM T_Contatori");
		CPLVContext ctx(m_pConn.get());
		ASSERT_TRUE(ctx.StartTransaction());
		add("A1");
		m_pConn->BeginTransaction();
		add("A2");
		m_pConn->RollbackTransaction();
		m_pConn->BeginTransaction();
		add("A3");
		m_pConn->CommitTransaction();
		EXPECT_TRUE(ctx.IsInTransaction());
		EXPECT_EQ(CommittedCodes(m_Target), std::vector<std::string>{});
		if (commit)
			EXPECT_TRUE(ctx.Commit());
		else
			ctx.Rollback();
		EXPECT_EQ(CommittedCodes(m_Target), commit ? (std::vector<std::string>{"A1", "A3"}) : std::vector<std::string>{});
	}
}

// A server session lost during a context's transaction: the statements prepared on it are
// destroyed after the context gave the handle back (under the sanitizers a freed handle shows).
TEST_F(SqlTableTest, StatementsOfASessionTheServerLostAreDestroyedSafelyAfterItsTransaction)
{
	if (!TestBackend::OnServer())
		return;	 // one session serves every context on SQLite: none can be lost apart
	std::unique_ptr<plv::db::Statement> st;
	{
		// The connection's own session goes to the first transaction: a's is another one.
		CPLVContext first(m_pConn.get());
		ASSERT_TRUE(first.StartTransaction());
		CPLVContext a(m_pConn.get());
		ASSERT_TRUE(a.StartTransaction());
		auto pid = a.Db().Prepare("SELECT pg_catalog.pg_backend_pid()");
		ASSERT_TRUE(pid->Step());
		const plv::db::Value v = pid->Column(0);
		const long long backend = std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v) : 0;
		ASSERT_NE(backend, 0);
		st = a.Db().Prepare("SELECT 1");
		pid.reset();
		m_pConn->ExecuteSQL(CString::Formatted("SELECT pg_catalog.pg_terminate_backend(%lld)", backend));
		EXPECT_THROW(a.Db().Execute("SELECT 1"), plv::db::DbError);
		a.Rollback();
		first.Rollback();
	}
	st.reset();
	// The connection goes on with a session of its own for the next transaction.
	CPLVContext b(m_pConn.get());
	ASSERT_TRUE(b.StartTransaction());
	EXPECT_EQ(b.Db().Execute("SELECT 1"), 0);
	b.Rollback();
}

TEST_F(SqlTableTest, ContextRollbackUndoesAndCommitKeepsNestedWrites)
{
	const auto add = AddContatore;
	// On SQLite work in a context of its own joins the transaction open on the connection; on
	// a server it commits on its own. The default session's work joins the transaction open on
	// the connection's session on both.
	const bool server = TestBackend::OnServer();
	const std::vector<std::string> own = server ? std::vector<std::string>{"C3"} : std::vector<std::string>{};
	struct Case
	{
		bool commit;
		std::vector<std::string> after;
	};
	const Case cases[] = {{false, own}, {true, {"C1", "C2", "C3"}}};
	auto count = [](plv::db::Connection& db) {
		auto st = db.Prepare("SELECT COUNT(*) FROM T_Contatori");
		return st->Step() ? std::get<std::int64_t>(st->Column(0)) : -1;
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.commit ? "commit" : "rollback");
		Exec("DELETE FROM T_Contatori");
		CPLVContext outer(m_pConn.get());
		ASSERT_TRUE(outer.StartTransaction());
		add(outer.GetUpdatableSqlSession(), "C1", FALSE);
		add(m_pConn->GetDefaultSqlSession(), "C2", TRUE);
		{
			CPLVContext inner(m_pConn.get());
			ASSERT_TRUE(inner.StartTransaction());
			add(inner.GetUpdatableSqlSession(), "C3", TRUE);
			EXPECT_TRUE(inner.Commit());
		}
		{
			CPLVContext undone(m_pConn.get());
			ASSERT_TRUE(undone.StartTransaction());
			add(undone.GetUpdatableSqlSession(), "C4", FALSE);
			undone.Rollback();
		}
		EXPECT_EQ(count(outer.Db()), 3);  // its own work and what the others committed
		EXPECT_EQ(CommittedCodes(m_Target), own);
		if (c.commit)
			EXPECT_TRUE(outer.Commit());
		else
			outer.Rollback();
		EXPECT_FALSE(m_pConn->IsInTransaction());
		EXPECT_FALSE(outer.Db().InTransaction());
		EXPECT_EQ(CommittedCodes(m_Target), c.after);
	}
	// A context that goes away without committing rolls back.
	{
		CPLVContext dropped(m_pConn.get());
		ASSERT_TRUE(dropped.StartTransaction());
		add(dropped.GetUpdatableSqlSession(), "C9", FALSE);
	}
	EXPECT_EQ(CommittedCodes(m_Target), (std::vector<std::string>{"C1", "C2", "C3"}));
}

// Child side: takes counter values through a cursor kept open across transactions, writes each to fd.
int TakeCounterValues(const CString& path, int count, int fd)
{
	try
	{
		auto conn = SqlConnection::Open(path);
		TContatori rec;
		rec.SetConnection(conn.get());
		CPLVContext ctx(conn.get());
		SqlTable t(&rec, ctx.GetUpdatableSqlSession());
		t.Open(TRUE);
		t.SelectAll();
		t.AddParam("anno", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("tipo", rec.f_TipoCodice);
		t.AddFilterColumn(rec.f_TipoCodice);
		t.AddParam("cod", rec.f_Codice);
		t.AddFilterColumn(rec.f_Codice);
		for (int i = 0; i < count; ++i)
		{
			int tries = 0;
			while (!ctx.StartTransaction())
				if (++tries > 20)
					return 2;
			// SQLite's transaction holds the write lock already; a server's must ask for it.
			ctx.KeepOutOtherWriters(rec.GetTableName());
			t.SetParamValue("anno", DataInt(2024));
			t.SetParamValue("tipo", kFattura);
			t.SetParamValue("cod", DataStr("NUM"));
			t.Query();
			long value = 1;
			if (t.IsEmpty())
			{
				t.AddNew();
				rec.f_Esercizio = 2024;
				rec.f_TipoCodice = kFattura;
				rec.f_Codice = "NUM";
			}
			else
			{
				t.Edit();
				value = rec.f_Valore.GetValue() + 1;
			}
			rec.f_Valore = value;
			t.Update();
			if (!ctx.Commit())
				return 3;
			if (write(fd, &value, sizeof value) != sizeof value)
				return 4;
		}
		return 0;
	}
	catch (const std::exception& e)
	{
		std::fprintf(stderr, "child: %s\n", e.what());
		return 1;
	}
}

TEST(SqlTableProcesses, ProcessesTakeDistinctCounterValues)
{
	KVZ_REQUIRE_BACKEND();
	constexpr int kProcesses = 3;
	constexpr int kValues = 100;
	TestBackend db;
	const CString path = db.Target("contatori.db");
	// Closed before fork: a connection must not cross into another process.
	SqlConnection::Open(path, SqlConnection::CREATE_IF_MISSING)
		->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TContatori), 1);

	std::vector<pid_t> children;
	std::vector<int> pipes;
	int go[2];
	ASSERT_EQ(pipe(go), 0);
	for (int k = 0; k < kProcesses; ++k)
	{
		int fds[2];
		ASSERT_EQ(pipe(fds), 0);
		pid_t pid = fork();
		ASSERT_GE(pid, 0);
		if (pid == 0)
		{
			close(fds[0]);
			close(go[1]);
			char c;
			(void)!read(go[0], &c, 1);  // all start together, so their transactions interleave
			_exit(TakeCounterValues(path, kValues, fds[1]));
		}
		close(fds[1]);
		children.push_back(pid);
		pipes.push_back(fds[0]);
	}
	close(go[0]);
	close(go[1]);
	std::vector<long> taken;
	for (int fd : pipes)
	{
		long value;
		while (read(fd, &value, sizeof value) == sizeof value)
			taken.push_back(value);
		close(fd);
	}
	for (pid_t pid : children)
	{
		int status = 0;
		ASSERT_EQ(waitpid(pid, &status, 0), pid);
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
	}
	std::sort(taken.begin(), taken.end());
	std::vector<long> expected(kProcesses * kValues);
	std::iota(expected.begin(), expected.end(), 1);
	EXPECT_EQ(taken, expected);
}

// New rows sent without waiting: on a server they go with the next statement of the transaction,
// which sees them, and a failing one fails the transaction; elsewhere they are written at once.
TEST_F(SqlTableTest, NewRowsSentWithoutWaitingAreSeenNextAndAFailingOneFailsTheTransaction)
{
	const bool server = TestBackend::OnServer();
	auto aggiungi = [&](SqlSession* pSession, const char* cod) {
		TContatori rec;
		SqlTable t(&rec, pSession);
		t.Open(TRUE);
		t.SetSendNewRows();
		t.AddNew();
		rec.f_Esercizio = 2024;
		rec.f_TipoCodice = kFattura;
		rec.f_Codice = cod;
		return t.Update();
	};
	auto conta = [&](SqlSession* pSession) {
		TContatori rec;
		DataLng n;
		SqlTable t(&rec, pSession);
		t.Open(FALSE);
		t.SelectSqlFun("COUNT(*)", n);
		t.Query();
		return static_cast<long>(n.GetValue());
	};
	CPLVContext ctx(m_pConn.get());
	ASSERT_TRUE(ctx.StartTransaction());
	EXPECT_EQ(aggiungi(ctx.GetUpdatableSqlSession(), "N1"), 1);
	EXPECT_EQ(aggiungi(ctx.GetUpdatableSqlSession(), "N2"), 1);
	EXPECT_EQ(conta(ctx.GetReadOnlySqlSession()), 2);
	ASSERT_TRUE(ctx.Commit());
	EXPECT_EQ(CommittedCodes(m_Target), (std::vector<std::string>{"N1", "N2"}));

	ASSERT_TRUE(ctx.StartTransaction());
	EXPECT_EQ(aggiungi(ctx.GetUpdatableSqlSession(), "N3"), 1);
	if (server)
	{
		EXPECT_EQ(aggiungi(ctx.GetUpdatableSqlSession(), "N1"), 1);  // its failure comes later
		EXPECT_THROW(conta(ctx.GetReadOnlySqlSession()), SqlException);
		EXPECT_THROW(ctx.Commit(), SqlException);
	}
	else
	{
		EXPECT_THROW(aggiungi(ctx.GetUpdatableSqlSession(), "N1"), SqlException);  // alone
		ASSERT_TRUE(ctx.Commit());
	}
	ctx.Rollback();
	EXPECT_EQ(CommittedCodes(m_Target), server ? (std::vector<std::string>{"N1", "N2"})
											   : (std::vector<std::string>{"N1", "N2", "N3"}));
	// Outside a transaction the row is written at once, its failure raised there.
	EXPECT_THROW(aggiungi(m_pConn->GetDefaultSqlSession(), "N2"), SqlException);
}

}  // namespace
