#pragma once
// Triggers that make a test's database refuse or break a write, written as each backend writes
// them (a plpgsql function and its trigger on the server, a trigger body on SQLite).
#include <gtest/gtest.h>

#include <string>

#include "platform/plvoledb/SqlConnection.h"

namespace plv::db::testing {

// A trigger of each row (`when` as "AFTER INSERT", on `table`) that runs one INSERT.
inline void Trigger(SqlConnection& conn, const char* name, const char* when, const char* table,
					const std::string& insert)
{
	if (conn.IsServer())
	{
		conn.Db().Execute(std::string("CREATE FUNCTION ") + name + "() RETURNS trigger LANGUAGE plpgsql AS " +
						"$$BEGIN " + insert + "; RETURN NULL; END$$");
		conn.Db().Execute(std::string("CREATE TRIGGER ") + name + " " + when + " ON " + table +
						" FOR EACH ROW EXECUTE FUNCTION " + name + "()");
	}
	else
		conn.Db().Execute(std::string("CREATE TRIGGER ") + name + " " + when + " ON " + table + " BEGIN " + insert +
						"; END");
}

// A trigger that refuses with `message` each row for which `condition` (of NEW's columns; empty:
// every row) holds.
inline void RefusingTrigger(SqlConnection& conn, const char* name, const char* when, const char* table,
							const char* message, const std::string& condition = "")
{
	if (conn.IsServer())
	{
		const std::string raise = std::string("RAISE EXCEPTION '") + message + "';";
		conn.Db().Execute(std::string("CREATE FUNCTION ") + name + "() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN " +
						(condition.empty() ? raise : "IF " + condition + " THEN " + raise + " END IF;") +
						" RETURN COALESCE(NEW, OLD); END$$");
		conn.Db().Execute(std::string("CREATE TRIGGER ") + name + " " + when + " ON " + table +
						" FOR EACH ROW EXECUTE FUNCTION " + name + "()");
	}
	else
		conn.Db().Execute(std::string("CREATE TRIGGER ") + name + " " + when + " ON " + table +
						(condition.empty() ? "" : " WHEN " + condition) + " BEGIN SELECT RAISE(ABORT, '" + message +
						"'); END");
}

inline void DropTrigger(SqlConnection& conn, const char* name, const char* table)
{
	if (conn.IsServer())
	{
		conn.Db().Execute(std::string("DROP TRIGGER ") + name + " ON " + table);
		conn.Db().Execute(std::string("DROP FUNCTION ") + name + "()");
	}
	else
		conn.Db().Execute(std::string("DROP TRIGGER ") + name);
}

// From now on a commit that follows a row written to `table` (`when` as "AFTER INSERT") fails:
// the row leaves a deferred foreign key unmet, which the database checks only at COMMIT (SQLite
// keeps the transaction open then, PostgreSQL ends it). DropTrigger(conn, "KvzTestBlocca", table)
// lets commits succeed again.
inline void CommitFailsAfter(SqlConnection& conn, const char* when, const char* table)
{
	conn.Db().Execute("CREATE TABLE KvzTestPadre (Id INTEGER PRIMARY KEY)");
	conn.Db().Execute("CREATE TABLE KvzTestFiglio (Padre INTEGER REFERENCES KvzTestPadre (Id) DEFERRABLE "
					"INITIALLY DEFERRED)");
	Trigger(conn, "KvzTestBlocca", when, table, "INSERT INTO KvzTestFiglio VALUES (1)");
	if (!conn.IsServer()) conn.Db().Execute("PRAGMA foreign_keys = ON");
}

// What the database says of the commit CommitFailsAfter() makes fail.
inline const char* CommitFailure(const SqlConnection& conn)
{
	return conn.IsServer() ? "violates foreign key constraint" : "FOREIGN KEY constraint failed";
}

}  // namespace plv::db::testing
