#pragma once
#include <QStringList>
#include <QTranslator>

namespace pivaro {

// Qt's own texts (the standard dialogs and buttons) in French, from Qt's
// translations where the system keeps them or beside a portable program.
class QtTranslation
{
public:
    // Where the French catalogue is looked for, in order.
    static QStringList Folders();
    // Loads the catalogue and installs it for the application; false when
    // none was found, and Qt's texts stay English.
    bool Install();

private:
    QTranslator translator_;
};

} // namespace pivaro
