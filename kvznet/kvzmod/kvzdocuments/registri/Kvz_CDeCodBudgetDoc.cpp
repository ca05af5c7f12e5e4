/*
 * Keeps the budget codes as a code list, keyed by CodiceBudget and found by code or description.
 * Deleting a code first gathers the grouped accounts, with their year, and the ledger accounts
 * that carry it. When there are any, the user must confirm. The delete transaction then blanks
 * CodiceBudget in both tables, so no account points at the removed code.
 */
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeCodBudgetDoc.h"

#include <new>
#include <set>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRaggruppPdC.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
const char* const kSource = "Kvz_CDeCodBudgetDoc";
}

Kvz_DBTCodiciBudget::Kvz_DBTCodiciBudget(CAbstractFormDoc* pDocument)
	: Kvz_DBTCodeList(Kvz_TCodiciBudget::GetThisClass(), pDocument, _T("DBTCodiciBudget"),
					  {{_T("CodiceBudget"), _TB("Indicare il codice budget.")}}, {_T("CodiceBudget"), _T("Descrizione")})
{
}

BOOL Kvz_CDeCodBudgetDoc::OnAttachData()
{
	SetFormTitle(AfxLoadSourceString(_TB("Codici budget"), kSource));
	return Attach(new (std::nothrow) Kvz_DBTCodiciBudget(this));
}

void Kvz_CDeCodBudgetView::BuildDataControlLinks()
{
	Kvz_TCodiciBudget* pRec = static_cast<Kvz_CDeCodBudgetDoc*>(GetDocument())->GetCodiciBudget();
	AddLink(IDC_CODBUDGET_CODICE, _T("Codice budget"), RUNTIME_CLASS(CStrEdit), &pRec->f_CodiceBudget);
	AddLink(IDC_CODBUDGET_DESCRIZIONE, _T("Descrizione"), RUNTIME_CLASS(CStrEdit), &pRec->f_Descrizione);
}

BOOL Kvz_CDeCodBudgetDoc::CanDoDeleteRecord()
{
	const DataStr codice = GetCodiciBudget()->f_CodiceBudget;
	// A set lists each referring account once, in sorted order, whichever of the two tables it
	// came from.
	std::set<CString> conti;
	try
	{
		Kvz_TAnagContiKvz rec;
		SqlTable t(&rec, GetReadOnlySqlSession(), this);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		t.AddParam(_T("p1"), rec.f_CodiceBudget);
		t.AddFilterColumn(rec.f_CodiceBudget);
		t.SetParamValue(_T("p1"), codice);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			conti.insert(CString::Formatted("%s (%d)", rec.f_ContoKvz.GetString().GetString(), rec.f_Esercizio.GetValue()));
		t.Close();
		// And the ledger's accounts whose grouping data give it to the accounts made from them.
		Kvz_TRaggruppPdC pdc;
		SqlTable r(&pdc, GetReadOnlySqlSession(), this);
		r.Open(FALSE, FALSE, TRUE);
		r.SelectAll();
		r.AddParam(_T("p1"), pdc.f_CodiceBudget);
		r.AddFilterColumn(pdc.f_CodiceBudget);
		r.SetParamValue(_T("p1"), codice);
		for (r.Query(); !r.IsEOF(); r.MoveNext())
			conti.insert(CString::Formatted(AfxLoadSourceString(_TB("%s (piano dei conti)"), kSource),
											pdc.f_Conto.GetString().GetString()));
		r.Close();
	}
	catch (const SqlException& e)
	{
		e.ShowError();
		return FALSE;
	}
	// A code that nothing uses is deleted without asking.
	return conti.empty() ||
		   Kvz_ConfermaCancellazioneInUso(CString::Formatted(
			   AfxLoadSourceString(_TB("Cancellare il codice budget %s? Lo usano i conti %s: resteranno senza codice "
									   "budget."),
								   kSource),
			   codice.GetString().GetString(), Kvz_ElencoUtilizzatori(conti).GetString()));
}

BOOL Kvz_CDeCodBudgetDoc::OnDeleteTransaction()
{
	// These are the same two tables CanDoDeleteRecord searched, so every account it listed loses
	// the code here.
	for (LPCTSTR szTabella : {Kvz_TAnagContiKvz::GetStaticName(), Kvz_TRaggruppPdC::GetStaticName()})
		GetUpdatableSqlSession()->ExecuteSQL(
			CString::Formatted("UPDATE %s SET CodiceBudget = '' WHERE CodiceBudget = ?", szTabella),
			{&GetCodiciBudget()->f_CodiceBudget});
	return TRUE;
}
