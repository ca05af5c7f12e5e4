#pragma once
// The levels of the grouped accounts: a code's parent, the accounts a link feeds, and a
// lowest-level account's base plan taken off the levels above it.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "kvznet/kvzmod/kvzcomponents/general.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TParametri.h"
#include "platform/plvoledb/SqlConnection.h"


// The base-plan id of an account, centre or job of the year (the lowest, as the selection takes
// it); -1 for none. A database error is thrown: a level must not be skipped silently.
DataLng Kvz_IDPianoBase(SqlSession* pSessione, CObject* pDoc, const DataInt& aAnno, const DataStr& aConto,
						const DataEnum& aTipo, const DataStr& aCentroComm);

// The balance-sheet accounts an economic account's link feeds, as the rebuild reads the link:
// of the accounts of the year whose codes start with it, each branch once, at its first
// lowest-level account. Each pair: the account the link selects at the top of the branch, and
// the one fed. An account excluded is read as gone.
std::vector<std::pair<DataStr, DataStr>> Kvz_ContiAlimentati(SqlSession* pSessione, CObject* pDoc, const DataInt& aAnno,
															  const DataStr& aCollegato, const Kvz_TParametri& aParametri,
															  const DataStr* pEscluso = nullptr);

// The accounts of the year right below an account: by the register's parent, or by the code.
std::vector<DataStr> Kvz_ContiSotto(SqlSession* pSessione, CObject* pDoc, const DataInt& aAnno, const DataStr& aConto,
									const Kvz_TParametri& aParametri);

// An account about to be deleted, when it is a lowest-level one: its base plan's book balances
// and adjustments are taken off the levels above it, and its adjustments from January off the
// balance-sheet accounts its link feeds and theirs; a balance-sheet account a link feeds passes
// the link's adjustments to the next account of its branch. What is left is what the rebuild
// would write once it is gone. An upper level's amounts are its children's, which stay: nothing is taken.
void Kvz_TogliDaiLivelli(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aConto,
						 const Kvz_TParametri& aParametri);

// The adjustments a cost centre or job without a split percentage carried into its account (each
// month's), about to go with it: taken off the account's own base plan and the levels above it,
// and from January off the balance-sheet accounts its link feeds and theirs, as the adjustments'
// save carried them there.
void Kvz_TogliAssestamentiCentro(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aConto,
								 const std::map<int, double>& aRatei, const Kvz_TParametri& aParametri);

// Changes of a lowest-level account's own base plan (each month's book balance and adjustment)
// carried to the levels above it, and an economic account's adjustments from January to the
// balance-sheet accounts its link feeds, as the adjustments' save carries them.
void Kvz_RiportaAiLivelli(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aConto,
						  const Kvz_TParametri& aParametri, const std::map<int, std::pair<double, double>>& aVariazioni);

// An economic account about to be linked elsewhere, or to pass its adjustments with the other
// sign (aPrima as stored, aDopo as it will be): its adjustments from January, which its
// adjustments' saves carried to the balance-sheet accounts its link feeds and the levels above
// them, are taken off there and put on those the new link feeds, by the new sign, as the rebuild
// would have them.
void Kvz_SpostaCollegamento(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aPrima,
							const Kvz_TAnagContiKvz& aDopo, const Kvz_TParametri& aParametri);

// An account's own base plan, or some of its months (pMesi), about to go while the account
// stays: their book balances and adjustments are taken off the levels above it, and an economic
// account's adjustments from January off the balance-sheet accounts its link feeds. An upper
// level's plan is its children's sum: nothing is taken.
void Kvz_TogliPianoDaiLivelli(SqlSession* pSessione, CObject* pDoc, const Kvz_TAnagContiKvz& aConto,
							  const Kvz_TParametri& aParametri, const std::set<int>* pMesi = nullptr);
