/*
 * Tests of the generic services: an owning array that deletes its elements and refuses
 * out-of-range indexes, the application's date, year and month names, scripted answers to message
 * boxes and abort polls, and settings that live in memory until saved to a file under a settings
 * root. Each settings test works in its own temporary folder, named by the process id, and removes
 * that folder at the end. Setting the root again drops the values held in memory, so later reads
 * come from the file. The interaction tests install a ScriptedInteraction through an
 * InteractionScope. It records each message and answers from its queue, then from the question's
 * default.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cmake/TestProcesses.h"
#include "platform/plvgeneric/Application.h"
#include "platform/plvgeneric/Array.h"
#include "platform/plvgeneric/EnumTexts.h"
#include "platform/plvgeneric/Interaction.h"
#include "platform/plvgeneric/Settings.h"

namespace {
// Counts live instances in the caller's integer: one more on construction, one fewer on
// destruction. A test can then see whether an owner deleted what it held.
class Counted : public CObject
{
public:
	explicit Counted(int& live) : m_live(live) { ++m_live; }
	~Counted() override { --m_live; }

private:
	// Bound to the caller's counter, which must outlive every Counted made with it.
	int& m_live;
};
}  // namespace

TEST(OwningArray, DeletesElementsAndChecksBounds)
{
	int live = 0;
	{
		Array a;
		a.Add(new Counted(live));
		a.Add(new Counted(live));
		a.Add(new Counted(live));
		EXPECT_EQ(live, 3);
		// RemoveAt deletes the element as well as its slot, so live drops from 3 to 2. The two
		// left sit at indexes 0 and 1, so index 2 is now out of range.
		a.RemoveAt(1);
		EXPECT_EQ(live, 2);
		EXPECT_THROW(a.GetAt(2), CInvalidArgException);
		EXPECT_THROW(a.GetAt(-1), CInvalidArgException);
		EXPECT_THROW(a.RemoveAt(5), CInvalidArgException);
	}
	// Leaving the scope destroys the array, which deletes the two elements it still holds.
	EXPECT_EQ(live, 0);
}

TEST(Application, DateAndYearCanBeSet)
{
	AfxSetApplicationDate(DataDate(15, 3, 2025));
	EXPECT_EQ(AfxGetApplicationDate().Year(), 2025);
	// Setting the date leaves the year alone: the year still reads 0 until it is set on its own.
	EXPECT_EQ(AfxGetApplicationYear(), 0);
	AfxSetApplicationYear(2024);
	EXPECT_EQ(AfxGetApplicationYear(), 2024);
	AfxResetApplicationDate();
	EXPECT_EQ(AfxGetApplicationDate().Year(), DataDate::Today().Year());
	EXPECT_EQ(AfxGetMonthName(3), "Marzo");
	EXPECT_THROW(AfxGetMonthName(13), CInvalidArgException);
	EXPECT_EQ(AfxLoadSourceString("Budget", "DeBudget"), "Budget");
}

TEST(Interaction, ScriptedAnswersThenDefaults)
{
	ScriptedInteraction script;
	InteractionScope scope(&script);
	// One answer is queued, and the first message takes it.
	script.PushAnswer(IDNO);
	EXPECT_EQ(AfxMessageBox("Ci sono dei dettagli assestamenti presenti. Si vuole cancellarli?", MB_YESNO), IDNO);
	// Script exhausted: the question's default button answers.
	EXPECT_EQ(AfxMessageBox("Procedere?", MB_YESNO | MB_DEFBUTTON2), IDNO);
	// With no default-button flag the first button answers, which is Yes for MB_YESNOCANCEL.
	EXPECT_EQ(AfxMessageBox("Procedere?", MB_YESNOCANCEL), IDYES);
	EXPECT_EQ(AfxMessageBox("Fatto."), IDOK);
	auto shown = script.Messages();
	// Every message is recorded, whether scripted or defaulted: four in all.
	ASSERT_EQ(shown.size(), 4u);
	EXPECT_EQ(shown[0].answer, IDNO);
	EXPECT_EQ(script.LastMessage(), "Fatto.");

	// AbortAfterPolls(2): the first poll says no and the second says yes.
	script.AbortAfterPolls(2);
	EXPECT_FALSE(AfxIsAbortRequested());
	EXPECT_TRUE(AfxIsAbortRequested());
	AfxSetProgressText("Calcolo in corso ...");
	EXPECT_EQ(script.ProgressTexts().size(), 1u);
}

TEST(Settings, DefaultsMemoryAndSave)
{
	namespace fs = std::filesystem;
	// One folder per process id, so parallel runs do not share files; it is removed first in case
	// an earlier run left it behind.
	fs::path root = fs::temp_directory_path() / ("kvz-settings-" + std::to_string(::getpid()));
	fs::remove_all(root);
	AfxSetSettingsRoot(root.string());
	CPLVNamespace ns("Module.KvzNet.KvzMod");

	// The key is not stored yet, so the given default comes back unchanged.
	auto v = AfxGetSettingValue(ns, "KvzNet", "TipoConto", DataEnum(0x273B, 0), "KvzMod.config");
	EXPECT_EQ(static_cast<DataEnum&>(*v).GetValue(), 0x273B0000u);

	AfxSetSettingValue(ns, "KvzNet", "Esercizio", DataInt(2025), "KvzMod.config", 0);
	EXPECT_EQ(static_cast<DataInt&>(*AfxGetSettingValue(ns, "KvzNet", "Esercizio", DataInt(0), "KvzMod.config")), 2025);
	fs::path file = AfxGetSettingsFilePath(ns, "KvzMod.config").str();
	EXPECT_FALSE(fs::exists(file));  // memory only until saved

	// A path holding a space, a semicolon and a line break: the save must write it so it reads
	// back whole.
	AfxSetSettingValue(ns, "KvzNet", "FileClienti", DataStr("/tmp/a b;c\nd"), "KvzMod.config", 0);
	ASSERT_TRUE(AfxSaveSettings(ns, "KvzMod.config", "KvzNet", 0, 0, nullptr));
	EXPECT_TRUE(fs::exists(file));

	AfxSetSettingsRoot(root.string());  // drops memory: values come back from the file
	EXPECT_EQ(static_cast<DataInt&>(*AfxGetSettingValue(ns, "KvzNet", "Esercizio", DataInt(0), "KvzMod.config")), 2025);
	EXPECT_EQ(static_cast<DataStr&>(*AfxGetSettingValue(ns, "KvzNet", "FileClienti", DataStr(), "KvzMod.config")).GetString(),
			  "/tmp/a b;c\nd");
	fs::remove_all(root);
}

// Processes saving their own keys of one file at the same moment, of one section or apart, by
// the section's save or the file's: none loses another's.
TEST(Settings, ProcessesSavingAtOnceKeepEachOthersKeys)
{
	namespace fs = std::filesystem;
	// The children all use this one root, so they all save into the same prova.config.
	fs::path root = fs::temp_directory_path() / ("kvz-settings-procs-" + std::to_string(::getpid()));
	fs::remove_all(root);
	CPLVNamespace ns("Module.Prova");
	// Child i: its key Giro<i> in section S (even) or S<i> (odd), saved by section (i % 4 < 2) or file.
	auto sectionOf = [](int i) { return i % 2 == 0 ? std::string("S") : "S" + std::to_string(i); };
	// Eight children run the lambda, each given its index i; each returns whether every one of its
	// saves succeeded.
	RunInProcesses(8, [&](int i) {
		AfxSetSettingsRoot(root.string());
		const std::string section = sectionOf(i), key = "Giro" + std::to_string(i);
		// Loaded before the others save: what it holds in memory is soon old.
		AfxGetSettingValue(ns, section.c_str(), key.c_str(), DataInt(0), "prova.config");
		bool ok = true;
		for (int round = 1; round <= 40; ++round)
		{
			AfxSetSettingValue(ns, section.c_str(), key.c_str(), DataInt(round), "prova.config", 0);
			// The save is written before ok, so it runs every round even after a failure, and ok
			// keeps any earlier false.
			ok = (i % 4 < 2 ? AfxSaveSettings(ns, "prova.config", section.c_str(), 0, 0, nullptr)
							: AfxSaveSettingsFile(ns, "prova.config")) &&
				 ok;
		}
		return ok;
	});
	// The parent reads the file fresh, and each child's last round, 40, must be in it.
	AfxSetSettingsRoot(root.string());
	for (int i = 0; i < 8; ++i)
		EXPECT_EQ(static_cast<DataInt&>(*AfxGetSettingValue(ns, sectionOf(i).c_str(), ("Giro" + std::to_string(i)).c_str(),
															 DataInt(0), "prova.config")),
				  40)
			<< i;
	// Sets an empty root before removing the folder, so later settings calls do not use this path.
	AfxSetSettingsRoot(CString());
	fs::remove_all(root);
}

// A settings folder that cannot be written (here under a file) is said once, and the values
// hold for the rest of the run.
TEST(Settings, AFolderThatCannotBeWrittenIsSaidOnce)
{
	namespace fs = std::filesystem;
	fs::path blocker = fs::temp_directory_path() / ("kvz-settings-file-" + std::to_string(::getpid()));
	fs::remove_all(blocker);
	// A regular file stands where the folder's parent should be, so no folder can be made under
	// it.
	std::ofstream(blocker) << "not a folder";
	AfxSetSettingsRoot((blocker / "settings").string());
	CPLVNamespace ns("Module.Prova");
	ScriptedInteraction ui;
	InteractionScope scope(&ui);
	// Two failing saves; the single message checked below shows the second failure is not reported
	// again.
	for (int i = 0; i < 2; ++i)
	{
		AfxSetSettingValue(ns, "S", "Esercizio", DataInt(2025 + i), "prova.config", 0);
		EXPECT_FALSE(AfxSaveSettings(ns, "prova.config", "S", 0, 0, nullptr));
	}
	ASSERT_EQ(ui.Messages().size(), 1u);
	EXPECT_GE(ui.LastMessage().Find("Le impostazioni non si possono salvare nella cartella"), 0) << ui.LastMessage().str();
	// The last value set, 2026, still reads back from memory though it was never saved.
	EXPECT_EQ(static_cast<DataInt&>(*AfxGetSettingValue(ns, "S", "Esercizio", DataInt(0), "prova.config")), 2026);
	AfxSetSettingsRoot(CString());
	fs::remove_all(blocker);
}

TEST(Settings, StoredTextOfAnotherTypeGivesTheDefaultOnce)
{
	namespace fs = std::filesystem;
	fs::path root = fs::temp_directory_path() / ("kvz-settings-bad-" + std::to_string(::getpid()));
	fs::remove_all(root);
	AfxSetSettingsRoot(root.string());
	CPLVNamespace ns("Module.Prova");
	fs::path file = AfxGetSettingsFilePath(ns, "prova.config").str();
	fs::create_directories(file.parent_path());
	std::ofstream(file) << "[S]\nb1=1\nb2=forse\ni1=-12\ni2=12abc\ni3=99999999999\nl1=99999999999\ne1=658178049\n"
						   "e2=1\ne3=2146500609\ne4=2146500613\nd1=1.5e3\nd2=1,5\ndt1=2025-02-28 10:11:12\ndt2=2025-02-30\ndt3=1799-12-31\ns1=12abc\n";
	AfxSetSettingsRoot(root.string());
	AfxRegisterEnumTexts(0x7FF1, {"Zero", "Uno", "Due"});

	// readable says whether the stored text is taken; when it is not, the default comes back and
	// one message says so.
	struct Case
	{
		const char* key;
		std::unique_ptr<DataObj> def;
		bool readable;
	} cases[] = {
		{"b1", std::make_unique<DataBool>(FALSE), true},  {"b2", std::make_unique<DataBool>(TRUE), false},
		{"i1", std::make_unique<DataInt>(7), true},       {"i2", std::make_unique<DataInt>(7), false},
		{"i3", std::make_unique<DataInt>(7), false},      {"l1", std::make_unique<DataLng>(7), true},
		{"e1", std::make_unique<DataEnum>(0x273B, 0), true}, {"e2", std::make_unique<DataEnum>(0x273B, 0), false},
		// Of a tag with items: item 1 is one, item 5 is none.
		{"e3", std::make_unique<DataEnum>(0x7FF1, 0), true}, {"e4", std::make_unique<DataEnum>(0x7FF1, 0), false},
		{"d1", std::make_unique<DataMon>(2.5), true},     {"d2", std::make_unique<DataMon>(2.5), false},
		{"dt1", std::make_unique<DataDate>(1, 1, 2020), true}, {"dt2", std::make_unique<DataDate>(1, 1, 2020), false},
		{"dt3", std::make_unique<DataDate>(1, 1, 2020), true}, {"s1", std::make_unique<DataStr>("x"), true},
	};
	ScriptedInteraction ui;
	InteractionScope scope(&ui);
	for (auto& c : cases)
	{
		SCOPED_TRACE(c.key);
		// Cleared for each case, so the message count is for this key alone.
		ui.Clear();
		auto v = AfxGetSettingValue(ns, "S", c.key, *c.def, "prova.config");
		// A readable value differs from its default in every case here, while an unreadable one
		// equals it.
		EXPECT_EQ(v->IsEqual(*c.def) != FALSE, !c.readable) << v->FormatData().GetString();
		EXPECT_EQ(ui.Messages().size(), c.readable ? 0u : 1u);
		// Asked again: the refusal is told only on the first read.
		AfxGetSettingValue(ns, "S", c.key, *c.def, "prova.config");
		EXPECT_EQ(ui.Messages().size(), c.readable ? 0u : 1u);  // told once
	}
	fs::remove_all(root);
}
