/*
 * Keeps a warehouse's square metres for one year and month, spread over the reclassification
 * models of the drivers that name the warehouse, possibly in other companies. The head holds the
 * year, warehouse, driver code, month and a declared total. Its rows, one per company and model,
 * are filled in three ways: from the drivers when a new head gets its warehouse, from the previous
 * month on request, and, when a saved head is opened, with the driver's new models. A save checks
 * the month, the key, the total, that each other company can be reached and the kind of each
 * target line, then writes every row through ScrittoreValoriEsterni. A delete zeroes those values.
 */
#include "kvznet/kvzdrivers/kvzappl/DKvzMetriQuadri.h"

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "kvznet/kvzdrivers/kvzappl/ValoriEsterni.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvoledb/SqlException.h"

namespace {
// Source name under which every text of this file is loaded, so all messages and labels share one
// translation context.
const char* const kSource = "DKvzMetriQuadri";

CString Testo(LPCTSTR sz)
{
	return AfxLoadSourceString(sz, kSource);
}

// Reads the rows of rec's table whose columns equal the values given, sorted by the columns
// given, each handed to fn as the cursor stands on it. A database error is shown and ends the
// read: FALSE.
template <class Fn>
BOOL LeggiRighe(SqlRecord& rec, SqlSession* pSession, std::initializer_list<std::pair<DataObj*, const DataObj*>> filtro,
				std::initializer_list<DataObj*> ordine, Fn fn)
{
	// rec is the table's own record, so fn reads the current row straight from rec's fields after
	// each MoveNext.
	SqlTable aTable(&rec, pSession);
	try
	{
		aTable.Open(FALSE);
		aTable.SelectAll();
		// Parameters are named p1, p2, … in filter order; two pairs give p1 and p2. The same
		// counting in the second pass binds each value to its column's parameter.
		int n = 0;
		for (const auto& [pColonna, pValore] : filtro)
		{
			aTable.AddParam(CString::Formatted("p%d", ++n), *pColonna);
			aTable.AddFilterColumn(*pColonna, _T(""));
		}
		for (DataObj* pColonna : ordine)
			aTable.AddSortColumn(*pColonna);
		// Values are bound only after every filter and sort column is declared, just before the
		// query runs.
		n = 0;
		for (const auto& [pColonna, pValore] : filtro)
			aTable.SetParamValue(CString::Formatted("p%d", ++n), *pValore);
		for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
			fn();
		aTable.Close();
		return TRUE;
	}
	catch (const SqlException& e)
	{
		// Rows already handed to fn before the error stay handled; only the rest of the read is
		// lost.
		if (aTable.IsOpen())
			aTable.Close();
		e.ShowError(_T(""));
		return FALSE;
	}
}
}  // namespace

// ---- head --------------------------------------------------------------------------------------

DBTMetriQuadriTesta::DBTMetriQuadriTesta(CAbstractFormDoc* pDocument)
	: DBTTestaPerChiave(TKvzMetriQuadriTesta::GetThisClass(), pDocument, _T("MetriQuadriTesta"))
{
}

void DBTMetriQuadriTesta::OnEnableControlsForFind()
{
	// Year, warehouse, driver code and month can all be searched on, though only the warehouse is
	// checked as a required key part.
	GetTesta()->f_Esercizio.SetFindable(TRUE);
	GetTesta()->f_CodMagazzino.SetFindable(TRUE);
	GetTesta()->f_CodiceDrivers.SetFindable(TRUE);
	GetTesta()->f_Mese.SetFindable(TRUE);
}

BOOL DBTMetriQuadriTesta::OnCheckPrimaryKey()
{
	// SetError runs only when the warehouse is empty; then the whole expression is FALSE and the
	// key is refused.
	return !(GetTesta()->f_CodMagazzino.IsEmpty() && SetError(Testo(szEmptyPrimaryKeySegment)));
}

// ---- rows --------------------------------------------------------------------------------------

DBTKvzMetriQuadriMesi::DBTKvzMetriQuadriMesi(CAbstractFormDoc* pDocument)
	: DBTRigheDellaTesta(TKvzMetriQuadriMesi::GetThisClass(), pDocument, _T("KvzMetriQuadriMesi"), TRUE, TRUE)
{
}

