#pragma once
#include "builders/PartyToComplete.h"

class QWidget;

namespace pivaro::AdministrationLauncher {

// Opens the administration window modally over `parent` (the menu's button).
void OpenFromMenu(QWidget* parent);
// Opens it modally over `parent` on the tab of `party`, that party selected;
// true when the user saved with Ok.
bool OpenOn(QWidget* parent, const PartyToComplete& party);
// Opens it modally over `parent` on the register's tab, the row of `id` selected.
void OpenOnReleve(QWidget* parent, qint64 id);
// Opens it as the program's only window (/a); the database closes when it ends.
void OpenAlone();

} // namespace pivaro::AdministrationLauncher
