/*
 * Compiles XPath 1.0 expressions with libxml2 and evaluates them over HTML pages parsed in
 * recovery mode, giving back trimmed, non-empty texts. A thread_local pointer, set by ErrorScope
 * for the length of one call, sends libxml2's generic error messages into the caller's string
 * during compile and drops them during select. Compiled owns the compiled expression and frees it.
 * The unique_ptr deleters free the result, context and document in reverse order of creation on
 * every return path. initHtmlParser runs xmlInitParser once per process, before any parse.
 */
#include "crawl/HtmlXPath.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <libxml/HTMLparser.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <mutex>

namespace qorvane {
namespace {

/// Work an evaluation may do, in libxml2's steps: a thousand times what an engine's expression
/// needs on a large page, yet an end for an expression that would walk a hostile tree for ever.
constexpr unsigned long kOperationLimit = 50'000'000;

/// libxml2 writes its complaints to standard error unless told otherwise; here they are
/// gathered, per thread, for the caller to show or drop.
thread_local std::string* t_errors = nullptr;

// Each message is formatted into a 512-byte buffer, so a longer one is cut short. Once more than
// 4096 bytes are gathered, later messages are dropped.
void gatherError(void*, const char* format, ...)
{
    if (!t_errors || t_errors->size() > 4096)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    *t_errors += line;
}

/// Routes this thread's libxml2 complaints into `errors` (or nowhere) while it lives.
class ErrorScope {
public:
    explicit ErrorScope(std::string* errors)
    {
        t_errors = errors;
        xmlSetGenericErrorFunc(nullptr, &gatherError);
        // Clearing the structured handler leaves the generic one in charge of reporting.
        xmlSetStructuredErrorFunc(nullptr, nullptr);
    }
    // Only the pointer is reset; gatherError stays installed and, finding it null, drops messages.
    ~ErrorScope() { t_errors = nullptr; }
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;
};

// Strips ASCII blanks at both ends only; null gives an empty string. For example, "  a b\n" gives
// "a b".
std::string trimmed(const xmlChar* text)
{
    if (!text)
        return {};
    std::string_view view(reinterpret_cast<const char*>(text));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!view.empty() && blank(view.front()))
        view.remove_prefix(1);
    while (!view.empty() && blank(view.back()))
        view.remove_suffix(1);
    return std::string(view);
}

std::string nodeText(xmlNodePtr node)
{
    // For an attribute this is its value; for an element, all the text beneath it. The copy is
    // freed here.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = trimmed(content);
    xmlFree(content);
    return text;
}

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct ContextFree {
    void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};
struct ObjectFree {
    void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};

} // namespace

struct HtmlXPath::Compiled {
    xmlXPathCompExprPtr expression = nullptr;
    ~Compiled() { xmlXPathFreeCompExpr(expression); }
};

void initHtmlParser()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

std::optional<HtmlXPath> HtmlXPath::compile(std::string_view expression, std::string* error)
{
    initHtmlParser();
    std::string errors;
    ErrorScope scope(&errors);
    const std::string text(expression);
    auto compiled = std::make_unique<Compiled>();
    compiled->expression = xmlXPathCompile(reinterpret_cast<const xmlChar*>(text.c_str()));
    // c_str() ends at an embedded NUL, so libxml2 compiled only a prefix; such input is refused
    // even when that prefix compiles.
    if (!compiled->expression || text.find('\0') != std::string::npos) {
        if (error) {
            while (!errors.empty() && (errors.back() == '\n' || errors.back() == ' '))
                errors.pop_back();
            *error = errors.empty() ? "not an XPath expression" : errors;
        }
        return std::nullopt;
    }
    return HtmlXPath(std::move(compiled));
}

HtmlXPath::HtmlXPath(std::unique_ptr<Compiled> compiled)
    : m_compiled(std::move(compiled))
{
}

HtmlXPath::HtmlXPath(HtmlXPath&&) noexcept = default;
HtmlXPath& HtmlXPath::operator=(HtmlXPath&&) noexcept = default;
HtmlXPath::~HtmlXPath() = default;

std::vector<std::string> HtmlXPath::select(std::string_view html, std::size_t limit) const
{
    std::vector<std::string> texts;
    // htmlReadMemory takes an int length, so longer pages are refused. An empty page or a zero
    // limit returns before any parsing.
    if (html.empty() || html.size() > INT_MAX || limit == 0)
        return texts;
    ErrorScope scope(nullptr);
    // The page is UTF-8 already: what its <meta> says of its bytes no longer holds.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_NONET | HTML_PARSE_COMPACT | HTML_PARSE_IGNORE_ENC;
    std::unique_ptr<xmlDoc, DocFree> doc(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options));
    if (!doc)
        return texts;
    std::unique_ptr<xmlXPathContext, ContextFree> context(xmlXPathNewContext(doc.get()));
    if (!context)
        return texts;
    // Past this many steps the evaluation fails, the result is null and no texts come back.
    context->opLimit = kOperationLimit;
    std::unique_ptr<xmlXPathObject, ObjectFree> result(
        xmlXPathCompiledEval(m_compiled->expression, context.get()));
    if (!result)
        return texts;
    auto add = [&](std::string text) {
        // Empty texts are skipped and do not count toward the limit.
        if (!text.empty() && texts.size() < limit)
            texts.push_back(std::move(text));
    };
    switch (result->type) {
    case XPATH_NODESET:
        if (result->nodesetval) {
            // Stops at the limit so the remaining nodes' text is never built.
            for (int i = 0; i < result->nodesetval->nodeNr && texts.size() < limit; ++i)
                add(nodeText(result->nodesetval->nodeTab[i]));
        }
        break;
    case XPATH_STRING:
        add(trimmed(result->stringval));
        break;
    case XPATH_NUMBER:
    case XPATH_BOOLEAN: {
        // Cast by XPath's rules: a count of 3 gives "3", and true gives "true".
        xmlChar* text = xmlXPathCastToString(result.get());
        add(trimmed(text));
        xmlFree(text);
        break;
    }
    // Any other result type gives no text.
    default:
        break;
    }
    return texts;
}

} // namespace qorvane
