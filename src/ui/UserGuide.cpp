/*
 * Locates the user guide and hands it to the desktop's viewer, with a warning message when that
 * cannot be done. Find does the lookup from two folders it is given, and File calls it with the
 * real ones. Open takes File's path unless the caller passes another.
 */
#include "ui/UserGuide.h"

#include "base/Platform.h"
#include "base/UserInterface.h"
#include "ui/ShippedDocument.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace pivaro {

QString UserGuide::File() { return Find(Platform::ProgramFolder(), QCoreApplication::applicationDirPath()); }

QString UserGuide::Find(const QString& programFolder, const QString& executableFolder)
{
#ifdef _WIN32
    const QString chm =
        QDir::toNativeSeparators(programFolder) + Platform::PathSeparator() + QStringLiteral("pivaro.chm");
    if (QFileInfo::exists(chm))
        return chm;
#endif
    return ShippedDocument::Find(QStringLiteral("pivaro.html"), programFolder, executableFolder);
}

QString UserGuide::WhereItIs() { return QStringLiteral("Le guide de l'utilisateur se trouve ici : ") + File(); }

void UserGuide::Open(const QString& file)
{
    const QString caption = QStringLiteral("pivaro");
    // Find returns a path even when no guide exists, so presence is tested here; isFile also turns
    // down a folder.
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
