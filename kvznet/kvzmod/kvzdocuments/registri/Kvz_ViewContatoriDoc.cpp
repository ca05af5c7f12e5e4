/*
 * Runs the usage-counter view, which is opened from a riclassification-model document, an
 * adjustment selection, the extra-accounting register or the monthly insertion. It disables the
 * caller's frame until it closes. OnOpenDocument picks the code kinds and the year from the
 * caller, OnAttachData builds the lookups and the two buffers, and BuildDataControlLinks ends by
 * setting the control states and running the first extraction. The general grid lists each code of
 * the year with its total uses, and the detail grid lists, for the selected code, each formula
 * that uses it. When the caller is a model or register document in new or edit mode, its stored
 * uses are replaced by the counts of its form.
 */
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_ViewContatoriDoc.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagContiKvz.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_ViewCdcCommesse.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CDeCodExtracontDoc.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CDeRiclassificazioniDoc.h"
#include "kvznet/kvzmod/kvzdocuments/registri/Kvz_CInsExtracontMensiliDoc.h"
#include "kvznet/kvzmod/kvzdocuments/pianobase/Kvz_CSelezAssestamentoDoc.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgenlib/CParsedCtrl.h"
#include "platform/plvgenlib/LibraryEntry.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
const char* const kSource = "Kvz_ViewContatoriDoc";

// Every label and message of this view is loaded as localisable text under this source.
CString Testo(LPCTSTR sz)
{
	return AfxLoadSourceString(sz, kSource);
}

// The month of a use inside an extra-accounting code: the using position is stored as "MESE3"
// (older rows hold the bare "3"); 0 when it names none.
int MeseDiUtilizzo(const CString& strPosizione)
{
	// Skips any leading non-digits, then reads digits only while the value is still at most 12.
	// This way "MESE3" gives 3, "3" gives 3, "MESE12" gives 12, and "MESE13" reads 1 then 13,
	// stops, and gives 0. A long run of digits cannot grow past three digits, and a string without
	// digits gives 0.
	const std::string s = strPosizione.str();
	size_t i = 0;
	while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i])))
		++i;
	int nMese = 0;
	for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && nMese <= 12; ++i)
		nMese = nMese * 10 + (s[i] - '0');
	return nMese >= 1 && nMese <= 12 ? nMese : 0;
}

template <class Rec>
DataStr* FormulaPos(Rec& r, int n)
{
	// Position 0 picks the main formula, and positions 1 to 10 pick f_Formula1 to f_Formula10. Any
	// other position gives null, and the callers here check the position before they dereference
	// the result.
	DataStr* f[KVZ_NUM_POSIZ_FORMULA] = {&r.f_Formula,  &r.f_Formula1, &r.f_Formula2, &r.f_Formula3,
										 &r.f_Formula4, &r.f_Formula5, &r.f_Formula6, &r.f_Formula7,
										 &r.f_Formula8, &r.f_Formula9, &r.f_Formula10};
	return n >= 0 && n < KVZ_NUM_POSIZ_FORMULA ? f[n] : nullptr;
}

std::string ChiaveCodice(const DataEnum& aTipo, const DataStr& aCodice)
{
	// The code is upper-cased so "abc" and "ABC" of one type share a key. The unit separator keeps
	// the type's digits apart from the code: type 3 with code "x1" becomes "3", the separator,
	// then "X1".
	CString u = aCodice.GetString();
	u.MakeUpper();
	return std::to_string(aTipo.GetItemValue()) + '\x1f' + u.str();
}

// The master record of the caller as the record class expected, null otherwise.
template <class Rec>
Rec* TestaDi(CAbstractFormDoc* pDoc)
{
	// A caller with no master, or one whose record is of another class, gives null rather than a
	// wrong cast.
	return pDoc->GetMaster() ? dynamic_cast<Rec*>(pDoc->GetMaster()->GetRecord()) : nullptr;
}
}  // namespace

CBaseDocument* Kvz_ApriContatori(CAbstractFormDoc* pCaller)
{
	// With no command manager or no caller, nothing opens and null is returned. The caller goes in
	// as the invoking document, which OnOpenDocument reads back.
	CPlvCommandInterface* pCmd = AfxGetPlvCmdManager();
	if (!pCmd || !pCaller)
		return nullptr;
	CBaseDocument* pDoc =
		pCmd->RunDocument(_T("KvzNet.KvzMod.KvzDocuments.BDViewContatori"), _T("Default"), nullptr, pCaller);
	// The caller waits for the view: it is enabled again when the view closes.
	if (pDoc && pCaller->GetMasterFrame())
		pCaller->GetMasterFrame()->EnableWindow(FALSE);
	return pDoc;
}

// ---- buffers -----------------------------------------------------------------------------------

Kvz_DBTContatoriGenerali::Kvz_DBTContatoriGenerali(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TEnhContatoriCodici::GetThisClass(), pDocument, _T("DBTContatoriGenerali"), TRUE, FALSE)
{
}

