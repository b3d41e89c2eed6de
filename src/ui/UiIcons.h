#pragma once
#include <QIcon>
#include <QPixmap>

namespace pivaro::UiIcons {

// The pictures that ship with the program (src/ui/icons and the menu entry's
// icon of data/icons, built in).
QIcon Application();
QIcon Convert();
QIcon Administration();
QIcon Help();
QIcon Quit();
QIcon Browse();
QPixmap Logo();
// The marks of a converted statement and of one that failed, beside their text.
QIcon Succeeded();
QIcon Failed();

} // namespace pivaro::UiIcons
