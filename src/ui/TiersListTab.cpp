/*
 * Keeps two sequences in step: row n of the list widget shows element n of liste_, so sorting,
 * adding and removing must leave both in the same order. Load fills them, and a change of current
 * row runs List_Click, which reads the fields back into the party at indexCourant_ before showing
 * the newly chosen one. Edits set a mark on the party in memory. Save deletes the removed parties
 * and writes the marked ones, then the caller reports the outcome to EndSave, which settles or
 * keeps the pending state.
 */
#include "ui/TiersListTab.h"

#include "base/LibErrors.h"
#include "base/LibUtils.h"
#include "base/UserInterface.h"
#include "store/Connection.h"
#include "ui/FocusValidation.h"
#include "ui/FormLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace pivaro {

namespace {

// The value of Tag by which Save picks the parties to write; EndSave empties Tag once the writes
// are kept.
const QString kDirty = QStringLiteral("DIRTY");
// Starts with the parenthesis that closes the one Save opens before the name: for a supplier named
// ABC the text runs "Un fournisseur portant le même nom (ABC) est déjà présent...".
const QString kDuplicateEnd =
    QStringLiteral(") est déjà présent dans le référentiel. Vous ne pouvez en ajouter un second.");

} // namespace

// Leaves liste_ absent: until Load has run, adding, removing, selecting and saving return without
// effect.
TiersListTab::TiersListTab(Party party, QWidget* parent)
    : QWidget(parent), party_(party),
      singular_(party == Party::CFI ? QStringLiteral("CFI") : QStringLiteral("Fournisseur")),
      listName_(party == Party::CFI ? QStringLiteral("lstCFI") : QStringLiteral("lstFournisseurs"))
{
    ajouter_ = new QPushButton(QStringLiteral("A&jouter"), this);
    ajouter_->setObjectName(QStringLiteral("butAjouter") + singular_);
    ajouter_->setAccessibleName(IsCfi() ? QStringLiteral("Ajouter un centre financier")
                                        : QStringLiteral("Ajouter un fournisseur"));
    supprimer_ = new QPushButton(QStringLiteral("Suppri&mer"), this);
    supprimer_->setObjectName(QStringLiteral("butSupprimer") + singular_);
    supprimer_->setToolTip(IsCfi() ? QStringLiteral("Supprimer le centre financier sélectionné.")
                                   : QStringLiteral("Supprimer le fournisseur sélectionné."));
    supprimer_->setAccessibleName(supprimer_->toolTip());
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("fldRecherche") + singular_);
    search_->setPlaceholderText(QStringLiteral("Rechercher"));
    search_->setAccessibleName(QStringLiteral("Rechercher"));
    list_ = new QListWidget(this);
    list_->setObjectName(listName_);
    list_->setAccessibleName(IsCfi() ? QStringLiteral("Centres financiers") : QStringLiteral("Fournisseurs"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(QSize(16, 16));
    // As designed, or wider for the names at a larger font.
    list_->setMinimumWidth(std::max(FormLayout::Pixels(3150, this),
                                    list_->fontMetrics().horizontalAdvance(QString(28, QLatin1Char('0')))));
    box_ = new QWidget(this);
    box_->setObjectName(QStringLiteral("box") + singular_);
    box_->setAccessibleName(IsCfi() ? QStringLiteral("Centre financier sélectionné")
                                    : QStringLiteral("Fournisseur sélectionné"));
    fields_ = new TiersFields(IsCfi() ? TiersFields::CFI() : TiersFields::Fournisseur(), box_);
    auto* boxLayout = new QVBoxLayout(box_);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(fields_);

    // Nested layouts would take the spacing between the two columns.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(FormLayout::Pixels(180, this));
    buttons->addWidget(ajouter_);
    buttons->addWidget(supprimer_);
    auto* left = new QVBoxLayout;
    left->setSpacing(FormLayout::Pixels(180, this));
    left->addLayout(buttons);
    left->addWidget(search_);
    left->addWidget(list_);
    auto* right = new QVBoxLayout;
    right->setSpacing(FormLayout::Pixels(90, this));
    right->addWidget(box_);
    right->addStretch();
    for (QLabel* legend : TiersFields::RequiredLegends(this))
        right->addWidget(legend);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(FormLayout::Pixels(120, this), FormLayout::Pixels(150, this),
                               FormLayout::Pixels(240, this), FormLayout::Pixels(180, this));
    layout->setSpacing(FormLayout::Pixels(240, this));
    // A wider window widens the list too, less than the fields' side.
    layout->addLayout(left, 1);
    layout->addLayout(right, 3);
    // Its room is kept while no party is selected: the window does not change size when one is.
    QSizePolicy boxPolicy = box_->sizePolicy();
    boxPolicy.setRetainSizeWhenHidden(true);
    box_->setSizePolicy(boxPolicy);
    // Hidden explicitly, so showing the window does not reveal it; List_Click does so once a row
    // is current.
    box_->hide();

    // The first function says whether the name may be left, the second tells the user why not.
    // Blanks alone count as no name. During a removal the test passes, since the field then
    // belongs to a party that is going away.
    nameCheck_ = new FocusValidation(
        fields_->NameField(),
        [this] { return suppressionEnCours_ || !LibUtils::TrimBlanks(fields_->NameField()->text()).isEmpty(); },
        [this] {
            UserInterface::Installed().ShowMessage(
                IsCfi() ? QStringLiteral("Vous devez obligatoirement renseigner le nom du CFI.")
                        : QStringLiteral("Vous devez obligatoirement renseigner le nom du fournisseur."),
                UserInterface::Icon::Warning, QStringLiteral("Information requise"));
        });
    nameCheck_->Exclude(supprimer_);

    connect(ajouter_, &QPushButton::clicked, this, [this] { Ajouter_Click(); });
    connect(supprimer_, &QPushButton::clicked, this, [this] { Supprimer_Click(); });
    // Both list signals are needed: the current row drives the fields, but the selection can also
    // change while the current row stays, and List_SelectionChanged then brings the two together.
    connect(list_, &QListWidget::currentRowChanged, this, [this] { List_Click(); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { List_SelectionChanged(); });
    connect(fields_, &TiersFields::Changed, this, [this] { MarkSelectedAsDirty(); });
    connect(search_, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    // The list shows the name as it is typed, not only once another line is chosen.
    connect(fields_->NameField(), &QLineEdit::textEdited, this, [this](const QString& nom) {
        // textEdited comes from the user's editing and not from setText, so filling the fields for
        // another party does not rename a line this way. The party's own Nom follows at the next
        // Read.
        if (QListWidgetItem* item = list_->currentItem())
            item->setText(LibUtils::TrimBlanks(nom).isEmpty() ? QStringLiteral("Nouveau") : nom);
    });
}

// For a CFI with a number given, the number alone decides and `nom` is ignored; otherwise the
// first party of that name is taken.
TiersPtr TiersListTab::Select(const QString& nom, const QString& numero)
{
    if (!liste_)
        return nullptr;
    for (int row = 0; row < liste_->size(); ++row) {
        const Tiers& t = *liste_->at(row);
        const bool found = IsCfi() && !numero.isEmpty() ? t.Siret.compare(numero, Qt::CaseInsensitive) == 0
                                                        : t.Nom.toCaseFolded() == nom.toCaseFolded();
        if (found) {
            list_->setCurrentRow(row);
            // setCurrentRow runs List_Click at once, which puts the former row back when the
            // fields being left cannot be read. The comparison catches this, so the caller is not
            // handed a party that is not on screen.
            return list_->currentRow() == row ? liste_->at(row) : nullptr;
        }
    }
    return nullptr;
}

void TiersListTab::ExcludeFromNameCheck(QWidget* control) { nameCheck_->Exclude(control); }

QString TiersListTab::Routine(const QString& what) const { return QStringLiteral("frmAdministration.") + what; }

void TiersListTab::Load()
{
    Step step(Routine(IsCfi() ? QStringLiteral("LoadCFIs") : QStringLiteral("LoadFournisseurs")));
    WithTrace(step, [&] {
        step = 10; liste_ = IsCfi() ? Connection::Shared().GetCFIs() : Connection::Shared().GetFournisseurs();
        // By name, in French order; a party added later stays at the end until the next opening.
        std::stable_sort(liste_->begin(), liste_->end(),
                         [](const TiersPtr& a, const TiersPtr& b) { return LibUtils::FrenchLess(a->Nom, b->Nom); });
        // Copies by value, keyed by the address of the shared party: later edits change the party
        // and leave its copy alone, which is how CheckNumber recognises a changed number.
        loaded_.clear();
        for (const TiersPtr& t : *liste_)
            loaded_.insert(t.get(), *t);
        // No party is shown from here on. With the old index left in place, selecting row 0 below
        // would make List_Click read the former party's fields into the new liste_.
        box_->hide();
        indexCourant_ = -1;
        step = 20;
        {
            const QSignalBlocker quiet(list_);
            list_->clear();
            for (const TiersPtr& t : *liste_)
                list_->addItem(t->Nom);
            list_->setCurrentRow(-1);
            for (int row = 0; row < list_->count(); ++row)
                UpdateMark(row);
            ApplyFilter();
        }
        step = 30; supprimer_->setEnabled(!liste_->isEmpty());
        if (!liste_->isEmpty()) {
            // Signals are on again, so the move from row -1 to row 0 runs List_Click, which fills
            // the fields and shows the box.
            step = 40; list_->setCurrentRow(0);
        }
    });
}

void TiersListTab::Fill(const Tiers& t)
{
    Step step(Routine(QStringLiteral("Fill") + singular_));
    WithTrace(step, [&] {
        step = 10; fields_->Fill(t);
    });
}

// A country that is not a whole number comes out of here as an error, which stops List_Click
// before it shows another party and Save before it writes anything.
void TiersListTab::Read(Tiers& t)
{
    Step step(Routine(QStringLiteral("Read") + singular_));
    WithTrace(step, [&] {
        step = 10; fields_->Read(t);
    });
}

// When this runs, list_ is already on the new row and indexCourant_ still names the old one. Going
// from row 2 to row 5, the fields are read into party 2, party 5 is shown, and only then does
// indexCourant_ become 5. If the read fails, indexCourant_ is still 2, and that is the row put
// back.
void TiersListTab::List_Click()
{
    Step step(Routine(listName_ + QStringLiteral("_Click")));
    // The fields still hold the party that could not be read: keep it selected, so that the user mends it.
    const auto keepSelected = [this] {
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(indexCourant_);
    };
    ShowingError(step, keepSelected, [&] {
        step = 10; const int selected = list_->currentRow();
        step = 20;
        if (selected != indexCourant_) {
            step = 30;
            if (indexCourant_ != -1) {
                step = 40; Read(*liste_->at(indexCourant_));
                // Must follow Read: the line's name and its mark are both taken from the values
                // just stored in the party.
                step = 50; list_->item(indexCourant_)->setText(liste_->at(indexCourant_)->Nom);
                UpdateMark(indexCourant_);
            }
            step = 60;
            if (selected != -1) {
                step = 70; Fill(*liste_->at(selected));
            }
        }
        step = 80; box_->setVisible(selected != -1);
        step = 90; indexCourant_ = selected;
    });
}

// Keeps the selection on the current row, since the other methods work from currentRow. With no
// current item, an empty selection is left as it is.
void TiersListTab::List_SelectionChanged()
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) {
        // The row shown stays the one selected.
        if (list_->currentItem()) {
            const QSignalBlocker quiet(list_);
            list_->currentItem()->setSelected(true);
        }
        return;
    }
    // A row selected beside the current one (an item's Toggle action) becomes the only one.
    for (QListWidgetItem* item : selected)
        if (list_->row(item) != list_->currentRow()) {
            // Goes through List_Click, so the party being left is read first. That may change the
            // selection again, hence the return instead of another turn of the loop.
            list_->setCurrentRow(list_->row(item));
            return;
        }
}

// The mark goes to the list's current row, not to indexCourant_: while List_Click fills the
// fields, the current row is already the party whose values are arriving, and indexCourant_ still
// names the one before.
void TiersListTab::MarkSelectedAsDirty()
{
    Step step(Routine(QStringLiteral("MarkSelected") + singular_ + QStringLiteral("AsDirty")));
    ShowingError(step, [&] {
        step = 10; const int selected = list_->currentRow();
        step = 20;
        if (liste_ && selected >= 0 && selected < liste_->size())
            liste_->at(selected)->Tag = kDirty;
    });
}

void TiersListTab::Ajouter_Click()
{
    Step step(Routine(QStringLiteral("butAjouter") + singular_ + QStringLiteral("_Click")));
    ShowingError(step, [&] {
        step = 10;
        if (!liste_)
            return;
        auto t = std::make_shared<Tiers>();
        t->typTiers = IsCfi() ? TypTiersCFI : TypTiersFournisseur;
        // Saved (or refused) even when left as it came.
        t->Tag = kDirty;
        // Comes before the line is made current, because List_Click looks the party up here by
        // row. With 4 parties present, the new one is element 4 and row 4, counted from 0.
        liste_->append(t);
        // The search is not applied to this line, so it shows even when it does not match; the
        // next change of the search text filters it like the others.
        step = 20; list_->addItem(QStringLiteral("Nouveau"));
        UpdateMark(list_->count() - 1);
        list_->setCurrentRow(list_->count() - 1);
        step = 30; supprimer_->setEnabled(true);
        fields_->NameField()->setFocus();
    });
}

void TiersListTab::Supprimer_Click()
{
    Step step(Routine(QStringLiteral("butSupprimer") + singular_ + QStringLiteral("_Click")));
    ShowingError(step, [&] {
        step = 10; const int selected = list_->currentRow();
        if (!liste_ || selected < 0)
            return;
        step = 20; suppressionEnCours_ = true;
        // Over at the end, and before a failure is shown: the name check is back on while its message is open.
        const auto over = qScopeGuard([this] { suppressionEnCours_ = false; });
        // This shared pointer keeps the party alive past removeAt. One with InternalId -1 has no
        // record in the store, so it is simply dropped; another waits in supprimes_ for Save to
        // delete it.
        step = 30; const TiersPtr removed = liste_->at(selected);
        if (removed->InternalId != -1)
            supprimes_.append(removed);
        // The fields on screen belong to the party removed, not to the one shown next.
        step = 40; indexCourant_ = -1;
        step = 50; liste_->removeAt(selected);
        {
            // takeItem can move the current row by itself. After removing row 0 of three, the list
            // could already stand on row 0, and setCurrentRow(0) below would then signal nothing
            // and leave the removed party's fields on screen. Going through -1 makes it a real
            // change. takeItem also hands over the item, hence the delete.
            const QSignalBlocker quiet(list_);
            delete list_->takeItem(selected);
            list_->setCurrentRow(-1);
        }
        step = 60;
        if (list_->count() > 0) {
            list_->setCurrentRow(0);
        } else {
            supprimer_->setEnabled(false);
            box_->hide();
        }
    });
}

// Hides lines rather than removing them, so rows keep matching liste_. The name is searched as the
// line shows it, including what is being typed, while a CFI's number is the one last read from the
// fields. An empty search shows all lines.
void TiersListTab::ApplyFilter()
{
    const QString wanted = LibUtils::SearchKey(search_->text().trimmed());
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const bool shown = wanted.isEmpty() || LibUtils::SearchKey(item->text()).contains(wanted)
                           || (IsCfi() && liste_ && row < liste_->size()
                               && LibUtils::SearchKey(liste_->at(row)->Siret).contains(wanted));
        item->setHidden(!shown);
    }
}

