/*
 * Implements the formula editor document and its view. The view's BuildDataControlLinks binds the
 * symbol list, macro list, formula box, keypad buttons and context fields to the document's data,
 * and OnInitialUpdate attaches both lists to the formula box and fills them. OnOpenDocument takes
 * the context, the starting formula and the counter owner from the calling document and disables
 * the caller's frame. The keypad, list and button handlers then edit m_Formula, open symbol
 * documents or a nested editor for macros, or delete symbols and macros from the database.
 * OnCloseDocument validates or saves the result, writes it back into the caller, recounts the
 * caller's counters and re-enables it.
 */
#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <type_traits>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagMacro.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_SimboliSenzaProprietario.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TElencoContiSimboloPBase.h"
#include "kvznet/kvzmod/kvzdocuments/riclassific/Kvz_CDeRiclassificazioniDoc.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_CFormulaDoc.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_NomiValidazione.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_SintassiFormula.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormula.h"
#include "kvznet/kvzmod/kvzdocuments/formule/MngFormulaComune.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CPropSimboloDoc.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_CopiaSimboli.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/SqlTable.h"

namespace {
// Source name passed to AfxLoadSourceString for every message text and to the release assertion in
// OnOpenDocument.
const char* const kSource = "FormulaDlg";
// Characters SalvaMacro accepts in a macro name: ASCII digits and letters only, so any other byte,
// including each byte of a multi-byte character, is rejected.
const char* const kCaratteriMacro = "01234567890qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM";

// Every user-visible message of this file is loaded through this helper, keyed by its source text
// within kSource.
CString Testo(const char* sz) { return AfxLoadSourceString(sz, kSource); }

// Maps a symbol kind (the E_KVZ_TIPOSIMBOLO item value) to the namespace of its property document.
// Only kinds 0, 1, 3 and 6 have one; any other kind yields nullptr, which ApriDocSimbolo treats as
// nothing to open.
const char* NamespaceDocSimbolo(WORD nTipo)
{
	switch (nTipo)
	{
	case 0: return "KvzNet.KvzMod.KvzDocuments.BDPropSimboloPBase";
	case 1: return "KvzNet.KvzMod.KvzDocuments.BDPropSimboloExtraC";
	case 3: return "KvzNet.KvzMod.KvzDocuments.BDPropSimboloRiclass";
	case 6: return "KvzNet.KvzMod.KvzDocuments.BDPropSimboloOutRiclass";
	default: return nullptr;
	}
}

// Deletes the rows of the symbol (year, name, model) from the table of the record; the values
// go as bound parameters.
template <class Rec>
void CancellaRigheSimbolo(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aNome, const DataStr& aModello)
{
	Rec rec;
	SqlTable t(&rec, pSession);
	t.Open(TRUE);
	t.SelectAll();
	// Each of the three keys is both a parameter and a filter column, so the query returns only
	// rows equal on year, name and model. The values are set once the filter is built.
	t.AddParam("p1", rec.f_Esercizio);
	t.AddFilterColumn(rec.f_Esercizio);
	t.AddParam("p2", rec.f_NomeSimbolo);
	t.AddFilterColumn(rec.f_NomeSimbolo);
	t.AddParam("p3", rec.f_ModelloRiclassific);
	t.AddFilterColumn(rec.f_ModelloRiclassific);
	t.SetParamValue("p1", aEsercizio);
	t.SetParamValue("p2", aNome);
	t.SetParamValue("p3", aModello);
	// Each matching row is deleted as the cursor reaches it; with no match the loop does nothing.
	for (t.Query(); !t.IsEOF(); t.MoveNext())
		t.Delete();
	t.Close();
}

// The descriptions of the model's symbols of one kind, by their names as the database compares
// them: one reading for the list, not one per symbol.
template <class Record>
std::map<CString, CString> DescrizioniDelTipo(SqlSession* pSession, const DataInt& aEsercizio, const DataStr& aModello)
{
	// Keys go through ChiaveTesto, as the lookups in RiempiListBoxSimboli do. When two names give
	// the same key, emplace keeps the first description read.
	std::map<CString, CString> descrizioni;
	for (const auto& pRec : kvz_copia::LeggiSimboli<Record>(pSession, aEsercizio, aModello))
		descrizioni.emplace(Kvz_New_MngFormula::ChiaveTesto(pRec->f_NomeSimbolo.GetString()),
							pRec->f_Annotazioni.GetString());
	return descrizioni;
}
}  // namespace

// ---- Kvz_SimboliToSortElem ---------------------------------------------------------------

Kvz_SimboliToSortElem::Kvz_SimboliToSortElem(const DataEnum& aTipo, const DataStr& aNome)
	: m_TipoSimbolo(aTipo), m_NomeSimbolo(aNome)
{
	// Splits the name into its digits and its other characters, each group in its original order:
	// "AB12C3" gives letters "ABC" and digits "123".
	CString strLettere, strCifre;
	const CString strNome = aNome.GetString();
	for (int i = 0; i < strNome.GetLength(); ++i)
	{
		const char c = strNome[i];
		if (c >= '0' && c <= '9')
			strCifre += c;
		else
			strLettere += c;
	}
	m_Lettere = strLettere;
	m_Cifre = strCifre;
}

int ComparaNomeSimbolo(const Kvz_SimboliToSortElem& a, const Kvz_SimboliToSortElem& b)
{
	// Letter groups are compared as byte strings, so case counts and "B" sorts before "a". Names
	// with different letter groups are never compared by their digits.
	const std::string la = a.m_Lettere.GetString().GetString(), lb = b.m_Lettere.GetString().GetString();
	if (la != lb)
		return la < lb ? -1 : 1;
	// Digits by value without converting: no run is too long.
	auto senzaZeri = [](const DataStr& d) {
		std::string s = d.GetString().GetString();
		// find_first_not_of returns npos for an empty or all-zero run, and min clamps it to the
		// size. The whole run is then erased, so "000" compares equal to having no digits at all.
		s.erase(0, std::min(s.find_first_not_of('0'), s.size()));
		return s;
	};
	const std::string da = senzaZeri(a.m_Cifre), db = senzaZeri(b.m_Cifre);
	// Once leading zeros are gone, the longer run is the larger number: "10" beats "9" on length
	// alone, and "007" equals "7".
	if (da.size() != db.size())
		return da.size() < db.size() ? -1 : 1;
	// At equal length, lexicographic order of the digits is numeric order. Equal runs return 0,
	// and the stable_sort in RiempiListBoxSimboli then keeps their read order.
	return da.compare(db) < 0 ? -1 : da == db ? 0 : 1;
}

