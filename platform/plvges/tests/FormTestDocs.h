/*
 * Sets up the form tests: SQL records for five tables, a customer lookup, buffers for an order,
 * its rows and its note, an orders document with its view, tab, grid and discount dialog, a detail
 * child document, a client document that adds a notes tab, a batch document that writes log rows,
 * and the gtest fixture. The fixture opens the database, registers the tables and seeds two
 * customers. Through FormDriver it opens the orders document into m_Docs, whose OnAttachData
 * builds the lookup and the master buffer with its rows before the views link controls to them.
 * Static members of TOrdiniDoc carry state across documents: s_pDocuments is where OnDettaglio
 * opens the child, and the browse and single-record flags are read at attach time and cleared in
 * TearDown. Counters and flags on the documents let tests steer the hooks and check which ones
 * ran.
 */
#pragma once
// Small documents of the form tests: orders with their rows (a master document with a grid,
// a customer lookup, a tab and a discount dialog), a detail child document, a client
// document, and a batch that writes a log.
#include <gtest/gtest.h>

#include "platform/plvgeneric/Interaction.h"
#include "platform/plvges/ADMObj.h"
#include "platform/plvges/CClientDoc.h"
#include "platform/plvges/FormDriver.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvoledb/driver/Driver.h"
#include "platform/plvoledb/tests/TestRecords.h"

