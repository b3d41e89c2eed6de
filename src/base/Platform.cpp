#include "base/Platform.h"

#include "base/LibErrors.h"
#include "base/StopRequest.h"
#include "base/Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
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
    if (!home.isEmpty())
        return choice(home, ProgramFolderOrigin::Environment);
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
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#endif
}

QString InProgramFolder(const QString& name) { return ProgramFolder() + PathSeparator() + name; }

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
        RaiseFileError(path, e);
    }
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
    return true;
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
QString RawCommandLine() { return QString::fromWCharArray(GetCommandLineW()); }
#endif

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
