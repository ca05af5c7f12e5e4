// The formula controls on forms, driven as a user would: a formula field and a grid of formula
// columns on a formula-usage document, the symbol list of the formula editor, the combos.
#include <memory>
#include <string>
#include <vector>

#include "kvznet/kvzmod/kvzdbl/Kvz_TAnagMacro.h"
#include "kvznet/kvzmod/kvzdocuments/formule/FormulaCtrl.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_CFormulaDoc.h"
#include "kvznet/kvzmod/kvzdocuments/formule/Kvz_CUtilizzaFormuleDoc.h"
#include "kvznet/kvzmod/kvzdocuments/simboli/Kvz_FiltriCommesseDoc.h"
#include "kvznet/kvzmod/kvzdocuments/tests/MngFormulaFixture.h"
#include "platform/plvgenlib/CBaseApp.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvges/FormDriver.h"

namespace formuletest {

// Control ids shared by the view's links, the grid's columns and the document's message map; they
// run on from 2100, so each handler in the map fires for the control the view built with the same
// id.
enum : UINT
{
	IDC_FORMULA = 2100,
	IDC_RIGHE,
	IDC_RIGHE_CODICE,
	IDC_RIGHE_FORMULA,
	IDC_RIGHE_FORMULA1,
};

// Row of "T_RigheFormule": a key code and two formula strings, bound in the constructor so the
// grid's columns and the tests read the same fields.
class TRigaFormule : public SqlRecord
{
	DECLARE_DYNCREATE(TRigaFormule, SqlRecord)
public:
	DataStr f_Codice;
	DataStr f_Formula;
	DataStr f_Formula1;
	TRigaFormule() : SqlRecord("T_RigheFormule")
	{
		RecordBinder b(*this);
		b.Key("Codice", f_Codice).Col("Formula", f_Formula).Col("Formula1", f_Formula1).End();
	}
};

// A document with a formula of its own and rows of two formulas each, as the registers have.
class TFormuleDoc : public Kvz_CUtilizzaFormuleDoc
{
	DECLARE_DYNCREATE(TFormuleDoc, Kvz_CUtilizzaFormuleDoc)
	DECLARE_MESSAGE_MAP()
public:
	DataStr m_Formula;
	// Owned by the document and created in OnAttachData; RigaCorrente dereferences it, so it is
	// only usable after attach.
	std::unique_ptr<DBTSlaveBuffered> m_pRighe;

