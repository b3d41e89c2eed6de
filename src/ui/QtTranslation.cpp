#include "ui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace pivaro {

QStringList QtTranslation::Folders()
{
    // A copy deployed with its own Qt (Windows, a portable folder) carries the
    // catalogues beside the program, where windeployqt puts them.
    const QString program = QCoreApplication::applicationDirPath();
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath), program + QStringLiteral("/translations"), program};
}

bool QtTranslation::Install()
{
    for (const QString& folder : Folders()) {
        if (translator_.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(&translator_);
            return true;
        }
    }
    return false;
}

} // namespace pivaro
