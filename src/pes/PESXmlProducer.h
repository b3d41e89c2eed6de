#pragma once
#include "base/ProgressEvent.h"
#include "model/Releve.h"
#include "pes/PesXmlElements.h"

#include <QIODevice>
#include <QString>

namespace pivaro {

// Writes one statement as one PES Facture XML file (UTF-8). The document is
// plain text: every leaf is an empty element with a single attribute V, and
// containers are a start tag, a line feed, their children and the end tag.
class PESXmlProducer
{
public:
    ProgressEvent& ProgressEvt() { return progressEvt_; }
    // Told of each invoice written, with its totals as the file holds them.
    PesXmlElements::FactureWritten OnFactureWritten;

    // Writes the file at exactly `xmlFilename`, replacing an existing one.
    void BuildReleveFile(const Releve& releve, const QString& xmlFilename);
    // Writes the document into an open device, piece by piece (the header, then
    // one piece per invoice), reporting progress.
    void BuildReleveInFile(const Releve& releve, QIODevice& file, const QString& rootName);

private:
    ProgressEvent progressEvt_;
};

} // namespace pivaro
