#include "ui/ReportsTab.h"

#include "app/Parameters.h"
#include "base/LibErrors.h"
#include "base/UserInterface.h"
#include "log/ReportFiles.h"
#include "ui/FormLayout.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace pivaro {

const QString ReportsTab::kVisualiser = QStringLiteral("$visualiser");
const QString ReportsTab::kSupprimer = QStringLiteral("$supprimer");
const QString ReportsTab::kPurge = QStringLiteral("$purge");
const QString ReportsTab::kRecapitulatif = QStringLiteral("$recapitulatif");

namespace {

const QString kTitle = QStringLiteral("Supression...");
// The file name of an item; its text ends with it too, after fifteen tabs, out of sight.
constexpr int kFileNameRole = Qt::UserRole;

void DeleteFile(const QString& path)
{
    QFile file(path);
    if (!file.remove())
        RaiseFileError(file);
}

// A report goes with its summary page, which would otherwise pass for the page of
// the next report given the same number.
void DeleteReport(const QString& path)
{
    DeleteFile(path);
    const QString summary = ReportFiles::SummaryOf(path);
    if (QFileInfo::exists(summary))
        DeleteFile(summary);
}

} // namespace

ReportsTab::ReportsTab(QWidget* parent) : QWidget(parent)
{
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("tbRapports"));
    toolbar_->setAccessibleName(QStringLiteral("Rapports de conversion"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const struct
    {
        const char* caption;
        const QString& key;
        QStyle::StandardPixmap icon;
    } buttons[] = {{"Visualiser", kVisualiser, QStyle::SP_FileDialogContentsView},
                   {"Supprimer", kSupprimer, QStyle::SP_TrashIcon},
                   {"Supprimer tout", kPurge, QStyle::SP_DialogDiscardButton},
                   {"Récapitulatif", kRecapitulatif, QStyle::SP_FileDialogDetailedView}};
    for (const auto& b : buttons) {
        QAction* action = toolbar_->addAction(style()->standardIcon(b.icon), QString::fromUtf8(b.caption));
        action->setData(b.key);
        toolbar_->widgetForAction(action)->setObjectName(b.key);
        toolbar_->widgetForAction(action)->setAccessibleName(action->text());
        connect(action, &QAction::triggered, this, [this, key = b.key] { tbRapports_ButtonClick(key); });
    }
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstRapports"));
    list_->setAccessibleName(QStringLiteral("Rapports de conversion"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The file names stay out of sight, pushed right by the tabs.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideNone);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { lstRapports_DblClick(); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateSummaryButton(); });
    QWidget* summaryButton = toolbar_->findChild<QWidget*>(kRecapitulatif);
    summaryButton->setToolTip(QStringLiteral("Ouvre dans le navigateur le récapitulatif des fichiers PES du rapport "
                                             "choisi : factures et totaux de chaque relevé converti."));
    UpdateSummaryButton();
}

QString ReportsTab::SummaryOf(int row) const
{
    const QString summary =
        ReportFiles::SummaryOf(ReportFiles::PathOf(list_->item(row)->data(kFileNameRole).toString()));
    return QFileInfo::exists(summary) ? summary : QString();
}

void ReportsTab::UpdateSummaryButton()
{
    bool offered = false;
    for (int i = 0; i < list_->count() && !offered; ++i)
        offered = list_->item(i)->isSelected() && !SummaryOf(i).isEmpty();
    toolbar_->findChild<QWidget*>(kRecapitulatif)->setEnabled(offered);
}

void ReportsTab::PlaceControls(const FormLayout& layout, const QPoint& pageOrigin)
{
    toolbar_->setGeometry(layout.Rect(120, 480, 11235, 540).translated(-pageOrigin));
    list_->setGeometry(layout.Rect(120, 1020, 11235, 5910).translated(-pageOrigin));
}

void ReportsTab::LoadReportList()
{
    Step step("frmAdministration.LoadReportList");
    WithTrace(step, [&] {
        step = 10; const QString folder = ReportFiles::Folder();
        step = 20; const QStringList names = ReportFiles::List(folder);
        for (const QString& name : names) {
            step = 30; const QFileInfo info(ReportFiles::PathOf(name));
            step = 40; const QString status = GetReportStatus(name);
            step = 50; AddReportItem(info.lastModified(), name, status);
        }
    });
}

void ReportsTab::AddReportItem(const QDateTime& modified, const QString& fileName, const QString& status)
{
    auto* item = new QListWidgetItem(modified.toString(QStringLiteral("dd/MM/yyyy hh:mm")) + QStringLiteral("\t\t")
                                         + status + QString(15, QLatin1Char('\t')) + fileName,
                                     list_);
    // Kept beside the text: a file name may itself hold a tab.
    item->setData(kFileNameRole, fileName);
}

QString ReportsTab::GetReportStatus(const QString& fileName)
{
    Step step("frmAdministration.GetReportStatus");
    return WithTrace(step, [&] {
        step = 10; return ReportFiles::Status(ReportFiles::PathOf(fileName));
    });
}

void ReportsTab::ShowSelectedReports()
{
    Step step("frmAdministration.ShowSelectedReports");
    WithTrace(step, [&] {
        // The stored viewer, not what the parameters tab shows now.
        step = 10; const QString viewer = Parameters().LogViewer();
        step = 20;
        for (int i = 0; i < list_->count(); ++i) {
            if (!list_->item(i)->isSelected())
                continue;
            step = 30;
            UserInterface::Installed().StartViewer(viewer,
                                                   ReportFiles::PathOf(list_->item(i)->data(kFileNameRole).toString()));
        }
    });
}

void ReportsTab::ShowSelectedSummaries()
{
    Step step("frmAdministration.ShowSelectedSummaries");
    WithTrace(step, [&] {
        for (int i = 0; i < list_->count(); ++i) {
            step = 10; const QString summary = list_->item(i)->isSelected() ? SummaryOf(i) : QString();
            step = 20;
            if (!summary.isEmpty())
                UserInterface::Installed().OpenDocument(summary);
        }
    });
}

void ReportsTab::RemoveSelectedReports()
{
    Step step("frmAdministration.RemoveSelectedReports");
    WithTrace(step, [&] {
        step = 10; const qsizetype n = list_->selectedItems().size();
        if (n == 0)
            return;
        step = 20;
        const QString question = n == 1
                                     ? QStringLiteral("Êtes-vous sur de vouloir supprimer définitivement ce rapport ?")
                                     : QStringLiteral("Êtes-vous sur de vouloir supprimer définitivement ces ")
                                           + QString::number(n) + QStringLiteral(" rapports ?");
        if (!UserInterface::Installed().AskYesNo(question, UserInterface::Icon::Warning, kTitle))
            return;
        // From the bottom up, so that removing an item never moves one still to be looked at.
        for (int i = list_->count() - 1; i >= 0; --i) {
            if (!list_->item(i)->isSelected())
                continue;
            step = 30; DeleteReport(ReportFiles::PathOf(list_->item(i)->data(kFileNameRole).toString()));
            step = 40; delete list_->takeItem(i);
        }
    });
}

void ReportsTab::RemoveAllReports()
{
    Step step("frmAdministration.RemoveAllReports");
    WithTrace(step, [&] {
        step = 10;
        if (!UserInterface::Installed().AskYesNo(
                QStringLiteral("Êtes-vous sur de vouloir supprimer définitivement tous les rapports ?"),
                UserInterface::Icon::Warning, kTitle))
            return;
        step = 20; const QStringList names = ReportFiles::List(ReportFiles::Folder());
        if (names.isEmpty())
            RaisePlatformError(PlatformError::FileNotFound);
        for (const QString& name : names) {
            step = 30; DeleteReport(ReportFiles::PathOf(name));
            // What is gone leaves the list at once, should a later file resist.
            step = 40;
            for (int i = list_->count() - 1; i >= 0; --i)
                if (list_->item(i)->data(kFileNameRole).toString() == name)
                    delete list_->takeItem(i);
        }
        step = 50; list_->clear();
    });
}

void ReportsTab::tbRapports_ButtonClick(const QString& key)
{
    Step step("frmAdministration.tbRapports_ButtonClick");
    try {
        step = 10;
        if (key == kVisualiser) {
            step = 20; ShowSelectedReports();
        } else if (key == kSupprimer) {
            step = 30; RemoveSelectedReports();
        } else if (key == kRecapitulatif) {
            step = 50; ShowSelectedSummaries();
        } else {
            step = 40; RemoveAllReports();
        }
    } catch (...) {
        ShowError(step);
    }
}

void ReportsTab::lstRapports_DblClick()
{
    Step step("frmAdministration.lstRapports_DblClick");
    ShowingError(step, [&] {
        step = 10; ShowSelectedReports();
    });
}

} // namespace pivaro
