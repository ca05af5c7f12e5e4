/*
 * Copies cost drivers from one year into the application's year in four passes that share one
 * batch transaction: heads, target models, cost lines and increments. Each pass goes through the
 * template Passo, which reads the source rows, looks each one up in the target year by its key
 * columns, and then adds it or, when rewriting is on, overwrites it. Each head written triggers
 * CopiaSimboli, which deletes that driver's symbols in the target year and copies the source
 * year's, moving their year references. m_bErrore, set by any failing step, stops the later passes
 * and rolls everything back. The models pass fills m_TargetLasciati, which the increments pass
 * reads, so the passes must keep their order.
 */
#include "kvznet/kvzdrivers/kvzappl/BDCopiaDrivers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "kvznet/kvzdrivers/kvzappl/ConnessioneAzienda.h"
#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagSimboli.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificazioneTesta.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciExtracont.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliCodiciRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliOutputRiclass.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TSimboliPianoBase.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"

namespace {
const char* const kSource = "BDCopiaDrivers";

CString Testo(LPCTSTR sz)
{
	return AfxLoadSourceString(sz, kSource);
}

// The assertion, tagged with szMetodo and this source, checks e's runtime class before the error
// is shown.
void MostraErrore(const SqlException& e, const char* szMetodo)
{
	ASSERT_RELEASE_TRACE(e.IsKindOf(SqlException::GetThisClass()), szMetodo, kSource);
	e.ShowError(_T(""));
}

// Every row of a symbol table owned by a driver in a year, read in full before anything is
// written, so that the rows added are never read again by the same scan.
template <class Rec>
std::vector<std::unique_ptr<Rec>> LeggiSimboli(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aDriver)
{
	std::vector<std::unique_ptr<Rec>> righe;
	Rec aLetta;
	SqlTable aTable(&aLetta, pSession);
	aTable.Open(FALSE);
	aTable.SelectAll();
	// Two equality filters, year (p10) and driver: symbol rows belong to a driver through their
	// ModelloRiclassific column.
	aTable.AddParam(_T("p10"), aLetta.f_Esercizio);
	aTable.AddFilterColumn(aLetta.f_Esercizio, _T(""));
	aTable.AddParam(_T("p9"), aLetta.f_ModelloRiclassific);
	aTable.AddFilterColumn(aLetta.f_ModelloRiclassific, _T(""));
	aTable.AddSortColumn(aLetta.f_NomeSimbolo);
	aTable.SetParamValue(_T("p10"), aEsercizio);
	aTable.SetParamValue(_T("p9"), aDriver);
	// Each row is copied into its own record, so the returned rows stay valid after the table is
	// closed and the buffer aLetta is reused.
	for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
		righe.push_back(std::make_unique<Rec>(aLetta));
	aTable.Close();
	return righe;
}

// Copies the symbols of one table that the target year lacks.
template <class Rec, class Updater, class Extra>
void CopiaTabella(SqlSession* pLettura, SqlSession* pScrittura, const DataInt& aEsDa, const DataInt& aEsA,
				  const DataStr& aDriver, Extra extra)
{
	Updater aUpdater;
	aUpdater.SetSqlSession(pScrittura);
	aUpdater.SetAutocommit(TRUE);
	for (const auto& pOrig : LeggiSimboli<Rec>(pLettura, aEsDa, aDriver))
	{
		// Any status other than NOT_FOUND skips the symbol, so a name the target year already has
		// for this driver is kept as it is.
		if (aUpdater.FindRecord(aEsA, pOrig->f_NomeSimbolo, aDriver, FALSE) != TableReader::NOT_FOUND)
			continue;
		auto* pDest = static_cast<Rec*>(aUpdater.GetRecord());
		*static_cast<SqlRecord*>(pDest) = *pOrig;
		pDest->f_Esercizio = aEsA;
		pDest->f_ModelloRiclassific = aDriver;
		extra(*pDest);
		aUpdater.UpdateRecord(FALSE);
	}
	aUpdater.Free();
}

// A symbol valued from a year points to the target year.
template <class Rec>
void AnnoValore(Rec& r, const DataInt& aEsA)
{
	// Only a positive year reference is moved: 2023 copied into 2024 becomes 2024, while zero or a
	// negative value is left as it is.
	if (r.f_ValoreEs.GetValue() > 0)
		r.f_ValoreEs = aEsA;
}
}  // namespace

