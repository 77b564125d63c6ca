#pragma once

#include "numbers/AppContext.h"
#include "processing/ui/ExportGroup.h"

class QAbstractButton;

namespace qorvane {

class ProcessingPage;

/// The controls of the group "导出号码", as the page makes them.
struct ProcessingExportControls {
    ExportButtons buttons; ///< `按钮24` … `按钮29`
    /// `单选框1`: checked, the buttons export the 原始号码 list; otherwise the 目标号码 list.
    QAbstractButton* original = nullptr;
};

/// Connects the group "导出号码" of the page "处理重复号码" to its export modes, with `进度条1`
/// as their bar. The group is a child of the page.
ExportGroup* attachProcessingExports(AppContext& context, ProcessingPage& page,
                                     const ProcessingExportControls& controls);

} // namespace qorvane
