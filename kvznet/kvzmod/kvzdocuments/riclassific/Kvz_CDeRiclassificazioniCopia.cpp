// A model copied from another: the source read into the form, its codes and symbols written by the save.
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CDeRiclassificazioniDoc.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CDeRiclassificazioniComune.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzdrivers/kvzdriversdbl/TKvzDriversModelli.h"
#include "kvznet/kvzmod/kvzdbl/KvzDblEnums.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagMacro.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCentriCommesseContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabili.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TCodExtracontabiliTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TContatoriCodici.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TContatoriDettaglio.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TDescrizioniBrevi.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificatoTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciExtracont.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_NomiValidazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "kvznet/kvzmod/kvzdocuments/formule/FormulaCtrl.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Progressivi.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CopiaSimboli.h"
#include "kvznet/kvzmod/kvzdocuments/Kvz_Interruzione.h"
#include "platform/erp/erpledgerdbl/TCostCenters.h"
#include "platform/erp/erpledgerdbl/TJobs.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlMultiInsert.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvrendoviewer/CRendoDoc.h"

using namespace kvz_modello;

// Shows the refusal as a warning and moves the focus to the field to mend. It always returns
// FALSE, so a caller can return its result directly.
BOOL Kvz_CDeRiclassificazioniDoc::RifiutaCopia(const CString& strTesto, UINT nFocus)
{
	AfxMessageBox(strTesto, MB_OK | MB_ICONWARNING);
	SetCtrlFocus(nFocus);
	return FALSE;
}

// The source and the target of a copy are given, and differ; otherwise said, with the field to mend.
BOOL Kvz_CDeRiclassificazioniDoc::CopiaIndicata()
{
	const Kvz_TRiclassificazioneTesta* pTesta = GetTesta();
	if (RCL_COPIA_ESERC.IsEmpty())
	{
		RifiutaCopia(AfxLoadSourceString(_T("Indicare l'esercizio da cui copiare."), kSource), IDC_RCL_COPIA_ESERC);
		return FALSE;
	}
	if (RCL_COPIA_DA.IsEmpty())
	{
		RifiutaCopia(AfxLoadSourceString(_T("Indicare il modello da cui copiare."), kSource), IDC_RCL_COPIA_DA);
		return FALSE;
	}
	if (pTesta->f_Esercizio.IsEmpty())
	{
		RifiutaCopia(AfxLoadSourceString(_T("Indicare l'esercizio."), kSource), IDC_RCL_ESERCIZIO);
		return FALSE;
	}
	if (pTesta->f_ModelloRiclassific.IsEmpty())
	{
		RifiutaCopia(AfxLoadSourceString(_T("Indicare il modello."), kSource), IDC_RCL_MODELLO);
		return FALSE;
	}
	// The year is compared by value and the model by exact string, so a copy onto the same model
	// of another year passes.
	if (pTesta->f_Esercizio.GetValue() == RCL_COPIA_ESERC.GetValue() &&
		pTesta->f_ModelloRiclassific.GetString() == RCL_COPIA_DA.GetString())
	{
		RifiutaCopia(AfxLoadSourceString(_T("Il modello da cui copiare e' il modello stesso."), kSource), IDC_RCL_COPIA_DA);
		return FALSE;
	}
	return TRUE;
}

// The header's kind and the share its rows are multiplied by come with the copy; a description
// typed stays.
void Kvz_CDeRiclassificazioniDoc::PrendiTestata(const Kvz_TRiclassificazioneTesta& orig)
{
	// m_nTipoModello follows the copied kind. OnTipoModelloChanged then reverts a refused drivers
	// choice to this kind, not to the one typed before the copy.
	Kvz_TRiclassificazioneTesta* pTesta = GetTesta();
	pTesta->f_TipoModello = orig.f_TipoModello;
	pTesta->f_FormulaCalcParametrico = orig.f_FormulaCalcParametrico;
	if (pTesta->f_Descrizione.IsEmpty())
		pTesta->f_Descrizione = orig.f_Descrizione;
	m_nTipoModello = orig.f_TipoModello.GetItemValue();
}

