#pragma once
#include <QString>
#include <QStringList>
#include <cstdio>

namespace pivaro {

// The few calls that differ between Windows and the other systems.
namespace Platform {

// The path separator of the user's system: backslash on Windows, slash elsewhere.
QChar PathSeparator();
bool IsTerminal(std::FILE* stream);
// Writes `text` on `stream` in the system's 8-bit encoding, at once (flushed).
void WriteText(std::FILE* stream, const QString& text);
// True when no display can be used (or PIVARO_CONSOLE=1).
bool IsConsoleMode();
// The viewer used when the parameter "LogViewer" is not set.
QString DefaultLogViewer();
// The program folder: $PIVARO_HOME when set, else the executable's folder.
QString ProgramFolder();
// `name` in the program folder.
QString InProgramFolder(const QString& name);
// Creates `path` only when nothing exists there; false when it exists.
// Fails with the platform's file error.
bool CreateNewFile(const QString& path);
// The plain files of `folder` whose names are not valid in the system's
// encoding of file names (UTF-8 on Linux; none on Windows, whose names are
// Unicode): the folder listing leaves them out, and they cannot be opened by
// name. Each is shown as its bytes read in Windows-1252, the likeliest origin.
QStringList UndecodableFileNames(const QString& folder);
#ifdef _WIN32
// The command line as Windows passes it, program name and quotes included.
QString RawCommandLine();
#endif

} // namespace Platform

} // namespace pivaro