// ---- Kvz_CFormulaDoc ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(Kvz_CFormulaDoc, Kvz_CUtilizzaFormuleDoc)
	ON_BN_CLICKED(IDC_FRM_TASTO_0, OnTasto0)
	ON_BN_CLICKED(IDC_FRM_TASTO_1, OnTasto1)
	ON_BN_CLICKED(IDC_FRM_TASTO_1 + 1, OnTasto2)
	ON_BN_CLICKED(IDC_FRM_TASTO_1 + 2, OnTasto3)
	ON_BN_CLICKED(IDC_FRM_TASTO_1 + 3, OnTasto4)
	ON_BN_CLICKED(IDC_FRM_TASTO_1 + 4, OnTasto5)
	ON_BN_CLICKED(IDC_FRM_TASTO_1 + 5, OnTasto6)
	ON_BN_CLICKED(IDC_FRM_TASTO_1 + 6, OnTasto7)
	ON_BN_CLICKED(IDC_FRM_TASTO_1 + 7, OnTasto8)
	ON_BN_CLICKED(IDC_FRM_TASTO_1 + 8, OnTasto9)
	ON_BN_CLICKED(IDC_FRM_TASTO_APERTA, OnTastoAperta)
	ON_BN_CLICKED(IDC_FRM_TASTO_CHIUSA, OnTastoChiusa)
	ON_BN_CLICKED(IDC_FRM_TASTO_PIU, OnTastoPiu)
	ON_BN_CLICKED(IDC_FRM_TASTO_MENO, OnTastoMeno)
	ON_BN_CLICKED(IDC_FRM_TASTO_PER, OnTastoPer)
	ON_BN_CLICKED(IDC_FRM_TASTO_DIVISO, OnTastoDiviso)
	ON_BN_CLICKED(IDC_FRM_TUTTI, OnTutti)
	ON_BN_CLICKED(IDC_FRM_PIANO_BASE, OnPianoBase)
	ON_BN_CLICKED(IDC_FRM_EXTRACONTABILI, OnExtracontabili)
	ON_BN_CLICKED(IDC_FRM_RICLASSIFICATI, OnRiclassificati)
	ON_BN_CLICKED(IDC_FRM_RISULTATO, OnRisultato)
	ON_BN_CLICKED(IDC_FRM_PROP_SIMBOLO, OnPropSimbolo)
	ON_COMMAND(ID_FRM_PROP_SIMBOLO, OnPropSimbolo)
	ON_BN_CLICKED(IDC_FRM_NUOVO_SIMBOLO, OnNuovoSimbolo)
	ON_COMMAND(ID_FRM_NUOVO_SIMBOLO, OnNuovoSimbolo)
	ON_BN_CLICKED(IDC_FRM_ELIMINA_SIMBOLO, OnDeleteSimbolo)
	ON_BN_CLICKED(IDC_FRM_PROP_MACRO, OnPropMacro)
	ON_BN_CLICKED(IDC_FRM_NUOVA_MACRO, OnNuovaMacro)
	ON_BN_CLICKED(IDC_FRM_ELIMINA_MACRO, OnDeleteMacro)
	ON_EN_VALUE_CHANGED(IDC_FRM_SAVE_AS_MACRO, OnSalvaComeMacroChanged)
	ON_BN_CLICKED(IDC_FRM_OK, OnOK)
	ON_BN_CLICKED(IDC_FRM_ANNULLA, OnAnnulla)
END_MESSAGE_MAP()

Kvz_CFormulaDoc::Kvz_CFormulaDoc()
{
	SetBatchDocument(TRUE);
	m_Formula.SetUpperCase();
	m_NomeMacroEdit.SetUpperCase();
	SetFormTitle(Testo("Editazione formula"));
}

BOOL Kvz_CFormulaDoc::OnOpenDocument(const DocInvocationInfo* pInfo)
{
	if (!pInfo)
		return FALSE;
	// Only a formula-usage document can call the editor, because it supplies the context, the
	// formula and the counters; any other caller fails the open with a release assertion.
	m_pCaller = DynamicDownCast<Kvz_CUtilizzaFormuleDoc>(pInfo->m_pCallerDocument);
	if (!m_pCaller)
	{
		ASSERT_RELEASE_FAILED("0", "Kvz_CFormulaDoc::OnOpenDocument", kSource);
		return FALSE;
	}
	// Copies the caller's context so the view's static fields show the caller's record and the
	// symbol and macro queries filter on its year and model.
	SetContext(m_pCaller->GetDescrizione(), m_pCaller->GetEsercizio(), m_pCaller->GetModello(),
			   m_pCaller->GetTipoCodCheUtilizza(), m_pCaller->GetCodiceCheUtilizza(), m_pCaller->GetDescrizioneRiga(),
			   m_pCaller->GetTipoRiga());
	// In macro-edit mode the formula and notes come from the stored macro rather than from the
	// caller's field. A macro that is not found leaves them as they were, while the name stays
	// set.
	if (m_pCaller->GetModificaMacro())
	{
		m_bModificaMacro = TRUE;
		m_NomeMacroEdit = m_pCaller->GetNomeMacro();
		Kvz_TRAnagMacro r(this);
		if (r.FindRecord(m_Esercizio, m_NomeMacroEdit, m_Modello) == TableReader::FOUND)
		{
			m_Formula = r.GetRecord()->f_Formula;
			m_NoteMacro = r.GetRecord()->f_Annotazioni;
		}
	}
	// A new macro starts with "save as macro" ticked and with notes taken from the row
	// description.
	m_bInserimentoMacro = m_pCaller->GetInserimentoMacro();
	m_bSalvaComeMacro = m_bInserimentoMacro;
	if (m_bInserimentoMacro)
		m_NoteMacro = m_DescrizioneRiga;

	m_pCtrlCaller = m_pCaller->GetCtrlFormula();
	// The position is the formula's slot in the caller's row: taken from the edit control when
	// there is one, otherwise as the caller reports it.
	m_nPosizFormula = m_pCtrlCaller ? m_pCtrlCaller->GetPos() : m_pCaller->GetPosizFormula();
	// A position outside the row's formulas would count past the counters.
	if (m_nPosizFormula < 0 || m_nPosizFormula >= KVZ_NUM_POSIZ_FORMULA)
	{
		AfxMessageBox(CString::Formatted(Testo("Posizione della formula %d non valida (0-10)."), m_nPosizFormula),
					  MB_OK | MB_ICONERROR);
		return FALSE;
	}
	m_pDataCaller = m_pCaller->GetPStrFormula();
	// Outside macro editing, the starting formula is the caller's data string if it exposes one,
	// otherwise the control's text; with neither it stays empty.
	if (!m_bModificaMacro)
	{
		if (m_pDataCaller)
			m_Formula = *m_pDataCaller;
		else if (m_pCtrlCaller)
			m_Formula = DataStr(m_pCtrlCaller->GetCtrlText());
	}
	// An editor opened from another editor counts into its parent's owner, so nested editors all
	// update the first caller's counters. The parent records this editor in m_pEditorMacro; any
	// other caller gets it as its called document.
	auto* pEditore = DynamicDownCast<Kvz_CFormulaDoc>(m_pCaller);
	m_pCounterOwner = pEditore ? pEditore->m_pCounterOwner : m_pCaller;
	if (pEditore)
		pEditore->m_pEditorMacro = this;
	else
		m_pCaller->SetCalledDoc(this);
	// The caller's frame stays disabled while the editor is open; OnCloseDocument enables it
	// again.
	if (m_pCaller->GetMasterFrame())
		m_pCaller->GetMasterFrame()->EnableWindow(FALSE);
	return Kvz_CUtilizzaFormuleDoc::OnOpenDocument(pInfo);
}

