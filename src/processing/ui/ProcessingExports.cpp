#include "processing/ui/ProcessingExports.h"

#include <QPushButton>
#include <QRadioButton>

#include "processing/ui/ExportGroup.h"
#include "processing/ui/ProcessingPage.h"

namespace qorvane {

ExportGroup* attachProcessingExports(AppContext& context, ProcessingPage& page)
{
    auto button = [&page](const char* name) {
        return page.findChild<QPushButton*>(QString::fromUtf8(name));
    };
    ExportButtons buttons;
    buttons.all = button("按钮24");
    buttons.batches = button("按钮25");
    buttons.type = button("按钮26");
    buttons.region = button("按钮27");
    buttons.repeat = button("按钮28");
    buttons.prefix = button("按钮29");
    auto* original = page.findChild<QRadioButton*>(QStringLiteral("单选框1"));

    auto* group = new ExportGroup(context, &page, buttons, page.progressBar(), [&page, original] {
        const bool fromOriginal = original && original->isChecked();
        const ListSide side = fromOriginal ? ListSide::Original : ListSide::Target;
        ExportTarget target;
        target.model = &page.listModel(side);
        target.source = fromOriginal ? ExportSource::originalList() : ExportSource::targetList();
        target.setCountLabel = [&page, side](const std::string& text) {
            page.setCountLabel(side, text);
        };
        return target;
    });
    group->setBusyCheck(
        [&page] { return page.isBusy(ListSide::Original) || page.isBusy(ListSide::Target); });
    return group;
}

} // namespace qorvane
