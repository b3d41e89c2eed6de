/*
 * Writes texts to a stream byte by byte, with control characters turned into visible escapes.
 */
#include "common/CasePrinter.h"

#include <cstdio>

namespace pivaro::testing {

void PrintCaseText(std::string_view text, std::ostream* os)
{
    for (const char c : text) {
        // Where char is signed, the bytes of a UTF-8 "é" are negative and would pass the test
        // below 0x20; as unsigned they are 0xC3 and 0xA9 and go out unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t')
            *os << "\\t";
        else if (c == '\r')
            *os << "\\r";
        else if (c == '\n')
            *os << "\\n";
        else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            *os << escaped;
        } else
            *os << c;
    }
}

void PrintCaseTexts(const std::vector<const char*>& texts, std::ostream* os)
{
    *os << '[';
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            *os << ", ";
        PrintCaseText(texts[i], os);
    }
    *os << ']';
}

} // namespace pivaro::testing
