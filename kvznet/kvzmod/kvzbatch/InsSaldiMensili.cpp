/*
 * Lets a user type the month's balance of each grouping account, and of the centres and jobs each
 * account is split into, for a chosen year and month, and writes those balances into the base
 * plan. RiempiDBTConti reads the accounts, each with its plan's head id and month balance, in one
 * statement. RiempiDBTCentriComm fills the lower grid for the current account from m_Cache, which
 * holds one entry per account row, and reads the database only while that entry is empty. Centre
 * edits reach the cache through MemorizzaCentro, and the save reads the cache, not the grid.
 * m_AnnoSalvato and m_MeseSalvato hold the period the grids show and the save writes to, while
 * m_Anno and m_Mese follow the controls, so every change of period goes through ChiediSalvataggio
 * first. SalvaSaldi works in one transaction: it finds or makes each head, writes the month row,
 * fills the head's missing months and carries each leaf's change up to the plans of its upper
 * levels.
 */
#include "kvznet/kvzmod/kvzbatch/InsSaldiMensili.h"

#include <set>
#include <string>
#include <tuple>

#include "kvznet/kvzmod/kvzcomponents/general.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_Percentuale.h"
#include "kvznet/kvzmod/kvzcomponents/Kvz_NuovoPianoBase.h"
#include "kvznet/kvzmod/kvzcomponents/Kvz_QuoteAssestamento.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/FormatHelpers.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgenlib/CParsedCtrl.h"
#include "platform/plvnamesolver/ApplicationContext.h"

using FormatHelpers::RoundDecimals;

namespace {
// The source name passed to every release trace of this file, next to the method's name.
const char* const kSource = "InsSaldiMensili";

// Ledger types (the host's) that the totals add up.
enum : WORD
{
	// Item values of the account's f_TipoMastro that CalcolaTotaliConti adds up; a value not
	// listed here reaches the switch's default and is counted in no total.
	NATURA_ATTIVITA = 0,
	NATURA_PASSIVITA = 1,
	NATURA_COSTI = 3,
	NATURA_RICAVI = 4,
};

// Both ends are included: 1 and 12 pass, 0 and 13 do not.
BOOL MeseValido(int nMese)
{
	return nMese >= 1 && nMese <= 12;
}

// The head and month row of a base plan, read with the rows they belong to: the first head of
// the year, account, centre/job and kind, and its row of the month. One statement for the whole
// grid, instead of two lookups per row. strCdc and strTipo are the outer table's columns, or "?"
// (the caller then binds them before the month).
void SelezionaSaldoDelMese(SqlTable& t, const CString& strTabella, const CString& strCdc, const CString& strTipo,
						   DataLng& idPBase, DataMon& saldo)
{
	// A correlated subquery on the outer row's Esercizio and ContoKvz. MIN picks one head when
	// several match, the same one that ApriCursoriSalvataggio's lookup sorts first.
	const CString testa = CString::Formatted(
		"SELECT MIN(t.IDPianoBase) FROM %s t WHERE t.Esercizio = %s.Esercizio AND t.ContoKvz = %s.ContoKvz AND "
		"t.CentroCommessa = %s AND t.TipoCentroComm = %s",
		Kvz_TPianoBaseTesta::GetStaticName(), strTabella.GetString(), strTabella.GetString(), strCdc.GetString(),
		strTipo.GetString());
	// In parentheses so that the select list takes it as a single value; an outer row with no
	// matching head gets no id, which SenzaTesta then marks as -1.
	t.SelectSqlFun("(" + testa + ")", idPBase);
	// The head subquery is repeated inside the row lookup instead of reusing the first column, so
	// each "?" of testa occurs twice in the statement text and has to be bound twice.
	t.SelectSqlFun(CString::Formatted("(SELECT r.SaldoContabile FROM %s r WHERE r.Mese = ? AND r.IDPianoBase = (%s))",
									  Kvz_TPianoBaseRighe::GetStaticName(), testa.GetString()),
				   saldo);
}

// A head that the statement did not find reads as -1.
void SenzaTesta(DataLng& idPBase)
{
	// Zero (an id read as empty) and negative ids both become -1, the "no head yet" mark that
	// AggiornaPianoBase and PrenotaTesteNuove test with <= 0 and RiempiDBTCentriComm tests with ==
	// -1.
	if (static_cast<long>(idPBase) <= 0)
		idPBase = -1L;
}
}  // namespace

// ---- buffers -----------------------------------------------------------------------------------

Kvz_DBTSelContiInsSaldi::Kvz_DBTSelContiInsSaldi(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TEnhAnagContiKvz::GetThisClass(), pDocument, _T("DBTSelContiInsSaldi"), TRUE, FALSE)
{
}

// The lower grid's buffer: it only ever holds the rows of the current account, copied from that
// account's m_Cache entry or read for it.
Kvz_DBTSelezCdcCommInsSaldi::Kvz_DBTSelezCdcCommInsSaldi(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TEnhCentriCommesseContiKvz::GetThisClass(), pDocument, _T("DBTSelezCdcCommInsSaldi"), TRUE,
					   FALSE)
{
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_CInsSaldiMensiliDoc, CAbstractFormDoc)
	ON_BEN_ROW_CHANGED(IDC_INS_SAL_GRID_CONTI, OnContoChanged)
	ON_BEN_ROW_CHANGED(IDC_INS_SAL_GRID_CENTRI, OnCentroChanged)
	ON_BN_CLICKED(IDC_INS_SAL_ANNO_PREC, OnAnnoPrec)
	ON_BN_CLICKED(IDC_INS_SAL_ANNO_SUCC, OnAnnoSucc)
	ON_EN_VALUE_CHANGED(IDC_INS_SAL_ANNO, OnAnnoChanged)
	ON_EN_VALUE_CHANGED(IDC_INS_SAL_MESE, OnMeseChanged)
	ON_BN_CLICKED(IDC_INS_SAL_INTERROGA, OnInterroga)
	ON_EN_VALUE_CHANGED(IDC_INS_SAL_CONTI_SALDO, OnSaldoContoChanged)
	ON_EN_VALUE_CHANGED(IDC_INS_SAL_CENTRI_SALDO, OnSaldoCentroChanged)
	ON_EN_VALUE_CHANGED(IDC_INS_SAL_CENTRI_PERC, OnPercCentroChanged)
	ON_EN_VALUE_CHANGED(IDC_INS_SAL_CENTRI_NOTA, OnNotaCentroChanged)
	ON_BN_CLICKED(IDC_INS_SAL_SALVA, OnSalva)
END_MESSAGE_MAP()

Kvz_CInsSaldiMensiliDoc::Kvz_CInsSaldiMensiliDoc()
	: m_Anno(AfxGetApplicationDate().Year()),
	  m_Mese(AfxGetApplicationDate().Month()),
	  m_AnnoSalvato(AfxGetApplicationDate().Year()),
	  m_MeseSalvato(AfxGetApplicationDate().Month()),
	  m_Economici(TRUE),
	  m_Patrimoniali(FALSE),
	  m_TuttiTipi(FALSE),
	  m_TuttiConti(TRUE),
	  m_SoloManuali(FALSE),
	  m_Modificato(FALSE),
	  m_Forzatura(TRUE),
	  m_TRPianoBaseTesta(this),
	  m_pIdMng(std::make_unique<Kvz_IDManager>(DataEnum(E_KVZ_SPECIEARCHIVIO, 0), this)),
	  m_pNumMng(std::make_unique<Kvz_NumNonFiscManager>(DataEnum(E_KVZ_TIPODOCUMENTO, 0), this))
{
	// The totals and the quadrature are computed by CalcolaTotaliConti and CalcolaQuadratura,
	// never typed, so their controls are read-only.
	for (DataMon* p : {&m_TotCosti, &m_TotRicavi, &m_DeltaCostiRicavi, &m_TotAttivita, &m_TotPassivita, &m_DeltaAttPass,
					   &m_TotConto, &m_TotCommesse, &m_DeltaCommesse, &m_TotCentri, &m_DeltaCentri})
		p->SetReadOnly(TRUE);
}

Kvz_CInsSaldiMensiliDoc::~Kvz_CInsSaldiMensiliDoc() = default;

BOOL Kvz_CInsSaldiMensiliDoc::OnAttachData()
{
	SetFormTitle(_T("Inserimento saldi mensili"));
	// The two buffers are made here; the view links its grids to them through GetDBTConti and
	// GetDBTCentri.
	m_pDBTConti = std::make_unique<Kvz_DBTSelContiInsSaldi>(this);
	m_pDBTCentri = std::make_unique<Kvz_DBTSelezCdcCommInsSaldi>(this);
	return TRUE;
}

// Returns -1 only when the grid is empty; a current index outside the rows falls back to row 0.
// For example, with 5 rows an index of -1 or 7 gives 0.
int Kvz_CInsSaldiMensiliDoc::ContoCorrente() const
{
	if (m_pDBTConti->GetSize() == 0)
		return -1;
	const int n = m_pDBTConti->GetCurrentRowIdx();
	return n >= 0 && n < m_pDBTConti->GetSize() ? n : 0;
}

