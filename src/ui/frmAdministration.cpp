/*
 * Lets the user edit parties and parameters in memory across seven tabs and writes them together
 * on Ok. Opening loads the reports, the two single parties and the parameters; tabs_Click loads
 * each party list at its first visit and the register at every visit. Ok runs ControleSaisie,
 * which reads the fields into the parties and checks them, then Save, then accept. The ways out
 * meet in done, which keeps the geometry and emits Terminated. Along the way a Step holds the
 * number of the current stage for the error helpers.
 */
#include "ui/frmAdministration.h"

#include "base/LibErrors.h"
#include "base/LibUtils.h"
#include "base/UserInterface.h"
#include "model/TiersFormats.h"
#include "store/Connection.h"
#include "ui/ButtonKeys.h"
#include "ui/DirectoryButton.h"
#include "ui/FolderBrowser.h"
#include "ui/FormLayout.h"
#include "ui/ParametersTab.h"
#include "ui/RegisterTab.h"
#include "ui/ReportsTab.h"
#include "ui/TiersListTab.h"
#include "ui/TiersTab.h"
#include "ui/WindowGeometry.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pivaro {

namespace {

// The line break comes first, so that entries can be appended to an empty or a started list alike,
// each on its own indented line.
QString IncompleteEntry(const QString& label) { return kCrLf + QLatin1Char('\t') + label; }

// The names of the missing fields are dropped: the callers here need the verdict alone.
bool IsComplete(const Tiers& t)
{
    QStringList missing;
    return t.ControleInformationsRequises(missing);
}

// A text made of blanks counts as not filled in.
bool IsBlank(const QString& text) { return LibUtils::TrimBlanks(text).isEmpty(); }

const QString kWrongValue = QStringLiteral("Saisie incorrecte");

} // namespace

// The order matters: the tabs exist before Form_Load fills them, and the signals that set
// modified_ are connected after it, so that filling the window does not count as a change.
frmAdministration::frmAdministration(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdministration"));
    ButtonKeys::Install();
    setWindowTitle(QStringLiteral("Administration Pivaro"));
    setAccessibleName(windowTitle());
    // Resizable and maximisable: the lists show more with more room.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->setAccessibleName(QStringLiteral("Rubriques de l'administration"));
    rapports_ = new ReportsTab;
    emetteur_ = new TiersTab(TiersTab::Party::Emetteur);
    debiteur_ = new TiersTab(TiersTab::Party::Debiteur);
    cfis_ = new TiersListTab(TiersListTab::Party::CFI);
    fournisseurs_ = new TiersListTab(TiersListTab::Party::Fournisseur);
    parametres_ = new ParametersTab;
    releves_ = new RegisterTab;
    // The order of these calls must match the TabIndex enumeration: setCurrentIndex and tabs_Click
    // use its values as positions. addTab also hands each page to the tab widget, which owns it
    // from then on.
    tabs_->addTab(rapports_, QStringLiteral("&Rapports de conv."));
    tabs_->addTab(emetteur_, QStringLiteral("&Emetteur carte achat"));
    tabs_->addTab(debiteur_, QStringLiteral("&Débiteur (collectivité)"));
    tabs_->addTab(cfis_, QStringLiteral("&Centres financiers"));
    tabs_->addTab(fournisseurs_, QStringLiteral("&Fournisseurs"));
    tabs_->addTab(parametres_, QStringLiteral("&Paramètres"));
    tabs_->addTab(releves_, QStringLiteral("Relev&és"));
    for (int i = 0; i < tabs_->count(); ++i)
        tabs_->widget(i)->setAccessibleName(tabs_->tabText(i).remove(QLatin1Char('&')));
    // Every tab in sight, whole: the window widens for them rather than scroll or cut them.
    tabs_->tabBar()->setElideMode(Qt::ElideNone);
    tabs_->tabBar()->setUsesScrollButtons(false);

    butOk_ = new QPushButton(QStringLiteral("&Ok"), this);
    butOk_->setObjectName(QStringLiteral("butOk"));
    butOk_->setAccessibleName(QStringLiteral("Ok"));
    butCancel_ = new QPushButton(QStringLiteral("Ann&uler"), this);
    butCancel_->setObjectName(QStringLiteral("butCancel"));
    butCancel_->setAccessibleName(QStringLiteral("Annuler"));
    for (QPushButton* button : {butOk_, butCancel_})
        FormLayout::SetDesignSize(button, 1455, 495);
    // The design's places: the tabs take what the window has more, the buttons stay at the bottom right.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(FormLayout::Pixels(105, this));
    buttons->addStretch();
    buttons->addWidget(butOk_);
    buttons->addWidget(butCancel_);
    auto* layout = new QVBoxLayout(this);
    const int margin = FormLayout::Pixels(120, this);
    layout->setContentsMargins(margin, margin, margin, FormLayout::Pixels(105, this));
    layout->setSpacing(FormLayout::Pixels(105, this));
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);
    // Enter in a field presses Ok; on a button, that button.
    butOk_->setDefault(true);
    // Annuler leaves an empty name without a word.
    // Ok checks the names itself: leaving an empty name for it would say so twice.
    for (QPushButton* button : {butCancel_, butOk_}) {
        cfis_->ExcludeFromNameCheck(button);
        fournisseurs_->ExcludeFromNameCheck(button);
    }

    connect(butOk_, &QPushButton::clicked, this, [this] { butOk_Click(); });
    connect(butCancel_, &QPushButton::clicked, this, [this] { butCancel_Click(); });
    // Connected once the tabs are in: the first addTab already changes the current index, and
    // tabs_Click should answer later changes.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { tabs_Click(index); });

    Form_Load();

    // What the user types, chooses or adds is a change; what the window fills in is not.
    const auto modified = [this] { modified_ = true; };
    // textEdited fires for the user's typing and not for setText, so a list loaded later, or a row
    // that fills the fields, leaves modified_ alone. The search covers the fields that exist now:
    // one created afterwards would need its own connection.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        connect(field, &QLineEdit::textEdited, this, modified);
    // Found by its object name among all the children. If that name changed, connect would receive
    // a null sender and a warning at run time would be the one sign of it.
    connect(findChild<FolderBrowser*>(QStringLiteral("fbParamXmlFolder")), &FolderBrowser::Change, this, modified);
    for (TiersListTab* tab : {cfis_, fournisseurs_})
        for (QPushButton* button : tab->findChildren<QPushButton*>())
            connect(button, &QPushButton::clicked, this, modified);

    // The designed size, more when the desktop's font needs it; then where the user last left it.
    ensurePolished();
    // The layout must be up to date before minimumSizeHint is asked for.
    layout->activate();
    // expandedTo takes the larger value in each direction: a design of 789 x 536 with a minimum of
    // 820 x 500 gives 820 x 536.
    resize(QSize(FormLayout::Pixels(11835, this), FormLayout::Pixels(8040, this)).expandedTo(minimumSizeHint()));
    // The object name is the key that done saves under; changing it would lose the stored place.
    WindowGeometry::Restore(this, objectName());
}

