// The adapter and capability report written to the log at start-up, so that
// a log sent with a crash report shows the player's hardware.
#include "engine/media/graphics/QelGraphics.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/objects/Utilities.h"
#include "engine/core/storage/Logger.h"

#include <cstring>
#include <iterator>

namespace {

// Writes the display adapter's identity, its display modes and the device capabilities to the log
// as readable text. Constant tables pair each Direct3D flag name with its value, and small helpers
// turn one capability field into one or two log lines, by bits, count, float or hexadecimal
// version. The adapter part asks the Direct3D object directly, whereas the capability part reads
// the caps member, which must be filled beforehand. Both need dxD3D to be set, and neither uses
// the device or changes any state of the graphics object.
struct Flag {
    const char* name;
    DWORD value;
};

// These are enumeration values and not bits: HAL is 1, REF is 2 and SW is 3, so a bit test for SW
// would also hit the other two. dumpCaps compares them for equality instead of using reportFlags.
constexpr Flag flagsDeviceType[] = {
    {"D3DDEVTYPE_HAL", D3DDEVTYPE_HAL},
    {"D3DDEVTYPE_REF", D3DDEVTYPE_REF},
    {"D3DDEVTYPE_SW", D3DDEVTYPE_SW},
};
// A bit that is set in a field but has no row in its table does not appear in the log; this holds
// for the tables below as well.
constexpr Flag flagsCaps[] = {
    {"D3DCAPS_READ_SCANLINE", D3DCAPS_READ_SCANLINE},
};
// NO2DDURING3DSCENE states a restriction, so finding it in the unsupported list is the good case.
constexpr Flag flagsCaps2[] = {
    {"D3DCAPS2_CANCALIBRATEGAMMA", D3DCAPS2_CANCALIBRATEGAMMA},
    {"D3DCAPS2_CANRENDERWINDOWED", D3DCAPS2_CANRENDERWINDOWED},
    {"D3DCAPS2_FULLSCREENGAMMA", D3DCAPS2_FULLSCREENGAMMA},
    {"D3DCAPS2_NO2DDURING3DSCENE", D3DCAPS2_NO2DDURING3DSCENE},
};
// The interval constants are single bits, so they can be tested like other flags. The default
// interval is 0 and could not be listed here, as no bit stands for it.
constexpr Flag flagsPresentationIntervals[] = {
    {"D3DPRESENT_INTERVAL_IMMEDIATE", D3DPRESENT_INTERVAL_IMMEDIATE},
    {"D3DPRESENT_INTERVAL_ONE", D3DPRESENT_INTERVAL_ONE},
    {"D3DPRESENT_INTERVAL_TWO", D3DPRESENT_INTERVAL_TWO},
    {"D3DPRESENT_INTERVAL_THREE", D3DPRESENT_INTERVAL_THREE},
    {"D3DPRESENT_INTERVAL_FOUR", D3DPRESENT_INTERVAL_FOUR},
};
constexpr Flag flagsCursorCaps[] = {
    {"D3DCURSORCAPS_COLOR", D3DCURSORCAPS_COLOR},
    {"D3DCURSORCAPS_LOWRES", D3DCURSORCAPS_LOWRES},
};
// HWTRANSFORMANDLIGHT and PUREDEVICE are the rows to look at when asking whether vertex work can
// run on the hardware.
constexpr Flag flagsDevCaps[] = {
    {"D3DDEVCAPS_CANBLTSYSTONONLOCAL", D3DDEVCAPS_CANBLTSYSTONONLOCAL},
    {"D3DDEVCAPS_CANRENDERAFTERFLIP", D3DDEVCAPS_CANRENDERAFTERFLIP},
    {"D3DDEVCAPS_DRAWPRIMTLVERTEX", D3DDEVCAPS_DRAWPRIMTLVERTEX},
    {"D3DDEVCAPS_EXECUTESYSTEMMEMORY", D3DDEVCAPS_EXECUTESYSTEMMEMORY},
    {"D3DDEVCAPS_EXECUTEVIDEOMEMORY", D3DDEVCAPS_EXECUTEVIDEOMEMORY},
    {"D3DDEVCAPS_HWRASTERIZATION", D3DDEVCAPS_HWRASTERIZATION},
    {"D3DDEVCAPS_HWTRANSFORMANDLIGHT", D3DDEVCAPS_HWTRANSFORMANDLIGHT},
    {"D3DDEVCAPS_NPATCHES", D3DDEVCAPS_NPATCHES},
    {"D3DDEVCAPS_PUREDEVICE", D3DDEVCAPS_PUREDEVICE},
    {"D3DDEVCAPS_QUINTICRTPATCHES", D3DDEVCAPS_QUINTICRTPATCHES},
    {"D3DDEVCAPS_RTPATCHES", D3DDEVCAPS_RTPATCHES},
    {"D3DDEVCAPS_RTPATCHHANDLEZERO", D3DDEVCAPS_RTPATCHHANDLEZERO},
    {"D3DDEVCAPS_SEPARATETEXTUREMEMORIES", D3DDEVCAPS_SEPARATETEXTUREMEMORIES},
    {"D3DDEVCAPS_TEXTURENONLOCALVIDMEM", D3DDEVCAPS_TEXTURENONLOCALVIDMEM},
    {"D3DDEVCAPS_TEXTURESYSTEMMEMORY", D3DDEVCAPS_TEXTURESYSTEMMEMORY},
    {"D3DDEVCAPS_TEXTUREVIDEOMEMORY", D3DDEVCAPS_TEXTUREVIDEOMEMORY},
    {"D3DDEVCAPS_TLVERTEXSYSTEMMEMORY", D3DDEVCAPS_TLVERTEXSYSTEMMEMORY},
    {"D3DDEVCAPS_TLVERTEXVIDEOMEMORY", D3DDEVCAPS_TLVERTEXVIDEOMEMORY},
};
// CULLNONE is the row that matters to setGlobalRenderState, which turns culling off.
constexpr Flag flagsPrimitiveMiscCaps[] = {
    {"D3DPMISCCAPS_BLENDOP", D3DPMISCCAPS_BLENDOP},
    {"D3DPMISCCAPS_CLIPPLANESCALEDPOINTS", D3DPMISCCAPS_CLIPPLANESCALEDPOINTS},
    {"D3DPMISCCAPS_CLIPTLVERTS", D3DPMISCCAPS_CLIPTLVERTS},
    {"D3DPMISCCAPS_COLORWRITEENABLE", D3DPMISCCAPS_COLORWRITEENABLE},
    {"D3DPMISCCAPS_CULLCCW", D3DPMISCCAPS_CULLCCW},
    {"D3DPMISCCAPS_CULLCW", D3DPMISCCAPS_CULLCW},
    {"D3DPMISCCAPS_CULLNONE", D3DPMISCCAPS_CULLNONE},
    {"D3DPMISCCAPS_LINEPATTERNREP", D3DPMISCCAPS_LINEPATTERNREP},
    {"D3DPMISCCAPS_MASKZ", D3DPMISCCAPS_MASKZ},
    {"D3DPMISCCAPS_TSSARGTEMP", D3DPMISCCAPS_TSSARGTEMP},
};
// These describe what the rasteriser can do, not what is switched on; dithering, for one, is
// disabled by setGlobalRenderState whatever this list says.
constexpr Flag flagsRasterCaps[] = {
    {"D3DPRASTERCAPS_ANISOTROPY", D3DPRASTERCAPS_ANISOTROPY},
    {"D3DPRASTERCAPS_ANTIALIASEDGES", D3DPRASTERCAPS_ANTIALIASEDGES},
    {"D3DPRASTERCAPS_COLORPERSPECTIVE", D3DPRASTERCAPS_COLORPERSPECTIVE},
    {"D3DPRASTERCAPS_DITHER", D3DPRASTERCAPS_DITHER},
    {"D3DPRASTERCAPS_FOGRANGE", D3DPRASTERCAPS_FOGRANGE},
    {"D3DPRASTERCAPS_FOGTABLE", D3DPRASTERCAPS_FOGTABLE},
    {"D3DPRASTERCAPS_FOGVERTEX", D3DPRASTERCAPS_FOGVERTEX},
    {"D3DPRASTERCAPS_MIPMAPLODBIAS", D3DPRASTERCAPS_MIPMAPLODBIAS},
    {"D3DPRASTERCAPS_PAT", D3DPRASTERCAPS_PAT},
    {"D3DPRASTERCAPS_STRETCHBLTMULTISAMPLE", D3DPRASTERCAPS_STRETCHBLTMULTISAMPLE},
    {"D3DPRASTERCAPS_WBUFFER", D3DPRASTERCAPS_WBUFFER},
    {"D3DPRASTERCAPS_WFOG", D3DPRASTERCAPS_WFOG},
    {"D3DPRASTERCAPS_ZBIAS", D3DPRASTERCAPS_ZBIAS},
    {"D3DPRASTERCAPS_ZBUFFERLESSHSR", D3DPRASTERCAPS_ZBUFFERLESSHSR},
    {"D3DPRASTERCAPS_ZFOG", D3DPRASTERCAPS_ZFOG},
    {"D3DPRASTERCAPS_ZTEST", D3DPRASTERCAPS_ZTEST},
};
// Shared by the depth and the alpha comparison fields. The alpha test of normal drawing needs
// GREATER in the alpha one.
constexpr Flag flagsCMP[] = {
    {"D3DPCMPCAPS_ALWAYS", D3DPCMPCAPS_ALWAYS},
    {"D3DPCMPCAPS_EQUAL", D3DPCMPCAPS_EQUAL},
    {"D3DPCMPCAPS_GREATER", D3DPCMPCAPS_GREATER},
    {"D3DPCMPCAPS_GREATEREQUAL", D3DPCMPCAPS_GREATEREQUAL},
    {"D3DPCMPCAPS_LESS", D3DPCMPCAPS_LESS},
    {"D3DPCMPCAPS_LESSEQUAL", D3DPCMPCAPS_LESSEQUAL},
    {"D3DPCMPCAPS_NEVER", D3DPCMPCAPS_NEVER},
    {"D3DPCMPCAPS_NOTEQUAL", D3DPCMPCAPS_NOTEQUAL},
};
// Shared by the source and destination fields, so a factor can be listed as set for one and
// unsupported for the other. Normal drawing needs SRCALPHA as source and INVSRCALPHA as
// destination.
constexpr Flag flagsBLEND[] = {
    {"D3DPBLENDCAPS_BOTHINVSRCALPHA", D3DPBLENDCAPS_BOTHINVSRCALPHA},
    {"D3DPBLENDCAPS_BOTHSRCALPHA", D3DPBLENDCAPS_BOTHSRCALPHA},
    {"D3DPBLENDCAPS_DESTALPHA", D3DPBLENDCAPS_DESTALPHA},
    {"D3DPBLENDCAPS_DESTCOLOR", D3DPBLENDCAPS_DESTCOLOR},
    {"D3DPBLENDCAPS_INVDESTALPHA", D3DPBLENDCAPS_INVDESTALPHA},
    {"D3DPBLENDCAPS_INVDESTCOLOR", D3DPBLENDCAPS_INVDESTCOLOR},
    {"D3DPBLENDCAPS_INVSRCALPHA", D3DPBLENDCAPS_INVSRCALPHA},
    {"D3DPBLENDCAPS_INVSRCCOLOR", D3DPBLENDCAPS_INVSRCCOLOR},
    {"D3DPBLENDCAPS_ONE", D3DPBLENDCAPS_ONE},
    {"D3DPBLENDCAPS_SRCALPHA", D3DPBLENDCAPS_SRCALPHA},
    {"D3DPBLENDCAPS_SRCALPHASAT", D3DPBLENDCAPS_SRCALPHASAT},
    {"D3DPBLENDCAPS_SRCCOLOR", D3DPBLENDCAPS_SRCCOLOR},
    {"D3DPBLENDCAPS_ZERO", D3DPBLENDCAPS_ZERO},
};
constexpr Flag flagsShadeCaps[] = {
    {"D3DPSHADECAPS_ALPHAGOURAUDBLEND", D3DPSHADECAPS_ALPHAGOURAUDBLEND},
    {"D3DPSHADECAPS_COLORGOURAUDRGB", D3DPSHADECAPS_COLORGOURAUDRGB},
    {"D3DPSHADECAPS_FOGGOURAUD", D3DPSHADECAPS_FOGGOURAUD},
    {"D3DPSHADECAPS_SPECULARGOURAUDRGB", D3DPSHADECAPS_SPECULARGOURAUDRGB},
};
// Some rows are limits and not abilities: POW2, SQUAREONLY and the two _POW2 rows for cube and
// volume maps. For these, a place in the unsupported list means the limit does not apply.
// NONPOW2CONDITIONAL has to be read together with POW2, as it loosens that limit under certain
// conditions.
constexpr Flag flagsTextureCaps[] = {
    {"D3DPTEXTURECAPS_ALPHA", D3DPTEXTURECAPS_ALPHA},
    {"D3DPTEXTURECAPS_ALPHAPALETTE", D3DPTEXTURECAPS_ALPHAPALETTE},
    {"D3DPTEXTURECAPS_CUBEMAP", D3DPTEXTURECAPS_CUBEMAP},
    {"D3DPTEXTURECAPS_CUBEMAP_POW2", D3DPTEXTURECAPS_CUBEMAP_POW2},
    {"D3DPTEXTURECAPS_MIPCUBEMAP", D3DPTEXTURECAPS_MIPCUBEMAP},
    {"D3DPTEXTURECAPS_MIPMAP", D3DPTEXTURECAPS_MIPMAP},
    {"D3DPTEXTURECAPS_MIPVOLUMEMAP", D3DPTEXTURECAPS_MIPVOLUMEMAP},
    {"D3DPTEXTURECAPS_NONPOW2CONDITIONAL", D3DPTEXTURECAPS_NONPOW2CONDITIONAL},
    {"D3DPTEXTURECAPS_PERSPECTIVE", D3DPTEXTURECAPS_PERSPECTIVE},
    {"D3DPTEXTURECAPS_POW2", D3DPTEXTURECAPS_POW2},
    {"D3DPTEXTURECAPS_PROJECTED", D3DPTEXTURECAPS_PROJECTED},
    {"D3DPTEXTURECAPS_SQUAREONLY", D3DPTEXTURECAPS_SQUAREONLY},
    {"D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE", D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE},
    {"D3DPTEXTURECAPS_VOLUMEMAP", D3DPTEXTURECAPS_VOLUMEMAP},
    {"D3DPTEXTURECAPS_VOLUMEMAP_POW2", D3DPTEXTURECAPS_VOLUMEMAP_POW2},
};
// Shared by the plain, cube and volume texture fields. The bilinear setting uses the LINEAR rows
// for magnifying, minifying and mip levels, and the POINT rows apply when it is off.
constexpr Flag flagsFILTER[] = {
    {"D3DPTFILTERCAPS_MAGFAFLATCUBIC", D3DPTFILTERCAPS_MAGFAFLATCUBIC},
    {"D3DPTFILTERCAPS_MAGFANISOTROPIC", D3DPTFILTERCAPS_MAGFANISOTROPIC},
    {"D3DPTFILTERCAPS_MAGFGAUSSIANCUBIC", D3DPTFILTERCAPS_MAGFGAUSSIANCUBIC},
    {"D3DPTFILTERCAPS_MAGFLINEAR", D3DPTFILTERCAPS_MAGFLINEAR},
    {"D3DPTFILTERCAPS_MAGFPOINT", D3DPTFILTERCAPS_MAGFPOINT},
    {"D3DPTFILTERCAPS_MINFANISOTROPIC", D3DPTFILTERCAPS_MINFANISOTROPIC},
    {"D3DPTFILTERCAPS_MINFLINEAR", D3DPTFILTERCAPS_MINFLINEAR},
    {"D3DPTFILTERCAPS_MINFPOINT", D3DPTFILTERCAPS_MINFPOINT},
    {"D3DPTFILTERCAPS_MIPFLINEAR", D3DPTFILTERCAPS_MIPFLINEAR},
    {"D3DPTFILTERCAPS_MIPFPOINT", D3DPTFILTERCAPS_MIPFPOINT},
};
// Shared by the plain and volume texture fields; stage 0 is set to WRAP in both directions.
constexpr Flag flagsADDRESS[] = {
    {"D3DPTADDRESSCAPS_BORDER", D3DPTADDRESSCAPS_BORDER},
    {"D3DPTADDRESSCAPS_CLAMP", D3DPTADDRESSCAPS_CLAMP},
    {"D3DPTADDRESSCAPS_INDEPENDENTUV", D3DPTADDRESSCAPS_INDEPENDENTUV},
    {"D3DPTADDRESSCAPS_MIRROR", D3DPTADDRESSCAPS_MIRROR},
    {"D3DPTADDRESSCAPS_MIRRORONCE", D3DPTADDRESSCAPS_MIRRORONCE},
    {"D3DPTADDRESSCAPS_WRAP", D3DPTADDRESSCAPS_WRAP},
};
constexpr Flag flagsLineCaps[] = {
    {"D3DLINECAPS_ALPHACMP", D3DLINECAPS_ALPHACMP},
    {"D3DLINECAPS_BLEND", D3DLINECAPS_BLEND},
    {"D3DLINECAPS_FOG", D3DLINECAPS_FOG},
    {"D3DLINECAPS_TEXTURE", D3DLINECAPS_TEXTURE},
    {"D3DLINECAPS_ZTEST", D3DLINECAPS_ZTEST},
};
constexpr Flag flagsStencilCaps[] = {
    {"D3DSTENCILCAPS_DECR", D3DSTENCILCAPS_DECR},
    {"D3DSTENCILCAPS_DECRSAT", D3DSTENCILCAPS_DECRSAT},
    {"D3DSTENCILCAPS_INCR", D3DSTENCILCAPS_INCR},
    {"D3DSTENCILCAPS_INCRSAT", D3DSTENCILCAPS_INCRSAT},
    {"D3DSTENCILCAPS_INVERT", D3DSTENCILCAPS_INVERT},
    {"D3DSTENCILCAPS_KEEP", D3DSTENCILCAPS_KEEP},
    {"D3DSTENCILCAPS_REPLACE", D3DSTENCILCAPS_REPLACE},
    {"D3DSTENCILCAPS_ZERO", D3DSTENCILCAPS_ZERO},
};
// The field behind this table also carries a number in its low bits, which dumpCaps reports on a
// line of its own.
constexpr Flag flagsFVFCaps[] = {
    {"D3DFVFCAPS_DONOTSTRIPELEMENTS", D3DFVFCAPS_DONOTSTRIPELEMENTS},
    {"D3DFVFCAPS_PSIZE", D3DFVFCAPS_PSIZE},
};
// MODULATE serves normal drawing and SELECTARG2 the coverage pass of a screenshot, so those two
// rows explain a picture that is right on screen but wrong in a ".tga".
constexpr Flag flagsTextureOpCaps[] = {
    {"D3DTEXOPCAPS_ADD", D3DTEXOPCAPS_ADD},
    {"D3DTEXOPCAPS_ADDSIGNED", D3DTEXOPCAPS_ADDSIGNED},
    {"D3DTEXOPCAPS_ADDSIGNED2X", D3DTEXOPCAPS_ADDSIGNED2X},
    {"D3DTEXOPCAPS_ADDSMOOTH", D3DTEXOPCAPS_ADDSMOOTH},
    {"D3DTEXOPCAPS_BLENDCURRENTALPHA", D3DTEXOPCAPS_BLENDCURRENTALPHA},
    {"D3DTEXOPCAPS_BLENDDIFFUSEALPHA", D3DTEXOPCAPS_BLENDDIFFUSEALPHA},
    {"D3DTEXOPCAPS_BLENDFACTORALPHA", D3DTEXOPCAPS_BLENDFACTORALPHA},
    {"D3DTEXOPCAPS_BLENDTEXTUREALPHA", D3DTEXOPCAPS_BLENDTEXTUREALPHA},
    {"D3DTEXOPCAPS_BLENDTEXTUREALPHAPM", D3DTEXOPCAPS_BLENDTEXTUREALPHAPM},
    {"D3DTEXOPCAPS_BUMPENVMAP", D3DTEXOPCAPS_BUMPENVMAP},
    {"D3DTEXOPCAPS_BUMPENVMAPLUMINANCE", D3DTEXOPCAPS_BUMPENVMAPLUMINANCE},
    {"D3DTEXOPCAPS_DISABLE", D3DTEXOPCAPS_DISABLE},
    {"D3DTEXOPCAPS_DOTPRODUCT3", D3DTEXOPCAPS_DOTPRODUCT3},
    {"D3DTEXOPCAPS_LERP", D3DTEXOPCAPS_LERP},
    {"D3DTEXOPCAPS_MODULATE", D3DTEXOPCAPS_MODULATE},
    {"D3DTEXOPCAPS_MODULATE2X", D3DTEXOPCAPS_MODULATE2X},
    {"D3DTEXOPCAPS_MODULATE4X", D3DTEXOPCAPS_MODULATE4X},
    {"D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR", D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR},
    {"D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA", D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA},
    {"D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR", D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR},
    {"D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA", D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA},
    {"D3DTEXOPCAPS_MULTIPLYADD", D3DTEXOPCAPS_MULTIPLYADD},
    {"D3DTEXOPCAPS_PREMODULATE", D3DTEXOPCAPS_PREMODULATE},
    {"D3DTEXOPCAPS_SELECTARG1", D3DTEXOPCAPS_SELECTARG1},
    {"D3DTEXOPCAPS_SELECTARG2", D3DTEXOPCAPS_SELECTARG2},
    {"D3DTEXOPCAPS_SUBTRACT", D3DTEXOPCAPS_SUBTRACT},
};
// NO_VSDT_UBYTE4 is negative: when set, the device lacks that vertex data type, so the unsupported
// list is where a capable device shows it.
constexpr Flag flagsVertexProcessingCaps[] = {
    {"D3DVTXPCAPS_DIRECTIONALLIGHTS", D3DVTXPCAPS_DIRECTIONALLIGHTS},
    {"D3DVTXPCAPS_LOCALVIEWER", D3DVTXPCAPS_LOCALVIEWER},
    {"D3DVTXPCAPS_MATERIALSOURCE7", D3DVTXPCAPS_MATERIALSOURCE7},
    {"D3DVTXPCAPS_POSITIONALLIGHTS", D3DVTXPCAPS_POSITIONALLIGHTS},
    {"D3DVTXPCAPS_TEXGEN", D3DVTXPCAPS_TEXGEN},
    {"D3DVTXPCAPS_TWEENING", D3DVTXPCAPS_TWEENING},
    {"D3DVTXPCAPS_NO_VSDT_UBYTE4", D3DVTXPCAPS_NO_VSDT_UBYTE4},
};

// The helpers below log under this one name, so they are meant for dumpCaps alone.
const char* const CAPS = "QelGraphics::dumpCaps";

// One line with the set flags and, when any is clear, one with the others.
template <std::size_t N>
void reportFlags(const char* field, DWORD value, const Flag (&flags)[N]) {
    // The table size is deduced from the array, so a new row in a table is reported without
    // further change; a plain pointer would not compile. With bits 1 and 4 set and rows for 1, 2
    // and 4, the first line names the rows of 1 and 4 and the second the row of 2.
    std::string set, clear;
    for (const Flag& f : flags) {
        // The reference picks the string to extend, which keeps the names in table order within
        // each list.
        std::string& list = (value & f.value) ? set : clear;
        list += " ";
        list += f.name;
    }
    // Written even when no flag is set, so a field with nothing after the colon was read and is
    // empty.
    logEvent(CAPS, format("\t%s:%s", field, set.c_str()));
    if (!clear.empty())
        logEvent(CAPS, format("\t%s %s", "(unsupported)", clear.c_str()));
}

// DWORD is an unsigned long on Windows, so the cast makes the argument fit %u; large limits print
// as positive numbers.
void reportCount(const char* field, DWORD value) {
    logEvent(CAPS, format("\t%s: %u", field, static_cast<unsigned>(value)));
}
void reportFloat(const char* field, float value) {
    logEvent(CAPS, format("\t%s: %f", field, static_cast<double>(value)));
}
// Shader versions are packed with the major number in the second lowest byte and the minor in the
// lowest, which hexadecimal shows directly: vertex shader 1.1 prints as 0xfffe0101.
void reportVersion(const char* field, DWORD value) {
    logEvent(CAPS, format("\t%s: 0x%x", field, static_cast<unsigned>(value)));
}

} // namespace

