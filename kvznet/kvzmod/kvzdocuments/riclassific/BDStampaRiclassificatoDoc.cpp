/*
 * Drives a two-tab print form for statement values. On the Modelli tab the user sets a year, a
 * model range, a column and a month range, then loads the matching models. A batch run loads the
 * codes of the selected models into the Codici tab, where the user picks codes and edits their
 * short descriptions. The Stampa button starts an unattended report, which calls back the
 * Kvz_GetNext methods for the selected models, up to 110 code values per model in four slices, and
 * up to nine short descriptions. Values come from CalcolaValoreCodice, which caches each model's
 * sums under a key of year, column and months; m_NrSelezionati follows the count of selected code
 * rows.
 */
#include "kvznet/kvzmod/kvzdocuments/riclassific/BDStampaRiclassificatoDoc.h"

#include <iterator>

#include "kvznet/kvzmod/kvzdbl/ConfermaTransazione.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TDescrizioniBrevi.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TRiclassificato.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Progressivi.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/ReportRows.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvrendoviewer/CRendoDoc.h"

namespace {
// Source name passed to both release assertions in this file.
const char* const kSource = "BDStampaRiclassificatoDoc";
// Rows of this kind are no codes of a statement.
const WORD kTipoRigaEsclusa = 7;

// IDs run on from 32700, each one more than the one before, so a name inserted in the middle
// shifts every ID after it; the message map and the link methods refer to them by name.
enum : UINT
{
	IDC_STAMPA_RICL_TAB = 32700,
	IDC_STAMPA_RICL_STATO_ELAB,
	IDC_STAMPA_RICL_DAL_MODELLO,
	IDC_STAMPA_RICL_AL_MODELLO,
	IDC_STAMPA_RICL_FORMULA,
	IDC_STAMPA_RICL_DAL_ESERCIZIO,
	IDC_STAMPA_RICL_DAL_DAL_MESE,
	IDC_STAMPA_RICL_DAL_AL_MESE,
	IDC_STAMPA_PER_CODICE_NR_SEL,
	IDC_STAMPA_RICL_MODELLI,
	IDC_STAMPA_RICL_MODELLI_SEL,
	IDC_STAMPA_RICL_MODELLI_MODELLO,
	IDC_STAMPA_RICL_MODELLI_DESCRIZIONE,
	IDC_STAMPA_RICL_RIGHE,
	IDC_STAMPA_RICL_RIGHE_SEL,
	IDC_STAMPA_RICL_RIGHE_CODICE,
	IDC_STAMPA_RICL_RIGHE_DESCRIZIONE,
	IDC_STAMPA_RICL_RIGHE_DESCR_BREVE,
	IDC_STAMPA_RICL_CARICA_MODELLI,
	IDC_STAMPA_RICL_SEL_TUTTI,
	IDC_STAMPA_RICL_SEL_NESSUNO,
	IDC_STAMPA_RICL_STAMPA,
};

// Shows a caught SQL exception to the user; the method name goes into the release assertion's
// trace.
void ShowSqlError(const SqlException& e, const char* method)
{
	ASSERT_RELEASE_TRACE(e.IsKindOf(RUNTIME_CLASS(SqlException)), method, kSource);
	e.ShowError();
}
}  // namespace

// Routes value changes of the column, the year and a code row's Sel box, and clicks of the four
// buttons, to their handlers.
BEGIN_MESSAGE_MAP(BDStampaRiclassificatoDoc, CAbstractFormDoc)
	ON_EN_VALUE_CHANGED(IDC_STAMPA_RICL_FORMULA, OnColonnaChanged)
	ON_EN_VALUE_CHANGED(IDC_STAMPA_RICL_DAL_ESERCIZIO, OnEsercizioChanged)
	ON_EN_VALUE_CHANGED(IDC_STAMPA_RICL_RIGHE_SEL, OnSelezionaRiga)
	ON_BN_CLICKED(IDC_STAMPA_RICL_CARICA_MODELLI, OnCaricaModelli)
	ON_BN_CLICKED(IDC_STAMPA_RICL_SEL_TUTTI, OnSelezionaTutti)
	ON_BN_CLICKED(IDC_STAMPA_RICL_SEL_NESSUNO, OnDeselezionaTutti)
	ON_BN_CLICKED(IDC_STAMPA_RICL_STAMPA, OnStampa)
END_MESSAGE_MAP()

Kvz_TRiclassificazioneRighe* DBTStampaRighe::GetCurrentRiga() const
{
	// Null when the grid has no current row; otherwise the row is checked to be a code row before
	// the downcast.
	SqlRecord* p = GetCurrentRow();
	ASSERT_RELEASE_TRACE(!p || p->IsKindOf(RUNTIME_CLASS(Kvz_TRiclassificazioneRighe)), "DBTStampaRighe::GetCurrentRiga",
						 kSource);
	return static_cast<Kvz_TRiclassificazioneRighe*>(p);
}

// Defaults run from month 1 to the application date's month of its year, e.g. a June date gives
// months 1 to 6, with column "0"; both model codes and the column are upper-cased as typed.
BDStampaRiclassificatoDoc::BDStampaRiclassificatoDoc()
	: m_Colonna("0"),
	  m_Esercizio(AfxGetApplicationDate().Year()),
	  m_DalMese(1),
	  m_AlMese(AfxGetApplicationDate().Month()),
	  m_NrSelezionati(0)
{
	m_DalModello.SetUpperCase();
	m_AlModello.SetUpperCase();
	m_Colonna.SetUpperCase();
}

