// pivaro-initdb FILE: creates a new, empty reference database.
// pivaro-initdb --server CONNEXION [--copy-from FILE]: creates the shared
// reference on a PostgreSQL server, with the parties and parameters of FILE.
// pivaro-initdb --machine-settings CONNEXION: writes the pivaro.ini of the
// installed program's folder, which every user of the machine reads (run by
// the Windows installer).
#include "base/LibErrors.h"
#include "base/Platform.h"
#include "store/DeskSettings.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

// Matches the arguments against three forms in main and hands them to one function each, which
// makes its library call inside a try block and returns the process exit code. Every failure goes
// through Fail, which writes one line to stderr and gives 1. Success is told on stdout with 0, and
// a command line of no known form gives 2 with the usage text.
const QString kUsage = QStringLiteral("UTILISATION : pivaro-initdb fichier_base\n"
                                      "              pivaro-initdb --server CONNEXION [--copy-from fichier_base]\n"
                                      "              pivaro-initdb --machine-settings CONNEXION");

void Print(std::FILE* stream, const QString& text) { pivaro::Platform::WriteText(stream, text + QLatin1Char('\n')); }

// Called from inside catch blocks: CurrentError takes no argument, so it can only report on the
// exception being handled at that moment.
int Fail(const QString& lead)
{
    const pivaro::PivaroError e = pivaro::CurrentError();
    Print(stderr, pivaro::WithErrorNumber(QStringLiteral("pivaro-initdb : ") + lead + e.Description, e.Number));
    return 1;
}

int CreateFile(const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    try {
        pivaro::Schema::CreateDatabase(path);
    } catch (...) {
        // The description of a refused existing file names it already.
        if (pivaro::CurrentError().Number == pivaro::PlatformError::FileAlreadyExists)
            return Fail(QString());
        return Fail(QStringLiteral("Impossible de créer ") + file + QStringLiteral(" : "));
    }
    Print(stdout, QStringLiteral("Base de données de référence créée : ") + file);
    return 0;
}

int CreateOnServer(const QString& connexion, const QString& copyFrom)
{
    pivaro::Schema::CopyCount count;
    try {
        count = pivaro::Schema::CreateServerDatabase(connexion, copyFrom);
    } catch (...) {
        return Fail(QStringLiteral("Impossible de créer le référentiel partagé : "));
    }
    // A version above 0 means the server already held a reference and its schema was upgraded. The
    // return comes before the message about copied parties, so `copyFrom` is not mentioned in that
    // case.
    if (count.upgradedFrom > 0) {
        Print(stdout, QStringLiteral("Référentiel partagé mis à jour de la version %1 à la version %2 du schéma.")
                          .arg(count.upgradedFrom)
                          .arg(pivaro::Schema::kVersion));
        return 0;
    }
    QString done = QStringLiteral("Référentiel partagé créé.");
    if (!copyFrom.isEmpty())
        done += QStringLiteral(" Copiés de %1 : %2 tiers, %3 paramètres.")
                    .arg(QDir::toNativeSeparators(copyFrom))
                    .arg(count.parties)
                    .arg(count.parameters);
    // Inserted before the final full stop, which both forms of the sentence have: with 3
    // registered, "créé." becomes "créé, 3 relevé(s) converti(s).".
    if (count.registered > 0)
        done.insert(done.size() - 1, QStringLiteral(", %1 relevé(s) converti(s)").arg(count.registered));
    Print(stdout, done);
    return 0;
}

int WriteMachineSettings(const QString& connexion)
{
    // applicationDirPath needs the QCoreApplication object, which main creates before anything
    // else.
    const QString file = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                                  + pivaro::DeskSettings::kFileName);
    try {
        pivaro::DeskSettings::WriteServerConnexion(file, connexion);
    } catch (...) {
        return Fail(QStringLiteral("Impossible d'écrire les réglages du poste : "));
    }
    Print(stdout, QStringLiteral("Réglages du poste écrits : ") + file);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // A lone argument beginning with "--" is not taken for a file name, so "--server" without its
    // connection ends in the usage text.
    if (args.size() == 1 && !args.at(0).startsWith(QLatin1String("--")))
        return CreateFile(args.at(0));
    // The sizes are tested before at(2) is read, as at() must not go past the end. Three
    // arguments, such as "--copy-from" without its file, match nothing.
    if ((args.size() == 2 || args.size() == 4) && args.at(0) == QLatin1String("--server")
        && (args.size() == 2 || args.at(2) == QLatin1String("--copy-from")))
        return CreateOnServer(args.at(1), args.size() == 4 ? args.at(3) : QString());
    if (args.size() == 2 && args.at(0) == QLatin1String("--machine-settings"))
        return WriteMachineSettings(args.at(1));
    Print(stderr, kUsage);
    return 2;
}