namespace formtest {

// Control ids run consecutively from 1000, so ID_AZZERA is 1024; controls shown with id 0
// elsewhere in this file take none of these.
enum : UINT
{
	IDC_NUMERO = 1000,
	IDC_CLIENTE,
	IDC_DES_CLIENTE,
	IDC_DESCRIZIONE,
	IDC_STATO,
	IDC_URGENTE,
	IDC_TOTALE,
	IDC_RIGHE,
	IDC_RIGHE_ARTICOLO,
	IDC_RIGHE_QUANTITA,
	IDC_RIGHE_PREZZO,
	IDC_RICALCOLA,
	IDC_DETTAGLIO,
	IDC_SCONTO,
	IDC_SCHEDE,
	IDC_NOTA,
	IDC_DIALOG_PERC,
	IDC_CHILD_NOTA,
	IDC_CHILD_OK,
	IDC_ELEMENTI,
	IDC_SCRIVI,
	IDC_MODO_A,
	IDC_MODO_B,
	IDC_ESITO,
	ID_AZZERA,
};

class TClienti : public SqlRecord
{
	DECLARE_DYNCREATE(TClienti, SqlRecord)
public:
	DataStr f_Codice;
	DataStr f_Descrizione;
	DataBool f_Bloccato;
	TClienti() : SqlRecord("T_Clienti")
	{
		// Codice is marked upper case before binding, in line with the upper-case codes seeded in
		// SetUp such as 'C1'.
		f_Codice.SetUpperCase();
		RecordBinder b(*this);
		// Codice is the only key column, so the lookup's direct access finds a customer by code
		// alone.
		b.Key("Codice", f_Codice).Col("Descrizione", f_Descrizione).Col("Bloccato", f_Bloccato).End();
	}
};

class TOrdini : public SqlRecord
{
	DECLARE_DYNCREATE(TOrdini, SqlRecord)
public:
	DataStr f_Numero;
	DataStr f_Cliente;
	DataStr f_Descrizione;
	// Stato uses enum 500 with value 0; TOrdiniDoc::OnPrepareAuxData sets value 1 of the same enum
	// on new orders.
	DataEnum f_Stato{500, 0};
	DataBool f_Urgente;
	DataMon f_Totale;
	TOrdini() : SqlRecord("T_Ordini")
	{
		f_Numero.SetUpperCase();
		f_Cliente.SetUpperCase();
		RecordBinder b(*this);
		b.Key("Numero", f_Numero).Col("Cliente", f_Cliente).Col("Descrizione", f_Descrizione);
		b.Col("Stato", f_Stato).Col("Urgente", f_Urgente).Col("Totale", f_Totale).End();
	}
};

class TOrdiniRighe : public SqlRecord
{
	DECLARE_DYNCREATE(TOrdiniRighe, SqlRecord)
public:
	DataStr f_Numero;
	DataStr f_Articolo;
	DataQty f_Quantita;
	DataMon f_Prezzo;
	DataStr l_Desc;
	TOrdiniRighe() : SqlRecord("T_OrdiniRighe")
	{
		f_Numero.SetUpperCase();
		f_Articolo.SetUpperCase();
		RecordBinder b(*this);
		// The key is Numero plus Articolo, so the same article twice in one order collides;
		// DBTRighe::GetDuplicateKeyPos lets the buffer catch this before saving.
		b.Key("Numero", f_Numero).Key("Articolo", f_Articolo).Col("Quantita", f_Quantita).Col("Prezzo", f_Prezzo);
		// l_Desc is bound as a local string of length 20 rather than with Col, and is filled by
		// DBTRighe::OnPrepareAuxColumns.
		BIND_LOCAL_STR(b, "Desc", l_Desc, 20);
		b.End();
	}
};

// One note per order, kept by the client document.
class TOrdiniNote : public SqlRecord
{
	DECLARE_DYNCREATE(TOrdiniNote, SqlRecord)
public:
	DataStr f_Numero;
	DataStr f_Nota;
	TOrdiniNote() : SqlRecord("T_OrdiniNote")
	{
		f_Numero.SetUpperCase();
		RecordBinder b(*this);
		b.Key("Numero", f_Numero).Col("Nota", f_Nota).End();
	}
};

class TLog : public SqlRecord
{
	DECLARE_DYNCREATE(TLog, SqlRecord)
public:
	DataLng f_Id;
	DataStr f_Testo;
	TLog() : SqlRecord("T_Log")
	{
		RecordBinder b(*this);
		// Both the save hook's insert with Id 1 and the batch's Ids 1 to n land in this table, so
		// they collide on the key if both run.
		b.Key("Id", f_Id).Col("Testo", f_Testo).End();
	}
};

// ---- lookup ------------------------------------------------------------------------------------

// Customers: a blocked customer exists but is refused.
class HKLClienti : public HotKeyLink
{
	DECLARE_DYNCREATE(HKLClienti, HotKeyLink)
public:
	// Must-exist means a code typed into the Cliente control has to match a T_Clienti row.
	HKLClienti() : HotKeyLink(RUNTIME_CLASS(TClienti), "Test.Ordini.Documents.DClienti") { MustExistData(TRUE); }
	TClienti* GetRecord() const { return static_cast<TClienti*>(HotKeyLink::GetRecord()); }
	DataObj* GetDataObj() const override { return &GetRecord()->f_Codice; }
	BOOL IsValid() override
	{
		// Base validation runs first, so existence is checked before Bloccato is read; seeded
		// customer C2 has Bloccato 1 and fails here with the message, while C1 passes.
		if (!HotKeyLink::IsValid())
			return FALSE;
		if (GetRecord()->f_Bloccato)
			return SetErrorString("Cliente bloccato.");
		return TRUE;
	}

protected:
	void OnDefineQuery(int nSelectionType) override
	{
		// The lower button searches by description; every other selection type searches by code.
		DataStr& column = nSelectionType == LOWER_BUTTON ? GetRecord()->f_Descrizione : GetRecord()->f_Codice;
		m_pTable->SelectAll();
		m_pTable->AddParam("p1", column);
		// Direct access filters on exact equality, the other types with LIKE; the value is bound
		// later in OnPrepareQuery in the matching style.
		if (nSelectionType == DIRECT_ACCESS)
			m_pTable->AddFilterColumn(column);
		else
			m_pTable->AddFilterLike(column);
		m_pTable->AddSortColumn(column);
	}
	void OnPrepareQuery(DataObj* pValue, int nSelectionType) override
	{
		if (nSelectionType == DIRECT_ACCESS)
			m_pTable->SetParamValue("p1", *pValue);
		else
			m_pTable->SetParamLike("p1", *pValue);
	}
};

// ---- buffers -----------------------------------------------------------------------------------

class DBTOrdini : public DBTMaster
{
	DECLARE_DYNAMIC(DBTOrdini, DBTMaster)
public:
	explicit DBTOrdini(CAbstractFormDoc* pDoc) : DBTMaster(RUNTIME_CLASS(TOrdini), pDoc, "DBTOrdini") {}
	TOrdini* GetOrdine() const { return static_cast<TOrdini*>(GetRecord()); }

protected:
	// One order is read by Numero; the parameter takes the record's current Numero in
	// OnPrepareQuery.
	void OnDefineQuery() override
	{
		m_pTable->SelectAll();
		m_pTable->AddParam("p1", GetOrdine()->f_Numero);
		m_pTable->AddFilterColumn(GetOrdine()->f_Numero);
	}
	void OnPrepareQuery() override { m_pTable->SetParamValue("p1", GetOrdine()->f_Numero); }
	BOOL OnCheckPrimaryKey() override
	{
		// Short-circuit && calls SetError only when Numero is empty; the key is then refused as
		// long as SetError returns true.
		return !(GetOrdine()->f_Numero.IsEmpty() && SetError(szEmptyPrimaryKeySegment));
	}
	// In find mode only Numero, Descrizione and Stato are searchable.
	void OnEnableControlsForFind() override
	{
		GetOrdine()->f_Numero.SetFindable(TRUE);
		GetOrdine()->f_Descrizione.SetFindable(TRUE);
		GetOrdine()->f_Stato.SetFindable(TRUE);
	}
	// During edit the key becomes read-only, so an existing order cannot be renumbered.
	void OnDisableControlsForEdit() override { GetOrdine()->f_Numero.SetReadOnly(TRUE); }
};

class DBTRighe : public DBTSlaveBuffered
{
	DECLARE_DYNAMIC(DBTRighe, DBTSlaveBuffered)
public:
	explicit DBTRighe(CAbstractFormDoc* pDoc) : DBTSlaveBuffered(RUNTIME_CLASS(TOrdiniRighe), pDoc, "DBTRighe", TRUE, TRUE)
	{
		SetPreloadStep(-1);
	}
	TOrdiniRighe* Riga(int i) const { return static_cast<TOrdiniRighe*>(GetRow(i)); }
	TOrdini* Master() const { return static_cast<TOrdini*>(GetMaster()->GetRecord()); }

