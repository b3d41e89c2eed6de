#include "app/RecentCsvFolders.h"

#include "store/Connection.h"

namespace pivaro::RecentCsvFolders {

namespace {

const QString kKey = QStringLiteral("RecentCsvDirs");
// One folder a line: a folder name never holds a line feed that the user could type in the field.
const QChar kSeparator = QLatin1Char('\n');

Qt::CaseSensitivity FileNameCase()
{
#ifdef _WIN32
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

} // namespace

QStringList Load()
{
    return WithFirst(Connection::Shared().GetParam(kKey, QString()).split(kSeparator, Qt::SkipEmptyParts), QString());
}

QStringList WithFirst(QStringList folders, const QString& folder)
{
    QStringList result;
    if (!folder.isEmpty() && !folder.contains(kSeparator))
        result.append(folder);
    for (const QString& f : std::as_const(folders))
        if (result.size() < kCount && !f.isEmpty() && !result.contains(f, FileNameCase()))
            result.append(f);
    return result;
}

void Remember(const QString& folder)
{
    Connection::Shared().SetParam(kKey, WithFirst(Load(), folder).join(kSeparator));
}

} // namespace pivaro::RecentCsvFolders
