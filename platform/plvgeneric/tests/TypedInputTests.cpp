#include <gtest/gtest.h>

#include <climits>

#include "platform/plvgeneric/TypedInput.h"

namespace {

TEST(TypedInput, IntegersAreWholeAndInRangeNeverWrapped)
{
	const struct
	{
		const char* text;
		bool ok;
		long long value;
	} cases[] = {
		{"42", true, 42},		   {" -7 ", true, -7},		   {"+3", true, 3},
		{"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN}, {"2147483648", false, 0},
		{"4294967297", false, 0},  {"99999999999999999999", false, 0}, {"12abc", false, 0},
		{"1.5", false, 0},		   {"0x10", false, 0},		   {"", false, 0},
		{"-", false, 0},		   {"1 2", false, 0},
	};
	for (const auto& c : cases)
	{
		long long v = -1;
		const std::string why = typed_input::ReadInteger(c.text, INT_MIN, INT_MAX, v);
		EXPECT_EQ(why.empty(), c.ok) << c.text << ": " << why;
		if (c.ok)
		{
			EXPECT_EQ(v, c.value) << c.text;
		}
	}
	long long v = 0;
	EXPECT_EQ(typed_input::ReadInteger("4294967297", INT_MIN, INT_MAX, v), "è fuori dall'intervallo (da -2147483648 a 2147483647)");
}

TEST(TypedInput, NumbersAreFiniteDecimalsOnly)
{
	const struct
	{
		const char* text;
		bool ok;
		double value;
	} cases[] = {
		{"1234.56", true, 1234.56}, {"-1,5", true, -1.5},	 {"1.234,56", true, 1234.56}, {".5", true, 0.5},
		{"5.", true, 5},			{"1e3", true, 1000},	 {"+2", true, 2},			  {"nan", false, 0},
		{"inf", false, 0},			{"-Infinity", false, 0}, {"0x1p3", false, 0},		  {"1e999", false, 0},
		{"1,2,3", false, 0},		{"12 €", false, 0},		 {".", false, 0},			  {"1e", false, 0},
		// Both separators: the last marks the decimals, the other groups thousands by three.
		{"1,234.56", true, 1234.56}, {"-1.234.567,5", true, -1234567.5}, {"1,234,567.25", true, 1234567.25},
		{"12.34,5", false, 0},		 {"1.234,5.6", false, 0},			{"1.234.56", false, 0},
		// One separator before exactly three digits could be either: refused. Otherwise a decimal mark.
		{"1.234", false, 0},		 {"-12,345", false, 0},				{"1234.567", true, 1234.567},
		{"0,125", true, 0.125},		 {"1.2340", true, 1.234},			{"1,5", true, 1.5},
		{"1.234e2", true, 123.4},
	};
	for (const auto& c : cases)
	{
		double v = -1;
		const std::string why = typed_input::ReadNumber(c.text, v);
		EXPECT_EQ(why.empty(), c.ok) << c.text << ": " << why;
		if (c.ok)
		{
			EXPECT_DOUBLE_EQ(v, c.value) << c.text;
		}
	}
}

TEST(TypedInput, AnAmountIsToTheCentWhateverItsZerosAndExponent)
{
	const struct
	{
		const char* text;
		bool ok;
		double value;
	} cases[] = {
		{"0,01", true, 0.01},	  {"1.234,50", true, 1234.5}, {"12,3400", true, 12.34}, {"-7", true, -7},
		{"1,5e1", true, 15},	  {"10e-1", true, 1},		  {"1.25e2", true, 125},	{"2500e-2", true, 25},
		{"0,000", true, 0},		  {"0,001", false, 0},		  {"-1,005", false, 0},		{"1e-3", false, 0},
		{"0,125", false, 0},	  {"12,3401", false, 0},	  {"abc", false, 0},
	};
	for (const auto& c : cases)
	{
		double v = -1;
		const std::string why = typed_input::ReadAmount(c.text, 2, v);
		EXPECT_EQ(why.empty(), c.ok) << c.text << ": " << why;
		if (c.ok)
		{
			EXPECT_DOUBLE_EQ(v, c.value) << c.text;
		}
	}
	double v = -1;
	EXPECT_EQ(typed_input::ReadAmount("0,001", 2, v), "ha più di 2 decimali: un importo si tiene al centesimo");
	EXPECT_EQ(v, -1);
}

TEST(TypedInput, AnAmbiguousNumberNamesBothReadings)
{
	double v = -1;
	EXPECT_EQ(typed_input::ReadNumber(" -1,234 ", v), "è ambiguo: -1234 o -1.234? Scrivere -1234 senza il separatore "
													  "delle migliaia, o -1.2340 con un decimale in più");
	EXPECT_EQ(v, -1);
}

TEST(TypedInput, DatesAreRealDaysOfFourDigitYearsWithNothingAfter)
{
	const struct
	{
		const char* text;
		bool ok;
	} cases[] = {
		{"31/12/2025", true},	  {"2025-01-01", true},	 {"1/2/2024", true},	{"29/02/2024", true},
		{"29/02/2025", false},	  {"2025-01-01junk", false}, {"01/01/2147483647", false}, {"2147483647-01-01", false},
		{"31/04/2025", false},	  {"1/1/25", false},		 {"1899-12-31", false}, {"2025-13-01", false},
		{"2025/01/01", false},	  {"-1/1/2025", false},		 {"", false},
	};
	for (const auto& c : cases)
	{
		int d = 0, m = 0, y = 0;
		const std::string why = typed_input::ReadDate(c.text, 1900, d, m, y);
		EXPECT_EQ(why.empty(), c.ok) << c.text << ": " << why;
	}
	int d = 0, m = 0, y = 0;
	ASSERT_EQ(typed_input::ReadDate(" 2025-3-7 ", 1900, d, m, y), "");
	EXPECT_EQ(d * 10000 + m * 100 + y - 2025, 70300);
}


// Control characters in a code or a text; in a code whatever does not show as itself too.
TEST(TypedInput, ControlAndDirectionCharactersInCodesAndTexts)
{
	const struct
	{
		const char* text;
		bool inCode, inText;
	} cases[] = {
		{"ABC", false, false},
		{"A\tB", true, false},
		{"A\x1A" "B", true, true},
		{"A\xC2\x85" "B", true, true},                // U+0085
		{"AB\xE2\x80\xAE" "C", true, false},         // U+202E
		{"AB\xE2\x81\xA6" "C", true, false},         // U+2066
		{"\xE2\x80\x8F" "AB", true, false},          // U+200F
		{"A\xD8\x9C" "B", true, false},               // U+061C
		{"ADD\xE2\x80\x8B" "ETTI", true, false},       // U+200B
		{"\xEF\xBB\xBF" "ADDETTI", true, false},        // U+FEFF
		{"A\xE2\x81\xA0" "B", true, false},           // U+2060
		{"caff\xC3\xA8 \xE2\x80\x94 ok", false, false},  // è and a dash are text
		// Whatever Unicode classes as format, control, separator or default-ignorable, by class.
		{"ADD\xE2\x81\xA3" "ETTI", true, false},       // U+2063 invisible separator
		{"A\xE2\x81\xA1" "B", true, false},           // U+2061 function application
		{"A\xE2\x81\xA4" "B", true, false},           // U+2064 invisible plus
		{"A\xE2\x80\xA8" "B", true, false},           // U+2028 line separator
		{"A\xCD\x8F" "B", true, false},               // U+034F combining grapheme joiner
		{"A\xEF\xB8\x8F" "B", true, false},           // U+FE0F variation selector
		{"A\xE1\xA0\x8E" "B", true, false},           // U+180E Mongolian vowel separator
		{"A\xE3\x85\xA4" "B", true, false},           // U+3164 Hangul filler
		{"A\xE1\x85\x9F" "B", true, false},           // U+115F Hangul choseong filler
		{"A\xF3\xA0\x81\x81" "B", true, false},       // U+E0041 tag letter A
		{"A\xC2\xA0" "B", true, false},               // U+00A0 no-break space
		{"A\xE3\x80\x80" "B", true, false},           // U+3000 ideographic space
		{"A B", false, false},                          // the plain space
		{"\xE2\x82\xAC\xF0\x9F\x98\x80", false, false},  // €, an emoji
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(typed_input::HasControlChars(c.text, false), c.inCode) << c.text;
		EXPECT_EQ(typed_input::HasControlChars(c.text, true), c.inText) << c.text;
	}
}

// Text is UTF-8 only when every sequence is whole and is one character, written the short way.
TEST(TypedInput, Utf8IsWellFormedOnly)
{
	const struct
	{
		const char* text;
		bool utf8;
	} cases[] = {
		{"", true},
		{"caff\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x98\x80", true},  // è, €, an emoji
		{"a\x01\tb", true},                              // control characters are characters
		{"\xFF\xFE", false},                             // never in UTF-8
		{"caff\xE8", false},                              // Latin-1 è
		{"\xC3", false},                                  // cut short
		{"\xE2\x82", false},
		{"\x80" "a", false},                              // a continuation byte alone
		{"\xC0\xAF", false},                             // overlong '/'
		{"\xE0\x80\xAF", false},
		{"\xED\xA0\x80", false},                         // a surrogate
		{"\xF4\x90\x80\x80", false},                     // past U+10FFFF
	};
	for (const auto& c : cases)
		EXPECT_EQ(typed_input::IsUtf8(c.text), c.utf8) << c.text;
}
}  // namespace