// The share is rounded to cents: 1000.00 at 33.33% gives 333.30, and 100.00 at 33.333% gives
// 33.333, which rounds to 33.33.
double Kvz_CInsSaldiMensiliDoc::QuotaPercentuale(double dImporto, double dPerc)
{
	return RoundDecimals(dImporto * dPerc / 100.0, 2);
}

// Refills the accounts grid for m_Anno and m_Mese, keeps the cache aligned with its rows, and
// records the period shown as the one a save will write to.
void Kvz_CInsSaldiMensiliDoc::RiempiDBTConti()
{
	BeginWaitCursor();
	m_pDBTCentri->RemoveAll(TRUE);
	m_pDBTConti->RemoveAll(TRUE);
	// m_Cache[i] belongs to row i of the accounts grid, so the cache is emptied with the grid and
	// gets one entry for each row added below.
	m_Cache.clear();
	// The upper levels are read for the year about to be shown, before any row arrives that
	// IsContoSuperiore has to judge.
	LeggiLivelli();
	Kvz_TEnhAnagContiKvz rec;
	SqlTable t(&rec, GetReadOnlySqlSession(), this);
	try
	{
		t.Open(FALSE);
		t.SelectAll();
		// With "?" for the centre and the kind, the statement's five placeholders are, in order:
		// the head's centre and kind, the month, then the centre and kind of the repeated head
		// subquery.
		SelezionaSaldoDelMese(t, Kvz_TAnagContiKvz::GetStaticName(), "?", "?", rec.l_IDPianoBase, rec.l_SaldoDelMese);
		// The account's own plan: no centre, kind item 0; once for the head, once for the month row.
		const DataStr nessunCdc;
		const DataEnum tipoConto(E_KVZ_TIPOCENTROCOMM, 0);
		// The parameters are added in the order their "?" occur in the select list, and only then
		// the WHERE filters (p1, p5, p6), which come after the select list in the statement.
		t.AddParam("c1", nessunCdc);
		t.AddParam("t1", tipoConto);
		t.AddParam("p10", m_Mese);
		t.AddParam("c2", nessunCdc);
		t.AddParam("t2", tipoConto);
		for (LPCTSTR p : {"c1", "c2"})
			t.SetParamValue(p, nessunCdc);
		for (LPCTSTR p : {"t1", "t2"})
			t.SetParamValue(p, tipoConto);
		t.SetParamValue("p10", m_Mese);
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.SetParamValue("p1", m_Anno);
		// Without "all kinds", m_Economici picks item 0 and anything else picks item 1;
		// m_Patrimoniali itself is not read here.
		if (!m_TuttiTipi)
		{
			t.AddParam("p5", rec.f_TipoConto);
			t.AddFilterColumn(rec.f_TipoConto);
			t.SetParamValue("p5", DataEnum(E_TIPOCONTO, m_Economici ? 0 : 1));
		}
		if (m_SoloManuali)
		{
			t.AddParam("p6", rec.f_InseritoManualmente);
			t.AddFilterColumn(rec.f_InseritoManualmente);
			t.SetParamValue("p6", DataBool(TRUE));
		}
		t.AddSortColumn(rec.f_ContoKvz);
		// Each row is a copy of the cursor's record, with its head normalised and its flag
		// cleared. An empty cache entry tells RiempiDBTCentriComm to read that account's centres
		// from the database.
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			auto* pRiga = static_cast<Kvz_TEnhAnagContiKvz*>(m_pDBTConti->AddRecord());
			*pRiga = rec;
			SenzaTesta(pRiga->l_IDPianoBase);
			pRiga->l_Modified = FALSE;
			// Pushed once per row added, so an error part way through still leaves the cache as
			// long as the grid.
			m_Cache.emplace_back();
		}
		t.Close();
	}
	catch (const SqlException& e)
	{
		// The rows read before the error stay in the grid, each with its cache entry.
		ASSERT_RELEASE_TRACE(e.IsKindOf(RUNTIME_CLASS(SqlException)), "Kvz_CInsSaldiMensiliDoc::RiempiDBTConti",
							 kSource);
		if (t.IsOpen())
			t.Close();
		e.ShowError();
	}
	// Set even after a failed read: from now on a save writes to the period just asked for.
	m_AnnoSalvato = m_Anno;
	m_MeseSalvato = m_Mese;
	// The first account becomes current and its centres fill the lower grid before the quadrature
	// is computed from them.
	if (m_pDBTConti->GetSize() > 0)
	{
		m_pDBTConti->SetCurrentRow(0);
		if (m_pGridConti)
			m_pGridConti->SetCurrRecord(0);
		RiempiDBTCentriComm();
	}
	CalcolaQuadratura();
	CalcolaTotaliConti();
	EndWaitCursor();
	UpdateDataView();
}

// Codes compare without regard to case, as the database compares them.
static std::string ChiaveConto(const DataStr& conto)
{
	// Upper case on both sides, so "a01" and "A01" fall on the same key in m_ContiSuperiori and
	// m_Riportati.
	CString c = conto.GetString();
	c.MakeUpper();
	return c.str();
}

// Marks as upper levels the year's accounts that are a parent, at any depth, of another account of
// the year. Parameters default when no row is found.
void Kvz_CInsSaldiMensiliDoc::LeggiLivelli()
{
	m_ContiSuperiori.clear();
	// Reset first, so a missing parameters row leaves the defaults and not the previous year's
	// values.
	m_Parametri = Kvz_TParametri();
	Kvz_TAnagContiKvz rec;
	SqlTable t(&rec, GetReadOnlySqlSession(), this);
	try
	{
		Kvz_TRParametri lettore(this);
		lettore.SetSqlSession(GetReadOnlySqlSession());
		if (lettore.FindRecord() == TableReader::FOUND)
			m_Parametri = *lettore.GetRecord();
		t.Open(FALSE);
		t.Select(rec.f_ContoKvz);
		t.AddParam("p1", rec.f_Esercizio);
		t.AddFilterColumn(rec.f_Esercizio);
		t.SetParamValue("p1", m_Anno);
		// All codes are read before any parent is looked up, because a parent can arrive after its
		// child in the result and has to be in anno already.
		std::vector<DataStr> conti;
		std::set<std::string> anno;
		for (t.Query(); !t.IsEOF(); t.MoveNext())
		{
			conti.push_back(rec.f_ContoKvz);
			anno.insert(ChiaveConto(rec.f_ContoKvz));
		}
		t.Close();
		// The walk goes on past a parent that is not in the year: if account A's parent B is
		// missing but B's parent C is present, C is still marked.
		for (const DataStr& c : conti)
			for (DataStr p = Kvz_CalcolaContoPadre(c, m_Parametri); !p.IsEmpty(); p = Kvz_CalcolaContoPadre(p, m_Parametri))
				if (anno.count(ChiaveConto(p)))
					m_ContiSuperiori.insert(ChiaveConto(p));
	}
	catch (const SqlException& e)
	{
		ASSERT_RELEASE_TRACE(e.IsKindOf(RUNTIME_CLASS(SqlException)), "Kvz_CInsSaldiMensiliDoc::LeggiLivelli", kSource);
		if (t.IsOpen())
			t.Close();
		e.ShowError();
	}
}

BOOL Kvz_CInsSaldiMensiliDoc::IsContoSuperiore(const DataStr& conto) const
{
	return m_ContiSuperiori.count(ChiaveConto(conto)) > 0;
}

// Shows the current account's centres and jobs. A non-empty cache entry is copied into the grid;
// otherwise they are read with their own plan's month balance and copied into the entry.
void Kvz_CInsSaldiMensiliDoc::RiempiDBTCentriComm()
{
	m_pDBTCentri->RemoveAll(TRUE);
	const int nConto = ContoCorrente();
	if (nConto < 0)
		return;
	const Kvz_TEnhAnagContiKvz* pConto = m_pDBTConti->GetConto(nConto);
	// A reference, so that the rows read below go straight into the current account's entry.
	Kvz_SaldiCdcComm& cache = m_Cache[static_cast<size_t>(nConto)];
	if (!cache.empty())
	{
		for (const auto& pCdc : cache)
			*static_cast<Kvz_TEnhCentriCommesseContiKvz*>(m_pDBTCentri->AddRecord()) = *pCdc;
	}
	else
	{
		Kvz_TEnhCentriCommesseContiKvz rec;
		SqlTable t(&rec, GetReadOnlySqlSession(), this);
		try
		{
			t.Open(FALSE);
			t.SelectAll();
			const CString tabella = Kvz_TCentriCommesseContiKvz::GetStaticName();
			// Here the centre and kind are the outer table's columns, so the month is the
			// statement's only "?", and it is bound before the WHERE filters.
			SelezionaSaldoDelMese(t, tabella, tabella + ".CentroCommessa", tabella + ".Tipo", rec.l_IDPianoBase,
								  rec.l_SaldoDelMese);
			t.AddParam("p10", m_Mese);
			t.SetParamValue("p10", m_Mese);
			t.AddParam("p1", rec.f_Esercizio);
			t.AddFilterColumn(rec.f_Esercizio);
			t.SetParamValue("p1", m_Anno);
			t.AddParam("p3", rec.f_ContoKvz);
			t.AddFilterColumn(rec.f_ContoKvz);
			t.SetParamValue("p3", pConto->f_ContoKvz);
			t.AddSortColumn(rec.f_CentroCommessa);
			const DataPerc perc;
			for (t.Query(); !t.IsEOF(); t.MoveNext())
			{
				auto* pRiga = static_cast<Kvz_TEnhCentriCommesseContiKvz*>(m_pDBTCentri->AddRecord());
				*pRiga = rec;
				SenzaTesta(pRiga->l_IDPianoBase);
				pRiga->l_Modified = FALSE;
				// Without a plan of its own, a split shows its share of the account's balance.
				if (static_cast<long>(pRiga->l_IDPianoBase) == -1 && pRiga->f_PercRipartizione > 0.0 &&
					!perc.IsZero(pRiga->f_PercRipartizione))
					pRiga->l_SaldoDelMese = QuotaPercentuale(pConto->l_SaldoDelMese, pRiga->f_PercRipartizione);
				// The cache keeps the row after the share was applied, so returning to this
				// account shows the same figure without reading it again.
				cache.push_back(std::make_unique<Kvz_TEnhCentriCommesseContiKvz>(*pRiga));
			}
			t.Close();
		}
		catch (const SqlException& e)
		{
			ASSERT_RELEASE_TRACE(e.IsKindOf(RUNTIME_CLASS(SqlException)), "Kvz_CInsSaldiMensiliDoc::RiempiDBTCentriComm",
								 kSource);
			if (t.IsOpen())
				t.Close();
			e.ShowError();
		}
	}
	if (m_pDBTCentri->GetSize() > 0)
	{
		m_pDBTCentri->SetCurrentRow(0);
		if (m_pGridCentri)
			m_pGridCentri->SetCurrRecord(0);
	}
	UpdateDataView();
}

