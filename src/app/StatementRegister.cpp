/*
 * Keeps a statement from being converted twice, by means of rows in the database's register. Check
 * hashes the file and refuses it if a row matches; Reserve then adds an unfinished row from the
 * number and hash that Check stored, so it must come after it. Done marks that row finished once
 * the statement is renamed. Until then the destructor deletes the row, so a failed conversion does
 * not block the next attempt. The id of the row this object answers for is in reserved_, -1 when
 * there is none.
 */
#include "app/StatementRegister.h"

#include "base/LibErrors.h"
#include "base/LogEvents.h"
#include "base/Platform.h"
#include "store/Connection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <utility>

namespace pivaro {

namespace {

QString Sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        RaiseFileError(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Both tests are needed for a read that breaks off midway, as the hash of part of a file would
    // match no copy of it.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        RaiseFileError(file);
    return QString::fromLatin1(hash.result().toHex());
}

QString NameOf(const QString& path) { return QFileInfo(path).fileName(); }

QString NumeroText(const QString& numero) { return numero.isEmpty() ? QStringLiteral("(sans numéro)") : numero; }

} // namespace

StatementRegister::StatementRegister(Connection& connection, LogEvents& logEvts, const QString& path,
                                     const QString& format)
    : connection_(connection), logEvts_(logEvts), path_(path), format_(format)
{
}

StatementRegister::~StatementRegister()
{
    // Either nothing was reserved, or Done has already let the row go.
    if (reserved_ == -1)
        return;
    try {
        // An exception must not leave a destructor, so a failed delete is only logged.
        connection_.DeleteReleveConverti(reserved_);
    } catch (...) {
        // The row stays unfinished: the next run of this file removes it.
        LogCurrentError(logEvts_, Step("StatementRegister.Release"), QString());
    }
}

// Never returns normally: both branches throw AlreadyConverted, and only the advice differs. The
// same hash means a copy, with nothing to do; another hash means different content under a
// registered number, perhaps a corrected statement, so the user is told how to withdraw the old
// row.
void StatementRegister::Refuse(const ReleveConverti& registered)
{
    // Told before the throw, while the matching row is still at hand; the callback is optional.
    if (Refused)
        Refused(registered);
    // Reserve stamps rows in UTC. A row of 31 January 23:30 UTC reads 01/02 at 00:30 on a desk one
    // hour ahead.
    const QDateTime when = registered.Converti.toLocalTime();
    const QString day = when.toString(QStringLiteral("dd/MM/yyyy"));
    if (registered.Sha256 == sha256_)
        throw PivaroError(ErrorNumber::AlreadyConverted,
                          QStringLiteral("Le fichier %1 est une copie du relevé n° %2 déjà converti le %3 à %4 "
                                         "(fichier %5, PES %6) : il n'est pas converti à nouveau.")
                              .arg(NameOf(path_), NumeroText(registered.Numero), day,
                                   when.toString(QStringLiteral("HH:mm")), NameOf(registered.Fichier),
                                   QDir::toNativeSeparators(registered.FichierPes)));
    throw PivaroError(ErrorNumber::AlreadyConverted,
                      QStringLiteral("Un relevé n° %1 a déjà été converti le %2 (fichier %3). S'il s'agit d'un relevé "
                                     "rectificatif, retirez l'ancien du registre (Administration, onglet Relevés) "
                                     "puis convertissez à nouveau.")
                          .arg(registered.Numero, day, NameOf(registered.Fichier)));
}

void StatementRegister::Check(const QString& numero)
{
    Step step("StatementRegister.Check");
    WithTrace(step, [&] {
        numero_ = numero;
        step = 10; sha256_ = Sha256Of(path_);
        step = 20; ReleveConverti registered = connection_.FindReleveConverti(format_, numero_, sha256_);
        if (registered.Id == -1)
            return;
        // This very file, whose conversion stopped before its rename: it is converted again.
        step = 30;
        // All three must hold. A finished row, other content or another path is refused below,
        // even a copy of a file whose own conversion was interrupted. The paths are compared as
        // text, so the same folder spelled differently counts as another file.
        if (!registered.Termine && registered.Sha256 == sha256_ && registered.Fichier == path_) {
            connection_.DeleteReleveConverti(registered.Id);
            logEvts_.raise_LogInfo(QString(),
                                   QStringLiteral("Le relevé n° %1, inscrit au registre par une conversion de %2 "
                                                  "interrompue avant son renommage, est converti à nouveau.")
                                       .arg(NumeroText(numero_), NameOf(path_)));
            // Searched again because the deleted row may have hidden another match, such as a
            // different file with the same number.
            step = 40; registered = connection_.FindReleveConverti(format_, numero_, sha256_);
            if (registered.Id == -1)
                return;
        }
        step = 50; Refuse(registered);
    });
}

void StatementRegister::Reserve(ReleveConverti row)
{
    Step step("StatementRegister.Reserve");
    WithTrace(step, [&] {
        // These fields overwrite whatever the caller put in them; the rest of the row is kept as
        // given.
        row.Format = format_;
        row.Numero = numero_;
        row.Fichier = path_;
        row.Sha256 = sha256_;
        row.Converti = QDateTime::currentDateTimeUtc();
        row.Poste = QSysInfo::machineHostName();
        row.Utilisateur = Platform::UserName();
        row.Termine = false;
        try {
            // If the insert throws, reserved_ stays -1 and the destructor will not delete a row
            // that belongs to someone else.
            step = 10; reserved_ = connection_.AddReleveConverti(row);
        } catch (...) {
            // Check and this insert are separate steps, so another desk can register the statement
            // in between; the database's unique key is what decides. Any other error goes on
            // unchanged.
            if (CurrentError().Number != PlatformError::DatabaseDuplicateKey)
                throw;
            // Registered meanwhile, by another desk.
            step = 20; const ReleveConverti registered = connection_.FindReleveConverti(format_, numero_, sha256_);
            // The row that caused the clash is already gone again, so there is nothing to describe
            // and the duplicate key error itself is passed on.
            if (registered.Id == -1)
                throw;
            step = 30; Refuse(registered);
        }
    });
}

// To be called after a successful Reserve and after the rename. The id is cleared before the
// update, so that even if marking fails the destructor leaves the row in place.
void StatementRegister::Done() noexcept
{
    // The statement has its name now: its row stays, whatever comes next. A
    // row left unfinished still refuses its copies; only that very file, under
    // its first name again, would be converted anew.
    const qint64 id = std::exchange(reserved_, -1);
    try {
        connection_.TermineReleveConverti(id);
    } catch (...) {
        // Only a warning, since the PES file and the rename are already done and the conversion
        // stands.
        logEvts_.raise_LogWarning(QString(), QStringLiteral("Le relevé n° %1 est converti, mais le registre n'a pas "
                                                            "pu le marquer terminé : %2")
                                                 .arg(NumeroText(numero_), CurrentError().Description));
    }
}

} // namespace pivaro
