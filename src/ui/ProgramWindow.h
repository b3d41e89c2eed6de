#pragma once
#include "store/Connection.h"

#include <QObject>
#include <Qt>

namespace pivaro::ProgramWindow {

// Shows `window` as the program's last window: the reference database that
// the start opened is closed once, when that window ends. A window opened any
// other way (over the menu, in a test) leaves the database to its opener.
template <class Window> void Show(Window* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window, &Window::Terminated, window, [] { Connection::Shared().Disconnect(); });
    window->show();
}

} // namespace pivaro::ProgramWindow
