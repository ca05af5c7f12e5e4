// What this process changed, table by table: lets a reader keep what it read of a table while
// the process writes only others.
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/plvoledb/SqlConnection.h"
#include "platform/plvoledb/driver/Driver.h"

namespace {
struct TableState
{
	std::uint64_t writes = 0;
	std::uint64_t commits = 0;                        // of transactions that wrote it
	std::map<std::uint64_t, std::uint64_t> commitsBy;  // the same, by handle serial
};

// A transaction's write the table of which is not known: at its commit every table changes.
const std::string kEveryTable = "*";

struct Changes
{
	std::mutex mutex;
	std::map<std::string, TableState> tables;                     // by folded name
	std::map<std::uint64_t, std::set<std::string>> inTransaction;  // tables written in each handle's open one
	// The database changes this file noted with a table: the others counted by
	// AfxGetDatabaseChanges touched every table.
	std::uint64_t attributed = 0;
};

// A thread's listeners hear of its own writes only: they keep what that thread read. Built by
// the first listener's registration, so that it outlives the thread's listeners.
std::vector<TableInsertListener*>& InsertListeners()
{
	thread_local std::vector<TableInsertListener*> listeners;
	return listeners;
}

Changes& State()
{
	static Changes changes;
	return changes;
}

std::string Folded(std::string name)
{
	for (char& c : name)
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char>(c - 'A' + 'a');
	return name;
}

// Called with the mutex held: counts one change of the database as the table's.
void Attribute()
{
	++State().attributed;
	AfxNoteDatabaseChange();
}

bool IsSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The next word of the text (an identifier, or a quoted one unquoted), or "" at anything else.
std::string Word(const std::string& sql, size_t& i)
{
	while (i < sql.size() && IsSpace(sql[i]))
		++i;
	std::string word;
	if (i < sql.size() && sql[i] == '"')
	{
		for (++i; i < sql.size(); ++i)
		{
			if (sql[i] == '"')
			{
				if (i + 1 < sql.size() && sql[i + 1] == '"')
					++i;
				else
				{
					++i;
					return word.empty() ? std::string() : word;
				}
			}
			word += sql[i];
		}
		return std::string();  // never closed
	}
	while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_'))
		word += sql[i++];
	return word;
}

// The table one INSERT, UPDATE or DELETE writes; "" for any other text (several statements,
// comments before it, a qualified name, WITH, ...).
std::string WrittenTable(const std::string& sql)
{
	if (sql.find(';') != std::string::npos)
		return std::string();
	size_t i = 0;
	const std::string verb = Folded(Word(sql, i));
	if (verb == "insert" || verb == "delete")
	{
		if (Folded(Word(sql, i)) != (verb == "insert" ? "into" : "from"))
			return std::string();
	}
	else if (verb != "update")
		return std::string();
	std::string table = Word(sql, i);
	if (!table.empty() && Folded(table) == "only" && verb != "insert")
		table = Word(sql, i);
	if (table.empty() || (i < sql.size() && sql[i] == '.'))
		return std::string();
	return Folded(table);
}
}  // namespace

std::uint64_t AfxGetTableChanges(const CString& table, const plv::db::Connection& reader)
{
	Changes& c = State();
	std::lock_guard<std::mutex> lock(c.mutex);
	std::uint64_t stamp = AfxGetDatabaseChanges() - c.attributed;
	auto it = c.tables.find(Folded(table.str()));
	if (it == c.tables.end())
		return stamp;
	const TableState& t = it->second;
	auto mine = t.commitsBy.find(reader.Serial());
	return stamp + t.writes + t.commits - (mine == t.commitsBy.end() ? 0 : mine->second);
}

void AfxNoteTableChange(const CString& table, const plv::db::Connection& writer)
{
	Changes& c = State();
	std::lock_guard<std::mutex> lock(c.mutex);
	const std::string name = Folded(table.str());
	++c.tables[name].writes;
	if (writer.InTransaction())
		c.inTransaction[writer.Serial()].insert(name);
	Attribute();
}

void AfxNoteStatementChange(const CString& sql, const plv::db::Connection& writer)
{
	const std::string table = WrittenTable(sql.str());
	if (!table.empty())
	{
		AfxNoteTableChange(CString(table), writer);
		return;
	}
	Changes& c = State();
	std::lock_guard<std::mutex> lock(c.mutex);
	if (writer.InTransaction())
		c.inTransaction[writer.Serial()].insert(kEveryTable);
	AfxNoteDatabaseChange();
}

void AfxNoteCommit(const plv::db::Connection& handle)
{
	Changes& c = State();
	std::lock_guard<std::mutex> lock(c.mutex);
	auto written = c.inTransaction.find(handle.Serial());
	if (written == c.inTransaction.end())
	{
		Attribute();  // a commit changes nothing the handle's transaction did not write
		return;
	}
	bool bEvery = false;
	for (const std::string& name : written->second)
	{
		if (name == kEveryTable)
		{
			bEvery = true;
			continue;
		}
		TableState& t = c.tables[name];
		++t.commits;
		++t.commitsBy[handle.Serial()];
	}
	c.inTransaction.erase(written);
	if (bEvery)
		AfxNoteDatabaseChange();
	else
		Attribute();
}

void AfxNoteRollback(const plv::db::Connection& handle, bool bWhole)
{
	Changes& c = State();
	std::lock_guard<std::mutex> lock(c.mutex);
	if (bWhole)
		c.inTransaction.erase(handle.Serial());
	AfxNoteDatabaseChange();
}

void AfxAddTableInsertListener(TableInsertListener* pListener)
{
	if (pListener)
		InsertListeners().push_back(pListener);
}

void AfxRemoveTableInsertListener(TableInsertListener* pListener)
{
	std::erase(InsertListeners(), pListener);
}

void AfxNoteRowInserted(const CString& table, const plv::db::Connection& handle, const SqlRecord& row,
						std::uint64_t before)
{
	for (TableInsertListener* pListener : std::vector<TableInsertListener*>(InsertListeners()))
		pListener->OnRowInserted(table, handle, row, before);
}