TiersPtr frmAdministration::EmetteurEdite() const { return emetteur_->Edite(); }
TiersPtr frmAdministration::DebiteurEdite() const { return debiteur_->Edite(); }
// Points into the tab's own list, so the caller must not delete it. A null result means not loaded
// yet, which an empty list would not tell.
const QList<TiersPtr>* frmAdministration::ListeCFI() const { return cfis_->IsLoaded() ? &cfis_->Liste() : nullptr; }
const QList<TiersPtr>* frmAdministration::ListeFournisseurs() const
{
    return fournisseurs_->IsLoaded() ? &fournisseurs_->Liste() : nullptr;
}
// An index into the list above; ControleSaisie takes -1 from the same call as no party selected.
int frmAdministration::IndexCFICourant() const { return cfis_->IndexCourant(); }
int frmAdministration::IndexFournisseurCourant() const { return fournisseurs_->IndexCourant(); }

// Any type other than the three named falls to the suppliers' tab, an unknown value included.
frmAdministration::TabIndex frmAdministration::TabOf(qint32 typTiers)
{
    switch (typTiers) {
        case TypTiersEmetteur: return TabEmetteur;
        case TypTiersCollectivite: return TabDebiteur;
        case TypTiersCFI: return TabCFI;
        default: return TabFournisseurs;
    }
}

bool frmAdministration::ShowParty(const PartyToComplete& party)
{
    const TabIndex tab = TabOf(party.typTiers);
    // Changing the tab emits currentChanged at once, so tabs_Click has already tried to load the
    // list when Select searches it below. If the tab was current already, no signal comes and the
    // list is used as it stands.
    tabs_->setCurrentIndex(tab);
    TiersPtr shown;
    TiersFields* fields = nullptr;
    if (tab == TabEmetteur || tab == TabDebiteur) {
        TiersTab* single = tab == TabEmetteur ? emetteur_ : debiteur_;
        shown = single->Edite();
        fields = single->Fields();
    } else {
        TiersListTab* list = tab == TabCFI ? cfis_ : fournisseurs_;
        // Null when no party matches, or when nothing could be loaded to search in.
        shown = list->Select(party.Nom, party.Numero);
        fields = list->Fields();
    }
    // The tab stays switched although the party was not found.
    if (!shown)
        return false;
    try {
        focusOnShow_ = fields->MarkMissing(*shown);
    } catch (...) {
        // A country that is not a number: the fields stay as they are, the check at Ok tells.
        focusOnShow_ = nullptr;
    }
    // Nothing missing, or the marking failed: the name field is the fallback, so from here on the
    // pointer is set.
    if (!focusOnShow_)
        focusOnShow_ = fields->NameField();
    // Before the window is shown the field is just remembered, and showEvent gives it the focus.
    if (isVisible())
        focusOnShow_->setFocus();
    return true;
}

