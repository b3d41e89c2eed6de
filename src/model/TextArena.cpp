#include "model/TextArena.h"

#include <cstring>

namespace pivaro {

namespace {

// Characters per block: a few invoices' worth, so that a batch of invoices
// freed together frees its blocks.
constexpr qsizetype kBlockChars = 4096;
// A longer text takes its own allocation rather than most of a block.
constexpr qsizetype kLongText = 256;

} // namespace

QString TextArena::Copy(QStringView value)
{
    const qsizetype size = value.size();
    if (size == 0 || size > kLongText)
        return value.toString();
    // Each text ends with a zero, as QString::utf16() expects of its data.
    if (block_.isNull() || used_ + size + 1 > kBlockChars) {
        block_ = QString(kBlockChars, Qt::Uninitialized);
        used_ = 0;
    }
    // Written through the block's pointer, past every text handed out: the
    // block is shared with them, and nothing of theirs changes.
    char16_t* const at = block_.data_ptr().data() + used_;
    std::memcpy(at, value.utf16(), static_cast<std::size_t>(size) * sizeof(char16_t));
    at[size] = u'\0';
    used_ += size + 1;
    QString::DataPointer text = block_.data_ptr(); // one more holder of the block
    text.ptr = at;
    text.size = size;
    return QString(std::move(text));
}

} // namespace pivaro
