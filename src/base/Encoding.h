#pragma once

#include <string>
#include <string_view>

namespace qorvane {

/// The encodings texts arrive in at the program's edges. Inside, every text is UTF-8.
enum class TextEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Gb18030 };

bool isValidUtf8(std::string_view bytes);

/// `bytes` as UTF-8: each byte that starts no valid character becomes U+FFFD. Text taken from
/// a file that claims to be UTF-8 (an XML part, say) passes through here before it goes on.
std::string replaceInvalidUtf8(std::string_view bytes);

/// GB18030 is a superset of GBK and GB2312, so it reads all three. Invalid bytes become U+FFFD.
std::string gb18030ToUtf8(std::string_view bytes);
/// Characters GB18030 cannot hold (none in Unicode) would become '?'.
std::string utf8ToGb18030(std::string_view text);

/// UTF-8 as UTF-16 code units; invalid bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

/// Converts `bytes` in `from` to UTF-8 (a BOM, if any, is dropped).
std::string toUtf8(std::string_view bytes, TextEncoding from);
/// Converts UTF-8 `text` to `to`, writing a BOM for the BOM-carrying encodings.
std::string fromUtf8(std::string_view text, TextEncoding to);

/// Tells the encoding of bytes from outside: a BOM first (UTF-8's only when UTF-8 follows it),
/// then valid UTF-8, then a guess by uchardet, with GB18030 as the fallback (the encoding of the
/// Windows programs our users had).
TextEncoding detectEncoding(std::string_view bytes);

/// detectEncoding + toUtf8.
std::string decodeText(std::string_view bytes);

} // namespace qorvane
