// Writes through SqlTable: cursors that add, edit and delete, enumerations and dates, batch and
// multi-row inserts, writes sent without waiting.
#include "platform/plvoledb/tests/SqlTableFixture.h"

using namespace plv_oledb_tests;

namespace {

TEST_F(SqlTableTest, AddNewEditUpdateDeleteThroughCursors)
{
	TContatori rec;
	SqlTable t(&rec);
	t.Open(TRUE);
	t.SelectAll();
	t.AddParam("anno", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("tipo", rec.f_TipoCodice);
	t.AddFilterColumn(rec.f_TipoCodice);
	t.AddParam("cod", rec.f_Codice);
	t.AddFilterColumn(rec.f_Codice);
	auto find = [&](int anno, const char* cod) {
		t.SetParamValue("anno", DataInt(anno));
		t.SetParamValue("tipo", kFattura);
		t.SetParamValue("cod", DataStr(cod));
		t.Query();
		return !t.IsEmpty();
	};

	for (const char* cod : {"x1", "X2"})
	{
		ASSERT_FALSE(find(2024, cod));
		t.AddNew();
		rec.f_Esercizio = 2024;
		rec.f_TipoCodice = kFattura;
		rec.f_Codice = cod;
		rec.f_Valore = 5;
		rec.f_Importo = 1.25;
		rec.l_Nota = "not stored";
		EXPECT_EQ(t.Update(), 1);
	}
	EXPECT_EQ(Rows("SELECT Codice, Valore, Importo FROM T_Contatori ORDER BY Codice"),
			  (std::vector<Row>{{std::string("X1"), std::int64_t(5), 1.25}, {std::string("X2"), std::int64_t(5), 1.25}}));

	// Edit, including a change of key: the row written is the one read.
	ASSERT_TRUE(find(2024, "X1"));
	t.Edit();
	rec.f_Valore = 6;
	rec.f_Codice = "x3";
	EXPECT_EQ(t.Update(), 1);
	// Right after an insert the cursor's row is the new one.
	ASSERT_FALSE(find(2024, "X4"));
	t.AddNew();
	rec.f_Esercizio = 2024;
	rec.f_TipoCodice = kFattura;
	rec.f_Codice = "X4";
	t.Update();
	t.Edit();
	rec.f_Valore = 44;
	EXPECT_EQ(t.Update(), 1);
	EXPECT_EQ(Rows("SELECT Codice, Valore FROM T_Contatori ORDER BY Codice"),
			  (std::vector<Row>{{std::string("X2"), std::int64_t(5)},
								{std::string("X3"), std::int64_t(6)},
								{std::string("X4"), std::int64_t(44)}}));

	// A cursor reading some columns writes only those back.
	TContatori part;
	SqlTable p(&part);
	p.Open(TRUE);
	p.Select(part.f_Valore);
	p.AddParam("cod", part.f_Codice);
	p.AddFilterColumn(part.f_Codice);
	p.SetParamValue("cod", DataStr("X2"));
	p.Query();
	ASSERT_FALSE(p.IsEmpty());
	p.Edit();
	part.f_Valore = 7;
	EXPECT_EQ(p.Update(), 1);
	EXPECT_EQ(Rows("SELECT Valore, Importo FROM T_Contatori WHERE Codice = 'X2'"),
			  (std::vector<Row>{{std::int64_t(7), 1.25}}));

	ASSERT_TRUE(find(2024, "X3"));
	t.Delete();
	ASSERT_FALSE(find(2024, "X3"));
	ASSERT_TRUE(find(2024, "X2"));
	EXPECT_EQ(rec.f_Valore.GetValue(), 7);
	EXPECT_EQ(Rows("SELECT Codice FROM T_Contatori ORDER BY Codice"),
			  (std::vector<Row>{{std::string("X2")}, {std::string("X4")}}));

	// Misuse is an SqlException, not a silent write.
	EXPECT_THROW(t.Update(), SqlException);  // no AddNew or Edit
	t.AddNew();
	rec.f_Esercizio = 2024;
	rec.f_TipoCodice = kFattura;
	rec.f_Codice = "x2";
	EXPECT_THROW(t.Update(), SqlException);  // duplicate key
	SqlTable ro(&rec);
	ro.Open();
	ro.SelectAll();
	ro.Query();
	ASSERT_FALSE(ro.IsEmpty());
	EXPECT_THROW(ro.AddNew(), SqlException);
	EXPECT_THROW(ro.Edit(), SqlException);
	EXPECT_THROW(ro.Delete(), SqlException);
	EXPECT_EQ(Rows("SELECT COUNT(*) FROM T_Contatori"), (std::vector<Row>{{std::int64_t(2)}}));

	// Without a key, the row just added is the one edited and deleted next.
	ASSERT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TLog), 1));
	TLog log;
	SqlTable l(&log);
	l.Open(TRUE);
	for (const char* testo : {"primo", "secondo"})
	{
		l.AddNew();
		log.f_Testo = testo;
		l.Update();
	}
	l.Edit();
	log.f_N = 2;
	EXPECT_EQ(l.Update(), 1);
	EXPECT_EQ(Rows("SELECT Testo, N FROM T_Log ORDER BY rowid"),
			  (std::vector<Row>{{std::string("primo"), std::int64_t(0)}, {std::string("secondo"), std::int64_t(2)}}));
	l.Delete();
	EXPECT_EQ(Rows("SELECT Testo FROM T_Log"), (std::vector<Row>{{std::string("primo")}}));
}

