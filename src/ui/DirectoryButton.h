#pragma once
#include "ui/directory/DirectoryCandidate.h"

#include <QPushButton>
#include <QString>
#include <optional>

namespace pivaro {

class TiersFields;

// "Rechercher dans l'annuaire…" beside a party's SIRET: searches the company
// directory for the party (by its SIRET when it has one, otherwise by its name
// within its postcode) and fills its fields with the establishment chosen,
// without saving. Hidden when the AnnuaireUrl parameter is empty.
class DirectoryButton : public QPushButton
{
    Q_OBJECT

public:
    DirectoryButton(TiersFields* fields, const QString& suffix, QWidget* parent = nullptr);

    // Opens the directory's window on the party; `siret` is the one a
    // statement gave, searched for when the fields hold none.
    void Search(const QString& siret = QString());
    // The search's time limit in the window it opens; tests shorten it.
    void SetTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    // Fills the fields with `chosen`, once the user agrees to replace what they hold.
    void Apply(const DirectoryCandidate& chosen);

private:
    TiersFields* fields_;
    std::optional<int> timeoutMs_;
};

} // namespace pivaro