// The destination is not there yet and the source is, of a kind that can be copied (a job's model
// named after a job): its header taken. Else said, the transaction ended, and false.
BOOL Kvz_CDeRiclassificazioniDoc::VerificaModelliCopia(const DataInt& aEsOrig, const DataStr& aModOrig,
														const DataInt& aEsDest, const DataStr& aModDest,
														const std::function<void()>& annulla)
{
	// Loaded before the try, so the refusal text is ready whatever the lookups below throw.
	const CString strEsiste = AfxLoadSourceString(_T("Il modello %s esercizio %s esiste gia'."), kSource);
	try
	{
		Kvz_TRRiclassificazioneTesta teste(this);
		// The destination is checked first: an existing target is refused whatever the source is.
		if (teste.FindRecord(aEsDest, aModDest) == TableReader::FOUND)
		{
			annulla();
			RifiutaCopia(CString::Formatted(strEsiste, aModDest.GetString().GetString(), aEsDest.FormatData().GetString()),
						 IDC_RCL_MODELLO);
			return FALSE;
		}
		if (teste.FindRecord(aEsOrig, aModOrig) != TableReader::FOUND)
		{
			annulla();
			RifiutaCopia(CString::Formatted(AfxLoadSourceString(_T("Il modello %s esercizio %s non esiste."), kSource),
											aModOrig.GetString().GetString(), aEsOrig.FormatData().GetString()),
						 IDC_RCL_COPIA_DA);
			return FALSE;
		}
		// The kind is copied by value before PrendiTestata, so the checks below read the source's
		// kind even after the header changes.
		const DataEnum tipo = teste.GetRecord()->f_TipoModello;
		// A drivers source is refused before anything reaches the form's header.
		if (tipo.GetItemValue() == KVZ_MODELLO_DRIVERS)
		{
			annulla();
			RifiutaCopia(MessaggioTipoDrivers(), IDC_RCL_COPIA_DA);
			return FALSE;
		}
		// The header is taken before the job check, so the copied kind and share stay in the form
		// when the check fails. UpdateDataView then shows them.
		PrendiTestata(*teste.GetRecord());
		// LeggiCommessa accepts an empty code. For a job found it fills the start and end dates
		// and the description from it; a code that names no job refuses the copy.
		if (tipo.GetItemValue() == KVZ_MODELLO_COMMESSA && !LeggiCommessa())
		{
			annulla();
			UpdateDataView();
			RifiutaCopia(AfxLoadSourceString(_T("Il codice modello indicato non corrisponde ad una commessa."), kSource),
						 IDC_RCL_MODELLO);
			return FALSE;
		}
	}
	catch (const SqlException& e)
	{
		// Only a database failure marks the action refused here. The other refusals have already
		// told the user through RifiutaCopia.
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::OnCopiaModello");
		annulla();
		SetActionRefused();
		return FALSE;
	}
	return TRUE;
}

// The source's rows, groupings and column titles, for the form. Else said, the transaction ended,
// and false.
BOOL Kvz_CDeRiclassificazioniDoc::LeggiCopia(const DataInt& aEsOrig, const DataStr& aModOrig, RigheCopia& righe,
											  RaggruppamentiCopia& raggruppamenti, DescrizioniCopia& descrizioni,
											  const std::function<void()>& annulla)
{
	// The source is read on the read-only session; nothing read here needs the transaction's
	// locks.
	SqlSession* pLettura = GetReadOnlySqlSession();
	try
	{
		// Rows come in the source's position order, then by code, so PrendiCopia adds them in the
		// order the source's grid shows.
		righe = kvz_copia::LeggiSimboli<Kvz_TRiclassificazioneRighe>(
			pLettura, aEsOrig, aModOrig, [](SqlTable& t, Kvz_TRiclassificazioneRighe& r) {
				t.AddSortColumn(r.f_Posizione);
				t.AddSortColumn(r.f_CodRiclassificato);
			});
		raggruppamenti = kvz_copia::LeggiSimboli<Kvz_TRiclassificazioneRaggrupp>(pLettura, aEsOrig, aModOrig);
		// Column titles are found by year and code alone, sorted by formula index and then by
		// budget type.
		descrizioni = kvz_copia::LeggiDi<Kvz_TDescrFormula>(
			pLettura, &Kvz_TDescrFormula::f_Esercizio, aEsOrig, &Kvz_TDescrFormula::f_Codice, aModOrig,
			[](SqlTable& t, Kvz_TDescrFormula& r) {
				t.AddSortColumn(r.f_IndiceFormula);
				t.AddSortColumn(r.f_TipoBudget);
			});
		// Titles with the same code can belong to a code of another kind; only those of the
		// reclassified kind (3) belong to a model.
		std::erase_if(descrizioni,
					  [](const auto& p) { return p->f_TipoCodice.GetValue() != TipoRiclassificato().GetValue(); });
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::OnCopiaModello");
		annulla();
		UpdateDataView();
		return FALSE;
	}
	return TRUE;
}

