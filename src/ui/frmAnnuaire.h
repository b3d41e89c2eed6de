#pragma once
#include "ui/directory/DirectoryCandidate.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace pivaro {

class DirectoryClient;

// "Annuaire des entreprises": searches the company directory and lists the
// establishments found, the matching one first and the closed ones last;
// Choisir, Enter or a double click chooses one. The window stays usable
// whatever the service answers; nothing leaves it but the choice.
class frmAnnuaire : public QDialog
{
    Q_OBJECT

public:
    frmAnnuaire(const QString& baseUrl, const QString& text, const QString& postcode, QWidget* parent = nullptr);
    ~frmAnnuaire() override;

    // Searches what the fields hold; the search under way ends first.
    void StartSearch();
    DirectoryClient& Client() const { return *client_; }
    // The establishment chosen, once the window was accepted.
    const DirectoryCandidate& Chosen() const { return chosen_; }
    const DirectoryCandidates& Candidates() const { return candidates_; }

    // Escape and the close button: they end the search under way, as Annuler does.
    void reject() override;

private:
    void Found(const DirectoryCandidates& candidates);
    void Failed(const QString& message);
    void Choose();
    void Annuler_Click();
    void SetBusy(bool busy);
    void UpdateButtons();

    QString baseUrl_;
    QLineEdit* fldRecherche_;
    QLineEdit* fldCp_;
    QPushButton* butRechercher_;
    QTreeWidget* lstEtablissements_;
    QLabel* lblEtat_;
    QPushButton* butChoisir_;
    QPushButton* butAnnuler_;
    DirectoryClient* client_;
    DirectoryCandidates candidates_;
    DirectoryCandidate chosen_;
};

} // namespace pivaro
