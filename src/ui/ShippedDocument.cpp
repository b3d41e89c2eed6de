/*
 * Tests a fixed series of places for a document and returns the first path that exists, the
 * shorter overload supplying the running program's own folders.
 */
#include "ui/ShippedDocument.h"

#include "base/Platform.h"
#include "ui/BuildInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace pivaro {

QString ShippedDocument::Find(const QString& name, const QString& programFolder, const QString& executableFolder)
{
    const QString inProgramFolder = QDir::toNativeSeparators(programFolder) + Platform::PathSeparator() + name;
    if (QFileInfo::exists(inProgramFolder))
        return inProgramFolder;
    const QStringList elsewhere = {
        executableFolder + QLatin1Char('/') + name,
        // An installed program keeps its data apart; its documents are with the documentation.
        executableFolder + QLatin1Char('/') + QLatin1String(BuildInfo::DocFolderFromProgram) + QLatin1Char('/') + name};
    // isFile keeps a folder of the same name from being taken for the document, and cleanPath
    // folds any ".." out of the joined path.
    for (const QString& file : elsewhere)
        if (QFileInfo(file).isFile())
            return QDir::toNativeSeparators(QDir::cleanPath(file));
    // The result is never empty, so a caller has to test whether the file exists.
    return inProgramFolder;
}

QString ShippedDocument::Find(const QString& name)
{
    return Find(name, Platform::ProgramFolder(), QCoreApplication::applicationDirPath());
}

} // namespace pivaro