// Adds the month balances by ledger type, counting each leaf once. Example: rows A, B (parent A)
// and C (parent A) give padri = {A}, so only B and C are added.
void Kvz_CInsSaldiMensiliDoc::CalcolaTotaliConti()
{
	// The grid holds every level of the grouping and a parent's balance is its leaves' again:
	// only the rows without a child in the grid are added.
	std::set<std::string> padri;
	// Parents are taken from each row's f_ContoKvzPadre and compared as they are, without the case
	// folding of ChiaveConto.
	for (int i = 0; i < m_pDBTConti->GetSize(); ++i)
	{
		const CString& padre = m_pDBTConti->GetConto(i)->f_ContoKvzPadre.GetString();
		if (!padre.IsEmpty())
			padri.insert(padre.str());
	}
	double costi = 0.0, ricavi = 0.0, attivita = 0.0, passivita = 0.0;
	for (int i = 0; i < m_pDBTConti->GetSize(); ++i)
	{
		const Kvz_TEnhAnagContiKvz* pConto = m_pDBTConti->GetConto(i);
		if (padri.count(pConto->f_ContoKvz.GetString().str()))
			continue;
		const double saldo = pConto->l_SaldoDelMese;
		switch (pConto->f_TipoMastro.GetItemValue())
		{
		case NATURA_COSTI:
			costi += saldo;
			break;
		case NATURA_RICAVI:
			ricavi += saldo;
			break;
		case NATURA_ATTIVITA:
			attivita += saldo;
			break;
		case NATURA_PASSIVITA:
			passivita += saldo;
			break;
		default:
			break;
		}
	}
	m_TotCosti = costi;
	m_TotRicavi = ricavi;
	// With costs of 300.00 and revenue of 500.00, the difference is 200.00; a loss shows as a
	// negative value.
	m_DeltaCostiRicavi = ricavi - costi;
	m_TotAttivita = attivita;
	m_TotPassivita = passivita;
	m_DeltaAttPass = attivita - passivita;
}

// Compares the current account's balance with the sum of its centres (kind item 0) and,
// separately, with the sum of its jobs (any other item).
void Kvz_CInsSaldiMensiliDoc::CalcolaQuadratura()
{
	const int nConto = ContoCorrente();
	const double conto = nConto < 0 ? 0.0 : static_cast<double>(m_pDBTConti->GetConto(nConto)->l_SaldoDelMese);
	double centri = 0.0, commesse = 0.0;
	for (int i = 0; i < m_pDBTCentri->GetSize(); ++i)
	{
		const Kvz_TEnhCentriCommesseContiKvz* pCdc = m_pDBTCentri->GetCdcComm(i);
		(pCdc->f_Tipo.GetItemValue() == 0 ? centri : commesse) += pCdc->l_SaldoDelMese;
	}
	m_TotConto = conto;
	m_TotCentri = centri;
	m_TotCommesse = commesse;
	m_DeltaCommesse = conto - commesse;
	// Example: an account at 1000.00 with centres of 600.00 and 400.00 and a job of 900.00 gives a
	// centre difference of 0 and a job difference of 100.00.
	m_DeltaCentri = conto - centri;
}

// Marks the row modified and copies it into the current account's cache entry. SalvaSaldi reads
// the cache, so an edit not copied here is never saved.
void Kvz_CInsSaldiMensiliDoc::MemorizzaCentro(int nRiga)
{
	const int nConto = ContoCorrente();
	Kvz_TEnhCentriCommesseContiKvz* pRiga = m_pDBTCentri->GetCdcComm(nRiga);
	if (nConto < 0 || !pRiga)
		return;
	pRiga->l_Modified = TRUE;
	// Guarded by size: a row the entry does not have gets its flag set in the grid only.
	Kvz_SaldiCdcComm& cache = m_Cache[static_cast<size_t>(nConto)];
	// The grid was filled from the entry, or the entry from the grid: same rows, same order.
	if (static_cast<size_t>(nRiga) < cache.size())
		*cache[static_cast<size_t>(nRiga)] = *pRiga;
}

// Only the lower grid and the quadrature depend on which account is current; the ledger totals do
// not change.
void Kvz_CInsSaldiMensiliDoc::OnContoChanged()
{
	RiempiDBTCentriComm();
	CalcolaQuadratura();
	UpdateDataView();
}

void Kvz_CInsSaldiMensiliDoc::OnCentroChanged()
{
	UpdateDataView();
}

// Refuses a balance typed on an upper level. On a leaf, it recomputes the share of every centre or
// job that has a percentage and copies each row into the cache.
void Kvz_CInsSaldiMensiliDoc::OnSaldoContoChanged()
{
	const int nConto = ContoCorrente();
	if (nConto < 0)
		return;
	Kvz_TEnhAnagContiKvz* pConto = m_pDBTConti->GetConto(nConto);
	// An upper level's balance is the sum of the accounts below it: it moves with them.
	if (IsContoSuperiore(pConto->f_ContoKvz))
	{
		// The old control value goes back into the row, so the refused figure is neither shown nor
		// saved.
		if (const DataObj* pOld = AfxGetOldCtrlData())
			pConto->l_SaldoDelMese.Assign(*pOld);
		AfxMessageBox(CString::Formatted(_T("Il conto %s ha conti di livello inferiore: il suo saldo e' la somma dei "
											 "loro. Indicare il saldo sui conti di ultimo livello."),
										 pConto->f_ContoKvz.GetString().GetString()),
					  MB_OK | MB_ICONWARNING);
		AfxNoteRefusal();
		UpdateDataView();
		return;
	}
	// From here on, the next save writes this account.
	pConto->l_Modified = TRUE;
	const DataPerc perc;
	// MemorizzaCentro marks every row modified, those without a percentage too, so the next save
	// writes all of this account's centres and jobs.
	for (int i = 0; i < m_pDBTCentri->GetSize(); ++i)
	{
		Kvz_TEnhCentriCommesseContiKvz* pCdc = m_pDBTCentri->GetCdcComm(i);
		// Example: a balance of 1200.00 with 25% gives that centre 300.00.
		if (pCdc->f_PercRipartizione > 0.0 && !perc.IsZero(pCdc->f_PercRipartizione))
			pCdc->l_SaldoDelMese = QuotaPercentuale(pConto->l_SaldoDelMese, pCdc->f_PercRipartizione);
		MemorizzaCentro(i);
	}
	CalcolaTotaliConti();
	CalcolaQuadratura();
	m_Modificato = TRUE;
	UpdateDataView();
}

// The account's balance and the other rows stay as they are: only this row's cache copy and the
// quadrature move.
void Kvz_CInsSaldiMensiliDoc::OnSaldoCentroChanged()
{
	const int nRiga = m_pDBTCentri->GetCurrentRowIdx();
	if (nRiga < 0)
		return;
	MemorizzaCentro(nRiga);
	CalcolaQuadratura();
	m_Modificato = TRUE;
	UpdateDataView();
}

