#pragma once
#include "model/Tiers.h"
#include "ui/TiersFields.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace pivaro {

class FocusValidation;

// The tab of the financial centres or of the suppliers: the list on the left
// with "Ajouter" and "Supprimer", the fields of the selected one on the right.
// Edits stay in memory until Save.
class TiersListTab : public QWidget
{
public:
    enum class Party { CFI, Fournisseur };

    TiersListTab(Party party, QWidget* parent = nullptr);

    // ListeCFI / ListeFournisseurs: absent until Load.
    bool IsLoaded() const { return liste_.has_value(); }
    const QList<TiersPtr>& Liste() const { return *liste_; }
    // Position of the party whose fields are shown, -1 for none.
    int IndexCourant() const { return indexCourant_; }

    // LoadCFIs / LoadFournisseurs.
    void Load();
    // ReadCFI / ReadFournisseur: the fields into `t`.
    void Read(Tiers& t);
    // SaveCFIs / SaveFournisseurs: the removed parties, then the marked ones,
    // inside the caller's transaction. EndSave tells whether the writes were
    // kept; until then the window's parties stay as they were (marks, removals,
    // no identity for a new one), so that a rolled-back save can be made again.
    void Save();
    void EndSave(bool kept);
    // The party as loaded; nullptr for one added since.
    const Tiers* Loaded(const Tiers& t) const;

    // The controls that take the focus without checking the name being left.
    void ExcludeFromNameCheck(QWidget* control);

    QListWidget* List() const { return list_; }
    TiersFields* Fields() const { return fields_; }
    // Selects the party named `nom` (letter case ignored), or for a CFI the one
    // numbered `numero`; the selected party, nullptr when there is none.
    TiersPtr Select(const QString& nom, const QString& numero);

private:
    QString Routine(const QString& what) const;
    bool IsCfi() const { return party_ == Party::CFI; }
    void Fill(const Tiers& t);
    void Ajouter_Click();
    void Supprimer_Click();
    void List_Click();
    // The selection made another way than by the current row (a screen reader's).
    void List_SelectionChanged();
    void MarkSelectedAsDirty();
    // The number of a marked CFI must not be another stored CFI's.
    void CheckNumber(const Tiers& cfi);
    // Shows only the lines whose name (or CFI number) holds what "Rechercher" holds,
    // letter case and accents ignored.
    void ApplyFilter();
    // The mark of an incomplete party on its line, the same check as before saving.
    void UpdateMark(int row);

    Party party_;
    QString singular_; // "CFI", "Fournisseur": in the control and routine names
    QString listName_; // "lstCFI", "lstFournisseurs"
    QPushButton* ajouter_;
    QPushButton* supprimer_;
    QLineEdit* search_;
    QListWidget* list_;
    QWidget* box_;
    TiersFields* fields_;
    FocusValidation* nameCheck_;

    std::optional<QList<TiersPtr>> liste_;
    QHash<const Tiers*, Tiers> loaded_;
    QList<TiersPtr> supprimes_;
    QList<QPair<TiersPtr, qint32>> added_; // by the save in progress
    int indexCourant_ = -1;
    bool suppressionEnCours_ = false;
};

} // namespace pivaro
