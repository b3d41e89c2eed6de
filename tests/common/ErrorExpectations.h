#pragma once
#include "base/LibErrors.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

namespace pivaro::testing {

// Runs `call` and returns the PivaroError it fails with; a test failure when
// it succeeds or throws anything else.
inline PivaroError CatchError(const std::function<void()>& call)
{
    try {
        call();
    } catch (const PivaroError& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a PivaroError: " << e.what();
        return PivaroError(-1, QString());
    } catch (...) {
        ADD_FAILURE() << "not a PivaroError";
        return PivaroError(-1, QString());
    }
    ADD_FAILURE() << "no error was raised";
    return PivaroError(-1, QString());
}

// A trace of the given lines, latest handler first.
inline QString Trace(std::initializer_list<const char*> lines)
{
    QStringList all;
    for (const char* line : lines)
        all.append(QString::fromUtf8(line));
    return all.join(QStringLiteral("\r\n"));
}

} // namespace pivaro::testing

// Lets gtest print QStrings in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
