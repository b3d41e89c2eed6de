/*
 * Drives the conversion window as a user does, with a folder, clicks, keys and answers to modal
 * windows, then checks its labels and rows, the files written and the parameters stored. Each test
 * prepares its program folder and database first and then calls Open(), because the window reads
 * its parameters while it is built. Convert() comes back once the run is over, so the outcome is
 * read right after it. What happens during a run is watched through the converter's events, raised
 * on the run's own thread and handed to the window's thread by queued calls. Messages, questions
 * and viewer starts end up in the recording interface, whose `answers` are filled before the
 * question comes.
 */
#include "ui/frmConversion.h"
#include "app/PivaroConverter.h"
#include "app/Program.h"
#include "base/Platform.h"
#include "common/HttpTestServer.h"
#include "ui/DirectoryFixtures.h"
#include "ui/FolderBrowser.h"
#include "ui/LayoutCheck.h"
#include "ui/LinkLabel.h"
#include "ui/QtUserInterface.h"
#include "ui/RegisterTab.h"
#include "ui/UiTestSupport.h"
#include "ui/frmAdministration.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <sqlite3.h>

#include <memory>
#include <string_view>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

const QString kSep = QString(Platform::PathSeparator());

// The conversion window over a program folder; it is built by each test,
// after the parameters it reads are in place.
class ConversionWindowTest : public ProgramFolderTest
{
protected:
    // The window must be shown, since many checks ask whether a control is visible. Calling it
    // again builds the new window before the old one is destroyed; a test that needs the first one
    // gone beforehand resets `window` itself.
    void Open()
    {
        window = std::make_unique<frmConversion>();
        window->show();
    }
    // These lookups go by type and object name and give null when nothing matches. The tests use
    // the result directly, so renaming a control in the window means renaming it here too.
    QLabel* Label(const char* name) { return window->findChild<QLabel*>(QLatin1String(name)); }
    QString Text(const char* name) { return Label(name)->text(); }
    QPushButton* Button(const char* name) { return window->findChild<QPushButton*>(QLatin1String(name)); }
    FolderBrowser* Folder() { return window->findChild<FolderBrowser*>(QStringLiteral("fbCsvFolder")); }
    LinkLabel* ReportLink() { return window->findChild<LinkLabel*>(QStringLiteral("lblShowReport")); }
    QProgressBar* Bar() { return window->findChild<QProgressBar*>(QStringLiteral("pbConvert")); }
    // Goes through the button, so the folder checks and the run are those of a real click. The
    // click returns after the run has ended. During a run the same button stops it, so this must
    // not be called from within one.
    void Convert(const QString& folder)
    {
        Folder()->setText(folder);
        QTest::mouseClick(Button("butConvert"), Qt::LeftButton);
    }
    // The run reports; their summary pages lie beside them.
    QStringList Reports() const
    {
        // A folder not created yet gives an empty list, so "no run" needs no special case.
        return QDir(Home() + QStringLiteral("/Logs")).entryList({QStringLiteral("*.LOG")}, QDir::Files);
    }

    // The demo's reference data, loaded the way a user loads it with sqlite3.
    void LoadSampleReference()
    {
        QFile script(QStringLiteral(PIVARO_SOURCE_DIR "/samples/reference.sql"));
        // A failing ASSERT_ leaves this helper only; the test that called it goes on.
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        // The shared connection is closed while the script is loaded through a separate handle,
        // then opened again on the same file, so that the window reads the loaded data.
        Connection::Shared().Disconnect();
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(Home() + QStringLiteral("/pivaro.mdb")).constData(), &handle),
                  SQLITE_OK);
        char* error = nullptr;
        // Runs the statements of the script in turn and stops at the first error. The check that
        // follows is an EXPECT_, so after a failing script the error text is still freed, the
        // handle closed and the shared connection restored. On success `error` stays null, which
        // sqlite3_free accepts.
        const int rc = sqlite3_exec(handle, script.readAll().constData(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(handle);
        Connection::Shared().Connect(Home() + QStringLiteral("/pivaro.mdb"));
    }
    // Gives the test its own copy of the statements, since a run renames those it converts (a.csv
    // becomes a_conv.csv) and the samples in the source tree must stay as they are. The folder is
    // returned with native separators, the form in which the window stores it in LastCsvDir.
    QString CopySamples()
    {
        const QString folder = Home() + QStringLiteral("/Relevés");
        EXPECT_TRUE(QDir().mkpath(folder));
        const QDir samples(QStringLiteral(PIVARO_SOURCE_DIR "/samples"));
        for (const QString& name : samples.entryList({QStringLiteral("*.csv")}, QDir::Files))
            WriteSettledFile(folder + QLatin1Char('/') + name, ReadFile(samples.filePath(name)));
        return QDir::toNativeSeparators(folder);
    }

    // Belongs to the derived fixture, so it is destroyed before the database and the recording
    // interface of the base. TearDown() has already run by then.
    std::unique_ptr<frmConversion> window;
};

TEST_F(ConversionWindowTest, OpensWithTheLastFolderUsedOrNothing)
{
    Open();
    EXPECT_EQ(Folder()->text(), QString());
    // The first window goes before the parameter is set: the stored folder is read when a window
    // is built, so the second one is needed to show it.
    window.reset();
    Connection::Shared().SetParam(QStringLiteral("LastCsvDir"), QStringLiteral("/srv/releves"));
    Open();
    EXPECT_EQ(Folder()->text(), QStringLiteral("/srv/releves"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Conversion CSV ves XML"));
}

TEST_F(ConversionWindowTest, OpensWithAnEmptyDisplayAndTheReportLinkHidden)
{
    Open();
    EXPECT_EQ(Text("lblTitle"), QString());
    EXPECT_EQ(Text("lblLog"), QString());
    EXPECT_EQ(Text("lblPercent"), QStringLiteral("0 %"));
    EXPECT_EQ(Bar()->value(), 0);
    EXPECT_FALSE(ReportLink()->isVisible());
    EXPECT_EQ(Text("lblConversion"), QStringLiteral("&Dossier contenant les fichiers CSV à convertir :"));
    EXPECT_EQ(Button("butConvert")->text(), QStringLiteral("&Convertir !"));
    EXPECT_EQ(Button("butClose")->text(), QStringLiteral("&Fermer"));
    EXPECT_EQ(ReportLink()->text(), QStringLiteral("Visualiser le rapport..."));
}

TEST_F(ConversionWindowTest, ControlsFromTopToBottomWithinTheSeparators)
{
    Open();
    // Home() is an existing folder, so the run starts; it is the run that brings out the report
    // link, one of the controls placed below.
    Convert(Home());
    const char* const fromTop[] = {"lblConversion", "fbCsvFolder",   "Line1", "lblTitle", "pbConvert",
                                   "lblLog",        "lblShowReport", "Line2", "butClose"};
    // Starts at -1 so that a first control at y = 0 passes. QRect::bottom() is the last row inside
    // the control, so neighbours may touch but not overlap: one at y = 20 with a height of 10 ends
    // at 29, and the next may start at 30.
    int bottom = -1;
    for (const char* name : fromTop) {
        const QRect place = window->findChild<QWidget*>(QLatin1String(name))->geometry();
        EXPECT_GT(place.top(), bottom) << name;
        bottom = place.bottom();
    }
    // The controls on the right end where the separators do, clear of the window's edge.
    const QRect line = window->findChild<QWidget*>(QStringLiteral("Line1"))->geometry();
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("Line2"))->geometry().right(), line.right());
    for (const char* name : {"butConvert", "lblPercent", "lblShowReport", "butClose"})
        EXPECT_EQ(window->findChild<QWidget*>(QLatin1String(name))->geometry().right(), line.right()) << name;
    // Leaves a margin of at least 8 pixels on the right: a separator whose last column is 500
    // needs a window at least 509 wide.
    EXPECT_LT(line.right() + 8, window->width());
    EXPECT_EQ(Label("lblConversion")->x(), line.left());
}

