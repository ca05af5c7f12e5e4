// The catalog: tables made from the records' bindings, the schema checked once and again when it
// changed, registrations that read no catalog, the cursors' statements kept across connections.
#include "platform/plvoledb/tests/SqlTableFixture.h"

using namespace plv_oledb_tests;

namespace {

TEST_F(SqlTableTest, CatalogCreatesTablesFromBindings)
{
	if (!TestBackend::OnServer())
	{
		EXPECT_EQ(Rows("SELECT name, type, pk FROM pragma_table_info('T_Contatori') ORDER BY cid"),
				  (std::vector<Row>{{std::string("Esercizio"), std::string("INTEGER"), std::int64_t(1)},
									{std::string("TipoCodice"), std::string("INTEGER"), std::int64_t(2)},
									{std::string("Codice"), std::string("TEXT"), std::int64_t(3)},
									{std::string("Valore"), std::string("INTEGER"), std::int64_t(0)},
									{std::string("Importo"), std::string("REAL"), std::int64_t(0)}}));
		auto indexed = Rows("SELECT ii.name FROM pragma_index_list('T_Contatori') il, pragma_index_info(il.name) ii "
							"WHERE il.origin = 'c'");
		EXPECT_EQ(indexed, (std::vector<Row>{{std::string("Codice")}}));
		auto movIndex = Rows("SELECT ii.name FROM pragma_index_list('T_Movimenti') il, pragma_index_info(il.name) ii "
							 "WHERE il.origin = 'c' ORDER BY ii.seqno");
		EXPECT_EQ(movIndex, (std::vector<Row>{{std::string("Conto")}, {std::string("Mese")}}));
	}
	else
	{
		// Names folded to lower case; 32-bit integers for integers and enumerations, 64 for longs.
		EXPECT_EQ(Rows("SELECT a.attname::text, format_type(a.atttypid, NULL), "
					   "COALESCE(array_position(i.indkey::int2[], a.attnum) + 1, 0) "
					   "FROM pg_attribute a LEFT JOIN pg_index i ON i.indrelid = a.attrelid AND i.indisprimary "
					   "WHERE a.attrelid = 'T_Contatori'::regclass AND a.attnum > 0 ORDER BY a.attnum"),
				  (std::vector<Row>{{std::string("esercizio"), std::string("integer"), std::int64_t(1)},
									{std::string("tipocodice"), std::string("integer"), std::int64_t(2)},
									{std::string("codice"), std::string("citext"), std::int64_t(3)},
									{std::string("valore"), std::string("bigint"), std::int64_t(0)},
									{std::string("importo"), std::string("double precision"), std::int64_t(0)}}));
		const char* const indexColumns = "SELECT a.attname::text FROM pg_index i, unnest(i.indkey) WITH ORDINALITY k(n, o) "
										 "JOIN pg_attribute a ON a.attnum = k.n "
										 "WHERE a.attrelid = i.indrelid AND i.indrelid = '%s'::regclass "
										 "AND NOT i.indisprimary ORDER BY k.o";
		EXPECT_EQ(Rows(CString::Formatted(indexColumns, "T_Contatori")), (std::vector<Row>{{std::string("codice")}}));
		EXPECT_EQ(Rows(CString::Formatted(indexColumns, "T_Movimenti")),
				  (std::vector<Row>{{std::string("conto")}, {std::string("mese")}}));
		// A date is a date, a full date a timestamp.
		EXPECT_NE(SqlConnection::CreateTableSql(TMovimenti(), TRUE).Find("\"Data\" date NOT NULL"), -1);
	}
	const CatalogEntry* entry = m_pConn->GetCatalogEntry("t_contatori");
	ASSERT_NE(entry, nullptr);
	EXPECT_EQ(entry->pRecordClass, RUNTIME_CLASS(TContatori));
	EXPECT_EQ(entry->kind, 1);

	// A view is recorded, never created.
	EXPECT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(VSaldi), 2));
	EXPECT_FALSE(m_pConn->Db().TableExists("V_Saldi"));
	ASSERT_NE(m_pConn->GetCatalogEntry("V_Saldi"), nullptr);
	EXPECT_EQ(m_pConn->GetCatalogEntry("V_Saldi")->kind, 2);

	// A later release with one more column adds it and keeps the rows.
	Exec("INSERT INTO T_Contatori (Esercizio, TipoCodice, Codice, Valore) VALUES (2024, 1, 'K', 3)");
	EXPECT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TContatoriV2), 1));
	std::vector<std::string> columns = {"Esercizio", "TipoCodice", "Codice", "Valore", "Importo", "Descrizione"};
	if (TestBackend::OnServer())
		for (auto& c : columns)
			c = Utf8ToLower(c);
	EXPECT_EQ(m_pConn->Db().TableColumns("T_Contatori"), columns);
	EXPECT_EQ(Rows("SELECT Codice, Valore, Descrizione FROM T_Contatori"),
			  (std::vector<Row>{{std::string("K"), std::int64_t(3), std::string("")}}));
	EXPECT_EQ(m_pConn->GetCatalogEntry("T_CONTATORI")->pRecordClass, RUNTIME_CLASS(TContatoriV2));
	// Registering again changes nothing.
	EXPECT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TContatoriV2), 1));
	EXPECT_EQ(m_pConn->Db().TableColumns("T_Contatori").size(), 6u);
}