BDStampaRiclassificatoDoc::~BDStampaRiclassificatoDoc() = default;

BOOL BDStampaRiclassificatoDoc::OnAttachData()
{
	SetFormTitle(_T("Stampa riclassificato"));
	// The two grids and the two model lookups are made here;
	// BDStampaRiclassificatoModelli::BuildDataControlLinks binds the model edits to these lookups.
	m_pDBTModelli = std::make_unique<DBTStampaModelli>(this);
	m_pDBTRighe = std::make_unique<DBTStampaRighe>(this);
	m_pHKLDalModello = new KVZ_HKLRiclassificazioneTesta;
	Attach(m_pHKLDalModello, _T("HKLDalModello"));
	m_pHKLAlModello = new KVZ_HKLRiclassificazioneTesta;
	Attach(m_pHKLAlModello, _T("HKLAlModello"));
	return TRUE;
}

BOOL BDStampaRiclassificatoDoc::ControllaColonna()
{
	// Shared by the column's change handler and OnStampa; on an invalid column it warns, puts
	// focus back on the column edit and returns FALSE, which makes OnStampa refuse the print.
	if (kvzdocuments::ColonnaDaStampare(m_Colonna.GetString()).IsValid())
		return TRUE;
	AfxMessageBox(kvzdocuments::kColonnaErrata);
	SetCtrlFocus(IDC_STAMPA_RICL_FORMULA);
	return FALSE;
}

void BDStampaRiclassificatoDoc::OnColonnaChanged()
{
	ControllaColonna();
}

// The model lookups list the chosen year's models, so that a model of that year is accepted.
void BDStampaRiclassificatoDoc::OnEsercizioChanged()
{
	m_pHKLDalModello->SetSelEsercizio(m_Esercizio);
	m_pHKLAlModello->SetSelEsercizio(m_Esercizio);
}

void BDStampaRiclassificatoDoc::OnSelezionaRiga()
{
	const Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetCurrentRiga();
	if (!pRiga)
		return;
	// Runs after the current row's Sel box changed, so the row already holds its new value:
	// checked adds one to the count, unchecked takes one off.
	m_NrSelezionati = m_NrSelezionati + (pRiga->l_Selezionata ? 1 : -1);
	UpdateDataView();
}

void BDStampaRiclassificatoDoc::OnCaricaModelli()
{
	RiempiDBTModelli();
}

void BDStampaRiclassificatoDoc::SelezionaTutti(BOOL bSel)
{
	// Sets every loaded row, then sets the count straight to the row count or zero instead of
	// adding up changes.
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		m_pDBTRighe->GetRiga(i)->l_Selezionata = bSel;
	m_NrSelezionati = bSel ? m_pDBTRighe->GetSize() : 0;
	UpdateDataView();
}

void BDStampaRiclassificatoDoc::OnSelezionaTutti()
{
	SelezionaTutti(TRUE);
}

void BDStampaRiclassificatoDoc::OnDeselezionaTutti()
{
	SelezionaTutti(FALSE);
}

void BDStampaRiclassificatoDoc::RiempiDBTModelli()
{
	// The grid is emptied first, so after a failed query it shows no models.
	m_pDBTModelli->RemoveAll(TRUE);
	try
	{
		Kvz_TRiclassificazioneTesta rec;
		SqlTable t(&rec, GetReadOnlySqlSession(), this);
		t.Open(FALSE);
		t.SelectAll();
		// Filters: year equals p1, model at least p2, and model at most p3 only when a last model
		// is given; values are set after the sort column.
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("p2", rec.f_ModelloRiclassific);
		t.AddFilterColumn(rec.f_ModelloRiclassific, ">=");
		// No last model: every model from the first on.
		if (!m_AlModello.IsEmpty())
		{
			t.AddParam("p3", rec.f_ModelloRiclassific);
			t.AddFilterColumn(rec.f_ModelloRiclassific, "<=");
		}
		t.AddSortColumn(rec.f_ModelloRiclassific);
		t.SetParamValue("p1", m_Esercizio);
		t.SetParamValue("p2", m_DalModello);
		if (!m_AlModello.IsEmpty())
			t.SetParamValue("p3", m_AlModello);
		// Rows reach the grid only after the whole read and Close, so an exception midway leaves
		// the grid empty rather than part-filled.
		std::vector<Kvz_TRiclassificazioneTesta> modelli;
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			modelli.push_back(rec);
		t.Close();
		for (const Kvz_TRiclassificazioneTesta& m : modelli)
			*m_pDBTModelli->AddRecord() = m;
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "BDStampaRiclassificatoDoc::RiempiDBTModelli");
	}
	// The status shows the count even after an error, e.g. "Modelli caricati: 0.".
	m_StatoElab = CString::Formatted("Modelli caricati: %d.", m_pDBTModelli->GetSize());
	UpdateDataView();
}

