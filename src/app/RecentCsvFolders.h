#pragma once
#include <QString>
#include <QStringList>

namespace pivaro::RecentCsvFolders {

// How many folders the list keeps.
constexpr int kCount = 5;

// The last folders converted, latest first, from the reference database.
QStringList Load();
// Puts `folder` first (once, whatever its letter case on Windows) and keeps the latest kCount.
void Remember(const QString& folder);
// The list after `folder` was converted, from the list before.
QStringList WithFirst(QStringList folders, const QString& folder);

} // namespace pivaro::RecentCsvFolders