// Writes the note straight to the centre/job table under autocommit, outside any save transaction.
// A row not found writes nothing and shows no message.
void Kvz_CInsSaldiMensiliDoc::AggiornaNotaCentro()
{
	const int nRiga = m_pDBTCentri->GetCurrentRowIdx();
	Kvz_TEnhCentriCommesseContiKvz* pCdc = m_pDBTCentri->GetCdcComm(nRiga);
	if (!pCdc)
		return;
	try
	{
		Kvz_TUCentriCommesseContiKvz upd(this, GetMessages());
		upd.SetSqlSession(GetUpdatableSqlSession());
		upd.SetAutocommit(TRUE);
		if (upd.FindRecord(pCdc->f_Esercizio, pCdc->f_ContoKvz, pCdc->f_CentroCommessa, pCdc->f_Tipo, FALSE) ==
			TableReader::FOUND)
		{
			upd.GetRecord()->f_Nota = pCdc->f_Nota;
			// A failed update becomes an SqlException, so it is shown by the same catch as a
			// database error.
			if (!upd.UpdateRecord())
				throw SqlException(CString::Formatted("Il centro/commessa %s del conto %s non è stato aggiornato.",
													  pCdc->f_CentroCommessa.GetString().GetString(),
													  pCdc->f_ContoKvz.GetString().GetString()));
		}
	}
	catch (const SqlException& e)
	{
		ASSERT_RELEASE_TRACE(e.IsKindOf(RUNTIME_CLASS(SqlException)), "Kvz_CInsSaldiMensiliDoc::AggiornaNotaCentro", kSource);
		e.ShowError();
	}
	// Reached after an error too: the cache keeps the typed note, and the row is marked modified,
	// so a later save also writes its balance.
	MemorizzaCentro(nRiga);
	UpdateDataView();
}

// Passes Kvz_PercRipartizioneDigitata the sum of the percentages of this account's other rows of
// the same kind; only when that call returns TRUE does the row reach the cache.
void Kvz_CInsSaldiMensiliDoc::OnPercCentroChanged()
{
	const int nRiga = m_pDBTCentri->GetCurrentRowIdx();
	Kvz_TEnhCentriCommesseContiKvz* pCdc = m_pDBTCentri->GetCdcComm(nRiga);
	if (!pCdc)
		return;
	// The account's other centres (or jobs) share the same whole.
	double dAltre = 0;
	// Example: other centres at 30 and 50 and a job at 100 give dAltre = 80 when a centre's
	// percentage is typed.
	for (int i = 0; i < m_pDBTCentri->GetSize(); ++i)
		if (i != nRiga && m_pDBTCentri->GetCdcComm(i)->f_Tipo.GetItemValue() == pCdc->f_Tipo.GetItemValue())
			dAltre += m_pDBTCentri->GetCdcComm(i)->f_PercRipartizione;
	if (Kvz_PercRipartizioneDigitata(GetContext(), this, *pCdc, dAltre))
		MemorizzaCentro(nRiga);
	UpdateDataView();
}

void Kvz_CInsSaldiMensiliDoc::OnNotaCentroChanged()
{
	AggiornaNotaCentro();
}

// TRUE means the caller may go on: nothing was pending, the save fully succeeded, or the user
// discarded the changes. Cancel gives FALSE, and so does a save that left anything unwritten.
BOOL Kvz_CInsSaldiMensiliDoc::ChiediSalvataggio()
{
	if (!m_Modificato)
		return TRUE;
	// The question is asked only when m_Modificato is set; m_Forzatura alone does not prompt.
	switch (AfxMessageBox(_T("Modifiche non ancora salvate. Le salvo?"), MB_YESNOCANCEL | MB_ICONQUESTION))
	{
	case IDYES:
		// A save that failed keeps the grids: what was typed is not thrown away by a refill.
		return SalvaSaldi();
	case IDNO:
		return TRUE;
	default:
		return FALSE;
	}
}

// Closing the document asks first, and a cancel keeps it open.
BOOL Kvz_CInsSaldiMensiliDoc::SaveModified()
{
	if (!ChiediSalvataggio())
		return FALSE;
	return CAbstractFormDoc::SaveModified();
}

// A refill needs a valid month: one refused as it was typed stays refused until corrected.
BOOL Kvz_CInsSaldiMensiliDoc::MeseDaMostrare()
{
	if (MeseValido(m_Mese))
		return TRUE;
	AfxMessageBox(_T("Il mese indicato non e' valido."));
	SetCtrlFocus(IDC_INS_SAL_MESE);
	return FALSE;
}

// A period change needs a valid month and a settled question about pending changes, both asked
// before m_Anno moves, so that a save writes to the year still shown.
void Kvz_CInsSaldiMensiliDoc::CambiaAnno(int nDelta)
{
	if (!MeseDaMostrare() || !ChiediSalvataggio())
		return;
	// m_AnnoSalvato follows at once; RiempiDBTConti sets it again after the read.
	m_Anno = static_cast<int>(m_Anno) + nDelta;
	m_AnnoSalvato = m_Anno;
	RiempiDBTConti();
}

void Kvz_CInsSaldiMensiliDoc::OnAnnoPrec()
{
	CambiaAnno(-1);
}

void Kvz_CInsSaldiMensiliDoc::OnAnnoSucc()
{
	CambiaAnno(+1);
}

// When this runs, m_Anno already holds the typed year, and the previous one is available only as
// the control's old data.
void Kvz_CInsSaldiMensiliDoc::OnAnnoChanged()
{
	const DataObj* pOld = AfxGetOldCtrlData();
	if (!MeseDaMostrare())
	{
		// The grid still shows the year it had: so does the control.
		if (pOld)
			m_Anno.Assign(*pOld);
		UpdateDataView();
		return;
	}
	// The balances were typed for the year the grid shows: a save asked for now writes there.
	if (pOld)
		m_AnnoSalvato.Assign(*pOld);
	// A cancel or a failed save puts the old year back in the control, and the grid is not
	// refilled.
	if (ChiediSalvataggio())
	{
		// Saved or discarded: the new year becomes the one saves write to, and the grids are read
		// for it.
		m_AnnoSalvato = m_Anno;
		RiempiDBTConti();
	}
	else if (pOld)
		m_Anno.Assign(*pOld);
	UpdateDataView();
}

// A refused month returns before anything else, so m_MeseSalvato still names the month the grid
// shows.
void Kvz_CInsSaldiMensiliDoc::OnMeseChanged()
{
	if (!MeseDaMostrare())
		return;
	const DataObj* pOld = AfxGetOldCtrlData();
	// An old value outside 1 to 12 is not taken as the grid's month; m_MeseSalvato then keeps what
	// it had.
	if (pOld && MeseValido(static_cast<const DataInt&>(*pOld)))
		m_MeseSalvato.Assign(*pOld);
	// Same pattern as OnAnnoChanged: go on to the refill, or put the old month back.
	if (ChiediSalvataggio())
	{
		m_MeseSalvato = m_Mese;
		RiempiDBTConti();
	}
	else if (pOld)
		m_Mese.Assign(*pOld);
	UpdateDataView();
}

// Both checks come first so that a refill never throws away typed balances without asking.
void Kvz_CInsSaldiMensiliDoc::OnInterroga()
{
	if (MeseDaMostrare() && ChiediSalvataggio())
		RiempiDBTConti();
}

// FALSE comes back as well when some heads could not be numbered, even though the rest was
// committed.
void Kvz_CInsSaldiMensiliDoc::OnSalva()
{
	// A save that kept back what the user typed (refused, failed, a row left to save) did not do
	// what the button asked.
	if (!SalvaSaldi())
		AfxNoteRefusal();
	UpdateDataView();
}

// ---- writing the base plan ---------------------------------------------------------------------

void Kvz_CInsSaldiMensiliDoc::CalcolaRateoMese(const Kvz_TPianoBaseTesta& testa, Kvz_TPianoBaseRighe& riga)
{
	double quota = 0.0;
	const BOOL bPerTotale = testa.f_AssestPerTotale;
	const DataMon mon;
	// Any other item keeps quota at 0, which still sets the row's figures below.
	switch (testa.f_TipoRipartizAssestamenti.GetItemValue())
	{
	case 0:
	{
		const double base = bPerTotale ? static_cast<double>(testa.f_TotGeneraleAssestati)
									   : static_cast<double>(testa.f_TotGeneraleRatei);
		if (mon.IsZero(base))
			return;
		// Example: a yearly base of 1200.00 gives 100.00 per month; 1000.00 gives 83.33.
		quota = RoundDecimals(base / 12.0, 2);
		break;
	}
	case 1:
	{
		const int nMese = riga.f_Mese;
		if (!MeseValido(nMese))
			return;
		// Quarter index from the month: months 1 to 3 give 0, and month 5 gives (5 - 1) / 3 = 1,
		// the second quarter.
		const int q = (nMese - 1) / 3;
		const DataMon* assestati[] = {&testa.f_TotAssestatiTrimestre1, &testa.f_TotAssestatiTrimestre2,
									  &testa.f_TotAssestatiTrimestre3, &testa.f_TotAssestatiTrimestre4};
		const DataMon* ratei[] = {&testa.f_TotRateiTrimestre1, &testa.f_TotRateiTrimestre2,
								  &testa.f_TotRateiTrimestre3, &testa.f_TotRateiTrimestre4};
		const double base = bPerTotale ? static_cast<double>(*assestati[q]) : static_cast<double>(*ratei[q]);
		if (mon.IsZero(base))
			return;
		// A quarterly base of 900.00 gives each of its three months 300.00.
		quota = RoundDecimals(base / 3.0, 2);
		break;
	}
	default:
		break;
	}
	// bPerTotale reads the base as adjusted totals and derives the accrual from them; otherwise
	// the base is the accruals and the total is derived.
	if (bPerTotale)
	{
		riga.f_TotaleAssestato = quota;
		// Example: a quota of 200.00 over a balance of 150.00 gives an accrual of 50.00.
		riga.f_ImportoRateo = RoundDecimals(quota - riga.f_SaldoContabile, 2);
	}
	else
	{
		// Example: an accrual of 100.00 on a balance of 500.00 gives a total of 600.00.
		riga.f_ImportoRateo = quota;
		riga.f_TotaleAssestato = RoundDecimals(riga.f_SaldoContabile + quota, 2);
	}
}

