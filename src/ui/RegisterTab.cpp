/*
 * Shows the register's entries in a flat tree and opens or removes the selected one. Load copies
 * the entries into rows_ and gives each tree item the index of its entry, and Selected, Select and
 * ApplyFilter go from an item to its entry through that index. The items and rows_ must therefore
 * be replaced together, as Load does. The toolbar, a double click and the Enter and Delete keys
 * all lead to tbReleves_ButtonClick, which checks the selection before it calls OpenPes,
 * OpenSummary or Remove.
 */
#include "ui/RegisterTab.h"

#include "base/LibErrors.h"
#include "base/UserInterface.h"
#include "log/ReportFiles.h"
#include "store/Connection.h"
#include "ui/FormLayout.h"
#include "ui/ToolbarButton.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pivaro {

// Each key plays two parts: UpdateButtons finds the button by it, and tbReleves_ButtonClick
// compares it to choose the action.
const QString RegisterTab::kOuvrirPes = QStringLiteral("$ouvrirpes");
const QString RegisterTab::kRecapitulatif = QStringLiteral("$recapitulatifreleve");
const QString RegisterTab::kRetirer = QStringLiteral("$retirer");

namespace {

// The row's place in the register's list, kept beside its shown text.
constexpr int kIndexRole = Qt::UserRole;
// The order must match the header labels given in the constructor. Count comes last, so it equals
// the number of columns: it sizes the row's texts and ends the loop that fits the widths.
enum Column { ColConverti, ColNumero, ColDateReleve, ColFormat, ColFactures, ColTotal, ColFichier, ColPoste, Count };

QString NameOf(const QString& path) { return QFileInfo(path).fileName(); }

QStringList Texts(const ReleveConverti& r)
{
    // Starts with one empty text for each column, so that the assignments by column below stay in
    // range.
    QStringList texts(Count);
    texts[ColConverti] = r.Converti.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    texts[ColNumero] = r.Numero;
    texts[ColDateReleve] = r.DateReleve.toString(QStringLiteral("dd/MM/yyyy"));
    texts[ColFormat] = r.Format;
    texts[ColFactures] = QString::number(r.Factures);
    texts[ColTotal] = r.TotalTTC.French();
    texts[ColFichier] = NameOf(r.Fichier);
    // With Poste "PC1" and Utilisateur "anne" the cell reads "PC1 (anne)"; without a user it is
    // just "PC1".
    texts[ColPoste] =
        r.Utilisateur.isEmpty() ? r.Poste : r.Poste + QStringLiteral(" (") + r.Utilisateur + QLatin1Char(')');
    return texts;
}

} // namespace

