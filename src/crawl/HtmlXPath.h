#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvane {

/// An XPath 1.0 expression, compiled once, that picks texts out of HTML pages: libxml2's HTML
/// parser reads the page as a browser would forgive it, and its XPath engine evaluates the
/// expression over the tree. An expression is used by one thread at a time.
class HtmlXPath {
public:
    /// The expression compiled; nullopt when it does not compile, `error` (if given) then says
    /// why in libxml2's words.
    static std::optional<HtmlXPath> compile(std::string_view expression,
                                            std::string* error = nullptr);

    HtmlXPath(HtmlXPath&&) noexcept;
    HtmlXPath& operator=(HtmlXPath&&) noexcept;
    ~HtmlXPath();

    /// The texts of what the expression selects on `html` (UTF-8), in document order: an
    /// attribute's value, an element's text, a text node; each without the blanks around it,
    /// empty ones left out, at most `limit` of them. An expression that gives a string, a
    /// number or a truth value gives that one text.
    std::vector<std::string> select(std::string_view html, std::size_t limit) const;

private:
    struct Compiled;
    explicit HtmlXPath(std::unique_ptr<Compiled> compiled);
    std::unique_ptr<Compiled> m_compiled;
};

/// Makes libxml2 ready for use on several threads; call it before the first thread that parses
/// (compile calls it too, for the single-threaded cases). Idempotent.
void initHtmlParser();

} // namespace qorvane