// The schema read at once gives what the lookups table by table give, and a registration
// checked against it changes the schema as one that asks table by table.
TEST_F(SqlTableTest, CatalogCheckedAgainstOneSchemaReadMakesTheSameChanges)
{
	Exec("CREATE TEMP TABLE T_Appunti (Testo TEXT)");
	auto sorted = [](std::vector<std::string> v) {
		std::sort(v.begin(), v.end());
		return v;
	};
	auto lower = [](std::string s) {
		for (char& c : s)
			c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
		return s;
	};
	const plv::db::Schema schema = m_pConn->Db().ReadSchema();
	for (const char* table : {"T_Contatori", "T_Movimenti", "T_Appunti"})
	{
		SCOPED_TRACE(table);
		auto it = schema.find(lower(table));
		ASSERT_NE(it, schema.end());
		EXPECT_EQ(it->second.columns, m_pConn->Db().TableColumns(table));
		EXPECT_EQ(sorted(it->second.indexes), sorted(m_pConn->Db().TableIndexes(table)));
	}
	for (const auto& [table, t] : schema)
		EXPECT_TRUE(m_pConn->Db().TableExists(table)) << table;

	// A release behind: a column and an index missing, a table not there yet.
	Exec("DROP INDEX T_Movimenti_ix1");
	const size_t nBefore = m_pConn->GetSchemaChanges().size();
	{
		const SqlSchemaCheck check(m_pConn.get());
		for (int volta = 0; volta < 2; ++volta)
		{
			EXPECT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TContatoriV2), 1));
			EXPECT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TMovimenti), 1));
			EXPECT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TLog), 1));
		}
		EXPECT_EQ(m_pConn->GetDatabaseRelease("Contabilita"), 0);
		m_pConn->SetDatabaseRelease("Contabilita", 3);
		EXPECT_EQ(m_pConn->GetDatabaseRelease("CONTABILITA"), 3);
	}
	const std::vector<CString> changes(m_pConn->GetSchemaChanges().begin() + static_cast<long>(nBefore),
									   m_pConn->GetSchemaChanges().end());
	EXPECT_EQ(changes, (std::vector<CString>{"added column T_Contatori.Descrizione", "created table T_Log"}));
	EXPECT_EQ(m_pConn->Db().TableColumns("T_Contatori").size(), 6u);
	EXPECT_TRUE(m_pConn->Db().TableExists("T_Log"));
	const std::vector<std::string> indexes = m_pConn->Db().TableIndexes("T_Movimenti");
	EXPECT_TRUE(std::any_of(indexes.begin(), indexes.end(),
							[&](const std::string& n) { return lower(n) == "t_movimenti_ix1"; }));
	EXPECT_EQ(m_pConn->GetDatabaseRelease("Contabilita"), 3);
	{
		// Up to date: nothing more to change, and the release as written.
		const SqlSchemaCheck check(m_pConn.get());
		EXPECT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TContatoriV2), 1));
		EXPECT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TLog), 1));
		EXPECT_EQ(m_pConn->GetDatabaseRelease("Contabilita"), 3);
	}
	EXPECT_EQ(m_pConn->GetSchemaChanges().size(), nBefore + 2);
}