BEGIN_MESSAGE_MAP(BDCopiaDrivers, CAbstractFormDoc)
	ON_BN_CLICKED(IDC_COPIA_DRIVERS_TUTTI, OnTuttiChanged)
	ON_EN_VALUE_CHANGED(IDC_COPIA_DRIVERS_TUTTI, OnTuttiChanged)
	ON_EN_VALUE_CHANGED(IDC_COPIA_DRIVERS_ESERCIZIO, OnEsercizioChanged)
END_MESSAGE_MAP()

BDCopiaDrivers::BDCopiaDrivers()
	: m_EsercizioDaCopiare(AfxGetApplicationDate().Year() - 1),
	  m_EsercizioTarget(AfxGetApplicationDate().Year()),
	  m_Tutti(TRUE),
	  m_Riscrivere(FALSE)
{
	// Both range bounds are kept in upper case. By default the range is not used (m_Tutti TRUE),
	// and the copy runs from the year before the application date's year into that year.
	m_DalCodice.SetUpperCase(TRUE);
	m_AlCodice.SetUpperCase(TRUE);
}

BOOL BDCopiaDrivers::OnAttachData()
{
	SetFormTitle(Testo(_T("Copia drivers")));
	m_Spiegazione = Testo(_T("Copia drivers dall'esercizio richiesto cambiando i riferimenti interni"));
	// Both lookups filter by the year to copy, not the target year, since the range picks codes
	// among the source rows; OnEsercizioChanged keeps them in step when that year changes.
	m_pHKLDal = new HKLKvzDriversTesta;
	m_pHKLAl = new HKLKvzDriversTesta;
	Attach(m_pHKLDal, CString());
	Attach(m_pHKLAl, CString());
	m_pHKLDal->SetEsercizio(m_EsercizioDaCopiare);
	m_pHKLAl->SetEsercizio(m_EsercizioDaCopiare);
	return TRUE;
}

void BDCopiaDrivers::DisableControlsForBatch()
{
	// When all drivers are chosen, Passo ignores the range, so its fields are read-only.
	m_DalCodice.SetReadOnly(m_Tutti);
	m_AlCodice.SetReadOnly(m_Tutti);
}

void BDCopiaDrivers::OnTuttiChanged()
{
	DisableControlsForBatch();
	UpdateDataView();
}

void BDCopiaDrivers::OnEsercizioChanged()
{
	m_pHKLDal->SetEsercizio(m_EsercizioDaCopiare);
	m_pHKLAl->SetEsercizio(m_EsercizioDaCopiare);
}

void BDCopiaDrivers::Stato(LPCTSTR szTesto)
{
	// m_StatoElab also serves Passo as the prefix of its row counter, so each pass sets it before
	// its loop.
	m_StatoElab = Testo(szTesto);
	SetProgressText(m_StatoElab.GetString());
	UpdateDataView();
}

