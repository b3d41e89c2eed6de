#include "ui/AdministrationLauncher.h"

#include "app/Program.h"
#include "base/LibErrors.h"
#include "base/UserInterface.h"
#include "store/Connection.h"

namespace pivaro::AdministrationLauncher {

namespace {

// Until the administration window is built, both ways in tell the user so.
void ShowComing()
{
    UserInterface::Installed().ShowMessage(
        QStringLiteral("La fenêtre d'administration arrivera avec une prochaine version de Pivaro. En attendant, "
                       "le référentiel pivaro.mdb se complète avec sqlite3 (voir l'aide)."),
        UserInterface::Icon::Information);
}

} // namespace

void OpenFromMenu(QWidget*) { ShowComing(); }

void OpenAlone()
{
    ShowComing();
    // What the administration window does when it ends in the /a mode.
    if (Program::RunMode == Program::Mode::Administration) {
        Step step("frmAdministration.Form_Terminate");
        try {
            step = 10; Connection::Shared().Disconnect();
        } catch (...) {
            ShowError(step);
        }
    }
}

} // namespace pivaro::AdministrationLauncher
