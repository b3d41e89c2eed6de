/*
 * Keeps an unowned pointer to the interface in use and hands out a console one while it is null.
 */
#include "log/UserInterface.h"

#include "log/ConsoleUserInterface.h"

namespace pivaro {

namespace {
UserInterface* installed = nullptr;
}

UserInterface& UserInterface::Installed()
{
    static ConsoleUserInterface console;
    return installed ? *installed : console;
}

void UserInterface::Install(UserInterface* ui) { installed = ui; }

} // namespace pivaro