// The copy reads the source into memory and fills the form's rows, groupings and column titles;
// its codes and symbols are written by the model's save, in the save's transaction. A failure
// anywhere leaves the database and the form as they were.
void Kvz_CDeRiclassificazioniDoc::OnCopiaModello()
{
	// A copy only fills a model being created; in any other mode the button does nothing.
	if (GetFormMode() != NEW)
		return;
	Kvz_TRiclassificazioneTesta* pTesta = GetTesta();
	if (!CopiaIndicata())
		return;
	CPLVContext* pContext = GetContext();
	// Every step below writes or locks inside this transaction. Without a context, or if it cannot
	// start, the copy is refused before reading anything.
	if (!pContext || !pContext->StartTransaction())
	{
		Message(Kvz_TransazioneNonAperta(pContext));
		SetActionRefused();
		return;
	}
	// Ends the transaction without keeping anything.
	auto annulla = [&] {
		pContext->UnlockAll();
		pContext->Rollback();
	};

	const DataInt aEsOrig = RCL_COPIA_ESERC;
	const DataStr aModOrig = RCL_COPIA_DA;
	const DataInt aEsDest = pTesta->f_Esercizio;
	const DataStr aModDest = pTesta->f_ModelloRiclassific;
	if (!VerificaModelliCopia(aEsOrig, aModOrig, aEsDest, aModDest, annulla))
		return;
	// Answering no undoes the header change PrendiTestata made. That is why the model kind and the
	// code's lookup are applied again from the header now in the form.
	if (m_pDBTRighe->GetSize() > 0 &&
		AfxMessageBox(AfxLoadSourceString(_T("Le righe gia' presenti verranno cancellate. Si conferma?"), kSource),
					  MB_YESNO | MB_ICONQUESTION) != IDYES)
	{
		annulla();
		ApplicaTipoModello();
		AggiornaLookupModello();
		UpdateDataView();
		return;
	}

	RigheCopia righe;
	RaggruppamentiCopia raggruppamenti;
	DescrizioniCopia descrizioni;
	// The flag is read before the transaction's work, so the form's choice at the click decides
	// both the trial write and the save's later write.
	const BOOL bFormule = RCL_ANCHE_FORMULE;
	if (!LeggiCopia(aEsOrig, aModOrig, righe, raggruppamenti, descrizioni, annulla))
		return;
	// These members drive ScriviCopia, here and again in OnOkTransaction. m_bCopiaInCorso stays
	// FALSE until the copy is complete, so an early return leaves the save nothing to write.
	m_bCopiaInCorso = FALSE;
	m_EsercizioCopiaDa = aEsOrig;
	m_ModelloCopiaDa = aModOrig;
	m_bCopiaFormule = bFormule;
	// Rows typed before the copy mean the target may already own symbols; ScriviCopia clears them
	// all first.
	m_bCopiaSuRighe = m_pDBTRighe->GetSize() > 0;
	// Written here only to check the rows' formulas against the copied symbols, then undone: the
	// save writes them again in its own transaction, so that nothing of a copy outlives a model
	// that was never saved.
	BOOL bScritta = ScriviCopia();
	if (bScritta)
		try
		{
			// The symbol names are read back inside the transaction, after ScriviCopia wrote them,
			// so that AggiornaSimboliRighe can keep them as pending names once everything is
			// rolled back.
			m_SimboliCopia = Kvz_SimboliDelModello(GetUpdatableSqlSession(), aEsDest, aModDest);
		}
		catch (const SqlException& e)
		{
			MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::OnCopiaModello");
			bScritta = FALSE;
		}
	if (!bScritta)
	{
		// Nothing copied: what went wrong was said, and the button fails.
		m_SimboliCopia.clear();
		annulla();
		UpdateDataView();
		SetActionRefused();
		return;
	}

	// Committed: the form takes the source's rows, groupings and column titles.
	PrendiCopia(righe, raggruppamenti, descrizioni, bFormule);
	ApplicaTipoModello();
	AggiornaLookupModello();
	IntitolaColonneFormula();
	// The formula context is set to the first row, as OnPrepareAuxData does for a model opened
	// with rows.
	if (m_pDBTRighe->GetSize() > 0)
		SetContestoRiga(m_pDBTRighe->GetRiga(0));
	// The formulas are parsed and counted while the copied symbols still exist in the open
	// transaction. The roll-back therefore comes only after this call.
	CaricaCodiciFormulaRighe();
	// Every write of the copy is undone here. The form keeps the rows, and the save writes codes
	// and symbols again.
	annulla();
	// Marked modified so that leaving the form asks to save, and the save then runs ScriviCopia.
	SetModifiedFlag();
	// Set after the roll-back: OnOkTransaction of a NEW model writes the copy again only while
	// this is TRUE. ChiudiCopia clears it when the model is left unsaved.
	m_bCopiaInCorso = TRUE;
	// The copied symbol names join the rows' names as pending, so formulas naming them stay valid
	// while nothing is stored.
	AggiornaSimboliRighe();
	UpdateDataView();
}