// Rows added by code are marked storable at once, since the grid lets the user add none.
TKvzMetriQuadriMesi* DBTKvzMetriQuadriMesi::Aggiungi()
{
	auto* pRiga = static_cast<TKvzMetriQuadriMesi*>(AddRecord());
	pRiga->SetStorable();
	return pRiga;
}

// Rows in a stable order: by company and model.
void DBTKvzMetriQuadriMesi::AddOrder(SqlRecord* pRec)
{
	auto* pRiga = static_cast<TKvzMetriQuadriMesi*>(pRec);
	m_pTable->AddSortColumn(pRiga->f_Ditta);
	m_pTable->AddSortColumn(pRiga->f_ModelloRiclassific);
}

// A row needs the warehouse copied from the head; an empty one means the head key was never
// copied.
BOOL DBTKvzMetriQuadriMesi::OnCheckPrimaryKey(int, SqlRecord* pRec)
{
	return !(static_cast<TKvzMetriQuadriMesi*>(pRec)->f_CodMagazzino.IsEmpty() &&
			 SetError(Testo(szEmptyForeignKeySegment)));
}

void DBTKvzMetriQuadriMesi::OnPrepareRow(int, SqlRecord* pRec)
{
	// Both the prepared row and the auxiliary columns take the head's key, so rows built by code
	// or read back always match their head.
	CopiaChiaveTesta(pRec);
}

void DBTKvzMetriQuadriMesi::OnPrepareAuxColumns(SqlRecord* pRec)
{
	CopiaChiaveTesta(pRec);
}