TEST_F(SqlTableTest, EnumerationsKeepAllTheirBitsAndDatesMatchLikeText)
{
	// A tag with the high bit set: a server keeps enumerations in 32-bit signed integers.
	const DataEnum kAlto(0xC000, 5);
	TContatori rec;
	SqlTable t(&rec);
	t.Open(TRUE);
	t.SelectAll();
	t.AddParam("tipo", rec.f_TipoCodice);
	t.AddFilterColumn(rec.f_TipoCodice);
	t.SetParamValue("tipo", kAlto);
	t.Query();
	ASSERT_TRUE(t.IsEmpty());
	t.AddNew();
	rec.f_Esercizio = 2024;
	rec.f_TipoCodice = kAlto;
	rec.f_Codice = "E1";
	ASSERT_EQ(t.Update(), 1);
	t.Edit();  // found again by its key, enumeration included
	rec.f_Valore = 9;
	ASSERT_EQ(t.Update(), 1);
	rec.f_TipoCodice = kFattura;
	t.Query();
	ASSERT_FALSE(t.IsEmpty());
	EXPECT_EQ(rec.f_TipoCodice.GetValue(), kAlto.GetValue());
	EXPECT_EQ(rec.f_Valore.GetValue(), 9);

	Exec("INSERT INTO T_Movimenti (Id, Conto, Data, Mese, Importo) VALUES (1, 'Cassa', '2024-03-05', 3, 1)");
	TMovimenti mov;
	SqlTable byDate(&mov);
	byDate.Open();
	byDate.SelectAll();
	byDate.AddParam("data", mov.f_Data);
	byDate.AddFilterLike(mov.f_Data);
	for (const auto& [day, found] : {std::pair{DataDate(5, 3, 2024), true}, std::pair{DataDate(6, 3, 2024), false}})
	{
		byDate.SetParamLike("data", day);
		byDate.Query();
		EXPECT_EQ(!byDate.IsEmpty(), found) << day.FormatData().GetString();
	}
}

TEST_F(SqlTableTest, DuplicateInABatchInsertFailsTheTransactionAndLeavesNothing)
{
	SeedContatori();
	CPLVContext ctx(m_pConn.get());
	ASSERT_TRUE(ctx.StartTransaction());
	TContatori rec;
	SqlTable t(&rec, ctx.GetUpdatableSqlSession());
	t.Open(TRUE);
	t.SetBatchInsert();
	bool failed = false;
	try
	{
		// A server sends a batch's rows without waiting for each answer: the duplicate may
		// only be reported by the commit. SQLite reports it at once.
		for (const char* cod : {"N1", "A1", "N2"})
		{
			t.AddNew();
			rec.f_Esercizio = 2023;
			rec.f_TipoCodice = kFattura;
			rec.f_Codice = cod;
			t.Update();
		}
		ctx.Commit();
	}
	catch (const SqlException& e)
	{
		failed = true;
		EXPECT_NE(e.GetMessage().Find("T_Contatori"), -1) << e.GetMessage().GetString();
	}
	EXPECT_TRUE(failed);
	ctx.Rollback();
	EXPECT_FALSE(ctx.GetUpdatableSqlSession()->IsInTransaction());
	EXPECT_EQ(CommittedCodes(m_Target).size(), std::size(kContatori));
}

