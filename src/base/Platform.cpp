#include "base/Platform.h"

#include "base/LibErrors.h"
#include "base/StopRequest.h"
#include "base/Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace pivaro::Platform {

namespace {

// Read by the handler: a lock-free atomic is safe to use there.
std::atomic<StopRequest*> signalledStop{nullptr};
static_assert(std::atomic<StopRequest*>::is_always_lock_free);

#ifdef _WIN32
BOOL WINAPI OnConsoleControl(DWORD)
{
    StopRequest* stop = signalledStop.load();
    if (!stop || stop->IsRequested())
        return FALSE; // the default handler ends the process
    stop->Request();
    return TRUE;
}
#else
struct sigaction previousInt;
struct sigaction previousTerm;

extern "C" void OnStopSignal(int signalNumber)
{
    StopRequest* stop = signalledStop.load();
    if (stop && !stop->IsRequested()) {
        stop->Request();
        return;
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}
#endif

} // namespace

StopOnSignals::StopOnSignals(StopRequest& stop)
{
    signalledStop.store(&stop);
#ifdef _WIN32
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes under way go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
#endif
}

StopOnSignals::~StopOnSignals()
{
#ifdef _WIN32
    SetConsoleCtrlHandler(&OnConsoleControl, FALSE);
#else
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
#endif
    signalledStop.store(nullptr);
}

void PrepareRuntime()
{
#ifdef __MINGW32__
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
#endif
}

QChar PathSeparator()
{
#ifdef _WIN32
    return QLatin1Char('\\');
#else
    return QLatin1Char('/');
#endif
}

#ifdef _WIN32
namespace {

// The console behind `stream`, or null when it is redirected (a file, a pipe,
// NUL, which _isatty takes for a terminal).
HANDLE ConsoleOf(std::FILE* stream)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return nullptr;
    // The progress line clears its end with an escape sequence.
    if (!(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING))
        SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return handle;
}

} // namespace
#endif

bool IsTerminal(std::FILE* stream)
{
#ifdef _WIN32
    return ConsoleOf(stream) != nullptr;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

void WriteText(std::FILE* stream, const QString& text)
{
#ifdef _WIN32
    // A console shows UTF-16 whatever its code page (850 for French, which
    // 8-bit output would garble).
    if (const HANDLE console = ConsoleOf(stream)) {
        std::fflush(stream);
        DWORD written = 0;
        WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text.utf16()), static_cast<DWORD>(text.size()),
                      &written, nullptr);
        return;
    }
    // Lines end with LF, as written: the C runtime would add a CR to each.
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
#endif
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

bool IsConsoleMode()
{
    if (qEnvironmentVariable("PIVARO_CONSOLE") == QLatin1String("1"))
        return true;
#ifdef _WIN32
    return false;
#else
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
}

void UseCallersConsole()
{
#ifdef _WIN32
    // Without a console (started from Explorer), the run goes on silently.
    AttachConsole(ATTACH_PARENT_PROCESS);
#endif
}

bool SucceedsInChildProcess(const std::function<void()>& probe)
{
#ifdef _WIN32
    (void)probe;
    return true;
#else
    const pid_t child = ::fork();
    if (child < 0)
        return true; // no probe: the caller goes on as it would have
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0)
            ::dup2(null, STDERR_FILENO);
        probe();
        ::_exit(0);
    }
    // A probe that does not answer (a display on a host gone away) fails
    // rather than hold a scheduled run for ever.
    constexpr int kPolls = 1000;
    for (int poll = 0; poll < kPolls; ++poll) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR)
            return true; // not ours to wait for: go on as without a probe
        ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return false;
#endif
}

QString UserName()
{
#ifdef _WIN32
    return qEnvironmentVariable("USERNAME");
#else
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
#endif
}

QString DefaultLogViewer()
{
#ifdef _WIN32
    return QStringLiteral("notepad");
#else
    return QStringLiteral("xdg-open");
#endif
}

QString DatabaseFileName() { return QStringLiteral("pivaro.mdb"); }

