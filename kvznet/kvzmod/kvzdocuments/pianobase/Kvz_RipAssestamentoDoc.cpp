/*
 * Lets the user spread an adjustment total over the months by percentage, over the year or by
 * quarter, and then writes each month's amount back into the calling adjustments document. The DBT
 * holds the month rows. RiempiDBT fills them from the account, year and month that
 * PrendiDalChiamante copied from the caller. Ripartisci turns the typed values into percentages
 * and amounts. OnConferma copies each amount to the caller's row of the same month, stores a copy
 * of the rows as the caller's pending spread, and closes. The view binds the grid and the
 * read-only totals, then loads the rows.
 */
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_RipAssestamentoDoc.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "kvznet/kvzmod/kvzcomponents/general.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CAssestamentoDoc.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"

namespace {
const char* const kSource = "Kvz_RipAssestamentoDoc";

// Only a value above the money epsilon counts as positive, so a tiny positive residue is not.
bool Positivo(const DataMon& v)
{
	return v > GetMonEpsilon();
}

// Any value within the epsilon on either side is zero, so +5 and -5 summing to a floating residue
// still count as cancelling out.
bool Nullo(double v)
{
	return std::fabs(v) <= GetMonEpsilon();
}
}  // namespace

// ---- months ------------------------------------------------------------------------------------

Kvz_DBTRipAssestamento::Kvz_DBTRipAssestamento(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TRipartizioniAssestamento::GetThisClass(), pDocument, _T("DBTRipAssestamento"), TRUE, FALSE)
{
}

Kvz_TRipartizioniAssestamento* Kvz_DBTRipAssestamento::GetCurrentRecord() const
{
	// A null current row is allowed and returned as null; a row of any other class would make the
	// cast invalid.
	ASSERT_RELEASE_TRACE(!GetCurrentRow() || GetCurrentRow()->IsKindOf(Kvz_TRipartizioniAssestamento::GetThisClass()),
						 "Kvz_DBTRipAssestamento::GetCurrentRecord", kSource);
	return static_cast<Kvz_TRipartizioniAssestamento*>(GetCurrentRow());
}

void Kvz_DBTRipAssestamento::OnPreparePrimaryKey(int, SqlRecord* pRec)
{
	ASSERT_RELEASE_TRACE(pRec->IsKindOf(Kvz_TRipartizioniAssestamento::GetThisClass()),
						 "Kvz_DBTRipAssestamento::OnPreparePrimaryKey", kSource);
	auto* pDoc = static_cast<Kvz_RipAssestamentoDoc*>(GetDocument());
	auto* pMese = static_cast<Kvz_TRipartizioniAssestamento*>(pRec);
	// Each new row takes the document's year and account, so its key matches the rows loaded for
	// that account and year.
	pMese->f_Anno = pDoc->GetAnno();
	pMese->f_ContoKvz = pDoc->GetContoKvz();
	pDoc->UpdateDataView();
}

void Kvz_DBTRipAssestamento::OnAfterDeleteRow(int)
{
	// The caller's pending spreads change only when the spread is confirmed.
	auto* pDoc = static_cast<Kvz_RipAssestamentoDoc*>(GetDocument());
	pDoc->m_bModificato = TRUE;
	pDoc->RicalcolaSommaPercentuali();
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_RipAssestamentoDoc, Kvz_AssestamentoFiglioDoc)
	ON_EN_VALUE_CHANGED(IDC_ASSEST_RIP_PERC, OnPercentualeChanged)
	ON_BN_CLICKED(IDC_ASSEST_RIP_CALCOLA, OnCalcola)
	ON_BN_CLICKED(IDC_ASSEST_RIP_DELETE_ALL, OnCancellaTutto)
	ON_BN_CLICKED(IDC_ASSEST_RIP_OK, OnConferma)
	ON_BN_CLICKED(IDC_ASSEST_RIP_ANNULLA, OnAnnulla)
END_MESSAGE_MAP()

Kvz_RipAssestamentoDoc::Kvz_RipAssestamentoDoc() : m_bPerTotale(FALSE)
{
	m_SommaPercentuali.SetReadOnly(TRUE);
	for (DataMon& t : m_Trimestri)
		t.SetReadOnly(TRUE);
}

