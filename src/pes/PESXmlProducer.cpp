#include "pes/PESXmlProducer.h"

#include "base/LibErrors.h"
#include "pes/PesXmlElements.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

namespace pivaro {

namespace {

const QString kProgressTitle = QStringLiteral("Construction du fichier XML...");

// Hands a piece of the document to the device, and empties it for the next.
void WritePiece(QIODevice& file, XmlText& piece)
{
    const QByteArrayView bytes = piece.Bytes();
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        if (const auto* fileDevice = qobject_cast<const QFileDevice*>(&file))
            RaiseFileError(*fileDevice);
        RaisePlatformError(PlatformError::PathFileAccessError);
    }
    piece.Clear();
}

// A failed commit: the last bytes could not be written (a full disk), or the
// complete file could not take its final name.
[[noreturn]] void RaiseCommitError(const QSaveFile& file)
{
    if (file.error() == QFileDevice::ResourceError || file.error() == QFileDevice::RenameError)
        RaiseFileError(file);
    RaiseFileError(file.fileName(), FileAccess::Write);
}

} // namespace

void PESXmlProducer::BuildReleveFile(const Releve& releve, const QString& xmlFilename)
{
    Step step("PESXmlProducer.BuildReleveFile");
    WithTrace(step, [&] {
        // Written under a temporary name beside the target and renamed over it
        // when complete: the next step of the user's process never sees a
        // partial file, and a failure leaves an existing file as it was.
        step = 10; QSaveFile file(xmlFilename);
        // The file is made beside its final name and renamed over it: it is
        // the folder that must take it, even when the old file may be written.
        step = 20;
        if (!file.open(QIODevice::WriteOnly))
            RaiseFileError(xmlFilename, QFileInfo::exists(xmlFilename) ? FileAccess::Rename : FileAccess::Write);
        step = 30; BuildReleveInFile(releve, file, QStringLiteral("PESFacture"));
        // Qt's commit takes the file to its name even when its last flush fails
        // (a full disk): the file's own error is checked before.
        step = 40;
        if (!file.flush() || file.error() != QFileDevice::NoError)
            RaiseFileError(file);
        step = 50;
        if (!file.commit())
            RaiseCommitError(file);
    });
}

void PESXmlProducer::BuildReleveInFile(const Releve& releve, QIODevice& file, const QString& rootName)
{
    Step step("PESXmlProducer.BuildReleveInFile");
    WithTrace(step, [&] {
        XmlText piece;
        PesXmlElements::Writer writer;
        step = 10; progressEvt_.ReportProgress(kProgressTitle, 0);
        step = 20; piece.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        WritePiece(file, piece);
        const QByteArray root = rootName.toUtf8();
        step = 30; piece.Start(root);
        WritePiece(file, piece);
        step = 40; writer.WriteReleveHeader(piece, releve);
        WritePiece(file, piece);
        step = 50; progressEvt_.ReportProgress(kProgressTitle, 10);
        step = 60; const qsizetype count = releve.Factures().Count();
        const qsizetype increment = count > 0 ? 90 / count : 0;
        qsizetype progress = 10;
        step = 70;
        for (const FacturePtr& facture : releve.Factures()) {
            if (!facture)
                RaisePlatformError(PlatformError::ObjectNotSet);
            writer.WriteFacture(piece, *facture, "FactureIndiv");
            piece.Raw("\n");
            WritePiece(file, piece);
            progress += increment;
            progressEvt_.ReportProgress(kProgressTitle, static_cast<double>(progress));
        }
        step = 80; piece.End(root);
        WritePiece(file, piece);
        step = 90; progressEvt_.ReportProgress(kProgressTitle, 100);
    });
}

} // namespace pivaro
