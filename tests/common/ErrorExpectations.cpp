/*
 * Turns what a call raises into a PivaroError that a test can compare, and builds the texts
 * expected in one. CatchError rests on ErrorIfAny, but takes a call that returns normally as a
 * test failure.
 */
#include "common/ErrorExpectations.h"
#include "base/LibUtils.h"

#include <QDir>
#include <gtest/gtest.h>

#include <exception>

namespace pivaro::testing {

std::optional<PivaroError> ErrorIfAny(const std::function<void()>& call)
{
    try {
        call();
    } catch (const PivaroError& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a PivaroError: " << e.what();
        // The test has already failed here; the number -1 still tells the caller that the call did
        // not succeed, where nullopt would say that it did.
        return PivaroError(-1, QString());
    } catch (...) {
        ADD_FAILURE() << "not a PivaroError";
        return PivaroError(-1, QString());
    }
    return std::nullopt;
}

QString FileFailure(const char* doing, const QString& path, qint32 number)
{
    return QString::fromUtf8(doing) + QLatin1Char(' ') + QDir::toNativeSeparators(path) + QStringLiteral(" : ")
           + PlatformErrorDescription(number);
}

PivaroError CatchError(const std::function<void()>& call)
{
    if (std::optional<PivaroError> e = ErrorIfAny(call))
        return *e;
    ADD_FAILURE() << "no error was raised";
    return PivaroError(-1, QString());
}

QString Trace(std::initializer_list<const char*> lines)
{
    QStringList all;
    for (const char* line : lines)
        all.append(QString::fromUtf8(line));
    return all.join(kCrLf);
}

QStringList TraceLines(const PivaroError& e) { return e.Source.split(kCrLf); }

} // namespace pivaro::testing
