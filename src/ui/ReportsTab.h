#pragma once
#include <QDateTime>
#include <QString>
#include <QWidget>

class QTreeWidget;
class QToolBar;

namespace pivaro {

// The tab of the run reports of the "Logs" folder: their list with date and
// status, viewing and deleting. Deleting takes effect at once.
class ReportsTab : public QWidget
{
public:
    explicit ReportsTab(QWidget* parent = nullptr);

    // Keys of the toolbar's buttons.
    static const QString kVisualiser;
    static const QString kSupprimer;
    static const QString kPurge;
    static const QString kRecapitulatif;

    void LoadReportList();
    void ShowSelectedReports();
    void RemoveSelectedReports();
    void RemoveAllReports();
    // Opens the summary page of each selected report that has one.
    void ShowSelectedSummaries();

    QTreeWidget* List() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddReportItem(const QDateTime& modified, const QString& fileName, const QString& status);
    QString GetReportStatus(const QString& fileName);
    void tbRapports_ButtonClick(const QString& key);
    void lstRapports_DblClick();
    // "Récapitulatif" is offered while a selected report has its summary page.
    void UpdateSummaryButton();
    QString SummaryOf(int row) const;
    QString FileNameOf(int row) const;

    QToolBar* toolbar_;
    QTreeWidget* list_;
};

} // namespace pivaro