BOOL Kvz_CFormulaDoc::OnPrepareAuxData()
{
	// Both caches of the formula manager are emptied at each preparation, so symbols and base-plan
	// data are read afresh for this record.
	GetMngFormula()->SvuotaMapSimboli();
	GetMngFormula()->SvuotaCachePianoBase();
	return TRUE;
}

void Kvz_CFormulaDoc::DisableControlsForBatch()
{
	// The macro name is read-only while an existing macro is edited: SalvaMacro finds the record
	// by this name, so a changed name would save a new macro.
	m_NomeMacroEdit.SetReadOnly(m_bModificaMacro);
}

void Kvz_CFormulaDoc::RiempiListBoxSimboli()
{
	if (!m_pListaSimboli)
		return;
	// Rebuilds the list from scratch. The symbols are gathered into elems, given their
	// descriptions, merged with the unsaved ones, sorted and then added.
	BeginWaitCursor();
	m_pListaSimboli->Empty();
	std::vector<Kvz_SimboliToSortElem> elems;
	// The current company's symbols are those the formula checks read: the list reads none of
	// them again while the process has not written them since.
	const bool bNomi = GetSqlConnection() == AfxGetDefaultSqlConnection();
	Kvz_NomiValidazione& nomi = Kvz_New_MngFormula::NomiValidazione();
	try
	{
		if (bNomi)
		{
			std::vector<const Kvz_TAnagSimboli*> righe;
			// Reads from the shared name cache every symbol row of this year and model, then keeps
			// only the chosen kind unless all kinds are shown.
			nomi.Tutte(m_Esercizio, m_Modello, righe);
			for (const Kvz_TAnagSimboli* pRiga : righe)
				if (m_bTuttiTipi || pRiga->f_TipoSimbolo.GetItemValue() == m_TipoLista.GetItemValue())
					elems.emplace_back(pRiga->f_TipoSimbolo, pRiga->f_NomeSimbolo);
		}
		else
		{
			// On another connection the table is queried directly, filtered by year and model and,
			// when one kind is chosen, by kind through parameter p1.
			Kvz_TAnagSimboli rec;
			SqlTable t(&rec, GetReadOnlySqlSession(), this);
			t.Open(FALSE);
			t.SelectAll();
			kvz_formula::FiltraAnnoModello(t, rec, m_Esercizio, m_Modello);
			if (!m_bTuttiTipi)
			{
				t.AddParam("p1", rec.f_TipoSimbolo);
				t.AddFilterColumn(rec.f_TipoSimbolo);
				t.SetParamValue("p1", m_TipoLista);
			}
			// The database order is only a starting point: the stable_sort below sets the final
			// order.
			t.AddSortColumn(rec.f_NomeSimbolo);
			for (t.Query(); !t.IsEOF(); t.MoveNext())
				elems.emplace_back(rec.f_TipoSimbolo, rec.f_NomeSimbolo);
			t.Close();
		}
		// Each kind listed: its descriptions in one reading.
		std::map<int, std::map<CString, CString>> perTipo;
		// Fills the description map for a kind on first use and returns it. try_emplace inserts an
		// empty map, so a kind without its own table (not 0, 1, 3 or 6) yields an empty map, and
		// repeated kinds reuse the map already read.
		auto descrizioni = [&](int nTipo) -> const std::map<CString, CString>& {
			auto [it, bNuovo] = perTipo.try_emplace(nTipo);
			if (!bNuovo)
				return it->second;
			// Generic over the record type carried by a null pointer. It reads the kind's rows
			// through the name cache on the default connection, otherwise through
			// DescrizioniDelTipo.
			auto leggi = [&](auto* pTipo) {
				using Record = std::remove_pointer_t<decltype(pTipo)>;
				if (!bNomi)
				{
					it->second = DescrizioniDelTipo<Record>(GetReadOnlySqlSession(), m_Esercizio, m_Modello);
					return;
				}
				std::vector<const Record*> righe;
				nomi.Tutte(m_Esercizio, m_Modello, righe);
				for (const Record* pRiga : righe)
					it->second.emplace(Kvz_New_MngFormula::ChiaveTesto(pRiga->f_NomeSimbolo.GetString()),
									   pRiga->f_Annotazioni.GetString());
			};
			switch (nTipo)
			{
			case 0: leggi(static_cast<Kvz_TSimboliPianoBase*>(nullptr)); break;
			case 1: leggi(static_cast<Kvz_TSimboliCodiciExtracont*>(nullptr)); break;
			case 3: leggi(static_cast<Kvz_TSimboliCodiciRiclass*>(nullptr)); break;
			case 6: leggi(static_cast<Kvz_TSimboliOutputRiclass*>(nullptr)); break;
			default: break;
			}
			return it->second;
		};
		// A symbol with no matching description keeps the "*******" default of
		// Kvz_SimboliToSortElem.
		for (Kvz_SimboliToSortElem& e : elems)
		{
			const auto& delTipo = descrizioni(static_cast<int>(e.m_TipoSimbolo.GetItemValue()));
			auto found = delTipo.find(Kvz_New_MngFormula::ChiaveTesto(e.m_NomeSimbolo.GetString()));
			if (found != delTipo.end())
				e.m_Descrizione = found->second;
		}
	}
	catch (const SqlException& e)
	{
		// An SQL error stops the reading and the description lookup, but not the merge and fill
		// below.
		AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONERROR);
	}
	// A copy the form holds unsaved: its symbols are the model's too until its save writes them.
	if (m_pCounterOwner)
		for (const Kvz_SimboloNonSalvato& s : m_pCounterOwner->SimboliNonSalvati())
		{
			if (!m_bTuttiTipi && s.tipo.GetItemValue() != m_TipoLista.GetItemValue())
				continue;
			const CString chiave = Kvz_New_MngFormula::ChiaveTesto(s.nome.GetString());
			// An unsaved symbol is added only when no listed name has the same ChiaveTesto key, so
			// a name already read from the database is not listed twice.
			if (std::none_of(elems.begin(), elems.end(), [&](const Kvz_SimboliToSortElem& e) {
					return Kvz_New_MngFormula::ChiaveTesto(e.m_NomeSimbolo.GetString()) == chiave;
				}))
			{
				elems.emplace_back(s.tipo, s.nome);
				elems.back().m_Descrizione = s.descrizione;
			}
		}
	// What was read before an error is still listed.
	std::stable_sort(elems.begin(), elems.end(),
					 [](const auto& a, const auto& b) { return ComparaNomeSimbolo(a, b) < 0; });
	// stable_sort keeps the read order among names that ComparaNomeSimbolo finds equal, such as
	// "S01" and "S1".
	for (const Kvz_SimboliToSortElem& e : elems)
		m_pListaSimboli->AddSymbol(e.m_TipoSimbolo, e.m_NomeSimbolo, e.m_Descrizione);
	EndWaitCursor();
	UpdateDataView();
}