void BDStampaRiclassificatoDoc::RiempiDBTRighe()
{
	// Clears the code grid before the codes of the models now selected are loaded.
	m_pDBTRighe->RemoveAll(TRUE);
	DimenticaValori();
	try
	{
		// The short descriptions, read once.
		std::map<CString, std::pair<bool, CString>> brevi;
		{
			// Key: code; value: whether the code starts selected and its short description. A code
			// read twice keeps the later read.
			Kvz_TDescrizioniBrevi d;
			SqlTable t(&d, GetReadOnlySqlSession(), this);
			t.Open(FALSE);
			t.SelectAll();
			for (t.Query(); !t.IsEOF(); t.MoveNext())
				brevi[d.f_CodRiclassificato.GetString()] = {d.f_Selezionata != FALSE, d.f_DescrizioneBreve.GetString()};
		}
		Kvz_TRiclassificazioneRighe rec;
		SqlTable t(&rec, GetReadOnlySqlSession(), this);
		t.Open(FALSE);
		t.SelectAll();
		// One query serves every model: p3 excludes rows of kind kTipoRigaEsclusa and is set once,
		// while p1 and p2 are set for each selected model before the query runs again.
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.AddParam("p2", rec.f_ModelloRiclassific);
		t.AddFilterColumn(rec.f_ModelloRiclassific);
		t.AddParam("p3", rec.f_TipoRiga);
		t.AddFilterColumn(rec.f_TipoRiga, "<>");
		// The codes in the order the statement reads (its rows' positions), not the alphabet's.
		t.AddSortColumn(rec.f_Esercizio);
		t.AddSortColumn(rec.f_Posizione);
		t.AddSortColumn(rec.f_CodRiclassificato);
		t.SetParamValue("p3", DataEnum(E_KVZ_TIPORIGA, kTipoRigaEsclusa));
		std::vector<Kvz_TRiclassificazioneRighe> righe;
		for (int m = 0; m < m_pDBTModelli->GetSize(); ++m)
		{
			const Kvz_TRiclassificazioneTesta* pModello = m_pDBTModelli->GetModello(m);
			// Unselected models add no codes; an abort request stops before the next model and
			// keeps the codes read so far.
			if (!pModello->l_Selezionata)
				continue;
			if (GetScheduler()->IsAborted())
				break;
			t.SetParamValue("p1", pModello->f_Esercizio);
			t.SetParamValue("p2", pModello->f_ModelloRiclassific);
			for (t.Query(); !t.IsEOF(); t.MoveNext())
			{
				// A code with no stored record starts unselected with an empty short description.
				auto it = brevi.find(rec.f_CodRiclassificato.GetString());
				rec.l_Selezionata = it != brevi.end() && it->second.first;
				rec.l_DescrizioneBreve = it != brevi.end() ? it->second.second : CString();
				righe.push_back(rec);
			}
		}
		t.Close();
		// Each code once, where it first appears; a later model may give it a short description.
		std::map<CString, int> posizioni;
		for (const Kvz_TRiclassificazioneRighe& r : righe)
		{
			// The stored index is the grid size before AddRecord, which is the new row's position;
			// e.g. codes A, B, A read from two models give grid rows A at 0 and B at 1.
			auto [it, nuovo] = posizioni.try_emplace(r.f_CodRiclassificato.GetString(), m_pDBTRighe->GetSize());
			if (nuovo)
				*m_pDBTRighe->AddRecord() = r;
			else if (Kvz_TRiclassificazioneRighe* p = m_pDBTRighe->GetRiga(it->second); p->l_DescrizioneBreve.IsEmpty())
				p->l_DescrizioneBreve = r.l_DescrizioneBreve;
		}
	}
	catch (const SqlException& e)
	{
		ShowSqlError(e, "BDStampaRiclassificatoDoc::RiempiDBTRighe");
	}
	// The count is rebuilt from the rows actually loaded, also after an error, so it matches the
	// grid.
	int n = 0;
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		n += m_pDBTRighe->GetRiga(i)->l_Selezionata ? 1 : 0;
	m_NrSelezionati = n;
	UpdateDataView();
}

void BDStampaRiclassificatoDoc::OnBatchExecute()
{
	// Nothing runs unless the batch transaction starts.
	if (!StartBatchTransaction())
		return;
	BeginWaitCursor();
	// Codes load only while tab 0 (Modelli) is active; the run then enables and opens tab 1
	// (Codici), the order AddPages gives them.
	if (m_pTabber && m_pTabber->GetActiveTab() == 0)
	{
		RiempiDBTRighe();
		m_pTabber->GetPaginaCodici()->EnableTab(TRUE);
		m_pTabber->SetActiveTab(1);
		m_StatoElab = CString::Formatted("Codici caricati: %d.", m_pDBTRighe->GetSize());
	}
	// Status texts are set in order, so a later one replaces an earlier one: an abort replaces the
	// loaded count, and an unconfirmed transaction replaces both.
	if (GetScheduler()->IsAborted())
		m_StatoElab = _T("Elaborazione interrotta su richiesta utente.");
	EndWaitCursor();
	if (!Kvz_ConfermaTransazione(GetContext()))
	{
		m_StatoElab = _T("Elaborazione non completata: transazione non confermata.");
		m_bBatchNotStarted = true;	// a run that failed is no success
	}
	UpdateDataView();
}

