/*
 * Checks how Platform picks the folders and settings places of the program, and when it chooses
 * console mode. ChooseProgramFolder gets its candidates as arguments, so the Candidates class can
 * supply them from a temporary tree. Other functions depend on environment variables or on Qt's
 * application-wide settings, which the whole process shares. Tests that change variables keep the
 * old values, call the function and put the values back, either by hand or through ScopedVariable.
 * The expected places differ by system, hence the separate tests for Windows and for other
 * platforms.
 */
#include "base/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pivaro {
namespace {

using Platform::ProgramFolderOrigin;

// Three candidate folders: PIVARO_HOME's, the executable's and the user's data folder.
class Candidates
{
public:
    Candidates()
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and can't
        // be used in a constructor.
        for (const char* name : {"home", "bin", "data"})
            EXPECT_TRUE(QDir(root_.path()).mkdir(QString::fromUtf8(name)));
    }
    // Gives native separators, the form in which the chosen path is compared.
    QString Folder(const char* name) const { return QDir::toNativeSeparators(root_.filePath(QString::fromUtf8(name))); }
    void PutDatabaseIn(const char* name) const
    {
        // Opening for writing is enough to create the file. It stays empty, since the tests need
        // only its presence.
        QFile file(root_.filePath(QString::fromUtf8(name) + QStringLiteral("/pivaro.mdb")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString Path() const { return root_.path(); }

private:
    QTemporaryDir root_;
};

TEST(ProgramFolderChoice, TakesTheFirstFolderThatApplies)
{
    // The last value makes a folder called pivaro.mdb, which shows that the mere existence of the
    // name beside the program is not enough.
    enum Setup { Nothing, DatabaseBesideTheProgram, FolderNamedLikeTheDatabase };
    // The order is the home folder if set, then the executable's folder if it holds the database
    // file, then the user's data folder. In the first row both of the first two apply and "home"
    // wins; in the second it wins with no database anywhere.
    const struct
    {
        const char* name;
        bool homeSet;
        Setup setup;
        bool executableKnown;
        const char* expected;
        ProgramFolderOrigin origin;
    } cases[] = {
        {"home wins over a database beside the program", true, DatabaseBesideTheProgram, true, "home",
         ProgramFolderOrigin::Environment},
        {"home is taken even without a database", true, Nothing, true, "home", ProgramFolderOrigin::Environment},
        {"portable copy or build folder", false, DatabaseBesideTheProgram, true, "bin",
         ProgramFolderOrigin::ExecutableFolder},
        {"installed program", false, Nothing, true, "data", ProgramFolderOrigin::UserDataFolder},
        {"a folder is not a database", false, FolderNamedLikeTheDatabase, true, "data",
         ProgramFolderOrigin::UserDataFolder},
        {"executable's folder unknown", false, Nothing, false, "data", ProgramFolderOrigin::UserDataFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each row, deleted at its end, so that a database made for one row can't
        // influence the next.
        const Candidates folders;
        if (c.setup == DatabaseBesideTheProgram)
            folders.PutDatabaseIn("bin");
        if (c.setup == FolderNamedLikeTheDatabase) {
            ASSERT_TRUE(QDir(folders.Folder("bin")).mkdir(QStringLiteral("pivaro.mdb")));
        }
        // An empty string stands for a candidate that is not set or not known.
        const Platform::ProgramFolderChoice choice = Platform::ChooseProgramFolder(
            c.homeSet ? folders.Folder("home") : QString(), c.executableKnown ? folders.Folder("bin") : QString(),
            folders.Folder("data"));
        EXPECT_EQ(choice.Path, folders.Folder(c.expected));
        EXPECT_EQ(choice.Origin, c.origin);
    }
}

TEST(ProgramFolderChoice, GivesTheFolderWithoutItsFinalSeparator)
{
    const Candidates folders;
    // The input ends in a slash and the expected path doesn't. The other candidates can stay empty
    // because the first one decides.
    EXPECT_EQ(Platform::ChooseProgramFolder(folders.Path() + QStringLiteral("/home/"), QString(), QString()).Path,
              folders.Folder("home"));
    // Without the database the executable's folder would be passed over, and its final separator
    // would never be tested.
    folders.PutDatabaseIn("bin");
    EXPECT_EQ(Platform::ChooseProgramFolder(QString(), folders.Path() + QStringLiteral("/bin/"), QString()).Path,
              folders.Folder("bin"));
}

#ifndef _WIN32
// The place where an installed program keeps its data, as the program names itself.
TEST(UserDataFolder, IsPivaroInTheHomesDataFolder)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    const QString oldName = QCoreApplication::applicationName();
    qputenv("HOME", QFile::encodeName(home.path()));
    // By the XDG rules this variable takes precedence over the default below HOME, so a value from
    // the user's session would hide the path under test.
    qunsetenv("XDG_DATA_HOME");
    QCoreApplication::setApplicationName(QStringLiteral("pivaro"));

    const QString folder = Platform::UserDataFolder();

    QCoreApplication::setApplicationName(oldName);
    qputenv("HOME", oldHome);
    // A null array means that the variable was not set. Writing it back would leave the variable
    // defined but empty.
    if (!oldDataHome.isNull())
        qputenv("XDG_DATA_HOME", oldDataHome);
    EXPECT_EQ(folder, home.path() + QStringLiteral("/.local/share/pivaro"));
}

// Where an installed copy's PES files go by default: the documents folder that
// xdg-user-dirs names, else ~/Documents; none without a home.
TEST(DocumentsFolder, IsTheXdgDocumentsFolder)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    // The three calls depend on their order: first a home without user-dirs.dirs, then the same
    // home with it, and last no HOME at all. The results are kept and compared once the
    // environment is restored.
    const QString plain = Platform::DocumentsFolder();
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config")));
    QFile dirs(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // The documents entry comes second, holds $HOME and has a space in its value, so the reader
    // must choose by key, expand the variable and honour the quotes.
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
    // The text is buffered until the file is closed, so this must come before the next call of
    // DocumentsFolder().
    dirs.close();
    const QString named = Platform::DocumentsFolder();
    qunsetenv("HOME");
    const QString none = Platform::DocumentsFolder();

    qputenv("HOME", oldHome);
    if (!oldConfigHome.isNull())
        qputenv("XDG_CONFIG_HOME", oldConfigHome);
    EXPECT_EQ(plain, home.path() + QStringLiteral("/Documents"));
    EXPECT_EQ(named, home.path() + QStringLiteral("/Mes documents"));
    EXPECT_EQ(none, QString());
}

// The administrator's file of the Debian package; the windows' sizes in the user's configuration, apart from it.
TEST(SettingsPlaces, MachineFileInEtcWindowStateInTheUsersConfiguration)
{
    EXPECT_EQ(Platform::MachineSettingsFolder(), QStringLiteral("/etc/pivaro"));
    QTemporaryDir config;
    // setPath() affects only QSettings objects created later, so it must precede WindowSettings().
    // The user's real configuration is thereby left out of the test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    EXPECT_EQ(Platform::WindowSettings()->fileName(), config.path() + QStringLiteral("/pivaro/fenetres.conf"));
}
#else
// The administrator's file of an installed copy lies beside the executable (Program Files).
TEST(SettingsPlaces, MachineFileBesideTheProgramWindowStateInTheRegistry)
{
    int argc = 1;
    char name[] = "pivaro_base_tests";
    char* argv[] = {name, nullptr};
    // applicationDirPath() needs an application object. QCoreApplication keeps references to argc
    // and argv, so they are declared first and outlive it.
    const QCoreApplication application(argc, argv);
    EXPECT_EQ(Platform::MachineSettingsFolder(), QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    // On Windows the native format of QSettings is the registry, and fileName() then gives the
    // key's path instead of a file.
    EXPECT_EQ(Platform::WindowSettings()->fileName(),
              QStringLiteral("\\HKEY_CURRENT_USER\\Software\\Pivaro\\fenetres"));
}

// An installed copy (Program Files) keeps its data in the user's roaming profile.
TEST(UserDataFolder, IsPivaroInTheUsersAppData)
{
    const QByteArray oldAppData = qgetenv("APPDATA");
    // The value has slashes and a final separator, while the expected folder has backslashes and
    // no doubled separator before "Pivaro". Once the variable is removed, the result must be
    // empty.
    qputenv("APPDATA", "C:/Users/compta/AppData/Roaming/");
    const QString folder = Platform::UserDataFolder();
    qunsetenv("APPDATA");
    const QString none = Platform::UserDataFolder();
    qputenv("APPDATA", oldAppData);
    EXPECT_EQ(folder, QStringLiteral("C:\\Users\\compta\\AppData\\Roaming\\Pivaro"));
    EXPECT_EQ(none, QString());
}
#endif

} // namespace
} // namespace pivaro

#ifndef _WIN32
namespace {

// A variable of the environment set for the scope, as it was afterwards.
class ScopedVariable
{
public:
    // A null value removes the variable for the scope, while an empty one leaves it set to
    // nothing. The name is kept as a pointer, so it must outlive the object; the callers pass
    // literals.
    ScopedVariable(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // had_ separates a variable that was missing from one that was empty, as the saved text is
    // empty in both cases.
    ~ScopedVariable()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Console mode: asked for, or no display named at all.
TEST(ConsoleMode, IsChosenWithoutAnyDisplayOrWhenAskedFor)
{
    struct Case
    {
        const char* console;
        const char* display;
        const char* wayland;
        bool expected;
    };
    // Only "1" is shown to force console mode: "0" and "yes" leave the decision to the displays.
    // So "0" doesn't prevent it either, and without a display the result is still true. A display
    // variable that is set but empty counts as missing.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, true},    {nullptr, ":0", nullptr, false}, {nullptr, nullptr, "wayland-0", false},
        {nullptr, ":0", "wayland-0", false},  {nullptr, "", "", true},         {"1", ":0", "wayland-0", true},
        {"1", nullptr, nullptr, true},        {"0", ":0", nullptr, false},     {"0", nullptr, nullptr, true},
        {"yes", nullptr, "wayland-0", false},
    };
    for (const Case& c : cases) {
        // The unset variables are null pointers, which must not be turned into a std::string, so
        // each is replaced by a text first.
        SCOPED_TRACE(std::string("PIVARO_CONSOLE=") + (c.console ? c.console : "(unset)") + " DISPLAY="
                     + (c.display ? c.display : "(unset)") + " WAYLAND_DISPLAY=" + (c.wayland ? c.wayland : "(unset)"));
        // The guards need names to live until the end of the row; a temporary would restore its
        // variable before IsConsoleMode() is called.
        const ScopedVariable console("PIVARO_CONSOLE", c.console);
        const ScopedVariable display("DISPLAY", c.display);
        const ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(pivaro::Platform::IsConsoleMode(), c.expected);
    }
}

} // namespace
#endif
