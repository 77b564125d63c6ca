#pragma once

#include "base/CommandIo.h"

namespace qorvane {

/// `qorvane segments REGION [--carrier 移动|联通|电信] [--range LOW HIGH]`: the segments the
/// segment picker lists for a sub-region, one per line, ascending. A region no row of 手机分类
/// lies in is refused (exit 1).
int runSegmentsCommand(std::span<const std::string> args, CommandIo& io);

/// `qorvane lookup NUMBER…`: each number with the 省份 and 手机类型 of its segment, tab-separated,
/// or with "其他" when the segment is not in 手机分类; a carrier the table does not give comes
/// from sys.ini's prefixes.
int runLookupCommand(std::span<const std::string> args, CommandIo& io);

} // namespace qorvane