// A year copied onto itself would delete the symbols it is about to read: refused before the
// transaction opens.
void BDCopiaDrivers::OnBatchExecute()
{
	if (m_EsercizioDaCopiare.GetValue() == m_EsercizioTarget.GetValue())
	{
		AfxMessageBox(CString::Formatted(Testo(_T("L'esercizio da copiare (%d) è l'esercizio corrente: indicarne un altro.")),
										 m_EsercizioDaCopiare.GetValue()));
		SetCtrlFocus(IDC_COPIA_DRIVERS_ESERCIZIO);
		// Marks the run as not started, so a refused run is not reported as a success.
		m_bBatchNotStarted = true;
		return;
	}
	if (!StartBatchTransaction())
		return;
	BeginWaitCursor();
	// The per-run state is reset here; otherwise an earlier run's left-out targets or carried
	// count would decide this run's rollback.
	m_bErrore = false;
	m_TargetLasciati.clear();
	m_nTargetPortati = 0;
	// The passes run in this order, each only while no error is flagged. Heads come first so each
	// head written copies its symbols; models come before increments so the left-out targets are
	// known.
	for (void (BDCopiaDrivers::*passo)() : {&BDCopiaDrivers::EffettuaCopiaTeste, &BDCopiaDrivers::EffettuaCopiaModelli,
											 &BDCopiaDrivers::EffettuaCopiaCosti, &BDCopiaDrivers::EffettuaCopiaIncrementi})
		if (!m_bErrore)
			(this->*passo)();
	EndWaitCursor();
	// A copy that met an error would leave drivers without their rows: it keeps nothing.
	if (m_bErrore)
	{
		GetContext()->Rollback();
		Stato(_T("Elaborazione annullata per errori: nessuna modifica registrata."));
	}
	// Drivers none of whose targets the year has would share nothing: not copied.
	else if (!m_TargetLasciati.empty() && m_nTargetPortati == 0)
	{
		// With three targets of this company left out and none carried, the run rolls back and is
		// marked failed. Had one been carried, only the three would be missing and the rest
		// committed.
		GetContext()->Rollback();
		m_bErrore = true;
		Stato(_T("Elaborazione annullata: nessun modello dei drivers esiste nell'esercizio, nessuna modifica registrata."));
	}
	else if (!Kvz_ConfermaTransazione(GetContext()))
	{
		// A failed commit counts as an error; the status comes from Kvz_NonRegistrata, given the
		// context and a default text.
		m_bErrore = true;
		Stato(Kvz_NonRegistrata(GetContext(), _T("Elaborazione non registrata: nessuna modifica salvata.")));
	}
	else
		Stato(GetScheduler()->WasAborted() ? _T("Elaborazione interrotta su richiesta utente.")
										  : _T("Elaborazione terminata."));
	if (m_bErrore)
		m_bBatchNotStarted = true;	// a run that failed is no success
}