// Loads the head into m_TRPianoBaseTesta's record, which CalcolaRateoMese then reads through
// GetRecord().
BOOL Kvz_CInsSaldiMensiliDoc::LeggiTesta(const DataLng& id)
{
	return m_TRPianoBaseTesta.FindRecord(id) == TableReader::FOUND;
}

// Codes compare without regard to case, as the database compares them.
Kvz_CInsSaldiMensiliDoc::ChiaveTesta Kvz_CInsSaldiMensiliDoc::Chiave(const DataStr& conto, const DataStr& cdc,
																	const DataEnum& tipo)
{
	// The key of m_TesteCercate: account and centre in upper case plus the kind item, so codes
	// that differ only in case share one head.
	CString c = conto.GetString(), k = cdc.GetString();
	c.MakeUpper();
	k.MakeUpper();
	return {c.str(), k.str(), tipo.GetItemValue()};
}

// Returns the saved period's head for an account, centre and kind, or -1. Each key is queried at
// most once per save, misses included. ApriCursoriSalvataggio must already have opened
// m_pTblCerca.
long Kvz_CInsSaldiMensiliDoc::CercaTestaSalvata(const DataStr& conto, const DataStr& cdc, const DataEnum& tipo)
{
	// try_emplace records -1 before the query, so a key found missing is not queried again.
	const auto [it, bNuova] = m_TesteCercate.try_emplace(Chiave(conto, cdc, tipo), -1L);
	if (!bNuova)
		return it->second;
	// Only the first row is read; the cursor sorts by id, so that is the lowest.
	SqlTable& t = *m_pTblCerca;
	t.SetParamValue("p8", m_AnnoSalvato);
	t.SetParamValue("p3", conto);
	t.SetParamValue("p7", cdc);
	t.SetParamValue("p11", tipo);
	t.Query();
	// m_RecCerca is the record the cursor was made on, so the query leaves the found id there.
	if (!t.IsEOF())
		it->second = static_cast<long>(m_RecCerca.f_IDPianoBase);
	return it->second;
}

// Finds or makes the head, writes the saved month's row, fills the head's missing months and
// spreads shares to months just added. Returns FALSE only when a new head cannot be numbered.
BOOL Kvz_CInsSaldiMensiliDoc::AggiornaPianoBase(const Kvz_TEnhAnagContiKvz& conto, Kvz_TEnhCentriCommesseContiKvz* pCdc,
												DataLng& idPBase, const DataMon& saldo, double* pDelta)
{
	const DataStr cdc = pCdc ? pCdc->f_CentroCommessa : DataStr();
	const DataEnum tipo(E_KVZ_TIPOCENTROCOMM, pCdc ? pCdc->f_Tipo.GetItemValue() : 0);
	DataLng id = idPBase;
	BOOL bNuova = FALSE;
	// A row read without a head (-1) may still find one made since; a positive id is trusted as it
	// is.
	if (static_cast<long>(id) <= 0)
	{
		// A head made since the grid was filled (by another user, or an earlier save of another
		// period) is taken as it is, so that its months are filled too.
		const long trovato = CercaTestaSalvata(conto.f_ContoKvz, cdc, tipo);
		if (trovato > 0)
			id = trovato;
		else
		{
			// The record m_pTblTesta was made on, so filling it here is what AddNew and Update
			// write.
			Kvz_TPianoBaseTesta& testa = m_RecPBaseTesta;
			testa.Init();
			// Without an id and a number the head is not written: the balance stays to be saved.
			const BOOL bNumerata = m_pNumeri ? m_pNumeri->Numera(testa, AfxGetApplicationDate())
											 : Kvz_NumeraNuovoPianoBase(testa, AfxGetApplicationDate(), *m_pIdMng, *m_pNumMng);
			if (!bNumerata ||
				static_cast<long>(testa.f_IDPianoBase) <= 0)
			{
				// Counted so that SalvaSaldi keeps m_Modificato set and returns FALSE, even though
				// the rest is committed.
				++m_nNonScritti;
				GetMessages()->Add(
					CString::Formatted("Il piano base del conto %s%s%s non è stato creato: nessun identificativo o numero "
									   "disponibile. Il saldo resta da salvare.",
									   conto.f_ContoKvz.GetString().GetString(), pCdc ? " centro/commessa " : "",
									   cdc.GetString().GetString()),
					CMessages::MSG_ERROR);
				return FALSE;
			}
			// The head gets the saved period's year, not the year in the control.
			Kvz_ChiaviTestaPianoBase(testa, m_AnnoSalvato, conto.f_ContoKvz, cdc, tipo);
			m_pTblTesta->AddNew(FALSE);
			m_pTblTesta->Update();
			id = testa.f_IDPianoBase;
			// Replaces the -1 that PrenotaTesteNuove cached for this key, so that a later lookup
			// (an upper level, a second row) finds this head instead of making another.
			m_TesteCercate[Chiave(conto.f_ContoKvz, cdc, tipo)] = static_cast<long>(id);
			bNuova = TRUE;
		}
		idPBase = id;
	}
	// Set by AggiornaRigaPianoBase when the saved month had no row and one was added.
	BOOL bMeseAggiunto = FALSE;
	const double dDelta = AggiornaRigaPianoBase(id, saldo, conto, cdc, tipo, bMeseAggiunto);
	if (pDelta)
		*pDelta = dDelta;
	// For a new head the only month present is the one just written, so the query for existing
	// months is skipped.
	std::set<int> aggiunti = RiempiBuchiDelPianoBase(id, bNuova);
	if (bMeseAggiunto)
		aggiunti.insert(m_MeseSalvato);
	// A split with a percentage holds its share of the account's adjustments in every month: the
	// months added now were not there for the share when the percentage was typed.
	if (pCdc && !aggiunti.empty() && pCdc->f_PercRipartizione > 0.0 && !DataPerc().IsZero(pCdc->f_PercRipartizione))
		Kvz_RipartisciAiCentri(GetUpdatableSqlSession(), this, m_AnnoSalvato, conto.f_ContoKvz,
							   {static_cast<const Kvz_TCentriCommesseContiKvz&>(*pCdc)}, &aggiunti);
	return TRUE;
}

// Writes the saved month's row of head id: it edits the row found or adds one, keeps an accrual
// already set and computes it from the head only when it is empty.
double Kvz_CInsSaldiMensiliDoc::AggiornaRigaPianoBase(const DataLng& id, const DataMon& saldo,
													  const Kvz_TEnhAnagContiKvz& conto, const DataStr& cdc,
													  const DataEnum& tipo, BOOL& bAggiunta)
{
	// Bound to parameters p9 (head) and p10 (month) by ApriCursoriSalvataggio.
	SqlTable& t = *m_pTblRighe;
	Kvz_TEnhPianoBaseRighe& riga = m_RecPBaseRighe;
	t.SetParamValue("p9", id);
	t.SetParamValue("p10", m_MeseSalvato);
	t.Query();
	// No row for that head and month means the month is added; the caller passes this on so that
	// shares reach it.
	bAggiunta = t.IsEOF();
	if (bAggiunta)
	{
		t.AddNew();
		Kvz_PreparaRigaPianoBase(riga, id, m_MeseSalvato, m_AnnoSalvato, conto.f_ContoKvz, cdc, tipo,
								 conto.f_TipoMastro);
	}
	else
		t.Edit();
	// The balance held before this write, which the returned change is measured from.
	const double dPrima = riga.f_SaldoContabile;
	riga.f_SaldoContabile = saldo;
	// An accrual already present is kept as it is, so typing a balance does not reset it.
	if (riga.f_ImportoRateo.IsEmpty() && LeggiTesta(id))
		CalcolaRateoMese(*m_TRPianoBaseTesta.GetRecord(), riga);
	// In the per-total case the accrual is quota minus balance, so this gives back the quota.
	riga.f_TotaleAssestato = RoundDecimals(riga.f_SaldoContabile + riga.f_ImportoRateo, 2);
	t.Update();
	// Example: 550.00 written over a row holding 400.00 returns 150.00; rewriting the same 550.00
	// returns 0, and nothing goes up the levels.
	return RoundDecimals(static_cast<double>(saldo) - dPrima, 2);
}