RegisterTab::RegisterTab(QWidget* parent) : QWidget(parent)
{
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("tbReleves"));
    toolbar_->setAccessibleName(QStringLiteral("Relevés convertis"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const struct
    {
        const char* caption;
        const QString& key;
        QStyle::StandardPixmap icon;
        const char* tip;
    } buttons[] = {
        {"Ouvrir le fic&hier PES", kOuvrirPes, QStyle::SP_FileIcon,
         "Ouvre le fichier PES du relevé choisi avec le programme du système."},
        {"Réc&apitulatif", kRecapitulatif, QStyle::SP_FileDialogDetailedView,
         "Ouvre dans le navigateur le récapitulatif de la conversion du relevé choisi, s'il existe encore."},
        {"Retirer du re&gistre…", kRetirer, QStyle::SP_TrashIcon,
         "Retire le relevé choisi du registre : la prochaine conversion pourra le convertir à nouveau. Son fichier "
         "PES n'est pas touché."},
    };
    for (const auto& b : buttons) {
        QAction* action = AddToolbarButton(*toolbar_, b.icon, QString::fromUtf8(b.caption), b.key);
        toolbar_->widgetForAction(action)->setToolTip(QString::fromUtf8(b.tip));
        // The lambda holds its own copy of the key, as `b` and the array end with the constructor.
        connect(action, &QAction::triggered, this, [this, key = b.key] { tbReleves_ButtonClick(key); });
    }

    auto* searchLabel = new QLabel(QStringLiteral("Rechercher (n° ou &nom de fichier) :"), this);
    searchLabel->setObjectName(QStringLiteral("lblRechercheReleve"));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("fldRechercheReleve"));
    search_->setAccessibleName(QStringLiteral("Rechercher un relevé par son numéro ou le nom de son fichier"));
    // The buddy makes the label's mnemonic move the focus to the search field.
    searchLabel->setBuddy(search_);
    searchLabel->setAccessibleName(searchLabel->text().remove(QLatin1Char('&')));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lstReleves"));
    list_->setAccessibleName(QStringLiteral("Registre des relevés convertis"));
    // Selected takes the first selected item as the whole selection, which holds only while one
    // row at most can be selected.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderLabels({QStringLiteral("Converti le"), QStringLiteral("N° du relevé"),
                            QStringLiteral("Date du relevé"), QStringLiteral("Format"), QStringLiteral("Factures"),
                            QStringLiteral("Total TTC"), QStringLiteral("Fichier"), QStringLiteral("Poste")});
    list_->headerItem()->setTextAlignment(ColFactures, Qt::AlignRight | Qt::AlignVCenter);
    list_->headerItem()->setTextAlignment(ColTotal, Qt::AlignRight | Qt::AlignVCenter);
    list_->installEventFilter(this);
    // Covers changes made by code as well as by the user: rows unselected by ApplyFilter or
    // selected by Select also bring the buttons up to date.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { tbReleves_ButtonClick(kOuvrirPes); });
    connect(search_, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(FormLayout::Pixels(120, this));
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(search_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(FormLayout::Pixels(90, this), FormLayout::Pixels(90, this),
                               FormLayout::Pixels(210, this), FormLayout::Pixels(255, this));
    layout->setSpacing(FormLayout::Pixels(90, this));
    FormLayout::SetDesignSize(toolbar_, 0, 540);
    layout->addWidget(toolbar_);
    layout->addLayout(searchRow);
    layout->addWidget(list_, 1);
    // No row exists yet, so all three buttons start disabled.
    UpdateButtons();
}

// Rebuilds the whole list from the register. Ids, not row positions, carry the selection across,
// since an entry may have moved or gone.
void RegisterTab::Load()
{
    Step step("frmAdministration.LoadReleves");
    WithTrace(step, [&] {
        // Taken before rows_ is replaced, because Selected points into it. The value -1 stands for
        // no selection.
        const qint64 selected = Selected() ? Selected()->Id : -1;
        // When the read throws, the assignment does not take place: the old rows_ and the old
        // items stay and still match.
        step = 10; rows_ = Connection::Shared().GetRelevesConvertis();
        step = 20; list_->clear();
        for (int i = 0; i < rows_.size(); ++i) {
            auto* item = new QTreeWidgetItem(list_, Texts(rows_.at(i)));
            // The index is good until the next Load replaces rows_.
            item->setData(ColConverti, kIndexRole, i);
            item->setTextAlignment(ColFactures, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(ColTotal, Qt::AlignRight | Qt::AlignVCenter);
            if (!rows_.at(i).Termine)
                item->setToolTip(ColConverti, QStringLiteral("Conversion en cours, ou interrompue avant le "
                                                             "renommage du fichier CSV."));
        }
        step = 30;
        // Done once all rows are in, so that the widths take account of the longest texts.
        for (int column = 0; column < Count; ++column)
            list_->resizeColumnToContents(column);
        loaded_ = true;
        // The new items are all visible at first, so a search still in the field has to be applied
        // again. The selection comes after it, since ApplyFilter unselects the rows it hides.
        ApplyFilter();
        if (selected != -1)
            Select(selected);
        UpdateButtons();
    });
}

// Looks through the items in turn, hidden ones included, and stops at the first whose entry has
// this id. When there is none, the selection and the search stay as they were.
bool RegisterTab::Select(qint64 id)
{
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (rows_.at(item->data(ColConverti, kIndexRole).toInt()).Id != id)
            continue;
        // Shown even when the search would hide it.
        if (item->isHidden())
            search_->clear();
        // Clearing the search has already run ApplyFilter through textChanged, so the item is
        // visible by now and can be scrolled to.
        list_->setCurrentItem(item);
        item->setSelected(true);
        list_->scrollToItem(item);
        return true;
    }
    return false;
}

// Hides rows rather than removing them, so the items keep their indices into rows_ and widening
// the search needs no new read of the register.
void RegisterTab::ApplyFilter()
{
    const QString text = search_->text().trimmed();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        const ReleveConverti& r = rows_.at(item->data(ColConverti, kIndexRole).toInt());
        // A part of the number or of the file name is enough: "12" keeps the number 3124. Only the
        // name is compared, so the folder in the path never makes a row match. An empty or blank
        // search shows every row.
        const bool shown = text.isEmpty() || r.Numero.contains(text, Qt::CaseInsensitive)
                           || NameOf(r.Fichier).contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        // A hidden row must not stay selected, or the buttons and keys would act on a statement
        // the user cannot see.
        if (!shown)
            item->setSelected(false);
    }
    UpdateButtons();
}

