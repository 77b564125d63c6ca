#pragma once

#include <QPointer>
#include <QProgressBar>

#include "base/Prompts.h"
class QWidget;

namespace qorvane {

/// The dialogs and desktop services of the program, over Qt.
class QtMessageBox : public MessageBox {
public:
    explicit QtMessageBox(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget* parent) { m_parent = parent; }
    MessageAnswer show(const std::string& text, MessageIcon icon, MessageButtons buttons,
                       const std::string& title) override;

private:
    QPointer<QWidget> m_parent;
};

class QtFileDialogs : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget* parent) { m_parent = parent; }
    std::string openFile(const std::vector<FileFilter>& filters) override;
    std::vector<std::string> openFiles(const std::vector<FileFilter>& filters) override;
    std::string saveFile(const std::vector<FileFilter>& filters,
                         const std::string& initialDir) override;

private:
    QPointer<QWidget> m_parent;
};

class QtClipboard : public Clipboard {
public:
    std::string text() override;
    bool setText(const std::string& text) override;
};

class QtBrowser : public Browser {
public:
    void open(const std::string& url) override;
};

/// A progress bar whose range may exceed an int: large maxima are scaled down.
class QtProgress : public Progress {
public:
    explicit QtProgress(QProgressBar* bar)
        : m_bar(bar)
    {
    }
    void setMaximum(std::int64_t maximum) override;
    void setPosition(std::int64_t position) override;

private:
    QPointer<QProgressBar> m_bar;
    std::int64_t m_scale = 1;
};

/// "文本文件|*.txt" style filters as a Qt name filter list: "文本文件 (*.txt)".
QString toQtFilter(const std::vector<FileFilter>& filters);

} // namespace qorvane
