#pragma once
#include "base/Platform.h"

#include <QString>

namespace pivaro {

class Step;

// The PES file that an earlier conversion left under the name about to be
// written, kept aside under a second name until the new one is known to be
// good, and put back as it was when the new one must go.
class EarlierPesFile
{
public:
    // The second name's ending, which a run stopped on its way may leave behind.
    static const QString KeptSuffix;

    EarlierPesFile() = default;
    // Leaves the earlier file going with the object: what becomes of the
    // name is settled by PutBack or Drop.
    ~EarlierPesFile();
    EarlierPesFile(const EarlierPesFile&) = delete;
    EarlierPesFile& operator=(const EarlierPesFile&) = delete;

    // Keeps aside the file at `path`, when there is one, before a new one is
    // written there. Fails with the file error when it cannot.
    void Keep(const QString& path);
    // Takes the new file away: the earlier one is back under its name, or
    // there is none. When the earlier one cannot take its name back, the new
    // one still goes, and the next run puts the earlier one back.
    void PutBack() noexcept;
    // The new file stays: the earlier one goes. When the new one never took
    // the name (the earlier stepped aside), the earlier one comes back, or
    // else waits for the next run to put it back.
    void Drop() noexcept;

    // A second name left by an interrupted run, `keptPath` in the output
    // folder: put back when its file has no other name, removed when the new
    // file took the name. False when another run holds it. `step` numbers the
    // caller's steps 20 to 40.
    static bool PutBackInterrupted(const QString& keptPath, Step& step);

private:
    QString path_;
    QString kept_;
    Platform::FileClaim claim_;
};

} // namespace pivaro
