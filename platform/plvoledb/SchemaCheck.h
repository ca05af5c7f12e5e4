#pragma once
#include <vector>

#include "platform/mfc/CString.h"

class SqlConnection;

// While one lives, the tables registered on the connection are only recorded; at its end their
// schema is checked at once, and only when it needs to be: a fingerprint of each part's
// registration (its tables' columns, types, keys and indexes, and on SQLite the schema's
// version, which any change of the schema moves) is kept in the database's releases table, and
// while every part's is the one kept, the catalog is not read at all. Otherwise the schema is
// read in a constant number of statements, what is missing is made (GetSchemaChanges says what)
// and the new fingerprints are kept. A company whose tables were changed by hand on a server is
// checked again once the rows "...:schema" of Plv_DatabaseRelease are deleted.
// The libraries' releases are read once too. Inside a transaction the schema is read and
// checked at once, table by table as they are registered. Nestable: the outermost checks.
class SqlSchemaCheck
{
public:
	explicit SqlSchemaCheck(SqlConnection* pConnection);
	~SqlSchemaCheck();  // Finish(), if not yet
	SqlSchemaCheck(const SqlSchemaCheck&) = delete;
	SqlSchemaCheck& operator=(const SqlSchemaCheck&) = delete;

	// The tables registered from now on are that part's (a library's, by name): each part keeps
	// its own fingerprint, so that a process registering more or fewer parts leaves the others'.
	void SetPart(const CString& part);
	// Checks what was registered, as above: the parts some of whose tables could not be made or
	// completed (each failure shown). Once; nothing for a nested check.
	std::vector<CString> Finish();

private:
	SqlConnection* m_pConnection;
};
