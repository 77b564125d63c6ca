#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/Prompts.h"

namespace qorvane::test {

/// Records every message shown and answers from a script (Yes/Ok when the script is empty).
class FakeMessageBox : public MessageBox {
public:
    struct Shown {
        std::string text;
        MessageIcon icon;
        MessageButtons buttons;
        std::string title;
    };

    MessageAnswer show(const std::string& text, MessageIcon icon, MessageButtons buttons,
                       const std::string& title) override;
    void answerNext(MessageAnswer answer) { m_answers.push_back(answer); }
    /// The texts shown so far, in order: what most tests compare.
    std::vector<std::string> texts() const;

    std::vector<Shown> shown;
    /// Runs while a message is up, before it is answered: what holds while the user reads it.
    std::function<void(const Shown&)> whileShown;

private:
    std::deque<MessageAnswer> m_answers;
};

/// Hands out scripted paths; an empty script means the user cancelled.
class FakeFileDialogs : public FileDialogs {
public:
    std::string openFile(const std::vector<FileFilter>& filters) override;
    std::vector<std::string> openFiles(const std::vector<FileFilter>& filters) override;
    std::string saveFile(const std::vector<FileFilter>& filters,
                         const std::string& initialDir) override;

    std::deque<std::vector<std::string>> nextPaths;
    std::vector<std::vector<FileFilter>> filtersAsked;

private:
    std::vector<std::string> take();
};

class FakeClipboard : public Clipboard {
public:
    std::string text() override { return contents; }
    bool setText(const std::string& text) override;
    std::string contents;
    bool failWrites = false;
};

class FakeBrowser : public Browser {
public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

class FakeProgress : public Progress {
public:
    void setMaximum(std::int64_t m) override { maximum = m; }
    void setPosition(std::int64_t p) override { positions.push_back(p); }
    std::int64_t maximum = 0;
    std::vector<std::int64_t> positions;
};

/// All of the above, ready to hand to the logic as Prompts.
struct FakePrompts {
    FakeMessageBox messages;
    FakeFileDialogs files;
    FakeClipboard clipboard;
    FakeBrowser browser;
    Prompts prompts() { return Prompts{messages, files, clipboard, browser}; }
};

} // namespace qorvane::test
