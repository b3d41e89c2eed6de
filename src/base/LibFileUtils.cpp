#include "base/LibFileUtils.h"

#include "base/LibErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace pivaro::LibFileUtils {

namespace {

// Windows takes '/' as well as its own '\\', and Qt hands paths over with '/';
// elsewhere a backslash is an ordinary character of a name.
bool IsSeparator(QChar c, QChar sep) { return c == sep || (sep == QLatin1Char('\\') && c == QLatin1Char('/')); }

qsizetype LastSeparator(const QString& path, QChar sep)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsSeparator(path.at(i), sep))
            return i;
    return -1;
}

// The positions of the separators of `path`, in order.
QList<qsizetype> SeparatorPositions(const QString& path, QChar sep)
{
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (IsSeparator(path.at(i), sep))
            positions.append(i);
    return positions;
}

} // namespace

QString RemoveEndingBackslash(const QString& path, QChar sep)
{
    Step step("LibFileUtils.RemoveEndingBackslash");
    return WithTrace(step, [&] {
        step = 20;
        if (path.endsWith(sep)) {
            step = 30; return path.chopped(1);
        }
        step = 40; return path;
    });
}

QString FolderPath(const QString& path, QChar sep)
{
    const QString folder = RemoveEndingBackslash(path, sep);
    const bool driveOnly = folder.size() == 2 && folder.at(1) == QLatin1Char(':');
    return folder.isEmpty() || driveOnly ? path : folder;
}

QString Unquote(const QString& text)
{
    Step step("LibFileUtils.Unquote");
    return WithTrace(step, [&] {
        step = 20; QString result = text;
        if (result.startsWith(QLatin1Char('"'))) {
            step = 30; result.remove(0, 1);
        }
        step = 50;
        if (result.endsWith(QLatin1Char('"'))) {
            step = 60; result.chop(1);
        }
        step = 80; return result;
    });
}

void CreateDir(const QString& path, QChar sep)
{
    Step step("LibFileUtils.CreateDir");
    WithTrace(step, [&] {
        step = 20;
        if (QFileInfo::exists(path))
            return;
        // Each level is the path up to a separator, as written (either separator on Windows).
        step = 30; QList<qsizetype> ends = SeparatorPositions(path, sep);
        ends.append(path.size());
        // The drive (or, on Linux, the empty root piece) is never tested nor created.
        step = 40; QString current;
        step = 50;
        for (qsizetype i = 1; i < ends.size(); ++i) {
            step = 60; current = path.left(ends.at(i));
            step = 70;
            if (!QFileInfo::exists(current)) {
                step = 80;
                // Another program (a run started at the same moment) may make the folder
                // between the test and the creation: a folder there is what was wanted.
                if (!QDir().mkdir(current) && !QFileInfo(current).isDir()) {
                    if (QFileInfo::exists(current))
                        throw FileError(PlatformError::FileAlreadyExists, current, FileAccess::CreateFolder);
                    RaiseFileError(current, FileAccess::CreateFolder);
                }
            }
        }
    });
}

void SplitFilePath(const QString& path, QString& folder, QString& name, QChar sep)
{
    Step step("LibFileUtils.SplitFilePath");
    WithTrace(step, [&] {
        step = 20; const qsizetype last = LastSeparator(path, sep);
        step = 30;
        if (last < 0) {
            step = 40; folder = QString();
            step = 50; name = path;
            return;
        }
        step = 70; folder = path.left(last);
        step = 80; name = path.mid(last + 1);
    });
}

void OpenFile(QFileDevice& file, QIODevice::OpenMode mode)
{
    if (!file.open(mode))
        RaiseFileError(file.fileName(), mode & QIODevice::WriteOnly ? FileAccess::Write : FileAccess::Read);
}

void RenameFile(const QString& from, const QString& to)
{
    QFile file(from);
    if (file.rename(to))
        return;
    if (QFileInfo::exists(to))
        RaisePlatformError(PlatformError::FileAlreadyExists);
    RaiseFileError(file);
}

} // namespace pivaro::LibFileUtils
