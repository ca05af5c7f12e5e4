/*
 * Tests the cost-driver library's add-on entry points against the fixture's fresh database, where
 * SetUp has already registered the tables once on m_pConn. Table registration creates and catalogs
 * the ten tables under the library's table namespace. Hot-link registration declares lookups for
 * three of them and not for KvzDriversTesta. Registration fails on a null or invalid connection,
 * and a name clash makes only that one table fail. The library entry point registers its namespace
 * only when a command manager is set.
 */
#include "kvznet/kvzdrivers/kvzdriversdbl/KvzDriversDblTables.h"
#include "kvznet/kvzdrivers/kvzdriversdbl/tests/DriversDbFixture.h"
#include "platform/plvgenlib/LibraryEntry.h"
#include "platform/plvoledb/driver/Driver.h"

extern "C" BOOL PlvLibraryMain(HMODULE, DWORD);

namespace {
using KvzDriversDblLibrary = DriversDb;

// The ten names checked one by one; each catalog namespace must end with exactly this name.
const char* const kTables[] = {"KvzDriversTesta",       "KvzDriversModelli",   "KvzDriversCosti",
							   "KvzDriversIncrementi",  "KvzDriversTempModelli", "KvzDriversTempCosti",
							   "KvzDriversMagazzini",   "KvzMetriQuadriTesta", "KvzMetriQuadriMesi",
							   "KvzDriversScritti"};

// Command manager stub that only records the namespaces passed to RegisterLibraryNamespace, so the
// entry-point test can count them; every other hook returns null or FALSE.
class RecordingCmdManager : public CPlvCommandInterface
{
public:
	void RegisterLibraryNamespace(const CPLVNamespace& ns, HMODULE) override { registered.push_back(ns.ToString()); }
	CBaseDocument* RunDocument(LPCTSTR, LPCTSTR, void*, CBaseDocument*) override { return nullptr; }
	ADMObj* RunADMDocument(LPCTSTR, LPCTSTR, LPCTSTR, void*, CBaseDocument*) override { return nullptr; }
	CRendoDoc* RunReport(CRendoInfo*, CBaseDocument*, void*, void*, BOOL) override { return nullptr; }
	void ReleaseReport(CRendoDoc*) override {}
	BOOL ExistDocument(const CObject*) const override { return FALSE; }
	std::vector<CString> registered;
};
}  // namespace

TEST_F(KvzDriversDblLibrary, RegistersTheTenTablesAndThreeLookups)
{
	EXPECT_EQ(m_pAddOn->AOI_DatabaseRelease(), 3);
	for (const char* t : kTables)
	{
		SCOPED_TRACE(t);
		EXPECT_TRUE(m_pConn->Db().TableExists(t));
		const CatalogEntry* e = m_pConn->GetCatalogEntry(t);
		ASSERT_NE(e, nullptr);
		EXPECT_EQ(e->ns.ToString(), CString("Table.KvzNet.KvzDrivers.KvzDriversDbl.") + t);
	}
	EXPECT_EQ(m_pConn->Db().TableColumns("KvzDriversModelli").size(), 42u);  // no local fields
	EXPECT_EQ(m_pConn->GetCatalogEntry("KvzDriversIncrementi")->pRecordClass->m_lpszClassName,
			  CString("TKvzDriversIncrementi"));

	// Hot links are declared by this call, not by table registration; AfxClearDeclaredFunctions at
	// the end removes the declarations so they do not outlive the test.
	m_pAddOn->AOI_RegisterHotLinks(m_LibNs);
	struct Declared
	{
		const char* name;
		const char* cls;
	};
	for (Declared d : {Declared{"KvzDriversTempModelli", "HKLKvzDriversTempModelli"},
					   Declared{"KvzDriversTempCosti", "HKLKvzDriversTempCosti"},
					   Declared{"KvzDriversMagazzini", "HKLKvzDriversMagazzini"}})
	{
		auto* f = AfxFindDeclaredFunction(CPLVNamespace(CString("HotKeyLink.KvzNet.KvzDrivers.KvzDriversDbl.") + d.name));
		ASSERT_NE(f, nullptr) << d.name;
		EXPECT_EQ(CString(f->GetClass()->m_lpszClassName), d.cls);
	}
	EXPECT_EQ(AfxFindDeclaredFunction(CPLVNamespace("HotKeyLink.KvzNet.KvzDrivers.KvzDriversDbl.KvzDriversTesta")),
			  nullptr);
	AfxClearDeclaredFunctions();
}

TEST_F(KvzDriversDblLibrary, InvalidConnectionRegistersNothingOneFailureLeavesTheRest)
{
	EXPECT_FALSE(m_pAddOn->AOI_RegisterTables(nullptr, "", &m_LibNs));
	// A connection built on a null handle: registration must fail on it too and leave its catalog
	// empty.
	SqlConnection invalid(nullptr);
	EXPECT_FALSE(m_pAddOn->AOI_RegisterTables(&invalid, "", &m_LibNs));
	EXPECT_TRUE(invalid.GetCatalog().empty());

	// A view squatting on one table's name makes that entry fail, not the others.
	auto conn = Open("rotta.db");
	// The view takes the table's name, so creating that one table fails; the call reports FALSE
	// while the other nine still get catalog entries and tables.
	conn->Db().Execute("CREATE VIEW KvzDriversCosti AS SELECT 1 AS x");
	EXPECT_FALSE(m_pAddOn->AOI_RegisterTables(conn.get(), "", &m_LibNs));
	EXPECT_EQ(conn->GetCatalog().size(), 9u);
	EXPECT_EQ(conn->GetCatalogEntry("KvzDriversCosti"), nullptr);
	EXPECT_NE(conn->GetCatalogEntry("KvzMetriQuadriMesi"), nullptr);
	EXPECT_TRUE(conn->Db().TableExists("KvzMetriQuadriMesi"));
}

TEST_F(KvzDriversDblLibrary, EntryRegistersTheNamespaceOnlyWithACommandManager)
{
	// With no command manager the attach still returns TRUE and records nothing, so after the
	// second attach exactly one registration is expected.
	EXPECT_TRUE(PlvLibraryMain(nullptr, DLL_PROCESS_ATTACH));  // no manager: loads all the same
	RecordingCmdManager mgr;
	AfxSetPlvCmdManager(&mgr);
	EXPECT_TRUE(PlvLibraryMain(nullptr, DLL_PROCESS_ATTACH));
	// Reset before the checks so the stack-held manager does not stay installed past the test.
	AfxSetPlvCmdManager(nullptr);
	ASSERT_EQ(mgr.registered.size(), 1u);
	EXPECT_EQ(mgr.registered[0], "Library.KvzNet.KvzDrivers.KvzDriversDbl");
	EXPECT_TRUE(PlvLibraryMain(nullptr, DLL_PROCESS_DETACH));
}
