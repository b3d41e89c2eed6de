/*
 * Gives each test a PostgreSQL database of its own on the suite's server, and a desk folder that
 * points to it. One long-lived administration session creates and drops the databases, while Exec
 * and Value open a short session per call on the test's database. Errors thrown during set-up and
 * clean-up become test failures through Reported, so they do not leave a constructor or destructor
 * as exceptions.
 */
#include "common/TestServer.h"

#include "base/LibErrors.h"
#include "store/DeskSettings.h"
#include "store/PgDatabase.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace pivaro::testing {

namespace {

QString HostConnexion(const QString& database)
{
    return QStringLiteral("host=%1 dbname=%2 user=postgres").arg(TestServerHost(), database);
}

// The session that creates and drops the test databases.
PgDatabase& Administration()
{
    // Opened at the first use and kept until the process ends. If the connection throws, the
    // pointer stays null and the next call tries again. The session is on the postgres database
    // because a session cannot drop the database it is connected to.
    static std::unique_ptr<PgDatabase> session;
    if (!session)
        session = std::make_unique<PgDatabase>(HostConnexion(QStringLiteral("postgres")), std::chrono::seconds(30));
    return *session;
}

// Fails the test with the error's text.
template <class Body> bool Reported(Body&& body)
{
    try {
        body();
        return true;
    } catch (...) {
        const PivaroError e = CurrentError();
        ADD_FAILURE() << e.Description.toStdString();
        return false;
    }
}

} // namespace

QString TestServerHost()
{
    // Worked out once per process. A missing state file is therefore reported by the first caller
    // only, and later ones get the same empty host.
    static const QString host = [] {
        QFile state(QStringLiteral(PIVARO_BINARY_DIR "/pg-test-server.state"));
        if (!state.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no PostgreSQL test server: run the tests through ctest, or start one with "
                             "bash tests/common/pg-test-server start build/pg-test-server.state";
            return QString();
        }
        return QString::fromUtf8(state.readAll()).trimmed();
    }();
    return host;
}

ServerDatabase::ServerDatabase(bool withSchema)
{
    static std::atomic<int> counter{0};
    // The process number keeps apart test programs that run at the same time, the counter the
    // databases of one program: the second one of process 4242 is pivaro_test_4242_2.
    name_ = QStringLiteral("pivaro_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    Reported([&] {
        Administration().ExecuteScript(("CREATE DATABASE " + name_).toUtf8().constData());
        if (withSchema)
            Schema::CreateServerDatabase(Connexion(), QString());
    });
}

ServerDatabase::~ServerDatabase()
{
    Reported([&] {
        // FORCE ends sessions still open on the database, which would otherwise block the drop. IF
        // EXISTS covers a creation that failed.
        Administration().ExecuteScript(("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)").toUtf8().constData());
    });
}

QString ServerDatabase::Connexion() const { return HostConnexion(name_); }

bool ServerDatabase::Exec(const QString& sql) const
{
    try {
        // A failed connection gives false as well, not only a refused statement.
        PgDatabase session(Connexion(), std::chrono::seconds(5));
        session.ExecuteScript(sql.toUtf8().constData());
        return true;
    } catch (...) {
        return false;
    }
}

QString ServerDatabase::Value(const QString& sql) const
{
    try {
        PgDatabase session(Connexion(), std::chrono::seconds(5));
        const PgResult result = session.Exec(sql.toUtf8().constData());
        // The markers in angle brackets keep no row, a null and an error apart from an empty text.
        if (result.Rows() == 0)
            return QStringLiteral("<none>");
        return result.Row(0).IsNull(0) ? QStringLiteral("<null>") : result.Row(0).Text(0);
    } catch (...) {
        return QStringLiteral("<error>");
    }
}

QString ServerDatabase::Psql(const QString& sql) const
{
    QProcess psql;
    // -X leaves out the user's start-up file, -At prints bare values without headings, and
    // ON_ERROR_STOP turns a failing statement into a non-zero exit code.
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), Connexion(), QStringLiteral("-c"), sql});
    // Also fails when psql cannot be started or takes more than 60 seconds.
    if (!psql.waitForFinished(60000) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
        ADD_FAILURE() << "psql failed on " << sql.toStdString() << ": " << psql.readAllStandardError().toStdString();
    return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
}

ServerDesk::ServerDesk(const ServerDatabase& database, Connection& connection) : connection_(connection)
{
    QFile ini(dir_.filePath(DeskSettings::kFileName));
    if (!ini.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << ini.fileName().toStdString();
    ini.write("[ReferentielPartage]\nConnexion=" + database.Connexion().toUtf8() + "\n");
    // Closing flushes the settings to disk before the connection is made.
    ini.close();
    Reported([&] { connection_.ConnectServer(database.Connexion(), dir_.filePath(DeskSettings::kDeskFileName)); });
}

// Disconnects before the members go, and with them the folder that holds the desk file.
ServerDesk::~ServerDesk() { connection_.Disconnect(); }

} // namespace pivaro::testing
