#pragma once
#include "store/ReleveConverti.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QToolBar;
class QTreeWidget;

namespace pivaro {

// The tab of the register of converted statements: the latest converted
// first, narrowed by a search on the number or the file's name; opening a
// statement's PES file or its run's summary, and removing a statement from
// the register so that the next run may convert it again. A removal takes
// effect at once, as a report's deletion does, whatever Ok or Annuler.
class RegisterTab : public QWidget
{
public:
    explicit RegisterTab(QWidget* parent = nullptr);

    // Keys (object names) of the toolbar's buttons.
    static const QString kOuvrirPes;
    static const QString kRecapitulatif;
    static const QString kRetirer;

    // Reads the register; the selection is kept when its row is still there.
    void Load();
    bool IsLoaded() const { return loaded_; }
    // Selects the row of the register's `id` and shows it; false when it is not there.
    bool Select(qint64 id);

    QTreeWidget* List() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyFilter();
    // The buttons follow the selected row.
    void UpdateButtons();
    // The selected row's entry, nullptr when none.
    const ReleveConverti* Selected() const;
    QString SummaryOfSelected() const;
    void tbReleves_ButtonClick(const QString& key);
    void OpenPes();
    void OpenSummary();
    void Remove();

    QToolBar* toolbar_;
    QLineEdit* search_;
    QTreeWidget* list_;
    QList<ReleveConverti> rows_;
    bool loaded_ = false;
};

} // namespace pivaro
