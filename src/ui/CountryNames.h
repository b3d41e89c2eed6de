#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace pivaro {

// The countries by their French names, with their INSEE codes: the table that
// fills REFERENTIELPAYS, which holds no names itself. France has no code (the
// empty country) and is not among them.
class CountryNames
{
public:
    static const CountryNames& Shared();

    // In French order.
    const QStringList& Names() const { return names_; }
    // The code of a name, letter case and accents ignored.
    std::optional<qint16> CodeOf(const QString& name) const;
    // The name of a code; empty when the table has none.
    QString NameOf(qint16 code) const;

private:
    CountryNames();

    QStringList names_;
    QHash<QString, qint16> codes_; // by search key
    QHash<qint16, QString> byCode_;
};

} // namespace pivaro