bool frmAdministration::ShowReleve(qint64 id)
{
    // Loads the register through tabs_Click, unless this tab was current already.
    tabs_->setCurrentIndex(TabReleves);
    // Still not loaded means that reading the register failed, so there is no row to look for.
    if (!releves_->IsLoaded())
        return false;
    const bool found = releves_->Select(id);
    // Forgets the field of an earlier ShowParty, which would otherwise take the focus from the
    // list when the window shows.
    focusOnShow_ = nullptr;
    releves_->List()->setFocus();
    return found;
}

// Looks in the current tab, so it must follow the ShowParty call that chose it.
void frmAdministration::SearchDirectory(const PartyToComplete& party)
{
    auto* button = tabs_->currentWidget()->findChild<DirectoryButton*>();
    // isHidden is true just for a button hidden on purpose, whereas isVisible would be false for
    // all of them until the window shows. The zero timer waits for the event loop, the SIRET is
    // copied because `party` may be gone by then, and the button as context cancels the call if it
    // is destroyed first.
    if (button && !button->isHidden())
        QTimer::singleShot(0, button, [button, siret = party.Siret] { button->Search(siret); });
}

void frmAdministration::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (focusOnShow_)
        focusOnShow_->setFocus();
    // Used once: a later show leaves the focus where the user put it.
    focusOnShow_ = nullptr;
}

// Each single party is loaded before its fields are filled. An exception in one stage leaves the
// later ones undone. The two lists and the register are left to tabs_Click.
void frmAdministration::Form_Load()
{
    Step step("frmAdministration.Form_Load");
    ShowingError(step, [&] {
        step = 20; rapports_->LoadReportList();
        step = 30; emetteur_->Load();
        step = 40; emetteur_->Fill();
        step = 50; debiteur_->Load();
        step = 60; debiteur_->Fill();
        step = 70; parametres_->LoadParams();
    });
}

// A party list is loaded once, so that coming back to its tab finds the edits still in memory;
// while IsLoaded stays false, each visit tries again.
void frmAdministration::tabs_Click(int index)
{
    Step step("frmAdministration.tabs_Click");
    ShowingError(step, [&] {
        step = 10;
        if (index == TabCFI && !cfis_->IsLoaded()) {
            step = 20; cfis_->Load();
        } else if (index == TabFournisseurs && !fournisseurs_->IsLoaded()) {
            step = 30; fournisseurs_->Load();
        } else if (index == TabReleves) {
            // Read afresh at each visit: a run may have converted statements since.
            step = 40; releves_->Load();
        }
    });
}

