/*
 * Runs a procedure's report and builds the note on the adjustments a data kind leaves out.
 * EseguiReportProcedura reuses the report document held in pReport when there is one; otherwise it
 * starts a new unattended run and stores the result in pReport, so the next call takes the reuse
 * path. AssestamentiEsclusi counts the year's accounts with a non-zero accrual and words the note
 * by data kind.
 */
#include "kvznet/kvzmod/kvzdocuments/riclassific/ReportRun.h"

#include <memory>

#include "kvznet/kvzmod/kvzdbl/Kvz_TPianoBaseRighe.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvges/CAbstractFormDoc.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvrendoviewer/ReportDefinition.h"

namespace kvzdocuments {

BOOL EseguiReportProcedura(CAbstractDoc* pDoc, IDisposablePtr& pReport, const CPLVNamespace& nsReport,
						   const std::function<void(CRendoInfo&)>& setInputs)
{
	if (CRendoDoc* pAperto = pReport.Get())
	{
		CRendoInfo& info = pAperto->GetRendoInfo();
		// Clearing first leaves nsReport as the only report on the reused document, and setInputs
		// then sees the same setup as on a fresh run.
		info.ClearReports();
		info.AddReport(nsReport);
		setInputs(info);
		pAperto->RunReport(TRUE, TRUE);
		return TRUE;
	}
	CPlvCommandInterface* pCmd = AfxGetPlvCmdManager();
	// Without a command manager or report engine only a warning is given, and pReport is left as
	// it was.
	if (!pCmd || !AfxGetReportEngine())
	{
		pDoc->Message(AfxLoadSourceString(_T("Stampa non eseguita: nessun motore di stampa disponibile."), "ReportRun"),
					  CMessages::MSG_WARNING);
		return FALSE;
	}
	auto pInfo = std::make_unique<CRendoInfo>();
	pInfo->SetNamespace(nsReport);
	pInfo->AddReport(nsReport);
	setInputs(*pInfo);
	// These flags are set after setInputs, so the inputs cannot turn dialogs or the preview back
	// on.
	pInfo->m_bShowAskDialog = FALSE;
	pInfo->m_bShowPreview = FALSE;
	pInfo->m_bShowProgress = FALSE;
	pInfo->m_bUnattended = TRUE;
	// release() hands ownership of the info to RunReport.
	pReport = pCmd->RunReport(pInfo.release(), pDoc);
	return TRUE;
}

CString AssestamentiEsclusi(CAbstractDoc* pDoc, const DataInt& esercizio, const DataEnum& tipoDato)
{
	// The accrual and the adjusted value read the adjustments; each symbol's own choice reads
	// them where the symbol takes the adjusted total.
	const WORD nTipo = tipoDato.GetItemValue();
	// Kinds 2 and 3 already include the adjustments, so they need no note.
	if (nTipo == 2 || nTipo == 3)
		return {};
	DataLng n;
	try
	{
		Kvz_TPianoBaseRighe rec;
		SqlTable t(&rec, pDoc->GetReadOnlySqlSession(), pDoc);
		t.Open(FALSE);
		// Counts distinct accounts among the year's rows whose ImportoRateo is not zero.
		t.SelectSqlFun("COUNT(DISTINCT \"ContoKvz\")", n);
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("p2", rec.f_ImportoRateo);
		t.AddFilterColumn(rec.f_ImportoRateo, "<>");
		t.SetParamValue("p1", esercizio);
		t.SetParamValue("p2", DataMon(0));
		t.Query();
		// If no row comes back, the count is treated as zero and no note is given.
		if (t.IsEOF())
			n = 0;
		t.Close();
	}
	catch (const SqlException&)
	{
		return {};  // a note, not the run's business: without the count nothing is said
	}
	if (n.GetValue() <= 0)
		return {};
	// Kind 1 gets the first text and any other kind the second; with 4 accounts the note reads
	// "... ha assestamenti su 4 conti ...".
	return CString::Formatted(
		nTipo == 1 ? "L'esercizio %d ha assestamenti su %ld conti: i dati \"Saldo senza extracontabili\" non ne "
					 "tengono conto; \"Valore assestato\" li comprende."
				   : "L'esercizio %d ha assestamenti su %ld conti: i dati \"Scelta del simbolo\" ne tengono conto "
					 "solo dove il simbolo sceglie il totale assestato; \"Valore assestato\" li comprende.",
		esercizio.GetValue(), static_cast<long>(n.GetValue()));
}

}  // namespace kvzdocuments
