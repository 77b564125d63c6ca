#include "import/DocxReader.h"

#include <pugixml.hpp>

#include "base/Encoding.h"
#include "import/ImportLimits.h"
#include "import/OoxmlPackage.h"

namespace qorvane {
namespace {

// The document becomes one tree: bounded more tightly than a sheet, which is read in chunks.
constexpr std::uint64_t kMaxDocumentBytes = 128u << 20;
constexpr std::size_t kFlushBytes = 1u << 20;

} // namespace

ImportError readDocx(const std::filesystem::path& path, TextSink& sink)
{
    OoxmlPackage package;
    if (ImportError error = package.open(path); error != ImportError::None)
        return error;
    std::string xml;
    if (ImportError error = package.read(package.mainPart(), xml, kMaxDocumentBytes);
        error != ImportError::None)
        return error;
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(xml.data(), xml.size(),
                                 pugi::parse_escapes | pugi::parse_cdata | pugi::parse_ws_pcdata))
        return ImportError::Damaged;
    pugi::xml_node body = doc.document_element();
    if (localName(body.name()) != "document")
        return ImportError::WrongFormat;

    // Walks the tree without recursion: a hostile file may nest elements very deeply.
    std::string text;
    pugi::xml_node node = body.first_child();
    while (node) {
        std::string_view name = localName(node.name());
        bool descend = node.type() == pugi::node_element;
        if (name == "t") {
            text += node.child_value();
            descend = false;
        } else if (name == "tab") {
            text += '\t';
        } else if (name == "br" || name == "cr") {
            text += '\n';
        } else if (name == "Fallback" || name == "delText" || name == "instrText") {
            // The fallback repeats a text box's text for old readers; deleted text and field
            // codes are not part of the text Word shows.
            descend = false;
        }
        if (descend && node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Leaves the node, and every parent it was the last child of.
        while (node && node != body) {
            if (localName(node.name()) == "p")
                text += '\n';
            if (node.next_sibling()) {
                node = node.next_sibling();
                break;
            }
            node = node.parent();
        }
        if (node == body)
            break;
        if (text.size() >= kFlushBytes) {
            if (sink.stopRequested())
                return ImportError::Stopped;
            // pugixml hands on the bytes of a part that is not UTF-8, and a character
            // reference to a surrogate as one: neither may reach the sink.
            sink.text(replaceInvalidUtf8(text));
            text.clear();
        }
    }
    sink.text(replaceInvalidUtf8(text));
    return ImportError::None;
}

} // namespace qorvane
