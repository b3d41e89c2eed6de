#pragma once
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pivaro::testing {

// xmllint's verdict on a file: empty when it passes, its messages otherwise.
inline QString XmllintErrors(const QStringList& arguments)
{
    QProcess xmllint;
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    xmllint.start(QStringLiteral("xmllint"), arguments);
    if (!xmllint.waitForFinished(300000))
        return QStringLiteral("xmllint did not finish: ") + xmllint.errorString();
    if (xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0)
        return QString();
    return QString::fromLocal8Bit(xmllint.readAll()).left(2000);
}

// Every XML file the tests write is well-formed and passes the project's schema;
// PIVARO_PES_XSD names a further schema to check it against by hand.
inline void ExpectValidPesFile(const QString& path)
{
    EXPECT_EQ(XmllintErrors({QStringLiteral("--noout"), path}), QString()) << path.toStdString();
    const QString schema = QStringLiteral(PIVARO_TEST_DIR "/pes/pivaro-pes.xsd");
    EXPECT_EQ(XmllintErrors({QStringLiteral("--noout"), QStringLiteral("--schema"), schema, path}), QString())
        << path.toStdString();
    const QString extra = qEnvironmentVariable("PIVARO_PES_XSD");
    if (!extra.isEmpty()) {
        EXPECT_EQ(XmllintErrors({QStringLiteral("--noout"), QStringLiteral("--schema"), extra, path}), QString())
            << path.toStdString() << " against " << extra.toStdString();
    }
}

} // namespace pivaro::testing
