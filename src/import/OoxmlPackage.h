#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "import/ImportError.h"
#include "import/ZipArchive.h"

namespace pugi {
class xml_node;
}

namespace qorvane {

/// An Office Open XML package (.xlsx, .docx): its parts and the relationships between them.
class OoxmlPackage {
public:
    struct Relationship {
        std::string id;
        std::string type;   // the last segment of the type URI: "worksheet", "sharedStrings", ...
        std::string target; // the part's name inside the archive
    };

    /// WrongFormat when the file is no zip archive or has no main part.
    ImportError open(const std::filesystem::path& path);

    /// The main part: "xl/workbook.xml" or "word/document.xml" in files Office writes.
    const std::string& mainPart() const { return m_mainPart; }

    /// The relationships of `part`; a missing relationship part gives an empty list.
    ImportError relationships(const std::string& part, std::vector<Relationship>& out);

    ImportError read(const std::string& part, std::string& out, std::uint64_t limit);

private:
    ZipArchive m_zip;
    std::string m_mainPart;
};

/// The name of an XML element or attribute without its namespace prefix.
std::string_view localName(const char* name);

/// The attribute of `node` with this local name (any prefix), or an empty attribute.
std::string_view attributeOf(const pugi::xml_node& node, std::string_view local);

/// Walks the children of the first element `container` of `xml` a few megabytes at a time,
/// parsing each run of whole `child` elements as an XML fragment, so a sheet of a million rows
/// never becomes one huge tree. `onChunk` gets the fragment's root; returning false stops the
/// walk with Stopped. A missing container is an empty walk. A child is never cut, so one child
/// larger than `maxChildBytes` would make a fragment that large: TooLarge.
ImportError forEachXmlChunk(std::string_view xml, std::string_view container,
                            std::string_view child,
                            const std::function<bool(const pugi::xml_node&)>& onChunk,
                            std::size_t maxChildBytes = static_cast<std::size_t>(-1));

} // namespace qorvane
