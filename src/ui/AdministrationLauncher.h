#pragma once

class QWidget;

namespace pivaro::AdministrationLauncher {

// Opens the administration window modally over `parent` (the menu's button).
void OpenFromMenu(QWidget* parent);
// Opens it as the program's only window (/a); the database closes when it ends.
void OpenAlone();

} // namespace pivaro::AdministrationLauncher