void Kvz_CDeRiclassificazioniDoc::PrendiCopia(const RigheCopia& righe, const RaggruppamentiCopia& raggruppamenti,
											  const DescrizioniCopia& descrizioni, BOOL bFormule)
{
	const DataInt aEsDest = GetTesta()->f_Esercizio;
	const DataStr aModDest = GetTesta()->f_ModelloRiclassific;
	// The grid's rows are replaced, not merged; the user confirmed this in OnCopiaModello when
	// rows were present.
	m_pDBTRighe->RemoveAll(FALSE);
	for (const auto& pOrig : righe)
	{
		auto* pRiga = static_cast<Kvz_TRiclassificazioneRighe*>(m_pDBTRighe->AddRecord());
		pRiga->f_CodRiclassificato = pOrig->f_CodRiclassificato;
		pRiga->f_Posizione = pOrig->f_Posizione;
		pRiga->f_Descrizione = pOrig->f_Descrizione;
		pRiga->f_TipoRiga = pOrig->f_TipoRiga;
		pRiga->f_TipoDatoRitorno = pOrig->f_TipoDatoRitorno;
		pRiga->f_TipoCalcolo = pOrig->f_TipoCalcolo;
		// Without formulas the rows keep only their layout: the formula columns, sign and
		// progressive codes stay empty.
		if (bFormule)
		{
			pRiga->f_Dividendo = pOrig->f_Dividendo;
			pRiga->f_CodRiclDividendoProgr = pOrig->f_CodRiclDividendoProgr;
			pRiga->f_CodRiclDivisoreProgr = pOrig->f_CodRiclDivisoreProgr;
			pRiga->f_SegnoDaApplicare = pOrig->f_SegnoDaApplicare;
			// Every formula slot of the row, the main one, 1 to 10 and the three budget formulas,
			// comes through Formula(), which maps an index to its field.
			for (int f = 0; f < KVZ_NUM_FORMULE_RIGA; ++f)
				Kvz_DBTRiclassificRighe::Formula(pRiga, f) = Kvz_DBTRiclassificRighe::Formula(pOrig.get(), f);
		}
		pRiga->SetStorable();
	}
	m_pDBTRaggrupp->RemoveAll(FALSE);
	for (const auto& pOrig : raggruppamenti)
	{
		auto* pRaggr = static_cast<Kvz_TEnhRiclassificazioneRaggrupp*>(m_pDBTRaggrupp->AddRecord());
		// A grouping row is keyed by the target's year and model; only the grouping code comes
		// from the source.
		pRaggr->f_Esercizio = aEsDest;
		pRaggr->f_ModelloRiclassific = aModDest;
		pRaggr->f_CodRaggrupp = pOrig->f_CodRaggrupp;
		// The grouping's description is looked up again rather than copied.
		m_pDBTRaggrupp->CercaDescrizione(pRaggr);
		pRaggr->SetStorable();
	}
	m_pDBTDescrizioni->RemoveAll(FALSE);
	for (const auto& pOrig : descrizioni)
	{
		auto* pDescr = static_cast<Kvz_TDescrFormula*>(m_pDBTDescrizioni->AddRecord());
		*static_cast<SqlRecord*>(pDescr) = *pOrig;
		pDescr->f_Esercizio = aEsDest;
		pDescr->f_TipoCodice = TipoRiclassificato();
		pDescr->f_Codice = aModDest;
		pDescr->SetStorable();
	}
	// A source without titles still leaves the model its fourteen.
	m_pDBTDescrizioni->CreaDescrizioni();
}

