/*
 * Tests namespace parsing, object renaming and hotlink completion. They also check that a failed
 * release assertion is recorded while execution continues. Further tests cover concurrent log
 * appends that stay whole, the login record, application exceptions and diagnostics. The
 * application context is one object for the whole process, so each of its tests restores echo,
 * logging and reports before it ends.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cmake/TestProcesses.h"
#include "platform/plvnamesolver/ApplicationContext.h"
#include "platform/plvnamesolver/CPLVNamespace.h"

TEST(Namespace, ParsesTypedAndUntypedPaths)
{
	// Each case pairs an input with its expected type, its path without the type word, and its
	// library and object names. Three untyped segments give a library and four a document.
	struct Case
	{
		const char* text;
		CPLVNamespace::NsType type;
		const char* path;
		const char* library;
		const char* object;
	} cases[] = {
		{"Library.KvzNet.KvzMod.KvzDocuments", CPLVNamespace::LIBRARY, "KvzNet.KvzMod.KvzDocuments", "KvzDocuments", ""},
		{"KvzNet.KvzMod.KvzDbl", CPLVNamespace::LIBRARY, "KvzNet.KvzMod.KvzDbl", "KvzDbl", ""},
		{"KvzNet.KvzMod.KvzDocuments.DBudget", CPLVNamespace::DOCUMENT, "KvzNet.KvzMod.KvzDocuments.DBudget",
		 "KvzDocuments", "DBudget"},
		{"Module.KvzNet.KvzMod", CPLVNamespace::MODULE, "KvzNet.KvzMod", "", ""},
		{"Table.KvzNet.KvzMod.KvzDbl.Kvz_AnagConti", CPLVNamespace::TABLE, "KvzNet.KvzMod.KvzDbl.Kvz_AnagConti",
		 "KvzDbl", "Kvz_AnagConti"},
	};
	for (auto& c : cases)
	{
		CPLVNamespace ns(c.text);
		SCOPED_TRACE(c.text);
		EXPECT_EQ(ns.GetType(), c.type);
		EXPECT_EQ(ns.GetPathName(), c.path);
		EXPECT_EQ(ns.GetObjectName(CPLVNamespace::LIBRARY), c.library);
		EXPECT_EQ(ns.GetObjectName(CPLVNamespace::DOCUMENT), c.object);
	}
}

TEST(Namespace, SetObjectNameMakesAnObjectNamespace)
{
	CPLVNamespace lib("Library.KvzNet.KvzMod.KvzDocuments");
	// A copy, so SetObjectName changes `doc` while `lib` keeps its library name.
	CPLVNamespace doc = lib;
	doc.SetObjectName(CPLVNamespace::DOCUMENT, "DParametri", TRUE, FALSE);
	EXPECT_EQ(doc.GetType(), CPLVNamespace::DOCUMENT);
	EXPECT_EQ(doc.ToString(), "Document.KvzNet.KvzMod.KvzDocuments.DParametri");
	EXPECT_TRUE(doc == CPLVNamespace("KvzNet.KvzMod.KvzDocuments.DParametri"));
	EXPECT_EQ(lib.GetObjectName(CPLVNamespace::LIBRARY), "KvzDocuments");  // the original stays

	// Setting a table name changes both the type word and the last segment.
	doc.SetObjectName(CPLVNamespace::TABLE, "Kvz_AnagConti");
	EXPECT_EQ(doc.ToString(), "Table.KvzNet.KvzMod.KvzDocuments.Kvz_AnagConti");

	CPLVNamespace hkl;
	// A hotlink name on a library namespace gives a HotKeyLink namespace under that library.
	ASSERT_TRUE(AutoCompleteNamespace(CPLVNamespace::HOTLINK, "KvzDriversMagazzini",
									  CPLVNamespace("Library.KvzNet.KvzDrivers.KvzDriversDbl"), hkl));
	EXPECT_EQ(hkl.ToString(), "HotKeyLink.KvzNet.KvzDrivers.KvzDriversDbl.KvzDriversMagazzini");
}

TEST(ApplicationContext, AssertionReportsAndExecutionGoesOn)
{
	CApplicationContext* ctx = AfxGetApplicationContext();
	// Echo off keeps output quiet; the shared report list is cleared so exactly one report is
	// counted.
	ctx->SetEchoAssertions(FALSE);
	ctx->ClearAssertionReports();
	void* pTemplate = nullptr;
	bool reachedAfter = false;
	// `pTemplate` is null, so the condition fails; the macro's stringizing records the text
	// "pTemplate".
	ASSERT_RELEASE_TRACE(pTemplate, "AddOnInterface::AOI_RegisterTemplates", "KvzDocumentsInterfce");
	reachedAfter = true;
	EXPECT_TRUE(reachedAfter);
	auto reports = ctx->GetAssertionReports();
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].condition, "pTemplate");
	EXPECT_EQ(reports[0].method, "AddOnInterface::AOI_RegisterTemplates");
	EXPECT_EQ(reports[0].file, "KvzDocumentsInterfce");
	EXPECT_EQ(reports[0].threadId, AfxGetCurrentThreadId());
	EXPECT_GT(reports[0].line, 0);

	// With assertions disabled the macro reports nothing, so the count stays 1.
	ctx->EnableReleaseAssertions(FALSE);
	ASSERT_RELEASE_TRACE(pTemplate, "m", "f");
	EXPECT_EQ(ctx->GetAssertionReports().size(), 1u);
	// Restores the shared context for the tests that follow.
	ctx->EnableReleaseAssertions(TRUE);
	ctx->ClearAssertionReports();
	ctx->SetEchoAssertions(TRUE);
}

// Processes logging into one file at the same moment, entries longer than any buffer: each entry
// stays whole, none lost. A log that cannot be written is said to be so (the reports go to
// stderr).
TEST(ApplicationContext, LogEntriesWrittenAtOnceStayWhole)
{
	namespace fs = std::filesystem;
	// The process id in the folder name keeps concurrent runs apart; remove_all clears anything
	// left over.
	const fs::path folder = fs::temp_directory_path() / ("kvz-log-" + std::to_string(::getpid()));
	fs::remove_all(folder);
	// The "state" folder does not exist yet, so the first append must create it.
	const std::string log = (folder / "state" / "kvz.log").string();
	constexpr int kProcesses = 8, kEntries = 30;
	// 8 processes times 30 entries give 240 lines, each 200000 letters plus a newline.
	constexpr size_t kLength = 200000;
	RunInProcesses(kProcesses, [&](int i) {
		bool ok = true;
		for (int n = 0; n < kEntries; ++n)
			ok = AfxAppendToLog(log, std::string(kLength, static_cast<char>('a' + i)) + "\n") && ok;
		return ok;
	});
	std::ifstream in(log);
	std::map<char, int> entries;
	for (std::string line; std::getline(in, line);)
	{
		EXPECT_EQ(line.size(), kLength);
		// A line holding more than one letter means two writes interleaved.
		EXPECT_EQ(line.find_first_not_of(line.front()), std::string::npos) << "an entry cut into another";
		++entries[line.front()];
	}
	for (int i = 0; i < kProcesses; ++i)
		EXPECT_EQ(entries[static_cast<char>('a' + i)], kEntries) << i;

	CApplicationContext* ctx = AfxGetApplicationContext();
	ctx->SetEchoAssertions(FALSE);
	// This path lies under the log, which is a regular file, so the append fails. The report then
	// reaches stderr even with echo off.
	ctx->SetAssertionLog((fs::path(log) / "under-a-file.log").string());
	testing::internal::CaptureStderr();
	ASSERT_RELEASE_TRACE(false, "m", "f");
	EXPECT_NE(testing::internal::GetCapturedStderr().find("assertion failed: false"), std::string::npos);
	EXPECT_EQ(ctx->GetAssertionLogWritten(), "");
	// A new path clears the failed flag, so this log is tried and written.
	ctx->SetAssertionLog(log);
	ASSERT_RELEASE_TRACE(false, "m", "f");
	EXPECT_EQ(ctx->GetAssertionLogWritten(), log);
	// An empty path turns logging off for later tests.
	ctx->SetAssertionLog("");
	ctx->ClearAssertionReports();
	ctx->SetEchoAssertions(TRUE);
	fs::remove_all(folder);
}

TEST(ApplicationContext, LoginAndErrors)
{
	AfxSetLoginUser("Rossi");
	EXPECT_EQ(AfxGetLoginInfos()->m_strUserName, "Rossi");
	CApplicationErrorException e("Invalid context object: Kvz_CDeBudgetDoc");
	EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
	EXPECT_STREQ(e.what(), "Invalid context object: Kvz_CDeBudgetDoc");
	CDiagnostic d;
	d.Add("avviso", CDiagnostic::Warning);
	EXPECT_FALSE(d.HasErrors());
	// Add defaults to Error, so HasErrors becomes true.
	d.Add("errore");
	EXPECT_TRUE(d.HasErrors());
	// Texts join with one newline between them and none at the end.
	EXPECT_EQ(d.ToString(), "avviso\nerrore");
}
