// The main of every test binary. GoogleTest reports the tests of a suite whose set-up failed as
// skipped, and ctest counts any "[  SKIPPED ]" as a skip whatever the exit status: so such a test
// is turned into a failure before it is reported. In CI (CI=true, where every tool a test asks for
// is installed and the server runs) a skip fails too, except for the tests listed here. Outside
// CI a skip ends the run with one line "kvz-test: skipped NAME: REASON". The checks of the test
// build are on (KVZ_TEST_CHECKS, see the top CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct AllowedSkip
{
	const char* test;	 // suite.name
	const char* reason;
};

// Tests that skip in CI too, each run where it can be by another registered test.
const AllowedSkip kAllowedSkips[] = {
	{"EsplosioneDaRigaDiComando.TheAccountsOfARowAddUpToItsResult",
	 "needs the demo job's database: run by the host's test kvz_esplosione_formula_valori"},
	{"SimboloDaRigaDiComando.TheEngineAndTheRunValueWhatTheCommandLineSaved",
	 "needs the symbols kvz saved: run by the host's test kvz_simbolo_salva_valori"},
	{"EsplosioneDaRigaDiComando.EachAccountCarriesItsBasePlanValues",
	 "needs the explosion kvz ran: run by the host's test kvz_esplosione_simboli_valori"},
};

bool InCi()
{
	const char* ci = std::getenv("CI");
	return ci && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

bool Allowed(const std::string& name)
{
	for (const AllowedSkip& a : kAllowedSkips)
		if (name == a.test)
			return true;
	return false;
}

std::string FullName(const testing::TestInfo& info)
{
	return std::string(info.test_suite_name()) + "." + info.name();
}

// The reason GTEST_SKIP gave, on one line.
std::string SkipReason(const testing::TestResult& result)
{
	for (int i = 0; i < result.total_part_count(); ++i)
	{
		const testing::TestPartResult& part = result.GetTestPartResult(i);
		if (part.skipped() && part.message() && *part.message())
		{
			std::string reason = part.message();
			for (char& c : reason)
				if (c == '\n' || c == '\r')
					c = ' ';
			return reason;
		}
	}
	return "no reason given";
}

class SkipPolicy : public testing::EmptyTestEventListener
{
public:
	std::vector<std::string> m_Skipped;

	// A suite whose set-up failed still starts each of its tests, only to skip it.
	void OnTestStart(const testing::TestInfo&) override
	{
		const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
		if (suite && suite->ad_hoc_test_result().Failed())
			ADD_FAILURE() << "the set-up of " << suite->name() << " failed: its tests count as failed";
	}
	// Called before the result printer's (end events go to the listeners in reverse order).
	void OnTestEnd(const testing::TestInfo& info) override
	{
		if (!info.result()->Skipped())
			return;
		const std::string name = FullName(info);
		const std::string reason = SkipReason(*info.result());
		if (InCi() && !Allowed(name))
			ADD_FAILURE() << name << " skipped in CI (" << reason
						  << "): only the tests listed in cmake/TestMain.cpp may skip there";
		else
			m_Skipped.push_back(name + ": " + reason);
	}
};

}  // namespace

int main(int argc, char** argv)
{
#ifdef KVZ_TEST_CHECKS_ON
	// The checks of the test build, unless the environment says otherwise (KVZ_TEST_CHECKS=0).
	::setenv("KVZ_TEST_CHECKS", "1", 0);
#endif
	testing::InitGoogleTest(&argc, argv);
	auto* policy = new SkipPolicy;	// the listener list owns it
	testing::UnitTest::GetInstance()->listeners().Append(policy);
	const int rc = RUN_ALL_TESTS();
	if (rc == 0)
		for (const std::string& s : policy->m_Skipped)
			std::printf("kvz-test: skipped %s\n", s.c_str());
	std::fflush(stdout);
	return rc;
}