// The copy's source is read from members set by OnCopiaModello, because OnOkTransaction calls this
// again with no arguments.
BOOL Kvz_CDeRiclassificazioniDoc::ScriviCopia()
{
	const DataInt aEsOrig = m_EsercizioCopiaDa;
	const DataStr aModOrig = m_ModelloCopiaDa;
	const DataInt aEsDest = GetTesta()->f_Esercizio;
	const DataStr aModDest = GetTesta()->f_ModelloRiclassific;
	SqlSession* pScrittura = GetUpdatableSqlSession();
	// Rows typed before the copy lose the symbols they had.
	if (m_bCopiaSuRighe)
	{
		// CancellaTuttiISimboli deletes by these two members; they must name the target before it
		// runs.
		m_ModelloDaAzzerare = aModDest;
		m_EsercizioDaAzzerare = aEsDest;
		// CancellaTuttiISimboli has already shown its failure; the caller ends the transaction.
		if (!CancellaTuttiISimboli())
			return FALSE;
	}
	try
	{
		// Reclassified codes: the target's are overwritten.
		const auto codici = kvz_copia::LeggiSimboli<Kvz_TCodiciRiclassificato>(pScrittura, aEsOrig, aModOrig);
		Kvz_TUCodiciRiclassificato uCodici(this);
		uCodici.SetSqlSession(pScrittura);
		for (const auto& pOrig : codici)
		{
			const auto result = uCodici.FindRecord(aEsDest, pOrig->f_CodRiclassificato, aModDest, FALSE);
			Kvz_TCodiciRiclassificato* pDest = uCodici.GetRecord();
			// A missing target code gets its key from the target; an existing one is overwritten
			// field by field below.
			if (result == TableReader::NOT_FOUND)
			{
				pDest->f_Esercizio = aEsDest;
				pDest->f_ModelloRiclassific = aModDest;
				pDest->f_CodRiclassificato = pOrig->f_CodRiclassificato;
			}
			else if (result != TableReader::FOUND)
				RigaBloccata(Kvz_TCodiciRiclassificato::GetStaticName(), pOrig->f_CodRiclassificato);
			pDest->f_Descrizione = pOrig->f_Descrizione;
			pDest->f_TipoRiga = pOrig->f_TipoRiga;
			pDest->f_TipoDatoRitorno = pOrig->f_TipoDatoRitorno;
			pDest->f_DaRiportare = pOrig->f_DaRiportare;
			uCodici.UpdateRecord();
		}
		// The updater is freed before the symbol copies run on the same session.
		uCodici.Free();

		// The codes' own symbols; those of the other kinds only with the formulas.
		const DataDate oggi = AfxGetApplicationDate();
		// Only the reclassified-code symbols are copied here, stamped with today's date as
		// creation and last change. With formulas, CopiaTuttiISimboli copies every kind.
		kvz_copia::CopiaSimboli<Kvz_TAnagSimboli, Kvz_TUAnagSimboli>(
			pScrittura, aEsOrig, aModOrig, aEsDest, aModDest,
			[&oggi](Kvz_TAnagSimboli& r) {
				r.f_DataCreazione = oggi;
				r.f_DataUltModifica = oggi;
			},
			[](const Kvz_TAnagSimboli& r) { return r.f_TipoSimbolo.GetItemValue() == kTipoCodiceRiclassificato; });
		kvz_copia::CopiaSimboli<Kvz_TSimboliCodiciRiclass, Kvz_TUSimboliCodiciRiclass>(
			pScrittura, aEsOrig, aModOrig, aEsDest, aModDest,
			kvz_copia::RiportaValori<Kvz_TSimboliCodiciRiclass>(aModOrig, aEsDest, aModDest));
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::ScriviCopia");
		return FALSE;
	}
	// Without formulas the write ends here. With them, its result is that of copying every other
	// symbol.
	return !m_bCopiaFormule || CopiaTuttiISimboli();
}