	// The row the grid is on, or null when there is none; OnRigaChanged takes the counting context
	// from it.
	TRigaFormule* RigaCorrente() const { return static_cast<TRigaFormule*>(m_pRighe->GetCurrentRow()); }

protected:
	BOOL OnAttachData() override
	{
		// The rows exist before the base attach runs, so the tests can address row 0 as "R1" and
		// row 1 as "R2".
		m_pRighe = std::make_unique<DBTSlaveBuffered>(RUNTIME_CLASS(TRigaFormule), this, "Righe");
		for (const char* code : {"R1", "R2"})
			static_cast<TRigaFormule*>(m_pRighe->AddRecord())->f_Codice = code;
		return Kvz_CUtilizzaFormuleDoc::OnAttachData();
	}
	// Sets the context that formula changes are counted under: a fixed description, the fixture's
	// year and model, symbol kind 3, the given row code, an empty string and row kind 0; Contati
	// later finds the counts by that row code.
	void Contesto(const CString& strRiga)
	{
		SetContext(DataStr("Modello di riclassificazione"), DataInt(kAnno), DataStr(kModello),
				   DataEnum(E_KVZ_TIPOSIMBOLO, 3), DataStr(strRiga), DataStr(), DataEnum(E_KVZ_TIPORIGA, 0));
	}
	// The header formula is counted under the row code "TESTA", which the tests look up.
	void OnTestataChanged()
	{
		Contesto("TESTA");
		OnFormulaChanged();
	}
	// Both formula columns of a row land here, so which of the row's two formulas is counted is
	// not chosen in this handler; the tests show it follows the position set on the column's
	// control.
	void OnRigaChanged()
	{
		if (TRigaFormule* pRiga = RigaCorrente())
		{
			Contesto(pRiga->f_Codice.GetString());
			OnFormulaChanged();
		}
	}
};

// Grid of the rows: the code as static text and the two formulas as formula edits.
class TRigheFormule : public CBodyEdit
{
	DECLARE_DYNCREATE(TRigheFormule, CBodyEdit)
public:
	void Customize() override
	{
		auto* pRec = static_cast<TRigaFormule*>(GetDBT()->GetRecord());
		AddColumn(IDC_RIGHE_CODICE, "Codice", "Codice", RUNTIME_CLASS(CStrStatic), pRec->f_Codice, 6);
		AddColumn(IDC_RIGHE_FORMULA, "Formula", "Formula", RUNTIME_CLASS(Kvz_CFormulaEdit), pRec->f_Formula, 30);
		ColumnInfo* pCol =
			AddColumn(IDC_RIGHE_FORMULA1, "Formula1", "Formula 1", RUNTIME_CLASS(Kvz_CFormulaEdit), pRec->f_Formula1, 30);
		// Only the second formula's edit gets position 1; the first keeps its default, which the
		// tests read as 0, so Contati(..., 1, ...) finds the "Formula1" counts and Contati(..., 0,
		// ...) those of "Formula".
		static_cast<Kvz_CFormulaEdit*>(pCol->GetParsedCtrl())->SetPos(1);
	}
};

class TFormuleView : public CMasterFormView
{
	DECLARE_DYNCREATE(TFormuleView, CMasterFormView)
public:
	TFormuleView() : CMasterFormView("TFormuleView") {}
	void BuildDataControlLinks() override
	{
		auto* pDoc = static_cast<TFormuleDoc*>(GetDocument());
		AddLink(IDC_FORMULA, "Formula", RUNTIME_CLASS(Kvz_CFormulaEdit), &pDoc->m_Formula);
		// Links the grid to the rows buffer; the grid's Customize reads the column fields from
		// that buffer's record.
		AddLink(IDC_RIGHE, "Righe", RUNTIME_CLASS(TRigheFormule), pDoc->m_pRighe.get());
	}
};

// Value-changed notifications go to the handlers that recount; the two row columns share one
// handler.
BEGIN_MESSAGE_MAP(TFormuleDoc, Kvz_CUtilizzaFormuleDoc)
	ON_EN_VALUE_CHANGED(IDC_FORMULA, OnTestataChanged)
	ON_EN_VALUE_CHANGED(IDC_RIGHE_FORMULA, OnRigaChanged)
	ON_EN_VALUE_CHANGED(IDC_RIGHE_FORMULA1, OnRigaChanged)
END_MESSAGE_MAP()

// A form that is no formula-usage document, with a formula edit on it.
class TAltroDoc : public CAbstractFormDoc
{
	DECLARE_DYNCREATE(TAltroDoc, CAbstractFormDoc)
public:
	// Bound to a formula edit on a document that is no formula-usage document, so a double-click
	// there has no document to open an editor for.
	DataStr m_Formula;
};

class TAltroView : public CMasterFormView
{
	DECLARE_DYNCREATE(TAltroView, CMasterFormView)
public:
	TAltroView() : CMasterFormView("TAltroView") {}
	void BuildDataControlLinks() override
	{
		AddLink(IDC_FORMULA, "Formula", RUNTIME_CLASS(Kvz_CFormulaEdit), &static_cast<TAltroDoc*>(GetDocument())->m_Formula);
	}
};

// Fixture with two symbols defined, "R" and "E", the formula editor's document registered and a
// command manager whose open documents Editori and EditoreAperto read.
class FormuleSulForm : public Calcolo
{
protected:
	void SetUp() override
	{
		Calcolo::SetUp();
		// When the base setup skipped or failed, nothing is registered, so there is nothing for
		// TearDown to undo beyond the base.
		if (IsSkipped() || HasFatalFailure())
			return;
		// The tests count "_R" under code "C1" with kind 3 and "_E" under code "X1" with kind 1.
		SimboloRiclass("R", "C1", "C1");
		SimboloExtra("E", "X1", "1");
		CPLVNamespace ns(CPLVNamespace::LIBRARY, "KvzNet.KvzMod.KvzDocuments");
		ns.SetObjectName(CPLVNamespace::DOCUMENT, "BDFormula", TRUE, FALSE);
		// Registers the editor's document and view under the "BDFormula" name, so a double-click
		// on a formula edit of a formula-usage document can open it; a null result ends the setup.
		ASSERT_NE(AfxGetBaseApp()->RegisterTemplate(1, RUNTIME_CLASS(Kvz_CFormulaDoc), RUNTIME_CLASS(CBatchFrame),
													 RUNTIME_CLASS(Kvz_CFormulaView), ns, nullptr, "KvzDocuments", 0,
													 "Default"),
				  nullptr);
		m_Manager.Install();
	}
	void TearDown() override
	{
		// The driver is built on a document closed just below, so it is released first.
		m_pForm.reset();
		m_Manager.CloseAllDocuments();
		// The documents go before the connection their sessions are on.
		while (!m_Docs.GetDocuments().empty())
			m_Docs.DestroyDocument(m_Docs.GetDocuments().back());
		// Removed, so the next test's SetUp registers the template again.
		AfxGetBaseApp()->RemoveAllTemplates();
		Calcolo::TearDown();
	}

	TFormuleDoc* Apri()
	{
		// Opens the document with its frame and view; the returned pointer is null if what opened
		// is not a TFormuleDoc, which each caller asserts.
		CBaseDocument* pDoc = FormDriver::Open(m_Docs, RUNTIME_CLASS(TFormuleDoc), RUNTIME_CLASS(CBatchFrame),
											   RUNTIME_CLASS(TFormuleView));
		// Replaces any driver of an earlier open.
		m_pForm = std::make_unique<FormDriver>(pDoc);
		return dynamic_cast<TFormuleDoc*>(pDoc);
	}
	// The formula editors open, with the class of the document each was opened from.
	std::vector<std::string> Editori() const
	{
		std::vector<std::string> v;
		// An editor opened without a caller shows up as an empty name, so the list still counts
		// it.
		for (CBaseDocument* p : m_Manager.GetOpenDocuments())
			if (p->IsKindOf(RUNTIME_CLASS(Kvz_CFormulaDoc)))
				v.push_back(p->GetCallerDocument() ? p->GetCallerDocument()->GetRuntimeClass()->m_lpszClassName : "");
		return v;
	}
	// Reads a count from the row's counters: the element found by kind and code, at index posiz of
	// its counters. It gives 0 both when the row or symbol has no entry and when the count is
	// zero, e.g. "R2", 0, 3, "C1" is 0 once only "Formula1" of R2 names "_R".
	static long Contati(const TFormuleDoc& doc, const char* riga, int posiz, WORD tipo, const char* codice)
	{
		const Kvz_ArrayDettaglioContatori* pArr = doc.GetDettaglioContatori(riga);
		const Kvz_ArrayDettaglioContatoriElem* p = pArr ? pArr->Cerca(DataEnum(E_KVZ_TIPOSIMBOLO, tipo), DataStr(codice)) : nullptr;
		return p ? p->m_nContatori[posiz] : 0;
	}

