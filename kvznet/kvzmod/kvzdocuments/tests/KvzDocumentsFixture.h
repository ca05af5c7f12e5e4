#pragma once
// The module's libraries loaded from their files and registered as the host does, on a fresh
// company database (a file of a temporary folder, or, for the tests registered a second time with
// the suffix "@pg", a schema of its own on the server KVZ_TEST_PG names), with a command manager that opens documents as the documents layer builds
// them and a main window on this thread.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>

#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgeneric/Settings.h"
#include "platform/plvgenlib/AddOnLibraries.h"
#include "platform/plvgenlib/CommandManager.h"
#include "platform/plvges/ADMObj.h"
#include "platform/plvges/DocumentFactory.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvnamesolver/FunctionWrapper.h"
#include "platform/plvoledb/SqlConnection.h"
#include "platform/plvoledb/SqlTable.h"
#include "platform/plvoledb/driver/Driver.h"
#include "platform/plvoledb/driver/tests/PgTestDatabase.h"
#include "platform/plvoledb/driver/tests/TempDir.h"
#include "platform/plvoledb/tests/TestTriggers.h"

class KvzDocumentsLibrary : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_Folder = plv::db::testing::MakeTempFolder("kvzdocuments");
		if (plv::db::testing::OnPgBackend())
		{
			KVZ_REQUIRE_PG();
			m_pPg = std::make_unique<plv::db::testing::PgSchema>(*plv::db::testing::PgTestServer());
		}
		m_pConn = SqlConnection::Open(Target(), SqlConnection::CREATE_IF_MISSING);
		AfxSetDefaultSqlConnection(m_pConn.get());
		// Forms that remember their choices write them here, not in the user's settings.
		AfxSetSettingsRoot(CString((m_Folder / "settings").string()));
		AfxGetApplicationContext()->SetEchoAssertions(FALSE);
		AfxGetApplicationContext()->ClearAssertionReports();
		m_Scope = std::make_unique<InteractionScope>(&m_Ui);
		m_Manager.SetDocumentOpener(&OpenDocumentFromClasses);
		m_Manager.Install();
		for (auto [name, file] : {std::pair{"KvzDbl", KVZDBL_FILE}, std::pair{"KvzDriversDbl", KVZDRIVERSDBL_FILE},
								  std::pair{"KvzComponents", KVZCOMPONENTS_FILE},
								  std::pair{"KvzDocuments", KVZDOCUMENTS_FILE}})
			ASSERT_TRUE(m_Libs.Load({name, file, CPLVNamespace()})) << name;
#ifdef KVZAPPL_FILE
		// The cost-driver documents, loaded after the documents they build on.
		ASSERT_TRUE(m_Libs.Load({"KvzAppl", KVZAPPL_FILE, CPLVNamespace()}));
#endif
		ASSERT_TRUE(m_Libs.RegisterAll(m_pConn.get()));
		m_pDocs = m_Libs.Find("KvzDocuments");
		m_hWnd = m_UiThread.GetMainWnd();
	}

	void TearDown() override
	{
		m_Libs.Unload();
		AfxGetBaseApp()->RemoveAllTemplates();
		AfxGetBaseApp()->ClearRegistrationErrors();
		m_Scope.reset();
		AfxSetDefaultSqlConnection(nullptr);
		m_pConn.reset();
		m_pPg.reset();
		AfxSetSettingsRoot(CString());
		std::filesystem::remove_all(m_Folder);
		AfxGetApplicationContext()->SetEchoAssertions(TRUE);
	}

	// The company database's connection target: the file, or the schema on the server.
	CString Target() const
	{
		return m_pPg ? CString(m_pPg->Target()) : CString((m_Folder / "azienda.db").string());
	}

	// The host's answer to "which document offers this interface": the document itself when it
	// derives from it (the budget document from Kvz_ADMBudgetObj).
	static ADMObj* QueryADM(CBaseDocument* pDocument, LPCTSTR lpszInterface)
	{
		auto* pADM = dynamic_cast<ADMObj*>(pDocument);
		return pADM && std::strcmp(*pADM->GetADMClass(), lpszInterface) == 0 ? pADM : nullptr;
	}

	// A function of the documents library, by its exported name.
	template <class Fn>
	Fn Export(const char* name) const
	{
		return reinterpret_cast<Fn>(dlsym(m_pDocs->hHandle, name));
	}

	template <class Doc>
	Doc* Open(const char* templateName)
	{
		CBaseDocument* p = m_Manager.RunDocument(CString("KvzNet.KvzMod.KvzDocuments.") + templateName);
		return dynamic_cast<Doc*>(p);
	}

	// Runs work on a new thread while this thread runs its loop; the loop ends with the work.
	void OnWorker(const std::function<void()>& work)
	{
		std::thread worker([&] {
			work();
			m_UiThread.Quit();
		});
		m_UiThread.Run();
		worker.join();
	}

	// A row added to its table (of the given company's database, else this one's).
	template <class Rec>
	static void Inserisci(Rec& rec, SqlConnection* pConn = nullptr)
	{
		SqlTable t(&rec, pConn ? pConn->GetDefaultSqlSession() : nullptr);
		t.Open(TRUE);
		t.AddNew(FALSE);
		t.Update();
	}
	// The integer the query's first row starts with; -1 for none.
	long Numero(const std::string& sql)
	{
		auto st = m_pConn->Db().Prepare(sql);
		if (!st->Step())
			return -1;
		const plv::db::Value v = st->Column(0);
		return std::holds_alternative<std::int64_t>(v) ? static_cast<long>(std::get<std::int64_t>(v)) : -1;
	}

	// The rows of a query, rowSep between rows and colSep between a row's columns; a number as %g
	// writes it, so that both backends read alike.
	static std::string Query(SqlConnection& conn, const std::string& sql, const char* colSep = "|",
							 const char* rowSep = ";")
	{
		auto st = conn.Db().Prepare(sql);
		std::string out;
		for (bool bFirst = true; st->Step(); bFirst = false)
		{
			if (!bFirst)
				out += rowSep;
			for (int i = 0; i < st->ColumnCount(); ++i)
			{
				if (i)
					out += colSep;
				const plv::db::Value v = st->Column(i);
				if (const auto* n = std::get_if<std::int64_t>(&v))
					out += std::to_string(*n);
				else if (const auto* d = std::get_if<double>(&v))
				{
					char buf[32];
					std::snprintf(buf, sizeof buf, "%g", *d);
					out += buf;
				}
				else if (const auto* t = std::get_if<std::string>(&v))
					out += *t;
			}
		}
		return out;
	}
	std::string Query(const std::string& sql, const char* colSep = "|", const char* rowSep = ";")
	{
		return Query(*m_pConn, sql, colSep, rowSep);
	}

	std::filesystem::path m_Folder;
	std::unique_ptr<plv::db::testing::PgSchema> m_pPg;
	std::unique_ptr<SqlConnection> m_pConn;
	ScriptedInteraction m_Ui;
	std::unique_ptr<InteractionScope> m_Scope;
	CUiThread m_UiThread;
	HWND m_hWnd = nullptr;
	CPlvCommandManager m_Manager;
	CAddOnLibraries m_Libs;
	const CAddOnLibraries::Library* m_pDocs = nullptr;
};
