#pragma once
// Shared by the fuzz targets: inputs as the program receives them, the
// failures a routine may end with, and the well-formedness of XML output.
#include "base/LibErrors.h"
#include "base/Windows1252.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace pivaro::fuzz {

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A finding: printed, then libFuzzer records the input that led here.
[[noreturn]] inline void Fail(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "FINDING: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

// Runs `call`; a failure is expected only as a PivaroError of one of `allowed`.
// True when `call` returned normally.
template <class Call> bool EndsNormallyOrWith(std::initializer_list<qint32> allowed, Call&& call)
{
    try {
        call();
        return true;
    } catch (const PivaroError& e) {
        for (const qint32 number : allowed)
            if (e.Number == number)
                return false;
        Fail("unexpected error",
             e.Description + QStringLiteral(" (") + QString::number(e.Number) + QStringLiteral(")\n") + e.Source);
    } catch (const std::exception& e) {
        Fail("exception that is not a PivaroError", QString::fromUtf8(e.what()));
    } catch (...) {
        Fail("exception that is not a PivaroError");
    }
}

// The XML parser's complaint about `document`, empty when it is well-formed.
inline QString XmlProblem(const QByteArray& document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return QString();
    return reader.errorString() + QStringLiteral(" at line ") + QString::number(reader.lineNumber())
           + QStringLiteral(", column ") + QString::number(reader.columnNumber());
}

inline void CheckWellFormed(const QByteArray& document)
{
    const QString problem = XmlProblem(document);
    if (!problem.isEmpty())
        Fail("XML that is not well-formed", problem + QStringLiteral("\n") + QString::fromUtf8(document.left(4000)));
}

} // namespace pivaro::fuzz
