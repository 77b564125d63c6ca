#pragma once

#include <cstddef>
#include <string>

#include "processing/TypeCriterion.h"

namespace qorvane {

/// The six export modes; all but the first remove what they write from the list.
enum class ExportMode {
    All,     ///< "导出全部号码": one file, the list unchanged
    Batches, ///< "分批导出号码" / "分类导出号码": files of `batchSize` numbers
    Prefix,  ///< "按号码段导出": one file per leading `prefixLength` characters
    Repeat,  ///< "按重复次数导出": one file per repetition level
    Region,  ///< "按地区分类导出": one file per region of the numbers' 7-digit segments
    Type,    ///< "按运营商导出": one file of one carrier's numbers or of a segment range
};

/// One export: the mode, where its files go and the mode's choices.
struct ExportRequest {
    ExportMode mode = ExportMode::All;
    /// Every file is named this followed by a suffix (see exportBaseName).
    std::string base;
    std::size_t batchSize = 5000; ///< Batches: at least 1
    bool autoBatch = true;        ///< Batches: false writes the first batch only
    std::size_t prefixLength = 3; ///< Prefix: 0 exports nothing
    TypeCriterion type;           ///< Type
    /// Modes All and Type count their progress in hundreds of numbers.
    bool progressInHundreds = false;

    bool consumes() const { return mode != ExportMode::All; }
};

} // namespace qorvane
