#pragma once
#include <QString>
#include <memory>

namespace pivaro {

// A document related to an invoice.
class ReferencePiece
{
public:
    qint32 TypePiece = -1;
    QString NumeroPiece;
    qint16 NumLigne = -1;
};

using ReferencePiecePtr = std::shared_ptr<ReferencePiece>;

} // namespace pivaro