// Nothing is written to the database: only the in-memory copy state is cleared, so the next save
// writes no copy.
void Kvz_CDeRiclassificazioniDoc::ChiudiCopia()
{
	// Nothing of it was kept: the save that would have written it did not happen.
	m_bCopiaInCorso = FALSE;
	m_SimboliCopia.clear();
}

BOOL Kvz_CDeRiclassificazioniDoc::CopiaTuttiISimboli()
{
	SqlSession* pSession = GetUpdatableSqlSession();
	const DataInt aEsOrig = m_EsercizioCopiaDa;
	const DataStr aModOrig = m_ModelloCopiaDa;
	const DataInt& aEsDest = GetTesta()->f_Esercizio;
	const DataStr& aModDest = GetTesta()->f_ModelloRiclassific;
	// The kind is read from the header, which PrendiTestata set from the source.
	const WORD tipo = GetTesta()->f_TipoModello.GetItemValue();
	try
	{
		const DataDate oggi = AfxGetApplicationDate();
		// No filter here, so symbols of every kind come with the formulas.
		kvz_copia::CopiaSimboli<Kvz_TAnagSimboli, Kvz_TUAnagSimboli>(pSession, aEsOrig, aModOrig, aEsDest, aModDest,
																	 [&oggi](Kvz_TAnagSimboli& r) {
																		 r.f_DataCreazione = oggi;
																		 r.f_DataUltModifica = oggi;
																	 });
		kvz_copia::CopiaSimboli<Kvz_TSimboliPianoBase, Kvz_TUSimboliPianoBase>(pSession, aEsOrig, aModOrig, aEsDest,
																			   aModDest, [](Kvz_TSimboliPianoBase&) {});
		// The account lists of the base-plan symbols follow the symbols just copied.
		CopiaElenchiConti(pSession, aEsOrig, aModOrig);
		// A job model's extra-accounting codes named after the job follow it to the new job; a
		// centre's (ADD_PRD) name the new centre (ADD_LAB), whose own figures they must read.
		const BOOL bCommessa = tipo == KVZ_MODELLO_COMMESSA;
		const BOOL bCentro = tipo == KVZ_MODELLO_CENTRO;
		// The job's extra-accounting code is made only when the source model has extra-accounting
		// symbols to read it.
		if (bCommessa && !kvz_copia::LeggiSimboli<Kvz_TSimboliCodiciExtracont>(pSession, aEsOrig, aModOrig).empty())
			CreaCodiceExtracontabile(aModOrig, aModDest);
		const std::string orig = aModOrig.GetString().str(), dest = aModDest.GetString().str();
		// Worked example with source "C01" and target "C02": "C01" becomes "C02" for a job or a
		// centre; for a centre only, "ADD_C01" becomes "ADD_C02". "XC01" stays, since no '_' comes
		// before the match, and the compare is case-sensitive.
		auto adatta = [&](DataStr& aCodice) {
			const std::string codice = aCodice.GetString().str();
			if (codice == orig)
				aCodice = aModDest;
			else if (bCentro && codice.size() > orig.size() && codice.compare(codice.size() - orig.size(), orig.size(), orig) == 0 &&
					 codice[codice.size() - orig.size() - 1] == '_')
				aCodice = DataStr(CString((codice.substr(0, codice.size() - orig.size()) + dest).c_str()));
		};
		kvz_copia::CopiaSimboli<Kvz_TSimboliCodiciExtracont, Kvz_TUSimboliCodiciExtracont>(
			pSession, aEsOrig, aModOrig, aEsDest, aModDest, [&](Kvz_TSimboliCodiciExtracont& r) {
				// For other model kinds the copied codes keep the source's values.
				if (!bCommessa && !bCentro)
					return;
				adatta(r.f_ValoreCodice);
				adatta(r.f_ValoreCodiceA);
			});
		kvz_copia::CopiaSimboli<Kvz_TSimboliOutputRiclass, Kvz_TUSimboliOutputRiclass>(
			pSession, aEsOrig, aModOrig, aEsDest, aModDest,
			kvz_copia::RiportaValori<Kvz_TSimboliOutputRiclass>(aModOrig, aEsDest, aModDest));
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CDeRiclassificazioniDoc::CopiaTuttiISimboli");
		return FALSE;
	}
	return TRUE;
}