void QelGraphics::dumpAdapterInfo() {
    const char* fn = "QelGraphics::dumpAdapterInfo";
    logEvent(fn, "Adapter information:");
    D3DADAPTER_IDENTIFIER8 id;
    std::memset(&id, 0, sizeof id);
    // Passing 0 as flags leaves the driver certification lookup on, which is what fills the
    // WHQLLevel printed last.
    if (FAILED(dxD3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &id))) {
        // The report goes on with empty values rather than stopping.
        logEvent(fn, "(adapter identifier not available)");
        // Cleared a second time because a failed call may have written part of the structure.
        std::memset(&id, 0, sizeof id);
    }
    // Ends both texts inside their arrays even if the driver filled them to the last byte, so %s
    // cannot read beyond them.
    id.Driver[sizeof id.Driver - 1] = '\0';
    id.Description[sizeof id.Description - 1] = '\0';
    logEvent(fn, format("%s: %s", "Driver", id.Driver));
    logEvent(fn, format("%s: %s", "Description", id.Description));
    // The version is one 64-bit number made of four 16-bit parts, highest first.
    // 0x0006000E000A1B58 splits into 6, 14, 10 and 7000.
    auto v = static_cast<std::uint64_t>(id.DriverVersion);
    unsigned product = static_cast<unsigned>((v >> 48) & 0xFFFF), version = static_cast<unsigned>((v >> 32) & 0xFFFF);
    unsigned subVersion = static_cast<unsigned>((v >> 16) & 0xFFFF), build = static_cast<unsigned>(v & 0xFFFF);
    logEvent(fn, format("%s: Product(0x%04x), Version(0x%04x), SubVersion(0x%04x), Build(0x%04x)",
                        "DriverVersion (hex)", product, version, subVersion, build));
    // The same four parts again in decimal, the form in which driver versions are usually quoted,
    // such as 6.14.10.7000.
    logEvent(fn, format("%s: Product(%d), Version(%d), SubVersion(%d), Build(%d)", "DriverVersion (decimal)",
                        static_cast<int>(product), static_cast<int>(version), static_cast<int>(subVersion),
                        static_cast<int>(build)));
    // These identifiers are printed in hexadecimal without padding, so 0x10de and 0x5 have
    // different widths.
    logEvent(fn, format("%s: 0x%lx", "VendorId", static_cast<unsigned long>(id.VendorId)));
    logEvent(fn, format("%s: 0x%lx", "DeviceId", static_cast<unsigned long>(id.DeviceId)));
    logEvent(fn, format("%s: 0x%lx", "SubSysId", static_cast<unsigned long>(id.SubSysId)));
    logEvent(fn, format("%s: 0x%lx", "Revision", static_cast<unsigned long>(id.Revision)));
    const GUID& g = id.DeviceIdentifier;
    // The last eight bytes are printed as one run, without the hyphen that the usual GUID text has
    // after the first two of them. Take this into account when searching a log for an identifier
    // copied from elsewhere.
    logEvent(fn, format("%s: %08lx-%04x-%04x-%02x%02x%02x%02x%02x%02x%02x%02x", "DeviceIdentifier",
                        static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                        g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]));
    logEvent(fn, format("WHQLLevel: 0x%lx", static_cast<unsigned long>(id.WHQLLevel)));
}

