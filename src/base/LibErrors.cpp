/*
 * Turns failures of different origins (C++ exceptions, errno values, Qt file errors, the state of
 * a path) into one PivaroError with a number, a French description and a trace. File failures are
 * numbered from the error code where it is precise enough, otherwise by examining the path
 * afterwards. The procedures that end a handler start from CurrentError, which reads the exception
 * in flight, so they belong inside a catch block. From there the error is thrown on with one more
 * trace line, replaced by a better named one, shown to the user or logged.
 */
#include "base/LibErrors.h"
#include "base/LibUtils.h"

#include "base/LogEvents.h"
#include "base/UserInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

namespace pivaro {

namespace {

// 0 means that the errno has no number of its own here; callers must then choose one by other
// means.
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

bool IsVolumeFull(const QString& folder)
{
    // Only a volume with no byte left counts as full. A write that failed because it needed more
    // than the little space remaining is not recognised here.
    const QStorageInfo volume(folder);
    return volume.isValid() && volume.isReady() && volume.bytesAvailable() == 0;
}

// The number that the state of `path` gives a failed operation that needed `access`.
qint32 PathErrorNumber(const QString& path, FileAccess access)
{
    // The checks run from the most basic cause to the least: folder, file, rights, space. The
    // first that explains the failure wins, and 75 means that none did. The path is examined after
    // the failure, so the answer describes its present state.
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return PlatformError::PathNotFound;
    // A write or a folder creation may be what brings the path into being, so its absence explains
    // nothing there.
    if (!info.exists() && access != FileAccess::Write && access != FileAccess::CreateFolder)
        return PlatformError::FileNotFound;
    bool allowed = true;
    switch (access) {
        case FileAccess::Read: allowed = info.isReadable(); break;
        case FileAccess::Write:
        // An existing path must be writable itself; a new one needs the right to add an entry to
        // its folder.
        case FileAccess::CreateFolder: allowed = info.exists() ? info.isWritable() : folder.isWritable(); break;
        case FileAccess::Rename:
        // Renaming and removing change the folder's entries, so the folder's right is the one
        // tested.
        case FileAccess::Remove: allowed = folder.isWritable(); break;
    }
    if (!allowed)
        return PlatformError::PermissionDenied;
    if (access != FileAccess::Read && IsVolumeFull(folder.filePath()))
        return PlatformError::DiskFull;
    return PlatformError::PathFileAccessError;
}

QString FileOperationText(FileAccess access)
{
    switch (access) {
        case FileAccess::Read: return QStringLiteral("Impossible de lire le fichier ");
        case FileAccess::Write: return QStringLiteral("Impossible d'écrire le fichier ");
        // The new version of a file put in its place, or a file given its name back.
        case FileAccess::Rename: return QStringLiteral("Impossible d'enregistrer le fichier ");
        case FileAccess::Remove: return QStringLiteral("Impossible de supprimer le fichier ");
        case FileAccess::CreateFolder: return QStringLiteral("Impossible de créer le dossier ");
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return QString();
}

// Holds only texts without a variable part. Any other number gives an empty text, so errors such
// as ClashingCfi need their description from the code that raises them.
QString ProgramErrorDescription(qint32 number)
{
    switch (number) {
        case ErrorNumber::CsvParseFailed: return QStringLiteral("Erreur lors de l'analyse du fichier Csv.");
        case ErrorNumber::CsvFormatUnknown: return QStringLiteral("Format de fichier CSV non reconnu.");
        case ErrorNumber::BadNumberFormat: return QStringLiteral("Mauvais format de nombre.");
        case ErrorNumber::ConversionStopped:
            return QStringLiteral("La conversion a été arrêtée à la demande de l'utilisateur.");
        default: return QString();
    }
}

PivaroError PlatformErrorOf(qint32 number) { return PivaroError(number, PlatformErrorDescription(number)); }

// old source with the trace line of `step` in front.
QString AddTraceLine(const Step& step, const QString& oldSource)
{
    QString source = step.TraceLine();
    if (!oldSource.isEmpty())
        source += kCrLf + oldSource;
    return source;
}

// errno of a system error, 0 when its code is not one (a Windows code has its portable condition).
int ErrnoOf(const std::system_error& e)
{
    const std::error_condition condition = e.code().default_error_condition();
    return condition.category() == std::generic_category() ? condition.value() : 0;
}

} // namespace

// what_ is made once, from the description and number given here. Changing Description or Number
// afterwards does not alter what what() returns; adding to Source is harmless, since it takes no
// part in it.
PivaroError::PivaroError(qint32 number, const QString& description, const QString& source)
    : Number(number), Description(description), Source(source),
      what_(WithErrorNumber(description, number).toStdString())
{
}

const char* PivaroError::what() const noexcept { return what_.c_str(); }

void RaiseProgramError(qint32 number) { throw PivaroError(number, ProgramErrorDescription(number)); }

// A number with no entry, such as DatabaseDuplicateKey, gives an empty text.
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

void RaisePlatformError(qint32 number) { throw PlatformErrorOf(number); }

QString WithErrorNumber(const QString& text, qint32 number)
{
    return text + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')');
}

// The errno alone does not tell a missing file from a missing folder.
qint32 FileErrorNumber(const QString& path, int errnoValue)
{
    const qint32 number = NumberFromErrno(errnoValue);
    // A precise errno is taken as it is. ENOENT is looked into further, because it also stands for
    // a missing folder: the path then gives 76 instead of 53.
    if (number != 0 && number != PlatformError::FileNotFound)
        return number;
    const qint32 fromPath = PathErrorNumber(path, FileAccess::Read);
    // 75 from the path means that it showed no cause, so a known errno number is better. If the
    // file has reappeared since an ENOENT, the result is still 53; with an unknown errno it stays
    // 75.
    return fromPath == PlatformError::PathFileAccessError && number != 0 ? number : fromPath;
}

PivaroError FileError(qint32 number, const QString& path, FileAccess access)
{
    return PivaroError(number, FileOperationText(access) + QDir::toNativeSeparators(path) + QStringLiteral(" : ")
                                   + PlatformErrorDescription(number));
}

void RaiseFileError(const QString& path, FileAccess access)
{
    throw FileError(PathErrorNumber(path, access), path, access);
}

void RaiseFileError(const QFileDevice& file)
{
    const QFileDevice::FileError error = file.error();
    // What Qt reports for a write or a flush to a full disk.
    if (error == QFileDevice::ResourceError)
        throw FileError(PlatformError::DiskFull, file.fileName(), FileAccess::Write);
    // ReadWrite contains the WriteOnly bit and so counts as a write. A file that is not open has
    // neither bit and counts as a read, unless the error category below says rename or remove.
    FileAccess access = file.openMode() & QIODevice::WriteOnly ? FileAccess::Write : FileAccess::Read;
    if (error == QFileDevice::RenameError)
        access = FileAccess::Rename;
    if (error == QFileDevice::RemoveError)
        access = FileAccess::Remove;
    RaiseFileError(file.fileName(), access);
}

void RaiseFileError(const QString& path, FileAccess access, int errnoValue)
{
    throw FileError(FileErrorNumber(path, errnoValue), path, access);
}

QString Step::TraceLine() const
{
    // A null routine_ marks a step whose name was given at run time and is held in routineText_.
    const QString routine = routine_ ? QString::fromUtf8(routine_) : routineText_;
    return routine + QStringLiteral(" (line ") + QString::number(number_) + QLatin1Char(')');
}

PivaroError CurrentError()
{
    const std::exception_ptr current = std::current_exception();
    // Outside a catch block there is no exception to read, and the result is error 5 rather than a
    // crash.
    if (!current)
        return PlatformErrorOf(PlatformError::InvalidCall);
    try {
        // Rethrowing lets the catch clauses sort the exception by type. Their order matters:
        // filesystem_error derives from system_error and must come first, or its path would be
        // lost. The result is a copy, so callers may change it freely.
        std::rethrow_exception(current);
    } catch (const PivaroError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return PlatformErrorOf(PlatformError::OutOfMemory);
    } catch (const std::out_of_range&) {
        return PlatformErrorOf(PlatformError::SubscriptOutOfRange);
    } catch (const std::overflow_error&) {
        return PlatformErrorOf(PlatformError::Overflow);
    } catch (const std::range_error&) {
        return PlatformErrorOf(PlatformError::Overflow);
    } catch (const std::invalid_argument&) {
        return PlatformErrorOf(PlatformError::TypeMismatch);
    } catch (const std::filesystem::filesystem_error& e) {
        // QFileInfo takes the native bytes as they are; a conversion could throw here.
        const QString path = QFileInfo(e.path1()).filePath();
        // The exception carries a path, so an unmapped code, or a missing file, can still be
        // settled by looking at it.
        const qint32 number = FileErrorNumber(path, ErrnoOf(e));
        return PivaroError(number, QStringLiteral("Impossible d'accéder au fichier ") + QDir::toNativeSeparators(path)
                                       + QStringLiteral(" : ") + PlatformErrorDescription(number));
    } catch (const std::system_error& e) {
        // No path is known here, so a code without a number of its own can only become the general
        // 75.
        const qint32 number = NumberFromErrno(ErrnoOf(e));
        return PlatformErrorOf(number != 0 ? number : PlatformError::PathFileAccessError);
    } catch (...) {
        return PlatformErrorOf(PlatformError::InvalidCall);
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
    // The new error takes over the trace and help fields of the one it replaces, so the original
    // place of failure stays visible. Called as WithTrace's onFailure, it leaves before
    // PropagateError runs, and the step's line is added once.
    const PivaroError current = CurrentError();
    PivaroError e(number, description, AddTraceLine(step, current.Source));
    e.HelpFile = current.HelpFile;
    e.HelpContext = current.HelpContext;
    throw e;
}

void ShowError(const Step& step)
{
    // Read before the message box is tried, so that the text shown is that of the original
    // failure.
    const PivaroError e = CurrentError();
    try {
        UserInterface::Installed().ShowLogMessage(WithErrorNumber(e.Description, e.Number),
                                                  AddTraceLine(step, e.Source), UserInterface::Level::Error);
    } catch (...) {
        // A failing message box must not hide the error nor escape the handler.
    }
}

void ShowErrorMessage()
{
    // For a user who needs only the description: neither the number nor the trace is passed on. As
    // in ShowError, a failure of the display itself is dropped.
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
    // The context goes before the number is added, so the number still ends the line: "Disque
    // plein", the context, then "(61)".
    if (!context.isEmpty())
        message += QLatin1Char(' ') + context;
    // Nothing is caught here: an exception thrown while logging goes on to the caller.
    evts.raise_LogError(AddTraceLine(step, e.Source), WithErrorNumber(message, e.Number));
}

} // namespace pivaro
