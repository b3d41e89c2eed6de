#pragma once
#include "log/ProgressEvent.h"
#include "model/Releve.h"

#include <QString>

namespace pivaro {

// Writes one statement as one PES Facture XML file (UTF-8).
class PESXmlProducer
{
public:
    ProgressEvent& ProgressEvt() { return progressEvt_; }

    // Writes the file at exactly `xmlFilename`, replacing an existing one.
    void BuildReleveFile(const Releve& releve, const QString& xmlFilename);

private:
    ProgressEvent progressEvt_;
};

} // namespace pivaro