// Goes from refusals to questions. Bad parameters or a value that cannot be right end it with
// false; incomplete parties and doubtful SIRET keys are gathered into one question, and Yes lets
// the save go on despite them.
bool frmAdministration::ControleSaisie()
{
    Step step("frmAdministration.ControleSaisie");
    return WithTrace(step, [&] {
        step = 10;
        if (!parametres_->CheckParams())
            return false;
        // The checks below look at the party objects, so the fields must be copied into them
        // first.
        step = 40; emetteur_->Read();
        step = 50; debiteur_->Read();
        const struct
        {
            TiersListTab* tab;
            const char* label;
        } lists[] = {{cfis_, "- CFI "}, {fournisseurs_, "- Fournisseur "}};
        for (const auto& list : lists) {
            // The fields on screen count, not what the party held when it was shown.
            step = 60;
            // An index of -1 means that no party is selected, and there are no fields to read
            // back.
            if (list.tab->IsLoaded() && list.tab->IndexCourant() != -1) {
                step = 70; list.tab->Read(*list.tab->Liste().at(list.tab->IndexCourant()));
            }
        }
        // Taken after the reads, so that it judges what is on the screen.
        step = 75; const QList<Written> written = PartiesWritten();
        if (!CheckWritten(written))
            return false;
        // Covers every party of the loaded lists, changed or not, unlike the checks on `written`.
        // A list whose tab was not visited is left out.
        step = 80; QString incomplete;
        if (EmetteurEdite() && !IsComplete(*EmetteurEdite()))
            incomplete += IncompleteEntry(QStringLiteral("- Emetteur de la carte achat"));
        if (DebiteurEdite() && !IsComplete(*DebiteurEdite()))
            incomplete += IncompleteEntry(QStringLiteral("- Collectivité"));
        for (const auto& list : lists)
            if (list.tab->IsLoaded())
                for (const TiersPtr& t : list.tab->Liste())
                    if (!IsComplete(*t))
                        incomplete += IncompleteEntry(QString::fromUtf8(list.label) + t->Nom);
        // A SIRET whose key is wrong may still be right (some are): the user decides.
        step = 90;
        // CheckWritten has already refused a changed SIRET that is neither blank nor well formed,
        // so IsSiret sets aside the blank ones here. A stored value that the user did not touch
        // raises no question.
        for (const Written& party : written)
            if (party.Changed(&Tiers::Siret) && party.t->typTiers != TypTiersCFI
                && TiersFormats::IsSiret(party.t->Siret) && !TiersFormats::HasValidSiretKey(party.t->Siret))
                incomplete += IncompleteEntry(party.label + QStringLiteral(" : la clé du N° SIRET est fausse"));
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

// Gathers each party with its tab, row and fields, so that a failed check can lead the user back
// to it. The issuer and the public body are included whenever they exist, changed or not; parties
// of the lists just when tagged "DIRTY".
QList<frmAdministration::Written> frmAdministration::PartiesWritten() const
{
    QList<Written> parties;
    // The null list and row -1 mark a party that stands alone on its tab. The last value points to
    // the tab's own copy of the stored party, so the result must not outlive the tab.
    if (EmetteurEdite())
        parties.append({EmetteurEdite(), TabEmetteur, nullptr, -1, emetteur_->Fields(),
                        QStringLiteral("de l'émetteur de la carte achat"),
                        QStringLiteral("- Emetteur de la carte achat"), &emetteur_->Loaded()});
    if (DebiteurEdite())
        parties.append({DebiteurEdite(), TabDebiteur, nullptr, -1, debiteur_->Fields(),
                        QStringLiteral("de la collectivité"), QStringLiteral("- Collectivité"), &debiteur_->Loaded()});
    for (TiersListTab* list : {cfis_, fournisseurs_}) {
        if (!list->IsLoaded())
            continue;
        const bool isCfi = list == cfis_;
        for (int row = 0; row < list->Liste().size(); ++row) {
            const TiersPtr& t = list->Liste().at(row);
            // The row is recorded as the index in the list, and ShowField selects it by that
            // number: the displayed rows must keep the same order.
            if (t->Tag == QLatin1String("DIRTY"))
                parties.append({t, isCfi ? TabCFI : TabFournisseurs, list, row, list->Fields(),
                                isCfi ? QStringLiteral("du CFI") : QStringLiteral("du fournisseur"),
                                (isCfi ? QStringLiteral("- CFI ") : QStringLiteral("- Fournisseur ")) + t->Nom,
                                list->Loaded(*t)});
        }
    }
    return parties;
}

// Stops at the first fault, testing name, then postcode, then SIRET for each party. The field is
// shown before the message, so that the user sees behind it which value is meant.
bool frmAdministration::CheckWritten(const QList<Written>& parties)
{
    UserInterface& ui = UserInterface::Installed();
    for (const Written& party : parties) {
        const Tiers& t = *party.t;
        // An issuer or public body equal to its loaded copy passes with a blank name and skips the
        // other tests; with another field filled in, the name becomes required.
        if (IsBlank(t.Nom)) {
            // A new issuer or public body left empty is not stored at all.
            if (!party.list && t == *party.loaded)
                continue;
            ShowField(party, party.fields->NameField());
            ui.ShowMessage(QStringLiteral("Vous devez obligatoirement renseigner le nom ") + party.kind
                               + QLatin1Char('.'),
                           UserInterface::Icon::Warning, QStringLiteral("Information requise"));
            return false;
        }
        // Gives "du fournisseur 'Dupont'" for a party of a list, and just "de la collectivité" for
        // a single one, which needs no name to be recognised.
        const QString who = party.kind + (party.list ? QStringLiteral(" '") + t.Nom + QLatin1Char('\'') : QString());
        // In France a postcode changed to "7500" is refused, while the same value found stored and
        // left alone passes, as does a blank one.
        if (party.PostcodeChanged() && TiersFormats::IsLocatedInFrance(t.Adresse()) && !IsBlank(t.Adresse().CP)
            && !TiersFormats::IsFrenchPostcode(t.Adresse().CP)) {
            ShowField(party, party.fields->PostcodeField());
            ui.ShowMessage(QStringLiteral("Le code postal ") + who
                               + QStringLiteral(" n'est pas valide : en France, un code postal compte cinq chiffres."),
                           UserInterface::Icon::Warning, kWrongValue);
            return false;
        }
        // A changed "1234" is refused here; fourteen digits with a wrong key pass and come up in
        // the question of ControleSaisie. Financial centres are exempt.
        if (party.Changed(&Tiers::Siret) && t.typTiers != TypTiersCFI && !IsBlank(t.Siret)
            && !TiersFormats::IsSiret(t.Siret)) {
            ShowField(party, party.fields->SiretField());
            ui.ShowMessage(QStringLiteral("Le N° SIRET ") + who
                               + QStringLiteral(" n'est pas valide : un numéro SIRET compte quatorze chiffres."),
                           UserInterface::Icon::Warning, kWrongValue);
            return false;
        }
    }
    return true;
}

// The country counts as well: moving an address from abroad to France makes an untouched postcode
// subject to the French rule. The null test comes first because an added party has no loaded copy
// to compare with.
bool frmAdministration::Written::PostcodeChanged() const
{
    return !loaded || t->Adresse().CP != loaded->Adresse().CP || t->Adresse().CodePays != loaded->Adresse().CodePays;
}

void frmAdministration::ShowField(const Written& party, QLineEdit* field)
{
    // Tab, then row, then focus: the field must be on the visible page and belong to the right
    // party before the cursor goes there. Selecting its text lets the user type over it.
    tabs_->setCurrentIndex(party.tab);
    if (party.list)
        party.list->List()->setCurrentRow(party.row);
    field->setFocus();
    field->selectAll();
}

// The four party tabs and the parameters are written inside one transaction, and the party tabs
// are then told whether it held.
void frmAdministration::Save()
{
    Step step("frmAdministration.Save");
    // All four tabs get the same outcome, since the transaction keeps or drops their rows
    // together.
    const auto endSave = [this](bool kept) {
        emetteur_->EndSave(kept);
        debiteur_->EndSave(kept);
        cfis_->EndSave(kept);
        fournisseurs_->EndSave(kept);
    };
    // Rolled back: the window keeps what the user typed, and no identity of a row that is gone.
    const auto rolledBack = [&] { endSave(false); };
    // rolledBack is handed over as the step to take on failure, apart from the work itself.
    WithTrace(step, rolledBack, [&] {
        // Lives inside the lambda: an exception from any stage below leaves this scope before
        // Commit is reached.
        step = 10; Connection::Transaction transaction(Connection::Shared());
        step = 20; emetteur_->Save();
        step = 30; debiteur_->Save();
        step = 40; cfis_->Save();
        step = 50; fournisseurs_->Save();
        step = 60; parametres_->SaveParams();
        step = 70; transaction.Commit();
    });
    // Placed after the commit: told earlier, the tabs would take rows for stored that a failing
    // commit drops.
    endSave(true);
}

// accept comes last, so a refused check or a failed save leaves the window open with what was
// typed.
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
        // Must be read inside the handler, while the exception is still the current one.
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
        // Names the base class to go round this class's reject and its question: Annuler drops the
        // changes without asking. The base still calls the virtual done, so the geometry and
        // Terminated are not skipped.
        step = 10; QDialog::reject();
    });
}

void frmAdministration::reject()
{
    // Without changes the window closes at once.
    if (modified_) {
        switch (UserInterface::Installed().AskYesNoCancel(QStringLiteral("Enregistrer les modifications ?"),
                                                          UserInterface::Icon::Question, windowTitle())) {
            case UserInterface::Answer::Yes:
                // Closes once saved; a refusal keeps the window open on its field.
                butOk_Click();
                // Returns whether or not the save succeeded: on success accept has already closed
                // the window, and falling through would end it a second time as rejected.
                return;
            case UserInterface::Answer::Cancel: return;
            case UserInterface::Answer::No: break;
        }
    }
    QDialog::reject();
}

void frmAdministration::done(int result)
{
    // Asked before the base class hides the window; one that was not on screen has no place worth
    // keeping.
    if (isVisible())
        WindowGeometry::Save(this, objectName());
    QDialog::done(result);
    // Comes last, so that whoever listens to Terminated finds the window already closed with its
    // result set.
    Form_Terminate();
}

void frmAdministration::Form_Terminate()
{
    Step step("frmAdministration.Form_Terminate");
    ShowingError(step, [&] {
        step = 20; emit Terminated();
    });
}

} // namespace pivaro
