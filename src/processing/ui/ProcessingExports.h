#pragma once

#include "numbers/AppContext.h"

namespace qorvane {

class ExportGroup;
class ProcessingPage;

/// Connects the group "导出号码" of the page "处理重复号码": `按钮24` … `按钮29` export the
/// 原始号码 list while `单选框1` is selected and the 目标号码 list otherwise, with `进度条1` as
/// their bar. The group is a child of the page.
ExportGroup* attachProcessingExports(AppContext& context, ProcessingPage& page);

} // namespace qorvane
