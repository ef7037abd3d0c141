#include "common/NumberText.h"

std::string NumberText::withThousands(long long value, std::string_view separator) {
    // The digits of the magnitude, unsigned so that the most negative value
    // has one too.
    const bool bNegative = value < 0;
    unsigned long long magnitude = static_cast<unsigned long long>(value);
    if (bNegative)
        magnitude = 0 - magnitude;
    std::string text = std::to_string(magnitude);
    for (std::size_t n = 3; text.size() > n; n += 3 + separator.size())
        text.insert(text.size() - n, separator);
    return bNegative ? "-" + text : text;
}
