#include "app/EarlierPesFile.h"

#include "base/LibErrors.h"
#include "base/LibFileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace pivaro {

namespace {

std::filesystem::path FsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

} // namespace

const QString EarlierPesFile::KeptSuffix = QStringLiteral(".precedent");

EarlierPesFile::~EarlierPesFile() { Drop(); }

void EarlierPesFile::Keep(const QString& path)
{
    path_ = path;
    if (!QFileInfo::exists(path))
        return;
    // Claimed before it gets its second name, which then names a claimed
    // file: a run that tidies the folder meanwhile leaves it alone.
    claim_.TryClaim(path);
    kept_ = path + KeptSuffix;
    std::error_code error;
    std::filesystem::remove(FsPath(kept_), error);
    // The claim holds the file open, so on Windows it steps aside until the new one is in place.
    if (!Platform::KeepUnderSecondName(path, kept_)) {
        if (!QFile::copy(path, kept_))
            RaiseFileError(kept_, FileAccess::Write);
        claim_.TryClaim(kept_);
    }
}

void EarlierPesFile::PutBack() noexcept
{
    if (path_.isEmpty())
        return;
    if (kept_.isEmpty()) {
        QFile::remove(path_);
        return;
    }
    std::error_code error;
    std::filesystem::rename(FsPath(kept_), FsPath(path_), error); // replaces the new one at once
    if (error)
        QFile::remove(path_);
    kept_.clear();
}

void EarlierPesFile::Drop() noexcept
{
    if (kept_.isEmpty())
        return;
    if (!QFileInfo::exists(path_)) {
        std::error_code error;
        std::filesystem::rename(FsPath(kept_), FsPath(path_), error);
    } else {
        QFile::remove(kept_);
    }
    kept_.clear();
}

bool EarlierPesFile::PutBackInterrupted(const QString& keptPath, Step& step)
{
    const QString path = keptPath.chopped(KeptSuffix.size());
    // A run still converting that file keeps it claimed.
    step = 20; Platform::FileClaim claim;
    if (claim.TryClaim(keptPath) != Platform::FileClaim::Result::Claimed)
        return false;
    // The run stopped once its new file was complete, or before it replaced the earlier one.
    step = 30;
    if (QFileInfo::exists(path)) {
        if (!QFile::remove(keptPath))
            RaiseFileError(keptPath, FileAccess::Rename);
        return false;
    }
    step = 40; LibFileUtils::RenameFile(keptPath, path);
    return true;
}

} // namespace pivaro
