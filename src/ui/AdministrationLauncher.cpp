#include "ui/AdministrationLauncher.h"

#include "ui/frmAdministration.h"

namespace pivaro::AdministrationLauncher {

void OpenFromMenu(QWidget* parent)
{
    // A new window at each opening: what was cancelled is not seen again.
    frmAdministration window(parent);
    window.exec();
}

void OpenAlone()
{
    // The program lives as long as this window; closing it closes the database (RunMode is Administration).
    auto* window = new frmAdministration;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

} // namespace pivaro::AdministrationLauncher