DataMon BDStampaRiclassificatoDoc::CalcolaValoreCodice(const DataStr& aModello, const DataInt& aEsercizio,
													   const DataStr& aCodice)
{
	// Returns zero for an invalid column or a month range running backwards, e.g. from month 5 to
	// month 3.
	const kvzdocuments::ColonnaRisultati colonna = kvzdocuments::ColonnaDaStampare(m_Colonna.GetString());
	if (!colonna.IsValid() || m_DalMese > m_AlMese)
		return DataMon();
	// The cache holds every model's sums for one year, column and month range; e.g. year 2024,
	// months 1 to 3 give "2024|<column>|1|3". A new key drops the whole cache.
	const CString chiave = CString::Formatted("%d|%s|%d|%d", aEsercizio.GetValue(), colonna.valore.GetString(),
											  m_DalMese.GetValue(), m_AlMese.GetValue());
	if (chiave != m_strChiaveValori)
	{
		m_Valori.clear();
		m_strChiaveValori = chiave;
	}
	auto it = m_Valori.find(aModello.GetString());
	if (it == m_Valori.end())
	{
		// A model's codes at once. A month is one row of a code: where several kinds of
		// base-plan data are stored, the first kind counts. The model's rows say which codes take
		// one month alone (kinds 2 and 3, the range's first or last, as the statement prints
		// them; column 9, a running total, its last) and which are progressives, their operands'
		// values combined.
		std::map<CString, WORD> tipi;
		std::map<CString, kvzdocuments::ProgressivoCodice> progressivi;
		// The model's map is made before the read, so after an SQL error it keeps whatever was
		// summed and is not read again until the key changes; it is looked up again to point at
		// the new entry.
		std::map<CString, double>& somme = m_Valori[aModello.GetString()];
		it = m_Valori.find(aModello.GetString());
		try
		{
			Kvz_TRiclassificazioneRighe riga;
			SqlTable r(&riga, GetReadOnlySqlSession(), this);
			r.Open(FALSE);
			r.Select(riga.f_CodRiclassificato);
			r.Select(riga.f_TipoRiga);
			kvzdocuments::SelezionaProgressivo(r, riga);
			r.AddParam("p1", riga.f_Esercizio);
			r.AddFilterColumn(riga.f_Esercizio);
			r.AddParam("p2", riga.f_ModelloRiclassific);
			r.AddFilterColumn(riga.f_ModelloRiclassific);
			r.SetParamValue("p1", aEsercizio);
			r.SetParamValue("p2", aModello);
			for (r.Query(); !r.IsEOF(); r.MoveNext())
			{
				// Kinds 2 and 3 are kept for period handling; any other kind stays out of tipi and
				// later counts as 0. A progressive needs both operand codes.
				const WORD nTipo = riga.f_TipoRiga.GetItemValue();
				if (nTipo == 2 || nTipo == 3)
					tipi[riga.f_CodRiclassificato.GetString()] = nTipo;
				if (nTipo != kTipoRigaEsclusa && !riga.f_CodRiclDividendoProgr.IsEmpty() &&
					!riga.f_CodRiclDivisoreProgr.IsEmpty())
					progressivi[riga.f_CodRiclassificato.GetString()] = kvzdocuments::ProgressivoDellaRiga(riga);
			}
			r.Close();

			Kvz_TRiclassificato rec;
			// pCampo is the record field named by the column, so the query reads only the code,
			// month, data kind and that one value.
			DataObj* pCampo = rec.GetDataObjFromColumnName(colonna.valore);
			SqlTable t(&rec, GetReadOnlySqlSession(), this);
			t.Open(FALSE);
			t.Select(rec.f_CodRiclassificato);
			t.Select(rec.f_Mese);
			t.Select(rec.f_TipoDatoPianoBase);
			t.Select(*pCampo);
			kvzdocuments::FiltraRisultati(t, rec, aEsercizio, aModello, m_DalMese, m_AlMese);
			// Sorting by code, month and data kind groups each code's rows and puts a month's
			// first kind first, which the loop below depends on.
			t.AddSortColumn(rec.f_CodRiclassificato);
			t.AddSortColumn(rec.f_Mese);
			t.AddSortColumn(rec.f_TipoDatoPianoBase);
			const int nDal = m_DalMese, nAl = m_AlMese;
			CString ultimo;
			int nUltimoMese = 0;
			double* pSomma = nullptr;
			WORD nTipo = 0;
			for (t.Query(); !t.IsEOF(); t.MoveNext())
			{
				const CString& codice = rec.f_CodRiclassificato.GetString();
				const int nMese = rec.f_Mese;
				// A new code resets the sum pointer and its period kind; within a code a repeat of
				// the last month is skipped, so only a month's first kind counts. E.g. rows (month
				// 1, 10), (month 1, 5), (month 2, 7) sum to 17; with kind 3 and the range ending
				// at month 2, only 7 counts.
				if (!pSomma || codice != ultimo)
				{
					ultimo = codice;
					pSomma = &somme[codice];
					auto k = tipi.find(codice);
					nTipo = kvzdocuments::TipoPerPeriodo(k == tipi.end() ? WORD(0) : k->second, m_Colonna.GetString());
				}
				else if (nMese == nUltimoMese)
					continue;
				// Set before the period test, so a month skipped there also blocks its later
				// kinds.
				nUltimoMese = nMese;
				if ((nTipo == 2 && nMese != nDal) || (nTipo == 3 && nMese != nAl))
					continue;
				*pSomma += static_cast<DataDbl*>(pCampo)->GetValue();
			}
		}
		catch (const SqlException& e)
		{
			ShowSqlError(e, "BDStampaRiclassificatoDoc::CalcolaValoreCodice");
		}
		if (!progressivi.empty())
		{
			// Progressives are computed from a copy of the summed values, so no operand is read
			// from a progressive already rewritten in this loop; an operand with no sum counts as
			// 0.
			const std::map<CString, double> proprie = somme;
			kvzdocuments::ProgressiviCalcolati calcolo(progressivi, [&](const CString& codice) {
				auto x = proprie.find(codice);
				return x == proprie.end() ? 0.0 : x->second;
			});
			for (const auto& [codice, p] : progressivi)
				somme[codice] = calcolo.Valore(codice);
			// Each note from the calculation becomes a warning message.
			for (const CString& nota : calcolo.Note())
				Message(nota, CMessages::MSG_WARNING);
		}
	}
	// A code with no sum comes back as 0.
	auto v = it->second.find(aCodice.GetString());
	return DataMon(v == it->second.end() ? 0.0 : v->second);
}

