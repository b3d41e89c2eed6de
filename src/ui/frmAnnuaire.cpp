/*
 * Searches a company directory and lets the user pick one establishment from the answers.
 * StartSearch turns the two fields into a query for the client, whose Found or Failed signal ends
 * the search. Found keeps the candidates and adds one line for each in the same order, which lets
 * Choose go from the current line back to its candidate, store it in chosen_ and accept. The
 * client's own busy state decides whether Choisir is enabled and whether Annuler stops a search or
 * closes the window.
 */
#include "ui/frmAnnuaire.h"

#include "base/UserInterface.h"
#include "ui/ButtonKeys.h"
#include "ui/FormLayout.h"
#include "ui/directory/DirectoryClient.h"
#include "ui/directory/DirectoryQuery.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace pivaro {

namespace {

const QString kTitle = QStringLiteral("Annuaire des entreprises");

// The order is that of the header labels and of the texts given to each line in Found; ColumnCount
// must stay last to be their number.
enum Column { ColNom, ColSiret, ColAdresse, ColCp, ColVille, ColEtat, ColumnCount };

// Leaves out the empty lines, so that no stray comma appears: "ZA Nord", "" and "3 rue Haute" give
// "ZA Nord, 3 rue Haute".
QString Address(const DirectoryCandidate& c)
{
    QStringList lines;
    for (const QString& line : {c.Adr1, c.Adr2, c.Adr3})
        if (!line.isEmpty())
            lines.append(line);
    return lines.join(QStringLiteral(", "));
}

// A foreign place carries its country, as in "Bruxelles (Belgique)"; an empty country leaves the
// town alone.
QString Town(const DirectoryCandidate& c)
{
    return c.PaysEtranger.isEmpty() ? c.Ville : c.Ville + QStringLiteral(" (") + c.PaysEtranger + QLatin1Char(')');
}

} // namespace

