/*
 * Registers the ledger library's tables (cost centres, jobs, cost-accounting entries and both
 * balance tables) and the whole host schema. A schema check records the base and the ledger
 * library as separate parts, and the result is FALSE when either registration fails or the check
 * reports failures.
 */
#include "platform/erp/erpledgerdbl/ErpLedgerDblTables.h"

#include "platform/erp/erpbasedbl/ErpBaseDblTables.h"
#include "platform/plvoledb/SchemaCheck.h"

namespace erp {

BOOL RegisterLedgerTables(SqlConnection& connection)
{
	return RegisterHostTables(connection, CPLVNamespace("Erp.Ledger.ErpLedgerDbl"),
							  {
								  ERP_TABLE(TCostCenters),
								  ERP_TABLE(TJobs),
								  ERP_TABLE(TCostAccEntriesDetail),
								  ERP_TABLE(TChartOfAccountsBalances),
								  ERP_TABLE(TCostCentersBalances),
							  });
}

BOOL RegisterHostSchema(SqlConnection& connection)
{
	SqlSchemaCheck check(&connection);
	check.SetPart("ErpBaseDbl");
	BOOL bAll = RegisterBaseTables(connection);
	check.SetPart("ErpLedgerDbl");
	// The ledger call comes first in the &&, so it still runs after the base tables fail.
	bAll = RegisterLedgerTables(connection) && bAll;
	return check.Finish().empty() && bAll;
}

}  // namespace erp