// Before a run, and after one that converted some statements and failed others,
// with its results and links: at a larger font and scale too.
TEST_F(ConversionWindowTest, LayoutFitsBeforeAndAfterARun)
{
    LoadSampleReference();
    const QString folder = CopySamples();
    AtDefaultAndLargerFont([&] {
        // The test's own folder is long and random: a user's long path scrolls in its field.
        Connection::Shared().SetParam(QStringLiteral("LastCsvDir"), QStringLiteral("/srv/releves"));
        Open();
        // The unique_ptr owns the window, so closing it must not delete it as well.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        {
            SCOPED_TRACE("opened");
            ExpectLayoutFits(window.get());
        }
        // The folder is shared by the calls of this callback. The first run converts two of the
        // three samples and renames them, so a later one finds the failed statement alone; the
        // report link shows after either.
        Convert(folder);
        ASSERT_TRUE(ReportLink()->isVisible());
        Folder()->setText(QStringLiteral("/srv/releves"));
        {
            SCOPED_TRACE("after the run");
            ExpectLayoutFits(window.get());
        }
        window.reset();
    });
}

TEST_F(ConversionWindowTest, FolderChecksStopBeforeAnyRun)
{
    // An empty text and one made of blanks count as no folder. A path that does not exist and one
    // that leads to a file, here the database, count as an invalid folder.
    const struct
    {
        QString folder;
        const char* message;
    } cases[] = {
        {QString(), "Vous devez obligatoirement spécifier un dossier."},
        {QStringLiteral("   "), "Vous devez obligatoirement spécifier un dossier."},
        {Home() + QStringLiteral("/absent"), "Le dossier spécifié n'existe pas, veuillez en saisir un valide."},
        {Home() + QStringLiteral("/pivaro.mdb"), "Le dossier spécifié n'existe pas, veuillez en saisir un valide."}};
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        // Emptied for each case, so that the single message expected is the one of this case.
        ui.shown.clear();
        Convert(c.folder);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].message, QString::fromUtf8(c.message));
        EXPECT_EQ(ui.shown[0].caption, QStringLiteral("Convertir"));
        EXPECT_EQ(ui.shown[0].level, UserInterface::Level::Error);
    }
    EXPECT_TRUE(Reports().isEmpty());
    // A refused folder is not remembered: Param() gives "<absent>" for a key that was never
    // stored.
    EXPECT_EQ(Param(QStringLiteral("LastCsvDir")), QStringLiteral("<absent>"));
}

TEST_F(ConversionWindowTest, PercentLabelShowsWholeNumbers)
{
    Open();
    // The events are raised by the test itself, on the window's thread and without a run, so the
    // labels can be read as soon as the call returns.
    ProgressEvent& progress = window->Converter().ProgressEvt();
    // The two halves pin the rounding down: 37.5 shows as 38 and 36.5 as 36, so a half goes to the
    // even neighbour. Rounding halves up would give 37 for the second. The bar takes the same
    // whole number as the label.
    progress.ReportProgress(QStringLiteral("Analyse fichier CSV"), 37.5);
    EXPECT_EQ(Text("lblPercent"), QStringLiteral("38 %"));
    EXPECT_EQ(Text("lblTitle"), QStringLiteral("Analyse fichier CSV"));
    EXPECT_EQ(Bar()->value(), 38);
    progress.ReportProgress(QStringLiteral("Construction du fichier XML..."), 36.5);
    EXPECT_EQ(Text("lblPercent"), QStringLiteral("36 %"));
    EXPECT_EQ(Text("lblTitle"), QStringLiteral("Construction du fichier XML..."));
    window->ResetDisplay();
    EXPECT_EQ(Text("lblPercent"), QStringLiteral("0 %"));
    EXPECT_EQ(Text("lblTitle"), QString());
}

TEST_F(ConversionWindowTest, LogLabelShowsTheLatestMessageButNotDebugNorSource)
{
    Open();
    LogEvents& log = *window->Converter().LogEvts();
    log.raise_LogInfo(QStringLiteral("X.Y (line 10)"), QStringLiteral("Fichier a.csv converti."));
    EXPECT_EQ(Text("lblLog"), QStringLiteral("Fichier a.csv converti."));
    // A debug message leaves the label alone, so the previous text must still be there.
    log.raise_LogDebug(QString(), QStringLiteral("détail"));
    EXPECT_EQ(Text("lblLog"), QStringLiteral("Fichier a.csv converti."));
    int n = 0;
    // The three methods share one signature, so a pointer to member lets one loop raise them. The
    // number in the message makes each text new, which shows that the label was replaced each time
    // and did not keep an earlier one.
    for (auto raise : {&LogEvents::raise_LogWarning, &LogEvents::raise_LogError, &LogEvents::raise_LogFatal}) {
        const QString message = QStringLiteral("message %1").arg(++n);
        (log.*raise)(QString(), message);
        EXPECT_EQ(Text("lblLog"), message);
    }
    // A message longer than the window keeps its start and end, and is told in full on demand.
    const QString longMessage = QStringLiteral("Recherche des fichiers CSV du dossier ")
                                + QString(200, QLatin1Char('d')) + QStringLiteral(" à convertir.");
    log.raise_LogInfo(QString(), longMessage);
    EXPECT_TRUE(Text("lblLog").startsWith(QStringLiteral("Recherche")));
    EXPECT_TRUE(Text("lblLog").endsWith(QStringLiteral("à convertir.")));
    // The size hint is that of the shortened text, so this checks that the cut was made for the
    // label's real width. The tooltip keeps the whole message.
    EXPECT_LE(Label("lblLog")->sizeHint().width(), Label("lblLog")->width());
    EXPECT_EQ(Label("lblLog")->toolTip(), longMessage);
}