	// Tracks the documents opened through commands, which is where the formula editors show up.
	CPlvCommandManager m_Manager;
	CDocumentSet m_Docs;
	// Driver of the form Apri opened; released first in TearDown.
	std::unique_ptr<FormDriver> m_pForm;
};

TEST_F(FormuleSulForm, AFormulaTypedIsCountedAtTheFieldsPosition)
{
	TFormuleDoc* pDoc = Apri();
	ASSERT_TRUE(pDoc);
	FormDriver& form = *m_pForm;

	ASSERT_TRUE(form.Type("Formula", "_R")) << form.GetLastError().str();
	ASSERT_TRUE(form.TypeCell("Righe", 1, "Formula1", "_R + _E")) << form.GetLastError().str();
	ASSERT_TRUE(form.TypeCell("Righe", 0, "Formula", "_R * 2,5")) << form.GetLastError().str();
	// Trace of the counts: "_R" typed in the header gives TESTA position 0 one C1; "_R + _E" in
	// R2's second formula gives one C1 and one X1 at position 1; "_R * 2,5" in R1's first formula
	// gives one C1 at position 0.
	EXPECT_EQ(Contati(*pDoc, "TESTA", 0, 3, "C1"), 1);
	EXPECT_EQ(Contati(*pDoc, "R2", 1, 3, "C1"), 1);
	EXPECT_EQ(Contati(*pDoc, "R2", 1, 1, "X1"), 1);
	EXPECT_EQ(Contati(*pDoc, "R2", 0, 3, "C1"), 0);
	EXPECT_EQ(Contati(*pDoc, "R1", 0, 3, "C1"), 1);
	// The general counter adds the three rows' C1 counts: 1 + 1 + 1 = 3.
	EXPECT_EQ(pDoc->GetContatoreGenerale(DataEnum(E_KVZ_TIPOSIMBOLO, 3), DataStr("C1")).GetValue(), 3);
	EXPECT_TRUE(pDoc->m_bContatoriModificati);

	// A wrong formula is said when the user's action ends; its counts stay.
	pDoc->m_bContatoriModificati = FALSE;
	// Cleared so LastMessage can only come from the typing below.
	m_Ui.Clear();
	// The typing's result is not asserted; what is checked is the message and that the counts and
	// the flag are left as they were.
	form.TypeCell("Righe", 1, "Formula1", "_R + (");
	EXPECT_NE(m_Ui.LastMessage().Find("Errore nella formula."), -1) << m_Ui.LastMessage().str();
	// Still 1 from "_R + _E": the wrong formula recounted nothing.
	EXPECT_EQ(Contati(*pDoc, "R2", 1, 3, "C1"), 1);
	EXPECT_FALSE(pDoc->m_bContatoriModificati);
}

TEST_F(FormuleSulForm, ADoubleClickOnAFormulaOpensTheEditorOnIt)
{
	TFormuleDoc* pDoc = Apri();
	ASSERT_TRUE(pDoc);
	FormDriver& form = *m_pForm;
	ASSERT_TRUE(form.Type("Formula", "_R"));
	ASSERT_TRUE(form.TypeCell("Righe", 1, "Formula1", "_E"));

	// Opening from the header records on the document the control (position 0) and its string.
	ASSERT_TRUE(form.DoubleClickControl("Formula")) << form.GetLastError().str();
	EXPECT_EQ(Editori(), std::vector<std::string>{"TFormuleDoc"});
	ASSERT_TRUE(pDoc->GetCtrlFormula());
	EXPECT_EQ(pDoc->GetCtrlFormula()->GetPos(), 0);
	ASSERT_TRUE(pDoc->GetPStrFormula());
	EXPECT_EQ(pDoc->GetPStrFormula()->GetString(), CString("_R"));

	// The form waits for its editor: closed, a cell opens the next one on the cell's row and column.
	EXPECT_FALSE(form.DoubleClick("Righe", 1, "Formula1"));
	// Each open editor is cancelled, which frees the form to take the next double-click.
	for (CBaseDocument* p : m_Manager.GetOpenDocuments())
	{
		if (p->IsKindOf(RUNTIME_CLASS(Kvz_CFormulaDoc)))
		{
			ASSERT_TRUE(FormDriver(p).Press("Annulla"));
		}
	}
	// From the cell, the document now holds that column's control, position 1, and the cell's
	// "_E".
	ASSERT_TRUE(form.DoubleClick("Righe", 1, "Formula1")) << form.GetLastError().str();
	EXPECT_EQ(Editori().size(), 1u);
	EXPECT_EQ(pDoc->GetCtrlFormula()->GetPos(), 1);
	EXPECT_EQ(pDoc->GetPosizFormula(), 1);
	EXPECT_EQ(pDoc->GetPStrFormula()->GetString(), CString("_E"));
}

TEST_F(FormuleSulForm, OnAnotherDocumentTheFormulaEditOpensNothing)
{
	FormDriver form(FormDriver::Open(m_Docs, RUNTIME_CLASS(TAltroDoc), RUNTIME_CLASS(CBatchFrame),
									 RUNTIME_CLASS(TAltroView)));
	ASSERT_TRUE(form.Type("Formula", "_R"));
	// The result is not asserted: what matters is that no editor opens and that one assertion
	// report comes from the edit's double-click handler.
	form.DoubleClickControl("Formula");
	EXPECT_TRUE(Editori().empty());
	const auto reports = AfxGetApplicationContext()->GetAssertionReports();
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].method, "Kvz_CFormulaEdit::OnLButtonDblClk");
}

// ---- the formula editor, opened on the form's formulas --------------------------------------