	// Test switches: m_bCheckDuplicates turns the duplicate-article check off, m_bKeepRows refuses
	// deletes, and m_nDeleted stays -1 until a row is deleted.
	bool m_bCheckDuplicates = true;
	bool m_bKeepRows = false;
	int m_nDeleted = -1;

protected:
	// Rows are filtered by order number and sorted by article; the parameter comes from the
	// master's Numero, so reloading follows the current order.
	void OnDefineQuery() override
	{
		auto* pRec = static_cast<TOrdiniRighe*>(GetRecord());
		m_pTable->SelectAll();
		m_pTable->AddParam("p1", pRec->f_Numero);
		m_pTable->AddFilterColumn(pRec->f_Numero);
		m_pTable->AddSortColumn(pRec->f_Articolo);
	}
	void OnPrepareQuery() override { m_pTable->SetParamValue("p1", Master()->f_Numero); }
	void OnPreparePrimaryKey(int, SqlRecord* pRec) override
	{
		// Each row takes the master's Numero, so the foreign-key check below fails only when the
		// order itself has no number.
		static_cast<TOrdiniRighe*>(pRec)->f_Numero = Master()->f_Numero;
	}
	BOOL OnCheckPrimaryKey(int, SqlRecord* pRec) override
	{
		auto* pRiga = static_cast<TOrdiniRighe*>(pRec);
		// Checked in order: an empty Numero reports the foreign-key error, otherwise an empty
		// Articolo reports the primary-key error; at most one SetError runs.
		return !(pRiga->f_Numero.IsEmpty() && SetError(szEmptyForeignKeySegment)) &&
			   !(pRiga->f_Articolo.IsEmpty() && SetError(szEmptyPrimaryKeySegment));
	}
	void OnPrepareRow(int, SqlRecord* pRec) override { static_cast<TOrdiniRighe*>(pRec)->f_Quantita = 1; }
	void OnPrepareAuxColumns(SqlRecord* pRec) override
	{
		auto* pRiga = static_cast<TOrdiniRighe*>(pRec);
		// For example Articolo "A1" yields l_Desc "Articolo A1".
		pRiga->l_Desc = "Articolo " + pRiga->f_Articolo.GetString();
	}
	BOOL OnBeforeDeleteRow(int) override { return !m_bKeepRows; }
	void OnAfterDeleteRow(int nRow) override { m_nDeleted = nRow; }
	// Returning Articolo makes the buffer compare rows on that column; nullptr switches the
	// duplicate check off.
	DataObj* GetDuplicateKeyPos(SqlRecord* pRec) override
	{
		return m_bCheckDuplicates ? &static_cast<TOrdiniRighe*>(pRec)->f_Articolo : nullptr;
	}
};

class DBTNote : public DBTSlave
{
	DECLARE_DYNAMIC(DBTNote, DBTSlave)
public:
	explicit DBTNote(CAbstractFormDoc* pDoc) : DBTSlave(RUNTIME_CLASS(TOrdiniNote), pDoc, "DBTNote") {}
	TOrdiniNote* GetNota() const { return static_cast<TOrdiniNote*>(GetRecord()); }

protected:
	void OnDefineQuery() override
	{
		m_pTable->SelectAll();
		m_pTable->AddParam("p1", GetNota()->f_Numero);
		m_pTable->AddFilterColumn(GetNota()->f_Numero);
	}
	void OnPrepareQuery() override
	{
		// The parameter is read from the master's order, not from this buffer's own record, so the
		// note follows the order shown.
		m_pTable->SetParamValue("p1", static_cast<TOrdini*>(GetMaster()->GetRecord())->f_Numero);
	}
	void OnPreparePrimaryKey() override
	{
		GetNota()->f_Numero = static_cast<TOrdini*>(GetMaster()->GetRecord())->f_Numero;
	}
};

// ---- the orders document -----------------------------------------------------------------------

// The automation interface the orders document offers.
class TADMOrdini : public ADMObj
{
public:
	static LPCTSTR admTADMOrdini;
	const LPCTSTR* GetADMClass() const override { return &admTADMOrdini; }
};
inline LPCTSTR TADMOrdini::admTADMOrdini = "TADMOrdini";

class TOrdiniDoc : public CAbstractFormDoc, public TADMOrdini
{
	DECLARE_DYNCREATE(TOrdiniDoc, CAbstractFormDoc)
	DECLARE_MESSAGE_MAP()
public:
	TOrdini* GetOrdine() const { return static_cast<DBTOrdini*>(GetMaster())->GetOrdine(); }

