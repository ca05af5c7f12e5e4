#pragma once
// The formula editor writes a symbol or macro as it is defined, under the model or extra-accounting
// code being edited, before that is saved: a new model or code left unsaved takes them away.
class DataInt;
class DataStr;
class SqlSession;

// Deletes the symbols and macros of a year kept under a name that no model and no extra-accounting
// code of that year has. Raises SqlException.
void Kvz_TogliSimboliSenzaProprietario(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aNome);