// Adds a leaf's change to the saved month's row of each ancestor's own plan (no centre, kind item
// 0), and records each change so the grid can show it after the commit.
void Kvz_CInsSaldiMensiliDoc::RiportaAiLivelliSuperiori(const Kvz_TEnhAnagContiKvz& conto, double dDelta)
{
	const DataStr nessuno;
	const DataEnum tipo(E_KVZ_TIPOCENTROCOMM, 0);
	SqlTable& t = *m_pTblRighe;
	Kvz_TEnhPianoBaseRighe& riga = m_RecPBaseRighe;
	// Example: a change of +150.00 takes a parent at 1000.00 to 1150.00, and then its own parent
	// by the same amount.
	for (DataStr p = Kvz_CalcolaContoPadre(conto.f_ContoKvz, m_Parametri); !p.IsEmpty();
		 p = Kvz_CalcolaContoPadre(p, m_Parametri))
	{
		const DataLng id(CercaTestaSalvata(p, nessuno, tipo));
		// An ancestor without a head is skipped; no head is made for it, but the walk goes on to
		// its parent.
		if (static_cast<long>(id) <= 0)
			continue;
		t.SetParamValue("p9", id);
		t.SetParamValue("p10", m_MeseSalvato);
		t.Query();
		const BOOL bNuova = t.IsEOF();
		if (bNuova)
		{
			t.AddNew();
			Kvz_PreparaRigaPianoBase(riga, id, m_MeseSalvato, m_AnnoSalvato, p, nessuno, tipo, conto.f_TipoMastro);
		}
		else
			t.Edit();
		// Only the balance moves; the accrual is kept and the total follows it.
		riga.f_SaldoContabile = RoundDecimals(riga.f_SaldoContabile + dDelta, 2);
		riga.f_TotaleAssestato = RoundDecimals(riga.f_SaldoContabile + riga.f_ImportoRateo, 2);
		t.Update();
		// FALSE, so the months already present are read, the one just added among them.
		if (bNuova)
			RiempiBuchiDelPianoBase(id, FALSE);
		// Keyed with ChiaveConto, so that after the commit the grid rows are matched without
		// regard to case.
		m_Riportati.emplace_back(ChiaveConto(p), dDelta);
	}
}

// Adds a row for each month the head lacks, each with its accrual from the head, and returns the
// months added. The caller must have just written a row of the same head: that row is the model.
std::set<int> Kvz_CInsSaldiMensiliDoc::RiempiBuchiDelPianoBase(const DataLng& id, BOOL bNuova)
{
	std::set<int> aggiunti;
	// LeggiTesta also reloads the head that CalcolaRateoMese reads below; without it no month is
	// added.
	if (static_cast<long>(id) <= 0 || !LeggiTesta(id))
		return aggiunti;
	// The model row has to belong to this head, or the new months would copy another plan's
	// account and centre.
	ASSERT_RELEASE_TRACE(m_RecPBaseRighe.f_IDPianoBase == id, "Kvz_CInsSaldiMensiliDoc::RiempiBuchiDelPianoBase",
						 kSource);
	SqlTable& t = *m_pTblMesi;
	t.SetParamValue("p9", id);
	std::set<int> presenti;
	// A head made in this save has only the saved month; otherwise its months are read.
	if (bNuova)
		presenti.insert(m_MeseSalvato);
	else
		for (t.Query(); !t.IsEOF(); t.MoveNext())
			presenti.insert(m_RecMese.f_Mese);
	// Example: a head with months 1 to 4 and 7 gets months 5, 6 and 8 to 12, seven rows.
	const Kvz_TPianoBaseRighe& modello = m_RecPBaseRighe;
	for (int m = 1; m <= 12; ++m)
	{
		if (presenti.count(m))
			continue;
		Kvz_PreparaRigaPianoBase(m_RecMese, id, m, modello.f_Esercizio, modello.f_ContoKvz, modello.f_CentroCommessa,
								 modello.f_TipoCentroComm, modello.f_TipoMastro);
		// Each added month gets its own accrual, and its balance stays as Kvz_PreparaRigaPianoBase
		// prepares it.
		CalcolaRateoMese(*m_TRPianoBaseTesta.GetRecord(), m_RecMese);
		t.AddNew(FALSE);
		t.Update();
		aggiunti.insert(m);
	}
	return aggiunti;
}

// Opens the four save cursors and sets their parameters. It must run before PrenotaTesteNuove and
// any write, which only bind values.
void Kvz_CInsSaldiMensiliDoc::ApriCursoriSalvataggio()
{
	// The head cursor is opened with no select or filter: it is used only to add heads.
	m_pTblTesta->Open(TRUE);
	m_pTblRighe->Open(TRUE);
	m_pTblRighe->SelectAll();
	m_pTblRighe->AddParam("p9", m_RecPBaseRighe.f_IDPianoBase);
	m_pTblRighe->AddFilterColumn(m_RecPBaseRighe.f_IDPianoBase);
	m_pTblRighe->AddParam("p10", m_RecPBaseRighe.f_Mese);
	m_pTblRighe->AddFilterColumn(m_RecPBaseRighe.f_Mese);
	m_pTblCerca->Open(FALSE);
	m_pTblCerca->Select(m_RecCerca.f_IDPianoBase);
	m_pTblCerca->AddParam("p8", m_RecCerca.f_Esercizio);
	m_pTblCerca->AddFilterColumn(m_RecCerca.f_Esercizio);
	m_pTblCerca->AddParam("p3", m_RecCerca.f_ContoKvz);
	m_pTblCerca->AddFilterColumn(m_RecCerca.f_ContoKvz);
	m_pTblCerca->AddParam("p7", m_RecCerca.f_CentroCommessa);
	m_pTblCerca->AddFilterColumn(m_RecCerca.f_CentroCommessa);
	m_pTblCerca->AddParam("p11", m_RecCerca.f_TipoCentroComm);
	m_pTblCerca->AddFilterColumn(m_RecCerca.f_TipoCentroComm);
	// Among duplicate heads the lowest id, the one the grid shows.
	m_pTblCerca->AddSortColumn(m_RecCerca.f_IDPianoBase);
	// Reads only the month column of a head's rows; RiempiBuchiDelPianoBase also adds new rows
	// through it.
	m_pTblMesi->Open(TRUE);
	m_pTblMesi->Select(m_RecMese.f_Mese);
	m_pTblMesi->AddParam("p9", m_RecMese.f_IDPianoBase);
	m_pTblMesi->AddFilterColumn(m_RecMese.f_IDPianoBase);
}

// The heads the save will make, counted first so that their ids and numbers are taken in one step
// of each counter.
void Kvz_CInsSaldiMensiliDoc::PrenotaTesteNuove()
{
	// One entry per account, centre and kind whose head is to be made, so two rows of one key
	// count once.
	std::set<std::tuple<std::string, std::string, WORD>> nuove;
	// The same rule as the save loop: no head on the row and none found. The lookups fill
	// m_TesteCercate, which the save reuses.
	auto conta = [&](const Kvz_TEnhAnagContiKvz& conto, const Kvz_TEnhCentriCommesseContiKvz* pCdc, long id) {
		const DataStr cdc = pCdc ? pCdc->f_CentroCommessa : DataStr();
		const DataEnum tipo(E_KVZ_TIPOCENTROCOMM, pCdc ? pCdc->f_Tipo.GetItemValue() : 0);
		if (id <= 0 && CercaTestaSalvata(conto.f_ContoKvz, cdc, tipo) <= 0)
			nuove.insert({conto.f_ContoKvz.GetString().str(), cdc.GetString().str(), tipo.GetItemValue()});
	};
	for (int i = 0; i < m_pDBTConti->GetSize(); ++i)
	{
		const Kvz_TEnhAnagContiKvz* pConto = m_pDBTConti->GetConto(i);
		if (!IsContoSuperiore(pConto->f_ContoKvz) && (pConto->l_Modified || m_Forzatura))
			conta(*pConto, nullptr, pConto->l_IDPianoBase);
		for (auto& pCdc : m_Cache[static_cast<size_t>(i)])
			if (pCdc->l_Modified || m_Forzatura)
				conta(*pConto, pCdc.get(), pCdc->l_IDPianoBase);
	}
	// Example: three leaves and a centre without heads, one of which finds a head made since,
	// reserve 3.
	m_pNumeri = std::make_unique<Kvz_NumeriPianoBase>(*m_pIdMng, *m_pNumMng);
	// When they cannot be taken at once, each head tries alone and says why it has none.
	if (!m_pNumeri->Prenota(static_cast<long>(nuove.size()), AfxGetApplicationDate()))
		m_pNumeri.reset();
}

