/*
 * Takes one CSV statement on disk through its conversion, while the PES file itself is written
 * elsewhere. Claim comes first, Settle then watches the file until it holds still, and
 * KeepEarlierPes, PesFileFinal and Rename surround the writing of the new PES file. The last two
 * move a stage forward, which the destructor reads to decide what becomes of the earlier PES file.
 * A statement left to another run or to a later one gives a line in the report and false; a stop
 * or a real failure is thrown.
 */
#include "app/StatementFile.h"

#include "base/LibErrors.h"
#include "base/LogEvents.h"
#include "base/StopRequest.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <utility>

namespace pivaro {

namespace {

const QString kCsvExtension = QStringLiteral(".csv");

// A listed name ends with ".csv" in some letter case.
QString WithoutCsvExtension(const QString& name) { return name.chopped(kCsvExtension.size()); }

// Why a rename failed, in the user's words.
QString RenameFailureCause(int errnoValue, qint32 number)
{
    // The causes named here read better than the platform's own text; any other code falls through
    // to that text.
    switch (errnoValue) {
        case EEXIST:
        case ENOTEMPTY: return QStringLiteral("un fichier de ce nom existe déjà");
        case EACCES:
        case EPERM:
        case EROFS: return QStringLiteral("dossier en lecture seule");
        case ENAMETOOLONG: return QStringLiteral("nom trop long pour le système de fichiers");
        case ENOSPC: return QStringLiteral("disque plein");
        default: break;
    }
    const QString description = PlatformErrorDescription(number);
    // Lower-cased at its first letter because the text lands inside parentheses in the middle of a
    // sentence.
    return description.left(1).toLower() + description.mid(1);
}

} // namespace

bool StatementFile::IsToConvert(const QString& name, const QString& suffix)
{
    // The extension test must come first: chopping four characters is only valid on a name that
    // has them. With the suffix "_ok", "releve_ok.CSV" is left out while "releve_OK.csv" is
    // converted. An empty suffix ends every base, so nothing would be converted.
    return name.endsWith(kCsvExtension, Qt::CaseInsensitive)
           && !WithoutCsvExtension(name).endsWith(suffix, Qt::CaseSensitive);
}

// The log events are held by reference and must outlive this object.
StatementFile::StatementFile(const QString& folder, const QString& name, const QString& suffix, LogEvents& logEvts)
    : folder_(folder), name_(name), suffix_(suffix), logEvts_(logEvts)
{
}

StatementFile::~StatementFile()
{
    // A statement not converted leaves no PES file of this run.
    if (stage_ == Stage::PesFileFinal)
        earlier_.PutBack();
    else
        earlier_.Drop();
}

QString StatementFile::Path() const { return folder_ + Platform::PathSeparator() + name_; }

QString StatementFile::XmlName() const { return WithoutCsvExtension(name_) + QStringLiteral(".xml"); }

// The new extension is always ".csv" in lower case.
QString StatementFile::ConvertedName() const { return WithoutCsvExtension(name_) + suffix_ + kCsvExtension; }

void StatementFile::LogInfo(const QString& message) { logEvts_.raise_LogInfo(QString(), message); }

bool StatementFile::Claim()
{
    switch (claim_.TryClaim(Path())) {
        case Platform::FileClaim::Result::Claimed: return true;
        case Platform::FileClaim::Result::HeldElsewhere:
            LogInfo(QStringLiteral("Le fichier %1 est en cours de conversion par une autre exécution de pivaro : "
                                   "il lui est laissé.")
                        .arg(name_));
            return false;
        case Platform::FileClaim::Result::Missing: break;
    }
    // The statement vanished between the listing and the claim. If its converted name is there,
    // another run finished it and this is no error; otherwise it was removed or renamed by
    // something else, and the file fails.
    if (!QFileInfo::exists(folder_ + Platform::PathSeparator() + ConvertedName()))
        RaisePlatformError(PlatformError::FileNotFound);
    LogInfo(QStringLiteral("Le fichier %1 a été converti entre-temps par une autre exécution de pivaro.").arg(name_));
    return false;
}

bool StatementFile::Settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit, const StopRequest& stop,
                           const std::function<void(const QString& title)>& waiting)
{
    using std::chrono::milliseconds;
    const QString file = Path();
    const auto state = [&file] {
        // A new QFileInfo at each look, since one that is kept would answer from its cache and
        // never show a change.
        const QFileInfo info(file);
        return std::pair(info.size(), info.lastModified());
    };
    auto seen = state();
    const qint64 age = seen.second.msecsTo(QDateTime::currentDateTime());
    // Most files leave here without waiting. A modification time in the future gives a negative
    // age, so such a file is watched like a recent one.
    if (age >= quiet.count())
        return true;
    LogInfo(QStringLiteral("Le fichier %1 vient d'être modifié : attente de la fin de son écriture.").arg(name_));
    const QString title = QStringLiteral("Attente de la fin de l'écriture de %1").arg(name_);
    // A tenth of the quiet time, within 10 to 200 ms: 2000 ms gives a look every 200 ms, and 50 ms
    // gives 10 rather than 5.
    const milliseconds poll = std::clamp(quiet / 10, milliseconds(10), milliseconds(200));
    QElapsedTimer watched;
    watched.start();
    qint64 quietSince = 0;
    for (;;) {
        waiting(title);
        // Checked before each sleep, so a stop waits for one poll at most.
        if (stop.IsRequested())
            RaiseProgramError(ErrorNumber::ConversionStopped);
        QThread::msleep(static_cast<unsigned long>(poll.count()));
        const auto now = state();
        if (now != seen) {
            seen = now;
            // The quiet time starts again at each change. With 2000 ms of quiet, a file last seen
            // changing at 5000 ms is accepted at the first look from 7000 ms on.
            quietSince = watched.elapsed();
        } else if (watched.elapsed() - quietSince >= quiet.count()) {
            return true;
        }
        // Tested after the quiet test, so a file that settles at the very look that reaches the
        // limit is still accepted. With a limit of 60000 ms, one that changed at 59000 ms is given
        // up, though it may be complete.
        if (watched.elapsed() >= limit.count()) {
            logEvts_.raise_LogWarning(
                QString(),
                QStringLiteral("Le fichier %1 est encore en cours d'écriture : il sera converti au prochain passage.")
                    .arg(name_));
            return false;
        }
    }
}

void StatementFile::KeepEarlierPes(const QString& xmlPath)
{
    // Kept for the message of a failed rename, which tells the user where the PES file is.
    xmlPath_ = xmlPath;
    earlier_.Keep(xmlPath);
}

void StatementFile::PesFileFinal() { stage_ = Stage::PesFileFinal; }

void StatementFile::Rename()
{
    // The PES file is complete: whatever the rename gives, it stays.
    stage_ = Stage::RenameTried;
    const QString converted = ConvertedName();
    const QString target = folder_ + Platform::PathSeparator() + converted;
    // Never replaces: a file that already bears the converted name is kept, and the rename fails
    // with EEXIST.
    const int e = Platform::RenameWithoutReplacing(Path(), target);
    if (e == 0)
        return;
    const qint32 number = e == EEXIST ? PlatformError::FileAlreadyExists : FileErrorNumber(Path(), e);
    throw PivaroError(number, name_ + QStringLiteral(" ne peut pas être renommé en ") + converted + QStringLiteral(" (")
                                  + RenameFailureCause(e, number) + QStringLiteral(") : son fichier PES ")
                                  + QDir::toNativeSeparators(xmlPath_)
                                  + QStringLiteral(" est écrit, il sera converti à nouveau à la prochaine exécution."));
}

} // namespace pivaro
