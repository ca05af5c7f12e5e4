/*
 * Implements the UTF-8 CString and its case folding. Folding works byte by byte: ASCII letters,
 * plus the Latin-1 letters, whose second byte follows 0xC3. Each byte maps to one byte, so lengths
 * never change. Utf8CompareNoCase walks two Folded readers side by side and orders exactly as
 * comparing the upper-cased texts would. Editing methods clamp their indexes instead of throwing.
 * MidChars and GetCharCount count UTF-8 sequences, while the other methods count bytes.
 */
#include "platform/mfc/CString.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// ASCII letters, and the Latin-1 supplement letters U+00E0..U+00FE (but U+00F7) paired with
// U+00C0..U+00DE: their second byte after the lead byte 0xC3.
template <bool toUpper>
unsigned char FoldByte(unsigned char c, bool bAfterC3)
{
	// Lower à to þ are 0xA0 to 0xBE, and upper À to Þ are 0x80 to 0x9E, each 0x20 apart. For
	// example, C3 A0 (à) becomes C3 80 (À). 0xB7 and 0x97 are the division and multiplication
	// signs, which are not letters, so they are left as they are.
	if (bAfterC3)
	{
		if (toUpper && c >= 0xA0 && c <= 0xBE && c != 0xB7)
			return static_cast<unsigned char>(c - 0x20);
		if (!toUpper && c >= 0x80 && c <= 0x9E && c != 0x97)
			return static_cast<unsigned char>(c + 0x20);
		return c;
	}
	if (toUpper && c >= 'a' && c <= 'z')
		return static_cast<unsigned char>(c - 'a' + 'A');
	if (!toUpper && c >= 'A' && c <= 'Z')
		return static_cast<unsigned char>(c - 'A' + 'a');
	return c;
}

// Walks a text byte by byte, each folded: a byte is the second of a pair when it follows 0xC3.
template <bool toUpper>
class Folded
{
public:
	explicit Folded(std::string_view s) : m_s(s) {}
	bool AtEnd() const { return m_i >= m_s.size(); }
	unsigned char Next()
	{
		const unsigned char c = static_cast<unsigned char>(m_s[m_i++]);
		const unsigned char out = FoldByte<toUpper>(c, m_bAfterC3);
		// A byte taken as a pair's second byte cannot open a new pair. In C3 C3 'a', the second C3
		// is the second byte and the 'a' then folds. A C3 at the very end sets nothing.
		m_bAfterC3 = !m_bAfterC3 && c == 0xC3 && m_i < m_s.size();
		return out;
	}

private:
	std::string_view m_s;
	size_t m_i = 0;
	bool m_bAfterC3 = false;
};

template <bool toUpper>
std::string FoldCase(std::string_view s)
{
	std::string out;
	// Folding never changes a byte's count, so the output can be sized up front and filled by
	// index.
	out.resize(s.size());
	Folded<toUpper> in(s);
	for (size_t i = 0; !in.AtEnd(); ++i)
		out[i] = static_cast<char>(in.Next());
	return out;
}

std::string VFormat(const char* fmt, va_list args)
{
	// The first vsnprintf consumes its va_list, so it works on a copy and keeps args for the
	// second attempt.
	va_list copy;
	va_copy(copy, args);
	char buf[256];
	int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
	va_end(copy);
	// A formatting error gives an empty string rather than throwing.
	if (n < 0)
		return {};
	if (static_cast<size_t>(n) < sizeof buf)
		return std::string(buf, static_cast<size_t>(n));
	// The extra byte is for the terminator. A 1000-character result needs 1001.
	std::vector<char> big(static_cast<size_t>(n) + 1);
	std::vsnprintf(big.data(), big.size(), fmt, args);
	return std::string(big.data(), static_cast<size_t>(n));
}

size_t Clamp(int v, size_t hi)
{
	// Negative values become 0, so Left(-1) returns "". Values past the end stop at hi.
	return v < 0 ? 0 : std::min(static_cast<size_t>(v), hi);
}

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
}  // namespace

std::string Utf8ToUpper(std::string_view s) { return FoldCase<true>(s); }
std::string Utf8ToLower(std::string_view s) { return FoldCase<false>(s); }

int Utf8CompareNoCase(std::string_view a, std::string_view b)
{
	// The order of the upper-case texts, without making them.
	Folded<true> x(a), y(b);
	while (!x.AtEnd() && !y.AtEnd())
	{
		const unsigned char cx = x.Next(), cy = y.Next();
		if (cx != cy)
			return cx < cy ? -1 : 1;
	}
	// When one text is a prefix of the other, the shorter sorts first, so "ab" comes before "abc".
	return x.AtEnd() == y.AtEnd() ? 0 : x.AtEnd() ? -1 : 1;
}

void CString::FormatV(const char* fmt, va_list args)
{
	m_s = VFormat(fmt, args);
}

void CString::Format(const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	m_s = VFormat(fmt, args);
	va_end(args);
}

void CString::AppendFormat(const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	m_s += VFormat(fmt, args);
	va_end(args);
}

CString CString::Formatted(const char* fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	CString s(VFormat(fmt, args));
	va_end(args);
	return s;
}