Kvz_TEnhContatoriCodici* Kvz_DBTContatoriGenerali::GetCurrentRecord() const
{
	ASSERT_RELEASE_TRACE(!GetCurrentRow() || GetCurrentRow()->IsKindOf((Kvz_TEnhContatoriCodici::GetThisClass())),
						 "Kvz_DBTContatoriGenerali::GetCurrentRecord", kSource);
	return static_cast<Kvz_TEnhContatoriCodici*>(GetCurrentRow());
}

Kvz_DBTContatoriDettaglio::Kvz_DBTContatoriDettaglio(CAbstractFormDoc* pDocument)
	: DBTSlaveBuffered(Kvz_TEnhContatoriDettaglio::GetThisClass(), pDocument, _T("DBTContatoriDettaglio"), TRUE,
					   FALSE)
{
}

// ---- document ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_ViewContatoriDoc, CAbstractFormDoc)
	ON_EN_VALUE_CHANGED(IDC_VWCONT_CONTI_KVZ, AggiornaStatoControlli)
	ON_EN_VALUE_CHANGED(IDC_VWCONT_EXTRACONT, AggiornaStatoControlli)
	ON_EN_VALUE_CHANGED(IDC_VWCONT_RICLASSIFIC, AggiornaStatoControlli)
	ON_EN_VALUE_CHANGED(IDC_VWCONT_TUTTI_RCL, AggiornaStatoControlli)
	ON_EN_VALUE_CHANGED(IDC_VWCONT_TUTTI_EXTRA, AggiornaStatoControlli)
	ON_EN_VALUE_CHANGED(IDC_VWCONT_EXTRA_DA, OnExtraDaChanged)
	ON_BEN_ROW_CHANGED(IDC_VWCONT_GRID_GENERALI, OnRigaGeneraleChanged)
	ON_BN_CLICKED(IDC_VWCONT_ESTRAI, OnEstrai)
END_MESSAGE_MAP()

Kvz_ViewContatoriDoc::Kvz_ViewContatoriDoc()
	: m_bContiKvz(FALSE),
	  m_bExtracont(FALSE),
	  m_bRiclassific(FALSE),
	  m_bSelEconomici(TRUE),
	  m_bSelPatrimoniali(FALSE),
	  m_bSelTuttiConti(FALSE),
	  m_bTuttiExtra(TRUE),
	  m_bTuttiModelli(TRUE),
	  m_AnnoTot(0),
	  m_AnnoDett(0),
	  m_TRContatoriCodici(this),
	  m_TRRiclassificazioneRighe(this),
	  m_TRCodExtracontabili(this)
{
	m_ExtraDa.SetUpperCase();
	m_ExtraA.SetUpperCase();
	m_Modello.SetUpperCase();
	m_AnnoTot.SetReadOnly(TRUE);
	m_AnnoDett.SetReadOnly(TRUE);
}

BOOL Kvz_ViewContatoriDoc::OnOpenDocument(const DocInvocationInfo* pInfo)
{
	// Only a form document can be the caller; without one, the view does not open.
	m_pParent = pInfo ? dynamic_cast<CAbstractFormDoc*>(pInfo->m_pCallerDocument) : nullptr;
	if (!m_pParent)
		return FALSE;
	DataInt aAnno;
	if (auto* pModelli = dynamic_cast<Kvz_CDeRiclassificazioniDoc*>(m_pParent))
	{
		// A model's view shows all three code kinds, restricted to that model and its year.
		m_bContiKvz = m_bExtracont = m_bRiclassific = TRUE;
		m_bTuttiModelli = FALSE;
		if (auto* pTesta = TestaDi<Kvz_TRiclassificazioneTesta>(pModelli))
		{
			aAnno = pTesta->f_Esercizio;
			m_Modello = pTesta->f_ModelloRiclassific;
		}
	}
	else if (auto* pSelezione = dynamic_cast<Kvz_CSelezAssestamentoDoc*>(m_pParent))
	{
		// An adjustment selection shows only riclassified codes, of the year the selection holds.
		m_bRiclassific = TRUE;
		aAnno = pSelezione->m_Anno;
	}
	else if (auto* pRegistro = dynamic_cast<Kvz_CDeCodExtracontDoc*>(m_pParent))
	{
		m_bExtracont = TRUE;
		if (auto* pTesta = TestaDi<Kvz_TCodExtracontabiliTesta>(pRegistro))
			aAnno = pTesta->f_Esercizio;
	}
	else if (auto* pMensili = dynamic_cast<Kvz_CInsExtracontMensiliDoc*>(m_pParent))
	{
		m_bExtracont = TRUE;
		aAnno = pMensili->GetAnno();
	}
	else
	{
		// A caller of any other kind fails in release too. m_pParent is cleared so that
		// OnCloseDocument touches no caller.
		ASSERT_RELEASE_FAILED("0", "Kvz_ViewContatoriDoc::OnOpenDocument", kSource);
		m_pParent = nullptr;
		return FALSE;
	}
	// The year of the totals and of the detail is the caller's year and stays read-only. With no
	// caller head record, the year is left as a default DataInt holds.
	m_AnnoTot = aAnno;
	m_AnnoDett = aAnno;
	return CAbstractFormDoc::OnOpenDocument(pInfo);
}