// Fills in the fields from the arguments but starts no search: that takes a call to StartSearch.
// The client is a child of the dialog and goes with it.
frmAnnuaire::frmAnnuaire(const QString& baseUrl, const QString& text, const QString& postcode, QWidget* parent)
    : QDialog(parent), baseUrl_(baseUrl), client_(new DirectoryClient(this))
{
    setObjectName(QStringLiteral("frmAnnuaire"));
    ButtonKeys::Install();
    setWindowTitle(kTitle);
    setAccessibleName(kTitle);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    // simplified also turns line breaks and runs of blanks inside the name into single blanks.
    fldRecherche_ =
        FormLayout::Named(new QLineEdit(text.simplified()), "fldAnnuaireRecherche", QStringLiteral("Nom ou N° SIRET"));
    // Also cuts a longer text that was passed in, not just what is typed.
    fldRecherche_->setMaxLength(100);
    fldCp_ = FormLayout::Named(new QLineEdit(postcode.trimmed()), "fldAnnuaireCp", QStringLiteral("Code postal"));
    fldCp_->setMaxLength(5);
    fldCp_->setToolTip(QStringLiteral("Restreint une recherche par nom aux établissements de ce code postal"));
    auto* lblRecherche = FormLayout::Named(new QLabel(QStringLiteral("&Nom ou N° SIRET :")), "lblAnnuaireRecherche",
                                           QStringLiteral("Nom ou N° SIRET"));
    lblRecherche->setBuddy(fldRecherche_);
    auto* lblCp =
        FormLayout::Named(new QLabel(QStringLiteral("Code &postal :")), "lblAnnuaireCp", QStringLiteral("Code postal"));
    lblCp->setBuddy(fldCp_);
    butRechercher_ = FormLayout::Named(new QPushButton(QStringLiteral("&Rechercher")), "butAnnuaireRechercher",
                                       QStringLiteral("Rechercher"));

    lstEtablissements_ = FormLayout::Named(new QTreeWidget, "lstAnnuaire", QStringLiteral("Établissements trouvés"));
    lstEtablissements_->setColumnCount(ColumnCount);
    lstEtablissements_->setHeaderLabels({QStringLiteral("Nom"), QStringLiteral("N° SIRET"), QStringLiteral("Adresse"),
                                         QStringLiteral("Code postal"), QStringLiteral("Ville"),
                                         QStringLiteral("État")});
    lstEtablissements_->setRootIsDecorated(false);
    lstEtablissements_->setUniformRowHeights(true);
    lstEtablissements_->setAllColumnsShowFocus(true);
    lstEtablissements_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstEtablissements_->header()->setStretchLastSection(false);
    // Applies to all the columns, so it must come before the next line, which makes the address
    // alone take the spare width.
    lstEtablissements_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lstEtablissements_->header()->setSectionResizeMode(ColAdresse, QHeaderView::Stretch);
    // Room for a line's six columns, also at a larger font.
    lstEtablissements_->setMinimumSize(
        std::max(FormLayout::Pixels(12000, this),
                 lstEtablissements_->fontMetrics().horizontalAdvance(QString(110, QLatin1Char('0')))),
        FormLayout::Pixels(3600, this));
    auto* lblListe = FormLayout::Named(new QLabel(QStringLiteral("Établissements &trouvés :")), "lblAnnuaireListe",
                                       QStringLiteral("Établissements trouvés"));
    lblListe->setBuddy(lstEtablissements_);

    lblEtat_ = FormLayout::Named(new QLabel, "lblAnnuaireEtat", QString());
    lblEtat_->setTextFormat(Qt::PlainText);
    lblEtat_->setWordWrap(true);
    butChoisir_ =
        FormLayout::Named(new QPushButton(QStringLiteral("&Choisir")), "butChoisir", QStringLiteral("Choisir"));
    butAnnuler_ =
        FormLayout::Named(new QPushButton(QStringLiteral("&Annuler")), "butAnnuaireAnnuler", QStringLiteral("Annuler"));
    for (QPushButton* button : {butRechercher_, butChoisir_, butAnnuler_}) {
        FormLayout::SetDesignSize(button, 1455, 375);
        // Buttons in a dialog are auto-default unless told otherwise, and Enter in a field would
        // then click one of them as well; here Enter in a field is meant to search.
        button->setAutoDefault(false);
    }

    auto* search = new QHBoxLayout;
    search->setSpacing(FormLayout::Pixels(90, this));
    search->addWidget(lblRecherche);
    search->addWidget(fldRecherche_, 1);
    search->addSpacing(FormLayout::Pixels(180, this));
    search->addWidget(lblCp);
    search->addWidget(fldCp_);
    // Seven digits' width and a few pixels for the frame, for a field of at most five characters.
    fldCp_->setFixedWidth(fldCp_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    search->addWidget(butRechercher_);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(FormLayout::Pixels(105, this));
    bottom->addWidget(lblEtat_, 1);
    bottom->addWidget(butChoisir_);
    bottom->addWidget(butAnnuler_);
    auto* layout = new QVBoxLayout(this);
    const int margin = FormLayout::Pixels(120, this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(FormLayout::Pixels(90, this));
    layout->addLayout(search);
    layout->addWidget(lblListe);
    layout->addWidget(lstEtablissements_, 1);
    layout->addLayout(bottom);

    connect(butRechercher_, &QPushButton::clicked, this, [this] { StartSearch(); });
    connect(fldRecherche_, &QLineEdit::returnPressed, this, [this] { StartSearch(); });
    connect(fldCp_, &QLineEdit::returnPressed, this, [this] { StartSearch(); });
    connect(butChoisir_, &QPushButton::clicked, this, [this] { Choose(); });
    connect(butAnnuler_, &QPushButton::clicked, this, [this] { Annuler_Click(); });
    // Enter or a double click on a line.
    connect(lstEtablissements_, &QTreeWidget::itemActivated, this, [this] { Choose(); });
    connect(lstEtablissements_, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(client_, &DirectoryClient::Found, this, [this](const DirectoryCandidates& found) { Found(found); });
    connect(client_, &DirectoryClient::Failed, this, [this](const QString& message) { Failed(message); });
    // With no line yet, this starts Choisir disabled.
    UpdateButtons();
}

frmAnnuaire::~frmAnnuaire() = default;

void frmAnnuaire::StartSearch()
{
    const DirectoryQuery query(fldRecherche_->text(), fldCp_->text());
    // Nothing to search for: no request goes out, and the results of an earlier search stay on
    // display.
    if (query.IsEmpty()) {
        lblEtat_->setText(QStringLiteral("Saisissez le nom ou le N° SIRET de l'entreprise à rechercher."));
        fldRecherche_->setFocus();
        return;
    }
    // Cleared before SetBusy: the client is not busy yet at that point, and it is the lack of a
    // current line that makes UpdateButtons disable Choisir.
    lstEtablissements_->clear();
    candidates_.clear();
    SetBusy(true);
    lblEtat_->setText(QStringLiteral("Recherche en cours…"));
    // The answer comes through the Found or Failed signal connected in the constructor.
    client_->Search(baseUrl_, query);
}

void frmAnnuaire::Found(const DirectoryCandidates& candidates)
{
    // UpdateButtons reads the client's state, not this argument: the client must no longer be busy
    // when it emits Found, or Choisir would stay disabled.
    SetBusy(false);
    // Line n of the list must remain candidate n here. Sorting the list on screen without this one
    // would make Choose return another establishment.
    candidates_ = candidates;
    lstEtablissements_->clear();
    for (const DirectoryCandidate& c : candidates) {
        // Giving the list as parent appends the line to it and makes the list its owner.
        auto* item = new QTreeWidgetItem(lstEtablissements_, {c.Nom, c.Siret, Address(c), c.CP, Town(c),
                                                              c.Ferme ? QStringLiteral("fermé") : QString()});
        // A closed establishment is greyed but can still be chosen.
        if (c.Ferme)
            for (int column = 0; column < ColumnCount; ++column)
                item->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
    }
    if (candidates.isEmpty()) {
        lblEtat_->setText(QStringLiteral("Aucun établissement trouvé."));
        fldRecherche_->setFocus();
    } else {
        // One result gives "1 établissement trouvé.", three give "3 établissements trouvés.".
        lblEtat_->setText(candidates.size() == 1
                              ? QStringLiteral("1 établissement trouvé.")
                              : QString::number(candidates.size()) + QStringLiteral(" établissements trouvés."));
        // With the first line current and focused, Enter chooses it directly. This also fires
        // currentItemChanged, which updates the buttons.
        lstEtablissements_->setCurrentItem(lstEtablissements_->topLevelItem(0));
        lstEtablissements_->setFocus();
    }
    // Lets a screen reader give the count along with the list, which now has the focus.
    lstEtablissements_->setAccessibleDescription(lblEtat_->text());
    UpdateButtons();
}

void frmAnnuaire::Failed(const QString& message)
{
    // The buttons and the status text are put right before the message, so that the window behind
    // it no longer looks busy. The list is empty, since StartSearch cleared it.
    SetBusy(false);
    lblEtat_->setText(QStringLiteral("La recherche n'a pas abouti."));
    UserInterface::Installed().ShowMessage(message, UserInterface::Icon::Warning, kTitle);
    fldRecherche_->setFocus();
    UpdateButtons();
}

void frmAnnuaire::Choose()
{
    // Activating a line also leads here, without passing by the button and its disabled state, so
    // the conditions are tested again.
    if (client_->IsBusy())
        return;
    // Gives -1 when there is no current line, which the range test below catches.
    const int row = lstEtablissements_->indexOfTopLevelItem(lstEtablissements_->currentItem());
    if (row < 0 || row >= candidates_.size())
        return;
    // Copied before accept, so that the choice is in place when the dialog ends.
    chosen_ = candidates_.at(row);
    accept();
}

// Works in two stages: during a search it stops the search and keeps the window open, otherwise it
// closes the window.
void frmAnnuaire::Annuler_Click()
{
    if (client_->IsBusy()) {
        // Cancelled first, because SetBusy and UpdateButtons then ask the client whether it is
        // busy.
        client_->Cancel();
        SetBusy(false);
        lblEtat_->setText(QStringLiteral("Recherche annulée."));
        UpdateButtons();
        return;
    }
    QDialog::reject();
}

void frmAnnuaire::reject()
{
    // Escape and the close button do not stop at the search as Annuler does: they drop it and
    // close at once. This runs with no search under way too, so Cancel must accept that.
    client_->Cancel();
    QDialog::reject();
}

void frmAnnuaire::SetBusy(bool busy)
{
    // Just the search button is blocked; Annuler stays enabled, since it is the way to stop the
    // search.
    butRechercher_->setEnabled(!busy);
    butAnnuler_->setToolTip(busy ? QStringLiteral("Arrête la recherche en cours") : QString());
    UpdateButtons();
}

// Choisir needs both an idle client and a current line. It is called wherever either may have
// changed, so a new place that changes one must call it too.
void frmAnnuaire::UpdateButtons()
{
    butChoisir_->setEnabled(!client_->IsBusy() && lstEtablissements_->currentItem() != nullptr);
}

} // namespace pivaro
