/*
 * Checks an XML file against the part of XML Schema that the tests need, and gathers messages
 * instead of stopping at the first. ReadTree loads the schema as a tree, while the document is
 * streamed with one frame per open element. A start tag finds its declaration through its parent's
 * type and has its attributes checked; the end tag checks the value or the order of the children.
 * Content models are matched by following every position reachable so far, so a choice or
 * repetition needs no backtracking. Complex types are prepared when first met in the document.
 */
#include "common/XmlCheck.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace pivaro::testing {

namespace {

// The schema file as a tree; the checked document is streamed, so that a
// file of a hundred thousand invoices costs no more than its widest element.
struct Node
{
    QString name; // local name
    QHash<QString, QString> attributes;
    QList<std::shared_ptr<Node>> children;
    // Used to point to the schema line of a construct that the check does not support.
    qint64 line = 0;

    QString Attribute(const char* key, const char* fallback = "") const
    {
        return attributes.value(QString::fromUtf8(key), QString::fromUtf8(fallback));
    }
};
using NodePtr = std::shared_ptr<Node>;

QString ReaderError(const QString& path, const QXmlStreamReader& reader)
{
    return QStringLiteral("%1:%2: %3").arg(path).arg(reader.lineNumber()).arg(reader.errorString());
}

// The last entry of `open` is the parent of the next element. A null result comes with the reason
// in `error`.
NodePtr ReadTree(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return nullptr;
    }
    QXmlStreamReader reader(&file);
    NodePtr root;
    QList<NodePtr> open;
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        if (reader.isStartElement()) {
            auto node = std::make_shared<Node>();
            node->name = reader.name().toString();
            node->line = reader.lineNumber();
            // Names are kept without their prefix.
            for (const QXmlStreamAttribute& a : reader.attributes())
                node->attributes.insert(a.name().toString(), a.value().toString());
            if (open.isEmpty())
                root = node;
            else
                open.last()->children.append(node);
            open.append(node);
        } else if (reader.isEndElement()) {
            open.removeLast();
        }
    }
    if (reader.hasError()) {
        error = ReaderError(path, reader);
        return nullptr;
    }
    return root;
}

// A content model: an element, a sequence or a choice, with its occurrences.
struct Particle
{
    enum Kind { Element, Sequence, Choice } kind = Element;
    // Comparing numbers instead of strings keeps the matching of long child lists cheap.
    int name = -1; // an element's, as an index into the names met
    int min = 1;
    int max = 1; // -1: unbounded
    std::vector<Particle> parts;
};

using Positions = std::vector<int>; // sorted, each once