void Kvz_CFormulaDoc::RiempiListBoxMacro()
{
	if (!m_pListaMacro)
		return;
	BeginWaitCursor();
	m_pListaMacro->Empty();
	try
	{
		// Chooses its source as the symbol list does: the shared name cache on the default
		// connection, otherwise a direct query by year and model, sorted by name.
		if (GetSqlConnection() == AfxGetDefaultSqlConnection())
		{
			std::vector<const Kvz_TAnagMacro*> righe;
			Kvz_New_MngFormula::NomiValidazione().Tutte(m_Esercizio, m_Modello, righe);
			// Macros have no kind: each is added with kind item 0, its name, and its notes as
			// description.
			for (const Kvz_TAnagMacro* pRiga : righe)
				m_pListaMacro->AddSymbol(DataEnum(E_KVZ_TIPOSIMBOLO, 0), pRiga->f_NomeMacro, pRiga->f_Annotazioni);
		}
		else
		{
			Kvz_TAnagMacro rec;
			SqlTable t(&rec, GetReadOnlySqlSession(), this);
			t.Open(FALSE);
			t.SelectAll();
			kvz_formula::FiltraAnnoModello(t, rec, m_Esercizio, m_Modello);
			t.AddSortColumn(rec.f_NomeMacro);
			for (t.Query(); !t.IsEOF(); t.MoveNext())
				m_pListaMacro->AddSymbol(DataEnum(E_KVZ_TIPOSIMBOLO, 0), rec.f_NomeMacro, rec.f_Annotazioni);
			t.Close();
		}
	}
	catch (const SqlException& e)
	{
		AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONERROR);
	}
	EndWaitCursor();
	UpdateDataView();
}

void Kvz_CFormulaDoc::Tasto(const char* szTesto)
{
	// Inserts the key's text into both the formula box and m_Formula. The header's keypad handlers
	// pass operators with surrounding spaces.
	Kvz_CListBoxFormula::InsertSymbol(szTesto, CString(), m_pBoxFormula, &m_Formula, 1);
}

void Kvz_CFormulaDoc::OnTutti()
{
	// Shows every kind and refills the list; m_bTuttiTipi also makes OnNuovoSimbolo ask the user
	// for a kind.
	m_bTuttiTipi = TRUE;
	RiempiListBoxSimboli();
}

void Kvz_CFormulaDoc::FiltraTipo(WORD nTipo)
{
	// Filtering by one kind also sets the kind that a new symbol gets without asking.
	m_bTuttiTipi = FALSE;
	m_TipoLista = DataEnum(E_KVZ_TIPOSIMBOLO, nTipo);
	RiempiListBoxSimboli();
}

void Kvz_CFormulaDoc::RicontaFormula(int* pnSimboli)
{
	// A formula still being typed (an operator waiting for the symbol about to be defined) is no
	// error yet: it is counted once it parses, and the editor's OK checks it.
	if (!Kvz_ErroreDiSintassi(m_Formula.GetString()).IsEmpty())
		return;
	// For a formula that parses, the counter owner reloads the codes at this formula position and
	// then the general counters. pnSimboli is passed through and is null when only the counters
	// are wanted.
	m_pCounterOwner->CaricaCodiciFormula(m_Formula.GetString(), m_nPosizFormula, pnSimboli);
	m_pCounterOwner->CaricaContatoriGenerali();
}