Kvz_RipAssestamentoDoc::~Kvz_RipAssestamentoDoc() = default;

const char* Kvz_RipAssestamentoDoc::Sorgente() const
{
	return kSource;
}

// Returns FALSE when the caller has no month rows. Otherwise the caller's current row (the first
// if none is selected) gives the account, the year and the month under which the spread is kept.
BOOL Kvz_RipAssestamentoDoc::PrendiDalChiamante(Kvz_CAssestamentoDoc& aChiamante)
{
	Kvz_DBTRighePianoBase* pRighe = aChiamante.GetDBTRighe();
	// Without months there is nothing to spread over.
	if (pRighe->GetSize() == 0)
		return FALSE;
	if (pRighe->GetCurrentRowIdx() < 0)
		pRighe->SetCurrentRow(0);
	const Kvz_TEnhPianoBaseRighe* pRiga = pRighe->GetCurrentRiga();
	m_TotaleDaRipartire = aChiamante.m_Totale;
	m_bPerTotale = aChiamante.m_bRipartTotale;
	m_Trimestri = aChiamante.m_Trimestri;
	// The copied quarter totals are made read-only again, as in the constructor.
	for (DataMon& t : m_Trimestri)
		t.SetReadOnly(TRUE);
	m_ContoKvz = pRiga->f_ContoKvz;
	m_Anno = pRiga->f_Esercizio;
	m_MeseChiamante = pRiga->f_Mese;
	return TRUE;
}

BOOL Kvz_RipAssestamentoDoc::OnAttachData()
{
	SetFormTitle(Testo(_T("Ripartizioni in percentuale assestamento")));
	// m_pDBT exists only from here on; every method that uses it needs this call first.
	m_pDBT = std::make_unique<Kvz_DBTRipAssestamento>(this);
	return TRUE;
}

void Kvz_RipAssestamentoDoc::SganciaDalChiamante(Kvz_CAssestamentoDoc& aChiamante)
{
	aChiamante.SetDocRipartizione(nullptr);
}

// Appends twelve rows, months 1 to 12, each with the document's account and year.
void Kvz_RipAssestamentoDoc::CreaMesi()
{
	for (int m = 1; m <= 12; ++m)
	{
		auto* pMese = static_cast<Kvz_TRipartizioniAssestamento*>(m_pDBT->AddRecord());
		pMese->f_ContoKvz = m_ContoKvz;
		pMese->f_Anno = m_Anno;
		pMese->f_Mese = m;
		pMese->SetStorable(TRUE);
	}
}

void Kvz_RipAssestamentoDoc::RiempiDBT()
{
	m_bCaricamento = TRUE;
	// Clearing first means a reload never duplicates rows.
	m_pDBT->RemoveAll(TRUE);
	// A spread already confirmed into the caller for this month takes precedence over the table,
	// so an unsaved confirmation reappears. Each pending record is copied by value into a new row.
	if (const Kvz_ArrayRipartizioniRiga* pPendenti =
			m_pChiamante ? m_pChiamante->GetArrayRipartizioni(m_MeseChiamante) : nullptr)
		for (int i = 0; i < pPendenti->GetSize(); ++i)
			*m_pDBT->AddRecord() = *pPendenti->GetAt(i);
	else
	{
		try
		{
			Kvz_TRipartizioniAssestamento rec;
			SqlTable table(&rec, GetReadOnlySqlSession(), this);
			table.Open(FALSE, FALSE, TRUE);
			table.SelectAll();
			table.AddParam(_T("p1"), rec.f_ContoKvz);
			table.AddFilterColumn(rec.f_ContoKvz);
			table.AddParam(_T("p3"), rec.f_Anno);
			table.AddFilterColumn(rec.f_Anno);
			table.AddSortColumn(rec.f_Mese);
			table.SetParamValue(_T("p1"), m_ContoKvz);
			table.SetParamValue(_T("p3"), m_Anno);
			for (table.Query(); !table.IsEOF(); table.MoveNext())
				*m_pDBT->AddRecord() = rec;
			table.Close();
		}
		catch (const SqlException& e)
		{
			ASSERT_RELEASE_TRACE(e.IsKindOf(SqlException::GetThisClass()), "Kvz_RipAssestamentoDoc::RiempiDBT", kSource);
			e.ShowError();
		}
		if (m_pDBT->GetSize() == 0)
			CreaMesi();
	}
	m_bCaricamento = FALSE;
	// This can only be reached through an empty pending array, which still leaves one row to edit.
	if (m_pDBT->GetSize() == 0)
		m_pDBT->AddRecord()->SetStorable(TRUE);
	RicalcolaSommaPercentuali();
	UpdateDataView();
}

