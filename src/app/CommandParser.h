#pragma once
#include "base/Platform.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace pivaro {

// The parameters of the command line, by name (letter case ignored). A
// parameter written without a value holds the marker "#" + name + "#".
class CommandParser
{
public:
    // The raw text after the program's name, cut into "/" segments.
    // Fails with 457 when a name occurs twice; later segments are not read.
    void Parse(const QString& commandLine);
    // The program's arguments as the system passes them (without the
    // program's name): a folder is one argument, slashes and blanks included.
    // Fails with 457 when a name occurs twice.
    void ParseArguments(const QStringList& arguments);

    // The command line the program was started with, whatever the system:
    // Windows's raw text after the program's name (Parse), or the arguments
    // (ParseArguments).
    void ParseCommandLine(const Platform::CommandLine& line);
    // Its text after the program's name: blank when the program got nothing.
    static QString TextOf(const Platform::CommandLine& line);

    QString Param(const QString& name) const;
    int ParamCount() const { return static_cast<int>(params_.size()); }
    bool isParamPresent(const QString& name) const;

    // The text that follows the program's name in a raw command line (its
    // first word, or its first double-quoted part).
    static QString TextAfterProgramName(const QString& fullCommandLine);

private:
    void Add(const QString& name, const QString& value);
    // A parameter written without a value holds its marker.
    void AddWithoutValue(const QString& name);

    QHash<QString, QString> params_; // case-folded name -> value
};

} // namespace pivaro