BOOL Kvz_ViewContatoriDoc::OnAttachData()
{
	SetFormTitle(Testo(_T("Contatori di utilizzo dei codici nelle formule")));
	m_pHKLDa = new KVZ_HKLCodiciExtracont;
	Attach(m_pHKLDa, CString());
	m_pHKLA = new KVZ_HKLCodiciExtracont;
	Attach(m_pHKLA, CString());
	m_pHKLModello = new KVZ_HKLRiclassificazioneTesta;
	Attach(m_pHKLModello, CString());
	// The code and model lookups only offer entries of the view's year.
	m_pHKLDa->SetSelEsercizio(m_AnnoTot);
	m_pHKLA->SetSelEsercizio(m_AnnoTot);
	m_pHKLModello->SetSelEsercizio(m_AnnoTot);
	m_pDBTGenerali = std::make_unique<Kvz_DBTContatoriGenerali>(this);
	m_pDBTDettaglio = std::make_unique<Kvz_DBTContatoriDettaglio>(this);
	// The three table readers fill descriptions and formulas from the read-only session.
	m_TRContatoriCodici.SetSqlSession(GetReadOnlySqlSession());
	m_TRRiclassificazioneRighe.SetSqlSession(GetReadOnlySqlSession());
	m_TRCodExtracontabili.SetSqlSession(GetReadOnlySqlSession());
	return TRUE;
}

void Kvz_ViewContatoriDoc::OnCloseDocument()
{
	// Undoes the disabling done in Kvz_ApriContatori, then refreshes and reactivates the caller so
	// it shows whatever changed while the view was open.
	if (m_pParent)
	{
		if (m_pParent->GetMasterFrame())
			m_pParent->GetMasterFrame()->EnableWindow(TRUE);
		m_pParent->UpdateDataView();
		m_pParent->Activate(nullptr, FALSE);
	}
	CAbstractFormDoc::OnCloseDocument();
}

void Kvz_ViewContatoriDoc::AggiornaStatoControlli()
{
	// Each option group is editable only while its code kind is ticked. A ticked "all" option also
	// locks and empties its range or model, so no stale filter is read later by the extraction.
	m_bSelEconomici.SetReadOnly(!m_bContiKvz);
	m_bSelPatrimoniali.SetReadOnly(!m_bContiKvz);
	m_bSelTuttiConti.SetReadOnly(!m_bContiKvz);
	m_bTuttiExtra.SetReadOnly(!m_bExtracont);
	m_ExtraDa.SetReadOnly(!m_bExtracont || m_bTuttiExtra);
	m_ExtraA.SetReadOnly(!m_bExtracont || m_bTuttiExtra);
	if (m_bTuttiExtra)
	{
		m_ExtraDa.Clear();
		m_ExtraA.Clear();
	}
	m_bTuttiModelli.SetReadOnly(!m_bRiclassific);
	m_Modello.SetReadOnly(!m_bRiclassific || m_bTuttiModelli);
	if (m_bTuttiModelli)
		m_Modello.Clear();
	UpdateDataView();
}

void Kvz_ViewContatoriDoc::OnExtraDaChanged()
{
	// Copying the start code into the end code makes a range of one code the default; the user can
	// then widen it.
	m_ExtraA = m_ExtraDa;
	UpdateDataView();
}

void Kvz_ViewContatoriDoc::OnRigaGeneraleChanged()
{
	// Each move in the general grid re-reads the detail of the newly selected code.
	RiempiDBTDettaglio(m_pDBTGenerali->GetCurrentRecord());
	UpdateDataView();
}

void Kvz_ViewContatoriDoc::OnEstrai()
{
	EstraiContatori();
	UpdateDataView();
}

Kvz_CUtilizzaFormuleDoc* Kvz_ViewContatoriDoc::ChiamanteInModifica() const
{
	// Only model and register documents count as an editing caller, and only while they are in NEW
	// or EDIT mode. Every other caller, and a caller in browse mode, gives null, so the stored
	// counters are shown as they are.
	auto* pDoc = dynamic_cast<Kvz_CUtilizzaFormuleDoc*>(m_pParent);
	if (!pDoc || (!dynamic_cast<Kvz_CDeRiclassificazioniDoc*>(pDoc) && !dynamic_cast<Kvz_CDeCodExtracontDoc*>(pDoc)))
		return nullptr;
	return pDoc->GetFormMode() == CAbstractFormDoc::NEW || pDoc->GetFormMode() == CAbstractFormDoc::EDIT ? pDoc
																										   : nullptr;
}

bool Kvz_ViewContatoriDoc::UsoDelChiamante(const Kvz_TContatoriDettaglio& det) const
{
	const Kvz_CUtilizzaFormuleDoc* pDoc = ChiamanteInModifica();
	if (!pDoc)
		return false;
	// Models are compared upper-cased, so a stored "m1" matches the form's "M1". The year and the
	// using code type must match as well.
	CString modello = det.f_ModelloRiclassific.GetString(), proprio = pDoc->GetModello().GetString();
	modello.MakeUpper();
	proprio.MakeUpper();
	return det.f_Esercizio.GetValue() == pDoc->GetEsercizio().GetValue() && modello == proprio &&
		   det.f_TipoCodCheUtilizza.GetItemValue() == pDoc->GetTipoCodCheUtilizza().GetItemValue();
}

