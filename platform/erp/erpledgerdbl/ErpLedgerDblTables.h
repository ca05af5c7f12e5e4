#pragma once
// Every record, reader and hotlink of the host's ledger tables, and their registration in the
// company database's catalog.
#include "platform/erp/erpledgerdbl/TBalances.h"
#include "platform/erp/erpledgerdbl/TCostAccEntriesDetail.h"
#include "platform/erp/erpledgerdbl/TCostCenters.h"
#include "platform/erp/erpledgerdbl/TJobs.h"

namespace erp {

// Cost centres, jobs, cost-accounting entries, balances of accounts and of cost centres.
BOOL RegisterLedgerTables(SqlConnection& connection);
// The host's base and ledger tables registered and made together, each library a part of the
// schema's check; FALSE, with each failure shown, when some could not be made.
BOOL RegisterHostSchema(SqlConnection& connection);

}  // namespace erp
