#pragma once
#include "app/EarlierPesFile.h"
#include "base/Platform.h"

#include <QString>
#include <chrono>
#include <functional>

namespace pivaro {

class LogEvents;
class StopRequest;

// One statement of a folder on disk through its conversion: claimed, so that
// no other run takes it; waited for while it is still being written; its
// earlier PES file kept aside while the new one is written; renamed with the
// suffix once the new one is final. Whatever step fails, the object going puts
// things back: the statement keeps its name and the earlier PES file its
// place. Only a failed rename leaves the new PES file, as it is complete: the
// statement is converted again at the next run.
class StatementFile
{
public:
    // True when a run is to convert the file `name` of a listing: a ".csv"
    // name (letter case ignored) whose base does not end with `suffix`.
    static bool IsToConvert(const QString& name, const QString& suffix);

    StatementFile(const QString& folder, const QString& name, const QString& suffix, LogEvents& logEvts);
    ~StatementFile();
    StatementFile(const StatementFile&) = delete;
    StatementFile& operator=(const StatementFile&) = delete;

    const QString& Name() const { return name_; }
    QString Path() const;
    // The PES file's name: releve.csv and releve.CSV both give releve.xml.
    QString XmlName() const;

    // Held until the object goes. False when the statement is another run's,
    // being converted there or converted already (the report says which).
    // Fails with 53 when it went without being converted.
    bool Claim();
    // A statement modified less than `quiet` ago may still be being copied: true
    // once its size and time have stayed the same for `quiet`, false (said in
    // the report) when it still changes after `limit`. `waiting` is told what
    // the run waits for at each look. A stop fails with 519 at once.
    bool Settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit, const StopRequest& stop,
                const std::function<void(const QString& title)>& waiting);
    // Before the new PES file is begun at `xmlPath`.
    void KeepEarlierPes(const QString& xmlPath);
    // The new PES file has its name: a failure from here on takes it away.
    void PesFileFinal();
    // The statement takes its converted name. A failure leaves the new PES file.
    void Rename();

private:
    enum class Stage { Claimed, PesFileFinal, RenameTried };

    QString ConvertedName() const;
    void LogInfo(const QString& message);

    QString folder_;
    QString name_;
    QString suffix_;
    QString xmlPath_;
    LogEvents& logEvts_;
    Stage stage_ = Stage::Claimed;
    Platform::FileClaim claim_; // released after the earlier PES file is settled
    EarlierPesFile earlier_;
};

} // namespace pivaro