// Both inputs must be sorted; the result is again sorted without duplicates, which Contains relies
// on.
Positions Union(const Positions& a, const Positions& b)
{
    Positions out;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// Where the children `names` can stand after `particle` matched once from any of `starts`.
Positions Advance(const Particle& particle, const Positions& starts, const std::vector<int>& names);

// Matches the particle exactly once and ignores its occurrence bounds, which are the work of
// Advance. An element moves each fitting start one further: for the children A, B, A and the
// starts 0 and 2, the element A gives 1 and 3. An empty result means no match.
Positions Once(const Particle& particle, const Positions& starts, const std::vector<int>& names)
{
    Positions out;
    switch (particle.kind) {
        case Particle::Element:
            for (const int s : starts)
                if (s < static_cast<int>(names.size()) && names[static_cast<std::size_t>(s)] == particle.name)
                    out.push_back(s + 1);
            break;
        case Particle::Sequence:
            // The end positions of one part are the starts of the next. A sequence without parts
            // matches nothing and stays where it is.
            out = starts;
            for (const Particle& part : particle.parts)
                out = Advance(part, out, names);
            break;
        case Particle::Choice:
            // Every branch begins at the same starts, and all the ends are kept, since only what
            // follows can tell which branch was right.
            for (const Particle& part : particle.parts)
                out = Union(out, Advance(part, starts, names));
            break;
    }
    return out;
}

// Repeats Once and keeps the positions reached from the min-th round on. For A with min 1 and no
// upper bound over the children A, A, B from 0, the rounds give 1, then 2, then nothing, and the
// result is 1 and 2.
Positions Advance(const Particle& particle, const Positions& starts, const std::vector<int>& names)
{
    // With a minimum of zero, skipping the particle is a match too, so the starts themselves
    // count.
    Positions reached = particle.min == 0 ? starts : Positions();
    Positions current = starts;
    for (int i = 1; particle.max < 0 || i <= particle.max; ++i) {
        current = Once(particle, current, names);
        if (current.empty())
            break;
        if (i >= particle.min) {
            const Positions grown = Union(reached, current);
            // The union can only grow, so an equal size means an equal set. Without this stop, an
            // unbounded sequence of optional elements would loop for ever, because its rounds keep
            // returning their own starts.
            if (grown.size() == reached.size() && i > particle.min)
                break; // nothing new: a part that matches nothing, repeated
            reached = grown;
        }
    }
    return reached;
}

// The prefix is compared as written, so a schema has to use xs: for the built-in types and name
// its own types without a prefix.
bool IsBuiltIn(const QString& type) { return type.startsWith(QLatin1String("xs:")); }

// A complex type made ready: its content model, the declarations of its
// children by name and its attributes with their types.
struct ComplexType
{
    Particle model;
    // When false, the element may hold no child elements at all.
    bool hasModel = false;
    // Keyed by the numbers of NameIndex. One declaration per name is enough, because XML Schema
    // demands that elements of the same name in one content model have the same type.
    QHash<int, NodePtr> children;
    QHash<QString, QString> attributes;
    QStringList required;
};

// Holds the schema's declarations and the errors of one check. The constructor and Check write to
// the same list, so an instance is meant for one document: a second Check would return the first
// one's messages as well.
class Schema
{
public:
    // Indexes the top-level declarations by name so that they may refer to each other in any
    // order. Other constructs at this level, such as an import, are reported.
    explicit Schema(const NodePtr& root)
    {
        for (const NodePtr& child : root->children) {
            const QString name = child->Attribute("name");
            if (child->name == QLatin1String("simpleType"))
                simpleTypes_.insert(name, child);
            else if (child->name == QLatin1String("complexType"))
                complexTypes_.insert(name, child);
            else if (child->name == QLatin1String("element"))
                elements_.insert(name, child);
            else if (child->name != QLatin1String("annotation"))
                Unsupported(*child);
        }
    }

    // Keeps a stack of frames, one per open element, so memory follows the depth and the number of
    // children of the open elements, not the size of the file.
    QStringList Check(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {path + QStringLiteral(": ") + file.errorString()};
        QXmlStreamReader reader(&file);
        struct Open
        {
            QString name;
            qint64 line;
            // Null for an element the schema does not allow at its place.
            NodePtr declaration;
            const ComplexType* type; // null for a simple value
            QString simpleType;
            std::vector<int> children;
            QString text;
        };
        std::vector<Open> open;
        while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
            if (reader.isStartElement()) {
                const QString name = reader.name().toString();
                const qint64 line = reader.lineNumber();
                NodePtr declaration;
                if (open.empty()) {
                    // Any top-level element of the schema may be the root of the document.
                    declaration = elements_.value(name);
                } else {
                    Open& parent = open.back();
                    // Recorded before the declaration is known: a child that is not allowed must
                    // also count when the parent's content model is checked at its end tag.
                    parent.children.push_back(NameIndex(name));
                    if (parent.type)
                        declaration = parent.type->children.value(parent.children.back());
                }
                Open frame{name, line, declaration, nullptr, QString(), {}, QString()};
                if (!declaration) {
                    // Only the topmost unknown element is reported; what lies inside it has no
                    // declaration either and would merely repeat the message.
                    if (open.empty() || open.back().declaration)
                        Fail(line, name, QStringLiteral("not allowed here"));
                } else if (const NodePtr complex = ComplexTypeOf(*declaration, frame.simpleType)) {
                    // The pointer stays valid while prepared_ grows, because the table holds
                    // shared pointers and not the types themselves.
                    frame.type = &Prepared(complex);
                    CheckAttributes(line, name, *frame.type, reader.attributes());
                } else if (!reader.attributes().isEmpty()) {
                    Fail(line, name, QStringLiteral("a simple value carries no attributes"));
                }
                open.push_back(std::move(frame));
            } else if (reader.isCharacters() && !reader.isWhitespace() && !open.empty()) {
                // Appended because the reader may deliver one text in several pieces, for instance
                // around a comment. Blank pieces are left out above, or the indentation between
                // elements would count as text in Close.
                open.back().text += reader.text();
            } else if (reader.isEndElement()) {
                Close(open.back());
                open.pop_back();
            }
        }
        // Elements still open at a reading error are never closed, so their children and values go
        // unchecked. This message is added directly and appears even when Fail has reached its
        // limit.
        if (reader.hasError())
            errors_.append(ReaderError(path, reader));
        return errors_;
    }

private:
    // A template because the frame type is local to Check and cannot be named here.
    template <typename Frame> void Close(const Frame& e)
    {
        // The start tag has already dealt with an element without declaration.
        if (!e.declaration)
            return;
        if (!e.type) {
            if (!e.children.empty())
                Fail(e.line, e.name, QStringLiteral("a simple value holds no elements"));
            CheckValue(e.line, e.name, e.text, e.simpleType);
            return;
        }
        if (!e.text.isEmpty())
            Fail(e.line, e.name, QStringLiteral("text where only elements may stand: ") + e.text.left(40));
        // The children fit when the model, started before the first one, can end after the last.
        // For A followed by an optional B, the children A, B give the ends 1 and 2, and 2 is their
        // number. With B alone, A matches nowhere and the set is empty.
        const bool complete =
            e.type->hasModel ? Contains(Advance(e.type->model, {0}, e.children), static_cast<int>(e.children.size()))
                             : e.children.empty();
        if (!complete) {
            QStringList names;
            for (const int n : e.children)
                names.append(names_.at(n));
            Fail(e.line, e.name,
                 QStringLiteral("children out of order or number: ") + names.join(QLatin1Char(',')).left(300));
        }
    }

    static bool Contains(const Positions& positions, int p)
    {
        return std::binary_search(positions.begin(), positions.end(), p);
    }

    // Gives a name the same number in the schema and in the document. A name the schema does not
    // know gets a new number, which equals that of no compiled element.
    int NameIndex(const QString& name)
    {
        const auto found = nameIndex_.constFind(name);
        if (found != nameIndex_.cend())
            return *found;
        names_.append(name);
        return nameIndex_[name] = static_cast<int>(names_.size() - 1);
    }

    void Fail(qint64 line, const QString& element, const QString& message)
    {
        // The limit keeps the report of a badly broken file readable. Schema messages count
        // towards it but are not held back by it.
        if (errors_.size() < 20)
            errors_.append(QStringLiteral("line %1: <%2>: %3").arg(line).arg(element, message));
    }
    void Unsupported(const Node& construct)
    {
        // Reported as an error so that a rule left unchecked does not pass for a rule that is met.
        errors_.append(
            QStringLiteral("schema line %1: xs:%2 is not read by this check").arg(construct.line).arg(construct.name));
    }

    // The complex type of an element declaration (named or inline), or null for a simple one.
    NodePtr ComplexTypeOf(const Node& declaration, QString& simpleType)
    {
        const QString type = declaration.Attribute("type");
        if (!type.isEmpty()) {
            if (NodePtr complex = complexTypes_.value(type))
                return complex;
            // A name that is no complex type is taken for a simple one without looking it up;
            // CheckValue reports it if it is unknown.
            simpleType = type;
            return nullptr;
        }
        for (const NodePtr& child : declaration.children)
            if (child->name == QLatin1String("complexType"))
                return child;
        // A declaration with neither a type name nor an inline complex type is read as plain text.
        simpleType = QStringLiteral("xs:string");
        return nullptr;
    }

    // Builds the type at its first use and returns the stored one afterwards. Types that the
    // document never uses are not compiled, so unsupported constructs inside them are not
    // reported.
    const ComplexType& Prepared(const NodePtr& complex)
    {
        const auto found = prepared_.constFind(complex.get());
        if (found != prepared_.cend())
            return **found;
        auto type = std::make_shared<ComplexType>();
        for (const NodePtr& child : complex->children) {
            if (child->name == QLatin1String("attribute")) {
                const QString name = child->Attribute("name");
                type->attributes.insert(name, child->Attribute("type", "xs:string"));
                if (child->Attribute("use") == QLatin1String("required"))
                    type->required.append(name);
            } else if (child->name == QLatin1String("sequence") || child->name == QLatin1String("choice")) {
                type->model = Compile(*child, *type);
                type->hasModel = true;
            } else if (child->name != QLatin1String("annotation")) {
                Unsupported(*child);
            }
        }
        // Compile records the declarations of the children without preparing their types, so a
        // type that contains itself causes no endless recursion.
        prepared_.insert(complex.get(), type);
        return *type;
    }

    // Turns a schema node and its descendants into particles, and enters each element found at any
    // depth into the type's children. The start tags need that flat table, the end tags the nested
    // model.
    Particle Compile(const Node& node, ComplexType& type)
    {
        Particle p;
        p.min = node.Attribute("minOccurs", "1").toInt();
        const QString max = node.Attribute("maxOccurs", "1");
        // minOccurs="0" with maxOccurs="unbounded" becomes min 0 and max -1; both are 1 when
        // absent.
        p.max = max == QLatin1String("unbounded") ? -1 : max.toInt();
        if (node.name == QLatin1String("element")) {
            const QString name = node.Attribute("name");
            // An element that refers to another declaration has no name of its own and is reported
            // here.
            if (name.isEmpty())
                Unsupported(node);
            p.kind = Particle::Element;
            p.name = NameIndex(name);
            // The copy shares its child nodes with the original, so an inline complex type keeps
            // the address under which Prepared stores it.
            type.children.insert(p.name, std::make_shared<Node>(node));
        } else if (node.name == QLatin1String("sequence") || node.name == QLatin1String("choice")) {
            p.kind = node.name == QLatin1String("choice") ? Particle::Choice : Particle::Sequence;
            for (const NodePtr& child : node.children)
                if (child->name != QLatin1String("annotation"))
                    p.parts.push_back(Compile(*child, type));
        } else {
            Unsupported(node);
        }
        return p;
    }

    void CheckAttributes(qint64 line, const QString& element, const ComplexType& type,
                         const QXmlStreamAttributes& attributes)
    {
        for (const QString& name : type.required)
            if (!attributes.hasAttribute(name))
                Fail(line, element, QStringLiteral("attribute %1 missing").arg(name));
        for (const QXmlStreamAttribute& a : attributes) {
            // Prefixed attributes (xsi:schemaLocation and the like) are not the schema's.
            if (!a.prefix().isEmpty())
                continue;
            const QString name = a.name().toString();
            if (!type.attributes.contains(name))
                Fail(line, element, QStringLiteral("attribute %1 not allowed").arg(name));
            else
                CheckValue(line, element, a.value().toString(), type.attributes.value(name));
        }
    }

    // Follows a simple type down to its built-in base. A value must satisfy each restriction on
    // the way: the recursion checks the base first, then the facets of this step are applied.
    void CheckValue(qint64 line, const QString& element, const QString& value, const QString& type)
    {
        if (IsBuiltIn(type)) {
            if (!BuiltInAccepts(type.mid(3), value))
                Fail(line, element, QStringLiteral("\"%1\" is not a %2").arg(value, type));
            return;
        }
        const NodePtr simple = simpleTypes_.value(type);
        if (!simple) {
            Fail(line, element, QStringLiteral("unknown type ") + type);
            return;
        }
        for (const NodePtr& restriction : simple->children) {
            if (restriction->name == QLatin1String("annotation"))
                continue;
            // Lists and unions of simple types end up here.
            if (restriction->name != QLatin1String("restriction")) {
                Unsupported(*restriction);
                continue;
            }
            CheckValue(line, element, value, restriction->Attribute("base"));
            CheckFacets(line, element, value, type, *restriction);
        }
    }

    void CheckFacets(qint64 line, const QString& element, const QString& value, const QString& type,
                     const Node& restriction)
    {
        QStringList patterns;
        QStringList enumeration;
        // XML Schema counts characters, while a QString counts UTF-16 units; a character outside
        // the basic plane is one here and two there.
        const qsizetype length = value.toUcs4().size();
        for (const NodePtr& facet : restriction.children) {
            const QString v = facet->Attribute("value");
            if (facet->name == QLatin1String("pattern")) {
                patterns.append(v);
            } else if (facet->name == QLatin1String("enumeration")) {
                enumeration.append(v);
            } else if (facet->name == QLatin1String("maxLength")) {
                if (length > v.toLongLong())
                    Fail(line, element, QStringLiteral("\"%1\" is longer than %2 (%3)").arg(value, v, type));
            } else if (facet->name == QLatin1String("minLength")) {
                if (length < v.toLongLong())
                    Fail(line, element, QStringLiteral("\"%1\" is shorter than %2 (%3)").arg(value, v, type));
            } else if (facet->name != QLatin1String("annotation")) {
                Unsupported(*facet);
            }
        }
        // The patterns of one step are alternatives, each matching the whole value.
        if (!patterns.isEmpty()) {
            // The patterns A and B become ^(?:(?:A)|(?:B))$. The inner groups keep an alternation
            // within one pattern apart from its neighbours, and the outer one makes the anchors
            // apply to all of them.
            const QString joined = patterns.join(QStringLiteral(")|(?:"));
            // Compiled expressions are kept by their text, since the same type is checked for a
            // great many values.
            auto found = patterns_.find(joined);
            if (found == patterns_.end())
                found = patterns_.insert(
                    joined, QRegularExpression(QStringLiteral("^(?:(?:") + joined + QStringLiteral("))$")));
            if (!found->isValid())
                Fail(line, element, QStringLiteral("pattern not read: ") + joined);
            else if (!found->match(value).hasMatch())
                Fail(line, element, QStringLiteral("\"%1\" does not match the pattern of %2").arg(value, type));
        }
        // Tested after the loop because the values are alternatives: matching one is enough, and a
        // restriction without any sets no limit.
        if (!enumeration.isEmpty() && !enumeration.contains(value))
            Fail(line, element, QStringLiteral("\"%1\" is none of the values of %2").arg(value, type));
    }

    // Takes the type's name without its prefix.
    static bool BuiltInAccepts(const QString& type, const QString& value)
    {
        if (type == QLatin1String("string"))
            return true;
        if (type == QLatin1String("date")) {
            static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d\\d)-(\\d\\d)(Z|[+-]\\d\\d:\\d\\d)?$"));
            const QRegularExpressionMatch m = form.match(value);
            // The form alone would accept 2024-02-30; QDate refuses days that do not exist.
            return m.hasMatch() && QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
        }
        if (type == QLatin1String("integer")) {
            static const QRegularExpression form(QStringLiteral("^[+-]?\\d+$"));
            return form.match(value).hasMatch();
        }
        if (type == QLatin1String("decimal")) {
            // Accepts 12, 12.5, 5. and .5 with an optional sign, but neither a lone point nor a
            // decimal comma.
            static const QRegularExpression form(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
            return form.match(value).hasMatch();
        }
        // A built-in type not handled above accepts nothing, so its use shows up as an error.
        return false;
    }

    QHash<QString, NodePtr> simpleTypes_;
    QHash<QString, NodePtr> complexTypes_;
    QHash<QString, NodePtr> elements_;
    // The keys are addresses of schema nodes, which the declarations held by this object keep
    // alive.
    QHash<const Node*, std::shared_ptr<ComplexType>> prepared_;
    QHash<QString, QRegularExpression> patterns_;
    QHash<QString, int> nameIndex_;
    // The reverse of nameIndex_: the name numbered n stands at position n, for use in messages.
    QStringList names_;
    QStringList errors_;
};

} // namespace