void Kvz_ViewContatoriDoc::EstraiContatori()
{
	BeginWaitCursor();
	// Both grids and the caller's saved-use totals are rebuilt from scratch, so a new extraction
	// never adds to the previous one.
	m_pDBTGenerali->RemoveAll(TRUE);
	m_pDBTDettaglio->RemoveAll(TRUE);
	m_UsiSalvatiChiamante.clear();
	// First the caller's stored uses are read: every detail row of its year, model and using type.
	if (const Kvz_CUtilizzaFormuleDoc* pDoc = ChiamanteInModifica())
		try
		{
			Kvz_TContatoriDettaglio rec;
			SqlTable t(&rec, GetReadOnlySqlSession(), this);
			t.Open(FALSE, FALSE, TRUE);
			t.SelectAll();
			t.AddParam(_T("p1"), rec.f_Esercizio);
			t.AddFilterColumn(rec.f_Esercizio);
			t.AddParam(_T("p2"), rec.f_ModelloRiclassific);
			t.AddFilterColumn(rec.f_ModelloRiclassific);
			t.AddParam(_T("p3"), rec.f_TipoCodCheUtilizza);
			t.AddFilterColumn(rec.f_TipoCodCheUtilizza);
			t.SetParamValue(_T("p1"), pDoc->GetEsercizio());
			t.SetParamValue(_T("p2"), pDoc->GetModello());
			t.SetParamValue(_T("p3"), pDoc->GetTipoCodCheUtilizza());
			for (t.Query(); !t.IsEOF(); t.MoveNext())
				m_UsiSalvatiChiamante[ChiaveCodice(rec.f_TipoCodice, rec.f_Codice)] += rec.f_ContatoreUtilizzi.GetValue();
			t.Close();
		}
		catch (const SqlException& e)
		{
			// An SQL error is shown and the extraction goes on, with the caller's stored uses left
			// at zero.
			e.ShowError();
		}
	// Kinds are appended in this fixed order: accounts, then riclassified codes, then
	// extra-accounting codes.
	if (m_bContiKvz)
		AggiungiContiKvz();
	if (m_bRiclassific)
		AggiungiCodRiclassific();
	if (m_bExtracont)
		AggiungiCodExtracont();
	if (m_pDBTGenerali->GetSize() > 0)
	{
		// The first row becomes current both in the grid and in the buffer, so the detail below
		// matches what the grid shows.
		if (m_pGridGenerali)
			m_pGridGenerali->SetCurrRecord(0);
		m_pDBTGenerali->SetCurrentRow(0);
		RiempiDBTDettaglio(m_pDBTGenerali->GetRiga(0));
	}
	EndWaitCursor();
	UpdateDataView();
}

void Kvz_ViewContatoriDoc::AggiungiGenerale(WORD nTipo, const DataStr& aCodice, const DataStr& aDescrizione)
{
	auto* pRiga = static_cast<Kvz_TEnhContatoriCodici*>(m_pDBTGenerali->AddRecord());
	pRiga->f_Esercizio = m_AnnoTot;
	pRiga->f_TipoCodice = DataEnum(E_KVZ_TIPOSIMBOLO, nTipo);
	pRiga->f_Codice = aCodice;
	pRiga->l_Descrizione = aDescrizione;
	// The total comes from the stored counter of the year, type and code. When none is found, the
	// counter stays as the new row holds it.
	if (m_TRContatoriCodici.FindRecord(m_AnnoTot, pRiga->f_TipoCodice, aCodice) == TableReader::FOUND)
		pRiga->f_ContatoreUtilizzi = m_TRContatoriCodici.GetRecord()->f_ContatoreUtilizzi;
	// The caller's form in place of what it stored.
	if (const Kvz_CUtilizzaFormuleDoc* pDoc = ChiamanteInModifica())
	{
		auto it = m_UsiSalvatiChiamante.find(ChiaveCodice(pRiga->f_TipoCodice, aCodice));
		// Example: stored total 7, of which the caller saved 3, while its form now uses the code
		// once, gives 7 - 3 + 1 = 5. The result is floored at 0 when stored counts lag behind.
		const long salvati = it == m_UsiSalvatiChiamante.end() ? 0L : it->second;
		pRiga->f_ContatoreUtilizzi = DataLng(std::max(0L, pRiga->f_ContatoreUtilizzi.GetValue() - salvati +
															 pDoc->GetContatoreDettaglio(pRiga->f_TipoCodice, aCodice).GetValue()));
	}
}