DataBool BDStampaRiclassificatoDoc::Kvz_GetNextModelloPerStampa(DataInt nRiga, DataStr& aModello, DataStr& aDescrizione)
{
	// nRiga is a model grid index: outside the grid the result is FALSE; an unselected model gives
	// TRUE with an empty model code and leaves the description as it was.
	const int i = nRiga;
	if (i < 0 || i >= m_pDBTModelli->GetSize())
		return DataBool(FALSE);
	const Kvz_TRiclassificazioneTesta* p = m_pDBTModelli->GetModello(i);
	if (p->l_Selezionata)
	{
		aModello = p->f_ModelloRiclassific;
		aDescrizione = p->f_Descrizione;
	}
	else
		aModello = DataStr();
	return DataBool(TRUE);
}

DataBool BDStampaRiclassificatoDoc::CodiciPerStampa(const DataStr& aModello, int nPrimo,
													const std::vector<DataMon*>& importi)
{
	// Every slot starts at zero, so slots past the last selected code print zero.
	for (DataMon* p : importi)
		*p = DataMon();
	int k = 0;
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
	{
		const Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRiga(i);
		// k counts selected rows from 1; the first nPrimo are skipped and the next fill the slots
		// in order, e.g. with nPrimo 35 the 36th selected code goes to slot 0.
		if (!pRiga->l_Selezionata || ++k <= nPrimo)
			continue;
		const size_t n = static_cast<size_t>(k - nPrimo - 1);
		// Stops once every slot is filled.
		if (n >= importi.size())
			break;
		*importi[n] = CalcolaValoreCodice(aModello, pRiga->f_Esercizio, pRiga->f_CodRiclassificato);
	}
	return DataBool(TRUE);
}

DataBool BDStampaRiclassificatoDoc::Kvz_GetNextCodiciPerStampa_1(DataStr aModello, DataMon& aImporto1, DataMon& aImporto2, DataMon& aImporto3, DataMon& aImporto4, DataMon& aImporto5, DataMon& aImporto6, DataMon& aImporto7, DataMon& aImporto8, DataMon& aImporto9, DataMon& aImporto10, DataMon& aImporto11, DataMon& aImporto12, DataMon& aImporto13, DataMon& aImporto14, DataMon& aImporto15, DataMon& aImporto16, DataMon& aImporto17, DataMon& aImporto18, DataMon& aImporto19, DataMon& aImporto20, DataMon& aImporto21, DataMon& aImporto22, DataMon& aImporto23, DataMon& aImporto24, DataMon& aImporto25, DataMon& aImporto26, DataMon& aImporto27, DataMon& aImporto28, DataMon& aImporto29, DataMon& aImporto30, DataMon& aImporto31, DataMon& aImporto32, DataMon& aImporto33, DataMon& aImporto34, DataMon& aImporto35)
{
	// First slice: selected codes 1 to 35.
	return CodiciPerStampa(aModello, 0, {&aImporto1, &aImporto2, &aImporto3, &aImporto4, &aImporto5, &aImporto6, &aImporto7, &aImporto8, &aImporto9, &aImporto10, &aImporto11, &aImporto12, &aImporto13, &aImporto14, &aImporto15, &aImporto16, &aImporto17, &aImporto18, &aImporto19, &aImporto20, &aImporto21, &aImporto22, &aImporto23, &aImporto24, &aImporto25, &aImporto26, &aImporto27, &aImporto28, &aImporto29, &aImporto30, &aImporto31, &aImporto32, &aImporto33, &aImporto34, &aImporto35});
}

