/*
 * Checks the tab that lists the reports of the Logs folder, opens them in the viewer and deletes
 * them. Tests write files with AddReport, open the window, act on the list or the toolbar, then
 * compare the folder, the list and what `ui` recorded. The list runs opposite to the numbering:
 * after AddReports(3), rows 0, 1 and 2 are the reports 003, 002 and 001. `ui` answers a question
 * with No unless ui.answers holds true.
 */
#include "ui/ReportsTab.h"
#include "base/Windows1252.h"
#include "common/ErrorExpectations.h"
#include "ui/AdministrationSupport.h"

#include <QDir>
#include <QToolButton>
#include <QTreeWidget>

namespace pivaro::testing {
namespace {

class ReportsTabTest : public AdministrationTest
{
protected:
    // The folder is made here, before Open, because the tests write their reports into it first.
    void SetUp() override
    {
        AdministrationTest::SetUp();
        logs = Home() + QStringLiteral("/Logs");
        ASSERT_TRUE(QDir().mkpath(logs));
    }

    // Writes the text in Windows-1252, the encoding in which the tab must read accents such as the
    // one in "terminée". Without a valid `modified` the file keeps the time at which it was
    // written.
    void AddReport(const QString& name, const QString& text, const QDateTime& modified = QDateTime())
    {
        const QString path = WriteFile(logs + QLatin1Char('/') + name, Windows1252::Encode(text));
        if (modified.isValid()) {
            QFile file(path);
            // setFileTime needs an open file. ReadWrite keeps the content, whereas WriteOnly alone
            // would empty the file.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    }
    // Writes reports numbered from 001 to `count`, all of one day. The three digits belong to the
    // name: without them the file would not be taken for a report.
    void AddReports(int count)
    {
        for (int i = 1; i <= count; ++i)
            AddReport(QStringLiteral("RAPPORT_2024-03-01_%1.LOG").arg(i, 3, 10, QLatin1Char('0')),
                      QStringLiteral("09:00:00\t[INFO]      \tFin %1.\r\n").arg(i));
    }
    QTreeWidget* Reports() const { return Find<QTreeWidget>(QStringLiteral("lstRapports")); }
    int Count() const { return Reports()->topLevelItemCount(); }
    // A row as the user reads it: date, status, file name.
    QStringList Row(int row) const
    {
        const QTreeWidgetItem* item = Reports()->topLevelItem(row);
        return {item->text(0), item->text(1), item->text(2)};
    }
    void Tool(const QString& key) { Click(Find<QToolButton>(key)); }
    // Every file in the folder, sorted by name, whether it is a report or not. It reads the disk,
    // so it can differ from the list in the window.
    QStringList ReportFiles() const { return QDir(logs).entryList(QDir::Files, QDir::Name); }
    // Replaces the selection by these rows; an empty list leaves nothing selected. The rows must
    // exist, as topLevelItem gives null for others.
    void Select(std::initializer_list<int> rows)
    {
        Reports()->clearSelection();
        for (int row : rows)
            Reports()->topLevelItem(row)->setSelected(true);
    }

    QString logs;
};

// Has the same shape as Row, so that expected rows compare with it directly.
QStringList Item(const char* date, const char* status, const char* name)
{
    return {QString::fromUtf8(date), QString::fromUtf8(status), QString::fromUtf8(name)};
}

TEST_F(ReportsTabTest, ListsTheReportsNewestFirstWithDateStatusAndFileName)
{
    AddReport(QStringLiteral("RAPPORT_2024-03-02_001.LOG"),
              QStringLiteral("10:15:00\t[INFO]      \tConversion terminée avec succès. 1 fichiers convertis.\r\n"),
              QDateTime(QDate(2024, 3, 2), QTime(10, 15, 42)));
    // A report that ends with the details of an error has no closing message, so its status is
    // empty. The one further down without a line end has none either.
    AddReport(QStringLiteral("RAPPORT_2024-03-01_002.LOG"),
              QStringLiteral("09:00:00\t[ERREUR]    \tFichier introuvable (53)\r\n\t\t\t\tSource:\tPivaro\r\n"),
              QDateTime(QDate(2024, 3, 1), QTime(9, 5)));
    AddReport(QStringLiteral("RAPPORT_2024-03-01_001.LOG"),
              QStringLiteral("08:00:00\t[ATTENTION] \tDes erreurs sont survenues. 0 fichier(s) converti(s) sur 1.\r\n"),
              QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    AddReport(QStringLiteral("RAPPORT_2023-12-31_001.LOG"), QStringLiteral("sans fin de ligne"),
              QDateTime(QDate(2023, 12, 31), QTime(23, 59)));
    // What the numbering does not count is no report.
    for (const char* other :
         {"notes.txt", "ancien.log", "RAPPORT_2024-03-01_001 - Copie.LOG", "RAPPORT_2024-03-01.LOG"})
        AddReport(QString::fromUtf8(other), QStringLiteral("09:00:00\t[INFO]      \tpas un rapport\r\n"));
    Open();
    QList<QStringList> rows;
    for (int i = 0; i < Count(); ++i)
        rows.append(Row(i));
    // The date comes from the file's modification time, cut to minutes: 10:15:42 shows as 10:15.
    // The name holds only the day and the number.
    EXPECT_EQ(rows, QList<QStringList>(
                        {Item("02/03/2024 10:15", "Conversion terminée avec succès. 1 fichiers convertis.",
                              "RAPPORT_2024-03-02_001.LOG"),
                         Item("01/03/2024 09:05", "", "RAPPORT_2024-03-01_002.LOG"),
                         Item("01/03/2024 08:00", "Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1.",
                              "RAPPORT_2024-03-01_001.LOG"),
                         Item("31/12/2023 23:59", "", "RAPPORT_2023-12-31_001.LOG")}));
    EXPECT_EQ(Reports()->selectionMode(), QAbstractItemView::ExtendedSelection);

    QTreeWidget* list = Reports();
    const QTreeWidgetItem* header = list->headerItem();
    EXPECT_EQ(QStringList({header->text(0), header->text(1), header->text(2)}),
              QStringList({QStringLiteral("Date"), QStringLiteral("État"), QStringLiteral("Fichier")}));
    EXPECT_FALSE(list->isHeaderHidden());
    // The longest status must not push the file name out of sight.
    ShowTab(frmAdministration::TabRapports);
    // Row 2 holds the long status; column 2 is the file name.
    const QRect file = list->visualRect(list->model()->index(2, 2));
    EXPECT_TRUE(list->viewport()->rect().contains(file)) << file.x() << "," << file.right();
    EXPECT_GE(file.width(), list->fontMetrics().horizontalAdvance(Row(2).at(2)));
    // ... and is shortened only when the list has no room for it (beside a scroll bar and margins).
    const int status = list->fontMetrics().horizontalAdvance(Row(2).at(1));
    const int fileName = list->fontMetrics().horizontalAdvance(Row(2).at(2));
    // In a narrower window the status may be shortened, so its width is checked only when all
    // three columns have room.
    if (list->columnWidth(0) + status + fileName + 60 < list->viewport()->width()) {
        EXPECT_GE(list->visualRect(list->model()->index(2, 1)).width(), status);
    }
}

TEST_F(ReportsTabTest, MissingReportsFolderGivesAnEmptyList)
{
    // Takes away the folder that SetUp made. The tab must take this for a list without reports and
    // not for an error.
    QDir(logs).removeRecursively();
    Open();
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ReportsTabTest, ViewingStartsTheStoredViewerOnEachSelectedReport)
{
    AddReports(3);
    Connection::Shared().SetParam(QStringLiteral("LogViewer"), QStringLiteral("mousepad"));
    Open();
    // Typed into the field but not saved: the viewer must be the stored one.
    Field(QStringLiteral("fldParamViewer"))->setText(QStringLiteral("pas celui-ci"));
    // Selected from the bottom up, yet the viewer starts in the order of the list: 003, then 001.
    Select({2, 0});
    Tool(ReportsTab::kVisualiser);
    const QString prefix = QStringLiteral("mousepad|") + QDir::toNativeSeparators(logs + QLatin1Char('/'));
    EXPECT_EQ(ui.viewerStarts, QStringList({prefix + QStringLiteral("RAPPORT_2024-03-01_003.LOG"),
                                            prefix + QStringLiteral("RAPPORT_2024-03-01_001.LOG")}));

    ui.viewerStarts.clear();
    QTreeWidget* list = Reports();
    const QPoint second = list->visualItemRect(list->topLevelItem(1)).center();
    // The mouse events of a list go to its viewport, and visualItemRect gives positions in it. A
    // user's double click begins with a single click, and the two together must start the viewer
    // once.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(ui.viewerStarts, QStringList({prefix + QStringLiteral("RAPPORT_2024-03-01_002.LOG")}));
}

TEST_F(ReportsTabTest, EnterInTheListOpensTheSelectedReportsAndDeleteAsksToDeleteThem)
{
    AddReports(2);
    Open();
    // Row 0 is report 002, the newer of the two.
    Select({0});
    Reports()->setFocus();
    QTest::keyClick(Reports(), Qt::Key_Return);
    ASSERT_EQ(ui.viewerStarts.size(), 1);
    EXPECT_TRUE(
        ui.viewerStarts.first().endsWith(QDir::toNativeSeparators(QStringLiteral("/RAPPORT_2024-03-01_002.LOG"))));

    QTest::keyClick(Reports(), Qt::Key_Delete); // No
    EXPECT_EQ(ui.questions,
              QStringList{QStringLiteral("Êtes-vous sur de vouloir supprimer définitivement ce rapport ?")});
    // The No must leave both files in place. The selection stays as well, so the second Delete
    // below asks about the same report.
    EXPECT_EQ(ReportFiles().size(), 2);
    ui.answers = {true};
    QTest::keyClick(Reports(), Qt::Key_Delete);
    EXPECT_EQ(ReportFiles(), QStringList{QStringLiteral("RAPPORT_2024-03-01_001.LOG")});
}

TEST_F(ReportsTabTest, ViewerThatCannotStartIsShown)
{
    AddReports(1);
    Open();
    Select({0});
    // Fails as a missing program would, while still recording the messages shown. Nothing in this
    // test installs it, so its base class does that when it is built.
    class FailingViewer : public RecordingUserInterface
    {
    public:
        void StartViewer(const QString&, const QString&) override
        {
            throw PivaroError(PlatformError::FileNotFound, QStringLiteral("Fichier introuvable"));
        }
    };
    {
        FailingViewer failing;
        Tool(ReportsTab::kVisualiser);
        ASSERT_EQ(failing.shown.size(), 1u);
        EXPECT_EQ(failing.shown[0].message, QStringLiteral("Fichier introuvable (53)"));
        // The trace leads from the toolbar's handler to the method it called and ends with the
        // program's name.
        EXPECT_EQ(failing.shown[0].trace, Trace({"frmAdministration.tbRapports_ButtonClick (line 20)",
                                                 "frmAdministration.ShowSelectedReports (line 30)", "Pivaro"}));
    }
    // `failing` has been destroyed at the end of its block, so `ui` must take its place again
    // before the window is used or closed.
    UserInterface::Install(&ui);
}

TEST_F(ReportsTabTest, DeletingAsksWithTheNumberOfReportsAndNoKeepsThem)
{
    AddReports(4);
    Open();
    // Rows 0, 1 and 3 are the reports 004, 003 and 001; the gap leaves 002 as the only one to
    // survive.
    Select({0, 1, 3});
    Tool(ReportsTab::kSupprimer); // No
    EXPECT_EQ(ui.questions,
              QStringList{QStringLiteral("Êtes-vous sur de vouloir supprimer définitivement ces 3 rapports ?")});
    EXPECT_EQ(ReportFiles().size(), 4);
    EXPECT_EQ(Count(), 4);

    ui.answers = {true};
    Tool(ReportsTab::kSupprimer);
    EXPECT_EQ(ReportFiles(), QStringList{QStringLiteral("RAPPORT_2024-03-01_002.LOG")});
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Row(0).at(2), QStringLiteral("RAPPORT_2024-03-01_002.LOG"));

    // `ui` collects its questions, so they are cleared before the next comparison. One report gets
    // the wording without a number.
    ui.questions.clear();
    Select({0});
    ui.answers = {true};
    Tool(ReportsTab::kSupprimer);
    EXPECT_EQ(ui.questions,
              QStringList{QStringLiteral("Êtes-vous sur de vouloir supprimer définitivement ce rapport ?")});
    EXPECT_TRUE(ReportFiles().isEmpty());

    ui.questions.clear();
    // The list is empty now, so there is nothing to delete and no question may come.
    Tool(ReportsTab::kSupprimer);
    EXPECT_TRUE(ui.questions.isEmpty());
}

TEST_F(ReportsTabTest, ReportGoneMeanwhileIsShownAndTheOthersStayDeleted)
{
    AddReports(3);
    Open();
    Select({0, 1, 2});
    // Removed after the list was filled, so the tab still shows a row for it.
    QFile::remove(logs + QStringLiteral("/RAPPORT_2024-03-01_002.LOG"));
    ui.answers = {true};
    Tool(ReportsTab::kSupprimer);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].message, FileFailure("Impossible de supprimer le fichier",
                                               logs + QStringLiteral("/RAPPORT_2024-03-01_002.LOG"), 53)
                                       + QStringLiteral(" (53)"));
    // Deletion runs from the bottom row up and stops at the first failure: 001 is deleted, 002
    // fails and 003 is not reached. Only the row of 001 leaves the list, so two remain.
    EXPECT_EQ(ReportFiles(), QStringList{QStringLiteral("RAPPORT_2024-03-01_003.LOG")});
    EXPECT_EQ(Count(), 2);
}

TEST_F(ReportsTabTest, DeletingAllAsksThenEmptiesFolderAndList)
{
    AddReports(2);
    // Neither name follows the numbering of the reports. "Delete all" must leave both files, even
    // the one that ends in .log.
    AddReport(QStringLiteral("garder.txt"), QStringLiteral("x"));
    AddReport(QStringLiteral("garder.log"), QStringLiteral("x"));
    Open();
    Tool(ReportsTab::kPurge); // No
    EXPECT_EQ(ui.questions,
              QStringList{QStringLiteral("Êtes-vous sur de vouloir supprimer définitivement tous les rapports ?")});
    EXPECT_EQ(Count(), 2);

    ui.answers = {true};
    Tool(ReportsTab::kPurge);
    EXPECT_EQ(ReportFiles(), QStringList({QStringLiteral("garder.log"), QStringLiteral("garder.txt")}));
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ReportsTabTest, DeletingAllOnAnEmptyFolderShowsFileNotFoundAndKeepsTheList)
{
    AddReports(1);
    Open();
    // The folder is empty from here on, while the list still has its row.
    QFile::remove(logs + QStringLiteral("/RAPPORT_2024-03-01_001.LOG"));
    ui.answers = {true};
    Tool(ReportsTab::kPurge);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].message, QStringLiteral("Fichier introuvable (53)"));
    EXPECT_EQ(ui.shown[0].trace, Trace({"frmAdministration.tbRapports_ButtonClick (line 40)",
                                        "frmAdministration.RemoveAllReports (line 20)", "Pivaro"}));
    EXPECT_EQ(ui.shown[0].level, UserInterface::Level::Error);
    // The list is emptied only after a deletion that succeeded; here error 53 came first and the
    // row stays.
    EXPECT_EQ(Count(), 1);
}