	DBTRighe* m_pRighe = nullptr;
	HKLClienti* m_pHKLClienti = nullptr;
	DataStr m_DesCliente;
	DataPerc m_Sconto;

	// What the test asks of the hooks, and what they saw.
	bool m_bRefuseSave = false;
	bool m_bLogInSave = false;
	bool m_bCanDelete = true;
	int m_nOkTransaction = 0;
	bool m_bOkInTransaction = false;
	int m_nPrepareAux = 0;
	int m_nBrowseMode = 0;
	std::vector<CString> m_Changes;  // handlers run, in order

	CString m_strOldCliente;
	// Set in the fixture's SetUp; OnDettaglio dereferences it, so it must be set before the detail
	// is opened.
	static inline CDocumentSet* s_pDocuments = nullptr;  // where children open
	static inline bool s_bBrowseOnCreate = false;
	static inline bool s_bOnlyOneRecord = false;

protected:
	// The static flags are read here, so tests set them before opening. The rows buffer is
	// attached to the master before the master joins the document, and m_pHKLClienti and m_pRighe
	// must exist before TOrdiniView links its controls.
	BOOL OnAttachData() override
	{
		SetFormTitle("Ordini");
		SetBrowseOnCreate(s_bBrowseOnCreate);
		SetOnlyOneRecord(s_bOnlyOneRecord);
		m_pHKLClienti = new HKLClienti;
		Attach(m_pHKLClienti);
		auto* pMaster = new DBTOrdini(this);
		m_pRighe = new DBTRighe(this);
		pMaster->Attach(m_pRighe);
		return Attach(pMaster);
	}
	BOOL OnPrepareAuxData() override
	{
		++m_nPrepareAux;
		// Only new orders get Stato value 1; a browsed order keeps what was read.
		if (GetFormMode() == NEW)
			GetOrdine()->f_Stato = DataEnum(500, 1);
		// When FindRecord finds no customer, for example with Cliente empty, the description is
		// cleared to an empty DataStr.
		m_DesCliente = m_pHKLClienti->FindRecord(&GetOrdine()->f_Cliente) ? m_pHKLClienti->GetRecord()->f_Descrizione
																		   : DataStr();
		return TRUE;
	}
	BOOL OnOkTransaction() override
	{
		++m_nOkTransaction;
		// Records whether the save hook runs inside a transaction; the optional insert below lets
		// tests see whether a refused save keeps that row.
		m_bOkInTransaction = GetSqlConnection()->IsInTransaction();
		if (m_bLogInSave)
			GetSqlConnection()->ExecuteSQL("INSERT INTO T_Log (Id, Testo) VALUES (1, 'salvataggio')");
		// Returning FALSE when m_bRefuseSave is set refuses the save.
		return !m_bRefuseSave;
	}
	void OnGoInBrowseMode() override { ++m_nBrowseMode; }
	BOOL CanDoDeleteRecord() override { return m_bCanDelete; }

