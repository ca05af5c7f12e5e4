/*
 * Writes floor-area rows into the reclassified results of this company or of another one, zeroes
 * them singly or all together, and looks up the kind of a model's row. The templates run on either
 * record family: the two Imposta overloads store a kind as an enumeration in this company's
 * records and as its plain number in another company's. Scrivi gets a definition row's position
 * from Posizione only when it has to add a results row. ScrittoreValoriEsterni picks the sessions
 * for each row by its company and keeps one connection to another company open, remembering every
 * company it failed to reach.
 */
#include "kvznet/kvzdrivers/kvzappl/ValoriEsterni.h"

#include <set>
#include <tuple>

#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRighe.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/RiclassificatoChiave.h"
#include "platform/plvgenlib/CBaseDocument.h"
#include "platform/plvoledb/SqlConnection.h"

namespace kvzappl {
namespace {

// This company's results keep the kinds as enumerations, another company's as their numbers.
void Imposta(DataEnum& d, const DataEnum& v)
{
	d = v;
}

void Imposta(DataLng& d, const DataEnum& v)
{
	// Stores the number the enumeration holds into the long column of another company's records.
	d = static_cast<long>(v.GetValue());
}

// The position and description of a code in a model's definition; position 0 when it has none.
template <class Righe>
int Posizione(Righe& aRighe, SqlSession* pLettura, const DataInt& aEsercizio, const DataStr& aModello,
			  const DataStr& aCodice, DataStr& aDescrizione)
{
	aDescrizione.Clear();
	// The lookup runs read-only on the reading session, apart from the session Scrivi writes on.
	SqlTable aTable(&aRighe, pLettura);
	aTable.Open(FALSE);
	aTable.SelectAll();
	aTable.AddParam(_T("p3"), aRighe.f_Esercizio);
	aTable.AddFilterColumn(aRighe.f_Esercizio, _T(""));
	aTable.AddParam(_T("p4"), aRighe.f_ModelloRiclassific);
	aTable.AddFilterColumn(aRighe.f_ModelloRiclassific, _T(""));
	aTable.AddParam(_T("p6"), aRighe.f_CodRiclassificato);
	aTable.AddFilterColumn(aRighe.f_CodRiclassificato, _T(""));
	aTable.SetParamValue(_T("p3"), aEsercizio);
	aTable.SetParamValue(_T("p4"), aModello);
	aTable.SetParamValue(_T("p6"), aCodice);
	aTable.Query();
	// Only the first matching row is read; 0 stays when the model has no row of the code, and
	// Scrivi then writes nothing.
	int nPosizione = 0;
	if (!aTable.IsEOF())
	{
		nPosizione = aRighe.f_Posizione.GetValue();
		aDescrizione = aRighe.f_Descrizione;
	}
	aTable.Close();
	return nPosizione;
}

template <class Rec, class Righe>
void Scrivi(Rec& aRec, Righe& aRighe, SqlSession* pScrittura, SqlSession* pLettura, const TKvzMetriQuadriMesi& aRiga,
			const DataInt& aMese, const DataStr& aCodice)
{
	SqlTable aTable(&aRec, pScrittura);
	// With autocommit on, each update is committed by itself rather than in a transaction the
	// caller might hold.
	aTable.SetAutocommit(TRUE);
	aTable.Open(TRUE);
	aTable.SelectAll();
	aTable.AddParam(_T("p3"), aRec.f_Esercizio);
	aTable.AddFilterColumn(aRec.f_Esercizio, _T(""));
	aTable.AddParam(_T("p4"), aRec.f_ModelloRiclassific);
	aTable.AddFilterColumn(aRec.f_ModelloRiclassific, _T(""));
	aTable.AddParam(_T("p5"), aRec.f_TipoDatoPianoBase);
	aTable.AddFilterColumn(aRec.f_TipoDatoPianoBase, _T(""));
	aTable.AddParam(_T("p6"), aRec.f_CodRiclassificato);
	aTable.AddFilterColumn(aRec.f_CodRiclassificato, _T(""));
	aTable.AddParam(_T("p7"), aRec.f_Mese);
	aTable.AddFilterColumn(aRec.f_Mese, _T(""));
	// The copy gives the parameter the column's own type, so Imposta picks the enumeration or the
	// long overload to match.
	auto aTipoDato = aRec.f_TipoDatoPianoBase;
	Imposta(aTipoDato, kTipoDatoValoreEsterno);
	aTable.SetParamValue(_T("p3"), aRiga.f_Anno);
	aTable.SetParamValue(_T("p4"), aRiga.f_ModelloRiclassific);
	aTable.SetParamValue(_T("p5"), aTipoDato);
	aTable.SetParamValue(_T("p6"), aCodice);
	aTable.SetParamValue(_T("p7"), aMese);
	aTable.Query();
	// An existing results row is edited in place and keeps its position and description; only its
	// row kind and value are set below.
	if (!aTable.IsEOF())
		aTable.Edit();
	else
	{
		DataStr aDescrizione;
		const int nPosizione =
			Posizione(aRighe, pLettura, aRiga.f_Anno, aRiga.f_ModelloRiclassific, aCodice, aDescrizione);
		// A code with no definition row gets no results row, and RiportaValore9 is not called for
		// it.
		if (nPosizione < 1)
		{
			aTable.Close();
			return;
		}
		aTable.AddNew();
		aRec.f_Esercizio = aRiga.f_Anno;
		aRec.f_Mese = aMese;
		aRec.f_ModelloRiclassific = aRiga.f_ModelloRiclassific;
		aRec.f_CodRiclassificato = aCodice;
		Imposta(aRec.f_TipoDatoPianoBase, kTipoDatoValoreEsterno);
		aRec.f_Posizione = nPosizione;
		aRec.f_Descrizione = aDescrizione;
	}
	// Reached for both edited and new rows, so an existing row of another kind becomes a value
	// from outside.
	Imposta(aRec.f_TipoRiga, kTipoRigaValoreEsterno);
	aRec.f_Valore = aRiga.f_MetriQuadri.GetValue();
	aRec.SetStorable();
	aTable.Update();
	aTable.Close();
	// Called only after the update has been committed, with the data kind and the month as plain
	// numbers.
	kvzdocuments::RiportaValore9(pScrittura, aRiga.f_Anno, aRiga.f_ModelloRiclassific, kTipoDatoValoreEsterno.GetValue(),
								 aCodice, aMese.GetValue());
}

template <class Rec>
int Azzera(Rec& aRec, SqlSession* pScrittura)
{
	SqlTable aTable(&aRec, pScrittura);
	aTable.SetAutocommit(TRUE);
	aTable.Open(TRUE);
	aTable.SelectAll();
	aTable.AddParam(_T("p1"), aRec.f_TipoRiga);
	aTable.AddFilterColumn(aRec.f_TipoRiga, _T(""));
	// The only filter is the row kind, so every year, model, code and month with a value from
	// outside is zeroed.
	auto aTipoRiga = aRec.f_TipoRiga;
	Imposta(aTipoRiga, kTipoRigaValoreEsterno);
	aTable.SetParamValue(_T("p1"), aTipoRiga);
	int n = 0;
	// Distinct year, model, data kind and code, so twelve zeroed months of one code lead to a
	// single RiportaValore9 call.
	std::set<std::tuple<int, CString, DWORD, CString>> codici;
	for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
	{
		aTable.Edit();
		aRec.f_Valore = 0.0;
		aRec.SetStorable();
		aTable.Update();
		codici.emplace(aRec.f_Esercizio.GetValue(), aRec.f_ModelloRiclassific.GetString(),
					   static_cast<DWORD>(aRec.f_TipoDatoPianoBase.GetValue()), aRec.f_CodRiclassificato.GetString());
		++n;
	}
	aTable.Close();
	for (const auto& [nEsercizio, strModello, nTipoDato, strCodice] : codici)
		kvzdocuments::RiportaValore9(pScrittura, DataInt(nEsercizio), DataStr(strModello), nTipoDato, DataStr(strCodice), 1);
	// Counts the rows updated, including those that were already 0.
	return n;
}
}  // namespace

void ScriviValoreEsterno(SqlConnection* pConnection, SqlSession* pScrittura, SqlSession* pLettura, BOOL bEsterna,
						 const TKvzMetriQuadriMesi& aRiga, const DataInt& aMese, const DataStr& aCodice)
{
	if (bEsterna)
	{
		// Another company's record classes are built on its connection; this company's records
		// below take none.
		Kvz_TRiclassificato_Ext aRec(pConnection);
		Kvz_TModRiclassRighe_Ext aRighe(pConnection);
		Scrivi(aRec, aRighe, pScrittura, pLettura, aRiga, aMese, aCodice);
	}
	else
	{
		Kvz_TRiclassificato aRec;
		Kvz_TRiclassificazioneRighe aRighe;
		Scrivi(aRec, aRighe, pScrittura, pLettura, aRiga, aMese, aCodice);
	}
}

int AzzeraValoriEsterni(SqlConnection* pConnection, SqlSession* pScrittura, BOOL bEsterna)
{
	if (bEsterna)
	{
		Kvz_TRiclassificato_Ext aRec(pConnection);
		return Azzera(aRec, pScrittura);
	}
	Kvz_TRiclassificato aRec;
	return Azzera(aRec, pScrittura);
}

// Zeroes the value an area row wrote (its model's results row of the code and month, when it is
// a value from outside), and carries column 9 from the month.
template <class Rec>
void AzzeraUno(Rec& aRec, SqlSession* pScrittura, const TKvzMetriQuadriMesi& aRiga, const DataInt& aMese,
			   const DataStr& aCodice)
{
	auto aTipoRiga = aRec.f_TipoRiga;
	Imposta(aTipoRiga, kTipoRigaValoreEsterno);
	auto aTipoDato = aRec.f_TipoDatoPianoBase;
	Imposta(aTipoDato, kTipoDatoValoreEsterno);
	const DataStr aModello(aRiga.f_ModelloRiclassific.GetString());
	// A single UPDATE zeroes only a row that is already a value from outside; unlike Scrivi, it
	// never adds a row, and it commits nothing itself.
	pScrittura->ExecuteSQL("UPDATE \"Kvz_Riclassificato\" SET \"Valore\" = 0 WHERE \"Esercizio\" = ? AND \"Mese\" = ? AND "
						   "\"ModelloRiclassific\" = ? AND \"CodRiclassificato\" = ? AND \"TipoDatoPianoBase\" = ? AND "
						   "\"TipoRiga\" = ?",
						   {&aRiga.f_Anno, &aMese, &aModello, &aCodice, &aTipoDato, &aTipoRiga});
	kvzdocuments::RiportaValore9(pScrittura, aRiga.f_Anno, aModello, kTipoDatoValoreEsterno.GetValue(), aCodice,
								 aMese.GetValue());
}

SqlConnection* ScrittoreValoriEsterni::Connessione(const DataStr& aDitta)
{
	const CString strDitta = aDitta.GetString();
	// A company that failed once is not tried again while this writer lives.
	if (m_Irraggiungibili.count(strDitta))
		return nullptr;
	// Rows that alternate between two companies reconnect on every change. The name is recorded
	// before Connetti, so a failed company is never taken for the connected one.
	if (strDitta != m_strConnessa || !m_Connessione.GetInUso())
	{
		m_strConnessa = strDitta;
		if (!m_Connessione.Connetti(aDitta))
		{
			m_Irraggiungibili.insert(strDitta);
			return nullptr;
		}
	}
	return m_Connessione.GetInUso();
}

void ScrittoreValoriEsterni::Scrivi(const TKvzMetriQuadriMesi& aRiga, const DataInt& aMese, const DataStr& aCodice)
{
	// This company's rows go on the document's own sessions, with bEsterna FALSE, so the kinds are
	// stored as enumerations.
	if (KvzConnessioneAzienda::DittaCorrente(aRiga.f_Ditta))
	{
		ScriviValoreEsterno(m_pDocument->GetSqlConnection(), m_pDocument->GetUpdatableSqlSession(),
							m_pDocument->GetReadOnlySqlSession(), FALSE, aRiga, aMese, aCodice);
		return;
	}
	// The position is looked up on the connection the row is written on.
	SqlConnection* pConn = Connessione(aRiga.f_Ditta);
	if (!pConn)
		return;
	// The context provides the updatable and read-only sessions on the other company's connection,
	// and only for this call.
	CPLVContext context(pConn, m_pDocument);
	ScriviValoreEsterno(pConn, context.GetUpdatableSqlSession(), context.GetReadOnlySqlSession(), TRUE, aRiga, aMese,
						aCodice);
}

BOOL ScrittoreValoriEsterni::Azzera(const TKvzMetriQuadriMesi& aRiga, const DataInt& aMese, const DataStr& aCodice)
{
	if (KvzConnessioneAzienda::DittaCorrente(aRiga.f_Ditta))
	{
		Kvz_TRiclassificato aRec;
		AzzeraUno(aRec, m_pDocument->GetUpdatableSqlSession(), aRiga, aMese, aCodice);
		// Always TRUE for this company; FALSE is returned only when another company cannot be
		// reached.
		return TRUE;
	}
	SqlConnection* pConn = Connessione(aRiga.f_Ditta);
	if (!pConn)
		return FALSE;
	CPLVContext context(pConn, m_pDocument);
	Kvz_TRiclassificato_Ext aRec(pConn);
	AzzeraUno(aRec, context.GetUpdatableSqlSession(), aRiga, aMese, aCodice);
	return TRUE;
}

// An unreachable company and a model without the code both give nullopt; the caller can tell them
// apart only through Irraggiungibili.
std::optional<DWORD> ScrittoreValoriEsterni::TipoRiga(const TKvzMetriQuadriMesi& aRiga, const DataStr& aCodice)
{
	if (KvzConnessioneAzienda::DittaCorrente(aRiga.f_Ditta))
	{
		Kvz_TRiclassificazioneRighe aRighe;
		return TipoRigaDi(aRighe, m_pDocument->GetReadOnlySqlSession(), aRiga.f_Anno, aRiga.f_ModelloRiclassific, aCodice);
	}
	SqlConnection* pConn = Connessione(aRiga.f_Ditta);
	if (!pConn)
		return std::nullopt;
	CPLVContext context(pConn, m_pDocument);
	Kvz_TModRiclassRighe_Ext aRighe(pConn);
	return TipoRigaDi(aRighe, context.GetReadOnlySqlSession(), aRiga.f_Anno, aRiga.f_ModelloRiclassific, aCodice);
}

}  // namespace kvzappl