// A table that cannot be made fails its own part only: on a server the check first makes every
// table in one transaction, and when that fails makes them one by one, as without it.
TEST_F(SqlTableTest, ATableThatCannotBeMadeFailsItsOwnPartOnly)
{
	Exec("CREATE VIEW T_Log AS SELECT 1 AS Altro");  // its name taken: no column can be added
	const size_t nBefore = m_pConn->GetSchemaChanges().size();
	std::vector<CString> failed;
	{
		SqlSchemaCheck check(m_pConn.get());
		check.SetPart("Contabilita");
		EXPECT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TContatoriV2), 1));
		check.SetPart("Registro");
		EXPECT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TLog), 1));
		failed = check.Finish();
	}
	EXPECT_EQ(failed, std::vector<CString>{"Registro"});
	EXPECT_EQ(m_pConn->Db().TableColumns("T_Contatori").size(), 6u);
	const std::vector<CString> changes(m_pConn->GetSchemaChanges().begin() + static_cast<long>(nBefore),
									   m_pConn->GetSchemaChanges().end());
	EXPECT_EQ(changes, std::vector<CString>{"added column T_Contatori.Descrizione"});
}

// A database connection that notes what it is asked: the statements' texts and the catalog's
// readings, table by table or at once.
class NotingConnection : public plv::db::Connection
{
public:
	explicit NotingConnection(std::unique_ptr<plv::db::Connection> inner) : m_pInner(std::move(inner)) {}

	std::vector<std::string> statements;
	int catalogReadings = 0;

	std::unique_ptr<plv::db::Statement> Prepare(std::string_view sql) override
	{
		statements.emplace_back(sql);
		return m_pInner->Prepare(sql);
	}
	std::unique_ptr<plv::db::Statement> PrepareForRun(std::string_view sql) override
	{
		statements.emplace_back(sql);
		return m_pInner->PrepareForRun(sql);
	}
	int64_t Execute(std::string_view sql, const std::vector<plv::db::Value>& params = {}) override
	{
		statements.emplace_back(sql);
		return m_pInner->Execute(sql, params);
	}
	void Probe(std::string_view sql, const std::vector<plv::db::Value>& params = {}) override
	{
		statements.emplace_back(sql);
		m_pInner->Probe(sql, params);
	}
	void Begin() override { m_pInner->Begin(); }
	void Commit() override { m_pInner->Commit(); }
	void Rollback() override { m_pInner->Rollback(); }
	bool InTransaction() const override { return m_pInner->InTransaction(); }
	void Savepoint(const std::string& name) override { m_pInner->Savepoint(name); }
	void Release(const std::string& name) override { m_pInner->Release(name); }
	void RollbackTo(const std::string& name) override { m_pInner->RollbackTo(name); }
	bool TableExists(const std::string& table) override
	{
		++catalogReadings;
		return m_pInner->TableExists(table);
	}
	std::vector<std::string> TableColumns(const std::string& table) override
	{
		++catalogReadings;
		return m_pInner->TableColumns(table);
	}
	std::vector<std::string> TableIndexes(const std::string& table) override
	{
		++catalogReadings;
		return m_pInner->TableIndexes(table);
	}
	plv::db::Schema ReadSchema() override
	{
		++catalogReadings;
		return m_pInner->ReadSchema();
	}
	std::int64_t SchemaVersion() override { return m_pInner->SchemaVersion(); }
	std::string Path() const override { return m_pInner->Path(); }
	std::string BackendName() const override { return m_pInner->BackendName(); }

private:
	std::unique_ptr<plv::db::Connection> m_pInner;
};

// The company opened by another process, as the host does: its tables registered by parts (a
// library each) under one schema check.
struct Opening
{
	std::unique_ptr<SqlConnection> pConn;
	NotingConnection* pDb = nullptr;
	std::vector<CString> failed;

