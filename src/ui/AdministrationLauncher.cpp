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

bool OpenOn(QWidget* parent, const PartyToComplete& party)
{
    frmAdministration window(parent);
    if (window.ShowParty(party))
        window.SearchDirectory(party);
    return window.exec() == QDialog::Accepted;
}

void OpenOnReleve(QWidget* parent, qint64 id)
{
    frmAdministration window(parent);
    window.ShowReleve(id);
    window.exec();
}

void OpenAlone() { ProgramWindow::Show(new frmAdministration); }

} // namespace pivaro::AdministrationLauncher