// Judges the party in liste_, not the fields, so the line of the party being edited gets its new
// mark when List_Click has read it. A complete party has icon, tooltip and accessible description
// cleared together, so that no earlier warning remains.
void TiersListTab::UpdateMark(int row)
{
    if (!liste_ || row < 0 || row >= liste_->size())
        return;
    QListWidgetItem* item = list_->item(row);
    QStringList missing;
    if (liste_->at(row)->ControleInformationsRequises(missing)) {
        item->setIcon(QIcon());
        item->setToolTip(QString());
        item->setData(Qt::AccessibleDescriptionRole, QString());
        return;
    }
    const QString told = QStringLiteral("Informations obligatoires manquantes : ") + missing.join(QStringLiteral(", "));
    item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    item->setToolTip(told);
    item->setData(Qt::AccessibleDescriptionRole, told);
}

// Passes or throws ClashingCfi, comparing first with the store and then with the window. Say A
// holds 100 and B holds 200, and A is given 200. If B moves to 300 in the same save, A passes; if
// B keeps 200, A is refused.
void TiersListTab::CheckNumber(const Tiers& cfi)
{
    const auto clash = [&](const Tiers& other, bool stored) {
        return PivaroError(ErrorNumber::ClashingCfi,
                           QStringLiteral("Le CFI '") + cfi.Nom + QStringLiteral("' porte le même numéro (") + cfi.Siret
                               + QStringLiteral(") que le CFI '") + other.Nom
                               + (stored ? QStringLiteral("' déjà présent dans le référentiel.") : QStringLiteral("'."))
                               + QStringLiteral(" Vous devez lui spécifier un autre numéro."));
    };
    const QString number = cfi.Siret.toCaseFolded();
    const auto sameNumber = [&](const Tiers& other) { return other.Siret.toCaseFolded() == number; };
    // A stored CFI clashes while it keeps its number: one of the window given
    // another number gives it up by this save (a removed one is gone already).
    const TiersPtr stored = Connection::Shared().GetCFIParNum(cfi.Siret);
    if (stored && stored->InternalId != cfi.InternalId) {
        // The stored party may be out of date against the window, so its counterpart is looked up
        // by InternalId. If the window does not have it, nothing in this save can free the number,
        // and that is a clash.
        const auto shown = std::find_if(liste_->cbegin(), liste_->cend(),
                                        [&](const TiersPtr& t) { return t->InternalId == stored->InternalId; });
        if (shown == liste_->cend() || sameNumber(**shown))
            throw clash(*stored, true);
    }
    // Two of the window that take the same number by this save.
    const auto takesNumber = [&](const Tiers& t) {
        const Tiers* loaded = Loaded(t);
        return !loaded || loaded->Siret.toCaseFolded() != t.Siret.toCaseFolded();
    };
    // A CFI that keeps its loaded number is not at fault here: a party taking that number is
    // marked, and is refused in its own turn by the store check above.
    if (!takesNumber(cfi))
        return;
    // Finds what the store cannot know yet, such as two new CFIs both given 300. The address test
    // keeps the party from clashing with itself.
    for (const TiersPtr& other : std::as_const(*liste_))
        if (other.get() != &cfi && takesNumber(*other) && sameNumber(*other))
            throw clash(*other, false);
}