class Editore : public FormuleSulForm
{
protected:
	// First formula editor among the open documents, or null; the tests open one at a time.
	Kvz_CFormulaDoc* EditoreAperto() const
	{
		for (CBaseDocument* p : m_Manager.GetOpenDocuments())
			if (auto* pEd = DynamicDownCast<Kvz_CFormulaDoc>(p))
				return pEd;
		return nullptr;
	}
	// The editor opened by a double-click on row 2's second formula ("_E" typed there).
	Kvz_CFormulaDoc* ApriSullaCella(TFormuleDoc*& pDoc)
	{
		// pDoc is set even when a later step fails, so the caller has the document either way.
		pDoc = Apri();
		if (!pDoc || !m_pForm->TypeCell("Righe", 1, "Formula1", "_E") || !m_pForm->DoubleClick("Righe", 1, "Formula1"))
			return nullptr;
		Kvz_CFormulaDoc* pEd = EditoreAperto();
		// A driver is kept only when an editor opened; a new one replaces the previous one.
		if (pEd)
			m_pEditore = std::make_unique<FormDriver>(pEd);
		return pEd;
	}
	// The editor's driver goes before the base closes the documents it is built on.
	void TearDown() override
	{
		m_pEditore.reset();
		FormuleSulForm::TearDown();
	}
	std::unique_ptr<FormDriver> m_pEditore;
};

TEST_F(Editore, AFormulaBuiltWithTheListAndTheKeypadIsWrittenBackAndCounted)
{
	TFormuleDoc* pDoc = nullptr;
	ASSERT_TRUE(ApriSullaCella(pDoc));
	FormDriver& ed = *m_pEditore;
	// The editor shows the cell's formula and the code of the cell's row, row 1 being "R2".
	EXPECT_EQ(ed.Text("Formula :"), CString("_E"));
	EXPECT_EQ(ed.Text("Riga"), CString("R2"));

	// The list starts on the base-plan kind: neither symbol is one.
	EXPECT_EQ(EditoreAperto()->m_pListaSimboli->GetCount(), 0);
	// "Tutti" lists both symbols, "R" and "E"; "Riclassificati" keeps only "R".
	ASSERT_TRUE(ed.Press("Tutti"));
	ASSERT_EQ(EditoreAperto()->m_pListaSimboli->GetCount(), 2);
	ASSERT_TRUE(ed.Press("Riclassificati"));
	ASSERT_EQ(EditoreAperto()->m_pListaSimboli->GetCount(), 1);
	for (const char* tasto : {"+", "("})
		ASSERT_TRUE(ed.Press(tasto)) << tasto;
	// The list inserts "_R " with a trailing blank, which is why two blanks come before "*" in the
	// expected text.
	ASSERT_TRUE(ed.DoubleClickLine("Simboli definiti", 0));
	for (const char* tasto : {"*", "2", ")"})
		ASSERT_TRUE(ed.Press(tasto)) << tasto;
	EXPECT_EQ(ed.Text("Formula :"), CString("_E + (_R  * 2)"));
	ASSERT_TRUE(ed.Press("OK")) << ed.GetLastError().str();

	EXPECT_FALSE(EditoreAperto());
	EXPECT_EQ(m_pForm->Cell("Righe", 1, "Formula1"), CString("_E + (_R  * 2)"));
	// The written-back formula names "_R" once and "_E" once, so R2's position 1 holds 1 of each.
	EXPECT_EQ(Contati(*pDoc, "R2", 1, 3, "C1"), 1);
	EXPECT_EQ(Contati(*pDoc, "R2", 1, 1, "X1"), 1);
	EXPECT_TRUE(pDoc->m_bContatoriModificati);
	EXPECT_TRUE(pDoc->IsModified());
	// Closed with OK, the editor is no longer the document's called document and the form is
	// enabled again.
	EXPECT_FALSE(pDoc->GetCalledDoc());
	EXPECT_TRUE(pDoc->GetMasterFrame()->IsWindowEnabled());
}

// Each symbol listed with the description of its definition (its name's case aside), whatever
// its kind; a symbol whose definition is missing is listed without one.
TEST_F(Editore, TheListShowsEachSymbolWithItsDescription)
{
	// A third symbol "D" plus "SENZA", which is created in the symbols' registry with no
	// definition row.
	SimboloExtra("D", "X2", "1");
	Anagrafica("SENZA", 3);
	// Renaming "D" to "d" in the definition table checks that the description is still found, as
	// the expected line "D  Addetti del centro" shows.
	m_pConn->ExecuteSQL("UPDATE Kvz_SimboliCodExtracont SET NomeSimbolo = 'd', Annotazioni = 'Addetti del centro' "
						"WHERE NomeSimbolo = 'D'");
	m_pConn->ExecuteSQL("UPDATE Kvz_SimboliCodRiclassif SET Annotazioni = 'Ricavi' WHERE NomeSimbolo = 'R'");
	TFormuleDoc* pDoc = nullptr;
	ASSERT_TRUE(ApriSullaCella(pDoc));
	ASSERT_TRUE(m_pEditore->Press("Tutti"));
	const Kvz_CListBoxFormula& lista = *EditoreAperto()->m_pListaSimboli;
	std::vector<std::string> righe;
	for (int i = 0; i < lista.GetCount(); ++i)
		righe.push_back(lista.GetText(i).str());
	// The lines come in name order: "E" has no description, and "SENZA", with no definition, shows
	// the asterisks.
	EXPECT_EQ(righe, (std::vector<std::string>{"D  Addetti del centro", "E  ", "R  Ricavi", "SENZA  *******"}));
}