void Kvz_CDeRiclassificazioniDoc::CopiaElenchiConti(SqlSession* pSession, const DataInt& aEsOrig, const DataStr& aModOrig)
{
	const DataInt& aEsDest = GetTesta()->f_Esercizio;
	const DataStr& aModDest = GetTesta()->f_ModelloRiclassific;
	const WORD tipo = GetTesta()->f_TipoModello.GetItemValue();
	// Only a job's or centre's model has its own code in a list's centre field.
	const BOOL bSuCentro = tipo == KVZ_MODELLO_COMMESSA || tipo == KVZ_MODELLO_CENTRO;
	Kvz_TRElencoContiSimboloPBase trovaConto(this);
	trovaConto.SetSqlSession(pSession);
	Kvz_TElencoContiSimboloPBase nuovo;
	SqlTable scrivi(&nuovo, pSession, this);
	scrivi.Open(TRUE, FALSE, TRUE);
	for (const auto& pConto : kvz_copia::LeggiSimboli<Kvz_TElencoContiSimboloPBase>(pSession, aEsOrig, aModOrig))
	{
		// A list on the source's own job or cost centre moves to the target's.
		const BOOL bSostituisci = bSuCentro && pConto->f_CentroCommessa.GetString() == aModOrig.GetString();
		const DataStr centro = bSostituisci ? aModDest : pConto->f_CentroCommessa;
		// A list over the centre with all its accounts names no account to split.
		if (bSostituisci && !pConto->f_ContoSelez.IsEmpty())
			AssicuraCentroConto(pSession, aEsDest, pConto->f_ContoSelez, pConto->f_TipoCentroComm, aModDest);
		// A list already in the target is left as it stands; only missing ones are added, as a
		// copy of the source row with the target's year, model and centre.
		if (trovaConto.FindRecord(aEsDest, pConto->f_NomeSimbolo, aModDest, pConto->f_ContoSelez,
								  pConto->f_TipoCentroComm, centro) == TableReader::NOT_FOUND)
		{
			scrivi.AddNew(TRUE);
			nuovo = *pConto;
			nuovo.f_Esercizio = aEsDest;
			nuovo.f_ModelloRiclassific = aModDest;
			nuovo.f_CentroCommessa = centro;
			scrivi.Update();
		}
		// In the same year the centres and jobs registered for the account already exist; only a
		// copy across years needs them checked.
		if (aEsDest.GetValue() == aEsOrig.GetValue())
			continue;
		// The account's cost centres and jobs of the source year exist in the target year too.
		Kvz_TCentriCommesseContiKvz reg;
		SqlTable tReg(&reg, pSession, this);
		tReg.Open();
		tReg.SelectAll();
		tReg.AddParam(_T("p1"), reg.f_Esercizio);
		tReg.AddFilterColumn(reg.f_Esercizio);
		tReg.AddParam(_T("p2"), reg.f_ContoKvz);
		tReg.AddFilterColumn(reg.f_ContoKvz);
		tReg.AddParam(_T("p3"), reg.f_Tipo);
		tReg.AddFilterColumn(reg.f_Tipo);
		tReg.AddSortColumn(reg.f_CentroCommessa);
		tReg.SetParamValue(_T("p1"), aEsOrig);
		tReg.SetParamValue(_T("p2"), pConto->f_ContoSelez);
		tReg.SetParamValue(_T("p3"), pConto->f_TipoCentroComm);
		// The centres are all read and the query closed before AssicuraCentroConto writes through
		// its own updater on the same session.
		std::vector<CString> centri;
		for (tReg.Query(); !tReg.IsEOF(); tReg.MoveNext())
			centri.push_back(reg.f_CentroCommessa.GetString());
		tReg.Close();
		for (const CString& c : centri)
			AssicuraCentroConto(pSession, aEsDest, pConto->f_ContoSelez, pConto->f_TipoCentroComm, DataStr(c));
	}
	scrivi.Close();
}

