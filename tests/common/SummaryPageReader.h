#pragma once
// Reads a run's summary page back as a person sees it: the outcome, the
// failed statements and, for each converted one, its facts and table cells.
// The page is read as XML, so a markup character that escaped escaping shows.
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace pivaro::testing {

struct SummarySection
{
    QString title;     // the statement's file name
    QStringList facts; // the texts of its dd elements, in order
    QList<QStringList> rows;
    QStringList rowClasses;
    QStringList totals; // the cells of the totals row
};

struct Summary
{
    QString parseError; // empty when the page is well-formed
    QString title;
    QString outcome;
    QStringList failures; // "name : error"
    QStringList checks;   // "name : invoice and figures", of the invoices to check
    QList<SummarySection> sections;
    QStringList tags;           // every element name met
    QStringList linkAttributes; // any href or src attribute
};

inline Summary ReadSummaryPage(const QString& path)
{
    Summary page;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        page.parseError = QStringLiteral("cannot read ") + path;
        return page;
    }
    QXmlStreamReader xml(&file);
    QString part; // "thead", "tbody", "tfoot" or "failures"
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            if (xml.isEndElement() && (xml.name() == u"tbody" || xml.name() == u"tfoot" || xml.name() == u"thead"))
                part.clear();
            continue;
        }
        const QString name = xml.name().toString();
        page.tags.append(name);
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            if (attribute.name() == u"href" || attribute.name() == u"src")
                page.linkAttributes.append(attribute.value().toString());
        const QString cls = xml.attributes().value(QStringLiteral("class")).toString();
        if (name == u"title") {
            page.title = xml.readElementText();
        } else if (name == u"section" && cls == u"statement") {
            page.sections.append(SummarySection());
        } else if (name == u"section" && cls == u"failures") {
            part = QStringLiteral("failures");
        } else if (name == u"section" && cls == u"checks") {
            part = QStringLiteral("checks");
        } else if (name == u"li" && part == u"checks") {
            page.checks.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == u"p" && cls == u"outcome") {
            page.outcome = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == u"li" && part == u"failures") {
            page.failures.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == u"h2" && !page.sections.isEmpty() && page.sections.last().title.isEmpty()) {
            page.sections.last().title = xml.readElementText();
        } else if (name == u"dd" && !page.sections.isEmpty()) {
            page.sections.last().facts.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == u"thead" || name == u"tbody" || name == u"tfoot") {
            part = name;
        } else if (name == u"tr" && part == u"tbody" && !page.sections.isEmpty()) {
            page.sections.last().rows.append(QStringList());
            page.sections.last().rowClasses.append(cls);
        } else if ((name == u"td" || name == u"th") && !page.sections.isEmpty()) {
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (part == u"tbody" && !page.sections.last().rows.isEmpty())
                page.sections.last().rows.last().append(text);
            else if (part == u"tfoot")
                page.sections.last().totals.append(text);
        }
    }
    if (xml.hasError())
        page.parseError = xml.errorString() + QStringLiteral(" at line ") + QString::number(xml.lineNumber());
    return page;
}

// The text of an amount as the page writes it: "1 196,00 €" with no-break spaces.
inline QString Euros(const char* plain) { return QString::fromUtf8(plain).replace(QLatin1Char(' '), QChar(0x00A0)); }

} // namespace pivaro::testing
