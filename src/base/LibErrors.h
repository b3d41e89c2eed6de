#pragma once
#include <QFileDevice>
#include <QString>
#include <exception>
#include <string>
#include <utility>

namespace pivaro {

class LogEvents;

// The one error type of the program: a number, a French description and a
// trace (latest handler first, lines joined by CR LF).
class PivaroError : public std::exception
{
public:
    PivaroError(qint32 number, const QString& description, const QString& source = QStringLiteral("Pivaro"));

    const char* what() const noexcept override;

    qint32 Number = 0;
    QString Description;
    QString Source;
    QString HelpFile;       // carried, never used
    qint32 HelpContext = 0; // carried, never used

private:
    std::string what_;
};

// Numbers of the program's own errors.
namespace ErrorNumber {
constexpr qint32 CsvParseFailed = 513;
constexpr qint32 DuplicateSupplier = 514;
constexpr qint32 CsvFormatUnknown = 515;
constexpr qint32 BadNumberFormat = 516;
constexpr qint32 ClashingCfi = 517;
constexpr qint32 CsvChangedDuringConversion = 518;
constexpr qint32 ConversionStopped = 519;
// A statement in the register of converted statements already.
constexpr qint32 AlreadyConverted = 530;
} // namespace ErrorNumber

// Platform errors, as the user's platform numbers them.
namespace PlatformError {
constexpr qint32 InvalidCall = 5;
constexpr qint32 Overflow = 6;
constexpr qint32 OutOfMemory = 7;
constexpr qint32 SubscriptOutOfRange = 9;
constexpr qint32 DivisionByZero = 11;
constexpr qint32 TypeMismatch = 13;
constexpr qint32 OutOfStringSpace = 14;
constexpr qint32 ObjectNotSet = 91;
constexpr qint32 FileNotFound = 53;
constexpr qint32 FileAlreadyExists = 58;
constexpr qint32 DiskFull = 61;
constexpr qint32 PermissionDenied = 70;
constexpr qint32 PathFileAccessError = 75;
constexpr qint32 PathNotFound = 76;
constexpr qint32 InvalidUseOfNull = 94;
constexpr qint32 DuplicateKey = 457;
constexpr qint32 DatabaseDuplicateKey = 3022;
} // namespace PlatformError

// Throws one of the program's own errors that carry no variable part (513, 515,
// 516, 519), with the source "Pivaro".
[[noreturn]] void RaiseProgramError(qint32 number);

// French description of a platform error number ("" when unknown).
QString PlatformErrorDescription(qint32 number);

// Throws the platform error of that number, with the source "Pivaro".
[[noreturn]] void RaisePlatformError(qint32 number);

// text + " (" + number + ")": an error's number after its text, wherever the user reads it.
QString WithErrorNumber(const QString& text, qint32 number);

// What a failed file operation was doing, and so needed of its path.
enum class FileAccess { Read, Write, Rename, Remove, CreateFolder };

// The platform error `number` of a failed operation on `path`: its
// description says what was being done and names the path, then the cause
// ("Impossible d'écrire le fichier C:\Pivaro\Xml\mars.xml : Disque plein").
PivaroError FileError(qint32 number, const QString& path, FileAccess access);

// The platform error number of a failed operation on `path` that left the C
// errno `errnoValue` (0 when unknown): the errno, else the state of the path.
qint32 FileErrorNumber(const QString& path, int errnoValue);

// Throws the file-system error that the state of `path` explains for a failed
// operation that needed `access`: 76 (no folder), 53 (no file), 70 (no right),
// 61 (a write on a full volume), 75 otherwise.
[[noreturn]] void RaiseFileError(const QString& path, FileAccess access);

// Throws the file-system error of the last failed read, write, flush, rename or
// removal of `file`: Qt's error category (a write to a full disk is its resource
// error), then the state of its path. Never errno, which Windows does not set
// for every failure. A failed open goes through LibFileUtils::OpenFile.
[[noreturn]] void RaiseFileError(const QFileDevice& file);

// Throws the file-system error that best describes a failed operation on
// `path` (53, 58, 61, 70, 75 or 76). `errnoValue` is the C errno seen right
// after the failure, 0 when unknown; only for calls that set errno everywhere.
[[noreturn]] void RaiseFileError(const QString& path, FileAccess access, int errnoValue);

// The step under way in a routine that handles its failures:
//   Step step("CsvParser.Parse");
//   WithTrace(step, [&] { step = 20; ...; });
class Step
{
public:
    explicit Step(const char* routine) : routine_(routine) {}
    // For a routine whose name is known only at run time (shared code of several classes).
    explicit Step(QString routine) : routine_(nullptr), routineText_(std::move(routine)) {}
    Step& operator=(int number)
    {
        number_ = number;
        return *this;
    }
    // routine + " (line " + N + ")"
    QString TraceLine() const;

private:
    const char* routine_;
    QString routineText_;
    int number_ = 0;
};

// The error being handled, inside a catch block: a PivaroError as it is, any
// other exception as the platform error it stands for.
PivaroError CurrentError();

// The five procedures that end a routine's failure handling; each is called
// from inside a catch block.
[[noreturn]] void PropagateError(const Step& step);
[[noreturn]] void RaiseError(const Step& step, qint32 number, const QString& description);
void ShowError(const Step& step);
void ShowErrorMessage();
void LogCurrentError(LogEvents& evts, const Step& step, const QString& context);

// The onFailure or afterShown of a routine that has nothing more to do.
inline void NothingMore() {}

// Runs `body` and gives its result; a failure that leaves it gets the trace
// line of `step` (the number that `body` last set) and goes on to the caller:
//   Step step("Connection.GetParam");
//   return WithTrace(step, [&] { step = 10; ...; });
// A routine that has something to do first when it fails names it as
// `onFailure`: it runs in the handler (CurrentError() is the failure) to tidy
// up what `body` leaves half done, or to raise in its place an error that names
// the failure better (RaiseError, which adds the trace line itself).
template <class OnFailure, class Body> decltype(auto) WithTrace(Step& step, OnFailure&& onFailure, Body&& body)
{
    try {
        return body();
    } catch (...) {
        onFailure();
        PropagateError(step);
    }
}

template <class Body> decltype(auto) WithTrace(Step& step, Body&& body)
{
    return WithTrace(step, NothingMore, std::forward<Body>(body));
}

// Runs `body` at the top of a user action: a failure is shown with the trace
// line of `step` (ShowError) and goes no further. An action that has more to
// do once a failure is shown names it as `afterShown`: it runs then, still in
// the handler, and gives the action's result in place of `body`'s.
template <class AfterShown, class Body> decltype(auto) ShowingError(Step& step, AfterShown&& afterShown, Body&& body)
{
    try {
        return body();
    } catch (...) {
        ShowError(step);
        return afterShown();
    }
}

template <class Body> void ShowingError(Step& step, Body&& body)
{
    ShowingError(step, NothingMore, std::forward<Body>(body));
}

} // namespace pivaro
