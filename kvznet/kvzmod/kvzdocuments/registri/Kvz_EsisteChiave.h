#pragma once
// Whether a table already holds a row with a record's primary key: a new record under an
// existing key is refused with the document's reason before the database's key refuses it
// (whose text no person reads).
class CAbstractFormDoc;
class SqlRecord;

bool EsisteChiave(CAbstractFormDoc* pDoc, const SqlRecord& rec);
