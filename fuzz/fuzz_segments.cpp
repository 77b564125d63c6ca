// A segment file (phone.dat or a text table) on any bytes, and its places matched to regions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "db/RegionMatcher.h"
#include "db/SegmentFile.h"

using namespace qorvane;

// Checks what parseSegmentFile makes of any bytes: a refusal must carry both reasons, and an
// accepted file must have entries in bounds whose places all exist, with places in UTF-8 that
// match only regions named here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const SegmentFileRead read = parseSegmentFile(bytes);
    if (!read.file) {
        fuzz::check(!read.error.reason.empty() && !read.error.chineseReason.empty(),
                    "a refusal without its reason");
        return 0;
    }
    // Static, so the tree and matcher are built once and reused across inputs; these three region
    // names are the only ones a match may give.
    static const RegionMatcher matcher(RegionTree::parse("北京 北京\r\n江苏 南京 淮安\r\n"),
                                       {{"北京市", 2}, {"江苏省南京市", 1}, {"江苏省淮安市", 1}});
    const SegmentFile& file = *read.file;
    // At least one entry and at most kMaxSegmentEntries.
    fuzz::check(!file.entries.empty() && file.entries.size() <= kMaxSegmentEntries,
                "entries out of bounds");
    for (const SegmentFileEntry& entry : file.entries) {
        // A segment is a seven-digit number from 1000000 to 1999999.
        fuzz::check(entry.segment >= 1000000 && entry.segment <= 1999999, "not a segment");
        // An entry's place is an index into file.places.
        fuzz::check(entry.place < file.places.size(), "place out of range");
    }
    for (const SegmentPlace& place : file.places) {
        fuzz::check(isValidUtf8(place.province) && isValidUtf8(place.city), "place not UTF-8");
        // A place that matches no region is allowed; only a match is checked.
        if (const auto region = matcher.match(place.province, place.city))
            fuzz::check(*region == "北京市" || *region == "江苏省南京市" ||
                            *region == "江苏省淮安市",
                        "a region made up");
    }
    return 0;
}