void Kvz_ViewContatoriDoc::AggiungiContiKvz()
{
	try
	{
		Kvz_TAnagContiKvz aRec;
		SqlTable aTable(&aRec, GetReadOnlySqlSession(), this);
		aTable.Open(FALSE, FALSE, TRUE);
		aTable.SelectAll();
		aTable.AddParam(_T("p1"), aRec.f_Esercizio);
		aTable.AddFilterColumn(aRec.f_Esercizio);
		aTable.SetParamValue(_T("p1"), m_AnnoTot);
		// Unless all accounts are chosen, only one account type is listed: 1 when patrimoniali is
		// chosen, otherwise 0.
		if (!m_bSelTuttiConti)
		{
			aTable.AddParam(_T("p2"), aRec.f_TipoConto);
			aTable.AddFilterColumn(aRec.f_TipoConto);
			aTable.SetParamValue(_T("p2"), DataEnum(E_TIPOCONTO, m_bSelPatrimoniali ? 1 : 0));
		}
		aTable.AddSortColumn(aRec.f_ContoKvz);
		for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
			AggiungiGenerale(KVZ_CONTATORE_CONTO, aRec.f_ContoKvz, aRec.f_Descrizione);
		aTable.Close();

		Kvz_ViewCdcCommesse aCdc;
		SqlTable aView(&aCdc, GetReadOnlySqlSession(), this);
		aView.Open(FALSE, FALSE, TRUE);
		aView.SelectAll();
		aView.AddParam(_T("p1"), aCdc.f_Esercizio);
		aView.AddFilterColumn(aCdc.f_Esercizio);
		aView.SetParamValue(_T("p1"), m_AnnoTot);
		aView.AddSortColumn(aCdc.f_CentroCommessa);
		for (aView.Query(); !aView.IsEOF(); aView.MoveNext())
			AggiungiGenerale(aCdc.f_Tipo.GetItemValue() == 0 ? KVZ_CONTATORE_CENTRO : KVZ_CONTATORE_COMMESSA,
							 aCdc.f_CentroCommessa, aCdc.f_Descrizione);
		aView.Close();
	}
	catch (const SqlException& e)
	{
		e.ShowError();
	}
}

void Kvz_ViewContatoriDoc::AggiungiCodRiclassific()
{
	try
	{
		Kvz_TRiclassificazioneRighe aRec;
		SqlTable aTable(&aRec, GetReadOnlySqlSession(), this);
		aTable.Open(FALSE, FALSE, TRUE);
		aTable.SelectAll();
		aTable.AddParam(_T("p1"), aRec.f_Esercizio);
		aTable.AddFilterColumn(aRec.f_Esercizio);
		aTable.SetParamValue(_T("p1"), m_AnnoTot);
		if (!m_bTuttiModelli)
		{
			aTable.AddParam(_T("p2"), aRec.f_ModelloRiclassific);
			aTable.AddFilterColumn(aRec.f_ModelloRiclassific);
			aTable.SetParamValue(_T("p2"), m_Modello);
		}
		aTable.AddSortColumn(aRec.f_CodRiclassificato);
		// Rows with one code in several models keep a stable order among themselves.
		aTable.AddSortColumn(aRec.f_ModelloRiclassific);
		// Of every model, a code shows once per model: its description says which.
		for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
			AggiungiGenerale(KVZ_CONTATORE_RICLASSIFICATO, aRec.f_CodRiclassificato,
							 !m_bTuttiModelli ? aRec.f_Descrizione
							 : aRec.f_Descrizione.GetString().IsEmpty()
								 ? DataStr(CString("modello ") + aRec.f_ModelloRiclassific.GetString())
								 : DataStr(CString::Formatted("%s (modello %s)", aRec.f_Descrizione.GetString().GetString(),
															  aRec.f_ModelloRiclassific.GetString().GetString())));
		aTable.Close();
	}
	catch (const SqlException& e)
	{
		e.ShowError();
	}
}

void Kvz_ViewContatoriDoc::AggiungiCodExtracont()
{
	try
	{
		Kvz_TCodExtracontabiliTesta aRec;
		SqlTable aTable(&aRec, GetReadOnlySqlSession(), this);
		aTable.Open(FALSE, FALSE, TRUE);
		aTable.SelectAll();
		aTable.AddParam(_T("p1"), aRec.f_Esercizio);
		aTable.AddFilterColumn(aRec.f_Esercizio);
		aTable.SetParamValue(_T("p1"), m_AnnoTot);
		// With the range option on, only codes between the two range values are read. Both filters
		// use the same column, as two parameters of one between condition.
		if (!m_bTuttiExtra)
		{
			aTable.AddParam(_T("p3"), aRec.f_CodExtracont);
			aTable.AddParam(_T("p4"), aRec.f_CodExtracont);
			aTable.AddBetweenColumn(aRec.f_CodExtracont);
			aTable.SetParamValue(_T("p3"), m_ExtraDa);
			aTable.SetParamValue(_T("p4"), m_ExtraA);
		}
		aTable.AddSortColumn(aRec.f_CodExtracont);
		for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
			AggiungiGenerale(KVZ_CONTATORE_EXTRACONT, aRec.f_CodExtracont, aRec.f_Descrizione);
		aTable.Close();
	}
	catch (const SqlException& e)
	{
		e.ShowError();
	}
}

