/*
 * Creates the page's ExportGroup with a target callback that reads the "原始号码" radio at each click,
 * and a busy check that ignores export clicks while either list runs its own job.
 */
#include "processing/ui/ProcessingExports.h"

#include <QAbstractButton>

#include "processing/ui/ProcessingPage.h"

namespace qorvane {

ExportGroup* attachProcessingExports(AppContext& context, ProcessingPage& page,
                                     const ProcessingExportControls& controls)
{
    auto* group = new ExportGroup(
        context, &page, controls.buttons, page.progressBar(),
        [&page, original = controls.original] {
            // A null or unchecked radio exports the target list.
            const bool fromOriginal = original && original->isChecked();
            const ListSide side = fromOriginal ? ListSide::Original : ListSide::Target;
            ExportTarget target;
            target.model = &page.listModel(side);
            target.source =
                fromOriginal ? ExportSource::originalList() : ExportSource::targetList();
            // Captures the side, so a consuming export updates the label of the list it read.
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
