#pragma once
#include "base/LibErrors.h"
#include "common/QStringPrinter.h"

#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

namespace pivaro::testing {

// Runs `call` and returns the PivaroError it fails with, none when it returns;
// a test failure when it throws anything else.
std::optional<PivaroError> ErrorIfAny(const std::function<void()>& call);

// Runs `call` and returns the PivaroError it fails with; a test failure when
// it succeeds or throws anything else.
PivaroError CatchError(const std::function<void()>& call);

// The description of a failed file operation: what was being done (`doing`,
// "Impossible de lire le fichier"), the path, then the platform error's text.
QString FileFailure(const char* doing, const QString& path, qint32 number);

// A trace of the given lines, latest handler first.
QString Trace(std::initializer_list<const char*> lines);

// The lines of an error's trace, latest handler first.
QStringList TraceLines(const PivaroError& e);

} // namespace pivaro::testing