DataStr Kvz_ViewContatoriDoc::FormulaUtilizzo(const Kvz_TContatoriDettaglio& det)
{
	// A position outside 0 to 10 has no formula and yields an empty string.
	const int nPosiz = det.f_FormulaCheUtilizza;
	if (nPosiz < 0 || nPosiz >= KVZ_NUM_POSIZ_FORMULA)
		return DataStr();
	if (det.f_TipoCodCheUtilizza.GetItemValue() == KVZ_CONTATORE_EXTRACONT)
	{
		// For an extra-accounting user, the month comes from its using position. For example
		// "MESE4" looks for the month 4 row.
		const DataInt aMese(MeseDiUtilizzo(det.f_CodiceCheUtilizza.GetString()));
		// The code being edited: its months as they stand on the form.
		if (auto* pRegistro = dynamic_cast<Kvz_CDeCodExtracontDoc*>(ChiamanteInModifica());
			pRegistro && UsoDelChiamante(det) && pRegistro->GetMaster())
		{
			// Every buffered slave of the register's master is searched for the month's row. When
			// the month is absent from the form, the result is empty, with no fall back to the
			// stored rows.
			for (int s = 0; s < pRegistro->GetMaster()->GetSlaveCount(); ++s)
				if (auto* pMesi = dynamic_cast<DBTSlaveBuffered*>(pRegistro->GetMaster()->GetSlave(s)))
					for (int i = 0; i < pMesi->GetSize(); ++i)
						if (auto* pRiga = dynamic_cast<Kvz_TCodExtracontabili*>(pMesi->GetRow(i));
							pRiga && pRiga->f_Mese.GetValue() == aMese.GetValue())
							return *FormulaPos(*pRiga, nPosiz);
			return DataStr();
		}
		// Otherwise the stored month row is read by year, by the detail's model column and by
		// month; a missing row gives an empty formula.
		if (m_TRCodExtracontabili.FindRecord(det.f_Esercizio, det.f_ModelloRiclassific, aMese) != TableReader::FOUND)
			return DataStr();
		return *FormulaPos(*m_TRCodExtracontabili.GetRecord(), nPosiz);
	}
	// Only the two kinds that have formulas can show one; every other using type yields an empty
	// string.
	if (det.f_TipoCodCheUtilizza.GetItemValue() != KVZ_CONTATORE_RICLASSIFICATO)
		return DataStr();
	// The open model's unsaved rows: what its user sees, not what was last saved.
	if (auto* pModelli = dynamic_cast<Kvz_CDeRiclassificazioniDoc*>(m_pParent))
	{
		auto* pTesta = TestaDi<Kvz_TRiclassificazioneTesta>(pModelli);
		// The form's rows are used whenever the caller holds the same model, even outside edit
		// mode. When no row there has the code, the stored row is read below.
		if (pTesta && pTesta->f_ModelloRiclassific == det.f_ModelloRiclassific)
			for (int s = 0; s < pModelli->GetMaster()->GetSlaveCount(); ++s)
				if (auto* pRighe = dynamic_cast<DBTSlaveBuffered*>(pModelli->GetMaster()->GetSlave(s)))
					for (int i = 0; i < pRighe->GetSize(); ++i)
						if (auto* pRiga = dynamic_cast<Kvz_TRiclassificazioneRighe*>(pRighe->GetRow(i));
							pRiga && pRiga->f_CodRiclassificato == det.f_CodiceCheUtilizza)
							return *FormulaPos(*pRiga, nPosiz);
	}
	if (m_TRRiclassificazioneRighe.FindRecord(det.f_Esercizio, det.f_ModelloRiclassific, det.f_CodiceCheUtilizza) !=
		TableReader::FOUND)
		return DataStr();
	return *FormulaPos(*m_TRRiclassificazioneRighe.GetRecord(), nPosiz);
}

