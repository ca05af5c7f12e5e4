#pragma once
// A cost centre's or job's split on a grouped account: what goes when it is taken off the account
// (whether it is in use: Kvz_CentriInUso.h).

#include <vector>

#include "kvznet/kvzmod/kvzcomponents/Kvz_CentriInUso.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCentriCommesseContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TParametri.h"
#include "platform/plvoledb/SqlConnection.h"

class CBaseDocument;

// The splits of the account as about to be saved, against the stored ones, in the caller's
// transaction: a split whose percentage is new or changed takes at once its share of each month's
// adjustment of the account (the order of the two edits does not change the figure), and one whose
// percentage went back to 0 loses that share at once; one whose budget share is new or changed gets
// at once its share of each of the account's budgets, and one whose budget share was taken away
// loses the budgets that share gave it. Empty when done, else
// why not.
CString Kvz_QuoteCambiate(CBaseDocument* pDoc, SqlSession* pSession, const Kvz_TAnagContiKvz& aConto,
						  const std::vector<Kvz_TCentriCommesseContiKvz>& aSplit);

// The account's budgets moved (a centre's own budget saved or deleted, a child's carried into it):
// each split with a budget share gets again its share of each of them, in the caller's transaction;
// aEscluso, a centre whose budget is being saved, is left to its save. Empty when done, else why
// not. SqlException reaches the caller.
CString Kvz_RinnovaQuoteBudget(CBaseDocument* pDoc, SqlSession* pSession, const DataInt& aEsercizio,
							   const DataStr& aConto, const DataStr& aEscluso = DataStr());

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