	void OnClienteChanged()
	{
		m_Changes.push_back("Cliente");
		// The old value is taken before the description is replaced; the lookup's record holds the
		// customer just validated.
		m_strOldCliente = AfxGetOldCtrlData()->FormatData();
		m_DesCliente = m_pHKLClienti->GetRecord()->f_Descrizione;
	}
	// An urgent order keeps its description.
	void OnUrgenteChanged()
	{
		m_Changes.push_back("Urgente");
		// Descrizione is read-only exactly while Urgente is set, and editable again when it is
		// cleared.
		GetOrdine()->f_Descrizione.SetReadOnly(GetOrdine()->f_Urgente);
	}
	void OnRigheRowChanged() { m_Changes.push_back(CString::Formatted("Riga %d", m_pRighe->GetCurrentRowIdx())); }
	void OnQuantitaChanged() { m_Changes.push_back("Quantita"); }
	void OnRicalcola()
	{
		double total = 0;
		for (int i = 0; i < m_pRighe->GetSize(); ++i)
			total += m_pRighe->Riga(i)->f_Quantita * m_pRighe->Riga(i)->f_Prezzo;
		GetOrdine()->f_Totale = total;
		// Refreshing the view is what shows the new total in the Totale static.
		UpdateDataView();
	}
	void OnDettaglio();
	void OnSconto();
	void OnAzzera()
	{
		m_Changes.push_back("Azzera");
		m_pRighe->RemoveAll();
		// Emptying the rows alone does not flag the document; SetModifiedFlag lets the save go
		// ahead.
		SetModifiedFlag();
	}
};

// The orders form: a tab manager "Schede" with a page "Generale"; a client may add pages.
class TGeneraleTab : public CTabDialog
{
	DECLARE_DYNCREATE(TGeneraleTab, CTabDialog)
public:
	TGeneraleTab() : CTabDialog("GeneraleTab") {}
	void BuildDataControlLinks() override
	{
		auto* pDoc = static_cast<TOrdiniDoc*>(GetDocument());
		// The Urgente checkbox sits on the tab page, so the order record is reached through the
		// document.
		AddLink(IDC_URGENTE, "Urgente", RUNTIME_CLASS(CBoolButton), &pDoc->GetOrdine()->f_Urgente);
	}
};

class TRigheBody : public CBodyEdit
{
	DECLARE_DYNCREATE(TRigheBody, CBodyEdit)
public:
	void Customize() override
	{
		auto* pRec = static_cast<TOrdiniRighe*>(GetDBT()->GetRecord());
		AddColumn(IDC_RIGHE_ARTICOLO, "Articolo", "Articolo", RUNTIME_CLASS(CStrEdit), pRec->f_Articolo, 10);
		AddColumn(IDC_RIGHE_QUANTITA, "Quantita", "Quantità", RUNTIME_CLASS(CQuantityEdit), pRec->f_Quantita, 8);
		AddColumn(IDC_RIGHE_PREZZO, "Prezzo", "Prezzo", RUNTIME_CLASS(CMoneyEdit), pRec->f_Prezzo, 10);
		// The description column has id 0 and a static control, so it is display-only and fed by
		// OnPrepareAuxColumns.
		AddColumn(0, "Desc", "Descrizione", RUNTIME_CLASS(CStrStatic), pRec->l_Desc, 20);
		AddUserButton(ID_AZZERA, "Azzera");
	}
};

class TOrdiniView : public CMasterFormView
{
	DECLARE_DYNCREATE(TOrdiniView, CMasterFormView)
public:
	TOrdiniView() : CMasterFormView("TOrdiniView") {}
	void BuildDataControlLinks() override
	{
		auto* pDoc = static_cast<TOrdiniDoc*>(GetDocument());
		TOrdini* pRec = pDoc->GetOrdine();
		AddLink(IDC_NUMERO, "Numero", RUNTIME_CLASS(CStrEdit), &pRec->f_Numero);
		// The Cliente edit carries the lookup, which validates the code and supplies the
		// description shown beside it.
		AddLink(IDC_CLIENTE, "Cliente", RUNTIME_CLASS(CStrEdit), &pRec->f_Cliente, pDoc->m_pHKLClienti);
		AddLink(IDC_DES_CLIENTE, "LINK_DES_CLIENTE", RUNTIME_CLASS(CStrStatic), &pDoc->m_DesCliente);
		AddLink(IDC_DESCRIZIONE, "Descrizione ordine", RUNTIME_CLASS(CStrEdit), &pRec->f_Descrizione);
		AddLink(IDC_STATO, "Stato", RUNTIME_CLASS(CEnumCombo), &pRec->f_Stato);
		AddLink(IDC_TOTALE, "Totale", RUNTIME_CLASS(CMoneyStatic), &pRec->f_Totale);
		AddButton(IDC_RICALCOLA, "Ricalcola");
		AddButton(IDC_DETTAGLIO, "Dettaglio");
		AddButton(IDC_SCONTO, "Sconto");
		AddTabManager(IDC_SCHEDE, "Schede")->AddDialog(RUNTIME_CLASS(TGeneraleTab), 0, "Generale");
		AddLink(IDC_RIGHE, "Righe", RUNTIME_CLASS(TRigheBody), pDoc->m_pRighe);
	}
};

// ---- a modal dialog ------------------------------------------------------------------------------

class TScontoDlg : public CParsedDialog
{
public:
	explicit TScontoDlg(CBaseDocument* pDoc) : CParsedDialog(0, pDoc, "Sconto") {}
	DataPerc m_Perc;
	BOOL OnInitDialog() override
	{
		// 5 is set before the base initialisation so the control shows it when the dialog opens.
		m_Perc = 5;
		return CParsedDialog::OnInitDialog();
	}
	void BuildDataControlLinks() override { AddLink(IDC_DIALOG_PERC, "Percentuale", RUNTIME_CLASS(CPercEdit), &m_Perc); }
	// A discount above half is refused: the dialog stays open.
	void OnOK() override
	{
		// 50 itself is accepted; 51 shows the message and keeps the dialog open.
		if (m_Perc > 50)
			AfxMessageBox("Sconto troppo alto.");
		else
			CParsedDialog::OnOK();
	}
};

inline void TOrdiniDoc::OnSconto()
{
	TScontoDlg dlg(this);
	// m_Sconto changes only on IDOK; cancelling keeps the previous discount.
	if (dlg.DoModal() == IDOK)
		m_Sconto = dlg.m_Perc;
}

// ---- a child document ----------------------------------------------------------------------------

// Opened by an orders document only; its caller's frame stays disabled while it is open. Its
// OK button writes the note into the caller's description and closes it.
class TDettaglioDoc : public CAbstractFormDoc
{
	DECLARE_DYNCREATE(TDettaglioDoc, CAbstractFormDoc)
	DECLARE_MESSAGE_MAP()
public:
	DataStr m_Nota;
	TOrdiniDoc* m_pCaller = nullptr;

