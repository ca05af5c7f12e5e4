#pragma once
// Whether a cost centre's or job's split on a grouped account is in use, as every writer that
// takes splits off asks it (the register, the rebuild, the symbols' save, the ledger import), and
// the empty base plan of one that is not.
#include <memory>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TCentriCommesseContiKvz.h"
#include "platform/plvoledb/SqlConnection.h"
#include "platform/plvoledb/SqlTable.h"

// What a split holds. In use: any of it.
struct Kvz_UsoCentro
{
	bool percentuale = false;  // a share of the account's amounts (PercRipartizione)
	bool quotaBudget = false;  // a share of the account's budget (PercRipartizioneBudget)
	long budget = 0;           // budgets of its own, of any type
	bool pianoBase = false;    // a non-zero amount in a month of its base plan, or an adjustment line
	bool InUso() const { return percentuale || quotaBudget || budget > 0 || pianoBase; }
	// What it holds, for a question ("un piano base con importi, 2 budget, ...").
	CString Descrizione() const;
};

// The test, its statements prepared once for all the splits it is asked about. SqlException on a
// database error.
class Kvz_CentriInUso
{
public:
	Kvz_CentriInUso(SqlSession* pSession, CObject* pDoc);
	~Kvz_CentriInUso();
	// aIDPianoBase: the split's base-plan header, -1 when it has none. bTutto: every part
	// looked at, else only until one is found.
	Kvz_UsoCentro Uso(const Kvz_TCentriCommesseContiKvz& aSplit, const DataLng& aIDPianoBase, bool bTutto = true);

private:
	struct Tabelle;
	std::unique_ptr<Tabelle> m_p;
};

// Only the rows of one split of a table keyed as the splits are (year, account, kind of centre,
// centre): the filter added and bound as parameters p1..p4.
template <class Rec>
void Kvz_FiltraSplit(SqlTable& t, Rec& rec, const DataInt& aAnno, const DataStr& aConto, const DataEnum& aTipo,
					 const DataStr& aCentro)
{
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.f_ContoKvz);
	t.AddFilterColumn(rec.f_ContoKvz);
	t.AddParam("p3", rec.f_TipoCentroComm);
	t.AddFilterColumn(rec.f_TipoCentroComm);
	t.AddParam("p4", rec.f_CentroCommessa);
	t.AddFilterColumn(rec.f_CentroCommessa);
	t.SetParamValue("p1", aAnno);
	t.SetParamValue("p2", aConto);
	t.SetParamValue("p3", aTipo);
	t.SetParamValue("p4", aCentro);
}

// The base-plan headers of an account's split (or of the account itself: no centre, kind 0), by id.
std::vector<DataLng> Kvz_TestePianoBase(SqlSession* pSession, CObject* pDoc, const DataInt& aAnno, const DataStr& aConto,
										const DataEnum& aTipo, const DataStr& aCentro);

// A base plan deleted whole, in the caller's transaction: its adjustment lines, months and header.
// Nothing is taken off the levels above: for a plan with amounts, the caller does that first.
void Kvz_CancellaPianoBase(SqlSession* pSession, const DataLng& aIDPianoBase);