DataBool BDStampaRiclassificatoDoc::Kvz_GetNextCodiciPerStampa_2(DataStr aModello, DataMon& aImporto1, DataMon& aImporto2, DataMon& aImporto3, DataMon& aImporto4, DataMon& aImporto5, DataMon& aImporto6, DataMon& aImporto7, DataMon& aImporto8, DataMon& aImporto9, DataMon& aImporto10, DataMon& aImporto11, DataMon& aImporto12, DataMon& aImporto13, DataMon& aImporto14, DataMon& aImporto15, DataMon& aImporto16, DataMon& aImporto17, DataMon& aImporto18, DataMon& aImporto19, DataMon& aImporto20, DataMon& aImporto21, DataMon& aImporto22, DataMon& aImporto23, DataMon& aImporto24, DataMon& aImporto25, DataMon& aImporto26, DataMon& aImporto27, DataMon& aImporto28, DataMon& aImporto29, DataMon& aImporto30, DataMon& aImporto31, DataMon& aImporto32, DataMon& aImporto33, DataMon& aImporto34, DataMon& aImporto35)
{
	// Second slice: selected codes 36 to 70.
	return CodiciPerStampa(aModello, 35, {&aImporto1, &aImporto2, &aImporto3, &aImporto4, &aImporto5, &aImporto6, &aImporto7, &aImporto8, &aImporto9, &aImporto10, &aImporto11, &aImporto12, &aImporto13, &aImporto14, &aImporto15, &aImporto16, &aImporto17, &aImporto18, &aImporto19, &aImporto20, &aImporto21, &aImporto22, &aImporto23, &aImporto24, &aImporto25, &aImporto26, &aImporto27, &aImporto28, &aImporto29, &aImporto30, &aImporto31, &aImporto32, &aImporto33, &aImporto34, &aImporto35});
}

DataBool BDStampaRiclassificatoDoc::Kvz_GetNextCodiciPerStampa_3(DataStr aModello, DataMon& aImporto1, DataMon& aImporto2, DataMon& aImporto3, DataMon& aImporto4, DataMon& aImporto5, DataMon& aImporto6, DataMon& aImporto7, DataMon& aImporto8, DataMon& aImporto9, DataMon& aImporto10, DataMon& aImporto11, DataMon& aImporto12, DataMon& aImporto13, DataMon& aImporto14, DataMon& aImporto15, DataMon& aImporto16, DataMon& aImporto17, DataMon& aImporto18, DataMon& aImporto19, DataMon& aImporto20, DataMon& aImporto21, DataMon& aImporto22, DataMon& aImporto23, DataMon& aImporto24, DataMon& aImporto25, DataMon& aImporto26, DataMon& aImporto27, DataMon& aImporto28, DataMon& aImporto29)
{
	// Third slice: selected codes 71 to 99, in 29 slots.
	return CodiciPerStampa(aModello, 70, {&aImporto1, &aImporto2, &aImporto3, &aImporto4, &aImporto5, &aImporto6, &aImporto7, &aImporto8, &aImporto9, &aImporto10, &aImporto11, &aImporto12, &aImporto13, &aImporto14, &aImporto15, &aImporto16, &aImporto17, &aImporto18, &aImporto19, &aImporto20, &aImporto21, &aImporto22, &aImporto23, &aImporto24, &aImporto25, &aImporto26, &aImporto27, &aImporto28, &aImporto29});
}

DataBool BDStampaRiclassificatoDoc::Kvz_GetNextCodiciPerStampa_4(DataStr aModello, DataMon& aImporto1, DataMon& aImporto2, DataMon& aImporto3, DataMon& aImporto4, DataMon& aImporto5, DataMon& aImporto6, DataMon& aImporto7, DataMon& aImporto8, DataMon& aImporto9, DataMon& aImporto10, DataMon& aImporto11)
{
	// Last slice: selected codes 100 to 110.
	return CodiciPerStampa(aModello, 99, {&aImporto1, &aImporto2, &aImporto3, &aImporto4, &aImporto5, &aImporto6, &aImporto7, &aImporto8, &aImporto9, &aImporto10, &aImporto11});
}

DataBool BDStampaRiclassificatoDoc::Kvz_CancellaSelezionati()
{
	// Each selected row's short description is written to the short-description table with
	// autocommit on, then the row leaves the grid; unselected rows stay.
	Kvz_TUDescrizioniBrevi updater(this, GetMessages());
	updater.SetSqlSession(GetUpdatableSqlSession());
	updater.SetAutocommit(TRUE);
	for (int i = 0; i < m_pDBTRighe->GetSize();)
	{
		Kvz_TRiclassificazioneRighe* pRiga = m_pDBTRighe->GetRiga(i);
		// i advances only over unselected rows.
		if (!pRiga->l_Selezionata)
		{
			++i;
			continue;
		}
		try
		{
			// A code without a record gets one, with its own code as the key.
			const TableReader::FindResult r = updater.FindRecord(pRiga->f_CodRiclassificato, FALSE);
			Kvz_TDescrizioniBrevi* pBreve = updater.GetRecord();
			if (r == TableReader::NOT_FOUND)
				pBreve->f_CodRiclassificato = pRiga->f_CodRiclassificato;
			pBreve->f_DescrizioneBreve = pRiga->l_DescrizioneBreve;
			updater.UpdateRecord();
		}
		catch (const SqlException& e)
		{
			// After an SQL error is shown, the row is still removed.
			ShowSqlError(e, "BDStampaRiclassificatoDoc::Kvz_CancellaSelezionati");
		}
		// The next row moves into this place.
		m_pDBTRighe->RemoveRecord(i);
	}
	// Every selected row has been removed, so the count is zero.
	m_NrSelezionati = 0;
	UpdateDataView();
	return DataBool(TRUE);
}

