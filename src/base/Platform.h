#pragma once
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>

class QSettings;

namespace pivaro {

class StopRequest;

// The few calls that differ between Windows and the other systems.
namespace Platform {

// Settles, before Qt starts, what this build's runtime needs. With mingw, Qt's
// regular expressions go without their JIT compiler, whose stack is a
// thread_local that mingw's runtime frees before running its destructor: each
// thread that matched a pattern crashed as it ended, and the process then
// never exited. Elsewhere, nothing.
void PrepareRuntime();
// The path separator of the user's system: backslash on Windows, slash elsewhere.
QChar PathSeparator();
// True when `stream` is a console (a terminal), not a file or a pipe.
bool IsTerminal(std::FILE* stream);
// Writes `text` on `stream` at once (flushed): UTF-16 on a Windows console,
// UTF-8 with LF line ends everywhere else (a terminal of another system, a
// file, a pipe).
void WriteText(std::FILE* stream, const QString& text);
// True when no display can be used (or PIVARO_CONSOLE=1).
bool IsConsoleMode();
// For a console run: on Windows, where pivaro.exe is a windowed program that
// gets no console of its own, joins the console of the program that started
// it (pivaro.com, cmd), so that what is written there is shown; elsewhere,
// nothing.
void UseCallersConsole();
// True when `probe` returns within ten seconds in a child process of its own,
// which it may crash or abort without harm (its messages are dropped). On
// Windows, where a display does not go away, the probe runs nowhere and the
// answer is true.
bool SucceedsInChildProcess(const std::function<void()>& probe);
// The viewer used when the parameter "LogViewer" is not set.
QString DefaultLogViewer();
// The name of the user running the program, as the system gives it; empty when unknown.
QString UserName();
// The reference database's file name, in the program folder.
QString DatabaseFileName();

// Where the program folder was found.
enum class ProgramFolderOrigin { Environment, ExecutableFolder, UserDataFolder };

struct ProgramFolderChoice
{
    QString Path; // native separators, no final separator
    ProgramFolderOrigin Origin = ProgramFolderOrigin::Environment;
};

// The program folder, in this order: `home` ($PIVARO_HOME) when not empty;
// `executableFolder` when it holds the reference database (build folder,
// portable copy, Windows install); otherwise `userDataFolder`.
ProgramFolderChoice ChooseProgramFolder(const QString& home, const QString& executableFolder,
                                        const QString& userDataFolder);
// The same choice made from the environment, the executable and the user's data folder.
ProgramFolderChoice LocateProgramFolder();
QString ProgramFolder();
// Makes a relative PIVARO_HOME absolute against the working folder, at the
// start of the program: a later change of working folder does not move it.
void AnchorProgramFolder();
// Why the user's data folder is unknown (UserDataFolder() empty), in French,
// naming the variable and the folder it names.
QString MissingUserFolder();
// `name` in the program folder.
QString InProgramFolder(const QString& name);
// The user's data folder of the program: ~/.local/share/pivaro on Linux,
// %APPDATA%\Pivaro on Windows; empty when the user has no home folder (no
// usable HOME on Linux, no APPDATA on Windows).
QString UserDataFolder();
// The user's documents folder: the profile's Documents on Windows (wherever
// it is redirected), the XDG documents folder elsewhere (XDG_DOCUMENTS_DIR of
// user-dirs.dirs, else ~/Documents); empty when the user has no home folder.
QString DocumentsFolder();
// The folder of the settings that the administrator writes once for every
// user of an installed copy: the executable's folder on Windows (Program
// Files, written by the installer), /etc/pivaro elsewhere (the Debian
// package). Native separators.
QString MachineSettingsFolder();
// Where the windows' sizes and places are kept for the user: the registry
// under HKCU\Software\Pivaro on Windows, ~/.config/pivaro/fenetres.conf
// elsewhere; never the program folder's pivaro.ini, which is the
// administrator's (on Windows, whose file names ignore letter case, Qt's own
// INI file of the user was that same file).
std::unique_ptr<QSettings> WindowSettings();
// Renames the file `from` to `to`, never over a file of that name: 0 when
// done, otherwise the C errno of the failure (EEXIST for a file in the way,
// ENAMETOOLONG, EACCES, EROFS, ...). Prints nothing.
int RenameWithoutReplacing(const QString& from, const QString& to);
// Creates `path` only when nothing exists there; false when it exists.
// Fails with the platform's file error.
bool CreateNewFile(const QString& path);
// Gives the file `path` the second name `second` (which must not exist) while
// a new file is written under `path`: another name for the same bytes, or on
// Windows, which replaces no file that is open, the file itself moved to
// `second`. False when the system cannot; the caller then copies it.
bool KeepUnderSecondName(const QString& path, const QString& second);
// The plain files of `folder` whose names are not valid in the system's
// encoding of file names (UTF-8 on Linux; none on Windows, whose names are
// Unicode): the folder listing leaves them out, and they cannot be opened by
// name. Each is shown as its bytes read in Windows-1252, the likeliest origin.
QStringList UndecodableFileNames(const QString& folder);

// An exclusive lock on an existing file, seen by every run of the program on
// any machine that shares the file, held until the object goes. The system
// drops it when the process ends, whatever way, so a crashed run leaves none.
// It is advisory: the file can still be read, written and renamed.
class FileClaim
{
public:
    enum class Result { Claimed, HeldElsewhere, Missing };

    FileClaim() = default;
    ~FileClaim() { Release(); }
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

    // One attempt, without waiting. Missing: no file of that name, or the file
    // locked is no longer the one of that name (renamed meanwhile).
    Result TryClaim(const QString& path);
    void Release();

private:
    qintptr handle_ = -1;
};

// Starts writing to disk the `length` bytes of `file` from `offset` without
// waiting (Linux), so that the final sync of a large file does not wait for
// all of it; elsewhere, and when it cannot, nothing.
void StartWriteBack(const QFileDevice& file, qint64 offset, qint64 length);
// While it lives, an interrupt or termination request (SIGINT, SIGTERM; on
// Windows Ctrl+C, Ctrl+Break or the console closed) asks `stop` instead of
// ending the process at once, so that the run ends cleanly between two lines.
// A second request ends the process as usual. One at a time.
class StopOnSignals
{
public:
    explicit StopOnSignals(StopRequest& stop);
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
};

// What the program was started with, as the system passes it: on Windows the
// raw command line, program name and quotes included (a slash always begins a
// switch there); elsewhere the arguments after the program's name, one
// element each (a folder is one argument, slashes and blanks included).
struct CommandLine
{
    bool IsRaw = false;
    QString Raw;
    QStringList Arguments;
};
// `arguments` are the program's own, without its name; Windows reads its raw line instead.
CommandLine ProgramCommandLine(const QStringList& arguments);

} // namespace Platform

} // namespace pivaro
