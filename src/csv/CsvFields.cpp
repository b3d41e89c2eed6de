#include "csv/CsvFields.h"

#include "base/LibErrors.h"
#include "base/Windows1252.h"

#include <cstring>

namespace pivaro {

void CsvFields::Assign(QByteArrayView bytes, QStringView separator)
{
    Windows1252::Decode(bytes, line_);
    separatorSize_ = separator.size();
    bounds_.clear();
    bounds_.push_back(0);
    if (line_.isEmpty())
        return;
    if (separatorSize_ == 1 && separator.front().unicode() < 0x80) {
        // An ASCII separator is the same byte in the file: found in the bytes,
        // where the C library searches fast. A byte is a character, so offsets agree.
        const char cut = static_cast<char>(separator.front().unicode());
        const char* begin = bytes.data();
        const char* end = begin + bytes.size();
        for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, cut, end - p))) != nullptr; ++p)
            bounds_.push_back(p - begin + 1);
    } else if (separatorSize_ > 0) {
        const QStringView text(line_);
        for (qsizetype i = text.indexOf(separator); i >= 0; i = text.indexOf(separator, i + separatorSize_))
            bounds_.push_back(i + separatorSize_);
    }
    bounds_.push_back(line_.size() + separatorSize_);
}

QStringView CsvFields::at(qsizetype index) const
{
    if (index < 0 || index >= size())
        RaisePlatformError(PlatformError::SubscriptOutOfRange);
    const qsizetype start = bounds_[static_cast<std::size_t>(index)];
    return QStringView(line_).mid(start, bounds_[static_cast<std::size_t>(index) + 1] - separatorSize_ - start);
}

QStringList CsvFields::ToStringList() const
{
    QStringList fields;
    fields.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        fields.append(at(i).toString());
    return fields;
}

} // namespace pivaro
