#include "builders/CsvFormatDetector.h"

#include "base/LibErrors.h"
#include "base/LibFileUtils.h"
#include "builders/AmexReleveBuilder.h"
#include "builders/BnpReleveBuilder.h"

#include <QFileInfo>

namespace pivaro {

namespace {

// Every BNP record has 123 fields, whatever its first one holds.
constexpr qsizetype kChampsBnp = 123;

} // namespace

CsvFormatDetector::CsvFormatDetector()
    : myCsvParser(std::make_shared<CsvParser>()), logEvts_(std::make_shared<LogEvents>())
{
    parserSubscription_ = myCsvParser->AddListener(this);
}

CsvFormatDetector::~CsvFormatDetector() = default;

void CsvFormatDetector::Detecte(const QString& csvFileName)
{
    Step step("CsvFormatDetector.Detecte");
    WithTrace(step, [&] {
        step = 20; builder_.reset();
        lineRead_ = false;
        QString folder;
        QString name;
        LibFileUtils::SplitFilePath(csvFileName, folder, name);
        step = 30; logEvts_->raise_LogInfo(QString(), QStringLiteral("Détection du format de ") + name);
        step = 40; myCsvParser->SetLogEvts(logEvts_);
        step = 50; myCsvParser->FieldsSeparator = QStringLiteral(";");
        step = 60; myCsvParser->Parse(csvFileName);
        step = 70;
        // An empty file has no first line to tell its issuer: refused like an unknown one.
        if (!lineRead_)
            RefuseEmptyFile();
    });
}

void CsvFormatDetector::RefuseEmptyFile()
{
    // The report reads as for an unknown first line: the line handler's refusal.
    Step refusal("CsvFormatDetector.myCsvParser__ReadLine");
    refusal = 100;
    try {
        RaiseProgramError(ErrorNumber::CsvFormatUnknown);
    } catch (...) {
        LogCurrentError(*logEvts_, refusal, QString());
    }
    RaiseProgramError(ErrorNumber::CsvParseFailed);
}

void CsvFormatDetector::OnReadLine(qint32, const CsvFields& lineContent)
{
    Step step("CsvFormatDetector.myCsvParser__ReadLine");
    try {
        step = 20; lineRead_ = true;
        const QStringView first = lineContent.At(0);
        if (first == QLatin1String("SEQUENCE_ID")) {
            step = 30; logEvts_->raise_LogInfo(QString(), QStringLiteral("Fichier Csv AMEX détecté."));
            step = 40; builder_ = std::make_shared<AmexReleveBuilder>();
        } else {
            step = 50;
            if (first == u"Numéro de fichier" || lineContent.Count() == kChampsBnp) {
                step = 60; logEvts_->raise_LogInfo(QString(), QStringLiteral("Fichier Csv BNP détecté."));
                step = 70; builder_ = std::make_shared<BnpReleveBuilder>();
            } else {
                step = 90; builder_.reset();
                step = 100; RaiseProgramError(ErrorNumber::CsvFormatUnknown);
            }
        }
        // A file saved by another tool than the issuer's: the report says how it is read.
        step = 110;
        for (const QString& note : myCsvParser->Dialect().Notes(QFileInfo(myCsvParser->filename()).fileName()))
            logEvts_->raise_LogInfo(QString(), note);
        // Silenced before it is cancelled: its interruption message must not reach the report.
        step = 120; myCsvParser->SetLogEvts(std::make_shared<LogEvents>());
        step = 130; myCsvParser->Cancel = true;
    } catch (...) {
        myCsvParser->SetLogEvts(std::make_shared<LogEvents>());
        myCsvParser->Cancel = true;
        myCsvParser->ErrorOccurs = true;
        try {
            LogCurrentError(*logEvts_, step, QString());
        } catch (...) {
            // A failing listener must not escape the handler; the flags fail the parse.
        }
    }
}

} // namespace pivaro