template <class Rec>
void BDCopiaDrivers::Passo(LPCTSTR szStato, std::initializer_list<std::pair<LPCTSTR, LPCTSTR>> chiavi,
						   void (*adatta)(BDCopiaDrivers&, Rec&), void (BDCopiaDrivers::*dopo)(const Rec&),
						   bool (BDCopiaDrivers::*lascia)(const Rec&))
{
	// aOrig and aDest are the buffers the two tables fill: source rows come through the read-only
	// session, and target rows are looked up and written through the updatable one.
	Rec aOrig;
	Rec aDest;
	SqlTable aSorgente(&aOrig, GetReadOnlySqlSession());
	SqlTable aTarget(&aDest, GetUpdatableSqlSession());
	Stato(szStato);
	try
	{
		aSorgente.Open(FALSE);
		aSorgente.SelectAll();
		aSorgente.AddParam(_T("p1"), aOrig.f_Esercizio);
		aSorgente.AddFilterColumn(aOrig.f_Esercizio, _T(""));
		// Unless all drivers are chosen, the source is limited to the inclusive code range from
		// DalCodice to AlCodice; p4 and p5 are added and set only then.
		if (!m_Tutti)
		{
			aSorgente.AddParam(_T("p4"), aOrig.f_ModelloDrivers);
			aSorgente.AddFilterColumn(aOrig.f_ModelloDrivers, _T(">="));
			aSorgente.AddParam(_T("p5"), aOrig.f_ModelloDrivers);
			aSorgente.AddFilterColumn(aOrig.f_ModelloDrivers, _T("<="));
		}
		aSorgente.AddSortColumn(aOrig.f_ModelloDrivers);
		aSorgente.SetParamValue(_T("p1"), m_EsercizioDaCopiare);
		if (!m_Tutti)
		{
			aSorgente.SetParamValue(_T("p4"), m_DalCodice);
			aSorgente.SetParamValue(_T("p5"), m_AlCodice);
		}

		aTarget.SetAutocommit(TRUE);
		aTarget.Open(TRUE);
		aTarget.SelectAll();
		aTarget.AddParam(_T("p2"), aDest.f_Esercizio);
		aTarget.AddFilterColumn(aDest.f_Esercizio, _T(""));
		// The target is filtered by year plus each named key column, reached through the record by
		// column name. The parameters are bound once here and given values for each source row
		// below.
		for (const auto& [szParam, szColonna] : chiavi)
		{
			aTarget.AddParam(szParam, *aDest.GetDataObjFromColumnName(szColonna));
			aTarget.AddFilterColumn(*aDest.GetDataObjFromColumnName(szColonna), _T(""));
		}

		long nRighe = 0, nRiga = 0;
		{
			// The count first, for the progress.
			Rec aConta;
			DataLng n;
			SqlTable conta(&aConta, GetReadOnlySqlSession());
			conta.Open(FALSE);
			conta.SelectSqlFun("COUNT(*)", n);
			conta.AddParam(_T("p1"), aConta.f_Esercizio);
			conta.AddFilterColumn(aConta.f_Esercizio, _T(""));
			// The count repeats the source's year and range filters.
			if (!m_Tutti)
			{
				conta.AddParam(_T("p4"), aConta.f_ModelloDrivers);
				conta.AddFilterColumn(aConta.f_ModelloDrivers, _T(">="));
				conta.AddParam(_T("p5"), aConta.f_ModelloDrivers);
				conta.AddFilterColumn(aConta.f_ModelloDrivers, _T("<="));
				conta.SetParamValue(_T("p4"), m_DalCodice);
				conta.SetParamValue(_T("p5"), m_AlCodice);
			}
			conta.SetParamValue(_T("p1"), m_EsercizioDaCopiare);
			conta.Query();
			// If COUNT(*) returns no row, the total stays at zero.
			nRighe = conta.IsEOF() ? 0 : static_cast<long>(n);
			conta.Close();
		}
		for (aSorgente.Query(); !aSorgente.IsEOF(); aSorgente.MoveNext())
		{
			++nRiga;
			// The total shown is never below the current row: with a count of 10 and an 11th row
			// read, the text shows 11 di 11.
			SetProgressText(CString::Formatted("%s (%ld di %ld)", m_StatoElab.GetString().GetString(), nRiga,
											   std::max(nRiga, nRighe)));
			// lascia is checked before the target lookup, so a left-out row is never written even
			// when rewriting. It is also checked for rows the target year already has.
			if (lascia && (this->*lascia)(aOrig))
				continue;
			aTarget.SetParamValue(_T("p2"), m_EsercizioTarget);
			// Each key parameter takes the source row's value of the same column; for models these
			// are Ditta, ModelloDrivers and ModelloRiclassific.
			for (const auto& [szParam, szColonna] : chiavi)
				aTarget.SetParamValue(szParam, *aOrig.GetDataObjFromColumnName(szColonna));
			aTarget.Query();
			if (!aTarget.IsEOF())
			{
				// A row the target year already has is skipped, and dopo is not called, unless
				// rewriting is on; in that case the row is edited in place.
				if (!m_Riscrivere)
					continue;
				aTarget.Edit();
			}
			else
				aTarget.AddNew();
			// The whole SqlRecord part, keys included, is overwritten from the source, then the
			// year is moved; adatta changes whatever else must follow the new year.
			static_cast<SqlRecord&>(aDest) = aOrig;
			aDest.f_Esercizio = m_EsercizioTarget;
			if (adatta)
				adatta(*this, aDest);
			aDest.SetStorable();
			aTarget.Update();
			// dopo gets the source row once the target row is written; for heads this copies the
			// driver's symbols.
			if (dopo)
				(this->*dopo)(aOrig);
		}
		aSorgente.Close();
		aTarget.Close();
	}
	catch (const SqlException& e)
	{
		// Either table may still be open at the throw, so each is closed only if open. m_bErrore
		// then stops the later passes and makes OnBatchExecute roll back.
		for (SqlTable* p : {&aSorgente, &aTarget})
			if (p->IsOpen())
				p->Close();
		MostraErrore(e, "BDCopiaDrivers::Passo");
		m_bErrore = true;
	}
}

