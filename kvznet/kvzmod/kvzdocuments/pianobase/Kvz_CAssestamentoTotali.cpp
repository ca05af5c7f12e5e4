// The adjustments document's entry of figures before the save: cell edits, even splits, the
// evening out of book balances over a range, the copy of a month; the progressive columns and
// the comparison with the prior year and the budget.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "kvznet/kvzmod/kvzcomponents/general.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetRighe.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetTesta.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CAssestamentoDoc.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CAssestamentoInterno.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CBudgetDoc.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/FormatHelpers.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlException.h"

namespace {
using kvzdocuments::assestamento::ImportiPerMese;
using kvzdocuments::assestamento::kSource;
using kvzdocuments::assestamento::Testo;
using kvzdocuments::assestamento::MostraErrore;
using kvzdocuments::assestamento::IsZeroMon;

// Shown after a figure is typed or split on a row with no cost centre, when
// ControllaPresenzaCentriComm finds cost-centre rows of the same account and year that carry an
// adjustment.
const char* const kCentriConAssestamenti = "Ci sono commesse/centri di costo con assestamenti legati a questo conto.";
// The characters the range dialog accepts: digits, comma, dash and space; Kvz_LeggiRangeMesi turns
// them into months.
const char* const kCaratteriRange = "0123456789,- ";

double Round2(double v)
{
	// Every derived figure here, percentages and projections alike, is rounded to two decimals
	// through this.
	return FormatHelpers::RoundDecimals(v, 2);
}

// (delta / base) x 100 to the cent, 0 on a zero base.
double Percentuale(double delta, double base)
{
	// Example: delta 50 over base 200 gives 25.00; a base within IsZeroMon's tolerance of zero
	// gives 0 instead of dividing.
	return IsZeroMon(base) ? 0.0 : Round2(delta / base * 100.0);
}
}  // namespace

void Kvz_RigaConfronto::Clear()
{
	// Empties the seven figures of one comparison row: the month, the figures to date or the
	// projection.
	for (DataObj* p : std::initializer_list<DataObj*>{&Precedente, &Budget, &Inserito, &DeltaPrec, &DeltaPrecPerc,
													  &DeltaBudget, &DeltaBudgetPerc})
		p->Clear();
}

// ---- totals and comparison ---------------------------------------------------------------------