	BOOL OnOpenDocument(const DocInvocationInfo* pInfo) override
	{
		// Opening fails unless the caller passed in the invocation info is a TOrdiniDoc.
		m_pCaller = pInfo ? DynamicDownCast<TOrdiniDoc>(pInfo->m_pCallerDocument) : nullptr;
		if (!m_pCaller)
			return FALSE;
		m_Nota = m_pCaller->GetOrdine()->f_Descrizione;
		// The caller's frame is disabled before the base open runs; OnCloseDocument enables it
		// again.
		m_pCaller->GetMasterFrame()->EnableWindow(FALSE);
		return CAbstractFormDoc::OnOpenDocument(pInfo);
	}
	void OnCloseDocument() override
	{
		// m_pCaller is set whenever OnOpenDocument got past its check, so closing re-enables the
		// caller, refreshes its view and makes it active again.
		m_pCaller->GetMasterFrame()->EnableWindow(TRUE);
		m_pCaller->UpdateDataView();
		m_pCaller->Activate(nullptr, FALSE);
		CAbstractFormDoc::OnCloseDocument();
	}

protected:
	void OnOK()
	{
		// The note goes back into the caller's description and marks the caller modified, so the
		// change is saved with the order.
		m_pCaller->GetOrdine()->f_Descrizione = m_Nota;
		m_pCaller->SetModifiedFlag();
		CloseDocument(TRUE);
	}
};

class TDettaglioView : public CMasterFormView
{
	DECLARE_DYNCREATE(TDettaglioView, CMasterFormView)
public:
	void BuildDataControlLinks() override
	{
		auto* pDoc = static_cast<TDettaglioDoc*>(GetDocument());
		AddLink(IDC_CHILD_NOTA, "Nota", RUNTIME_CLASS(CStrEdit), &pDoc->m_Nota);
		AddButton(IDC_CHILD_OK, "OK");
	}
};

inline void TOrdiniDoc::OnDettaglio()
{
	// Passing this as caller is what TDettaglioDoc::OnOpenDocument reads back from
	// m_pCallerDocument.
	s_pDocuments->Open(RUNTIME_CLASS(TDettaglioDoc), RUNTIME_CLASS(CBatchFrame), RUNTIME_CLASS(TDettaglioView),
					   CPLVNamespace("Test.Ordini.Documents.BDDettaglio"), this);
}

// ---- a client document ---------------------------------------------------------------------------

class TNoteTab : public CTabDialog
{
	DECLARE_DYNCREATE(TNoteTab, CTabDialog)
public:
	TNoteTab() : CTabDialog("NoteTab") {}
	DBTNote* m_pDBT = nullptr;
	// Defined after TNoteClientDoc, whose members it reads.
	void BuildDataControlLinks() override;
};

class TNoteClientDoc : public CClientDoc
{
	DECLARE_DYNAMIC(TNoteClientDoc, CClientDoc)
	DECLARE_MESSAGE_MAP()
public:
	DBTNote* m_pDBT = nullptr;
	bool m_bRefuseSave = false;
	int m_nClienteChanged = 0;
	int m_nPrepared = 0;

