#pragma once
#include <QString>
#include <QStringList>

namespace pivaro::Program {

enum class Mode : qint16 { MainMenu = 0, Administration = 1, BatchConversion = 2 };

// The run mode, written by Main only.
extern Mode RunMode;

// Exit codes of a console run.
constexpr int ExitSuccess = 0;      // every listed file converted, or none to convert
constexpr int ExitFilesFailed = 1;  // some file failed, or a fatal error ended the run
constexpr int ExitShownMessage = 2; // usage, missing folder or database, any error shown

// The program's entry. `arguments` are the program's arguments without its
// name; on Windows the raw command line is read instead.
int Main(const QStringList& arguments);

// The batch conversion of `csvPath`; true when every listed file was converted.
bool Convert(const QString& csvPath);

} // namespace pivaro::Program
