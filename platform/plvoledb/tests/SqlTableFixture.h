// What the SqlTable tests share: a company database on the backend under test (SQLite, or the
// server of KVZ_TEST_PG) with the counters and movements registered, the records they bind and
// the counters' rows they start from.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <tuple>
#include <utility>

#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/SchemaCheck.h"
#include "platform/plvoledb/SqlMultiInsert.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvoledb/driver/Driver.h"
#include "platform/plvoledb/driver/Postgres.h"
#include "platform/plvoledb/driver/Sqlite.h"
#include "platform/plvoledb/tests/TestBackend.h"
#include "platform/plvoledb/tests/TestRecords.h"

namespace plv_oledb_tests {

const DataEnum kFattura(100, 1);
const DataEnum kNota(100, 2);

// The counters table with a later column, as a newer release of the record binds it.
class TContatoriV2 : public TContatori
{
	DECLARE_DYNCREATE(TContatoriV2, TContatori)
public:
	DataStr f_Descrizione;
	TContatoriV2()
	{
		RemoveAll();
		BindRecord();
	}
	void BindRecord() override
	{
		BindDataObj(GetSize(), "Esercizio", f_Esercizio);
		BindDataObj(GetSize(), "TipoCodice", f_TipoCodice);
		BindDataObj(GetSize(), "Codice", f_Codice);
		BindDataObj(GetSize(), "Valore", f_Valore);
		BindDataObj(GetSize(), "Importo", f_Importo);
		BindDataObj(GetSize(), "Descrizione", f_Descrizione);
		EndBindData(GetSize());
	}
};

class VSaldi : public SqlRecordView
{
	DECLARE_DYNCREATE(VSaldi, SqlRecordView)
public:
	DataStr f_Conto;
	DataMon f_Saldo;
	VSaldi() : SqlRecordView("V_Saldi")
	{
		BindDataObj(GetSize(), "Conto", f_Conto);
		BindDataObj(GetSize(), "Saldo", f_Saldo);
		EndBindData(GetSize());
	}
};

// A table without a key: its rows are found again by rowid.
class TLog : public SqlRecord
{
	DECLARE_DYNCREATE(TLog, SqlRecord)
public:
	DataStr f_Testo;
	DataLng f_N;
	TLog() : SqlRecord("T_Log")
	{
		BindDataObj(GetSize(), "Testo", f_Testo);
		BindDataObj(GetSize(), "N", f_N);
		EndBindData(GetSize());
	}
};

struct Contatore
{
	int esercizio;
	DWORD tipo;
	const char* codice;
	long valore;
	double importo;
};

const Contatore kContatori[] = {
	{2023, kFattura, "A1", 10, 100.50},
	{2023, kFattura, "A2", 20, 0},
	{2023, kNota, "A1", 30, 12.25},
	{2024, kFattura, "A1", 40, 7},
	{2024, kFattura, "AB", 15, 0},
	{2024, kFattura, "B1", 20, 3.5},
	{2024, kNota, "B1", 21, 0},
	{2025, kFattura, "ÀB", 1, 0},
};

using Row = std::vector<DataValue>;

// Rows of T_Contatori as another connection to the database sees them: only committed work.
inline std::vector<std::string> CommittedCodes(const CString& target)
{
	auto conn = SqlConnection::Open(target);
	auto st = conn->Db().Prepare("SELECT Codice FROM T_Contatori ORDER BY Codice");
	std::vector<std::string> out;
	while (st->Step())
		out.push_back(std::get<std::string>(st->Column(0)));
	return out;
}


class SqlTableTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		KVZ_REQUIRE_BACKEND();
		m_Target = m_Db.Target("azienda.db");
		m_pConn = SqlConnection::Open(m_Target, SqlConnection::CREATE_IF_MISSING);
		m_pPrevious = AfxSetDefaultSqlConnection(m_pConn.get());
		ASSERT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TContatori), 1));
		ASSERT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), RUNTIME_CLASS(TMovimenti), 1));
	}
	void TearDown() override { AfxSetDefaultSqlConnection(m_pPrevious); }

	void SeedContatori()
	{
		for (const Contatore& c : kContatori)
			Exec("INSERT INTO T_Contatori (Esercizio, TipoCodice, Codice, Valore, Importo) VALUES (?, ?, ?, ?, ?)",
				 {std::int64_t(c.esercizio), std::int64_t(c.tipo), std::string(c.codice), std::int64_t(c.valore),
				  c.importo});
	}
	void Exec(const char* sql, const std::vector<DataValue>& params = {})
	{
		m_pConn->Db().Execute(sql, params);
	}
	// A counter row of 2024 added through the session given.
	static void AddContatore(SqlSession* pSession, const char* cod, BOOL bAutocommit = FALSE)
	{
		TContatori rec;
		SqlTable t(&rec, pSession);
		t.SetAutocommit(bAutocommit);
		t.Open(TRUE);
		t.AddNew();
		rec.f_Esercizio = 2024;
		rec.f_TipoCodice = kFattura;
		rec.f_Codice = cod;
		t.Update();
	}
	static std::vector<Row> Rows(SqlConnection& conn, const char* sql)
	{
		auto st = conn.Db().Prepare(sql);
		std::vector<Row> rows;
		while (st->Step())
		{
			Row r;
			for (int i = 0; i < st->ColumnCount(); ++i)
				r.push_back(st->Column(i));
			rows.push_back(r);
		}
		return rows;
	}
	std::vector<Row> Rows(const char* sql) { return Rows(*m_pConn, sql); }
	// Codes read by iterating an open, queried cursor.
	static std::vector<std::string> Codes(SqlTable& t, const TContatori& rec)
	{
		std::vector<std::string> out;
		for (; !t.IsEOF(); t.MoveNext())
			out.push_back(rec.f_Codice.GetString().str());
		return out;
	}

	ScriptedInteraction m_Ui;
	InteractionScope m_UiScope{&m_Ui};
	TestBackend m_Db;
	CString m_Target;  // the company database, as opened
	std::unique_ptr<SqlConnection> m_pConn;
	SqlConnection* m_pPrevious = nullptr;
};

}  // namespace plv_oledb_tests
