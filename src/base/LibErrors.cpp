#include "base/LibErrors.h"
#include "base/LibUtils.h"

#include "base/LogEvents.h"
#include "base/UserInterface.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

namespace pivaro {

namespace {

qint32 NumberFromErrno(int e)
{
    switch (e) {
        case ENOENT: return PlatformError::FileNotFound;
        case EEXIST: return PlatformError::FileAlreadyExists;
        case ENOSPC: return PlatformError::DiskFull;
#ifdef EDQUOT
        case EDQUOT: return PlatformError::DiskFull;
#endif
        case EACCES:
        case EPERM:
        case EROFS: return PlatformError::PermissionDenied;
        case ENOTDIR: return PlatformError::PathNotFound;
        default: return 0;
    }
}

// The errno alone does not tell a missing file from a missing folder.
qint32 FileErrorNumber(const QString& path, int errnoValue)
{
    qint32 number = NumberFromErrno(errnoValue);
    if (number == 0 || number == PlatformError::FileNotFound) {
        const QFileInfo info(path);
        const QFileInfo parent(info.absolutePath());
        if (!parent.isDir())
            number = PlatformError::PathNotFound;
        else if (!info.exists())
            number = PlatformError::FileNotFound;
        else if (!info.isReadable())
            number = PlatformError::PermissionDenied;
        else if (number == 0)
            number = PlatformError::PathFileAccessError;
    }
    return number;
}

// errno of a system error, 0 when its code is not one (a Windows code has its portable condition).
int ErrnoOf(const std::system_error& e)
{
    const std::error_condition condition = e.code().default_error_condition();
    return condition.category() == std::generic_category() ? condition.value() : 0;
}

} // namespace

PivaroError::PivaroError(qint32 number, const QString& description, const QString& source)
    : Number(number), Description(description), Source(source),
      what_((description + QStringLiteral(" (") + QString::number(number) + QStringLiteral(")")).toStdString())
{
}

const char* PivaroError::what() const noexcept { return what_.c_str(); }

QString ProgramErrorDescription(qint32 number)
{
    switch (number) {
        case ErrorNumber::CsvParseFailed: return QStringLiteral("Erreur lors de l'analyse du fichier Csv.");
        case ErrorNumber::CsvFormatUnknown: return QStringLiteral("Format de fichier CSV non reconnu.");
        case ErrorNumber::BadNumberFormat: return QStringLiteral("Mauvais format de nombre.");
        default: return QString();
    }
}

void RaiseProgramError(qint32 number) { throw PivaroError(number, ProgramErrorDescription(number)); }

QString PlatformErrorDescription(qint32 number)
{
    switch (number) {
        case PlatformError::InvalidCall: return QStringLiteral("Argument ou appel de procédure incorrect");
        case PlatformError::Overflow: return QStringLiteral("Dépassement de capacité");
        case PlatformError::OutOfMemory: return QStringLiteral("Mémoire insuffisante");
        case PlatformError::SubscriptOutOfRange: return QStringLiteral("L'indice n'appartient pas à la sélection");
        case PlatformError::DivisionByZero: return QStringLiteral("Division par zéro");
        case PlatformError::TypeMismatch: return QStringLiteral("Incompatibilité de type");
        case PlatformError::OutOfStringSpace: return QStringLiteral("Espace de chaîne insuffisant");
        case PlatformError::ObjectNotSet: return QStringLiteral("Variable objet ou variable de bloc With non définie");
        case PlatformError::FileNotFound: return QStringLiteral("Fichier introuvable");
        case PlatformError::FileAlreadyExists: return QStringLiteral("Ce fichier existe déjà");
        case PlatformError::DiskFull: return QStringLiteral("Disque plein");
        case PlatformError::PermissionDenied: return QStringLiteral("Permission refusée");
        case PlatformError::PathFileAccessError: return QStringLiteral("Erreur d'accès chemin/fichier");
        case PlatformError::PathNotFound: return QStringLiteral("Chemin d'accès introuvable");
        case PlatformError::InvalidUseOfNull: return QStringLiteral("Utilisation incorrecte de Null");
        case PlatformError::DuplicateKey:
            return QStringLiteral("Cette clé est déjà associée à un élément de cette collection");
        default: return QString();
    }
}

void RaisePlatformError(qint32 number) { throw PivaroError(number, PlatformErrorDescription(number)); }

void RaiseFileError(const QString& path, int errnoValue) { RaisePlatformError(FileErrorNumber(path, errnoValue)); }

QString Step::TraceLine() const
{
    return Routine() + QStringLiteral(" (line ") + QString::number(number_) + QStringLiteral(")");
}

QString AddTraceLine(const Step& step, const QString& oldSource)
{
    QString source = step.TraceLine();
    if (!oldSource.isEmpty())
        source += kCrLf + oldSource;
    return source;
}

PivaroError CurrentError()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return PivaroError(PlatformError::InvalidCall, PlatformErrorDescription(PlatformError::InvalidCall));
    try {
        std::rethrow_exception(current);
    } catch (const PivaroError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return PivaroError(PlatformError::OutOfMemory, PlatformErrorDescription(PlatformError::OutOfMemory));
    } catch (const std::out_of_range&) {
        return PivaroError(PlatformError::SubscriptOutOfRange,
                           PlatformErrorDescription(PlatformError::SubscriptOutOfRange));
    } catch (const std::overflow_error&) {
        return PivaroError(PlatformError::Overflow, PlatformErrorDescription(PlatformError::Overflow));
    } catch (const std::range_error&) {
        return PivaroError(PlatformError::Overflow, PlatformErrorDescription(PlatformError::Overflow));
    } catch (const std::invalid_argument&) {
        return PivaroError(PlatformError::TypeMismatch, PlatformErrorDescription(PlatformError::TypeMismatch));
    } catch (const std::filesystem::filesystem_error& e) {
        // QFileInfo takes the native bytes as they are; a conversion could throw here.
        const qint32 number = FileErrorNumber(QFileInfo(e.path1()).filePath(), ErrnoOf(e));
        return PivaroError(number, PlatformErrorDescription(number));
    } catch (const std::system_error& e) {
        qint32 number = NumberFromErrno(ErrnoOf(e));
        if (number == 0)
            number = PlatformError::PathFileAccessError;
        return PivaroError(number, PlatformErrorDescription(number));
    } catch (...) {
        return PivaroError(PlatformError::InvalidCall, PlatformErrorDescription(PlatformError::InvalidCall));
    }
}

