#pragma once
// A cost centre's or job's split on a grouped account: whether it is in use, and what goes when it
// is taken off the account.
#include <memory>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCentriCommesseContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TParametri.h"
#include "platform/plvoledb/SqlConnection.h"

class CBaseDocument;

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

// A split taken off its account, in the caller's transaction: its base plan (months, adjustment
// lines, header) and its budgets of every type with their financial budgets go. The adjustments
// of a split without a percentage were carried into the account: they go off the account's own
// base plan, the levels above and the balance-sheet accounts its link feeds, and the account's
// other splits with a percentage get their share of what is left. A budget that is no budget share
// was carried into the account's: it goes off there and the levels above, as its own delete takes
// it. bRiga: the split's row too (else the caller's form removes it). Empty when done, else why not.
// SqlException reaches the caller.
CString Kvz_TogliCentroDalConto(CBaseDocument* pDoc, SqlSession* pSession, const Kvz_TAnagContiKvz& aConto,
								const Kvz_TCentriCommesseContiKvz& aSplit, const Kvz_TParametri& aParametri,
								bool bRiga);
