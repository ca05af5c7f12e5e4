#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/mfc/CException.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/CString.h"

namespace {
class Shape : public CObject
{
	DECLARE_DYNAMIC(Shape, CObject)
public:
	virtual int Corners() const = 0;
};

class Square : public Shape
{
	DECLARE_DYNCREATE(Square, Shape)
public:
	int Corners() const override { return 4; }
};

class Cube : public Square
{
	DECLARE_DYNCREATE(Cube, Square)
public:
	int Corners() const override { return 8; }
};

class Circle : public Shape
{
	DECLARE_DYNCREATE(Circle, Shape)
public:
	int Corners() const override { return 0; }
};
}  // namespace

TEST(RuntimeClass, KindTestsFollowTheHierarchy)
{
	Cube cube;
	EXPECT_TRUE(cube.IsKindOf(RUNTIME_CLASS(Cube)));
	EXPECT_TRUE(cube.IsKindOf(RUNTIME_CLASS(Square)));
	EXPECT_TRUE(cube.IsKindOf(RUNTIME_CLASS(Shape)));
	EXPECT_TRUE(cube.IsKindOf(RUNTIME_CLASS(CObject)));
	EXPECT_FALSE(cube.IsKindOf(RUNTIME_CLASS(Circle)));
	Square square;
	EXPECT_FALSE(square.IsKindOf(RUNTIME_CLASS(Cube)));
	EXPECT_STREQ(cube.GetRuntimeClass()->m_lpszClassName, "Cube");
	EXPECT_EQ(Cube::GetThisClass()->GetBaseClass(), Square::GetThisClass());
}

TEST(RuntimeClass, CreatesByNameOnlyWhatCanBeCreated)
{
	std::unique_ptr<CObject> p(CRuntimeClass::CreateObject("Cube"));
	ASSERT_NE(p, nullptr);
	ASSERT_TRUE(p->IsKindOf(RUNTIME_CLASS(Shape)));
	EXPECT_EQ(static_cast<Shape*>(p.get())->Corners(), 8);
	EXPECT_EQ(CRuntimeClass::FromName("Shape"), Shape::GetThisClass());
	EXPECT_EQ(CRuntimeClass::CreateObject("Shape"), nullptr);  // abstract
	EXPECT_EQ(CRuntimeClass::CreateObject("NoSuchClass"), nullptr);
	EXPECT_EQ(DynamicDownCast<Circle>(p.get()), nullptr);
	EXPECT_NE(DynamicDownCast<Square>(p.get()), nullptr);
}

TEST(CStringTest, FormatAndEditing)
{
	CString s;
	s.Format("%0*ld|%s|%5.2f", 6, 42L, "abc", 3.14159);
	EXPECT_EQ(s, "000042|abc| 3.14");

	CString t("  Conto Ricavi  ");
	t.Trim();
	EXPECT_EQ(t, "Conto Ricavi");
	EXPECT_EQ(t.Find("Ric"), 6);
	EXPECT_EQ(t.Find('z'), -1);
	EXPECT_EQ(t.Mid(6), "Ricavi");
	EXPECT_EQ(t.Mid(6, 3), "Ric");
	EXPECT_EQ(t.Left(5), "Conto");
	EXPECT_EQ(t.Right(3), "avi");
	EXPECT_EQ(t.Mid(50), "");
	EXPECT_EQ(t.Left(-1), "");
	EXPECT_EQ(t.Replace("o", "0"), 2);
	EXPECT_EQ(t, "C0nt0 Ricavi");

	CString accents("perché già più");
	accents.MakeUpper();
	EXPECT_EQ(accents, "PERCHÉ GIÀ PIÙ");
	EXPECT_EQ(accents.CompareNoCase("perché già più"), 0);
	EXPECT_LT(CString("A").Compare("B"), 0);

	CString big;
	big.Format("%s", std::string(1000, 'x').c_str());
	EXPECT_EQ(big.GetLength(), 1000);
}

// Comparing without case orders as comparing the upper-case texts does: ASCII letters, the
// accented letters of Latin-1 in both cases, a second byte of a pair never taken for a letter of
// its own, a lead byte at the end, prefixes.
TEST(CStringTest, ComparingWithoutCaseOrdersAsTheUpperCaseTexts)
{
	const struct
	{
		const char* a;
		const char* b;
		int order;
	} cases[] = {
		{"Kvz_AnagConti", "KVZ_ANAGCONTI", 0},
		{"kvz_anagconti_ix1", "Kvz_AnagConti_IX1", 0},
		{"perché già più", "PERCHÉ GIÀ PIÙ", 0},
		{"àèìòù", "ÀÈÌÒÙ", 0},
		{"÷", "×", 1},  // the two signs are no letters: not paired
		{"abc", "abd", -1},
		{"ABD", "abc", 1},
		{"ab", "abc", -1},
		{"", "", 0},
		{"", "a", -1},
		{"a\xC3", "A\xC3", 0},    // a lead byte at the end
		{"\xC3\xC3" "a", "\xC3\xC3" "A", 0},  // the second 0xC3 is the pair's second byte, then a letter
		{"\xC3" "a", "\xC3" "A", 1},    // 'a' is the pair's second byte: not folded
		{"[", "a", 1},  // between 'Z' and 'a': after the letters, compared as upper case
		{"_", "A", 1},
		{"@", "a", -1},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::string(c.a) + " | " + c.b);
		const int upper = Utf8ToUpper(c.a).compare(Utf8ToUpper(c.b));
		EXPECT_EQ(upper < 0 ? -1 : upper > 0 ? 1 : 0, c.order);
		EXPECT_EQ(Utf8CompareNoCase(c.a, c.b), c.order);
		EXPECT_EQ(Utf8CompareNoCase(c.b, c.a), -c.order);
		EXPECT_EQ(CString(c.a).CompareNoCase(c.b), c.order);
		EXPECT_EQ(Utf8ToLower(Utf8ToUpper(c.a)), Utf8ToLower(c.a));
	}
	EXPECT_EQ(Utf8ToUpper("già \xC3" "a"), "GIÀ \xC3" "a");
	EXPECT_EQ(Utf8ToLower("GIÀ ÷×"), "già ÷×");
}

TEST(CStringTest, OrdersByTextInsidePairs)
{
	std::map<std::pair<CString, int>, int> m;
	std::string key = "Kvz_ADMBudgetObj";
	m[{CString(key), 1}] = 7;
	EXPECT_EQ(m.count({CString(std::string(key)), 1}), 1u);  // another buffer, the same text
	EXPECT_LT((std::pair<CString, int>{"a", 9}), (std::pair<CString, int>{"b", 0}));
}

TEST(Collections, OutOfRangeIndexRaisesInvalidArgument)
{
	CStringArray a;
	a.Add("uno");
	EXPECT_EQ(a.GetAt(0), "uno");
	EXPECT_THROW(a.GetAt(1), CInvalidArgException);
	EXPECT_THROW(a.GetAt(-1), CInvalidArgException);
}
