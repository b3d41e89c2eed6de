#pragma once
#include <QString>

namespace pivaro {

// A document that comes with the program: the user guide, the licences.
class ShippedDocument
{
public:
    // `name` in the program folder when it is there; else beside the
    // executable (a build tree run with PIVARO_HOME elsewhere), then in an
    // installed program's documentation. The program folder's path when it is
    // nowhere.
    static QString Find(const QString& name, const QString& programFolder, const QString& executableFolder);
    static QString Find(const QString& name);
};

} // namespace pivaro
