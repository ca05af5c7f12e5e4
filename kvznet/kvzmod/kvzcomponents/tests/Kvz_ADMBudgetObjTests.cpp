/*
 * Tests Kvz_ADMBudgetObj. A bare implementation checks the interface name and that copies keep the
 * message sink. The fixture registers two fake documents, installs a command manager with a
 * template opener and a query that matches interfaces by ADM class name, and inserts budgets 7 and
 * 9. The tests then open the budget document by namespace or without one, browse to budgets, and
 * check that nothing opens when no document offers the interface or no manager is set.
 */
#include <cstring>

#include "kvznet/kvzmod/kvzcomponents/Kvz_ADMBudgetObj.h"
#include "kvznet/kvzmod/kvzdbl/Kvz_TBudgetTesta.h"
#include "kvznet/kvzmod/kvzdbl/tests/KvzDblFixture.h"
#include "platform/plvgenlib/CBaseApp.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvges/DocumentFactory.h"
#include "platform/plvges/FormViews.h"

namespace {

// The master reads only the budget row whose id the record holds when the query is prepared.
class DBTFakeBudgetTesta : public DBTMaster
{
	DECLARE_DYNAMIC(DBTFakeBudgetTesta, DBTMaster)
public:
	explicit DBTFakeBudgetTesta(CAbstractFormDoc* pDoc) : DBTMaster(RUNTIME_CLASS(Kvz_TBudgetTesta), pDoc, "DBTTesta") {}
	Kvz_TBudgetTesta* GetTesta() const { return static_cast<Kvz_TBudgetTesta*>(GetRecord()); }

protected:
	void OnDefineQuery() override
	{
		m_pTable->SelectAll();
		m_pTable->AddParam("p1", GetTesta()->f_IDBudget);
		m_pTable->AddFilterColumn(GetTesta()->f_IDBudget);
	}
	// The value of p1 is taken from the record at each preparation, so a query prepared after an
	// id is set reads that budget.
	void OnPrepareQuery() override { m_pTable->SetParamValue("p1", GetTesta()->f_IDBudget); }
};

// The budget document as far as other documents see it.
class FakeBudgetDoc : public CAbstractFormDoc, public Kvz_ADMBudgetObj
{
	DECLARE_DYNCREATE(FakeBudgetDoc, CAbstractFormDoc)
public:
	BOOL OnAttachData() override { return Attach(new DBTFakeBudgetTesta(this)); }
	ADMObj* GetADMObj() override { return this; }
	SqlRecord* GetBudgetTesta() override { return GetMaster()->GetRecord(); }
	// This cast holds only because OnAttachData attached a DBTFakeBudgetTesta as the master.
	Kvz_TBudgetTesta* GetTesta() const { return static_cast<DBTFakeBudgetTesta*>(GetMaster())->GetTesta(); }
};

// This document is not an ADMObj, so QueryADM finds no interface on it.
class FakeOtherDoc : public CAbstractFormDoc
{
	DECLARE_DYNCREATE(FakeOtherDoc, CAbstractFormDoc)
};

class FakeView : public CMasterFormView
{
	DECLARE_DYNCREATE(FakeView, CMasterFormView)
public:
	FakeView() : CMasterFormView("FakeView") {}
};

// The interface alone, without a document.
class BareBudgetObj : public Kvz_ADMBudgetObj
{
public:
	ADMObj* GetADMObj() override { return this; }
	SqlRecord* GetBudgetTesta() override { return m_pTesta; }
	// Left null, GetBudgetTesta gives null.
	Kvz_TBudgetTesta* m_pTesta = nullptr;
};

// A document offers the interface only when it is an ADMObj whose class name string, compared with
// strcmp, equals the requested name, such as "Kvz_ADMBudgetObj".
ADMObj* QueryADM(CBaseDocument* pDocument, LPCTSTR lpszInterface)
{
	auto* pADM = dynamic_cast<ADMObj*>(pDocument);
	return pADM && std::strcmp(*pADM->GetADMClass(), lpszInterface) == 0 ? pADM : nullptr;
}

// These match the document names that Register places under the library
// "KvzNet.KvzMod.KvzDocuments".
const char* const kBudgetNs = "KvzNet.KvzMod.KvzDocuments.DBudget";
const char* const kOtherNs = "KvzNet.KvzMod.KvzDocuments.DAssestamenti";

class BudgetInterface : public CompanyDb
{
protected:
	void SetUp() override
	{
		CompanyDb::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		// The document that does not offer the interface comes first.
		Register("DAssestamenti", RUNTIME_CLASS(FakeOtherDoc));
		Register("DBudget", RUNTIME_CLASS(FakeBudgetDoc));
		// The opener builds documents from the registered templates; the last test removes the
		// manager with AfxSetPlvCmdManager to see an open fail.
		m_Manager.SetDocumentOpener(&OpenDocumentFromClasses);
		m_Manager.SetADMInterfaceQuery(&QueryADM);
		m_Manager.Install();
		// These are the budgets the tests browse; 42 is absent.
		for (long id : {7L, 9L})
		{
			Kvz_TBudgetTesta t;
			t.f_IDBudget = id;
			t.f_Descrizione = CString::Formatted("Budget %ld", id);
			InsertRow(t);
		}
	}
	void TearDown() override
	{
		// Documents are closed before their templates are removed and the database goes.
		m_Manager.CloseAllDocuments();
		AfxGetBaseApp()->RemoveAllTemplates();
		CompanyDb::TearDown();
	}

