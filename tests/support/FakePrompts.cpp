/*
 * Provides test doubles for the prompt interfaces that record what the logic asked and answer from
 * queues the test fills in advance. Each message box or file dialog call takes the next scripted
 * answer and falls back to a default once its queue is empty.
 */
#include "support/FakePrompts.h"

namespace qorvane::test {

MessageAnswer FakeMessageBox::show(const std::string& text, MessageIcon icon,
                                   MessageButtons buttons, const std::string& title)
{
    // The message is recorded before whileShown runs, so both the hook and later texts() see it.
    shown.push_back({text, icon, buttons, title});
    if (whileShown)
        whileShown(shown.back());
    if (!m_answers.empty()) {
        MessageAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    return asksYesOrNo(buttons) ? MessageAnswer::Yes : MessageAnswer::Ok;
}

std::vector<std::string> FakeMessageBox::texts() const
{
    std::vector<std::string> texts;
    for (const auto& m : shown)
        texts.push_back(m.text);
    return texts;
}

std::vector<std::string> FakeFileDialogs::take()
{
    if (nextPaths.empty())
        return {};
    auto paths = nextPaths.front();
    nextPaths.pop_front();
    return paths;
}

std::string FakeFileDialogs::openFile(const std::vector<FileFilter>& filters)
{
    filtersAsked.push_back(filters);
    auto paths = take();
    // When a scripted entry has several paths, openFile gets only the first.
    return paths.empty() ? std::string() : paths.front();
}

std::vector<std::string> FakeFileDialogs::openFiles(const std::vector<FileFilter>& filters)
{
    filtersAsked.push_back(filters);
    return take();
}

std::string FakeFileDialogs::saveFile(const std::vector<FileFilter>& filters, const std::string&)
{
    filtersAsked.push_back(filters);
    auto paths = take();
    return paths.empty() ? std::string() : paths.front();
}

bool FakeClipboard::setText(const std::string& text)
{
    // On failure, contents keep their old value.
    if (failWrites)
        return false;
    contents = text;
    return true;
}

} // namespace qorvane::test
