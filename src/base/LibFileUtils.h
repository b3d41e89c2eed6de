#pragma once
#include "base/Platform.h"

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

} // namespace pivaro::LibFileUtils
