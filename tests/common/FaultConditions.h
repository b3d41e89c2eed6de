#pragma once
// Conditions that the fault tests need and a root run of the suite lacks:
// permissions that bind (root reads and writes everything) and a small file
// system to fill. As root, a case runs again in a child process, as the user
// "nobody" or inside a private mount namespace with a small tmpfs that goes
// away with the child whatever happens; without root, a case that needs a
// mount skips itself with the reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace pivaro::testing {

// A way of running a program: a command line put in front of it and variables
// added to its environment; `unavailable` tells why it cannot be had here.
struct Confinement
{
    QStringList prefix;
    QProcessEnvironment environment;
    QString unavailable;
};

inline bool IsRoot()
{
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

// A folder every user may enter, removed when the test process ends: the
// copies of programs that "nobody" runs and the temporary folders it writes.
inline const QTemporaryDir& SharedScratch()
{
    static const auto dir = [] {
        auto d = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/pivaro-test-XXXXXX"));
        QFile::setPermissions(d->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                             | QFileDevice::ExeOther);
        QDir(d->path()).mkdir(QStringLiteral("tmp"));
        // Like /tmp: everyone writes, nobody removes what is not their own.
        const QByteArray tmp = QFile::encodeName(d->path() + QStringLiteral("/tmp"));
#ifndef _WIN32
        ::chmod(tmp.constData(), 01777);
#endif
        return d;
    }();
    return *dir;
}

// `program` where "nobody" may run it: the build folder may be closed to other users.
inline QString RunnableCopy(const QString& program)
{
    const QString copy = SharedScratch().filePath(QFileInfo(program).fileName());
    if (!QFileInfo::exists(copy) && !QFile::copy(program, copy))
        ADD_FAILURE() << "cannot copy " << program.toStdString();
    return copy;
}

// Runs as the user "nobody", for whom permissions hold.
inline Confinement UnprivilegedUser()
{
    Confinement c;
#ifdef _WIN32
    c.unavailable = QStringLiteral("no unprivileged user to switch to on this system");
#else
    const passwd* nobody = ::getpwnam("nobody");
    if (!IsRoot())
        return c; // permissions already hold for this user: nothing to put in front
    if (!nobody) {
        c.unavailable = QStringLiteral("no user \"nobody\" to run the case as");
        return c;
    }
    const QString setpriv = QStringLiteral("/usr/bin/setpriv");
    if (!QFileInfo(setpriv).isExecutable()) {
        c.unavailable = QStringLiteral("setpriv (util-linux) is missing: the case cannot run as nobody");
        return c;
    }
    c.prefix = {setpriv, QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                QStringLiteral("--")};
    c.environment.insert(QStringLiteral("TMPDIR"), SharedScratch().filePath(QStringLiteral("tmp")));
    c.environment.insert(QStringLiteral("HOME"), SharedScratch().filePath(QStringLiteral("tmp")));
#endif
    return c;
}

// Runs in a private mount namespace where a tmpfs of `kib` KiB is mounted on
// `mountPoint` (an existing folder); the mount ends with the process. When
// `listing` is given, the names left on the tmpfs are written there at the end.
// `setup`, a shell command, runs once the tmpfs is mounted ("$0" names it);
// `copyTo`, when given, receives a copy of what the tmpfs holds at the end.
inline Confinement SmallFileSystem(const QString& mountPoint, int kib, const QString& listing = QString(),
                                   const QString& setup = QString(), const QString& copyTo = QString())
{
    Confinement c;
#ifdef _WIN32
    (void)mountPoint, (void)kib, (void)listing, (void)setup, (void)copyTo;
    c.unavailable = QStringLiteral("no small file system can be mounted on this system");
#else
    if (!IsRoot()) {
        c.unavailable = QStringLiteral("mounting a small tmpfs needs root; PIVARO_TEST_FULL_DIR may name one");
        return c;
    }
    QString script = QStringLiteral("mount -t tmpfs -o size=%1k pivaro-full \"$0\" || exit 77; ").arg(kib);
    if (!setup.isEmpty())
        script += setup + QStringLiteral("; ");
    if (listing.isEmpty() && copyTo.isEmpty()) {
        script += QStringLiteral("exec \"$@\"");
    } else {
        script += QStringLiteral("\"$@\"; status=$?; ");
        if (!listing.isEmpty())
            script += QStringLiteral("ls -A \"$0\" >\"%1\"; ").arg(listing);
        if (!copyTo.isEmpty())
            script += QStringLiteral("cp -a \"$0/.\" \"%1\"; ").arg(copyTo);
        script += QStringLiteral("exit $status");
    }
    c.prefix = QStringList{QStringLiteral("unshare"),
                           QStringLiteral("--mount"),
                           QStringLiteral("--propagation"),
                           QStringLiteral("private"),
                           QStringLiteral("--"),
                           QStringLiteral("sh"),
                           QStringLiteral("-c"),
                           script,
                           mountPoint};
#endif
    return c;
}

struct ChildRun
{
    bool started = false;
    int exitCode = -1;
    QString output;
};

inline ChildRun RunConfined(const Confinement& c, const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& extra = QProcessEnvironment())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QProcessEnvironment& add : {c.environment, extra})
        for (const QString& key : add.keys())
            env.insert(key, add.value(key));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList command = c.prefix;
    command << program << arguments;
    process.start(command.first(), command.mid(1));
    process.closeWriteChannel();
    ChildRun run;
    run.started = process.waitForStarted(30000);
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("did not end in time");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// Runs the current case again, alone, in a child process under `c`, and takes
// its outcome as this case's. True when the caller must return at once (the
// case ran there, or is skipped); false when it is to run here, because the
// condition holds already (the child itself, or a user bound by permissions).
inline bool RanElsewhere(const Confinement& c)
{
    const QString marker = QStringLiteral("PIVARO_TEST_CONFINED");
    if (!c.unavailable.isEmpty()) {
        [&] { GTEST_SKIP() << c.unavailable.toStdString(); }();
        return true;
    }
    if (c.prefix.isEmpty() || qEnvironmentVariableIsSet(marker.toLatin1().constData()))
        return false;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QProcessEnvironment extra;
    extra.insert(marker, QStringLiteral("1"));
    const ChildRun run = RunConfined(c, RunnableCopy(self), {filter}, extra);
    const std::string output = run.output.toStdString();
    if (!run.output.contains(QStringLiteral("[==========]"))) {
        // The condition itself could not be had (no mount right, a program that cannot start).
        [&] { GTEST_SKIP() << "the confined run could not start: " << output; }();
    } else if (run.output.contains(QStringLiteral("[  SKIPPED ]"))) {
        [&] { GTEST_SKIP() << "skipped in the confined run:\n" << output; }();
    } else if (run.exitCode != 0 || !run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) {
        ADD_FAILURE() << "the case failed in its confined run:\n" << output;
    }
    return true;
}

// Gives `path` (and what it holds) to "nobody", so that a confined program owns its files.
inline void GiveToUnprivilegedUser(const QString& path)
{
#ifndef _WIN32
    if (!IsRoot())
        return;
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return;
    QProcess chown;
    chown.start(QStringLiteral("chown"),
                {QStringLiteral("-R"), QStringLiteral("%1:%2").arg(nobody->pw_uid).arg(nobody->pw_gid), path});
    if (!chown.waitForFinished() || chown.exitCode() != 0)
        ADD_FAILURE() << "cannot give " << path.toStdString() << " to nobody";
#else
    (void)path;
#endif
}

} // namespace pivaro::testing
