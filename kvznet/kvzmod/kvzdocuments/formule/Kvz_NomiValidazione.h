#pragma once
// What the formula checks of a document read of one year and model: the symbols' registry rows,
// the macros' texts and the symbols' definitions. Each table is read whole, in one query, the
// first time it is asked of, and answered from memory after that, a name it lacks too. Each table
// read is kept while this process changes nothing that table shows (AfxGetTableChanges: a write of
// its own to it, by any document, may have added or removed a symbol; its writes to other tables
// leave it as read); Svuota forgets them, for a save that must see what other processes wrote
// since. Reads on the current company's default session, as the checks did one name at a time.
class SqlConnection;
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagMacro.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciExtracont.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "platform/erp/erpstockcomponents/ErpSymTable.h"
#include "platform/plvoledb/SqlConnection.h"

// Whether a text holds ASCII characters alone: the database folds such a text as the process does.
bool Kvz_SoloAscii(const CString& testo);
// Two texts of ASCII characters as the database orders them on its keys: letters without case
// (folded to lower case), then byte by byte; below, at or above 0.
int Kvz_ConfrontaComeDatabase(const CString& a, const CString& b);

class Kvz_NomiValidazione : private TableInsertListener
{
public:
	Kvz_NomiValidazione();
	~Kvz_NomiValidazione() override;
	Kvz_NomiValidazione(const Kvz_NomiValidazione&) = delete;
	Kvz_NomiValidazione& operator=(const Kvz_NomiValidazione&) = delete;

	// What a lookup found: the row, no row, or nothing known (the table could not be read: the
	// error was shown, and the caller asks the database as before).
	enum Esito
	{
		TROVATO,
		ASSENTE,
		NON_LETTO,
	};

	void Svuota();

	// Adds "_" + every symbol name and "__" + every macro name of the year and model to the
	// table; an error is shown (with the caller's method) and the names read so far stay.
	void AggiungiNomi(ErpSymTable& table, const DataInt& aEsercizio, const DataStr& aModello, const char* method);
	// The registry row of a name as the database finds it by key (ASCII letters without case;
	// bEsatto: the name must also be written as stored).
	Esito Simbolo(const DataInt& aEsercizio, const DataStr& aModello, const CString& strNome, bool bEsatto,
				  const Kvz_TAnagSimboli*& pRiga);
	// The text of a macro, its name matched exactly.
	Esito Macro(const DataInt& aEsercizio, const DataStr& aModello, const CString& strNome, CString& strFormula);
	// A symbol's definition in the table of its kind, found as by key.
	template <class Rec>
	Esito Definizione(const DataInt& aEsercizio, const DataStr& aModello, const CString& strNome, const Rec*& pDef);

	// Every row of the table of that record (the registry, the macros or a kind's definitions)
	// of the year and model, in name order; valid until the next call of this object.
	template <class Rec>
	Esito Tutte(const DataInt& aEsercizio, const DataStr& aModello, std::vector<const Rec*>& righe);

	// The key a name is found by: ASCII letters folded, as the database compares names.
	static std::string Chiave(const CString& strNome);

private:
	struct Tabella
	{
		bool bLetta = false;
		std::uint64_t nCambi = 0;						 // AfxGetTableChanges when it was read
		std::vector<std::unique_ptr<SqlRecord>> righe;  // in name order
		std::vector<CString> nomi;						 // theirs, as stored
		std::map<std::string, const SqlRecord*> indice;  // by Chiave of the name (macros: by the name)
	};
	enum QualeTabella
	{
		SIMBOLI,
		MACRO,
		RICLASSIFIC,
		PIANOBASE,
		EXTRACONT,
		OUTPUT,
		N_TABELLE,
	};
	// The table read for the year and model (a new year or model, or a change this process made
	// to the table, forgets what was read); null when the reading failed.
	Tabella* Leggi(QualeTabella quale, const DataInt& aEsercizio, const DataStr& aModello, const char* method);
	// Before a table is read again, the others asked for before and not current either are read
	// with it, in one round trip on a server; each takes its rows when it is asked for next.
	void LeggiInsieme(QualeTabella quale, const DataInt& aEsercizio, const DataStr& aModello);
	static const CString& NomeTabella(QualeTabella quale);
	// A row this thread added to one of the tables read, on the handle they were read on, is
	// added to them as the database would now give it: a symbol saved is not read again.
	void OnRowInserted(const CString& table, const plv::db::Connection& handle, const SqlRecord& row,
					   std::uint64_t before) override;
	template <class Rec>
	bool Inserisci(Tabella& t, const SqlRecord& row, DataStr Rec::*pNome, bool bEsatto);
	template <class Rec>
	static constexpr QualeTabella TabellaDi()
	{
		if constexpr (std::is_same_v<Rec, Kvz_TAnagSimboli>)
			return SIMBOLI;
		else if constexpr (std::is_same_v<Rec, Kvz_TAnagMacro>)
			return MACRO;
		else if constexpr (std::is_same_v<Rec, Kvz_TSimboliCodiciRiclass>)
			return RICLASSIFIC;
		else if constexpr (std::is_same_v<Rec, Kvz_TSimboliPianoBase>)
			return PIANOBASE;
		else if constexpr (std::is_same_v<Rec, Kvz_TSimboliCodiciExtracont>)
			return EXTRACONT;
		else
		{
			static_assert(std::is_same_v<Rec, Kvz_TSimboliOutputRiclass>);
			return OUTPUT;
		}
	}
	template <class Rec>
	static void Righe(Tabella& t, DataStr Rec::*pNome, bool bEsatto, const DataInt& aEsercizio,
					  const DataStr& aModello);

	int m_nEsercizio = 0;
	CString m_strModello;
	const SqlConnection* m_pConnessione = nullptr;  // the current company's, and its database
	CString m_strDatabase;
	bool m_bValido = false;
	Tabella m_Tabelle[N_TABELLE];
	bool m_bRichiesta[N_TABELLE] = {};  // asked for since the year and model were set
	bool m_bInArrivo[N_TABELLE] = {};   // read with another one, its rows waiting for it
};

template <class Rec>
Kvz_NomiValidazione::Esito Kvz_NomiValidazione::Definizione(const DataInt& aEsercizio, const DataStr& aModello,
															 const CString& strNome, const Rec*& pDef)
{
	pDef = nullptr;
	if (strNome.IsEmpty())
		return ASSENTE;
	Tabella* p = Leggi(TabellaDi<Rec>(), aEsercizio, aModello, "Kvz_NomiValidazione::Definizione");
	if (!p)
		return NON_LETTO;
	auto it = p->indice.find(Chiave(strNome));
	if (it == p->indice.end())
		return ASSENTE;
	pDef = static_cast<const Rec*>(it->second);
	return TROVATO;
}

template <class Rec>
Kvz_NomiValidazione::Esito Kvz_NomiValidazione::Tutte(const DataInt& aEsercizio, const DataStr& aModello,
													   std::vector<const Rec*>& righe)
{
	righe.clear();
	Tabella* p = Leggi(TabellaDi<Rec>(), aEsercizio, aModello, "Kvz_NomiValidazione::Tutte");
	if (!p)
		return NON_LETTO;
	for (const auto& pRiga : p->righe)
		righe.push_back(static_cast<const Rec*>(pRiga.get()));
	return righe.empty() ? ASSENTE : TROVATO;
}