void BDStampaRiclassificatoDoc::OnStampa()
{
	// A print that is not made fails the button, whatever stopped it.
	if (!ControllaColonna())
	{
		SetActionRefused();
		return;
	}
	// A print needs at least one selected code.
	if (m_NrSelezionati <= 0)
	{
		AfxMessageBox("Selezionare i codici da stampare.");
		SetActionRefused();
		return;
	}
	CPlvCommandInterface* pCmd = AfxGetPlvCmdManager();
	// Without a command manager or report engine the warning goes to the messages, not a box, and
	// the button is refused.
	if (!pCmd || !AfxGetReportEngine())
	{
		Message("Stampa non eseguita: nessun motore di stampa disponibile.", CMessages::MSG_WARNING);
		SetActionRefused();
		return;
	}
	// The values are read again for each print.
	DimenticaValori();
	// Up to kMaxCodiciStampaBreve selected codes use the short report, more the extended one;
	// m_strUltimoReport keeps the choice.
	m_strUltimoReport = m_NrSelezionati <= kMaxCodiciStampaBreve ? kReportPerCodice : kReportPerCodiceEstesa;
	auto pInfo = std::make_unique<CRendoInfo>();
	pInfo->SetNamespace(CPLVNamespace(m_strUltimoReport));
	pInfo->AddReport(CPLVNamespace(m_strUltimoReport));
	// The report gets the year, months and column as parameters.
	pInfo->AddParam("w_EsercInput", m_Esercizio);
	pInfo->AddParam("w_DalMeseInput", m_DalMese);
	pInfo->AddParam("w_AlMeseInput", m_AlMese);
	pInfo->AddParam("w_ColonnaInput", m_Colonna);
	// The chosen codes, one a line in print order: a column each, zero or not.
	CString codici;
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		if (const Kvz_TRiclassificazioneRighe* p = m_pDBTRighe->GetRiga(i); p->l_Selezionata)
		{
			if (!codici.IsEmpty())
				codici += '\n';
			codici += p->f_CodRiclassificato.GetString();
		}
	pInfo->AddParam("w_CodiciSelezionati", DataStr(codici));
	// File name from the year and zero-padded months, e.g. year 2024 from 3 to 9 gives
	// "2024_03-09".
	pInfo->m_strFileName = CString::Formatted("%d_%02d-%02d", m_Esercizio.GetValue(), m_DalMese.GetValue(), m_AlMese.GetValue());
	// No prompt dialog; the report runs unattended.
	pInfo->m_bShowAskDialog = FALSE;
	pInfo->m_bUnattended = TRUE;
	// RunReport receives the info object released from the unique_ptr; a report that comes back is
	// handed to ReleaseReport, while a null result refuses the button.
	if (CRendoDoc* pReport = pCmd->RunReport(pInfo.release(), this))
		pCmd->ReleaseReport(pReport);
	else
		SetActionRefused();
}

DataBool BDStampaRiclassificatoDoc::Kvz_GetNextDescrizioniPerStampa(DataStr& aDescr1, DataStr& aDescr2,
																	DataStr& aDescr3, DataStr& aDescr4,
																	DataStr& aDescr5, DataStr& aDescr6,
																	DataStr& aDescr7, DataStr& aDescr8,
																	DataStr& aDescr9)
{
	// The nine slots start empty and take the short descriptions of the first nine selected rows
	// in grid order; later selected rows are ignored.
	DataStr* descr[] = {&aDescr1, &aDescr2, &aDescr3, &aDescr4, &aDescr5, &aDescr6, &aDescr7, &aDescr8, &aDescr9};
	for (DataStr* p : descr)
		*p = DataStr();
	size_t next = 0;
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		if (m_pDBTRighe->GetRiga(i)->l_Selezionata && next < std::size(descr))
			*descr[next++] = m_pDBTRighe->GetRiga(i)->l_DescrizioneBreve;
	return DataBool(TRUE);
}

void CTabberStampaRicl::AddPages()
{
	// Tab 0 is Modelli and tab 1 Codici, the order OnBatchExecute and the view's setup rely on.
	AddDialog(RUNTIME_CLASS(BDStampaRiclassificatoModelli), 0, _T("Modelli"));
	AddDialog(RUNTIME_CLASS(CStampaRiclassificatoDlg), 0, _T("Codici"));
}