void Kvz_CAssestamentoDoc::RicalcolaTotali(int nRigaCorrente)
{
	// The running sums follow buffer order, so the progressive columns are right only when the
	// rows stand in month order.
	DataMon s, a, t, p, b;
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
	{
		Kvz_TEnhPianoBaseRighe* pRiga = m_pDBTRighe->GetRiga(i);
		// A balance sheet's figures (its budget and the prior year's too) are balances at the
		// month's end: to date they are the month's own, never a sum of months.
		if (m_bPatrimoniale)
		{
			s = pRiga->f_SaldoContabile;
			a = pRiga->f_ImportoRateo;
			t = pRiga->f_TotaleAssestato;
			p = pRiga->l_ConsuntAnnoPrec;
			b = pRiga->l_BudgetAnnoCorr;
		}
		else
		{
			// Income-statement example: months of 100, 200 and 50 give progressives of 100, 300
			// and 350.
			s += pRiga->f_SaldoContabile;
			a += pRiga->f_ImportoRateo;
			t += pRiga->f_TotaleAssestato;
			p += pRiga->l_ConsuntAnnoPrec;
			b += pRiga->l_BudgetAnnoCorr;
		}
		pRiga->l_ProgSaldoContabile = s;
		pRiga->l_ProgImportoRateo = a;
		pRiga->l_ProgTotaleAssestato = t;
		pRiga->l_ProgConsuntAnnoPrec = p;
		pRiga->l_ProgBudgetAnnoCorr = b;
	}
	const Kvz_TEnhPianoBaseRighe* pRiga = m_pDBTRighe->GetRiga(nRigaCorrente);
	// Only a valid current row fills the comparison rows; otherwise m_Mese, m_Progressivi and
	// m_Proiezione keep their previous values.
	if (nRigaCorrente >= 0 && pRiga)
	{
		auto calcola = [](Kvz_RigaConfronto& c, double prec, double budget, double inserito) {
			c.Precedente = prec;
			c.Budget = budget;
			c.Inserito = inserito;
			// Each delta is entered minus reference, so a figure above the prior year or the
			// budget gives a positive delta.
			c.DeltaPrec = inserito - prec;
			c.DeltaBudget = inserito - budget;
			c.DeltaPrecPerc = Percentuale(c.DeltaPrec, prec);
			c.DeltaBudgetPerc = Percentuale(c.DeltaBudget, budget);
		};
		calcola(m_Mese, pRiga->l_ConsuntAnnoPrec, pRiga->l_BudgetAnnoCorr, pRiga->f_TotaleAssestato);
		calcola(m_Progressivi, pRiga->l_ProgConsuntAnnoPrec, pRiga->l_ProgBudgetAnnoCorr, pRiga->l_ProgTotaleAssestato);
		// The months elapsed are the row's month: a plan may lack some months.
		const int nMese = pRiga->f_Mese;
		// Example: 1200 to date on the row of month 4 projects 1200 / 4 x 12 = 3600. A month
		// outside 1-12 falls back to the row's position plus one.
		const double n = nMese >= 1 && nMese <= 12 ? nMese : nRigaCorrente + 1;
		// A balance is not a flow: the year's projection of a balance sheet is its balance.
		const bool bProietta = !m_bPatrimoniale;
		auto proietta = [n, bProietta](double v) { return bProietta ? Round2(v / n * 12.0) : v; };
		m_Proiezione.Precedente = proietta(m_Progressivi.Precedente);
		m_Proiezione.Budget = proietta(m_Progressivi.Budget);
		m_Proiezione.Inserito = proietta(m_Progressivi.Inserito);
		m_Proiezione.DeltaPrec = proietta(m_Progressivi.DeltaPrec);
		m_Proiezione.DeltaBudget = proietta(m_Progressivi.DeltaBudget);
		// Each difference over its own base, as in the other two rows.
		m_Proiezione.DeltaPrecPerc = Percentuale(m_Proiezione.DeltaPrec, m_Proiezione.Precedente);
		m_Proiezione.DeltaBudgetPerc = Percentuale(m_Proiezione.DeltaBudget, m_Proiezione.Budget);
	}
	UpdateDataView();
}

void Kvz_CAssestamentoDoc::RicalcolaCorrente()
{
	// Every handler below that changes a figure recomputes through this, using the row under the
	// cursor.
	RicalcolaTotali(RigaCorrente());
}

// Looks up the budget header that matches the account, budget type, year, cost centre/job and its
// type. Sorting by id makes the lowest id win when several match; 0 is returned when none matches
// or the query throws, after the error is shown.
DataLng Kvz_CAssestamentoDoc::CercaBudget()
{
	try
	{
		Kvz_TBudgetTesta rec;
		SqlTable table(&rec, GetReadOnlySqlSession(), this);
		table.Open(FALSE, FALSE, TRUE);
		table.Select(rec.f_IDBudget);
		table.AddParam(_T("p1"), rec.f_ContoKvz);
		table.AddFilterColumn(rec.f_ContoKvz);
		table.AddParam(_T("p2"), rec.f_TipoBudget);
		table.AddFilterColumn(rec.f_TipoBudget);
		table.AddParam(_T("p3"), rec.f_Esercizio);
		table.AddFilterColumn(rec.f_Esercizio);
		table.AddParam(_T("p4"), rec.f_CentroCommessa);
		table.AddFilterColumn(rec.f_CentroCommessa);
		table.AddParam(_T("p5"), rec.f_TipoCentroComm);
		table.AddFilterColumn(rec.f_TipoCentroComm);
		table.AddSortColumn(rec.f_IDBudget);
		table.SetParamValue(_T("p1"), m_ContoSel.f_ContoKvz);
		table.SetParamValue(_T("p2"), m_TipoBudget);
		table.SetParamValue(_T("p3"), m_Anno);
		table.SetParamValue(_T("p4"), m_CentroCommessa);
		table.SetParamValue(_T("p5"), m_TipoCentroComm);
		table.Query();
		const DataLng id = table.IsEOF() ? DataLng(0) : rec.f_IDBudget;
		table.Close();
		return id;
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CAssestamentoDoc::CercaBudget");
		return DataLng(0);
	}
}

