#include "crawl/PageText.h"

#include "base/Encoding.h"
#include "crawl/HtmlTags.h"

namespace qorvane {
namespace {

bool named(const char* charset, std::string_view name)
{
    return charset && name == charset;
}

} // namespace

std::string decodePage(std::string body, std::string_view contentType)
{
    // A byte order mark is surer than any label; browsers take it first too.
    const std::string_view bytes(body);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return replaceInvalidUtf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return charsetToUtf8(bytes.substr(2), "UTF-16LE");
    if (bytes.starts_with("\xFE\xFF"))
        return charsetToUtf8(bytes.substr(2), "UTF-16BE");

    const char* charset = charsetOfLabel(charsetParameter(contentType));
    if (!charset) {
        charset = charsetOfLabel(metaCharset(bytes));
        // A page whose markup could be read byte by byte is not UTF-16, whatever it says.
        if (named(charset, "UTF-16LE") || named(charset, "UTF-16BE"))
            charset = "UTF-8";
    }
    if (!charset) {
        if (isValidUtf8(bytes))
            return body;
        charset = guessMultiByteCharset(bytes);
        if (!charset)
            charset = "GB18030";
    }
    if (named(charset, "UTF-8") && isValidUtf8(bytes))
        return body;
    return charsetToUtf8(bytes, charset);
}

} // namespace qorvane