DataObj* DBTKvzMetriQuadriMesi::GetDuplicateKeyPos(SqlRecord* pRec)
{
	// A duplicate row is reported on its warehouse column; a null record gives no position.
	return pRec ? &static_cast<TKvzMetriQuadriMesi*>(pRec)->f_CodMagazzino : nullptr;
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(DKvzMetriQuadri, CAbstractFormDoc)
	ON_EN_VALUE_CHANGED(IDC_KVZMQ_MAGAZZINO, OnCodMagazzinoChanged)
	ON_EN_VALUE_CHANGED(IDC_KVZMQ_G_METRI, OnMetriQuadriChanged)
	ON_BN_CLICKED(IDC_KVZMQ_CARICA_MESE_PREC, OnCaricaMesePrec)
END_MESSAGE_MAP()

TKvzMetriQuadriTesta* DKvzMetriQuadri::GetMasterRecord() const
{
	return static_cast<DBTMetriQuadriTesta*>(GetMaster())->GetTesta();
}

TKvzMetriQuadriMesi* DKvzMetriQuadri::GetDBTKvzMetriQuadriMesiRecord() const
{
	return static_cast<TKvzMetriQuadriMesi*>(m_pDBTMesi->GetCurrentRow());
}

BOOL DKvzMetriQuadri::OnAttachData()
{
	SetFormTitle(Testo(_T("Gestione metri quadri")));
	auto* pTesta = new DBTMetriQuadriTesta(this);
	m_pDBTMesi = new DBTKvzMetriQuadriMesi(this);
	pTesta->Attach(m_pDBTMesi);
	// Warehouse lookup that accepts codes it cannot find, so a code typed freely is not refused.
	// AggiornaDescriMagazzino then just leaves the description empty.
	m_pHKLMagazzini = new HKLKvzDriversMagazzini;
	m_pHKLMagazzini->MustExistData(FALSE);
	Attach(m_pHKLMagazzini, CString());
	// The rows buffer must be attached to the head before the head is attached to the document.
	return Attach(pTesta);
}

BOOL DKvzMetriQuadri::OnPrepareAuxData()
{
	// A new head starts in the application date's year, with no rows to total or top up yet.
	if (GetFormMode() == NEW)
	{
		GetMasterRecord()->f_Esercizio = AfxGetApplicationDate().Year();
		AggiornaDescriMagazzino();
		return TRUE;
	}
	// A saved head first zeroes rows no longer in the driver, then adds the driver's new models,
	// so the total never counts new empty rows.
	RicalcolaTotale();
	AggiungiNuoviModelliDrivers();
	AggiornaDescriMagazzino();
	return TRUE;
}

void DKvzMetriQuadri::AggiornaDescriMagazzino()
{
	DataStr aCodice = GetMasterRecord()->f_CodMagazzino;
	m_DescriMagazzino.Clear();
	// The description is cleared first, so an unknown or empty code never shows the previous
	// warehouse's text.
	if (!aCodice.IsEmpty() && m_pHKLMagazzini->FindRecord(&aCodice))
		m_DescriMagazzino = m_pHKLMagazzini->GetRecord()->f_Descrizione;
}

// Several heads may name the warehouse: the choice must not hang on the order the database
// returns them in.
DataStr DKvzMetriQuadri::DriverDelMagazzino()
{
	const TKvzMetriQuadriTesta* pTesta = GetMasterRecord();
	DataStr aDriver;
	// No warehouse, no driver: the caller gets an empty code.
	if (pTesta->f_CodMagazzino.IsEmpty())
		return aDriver;
	TKvzDriversTesta aLetta;
	const int nAnno = pTesta->f_Esercizio.GetValue();
	// -1 is below every rank, so the first head read always wins the first comparison.
	int nMigliore = -1;
	CString strMigliore;
	auto scegli = [&] {
		const int nEs = aLetta.f_Esercizio.GetValue();
		// The head's own year first, then the latest year.
		const int nRango = nEs == nAnno ? INT_MAX : nEs;
		const CString strCodice = aLetta.f_ModelloDrivers.GetString();
		if (nRango > nMigliore || (nRango == nMigliore && strCodice < strMigliore))
		{
			nMigliore = nRango;
			strMigliore = strCodice;
		}
	};
	const BOOL bLetti =
		LeggiRighe(aLetta, GetReadOnlySqlSession(), {{&aLetta.f_CodMagazzino, &pTesta->f_CodMagazzino}}, {}, scegli);
	// A failed read or no head naming the warehouse both leave the driver empty.
	if (bLetti && nMigliore >= 0)
		aDriver = strMigliore;
	return aDriver;
}

namespace {
// A failed query counts the row as in the driver: nothing is zeroed on a database error.
BOOL InDriver(SqlSession* pSession, const TKvzMetriQuadriMesi& aRiga, const DataStr& aDriver)
{
	TKvzDriversModelli aModello;
	BOOL bTrovato = FALSE;
	const BOOL bLetti = LeggiRighe(aModello, pSession,
								   {{&aModello.f_EsercizioRiclassific, &aRiga.f_Esercizio},
									{&aModello.f_ModelloDrivers, &aDriver},
									{&aModello.f_Ditta, &aRiga.f_Ditta},
									{&aModello.f_ModelloRiclassific, &aRiga.f_ModelloRiclassific}},
								   {}, [&] { bTrovato = TRUE; });
	// Example: the query throws, bLetti is FALSE, the row counts as present and RicalcolaTotale
	// keeps its area.
	return !bLetti || bTrovato;
}

// Every target model of a driver in a year: the models of the year the driver spreads over
// (bPerEsercizioRiclassific) or the models of the driver's own year.
template <class Fn>
void PerOgniModello(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aDriver, BOOL bPerEsercizioRiclassific,
					Fn fn)
{
	TKvzDriversModelli aModello;
	// The reference picks which year column is filtered without duplicating the read.
	DataInt& aColonna = bPerEsercizioRiclassific ? aModello.f_EsercizioRiclassific : aModello.f_Esercizio;
	LeggiRighe(aModello, pSession, {{&aColonna, &aEsercizio}, {&aModello.f_ModelloDrivers, &aDriver}},
			   {&aModello.f_Ditta, &aModello.f_ModelloRiclassific}, [&] { fn(aModello); });
}
}  // namespace

BOOL DKvzMetriQuadri::PresenteNelDriver(const TKvzMetriQuadriMesi& aRiga)
{
	return InDriver(GetReadOnlySqlSession(), aRiga, DriverDelMagazzino());
}

void DKvzMetriQuadri::DescrizioneModello(TKvzMetriQuadriMesi& aRiga, const DataStr& aDriver)
{
	// The description is cleared first, so a row whose model is missing from the working table
	// shows none.
	aRiga.l_DescriModello.Clear();
	Kvz_TUDriversTempModelli aTemp(this);
	aTemp.SetSqlSession(GetReadOnlySqlSession());
	// Looked up by the row's own year and company under the warehouse's driver; Free releases the
	// reader on both outcomes.
	if (aTemp.FindRecord(aRiga.f_Anno, aRiga.f_Ditta, aDriver, aRiga.f_ModelloRiclassific, FALSE) ==
		TableReader::FOUND)
		aRiga.l_DescriModello = aTemp.GetRecord()->f_Descrizione;
	aTemp.Free();
}

void DKvzMetriQuadri::RicalcolaTotale()
{
	const DataStr aDriver = DriverDelMagazzino();
	double dTotale = 0;
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
	{
		TKvzMetriQuadriMesi* pRiga = m_pDBTMesi->GetRiga(i);
		// A row whose model left the driver is zeroed. The document counts as changed only if it
		// held a value, so opening an unchanged head does not ask to save.
		if (!InDriver(GetReadOnlySqlSession(), *pRiga, aDriver))
		{
			if (!pRiga->f_MetriQuadri.IsZero(pRiga->f_MetriQuadri.GetValue()))
				SetModifiedFlag();
			pRiga->f_MetriQuadri = 0.0;
		}
		// The sum is taken after zeroing, so dropped rows add nothing to the shown total.
		dTotale += pRiga->f_MetriQuadri.GetValue();
		DescrizioneModello(*pRiga, aDriver);
	}
	GetMasterRecord()->l_MetriQuadriRighe = dTotale;
}

BOOL DKvzMetriQuadri::AggiungiModello(const TKvzDriversModelli& m, const DataStr& aDriver)
{
	// A row already present is matched on model, company and year, the row's year being compared
	// with the model's reclassification year; then nothing is added.
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
	{
		const TKvzMetriQuadriMesi* pRiga = m_pDBTMesi->GetRiga(i);
		if (pRiga->f_ModelloRiclassific.GetString() == m.f_ModelloRiclassific.GetString() &&
			pRiga->f_Ditta.GetString() == m.f_Ditta.GetString() &&
			pRiga->f_Anno.GetValue() == m.f_EsercizioRiclassific.GetValue())
			return FALSE;
	}
	TKvzMetriQuadriMesi* pNuova = m_pDBTMesi->Aggiungi();
	// A new row takes the model's reclassification year, company and code with no area yet.
	pNuova->f_Anno = m.f_EsercizioRiclassific;
	pNuova->f_Ditta = m.f_Ditta;
	pNuova->f_ModelloRiclassific = m.f_ModelloRiclassific;
	pNuova->f_MetriQuadri = 0.0;
	DescrizioneModello(*pNuova, aDriver);
	return TRUE;
}

void DKvzMetriQuadri::AggiungiNuoviModelliDrivers()
{
	const DataStr aDriver = DriverDelMagazzino();
	// No driver found for the warehouse: nothing to top up.
	if (aDriver.IsEmpty())
		return;
	const TKvzMetriQuadriTesta* pTesta = GetMasterRecord();
	// Only models of the driver's reclassification year equal to the head's year are offered; each
	// one added marks the document changed.
	PerOgniModello(GetReadOnlySqlSession(), pTesta->f_Esercizio, aDriver, TRUE, [&](const TKvzDriversModelli& m) {
		if (AggiungiModello(m, aDriver))
			SetModifiedFlag();
	});
}

// A new head takes the rows of the drivers of its year that name the warehouse, a model that
// several of them share once (its key would refuse the save); another warehouse chosen replaces
// them.
void DKvzMetriQuadri::OnCodMagazzinoChanged()
{
	TKvzMetriQuadriTesta* pTesta = GetMasterRecord();
	AggiornaDescriMagazzino();
	// With a warehouse found, its four notes overwrite the head's descriptions.
	if (HasRecord() && !m_DescriMagazzino.IsEmpty())
	{
		const TKvzDriversMagazzini* pMag = m_pHKLMagazzini->GetRecord();
		pTesta->f_Descrizione1 = pMag->f_Nota1;
		pTesta->f_Descrizione2 = pMag->f_Nota2;
		pTesta->f_Descrizione3 = pMag->f_Nota3;
		pTesta->f_Descrizione4 = pMag->f_Nota4;
	}
	// Only a new head is refilled; a saved head keeps its rows when the warehouse changes.
	if (GetFormMode() == NEW)
	{
		m_pDBTMesi->RemoveAll();
		TKvzDriversTesta aDriver;
		std::vector<std::pair<CString, CString>> drivers;
		// Drivers of the head's year that name the warehouse, in driver-code order.
		LeggiRighe(aDriver, GetReadOnlySqlSession(),
				   {{&aDriver.f_CodMagazzino, &pTesta->f_CodMagazzino}, {&aDriver.f_Esercizio, &pTesta->f_Esercizio}},
				   {&aDriver.f_ModelloDrivers}, [&] {
					   drivers.emplace_back(aDriver.f_ModelloDrivers.GetString(),
											aDriver.f_RiclassificazioneDrivers.GetString());
				   });
		// The head's driver code is set for each driver in turn, so it ends as the last driver's
		// in code order.
		for (const auto& [strDriver, strCodice] : drivers)
		{
			pTesta->f_CodiceDrivers = strCodice;
			const DataStr aCodDriver(strDriver);
			// Models of each driver's own year are added. AggiungiModello skips a model already
			// added by an earlier driver, so each model appears once.
			PerOgniModello(GetReadOnlySqlSession(), pTesta->f_Esercizio, aCodDriver, FALSE,
						   [&](const TKvzDriversModelli& m) { AggiungiModello(m, aCodDriver); });
		}
		// Rows just added hold no area, so the entered total starts at zero.
		pTesta->l_MetriQuadriRighe = 0.0;
	}
	UpdateDataView();
}

void DKvzMetriQuadri::OnMetriQuadriChanged()
{
	double dTotale = 0;
	// The entered total is summed again from all rows on each edit, rather than adjusted by the
	// change.
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
		dTotale += m_pDBTMesi->GetRiga(i)->f_MetriQuadri.GetValue();
	GetMasterRecord()->l_MetriQuadriRighe = dTotale;
	UpdateDataView();
}

void DKvzMetriQuadri::OnCaricaMesePrec()
{
	TKvzMetriQuadriTesta* pTesta = GetMasterRecord();
	// Warehouse, year and a month from 2 are needed, since the previous month must lie in the same
	// year. Month 1 is refused.
	if (pTesta->f_CodMagazzino.IsEmpty())
	{
		AfxMessageBox(Testo(_T("Manca il codice magazzino.")));
		SetActionRefused();
		return;
	}
	if (pTesta->f_Esercizio.GetValue() == 0)
	{
		AfxMessageBox(Testo(_T("Manca l'esercizio.")));
		SetActionRefused();
		return;
	}
	if (pTesta->f_Mese.GetValue() < 2)
	{
		AfxMessageBox(Testo(_T("Mese errato.")));
		SetActionRefused();
		return;
	}
	// The current rows are replaced, not merged: example month 5 loads exactly the rows saved for
	// month 4 of this year and warehouse.
	m_pDBTMesi->RemoveAll();
	TKvzMetriQuadriMesi aLetta;
	const DataInt aMesePrec(pTesta->f_Mese.GetValue() - 1);
	LeggiRighe(aLetta, GetReadOnlySqlSession(),
			   {{&aLetta.f_Esercizio, &pTesta->f_Esercizio},
				{&aLetta.f_CodMagazzino, &pTesta->f_CodMagazzino},
				{&aLetta.f_Mese, &aMesePrec}},
			   {&aLetta.f_Ditta, &aLetta.f_ModelloRiclassific}, [&] {
				   TKvzMetriQuadriMesi* pNuova = m_pDBTMesi->Aggiungi();
				   pNuova->f_Anno = aLetta.f_Anno;
				   pNuova->f_Ditta = aLetta.f_Ditta;
				   pNuova->f_ModelloRiclassific = aLetta.f_ModelloRiclassific;
				   pNuova->f_MetriQuadri = aLetta.f_MetriQuadri;
			   });
	// The copied areas are then checked against the current driver: rows it no longer has are
	// zeroed and the descriptions filled in.
	SetModifiedFlag();
	RicalcolaTotale();
	UpdateDataView();
}

BOOL DKvzMetriQuadri::OnOkTransaction()
{
	TKvzMetriQuadriTesta* pTesta = GetMasterRecord();
	const int nMese = pTesta->f_Mese.GetValue();
	// The month is checked before the key, since the key includes it.
	if (pTesta->f_Mese.IsEmpty() || nMese < 1 || nMese > 12)
	{
		AfxMessageBox(Testo(_T("Mese obbligatorio. Indicare valore da 1 a 12")));
		return FALSE;
	}
	// A new month under a key that exists: the reason, before the database's key refuses it.
	if (GetFormMode() == NEW && EsisteChiave(this, *pTesta))
	{
		AfxMessageBox(CString::Formatted(Testo(_T("I metri quadri del magazzino %s esercizio %s mese %d esistono gia'.")),
										 pTesta->f_CodMagazzino.GetString().GetString(),
										 pTesta->f_Esercizio.FormatData().GetString(), nMese),
					  MB_OK | MB_ICONWARNING);
		return FALSE;
	}
	// The entered total is summed again here, so it holds even if no edit event ran.
	double dRighe = 0;
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
		dRighe += m_pDBTMesi->GetRiga(i)->f_MetriQuadri.GetValue();
	pTesta->l_MetriQuadriRighe = dRighe;
	// Rows and declared total may differ by less than the quantity epsilon; a larger gap refuses
	// the save.
	if (std::fabs(pTesta->f_TotaleMetriQuadri.GetValue() - dRighe) >= DataQty::GetStaticEpsilon())
	{
		AfxMessageBox(Testo(_T("Totale metri quadri diverso dal totale dei metri quadri inseriti")));
		return FALSE;
	}
	// Every company the rows name must be reached before anything is written: a save that
	// leaves a company's results out is refused.
	std::set<CString> provate;
	// Each other company is tried once, in row order; the current company and repeats are skipped
	// by the set.
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
	{
		const DataStr& aDitta = m_pDBTMesi->GetRiga(i)->f_Ditta;
		if (KvzConnessioneAzienda::DittaCorrente(aDitta) || !provate.insert(aDitta.GetString()).second)
			continue;
		m_Ditta = aDitta;
		const BOOL bRaggiunta = ConnectDB();
		// The test connection is closed at once; writing opens its own later.
		m_Connessione.Chiudi();
		if (!bRaggiunta)
		{
			// Rows are counted from 1 in the message.
			AfxMessageBox(CString::Formatted(Testo(_T("Riga %d: l'azienda %s non si raggiunge, metri quadri non salvati.")),
											 i + 1, aDitta.GetString().GetString()),
						  MB_OK | MB_ICONERROR);
			return FALSE;
		}
	}
	// Kinds are checked for every row before any row is written.
	if (!RigheDiValoreEsterno())
		return FALSE;
	// Every row is marked storable again before the write, including rows loaded from another
	// month.
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
		m_pDBTMesi->GetRiga(i)->SetStorable();
	return MemorizzaMetriQuadri();
}

// An area goes on a row of kind "Procedura esterna": a row the run computes from its formula
// would lose it at the next run, and the drivers would not read it.
BOOL DKvzMetriQuadri::RigheDiValoreEsterno()
{
	const TKvzMetriQuadriTesta* pTesta = GetMasterRecord();
	kvzappl::ScrittoreValoriEsterni lettore(this, m_Connessione);
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
	{
		const TKvzMetriQuadriMesi& aRiga = *m_pDBTMesi->GetRiga(i);
		std::optional<DWORD> tipo;
		try
		{
			// A database error while reading the kind ends the check and refuses the save.
			tipo = lettore.TipoRiga(aRiga, pTesta->f_CodiceDrivers);
		}
		catch (const SqlException& e)
		{
			e.ShowError(_T(""));
			return FALSE;
		}
		// A row whose target line is not found passes; only a line found with another kind
		// refuses.
		if (!tipo || *tipo == kvzappl::kTipoRigaValoreEsterno.GetValue())
			continue;
		AfxMessageBox(CString::Formatted(Testo(_T("Riga %d: il codice %s del modello %s non è una riga di tipo Procedura "
												  "esterna, la riclassificazione ne riscriverebbe i metri quadri.")),
										 i + 1, pTesta->f_CodiceDrivers.GetString().GetString(),
										 aRiga.f_ModelloRiclassific.GetString().GetString()),
					  MB_OK | MB_ICONERROR);
		return FALSE;
	}
	return TRUE;
}

BOOL DKvzMetriQuadri::ConnectDB()
{
	return m_Connessione.Connetti(m_Ditta);
}

BOOL DKvzMetriQuadri::MemorizzaMetriQuadri()
{
	const TKvzMetriQuadriTesta* pTesta = GetMasterRecord();
	kvzappl::ScrittoreValoriEsterni scrittore(this, m_Connessione);
	BOOL bOk = TRUE;
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
	{
		const TKvzMetriQuadriMesi& aRiga = *m_pDBTMesi->GetRiga(i);
		// The row's company is set as the document's target company before its row is written.
		m_Ditta = aRiga.f_Ditta;
		try
		{
			scrittore.Scrivi(aRiga, pTesta->f_Mese, pTesta->f_CodiceDrivers);
		}
		catch (const SqlException& e)
		{
			e.ShowError(_T(""));
			bOk = FALSE;
		}
	}
	// The save fails on any row error, or when the writer reports a company it could not reach.
	return bOk && scrittore.Irraggiungibili().empty();
}

BOOL DKvzMetriQuadri::CanDoDeleteRecord()
{
	const TKvzMetriQuadriTesta* pTesta = GetMasterRecord();
	CString strModelli;
	for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
	{
		const TKvzMetriQuadriMesi& aRiga = *m_pDBTMesi->GetRiga(i);
		CString strModello = aRiga.f_ModelloRiclassific.GetString();
		// Models in another company are shown as company/model, e.g. rows A (current) and B
		// (company X) give "A, X/B".
		if (!KvzConnessioneAzienda::DittaCorrente(aRiga.f_Ditta))
			strModello = aRiga.f_Ditta.GetString() + "/" + strModello;
		strModelli += (strModelli.IsEmpty() ? "" : ", ") + strModello;
	}
	const CString strMese = CString::Formatted(Testo(_T("Cancellare i metri quadri del magazzino %s, esercizio %d, mese %d")),
											   pTesta->f_CodMagazzino.GetString().GetString(),
											   pTesta->f_Esercizio.GetValue(), pTesta->f_Mese.GetValue());
	const CString strDomanda =
		strModelli.IsEmpty()
			? strMese + "?"
			: strMese + CString::Formatted(Testo(_T(" e azzerare i valori %s che hanno scritto nei modelli %s?")),
										   pTesta->f_CodiceDrivers.GetString().GetString(), strModelli.GetString());
	// No is the default button.
	return AfxMessageBox(strDomanda, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// The areas go with the values they wrote: the next run measures nothing there. A company that
// cannot be reached keeps the month.
BOOL DKvzMetriQuadri::OnDeleteTransaction()
{
	const TKvzMetriQuadriTesta* pTesta = GetMasterRecord();
	kvzappl::ScrittoreValoriEsterni scrittore(this, m_Connessione);
	try
	{
		// The first row whose company cannot be reached refuses the whole delete and is named in
		// the message.
		for (int i = 0; i < m_pDBTMesi->GetSize(); ++i)
			if (!scrittore.Azzera(*m_pDBTMesi->GetRiga(i), pTesta->f_Mese, pTesta->f_CodiceDrivers))
			{
				AfxMessageBox(CString::Formatted(Testo(_T("Riga %d: l'azienda %s non si raggiunge, metri quadri non "
														  "cancellati.")),
												 i + 1, m_pDBTMesi->GetRiga(i)->f_Ditta.GetString().GetString()),
							  MB_OK | MB_ICONERROR);
				return FALSE;
			}
	}
	catch (const SqlException& e)
	{
		e.ShowError(_T(""));
		return FALSE;
	}
	return TRUE;
}

// ---- form --------------------------------------------------------------------------------------

void KvzMetriQuadriKvzMetriQuadriMesiBodyEdit::Customize()
{
	// Columns bind to the grid's record buffer; only the area column is editable.
	auto* pRec = static_cast<TKvzMetriQuadriMesi*>(GetDBT()->GetRecord());
	AddColumn(IDC_KVZMQ_G_ANNO, _T("Anno"), Testo(_T("Anno")), RUNTIME_CLASS(CIntStatic), pRec->f_Anno, 4);
	AddColumn(IDC_KVZMQ_G_DITTA, _T("Ditta"), Testo(_T("Ditta")), RUNTIME_CLASS(CStrStatic), pRec->f_Ditta, 16);
	AddColumn(IDC_KVZMQ_G_MODELLO, _T("ModelloRiclassific"), Testo(_T("Modello")), RUNTIME_CLASS(CStrStatic),
			  pRec->f_ModelloRiclassific, 10);
	AddColumn(IDC_KVZMQ_G_DESCRIZIONE, _T("DescriModello"), Testo(_T("Descrizione")), RUNTIME_CLASS(CStrStatic),
			  pRec->l_DescriModello, 32);
	AddColumn(IDC_KVZMQ_G_METRI, _T("MetriQuadri"), Testo(_T("Metri quadri")), RUNTIME_CLASS(CQuantityEdit),
			  pRec->f_MetriQuadri, 32, 2);
	// Rows come only from the drivers or the previous month; the user cannot add or insert them.
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableOrdering(TRUE, FALSE, FALSE);
}

void KvzMetriQuadriKvzMetriQuadriMesiTabDlg::BuildDataControlLinks()
{
	auto* pDoc = static_cast<DKvzMetriQuadri*>(GetDocument());
	AddLink(IDC_KVZMQ_GRID, _T("KvzMetriQuadriMesi"), RUNTIME_CLASS(KvzMetriQuadriKvzMetriQuadriMesiBodyEdit),
			pDoc->GetDBTKvzMetriQuadriMesi());
}

void DKvzMetriQuadriView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<DKvzMetriQuadri*>(GetDocument());
	// Head fields bind to the master record, and the warehouse edit to the lookup that
	// OnAttachData built.
	TKvzMetriQuadriTesta* pRec = pDoc->GetMasterRecord();
	AddLink(IDC_KVZMQ_ESERCIZIO, Testo(_T("Esercizio")), RUNTIME_CLASS(CIntEdit), &pRec->f_Esercizio);
	AddLink(IDC_KVZMQ_MAGAZZINO, Testo(_T("Magazzino")), RUNTIME_CLASS(CStrEdit), &pRec->f_CodMagazzino,
			pDoc->GetHKLMagazzini());
	AddLink(IDC_KVZMQ_DESCRI_MAGAZZINO, _T("KVZMETRIQUADRI_DESCRIMAGAZZINO"), RUNTIME_CLASS(CStrStatic),
			&pDoc->m_DescriMagazzino);
	AddLink(IDC_KVZMQ_MESE, Testo(_T("Mese")), RUNTIME_CLASS(CIntEdit), &pRec->f_Mese);
	AddButton(IDC_KVZMQ_CARICA_MESE_PREC, Testo(_T("&Carica mese prec.")));
	DataStr* note[] = {&pRec->f_Descrizione1, &pRec->f_Descrizione2, &pRec->f_Descrizione3, &pRec->f_Descrizione4};
	for (UINT i = 0; i < 4; ++i)
		AddLink(IDC_KVZMQ_DESCRIZIONE1 + i, CString::Formatted("Descrizione%u", i + 1), RUNTIME_CLASS(CStrEdit), note[i]);
	AddLink(IDC_KVZMQ_CODICE_DRIVERS, Testo(_T("Codice drivers")), RUNTIME_CLASS(CStrEdit), &pRec->f_CodiceDrivers);
	AddLink(IDC_KVZMQ_TOTALE, Testo(_T("Totale metri quadri")), RUNTIME_CLASS(CQuantityEdit), &pRec->f_TotaleMetriQuadri);
	AddLink(IDC_KVZMQ_TOTALE_RIGHE, Testo(_T("Totale inserito")), RUNTIME_CLASS(CQuantityStatic),
			&pRec->l_MetriQuadriRighe);
	auto* pTabber = static_cast<KvzMetriQuadriTabber*>(
		AddLink(IDC_KVZMQ_TABBER, _T("KvzMetriQuadri"), RUNTIME_CLASS(KvzMetriQuadriTabber), nullptr));
	// The tab is added only when the tab control was created.
	if (pTabber)
		pTabber->AddDialog(RUNTIME_CLASS(KvzMetriQuadriKvzMetriQuadriMesiTabDlg), IDD_KVZMETRIQUADRI_MESI,
						   Testo(_T("Modelli interessati")));
	SetLabels({{_T("KVZMETRIQUADRI_DESCRIMAGAZZINO"), _T("Descrizione magazzino")}});
}
