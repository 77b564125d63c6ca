// The XML inside .xlsx and .docx packages. Mutating a real package mostly breaks its compressed
// data or its checksums, so the input here is a list of parts in plain text, each opened by a
// line "@@ name", which this target packs (stored, with correct checksums) into a package and
// then reads both as a workbook and as a document.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>
#include <zip.h>

#include "FuzzSupport.h"
#include "import/ImportFormat.h"

using namespace qorvane;

namespace {

struct Part {
    std::string name;
    std::string_view bytes;
};

std::vector<Part> partsOf(std::string_view input)
{
    // A package with more parts than this teaches nothing more.
    constexpr std::size_t kMaxParts = 64;
    std::vector<Part> parts;
    std::size_t at = input.starts_with("@@ ") ? 0 : input.find("\n@@ ");
    while (at != std::string_view::npos && parts.size() < kMaxParts) {
        if (input[at] == '\n')
            ++at;
        const std::size_t nameEnd = input.find('\n', at);
        if (nameEnd == std::string_view::npos)
            break;
        const std::size_t next = input.find("\n@@ ", nameEnd);
        const std::size_t end = next == std::string_view::npos ? input.size() : next;
        std::string name(input.substr(at + 3, nameEnd - at - 3));
        if (!name.empty())
            parts.push_back({std::move(name), input.substr(nameEnd + 1, end - nameEnd - 1)});
        at = next;
    }
    return parts;
}

/// Packs `parts` into the package at `path`; false when libzip refuses one (a bad name).
bool writePackage(const std::string& path, const std::vector<Part>& parts)
{
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        fuzz::fail("zip_open");
    for (const Part& part : parts) {
        zip_source_t* source = zip_source_buffer(zip, part.bytes.data(), part.bytes.size(), 0);
        if (!source)
            fuzz::fail("zip_source_buffer");
        const zip_int64_t index =
            zip_file_add(zip, part.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::useOwnTemporaryFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = std::string(std::getenv("TMPDIR")) + "/package.zip";
    const std::vector<Part> parts =
        partsOf(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!writePackage(path, parts))
        return 0;
    for (ImportFormat format : {ImportFormat::Xlsx, ImportFormat::Docx}) {
        fuzz::CheckingSink sink;
        (void)readImportFile(path, format, sink);
        sink.checkRunningText();
    }
    return 0;
}