void BDCopiaDrivers::EffettuaCopiaTeste()
{
	// Heads are matched by driver code alone.
	Passo<TKvzDriversTesta>(_T("Copia teste drivers in corso...."), {{_T("p3"), _T("ModelloDrivers")}}, nullptr,
							&BDCopiaDrivers::CopiaSimboliTesta);
}

void BDCopiaDrivers::EffettuaCopiaModelli()
{
	// Models are matched by company, driver and model. Each model's own year reference moves to
	// the target year, and TargetNonPortato leaves out the models the target year lacks.
	Passo<TKvzDriversModelli>(
		_T("Copia modelli drivers in corso...."),
		{{_T("p31"), _T("Ditta")}, {_T("p3"), _T("ModelloDrivers")}, {_T("p8"), _T("ModelloRiclassific")}},
		[](BDCopiaDrivers& doc, TKvzDriversModelli& r) { r.f_EsercizioRiclassific = doc.m_EsercizioTarget; }, nullptr,
		&BDCopiaDrivers::TargetNonPortato);
}

bool BDCopiaDrivers::TargetNonPortato(const TKvzDriversModelli& aTarget)
{
	// A row of another company is carried and counted without a check; the lookup below reads
	// through this document, so only the current company's rows are checked.
	if (!KvzConnessioneAzienda::DittaCorrente(aTarget.f_Ditta))
	{
		++m_nTargetPortati;
		return false;
	}
	Kvz_TRRiclassificazioneTesta testa(this);
	if (testa.FindRecord(m_EsercizioTarget, aTarget.f_ModelloRiclassific) == TableReader::FOUND)
	{
		++m_nTargetPortati;
		return false;
	}
	// The pair of driver and model lets IncrementoNonPortato leave out the increments that point
	// at the same model.
	m_TargetLasciati.emplace(aTarget.f_ModelloDrivers.GetString(), aTarget.f_ModelloRiclassific.GetString());
	AfxMessageBox(CString::Formatted(Testo(_T("Driver %s: il modello %s non esiste nell'esercizio %d, non copiato tra i "
											  "modelli del driver.")),
									 aTarget.f_ModelloDrivers.GetString().GetString(),
									 aTarget.f_ModelloRiclassific.GetString().GetString(), m_EsercizioTarget.GetValue()),
				  MB_OK | MB_ICONWARNING);
	return true;
}

bool BDCopiaDrivers::IncrementoNonPortato(const TKvzDriversIncrementi& aIncremento)
{
	// An increment is left out only when it belongs to this company and its driver and
	// intermediate model match a pair the models pass left out; increments of other companies
	// always pass.
	return KvzConnessioneAzienda::DittaCorrente(aIncremento.f_Ditta) &&
		   m_TargetLasciati.count({aIncremento.f_ModelloDrivers.GetString(), aIncremento.f_ModelloRiclassificInter.GetString()});
}

void BDCopiaDrivers::EffettuaCopiaCosti()
{
	// Cost lines are matched by driver and cost code; nothing is adjusted and nothing is left out.
	Passo<TKvzDriversCosti>(_T("Copia costi drivers in corso...."),
							{{_T("p3"), _T("ModelloDrivers")}, {_T("p6"), _T("CodRiclassificCosto")}}, nullptr, nullptr);
}

// Two increments of a model and cost line that differ by company are two rows: the company is
// part of the key they are found by.
void BDCopiaDrivers::EffettuaCopiaIncrementi()
{
	Passo<TKvzDriversIncrementi>(_T("Copia incrementi drivers in corso...."),
								 {{_T("p3"), _T("ModelloDrivers")},
								  {_T("p31"), _T("Ditta")},
								  {_T("p6"), _T("CodRiclassificCosto")},
								  {_T("p7"), _T("ModelloRiclassificInter")}},
								 nullptr, nullptr, &BDCopiaDrivers::IncrementoNonPortato);
}

namespace {
// Deletes a driver's rows of a year from one symbol table; the values are bound, never written
// into the statement.
template <class Rec>
void AzzeraTabellaModello(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aDriver)
{
	Rec aRec(FALSE);
	// Table and column names come from the record, so one template serves all six tables; the two
	// placeholders take the year, then the driver.
	const CString sql = CString::Formatted("DELETE FROM %s WHERE %s=? AND %s=?", aRec.GetTableName().GetString(),
										   aRec.GetColumnName(&aRec.f_Esercizio).GetString(),
										   aRec.GetColumnName(&aRec.f_ModelloRiclassific).GetString());
	pSession->ExecuteSQL(sql, {&aEsercizio, &aDriver});
}
}  // namespace

