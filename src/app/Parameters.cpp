#include "app/Parameters.h"

#include "base/LibFileUtils.h"
#include "base/Platform.h"
#include "store/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace pivaro {

namespace {

const QString kXmlFolder = QStringLiteral("XmlFolder");
const QString kCsvSuffix = QStringLiteral("CsvSuffix");
const QString kLogViewer = QStringLiteral("LogViewer");
const QString kLastCsvDir = QStringLiteral("LastCsvDir");
const QString kRecentCsvDirs = QStringLiteral("RecentCsvDirs");
const QString kAnnuaireUrl = QStringLiteral("AnnuaireUrl");
// The folders a desk converts and writes to are its own, also when the
// reference is shared: another desk's output folder may be in its user's
// profile. A shared XmlFolder left by an earlier version is not read.
constexpr Connection::ParamScope kDesk = Connection::ParamScope::Desk;
// One folder a line: a line feed is no part of a folder that one types in the field.
const QChar kRecentSeparator = QLatin1Char('\n');
// In the order the user is told them.
const QString kForbidden = QStringLiteral("\\/:*?\"<>|");

} // namespace

Parameters::Parameters(Connection& connection) : connection_(connection) {}

Parameters::Parameters() : Parameters(Connection::Shared()) {}

QString Parameters::DefaultXmlFolder()
{
    const Platform::ProgramFolderChoice folder = Platform::LocateProgramFolder();
    const QChar sep = Platform::PathSeparator();
    // An installed copy keeps its data out of sight: its PES files, which the
    // user sends on, go where the user finds them.
    if (folder.Origin == Platform::ProgramFolderOrigin::UserDataFolder) {
        const QString documents = Platform::DocumentsFolder();
        if (!documents.isEmpty())
            return documents + sep + QStringLiteral("Pivaro") + sep + QStringLiteral("PES");
    }
    return folder.Path + sep + QStringLiteral("Xml");
}

QString Parameters::DefaultCsvSuffix() { return QStringLiteral("_conv"); }

QString Parameters::XmlFolder() const { return connection_.GetParam(kXmlFolder, DefaultXmlFolder(), kDesk); }

void Parameters::SetXmlFolder(const QString& folder)
{
    // Windows takes "/" too: stored with its own separator, whose final one goes.
    connection_.SetParam(kXmlFolder, LibFileUtils::RemoveEndingBackslash(QDir::toNativeSeparators(folder)), kDesk);
}

QString Parameters::CsvSuffix() const
{
    const QString stored = connection_.GetParam(kCsvSuffix, DefaultCsvSuffix());
    return IsValidSuffix(stored) ? stored : DefaultCsvSuffix();
}

void Parameters::SetCsvSuffix(const QString& suffix) { connection_.SetParam(kCsvSuffix, suffix); }

QString Parameters::LogViewer() const
{
    const QString stored = connection_.GetParam(kLogViewer, Platform::DefaultLogViewer());
    return stored.isEmpty() ? Platform::DefaultLogViewer() : stored;
}

void Parameters::SetLogViewer(const QString& viewer) { connection_.SetParam(kLogViewer, viewer); }

QString Parameters::DefaultAnnuaireUrl() { return QStringLiteral("https://recherche-entreprises.api.gouv.fr"); }

QString Parameters::AnnuaireUrl() const
{
    // A stored address the rule refuses is no address: the directory is off rather than asked somewhere else.
    const QString stored = connection_.GetParam(kAnnuaireUrl, DefaultAnnuaireUrl()).trimmed();
    return IsValidAnnuaireUrl(stored) ? stored : QString();
}

void Parameters::SetAnnuaireUrl(const QString& url) { connection_.SetParam(kAnnuaireUrl, url.trimmed()); }

bool Parameters::IsValidAnnuaireUrl(const QString& url)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return true;
    const QUrl parsed(text, QUrl::StrictMode);
    return parsed.isValid() && (parsed.scheme() == QLatin1String("https") || parsed.scheme() == QLatin1String("http"))
           && !parsed.host().isEmpty() && parsed.userInfo().isEmpty() && !parsed.hasQuery() && !parsed.hasFragment();
}

QString Parameters::LastCsvDir() const { return connection_.GetParam(kLastCsvDir, QString(), kDesk); }

void Parameters::SetLastCsvDir(const QString& folder) { connection_.SetParam(kLastCsvDir, folder, kDesk); }

QStringList Parameters::RecentCsvDirs() const
{
    return WithRecentCsvDir(connection_.GetParam(kRecentCsvDirs, QString(), kDesk).split(kRecentSeparator), QString());
}

void Parameters::AddRecentCsvDir(const QString& folder)
{
    connection_.SetParam(kRecentCsvDirs, WithRecentCsvDir(RecentCsvDirs(), folder).join(kRecentSeparator), kDesk);
}

QStringList Parameters::WithRecentCsvDir(const QStringList& folders, const QString& folder)
{
    // Folder names ignore letter case where the file system does.
    const Qt::CaseSensitivity sameFolder =
        Platform::PathSeparator() == QLatin1Char('\\') ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QStringList result;
    if (!folder.isEmpty() && !folder.contains(kRecentSeparator))
        result.append(folder);
    for (const QString& f : folders)
        if (result.size() < RecentCsvDirCount && !f.isEmpty() && !result.contains(f, sameFolder))
            result.append(f);
    return result;
}

QString Parameters::OutputFolder(const QString& xmlFolder)
{
    if (xmlFolder.isEmpty())
        return DefaultXmlFolder();
    if (QDir::isRelativePath(xmlFolder))
        return QDir::toNativeSeparators(QDir::cleanPath(Platform::InProgramFolder(xmlFolder)));
    return xmlFolder;
}

bool Parameters::PrepareXmlFolder(const QString& xmlFolder)
{
    if (xmlFolder.isEmpty())
        return false;
    const QString folder = OutputFolder(xmlFolder);
    try {
        LibFileUtils::CreateDir(folder);
    } catch (...) {
        // A folder that cannot be made is told by the answer.
    }
    return QFileInfo(folder).isDir();
}

QString Parameters::ForbiddenSuffixCharacters() { return kForbidden; }

bool Parameters::IsValidSuffix(const QString& suffix)
{
    if (suffix.isEmpty())
        return false;
    for (const QChar c : kForbidden)
        if (suffix.contains(c))
            return false;
    return true;
}

} // namespace pivaro
