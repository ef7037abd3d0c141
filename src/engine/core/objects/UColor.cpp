#include "engine/core/objects/UColor.h"

UColor UColor::lerp(UColor a, UColor b, float t) {
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int ca = static_cast<int>((a.argb >> shift) & 0xffu);
        int cb = static_cast<int>((b.argb >> shift) & 0xffu);
        float c = static_cast<float>(ca) + static_cast<float>(cb - ca) * t;
        // Held to the channel's range before the conversion, which would be
        // undefined for values outside int (and lets no channel spill into
        // its neighbour); a NaN gives 0.
        int channel = 0;
        if (c >= 255.0f)
            channel = 255;
        else if (c > 0.0f)
            channel = static_cast<int>(c);
        result |= static_cast<std::uint32_t>(channel) << shift;
    }
    return UColor(result);
}