void Kvz_CAssestamentoDoc::CaricaDatiBudget()
{
	const DataLng id = CercaBudget();
	// With no budget found, the rows keep their previous l_BudgetAnnoCorr; the totals are
	// recomputed anyway.
	if (id != 0)
	{
		// Every month of the budget in one read; a month it lacks has no budget.
		std::array<double, 13> budget{};
		try
		{
			// Fills the array by month number, so index 0 is never read by the loop below.
			ImportiPerMese(GetReadOnlySqlSession(), this, &Kvz_TBudgetRighe::f_IDBudget, id,
						   &Kvz_TBudgetRighe::f_ImportoMese, budget);
		}
		catch (const SqlException& e)
		{
			// After a read error is shown, the rows still take whatever the array holds.
			MostraErrore(e, "Kvz_CAssestamentoDoc::CaricaDatiBudget");
		}
		for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		{
			Kvz_TEnhPianoBaseRighe* pRiga = m_pDBTRighe->GetRiga(i);
			const int nMese = pRiga->f_Mese;
			// A row whose month is outside 1-12 gets 0.
			pRiga->l_BudgetAnnoCorr = nMese >= 1 && nMese <= 12 ? budget[static_cast<size_t>(nMese)] : 0.0;
		}
	}
	if (m_pDBTRighe->GetSize() > 0)
		RicalcolaTotali(std::max(RigaCorrente(), 0));
	UpdateDataView();
}

void Kvz_CAssestamentoDoc::AzzeraBudget()
{
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		m_pDBTRighe->GetRiga(i)->l_BudgetAnnoCorr.Clear();
	if (m_pDBTRighe->GetSize() > 0)
		RicalcolaTotali(std::max(RigaCorrente(), 0));
	UpdateDataView();
}

void Kvz_CAssestamentoDoc::AggiornaStatoRiga(Kvz_TEnhPianoBaseRighe* pRiga)
{
	if (!pRiga)
		return;
	// Red only when the row was already imported, its difference was not accepted and the previous
	// balance differs from the book balance beyond tolerance. Example: previous 1000 against book
	// 990, not accepted, gives red.
	const BOOL bDifferenza = pRiga->f_GiaImportato && !pRiga->f_SaldoDiffAccettato &&
							 !IsZeroMon(pRiga->f_SaldoPrecedente - pRiga->f_SaldoContabile);
	pRiga->l_StatusBmp = bDifferenza ? KVZ_BMP_ASS_PALLINO_ROSSO : KVZ_BMP_ASS_NORMALE;
	UpdateDataView();
}

BOOL Kvz_CAssestamentoDoc::ControllaPresenzaCentriComm()
{
	const Kvz_TEnhPianoBaseRighe* pCorrente = m_pDBTRighe->GetCurrentRiga();
	if (!pCorrente)
		return FALSE;
	try
	{
		// Counts any row of the same year and account whose cost centre is not empty and whose
		// adjustment exceeds the money epsilon in absolute value.
		Kvz_TPianoBaseRighe rec;
		SqlTable table(&rec, GetReadOnlySqlSession(), this);
		table.Open(FALSE, FALSE, TRUE);
		table.Select(rec.f_IDPianoBase);
		table.AddParam(_T("p1"), rec.f_Esercizio);
		table.AddFilterColumn(rec.f_Esercizio);
		table.AddParam(_T("p2"), rec.f_ContoKvz);
		table.AddFilterColumn(rec.f_ContoKvz);
		table.AddParam(_T("p3"), rec.f_CentroCommessa);
		table.AddFilterColumn(rec.f_CentroCommessa, _T("<>"));
		table.AddParam(_T("p4"), rec.f_ImportoRateo);
		// This hand-written condition's placeholder follows those of the three filter columns, so
		// p4, declared last, binds to it.
		table.m_strFilter += CString::Formatted(" AND ABS(%s) > ?", table.GetColumnName(rec.f_ImportoRateo).GetString());
		table.SetParamValue(_T("p1"), pCorrente->f_Esercizio);
		table.SetParamValue(_T("p2"), pCorrente->f_ContoKvz);
		table.SetParamValue(_T("p3"), DataStr());
		table.SetParamValue(_T("p4"), DataMon(GetMonEpsilon()));
		table.Query();
		const BOOL bTrovato = !table.IsEOF();
		table.Close();
		return bTrovato;
	}
	catch (const SqlException& e)
	{
		MostraErrore(e, "Kvz_CAssestamentoDoc::ControllaPresenzaCentriComm");
		return FALSE;
	}
}

