/*
 * Lists the run reports and opens or deletes the selected ones, or deletes them all. The tree
 * items are the tab's only record of the reports: each keeps its file name under kFileNameRole,
 * and ReportFiles turns that name into a path whenever a file is needed. The buttons and the
 * Delete key go through tbRapports_ButtonClick, a double click and Enter through
 * lstRapports_DblClick. Both run the public methods inside ShowingError. Deletions take the file
 * first and the row after it, so a row goes only once its file has.
 */
#include "ui/ReportsTab.h"

#include "app/Parameters.h"
#include "base/LibErrors.h"
#include "base/UserInterface.h"
#include "log/ReportFiles.h"
#include "ui/FormLayout.h"
#include "ui/ToolbarButton.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace pivaro {

const QString ReportsTab::kVisualiser = QStringLiteral("$visualiser");
const QString ReportsTab::kSupprimer = QStringLiteral("$supprimer");
const QString ReportsTab::kPurge = QStringLiteral("$purge");
const QString ReportsTab::kRecapitulatif = QStringLiteral("$recapitulatif");

namespace {

const QString kTitle = QStringLiteral("Supression...");
// The file name of a row, kept apart from its shown text.
constexpr int kFileNameRole = Qt::UserRole;
// The order must match the header labels and the texts that AddReportItem passes.
enum Column { ColDate, ColStatus, ColFile };

void DeleteFile(const QString& path)
{
    // The QFile is kept in a variable because RaiseFileError takes it after a failed removal.
    QFile file(path);
    if (!file.remove())
        RaiseFileError(file);
}

// A report goes with its summary page, which would otherwise pass for the page of
// the next report given the same number.
void DeleteReport(const QString& path)
{
    // The report goes first: if it cannot be deleted, the error leaves before its summary is
    // touched and the two stay together.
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
    } buttons[] = {{"&Visualiser", kVisualiser, QStyle::SP_FileDialogContentsView},
                   {"&Supprimer", kSupprimer, QStyle::SP_TrashIcon},
                   {"Supprimer &tout", kPurge, QStyle::SP_DialogDiscardButton},
                   {"Récap&itulatif", kRecapitulatif, QStyle::SP_FileDialogDetailedView}};
    for (const auto& b : buttons) {
        QAction* action = AddToolbarButton(*toolbar_, b.icon, QString::fromUtf8(b.caption), b.key);
        connect(action, &QAction::triggered, this, [this, key = b.key] { tbRapports_ButtonClick(key); });
    }
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lstRapports"));
    list_->setAccessibleName(QStringLiteral("Rapports de conversion"));
    // Several rows can be selected, so the methods below walk the list and act on each selected
    // row.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("État"), QStringLiteral("Fichier")});
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { lstRapports_DblClick(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateSummaryButton(); });
    QWidget* summaryButton = toolbar_->findChild<QWidget*>(kRecapitulatif);
    summaryButton->setToolTip(QStringLiteral("Ouvre dans le navigateur le récapitulatif des fichiers PES du rapport "
                                             "choisi : factures et totaux de chaque relevé converti."));
    // With no rows yet, this starts the button disabled.
    UpdateSummaryButton();
    list_->installEventFilter(this);

    // The design's places, counted from the corner of the page below the tabs; the list takes what the page has more.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(FormLayout::Pixels(90, this), FormLayout::Pixels(90, this),
                               FormLayout::Pixels(210, this), FormLayout::Pixels(255, this));
    layout->setSpacing(0);
    FormLayout::SetDesignSize(toolbar_, 0, 540);
    layout->addWidget(toolbar_);
    layout->addWidget(list_, 1);
}

// The row must lie between 0 and topLevelItemCount() - 1, since the item is used without a test.
QString ReportsTab::FileNameOf(int row) const
{
    return list_->topLevelItem(row)->data(ColFile, kFileNameRole).toString();
}

// Empty when the page is not on the disk, which both the button's state and ShowSelectedSummaries
// take to mean that there is nothing to open.
QString ReportsTab::SummaryOf(int row) const
{
    const QString summary = ReportFiles::SummaryOf(ReportFiles::PathOf(FileNameOf(row)));
    return QFileInfo::exists(summary) ? summary : QString();
}

// One selected report with a page is enough, and the loop stops there. The disk is asked about
// selected rows only, so a long list costs little.
void ReportsTab::UpdateSummaryButton()
{
    bool offered = false;
    for (int i = 0; i < list_->topLevelItemCount() && !offered; ++i)
        offered = list_->topLevelItem(i)->isSelected() && !SummaryOf(i).isEmpty();
    toolbar_->findChild<QWidget*>(kRecapitulatif)->setEnabled(offered);
}