QString WellFormednessErrors(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return path + QStringLiteral(": ") + file.errorString();
    QXmlStreamReader reader(&file);
    // Reading through to the end is the whole check; the reader records the first error it meets.
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
    }
    return reader.hasError() ? ReaderError(path, reader) : QString();
}

QString SchemaErrors(const QString& schema, const QString& path)
{
    QString error;
    // A schema that cannot be read gives its own error, and the document is then not opened.
    const NodePtr schemaRoot = ReadTree(schema, error);
    if (!schemaRoot)
        return error;
    return Schema(schemaRoot).Check(path).join(QLatin1Char('\n'));
}

void ExpectValidPesFile(const QString& path)
{
    // Expectations rather than assertions, so one run shows the messages of all the checks.
    EXPECT_EQ(WellFormednessErrors(path), QString()) << path.toStdString();
    const QString schema = QStringLiteral(PIVARO_TEST_DIR "/pes/pivaro-pes.xsd");
    EXPECT_EQ(SchemaErrors(schema, path), QString()) << path.toStdString();
    // Names an optional further schema; when the variable is set, the file has to satisfy both.
    const QString extra = qEnvironmentVariable("PIVARO_PES_XSD");
    if (!extra.isEmpty()) {
        EXPECT_EQ(SchemaErrors(extra, path), QString()) << path.toStdString() << " against " << extra.toStdString();
    }
}

} // namespace pivaro::testing