TEST_F(ConversionWindowTest, RunThatCannotStartShowsTheTraceAndStoresNothing)
{
    // A plain file stands where the path of XmlFolder needs a folder, so the output folder cannot
    // be created and the run fails before it converts anything.
    WriteFile(Home() + QStringLiteral("/fichier"), "x");
    Connection::Shared().SetParam(QStringLiteral("XmlFolder"), Home() + QStringLiteral("/fichier/Xml"));
    const QString csv = Home() + QStringLiteral("/Releves");
    ASSERT_TRUE(QDir().mkpath(csv));
    Open();
    Convert(csv);
    ASSERT_EQ(ui.shown.size(), 1u);
    // The trace goes from the outermost procedure inwards, one per line ended by \r\n. Just its
    // start is compared. The line numbers are part of the expected text, so a change to those in
    // the window or the converter has to be made here too.
    EXPECT_TRUE(ui.shown[0].trace.startsWith(QStringLiteral("frmConversion.butConvert_Click (line 110)\r\n"
                                                            "frmConversion.Convert (line 50)\r\n"
                                                            "PivaroConverter.Convert (line 50)\r\n")))
        << ui.shown[0].trace.toStdString();
    EXPECT_FALSE(ReportLink()->isVisible());
    EXPECT_EQ(Param(QStringLiteral("LastCsvDir")), QStringLiteral("<absent>"));
    // A failed start must leave the window ready for another try, not stuck in its running state.
    EXPECT_TRUE(Button("butConvert")->isEnabled());
    EXPECT_FALSE(window->IsRunning());
}

TEST_F(ConversionWindowTest, ConvertsTheSamplesFollowingTheRunAndOpensItsReport)
{
    LoadSampleReference();
    const QString folder = CopySamples();
    Connection::Shared().SetParam(QStringLiteral("LogViewer"), QStringLiteral("mousepad"));
    Open();

    // What the window shows at each report of the run, and what the user may do meanwhile: the
    // run reports from its own thread, the window shows it on its own.
    QStringList percents;
    bool linkShownDuringRun = false;
    bool inputEnabledDuringRun = false;
    bool closedDuringRun = false;
    QStringList buttonDuringRun;
    QStringList titles;
    int reports = 0;
    // The callback is called on the run's thread, where widgets must not be touched, so it only
    // queues the reading on the window's thread. The locals it fills are captured by reference and
    // live to the end of the test. It stays connected for the second run further down, whose link
    // visibility it checks too.
    const Subscription watching = window->Converter().ProgressEvt().Connect([&](const QString&, double) {
        QMetaObject::invokeMethod(
            window.get(),
            [&] {
                percents.append(Text("lblPercent"));
                titles.append(Text("lblTitle"));
                // Gathered with |= over the reports, so a single moment at which the link was
                // visible is enough to fail the check after the run.
                linkShownDuringRun |= ReportLink()->isVisible();
                inputEnabledDuringRun |= Folder()->isEnabled() || Button("butClose")->isEnabled();
                buttonDuringRun.append(Button("butConvert")->text());
                // The third report is well inside the run. close() returns false when the window
                // refuses to close, which is what is expected later.
                if (++reports == 3)
                    closedDuringRun = window->close(); // asked whether to stop: No
            },
            Qt::QueuedConnection);
    });

    // Given with a trailing separator, while LastCsvDir is expected below without one.
    Convert(folder + kSep);
    // The text after << is evaluated on failure only, when there is a first message to read.
    EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].message.toStdString();
    EXPECT_EQ(Text("lblLog"), QStringLiteral("Des erreurs sont survenues. 2 fichier(s) converti(s) sur 3."));
    EXPECT_EQ(Text("lblPercent"), QStringLiteral("100 %"));
    EXPECT_EQ(Bar()->value(), 100);
    EXPECT_TRUE(ReportLink()->isVisible());
    EXPECT_EQ(Param(QStringLiteral("LastCsvDir")), folder);
    EXPECT_EQ(Reports().size(), 1);
    // More than three reports prove that the attempt to close was made and that the run went on
    // after it.
    EXPECT_GT(reports, 3);
    EXPECT_FALSE(linkShownDuringRun);
    EXPECT_FALSE(inputEnabledDuringRun);
    EXPECT_FALSE(closedDuringRun);
    EXPECT_EQ(ui.questions,
              QStringList(QStringLiteral("Une conversion est en cours. Voulez-vous l'arrêter et fermer la fenêtre ?")));
    // filter() keeps the captions that contain the word, so equal sizes mean that the button
    // offered to stop at each report.
    EXPECT_EQ(buttonDuringRun.filter(QStringLiteral("Arrêter")).size(), buttonDuringRun.size());
    // The file under way is named beside what is being done.
    EXPECT_TRUE(titles.contains(QStringLiteral("Analyse fichier CSV : BNP_releve_2024-03.csv")))
        << titles.join('\n').toStdString();
    EXPECT_EQ(Button("butConvert")->text(), QStringLiteral("&Convertir !"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Button("butConvert")->isEnabled());
    // Texts are checked as they were during the run: "38 %" matches, a decimal such as "37,5 %"
    // does not.
    for (const QString& percent : percents)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3} %$")).match(percent).hasMatch())
            << percent.toStdString();
    // One PES file for each of the two converted statements; the failed one leaves none.
    EXPECT_EQ(QDir(Home() + QStringLiteral("/Xml")).entryList(QDir::Files).size(), 2);

    QTest::mouseClick(ReportLink(), Qt::LeftButton);
    // A viewer start is recorded as the program, a bar and the file it was given.
    EXPECT_EQ(ui.viewerStarts, QStringList(QStringLiteral("mousepad|") + window->Converter().LogFilename()));
    EXPECT_TRUE(QFile::exists(window->Converter().LogFilename()));

    // The next run in the same window: the failed statement again, its own report, the link again.
    const QString firstReport = window->Converter().LogFilename();
    // The count starts again, so a third report in this run would try to close the window once
    // more.
    reports = 0;
    // The two converted statements were renamed by the first run, so just the failed one is found
    // again: 0 out of 1.
    Convert(folder);
    EXPECT_EQ(Text("lblLog"), QStringLiteral("Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));
    EXPECT_FALSE(linkShownDuringRun);
    EXPECT_TRUE(ReportLink()->isVisible());
    EXPECT_EQ(Reports().size(), 2);
    EXPECT_NE(window->Converter().LogFilename(), firstReport);
}

// After a run the focus is back where the run was started from, and Enter
// presses the focused button: on Fermer it closes, it starts no other run.
TEST_F(ConversionWindowTest, EnterPressesTheFocusedButtonAndTheFocusComesBackAfterARun)
{
    // An empty folder is enough here: its run still writes a report, and the number of reports
    // counts the runs.
    const QString folder = Home() + QStringLiteral("/vide");
    ASSERT_TRUE(QDir().mkpath(folder));
    Open();
    // Without an active window the application has no focus widget, and the focus checks below
    // would fail for that reason alone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Folder()->setText(folder);
    QPushButton* convert = Button("butConvert");
    QLineEdit* field = Folder()->TextBox();

    QTest::mouseClick(convert, Qt::LeftButton);
    EXPECT_EQ(Reports().size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), convert);

    field->setFocus();
    // Enter in the field starts a run too. The folder field is disabled while it lasts, and a
    // disabled widget loses the focus, so the window has to give it back afterwards.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(Reports().size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), field);

    Button("butClose")->setFocus();
    // The window closes and the number of reports stays at two, so the key reached Fermer and not
    // the button that converts.
    QTest::keyClick(Button("butClose"), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Reports().size(), 2);
}