ProgramFolderChoice ChooseProgramFolder(const QString& home, const QString& executableFolder,
                                        const QString& userDataFolder)
{
    const auto choice = [](const QString& folder, ProgramFolderOrigin origin) {
        return ProgramFolderChoice{QDir::toNativeSeparators(QDir::cleanPath(folder)), origin};
    };
    // A relative folder is taken in the working folder, once: the folders under it are then never taken twice.
    if (!home.isEmpty())
        return choice(QDir(home).absolutePath(), ProgramFolderOrigin::Environment);
    if (!executableFolder.isEmpty() && QFileInfo(QDir(executableFolder).filePath(DatabaseFileName())).isFile())
        return choice(executableFolder, ProgramFolderOrigin::ExecutableFolder);
    return choice(userDataFolder, ProgramFolderOrigin::UserDataFolder);
}

ProgramFolderChoice LocateProgramFolder()
{
    // Without an application object the executable's folder is unknown.
    const QString executableFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return ChooseProgramFolder(qEnvironmentVariable("PIVARO_HOME"), executableFolder, UserDataFolder());
}

QString ProgramFolder() { return LocateProgramFolder().Path; }

void AnchorProgramFolder()
{
    const QString home = qEnvironmentVariable("PIVARO_HOME");
    if (!home.isEmpty() && QDir::isRelativePath(home))
        qputenv("PIVARO_HOME", QDir::toNativeSeparators(QDir(home).absolutePath()).toLocal8Bit());
}

QString MissingUserFolder()
{
#ifdef _WIN32
    return QStringLiteral("Aucun dossier de données de l'utilisateur n'est défini (variable APPDATA)");
#else
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        return QStringLiteral("Aucun dossier personnel n'est défini (variable HOME)");
    if (!QDir::isAbsolutePath(home))
        return QStringLiteral("Le dossier personnel ") + home
               + QStringLiteral(" (variable HOME) n'est pas un chemin complet");
    return QStringLiteral("Le dossier personnel ") + home + QStringLiteral(" (variable HOME) n'existe pas");
#endif
}

QString UserDataFolder()
{
#ifdef _WIN32
    // %APPDATA%\Pivaro: Program Files is not the user's to write, and the
    // roaming profile follows the user from one desk to another.
    const QString appData = qEnvironmentVariable("APPDATA");
    if (appData.isEmpty())
        return QString();
    return QDir::toNativeSeparators(QDir::cleanPath(appData)) + QStringLiteral("\\Pivaro");
#else
    // Without a home, Qt would answer a folder under the root.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(dataHome) && (!QDir::isAbsolutePath(home) || !QFileInfo(home).isDir()))
        return QString();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#endif
}

QString DocumentsFolder()
{
#ifndef _WIN32
    // Without a home, Qt would answer a folder under the root.
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home) || !QFileInfo(home).isDir())
        return QString();
#endif
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(folder));
}

QString MachineSettingsFolder()
{
#ifdef _WIN32
    // Without an application object the executable's folder is unknown.
    return QCoreApplication::instance() ? QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) : QString();
#else
    return QStringLiteral("/etc/pivaro");
#endif
}

std::unique_ptr<QSettings> WindowSettings()
{
#ifdef _WIN32
    const QString owner = QStringLiteral("Pivaro");
#else
    const QString owner = QStringLiteral("pivaro");
#endif
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, owner,
                                       QStringLiteral("fenetres"));
}

QString InProgramFolder(const QString& name) { return ProgramFolder() + PathSeparator() + name; }

int RenameWithoutReplacing(const QString& from, const QString& to)
{
#ifdef _WIN32
    // Windows renames onto no existing file.
    const QString source = QDir::toNativeSeparators(from);
    const QString target = QDir::toNativeSeparators(to);
    return _wrename(reinterpret_cast<const wchar_t*>(source.utf16()), reinterpret_cast<const wchar_t*>(target.utf16()))
                   == 0
               ? 0
               : errno;
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag (some shares): a link never replaces either, then the old name goes.
    if (::link(source.constData(), target.constData()) != 0)
        return errno;
    if (::unlink(source.constData()) != 0) {
        const int e = errno;
        ::unlink(target.constData());
        return e;
    }
    return 0;
#endif
}