	BOOL OnAttachData() override
	{
		// The notes buffer is built on the server document, whose master supplies its order
		// number.
		m_pDBT = new DBTNote(GetServerDoc());
		return AttachDBTSlave(m_pDBT);
	}
	BOOL OnPrepareAuxData() override
	{
		++m_nPrepared;
		return TRUE;
	}
	BOOL OnOkTransaction() override
	{
		// The message is shown only when the save is refused, and the result matches it.
		if (m_bRefuseSave)
			AfxMessageBox("Nota obbligatoria.");
		return !m_bRefuseSave;
	}
	// The Note page is added to the server form's Schede tab manager.
	void Customize() override { AddTabDialog("Schede", RUNTIME_CLASS(TNoteTab), 0, "Note"); }

protected:
	void OnClienteChanged() { ++m_nClienteChanged; }
};

inline void TNoteTab::BuildDataControlLinks()
{
	auto* pDoc = static_cast<CAbstractFormDoc*>(GetDocument());
	// Client document 0 is read as a TNoteClientDoc, so that client must be the first one
	// attached.
	TNoteClientDoc* pClient = static_cast<TNoteClientDoc*>(pDoc->GetClientDocs()->GetAt(0));
	AddLink(IDC_NOTA, "Nota", RUNTIME_CLASS(CStrEdit), &pClient->m_pDBT->GetNota()->f_Nota);
}

// ---- a batch document ----------------------------------------------------------------------------

// Writes one log row per element, polling for the user's abort before each.
class TLogBatchDoc : public CAbstractFormDoc
{
	DECLARE_DYNCREATE(TLogBatchDoc, CAbstractFormDoc)
	DECLARE_MESSAGE_MAP()
public:
	// Defaults: 5 elements, writing on, mode A selected.
	DataInt m_Elementi{5};
	DataBool m_Scrivi{TRUE};
	DataBool m_ModoA{TRUE};
	DataBool m_ModoB;
	// The outcome, one row per element written: a buffer of the document's own.
	std::unique_ptr<DBTSlaveBuffered> m_pEsito{new DBTSlaveBuffered(RUNTIME_CLASS(TLog), this, "DBTEsito")};
	int m_nWritten = 0;
	int m_nDisabled = 0;
	bool m_bLeaveOpen = false;  // ends without committing
	bool m_bSayFirst = false;	// a message of the style below, then nothing written
	UINT m_nSayType = MB_OK;
	bool m_bEditableWhileRunning = true;
	std::vector<CString> m_Changes;

protected:
	void OnBatchExecute() override
	{
		// Records whether Elementi can still be edited while the batch runs.
		m_bEditableWhileRunning = IsDataEditable(&m_Elementi);
		m_nWritten = 0;
		m_pEsito->RemoveAll();
		// The fault the tests' checks catch: an error said, the work not done, and no failure.
		if (m_bSayFirst)
		{
			AfxMessageBox("Elementi non elaborati.", m_nSayType);
			return;
		}
		// Nothing is written when the transaction cannot be started.
		if (!StartBatchTransaction())
			return;
		// With m_Elementi 5 this writes Ids 1 to 5; abort is polled before each element, so a stop
		// leaves the rows already written.
		for (int i = 1; i <= m_Elementi; ++i)
		{
			if (GetScheduler()->IsAborted())
			{
				SetProgressText("Elaborazione interrotta su richiesta utente.");
				break;
			}
			SetProgressText(CString::Formatted("Elemento %d", i));
			DataLng id(i);
			DataStr testo("batch");
			GetSqlConnection()->ExecuteSQL("INSERT INTO T_Log (Id, Testo) VALUES (?, ?)", {&id, &testo});
			// Each inserted row is mirrored in the outcome grid, so its size equals m_nWritten.
			auto* pEsito = static_cast<TLog*>(m_pEsito->AddRecord());
			pEsito->f_Id = id;
			pEsito->f_Testo = testo;
			++m_nWritten;
		}
		// With m_bLeaveOpen set the batch ends without a commit, leaving the work uncommitted.
		if (!m_bLeaveOpen)
			GetContext()->Commit();
	}
	// The count is fixed unless the log is written.
	void DisableControlsForBatch() override
	{
		++m_nDisabled;
		// Elementi becomes read-only when Scrivi is off.
		m_Elementi.SetReadOnly(!m_Scrivi);
	}
	// Toggling Scrivi reapplies the rule at once and adds to m_nDisabled.
	void OnScriviChanged() { DisableControlsForBatch(); }
	// Logs "A=1" or "A=0" as the radio state changes.
	void OnModoAChanged() { m_Changes.push_back(CString::Formatted("A=%d", static_cast<int>(static_cast<BOOL>(m_ModoA)))); }
	void OnModoBChanged() { m_Changes.push_back(CString::Formatted("B=%d", static_cast<int>(static_cast<BOOL>(m_ModoB)))); }
};

class TEsitoBody : public CBodyEdit
{
	DECLARE_DYNCREATE(TEsitoBody, CBodyEdit)
public:
	void Customize() override
	{
		auto* pRec = static_cast<TLog*>(GetDBT()->GetRecord());
		AddColumn(0, "Id", "Nr.", RUNTIME_CLASS(CLongStatic), pRec->f_Id, 4);
		AddColumn(0, "Testo", "Testo", RUNTIME_CLASS(CStrEdit), pRec->f_Testo, 20);
		// The outcome grid is filled only by the batch; users cannot add, insert or delete rows.
		EnableAddRow(FALSE);
		EnableInsertRow(FALSE);
		EnableDeleteRow(FALSE);
	}
};

class TLogBatchView : public CMasterFormView
{
	DECLARE_DYNCREATE(TLogBatchView, CMasterFormView)
public:
	void BuildDataControlLinks() override
	{
		auto* pDoc = static_cast<TLogBatchDoc*>(GetDocument());
		AddLink(IDC_ELEMENTI, "Elementi", RUNTIME_CLASS(CIntEdit), &pDoc->m_Elementi);
		AddLink(IDC_SCRIVI, "Scrivi", RUNTIME_CLASS(CBoolButton), &pDoc->m_Scrivi);
		// Each radio button is bound to its own boolean with value 1.
		AddRadio(IDC_MODO_A, "Modo A", &pDoc->m_ModoA, 1);
		AddRadio(IDC_MODO_B, "Modo B", &pDoc->m_ModoB, 1);
		AddLink(IDC_ESITO, "Esito", RUNTIME_CLASS(TEsitoBody), pDoc->m_pEsito.get());
	}
};

// ---- fixture -------------------------------------------------------------------------------------

class FormTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Assertions are not echoed and earlier reports are cleared, so each test sees only its
		// own.
		AfxGetApplicationContext()->SetEchoAssertions(FALSE);
		AfxGetApplicationContext()->ClearAssertionReports();
		// The database file lives in the test's own directory and is created when missing.
		m_pConn = SqlConnection::Open(m_Dir.File("azienda.db"), SqlConnection::CREATE_IF_MISSING);
		// The previous default connection is kept so TearDown can restore it.
		m_pPrevious = AfxSetDefaultSqlConnection(m_pConn.get());
		for (CRuntimeClass* pClass : {RUNTIME_CLASS(TClienti), RUNTIME_CLASS(TOrdini), RUNTIME_CLASS(TOrdiniRighe),
									  RUNTIME_CLASS(TOrdiniNote), RUNTIME_CLASS(TLog)})
			ASSERT_TRUE(m_pConn->RegisterCatalogEntry("", CPLVNamespace(), pClass, 1));
		// C1 (Rossi) is a valid customer, while C2 (Bianchi) is blocked and refused by the lookup.
		Sql("INSERT INTO T_Clienti VALUES ('C1', 'Rossi', 0), ('C2', 'Bianchi', 1)");
		TOrdiniDoc::s_pDocuments = &m_Docs;
	}
	void TearDown() override
	{
		// The static settings are cleared here, so one test's flags and dialog answers do not leak
		// into the next.
		AfxSetClientDocAttacher(nullptr);
		TOrdiniDoc::s_bBrowseOnCreate = TOrdiniDoc::s_bOnlyOneRecord = false;
		AfxClearDialogAnswers();
		AfxClearShownDialogs();
		AfxSetDefaultSqlConnection(m_pPrevious);
	}

	void Sql(const char* sql) { m_pConn->ExecuteSQL(sql); }
	long Count(const char* table, const char* where = "1=1")
	{
		// The table and condition are pasted into the SQL text; the default condition counts every
		// row.
		auto st = m_pConn->Db().Prepare(CString::Formatted("SELECT COUNT(*) FROM %s WHERE %s", table, where).str());
		st->Step();
		// std::get throws if the count does not come back as a 64-bit integer.
		return static_cast<long>(std::get<std::int64_t>(st->Column(0)));
	}
	CString Value(const char* sql)
	{
		auto st = m_pConn->Db().Prepare(sql);
		if (!st->Step())
			return "<none>";
		DataStr s;
		s.SetDataValue(st->Column(0));
		return s.GetString();
	}

	TOrdiniDoc* OpenOrdini()
	{
		return static_cast<TOrdiniDoc*>(FormDriver::Open(m_Docs, RUNTIME_CLASS(TOrdiniDoc), RUNTIME_CLASS(CMasterFrame),
														 RUNTIME_CLASS(TOrdiniView),
														 CPLVNamespace("Test.Ordini.Documents.DOrdini")));
	}
	// A new order with the rows given (article, quantity, price).
	void EnterOrder(FormDriver& form, const char* numero, std::initializer_list<std::tuple<const char*, const char*, const char*>> rows)
	{
		// ASSERT_TRUE leaves only this helper on failure; the calling test keeps running unless it
		// checks for a fatal failure.
		ASSERT_TRUE(form.New());
		ASSERT_TRUE(form.Type("Numero", numero));
		// Every order entered goes to customer C1, which exists and is not blocked.
		ASSERT_TRUE(form.Type("Cliente", "C1"));
		for (auto& [articolo, quantita, prezzo] : rows)
		{
			ASSERT_TRUE(form.AddRow("Righe")) << form.GetLastError();
			// Each new row is appended, so its index is the row count minus one.
			int row = form.RowCount("Righe") - 1;
			ASSERT_TRUE(form.TypeCell("Righe", row, "Articolo", articolo)) << form.GetLastError();
			ASSERT_TRUE(form.TypeCell("Righe", row, "Quantita", quantita));
			ASSERT_TRUE(form.TypeCell("Righe", row, "Prezzo", prezzo));
		}
	}
	std::vector<CString> Shown() const
	{
		std::vector<CString> texts;
		// Only the message texts are kept, in the order they were shown.
		for (auto& m : m_Ui.Messages())
			texts.push_back(m.text);
		return texts;
	}

	ScriptedInteraction m_Ui;
	// Declared after m_Ui, so the scope is destroyed before the interaction it points to.
	InteractionScope m_UiScope{&m_Ui};
	// Declared before m_pConn, so the directory holding the database outlives the connection.
	TestDir m_Dir;
	std::unique_ptr<SqlConnection> m_pConn;
	SqlConnection* m_pPrevious = nullptr;
	CDocumentSet m_Docs;  // closed before the connection goes
};

}  // namespace formtest
