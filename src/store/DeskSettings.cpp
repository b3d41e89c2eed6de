/*
 * Reads and writes the server's connection string in INI files, with no state kept between calls.
 * The list form of ServerConnexion goes through paths such as SettingsFiles returns, hands them in
 * turn to the single-file form, and stops at the first string found or the first exception.
 * Reading and writing both pass the string through CheckConnexion, so a string it refuses is
 * neither returned nor stored.
 */
#include "store/DeskSettings.h"

#include "base/LibErrors.h"
#include "store/PgDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace pivaro::DeskSettings {

QString ServerConnexion(const QString& file)
{
    Step step("DeskSettings.ServerConnexion");
    return WithTrace(step, [&] {
        step = 10;
        if (!QFileInfo::exists(file))
            return QString();
        const QString named = QStringLiteral("le fichier ") + QDir::toNativeSeparators(file);
        step = 20; const QSettings settings(file, QSettings::IniFormat);
        // Without this test an unreadable file could pass for one that lacks the key, and the desk
        // would silently fall back to its own database.
        if (settings.status() != QSettings::NoError || !QFileInfo(file).isReadable())
            throw PivaroError(PlatformError::PathFileAccessError, QStringLiteral("Le fichier ")
                                                                      + QDir::toNativeSeparators(file)
                                                                      + QStringLiteral(" ne peut pas être lu."));
        const QString key = QStringLiteral("ReferentielPartage/Connexion");
        if (!settings.contains(key))
            return QString();
        // QSettings gives a value with commas as a list.
        step = 30; const QVariant value = settings.value(key);
        // An unquoted host=a,b dbname=x arrives as the list "host=a", "b dbname=x"; joining with a
        // comma restores the single string.
        const QString connexion =
            (value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(',')) : value.toString())
                .trimmed();
        if (connexion.isEmpty())
            throw PivaroError(PlatformError::InvalidCall,
                              QStringLiteral("La clé Connexion du groupe [ReferentielPartage] est vide dans ") + named
                                  + QStringLiteral(" : indiquez la chaîne de connexion du serveur, ou retirez la "
                                                   "clé pour utiliser la base de données du poste."));
        step = 40; CheckConnexion(connexion, QStringLiteral("du fichier ") + QDir::toNativeSeparators(file));
        return connexion;
    });
}

QStringList SettingsFiles(const Platform::ProgramFolderChoice& folder, const QString& machineFolder)
{
    const QChar sep = Platform::PathSeparator();
    QStringList files;
    // An empty machineFolder is skipped, since joining it would give a path at the root of the
    // drive.
    if (folder.Origin == Platform::ProgramFolderOrigin::UserDataFolder && !machineFolder.isEmpty())
        files.append(machineFolder + sep + kFileName);
    files.append(folder.Path + sep + kFileName);
    return files;
}

QString ServerConnexion(const QStringList& files)
{
    // An exception leaves the loop at once, so a faulty first file is reported rather than hidden
    // by a later one.
    for (const QString& file : files)
        if (const QString connexion = ServerConnexion(file); !connexion.isEmpty())
            return connexion;
    return QString();
}

void WriteServerConnexion(const QString& file, const QString& connexion)
{
    Step step("DeskSettings.WriteServerConnexion");
    WithTrace(step, [&] {
        const QString named = QStringLiteral("le fichier ") + QDir::toNativeSeparators(file);
        // Checked before the removal below, so that a refused string leaves the existing file as
        // it was.
        step = 10; CheckConnexion(connexion, named);
        // QSettings merges into a file that exists; removing it first drops its other keys.
        step = 20; QFile::remove(file);
        // QSettings writes the value as it reads it back: quoted, backslashes doubled.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("ReferentielPartage/Connexion"), connexion);
        // Forces the write now, while its status can still be tested; left to the destructor, a
        // failure would go unreported.
        step = 30; settings.sync();
        if (settings.status() != QSettings::NoError || !QFileInfo::exists(file))
            throw PivaroError(PlatformError::PathFileAccessError, QStringLiteral("Le fichier ")
                                                                      + QDir::toNativeSeparators(file)
                                                                      + QStringLiteral(" ne peut pas être écrit."));
    });
}

} // namespace pivaro::DeskSettings
