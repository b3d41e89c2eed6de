#pragma once
#include <QString>
#include <QStringList>

namespace pivaro {

class Connection;

// The parameters of PARAMETRE: every key, its default, how a stored value is
// resolved and which values are refused. Each value is read when it is asked
// for, so that a failure shows in the trace of the step that asked.
class Parameters
{
public:
    explicit Parameters(Connection& connection);
    // The shared connection.
    Parameters();

    // The output folder as stored or typed: empty means the default folder,
    // a relative folder is taken in the program folder (see OutputFolder).
    // The desk's own, also when the reference is shared.
    QString XmlFolder() const;
    // Stored without its final separator.
    void SetXmlFolder(const QString& folder);
    // An empty stored suffix, or one the rule refuses, means the default: a
    // run would otherwise take every file as converted already.
    QString CsvSuffix() const;
    void SetCsvSuffix(const QString& suffix);
    // An empty stored viewer means the platform's default one.
    QString LogViewer() const;
    void SetLogViewer(const QString& viewer);
    // The folder of the last run; empty before the first one.
    QString LastCsvDir() const;
    void SetLastCsvDir(const QString& folder);
    // The last folders converted, latest first, at most RecentCsvDirCount.
    QStringList RecentCsvDirs() const;
    // Puts `folder` first in that list, once.
    void AddRecentCsvDir(const QString& folder);
    static constexpr int RecentCsvDirCount = 5;
    // The list `folders` once `folder` was converted.
    static QStringList WithRecentCsvDir(const QStringList& folders, const QString& folder);

    // The base address of the company directory service; empty means the
    // directory is off (its buttons are hidden).
    QString AnnuaireUrl() const;
    void SetAnnuaireUrl(const QString& url);
    static QString DefaultAnnuaireUrl();
    // Empty, or an http or https address with a host and nothing after its path.
    static bool IsValidAnnuaireUrl(const QString& url);

    // "Xml" in the program folder; for an installed copy, Pivaro/PES in the
    // user's documents folder (the program folder when the user has none).
    static QString DefaultXmlFolder();
    static QString DefaultCsvSuffix();

    // The folder that an XmlFolder value names.
    static QString OutputFolder(const QString& xmlFolder);
    // Creates the folder that a typed XmlFolder value names when it can; true
    // when it is a folder then. An empty value names no folder here.
    static bool PrepareXmlFolder(const QString& xmlFolder);

    // The characters a suffix may not hold, as the user is told them.
    static QString ForbiddenSuffixCharacters();
    // True when the suffix holds none of them and is not empty: without a
    // suffix, a converted file keeps its name and is taken for a new one.
    static bool IsValidSuffix(const QString& suffix);

private:
    Connection& connection_;
};

} // namespace pivaro