void PropagateError(const Step& step)
{
    PivaroError e = CurrentError();
    e.Source = AddTraceLine(step, e.Source);
    throw PivaroError(e);
}

void RaiseError(const Step& step, qint32 number, const QString& description)
{
    const PivaroError current = CurrentError();
    PivaroError e(number, description, AddTraceLine(step, current.Source));
    e.HelpFile = current.HelpFile;
    e.HelpContext = current.HelpContext;
    throw e;
}

void ShowError(const Step& step)
{
    const PivaroError e = CurrentError();
    try {
        UserInterface::Installed().ShowLogMessage(e.Description + QStringLiteral(" (") + QString::number(e.Number)
                                                      + QStringLiteral(")"),
                                                  AddTraceLine(step, e.Source), UserInterface::Level::Error);
    } catch (...) {
        // A failing message box must not hide the error nor escape the handler.
    }
}

void ShowErrorMessage()
{
    const PivaroError e = CurrentError();
    try {
        UserInterface::Installed().ShowLogMessage(e.Description, QString(), UserInterface::Level::Error);
    } catch (...) {
    }
}

void LogCurrentError(LogEvents& evts, const Step& step, const QString& context)
{
    const PivaroError e = CurrentError();
    QString message = e.Description;
    if (!context.isEmpty())
        message += QLatin1Char(' ') + context;
    message += QStringLiteral(" (") + QString::number(e.Number) + QStringLiteral(")");
    evts.raise_LogError(AddTraceLine(step, e.Source), message);
}

} // namespace pivaro
