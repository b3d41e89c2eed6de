#include "ui/AdministrationLauncher.h"

#include "ui/frmAdministration.h"

namespace pivaro::AdministrationLauncher {

void OpenFromMenu(QWidget* parent)
{
    // A new window at each opening: what was cancelled is not seen again.
    frmAdministration window(parent);
    window.exec();
}

bool OpenOn(QWidget* parent, const PartyToComplete& party)
{
    frmAdministration window(parent);
    window.ShowParty(party);
    return window.exec() == QDialog::Accepted;
}

void OpenAlone()
{
    // The program lives as long as this window; closing it closes the database (RunMode is Administration).
    auto* window = new frmAdministration;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

} // namespace pivaro::AdministrationLauncher