// Saves the grid's balances for the saved period in one transaction. It returns FALSE on a
// refusal, a failure, or any row whose head could not be numbered.
BOOL Kvz_CInsSaldiMensiliDoc::SalvaSaldi()
{
	// Nothing typed and no forcing: no transaction is opened.
	if (!m_Modificato && !m_Forzatura)
		return TRUE;
	// The grid keeps the month it shows, but a month refused in the control saves nowhere: the
	// user means neither.
	if (!MeseDaMostrare())
		return FALSE;
	// Empty only before any refill; the control's period is used then.
	if (m_AnnoSalvato.IsEmpty())
		m_AnnoSalvato = m_Anno;
	if (m_MeseSalvato.IsEmpty())
		m_MeseSalvato = m_Mese;
	// MeseDaMostrare checked the control; this checks the month the grid shows, which is the one
	// written.
	if (!MeseValido(m_MeseSalvato))
	{
		AfxMessageBox(_T("Il mese indicato non e' valido."));
		return FALSE;
	}
	CPLVContext* pContext = GetContext();
	// The whole save is one transaction: a failure writes nothing, a large year commits once.
	// Another user's batch (an import, a run) reads or writes the same balances: it goes first.
	if (pContext && pContext->StartTransaction() && !pContext->KeepOutOtherBatches())
		pContext->Rollback();
	// Either no transaction was started, or it was rolled back because other batches could not be
	// kept out; IsBusy picks which message is shown.
	if (!pContext || !pContext->IsInTransaction())
	{
		AfxMessageBox(pContext && pContext->IsBusy()
						  ? _T("L'azienda è occupata da un'elaborazione in corso di un altro utente: nessuna "
							   "modifica registrata, riprovare al suo termine.")
						  : _T("Non è possibile aprire una nuova transazione."));
		return FALSE;
	}
	BeginWaitCursor();
	// The cursors and the head reader all use the updatable session, so reads during the save see
	// heads and rows written earlier in it.
	SqlSession* pSession = GetUpdatableSqlSession();
	m_pTblTesta = std::make_unique<SqlTable>(&m_RecPBaseTesta, pSession, this);
	m_pTblRighe = std::make_unique<SqlTable>(&m_RecPBaseRighe, pSession, this);
	m_pTblMesi = std::make_unique<SqlTable>(&m_RecMese, pSession, this);
	m_pTblCerca = std::make_unique<SqlTable>(&m_RecCerca, pSession, this);
	m_TRPianoBaseTesta.SetSqlSession(pSession);
	// m_nNonScritti, the lookup memo and the carried changes all start fresh for each save.
	m_nNonScritti = 0;
	m_TesteCercate.clear();
	m_Riportati.clear();

	// What the save changes in the grids, kept apart until the commit.
	struct Scritto
	{
		// Points into a grid row or a cache entry; the loop adds and removes no rows, so the
		// pointers stay valid until the end.
		DataLng* pId;
		long idPrima;
		DataBool* pModificato;
		BOOL bScritto;
	};
	// Flags and ids are restored or cleared from this list only after the commit is known to have
	// succeeded or failed.
	std::vector<Scritto> scritti;
	BOOL bOk = TRUE;
	try
	{
		ApriCursoriSalvataggio();
		PrenotaTesteNuove();
		const int nConti = m_pDBTConti->GetSize();
		// Every account, upper levels too: they appear in the list, and their centres are saved.
		for (int i = 0; i < nConti; ++i)
		{
			Kvz_TEnhAnagContiKvz* pConto = m_pDBTConti->GetConto(i);
			// Progress every 100 accounts: rows 0, 100 and 200 show "conto 1", "conto 101" and
			// "conto 201".
			if (i % 100 == 0)
				SetProgressText(CString::Formatted("Salvataggio saldi: conto %d di %d ...", i + 1, nConti));
			// An upper level is not written from the grid: it takes its leaves' changes.
			if (IsContoSuperiore(pConto->f_ContoKvz))
				scritti.push_back({&pConto->l_IDPianoBase, pConto->l_IDPianoBase, &pConto->l_Modified, TRUE});
			else if (pConto->l_Modified || m_Forzatura)
			{
				// The id before the write, restored if the transaction is rolled back.
				const long prima = pConto->l_IDPianoBase;
				double dDelta = 0;
				// The account's own plan has no centre, so pCdc is null and the head is looked up
				// with kind item 0.
				const BOOL b = AggiornaPianoBase(*pConto, nullptr, pConto->l_IDPianoBase, pConto->l_SaldoDelMese, &dDelta);
				scritti.push_back({&pConto->l_IDPianoBase, prima, &pConto->l_Modified, b});
				// Only a leaf written with a non-zero change moves its ancestors.
				if (b && !DataMon().IsZero(dDelta))
					RiportaAiLivelliSuperiori(*pConto, dDelta);
			}
			// Centres and jobs are written from the cache, not the grid, so every account's edits
			// are saved, not just the current one's.
			for (auto& pCdc : m_Cache[static_cast<size_t>(i)])
				if (pCdc->l_Modified || m_Forzatura)
				{
					const long prima = pCdc->l_IDPianoBase;
					// No delta is asked for: centre and job balances are not carried up the
					// levels.
					const BOOL b = AggiornaPianoBase(*pConto, pCdc.get(), pCdc->l_IDPianoBase, pCdc->l_SaldoDelMese);
					scritti.push_back({&pCdc->l_IDPianoBase, prima, &pCdc->l_Modified, b});
				}
		}
		// The cursors are closed before the commit.
		for (SqlTable* p : {m_pTblCerca.get(), m_pTblMesi.get(), m_pTblRighe.get(), m_pTblTesta.get()})
			p->Close();
		// A refused commit goes through the same rollback as a database error.
		if (!pContext->Commit())
			throw SqlException(_T("La transazione non è stata confermata."));
	}
	catch (const SqlException& e)
	{
		ASSERT_RELEASE_TRACE(e.IsKindOf(RUNTIME_CLASS(SqlException)), "Kvz_CInsSaldiMensiliDoc::SalvaSaldi", kSource);
		for (SqlTable* p : {m_pTblCerca.get(), m_pTblMesi.get(), m_pTblRighe.get(), m_pTblTesta.get()})
			if (p->IsOpen())
				p->Close();
		// Nothing is kept: the rows written, heads made and months filled all go.
		pContext->Rollback();
		// Nothing was written: the rows keep the heads they had and stay to be saved.
		for (const Scritto& s : scritti)
			*s.pId = s.idPrima;
		// Flags stay set, so the same changes can be saved again.
		e.ShowError();
		AfxMessageBox(_T("Saldi non salvati: nessuna modifica registrata."));
		bOk = FALSE;
	}
	// The reserved numbers, the memo and the cursors belong to this save only; the head reader
	// goes back to the read-only session.
	m_pNumeri.reset();
	m_TesteCercate.clear();
	m_pTblCerca.reset();
	m_pTblMesi.reset();
	m_pTblRighe.reset();
	m_pTblTesta.reset();
	m_TRPianoBaseTesta.SetSqlSession(GetReadOnlySqlSession());
	if (bOk)
	{
		// Only rows actually written lose their flag; a row whose head could not be numbered stays
		// marked.
		size_t nScritti = 0;
		for (const Scritto& s : scritti)
			if (s.bScritto)
			{
				*s.pModificato = FALSE;
				++nScritti;
			}
		// Stays set when some rows were not written, so leaving or changing period asks again.
		m_Modificato = m_nNonScritti > 0;
		// The levels above in the grid show what their leaves' changes made of them.
		for (const auto& [conto, dDelta] : m_Riportati)
			for (int i = 0; i < m_pDBTConti->GetSize(); ++i)
				if (ChiaveConto(m_pDBTConti->GetConto(i)->f_ContoKvz) == conto)
				{
					// Each carried change is added to the matching row. Example: a parent shown at
					// 1000.00 under leaves changed by +150.00 and -50.00 shows 1100.00.
					DataMon& saldo = m_pDBTConti->GetConto(i)->l_SaldoDelMese;
					saldo = RoundDecimals(saldo + dDelta, 2);
				}
		SetProgressText(CString::Formatted("Salvataggio saldi terminato: %zu saldi scritti%s.", nScritti,
										   m_nNonScritti > 0 ? CString::Formatted(", %d da salvare ancora", m_nNonScritti).GetString() : ""));
	}
	// The centres grid shows the current account's entry: its heads and flags as saved.
	const int nConto = ContoCorrente();
	// The grid rows are copies, so the ids and cleared flags set in the cache are copied back, up
	// to the shorter of the two lists.
	if (nConto >= 0)
	{
		const Kvz_SaldiCdcComm& cache = m_Cache[static_cast<size_t>(nConto)];
		for (size_t k = 0; k < cache.size() && static_cast<int>(k) < m_pDBTCentri->GetSize(); ++k)
			*m_pDBTCentri->GetCdcComm(static_cast<int>(k)) = *cache[k];
	}
	EndWaitCursor();
	if (!GetMessages()->IsEmpty())
		GetMessages()->Show();
	UpdateDataView();
	// A committed save with rows left to number still returns FALSE.
	return bOk && m_nNonScritti == 0;
}

// ---- form --------------------------------------------------------------------------------------

void Kvz_SelContiInsSaldiEdit::Customize()
{
	// Only the balance column can be edited; rows cannot be added, inserted or deleted.
	auto* pRec = static_cast<Kvz_TEnhAnagContiKvz*>(GetDBT()->GetRecord());
	AddColumn(IDC_INS_SAL_CONTI_NATURA, _T("NaturaConto"), _T("Natura conto"), RUNTIME_CLASS(CEnumStatic),
			  pRec->f_TipoMastro, 12);
	AddColumn(IDC_INS_SAL_CONTI_CONTO, _T("ContoKvz"), _T("Conto Kvz"), RUNTIME_CLASS(CStrStatic), pRec->f_ContoKvz,
			  11);
	AddColumn(IDC_INS_SAL_CONTI_DESCRIZIONE, _T("Descrizione"), _T("Descrizione"), RUNTIME_CLASS(CStrStatic),
			  pRec->f_Descrizione, 30);
	AddColumn(IDC_INS_SAL_CONTI_SALDO, _T("SaldoContabile"), _T("Saldo contabile"), RUNTIME_CLASS(CMoneyEdit),
			  pRec->l_SaldoDelMese, 15);
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
	SetMultipleLinesPerRow(TRUE);
}