TEST_F(ConversionWindowTest, EveryButtonHasItsOwnAltLetterAndAltIBrowses)
{
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    int dialogs = 0;
    // The folder dialog is replaced by a counter that returns an empty choice, so the shortcut can
    // be tested without a dialog that waits for a user.
    Folder()->SetFolderDialog([&](QWidget*, const QString&, const QString&) {
        ++dialogs;
        return QString();
    });
    const QStringList owners = ExpectEachAltLetterOnce(*window);
    // Makes sure the browse button was among the controls collected; the letters could be distinct
    // without it.
    EXPECT_TRUE(owners.contains(QStringLiteral("Parcourir"))) << owners.join(',').toStdString();

    QTest::keyClick(Folder()->TextBox(), Qt::Key_I, Qt::AltModifier);
    // A mnemonic presses its button as a click that is seen, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs == 1; }, 3000));
}

// An empty viewer is the platform's own.
TEST_F(ConversionWindowTest, ReportLinkWithAnEmptyViewerOpensThePlatformViewer)
{
    const QString folder = Home() + QStringLiteral("/vide");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The key is stored with an empty value here, which is a different case from a viewer that is
    // named, as in the test of the samples.
    Connection::Shared().SetParam(QStringLiteral("LogViewer"), QString());
    Open();
    Convert(folder);
    QTest::mouseClick(ReportLink(), Qt::LeftButton);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(ui.viewerStarts,
              QStringList(Platform::DefaultLogViewer() + QLatin1Char('|') + window->Converter().LogFilename()));
}

TEST_F(ConversionWindowTest, ViewerThatCannotStartIsShownWithItsTrace)
{
    const QString csv = Home() + QStringLiteral("/Releves");
    ASSERT_TRUE(QDir().mkpath(csv));
    // A path inside the test's own folder where no program was put, so the start fails on any
    // machine.
    Connection::Shared().SetParam(QStringLiteral("LogViewer"), Home() + QStringLiteral("/pas-de-visualiseur"));
    Open();
    Convert(csv);
    ASSERT_TRUE(ReportLink()->isVisible());

    // The real viewer start, with the log message box answered here.
    QtUserInterface windows;
    // The real interface takes the place of the recording one for a single click. `ui` has to be
    // installed again before the end of the test, where the local `windows` is destroyed.
    UserInterface::Install(&windows);
    QString message;
    QString trace;
    // Set up before the click: the message box runs its own event loop, and the click comes back
    // only once the box is closed. The texts are copied out while the box exists and compared
    // afterwards.
    OnNextModal([&](QWidget* box) {
        message = box->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
        trace = box->findChild<QPlainTextEdit*>(QStringLiteral("fldTrace"))->toPlainText();
        box->close();
    });
    QTest::mouseClick(ReportLink(), Qt::LeftButton);
    UserInterface::Install(&ui);
    EXPECT_TRUE(message.endsWith(QStringLiteral("(53)"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("pas-de-visualiseur")));
    // toPlainText() separates lines with \n, whatever line ends the text was set with.
    EXPECT_EQ(trace, QStringLiteral("frmConversion.lblShowReport_Click (line 40)\nPivaro"));
}

} // namespace