void Kvz_CFormulaDoc::ApriDocSimbolo()
{
	// The selected kind picks the property document; an unknown kind opens nothing and refuses
	// nothing.
	const char* szNs = NamespaceDocSimbolo(m_TipoSimboloSelez.GetItemValue());
	if (!szNs)
		return;
	CPlvCommandInterface* pCmd = AfxGetPlvCmdManager();
	// With no command manager, m_pDocSimbolo stays null and the action is refused as for a failed
	// open.
	m_pDocSimbolo = pCmd ? pCmd->RunDocument(szNs, _T("Default"), nullptr, this) : nullptr;
	// A symbol's document that could not open has said why: nothing is defined.
	if (!m_pDocSimbolo)
		SetActionRefused();
}

void Kvz_CFormulaDoc::OnPropSimbolo()
{
	Kvz_SimboliArrayElem* pSel = m_pListaSimboli ? m_pListaSimboli->GetSelectedSymbol() : nullptr;
	if (!pSel)
	{
		AfxMessageBox(Testo("Selezionare un simbolo."));
		return;
	}
	// A symbol that the caller holds unsaved is refused before any selection field is set.
	if (RifiutaSimboloNonSalvato(pSel->m_NomeSimbolo))
		return;
	// The counters are brought up to date from the current formula before the symbol's document
	// opens; no symbol count is asked for.
	RicontaFormula(nullptr);
	m_TipoSimboloSelez = pSel->m_TipoSimbolo;
	m_NomeSimboloSelez = pSel->m_NomeSimbolo;
	// Mode 1 opens the selected symbol's properties; OnNuovoSimbolo uses mode 0 with an empty
	// name.
	m_ModoDocSimbolo = DataEnum(E_KVZ_MODODOCSIMBOLO, 1);
	ApriDocSimbolo();
}

BOOL Kvz_CFormulaDoc::RifiutaSimboloNonSalvato(const DataStr& aNome)
{
	// Without a counter owner there is no list of unsaved symbols, so nothing is refused.
	if (!m_pCounterOwner)
		return FALSE;
	// Its definition is not in the database yet: a symbol's form would show it empty, and what it
	// saved would be kept instead of the copy's.
	const CString chiave = Kvz_New_MngFormula::ChiaveTesto(aNome.GetString());
	const auto& nonSalvati = m_pCounterOwner->SimboliNonSalvati();
	// Names are matched by ChiaveTesto key, as in the list merge, so a name differing only in what
	// ChiaveTesto folds is refused too.
	if (std::none_of(nonSalvati.begin(), nonSalvati.end(), [&](const Kvz_SimboloNonSalvato& s) {
			return Kvz_New_MngFormula::ChiaveTesto(s.nome.GetString()) == chiave;
		}))
		return FALSE;
	AfxMessageBox(CString::Formatted(Testo("Il simbolo %s viene dalla copia del modello, che il suo salvataggio "
										   "scrive: salvare il modello prima di cambiarlo."),
									 aNome.GetString().GetString()));
	SetActionRefused();
	return TRUE;
}

void Kvz_CFormulaDoc::OnNuovoSimbolo()
{
	// The count names the new symbol only; the field's position stays the formula's.
	RicontaFormula(&m_nNumSimboli);
	if (m_bTuttiTipi)
	{
		// No kind to take from the list: the user chooses it, or defines nothing.
		m_TipoSimboloSelez = DataEnum(E_KVZ_TIPOSIMBOLO, 0);
		Kvz_SceltaTipoSimboloDlg dlg(this, &m_TipoSimboloSelez);
		// The dialog writes the chosen kind through the pointer. Any answer but IDOK returns
		// before a document opens, leaving the kind reset to 0.
		if (dlg.DoModal() != IDOK)
			return;
	}
	else
		m_TipoSimboloSelez = m_TipoLista;
	m_NomeSimboloSelez = DataStr();
	m_ModoDocSimbolo = DataEnum(E_KVZ_MODODOCSIMBOLO, 0);
	ApriDocSimbolo();
}

// The model's macros whose formula names the symbol or macro (other than itself), by name;
// FALSE, said, when they could not be read.
BOOL Kvz_CFormulaDoc::MacroCheUsano(const DataStr& aNome, CString& strMacro)
{
	strMacro.Empty();
	try
	{
		// Reads every macro of this year and model and skips the macro named aNome itself, so its
		// own formula never counts. Matching names are joined with ", ", for example "A, B".
		for (const auto& p : kvz_copia::LeggiSimboli<Kvz_TAnagMacro>(GetReadOnlySqlSession(), m_Esercizio, m_Modello))
			if (p->f_NomeMacro.GetString() != aNome.GetString() && TrovatoNellaFormula(aNome.GetString(), p->f_Formula))
				strMacro += (strMacro.IsEmpty() ? "" : ", ") + p->f_NomeMacro.GetString();
	}
	catch (const SqlException& e)
	{
		AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONERROR);
		return FALSE;
	}
	return TRUE;
}