TEST_F(Editore, AWrongFormulaKeepsTheEditorOpenAndAnnullaChangesNothing)
{
	TFormuleDoc* pDoc = nullptr;
	ASSERT_TRUE(ApriSullaCella(pDoc));
	FormDriver& ed = *m_pEditore;
	// While the editor is open its caller's frame is disabled.
	EXPECT_FALSE(pDoc->GetMasterFrame()->IsWindowEnabled());
	ASSERT_TRUE(ed.Type("Formula :", "_E + (2"));
	m_Ui.Clear();
	// OK's result is not asserted; the checks are the editor staying open and the message.
	ed.Press("OK");
	ASSERT_TRUE(EditoreAperto());
	EXPECT_NE(m_Ui.LastMessage().Find("Errore nella formula."), -1) << m_Ui.LastMessage().str();
	// The engine's reason names where the formula went wrong.
	CString strTutti;
	for (const auto& m : m_Ui.Messages())
		strTutti += m.text + "\n";
	EXPECT_NE(strTutti.Find("posizione"), -1) << strTutti.str();

	// Reset so that any change to the flag by "Annulla" would show.
	pDoc->m_bContatoriModificati = FALSE;
	ASSERT_TRUE(ed.Press("Annulla"));
	EXPECT_FALSE(EditoreAperto());
	EXPECT_EQ(m_pForm->Cell("Righe", 1, "Formula1"), CString("_E"));
	EXPECT_FALSE(pDoc->m_bContatoriModificati);
	EXPECT_TRUE(pDoc->GetMasterFrame()->IsWindowEnabled());
}

TEST_F(Editore, ANewSymbolLeavesTheFieldsPositionAlone)
{
	TFormuleDoc* pDoc = nullptr;
	ASSERT_TRUE(ApriSullaCella(pDoc));
	FormDriver& ed = *m_pEditore;
	// Twelve symbols: as a position it would count past the eleven formulas of a row.
	CString strFormula = "_R";
	for (int i = 1; i < 12; ++i)
		strFormula += " + _R";
	ASSERT_TRUE(ed.Type("Formula :", strFormula));
	// The symbols' documents are not registered here: the press counts the symbols, opens
	// nothing and fails saying so.
	EXPECT_FALSE(ed.Press("Definisci nuovo simbolo"));
	// Twelve occurrences of "_R" are counted, while the control's position stays at 1.
	EXPECT_EQ(EditoreAperto()->GetNumSimboli(), 12);
	EXPECT_EQ(pDoc->GetCtrlFormula()->GetPos(), 1);

	// A formula still being typed, an operator waiting for the symbol about to be defined: the
	// press says nothing of it (the editor's OK checks it).
	ASSERT_TRUE(ed.Type("Formula :", "_R +"));
	m_Ui.Clear();
	EXPECT_FALSE(ed.Press("Definisci nuovo simbolo"));
	for (const ShownMessage& m : m_Ui.Messages())
		EXPECT_EQ(m.text.Find("Errore nella formula"), -1) << m.text.GetString();
	EXPECT_EQ(ed.GetLastError().Find("Errore nella formula"), -1) << ed.GetLastError().GetString();
	ASSERT_TRUE(ed.Type("Formula :", strFormula));
	ASSERT_TRUE(ed.Press("OK"));
	// The formula names "_R" twelve times, so R2's position 1 counts 12 for C1.
	EXPECT_EQ(Contati(*pDoc, "R2", 1, 3, "C1"), 12);

	// Reopened from the same cell: still its formula's position.
	m_pEditore.reset();
	ASSERT_TRUE(m_pForm->DoubleClick("Righe", 1, "Formula1"));
	ASSERT_TRUE(EditoreAperto());
	EXPECT_EQ(pDoc->GetCtrlFormula()->GetPos(), 1);
	EXPECT_EQ(pDoc->GetPosizFormula(), 1);
}

// With every kind listed, a new symbol's kind is chosen in the kind dialog; cancelled, nothing opens.
TEST_F(Editore, ANewSymbolOfAnyKindAsksItsKind)
{
	TFormuleDoc* pDoc = nullptr;
	ASSERT_TRUE(ApriSullaCella(pDoc));
	FormDriver& ed = *m_pEditore;
	ASSERT_TRUE(ed.Press("Tutti"));
	for (bool ok : {false, true})
	{
		// Cleared so each round sees only the dialogs its own press shows.
		AfxClearShownDialogs();
		// Answers the kind dialog: it picks the extra-accounting kind, then confirms or cancels
		// per round.
		FormDriver::AnswerDialog([&](FormDriver& dlg) {
			EXPECT_TRUE(dlg.Press("Formula da un codice extracontabile")) << dlg.GetLastError();
			return ok ? IDOK : IDCANCEL;
		});
		// Chosen, the kind's document is not registered here: the press fails.
		EXPECT_EQ(ed.Press("Definisci nuovo simbolo"), !ok);
		EXPECT_EQ(AfxGetShownDialogs(), std::vector<CString>{"Scelta tipo simbolo da definire"});
		EXPECT_EQ(EditoreAperto()->GetTipoSimboloSelez().GetItemValue(), ok ? 1 : 0);
	}
	// A kind of the list needs no question.
	ASSERT_TRUE(ed.Press("Riclassificati"));
	AfxClearShownDialogs();
	EXPECT_FALSE(ed.Press("Definisci nuovo simbolo"));
	EXPECT_TRUE(AfxGetShownDialogs().empty());
	EXPECT_EQ(EditoreAperto()->GetTipoSimboloSelez().GetItemValue(), 3);
}