void Kvz_CAssestamentoDoc::AssegnaImportoMesi(int nDalMese, int nAlMese, double totale, BOOL bPerAssestamento)
{
	// Only months present in the plan are collected, but the split below counts every month of the
	// range, so a month the plan lacks leaves its part unassigned.
	std::vector<Kvz_TEnhPianoBaseRighe*> righe;
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		if (int nMese = m_pDBTRighe->GetRiga(i)->f_Mese; nMese >= nDalMese && nMese <= nAlMese)
			righe.push_back(m_pDBTRighe->GetRiga(i));
	bool bDettagli = false;
	for (const Kvz_TEnhPianoBaseRighe* pRiga : righe)
		bDettagli = bDettagli || pRiga->l_ConDettaglio;
	// The question is asked only if some row in the range has details. After a No the figures are
	// still overwritten below.
	if (bDettagli && AfxMessageBox(Testo(_T("Ci sono dei dettagli assestamenti presenti. Si vuole cancellarli?")),
								   MB_YESNO | MB_ICONQUESTION) == IDYES)
		// Deleted by the save: an empty pending array replaces the month's lines, so that
		// "Ripristina" or No to the save question keeps them.
		for (Kvz_TEnhPianoBaseRighe* pRiga : righe)
			if (pRiga->l_ConDettaglio || GetArrayDettaglio(pRiga->f_Mese))
			{
				pRiga->l_ConDettaglio = FALSE;
				SetArrayDettaglio(pRiga->f_Mese, std::make_unique<Kvz_ArrayDettaglioRiga>());
			}
	// Each month of the range its part, by its number: the last month takes the remainder.
	const std::vector<double> importi = Kvz_RipartisciAlCentesimo(totale, nAlMese - nDalMese + 1);
	for (Kvz_TEnhPianoBaseRighe* pRiga : righe)
	{
		// Indexed by offset from the first month: in a split from month 4, the row of month 6
		// takes importi[2].
		const DataMon importo(importi[static_cast<size_t>(int(pRiga->f_Mese) - nDalMese)]);
		if (bPerAssestamento)
		{
			// Example with book balance 500 and part 100: the adjustment is 100 and the total 600.
			// With the same part, the else branch makes the total 100 and the adjustment -400.
			pRiga->f_ImportoRateo = importo;
			pRiga->f_TotaleAssestato = pRiga->f_SaldoContabile + pRiga->f_ImportoRateo;
		}
		else
		{
			pRiga->f_TotaleAssestato = importo;
			pRiga->f_ImportoRateo = pRiga->f_TotaleAssestato - pRiga->f_SaldoContabile;
		}
	}
}

// ---- what the user changes ---------------------------------------------------------------------

void Kvz_CAssestamentoDoc::FiguraDigitata(BOOL bRateo)
{
	Kvz_TEnhPianoBaseRighe* pRiga = m_pDBTRighe->GetCurrentRiga();
	if (!pRiga)
		return;
	// A reference to whichever cell was typed, so that the restore below writes back into that
	// cell.
	DataMon& digitata = bRateo ? pRiga->f_ImportoRateo : pRiga->f_TotaleAssestato;
	if (pRiga->l_ConDettaglio)
	{
		SetWarning(Testo(_T("Per modificare l'importo agire sul dettaglio della riga.")));
		// The control's previous value, read as a double, undoes the edit; with no previous value
		// the typed figure stays.
		if (const DataObj* pOld = AfxGetOldCtrlData())
			digitata = static_cast<const DataDbl&>(*pOld).GetValue();
		UpdateDataView();
		return;
	}
	// Whichever side was typed, total = book balance + adjustment holds afterwards.
	if (bRateo)
		pRiga->f_TotaleAssestato = pRiga->f_SaldoContabile + pRiga->f_ImportoRateo;
	else
		pRiga->f_ImportoRateo = pRiga->f_TotaleAssestato - pRiga->f_SaldoContabile;
	// The check runs only for rows with no cost centre, the account's own rows.
	if (pRiga->f_CentroCommessa.IsEmpty() && ControllaPresenzaCentriComm())
		AfxMessageBox(Testo(kCentriConAssestamenti), MB_OK | MB_ICONINFORMATION);
	RicalcolaCorrente();
	SegnaModificato();
	UpdateDataView();
}