// Sums the percentage of every row, whatever its month.
void Kvz_RipAssestamentoDoc::RicalcolaSommaPercentuali()
{
	double somma = 0;
	for (int i = 0; i < m_pDBT->GetSize(); ++i)
		somma += m_pDBT->GetMese(i)->f_Percentuale;
	m_SommaPercentuali = somma;
	UpdateDataView();
}

// Months 1–3 map to index 0 and 10–12 to index 3; for example, 8 gives (8-1)/3 = 2. Any month
// outside 1–12 gets null.
const DataMon* Kvz_RipAssestamentoDoc::TrimestreDi(int nMese) const
{
	return nMese >= 1 && nMese <= 12 ? &m_Trimestri[static_cast<size_t>((nMese - 1) / 3)] : nullptr;
}

// If the values of the year and of every quarter all sum to zero, the typed percentages are used
// as they stand. Otherwise each positive value's percentage is its share of the year's sum (by
// total) or of its quarter's sum. Example: Q2 values 3, 1, -1 give a divisor of 3, so April gets
// 100 and May 33.333, while June, being negative, keeps its own.
void Kvz_RipAssestamentoDoc::Ripartisci()
{
	m_SommaPercentuali = 0.0;
	if (m_pDBT->GetSize() == 0)
		return;
	// The sums of the values over the year and over each quarter, by the rows' months.
	double s = 0;
	std::array<double, 4> q{};
	for (int i = 0; i < m_pDBT->GetSize(); ++i)
	{
		const Kvz_TRipartizioniAssestamento* pMese = m_pDBT->GetMese(i);
		s += pMese->f_Dati;
		if (pMese->f_Mese >= 1 && pMese->f_Mese <= 12)
			q[static_cast<size_t>((int(pMese->f_Mese) - 1) / 3)] += pMese->f_Dati;
	}
	// With +5 in January and -5 in April, s is 0 but q[0]=5 and q[1]=-5, so this is false and the
	// value path runs.
	const bool bPercentualiDigitate = Nullo(s) && Nullo(q[0]) && Nullo(q[1]) && Nullo(q[2]) && Nullo(q[3]);
	double somma = 0;
	// The months of each total spread (the year, or a quarter), so that they add up to it to the cent.
	std::map<int, std::vector<Kvz_TRipartizioniAssestamento*>> gruppi;
	for (int i = 0; i < m_pDBT->GetSize(); ++i)
	{
		Kvz_TRipartizioniAssestamento* pMese = m_pDBT->GetMese(i);
		const DataMon* pTrimestre = TrimestreDi(pMese->f_Mese);
		// The base is the total when spreading by total, otherwise the month's quarter total, or 0
		// for a month outside 1–12.
		const double base = m_bPerTotale ? double(m_TotaleDaRipartire) : pTrimestre ? double(*pTrimestre) : 0.0;
		const int nGruppo = m_bPerTotale || !pTrimestre ? -1 : (int(pMese->f_Mese) - 1) / 3;
		if (bPercentualiDigitate)
		{
			// A percentage within the percentage epsilon gives no amount and keeps the month out
			// of the rounding groups.
			if (std::fabs(pMese->f_Percentuale) <= DataPerc::GetStaticEpsilon())
			{
				pMese->f_Rateo = 0.0;
				continue;
			}
			pMese->f_Rateo = base * pMese->f_Percentuale / 100.0;
			somma += pMese->f_Percentuale;
			gruppi[nGruppo].push_back(pMese);
			continue;
		}
		const double divisore =
			m_bPerTotale ? s : pMese->f_Mese >= 1 && pMese->f_Mese <= 12 ? q[static_cast<size_t>((int(pMese->f_Mese) - 1) / 3)] : 0.0;
		// Values that cancel out (+5 and -5) give no percentage: the month keeps its own.
		if (Nullo(divisore))
			continue;
		// A month whose value is zero (or went back to it) has no share of the total.
		if (Nullo(pMese->f_Dati))
		{
			pMese->f_Percentuale = 0.0;
			pMese->f_Rateo = 0.0;
			continue;
		}
		// A negative value keeps the month's own percentage and amount.
		if (!Positivo(pMese->f_Dati))
			continue;
		pMese->f_Percentuale = pMese->f_Dati / divisore * 100.0;
		pMese->f_Rateo = base * pMese->f_Percentuale / 100.0;
		somma += pMese->f_Percentuale;
		gruppi[nGruppo].push_back(pMese);
	}
	for (auto& [nGruppo, mesi] : gruppi)
	{
		using Mese = Kvz_TRipartizioniAssestamento;
		// Sorting by month makes the rounding independent of the grid order; parti and mesi stay
		// index-aligned for the write-back.
		std::sort(mesi.begin(), mesi.end(), [](const Mese* a, const Mese* b) { return int(a->f_Mese) < int(b->f_Mese); });
		std::vector<double> parti;
		for (const Kvz_TRipartizioniAssestamento* pMese : mesi)
			parti.push_back(pMese->f_Rateo);
		const double totale = nGruppo < 0 ? double(m_TotaleDaRipartire) : double(m_Trimestri[static_cast<size_t>(nGruppo)]);
		Kvz_AlCentesimo(parti, totale);
		for (size_t k = 0; k < mesi.size(); ++k)
			mesi[k]->f_Rateo = parti[k];
	}
	// Only the percentages used in this pass are summed. In the +5/-5 case by total nothing
	// qualifies, so the sum is 0 while each row keeps its old 8.333.
	m_SommaPercentuali = somma;
	m_bModificato = TRUE;
	UpdateDataView();
}

