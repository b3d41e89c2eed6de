#pragma once
#include "base/Platform.h"

#include <QFileDevice>
#include <QString>

namespace pivaro::LibFileUtils {

// `sep` is the path separator; the program passes the platform's.
QString RemoveEndingBackslash(const QString& path, QChar sep = Platform::PathSeparator());
// The folder `path` without its final separator, except a root ("\\", "C:\\"),
// which is named by it.
QString FolderPath(const QString& path, QChar sep = Platform::PathSeparator());
QString Unquote(const QString& text);
void CreateDir(const QString& path, QChar sep = Platform::PathSeparator());
void SplitFilePath(const QString& path, QString& folder, QString& name, QChar sep = Platform::PathSeparator());

// Opens `file` in `mode`; fails, without a trace line of its own, with the file
// error that the state of the file's path explains (53, 61, 70, 75, 76).
void OpenFile(QFileDevice& file, QIODevice::OpenMode mode);
// Renames the file `from` to `to`; fails with 58 when `to` exists (the other
// file is never replaced), otherwise with the file error of the rename.
void RenameFile(const QString& from, const QString& to);

} // namespace pivaro::LibFileUtils