void BDCopiaDrivers::CopiaSimboli(const DataStr& aDriver)
{
	SqlSession* pLettura = GetReadOnlySqlSession();
	SqlSession* pScrittura = GetUpdatableSqlSession();
	const DataInt aEsDa = m_EsercizioDaCopiare;
	const DataInt aEsA = m_EsercizioTarget;
	// Each table on its own: a failure ends that table's step, and the copy keeps nothing.
	auto passo = [this](auto fn) {
		try
		{
			fn();
		}
		catch (const SqlException& e)
		{
			MostraErrore(e, "BDCopiaDrivers::CopiaSimboli");
			m_bErrore = true;
		}
	};
	// The target year's rows of the driver are deleted from each table before any copy, so a
	// rewritten head gets the source year's symbols in place of its own.
	passo([&] { AzzeraTabellaModello<Kvz_TAnagSimboli>(pScrittura, aEsA, aDriver); });
	passo([&] { AzzeraTabellaModello<Kvz_TSimboliPianoBase>(pScrittura, aEsA, aDriver); });
	passo([&] { AzzeraTabellaModello<Kvz_TElencoContiSimboloPBase>(pScrittura, aEsA, aDriver); });
	passo([&] { AzzeraTabellaModello<Kvz_TSimboliCodiciExtracont>(pScrittura, aEsA, aDriver); });
	passo([&] { AzzeraTabellaModello<Kvz_TSimboliCodiciRiclass>(pScrittura, aEsA, aDriver); });
	passo([&] { AzzeraTabellaModello<Kvz_TSimboliOutputRiclass>(pScrittura, aEsA, aDriver); });

	// Copied symbols are stamped with the application date as both their creation and their last
	// change.
	const DataDate aOggi = AfxGetApplicationDate();
	passo([&] {
		CopiaTabella<Kvz_TAnagSimboli, Kvz_TUAnagSimboli>(pLettura, pScrittura, aEsDa, aEsA, aDriver,
														  [&aOggi](Kvz_TAnagSimboli& r) {
															  r.f_DataCreazione = aOggi;
															  r.f_DataUltModifica = aOggi;
														  });
	});
	passo([&] {
		CopiaTabella<Kvz_TSimboliPianoBase, Kvz_TUSimboliPianoBase>(pLettura, pScrittura, aEsDa, aEsA, aDriver,
																	[](Kvz_TSimboliPianoBase&) {});
	});
	passo([&] {
		// The account list is added row by row with no existence check, since the deletion above
		// has emptied the driver's rows of the target year.
		Kvz_TElencoContiSimboloPBase aNuovo;
		SqlTable aScrivi(&aNuovo, pScrittura);
		aScrivi.SetAutocommit(TRUE);
		aScrivi.Open(TRUE);
		for (const auto& pConto : LeggiSimboli<Kvz_TElencoContiSimboloPBase>(pScrittura, aEsDa, aDriver))
		{
			aScrivi.AddNew(TRUE);
			aNuovo = *pConto;
			aNuovo.f_Esercizio = aEsA;
			aNuovo.f_ModelloRiclassific = aDriver;
			aNuovo.SetStorable();
			aScrivi.Update();
		}
		aScrivi.Close();
	});
	passo([&] {
		CopiaTabella<Kvz_TSimboliCodiciExtracont, Kvz_TUSimboliCodiciExtracont>(pLettura, pScrittura, aEsDa, aEsA,
																				aDriver, [](Kvz_TSimboliCodiciExtracont&) {});
	});
	passo([&] {
		// Both coded-symbol tables move their year references through AnnoValore.
		CopiaTabella<Kvz_TSimboliCodiciRiclass, Kvz_TUSimboliCodiciRiclass>(
			pLettura, pScrittura, aEsDa, aEsA, aDriver, [&aEsA](Kvz_TSimboliCodiciRiclass& r) { AnnoValore(r, aEsA); });
	});
	passo([&] {
		CopiaTabella<Kvz_TSimboliOutputRiclass, Kvz_TUSimboliOutputRiclass>(
			pLettura, pScrittura, aEsDa, aEsA, aDriver, [&aEsA](Kvz_TSimboliOutputRiclass& r) { AnnoValore(r, aEsA); });
	});
}