void Kvz_CFormulaDoc::OnDeleteSimbolo()
{
	Kvz_SimboliArrayElem* pSel = m_pListaSimboli ? m_pListaSimboli->GetSelectedSymbol() : nullptr;
	if (!pSel)
	{
		AfxMessageBox(Testo("Selezionare un simbolo."));
		SetActionRefused();
		return;
	}
	const DataEnum tipo = pSel->m_TipoSimbolo;
	const DataStr nome = pSel->m_NomeSimbolo;
	if (RifiutaSimboloNonSalvato(nome))
		return;
	// The checks run in order, each refusing with its own message: the formula being edited, then
	// the counter owner's formulas, then the macros, and last the user's confirmation.
	if (TrovatoNellaFormula(nome.GetString(), m_Formula))
	{
		AfxMessageBox(Testo("Per cancellare il simbolo rimuoverlo dalla formula."));
		SetActionRefused();
		return;
	}
	if (m_pCounterOwner->SimboloUtilizzato(nome.GetString()))
	{
		AfxMessageBox(Testo("Il simbolo risulta utilizzato da una o piu' formule. Cancellazione impossibile."));
		SetActionRefused();
		return;
	}
	// A macro that names it would fail at every run.
	CString strMacro;
	// A failed read of the macros has already been shown; the delete stops here without
	// SetActionRefused.
	if (!MacroCheUsano(nome, strMacro))
		return;
	if (!strMacro.IsEmpty())
	{
		AfxMessageBox(CString::Formatted(Testo("Il simbolo %s e' utilizzato dalle macro %s. Cancellazione impossibile."),
										 nome.GetString().GetString(), strMacro.GetString()));
		return;
	}
	if (AfxMessageBox(CString::Formatted(Testo("Si conferma la cancellazione del simbolo %s?"), nome.GetString().GetString()),
					  MB_YESNO) != IDYES)
	{
		SetActionRefused();
		return;
	}
	// Set before the delete, so OnCloseDocument validates and writes the formula back even on
	// Annulla. It stays set if the delete then fails.
	m_bSimboloCancellato = TRUE;
	try
	{
		SqlSession* pSession = GetUpdatableSqlSession();
		// Each call opens its own table on the updatable session. The registry row goes first,
		// then the rows of the kind's own tables; kind 0 also loses its account list, and other
		// kinds lose only the registry row.
		CancellaRigheSimbolo<Kvz_TAnagSimboli>(pSession, m_Esercizio, nome, m_Modello);
		switch (tipo.GetItemValue())
		{
		case 0:
			CancellaRigheSimbolo<Kvz_TSimboliPianoBase>(pSession, m_Esercizio, nome, m_Modello);
			CancellaRigheSimbolo<Kvz_TElencoContiSimboloPBase>(pSession, m_Esercizio, nome, m_Modello);
			break;
		case 1: CancellaRigheSimbolo<Kvz_TSimboliCodiciExtracont>(pSession, m_Esercizio, nome, m_Modello); break;
		case 3: CancellaRigheSimbolo<Kvz_TSimboliCodiciRiclass>(pSession, m_Esercizio, nome, m_Modello); break;
		case 6: CancellaRigheSimbolo<Kvz_TSimboliOutputRiclass>(pSession, m_Esercizio, nome, m_Modello); break;
		default: break;
		}
	}
	catch (const SqlException& e)
	{
		AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONERROR);
		SetActionRefused();
	}
	// Refilled whether the delete succeeded or failed, so the list shows what the database now
	// holds.
	RiempiListBoxSimboli();
}

void Kvz_CFormulaDoc::ApriEditorMacro()
{
	// Runs a nested editor with this one as caller. Its OnOpenDocument reads the macro mode and
	// name through GetModificaMacro, GetInserimentoMacro and GetNomeMacro, so the handlers below
	// set them first.
	if (CPlvCommandInterface* pCmd = AfxGetPlvCmdManager())
		pCmd->RunDocument(KVZ_NS_FORMULA_EDITOR, _T("Default"), nullptr, this);
}

void Kvz_CFormulaDoc::OnPropMacro()
{
	Kvz_SimboliArrayElem* pSel = m_pListaMacro ? m_pListaMacro->GetSelectedSymbol() : nullptr;
	if (!pSel)
	{
		AfxMessageBox(Testo("Selezionare una macro."));
		return;
	}
	// Edit mode for the selected macro: the nested editor loads the macro's formula and notes and
	// makes its name read-only.
	m_bModificaMacro = TRUE;
	m_bInserimentoMacro = FALSE;
	m_NomeMacro = pSel->m_NomeSimbolo;
	ApriEditorMacro();
}

void Kvz_CFormulaDoc::OnNuovaMacro()
{
	// Insert mode with an empty name: the nested editor starts with "save as macro" ticked, and
	// when it closes this editor refills its macro list.
	m_bModificaMacro = FALSE;
	m_bInserimentoMacro = TRUE;
	m_NomeMacro = DataStr();
	ApriEditorMacro();
}

void Kvz_CFormulaDoc::OnDeleteMacro()
{
	Kvz_SimboliArrayElem* pSel = m_pListaMacro ? m_pListaMacro->GetSelectedSymbol() : nullptr;
	if (!pSel)
	{
		AfxMessageBox(Testo("Selezionare una macro."));
		return;
	}
	const DataStr nome = pSel->m_NomeSimbolo;
	// A macro used by the counter owner's formulas or by another macro is refused with a message
	// before any confirmation is asked.
	if (m_pCounterOwner->SimboloUtilizzato(nome.GetString()))
	{
		AfxMessageBox(Testo("La macro risulta utilizzata da una o piu' formule. Cancellazione impossibile."));
		return;
	}
	CString strMacro;
	if (!MacroCheUsano(nome, strMacro))
		return;
	if (!strMacro.IsEmpty())
	{
		AfxMessageBox(CString::Formatted(Testo("La macro %s e' utilizzata dalle macro %s. Cancellazione impossibile."),
										 nome.GetString().GetString(), strMacro.GetString()));
		return;
	}
	if (AfxMessageBox(CString::Formatted(Testo("Si conferma la cancellazione della macro %s?"), nome.GetString().GetString()),
					  MB_YESNO) != IDYES)
		return;
	try
	{
		Kvz_TUAnagMacro u(this);
		// The record is looked up for update by year, name and model; a macro already gone is
		// silently skipped.
		if (u.FindRecord(m_Esercizio, nome, m_Modello, FALSE) == TableReader::FOUND)
			u.DeleteRecord();
	}
	catch (const SqlException& e)
	{
		AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONERROR);
	}
	// Refilled after either success or an SQL error.
	RiempiListBoxMacro();
}

void Kvz_CFormulaDoc::OnSalvaComeMacroChanged()
{
	// Ticking "save as macro" replaces the notes with the row description; unticking leaves them
	// unchanged.
	if (m_bSalvaComeMacro)
		m_NoteMacro = m_DescrizioneRiga;
	UpdateDataView();
}

BOOL Kvz_CFormulaDoc::ControllaSintassi()
{
	// An empty formula passes without clearing or showing the message list.
	if (m_Formula.IsEmpty())
		return TRUE;
	GetMessages()->Clear();
	// The macro name is passed as the name the formula must not use. On failure this message is
	// added after the parser's own and the list is shown.
	if (!ParseFormula(m_Formula.GetString(), m_NomeMacroEdit.GetString()))
	{
		GetMessages()->Add(Testo("Errore nella formula."));
		GetMessages()->Show();
		return FALSE;
	}
	return TRUE;
}

