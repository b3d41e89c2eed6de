// The command line, as a raw Windows text and as Linux arguments (NUL
// separated): the only failure is 457 for a parameter given twice, and every
// parameter read is one that the line holds.
#include "FuzzSupport.h"
#include "app/CommandParser.h"

#include <QStringList>

using namespace pivaro;

namespace {

void CheckParameters(const CommandParser& parser, const QString& line)
{
    for (const char* name : {"a", "c", "A", "C", "x"}) {
        const QString n = QString::fromLatin1(name);
        if (parser.isParamPresent(n) && !line.contains(n, Qt::CaseInsensitive))
            fuzz::Fail("a parameter that the line does not name", line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);

    const QString raw = QString::fromUtf8(bytes).replace(QChar(0), QLatin1Char(' '));
    CommandParser rawParser;
    if (fuzz::EndsNormallyOrWith({PlatformError::DuplicateKey}, [&] { rawParser.Parse(raw); }))
        CheckParameters(rawParser, raw);
    const QString afterName = CommandParser::TextAfterProgramName(raw);
    if (!raw.endsWith(afterName))
        fuzz::Fail("the text after the program's name is not the end of the line", raw);

    QStringList arguments;
    for (const QByteArray& argument : bytes.split('\0'))
        arguments.append(QString::fromLocal8Bit(argument));
    CommandParser argumentParser;
    if (fuzz::EndsNormallyOrWith({PlatformError::DuplicateKey}, [&] { argumentParser.ParseArguments(arguments); }))
        CheckParameters(argumentParser, arguments.join(QLatin1Char(' ')));
    return 0;
}