TEST_F(Editore, AMacroNameTakesOnlyLettersAndDigits)
{
	// Each name typed and the character the message must name; a null character means the name is
	// accepted and saved.
	const struct
	{
		const char* nome;
		const char* carattere;  // null: accepted
	} casi[] = {{"A_B", "_"}, {"\xC3\xA8", "\xC3\x88"}, {" ", " "}, {"M1 X", " "}, {"123", nullptr}, {"MARGINE", nullptr}};
	for (const auto& c : casi)
	{
		TFormuleDoc* pDoc = nullptr;
		ASSERT_TRUE(ApriSullaCella(pDoc));
		FormDriver& ed = *m_pEditore;
		ASSERT_TRUE(ed.Press("Salva come macro"));
		ASSERT_TRUE(ed.Type("Nome macro:", c.nome));
		m_Ui.Clear();
		// OK's result is not asserted; a refused name leaves the editor open and a message naming
		// the character.
		ed.Press("OK");
		if (c.carattere)
		{
			EXPECT_NE(m_Ui.LastMessage().Find(CString("Carattere '") + c.carattere + "' non ammesso"), -1)
				<< c.nome << ": " << m_Ui.LastMessage().str();
			ASSERT_TRUE(EditoreAperto()) << c.nome;
			ASSERT_TRUE(ed.Press("Annulla"));
		}
		else
		{
			EXPECT_FALSE(EditoreAperto()) << c.nome << ": " << m_Ui.LastMessage().str();
			Kvz_TRAnagMacro r;
			// An accepted name is saved as a macro record under the fixture's year and model.
			EXPECT_EQ(r.FindRecord(DataInt(kAnno), DataStr(c.nome), DataStr(kModello)), TableReader::FOUND) << c.nome;
		}
		// Each case closes everything, so the next ApriSullaCella starts on a new form and editor.
		m_pEditore.reset();
		m_pForm.reset();
		m_Manager.CloseAllDocuments();
	}
}

TEST_F(Editore, ASymbolIsDeletedOnlyWhenTheFormulaDoesNotNameIt)
{
	TFormuleDoc* pDoc = nullptr;
	ASSERT_TRUE(ApriSullaCella(pDoc));
	FormDriver& ed = *m_pEditore;
	ASSERT_TRUE(ed.Press("Extracontabili"));
	ASSERT_TRUE(ed.SelectLine("Simboli definiti", 0));
	m_Ui.Clear();
	// Refused while the formula names the symbol; the message and the press's error are the same
	// text.
	EXPECT_FALSE(ed.Press("Elimina simbolo"));
	EXPECT_EQ(m_Ui.LastMessage(), CString("Per cancellare il simbolo rimuoverlo dalla formula."));
	EXPECT_EQ(ed.GetLastError(), CString("Per cancellare il simbolo rimuoverlo dalla formula."));

	// Once the formula no longer names "E", the deletion asks a question, answered yes here.
	ASSERT_TRUE(ed.Type("Formula :", "2"));
	m_Ui.PushAnswer(IDYES);
	ASSERT_TRUE(ed.Press("Elimina simbolo"));
	EXPECT_EQ(EditoreAperto()->m_pListaSimboli->GetCount(), 0);
	Kvz_TRAnagSimboli r;
	// Deleting removes the symbol's record from the registry as well as the list line.
	EXPECT_EQ(r.FindRecord(DataInt(kAnno), DataStr("E"), DataStr(kModello)), TableReader::NOT_FOUND);

	// Deleted: even "Annulla" checks the formula and writes it back.
	ASSERT_TRUE(ed.Press("Annulla"));
	EXPECT_FALSE(EditoreAperto());
	EXPECT_EQ(m_pForm->Cell("Righe", 1, "Formula1"), CString("2"));
}

// A document holding the ranges, as the base-plan symbol document does.
class TConFiltroDoc : public CAbstractFormDoc, public Kvz_ConFiltroCommesse
{
	DECLARE_DYNCREATE(TConFiltroDoc, CAbstractFormDoc)
public:
	// The filter document reads and writes the ranges through this, as the test's checks on
	// m_Filtro show.
	Kvz_FiltroCommesse& GetFiltroCommesse() override { return m_Filtro; }
	Kvz_FiltroCommesse m_Filtro;
};

class TConFiltroView : public CMasterFormView
{
	DECLARE_DYNCREATE(TConFiltroView, CMasterFormView)
public:
	TConFiltroView() : CMasterFormView("TConFiltroView") {}
	// No controls: the document only serves as the caller of the filter document.
	void BuildDataControlLinks() override {}
};

