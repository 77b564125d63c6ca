#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/ProgramDir.h"

namespace qorvane {

inline constexpr const char* kRegionFileName = "add.dat";

/// The regions of the segment picker: provinces in file order, each with its cities in display
/// order. add.dat holds one province per line: its name, then its cities, separated by single
/// spaces.
struct RegionTree {
    struct Province {
        std::string name;
        std::vector<std::string> cities;

        bool operator==(const Province&) const = default;
    };

    std::vector<Province> provinces;

    /// Reads the tree from decoded text. Lines end at CR LF, LF or CR; names are trimmed of
    /// blanks; empty names and empty lines are skipped.
    static RegionTree parse(std::string_view text);
    /// add.dat of the program folder, GBK or UTF-8; empty when missing, unreadable, not a
    /// regular file or past 16 MiB.
    static RegionTree load(const ProgramDir& dir);
};

} // namespace qorvane
