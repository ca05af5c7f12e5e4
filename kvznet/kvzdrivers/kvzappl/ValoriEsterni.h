#pragma once
// The results rows that take their value from outside (row kind 8): a warehouse's floor area of
// a month, written into the results of the model and year an area row names, under the code its
// head gives. The floor-area document writes them as it saves, the recomputation of outside
// values all of them again.
#include <optional>
#include <set>

#include "kvznet/kvzdrivers/kvzappl/ConnessioneAzienda.h"
#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzMetriQuadriMesi.h"
#include "kvznet/kvzmod/kvzdbl/KvzDblEnums.h"
#include "platform/plvoledb/SqlTable.h"

class CBaseDocument;
class SqlConnection;
class SqlSession;

namespace kvzappl {

// The row kind of a value from outside, and the data kind of the rows written.
inline const DataEnum kTipoRigaValoreEsterno(E_KVZ_TIPORIGA, 8);
inline const DataEnum kTipoDatoValoreEsterno(E_KVZ_TIPODATOPBASE, 0);

// The kind (its plain value) of a model's row of a code; none when the model has no such row.
// SqlException on a database error.
template <class Righe>
std::optional<DWORD> TipoRigaDi(Righe& aRighe, SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aModello,
								const DataStr& aCodice)
{
	SqlTable aTable(&aRighe, pSession);
	aTable.Open(FALSE);
	aTable.SelectAll();
	aTable.AddParam(_T("p1"), aRighe.f_Esercizio);
	aTable.AddFilterColumn(aRighe.f_Esercizio, _T(""));
	aTable.AddParam(_T("p2"), aRighe.f_ModelloRiclassific);
	aTable.AddFilterColumn(aRighe.f_ModelloRiclassific, _T(""));
	aTable.AddParam(_T("p3"), aRighe.f_CodRiclassificato);
	aTable.AddFilterColumn(aRighe.f_CodRiclassificato, _T(""));
	aTable.SetParamValue(_T("p1"), aEsercizio);
	aTable.SetParamValue(_T("p2"), aModello);
	aTable.SetParamValue(_T("p3"), aCodice);
	aTable.Query();
	std::optional<DWORD> tipo;
	if (!aTable.IsEOF())
		tipo = static_cast<DWORD>(aRighe.f_TipoRiga.GetValue());
	aTable.Close();
	return tipo;
}

// Writes one area row's MetriQuadri as the Valore of its results row (year Anno, the row's model,
// the code, the month), made a value from outside; a missing results row is added only when the
// code is a row of the model's definition, at its position and with its description. Every row
// is committed as it is written. bEsterna: the connection is another company's, whose results
// keep the two kinds as plain numbers. SqlException on a database error.
void ScriviValoreEsterno(SqlConnection* pConnection, SqlSession* pScrittura, SqlSession* pLettura, BOOL bEsterna,
						 const TKvzMetriQuadriMesi& aRiga, const DataInt& aMese, const DataStr& aCodice);

// Zeroes the Valore of every value-from-outside results row on the session; how many.
// SqlException on a database error.
int AzzeraValoriEsterni(SqlConnection* pConnection, SqlSession* pScrittura, BOOL bEsterna);

// Writes area rows of any company in turn: this company's on the document's sessions, another's
// on the connection the document opens for it, kept while the rows of that company follow one
// another. A company that cannot be reached is told once and none of its rows is written.
class ScrittoreValoriEsterni
{
public:
	ScrittoreValoriEsterni(CBaseDocument* pDocument, KvzConnessioneAzienda& connessione)
		: m_pDocument(pDocument), m_Connessione(connessione)
	{
	}
	~ScrittoreValoriEsterni() { m_Connessione.Chiudi(); }
	ScrittoreValoriEsterni(const ScrittoreValoriEsterni&) = delete;
	ScrittoreValoriEsterni& operator=(const ScrittoreValoriEsterni&) = delete;

	// SqlException on a database error.
	void Scrivi(const TKvzMetriQuadriMesi& aRiga, const DataInt& aMese, const DataStr& aCodice);
	// Takes back the value an area row wrote (0 in its results row, when a value from outside);
	// FALSE when its company cannot be reached. SqlException on a database error.
	BOOL Azzera(const TKvzMetriQuadriMesi& aRiga, const DataInt& aMese, const DataStr& aCodice);
	// The kind of the row of the code in the area row's model, where it would be written; none
	// when the model has no such row or its company cannot be reached. SqlException on a
	// database error.
	std::optional<DWORD> TipoRiga(const TKvzMetriQuadriMesi& aRiga, const DataStr& aCodice);
	// A company the caller already told unreachable: its rows are skipped without a second message.
	void SegnaIrraggiungibile(const CString& strDitta) { m_Irraggiungibili.insert(strDitta); }
	// The companies none of whose rows could be written.
	const std::set<CString>& Irraggiungibili() const { return m_Irraggiungibili; }

private:
	// The connection of another company's rows, opened when its first row comes; null when it
	// cannot be reached.
	SqlConnection* Connessione(const DataStr& aDitta);

	CBaseDocument* m_pDocument;
	KvzConnessioneAzienda& m_Connessione;
	CString m_strConnessa;
	std::set<CString> m_Irraggiungibili;
};

}  // namespace kvzappl