	Opening(const CString& target, const std::vector<std::pair<const char*, std::vector<CRuntimeClass*>>>& parts)
	{
		auto inner = TestBackend::OnServer() ? plv::db::OpenPostgres(target.str())
											 : plv::db::OpenSqlite(target.str(), plv::db::OpenMode::OpenExisting);
		auto noting = std::make_unique<NotingConnection>(std::move(inner));
		pDb = noting.get();
		pConn = std::make_unique<SqlConnection>(std::move(noting), TestBackend::OnServer() ? target.str() : "");
		SqlSchemaCheck check(pConn.get());
		for (const auto& [part, classes] : parts)
		{
			check.SetPart(part);
			for (CRuntimeClass* pClass : classes)
				EXPECT_TRUE(pConn->RegisterCatalogEntry("", CPLVNamespace(), pClass, 1));
		}
		failed = check.Finish();
	}
	std::vector<CString> Changes() const { return pConn->GetSchemaChanges(); }
	// Neither the catalog read nor anything written: only the releases (and SQLite's schema version) read.
	bool ReadOnlyTheReleases() const
	{
		for (const std::string& sql : pDb->statements)
			if (sql.rfind("SELECT Library, Release FROM", 0) != 0 && sql != "PRAGMA schema_version")
				return false;
		return pDb->catalogReadings == 0;
	}
};

// An opening whose registration is the one the company's schema was last checked for reads
// nothing of the catalog; a changed registration reads it once and makes what is missing; each
// part (library) keeps its own fingerprint.
TEST_F(SqlTableTest, AnUpToDateRegistrationReadsNoCatalog)
{
	using Parts = std::vector<std::pair<const char*, std::vector<CRuntimeClass*>>>;
	const Parts both = {{"Contabilita", {RUNTIME_CLASS(TContatori), RUNTIME_CLASS(TMovimenti)}},
						{"Registro", {RUNTIME_CLASS(TLog)}}};
	{
		const Opening first(m_Target, both);  // the tables made one by one in SetUp: no fingerprint yet
		EXPECT_TRUE(first.failed.empty());
		EXPECT_EQ(first.pDb->catalogReadings, 1);
		EXPECT_EQ(first.Changes(), std::vector<CString>{"created table T_Log"});
	}
	{
		const Opening again(m_Target, both);
		EXPECT_TRUE(again.failed.empty());
		EXPECT_TRUE(again.ReadOnlyTheReleases()) << ::testing::PrintToString(again.pDb->statements);
		EXPECT_TRUE(again.Changes().empty());
	}
	{
		// A newer release of a record: its column is added, with one reading of the catalog.
		const Opening newer(m_Target, {{"Contabilita", {RUNTIME_CLASS(TContatoriV2), RUNTIME_CLASS(TMovimenti)}},
									   {"Registro", {RUNTIME_CLASS(TLog)}}});
		EXPECT_EQ(newer.pDb->catalogReadings, 1);
		EXPECT_EQ(newer.Changes(), std::vector<CString>{"added column T_Contatori.Descrizione"});
	}
	{
		// One part alone leaves the other's fingerprint, and checks nothing.
		const Opening one(m_Target, {{"Registro", {RUNTIME_CLASS(TLog)}}});
		EXPECT_TRUE(one.ReadOnlyTheReleases()) << ::testing::PrintToString(one.pDb->statements);
		const Opening newerAgain(m_Target, {{"Contabilita", {RUNTIME_CLASS(TContatoriV2), RUNTIME_CLASS(TMovimenti)}},
											{"Registro", {RUNTIME_CLASS(TLog)}}});
		EXPECT_TRUE(newerAgain.ReadOnlyTheReleases()) << ::testing::PrintToString(newerAgain.pDb->statements);
	}
	EXPECT_EQ(m_pConn->Db().TableColumns("T_Contatori").size(), 6u);
}