void QelGraphics::dumpCaps() {
    logEvent(CAPS, "Supported adapter modes:");
    // Modes are counted per size, format and refresh rate, so one size can take up several lines.
    UINT count = dxD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode;
        // A mode that cannot be read is left out and the listing goes on with the next one.
        if (FAILED(dxD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode)))
            continue;
        // A line reads like " 640x480 D3DFMT_R5G6B5 @ 60 Hz."; a format missing from the name
        // table shows up as "unknown(n)".
        logEvent(CAPS,
                 format(" %dx%d %s @ %d Hz.", static_cast<int>(mode.Width), static_cast<int>(mode.Height),
                        D3DFORMAT2string(mode.Format).c_str(), static_cast<int>(mode.RefreshRate)));
    }

    // The device type is one value, not a set of bits: only its name is listed.
    std::string type;
    // With no matching row the text stays empty and the line ends after the colon, as happens when
    // caps is still zeroed.
    for (const Flag& f : flagsDeviceType)
        if (f.value == static_cast<DWORD>(caps.DeviceType))
            type = std::string(" ") + f.name;
    logEvent(CAPS, format("\t%s:%s", "DeviceType", type.c_str()));
    reportCount("AdapterOrdinal", caps.AdapterOrdinal);
    reportFlags("Caps", caps.Caps, flagsCaps);
    reportFlags("Caps2", caps.Caps2, flagsCaps2);
    reportFlags("PresentationIntervals", caps.PresentationIntervals, flagsPresentationIntervals);
    reportFlags("CursorCaps", caps.CursorCaps, flagsCursorCaps);
    reportFlags("DevCaps", caps.DevCaps, flagsDevCaps);
    reportFlags("PrimitiveMiscCaps", caps.PrimitiveMiscCaps, flagsPrimitiveMiscCaps);
    reportFlags("RasterCaps", caps.RasterCaps, flagsRasterCaps);
    // The same comparison table serves this field and AlphaCmpCaps, so the field name at the start
    // of the line is what tells them apart.
    reportFlags("ZCmpCaps", caps.ZCmpCaps, flagsCMP);
    reportFlags("SrcBlendCaps", caps.SrcBlendCaps, flagsBLEND);
    reportFlags("DestBlendCaps", caps.DestBlendCaps, flagsBLEND);
    reportFlags("AlphaCmpCaps", caps.AlphaCmpCaps, flagsCMP);
    reportFlags("ShadeCaps", caps.ShadeCaps, flagsShadeCaps);
    reportFlags("TextureCaps", caps.TextureCaps, flagsTextureCaps);
    reportFlags("TextureFilterCaps", caps.TextureFilterCaps, flagsFILTER);
    reportFlags("CubeTextureFilterCaps", caps.CubeTextureFilterCaps, flagsFILTER);
    reportFlags("VolumeTextureFilterCaps", caps.VolumeTextureFilterCaps, flagsFILTER);
    reportFlags("TextureAddressCaps", caps.TextureAddressCaps, flagsADDRESS);
    reportFlags("VolumeTextureAddressCaps", caps.VolumeTextureAddressCaps, flagsADDRESS);
    reportFlags("LineCaps", caps.LineCaps, flagsLineCaps);
    // From here on most fields are limits, printed as plain numbers; a 0 is shown as it is, with
    // no note on whether the feature is missing.
    reportCount("MaxTextureWidth", caps.MaxTextureWidth);
    reportCount("MaxTextureHeight", caps.MaxTextureHeight);
    reportCount("MaxVolumeExtent", caps.MaxVolumeExtent);
    reportCount("MaxTextureRepeat", caps.MaxTextureRepeat);
    reportCount("MaxTextureAspectRatio", caps.MaxTextureAspectRatio);
    reportCount("MaxAnisotropy", caps.MaxAnisotropy);
    // Reported as floats because the structure stores them so; the guard band values may be
    // negative for left and top.
    reportFloat("MaxVertexW", caps.MaxVertexW);
    reportFloat("GuardBandLeft", caps.GuardBandLeft);
    reportFloat("GuardBandTop", caps.GuardBandTop);
    reportFloat("GuardBandRight", caps.GuardBandRight);
    reportFloat("GuardBandBottom", caps.GuardBandBottom);
    reportFloat("ExtentsAdjust", caps.ExtentsAdjust);
    reportFlags("StencilCaps", caps.StencilCaps, flagsStencilCaps);
    reportFlags("FVFCaps", caps.FVFCaps, flagsFVFCaps);
    // The low bits of FVFCaps hold the number of texture coordinate sets and not flags. The mask
    // cuts them out, so 0x80008 would give 8 here, while the higher bits are left to the flag line
    // above.
    reportCount("FVFCaps&D3DFVFCAPS_TEXCOORDCOUNTMASK", caps.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK);
    reportFlags("TextureOpCaps", caps.TextureOpCaps, flagsTextureOpCaps);
    // The drawing set-up configures stage 0 only, so one blend stage is enough for it.
    reportCount("MaxTextureBlendStages", caps.MaxTextureBlendStages);
    reportCount("MaxSimultaneousTextures", caps.MaxSimultaneousTextures);
    reportFlags("VertexProcessingCaps", caps.VertexProcessingCaps, flagsVertexProcessingCaps);
    reportCount("MaxActiveLights", caps.MaxActiveLights);
    reportCount("MaxUserClipPlanes", caps.MaxUserClipPlanes);
    reportCount("MaxVertexBlendMatrices", caps.MaxVertexBlendMatrices);
    reportCount("MaxVertexBlendMatrixIndex", caps.MaxVertexBlendMatrixIndex);
    reportFloat("MaxPointSize", caps.MaxPointSize);
    reportCount("MaxPrimitiveCount", caps.MaxPrimitiveCount);
    reportCount("MaxVertexIndex", caps.MaxVertexIndex);
    reportCount("MaxStreams", caps.MaxStreams);
    reportCount("MaxStreamStride", caps.MaxStreamStride);
    // Versions go through the hexadecimal helper, as the packed value would be unreadable as a
    // decimal count.
    reportVersion("VertexShaderVersion", caps.VertexShaderVersion);
    reportCount("MaxVertexShaderConst", caps.MaxVertexShaderConst);
    reportVersion("PixelShaderVersion", caps.PixelShaderVersion);
    // Unlike the vertex shader constant count above, this limit is a float and would lose its
    // fraction in reportCount.
    reportFloat("MaxPixelShaderValue", caps.MaxPixelShaderValue);
}