// By quarter, a month in 1–12 takes its quarter total as the base, replacing the total-based
// amount. Example: 50 % typed in September with a third quarter of 300 gives 150.
void Kvz_RipAssestamentoDoc::OnPercentualeChanged()
{
	Kvz_TRipartizioniAssestamento* pMese = m_pDBT->GetCurrentRecord();
	if (!pMese)
		return;
	pMese->f_Rateo = m_TotaleDaRipartire * pMese->f_Percentuale / 100.0;
	if (!m_bPerTotale)
		if (const DataMon* pTrimestre = TrimestreDi(pMese->f_Mese))
			pMese->f_Rateo = *pTrimestre * pMese->f_Percentuale / 100.0;
	RicalcolaSommaPercentuali();
	m_bModificato = TRUE;
	UpdateDataView();
}

void Kvz_RipAssestamentoDoc::OnCalcola()
{
	Ripartisci();
}

void Kvz_RipAssestamentoDoc::SvuotaRighe()
{
	// The sum is recomputed on the empty DBT, before CreaMesi adds the new months.
	m_pDBT->RemoveAll(TRUE);
	RicalcolaSommaPercentuali();
	CreaMesi();
}

void Kvz_RipAssestamentoDoc::RiportaAlChiamante()
{
	if (!m_pChiamante)
		return;
	// Each row is copied into a new record owned by the array, and the array is then moved to the
	// caller under the caller's month.
	auto pArray = std::make_unique<Kvz_ArrayRipartizioniRiga>();
	for (int i = 0; i < m_pDBT->GetSize(); ++i)
	{
		auto* pCopia = new Kvz_TRipartizioniAssestamento;
		*pCopia = *m_pDBT->GetMese(i);
		pArray->Add(pCopia);
	}
	m_pChiamante->SetArrayRipartizioni(m_MeseChiamante, std::move(pArray));
	m_pChiamante->m_Modificato = TRUE;
}