// A schema changed by hand (an index dropped): SQLite's schema version moves, so the next
// opening checks the whole schema and makes the index again; a server keeps no such version,
// and the fingerprints deleted by hand have the same effect.
TEST_F(SqlTableTest, ASchemaChangedByHandIsCheckedAgain)
{
	using Parts = std::vector<std::pair<const char*, std::vector<CRuntimeClass*>>>;
	const Parts parts = {{"Contabilita", {RUNTIME_CLASS(TContatori), RUNTIME_CLASS(TMovimenti)}}};
	auto hasIndex = [&] {
		const auto indexes = m_pConn->Db().TableIndexes("T_Movimenti");
		return std::any_of(indexes.begin(), indexes.end(),
						   [](const std::string& n) { return Utf8ToUpper(n) == "T_MOVIMENTI_IX1"; });
	};
	{
		const Opening first(m_Target, parts);
		EXPECT_EQ(first.pDb->catalogReadings, 1);
	}
	Exec("DROP INDEX T_Movimenti_ix1");
	if (TestBackend::OnServer())
	{
		const Opening kept(m_Target, parts);
		EXPECT_TRUE(kept.ReadOnlyTheReleases()) << ::testing::PrintToString(kept.pDb->statements);
		EXPECT_FALSE(hasIndex());
		Exec("DELETE FROM Plv_DatabaseRelease WHERE Library LIKE '%:schema'");
	}
	{
		const Opening checked(m_Target, parts);
		EXPECT_TRUE(checked.failed.empty());
		EXPECT_EQ(checked.pDb->catalogReadings, 1);
		EXPECT_TRUE(hasIndex());
	}
	const Opening again(m_Target, parts);
	EXPECT_TRUE(again.ReadOnlyTheReleases()) << ::testing::PrintToString(again.pDb->statements);
}

// A table the check cannot complete fails its part, shown, and keeps no fingerprint: the next
// opening checks again, and once the table can be completed it is.
TEST_F(SqlTableTest, APartWhoseTablesCannotBeMadeFailsAndIsCheckedAgain)
{
	using Parts = std::vector<std::pair<const char*, std::vector<CRuntimeClass*>>>;
	const Parts parts = {{"Contabilita", {RUNTIME_CLASS(TContatori), RUNTIME_CLASS(TMovimenti)}},
						 {"Registro", {RUNTIME_CLASS(TLog)}}};
	Exec("CREATE VIEW T_Log AS SELECT 1 AS Testo");  // in the way: a view gets no column
	{
		const Opening blocked(m_Target, parts);
		EXPECT_EQ(blocked.failed, std::vector<CString>{"Registro"});
		EXPECT_FALSE(m_Ui.LastMessage().IsEmpty());
	}
	{
		const Opening still(m_Target, parts);
		EXPECT_EQ(still.failed, std::vector<CString>{"Registro"});
		EXPECT_EQ(still.pDb->catalogReadings, 1);
	}
	Exec("DROP VIEW T_Log");
	{
		const Opening made(m_Target, parts);
		EXPECT_TRUE(made.failed.empty());
		EXPECT_EQ(made.Changes(), std::vector<CString>{"created table T_Log"});
	}
	const Opening again(m_Target, parts);
	EXPECT_TRUE(again.ReadOnlyTheReleases()) << ::testing::PrintToString(again.pDb->statements);
}

// Cursors may outlive their company's connection, as a document's do when the company closes
// first: one is then destroyed, another opened again on the connection that took its place,
// where it prepares its statements anew and never runs one of the closed connection (whose
// handle may stand at the same address).
TEST_F(SqlTableTest, CursorsOutliveTheirConnectionAndWorkOnTheNextOne)
{
	SeedContatori();
	TContatori recKept, recDropped;  // on the default connection
	SqlTable kept(&recKept);
	auto dropped = std::make_unique<SqlTable>(&recDropped);
	auto leggi = [](SqlTable& t, TContatori& rec, int esercizio) {
		t.Open(TRUE);
		t.SelectAll();
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.SetParamValue("p1", DataInt(esercizio));
		t.Query();
		return Codes(t, rec);
	};
	EXPECT_EQ(leggi(kept, recKept, 2023), (std::vector<std::string>{"A1", "A2", "A1"}));
	EXPECT_EQ(leggi(*dropped, recDropped, 2023), (std::vector<std::string>{"A1", "A2", "A1"}));
	dropped->Query();  // standing on its first row
	// Writes leave their statements in the cursor too.
	kept.AddNew();
	recKept.f_Esercizio = 2026;
	recKept.f_TipoCodice = kFattura;
	recKept.f_Codice = "Z1";
	kept.Update();

	AfxSetDefaultSqlConnection(m_pPrevious);
	m_pConn.reset();
	dropped.reset();
	m_pConn = SqlConnection::Open(m_Target);
	AfxSetDefaultSqlConnection(m_pConn.get());
	// The new connection's statements are other than the closed one's were, under the same names.
	EXPECT_EQ(Rows("SELECT Codice FROM T_Contatori WHERE Esercizio = 2026"), (std::vector<Row>{{std::string("Z1")}}));

	EXPECT_EQ(leggi(kept, recKept, 2024), (std::vector<std::string>{"A1", "AB", "B1", "B1"}));
	kept.AddNew();
	recKept.f_Esercizio = 2026;
	recKept.f_TipoCodice = kFattura;
	recKept.f_Codice = "Z2";
	kept.Update();
	EXPECT_EQ(leggi(kept, recKept, 2026), (std::vector<std::string>{"Z1", "Z2"}));
}

