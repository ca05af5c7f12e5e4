/*
 * Keeps the grouping codes, one code and description per record, and clears a code's traces when
 * it is deleted. CanDoDeleteRecord reads, outside any transaction, which reclassification models
 * name the code and lets the user confirm. OnDeleteTransaction then waits for or refuses a run in
 * progress and, on the updatable session, strips the code from the models and removes the results
 * of runs made with it. Both read the code from the form's current record.
 */
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeCodRaggruppDoc.h"

#include <map>
#include <new>
#include <set>

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/KvzDblEnums.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificatoTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneRaggrupp.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
const char* const kSource = "Kvz_CDeCodRaggruppDoc";
}

Kvz_DBTCodRaggrupp::Kvz_DBTCodRaggrupp(CAbstractFormDoc* pDocument)
	: Kvz_DBTCodeList(Kvz_TCodRaggrupp::GetThisClass(), pDocument, _T("DBTCodRaggrupp"),
					  {{_T("CodRaggrupp"), _TB("Indicare il codice del raggruppamento.")}}, {_T("CodRaggrupp"), _T("Descrizione")})
{
}

BOOL Kvz_CDeCodRaggruppDoc::OnAttachData()
{
	SetFormTitle(AfxLoadSourceString(_TB("Codici di raggruppamento"), kSource));
	return Attach(new (std::nothrow) Kvz_DBTCodRaggrupp(this));
}

BOOL Kvz_CDeCodRaggruppDoc::CanDoDeleteRecord()
{
	// A copy of the code, so the filter and the question name the same value.
	const DataStr codice = GetCodRaggrupp()->f_CodRaggrupp;
	// The models that name it, by year.
	std::map<int, std::set<CString>> modelli;
	// The map orders the years and each set drops repeated names, so a model with several rows for
	// the code is named once.
	try
	{
		Kvz_TRiclassificazioneRaggrupp rec;
		SqlTable t(&rec, GetReadOnlySqlSession(), this);
		t.Open(FALSE, FALSE, TRUE);
		t.SelectAll();
		t.AddParam(_T("p1"), rec.f_CodRaggrupp);
		t.AddFilterColumn(rec.f_CodRaggrupp);
		t.SetParamValue(_T("p1"), codice);
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			modelli[rec.f_Esercizio.GetValue()].insert(rec.f_ModelloRiclassific.GetString());
		t.Close();
	}
	catch (const SqlException& e)
	{
		// A read that fails is shown and keeps the code: the delete is never offered on a partial
		// list.
		e.ShowError();
		return FALSE;
	}
	// No model names it: deleted without a question.
	if (modelli.empty())
		return TRUE;
	CString elenco;
	// Example: year X with models A and B and year Y with C gives "A, B (esercizio X); C
	// (esercizio Y)".
	for (const auto& [esercizio, nomi] : modelli)
	{
		CString s;
		for (const CString& m : nomi)
			s += (s.IsEmpty() ? "" : ", ") + m;
		elenco += CString::Formatted("%s%s (esercizio %d)", elenco.IsEmpty() ? "" : "; ", s.GetString(), esercizio);
	}
	// The second button, No, is the default, so only an explicit Yes deletes.
	return AfxMessageBox(CString::Formatted(AfxLoadSourceString(_T("Cancellare il codice di raggruppamento %s? Lo ")
																   _T("usano i modelli %s, che non lo avranno piu'."),
																   kSource),
											codice.GetString().GetString(), elenco.GetString()),
						 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

BOOL Kvz_CDeCodRaggruppDoc::OnDeleteTransaction()
{
	// A run by the grouping would write its results again after the delete: the delete waits
	// for a run in progress (a run started after it waits for the delete), or is refused.
	if (!Kvz_SenzaElaborazioniInCorso(
			GetContext(), AfxLoadSourceString(_T("L'azienda è occupata da un'elaborazione in corso di un altro utente: "
												 "codice di raggruppamento non cancellato, riprovare al suo termine."),
											  kSource)))
		return FALSE;
	// No model keeps a grouping that is gone.
	Kvz_TRiclassificazioneRaggrupp rec;
	const DataStr codice = GetCodRaggrupp()->f_CodRaggrupp;
	// No year filter: each model row with this code goes, whatever its year.
	GetUpdatableSqlSession()->ExecuteSQL(CString::Formatted("DELETE FROM %s WHERE %s = ?", rec.GetTableName().GetString(),
															rec.GetColumnName(&rec.f_CodRaggrupp).GetString()),
										 {&codice});
	// Nor are the results of runs by it kept: its header, and its rows in the years where no
	// model bears its code (there the rows are the model's).
	const DataEnum tipo(E_KVZ_TIPOELABORAZIONE, 1);
	// Only headers of elaboration type 1 whose model column holds the grouping code.
	GetUpdatableSqlSession()->ExecuteSQL(
		CString::Formatted("DELETE FROM %s WHERE TipoElaborazione = ? AND ModelloRiclassific = ?",
						   Kvz_TRiclassificatoTesta::GetStaticName()),
		{&tipo, &codice});
	const CString strRisultati = Kvz_TRiclassificato::GetStaticName();
	// Example: code R1 with a model also named R1 in one year: that year's result rows stay as the
	// model's, and those of every other year go.
	GetUpdatableSqlSession()->ExecuteSQL(
		CString::Formatted("DELETE FROM %s WHERE ModelloRiclassific = ? AND NOT EXISTS (SELECT 1 FROM %s m WHERE "
						   "m.Esercizio = %s.Esercizio AND m.ModelloRiclassific = %s.ModelloRiclassific)",
						   strRisultati.GetString(), Kvz_TRiclassificazioneTesta::GetStaticName(),
						   strRisultati.GetString(), strRisultati.GetString()),
		{&codice});
	return TRUE;
}

void Kvz_CDeCodRaggruppView::BuildDataControlLinks()
{
	Kvz_TCodRaggrupp* pRec = static_cast<Kvz_CDeCodRaggruppDoc*>(GetDocument())->GetCodRaggrupp();
	AddLink(IDC_CODRAGGR_CODICE, _T("Codice raggruppamento"), RUNTIME_CLASS(CStrEdit), &pRec->f_CodRaggrupp);
	AddLink(IDC_CODRAGGR_DESCRIZIONE, _T("Descrizione"), RUNTIME_CLASS(CStrEdit), &pRec->f_Descrizione);
}
