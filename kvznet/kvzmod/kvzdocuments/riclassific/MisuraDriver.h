#pragma once
// Whether the row that measures a cost driver in a target model of this company reads what the
// drivers write there. The run measures the row before the phases share the costs and computes
// it again after them when it reads their shares, so its stored measure would no longer be the
// row's figure: the driver's save refuses such a row, and the run fails the driver on it.
#include <optional>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/plvgeneric/DataObj.h"

class CObject;
class SqlSession;

namespace kvzdocuments {

// The rows of the model (year, model) the measuring row reaches, through the result and code
// symbols of the model over its own results, row by row; the first that is one of the codes the
// drivers write there (scritti: reallocation codes and rows of kind 9), as "la riga X del modello
// M, che misura il driver, legge il codice Y che i drivers vi scrivono", or none. SqlException on
// a database error.
std::optional<CString> MisuraCheLeggeQuote(SqlSession* pSessione, CObject* pDoc, const DataInt& aEsercizio,
										  const DataStr& aModello, const CString& strMisura,
										  const std::vector<CString>& scritti);

}  // namespace kvzdocuments
