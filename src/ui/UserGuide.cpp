/*
 * Turns the guide's location into a path and hands that path to the system's viewer. Find does the
 * searching from two folders given as arguments, and File calls it with the running program's own.
 * The disk is searched again at each call of File, so nothing is remembered between calls.
 */
#include "ui/UserGuide.h"

#include "base/Platform.h"
#include "base/UserInterface.h"
#include "ui/BuildInfo.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace pivaro {

QString UserGuide::File() { return Find(Platform::ProgramFolder(), QCoreApplication::applicationDirPath()); }

// Never returns an empty path: the first guide found wins, else the place where one is expected,
// which Open can then name to the user.
QString UserGuide::Find(const QString& programFolder, const QString& executableFolder)
{
    const auto inProgram = [&](const char* name) {
        return QDir::toNativeSeparators(programFolder) + Platform::PathSeparator() + QLatin1String(name);
    };
#ifdef _WIN32
    const QString chm = inProgram("pivaro.chm");
    if (QFileInfo::exists(chm))
        return chm;
#endif
    const QString inProgramFolder = inProgram("pivaro.html");
    const QStringList elsewhere = {executableFolder + QStringLiteral("/pivaro.html"),
                                   // An installed program keeps its data apart; its guide is with the documentation.
                                   executableFolder + QLatin1Char('/') + QLatin1String(BuildInfo::DocFolderFromProgram)
                                       + QStringLiteral("/pivaro.html")};
    // isFile passes over a folder that bears the guide's name; cleanPath folds any ".." of the
    // relative documentation folder before the path is shown.
    if (!QFileInfo::exists(inProgramFolder))
        for (const QString& guide : elsewhere)
            if (QFileInfo(guide).isFile())
                return QDir::toNativeSeparators(QDir::cleanPath(guide));
    return inProgramFolder;
}

QString UserGuide::WhereItIs() { return QStringLiteral("Le guide de l'utilisateur se trouve ici : ") + File(); }

void UserGuide::Open(const QString& file)
{
    const QString caption = QStringLiteral("pivaro");
    // Tested before the viewer is called, so that a missing guide and a missing viewer get
    // different messages.
    if (!QFileInfo(file).isFile()) {
        UserInterface::Installed().ShowMessage(
            QStringLiteral("Le guide de l'utilisateur est introuvable. Il est attendu ici : ") + file,
            UserInterface::Icon::Warning, caption);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        UserInterface::Installed().ShowMessage(
            QStringLiteral("Aucun programme n'a pu ouvrir le guide de l'utilisateur.\n") + WhereItIs(),
            UserInterface::Icon::Warning, caption);
}

} // namespace pivaro
