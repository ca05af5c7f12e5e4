#pragma once
// The formula editor writes a symbol or macro as it is defined, under the model or extra-accounting
// code being edited, before that is saved: a new model or code left unsaved takes away what its
// own editor wrote anew while it was open, and nothing else (a symbol saved on its own form before
// the model, or by another document, stays).
class DataInt;
class DataStr;
class SqlSession;

// Notes a symbol (bMacro: a macro) that the formula editor of the document pDoc wrote anew.
void Kvz_SegnaScrittoDallEditore(const void* pDoc, const DataInt& aEsercizio, const DataStr& aModello,
								 const DataStr& aNome, bool bMacro);
// Deletes what the editor of pDoc wrote anew, each under the model it was written for when no
// model and no extra-accounting code of that year has its name; then forgets it. Raises
// SqlException.
void Kvz_TogliSimboliSenzaProprietario(SqlSession* pSession, const void* pDoc);
// Forgets what the editor of pDoc wrote: its document keeps it (saved, or not new).
void Kvz_DimenticaScrittiDallEditore(const void* pDoc);