void TiersListTab::Save()
{
    Step step(Routine(IsCfi() ? QStringLiteral("SaveCFIs") : QStringLiteral("SaveFournisseurs")));
    TiersPtr saving;
    bool writing = false;
    // A name or number already taken is told as such.
    const auto nameTaken = [&] {
        // The writing flag limits this message to a duplicate key met while adding or updating a
        // party. The same error from a deletion or a lookup is not turned into a message about a
        // name, and `saving` is set whenever the flag is.
        if (writing && CurrentError().Number == PlatformError::DatabaseDuplicateKey)
            RaiseError(step, IsCfi() ? ErrorNumber::ClashingCfi : ErrorNumber::DuplicateSupplier,
                       (IsCfi() ? QStringLiteral("Un CFI portant le même nom (")
                                : QStringLiteral("Un fournisseur portant le même nom ("))
                           + saving->Nom + kDuplicateEnd);
    };
    WithTrace(step, nameTaken, [&] {
        step = 10;
        if (!liste_)
            return;
        added_.clear();
        // The party on screen is otherwise read only when its row is left, so its latest edits
        // would be missing from the save.
        if (indexCourant_ != -1)
            Read(*liste_->at(indexCourant_));
        // Removals first: a name or number given up by a removed party is free for another.
        step = 20;
        for (const TiersPtr& t : std::as_const(supprimes_))
            Connection::Shared().DeleteTiers(*t);
        step = 30;
        for (const TiersPtr& t : std::as_const(*liste_)) {
            if (t->Tag != kDirty)
                continue;
            saving = t;
            step = 40;
            if (IsCfi())
                CheckNumber(*t);
            step = 50; writing = true;
            // InternalId -1 means not stored yet. The new identity waits in added_ instead of
            // going into the party, so that after a rollback a second Save adds it again rather
            // than updating a record that does not exist.
            if (t->InternalId == -1)
                added_.append({t, Connection::Shared().AddTiers(*t)});
            else
                Connection::Shared().UpdateTiers(*t);
            writing = false;
        }
    });
}

// To be called after Save, once the outcome of the transaction is known. With `kept` false only
// added_ is emptied: marks and removals remain, and the next Save repeats them.
void TiersListTab::EndSave(bool kept)
{
    if (kept && liste_) {
        // Comes before the copies are renewed, so that those in loaded_ carry the new identities
        // too.
        for (const auto& [t, id] : std::as_const(added_))
            t->InternalId = id;
        supprimes_.clear();
        loaded_.clear();
        for (const TiersPtr& t : std::as_const(*liste_)) {
            t->Tag = QString();
            loaded_.insert(t.get(), *t);
        }
    }
    added_.clear();
}

// Looks the party up by address, so a copy of a party is not found. The result points into loaded_
// and must not be held across Load or an EndSave that keeps the writes, as both rebuild it.
const Tiers* TiersListTab::Loaded(const Tiers& t) const
{
    const auto loaded = loaded_.constFind(&t);
    return loaded == loaded_.cend() ? nullptr : &*loaded;
}

} // namespace pivaro
