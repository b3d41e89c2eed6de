#include "csv/CsvFields.h"

#include "base/LibErrors.h"

namespace pivaro {

void CsvFields::Assign(QString line, QStringView separator)
{
    line_ = std::move(line);
    separatorSize_ = separator.size();
    bounds_.clear();
    if (line_.isEmpty()) {
        bounds_.push_back(0);
        return;
    }
    bounds_.push_back(0);
    if (separatorSize_ == 1) {
        const char16_t cut = separator.front().unicode();
        const auto* text = reinterpret_cast<const char16_t*>(line_.constData());
        const qsizetype size = line_.size();
        for (qsizetype i = 0; i < size; ++i) {
            if (text[i] == cut)
                bounds_.push_back(i + 1);
        }
    } else if (separatorSize_ > 1) {
        for (qsizetype i = line_.indexOf(separator); i >= 0; i = line_.indexOf(separator, i + separatorSize_))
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
