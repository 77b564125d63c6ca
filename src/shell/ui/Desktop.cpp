#include "shell/ui/Desktop.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QStyleFactory>

#include "base/TextFile.h"
#include "base/ui/QtPrompts.h"
#include "base/ui/Translations.h"
#include "crawl/RunReaper.h"
#include "db/DataUpgrade.h"
#include "numbers/AppContext.h"
#include "numbers/RulesSettings.h"
#include "processing/ListOperations.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/SafeApplication.h"

namespace qorvane {
namespace {

/// A CJK font for the captions, so that they fit the design sizes on any desktop.
void useCjkFont(QApplication& app)
{
    for (const char* family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC"}) {
        if (QFontDatabase::hasFamily(QString::fromUtf8(family))) {
            QFont font(QString::fromUtf8(family));
            font.setPixelSize(12);
            app.setFont(font);
            return;
        }
    }
}

} // namespace

int runDesktop(int argc, char** argv)
{
    // The folder is chosen before Qt sees the arguments; a leading --dir DIR is ours.
    const ProgramDirOption option =
        takeProgramDirOption(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    const ProgramDir programDir = chooseProgramDir(option.dir, ProgramDirEnvironment::ofProcess());
    std::vector<std::string> problems;
    if (!option.error.empty())
        problems.push_back(option.error);
    for (std::string& problem : prepareProgramDir(programDir, findTemplatesDir()))
        problems.push_back(std::move(problem));

    // The embedded browser refuses to start as root with its sandbox on.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    SafeApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Qorvane"));
    // The desktop entry's name ties the window to the menu entry and its icon.
    app.setDesktopFileName(QStringLiteral(QORVANE_APP_ID));
    app.setWindowIcon(
        QIcon::fromTheme(QStringLiteral("qorvane"), QIcon(QStringLiteral(":/icons/qorvane.png"))));
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    useCjkFont(app);
    installChineseTranslations(app);

    QtMessageBox messages;
    QtFileDialogs files;
    QtClipboard clipboard;
    QtBrowser browser;
    AppContext context{programDir, {}, Prompts{messages, files, clipboard, browser}};
    std::error_code iniError;
    context.rules = RulesSettings::read(context.iniPath(), &iniError).toStartupRules();
    app.setMessageBox(&messages);

    MainWindow window(context, MainWindow::Options{});
    messages.setParent(&window);
    files.setParent(&window);
    window.show();
    for (const std::string& problem : problems)
        static_cast<MessageBox&>(messages).show(problem, MessageIcon::Warning);
    // A sys.ini that is there but cannot be read (a folder, no permission) leaves the rules
    // empty, so every number would fail them: say so once.
    if (iniError && iniError != std::errc::no_such_file_or_directory)
        static_cast<MessageBox&>(messages).show(readFailedMessage(context.iniPath().string()),
                                                MessageIcon::Warning);
    const int status = app.exec();
    // A search thread that outlived the exit's bound still uses its slot: the program ends
    // here, with it, rather than free the slot under it or wait on it. The temporary files of
    // writes still under way (an export, a workbook) would stay: they go first.
    if (!RunReaper::shared().idle()) {
        removeUnfinishedTemporaryFiles();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

} // namespace qorvane
