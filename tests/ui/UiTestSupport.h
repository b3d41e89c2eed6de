#pragma once
// Shared by the window tests: a program folder with its reference database,
// and a way to act on a modal window from inside its own event loop.
#include "base/Platform.h"
#include "common/RecordingUserInterface.h"
#include "common/TemporaryDatabase.h"
#include "common/TestFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace pivaro::testing {

// Runs `action` on the next modal window (the next one of that object name
// when `name` is given), once it is shown; fails the test when none opens
// within five seconds.
inline void OnNextModal(std::function<void(QWidget*)> action, const QString& name = QString())
{
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, action, clock, name] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && (name.isEmpty() || modal->objectName() == name)) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window opened";
        }
    });
    timer->start(10);
}

// A program folder (PIVARO_HOME) with a new reference database open on the
// shared connection, the recording interface answering the messages, and
// user settings of its own (where windows were left), empty at the start.
class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("PIVARO_HOME", db.Folder().toLocal8Bit());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings.path());
        // Windows keeps them in the registry, which no path moves.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings.path());
        Platform::WindowSettings()->clear();
        // No window test reaches the real company directory: those of the directory turn it on, on a local server.
        Connection::Shared().SetParam(QStringLiteral("AnnuaireUrl"), QString());
    }
    void TearDown() override { qunsetenv("PIVARO_HOME"); }

    QString Home() const { return db.Folder(); }
    QString Param(const QString& key) { return Connection::Shared().GetParam(key, QStringLiteral("<absent>")); }

    QTemporaryDir userSettings;
    TemporaryDatabase db;
    RecordingUserInterface ui;
};

// Receives the URLs that the windows ask the system to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit UrlRecorder(const QString& scheme);
    ~UrlRecorder() override;

    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls.append(url); }

private:
    QString scheme_;
};

// The Alt letters that `window` answers to as it is shown: its visible
// buttons' and labels' captions (a label's letter goes to its buddy) and its
// tab bars' tabs, each with the accessible name of what it belongs to.
struct AltLetter
{
    QString letter; // upper case
    QString owner;
};
QList<AltLetter> VisibleAltLetters(const QWidget& window);
// Expects each of those letters to belong to one control only; gives the owners.
QStringList ExpectEachAltLetterOnce(const QWidget& window);

} // namespace pivaro::testing