namespace {

TEST_F(ConversionWindowTest, RemembersTheLastFiveFoldersConvertedLatestFirst)
{
    QStringList folders;
    for (int i = 1; i <= 7; ++i) {
        // Each new folder goes to the front, so after the loop folders[0] is "Releves 7" and
        // folders[6] is "Releves 1".
        folders.prepend(QDir::toNativeSeparators(Home() + QStringLiteral("/Releves %1").arg(i)));
        ASSERT_TRUE(QDir().mkpath(folders.first()));
    }
    Open();
    // The oldest two fall out; converting one again puts it first, once.
    for (int i = 6; i >= 0; --i)
        Convert(folders[i]);
    Convert(folders[3]);
    // The loop converts Releves 1 to 7, which leaves 7, 6, 5, 4, 3 in the list. Converting Releves
    // 4 again moves it to the front without a second entry: 4, 7, 6, 5, 3, that is folders 3, 0,
    // 1, 2 and 4.
    const QStringList expected = {folders[3], folders[0], folders[1], folders[2], folders[4]};
    EXPECT_EQ(Folder()->RecentFolders(), expected);
    // A second window shows that the list is stored and not merely held by the first one.
    window.reset();
    Open();
    EXPECT_EQ(Folder()->RecentFolders(), expected);
    EXPECT_EQ(Folder()->text(), folders[3]);
}

TEST_F(ConversionWindowTest, AfterARunTheLinksOpenThePesAndReportFolders)
{
    const QString csv = Home() + QStringLiteral("/Releves");
    ASSERT_TRUE(QDir().mkpath(csv));
    // A relative folder, which is taken from the program folder: the link is expected to open
    // "Sortie PES" under Home().
    Connection::Shared().SetParam(QStringLiteral("XmlFolder"), QStringLiteral("Sortie PES"));
    Open();
    auto* pes = window->findChild<LinkLabel*>(QStringLiteral("lblOpenXmlFolder"));
    auto* reports = window->findChild<LinkLabel*>(QStringLiteral("lblOpenLogFolder"));
    EXPECT_FALSE(pes->isVisible());
    const QSize before = window->size();
    // The space under the close button, measured before and after the run. The window must grow by
    // as much as the button moves down, so that the margin stays the same.
    const auto marginBelowClose = [&] { return window->height() - Button("butClose")->geometry().bottom(); };
    const int margin = marginBelowClose();
    Convert(csv);
    ASSERT_TRUE(pes->isVisible());
    EXPECT_EQ(pes->text(), QStringLiteral("Ouvrir le dossier des fichiers PES"));
    EXPECT_EQ(reports->text(), QStringLiteral("Ouvrir le dossier des rapports"));
    // One link is followed with the mouse and the other with Enter, so both ways are covered.
    QTest::mouseClick(pes, Qt::LeftButton);
    QTest::keyClick(reports, Qt::Key_Return);
    EXPECT_EQ(ui.foldersOpened, QStringList({QDir::toNativeSeparators(Home() + QStringLiteral("/Sortie PES")),
                                             QDir::toNativeSeparators(Home() + QStringLiteral("/Logs"))}));
    // The window grew for them, and nothing overlaps the close button.
    EXPECT_GT(window->height(), before.height());
    // mapTo() gives the lower edge of the link in the window's coordinates, whatever widget holds
    // the link.
    EXPECT_LE(reports->mapTo(window.get(), QPoint(0, reports->height())).y(), Button("butClose")->y());
    EXPECT_EQ(marginBelowClose(), margin);
}

// A font wider than the window's design (a user's larger text): the run's outcome
// still shows whole, on more lines, and pushes what is below it down.
TEST_F(ConversionWindowTest, OutcomeWiderThanTheWindowWrapsAndShowsWhole)
{
    const QString csv = Home() + QStringLiteral("/Releves");
    ASSERT_TRUE(QDir().mkpath(csv));
    // The reference data is not loaded in this test, so the statement fails. It is therefore found
    // again by the second run, and both runs give the same outcome text to compare heights with.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PIVARO_SOURCE_DIR "/samples/BNP_releve_2024-03.csv"),
                            csv + QStringLiteral("/bnp.csv")));
    Open();
    QLabel* log = Label("lblLog");
    const QSize designed = window->size();
    const int oneLine = log->height();
    const QFont designFont = window->font();
    QFont large = designFont;
    // Twice the design's size makes the outcome too wide for one line.
    large.setPointSizeF(designFont.pointSizeF() * 2);
    window->setFont(large);

    Convert(csv);
    EXPECT_EQ(log->text(), QStringLiteral("Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));
    // heightForWidth() is the height the wrapped text needs at the label's present width; a
    // smaller label would cut its last lines.
    EXPECT_GE(log->height(), log->heightForWidth(log->width()));
    EXPECT_GT(log->height(), oneLine);
    EXPECT_LE(log->geometry().bottom(), ReportLink()->y());
    EXPECT_LE(ReportLink()->geometry().bottom(), Button("butClose")->y());
    EXPECT_GT(window->height(), designed.height());

    // Back to the design's font: the next run's outcome takes the room it needs, no more.
    const int grown = log->height();
    window->setFont(designFont);
    Convert(csv);
    // The height must be worked out again for each outcome: keeping the tallest one reached would
    // leave a gap under the text.
    EXPECT_LT(log->height(), grown);
    EXPECT_LE(log->geometry().bottom(), ReportLink()->y());
}

TEST_F(ConversionWindowTest, ConvertedRowsShowWhatTheirPesFilesHoldAndOpenTheSummary)
{
    LoadSampleReference();
    const QString folder = CopySamples();
    Open();
    Convert(folder);

    QStringList rows;
    for (QWidget* row : window->findChildren<QWidget*>(QStringLiteral("rowFichier"))) {
        QStringList texts;
        // A long reason is cut on screen and told whole to assistive tools.
        for (const char* name : {"lblFichier", "lblTotaux", "lblRecapitulatif"})
            if (auto* label = row->findChild<QLabel*>(QLatin1String(name)); label && label->isVisible())
                texts.append(name == std::string_view("lblFichier") ? label->accessibleName() : label->text());
        rows.append(texts.join(QStringLiteral(" | ")));
    }
    // Amounts as the summary writes them, with no-break spaces.
    const auto euros = [](const char* amount) { return QString::fromUtf8(amount).replace(u' ', QChar(0x00A0)); };
    // The rows follow the order of the file names, with the failed statement between the two
    // converted ones.
    EXPECT_EQ(rows, QStringList({QStringLiteral("AMEX_releve_2024-03.csv : converti | 4 factures, ")
                                     + euros("1 623,61 €") + QStringLiteral(" TTC | Récapitulatif"),
                                 QStringLiteral("AMEX_releve_2024-04.csv : non converti. Fournisseur Quincaillerie "
                                                "Moderne manquant."),
                                 QStringLiteral("BNP_releve_2024-03.csv : converti | 5 factures, ") + euros("503,40 €")
                                     + QStringLiteral(" TTC | Récapitulatif")}));

    // Each converted row has a link of this name; the accessible name confirms that the one found
    // belongs to the first row.
    auto* link = window->findChild<LinkLabel*>(QStringLiteral("lblRecapitulatif"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->accessibleName(), QStringLiteral("Récapitulatif de AMEX_releve_2024-03.csv"));
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(ui.documentsOpened, QStringList(window->Converter().SummaryFilename()));
    EXPECT_TRUE(QFile::exists(window->Converter().SummaryFilename()));
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ConversionWindowTest, FolderDroppedOnTheWindowReplacesTheField)
{
    const QString csv = QDir::toNativeSeparators(Home() + QStringLiteral("/Relevés"));
    ASSERT_TRUE(QDir().mkpath(csv));
    Open();
    // Filled beforehand, so the test shows that a drop replaces the text and is not added to it.
    Folder()->setText(QStringLiteral("/ancien"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(csv)});
    QWidget* target = Label("lblLog");
    const QPoint at = target->rect().center();
    // The two events are built by hand and sent straight to the window, in the order of a real
    // drag: Qt delivers a drop only after the drag was accepted on entering, hence the check in
    // between.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    EXPECT_EQ(Folder()->text(), csv);
}

} // namespace

namespace {

// Reads the accessible names, because a long row is shortened on screen while its name keeps the
// whole text.
QStringList Texts(const QList<QLabel*>& labels)
{
    QStringList texts;
    for (const QLabel* label : labels)
        texts.append(label->accessibleName());
    return texts;
}

TEST_F(ConversionWindowTest, AfterTheSamplesRunEachFileHasItsRowAndTheMissingSupplierLeadsToItsFields)
{
    LoadSampleReference();
    const QString folder = CopySamples();
    Open();
    Convert(folder);

    // One row per file: an icon that says it, the text, and the first error of a failed file.
    const QList<QLabel*> rows = window->findChildren<QLabel*>(QStringLiteral("lblFichier"));
    EXPECT_EQ(Texts(rows), QStringList({QStringLiteral("AMEX_releve_2024-03.csv : converti"),
                                        QStringLiteral("AMEX_releve_2024-04.csv : non converti. Fournisseur "
                                                       "Quincaillerie Moderne manquant."),
                                        QStringLiteral("BNP_releve_2024-03.csv : converti")}));
    QStringList icons;
    for (QLabel* row : rows) {
        EXPECT_TRUE(row->isVisible());
        // Takes the first label of the row's widget as the icon, so it relies on the row creating
        // its icon before its text.
        auto* icon = row->parentWidget()->findChildren<QLabel*>().first();
        EXPECT_FALSE(icon->pixmap().isNull());
        icons.append(icon->accessibleName());
    }
    EXPECT_EQ(icons,
              QStringList({QStringLiteral("Converti"), QStringLiteral("Non converti"), QStringLiteral("Converti")}));
    // The summary: an icon, and its text for assistive tools.
    EXPECT_TRUE(Label("imgSummary")->isVisible());
    EXPECT_EQ(Label("imgSummary")->accessibleName(), QStringLiteral("Échec"));
    EXPECT_EQ(Label("lblLog")->accessibleDescription(),
              QStringLiteral("Des erreurs sont survenues. 2 fichier(s) converti(s) sur 3."));

    // The party to complete: a link that assistive tools can follow.
    const QList<LinkLabel*> links = window->findChildren<LinkLabel*>(QStringLiteral("lblCompleter"));
    ASSERT_EQ(links.size(), 1);
    LinkLabel* link = links.first();
    EXPECT_EQ(link->text(), QStringLiteral("Compléter le fournisseur Quincaillerie Moderne…"));
    EXPECT_EQ(link->accessibleName(), link->text());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Nothing has been completed yet, so there is no reason to convert again; the button is
    // expected after the supplier is stored.
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("butConvertAgain"))->isVisible());

    // It opens the supplier on its tab, selected, its empty required fields marked, the focus in the first.
    struct
    {
        // No tab has this index, so if the window never opens the check on the tab fails instead
        // of passing by chance. The structure is filled while the modal window exists and checked
        // after it has closed.
        int tab = -1;
        QString selected, focus, tooltip;
        QStringList marked;
    } seen;
    // The tab, selection, focus and marks are read before anything is typed, so they are those of
    // the window as the link opened it.
    OnNextModal([&](QWidget* admin) {
        seen.tab = admin->findChild<QTabWidget*>(QStringLiteral("tabs"))->currentIndex();
        seen.selected = admin->findChild<QListWidget*>(QStringLiteral("lstFournisseurs"))->currentItem()->text();
        seen.focus = admin->focusWidget() ? admin->focusWidget()->objectName() : QString();
        for (QLabel* mark : admin->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^mnq.*Fournisseur$"))))
            if (mark->isVisible())
                seen.marked.append(mark->objectName());
        auto field = [&](const char* name) { return admin->findChild<QLineEdit*>(QLatin1String(name)); };
        seen.tooltip = field("fldRcsFournisseur")->toolTip();
        field("fldAdr1Fournisseur")->setText(QStringLiteral("4 rue du Port"));
        field("fldCpFournisseur")->setText(QStringLiteral("56000"));
        field("fldVilleFournisseur")->setText(QStringLiteral("Vannes"));
        field("fldRcsFournisseur")->setText(QStringLiteral("B 321 654 987"));
        // Queued before the click on Ok, since the question comes up during that click.
        ui.answers.push_back(true); // whatever else the reference lacks
        QTest::mouseClick(admin->findChild<QPushButton*>(QStringLiteral("butOk")), Qt::LeftButton);
    });
    // Returns once the administration window has closed, so `seen` is complete from the next line
    // on.
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(seen.tab, 4);
    EXPECT_EQ(seen.selected, QStringLiteral("Quincaillerie Moderne"));
    // The statement gave its street, not its town: the first field left empty is the RCS number.
    EXPECT_EQ(seen.focus, QStringLiteral("fldRcsFournisseur"));
    // Sorted by name, since findChildren() follows the order in which the marks were created. The
    // street has no mark because the statement supplied it.
    seen.marked.sort();
    EXPECT_EQ(seen.marked, QStringList({QStringLiteral("mnqCpFournisseur"), QStringLiteral("mnqRcsFournisseur"),
                                        QStringLiteral("mnqVilleFournisseur")}));
    EXPECT_EQ(seen.tooltip, QStringLiteral("Information obligatoire à compléter"));

    // Completed: "Convertir à nouveau" converts the statement at once.
    auto* again = window->findChild<QPushButton*>(QStringLiteral("butConvertAgain"));
    ASSERT_TRUE(again->isVisible());
    EXPECT_EQ(again->accessibleName(), QStringLiteral("Convertir à nouveau"));
    QTest::mouseClick(again, Qt::LeftButton);
    // The second run lists its own file alone; the rows of the first run are gone.
    EXPECT_EQ(Texts(window->findChildren<QLabel*>(QStringLiteral("lblFichier"))),
              QStringList(QStringLiteral("AMEX_releve_2024-04.csv : converti")));
    EXPECT_EQ(Text("lblLog"), QStringLiteral("Conversion terminée avec succès. 1 fichiers convertis."));
    EXPECT_EQ(Label("imgSummary")->accessibleName(), QStringLiteral("Réussite"));
    EXPECT_TRUE(window->findChildren<LinkLabel*>(QStringLiteral("lblCompleter")).isEmpty());
    // Two files from the first run and one from this one.
    EXPECT_EQ(QDir(Home() + QStringLiteral("/Xml")).entryList(QDir::Files).size(), 3);
}

// A statement converted already, copied under another name: its row says why and
// leads to the register, where the first one is removed; then it converts.
TEST_F(ConversionWindowTest, ACopyOfAConvertedStatementLeadsToItsRowInTheRegister)
{
    LoadSampleReference();
    const QString folder = Home() + QStringLiteral("/Relevés");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Both files of this test get these same bytes, so the name is the only difference between the
    // statement and its copy.
    const QByteArray sample = ReadFile(QStringLiteral(PIVARO_SOURCE_DIR "/samples/AMEX_releve_2024-03.csv"));
    WriteSettledFile(folder + QStringLiteral("/AMEX_releve_2024-03.csv"), sample);
    Open();
    Convert(folder);
    ASSERT_EQ(Connection::Shared().GetRelevesConvertis().size(), 1);
    // Copied now because the entry is removed from the register further down, and its number is
    // part of the message expected for the copy.
    const ReleveConverti first = Connection::Shared().GetRelevesConvertis().first();

    // The first file was renamed by its conversion, so the next run finds the copy alone and shows
    // a single row.
    WriteSettledFile(folder + QStringLiteral("/AMEX_releve_2024-03 (1).csv"), sample);
    Convert(folder);
    const QList<QLabel*> rows = window->findChildren<QLabel*>(QStringLiteral("lblFichier"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first()->accessibleName().startsWith(
        QStringLiteral("AMEX_releve_2024-03 (1).csv : non converti. Le fichier AMEX_releve_2024-03 (1).csv est une "
                       "copie du relevé n° ")
        + first.Numero))
        << rows.first()->accessibleName().toStdString();
    const QList<LinkLabel*> links = window->findChildren<LinkLabel*>(QStringLiteral("lblVoirReleve"));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first()->text(), QStringLiteral("Voir le relevé déjà converti"));
    EXPECT_TRUE(links.first()->isVisible());

    struct
    {
        int tab = -1;
        QString selected;
        bool offered = false;
    } seen;
    OnNextModal([&](QWidget* admin) {
        seen.tab = admin->findChild<QTabWidget*>(QStringLiteral("tabs"))->currentIndex();
        auto* list = admin->findChild<QTreeWidget*>(QStringLiteral("lstReleves"));
        // Without a selection `selected` stays empty and the comparison after the window fails,
        // where reading a first item would crash.
        if (!list->selectedItems().isEmpty())
            seen.selected = list->selectedItems().first()->text(6);
        ui.answers.push_back(true);
        QTest::mouseClick(admin->findChild<QWidget*>(RegisterTab::kRetirer), Qt::LeftButton);
        // The window is left through its cancel button, yet the register is expected to be empty
        // afterwards: a removal is stored at once and does not wait for Ok.
        QTest::mouseClick(admin->findChild<QPushButton*>(QStringLiteral("butCancel")), Qt::LeftButton);
    });
    QTest::keyClick(links.first(), Qt::Key_Return);
    EXPECT_EQ(seen.tab, frmAdministration::TabReleves);
    EXPECT_EQ(seen.selected, QStringLiteral("AMEX_releve_2024-03.csv"));
    EXPECT_TRUE(Connection::Shared().GetRelevesConvertis().isEmpty());

    auto* again = window->findChild<QPushButton*>(QStringLiteral("butConvertAgain"));
    ASSERT_TRUE(again->isVisible());
    // With the first entry gone the same statement is no longer a copy, so it converts and the
    // register then names the second file.
    QTest::mouseClick(again, Qt::LeftButton);
    EXPECT_EQ(Texts(window->findChildren<QLabel*>(QStringLiteral("lblFichier"))),
              QStringList(QStringLiteral("AMEX_releve_2024-03 (1).csv : converti")));
    ASSERT_EQ(Connection::Shared().GetRelevesConvertis().size(), 1);
    EXPECT_TRUE(Connection::Shared().GetRelevesConvertis().first().Fichier.endsWith(
        QStringLiteral("AMEX_releve_2024-03 (1).csv")));
}

// The link opens the supplier with the company directory's search already
// under way for the SIRET the statement gave; the establishment chosen
// completes it, Ok stores it, and the statement converts.
TEST_F(ConversionWindowTest, SupplierCompletedFromTheDirectoryLetsTheStatementConvert)
{
    LoadSampleReference();
    HttpTestServer server;
    server.SetJson(QuincaillerieParSiret());
    // SetUp() emptied this address. It is set to the local server before the window opens, so the
    // search is answered there with the prepared reply.
    Connection::Shared().SetParam(QStringLiteral("AnnuaireUrl"), server.Url());
    const QString folder = Home() + QStringLiteral("/Relevés");
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteSettledFile(folder + QStringLiteral("/AMEX_releve_2024-04.csv"),
                     ReadFile(QStringLiteral(PIVARO_SOURCE_DIR "/samples/AMEX_releve_2024-04.csv")));
    Open();
    Convert(folder);
    const QList<LinkLabel*> links = window->findChildren<LinkLabel*>(QStringLiteral("lblCompleter"));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.first()->text(), QStringLiteral("Compléter le fournisseur Quincaillerie Moderne…"));

    struct
    {
        QStringList rows, fields;
        QString storedAdr1;
    } seen;
    const auto field = [](QWidget* admin, const char* name) {
        return admin->findChild<QLineEdit*>(QLatin1String(name))->text();
    };
    OnNextModal(
        [&](QWidget* directory) {
            auto* list = directory->findChild<QTreeWidget*>(QStringLiteral("lstAnnuaire"));
            // Processes events while it waits, so the server's reply can arrive although this code
            // runs inside the modal window. A failing ASSERT_ here leaves the callback only.
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() > 0; }, 5000));
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                seen.rows.append(list->topLevelItem(i)->text(1) + QLatin1Char(' ') + list->topLevelItem(i)->text(2));
            // Registered while the directory window is still the active modal one. The object name
            // given at the end is what makes it wait for the administration window; without it the
            // action would run on the directory.
            OnNextModal(
                [&](QWidget* admin) {
                    for (const char* name : {"fldSiretFournisseur", "fldRcsFournisseur", "fldAdr1Fournisseur",
                                             "fldAdr2Fournisseur", "fldCpFournisseur", "fldVilleFournisseur"})
                        seen.fields.append(field(admin, name));
                    // Looks at the stored supplier before Ok is pressed, to show that choosing an
                    // establishment fills the fields and nothing else yet.
                    for (const TiersPtr& t : Connection::Shared().GetFournisseurs())
                        if (t->Nom == QLatin1String("Quincaillerie Moderne"))
                            seen.storedAdr1 = t->Adresse().Adr1;
                    QTest::mouseClick(admin->findChild<QPushButton*>(QStringLiteral("butOk")), Qt::LeftButton);
                },
                QStringLiteral("frmAdministration"));
            // The statement's street is replaced once the user agrees; then whatever else the reference lacks.
            ui.answers.push_back(true);
            ui.answers.push_back(true);
            // Comes last in this callback, because it sets off the question about the street and
            // the return to the administration window, and both the answers and the inner action
            // must be in place by then.
            QTest::keyClick(list, Qt::Key_Return);
        },
        QStringLiteral("frmAnnuaire"));
    QTest::keyClick(links.first(), Qt::Key_Return);

    // A single request in all, with the SIRET of the statement as the search text: the search
    // started by itself when the link was followed.
    ASSERT_EQ(server.Targets().size(), 1);
    EXPECT_EQ(server.Targets().first(), QByteArray("/search?q=79912345600018&page=1&per_page=25"));
    EXPECT_EQ(seen.rows, QStringList(QStringLiteral("79912345600018 8 RUE DU PORT, ZONE PORTUAIRE")));
    // The RCS number carries the first nine digits of the SIRET: 79912345600018 gives 799 123 456.
    // The address listed as one text above is split at its comma over the two address fields.
    EXPECT_EQ(seen.fields, QStringList({QStringLiteral("79912345600018"), QStringLiteral("B 799 123 456"),
                                        QStringLiteral("8 RUE DU PORT"), QStringLiteral("ZONE PORTUAIRE"),
                                        QStringLiteral("35400"), QStringLiteral("SAINT-MALO")}));
    // Before Ok, the reference still held the supplier as the run left it.
    EXPECT_NE(seen.storedAdr1, QStringLiteral("8 RUE DU PORT"));

    auto* again = window->findChild<QPushButton*>(QStringLiteral("butConvertAgain"));
    ASSERT_TRUE(again->isVisible());
    QTest::mouseClick(again, Qt::LeftButton);
    EXPECT_EQ(Texts(window->findChildren<QLabel*>(QStringLiteral("lblFichier"))),
              QStringList(QStringLiteral("AMEX_releve_2024-04.csv : converti")));
    EXPECT_EQ(Label("imgSummary")->accessibleName(), QStringLiteral("Réussite"));
    EXPECT_EQ(QDir(Home() + QStringLiteral("/Xml")).entryList(QDir::Files).size(), 1);
}