void Kvz_CDeRiclassificazioniDoc::AssicuraCentroConto(SqlSession* pSession, const DataInt& aEsercizio,
													  const DataStr& aConto, const DataEnum& aTipo, const DataStr& aCentro)
{
	Kvz_TUCentriCommesseContiKvz registro(this);
	registro.SetSqlSession(pSession);
	// An entry already registered is left untouched. Any result other than found or not found is a
	// row held by another user, and throws.
	const auto result = registro.FindRecord(aEsercizio, aConto, aCentro, aTipo, FALSE);
	if (result == TableReader::FOUND)
		return;
	if (result != TableReader::NOT_FOUND)
		RigaBloccata(Kvz_TCentriCommesseContiKvz::GetStaticName(), aConto);
	Kvz_TCentriCommesseContiKvz* pRec = registro.GetRecord();
	pRec->f_Esercizio = aEsercizio;
	pRec->f_ContoKvz = aConto;
	pRec->f_CentroCommessa = aCentro;
	pRec->f_Tipo = aTipo;
	// Type 1 takes its description from the jobs, any other from the cost centres. A code found in
	// neither leaves the description empty.
	if (aTipo.GetItemValue() == 1)
	{
		TRJobs jobs(this);
		if (jobs.FindRecord(aCentro) == TableReader::FOUND)
			pRec->f_Descrizione = jobs.GetRecord()->f_Description;
	}
	else
	{
		TRCostCenters centri(this);
		if (centri.FindRecord(aCentro) == TableReader::FOUND)
			pRec->f_Descrizione = centri.GetRecord()->f_Description;
	}
	// The entry is marked as made by a symbol rather than by hand, with no share.
	pRec->f_InseritoManualmente = FALSE;
	pRec->f_PercRipartizione = 0.0;
	pRec->f_InseritoDaSimbolo = TRUE;
	pRec->f_SaldoVariato = TRUE;
	registro.UpdateRecord();
	registro.Free();
}

void Kvz_CDeRiclassificazioniDoc::CreaCodiceExtracontabile(const DataStr& aOrig, const DataStr& aDest)
{
	SqlSession* pSession = GetUpdatableSqlSession();
	const DataInt& aEsercizio = GetTesta()->f_Esercizio;
	auto teste = [&](const DataStr& aCodice) {
		return kvz_copia::LeggiDi<Kvz_TCodExtracontabiliTesta>(pSession, &Kvz_TCodExtracontabiliTesta::f_Esercizio,
																aEsercizio, &Kvz_TCodExtracontabiliTesta::f_CodExtracont,
																aCodice);
	};
	// A target code that already has a header is left as it is, months included.
	if (!teste(aDest).empty())
		return;
	const auto orig = teste(aOrig);
	// A source without a header has nothing to copy; the symbols then keep naming the target code
	// without one.
	if (orig.empty())
		return;
	const auto mesi = kvz_copia::LeggiDi<Kvz_TCodExtracontabili>(pSession, &Kvz_TCodExtracontabili::f_Esercizio, aEsercizio,
																 &Kvz_TCodExtracontabili::f_CodExtracont, aOrig);
	Kvz_TCodExtracontabiliTesta testa;
	SqlTable tTesta(&testa, pSession, this);
	tTesta.Open(TRUE);
	tTesta.AddNew(TRUE);
	// The first header read for the source is copied under the target code; its months follow with
	// the same fields and only the code changed.
	testa = *orig.front();
	testa.f_CodExtracont = aDest;
	tTesta.Update();
	tTesta.Close();
	Kvz_TCodExtracontabili mese;
	SqlTable tMesi(&mese, pSession, this);
	tMesi.Open(TRUE);
	for (const auto& pMese : mesi)
	{
		tMesi.AddNew(TRUE);
		mese = *pMese;
		mese.f_CodExtracont = aDest;
		tMesi.Update();
	}
	tMesi.Close();
}