BOOL Kvz_CFormulaDoc::SalvaMacro()
{
	const CString strNome = m_NomeMacroEdit.GetString();
	if (strNome.IsEmpty())
	{
		AfxMessageBox(Testo("Indicare il nome della macro."));
		return FALSE;
	}
	// '\0' is tested first because strchr also finds the terminating null, so an embedded null
	// byte would otherwise pass the lookup.
	for (int i = 0; i < strNome.GetLength(); ++i)
		if (strNome[i] == '\0' || !std::strchr(kCaratteriMacro, strNome[i]))
		{
			// The whole character, also when it takes more than one byte.
			int n = 1;
			// Continuation bytes have the form 10xxxxxx. The loop extends n over them, so a
			// two-byte character gives n = 2 and the message shows it whole rather than its first
			// byte.
			while (i + n < strNome.GetLength() && (static_cast<unsigned char>(strNome[i + n]) & 0xC0) == 0x80)
				++n;
			AfxMessageBox(CString::Formatted(
				Testo("Carattere '%s' non ammesso. Il nome della macro puo' contenere soltanto numeri e lettere."),
				strNome.Mid(i, n).GetString()));
			return FALSE;
		}
	// Name rules are checked before syntax, so a bad name is reported even when the formula
	// parses.
	if (!ControllaSintassi())
		return FALSE;
	try
	{
		Kvz_TUAnagMacro u(this);
		// Absent means new: the record then gets its name and creation date. Every save sets
		// formula, notes, modification date, model and year before UpdateRecord.
		const BOOL bNuova = u.FindRecord(m_Esercizio, m_NomeMacroEdit, m_Modello, FALSE) != TableReader::FOUND;
		if (bNuova)
		{
			u.GetRecord()->f_NomeMacro = m_NomeMacroEdit;
			u.GetRecord()->f_DataCreazione = AfxGetApplicationDate();
		}
		Kvz_TAnagMacro* pRec = u.GetRecord();
		pRec->f_Formula = m_Formula;
		pRec->f_Annotazioni = m_NoteMacro;
		pRec->f_DataUltModifica = AfxGetApplicationDate();
		pRec->f_ModelloRiclassific = m_Modello;
		pRec->f_Esercizio = m_Esercizio;
		u.UpdateRecord();
		// A new model or code left unsaved takes it away again.
		if (bNuova)
			Kvz_SegnaScrittoDallEditore(m_pCaller, m_Esercizio, m_Modello, m_NomeMacroEdit, true);
	}
	catch (const SqlException& e)
	{
		AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONERROR);
		return FALSE;
	}
	return TRUE;
}

void Kvz_CFormulaDoc::OnOK()
{
	// CloseDocument runs OnCloseDocument, which reads m_bConfermato. A failed check keeps the
	// editor open through IsCloseAccepted.
	m_bConfermato = TRUE;
	CloseDocument(TRUE);
}

void Kvz_CFormulaDoc::OnAnnulla()
{
	// Cancelling skips the write-back unless a symbol was deleted, which still forces it.
	m_bConfermato = FALSE;
	CloseDocument(TRUE);
}

void Kvz_CFormulaDoc::OnCloseDocument()
{
	// Cleared at each close attempt, so an earlier failure does not keep IsCloseAccepted refusing.
	m_bValidazioneFallita = false;
	// A formula its document cannot change now (read-only, or a record only browsed) is only shown.
	const BOOL bScrivibile = !m_pDataCaller || m_pCaller->IsDataEditable(m_pDataCaller);
	if ((m_bConfermato || m_bSimboloCancellato) && bScrivibile)
	{
		// Macro editing or "save as macro" saves the macro, which includes the syntax check;
		// otherwise only the syntax is checked.
		const BOOL bOk = m_bModificaMacro || m_bSalvaComeMacro ? SalvaMacro() : ControllaSintassi();
		if (!bOk)
		{
			// The editor stays open on what the user wrote, and the confirmation fails.
			m_bValidazioneFallita = true;
			m_bConfermato = FALSE;
			SetActionRefused();
			return;
		}
		// The previous text, taken from the data string or the control, is handed to
		// SeguiFormulaPrincipale below.
		const CString precedente =
			m_pDataCaller ? m_pDataCaller->GetString() : m_pCtrlCaller ? m_pCtrlCaller->GetCtrlText() : CString();
		if (m_pDataCaller)
		{
			*m_pDataCaller = m_Formula;
			m_pCaller->SetModifiedFlag();
		}
		else if (m_pCtrlCaller)
		{
			m_pCtrlCaller->UserInput(m_Formula.GetString());
			m_pCaller->SetModifiedFlag();
		}
		// A model row's budget formulas follow its main formula as when it is typed in the grid.
		if (auto* pModello = DynamicDownCast<Kvz_CDeRiclassificazioniDoc>(m_pCaller); pModello && m_nPosizFormula == 0)
			pModello->SeguiFormulaPrincipale(precedente);
		// The caller's counters are recounted from the new formula at this position, then flagged
		// as changed.
		m_pCaller->CaricaCodiciFormula(m_Formula.GetString(), m_nPosizFormula);
		m_pCaller->CaricaContatoriGenerali();
		m_pCaller->m_bContatoriModificati = TRUE;
	}
	// A symbol document still open on this editor no longer hands anything back to it.
	if (auto* pSimbolo = DynamicDownCast<Kvz_CPropSimboloDoc>(m_pDocSimbolo))
		pSimbolo->SetFormulaDoc(nullptr);
	m_pDocSimbolo = nullptr;
	// A parent editor refills its macro list only after an insert, then goes back to plain formula
	// mode and forgets this editor; any other caller just loses its called document.
	if (auto* pEditore = DynamicDownCast<Kvz_CFormulaDoc>(m_pCaller))
	{
		if (pEditore->m_bInserimentoMacro)
			pEditore->RiempiListBoxMacro();
		pEditore->m_bModificaMacro = FALSE;
		pEditore->m_bInserimentoMacro = FALSE;
		pEditore->m_NomeMacro = DataStr();
		pEditore->m_pEditorMacro = nullptr;
	}
	else
		m_pCaller->SetCalledDoc(nullptr);
	// Re-enables the frame disabled at open, then refreshes and activates the caller before the
	// base close.
	if (m_pCaller->GetMasterFrame())
		m_pCaller->GetMasterFrame()->EnableWindow(TRUE);
	m_pCaller->UpdateDataView();
	m_pCaller->Activate(nullptr, FALSE);
	Kvz_CUtilizzaFormuleDoc::OnCloseDocument();
}

