/*
 * Binds the chart-of-accounts record, reads one account by code, and offers two hotlinks for
 * choosing accounts, both naming the add-on-fly document. The plain hotlink lists every account.
 * The ledger-type hotlink narrows what it offers through m_nSelection, which SelectedTypes turns
 * into ledger types. OnDefineFilters adds a subquery on the ledgers table to list queries but
 * leaves direct access alone. IsValid lets a typed code pass the lookup and then checks the ledger
 * type of the account's ledger, so that a refusal can give its reason.
 */
#include "platform/erp/erpbasedbl/TChartOfAccounts.h"

#include <algorithm>

#include "platform/erp/erpbasedbl/TLedgers.h"
#include "platform/plvgeneric/Application.h"

namespace {
const char* const kSource = "TChartOfAccounts";
// The document that adds accounts on the fly.
const char* const kAddOnFlyNamespace = "Base.ErpBaseDocuments.DChartOfAccountsAddOnFly";
}  // namespace

TChartOfAccounts::TChartOfAccounts(BOOL bCallInit) : SqlRecord(GetStaticName())
{
	// Codes are held in upper case, so a code typed in lower case matches the stored one.
	f_Account.SetUpperCase();
	f_Ledger.SetUpperCase();
	BindRecord();
	if (bCallInit)
		Init();
}

void TChartOfAccounts::BindRecord()
{
	RecordBinder b(*this);
	b.Key("Account", f_Account).Code(0);
	b.Col("Description", f_Description);
	b.Col("Ledger", f_Ledger);
	b.Col("CarriesBalances", f_CarriesBalances);
	b.Col("ExcludedFromImport", f_ExcludedFromImport);
	b.Col("CostAccounting", f_CostAccounting);
	b.Col("CostAccDetail", f_CostAccDetail);
	b.End();
	// The index on Ledger serves the ledger-type filter, which selects accounts through their
	// ledger column.
	AddIndex({"Ledger"});
}

// ---- reader ------------------------------------------------------------------------------------

TRChartOfAccounts::TRChartOfAccounts(CBaseDocument* pDocument)
	: KeyedReader(TChartOfAccounts::GetThisClass(), pDocument)
{
	// p1 is bound to m_Account, which FindRecord sets before the base lookup reads it.
	m_Keys.Add("p1", "Account", m_Account);
}

TableReader::FindResult TRChartOfAccounts::FindRecord(const DataStr& aAccount)
{
	m_Account = aAccount;
	return TableReader::FindRecord();
}

TChartOfAccounts* TRChartOfAccounts::GetRecord() const
{
	return TypedRecord<TChartOfAccounts>("m_pRecord->IsKindOf((TChartOfAccounts::GetThisClass()))",
										 "TRChartOfAccounts::GetRecord", kSource);
}

// ---- hotlinks ----------------------------------------------------------------------------------

HKLChartOfAccounts::HKLChartOfAccounts()
	: ErpCodeHotKeyLink(TChartOfAccounts::GetThisClass(), "Account", "Description", kAddOnFlyNamespace)
{
}

TChartOfAccounts* HKLChartOfAccounts::GetRecord() const
{
	return static_cast<TChartOfAccounts*>(HotKeyLink::GetRecord());
}

HKLChartOfAccountsByLedgerType::HKLChartOfAccountsByLedgerType()
	: ErpCodeHotKeyLink(TChartOfAccounts::GetThisClass(), "Account", "Description", kAddOnFlyNamespace)
{
}

TChartOfAccounts* HKLChartOfAccountsByLedgerType::GetRecord() const
{
	return static_cast<TChartOfAccounts*>(HotKeyLink::GetRecord());
}

namespace {
// The ledger types a selection takes.
std::vector<WORD> SelectedTypes(int nSelection)
{
	switch (nSelection)
	{
	case HKLChartOfAccountsByLedgerType::INCOME_STATEMENT: return {LEDGER_COSTS, LEDGER_REVENUES};
	case HKLChartOfAccountsByLedgerType::BALANCE_SHEET: return {LEDGER_ASSETS, LEDGER_LIABILITIES, LEDGER_MEMORANDUM};
	default: return {};
	}
}
}  // namespace

void HKLChartOfAccountsByLedgerType::OnDefineFilters(int nSelectionType)
{
	// nSelectionType is the kind of access being made, while m_nSelection holds the ledger-type
	// restriction.
	const std::vector<WORD> types = SelectedTypes(m_nSelection);
	// The exact code is found whatever its ledger, so that IsValid can say why it is refused.
	if (types.empty() || nSelectionType == DIRECT_ACCESS)
		return;
	CString values;
	// Builds a comma-separated list of the stored enum values. The separator goes before every
	// item except the first, so two types give "a, b".
	for (WORD item : types)
		values.AppendFormat("%s%u", values.IsEmpty() ? "" : ", ", static_cast<unsigned>(DataEnum(E_LEDGERTYPE, item)));
	// The clause is appended with AND, so it narrows whatever filter the base hotlink has already
	// set. The column name comes from the record's binding rather than being written out.
	m_pTable->m_strFilter += CString::Formatted(" AND %s IN (SELECT Ledger FROM %s WHERE LedgerType IN (%s))",
												m_pTable->GetColumnName(GetRecord()->f_Ledger).GetString(),
												TLedgers::GetStaticName(), values.GetString());
}

BOOL HKLChartOfAccountsByLedgerType::IsValid()
{
	// The base check runs first, and its failure keeps its own message, such as the one for a code
	// that does not exist.
	if (!HotKeyLink::IsValid())
		return FALSE;
	const std::vector<WORD> types = SelectedTypes(m_nSelection);
	// A code that was not found, or a hotlink with no selection, needs no ledger check.
	if (!IsFound() || types.empty())
		return TRUE;
	TRLedgers ledgers(GetDocument());
	const BOOL found = ledgers.FindRecord(GetRecord()->f_Ledger) == TableReader::FOUND;
	const WORD item = ledgers.GetRecord()->f_LedgerType.GetItemValue();
	// The check fails when the ledger is missing just as when its type is not among those
	// selected.
	if (found && std::find(types.begin(), types.end(), item) != types.end())
		return TRUE;
	// The message names the kind of ledger wanted: patrimonial for BALANCE_SHEET, economic for the
	// other restricting selection.
	return SetErrorString(AfxLoadSourceString(m_nSelection == BALANCE_SHEET
												  ? _T("Il conto indicato non appartiene a un mastro patrimoniale.")
												  : _T("Il conto indicato non appartiene a un mastro economico."),
											  kSource));
}
