#pragma once
#include "ui/directory/DirectoryCandidate.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace pivaro {

// Reads the JSON answer of the directory's "/search": every result's matching
// establishments (its head office when none matches), the one of the SIRET
// searched for first and the closed ones last. Absent or null members are
// empty; control characters in a value become blanks.
class DirectoryAnswer
{
public:
    // More would be no help to choose from, and the answer is untrusted.
    static constexpr int MaxCandidates = 100;

    // Absent when the body is not the documented answer.
    static std::optional<DirectoryCandidates> Parse(const QByteArray& body, const QString& siret);

    // The error text of a refused request ({"erreur": "..."}), empty when there is none.
    static QString Error(const QByteArray& body);
};

} // namespace pivaro