// The pointer leads into rows_ and must not be kept across a Load, which replaces the list.
const ReleveConverti* RegisterTab::Selected() const
{
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    return &rows_.at(selected.first()->data(ColConverti, kIndexRole).toInt());
}

// Empty in three cases: no row is selected, the entry names no report, or the summary page is no
// longer on the disk. The button's state and OpenSummary both rest on this answer.
QString RegisterTab::SummaryOfSelected() const
{
    const ReleveConverti* r = Selected();
    if (!r || r->Rapport.isEmpty())
        return QString();
    const QString summary = ReportFiles::SummaryOf(r->Rapport);
    return QFileInfo::exists(summary) ? summary : QString();
}

void RegisterTab::UpdateButtons()
{
    // The lookups below use their results at once, so the constructor must have made a button
    // under each key.
    const bool selected = Selected() != nullptr;
    toolbar_->findChild<QWidget*>(kOuvrirPes)->setEnabled(selected);
    toolbar_->findChild<QWidget*>(kRetirer)->setEnabled(selected);
    toolbar_->findChild<QWidget*>(kRecapitulatif)->setEnabled(!SummaryOfSelected().isEmpty());
}

bool RegisterTab::eventFilter(QObject* watched, QEvent* event)
{
    // In the list, Enter opens the PES file and Delete asks to remove the statement.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter carries KeypadModifier, which is masked out so that it counts as a
        // plain key. With Ctrl, Shift or Alt held, the key goes on to the list as usual.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                tbReleves_ButtonClick(kOuvrirPes);
                // True ends the event here, so the list does not handle the same key as well.
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                tbReleves_ButtonClick(kRetirer);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The single entry point for the buttons, the double click and the keys.
void RegisterTab::tbReleves_ButtonClick(const QString& key)
{
    Step step("frmAdministration.tbReleves_ButtonClick");
    ShowingError(step, [&] {
        // The keys reach this point even while the buttons are disabled. OpenPes and Remove use
        // Selected() without a test of their own and rely on this one.
        if (!Selected())
            return;
        step = 10;
        if (key == kOuvrirPes) {
            step = 20; OpenPes();
        } else if (key == kRecapitulatif) {
            step = 30; OpenSummary();
        } else {
            // Every key other than the two above ends in a removal, so a new button needs its own
            // branch before this one.
            step = 40; Remove();
        }
    });
}

void RegisterTab::OpenPes()
{
    Step step("frmAdministration.OpenPes");
    WithTrace(step, [&] {
        const QString pes = Selected()->FichierPes;
        step = 10;
        // Tested here so that the message can name the missing file.
        if (!QFileInfo::exists(pes))
            throw PivaroError(PlatformError::FileNotFound,
                              QStringLiteral("Le fichier PES %1 n'existe plus.").arg(QDir::toNativeSeparators(pes)));
        step = 20; UserInterface::Installed().OpenDocument(pes);
    });
}

void RegisterTab::OpenSummary()
{
    Step step("frmAdministration.OpenSummary");
    WithTrace(step, [&] {
        // Worked out afresh: the page may have been deleted since the button was enabled, and then
        // nothing is opened.
        const QString summary = SummaryOfSelected();
        step = 10;
        if (!summary.isEmpty())
            UserInterface::Installed().OpenDocument(summary);
    });
}

void RegisterTab::Remove()
{
    Step step("frmAdministration.RemoveReleve");
    WithTrace(step, [&] {
        // A copy, so that the question and the deletion concern the same entry whatever happens to
        // the selection or to rows_ while the question is open.
        const ReleveConverti r = *Selected();
        step = 10;
        // The three values go in through one call of arg, which does not search inserted text
        // again: a file name that contains "%3" is shown as it is.
        const QString question =
            QStringLiteral("Retirer du registre le relevé n° %1 (fichier %2), converti le %3 ?\r\n\r\nSon fichier "
                           "PES n'est pas touché. La prochaine conversion pourra convertir ce relevé à nouveau : "
                           "à ne faire que pour un relevé rectificatif, ou un fichier PES qui n'a pas été transmis.")
                .arg(r.Numero, NameOf(r.Fichier),
                     r.Converti.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm")));
        if (!UserInterface::Installed().AskYesNo(question, UserInterface::Icon::Warning,
                                                 QStringLiteral("Retirer du registre")))
            return;
        step = 20; Connection::Shared().DeleteReleveConverti(r.Id);
        // The removed id is still the selected one when Load begins. Select then fails to find it,
        // and the list ends with no selection.
        step = 30; Load();
    });
}

} // namespace pivaro