void Kvz_RipAssestamentoDoc::OnConferma()
{
	// The spread is recomputed even if Calcola was never pressed, so the confirmed amounts always
	// follow the current values.
	Ripartisci();
	RicalcolaSommaPercentuali();
	if (m_pChiamante)
	{
		// Each month goes to the caller's row of the same month.
		Kvz_DBTRighePianoBase* pRighe = m_pChiamante->GetDBTRighe();
		for (int i = 0; i < m_pDBT->GetSize(); ++i)
		{
			const Kvz_TRipartizioniAssestamento* pMese = m_pDBT->GetMese(i);
			// Spread months that the caller has no row for are skipped.
			if (Kvz_TEnhPianoBaseRighe* pRiga = pRighe->GetRigaMese(pMese->f_Mese))
			{
				pRiga->f_TotaleAssestato = pMese->f_Rateo;
				// Example: an amount of 600 on a book balance of 400 gives an adjustment of 200.
				pRiga->f_ImportoRateo = pRiga->f_TotaleAssestato - pRiga->f_SaldoContabile;
			}
		}
		m_pChiamante->RicalcolaTotali(pRighe->GetCurrentRowIdx());
	}
	UpdateDataView();
	RiportaAlChiamante();
	// The order matters: the caller's rows and totals are set first, then the pending spread is
	// stored, and only then does the form close.
	Chiudi(FALSE);
}

// ---- form --------------------------------------------------------------------------------------

void Kvz_RipAssestamentoEdit::Customize()
{
	auto* pRec = static_cast<Kvz_TRipartizioniAssestamento*>(GetDBT()->GetRecord());
	AddColumn(IDC_ASSEST_RIP_MESE, _T("Mese"), _T("Mese"), RUNTIME_CLASS(CIntStatic), pRec->f_Mese, 4);
	AddColumn(IDC_ASSEST_RIP_PERC, _T("Perc"), _T("Perc."), RUNTIME_CLASS(CPercEdit), pRec->f_Percentuale, 8);
	AddColumn(IDC_ASSEST_RIP_DATI, _T("Dati"), _T("Valori"), RUNTIME_CLASS(CMoneyEdit), pRec->f_Dati, 14);
	AddColumn(IDC_ASSEST_RIP_RATEO, _T("Rateo"), _T("Totale"), RUNTIME_CLASS(CMoneyStatic), pRec->f_Rateo, 14);
	// Adding, inserting and deleting rows are disabled, so the grid keeps the months given by the
	// load or by CreaMesi.
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
}

void Kvz_RipAssestamentoView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_RipAssestamentoDoc*>(GetDocument());
	AddLink(IDC_ASSEST_RIP_TOT_PERC, _T("Totale percentuali"), RUNTIME_CLASS(CPercStatic), &pDoc->m_SommaPercentuali);
	AddLink(IDC_ASSEST_RIP_TOT_ASSESTAMENTO, _T("Totale assestamento"), RUNTIME_CLASS(CMoneyEdit),
			&pDoc->m_TotaleDaRipartire);
	// The quarter controls are IDC_ASSEST_RIP_TOT_TRIM_1 + q, so the four ids must be consecutive.
	for (int q = 0; q < 4; ++q)
		AddLink(IDC_ASSEST_RIP_TOT_TRIM_1 + q, CString::Formatted("ASSEST_RIP_TOT_TRIM_%d", q + 1), RUNTIME_CLASS(CMoneyStatic),
				&pDoc->m_Trimestri[static_cast<size_t>(q)]);
	SetLabels({{_T("ASSEST_RIP_TOT_TRIM_1"), _T("Totale 1° trimestre")},
			   {_T("ASSEST_RIP_TOT_TRIM_2"), _T("Totale 2° trimestre")},
			   {_T("ASSEST_RIP_TOT_TRIM_3"), _T("Totale 3° trimestre")},
			   {_T("ASSEST_RIP_TOT_TRIM_4"), _T("Totale 4° trimestre")}});
	AddLink(IDC_ASSEST_RIP_GRID, _T("Ripartizioni assestamento"), RUNTIME_CLASS(Kvz_RipAssestamentoEdit), pDoc->GetDBT());
	AddLink(IDC_ASSEST_RIP_DELETE_ALL, _T("&Cancella tutto"), RUNTIME_CLASS(CExtButton), &pDoc->m_bEditabile);
	AddLink(IDC_ASSEST_RIP_OK, _T("Aggio&rna"), RUNTIME_CLASS(CExtButton), &pDoc->m_bEditabile);
	AddButton(IDC_ASSEST_RIP_CALCOLA, _T("Calcola % e ratei"));
	AddButton(IDC_ASSEST_RIP_ANNULLA, _T("&Annulla"));
	// The rows are loaded last, after every link, including the grid's, exists.
	pDoc->RiempiDBT();
}
