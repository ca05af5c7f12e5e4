#pragma once
// The uses that the year's saved formulas make of grouped accounts that a batch made or removed
// (through base-plan symbols over a range of accounts), counted again as a save of those formulas
// would count them now, inside the batch's transaction. The counting of formulas is the documents
// library's: it provides it when the host registers that library. A batch links only this.
#include <vector>

#include "platform/plvgeneric/DataObj.h"

class CBaseDocument;

// Recounts and saves on the document's transaction; FALSE, said to the user, when it could not.
using Kvz_RicontoUtilizziConti = BOOL (*)(CBaseDocument* pDoc, const DataInt& aEsercizio,
										  const std::vector<CString>& conti);

void Kvz_ImpostaRicontoUtilizziConti(Kvz_RicontoUtilizziConti pfn);
// TRUE without doing anything when no counting was provided (no formulas' library loaded: nothing
// counts formulas then) or no account is given.
BOOL Kvz_RicontaUtilizziConti(CBaseDocument* pDoc, const DataInt& aEsercizio, const std::vector<CString>& conti);

// The uses that extra-accounting codes' formulas a batch wrote make, counted as the register's
// save of each code would count them now, in the batch's transaction; the same provision.
void Kvz_ImpostaRicontoUtilizziCodici(Kvz_RicontoUtilizziConti pfn);
BOOL Kvz_RicontaUtilizziCodici(CBaseDocument* pDoc, const DataInt& aEsercizio, const std::vector<CString>& codici);
