#pragma once
#include <QString>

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
// Writes `connexion` as [ReferentielPartage] Connexion of `file`, which then
// holds nothing else, so that ServerConnexion reads it back as it is. Fails
// with a French message when the string holds a password or cannot be read by
// libpq (nothing is written), or when the file cannot be written.
void WriteServerConnexion(const QString& file, const QString& connexion);

} // namespace pivaro::DeskSettings
