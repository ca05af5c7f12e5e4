#pragma once
// The counting of formulas that a batch asks for through the components library
// (Kvz_UtilizziConti.h): the uses of the accounts it made or removed, counted again in the
// models and extra-accounting codes whose base-plan symbols take a range of accounts they fall in.
#include <vector>

#include "platform/plvgeneric/DataObj.h"

class CBaseDocument;

BOOL Kvz_RicontaUtilizziContiNeiModelli(CBaseDocument* pDoc, const DataInt& aEsercizio,
										const std::vector<CString>& conti);
// The uses of the extra-accounting codes given (a batch wrote their formulas), each counted from
// its stored months as its register's save counts them, in the batch's transaction.
BOOL Kvz_RicontaUtilizziCodiciExtracont(CBaseDocument* pDoc, const DataInt& aEsercizio,
										const std::vector<CString>& codici);
// The uses counted by the formulas of the models and extra-accounting codes named (the owners of
// symbols whose lists changed), each counted again from its stored formulas, in pDoc's transaction.
BOOL Kvz_RicontaUtilizziDeiProprietari(CBaseDocument* pDoc, const DataInt& aEsercizio,
									   const std::vector<DataStr>& proprietari);