TEST_F(FormuleSulForm, TheFilterCopiesTheRangesBackOnlyOnOK)
{
	CBaseDocument* pCaller = FormDriver::Open(m_Docs, RUNTIME_CLASS(TConFiltroDoc), RUNTIME_CLASS(CBatchFrame),
											  RUNTIME_CLASS(TConFiltroView));
	auto* pDoc = dynamic_cast<TConFiltroDoc*>(pCaller);
	ASSERT_TRUE(pDoc);
	// A centres range already set, which the filter must show and leave alone.
	pDoc->m_Filtro.m_bTuttiCentriCosto = FALSE;
	pDoc->m_Filtro.m_DalCentroCosto = "CC01";

	for (bool ok : {false, true})
	{
		// Opened with pDoc as its caller, which disables the caller's frame until it closes.
		FormDriver f(FormDriver::Open(m_Docs, RUNTIME_CLASS(Kvz_FiltriCommesseDoc), RUNTIME_CLASS(CBatchFrame),
									  RUNTIME_CLASS(Kvz_FiltriCommesseView), CPLVNamespace(), pDoc));
		ASSERT_TRUE(f.IsOpen());
		EXPECT_FALSE(pDoc->GetMasterFrame()->IsWindowEnabled());
		EXPECT_EQ(f.Text("Dal centro di costo"), CString("CC01"));
		// The orders range is not editable until "Tutte" is pressed, which turns the all-orders
		// choice off.
		EXPECT_FALSE(f.IsEditable("Dalla commessa"));
		ASSERT_TRUE(f.Press("Tutte"));
		ASSERT_TRUE(f.Type("Dalla commessa", "J1"));
		ASSERT_TRUE(f.Type("Alla commessa", "J9"));
		// Round one closes without OK, round two confirms.
		ASSERT_TRUE(ok ? f.Press("OK") : f.Close());
		EXPECT_FALSE(f.IsOpen());
		EXPECT_TRUE(pDoc->GetMasterFrame()->IsWindowEnabled());
		// Closed, nothing is copied back and all orders stay chosen; confirmed, J1 and J9 are
		// copied and the choice is off. The centre stays CC01 either way.
		EXPECT_EQ(static_cast<bool>(pDoc->m_Filtro.m_bTutteCommesse), !ok);
		EXPECT_EQ(pDoc->m_Filtro.m_DallaCommessa.GetString(), CString(ok ? "J1" : ""));
		EXPECT_EQ(pDoc->m_Filtro.m_AllaCommessa.GetString(), CString(ok ? "J9" : ""));
		EXPECT_EQ(pDoc->m_Filtro.m_DalCentroCosto.GetString(), CString("CC01"));
	}
}

TEST(NomiSimboli, DigitsCompareByValueWhateverTheirLength)
{
	const struct
	{
		const char* a;
		const char* b;
	} inOrdine[] = {{"S2", "S10"}, {"S10", "T1"}, {"S", "S1"}, {"S99999999999999999999", "S100000000000000000000"},
					{"S007", "S10"}, {"A9", "a1"}};
	// Digit runs compare by value: S2 before S10, S007 before S10 as 7 < 10, and a 20-digit run
	// before a 21-digit one even past a 64-bit integer's range. A bare "S" comes before "S1".
	for (const auto& c : inOrdine)
	{
		Kvz_SimboliToSortElem a(DataEnum(E_KVZ_TIPOSIMBOLO, 0), DataStr(c.a)), b(DataEnum(E_KVZ_TIPOSIMBOLO, 0), DataStr(c.b));
		EXPECT_LT(ComparaNomeSimbolo(a, b), 0) << c.a << " " << c.b;
		EXPECT_GT(ComparaNomeSimbolo(b, a), 0) << c.a << " " << c.b;
	}
	// The kind is not compared, and S01 equals S1, so leading zeros do not count.
	Kvz_SimboliToSortElem a(DataEnum(E_KVZ_TIPOSIMBOLO, 0), DataStr("S01")), b(DataEnum(E_KVZ_TIPOSIMBOLO, 3), DataStr("S1"));
	EXPECT_EQ(ComparaNomeSimbolo(a, b), 0);
}

// The formula editor's box and symbol list, on a form of their own.
class ListaSimboli : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Assertions are collected instead of shown, and the reports start empty, so each test
		// counts only its own.
		AfxGetApplicationContext()->SetEchoAssertions(FALSE);
		AfxGetApplicationContext()->ClearAssertionReports();
		// The box is bound to m_Testo; the list has no data of its own.
		m_pBox = static_cast<Kvz_CFormulaContainer*>(
			m_Form.AddLink(1, "Testo", RUNTIME_CLASS(Kvz_CFormulaContainer), &m_Testo));
		m_pLista = static_cast<Kvz_CListBoxFormula*>(
			m_Form.AddLink(2, "Simboli", RUNTIME_CLASS(Kvz_CListBoxFormula), nullptr));
		ASSERT_TRUE(m_pBox && m_pLista);
		// Not in name order: the lines follow the symbols.
		m_pLista->AddSymbol(DataEnum(E_KVZ_TIPOSIMBOLO, 3), DataStr("RICAVI"), DataStr("Ricavi netti"));
		m_pLista->AddSymbol(DataEnum(E_KVZ_TIPOSIMBOLO, 0), DataStr("COSTI"), DataStr("Costi"));
		// Attached, a double-click on a line writes the symbol both into the box and into
		// m_Formula.
		m_pLista->Attach(m_pBox, &m_Formula);
		m_pLista->SetPrefix("_");
	}
	void TearDown() override { AfxGetApplicationContext()->SetEchoAssertions(TRUE); }

	ScriptedInteraction m_Ui;
	InteractionScope m_Scope{&m_Ui};
	CParsedForm m_Form;
	DataStr m_Testo;
	DataStr m_Formula;
	Kvz_CFormulaContainer* m_pBox = nullptr;
	Kvz_CListBoxFormula* m_pLista = nullptr;
	// Declared after m_Form, so the form exists when the driver is built on it.
	FormDriver m_Driver{m_Form};
};