TEST_F(ReportsTabTest, ToolbarHasItsThreeButtons)
{
    Open();
    const QStringList keys{ReportsTab::kVisualiser, ReportsTab::kSupprimer, ReportsTab::kPurge};
    const QStringList captions{QStringLiteral("Visualiser"), QStringLiteral("Supprimer"),
                               QStringLiteral("Supprimer tout")};
    // The captions are matched to the keys by position, so the two lists must keep the same order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Find<QToolButton>(keys.at(i))->text(), captions.at(i));
}

TEST_F(ReportsTabTest, SummaryIsOfferedForAReportThatHasOneAndGoesWithIt)
{
    // Rows 0, 1 and 2 are the reports 003, 002 and 001. The first and the last get a summary page,
    // which has the report's name with the ending html.
    AddReports(3);
    AddReport(QStringLiteral("RAPPORT_2024-03-01_001.html"), QStringLiteral("<p>récapitulatif 1</p>"));
    AddReport(QStringLiteral("RAPPORT_2024-03-01_003.html"), QStringLiteral("<p>récapitulatif 3</p>"));
    Open();
    auto* button = Find<QToolButton>(ReportsTab::kRecapitulatif);
    EXPECT_EQ(button->text(), QStringLiteral("Récapitulatif"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Récapitulatif"));
    // One selected report with a page is enough: {1, 2} holds 002 without a page and 001 with one,
    // and the button is enabled.
    const struct
    {
        std::initializer_list<int> rows;
        bool offered;
    } selections[] = {{{}, false}, {{1}, false}, {{0}, true}, {{1, 2}, true}};
    for (const auto& selection : selections) {
        Select(selection.rows);
        EXPECT_EQ(button->isEnabled(), selection.offered) << selection.rows.size();
    }

    Select({0, 1, 2});
    Tool(ReportsTab::kRecapitulatif);
    // The pages open in the order of the list. Report 002 has none and is passed over without a
    // message.
    EXPECT_EQ(ui.documentsOpened,
              QStringList({QDir::toNativeSeparators(logs + QStringLiteral("/RAPPORT_2024-03-01_003.html")),
                           QDir::toNativeSeparators(logs + QStringLiteral("/RAPPORT_2024-03-01_001.html"))}));
    EXPECT_TRUE(ui.shown.empty());

    // A deleted report takes its page along: a later report of its number must not show it.
    Select({2});
    ui.answers = {true};
    Tool(ReportsTab::kSupprimer);
    EXPECT_EQ(ReportFiles(),
              QStringList({QStringLiteral("RAPPORT_2024-03-01_002.LOG"), QStringLiteral("RAPPORT_2024-03-01_003.LOG"),
                           QStringLiteral("RAPPORT_2024-03-01_003.html")}));
    // The deleted report was the only one selected, so no summary is left to offer.
    EXPECT_FALSE(button->isEnabled());
    ui.answers = {true};
    Tool(ReportsTab::kPurge);
    // "Delete all" takes the summary pages along too: the page of 003 goes with its report, and
    // the folder ends up empty.
    EXPECT_EQ(ReportFiles(), QStringList());
}

} // namespace
} // namespace pivaro::testing
