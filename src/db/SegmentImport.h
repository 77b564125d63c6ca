#pragma once

#include <cstddef>
#include <filesystem>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/ProgramDir.h"
#include "db/Database.h"
#include "db/SegmentFile.h"
#include "numbers/NumberRules.h"

namespace qorvane {

/// What an import of a segment file did.
struct SegmentImportReport {
    enum class Outcome {
        Imported, ///< the file's segments are in 手机分类 (those of known places)
        Nothing,  ///< the file was sound, but none of its places is a known region
        Refused,  ///< the file, the database or a stop: nothing changed (error says why)
    };
    Outcome outcome = Outcome::Refused;
    SegmentFileError error;

    std::filesystem::path file; ///< absolute
    SegmentFileFormat format = SegmentFileFormat::TextTable;
    std::string version;     ///< a phone.dat's version text
    std::size_t entries = 0; ///< segments in the file
    std::size_t added = 0;   ///< segments 手机分类 did not hold before
    std::size_t replaced = 0;
    /// Segments left out because their place is no region of the tree, and the first of those
    /// places ("省份|城市") with their segments, most first.
    std::size_t skipped = 0;
    std::size_t skippedPlaces = 0;
    std::vector<std::pair<std::string, std::size_t>> firstSkipped;

    std::size_t stored() const { return added + replaced; }
};

/// How many places without a region a report names.
inline constexpr std::size_t kSkippedPlacesShown = 5;

/// Reads a segment file (phone.dat or a text table, by content) and merges it into 手机分类 of
/// the folder's data.mdb in one transaction: each segment of a known place replaces the row of
/// the same segment or adds one; other rows stay, and so do the task tables. The segments are
/// also kept in 导入号段 (with the import in 号段来源), from where every data upgrade lays them
/// again over the shipped rows. Places are matched to the regions of add.dat (RegionMatcher);
/// a carrier the file does not give comes from the prefixes of `rules`, else "其他". A damaged
/// file, a failure or a stop leaves data.mdb as it was.
SegmentImportReport importSegmentFile(const ProgramDir& dir, const std::filesystem::path& file,
                                      const NumberRules& rules, std::stop_token stop = {});
/// The same with the file already read (readSegmentFile): the command line reads it before it
/// lets Ctrl-C stop the work.
SegmentImportReport importSegments(const ProgramDir& dir, const std::filesystem::path& file,
                                   SegmentFileRead read, const NumberRules& rules,
                                   std::stop_token stop = {});

/// Lays the rows of 导入号段, if there are any, over 手机分类 of `db`: the upgrade calls this
/// after it has replaced the shipped rows, inside its transaction.
bool layImportedSegments(Database& db);

/// The window's message for a report, in Chinese.
std::string segmentImportMessage(const SegmentImportReport& report);

} // namespace qorvane
