#include "platform/plvgeneric/TypedInput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "platform/mfc/CString.h"

namespace typed_input {
namespace {

std::string_view Trimmed(std::string_view text)
{
	const auto first = text.find_first_not_of(" \t");
	if (first == std::string_view::npos)
		return {};
	return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsDigit(char c)
{
	return c >= '0' && c <= '9';
}

// Digits from pos on; how many.
size_t Digits(std::string_view s, size_t& pos)
{
	const size_t start = pos;
	while (pos < s.size() && IsDigit(s[pos]))
		++pos;
	return pos - start;
}

bool DaysOk(int day, int month, int year)
{
	static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	if (month < 1 || month > 12 || day < 1)
		return false;
	const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
	return day <= (month == 2 && leap ? 29 : days[month - 1]);
}

// A run of 1..maxDigits digits as a number.
bool Part(std::string_view s, size_t& pos, size_t minDigits, size_t maxDigits, int& out)
{
	const size_t start = pos;
	const size_t n = Digits(s, pos);
	if (n < minDigits || n > maxDigits)
		return false;
	out = 0;
	for (size_t i = start; i < pos; ++i)
		out = out * 10 + (s[i] - '0');
	return true;
}

// "1.234.567": a first group of one to three digits (not a leading 0), then groups of three,
// each after the separator.
bool GroupsOk(const std::string& text, char sep)
{
	size_t group = 0, pos = 0;
	for (;; ++group)
	{
		const size_t end = std::min(text.find(sep, pos), text.size());
		const size_t n = end - pos;
		for (size_t i = pos; i < end; ++i)
			if (!IsDigit(text[i]))
				return false;
		if (group == 0 ? n < 1 || n > 3 || text[0] == '0' : n != 3)
			return false;
		if (end == text.size())
			return true;
		pos = end + 1;
	}
}

std::string DigitsOnly(const std::string& text)
{
	std::string digits;
	for (char c : text)
		if (IsDigit(c))
			digits += c;
	return digits;
}

// Length of the UTF-8 sequence at s[i], 0 when it is not a well-formed one.
size_t Utf8SequenceAt(std::string_view s, size_t i)
{
	const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
	const unsigned char c = b(i);
	if (c < 0x80)
		return 1;
	size_t n = 0;
	unsigned cp = 0;
	if (c >= 0xC2 && c <= 0xDF)
		n = 2, cp = c & 0x1F;
	else if (c >= 0xE0 && c <= 0xEF)
		n = 3, cp = c & 0x0F;
	else if (c >= 0xF0 && c <= 0xF4)
		n = 4, cp = c & 0x07;
	else
		return 0;
	if (i + n > s.size())
		return 0;
	for (size_t k = 1; k < n; ++k)
	{
		if ((b(i + k) & 0xC0) != 0x80)
			return 0;
		cp = (cp << 6) | (b(i + k) & 0x3F);
	}
	// Overlong forms, surrogates and values past U+10FFFF are not text.
	if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
		return 0;
	return n;
}

}  // namespace

std::string ReadInteger(std::string_view text, long long lo, long long hi, long long& value)
{
	std::string_view s = Trimmed(text);
	size_t pos = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
	if (Digits(s, pos) == 0 || pos != s.size())
		return "non è un numero intero";
	// from_chars takes no '+'.
	const std::string_view digits = s[0] == '+' ? s.substr(1) : s;
	long long n = 0;
	const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
	if (ec != std::errc() || n < lo || n > hi)
		return fmt::format("è fuori dall'intervallo (da {} a {})", lo, hi);
	value = n;
	return {};
}

namespace {

// The number a text writes, as "-1234.56e3" (no separators but the decimal point), or why the
// text is not one.
std::string Canonical(std::string_view text, std::string& canonical)
{
	const char* const kNotANumber = "non è un numero decimale";
	std::string s(Trimmed(text));
	// The sign and the exponent aside, the separators are read on what is left.
	const size_t signLen = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
	std::string body = s.substr(signLen);
	std::string exponent;
	if (const auto e = body.find_first_of("eE"); e != std::string::npos)
	{
		exponent = body.substr(e);
		body.erase(e);
	}
	const auto dots = std::count(body.begin(), body.end(), '.');
	const auto commas = std::count(body.begin(), body.end(), ',');
	std::string plain;	// digits, and '.' as the decimal mark
	if (dots && commas)
	{
		// Both: the last one marks the decimals, the other groups thousands.
		const size_t last = body.find_last_of(".,");
		const char mark = body[last];
		const std::string whole = body.substr(0, last);
		if (whole.find(mark) != std::string::npos || !GroupsOk(whole, mark == '.' ? ',' : '.'))
			return kNotANumber;
		plain = DigitsOnly(whole) + "." + body.substr(last + 1);
	}
	else if (dots + commas > 1)
	{
		// One kind, more than once: it groups thousands.
		if (!GroupsOk(body, dots ? '.' : ','))
			return kNotANumber;
		plain = DigitsOnly(body);
	}
	else if (dots + commas == 1)
	{
		const size_t at = body.find_first_of(".,");
		const std::string before = body.substr(0, at), after = body.substr(at + 1);
		// "1.234" is one thousand two hundred thirty-four to an Italian reader and a little more
		// than one to others: neither is guessed.
		if (exponent.empty() && after.size() == 3 && GroupsOk(before + "." + after, '.'))
		{
			const std::string sign = s.substr(0, signLen) == "-" ? "-" : "";
			return fmt::format("è ambiguo: {0}{1}{2} o {0}{1}.{2}? Scrivere {0}{1}{2} senza il separatore delle migliaia, "
							   "o {0}{1}.{2}0 con un decimale in più",
							   sign, before, after);
		}
		plain = before + "." + after;
	}
	else
		plain = body;
	s = (s.substr(0, signLen) == "-" ? "-" : "") + plain + exponent;
	size_t pos = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
	size_t digits = Digits(s, pos);
	if (pos < s.size() && s[pos] == '.')
	{
		++pos;
		digits += Digits(s, pos);
	}
	if (digits == 0)
		return kNotANumber;
	if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E'))
	{
		++pos;
		if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
			++pos;
		if (Digits(s, pos) == 0)
			return kNotANumber;
	}
	if (pos != s.size())
		return kNotANumber;
	canonical = s;
	return {};
}

// The decimals a canonical number writes, past its trailing zeros and with its exponent: "0.0010"
// has three, "1.5e-3" four, "1.25e2" and "10e-1" none.
long long Decimals(const std::string& canonical)
{
	const size_t e = canonical.find_first_of("eE");
	const std::string mantissa = canonical.substr(0, e);
	long long exponent = 0;
	if (e != std::string::npos)
	{
		// An exponent past any sensible count of decimals counts as that many.
		const std::string digits = canonical.substr(e + 1);
		const size_t sign = !digits.empty() && (digits[0] == '+' || digits[0] == '-') ? 1 : 0;
		for (size_t i = sign; i < digits.size(); ++i)
			exponent = std::min<long long>(exponent * 10 + (digits[i] - '0'), 100000);
		if (sign && digits[0] == '-')
			exponent = -exponent;
	}
	// The place of the last digit that is not 0, from the point (negative: tens, hundreds...).
	const size_t last = mantissa.find_last_of("123456789");
	if (last == std::string::npos)
		return 0;
	const size_t found = mantissa.find('.');
	const size_t point = found == std::string::npos ? mantissa.size() : found;
	const long long place = last > point ? static_cast<long long>(last - point) : -static_cast<long long>(point - 1 - last);
	return std::max<long long>(place - exponent, 0);
}

}  // namespace

std::string ReadNumber(std::string_view text, double& value)
{
	std::string s;
	if (std::string why = Canonical(text, s); !why.empty())
		return why;
	const char* first = s.data() + (s[0] == '+' ? 1 : 0);
	double d = 0;
	const auto [end, ec] = std::from_chars(first, s.data() + s.size(), d);
	if (ec == std::errc::result_out_of_range || !std::isfinite(d))
		return "è fuori dall'intervallo dei numeri";
	if (ec != std::errc() || end != s.data() + s.size())
		return "non è un numero decimale";
	value = d;
	return {};
}

std::string ReadAmount(std::string_view text, int decimals, double& value)
{
	std::string s;
	if (std::string why = Canonical(text, s); !why.empty())
		return why;
	if (Decimals(s) > decimals)
		return fmt::format("ha più di {} decimali: un importo si tiene al centesimo", decimals);
	return ReadNumber(text, value);
}

std::string ReadDate(std::string_view text, int minYear, int& day, int& month, int& year)
{
	const std::string_view s = Trimmed(text);
	int d = 0, m = 0, y = 0;
	size_t pos = 0;
	bool ok = false;
	if (s.find('/') != std::string_view::npos)
		ok = Part(s, pos, 1, 2, d) && pos < s.size() && s[pos++] == '/' && Part(s, pos, 1, 2, m) && pos < s.size() &&
			 s[pos++] == '/' && Part(s, pos, 4, 4, y);
	else
		ok = Part(s, pos, 4, 4, y) && pos < s.size() && s[pos++] == '-' && Part(s, pos, 1, 2, m) && pos < s.size() &&
			 s[pos++] == '-' && Part(s, pos, 1, 2, d);
	if (!ok || pos != s.size())
		return "non è una data (gg/mm/aaaa o aaaa-mm-gg)";
	if (y < minYear)
		return fmt::format("non è una data degli anni dal {} al 9999", minYear);
	if (!DaysOk(d, m, y))
		return "non è un giorno del calendario";
	day = d;
	month = m;
	year = y;
	return {};
}

std::string ReadYesNo(std::string_view text, bool& value, bool emptyIsNo)
{
	while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
		text.remove_prefix(1);
	while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
		text.remove_suffix(1);
	if (text.empty() && emptyIsNo)
	{
		value = false;
		return {};
	}
	for (const char* yes : {"si", "sì", "s", "yes", "y", "true", "1"})
		if (Utf8CompareNoCase(text, yes) == 0)
		{
			value = true;
			return {};
		}
	for (const char* no : {"no", "n", "false", "0"})
		if (Utf8CompareNoCase(text, no) == 0)
		{
			value = false;
			return {};
		}
	return fmt::format("non è sì o no ({})", kYesNoWords);
}

bool IsUtf8(std::string_view s)
{
	for (size_t i = 0; i < s.size();)
	{
		const size_t n = Utf8SequenceAt(s, i);
		if (n == 0)
			return false;
		i += n;
	}
	return true;
}

namespace {
// Unicode's control (Cc), format (Cf), space (Zs but the plain space), line (Zl) and paragraph
// (Zp) separator classes and its default-ignorable code points, as of Unicode 15.0: none shows
// as itself, so a code holding one shows as another. Made by tools/unicode-refused-ranges.cpp
// from the Unicode data; remake it with each new Unicode version.
constexpr std::pair<char32_t, char32_t> kInvisibleInCode[] = {
	{0x0000, 0x001F},	{0x007F, 0x00A0},	{0x00AD, 0x00AD},	{0x034F, 0x034F},	{0x0600, 0x0605},
	{0x061C, 0x061C},	{0x06DD, 0x06DD},	{0x070F, 0x070F},	{0x0890, 0x0891},	{0x08E2, 0x08E2},
	{0x115F, 0x1160},	{0x1680, 0x1680},	{0x17B4, 0x17B5},	{0x180B, 0x180F},	{0x2000, 0x200F},
	{0x2028, 0x202F},	{0x205F, 0x206F},	{0x3000, 0x3000},	{0x3164, 0x3164},	{0xFE00, 0xFE0F},
	{0xFEFF, 0xFEFF},	{0xFFA0, 0xFFA0},	{0xFFF0, 0xFFFB},	{0x110BD, 0x110BD}, {0x110CD, 0x110CD},
	{0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool InvisibleInCode(char32_t cp)
{
	const auto* it = std::upper_bound(std::begin(kInvisibleInCode), std::end(kInvisibleInCode), cp,
									  [](char32_t c, const std::pair<char32_t, char32_t>& r) { return c < r.first; });
	return it != std::begin(kInvisibleInCode) && cp <= std::prev(it)->second;
}

char32_t CodePointAt(std::string_view s, size_t i, size_t n)
{
	const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
	char32_t cp = n == 1 ? b(i) : n == 2 ? (b(i) & 0x1F) : n == 3 ? (b(i) & 0x0F) : (b(i) & 0x07);
	for (size_t k = 1; k < n; ++k)
		cp = (cp << 6) | (b(i + k) & 0x3F);
	return cp;
}
}  // namespace

bool HasControlChars(std::string_view s, bool textBreaks)
{
	for (size_t i = 0; i < s.size();)
	{
		const size_t n = Utf8SequenceAt(s, i);
		// Bytes that are not UTF-8 are refused as such elsewhere.
		if (n == 0)
		{
			++i;
			continue;
		}
		const char32_t cp = CodePointAt(s, i, n);
		i += n;
		// A text's own breaks; the plain space everywhere.
		if (cp == ' ' || (textBreaks && (cp == '\t' || cp == '\n' || cp == '\r')))
			continue;
		// Control characters (C0, DEL, C1) anywhere; in a code, whatever does not show as itself.
		if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (!textBreaks && InvisibleInCode(cp)))
			return true;
	}
	return false;
}

}  // namespace typed_input
