#pragma once
#include <QString>

namespace pivaro {

// The user guide that the menu's help button opens.
class UserGuide
{
public:
    // In the program folder: "pivaro.chm" on Windows when it is there, else
    // "pivaro.html"; then beside the executable (a build tree run with
    // PIVARO_HOME elsewhere); then an installed program's documentation.
    // The program folder's path when none is there.
    static QString File();
    static QString Find(const QString& programFolder, const QString& executableFolder);
    // Opens the guide with the system's viewer; a missing guide, or one that
    // nothing opens, is told in a message that gives its path.
    static void Open(const QString& file = File());
    // "Le guide de l'utilisateur se trouve ici : " and its path.
    static QString WhereItIs();
};

} // namespace pivaro
