// pivaro-initdb FILE: creates a new, empty reference database.
#include "base/LibErrors.h"
#include "base/Platform.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

void Print(std::FILE* stream, const QString& text) { pivaro::Platform::WriteText(stream, text + QLatin1Char('\n')); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        Print(stderr, QStringLiteral("UTILISATION : pivaro-initdb fichier_base"));
        return 2;
    }
    const QString file = QDir::toNativeSeparators(args.at(1));
    try {
        pivaro::Schema::CreateDatabase(args.at(1));
    } catch (...) {
        const pivaro::PivaroError e = pivaro::CurrentError();
        // The description of a refused existing file names it already.
        const QString message =
            e.Number == pivaro::PlatformError::FileAlreadyExists
                ? e.Description
                : QStringLiteral("Impossible de créer ") + file + QStringLiteral(" : ") + e.Description;
        Print(stderr, pivaro::WithErrorNumber(QStringLiteral("pivaro-initdb : ") + message, e.Number));
        return 1;
    }
    Print(stdout, QStringLiteral("Base de données de référence créée : ") + file);
    return 0;
}