bool ReportsTab::eventFilter(QObject* watched, QEvent* event)
{
    // The list's width tells how much of a long status can be shown.
    if (watched == list_ && event->type() == QEvent::Resize)
        FitColumns();
    // In the list, Enter opens the selected reports and Delete asks to delete them.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // KeypadModifier is masked out so that the keypad's Enter works like the main one, while
        // combinations such as Ctrl+Delete are left to the list.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                lstRapports_DblClick();
                // The key is used up here. A resize is not: it goes on to the base class after
                // FitColumns, and the list still handles it.
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                tbRapports_ButtonClick(kSupprimer);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Adds rows without clearing the list first, so it expects an empty one: a second call on a filled
// list would show each report twice.
void ReportsTab::LoadReportList()
{
    Step step("frmAdministration.LoadReportList");
    WithTrace(step, [&] {
        step = 10; const QString folder = ReportFiles::Folder();
        step = 20; const QStringList names = ReportFiles::List(folder);
        // The names number the runs in order: the newest comes first.
        for (auto name = names.crbegin(); name != names.crend(); ++name) {
            step = 30; const QFileInfo info(ReportFiles::PathOf(*name));
            step = 40; const QString status = GetReportStatus(*name);
            step = 50; AddReportItem(info.lastModified(), *name, status);
        }
        // Once, after the last row, since the widths depend on all the texts.
        step = 60; FitColumns();
    });
}

// Gives the date and the file name their full widths and lets the status take what remains. It
// runs after loading and on each resize of the list.
void ReportsTab::FitColumns()
{
    // Measured with the last column at its own width: it stretches over what is left.
    QHeaderView* header = list_->header();
    // With the stretch on, the file column would already fill the view, and the room computed
    // below would come out near zero.
    header->setStretchLastSection(false);
    for (int column : {ColDate, ColStatus, ColFile})
        list_->resizeColumnToContents(column);
    // A long status gives way, shortened, so that the file name stays in sight
    // whatever the fonts (the room of a scroll bar kept).
    const int room = list_->maximumViewportSize().width() - list_->verticalScrollBar()->sizeHint().width()
                     - list_->columnWidth(ColDate) - list_->columnWidth(ColFile);
    // With a view of 600 pixels, a scroll bar of 16, a date of 120 and a file name of 200, the
    // room is 264: a status of 400 is cut to 264, one of 150 keeps its width. In a very narrow
    // list the room can be negative, and the header's minimum section size is used instead.
    if (list_->columnWidth(ColStatus) > room)
        list_->setColumnWidth(ColStatus, std::max(room, header->minimumSectionSize()));
    header->setStretchLastSection(true);
}

void ReportsTab::AddReportItem(const QDateTime& modified, const QString& fileName, const QString& status)
{
    // Giving the list as parent appends the item, so the rows stand in the order of the calls.
    auto* item = new QTreeWidgetItem(list_, {modified.toString(QStringLiteral("dd/MM/yyyy hh:mm")), status, fileName});
    // Kept beside the text, which the view may change to show it.
    item->setData(ColFile, kFileNameRole, fileName);
}

QString ReportsTab::GetReportStatus(const QString& fileName)
{
    Step step("frmAdministration.GetReportStatus");
    return WithTrace(step, [&] {
        step = 10; return ReportFiles::Status(ReportFiles::PathOf(fileName));
    });
}

// Starts the viewer once for each selected report, from the top of the list down. An error on one
// report ends the loop, and those below it are not opened.
void ReportsTab::ShowSelectedReports()
{
    Step step("frmAdministration.ShowSelectedReports");
    WithTrace(step, [&] {
        // The stored viewer, not what the parameters tab shows now.
        step = 10; const QString viewer = Parameters().LogViewer();
        step = 20;
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            if (!list_->topLevelItem(i)->isSelected())
                continue;
            step = 30; UserInterface::Installed().StartViewer(viewer, ReportFiles::PathOf(FileNameOf(i)));
        }
    });
}

void ReportsTab::ShowSelectedSummaries()
{
    Step step("frmAdministration.ShowSelectedSummaries");
    WithTrace(step, [&] {
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            // A selected report without a page is passed over silently, so a mixed selection opens
            // the pages there are.
            step = 10; const QString summary = list_->topLevelItem(i)->isSelected() ? SummaryOf(i) : QString();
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
        // The Delete key arrives here even with nothing selected, and then no question is asked.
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
        for (int i = list_->topLevelItemCount() - 1; i >= 0; --i) {
            if (!list_->topLevelItem(i)->isSelected())
                continue;
            // If this throws, the row stays, as do the rows above it that were not reached. Those
            // already deleted are gone from both the disk and the list.
            step = 30; DeleteReport(ReportFiles::PathOf(FileNameOf(i)));
            // takeTopLevelItem hands the item over to the caller, which has to delete it.
            step = 40; delete list_->takeTopLevelItem(i);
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
        // The folder is read after the answer, not taken from the list, so reports written since
        // the list was loaded are deleted too.
        step = 20; const QStringList names = ReportFiles::List(ReportFiles::Folder());
        if (names.isEmpty())
            RaisePlatformError(PlatformError::FileNotFound);
        for (const QString& name : names) {
            step = 30; DeleteReport(ReportFiles::PathOf(name));
            // What is gone leaves the list at once, should a later file resist.
            step = 40;
            // Rows are matched by the stored file name, as the list may differ from the folder
            // read above. Going upwards keeps the remaining indices right after a removal.
            for (int i = list_->topLevelItemCount() - 1; i >= 0; --i)
                if (FileNameOf(i) == name)
                    delete list_->takeTopLevelItem(i);
        }
        // Removes the rows left over, those whose files were already absent from the folder.
        step = 50; list_->clear();
    });
}

void ReportsTab::tbRapports_ButtonClick(const QString& key)
{
    Step step("frmAdministration.tbRapports_ButtonClick");
    ShowingError(step, [&] {
        step = 10;
        if (key == kVisualiser) {
            step = 20; ShowSelectedReports();
        } else if (key == kSupprimer) {
            step = 30; RemoveSelectedReports();
        } else if (key == kRecapitulatif) {
            step = 50; ShowSelectedSummaries();
        } else {
            // Every key not named above deletes all the reports, so a new button needs its own
            // branch before this one.
            step = 40; RemoveAllReports();
        }
    });
}

// Does the same as the view button, under a step name of its own.
void ReportsTab::lstRapports_DblClick()
{
    Step step("frmAdministration.lstRapports_DblClick");
    ShowingError(step, [&] {
        step = 10; ShowSelectedReports();
    });
}

} // namespace pivaro