	static void Register(const char* name, CRuntimeClass* pDoc)
	{
		CPLVNamespace ns(CPLVNamespace::LIBRARY, "KvzNet.KvzMod.KvzDocuments");
		ns.SetObjectName(CPLVNamespace::DOCUMENT, name, TRUE, FALSE);
		ASSERT_NE(AfxGetBaseApp()->RegisterTemplate(1, pDoc, RUNTIME_CLASS(CMasterFrame), RUNTIME_CLASS(FakeView), ns,
													nullptr, "KvzDocuments", 0, "Default"),
				  nullptr);
	}

	CPlvCommandManager m_Manager;
};

}  // namespace

// Copying and assignment both keep the messages pointer. MostraBudget without a document gives
// FALSE and leaves the id at 0.
TEST(Kvz_ADMBudgetObj, NamesItsInterfaceAndCopiesTheBaseState)
{
	Kvz_TBudgetTesta testa;
	BareBudgetObj a;
	a.m_pTesta = &testa;
	EXPECT_EQ(a.GetADMClass(), &Kvz_ADMBudgetObj::admKvz_ADMBudgetObj);
	EXPECT_STREQ(*a.GetADMClass(), "Kvz_ADMBudgetObj");
	CMessages messages;
	a.ADMSetMessages(&messages);
	BareBudgetObj copy(a), assigned;
	assigned = a;
	EXPECT_EQ(copy.GetADMMessages(), &messages);
	EXPECT_EQ(assigned.GetADMMessages(), &messages);
	// Without a document there is nothing to browse; the record is left alone.
	EXPECT_FALSE(a.MostraBudget(DataLng(9)));
	EXPECT_EQ(long(testa.f_IDBudget), 0L);
}

TEST_F(BudgetInterface, OpenedByInterfaceNameAndBrowsedToTheBudget)
{
	// The caller document opens first, so the budget document can record it as its caller.
	CBaseDocument* pCaller = m_Manager.RunDocument(kOtherNs);
	ASSERT_NE(pCaller, nullptr);
	Kvz_ADMBudgetObj* pBudget = Kvz_ADMBudgetObj::ApriDocumentoBudget(kBudgetNs, pCaller);
	ASSERT_NE(pBudget, nullptr);
	auto* pDoc = dynamic_cast<FakeBudgetDoc*>(pBudget);
	ASSERT_NE(pDoc, nullptr);
	EXPECT_EQ(pDoc->GetCallerDocument(), pCaller);
	EXPECT_EQ(pBudget->GetDocument(), pDoc);
	EXPECT_EQ(pBudget->GetADMObj(), static_cast<ADMObj*>(pDoc));
	EXPECT_EQ(pBudget->GetBudgetTesta(), pDoc->GetTesta());

	const struct
	{
		long id;
		bool found;
		const char* descrizione;
	} cases[] = {{9, true, "Budget 9"}, {7, true, "Budget 7"}, {42, false, ""}};
	// Browsing to 9, then 7, then the absent 42: a missing budget leaves the document with no
	// record and an empty description.
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.id);
		EXPECT_EQ(bool(pBudget->MostraBudget(DataLng(c.id))), c.found);
		EXPECT_EQ(bool(pDoc->HasRecord()), c.found);
		EXPECT_EQ(pDoc->GetTesta()->f_Descrizione.GetString(), c.descrizione);
		if (c.found)
		{
			EXPECT_EQ(long(pDoc->GetTesta()->f_IDBudget), c.id);
		}
	}
}

TEST_F(BudgetInterface, WithoutANamespaceTheFirstDocumentOfferingTheInterfaceOpens)
{
	// The other document is registered first but offers no interface, so the budget document
	// opens, with no caller, and it is the only one open.
	Kvz_ADMBudgetObj* pBudget = Kvz_ADMBudgetObj::ApriDocumentoBudget();
	ASSERT_NE(pBudget, nullptr);
	ASSERT_NE(dynamic_cast<FakeBudgetDoc*>(pBudget), nullptr);
	EXPECT_EQ(pBudget->GetDocument()->GetCallerDocument(), nullptr);
	EXPECT_TRUE(pBudget->MostraBudget(DataLng(7)));
	EXPECT_EQ(m_Manager.GetOpenDocuments().size(), 1u);
}

TEST_F(BudgetInterface, NothingOpensWhereNoDocumentOffersTheInterface)
{
	// The requested document offers no interface, so nothing opens, the manager keeps an error,
	// and no document stays open.
	EXPECT_EQ(Kvz_ADMBudgetObj::ApriDocumentoBudget(kOtherNs), nullptr);
	EXPECT_FALSE(m_Manager.GetLastError().IsEmpty());
	EXPECT_TRUE(m_Manager.GetOpenDocuments().empty());

	// With no command manager the open gives null; the manager is put back before checking that
	// nothing opened.
	CPlvCommandInterface* pPrev = AfxSetPlvCmdManager(nullptr);
	EXPECT_EQ(Kvz_ADMBudgetObj::ApriDocumentoBudget(kBudgetNs), nullptr);
	AfxSetPlvCmdManager(pPrev);
	EXPECT_TRUE(m_Manager.GetOpenDocuments().empty());
}
