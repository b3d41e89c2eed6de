#pragma once
#include "model/Tiers.h"
#include "ui/FormLayout.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTabWidget;

namespace pivaro {

class ParametersTab;
class ReportsTab;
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
    enum TabIndex { TabRapports, TabEmetteur, TabDebiteur, TabCFI, TabFournisseurs, TabParametres };

    explicit frmAdministration(QWidget* parent = nullptr);

    // The window's state that the check before saving reads.
    TiersPtr EmetteurEdite() const;
    TiersPtr DebiteurEdite() const;
    // Absent (nullptr) until their tab was shown.
    const QList<TiersPtr>* ListeCFI() const;
    const QList<TiersPtr>* ListeFournisseurs() const;
    int IndexCFICourant() const;
    int IndexFournisseurCourant() const;

    // Every way out (Ok, Annuler, the close button, Escape) ends here, then Form_Terminate.
    void done(int result) override;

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
    void Save();

    FormLayout layout_;
    QTabWidget* tabs_;
    ReportsTab* rapports_;
    TiersTab* emetteur_;
    TiersTab* debiteur_;
    TiersListTab* cfis_;
    TiersListTab* fournisseurs_;
    ParametersTab* parametres_;
    QPushButton* butOk_;
    QPushButton* butCancel_;
    bool placed_ = false;
};

} // namespace pivaro
