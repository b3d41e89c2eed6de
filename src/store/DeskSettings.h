#pragma once
#include "base/Platform.h"

#include <QString>
#include <QStringList>

namespace pivaro::DeskSettings {

// The settings file of a desk's program folder, written by the administrator.
inline const QString kFileName = QStringLiteral("pivaro.ini");
// What the program keeps for the desk alone when the reference is shared.
inline const QString kDeskFileName = QStringLiteral("pivaro-poste.ini");

// The connection string of the shared reference, [ReferentielPartage]
// Connexion of `file`; empty when the file or the key is absent (the desk's own
// "pivaro.mdb" is used). Fails with a French message naming the file when it
// cannot be read, when the key is empty, or when the string holds a password.
QString ServerConnexion(const QString& file);
// The settings files that may name the shared reference, in the order they
// are read: for an installed copy (its program folder is the user's data
// folder), the administrator's machine-wide file in `machineFolder`; then the
// program folder's own.
QStringList SettingsFiles(const Platform::ProgramFolderChoice& folder, const QString& machineFolder);
// The connection string of the first of `files` that names one, so that the
// administrator's machine-wide file wins over the user's; empty when none
// does. Fails as ServerConnexion(file) does, on the first file that fails.
QString ServerConnexion(const QStringList& files);
// Writes `connexion` as [ReferentielPartage] Connexion of `file`, which then
// holds nothing else, so that ServerConnexion reads it back as it is. Fails
// with a French message when the string holds a password or cannot be read by
// libpq (nothing is written), or when the file cannot be written.
void WriteServerConnexion(const QString& file, const QString& connexion);

} // namespace pivaro::DeskSettings
