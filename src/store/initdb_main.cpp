// pivaro-initdb FILE: creates a new, empty reference database.
#include "base/LibErrors.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>

namespace {

void Print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        Print(stderr, QStringLiteral("UTILISATION : pivaro-initdb fichier_base"));
        return 2;
    }
    try {
        pivaro::Schema::CreateDatabase(args.at(1));
    } catch (...) {
        const pivaro::PivaroError e = pivaro::CurrentError();
        // The description of a refused existing file names it already.
        const QString message = e.Number == pivaro::PlatformError::FileAlreadyExists
                                    ? e.Description
                                    : QStringLiteral("Impossible de créer ") + QDir::toNativeSeparators(args.at(1))
                                          + QStringLiteral(" : ") + e.Description;
        Print(stderr, QStringLiteral("pivaro-initdb : ") + message + QStringLiteral(" (") + QString::number(e.Number)
                          + QStringLiteral(")"));
        return 1;
    }
    Print(stdout, QStringLiteral("Base de données de référence créée : ") + QDir::toNativeSeparators(args.at(1)));
    return 0;
}