bool CreateNewFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
#ifdef _WIN32
    const int fd = _open(native.constData(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    const int fd = ::open(native.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
#endif
    if (fd < 0) {
        const int e = errno;
        if (e == EEXIST)
            return false;
        RaiseFileError(path, FileAccess::Write, e);
    }
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
    return true;
}

bool KeepUnderSecondName(const QString& path, const QString& second)
{
    const std::filesystem::path from(path.toStdU16String());
    const std::filesystem::path to(second.toStdU16String());
    std::error_code error;
#ifdef _WIN32
    std::filesystem::rename(from, to, error);
#else
    std::filesystem::create_hard_link(from, to, error);
#endif
    return !error;
}

QStringList UndecodableFileNames(const QString& folder)
{
    QStringList names;
#ifndef _WIN32
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // Hidden files stay out, as in the folder's ordinary listing.
        if (name.startsWith('.') || QFile::encodeName(QFile::decodeName(name)) == name)
            continue;
        struct stat info;
        if (::stat((native + '/' + name).constData(), &info) == 0 && S_ISREG(info.st_mode))
            names.append(Windows1252::Decode(name));
    }
    ::closedir(dir);
    names.sort();
#else
    (void)folder;
#endif
    return names;
}

#ifdef _WIN32

namespace {

// Far beyond the end of any statement: Windows locks are mandatory, and the
// bytes that the parser reads must stay free.
constexpr DWORD kClaimOffsetLow = 0xFFFFFFFEu;
constexpr DWORD kClaimOffsetHigh = 0x7FFFFFFFu;

HANDLE OpenShared(const QString& path)
{
    return CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool SameFile(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION x;
    BY_HANDLE_FILE_INFORMATION y;
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y)
           && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh
           && x.nFileIndexLow == y.nFileIndexLow;
}

} // namespace

FileClaim::Result FileClaim::TryClaim(const QString& path)
{
    Release();
    const HANDLE file = OpenShared(path);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)
            return Result::Missing;
        RaiseFileError(path, FileAccess::Read);
    }
    handle_ = reinterpret_cast<qintptr>(file);
    OVERLAPPED where = {};
    where.Offset = kClaimOffsetLow;
    where.OffsetHigh = kClaimOffsetHigh;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        Release();
        return Result::HeldElsewhere;
    }
    const HANDLE now = OpenShared(path);
    const bool same = now != INVALID_HANDLE_VALUE && SameFile(file, now);
    if (now != INVALID_HANDLE_VALUE)
        CloseHandle(now);
    if (!same) {
        Release();
        return Result::Missing;
    }
    return Result::Claimed;
}

void FileClaim::Release()
{
    if (handle_ != -1)
        CloseHandle(reinterpret_cast<HANDLE>(handle_)); // closing drops the lock
    handle_ = -1;
}

#else

FileClaim::Result FileClaim::TryClaim(const QString& path)
{
    Release();
    const QByteArray native = QFile::encodeName(path);
    // Over NFS an exclusive lock needs a file open for writing; a read-only file still gets a local one.
    int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT)
            return Result::Missing;
        RaiseFileError(path, FileAccess::Read, e);
    }
    handle_ = fd;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        Release();
        if (e == EWOULDBLOCK)
            return Result::HeldElsewhere;
        RaiseFileError(path, FileAccess::Read, e);
    }
    // The run that held it may have renamed the file before letting it go.
    struct stat locked;
    struct stat named;
    if (::fstat(fd, &locked) != 0 || ::stat(native.constData(), &named) != 0 || locked.st_dev != named.st_dev
        || locked.st_ino != named.st_ino) {
        Release();
        return Result::Missing;
    }
    return Result::Claimed;
}

void FileClaim::Release()
{
    if (handle_ != -1)
        ::close(static_cast<int>(handle_)); // closing drops the lock
    handle_ = -1;
}

#endif

CommandLine ProgramCommandLine(const QStringList& arguments)
{
    CommandLine line;
#ifdef _WIN32
    Q_UNUSED(arguments);
    line.IsRaw = true;
    line.Raw = QString::fromWCharArray(GetCommandLineW());
#else
    line.Arguments = arguments;
#endif
    return line;
}

void StartWriteBack(const QFileDevice& file, qint64 offset, qint64 length)
{
#ifdef __linux__
    const int fd = file.handle();
    if (fd >= 0)
        ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file);
    Q_UNUSED(offset);
    Q_UNUSED(length);
#endif
}

} // namespace pivaro::Platform