// ---- Kvz_CFormulaView --------------------------------------------------------------------

void Kvz_CFormulaView::BuildDataControlLinks()
{
	auto* pDoc = static_cast<Kvz_CFormulaDoc*>(GetDocument());
	// The list and box pointers the document uses are the controls created here; until this runs
	// they are null, which the fill methods check.
	pDoc->m_pListaSimboli = static_cast<Kvz_CListBoxFormula*>(
		AddLink(IDC_FRM_SIMBOLI, _T("Simboli definiti"), RUNTIME_CLASS(Kvz_CListBoxFormula), nullptr));
	pDoc->m_pListaMacro = static_cast<Kvz_CListBoxFormula*>(
		AddLink(IDC_FRM_MACRO, _T("Macro definite"), RUNTIME_CLASS(Kvz_CListBoxFormula), nullptr));
	pDoc->m_pBoxFormula = static_cast<Kvz_CFormulaContainer*>(
		AddLink(IDC_FRM_FORMULA, _T("Formula :"), RUNTIME_CLASS(Kvz_CFormulaContainer), &pDoc->m_Formula));
	AddLink(IDC_FRM_NOME_MACRO, _T("Nome macro:"), RUNTIME_CLASS(CStrEdit), &pDoc->m_NomeMacroEdit);
	AddLink(IDC_FRM_NOTE_MACRO, _T("Note"), RUNTIME_CLASS(CStrEdit), &pDoc->m_NoteMacro);
	AddLink(IDC_FRM_SAVE_AS_MACRO, _T("Salva come macro"), RUNTIME_CLASS(CBoolButton), &pDoc->m_bSalvaComeMacro);
	const struct
	{
		UINT id;
		const char* testo;
	} bottoni[] = {
		{IDC_FRM_PROP_SIMBOLO, "Proprieta' del simbolo"}, {IDC_FRM_NUOVO_SIMBOLO, "Definisci nuovo simbolo"},
		{IDC_FRM_ELIMINA_SIMBOLO, "Elimina simbolo"},	  {IDC_FRM_PROP_MACRO, "Proprieta' della macro"},
		{IDC_FRM_NUOVA_MACRO, "Definisci nuova macro"},	  {IDC_FRM_ELIMINA_MACRO, "Elimina macro"},
		{IDC_FRM_TUTTI, "Tutti"},						  {IDC_FRM_PIANO_BASE, "Piano base"},
		{IDC_FRM_EXTRACONTABILI, "Extracontabili"},		  {IDC_FRM_RICLASSIFICATI, "Riclassificati"},
		{IDC_FRM_RISULTATO, "Risultato"},				  {IDC_FRM_TASTO_0, "0"},
		{IDC_FRM_TASTO_1, "1"},							  {IDC_FRM_TASTO_1 + 1, "2"},
		{IDC_FRM_TASTO_1 + 2, "3"},						  {IDC_FRM_TASTO_1 + 3, "4"},
		{IDC_FRM_TASTO_1 + 4, "5"},						  {IDC_FRM_TASTO_1 + 5, "6"},
		{IDC_FRM_TASTO_1 + 6, "7"},						  {IDC_FRM_TASTO_1 + 7, "8"},
		{IDC_FRM_TASTO_1 + 8, "9"},						  {IDC_FRM_TASTO_APERTA, "("},
		{IDC_FRM_TASTO_CHIUSA, ")"},					  {IDC_FRM_TASTO_PIU, "+"},
		{IDC_FRM_TASTO_MENO, "--"},						  {IDC_FRM_TASTO_PER, "*"},
		{IDC_FRM_TASTO_DIVISO, "/"},					  {IDC_FRM_OK, "OK"},
		{IDC_FRM_ANNULLA, "Annulla"},
	};
	// Every button is bound to m_bSempre, which is TRUE from its initializer.
	for (const auto& b : bottoni)
		AddLink(b.id, b.testo, RUNTIME_CLASS(CExtButton), &pDoc->m_bSempre);
	const struct
	{
		UINT id;
		const char* testo;
		DataObj* pData;
	} contesto[] = {
		{IDC_FRM_DESCR_DOCUMENTO, "Documento", const_cast<DataStr*>(&pDoc->GetDescrizione())},
		{IDC_FRM_ESERCIZIO, "Esercizio", const_cast<DataInt*>(&pDoc->GetEsercizio())},
		{IDC_FRM_MODELLO, "Modello", const_cast<DataStr*>(&pDoc->GetModello())},
		{IDC_FRM_CODICE, "Riga", const_cast<DataStr*>(&pDoc->GetCodiceCheUtilizza())},
		{IDC_FRM_TIPORIGA, "Tipo riga", const_cast<DataEnum*>(&pDoc->GetTipoRiga())},
		{IDC_FRM_DESCR_RIGA, "Descrizione riga", const_cast<DataStr*>(&pDoc->GetDescrizioneRiga())},
	};
	// The year, an integer datum, gets an integer static and every other field a string static.
	// The const_casts bind the getters' values to these static controls.
	for (const auto& c : contesto)
		AddLink(c.id, c.testo, dynamic_cast<DataInt*>(c.pData) ? RUNTIME_CLASS(CIntStatic) : RUNTIME_CLASS(CStrStatic),
				c.pData);
}

void Kvz_CFormulaView::OnInitialUpdate()
{
	CMasterFormView::OnInitialUpdate();
	auto* pDoc = static_cast<Kvz_CFormulaDoc*>(GetDocument());
	// Both lists insert into the same formula box and m_Formula; their prefixes differ, "_" for
	// symbols and "__" for macros.
	for (Kvz_CListBoxFormula* pLista : {pDoc->m_pListaSimboli, pDoc->m_pListaMacro})
		pLista->Attach(pDoc->m_pBoxFormula, &pDoc->m_Formula);
	pDoc->m_pListaSimboli->SetPrefix("_");
	pDoc->m_pListaMacro->SetPrefix("__");
	// Filled only after the base update has created the controls and the lists are attached.
	pDoc->RiempiListBoxSimboli();
	pDoc->RiempiListBoxMacro();
}