TEST_F(ListaSimboli, ASymbolGoesToTheEndUntilTheUserSelectsInTheBox)
{
	EXPECT_EQ(m_pLista->GetText(0), CString("RICAVI  Ricavi netti"));
	EXPECT_EQ(m_pLista->GetText(1), CString("COSTI  Costi"));
	EXPECT_FALSE(m_pLista->GetSelectedSymbol());

	// No line chosen: nothing.
	m_pLista->UserDoubleClick();
	// With no line chosen, the double-click inserts nothing.
	EXPECT_EQ(m_Testo.GetString(), CString(""));

	ASSERT_TRUE(m_Driver.DoubleClickLine("Simboli", 1));
	ASSERT_TRUE(m_pLista->GetSelectedSymbol());
	EXPECT_EQ(m_pLista->GetSelectedSymbol()->m_TipoSimbolo.GetItemValue(), 0);
	ASSERT_TRUE(m_Driver.DoubleClickLine("Simboli", 0));
	EXPECT_EQ(m_Testo.GetString(), CString("_COSTI _RICAVI "));
	EXPECT_EQ(m_Formula.GetString(), CString("_COSTI _RICAVI "));

	// Selected in the box: the symbol takes the selection's place, undoably.
	m_pBox->SetSel(0, 7);
	// The button-up makes the box record the selection 0 to 7, which covers "_COSTI ".
	ASSERT_TRUE(m_Driver.ButtonUp("Testo"));
	EXPECT_EQ(m_pBox->GetInizioSel(), 0);
	EXPECT_EQ(m_pBox->GetFineSel(), 7);
	// With a prefix starting with "@", the symbol goes in with no prefix: "RICAVI " replaces
	// "_COSTI ".
	m_pLista->SetPrefix("@");
	ASSERT_TRUE(m_Driver.DoubleClickLine("Simboli", 0));
	EXPECT_EQ(m_Testo.GetString(), CString("RICAVI _RICAVI "));
	EXPECT_EQ(m_Formula.GetString(), CString("RICAVI _RICAVI "));
	// Undo brings back the text from before the replacement.
	ASSERT_TRUE(m_pBox->Undo());
	EXPECT_EQ(m_Testo.GetString(), CString("_COSTI _RICAVI "));

	// Empty clears both the lines and the symbols behind them.
	m_pLista->Empty();
	EXPECT_EQ(m_pLista->GetCount(), 0);
	EXPECT_EQ(m_pLista->GetSimboli().GetSize(), 0);
	EXPECT_TRUE(AfxGetApplicationContext()->GetAssertionReports().empty());
}

TEST_F(ListaSimboli, InsertingASymbolDirectly)
{
	const struct
	{
		const char* simbolo;
		const char* prefisso;
		int noBlank;
		const char* atteso;
	} casi[] = {
		{"A", "_", 0, "_A "},
		{"A", "__", 1, "__A"},
		{"A", "@_", 0, "A "},
		{"A", "", 1, "A"},
		{"", "_", 0, ""},
	};
	// Cases: prefix "_" with the blank gives "_A "; "__" without it gives "__A"; a prefix starting
	// with "@" drops the prefix; an empty prefix without the blank gives "A"; an empty symbol
	// inserts nothing.
	for (const auto& c : casi)
	{
		m_Testo = "";
		m_Formula = "";
		Kvz_CListBoxFormula::InsertSymbol(c.simbolo, c.prefisso, m_pBox, &m_Formula, c.noBlank);
		EXPECT_EQ(m_Testo.GetString(), CString(c.atteso)) << c.simbolo << c.prefisso;
		EXPECT_EQ(m_Formula.GetString(), CString(c.atteso)) << c.simbolo << c.prefisso;
	}
	// With no box, m_Formula stays empty.
	Kvz_CListBoxFormula::InsertSymbol("A", "_", nullptr, &m_Formula, 0);
	EXPECT_EQ(m_Formula.GetString(), CString(""));
}

TEST_F(ListaSimboli, AListWithoutItsBoxInsertsNothing)
{
	auto* pSola = static_cast<Kvz_CListBoxFormula*>(m_Form.AddLink(3, "Sola", RUNTIME_CLASS(Kvz_CListBoxFormula), nullptr));
	pSola->AddSymbol(DataEnum(E_KVZ_TIPOSIMBOLO, 3), DataStr("RICAVI"), DataStr(""));
	// A list never attached to a box inserts nothing; its double-click handler leaves one
	// assertion report.
	ASSERT_TRUE(m_Driver.DoubleClickLine("Sola", 0));
	EXPECT_EQ(m_Testo.GetString(), CString(""));
	const auto reports = AfxGetApplicationContext()->GetAssertionReports();
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].method, "Kvz_CListBoxFormula::OnLButtonDblClk");
}

TEST_F(ListaSimboli, TheCombosOfferOnlyTheirItems)
{
	DataEnum budget(E_KVZ_TIPOBUDGET, 0), aggreg(E_KVZ_AGGREGFUNCTION, 0);
	auto* pBudget = static_cast<CEnumCombo*>(m_Form.AddLink(4, "Budget", RUNTIME_CLASS(Kvz_TipoBudgetInputCombo), &budget));
	auto* pAggreg =
		static_cast<CEnumCombo*>(m_Form.AddLink(5, "Aggreg", RUNTIME_CLASS(Kvz_AggregFunctionFiltratoCombo), &aggreg));
	auto items = [](const CEnumCombo* p) {
		std::vector<int> v;
		// Only the low word of each item value is compared.
		for (auto& [value, text] : p->GetItems())
			v.push_back(LOWORD(value));
		return v;
	};
	// The budget combo offers items 0, 1 and 2; the aggregation combo only 0 and 1, so "Massimo"
	// is refused and "Media" sets 1.
	EXPECT_EQ(items(pBudget), (std::vector<int>{0, 1, 2}));
	EXPECT_EQ(items(pAggreg), (std::vector<int>{0, 1}));
	EXPECT_FALSE(m_Driver.Type("Aggreg", "Massimo"));
	EXPECT_TRUE(m_Driver.Type("Aggreg", "Media"));
	EXPECT_EQ(aggreg.GetItemValue(), 1);

	// A value outside the items is invalid, and the check leaves one assertion report.
	EXPECT_FALSE(pBudget->IsValidItemListBox(DataStr("3")));
	EXPECT_EQ(AfxGetApplicationContext()->GetAssertionReports().size(), 1u);
}

}  // namespace formuletest
