#pragma once
#include "builders/PartyToComplete.h"
#include "model/Tiers.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace pivaro {

class ParametersTab;
class RegisterTab;
class ReportsTab;
class TiersFields;
class TiersListTab;
class TiersTab;

// The administration window: past reports, the issuer, the public body, the
// financial centres, the suppliers and the parameters. Nothing reaches the
// database before Ok, nothing after Annuler; each opening starts afresh.
// Opened modal from the main menu, or as the only window with /a
// (ProgramWindow), when its end closes the database.
class frmAdministration : public QDialog
{
    Q_OBJECT

public:
    enum TabIndex { TabRapports, TabEmetteur, TabDebiteur, TabCFI, TabFournisseurs, TabParametres, TabReleves };

    explicit frmAdministration(QWidget* parent = nullptr);

    // The window's state that the check before saving reads.
    TiersPtr EmetteurEdite() const;
    TiersPtr DebiteurEdite() const;
    // Absent (nullptr) until their tab was shown.
    const QList<TiersPtr>* ListeCFI() const;
    const QList<TiersPtr>* ListeFournisseurs() const;
    int IndexCFICourant() const;
    int IndexFournisseurCourant() const;

    // The tab of `party` with that party selected, its empty required fields
    // marked and the focus in the first of them; false when it is not there.
    bool ShowParty(const PartyToComplete& party);
    // The register's tab on the row of the register's `id`; false when it is not there.
    bool ShowReleve(qint64 id);
    // Once the window shows, the company directory's search for the party that
    // ShowParty showed, on the tabs that have it.
    void SearchDirectory(const PartyToComplete& party);
    // The tab where the party of that type is edited.
    static TabIndex TabOf(qint32 typTiers);

    // Every way out (Ok, Annuler, the close button, Escape) ends here, then Form_Terminate.
    void done(int result) override;
    // Escape and the close button: with unsaved changes, asks whether to save them first.
    void reject() override;

signals:
    // At each end of the window.
    void Terminated();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void Form_Terminate();
    void tabs_Click(int index);
    void butOk_Click();
    void butCancel_Click();
    // True when saving may go on.
    bool ControleSaisie();
    // A party that Ok writes, where the window shows it.
    struct Written
    {
        TiersPtr t;
        int tab;
        TiersListTab* list; // nullptr for the issuer and the public body
        int row;
        TiersFields* fields;
        QString kind;        // "du fournisseur": for the messages
        QString label;       // "- Fournisseur Dupont": for the question before saving
        const Tiers* loaded; // as the window found it; nullptr for a party added
        // The values the user typed are checked, not those found stored.
        bool Changed(QString Tiers::*value) const { return !loaded || t.get()->*value != loaded->*value; }
        bool PostcodeChanged() const;
    };
    QList<Written> PartiesWritten() const;
    // Refuses a party without name, and one added or changed whose postcode or
    // SIRET cannot be right, telling the user and showing the field; true when none is.
    bool CheckWritten(const QList<Written>& parties);
    void ShowField(const Written& party, QLineEdit* field);
    // All of it in one transaction, or nothing.
    void Save();

    QTabWidget* tabs_;
    ReportsTab* rapports_;
    TiersTab* emetteur_;
    TiersTab* debiteur_;
    TiersListTab* cfis_;
    TiersListTab* fournisseurs_;
    ParametersTab* parametres_;
    RegisterTab* releves_;
    QPushButton* butOk_;
    QPushButton* butCancel_;
    bool modified_ = false; // the user changed something since the window opened
    QLineEdit* focusOnShow_ = nullptr;
};

} // namespace pivaro
