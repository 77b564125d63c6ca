#include "base/ui/QtPrompts.h"

#include <climits>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStringList>
#include <QTreeView>
#include <QUrl>

namespace qorvane {
namespace {

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The descriptions already show their patterns ("文本文件(*.txt)"): the dialog shows them as
// they are, without the patterns Qt needs added once more. Qt's own dialog, which speaks
// Chinese whatever the desktop's language is.
constexpr QFileDialog::Options kDialogOptions =
    QFileDialog::HideNameFilterDetails | QFileDialog::DontUseNativeDialog;

/// A prompt belongs to the dialog open at the time, if any, so that it is centred on the window
/// that raised it; otherwise to the main window.
QWidget* owner(QWidget* mainWindow)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return mainWindow;
}

/// The file dialog's list with its size and date columns written in Chinese: the file system
/// model writes them in the session's locale, which may be any.
class ChineseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int kSize = 1;
        constexpr int kDate = 3;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files ||
            (index.column() != kSize && index.column() != kDate))
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        if (index.column() == kDate)
            return chinese.toString(info.lastModified(), QLocale::ShortFormat);
        if (info.isDir())
            return QIdentityProxyModel::data(index, role);
        return chinese.formattedDataSize(info.size());
    }
};

/// Runs a file dialog and returns the paths chosen (none when cancelled) and the type chosen.
QStringList askFiles(QWidget* parent, QFileDialog::AcceptMode accept, QFileDialog::FileMode mode,
                     const QString& directory, const QString& filter,
                     QString* selectedFilter = nullptr)
{
    QFileDialog dialog(owner(parent), {}, directory, filter);
    dialog.setOptions(kDialogOptions);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    dialog.setProxyModel(new ChineseFileColumns(&dialog));
    // Room for the names, and the size, type and date columns as wide as what they show.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(800, 480)));
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        for (int column = 1; column <= 3; ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles();
}

} // namespace

QString toQtFilter(const std::vector<FileFilter>& filters)
{
    QStringList parts;
    for (const auto& f : filters) {
        QString patterns = q(f.patterns);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        parts << q(f.description) + QStringLiteral(" (") + patterns + QStringLiteral(")");
    }
    return parts.join(QStringLiteral(";;"));
}

MessageAnswer QtMessageBox::show(const std::string& text, MessageIcon icon, MessageButtons buttons,
                                 const std::string& title)
{
    QMessageBox box(owner(m_parent));
    box.setText(q(text));
    box.setWindowTitle(title.empty() ? QString::fromUtf8(kProgramName) : q(title));
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (asksYesOrNo(buttons)) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(buttons == MessageButtons::YesNoDefaultNo ? QMessageBox::No
                                                                       : QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

std::string QtFileDialogs::openFile(const std::vector<FileFilter>& filters)
{
    const QStringList paths = askFiles(m_parent, QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
                                       {}, toQtFilter(filters));
    return paths.isEmpty() ? std::string() : paths.front().toStdString();
}

std::vector<std::string> QtFileDialogs::openFiles(const std::vector<FileFilter>& filters)
{
    std::vector<std::string> paths;
    for (const QString& path : askFiles(m_parent, QFileDialog::AcceptOpen,
                                        QFileDialog::ExistingFiles, {}, toQtFilter(filters)))
        paths.push_back(path.toStdString());
    return paths;
}

std::string QtFileDialogs::saveFile(const std::vector<FileFilter>& filters,
                                    const std::string& initialDir)
{
    QString selected;
    const QStringList paths = askFiles(m_parent, QFileDialog::AcceptSave, QFileDialog::AnyFile,
                                       q(initialDir), toQtFilter(filters), &selected);
    if (paths.isEmpty())
        return {};
    QString path = paths.front();
    // Like the Windows dialog: a name typed without extension gets the chosen type's.
    if (QFileInfo(path).suffix().isEmpty()) {
        int star = selected.indexOf(QStringLiteral("*."));
        if (star >= 0) {
            QString ext = selected.mid(star + 1);
            ext = ext.left(ext.indexOf(QRegularExpression(QStringLiteral("[ );]"))));
            if (!ext.contains(QLatin1Char('*')))
                path += ext;
        }
    }
    return path.toStdString();
}

std::string QtClipboard::text()
{
    return QGuiApplication::clipboard()->text().toStdString();
}

bool QtClipboard::setText(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(q(text));
    return clipboard->text() == q(text);
}

void QtBrowser::open(const std::string& url)
{
    QDesktopServices::openUrl(QUrl(q(url)));
}

void QtProgress::setMaximum(std::int64_t maximum)
{
    if (!m_bar)
        return;
    m_scale = maximum > INT_MAX ? maximum / INT_MAX + 1 : 1;
    m_bar->setRange(0, static_cast<int>(maximum / m_scale));
}

void QtProgress::setPosition(std::int64_t position)
{
    if (!m_bar)
        return;
    m_bar->setValue(static_cast<int>(std::min<std::int64_t>(position / m_scale, m_bar->maximum())));
}

} // namespace qorvane
