// Prints the ranges of code points a code may not hold (platform/plvgeneric/TypedInput.cpp,
// kInvisibleInCode): Unicode's control, format and separator classes but the plain space, and its
// default-ignorable code points, as the ICU at hand knows them.
//     g++ tools/unicode-refused-ranges.cpp -o /tmp/ranges -licuuc && /tmp/ranges
#include <unicode/uchar.h>

#include <cstdio>

int main()
{
	auto refused = [](UChar32 c) {
		if (c == 0x20)
			return false;
		const int t = u_charType(c);
		return t == U_CONTROL_CHAR || t == U_FORMAT_CHAR || t == U_SPACE_SEPARATOR || t == U_LINE_SEPARATOR ||
			   t == U_PARAGRAPH_SEPARATOR || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
	};
	UChar32 start = -1;
	for (UChar32 c = 0; c <= 0x110000; ++c)
	{
		const bool r = c <= 0x10FFFF && refused(c);
		if (r && start < 0)
			start = c;
		if (!r && start >= 0)
		{
			std::printf("{0x%04X, 0x%04X},\n", static_cast<unsigned>(start), static_cast<unsigned>(c - 1));
			start = -1;
		}
	}
	std::printf("// Unicode %s\n", U_UNICODE_VERSION);
}