// Rows sent many to a statement: a statement that fails adds none of its rows and, inside a
// transaction, fails alone; the rows before and after it stay.
TEST_F(SqlTableTest, MultiRowInsertsFailStatementByStatement)
{
	SeedContatori();
	CPLVContext ctx(m_pConn.get());
	ASSERT_TRUE(ctx.StartTransaction());
	SqlMultiInsert ins(ctx.GetUpdatableSqlSession(), TContatori(), 2);
	auto add = [&](const char* cod, double importo) {
		auto& r = static_cast<TContatori&>(ins.NewRow());
		r.f_Esercizio = 2023;
		r.f_TipoCodice = kFattura;
		r.f_Codice = cod;
		r.f_Importo = importo;
	};
	add("n1", 1.01);
	add("n2", 2.02);
	add("n3", 3.03);  // sends n1 and n2
	add("a1", 0);	  // a key the table holds
	EXPECT_THROW(add("n4", 0), SqlException);
	EXPECT_EQ(ins.Pending(), 0);
	add("n5", 5.05);
	EXPECT_EQ(ins.Flush(), 1);
	EXPECT_EQ(ins.Flush(), 0);
	ASSERT_TRUE(ctx.Commit());
	std::vector<std::string> attesi = {"N1", "N2", "N5"};
	for (const Contatore& c : kContatori)
		attesi.push_back(c.codice);
	std::sort(attesi.begin(), attesi.end());
	std::vector<std::string> scritti = CommittedCodes(m_Target);
	std::sort(scritti.begin(), scritti.end());
	EXPECT_EQ(scritti, attesi);
	EXPECT_EQ(Rows(*m_pConn, "SELECT Importo FROM T_Contatori WHERE Codice = 'N2'"), (std::vector<Row>{{2.02}}));
}

// Writes sent (a server queues them inside a transaction) come before the session's next read;
// a failing one is raised, at the latest by that read.
TEST_F(SqlTableTest, SentWritesComeBeforeTheNextReadAndAFailingOneIsRaised)
{
	SeedContatori();
	CPLVContext ctx(m_pConn.get());
	ASSERT_TRUE(ctx.StartTransaction());
	SqlSession* pSession = ctx.GetUpdatableSqlSession();
	auto leggi = [&](const char* sql) {
		auto st = pSession->Db().Prepare(sql);
		std::vector<Row> rows;
		while (st->Step())
			rows.push_back({st->Column(0)});
		return rows;
	};
	const DataMon piu(0.25);
	const DataStr codice("A2");
	for (int i = 0; i < 3; ++i)
		pSession->SendSQL("UPDATE T_Contatori SET Importo = Importo + ? WHERE Codice = ? AND Esercizio = 2023", {&piu, &codice});
	SqlMultiInsert ins(pSession, TContatori(), 4);
	for (const char* cod : {"S1", "S2"})
	{
		auto& r = static_cast<TContatori&>(ins.NewRow());
		r.f_Esercizio = 2023;
		r.f_TipoCodice = kFattura;
		r.f_Codice = cod;
	}
	ins.Send();
	EXPECT_EQ(ins.Pending(), 0);
	EXPECT_EQ(leggi("SELECT Importo FROM T_Contatori WHERE Codice = 'A2' AND Esercizio = 2023"), (std::vector<Row>{{0.75}}));
	EXPECT_EQ(leggi("SELECT COUNT(*) FROM T_Contatori WHERE Codice IN ('S1', 'S2')"), (std::vector<Row>{{std::int64_t(2)}}));
	ASSERT_TRUE(ctx.Commit());
	EXPECT_EQ(Rows(*m_pConn, "SELECT Importo FROM T_Contatori WHERE Codice = 'A2' AND Esercizio = 2023"),
			  (std::vector<Row>{{0.75}}));

	ASSERT_TRUE(ctx.StartTransaction());
	bool bRaised = false;
	try
	{
		pSession->SendSQL("INSERT INTO T_Contatori (Esercizio, TipoCodice, Codice, Valore, Importo) VALUES (2023, ?, 'S1', 0, 0)",
						  {&kFattura});
		leggi("SELECT COUNT(*) FROM T_Contatori");
	}
	catch (const std::exception&)  // the send's own error, or the driver's at the read
	{
		bRaised = true;
	}
	EXPECT_TRUE(bRaised);
	ctx.Rollback();
	EXPECT_EQ(Rows(*m_pConn, "SELECT COUNT(*) FROM T_Contatori WHERE Codice = 'S1'"), (std::vector<Row>{{std::int64_t(1)}}));
}

}  // namespace