void Kvz_ViewContatoriDoc::RiempiDBTDettaglio(const Kvz_TEnhContatoriCodici* pGenerale)
{
	m_pDBTDettaglio->RemoveAll(TRUE);
	// A code with no uses, or no selected row, leaves the detail empty without a query.
	if (!pGenerale || static_cast<long>(pGenerale->f_ContatoreUtilizzi) == 0)
		return;
	++m_nQueryDettaglio;
	try
	{
		Kvz_TEnhContatoriDettaglio aRec;
		SqlTable aTable(&aRec, GetReadOnlySqlSession(), this);
		aTable.Open(FALSE, FALSE, TRUE);
		aTable.SelectAll();
		aTable.AddParam(_T("p1"), aRec.f_Esercizio);
		aTable.AddFilterColumn(aRec.f_Esercizio);
		aTable.AddParam(_T("p2"), aRec.f_TipoCodice);
		aTable.AddFilterColumn(aRec.f_TipoCodice);
		aTable.AddParam(_T("p3"), aRec.f_Codice);
		aTable.AddFilterColumn(aRec.f_Codice);
		aTable.AddParam(_T("p5"), aRec.f_ContatoreUtilizzi);
		// Only stored rows with a counter above 0 are read. They are sorted by using type, model,
		// using code and position.
		aTable.AddFilterColumn(aRec.f_ContatoreUtilizzi, _T(">"));
		aTable.SetParamValue(_T("p1"), m_AnnoTot);
		aTable.SetParamValue(_T("p2"), pGenerale->f_TipoCodice);
		aTable.SetParamValue(_T("p3"), pGenerale->f_Codice);
		aTable.SetParamValue(_T("p5"), DataLng(0));
		aTable.AddSortColumn(aRec.f_TipoCodCheUtilizza);
		aTable.AddSortColumn(aRec.f_ModelloRiclassific);
		aTable.AddSortColumn(aRec.f_CodiceCheUtilizza);
		aTable.AddSortColumn(aRec.f_FormulaCheUtilizza);
		std::vector<std::unique_ptr<Kvz_TEnhContatoriDettaglio>> righe;
		for (aTable.Query(); !aTable.IsEOF(); aTable.MoveNext())
		{
			// The caller's stored uses give way to those of its form.
			if (UsoDelChiamante(aRec))
				continue;
			righe.push_back(std::make_unique<Kvz_TEnhContatoriDettaglio>());
			*righe.back() = aRec;
		}
		aTable.Close();
		if (const Kvz_CUtilizzaFormuleDoc* pDoc = ChiamanteInModifica())
		{
			// For each using code of the caller's form that uses the selected code, one row is
			// added per position whose count is above 0. The using code is upper-cased like the
			// stored ones.
			for (const auto& [codice, pArr] : pDoc->GetMapContatori())
			{
				const Kvz_ArrayDettaglioContatoriElem* pDett = pArr->Cerca(pGenerale->f_TipoCodice, pGenerale->f_Codice);
				if (!pDett)
					continue;
				CString strUsa = codice;
				strUsa.MakeUpper();
				for (int nPosiz = 0; nPosiz < KVZ_NUM_POSIZ_FORMULA; ++nPosiz)
				{
					if (pDett->m_nContatori[nPosiz] <= 0)
						continue;
					auto p = std::make_unique<Kvz_TEnhContatoriDettaglio>();
					p->f_Esercizio = pDoc->GetEsercizio();
					p->f_TipoCodice = pGenerale->f_TipoCodice;
					p->f_Codice = pGenerale->f_Codice;
					p->f_ModelloRiclassific = pDoc->GetModello();
					p->f_TipoCodCheUtilizza = pDoc->GetTipoCodCheUtilizza();
					p->f_CodiceCheUtilizza = DataStr(strUsa);
					p->f_FormulaCheUtilizza = DataInt(nPosiz);
					p->f_ContatoreUtilizzi = DataLng(pDett->m_nContatori[nPosiz]);
					righe.push_back(std::move(p));
				}
			}
			// In the stored rows' order.
			std::stable_sort(righe.begin(), righe.end(), [](const auto& a, const auto& b) {
				auto chiave = [](const Kvz_TEnhContatoriDettaglio& r) {
					return std::make_tuple(r.f_TipoCodCheUtilizza.GetItemValue(), r.f_ModelloRiclassific.GetString().str(),
										   r.f_CodiceCheUtilizza.GetString().str(), r.f_FormulaCheUtilizza.GetValue());
				};
				return chiave(*a) < chiave(*b);
			});
		}
		for (const auto& p : righe)
		{
			auto* pRiga = static_cast<Kvz_TEnhContatoriDettaglio*>(m_pDBTDettaglio->AddRecord());
			*pRiga = *p;
			// The formula text is looked up per row, so each row shows the formula of its own
			// position.
			pRiga->l_Formula = FormulaUtilizzo(*p);
		}
	}
	catch (const SqlException& e)
	{
		e.ShowError();
	}
}

// ---- form --------------------------------------------------------------------------------------

void Kvz_ContatoriGeneraliEdit::Customize()
{
	// The grid columns are bound to the buffer's template record. Both grids are read-only lists:
	// rows can be neither added, inserted nor deleted.
	auto* pRec = static_cast<Kvz_TEnhContatoriCodici*>(GetDBT()->GetRecord());
	AddColumn(IDC_VWCONT_COL_CODICE, _T("Codice"), Testo(_T("Codice")), RUNTIME_CLASS(CStrStatic), pRec->f_Codice, 12);
	AddColumn(IDC_VWCONT_COL_DESCRI, _T("Descri"), Testo(_T("Descrizione")), RUNTIME_CLASS(CStrStatic),
			  pRec->l_Descrizione, 28);
	AddColumn(IDC_VWCONT_COL_CONTATORE, _T("ContatoreUtilizzi"), Testo(_T("Contatore")), RUNTIME_CLASS(CLongStatic),
			  pRec->f_ContatoreUtilizzi, 8);
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
	SetMultipleLinesPerRow(TRUE);
}

