#pragma once
// Shared by the builder and detector tests: a reference database in a
// temporary folder, statement files in Windows-1252 with CR LF, and a
// recording of the report lines.
#include "base/LibErrors.h"
#include "base/LogEvents.h"
#include "base/Windows1252.h"
#include "builders/IReleveBuilder.h"
#include "csv/CsvParser.h"
#include "store/Connection.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace pivaro::testing {

// One report line per event: "I ", "W " or "E " then the message.
class RecordingLog : public LogListener
{
public:
    struct Entry
    {
        char level;
        QString source;
        QString message;
    };

    void LogInfo(const QString& source, const QString& message) override { entries.push_back({'I', source, message}); }
    void LogWarning(const QString& source, const QString& message) override
    {
        entries.push_back({'W', source, message});
    }
    void LogError(const QString& source, const QString& message) override { entries.push_back({'E', source, message}); }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const Entry& e : entries)
            lines.push_back(std::string(1, e.level) + ' ' + e.message.toStdString());
        return lines;
    }
    // The trace of the first error whose message starts with `start`.
    QString SourceOf(const QString& start) const
    {
        for (const Entry& e : entries)
            if (e.level == 'E' && e.message.startsWith(start))
                return e.source;
        return QStringLiteral("<no such error>");
    }

    std::vector<Entry> entries;
};

// A statement line of `count` empty fields, set column by column.
class Line
{
public:
    explicit Line(int count) { fields_.resize(count); }
    Line& Set(int column, const QString& value)
    {
        fields_[column] = value;
        return *this;
    }
    Line& Set(int column, const char* value) { return Set(column, QString::fromUtf8(value)); }
    QString Text() const { return fields_.join(QLatin1Char(';')); }

private:
    QStringList fields_;
};

inline QByteArray CsvBytes(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return Windows1252::Encode(text);
}

inline QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// A new reference database in a temporary folder, open on the shared Connection.
class ReferenceDatabase
{
public:
    ReferenceDatabase()
    {
        path_ = dir_.filePath(QStringLiteral("pivaro.mdb"));
        Schema::CreateDatabase(path_);
        Connection::Shared().Connect(path_);
    }
    ~ReferenceDatabase() { Connection::Shared().Disconnect(); }

    QString Folder() const { return dir_.path(); }

    static TiersPtr Add(qint32 type, const QString& nom, const QString& siret, const QString& rcs,
                        bool withAddress = true)
    {
        auto t = std::make_shared<Tiers>();
        t->typTiers = type;
        t->Nom = nom;
        t->Siret = siret;
        t->RCS = rcs;
        if (withAddress) {
            t->Adresse().Adr1 = QStringLiteral("1 place de la Mairie");
            t->Adresse().CP = QStringLiteral("75001");
            t->Adresse().Ville = QStringLiteral("Paris");
        }
        Connection::Shared().AddTiers(*t);
        return t;
    }
    // A complete issuer and public body.
    static void AddEmetteurEtCollectivite()
    {
        Add(TypTiersEmetteur, QStringLiteral("Banque Emettrice"), QStringLiteral("11111111111111"),
            QStringLiteral("B 111"));
        Add(TypTiersCollectivite, QStringLiteral("Commune de Test"), QStringLiteral("22222222222222"), QString());
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

// The outcome of one parse of a statement file by a builder.
struct ParseOutcome
{
    qint32 error = 0; // 0: Parse returned normally
    QString source;
    RelevePtr releve;
};

inline ParseOutcome ParseWith(IReleveBuilder& builder, const QString& file, RecordingLog& log)
{
    auto evts = std::make_shared<LogEvents>();
    const Subscription listening = evts->Attach(&log);
    auto parser = std::make_shared<CsvParser>();
    parser->SetLogEvts(evts);
    builder.SetCsvParser(parser);
    ParseOutcome outcome;
    try {
        parser->Parse(file);
    } catch (const PivaroError& e) {
        outcome.error = e.Number;
        outcome.source = e.Source;
    }
    outcome.releve = builder.GetReleve();
    return outcome;
}

} // namespace pivaro::testing
