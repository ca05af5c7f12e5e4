#pragma once
// A cost centre's or job's share of its account's adjustments, as every writer of a split's
// percentage (the register, the adjustments selection, the monthly balances, an adjustment saved
// on a split) applies it, and the write of a share typed in a selection.

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TCentriCommesseContiKvz.h"
#include "platform/plvoledb/SqlConnection.h"

// The cost centres and jobs of an account in a year, by code. SqlException on a database error.
std::vector<Kvz_TCentriCommesseContiKvz> Kvz_CentriDelConto(SqlSession* pSession, CObject* pDocument,
															 const DataInt& aEsercizio, const DataStr& aConto);

// Each month's adjustment of a base plan.
std::map<int, double> Kvz_RateiPianoBase(SqlSession* pSession, CObject* pDoc, const DataLng& aIDPianoBase);

// Each month's adjustment of the splits given (a percentage each) their share of the account's,
// as the adjustments' save writes it; with pSoloMesi, only the months it holds.
void Kvz_RipartisciAiCentri(SqlSession* pSession, CObject* pDoc, const DataInt& aEsercizio, const DataStr& aConto,
							const std::vector<Kvz_TCentriCommesseContiKvz>& aSplit,
							const std::set<int>* pSoloMesi = nullptr);

// The account's splits with a percentage, but the one of aTipo and aCentro, given their share of
// each month's adjustment of the account, after the account's adjustment moved without them (a
// split taken off, or an adjustment saved on that split carried into the account).
void Kvz_RipartisciAgliAltri(SqlSession* pSession, CObject* pDoc, const DataInt& aEsercizio, const DataStr& aConto,
							 const DataEnum& aTipo, const DataStr& aCentro);

// The splits of an account as about to be written, against the stored ones, in the caller's
// transaction: one whose percentage is new or changed takes at once its share of each month's
// adjustment of the account (the order of the two edits does not change the figure); one whose
// percentage went back to 0 loses the share it had (its months' adjustments go to 0), so that
// what a split without a percentage holds is only what it carried into the account.
// SqlException reaches the caller.
void Kvz_QuoteAssestamentoCambiate(SqlSession* pSession, CObject* pDoc, const DataInt& aEsercizio,
								   const DataStr& aConto, const std::vector<Kvz_TCentriCommesseContiKvz>& aSplit);

// A split's share typed in a selection (its percentage, or with bBudget its budget share), written
// at once in one transaction with what it moves: aQuote, given the session and the stored split
// with the share typed, applies it against the stored one before the row is written. Empty when
// done, else why not (nothing written).
CString Kvz_ScriviQuota(CPLVContext* pContext, CObject* pDoc, const Kvz_TCentriCommesseContiKvz& aSplit, bool bBudget,
						const std::function<CString(SqlSession*, const Kvz_TCentriCommesseContiKvz&)>& aQuote);

// A split's percentage just typed in a selection's grid (dAltre: the other percentages of its kind
// on the account): refused out of its range or past the whole, else written at once by
// Kvz_ScriviQuota with its share of the account's adjustments. Refused, the user is told why and
// the percentage goes back to what it was (FALSE).
BOOL Kvz_PercRipartizioneDigitata(CPLVContext* pContext, CObject* pDoc, Kvz_TCentriCommesseContiKvz& aSplit,
								  double dAltre);