void Kvz_ContatoriDettaglioEdit::Customize()
{
	auto* pRec = static_cast<Kvz_TEnhContatoriDettaglio*>(GetDBT()->GetRecord());
	AddColumn(IDC_VWCONT_COL_MODELLO, _T("ModelloRiclassific"), Testo(_T("Modello")), RUNTIME_CLASS(CStrStatic),
			  pRec->f_ModelloRiclassific, 10);
	AddColumn(IDC_VWCONT_COL_CODICE_UT, _T("CodiceCheUtilizza"), Testo(_T("Codice")), RUNTIME_CLASS(CStrStatic),
			  pRec->f_CodiceCheUtilizza, 10);
	AddColumn(IDC_VWCONT_COL_CONTATORE_DETT, _T("ContatoreUtilizzi"), Testo(_T("Contatore")),
			  RUNTIME_CLASS(CLongStatic), pRec->f_ContatoreUtilizzi, 6);
	AddColumn(IDC_VWCONT_COL_POSIZIONE, _T("FormulaCheUtilizza"), Testo(_T("Posizione")), RUNTIME_CLASS(CIntStatic),
			  pRec->f_FormulaCheUtilizza, 6);
	AddColumn(IDC_VWCONT_COL_FORMULA, _T("Formula"), Testo(_T("Formula")), RUNTIME_CLASS(CStrStatic), pRec->l_Formula,
			  25);
	EnableAddRow(FALSE);
	EnableInsertRow(FALSE);
	EnableDeleteRow(FALSE);
	SetMultipleLinesPerRow(TRUE);
}

void Kvz_ViewContatoriView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_ViewContatoriDoc*>(GetDocument());
	AddLink(IDC_VWCONT_CONTI_KVZ, _T("Conti raggruppati"), RUNTIME_CLASS(CBoolButton), &pDoc->m_bContiKvz);
	AddLink(IDC_VWCONT_EXTRACONT, _T("Codici extracontabili"), RUNTIME_CLASS(CBoolButton), &pDoc->m_bExtracont);
	AddLink(IDC_VWCONT_RICLASSIFIC, _T("Codici riclassificato"), RUNTIME_CLASS(CBoolButton), &pDoc->m_bRiclassific);
	// The three account choices share radio group 1, so only one of them can be on.
	AddRadio(IDC_VWCONT_SEL_ECONOMICI, _T("Economici"), &pDoc->m_bSelEconomici, 1);
	AddRadio(IDC_VWCONT_SEL_PATRIMONIALI, _T("Patrimoniali"), &pDoc->m_bSelPatrimoniali, 1);
	AddRadio(IDC_VWCONT_SEL_TUTTI_CONTI, _T("VWCONT_SEL_TUTTI_CONTI"), &pDoc->m_bSelTuttiConti, 1);
	AddLink(IDC_VWCONT_TUTTI_EXTRA, _T("VWCONT_TUTTI_EXTRA"), RUNTIME_CLASS(CBoolButton), &pDoc->m_bTuttiExtra);
	AddLink(IDC_VWCONT_EXTRA_DA, _T("Da"), RUNTIME_CLASS(CStrEdit), &pDoc->m_ExtraDa, pDoc->m_pHKLDa);
	AddLink(IDC_VWCONT_EXTRA_A, _T("A"), RUNTIME_CLASS(CStrEdit), &pDoc->m_ExtraA, pDoc->m_pHKLA);
	AddLink(IDC_VWCONT_TUTTI_RCL, _T("VWCONT_TUTTI_RCL"), RUNTIME_CLASS(CBoolButton), &pDoc->m_bTuttiModelli);
	AddLink(IDC_VWCONT_MODELLO, _T("Del modello:"), RUNTIME_CLASS(CStrEdit), &pDoc->m_Modello, pDoc->m_pHKLModello);
	AddLink(IDC_VWCONT_STATIC_ANNO_TOT, _T("Totale utilizzi nell'esercizio:"), RUNTIME_CLASS(CIntStatic),
			&pDoc->m_AnnoTot);
	AddLink(IDC_VWCONT_STATIC_ANNO_DETT, _T("Dettaglio utilizzi nell'esercizio:"), RUNTIME_CLASS(CIntStatic),
			&pDoc->m_AnnoDett);
	AddButton(IDC_VWCONT_ESTRAI, _T("&Estrai"));
	// The grid's pointer is kept so EstraiContatori can move the grid's current record along with
	// the buffer's.
	pDoc->SetGridGenerali(static_cast<CBodyEdit*>(AddLink(IDC_VWCONT_GRID_GENERALI, _T("Contatori generali"),
														  RUNTIME_CLASS(Kvz_ContatoriGeneraliEdit),
														  pDoc->GetDBTGenerali())));
	AddLink(IDC_VWCONT_GRID_DETTAGLIO, _T("Contatori dettaglio"), RUNTIME_CLASS(Kvz_ContatoriDettaglioEdit),
			pDoc->GetDBTDettaglio());
	// Three options read "Tutti" in their groups: each label says which.
	SetLabels({{_T("VWCONT_SEL_TUTTI_CONTI"), _T("Tutti i conti")},
			   {_T("VWCONT_TUTTI_EXTRA"), _T("Tutti i codici extracontabili")},
			   {_T("VWCONT_TUTTI_RCL"), _T("Tutti i modelli")}});
	// Runs once all controls exist: the control states are set from the flags chosen in
	// OnOpenDocument, then the first extraction fills the grids.
	pDoc->AggiornaStatoControlli();
	pDoc->EstraiContatori();
}
