#include "pes/PESXmlProducer.h"

#include "base/LibErrors.h"
#include "pes/PesXmlElements.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

namespace pivaro {

namespace {

const QString kProgressTitle = QStringLiteral("Construction du fichier XML...");

// errno right after a failed file call; Qt's own code for the cases where it
// failed without one.
int FileErrno(const QFileDevice& file)
{
    if (errno != 0)
        return errno;
    switch (file.error()) {
        case QFileDevice::ResourceError: return ENOSPC;
        case QFileDevice::PermissionsError: return EACCES;
        default: break;
    }
    const QFileInfo target(file.fileName());
    if (target.exists() && !target.isWritable())
        return EACCES;
    return 0;
}

// Hands a piece of the document to the device, and empties it for the next.
void WritePiece(QIODevice& file, XmlText& piece)
{
    const QByteArrayView bytes = piece.Bytes();
    errno = 0;
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        if (const auto* fileDevice = qobject_cast<const QFileDevice*>(&file))
            RaiseFileError(fileDevice->fileName(), FileErrno(*fileDevice));
        RaisePlatformError(PlatformError::PathFileAccessError);
    }
    piece.Clear();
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
        step = 20; errno = 0;
        if (!file.open(QIODevice::WriteOnly))
            RaiseFileError(xmlFilename, FileErrno(file));
        step = 30; BuildReleveInFile(releve, file, QStringLiteral("PESFacture"));
        step = 40; errno = 0;
        if (!file.commit())
            RaiseFileError(xmlFilename, FileErrno(file));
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