int CString::Find(char ch, int start) const
{
	// A start equal to the length finds nothing here. The substring overload below accepts it, so
	// an empty substring is found at the end.
	if (start < 0 || static_cast<size_t>(start) >= m_s.size())
		return -1;
	auto p = m_s.find(ch, static_cast<size_t>(start));
	return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const
{
	if (!sub || start < 0 || static_cast<size_t>(start) > m_s.size())
		return -1;
	auto p = m_s.find(sub, static_cast<size_t>(start));
	return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const
{
	auto p = m_s.rfind(ch);
	return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* chars) const
{
	auto p = m_s.find_first_of(chars ? chars : "");
	return p == std::string::npos ? -1 : static_cast<int>(p);
}

CString CString::Mid(int first) const
{
	return CString(m_s.substr(Clamp(first, m_s.size())));
}

CString CString::Mid(int first, int count) const
{
	size_t f = Clamp(first, m_s.size());
	// The count is clamped to what remains after first, so Mid(6, 99) on a 12-byte string returns
	// 6 bytes.
	return CString(m_s.substr(f, Clamp(count, m_s.size() - f)));
}

CString CString::Left(int count) const
{
	return CString(m_s.substr(0, Clamp(count, m_s.size())));
}

CString CString::Right(int count) const
{
	size_t n = Clamp(count, m_s.size());
	return CString(m_s.substr(m_s.size() - n));
}

int CString::Replace(const char* oldText, const char* newText)
{
	if (!oldText || !*oldText)
		return 0;
	std::string_view from(oldText), to(newText ? newText : "");
	int n = 0;
	std::string out;
	size_t pos = 0;
	// Matches do not overlap: the search resumes after each match. Replacing "aa" in "aaa" gives
	// 1.
	for (size_t hit; (hit = m_s.find(from, pos)) != std::string::npos; pos = hit + from.size(), ++n)
		out.append(m_s, pos, hit - pos).append(to);
	// Without a match, m_s is left as it is.
	if (n)
	{
		out.append(m_s, pos);
		m_s = std::move(out);
	}
	return n;
}

int CString::Replace(char oldCh, char newCh)
{
	int n = 0;
	for (char& c : m_s)
		if (c == oldCh)
			c = newCh, ++n;
	return n;
}

int CString::Remove(char ch)
{
	// The removed characters are gathered at the tail, and their number is the count returned.
	auto it = std::remove(m_s.begin(), m_s.end(), ch);
	int n = static_cast<int>(m_s.end() - it);
	m_s.erase(it, m_s.end());
	return n;
}

int CString::Insert(int index, const char* text)
{
	m_s.insert(Clamp(index, m_s.size()), text ? text : "");
	return GetLength();
}

int CString::Delete(int index, int count)
{
	size_t i = Clamp(index, m_s.size());
	m_s.erase(i, Clamp(count, m_s.size() - i));
	return GetLength();
}

CString& CString::MakeUpper() { m_s = Utf8ToUpper(m_s); return *this; }
CString& CString::MakeLower() { m_s = Utf8ToLower(m_s); return *this; }

CString& CString::TrimLeft()
{
	size_t i = 0;
	while (i < m_s.size() && IsBlank(m_s[i]))
		++i;
	m_s.erase(0, i);
	return *this;
}

CString& CString::TrimRight()
{
	while (!m_s.empty() && IsBlank(m_s.back()))
		m_s.pop_back();
	return *this;
}

// Right is trimmed first, so the left trim shifts fewer bytes.
CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft(char ch)
{
	// When every byte equals ch, find_first_not_of returns npos, and the min makes it erase the
	// whole string.
	m_s.erase(0, std::min(m_s.find_first_not_of(ch), m_s.size()));
	return *this;
}

CString& CString::TrimRight(char ch)
{
	while (!m_s.empty() && m_s.back() == ch)
		m_s.pop_back();
	return *this;
}

CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }

int CString::Compare(const char* s) const
{
	int c = m_s.compare(s ? s : "");
	// The result is reduced to -1, 0 or 1, whatever magnitude std::string::compare gives.
	return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CString::CompareNoCase(const char* s) const
{
	return Utf8CompareNoCase(m_s, s ? s : "");
}

size_t Utf8Offset(std::string_view s, int nChars)
{
	size_t i = 0;
	// Each step skips one lead byte and its continuation bytes. For "perché", nChars 6 gives 7
	// bytes.
	for (; i < s.size() && nChars > 0; --nChars)
		// A character is a lead byte and the continuation bytes (10xxxxxx) after it.
		for (++i; i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; ++i)
		{
		}
	return i;
}

int CString::GetCharCount() const
{
	int n = 0;
	// Each character has exactly one byte that is not a continuation byte.
	for (unsigned char c : m_s)
		n += (c & 0xC0) != 0x80;
	return n;
}

CString CString::MidChars(int first, int count) const
{
	// A negative first counts from the start.
	const size_t from = Utf8Offset(m_s, std::max(first, 0));
	if (count < 0)
		return CString(m_s.substr(from));
	// count is measured from the start offset, not from the beginning of the string.
	const size_t to = from + Utf8Offset(std::string_view(m_s).substr(from), count);
	return CString(m_s.substr(from, to - from));
}