void BDStampaRiclassificatoModelli::BuildDataControlLinks()
{
	auto* pDoc = static_cast<BDStampaRiclassificatoDoc*>(GetDocument());
	// The year edit takes the year field rule; the two model edits carry the lookups made in
	// OnAttachData, whose year OnEsercizioChanged keeps in step.
	AddLink(IDC_STAMPA_RICL_DAL_ESERCIZIO, _T("Esercizio"), RUNTIME_CLASS(CIntEdit), &pDoc->m_Esercizio);
	pDoc->m_Esercizio.SetFieldRule(FieldRule::AnYear());
	AddLink(IDC_STAMPA_RICL_DAL_MODELLO, _T("Dal modello"), RUNTIME_CLASS(CStrEdit), &pDoc->m_DalModello,
			pDoc->m_pHKLDalModello);
	AddLink(IDC_STAMPA_RICL_AL_MODELLO, _T("Al modello"), RUNTIME_CLASS(CStrEdit), &pDoc->m_AlModello,
			pDoc->m_pHKLAlModello);
	AddLink(IDC_STAMPA_RICL_FORMULA, _T("Colonna"), RUNTIME_CLASS(CStrEdit), &pDoc->m_Colonna);
	AddLink(IDC_STAMPA_RICL_DAL_DAL_MESE, _T("Dal mese"), RUNTIME_CLASS(CIntEdit), &pDoc->m_DalMese);
	AddLink(IDC_STAMPA_RICL_DAL_AL_MESE, _T("Al mese"), RUNTIME_CLASS(CIntEdit), &pDoc->m_AlMese);
	AddButton(IDC_STAMPA_RICL_CARICA_MODELLI, _T("Carica modelli"));
	AddLink(IDC_STAMPA_RICL_MODELLI, _T("Modelli stampa riclassificato"), RUNTIME_CLASS(CStampaRiclassificatoModelliEdit),
			pDoc->GetDBTModelli());
	// Status label bound to m_StatoElab, which the load and batch methods fill.
	AddLink(IDC_STAMPA_RICL_STATO_ELAB, _T("STAMPA_RICL_STATO_ELAB"), RUNTIME_CLASS(CStrStatic), &pDoc->m_StatoElab);
	SetLabels({{_T("STAMPA_RICL_STATO_ELAB"), _T("Stato elaborazione")}});
}

void CStampaRiclassificatoDlg::BuildDataControlLinks()
{
	auto* pDoc = static_cast<BDStampaRiclassificatoDoc*>(GetDocument());
	// Shows m_NrSelezionati as a read-only number.
	AddLink(IDC_STAMPA_PER_CODICE_NR_SEL, _T("Codici selezionati"), RUNTIME_CLASS(CIntStatic), &pDoc->m_NrSelezionati);
	AddButton(IDC_STAMPA_RICL_SEL_TUTTI, _T("Seleziona tutti"));
	AddButton(IDC_STAMPA_RICL_SEL_NESSUNO, _T("Deseleziona tutti"));
	AddLink(IDC_STAMPA_RICL_RIGHE, _T("Stampa riclassificato"), RUNTIME_CLASS(CStampaRiclassificatoEdit),
			pDoc->GetDBTRighe());
	AddButton(IDC_STAMPA_RICL_STAMPA, _T("Stampa"));
}

void CStampaRiclassificatoModelliEdit::Customize()
{
	auto* pRec = static_cast<Kvz_TRiclassificazioneTesta*>(GetDBT()->GetRecord());
	// Only the Sel box is editable, and the user can't add, insert or delete model rows.
	AddColumn(IDC_STAMPA_RICL_MODELLI_SEL, _T("Sel"), _T("Sel"), RUNTIME_CLASS(CBoolButton), pRec->l_Selezionata, 3);
	AddColumn(IDC_STAMPA_RICL_MODELLI_MODELLO, _T("Modello"), _T("Modello"), RUNTIME_CLASS(CStrStatic),
			  pRec->f_ModelloRiclassific, 10);
	AddColumn(IDC_STAMPA_RICL_MODELLI_DESCRIZIONE, _T("Descrizione"), _T("Descrizione"), RUNTIME_CLASS(CStrStatic),
			  pRec->f_Descrizione, 30);
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
}

void CStampaRiclassificatoEdit::Customize()
{
	auto* pRec = static_cast<Kvz_TRiclassificazioneRighe*>(GetDBT()->GetRecord());
	// The Sel box carries the ID the message map ties to OnSelezionaRiga, so each tick updates the
	// count.
	AddColumn(IDC_STAMPA_RICL_RIGHE_SEL, _T("Sel"), _T("Sel"), RUNTIME_CLASS(CBoolButton), pRec->l_Selezionata, 3);
	AddColumn(IDC_STAMPA_RICL_RIGHE_CODICE, _T("Modello"), _T("Codice"), RUNTIME_CLASS(CStrStatic),
			  pRec->f_CodRiclassificato, 10);
	AddColumn(IDC_STAMPA_RICL_RIGHE_DESCRIZIONE, _T("Descrizione"), _T("Descrizione"), RUNTIME_CLASS(CStrStatic),
			  pRec->f_Descrizione, 30, 2);
	// The short description is the only editable text; Kvz_CancellaSelezionati writes it to the
	// table.
	AddColumn(IDC_STAMPA_RICL_RIGHE_DESCR_BREVE, _T("DescrizioneBreve"), _T("Descrizione breve"), RUNTIME_CLASS(CStrEdit),
			  pRec->l_DescrizioneBreve, 15);
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
	SetMultipleLinesPerRow(TRUE);
	EnableOrdering(TRUE);
}

void BDStampaRiclassificatoView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<BDStampaRiclassificatoDoc*>(GetDocument());
	// If the tabber link fails, the document gets no tabber and OnBatchExecute loads no codes.
	auto* pTabber = static_cast<CTabberStampaRicl*>(
		AddLink(IDC_STAMPA_RICL_TAB, _T("STAMPA_RICL_TAB"), RUNTIME_CLASS(CTabberStampaRicl), nullptr));
	if (!pTabber)
		return;
	pTabber->AddPages();
	pTabber->SetActiveTab(0);
	// Codici stays disabled until a batch run loads codes; SetTabber hands the document the tabber
	// it uses for that.
	pTabber->GetPaginaCodici()->EnableTab(FALSE);
	pDoc->SetTabber(pTabber);
}
