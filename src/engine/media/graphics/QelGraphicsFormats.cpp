// Pixel-format names, bits per pixel and colour masks, shared by the log
// lines, the back-buffer depth and the texture clearing.
#include "engine/media/graphics/QelGraphics.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/Logger.h"

namespace {

// Maps a D3DFORMAT to its name, its depth in bits or the mask of its colour bits by walking small
// constant tables. Names have a table of their own, while depth and mask share one that is reached
// through findBits. A format without a row never stops the program: the name becomes a text
// holding the number, and the other two lookups log the format and return 0. Callers must
// therefore be ready for a depth or mask of 0.
struct FormatName {
    D3DFORMAT format;
    const char* name;
};

// D3DFMT_UNKNOWN has a row, so its value 0 prints as that name and not as "unknown(0)".
constexpr FormatName formatNames[] = {
    {D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN"},
    {D3DFMT_R8G8B8, "D3DFMT_R8G8B8"},
    {D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8"},
    {D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8"},
    {D3DFMT_R5G6B5, "D3DFMT_R5G6B5"},
    {D3DFMT_X1R5G5B5, "D3DFMT_X1R5G5B5"},
    {D3DFMT_A1R5G5B5, "D3DFMT_A1R5G5B5"},
    {D3DFMT_A4R4G4B4, "D3DFMT_A4R4G4B4"},
    {D3DFMT_R3G3B2, "D3DFMT_R3G3B2"},
    {D3DFMT_A8, "D3DFMT_A8"},
    {D3DFMT_A8R3G3B2, "D3DFMT_A8R3G3B2"},
    {D3DFMT_X4R4G4B4, "D3DFMT_X4R4G4B4"},
    {D3DFMT_A2B10G10R10, "D3DFMT_A2B10G10R10"},
    {D3DFMT_G16R16, "D3DFMT_G16R16"},
    {D3DFMT_A8P8, "D3DFMT_A8P8"},
    {D3DFMT_P8, "D3DFMT_P8"},
    {D3DFMT_L8, "D3DFMT_L8"},
    {D3DFMT_A8L8, "D3DFMT_A8L8"},
    {D3DFMT_A4L4, "D3DFMT_A4L4"},
    {D3DFMT_V8U8, "D3DFMT_V8U8"},
    {D3DFMT_L6V5U5, "D3DFMT_L6V5U5"},
    {D3DFMT_X8L8V8U8, "D3DFMT_X8L8V8U8"},
    {D3DFMT_Q8W8V8U8, "D3DFMT_Q8W8V8U8"},
    {D3DFMT_V16U16, "D3DFMT_V16U16"},
    {D3DFMT_W11V11U10, "D3DFMT_W11V11U10"},
    {D3DFMT_A2W10V10U10, "D3DFMT_A2W10V10U10"},
    {D3DFMT_UYVY, "D3DFMT_UYVY"},
    {D3DFMT_YUY2, "D3DFMT_YUY2"},
    {D3DFMT_DXT1, "D3DFMT_DXT1"},
    {D3DFMT_DXT2, "D3DFMT_DXT2"},
    {D3DFMT_DXT3, "D3DFMT_DXT3"},
    {D3DFMT_DXT4, "D3DFMT_DXT4"},
    {D3DFMT_DXT5, "D3DFMT_DXT5"},
    {D3DFMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE"},
    {D3DFMT_D32, "D3DFMT_D32"},
    {D3DFMT_D15S1, "D3DFMT_D15S1"},
    {D3DFMT_D24S8, "D3DFMT_D24S8"},
    {D3DFMT_D16, "D3DFMT_D16"},
    {D3DFMT_D24X8, "D3DFMT_D24X8"},
    {D3DFMT_D24X4S4, "D3DFMT_D24X4S4"},
    {D3DFMT_VERTEXDATA, "D3DFMT_VERTEXDATA"},
    {D3DFMT_INDEX16, "D3DFMT_INDEX16"},
    {D3DFMT_INDEX32, "D3DFMT_INDEX32"},
};

// Bits per pixel and the mask of the colour bits; a mask of 0 means the mask
// is not known for that format.
struct FormatBits {
    D3DFORMAT format;
    int bits;
    std::uint32_t colorMask;
};

// Each non-zero mask has one bit per colour bit, alpha and unused bits left out: 5+6+5 gives
// 0xFFFF, 5+5+5 gives 0x7FFF, 3+3+2 gives 0xFF.
constexpr FormatBits formatBits[] = {
    {D3DFMT_A8R8G8B8, 32, 0xFFFFFF}, {D3DFMT_X8R8G8B8, 32, 0xFFFFFF}, {D3DFMT_R5G6B5, 16, 0xFFFF},
    {D3DFMT_X1R5G5B5, 16, 0x7FFF},   {D3DFMT_A1R5G5B5, 16, 0x7FFF},   {D3DFMT_A4R4G4B4, 16, 0xFFF},
    {D3DFMT_A8R3G3B2, 16, 0xFF},     {D3DFMT_X4R4G4B4, 16, 0xFFF},    {D3DFMT_A2B10G10R10, 32, 0},
};

// The result points into the constant table, so it stays valid and is not freed; null means no
// row.
const FormatBits* findBits(D3DFORMAT format) {
    for (const FormatBits& row : formatBits)
        if (row.format == format)
            return &row;
    return nullptr;
}

// The parameter is not called "format", as that would hide the text function used in the body.
void logUnhandled(const char* function, D3DFORMAT pixelFormat) {
    logEvent(function,
             format("Unhandled pixel format: %s", QelGraphics::D3DFORMAT2string(pixelFormat).c_str()));
}

} // namespace

std::string QelGraphics::D3DFORMAT2string(D3DFORMAT format) {
    for (const FormatName& row : formatNames)
        if (row.format == format)
            return row.name;
    // The leading :: is needed because the parameter hides the function of the same name.
    return ::format("unknown(%d)", static_cast<int>(format));
}

int QelGraphics::D3DFORMAT2bits(D3DFORMAT format) {
    const FormatBits* row = findBits(format);
    if (row)
        return row->bits;
    logUnhandled("QelGraphics::D3DFORMAT2bits", format);
    return 0;
}

std::uint32_t QelGraphics::D3DFORMAT2colormask(D3DFORMAT format) {
    const FormatBits* row = findBits(format);
    // A2B10G10R10 has a row but mask 0, so it gets a depth of 32 here in the table and still ends
    // in the log line below.
    if (row && row->colorMask != 0)
        return row->colorMask;
    logUnhandled("QelGraphics::D3DFORMAT2colormask", format);
    return 0;
}
