/*
 * Opens an Office Open XML package held in a zip archive. open reads the package-level
 * relationships to find the main part. relationships turns a part's .rels file into resolved part
 * names, and read fetches a part while reporting a missing one as damage. forEachXmlChunk walks
 * the children of one container element in slices of about kChunkBytes, cutting only after a
 * child's end tag and parsing each slice as its own pugixml fragment. This keeps memory near one
 * slice plus one child. open has to run first, since the other members go through m_zip.
 */
#include "import/OoxmlPackage.h"

#include <pugixml.hpp>

#include "import/ImportLimits.h"

namespace qorvane {
namespace {

// Upper bound on the bytes read for one .rels part (4 MiB).
constexpr std::uint64_t kMaxRelationshipsBytes = 4u << 20;
// Target slice size: a slice ends after the first child end tag found at or past this many bytes.
constexpr std::size_t kChunkBytes = 4u << 20;
// Fragment parsing allows several top-level elements in one buffer, and entities and CDATA are
// still decoded.
constexpr unsigned kFragmentOptions =
    pugi::parse_fragment | pugi::parse_escapes | pugi::parse_cdata;

/// "xl/worksheets/../sharedStrings.xml" → "xl/sharedStrings.xml".
std::string normalizePartName(std::string_view name)
{
    std::vector<std::string_view> parts;
    // Empty and "." segments are dropped, and ".." removes the last kept segment; at the root it
    // is simply dropped, so "/xl/../a.xml" gives "a.xml".
    while (!name.empty()) {
        std::size_t slash = name.find('/');
        std::string_view segment = name.substr(0, slash);
        name = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(segment);
    }
    std::string out;
    for (auto segment : parts) {
        if (!out.empty())
            out += '/';
        out += segment;
    }
    return out;
}

std::string folderOf(const std::string& part)
{
    std::size_t slash = part.rfind('/');
    // Keeps the trailing slash, so "xl/workbook.xml" gives "xl/" and a root-level name gives "",
    // ready for plain concatenation.
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

bool isNameChar(char c)
{
    // Ends a tag name at whitespace, '>' or '/', so "<sheetData/>" yields the name "sheetData".
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '>' && c != '/';
}

/// Where the start tag beginning at `lt` ends (its '>'), skipping quoted attribute values.
std::size_t endOfTag(std::string_view xml, std::size_t lt)
{
    // Tracks the open quote so that a '>' inside an attribute value does not end the tag; an
    // unterminated tag gives npos.
    char quote = 0;
    for (std::size_t i = lt + 1; i < xml.size(); ++i) {
        char c = xml[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::string_view localName(const char* name)
{
    std::string_view n(name);
    std::size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::string_view attributeOf(const pugi::xml_node& node, std::string_view local)
{
    // The first attribute with a matching local name wins; a missing one yields an empty view,
    // which looks the same as an empty value.
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        if (localName(a.name()) == local)
            return a.value();
    }
    return {};
}

ImportError OoxmlPackage::open(const std::filesystem::path& path)
{
    if (ImportError error = m_zip.open(path); error != ImportError::None)
        return error;
    std::vector<Relationship> rels;
    // For the empty part name, folderOf gives "" and the name becomes "_rels/.rels", the
    // package-level relationships.
    if (ImportError error = relationships("", rels); error != ImportError::None)
        return error;
    for (const auto& r : rels) {
        // Only the first officeDocument relationship counts.
        if (r.type == "officeDocument") {
            m_mainPart = r.target;
            break;
        }
    }
    if (m_mainPart.empty() || !m_zip.contains(m_mainPart))
        return ImportError::WrongFormat;
    return ImportError::None;
}

ImportError OoxmlPackage::relationships(const std::string& part, std::vector<Relationship>& out)
{
    out.clear();
    const std::string folder = folderOf(part);
    // For example, "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
    const std::string relsName = folder + "_rels/" + part.substr(folder.size()) + ".rels";
    std::string xml;
    ImportError error = m_zip.read(relsName, xml, kMaxRelationshipsBytes);
    if (error != ImportError::None)
        return error;
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default))
        return ImportError::Damaged;
    for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
        // External targets are not parts inside the archive, so they are skipped.
        if (localName(r.name()) != "Relationship" || attributeOf(r, "TargetMode") == "External")
            continue;
        std::string_view type = attributeOf(r, "Type");
        std::string_view target = attributeOf(r, "Target");
        Relationship rel;
        rel.id = attributeOf(r, "Id");
        // When the type has no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole type
        // is kept.
        rel.type = type.substr(type.rfind('/') + 1);
        // A leading '/' means the name is package-absolute; otherwise it is relative to the source
        // part's folder, so "worksheets/sheet1.xml" from "xl/workbook.xml" becomes
        // "xl/worksheets/sheet1.xml".
        rel.target = target.starts_with('/') ? normalizePartName(target)
                                             : normalizePartName(folder + std::string(target));
        out.push_back(std::move(rel));
    }
    return ImportError::None;
}

ImportError OoxmlPackage::read(const std::string& part, std::string& out, std::uint64_t limit)
{
    ImportError error = m_zip.read(part, out, limit);
    // A part named by a relationship but missing from the archive: the package is broken.
    return error == ImportError::WrongFormat ? ImportError::Damaged : error;
}

ImportError forEachXmlChunk(std::string_view xml, std::string_view container,
                            std::string_view child,
                            const std::function<bool(const pugi::xml_node&)>& onChunk,
                            std::size_t maxChildBytes)
{
    // Finds the container's start tag.
    std::size_t at = 0;
    std::string qualified;
    std::size_t contentBegin = std::string_view::npos;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        std::size_t nameEnd = at + 1;
        while (nameEnd < xml.size() && isNameChar(xml[nameEnd]))
            ++nameEnd;
        std::string_view name = xml.substr(at + 1, nameEnd - at - 1);
        std::size_t colon = name.rfind(':');
        std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        std::size_t gt = endOfTag(xml, at);
        if (gt == std::string_view::npos)
            return ImportError::Damaged;
        if (local == container && !name.starts_with('/')) {
            // A '/' just before '>' marks a self-closing container, which has no children.
            if (xml[gt - 1] == '/')
                return ImportError::None; // an empty container
            // Keeps the prefix so the search for the end tag below matches the same qualified
            // name.
            qualified = name;
            contentBegin = gt + 1;
            break;
        }
        at = gt + 1;
    }
    if (contentBegin == std::string_view::npos)
        return ImportError::None;
    // Uses the last end tag of that name, so the content runs to the end of the container.
    const std::size_t contentEnd = xml.rfind("</" + qualified);
    if (contentEnd == std::string_view::npos || contentEnd < contentBegin)
        return ImportError::Damaged;

    std::string prefix;
    if (std::size_t colon = qualified.rfind(':'); colon != std::string::npos)
        prefix = qualified.substr(0, colon + 1);
    // The child end tag carries the container's prefix: container "x:sheetData" with child "row"
    // gives "</x:row>".
    const std::string childEnd = "</" + prefix + std::string(child) + ">";
    std::size_t begin = contentBegin;
    while (begin < contentEnd) {
        std::size_t end = contentEnd;
        // With kChunkBytes or less left, the rest of the content becomes a single final slice.
        if (contentEnd - begin > kChunkBytes) {
            // The search starts kChunkBytes into the slice; if no child end tag appears before
            // contentEnd, the slice runs to contentEnd.
            std::size_t close = xml.find(childEnd, begin + kChunkBytes);
            if (close != std::string_view::npos && close < contentEnd)
                end = close + childEnd.size();
        }
        // Whole children up to the chunk's size, then the one that runs past it: a fragment
        // this much longer holds a child past the bound (or no end tag at all).
        if (end - begin > kChunkBytes && end - begin - kChunkBytes > maxChildBytes)
            return ImportError::TooLarge;
        pugi::xml_document fragment;
        if (!fragment.load_buffer(xml.data() + begin, end - begin, kFragmentOptions,
                                  pugi::encoding_utf8))
            return ImportError::Damaged;
        // A false return from the callback ends the walk, with no further slices parsed.
        if (!onChunk(fragment))
            return ImportError::Stopped;
        // The next slice starts just after the end tag that closed this one.
        begin = end;
    }
    return ImportError::None;
}

} // namespace qorvane
