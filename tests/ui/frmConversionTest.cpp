#include "ui/frmConversion.h"
#include "app/PivaroConverter.h"
#include "app/Program.h"
#include "base/Platform.h"
#include "ui/FolderBrowser.h"
#include "ui/LinkLabel.h"
#include "ui/QtUserInterface.h"
#include "ui/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <sqlite3.h>

#include <memory>

using namespace pivaro;
using namespace pivaro::testing;

namespace {

const QString kSep = QString(Platform::PathSeparator());

// The conversion window over a program folder; it is built by each test,
// after the parameters it reads are in place.
class ConversionWindowTest : public ProgramFolderTest
{
protected:
    void Open()
    {
        window = std::make_unique<frmConversion>();
        window->show();
    }
    QLabel* Label(const char* name) { return window->findChild<QLabel*>(QLatin1String(name)); }
    QString Text(const char* name) { return Label(name)->text(); }
    QPushButton* Button(const char* name) { return window->findChild<QPushButton*>(QLatin1String(name)); }
    FolderBrowser* Folder() { return window->findChild<FolderBrowser*>(QStringLiteral("fbCsvFolder")); }
    LinkLabel* ReportLink() { return window->findChild<LinkLabel*>(QStringLiteral("lblShowReport")); }
    QProgressBar* Bar() { return window->findChild<QProgressBar*>(QStringLiteral("pbConvert")); }
    void Convert(const QString& folder)
    {
        Folder()->setText(folder);
        QTest::mouseClick(Button("butConvert"), Qt::LeftButton);
    }
    QStringList Reports() const { return QDir(Home() + QStringLiteral("/Logs")).entryList(QDir::Files); }