void Kvz_SelezCdcCommInsSaldiEdit::Customize()
{
	// Percentage, balance and note can be edited, and each has its own change handler in the
	// message map.
	auto* pRec = static_cast<Kvz_TEnhCentriCommesseContiKvz*>(GetDBT()->GetRecord());
	AddColumn(IDC_INS_SAL_CENTRI_TIPO, _T("Tipo"), _T("Tipo"), RUNTIME_CLASS(CEnumStatic), pRec->f_Tipo, 12);
	AddColumn(IDC_INS_SAL_CENTRI_CODICE, _T("CentroCommessa"), _T("Centro/Commessa"), RUNTIME_CLASS(CStrStatic),
			  pRec->f_CentroCommessa, 11);
	AddColumn(IDC_INS_SAL_CENTRI_DESCRIZIONE, _T("Descrizione"), _T("Descrizione"), RUNTIME_CLASS(CStrStatic),
			  pRec->f_Descrizione, 30);
	AddColumn(IDC_INS_SAL_CENTRI_PERC, _T("Ripartizione"), _T("% ripartizione"), RUNTIME_CLASS(CPercEdit),
			  pRec->f_PercRipartizione, 8);
	AddColumn(IDC_INS_SAL_CENTRI_SALDO, _T("SaldoContabile"), _T("Saldo contabile"), RUNTIME_CLASS(CMoneyEdit),
			  pRec->l_SaldoDelMese, 15);
	AddColumn(IDC_INS_SAL_CENTRI_NOTA, _T("Nota"), _T("Nota"), RUNTIME_CLASS(CStrEdit), pRec->f_Nota, 64);
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
	SetMultipleLinesPerRow(TRUE);
}

// Links the controls to the document, hands both grids to it so refills can move their current
// record, and ends with the first refill.
void Kvz_CInsSaldiMensiliView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CInsSaldiMensiliDoc*>(GetDocument());
	AddButton(IDC_INS_SAL_ANNO_PREC, _T("<-"));
	AddLink(IDC_INS_SAL_ANNO, _T("INS_SAL_ANNO"), RUNTIME_CLASS(CIntEdit), &pDoc->m_Anno);
	// The year control follows the year field rule.
	pDoc->m_Anno.SetFieldRule(FieldRule::AnYear());
	AddButton(IDC_INS_SAL_ANNO_SUCC, _T("->"));
	AddLink(IDC_INS_SAL_MESE, _T("INS_SAL_MESE"), RUNTIME_CLASS(CIntEdit), &pDoc->m_Mese);
	// "Tipo conto"
	AddRadio(IDC_INS_SAL_TIPO_CONTO_ECON, _T("INS_SAL_TIPO_CONTO_ECON"), &pDoc->m_Economici, 1);
	// Radios of group 1 are the account-kind choice; group 2 picks all accounts or only those
	// entered by hand.
	AddRadio(IDC_INS_SAL_TIPO_CONTO_PATRIM, _T("INS_SAL_TIPO_CONTO_PATRIM"), &pDoc->m_Patrimoniali, 1);
	AddRadio(IDC_INS_SAL_TIPO_CONTO_TUTTI, _T("INS_SAL_TIPO_CONTO_TUTTI"), &pDoc->m_TuttiTipi, 1);
	// "Provenienza"
	AddRadio(IDC_INS_SAL_TUTTI, _T("INS_SAL_TUTTI"), &pDoc->m_TuttiConti, 2);
	AddRadio(IDC_INS_SAL_MANUALI, _T("INS_SAL_MANUALI"), &pDoc->m_SoloManuali, 2);
	AddButton(IDC_INS_SAL_INTERROGA, _T("&Interroga"));
	// "Totali"
	AddLink(IDC_INS_SAL_TOT_COSTI, _T("INS_SAL_TOT_COSTI"), RUNTIME_CLASS(CMoneyStatic), &pDoc->m_TotCosti);
	AddLink(IDC_INS_SAL_TOT_RICAVI, _T("INS_SAL_TOT_RICAVI"), RUNTIME_CLASS(CMoneyStatic), &pDoc->m_TotRicavi);
	AddLink(IDC_INS_SAL_DELTA_COSTI_RICAVI, _T("INS_SAL_DELTA_COSTI_RICAVI"), RUNTIME_CLASS(CMoneyStatic),
			&pDoc->m_DeltaCostiRicavi);
	AddLink(IDC_INS_SAL_TOT_ATTIVITA, _T("INS_SAL_TOT_ATTIVITA"), RUNTIME_CLASS(CMoneyStatic), &pDoc->m_TotAttivita);
	AddLink(IDC_INS_SAL_TOT_PASSIVITA, _T("INS_SAL_TOT_PASSIVITA"), RUNTIME_CLASS(CMoneyStatic),
			&pDoc->m_TotPassivita);
	AddLink(IDC_INS_SAL_DELTA_ATT_PASS, _T("INS_SAL_DELTA_ATT_PASS"), RUNTIME_CLASS(CMoneyStatic),
			&pDoc->m_DeltaAttPass);
	// "Quadratura"
	AddLink(IDC_INS_SAL_TOT_CONTO, _T("INS_SAL_TOT_CONTO"), RUNTIME_CLASS(CMoneyStatic), &pDoc->m_TotConto);
	AddLink(IDC_INS_SAL_TOT_COMMESSE, _T("INS_SAL_TOT_COMMESSE"), RUNTIME_CLASS(CMoneyStatic), &pDoc->m_TotCommesse);
	AddLink(IDC_INS_SAL_DELTA_COMMESSE, _T("INS_SAL_DELTA_COMMESSE"), RUNTIME_CLASS(CMoneyStatic),
			&pDoc->m_DeltaCommesse);
	AddLink(IDC_INS_SAL_TOT_CENTRI, _T("INS_SAL_TOT_CENTRI"), RUNTIME_CLASS(CMoneyStatic), &pDoc->m_TotCentri);
	AddLink(IDC_INS_SAL_DELTA_CENTRI, _T("INS_SAL_DELTA_CENTRI"), RUNTIME_CLASS(CMoneyStatic),
			&pDoc->m_DeltaCentri);
	// When set, the save writes every leaf and centre row, not only the modified ones.
	AddLink(IDC_INS_SAL_FORZATURA, _T("Anche conti non modificati"), RUNTIME_CLASS(CBoolButton), &pDoc->m_Forzatura);
	AddButton(IDC_INS_SAL_SALVA, _T("&Salva"));
	auto* pConti = static_cast<Kvz_SelContiInsSaldiEdit*>(
		AddLink(IDC_INS_SAL_GRID_CONTI, _T("Conti"), RUNTIME_CLASS(Kvz_SelContiInsSaldiEdit), pDoc->GetDBTConti()));
	auto* pCentri = static_cast<Kvz_SelezCdcCommInsSaldiEdit*>(AddLink(IDC_INS_SAL_GRID_CENTRI, _T("Commesse/Centri"),
																	   RUNTIME_CLASS(Kvz_SelezCdcCommInsSaldiEdit),
																	   pDoc->GetDBTCentri()));
	// Done before the refill below, which sets the grids' current record once they are known.
	pDoc->SetGrids(pConti, pCentri);
	SetLabels({{_T("INS_SAL_ANNO"), _T("Anno")},
			   {_T("INS_SAL_MESE"), _T("Mese")},
			   {_T("INS_SAL_TIPO_CONTO_ECON"), _T("Economici")},
			   {_T("INS_SAL_TIPO_CONTO_PATRIM"), _T("Patrimoniali")},
			   {_T("INS_SAL_TIPO_CONTO_TUTTI"), _T("Tutti i tipi")},
			   {_T("INS_SAL_TUTTI"), _T("Tutti i conti")},
			   {_T("INS_SAL_MANUALI"), _T("Solo inseriti a mano")},
			   {_T("INS_SAL_TOT_COSTI"), _T("Totale costi")},
			   {_T("INS_SAL_TOT_RICAVI"), _T("Totale ricavi")},
			   {_T("INS_SAL_DELTA_COSTI_RICAVI"), _T("Differenza ricavi e costi")},
			   {_T("INS_SAL_TOT_ATTIVITA"), _T("Totale attività")},
			   {_T("INS_SAL_TOT_PASSIVITA"), _T("Totale passività")},
			   {_T("INS_SAL_DELTA_ATT_PASS"), _T("Differenza attività e passività")},
			   {_T("INS_SAL_TOT_CONTO"), _T("Saldo del conto")},
			   {_T("INS_SAL_TOT_COMMESSE"), _T("Totale commesse")},
			   {_T("INS_SAL_DELTA_COMMESSE"), _T("Differenza conto e commesse")},
			   {_T("INS_SAL_TOT_CENTRI"), _T("Totale centri")},
			   {_T("INS_SAL_DELTA_CENTRI"), _T("Differenza conto e centri")}});
	// The first read uses the year and month the constructor took from the application date.
	pDoc->RiempiDBTConti();
}