void CopiaDriversView::BuildDataControlLinks()
{
	// Each control is bound to a field of the document; the year field accepts only a year.
	auto* pDoc = static_cast<BDCopiaDrivers*>(GetDocument());
	AddLink(IDC_COPIA_DRIVERS_SPIEGAZIONE, _T("COPIA_DRIVERS_DESCRIZIONE"), RUNTIME_CLASS(CStrStatic),
			&pDoc->m_Spiegazione);
	AddLink(IDC_COPIA_DRIVERS_ESERCIZIO, _T("COPIA_DRIVERS_ESERCIZIO"), RUNTIME_CLASS(CIntEdit),
			&pDoc->m_EsercizioDaCopiare);
	pDoc->m_EsercizioDaCopiare.SetFieldRule(FieldRule::AnYear());
	AddLink(IDC_COPIA_DRIVERS_TUTTI, _T("COPIA_DRIVERS_TUTTI"), RUNTIME_CLASS(CBoolButton), &pDoc->m_Tutti);
	AddLink(IDC_COPIA_DRIVERS_RISCRIVERE, _T("COPIA_DRIVERS_RISCRIVERE_DRIVERS"), RUNTIME_CLASS(CBoolButton),
			&pDoc->m_Riscrivere);
	// The code edits carry the two lookups, whose records feed the two description fields below.
	AddLink(IDC_COPIA_DRIVERS_DAL_CODICE, _T("COPIA_DRIVERS_DAL_CODICE"), RUNTIME_CLASS(CStrEdit), &pDoc->m_DalCodice,
			pDoc->GetHKLDal());
	AddLink(IDC_COPIA_DRIVERS_DESCRI_DAL, _T("COPIA_DRIVERS_DESCRI_DAL_CODICE"), RUNTIME_CLASS(CStrStatic),
			&pDoc->GetHKLDal()->GetRecord()->f_Descrizione);
	AddLink(IDC_COPIA_DRIVERS_AL_CODICE, _T("COPIA_DRIVERS_AL_CODICE"), RUNTIME_CLASS(CStrEdit), &pDoc->m_AlCodice,
			pDoc->GetHKLAl());
	AddLink(IDC_COPIA_DRIVERS_DESCRI_AL, _T("COPIA_DRIVERS_DESCRI_AL_CODICE"), RUNTIME_CLASS(CStrStatic),
			&pDoc->GetHKLAl()->GetRecord()->f_Descrizione);
	AddLink(IDC_COPIA_DRIVERS_STATO, _T("COPIA_DRIVERS_STATO_ELABORAZIONE"), RUNTIME_CLASS(CStrStatic),
			&pDoc->m_StatoElab);
	SetLabels({{_T("COPIA_DRIVERS_DESCRIZIONE"), _T("Spiegazione")},
			   {_T("COPIA_DRIVERS_ESERCIZIO"), _T("Esercizio da copiare")},
			   {_T("COPIA_DRIVERS_TUTTI"), _T("Tutti")},
			   {_T("COPIA_DRIVERS_RISCRIVERE_DRIVERS"), _T("Riscrivere drivers esistenti")},
			   {_T("COPIA_DRIVERS_DAL_CODICE"), _T("Dal codice")},
			   {_T("COPIA_DRIVERS_DESCRI_DAL_CODICE"), _T("Descrizione dal codice")},
			   {_T("COPIA_DRIVERS_AL_CODICE"), _T("Al codice")},
			   {_T("COPIA_DRIVERS_DESCRI_AL_CODICE"), _T("Descrizione al codice")},
			   {_T("COPIA_DRIVERS_STATO_ELABORAZIONE"), _T("Stato elaborazione")}});
}