void Kvz_CAssestamentoDoc::OnImportoRateoChanged()
{
	FiguraDigitata(TRUE);
}

void Kvz_CAssestamentoDoc::OnTotaleAssestatoChanged()
{
	FiguraDigitata(FALSE);
}

void Kvz_CAssestamentoDoc::OnOkChanged()
{
	AggiornaStatoRiga(m_pDBTRighe->GetCurrentRiga());
	SegnaModificato();
	UpdateDataView();
}

void Kvz_CAssestamentoDoc::OnTipoBudgetChanged()
{
	SegnaModificato();
	m_pTRPianoBaseTesta->GetRecord()->f_TipoBudget = m_TipoBudget;
	// Item 3 of the budget type takes no budget: the comparison figures are cleared with no
	// lookup.
	if (m_TipoBudget.GetItemValue() == 3)
	{
		AzzeraBudget();
		return;
	}
	// CaricaDatiBudget repeats the lookup itself; this call only chooses between loading and
	// warning.
	if (CercaBudget() != 0)
	{
		CaricaDatiBudget();
		UpdateDataView();
		return;
	}
	AfxMessageBox(CString::Formatted(Testo(_T("Attenzione: non e' stato definito il budget di tipo %s per il conto %s "
											  "anno %s.")).GetString(),
									 m_TipoBudget.FormatData().GetString(),
									 m_ContoSel.f_ContoKvz.GetString().GetString(), m_Anno.FormatData().GetString()),
				  MB_OK | MB_ICONWARNING);
	AzzeraBudget();
}

void Kvz_CAssestamentoDoc::OnRipartizione()
{
	SegnaModificato();
	if (m_pDBTRighe->GetSize() == 0)
		return;
	// Makes sure that GetCurrentRiga below returns a row.
	if (RigaCorrente() < 0)
		m_pDBTRighe->SetCurrentRow(0);
	if (m_pDBTRighe->GetCurrentRiga()->f_CentroCommessa.IsEmpty() && ControllaPresenzaCentriComm())
		AfxMessageBox(Testo(kCentriConAssestamenti), MB_OK | MB_ICONINFORMATION);
	if (m_bRipartTotale)
		AssegnaImportoMesi(1, 12, m_Totale, m_bPerImporto);
	else
		for (int q = 1; q <= 4; ++q)
		{
			const DataMon& trimestre = m_Trimestri[static_cast<size_t>(q - 1)];
			// A quarter left at zero leaves its months as they are; a negative one is spread as a
			// negative year is.
			if (trimestre.IsEmpty())
				continue;
			// Quarter q covers months 3q-2 to 3q: for q=2, months 4 to 6.
			AssegnaImportoMesi(3 * (q - 1) + 1, 3 * q, trimestre, m_bPerImporto);
		}
	RicalcolaCorrente();
	UpdateDataView();
}

void Kvz_CAssestamentoDoc::OnRipartizioneSaldi()
{
	const Kvz_TEnhPianoBaseRighe* pCorrente = m_pDBTRighe->GetCurrentRiga();
	if (m_SoloLettura || !pCorrente)
		return;
	// The proposed range ends at the current row's month: on month 5 the dialog opens with "1-5".
	m_RangeRipartizione = CString::Formatted("1-%d", int(pCorrente->f_Mese));
	Kvz_RangeRipSaldiDlg dlg(this);
	if (dlg.DoModal() != IDOK)
		return;
	const Kvz_RangeMesi range = Kvz_LeggiRangeMesi(m_RangeRipartizione.GetString());
	// Only bad characters are rejected here; month numbers above 12 are capped by the parser.
	if (!range.valido)
	{
		AfxMessageBox(Testo(_T("Il range indicato contiene caratteri non validi.")), MB_OK | MB_ICONERROR);
		return;
	}
	// The months marked that the plan holds.
	std::vector<Kvz_TEnhPianoBaseRighe*> righe;
	DataMon somma;
	for (int i = 0; i < m_pDBTRighe->GetSize(); ++i)
		if (int nMese = m_pDBTRighe->GetRiga(i)->f_Mese; nMese >= 1 && nMese <= 12 && range.mesi[nMese])
		{
			righe.push_back(m_pDBTRighe->GetRiga(i));
			// The sum of the book balances of the marked months is what gets evened out.
			somma += m_pDBTRighe->GetRiga(i)->f_SaldoContabile;
		}
	if (righe.empty())
		return;
	SegnaModificato();
	// Evened out to the cent, the last month marked with the remainder: the months keep their sum.
	std::sort(righe.begin(), righe.end(), [](const Kvz_TEnhPianoBaseRighe* a, const Kvz_TEnhPianoBaseRighe* b) {
		return int(a->f_Mese) < int(b->f_Mese);
	});
	const std::vector<double> medie = Kvz_RipartisciAlCentesimo(somma, static_cast<int>(righe.size()));
	for (size_t i = 0; i < righe.size(); ++i)
	{
		righe[i]->f_TotaleAssestato = medie[i];
		// Example: book balances of 100, 200 and 0 sum to 300. Evened out at 100 each, the
		// adjustments become 0, -100 and 100.
		righe[i]->f_ImportoRateo = righe[i]->f_TotaleAssestato - righe[i]->f_SaldoContabile;
	}
	RicalcolaCorrente();
	UpdateDataView();
}

