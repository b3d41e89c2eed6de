/*
 * Two readers fill one table of values under case-folded names, both through Add: Parse cuts a raw
 * text at its slashes, ParseArguments walks a list the system has already split. ParseCommandLine
 * picks one of them from IsRaw and drops the program's name from the raw form only. Param and
 * isParamPresent fold the name they are given in the same way. The table is never cleared, so a
 * second parse on the same object adds to the first.
 */
#include "app/CommandParser.h"

#include "base/LibErrors.h"
#include "base/LibUtils.h"

namespace pivaro {

namespace {

const QChar kSlash = QLatin1Char('/');
const QChar kBlank = QLatin1Char(' ');
const QChar kEquals = QLatin1Char('=');

// The four switches of the program, either prefix, letter case ignored.
bool IsSwitch(const QString& argument)
{
    // The exact length matters: /a=x goes on to the split at the equals sign, and /srv can still
    // be the value of the switch before it.
    if (argument.size() != 2 || (argument.at(0) != kSlash && argument.at(0) != QLatin1Char('-')))
        return false;
    const QChar letter = argument.at(1).toLower();
    return letter == QLatin1Char('a') || letter == QLatin1Char('c');
}

bool StartsLikeSwitch(const QString& argument)
{
    return argument.startsWith(kSlash) || argument.startsWith(QLatin1Char('-'));
}

} // namespace

void CommandParser::Add(const QString& name, const QString& value)
{
    const QString key = name.toCaseFolded();
    // Checked first because insert would silently replace the earlier value: after /a=1, /A=2
    // fails and 1 stays.
    if (params_.contains(key))
        RaisePlatformError(PlatformError::DuplicateKey);
    params_.insert(key, value);
}

// The marker keeps the letter case as typed: /C is stored under c as #C#.
void CommandParser::AddWithoutValue(const QString& name) { Add(name, QLatin1Char('#') + name + QLatin1Char('#')); }

void CommandParser::Parse(const QString& commandLine)
{
    Step step("CommandParser.Parse");
    WithTrace(step, [&] {
        // Only blanks are trimmed, as the command line's own rules say.
        step = 10; const QString text = LibUtils::TrimBlanks(commandLine);
        step = 20; qsizetype start = text.indexOf(kSlash);
        while (start >= 0) {
            step = 30; const qsizetype next = text.indexOf(kSlash, start + 1);
            const QString segment = next < 0 ? text.mid(start) : text.mid(start, next - start);
            // An equals sign anywhere in the segment wins over an earlier blank: /c my dir=x gives
            // the name "c my dir" and the value x.
            step = 40; qsizetype p = segment.indexOf(kEquals);
            if (p < 0)
                p = segment.indexOf(kBlank);
            step = 50;
            if (p > 0)
                Add(LibUtils::TrimBlanks(segment.mid(1, p - 1)), LibUtils::TrimBlanks(segment.mid(p + 1)));
            else
                AddWithoutValue(LibUtils::TrimBlanks(segment.mid(1)));
            start = next;
        }
    });
}

void CommandParser::ParseArguments(const QStringList& arguments)
{
    Step step("CommandParser.ParseArguments");
    WithTrace(step, [&] {
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            step = 10; const QString& argument = arguments.at(i);
            if (IsSwitch(argument)) {
                step = 20; const QString name = argument.mid(1);
                // The next argument, unless it is a switch itself, is the value: a folder is
                // taken whole, whatever slashes and blanks it holds.
                if (i + 1 < arguments.size() && !IsSwitch(arguments.at(i + 1)))
                    Add(name, arguments.at(++i));
                else
                    AddWithoutValue(name);
            } else if (StartsLikeSwitch(argument)) {
                // Only the first equals sign splits, and nothing is trimmed: /c=x=y gives c the
                // value x=y.
                step = 30; const qsizetype p = argument.indexOf(kEquals);
                if (p > 0)
                    Add(argument.mid(1, p - 1), argument.mid(p + 1));
                else
                    AddWithoutValue(argument.mid(1));
            }
            // Anything else stands outside every parameter, like the text before the
            // first "/" of a raw command line.
        }
    });
}

QString CommandParser::Param(const QString& name) const { return params_.value(name.toCaseFolded()); }

bool CommandParser::isParamPresent(const QString& name) const { return params_.contains(name.toCaseFolded()); }

void CommandParser::ParseCommandLine(const Platform::CommandLine& line)
{
    if (line.IsRaw)
        Parse(TextAfterProgramName(line.Raw));
    else
        ParseArguments(line.Arguments);
}

QString CommandParser::TextOf(const Platform::CommandLine& line)
{
    return line.IsRaw ? TextAfterProgramName(line.Raw) : line.Arguments.join(QLatin1Char(' '));
}

QString CommandParser::TextAfterProgramName(const QString& fullCommandLine)
{
    qsizetype i = 0;
    const qsizetype size = fullCommandLine.size();
    while (i < size && fullCommandLine.at(i).isSpace())
        ++i;
    if (i < size && fullCommandLine.at(i) == QLatin1Char('"')) {
        const qsizetype close = fullCommandLine.indexOf(QLatin1Char('"'), i + 1);
        i = close < 0 ? size : close + 1;
    }
    // Text glued to the closing quote still belongs to the name; a quote never closed has already
    // taken the whole line, which leaves an empty result.
    while (i < size && !fullCommandLine.at(i).isSpace())
        ++i;
    return fullCommandLine.mid(i);
}

} // namespace pivaro
