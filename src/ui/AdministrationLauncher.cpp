#include "ui/AdministrationLauncher.h"

#include "ui/ProgramWindow.h"
#include "ui/frmAdministration.h"

namespace pivaro::AdministrationLauncher {

void OpenFromMenu(QWidget* parent)
{
    // A new window at each opening: what was cancelled is not seen again.
    frmAdministration window(parent);
    window.exec();
}

void OpenAlone() { ProgramWindow::Show(new frmAdministration); }

} // namespace pivaro::AdministrationLauncher
