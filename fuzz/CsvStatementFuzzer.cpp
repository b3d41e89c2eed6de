// A statement file through the reader: format detection, then the builder it
// chose (or the one that the first byte forces), on a reference database in a
// temporary folder; a statement read without failure must give well-formed XML.
#include "FuzzSupport.h"
#include "builders/AmexReleveBuilder.h"
#include "builders/BnpReleveBuilder.h"
#include "builders/CsvFormatDetector.h"
#include "csv/CsvParser.h"
#include "pes/PesXmlElements.h"
#include "pes/PesXmlText.h"
#include "store/Connection.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

using namespace pivaro;

namespace {

// The demo's reference data; the suppliers that a statement adds are taken
// out again after each input, so every input meets the same database.
class Workspace
{
public:
    Workspace()
        : dir_((QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath())
               + QStringLiteral("/pivaro-fuzz-XXXXXX"))
    {
        if (!dir_.isValid())
            fuzz::Fail("no temporary folder");
        database_ = dir_.filePath(QStringLiteral("pivaro.mdb"));
        statement_ = dir_.filePath(QStringLiteral("releve.csv"));
        Schema::CreateDatabase(database_);
        QFile reference(QStringLiteral(PIVARO_SOURCE_DIR "/samples/reference.sql"));
        if (!reference.open(QIODevice::ReadOnly))
            fuzz::Fail("samples/reference.sql cannot be read");
        if (sqlite3_open_v2(QFile::encodeName(database_).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_exec(db_, reference.readAll().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fuzz::Fail("reference data not loaded");
        baseline_ = LastId();
        Connection::Shared().Connect(database_);
    }
    ~Workspace()
    {
        Connection::Shared().Disconnect();
        sqlite3_close(db_);
    }

    QString Statement(const QByteArray& bytes) const
    {
        QFile file(statement_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            fuzz::Fail("the statement cannot be written");
        return statement_;
    }

    void ForgetAddedParties()
    {
        if (LastId() == baseline_)
            return;
        const QByteArray sql = "DELETE FROM TIERS WHERE TS_ID > " + QByteArray::number(baseline_);
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fuzz::Fail("added parties not removed");
    }

private:
    qint64 LastId() const
    {
        sqlite3_stmt* stmt = nullptr;
        qint64 id = -1;
        if (sqlite3_prepare_v2(db_, "SELECT coalesce(max(TS_ID), 0) FROM TIERS", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            id = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        if (id < 0)
            fuzz::Fail("TIERS cannot be read");
        return id;
    }

    QTemporaryDir dir_;
    QString database_;
    QString statement_;
    sqlite3* db_ = nullptr;
    qint64 baseline_ = 0;
};

IReleveBuilderPtr ForcedBuilder(std::uint8_t mode)
{
    switch (mode % 3) {
        case 1: return std::make_shared<AmexReleveBuilder>();
        case 2: return std::make_shared<BnpReleveBuilder>();
        default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Workspace workspace;
    if (size == 0)
        return 0;
    const QString file = workspace.Statement(fuzz::Bytes(data + 1, size - 1));
    const auto log = std::make_shared<LogEvents>(); // nobody listens: the report is not under test

    IReleveBuilderPtr builder = ForcedBuilder(data[0]);
    if (!builder) {
        CsvFormatDetector detector;
        detector.SetLogEvts(log);
        // 513: not recognised (the 515 is in the report).
        if (!fuzz::EndsNormallyOrWith({ErrorNumber::CsvParseFailed}, [&] { detector.Detecte(file); }))
            return 0;
        builder = detector.GetReleveBuilder();
        if (!builder)
            return 0; // an empty file
    }
    auto parser = std::make_shared<CsvParser>();
    parser->SetLogEvts(log);
    builder->SetCsvParser(parser);
    // Whatever a line holds, the builder turns it into a logged error and 513.
    const bool read = fuzz::EndsNormallyOrWith({ErrorNumber::CsvParseFailed}, [&] { parser->Parse(file); });
    const RelevePtr releve = builder->GetReleve();
    if (read) {
        if (!releve)
            fuzz::Fail("a statement read without failure has no Releve");
        QString xml;
        fuzz::EndsNormallyOrWith({},
                                 [&] { xml = PesXmlElements::BuildReleveXML(*releve, QStringLiteral("PESFacture")); });
        fuzz::CheckWellFormed(PesXmlText::AToUTF8(xml));
    }
    workspace.ForgetAddedParties();
    return 0;
}