TEST_F(ConversionWindowTest, ArreterStopsTheFileUnderWayAndKeepsTheEarlierPesFile)
{
    LoadSampleReference();
    const QString folder = Home() + QStringLiteral("/Relevés");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString sample = QStringLiteral(PIVARO_SOURCE_DIR "/samples/AMEX_releve_2024-03.csv");
    // Comes before b.csv by name, so it is converted in full before the stop.
    ASSERT_TRUE(QFile::copy(sample, folder + QStringLiteral("/a.csv")));
    // A large statement: the sample's lines many times over.
    QByteArray large = ReadFile(sample);
    // Leaves out the first line, so that it is not repeated among the others. In a text without a
    // line end, indexOf() gives -1 and the whole text would be taken.
    const QByteArray body = large.mid(large.indexOf('\n') + 1);
    for (int i = 0; i < 3000; ++i)
        large += body;
    WriteFile(folder + QStringLiteral("/b.csv"), large);
    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/Xml")));
    // Has the name that the PES file of b.csv would get, so a stopped run that wrote its output
    // too early would show here.
    WriteFile(Home() + QStringLiteral("/Xml/b.xml"), "PES d'une conversion précédente");
    Open();

    // Once b.csv is being read, the user clicks Arrêter; the run waits for the click.
    struct Listener : LogListener
    {
        frmConversion* window;
        // Starts at zero, so acquire() holds the run's thread until the click has been made.
        // Without it the run could finish b.csv before the window handled the click.
        QSemaphore clicked;
        bool reading = false;
        // Called on the run's thread. The analysis message names no file, so the flag set by the
        // detection message of b.csv is what tells its analysis from that of a.csv, which must go
        // through untouched.
        void LogInfo(const QString&, const QString& message) override
        {
            if (message == QStringLiteral("Détection du format de b.csv"))
                reading = true;
            if (!reading || message != QStringLiteral("Analyse du fichier..."))
                return;
            // Cleared at once, so a later analysis message does not wait for a second click.
            reading = false;
            // The queued call runs on the thread the window belongs to, where its button may be
            // read and clicked. That thread must be handling events during the run, or both sides
            // would wait for ever.
            QMetaObject::invokeMethod(
                window,
                [this] {
                    auto* button = window->findChild<QPushButton*>(QStringLiteral("butConvert"));
                    EXPECT_EQ(button->text(), QStringLiteral("&Arrêter"));
                    EXPECT_EQ(button->accessibleName(), QStringLiteral("Arrêter"));
                    QTest::mouseClick(button, Qt::LeftButton);
                    // Released after the click, so the request to stop is in place when the run
                    // goes on.
                    clicked.release();
                },
                Qt::QueuedConnection);
            clicked.acquire();
        }
    } listener;
    listener.window = window.get();
    // Declared after the listener, so it is destroyed first and the listener outlives it.
    const Subscription listening = window->Converter().LogEvts()->Attach(&listener);
    Convert(folder);

    // The converted file has its new name, while the stopped one keeps its own and can be taken by
    // a later run.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("a_conv.csv"), QStringLiteral("b.csv")}));
    EXPECT_EQ(ReadFile(Home() + QStringLiteral("/Xml/b.xml")), QByteArray("PES d'une conversion précédente"));
    EXPECT_EQ(QDir(Home() + QStringLiteral("/Xml")).entryList(QDir::Files),
              QStringList({QStringLiteral("a.xml"), QStringLiteral("b.xml")}));
    EXPECT_EQ(Text("lblLog"), QStringLiteral("Des erreurs sont survenues. 1 fichier(s) converti(s) sur 2."));
    // The report is decoded as Latin-1, one byte to a letter, so the accented text looked for
    // below can be found in it.
    const QString report = QString::fromLatin1(ReadFile(window->Converter().LogFilename()));
    EXPECT_TRUE(report.contains(QStringLiteral("(519)")));
    EXPECT_TRUE(report.contains(QStringLiteral("avant l'arr\u00eat : a.csv.")));
    EXPECT_EQ(Texts(window->findChildren<QLabel*>(QStringLiteral("lblFichier"))),
              QStringList({QStringLiteral("a.csv : converti"),
                           QStringLiteral("b.csv : non converti. La conversion a été arrêtée à la demande de "
                                          "l'utilisateur. (519)")}));
    // After a stop the button offers a conversion again, as it does after a run that went to its
    // end.
    EXPECT_EQ(Button("butConvert")->text(), QStringLiteral("&Convertir !"));
    EXPECT_TRUE(Button("butConvert")->isEnabled());
}

} // namespace
