#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qorvane {

/// The program's name, the title of message boxes that have none of their own.
inline constexpr const char* kProgramName = "Qorvane";

enum class MessageIcon { None, Error, Warning, Information, Question };
/// YesNoDefaultNo: a Return answers No, for questions whose Yes loses what the user holds.
enum class MessageButtons { Ok, YesNo, YesNoDefaultNo };
inline bool asksYesOrNo(MessageButtons buttons)
{
    return buttons != MessageButtons::Ok;
}
enum class MessageAnswer { Ok, Yes, No };

/// Asks the user something; the only way failures and results reach the user.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    /// An empty title shows the program's name.
    virtual MessageAnswer show(const std::string& text, MessageIcon icon = MessageIcon::None,
                               MessageButtons buttons = MessageButtons::Ok,
                               const std::string& title = {}) = 0;
};

/// One entry of a file dialog's type list, e.g. {"文本文件", "*.txt"}; patterns separated by ';'.
struct FileFilter {
    std::string description;
    std::string patterns;
};

/// File choosers. An empty result means the user cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::string openFile(const std::vector<FileFilter>& filters) = 0;
    virtual std::vector<std::string> openFiles(const std::vector<FileFilter>& filters) = 0;
    /// `initialDir` may be empty for the dialog's own choice.
    virtual std::string saveFile(const std::vector<FileFilter>& filters,
                                 const std::string& initialDir = {}) = 0;
};

/// A progress bar of a page.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setMaximum(std::int64_t maximum) = 0;
    virtual void setPosition(std::int64_t position) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual std::string text() = 0;
    /// Returns false when the clipboard could not be written.
    virtual bool setText(const std::string& text) = 0;
};

/// Opens an address in the user's default web browser.
class Browser {
public:
    virtual ~Browser() = default;
    virtual void open(const std::string& url) = 0;
};

/// The dialogs and desktop services the logic may use, handed down from the front end.
struct Prompts {
    MessageBox& messages;
    FileDialogs& files;
    Clipboard& clipboard;
    Browser& browser;
};

} // namespace qorvane