// A cursor closed and opened again with the same definition takes its compiled statement back
// from the connection; a change of schema lets every kept statement go, so that none runs on
// the table as it was; the connection keeps a bounded number of them.
TEST_F(SqlTableTest, ClosedCursorsStatementsAreReusedUntilTheSchemaChanges)
{
	SeedContatori();
	auto pool = m_pConn->Db().Reusable().lock();
	ASSERT_TRUE(pool);
	pool->Clear();
	TContatori rec;
	SqlTable t(&rec);
	auto leggi = [&](int esercizio) {
		t.Open(FALSE);
		t.SelectAll();
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.SetParamValue("p1", DataInt(esercizio));
		t.Query();
		auto codes = Codes(t, rec);
		t.Close();
		return codes;
	};
	EXPECT_EQ(leggi(2023), (std::vector<std::string>{"A1", "A2", "A1"}));
	EXPECT_EQ(pool->Size(), 1u);
	// Taken back with its bindings cleared, and given back at the close.
	EXPECT_EQ(leggi(2024), (std::vector<std::string>{"A1", "AB", "B1", "B1"}));
	EXPECT_EQ(pool->Size(), 1u);

	auto st = m_pConn->Db().PrepareReused("SELECT * FROM T_Contatori");
	ASSERT_TRUE(st->Step());
	pool->Keep(std::move(st));
	EXPECT_EQ(pool->Size(), 2u);
	Exec("ALTER TABLE T_Contatori ADD COLUMN Extra INTEGER");
	EXPECT_EQ(pool->Size(), 0u);
	st = m_pConn->Db().PrepareReused("SELECT * FROM T_Contatori");
	ASSERT_TRUE(st->Step());
	EXPECT_EQ(st->ColumnCount(), 6);
	EXPECT_EQ(leggi(2025), (std::vector<std::string>{"ÀB"}));

	plv::db::StatementPool small(2);
	for (const char* sql : {"SELECT 1", "SELECT 2", "SELECT 3"})
		small.Keep(m_pConn->Db().Prepare(sql));
	EXPECT_EQ(small.Size(), 2u);
	EXPECT_FALSE(small.Take("SELECT 1"));  // the least recently kept went first
	auto three = small.Take("SELECT 3");
	ASSERT_TRUE(three);
	ASSERT_TRUE(three->Step());
	EXPECT_EQ(three->Column(0), DataValue(std::int64_t(3)));
}

// A company already up to date opens while another user writes: nothing of its schema is
// changed again, so nothing waits for the writer's locks.
TEST_F(SqlTableTest, AnUpToDateCatalogRegistersWhileAnotherConnectionWrites)
{
	m_pConn->BeginTransaction();
	Exec("INSERT INTO T_Movimenti (Conto, Mese) VALUES ('X', 1)");
	auto other = SqlConnection::Open(m_Target, SqlConnection::OPEN_EXISTING);
	ASSERT_TRUE(other);
	const auto start = std::chrono::steady_clock::now();
	EXPECT_TRUE(other->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TMovimenti), 1));
	EXPECT_TRUE(other->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TContatori), 1));
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
	EXPECT_TRUE(other->GetSchemaChanges().empty());
	m_pConn->RollbackTransaction();
}

}  // namespace