    // The demo's reference data, loaded the way a user loads it with sqlite3.
    void LoadSampleReference()
    {
        QFile script(QStringLiteral(PIVARO_SOURCE_DIR "/samples/reference.sql"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        Connection::Shared().Disconnect();
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(Home() + QStringLiteral("/pivaro.mdb")).constData(), &handle),
                  SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(handle, script.readAll().constData(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(handle);
        Connection::Shared().Connect(Home() + QStringLiteral("/pivaro.mdb"));
    }
    QString CopySamples()
    {
        const QString folder = Home() + QStringLiteral("/Relevés");
        EXPECT_TRUE(QDir().mkpath(folder));
        const QDir samples(QStringLiteral(PIVARO_SOURCE_DIR "/samples"));
        for (const QString& name : samples.entryList({QStringLiteral("*.csv")}, QDir::Files))
            WriteSettledFile(folder + QLatin1Char('/') + name, ReadFile(samples.filePath(name)));
        return QDir::toNativeSeparators(folder);
    }

    std::unique_ptr<frmConversion> window;
};

TEST_F(ConversionWindowTest, OpensWithTheLastFolderUsedOrNothing)
{
    Open();
    EXPECT_EQ(Folder()->text(), QString());
    window.reset();
    Connection::Shared().SetParam(QStringLiteral("LastCsvDir"), QStringLiteral("/srv/releves"));
    Open();
    EXPECT_EQ(Folder()->text(), QStringLiteral("/srv/releves"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Conversion CSV ves XML"));
    EXPECT_EQ(window->size(), QSize(426, 207));
}

TEST_F(ConversionWindowTest, OpensWithAnEmptyDisplayAndTheReportLinkHidden)
{
    Open();
    EXPECT_EQ(Text("lblTitle"), QString());
    EXPECT_EQ(Text("lblLog"), QString());
    EXPECT_EQ(Text("lblPercent"), QStringLiteral("0 %"));
    EXPECT_EQ(Bar()->value(), 0);
    EXPECT_FALSE(ReportLink()->isVisible());
    EXPECT_EQ(Text("lblConversion"), QStringLiteral("Dossier contenant les fichiers CSV à convertir :"));
    EXPECT_EQ(Button("butConvert")->text(), QStringLiteral("Convertir !"));
    EXPECT_EQ(Button("butClose")->text(), QStringLiteral("Fermer"));
    EXPECT_EQ(ReportLink()->text(), QStringLiteral("Visualiser le rapport..."));
}

TEST_F(ConversionWindowTest, ControlsAtTheirPlaces)
{
    Open();
    const struct
    {
        const char* name;
        QRect place;
    } cases[] = {{"fbCsvFolder", QRect(8, 32, 321, 25)},
                 {"butConvert", QRect(336, 32, 81, 25)},
                 {"pbConvert", QRect(8, 96, 365, 17)},
                 {"lblPercent", QRect(384, 96, 49, 13)},
                 {"lblShowReport", QRect(304, 144, 121, 17)},
                 {"butClose", QRect(336, 176, 81, 25)},
                 {"Line1", QRect(8, 71, 408, 2)},
                 {"Line2", QRect(8, 167, 408, 2)}};
    for (const auto& c : cases)
        EXPECT_EQ(window->findChild<QWidget*>(QLatin1String(c.name))->geometry(), c.place) << c.name;
    EXPECT_EQ(Label("lblConversion")->pos(), QPoint(8, 16));
    EXPECT_EQ(Label("lblTitle")->pos(), QPoint(8, 80));
    EXPECT_EQ(Label("lblLog")->pos(), QPoint(8, 120));
}

TEST_F(ConversionWindowTest, FolderChecksStopBeforeAnyRun)
{
    const struct
    {
        QString folder;
        const char* message;
    } cases[] = {
        {QString(), "Vous devez obligatoirement spécifier un dossier."},
        {QStringLiteral("   "), "Vous devez obligatoirement spécifier un dossier."},
        {Home() + QStringLiteral("/absent"), "Le dossier spécifié n'existe pas, veuillez en saisir un valide."}};
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        ui.shown.clear();
        Convert(c.folder);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].message, QString::fromUtf8(c.message));
        EXPECT_EQ(ui.shown[0].caption, QStringLiteral("Convertir"));
        EXPECT_EQ(ui.shown[0].level, UserInterface::Level::Error);
    }
    EXPECT_TRUE(Reports().isEmpty());
    EXPECT_EQ(Param(QStringLiteral("LastCsvDir")), QStringLiteral("<absent>"));
}

TEST_F(ConversionWindowTest, PercentLabelShowsWholeNumbers)
{
    Open();
    ProgressEvent& progress = window->Converter().ProgressEvt();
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
    log.raise_LogDebug(QString(), QStringLiteral("détail"));
    EXPECT_EQ(Text("lblLog"), QStringLiteral("Fichier a.csv converti."));
    int n = 0;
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
    EXPECT_LE(Label("lblLog")->sizeHint().width(), Label("lblLog")->width());
    EXPECT_EQ(Label("lblLog")->toolTip(), longMessage);
}

TEST_F(ConversionWindowTest, RunThatCannotStartShowsTheTraceAndStoresNothing)
{
    WriteFile(Home() + QStringLiteral("/fichier"), "x");
    Connection::Shared().SetParam(QStringLiteral("XmlFolder"), Home() + QStringLiteral("/fichier/Xml"));
    const QString csv = Home() + QStringLiteral("/Releves");
    ASSERT_TRUE(QDir().mkpath(csv));
    Open();
    Convert(csv);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.shown[0].trace.startsWith(QStringLiteral("frmConversion.butConvert_Click (line 110)\r\n"
                                                            "frmConversion.Convert (line 50)\r\n"
                                                            "PivaroConverter.Convert (line 50)\r\n")))
        << ui.shown[0].trace.toStdString();
    EXPECT_FALSE(ReportLink()->isVisible());
    EXPECT_EQ(Param(QStringLiteral("LastCsvDir")), QStringLiteral("<absent>"));
    EXPECT_TRUE(Button("butConvert")->isEnabled());
    EXPECT_FALSE(window->IsRunning());
}

TEST_F(ConversionWindowTest, ConvertsTheSamplesFollowingTheRunAndOpensItsReport)
{
    LoadSampleReference();
    const QString folder = CopySamples();
    Connection::Shared().SetParam(QStringLiteral("LogViewer"), QStringLiteral("mousepad"));
    Open();

    // What the window shows at each report of the run, and what the user may do meanwhile.
    QStringList percents;
    bool linkShownDuringRun = false;
    bool inputEnabledDuringRun = false;
    bool closedDuringRun = false;
    int reports = 0;
    const Subscription watching = window->Converter().ProgressEvt().Connect([&](const QString&, double) {
        percents.append(Text("lblPercent"));
        linkShownDuringRun |= ReportLink()->isVisible();
        inputEnabledDuringRun |= Button("butConvert")->isEnabled() || Folder()->isEnabled();
        if (++reports == 3) {
            QTest::mouseClick(Button("butConvert"), Qt::LeftButton); // a second run must wait
            closedDuringRun = window->close();
        }
    });

    Convert(folder + kSep);
    EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].message.toStdString();
    EXPECT_EQ(Text("lblLog"), QStringLiteral("Des erreurs sont survenues. 2 fichier(s) converti(s) sur 3."));
    EXPECT_EQ(Text("lblPercent"), QStringLiteral("100 %"));
    EXPECT_EQ(Bar()->value(), 100);
    EXPECT_TRUE(ReportLink()->isVisible());
    EXPECT_EQ(Param(QStringLiteral("LastCsvDir")), folder);
    EXPECT_EQ(Reports().size(), 1);
    EXPECT_GT(reports, 3);
    EXPECT_FALSE(linkShownDuringRun);
    EXPECT_FALSE(inputEnabledDuringRun);
    EXPECT_FALSE(closedDuringRun);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Button("butConvert")->isEnabled());
    for (const QString& percent : percents)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3} %$")).match(percent).hasMatch())
            << percent.toStdString();
    EXPECT_EQ(QDir(Home() + QStringLiteral("/Xml")).entryList(QDir::Files).size(), 2);

    QTest::mouseClick(ReportLink(), Qt::LeftButton);
    EXPECT_EQ(ui.viewerStarts, QStringList(QStringLiteral("mousepad|") + window->Converter().LogFilename()));
    EXPECT_TRUE(QFile::exists(window->Converter().LogFilename()));

    // The next run in the same window: the failed statement again, its own report, the link again.
    const QString firstReport = window->Converter().LogFilename();
    reports = 0;
    Convert(folder);
    EXPECT_EQ(Text("lblLog"), QStringLiteral("Des erreurs sont survenues. 0 fichier(s) converti(s) sur 1."));
    EXPECT_FALSE(linkShownDuringRun);
    EXPECT_TRUE(ReportLink()->isVisible());
    EXPECT_EQ(Reports().size(), 2);
    EXPECT_NE(window->Converter().LogFilename(), firstReport);
}

TEST_F(ConversionWindowTest, ViewerThatCannotStartIsShownWithItsTrace)
{
    const QString csv = Home() + QStringLiteral("/Releves");
    ASSERT_TRUE(QDir().mkpath(csv));
    Connection::Shared().SetParam(QStringLiteral("LogViewer"), Home() + QStringLiteral("/pas-de-visualiseur"));
    Open();
    Convert(csv);
    ASSERT_TRUE(ReportLink()->isVisible());

    // The real viewer start, with the log message box answered here.
    QtUserInterface windows;
    UserInterface::Install(&windows);
    QString message;
    QString trace;
    OnNextModal([&](QWidget* box) {
        message = box->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
        trace = box->findChild<QPlainTextEdit*>(QStringLiteral("fldTrace"))->toPlainText();
        box->close();
    });
    QTest::mouseClick(ReportLink(), Qt::LeftButton);
    UserInterface::Install(&ui);
    EXPECT_TRUE(message.endsWith(QStringLiteral("(53)"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("pas-de-visualiseur")));
    EXPECT_EQ(trace, QStringLiteral("frmConversion.lblShowReport_Click (line 40)\nPivaro"));
}

} // namespace