void Kvz_CAssestamentoDoc::OnCopiaDalMese()
{
	Kvz_TEnhPianoBaseRighe* pCorrente = m_pDBTRighe->GetCurrentRiga();
	const int nDa = m_MeseDa;
	if (!pCorrente || nDa < 1 || nDa > 12)
		return;
	const Kvz_TEnhPianoBaseRighe* pOrigine = m_pDBTRighe->GetRigaMese(nDa);
	if (!pOrigine)
		return;
	// The invert flag negates the copied figure: an adjustment of 50 in the source month becomes
	// -50.
	const double segno = m_bInvertiSegno ? -1.0 : 1.0;
	if (m_bPerImporto)
	{
		// Only the chosen figure is copied; the other is derived again from this row's own book
		// balance.
		pCorrente->f_ImportoRateo = pOrigine->f_ImportoRateo * segno;
		pCorrente->f_TotaleAssestato = pCorrente->f_SaldoContabile + pCorrente->f_ImportoRateo;
	}
	else
	{
		pCorrente->f_TotaleAssestato = pOrigine->f_TotaleAssestato * segno;
		pCorrente->f_ImportoRateo = pCorrente->f_TotaleAssestato - pCorrente->f_SaldoContabile;
	}
	// Copied figures are changes like typed ones: the save question guards them.
	SegnaModificato();
	RicalcolaCorrente();
	UpdateDataView();
}

// ---- range dialog ------------------------------------------------------------------------------

Kvz_RangeRipSaldiDlg::Kvz_RangeRipSaldiDlg(Kvz_CAssestamentoDoc* pDoc)
	: CParsedDialog(IDD_RANGE_RIP_SALDI, pDoc, AfxLoadSourceString(_T("Range mesi per ripartizione saldi"), kSource)),
	  m_pDoc(pDoc)
{
}

void Kvz_RangeRipSaldiDlg::BuildDataControlLinks()
{
	// The edit is bound to the dialog's own m_Range; the document's value changes only in OnOK.
	AddLink(IDC_RANGE_RIP_SALDI_TESTO, _T("Immettere un range per la ripartizione dei saldi :"), RUNTIME_CLASS(CStrEdit),
			&m_Range);
}

BOOL Kvz_RangeRipSaldiDlg::OnInitDialog()
{
	CParsedDialog::OnInitDialog();
	// Starts the edit from the range that OnRipartizioneSaldi proposed.
	m_Range = m_pDoc->m_RangeRipartizione;
	CenterWindow();
	return TRUE;
}

void Kvz_RangeRipSaldiDlg::OnOK()
{
	const CString testo = m_Range.GetString();
	for (int i = 0; i < testo.GetLength(); ++i)
		if (!std::strchr(kCaratteriRange, testo[i]) || testo[i] == '\0')
		{
			AfxMessageBox(Testo(_T("Il range indicato contiene caratteri non validi.")), MB_OK | MB_ICONERROR);
			return;
		}
	// Only the characters are checked here; Kvz_LeggiRangeMesi parses the range once DoModal
	// returns IDOK.
	m_pDoc->m_RangeRipartizione = m_Range;
	EndDialog(IDOK);
}
