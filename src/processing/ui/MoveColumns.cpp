/*
 * Connects each column's up and down buttons to start(direction, column). start() checks that no
 * work runs, asks the column's dialog for a test, copies both lists into shared pointers and runs
 * moveMatching, or moveAll for "全部号码", on the worker. On success, finish() puts both worked copies
 * into the models. Either way it refreshes both count labels, thaws the page's buttons and emits
 * finished(). Down moves from the original list to the target list, and Up moves back.
 */
#include "processing/ui/MoveColumns.h"

#include <utility>

#include <QAbstractButton>

#include "base/ErrorReport.h"
#include "numbers/NumberListModel.h"
#include "processing/ListOperations.h"
#include "processing/ui/CombinationCriterionDialog.h"
#include "processing/ui/DigitCriterionDialog.h"
#include "processing/ui/ProcessingPage.h"
#include "processing/ui/TypeCriterionDialog.h"

namespace qorvane {
namespace {

// Down reads from the original list and Up from the target list; destinationSide gives the other
// side.
ListSide sourceSide(MoveDirection direction)
{
    return direction == MoveDirection::Down ? ListSide::Original : ListSide::Target;
}

ListSide destinationSide(MoveDirection direction)
{
    return direction == MoveDirection::Down ? ListSide::Target : ListSide::Original;
}

} // namespace

MoveColumns::MoveColumns(AppContext& context, ProcessingPage& page, const MoveButtons& buttons)
    : QObject(&page)
    , m_context(context)
    , m_page(page)
{
    setObjectName(QStringLiteral("moveColumns"));
    // Maps each column's button pair to its Column, so one loop connects all eight buttons.
    const std::pair<const MoveButtonPair&, Column> columns[] = {
        {buttons.digits, Column::Digits},
        {buttons.combination, Column::Combination},
        {buttons.type, Column::Type},
        {buttons.all, Column::All},
    };
    for (const auto& [pair, column] : columns) {
        const std::pair<QAbstractButton*, MoveDirection> ends[] = {
            {pair.up, MoveDirection::Up},
            {pair.down, MoveDirection::Down},
        };
        for (auto [button, direction] : ends) {
            // Null buttons are skipped.
            if (button) {
                connect(button, &QAbstractButton::clicked, this,
                        [this, direction, column] { start(direction, column); });
            }
        }
    }
}

void MoveColumns::refreshLabels()
{
    for (ListSide side : {ListSide::Target, ListSide::Original})
        m_page.setCountLabel(side, listCountLabel(side, m_page.listModel(side).list().size()));
}

void MoveColumns::start(MoveDirection direction, Column column)
{
    // Refuses while a move runs or either list has its own job running.
    if (m_busy || m_page.isBusy(ListSide::Original) || m_page.isBusy(ListSide::Target))
        return;
    NumberListModel& from = m_page.listModel(sourceSide(direction));
    NumberListModel& to = m_page.listModel(destinationSide(direction));
    MessageBox& messages = m_context.prompts.messages;
    if (from.list().empty()) {
        messages.show(std::string(emptySourceMessage(direction)), MessageIcon::Information);
        return;
    }

    // The test stays empty for "全部号码", and also when a dialog is cancelled; the column tells the
    // two cases apart below.
    Test test;
    if (column == Column::Digits) {
        if (auto criterion = DigitCriterionDialog::ask(&m_page))
            test = [c = *criterion](std::string_view t) { return c.matches(t); };
    } else if (column == Column::Combination) {
        if (auto criterion = CombinationCriterionDialog::ask(&m_page))
            test = [c = *criterion](std::string_view t) { return c.matches(t); };
    } else if (column == Column::Type) {
        if (auto criterion = TypeCriterionDialog::ask(messages, &m_page)) {
            // The rules are captured by value, so the test the worker calls carries its own rules.
            test = [c = *criterion, rules = m_context.rules](std::string_view t) {
                return c.matches(t, rules);
            };
        }
    }
    if (column != Column::All && !test) {
        refreshLabels(); // a cancelled dialog moves nothing and refreshes the labels
        return;
    }

    // Copied before the buttons go: copies that fail leave the page as it was.
    auto source = std::make_shared<NumberList>(from.list());
    auto destination = std::make_shared<NumberList>(to.list());
    // Busy and frozen only after both copies exist, so a failed copy never leaves the buttons
    // disabled.
    m_busy = true;
    m_freeze.freeze(&m_page);
    m_worker.run(
        [source, destination, test = std::move(test)](std::stop_token) {
            // An empty test can only come from the All column, so it means move every number.
            if (test)
                moveMatching(*source, *destination, test);
            else
                moveAll(*source, *destination);
        },
        [this, direction, source, destination] { finish(direction, source, destination, nullptr); },
        [this, direction](std::exception_ptr error) {
            // On error no copies are passed; finish() then leaves both models alone.
            finish(direction, nullptr, nullptr, std::move(error));
        });
}

void MoveColumns::finish(MoveDirection direction, std::shared_ptr<NumberList> from,
                         std::shared_ptr<NumberList> to, std::exception_ptr error)
{
    if (!error) {
        // Both sides are replaced together from the worker's copies, so a number never shows in
        // both lists or in neither.
        m_page.listModel(sourceSide(direction)).setList(std::move(*from));
        m_page.listModel(destinationSide(direction)).setList(std::move(*to));
    }
    // Runs on success and on error alike, so the labels always match the lists.
    refreshLabels();
    m_freeze.thaw();
    m_busy = false;
    if (error) // both lists stay as they were
        showRuntimeError(m_context.prompts.messages, error);
    emit finished();
}

} // namespace qorvane
