#include "ui/frmAdministration.h"

#include "base/LibErrors.h"
#include "base/LibUtils.h"
#include "base/UserInterface.h"
#include "ui/FormLayout.h"
#include "ui/ParametersTab.h"
#include "ui/ReportsTab.h"
#include "ui/TiersListTab.h"
#include "ui/TiersTab.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace pivaro {

namespace {

QString IncompleteEntry(const QString& label) { return kCrLf + QLatin1Char('\t') + label; }

bool IsComplete(const Tiers& t)
{
    QStringList missing;
    return t.ControleInformationsRequises(missing);
}

} // namespace

frmAdministration::frmAdministration(QWidget* parent) : QDialog(parent), layout_(this)
{
    setObjectName(QStringLiteral("frmAdministration"));
    setWindowTitle(QStringLiteral("Administration Pivaro"));
    setAccessibleName(windowTitle());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    layout_.SetFixedClientSize(11835, 8040);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->setAccessibleName(QStringLiteral("Rubriques de l'administration"));
    rapports_ = new ReportsTab;
    emetteur_ = new TiersTab(TiersTab::Party::Emetteur);
    debiteur_ = new TiersTab(TiersTab::Party::Debiteur);
    cfis_ = new TiersListTab(TiersListTab::Party::CFI);
    fournisseurs_ = new TiersListTab(TiersListTab::Party::Fournisseur);
    parametres_ = new ParametersTab;
    tabs_->addTab(rapports_, QStringLiteral("Rapports de conv."));
    tabs_->addTab(emetteur_, QStringLiteral("Emetteur carte achat"));
    tabs_->addTab(debiteur_, QStringLiteral("Débiteur (collectivité)"));
    tabs_->addTab(cfis_, QStringLiteral("Centres financiers"));
    tabs_->addTab(fournisseurs_, QStringLiteral("Fournisseurs"));
    tabs_->addTab(parametres_, QStringLiteral("Paramètres"));
    for (int i = 0; i < tabs_->count(); ++i)
        tabs_->widget(i)->setAccessibleName(tabs_->tabText(i));
    layout_.Place(tabs_, 120, 120, 11595, 7215);
    tabs_->tabBar()->setElideMode(Qt::ElideNone);
    FormLayout::FitWidth(tabs_->tabBar(), tabs_->width() - 4);

    butOk_ = new QPushButton(QStringLiteral("Ok"), this);
    butOk_->setObjectName(QStringLiteral("butOk"));
    butOk_->setAccessibleName(QStringLiteral("Ok"));
    butCancel_ = new QPushButton(QStringLiteral("Annuler"), this);
    butCancel_->setObjectName(QStringLiteral("butCancel"));
    butCancel_->setAccessibleName(QStringLiteral("Annuler"));
    layout_.Place(butOk_, 8700, 7440, 1455, 495);
    layout_.Place(butCancel_, 10260, 7440, 1455, 495);
    // Enter in a field saves nothing by itself.
    for (QPushButton* button : {butOk_, butCancel_})
        button->setAutoDefault(false);
    // Annuler leaves an empty name without a word.
    cfis_->ExcludeFromNameCheck(butCancel_);
    fournisseurs_->ExcludeFromNameCheck(butCancel_);

    connect(butOk_, &QPushButton::clicked, this, [this] { butOk_Click(); });
    connect(butCancel_, &QPushButton::clicked, this, [this] { butCancel_Click(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { tabs_Click(index); });

    Form_Load();
}

TiersPtr frmAdministration::EmetteurEdite() const { return emetteur_->Edite(); }
TiersPtr frmAdministration::DebiteurEdite() const { return debiteur_->Edite(); }
const QList<TiersPtr>* frmAdministration::ListeCFI() const { return cfis_->IsLoaded() ? &cfis_->Liste() : nullptr; }
const QList<TiersPtr>* frmAdministration::ListeFournisseurs() const
{
    return fournisseurs_->IsLoaded() ? &fournisseurs_->Liste() : nullptr;
}
int frmAdministration::IndexCFICourant() const { return cfis_->IndexCourant(); }
int frmAdministration::IndexFournisseurCourant() const { return fournisseurs_->IndexCourant(); }

void frmAdministration::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (placed_)
        return;
    // The design places the controls on the tab control; its pages start below the tabs.
    placed_ = true;
    const QPoint pageOrigin = tabs_->currentWidget()->mapTo(tabs_, QPoint(0, 0));
    rapports_->PlaceControls(layout_, pageOrigin);
    parametres_->PlaceControls(layout_, pageOrigin);
}

void frmAdministration::Form_Load()
{
    Step step("frmAdministration.Form_Load");
    try {
        step = 20; rapports_->LoadReportList();
        step = 30; emetteur_->Load();
        step = 40; emetteur_->Fill();
        step = 50; debiteur_->Load();
        step = 60; debiteur_->Fill();
        step = 70; parametres_->LoadParams();
    } catch (...) {
        ShowError(step);
    }
}

void frmAdministration::tabs_Click(int index)
{
    Step step("frmAdministration.tabs_Click");
    try {
        step = 10;
        if (index == TabCFI && !cfis_->IsLoaded()) {
            step = 20; cfis_->Load();
        } else if (index == TabFournisseurs && !fournisseurs_->IsLoaded()) {
            step = 30; fournisseurs_->Load();
        }
    } catch (...) {
        ShowError(step);
    }
}

bool frmAdministration::ControleSaisie()
{
    Step step("frmAdministration.ControleSaisie");
    return WithTrace(step, [&] {
        step = 10;
        if (!parametres_->CheckParams())
            return false;
        QString incomplete;
        step = 40; emetteur_->Read();
        if (EmetteurEdite() && !IsComplete(*EmetteurEdite()))
            incomplete += IncompleteEntry(QStringLiteral("- Emetteur de la carte achat"));
        step = 50; debiteur_->Read();
        if (DebiteurEdite() && !IsComplete(*DebiteurEdite()))
            incomplete += IncompleteEntry(QStringLiteral("- Collectivité"));
        const struct
        {
            TiersListTab* tab;
            const char* label;
        } lists[] = {{cfis_, "- CFI "}, {fournisseurs_, "- Fournisseur "}};
        for (const auto& list : lists) {
            step = 60;
            if (!list.tab->IsLoaded())
                continue;
            // The fields on screen count, not what the party held when it was shown.
            if (list.tab->IndexCourant() != -1) {
                step = 70; list.tab->Read(*list.tab->Liste().at(list.tab->IndexCourant()));
            }
            step = 80;
            for (const TiersPtr& t : list.tab->Liste())
                if (!IsComplete(*t))
                    incomplete += IncompleteEntry(QString::fromUtf8(list.label) + t->Nom);
        }
        step = 90;
        if (incomplete.isEmpty())
            return true;
        step = 100;
        return UserInterface::Installed().AskYesNo(
            QStringLiteral("Des paramètres sont incomplets :") + kCrLf + incomplete + kCrLf + kCrLf
                + QStringLiteral("Tout conversion impliquant l'un de ces paramètres ne pourra être effectuée.") + kCrLf
                + QStringLiteral("Êtes vous certain de vouloir valider ?"),
            UserInterface::Icon::Warning, QStringLiteral("Attention !"));
    });
}

void frmAdministration::Save()
{
    Step step("frmAdministration.Save");
    WithTrace(step, [&] {
        // No transaction: what is saved before a failure stays saved.
        step = 10; emetteur_->Save();
        step = 20; debiteur_->Save();
        step = 30; cfis_->Save();
        step = 40; fournisseurs_->Save();
        step = 50; parametres_->SaveParams();
    });
}

void frmAdministration::butOk_Click()
{
    Step step("frmAdministration.butOk_Click");
    try {
        step = 10;
        if (!ControleSaisie())
            return;
        step = 20; Save();
        step = 30; accept();
    } catch (...) {
        const qint32 number = CurrentError().Number;
        // A name or number already taken: the message says it all; the user mends it and tries again.
        if (number == ErrorNumber::ClashingCfi || number == ErrorNumber::DuplicateSupplier)
            ShowErrorMessage();
        else
            ShowError(step);
    }
}

void frmAdministration::butCancel_Click()
{
    Step step("frmAdministration.butCancel_Click");
    ShowingError(step, [&] {
        step = 10; reject();
    });
}

void frmAdministration::done(int result)
{
    QDialog::done(result);
    Form_Terminate();
}

void frmAdministration::Form_Terminate()
{
    Step step("frmAdministration.Form_Terminate");
    try {
        step = 20; emit Terminated();
    } catch (...) {
        ShowError(step);
    }
}

} // namespace pivaro
