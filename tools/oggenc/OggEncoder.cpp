/*
 * Turns interleaved floats into a complete Ogg Vorbis stream held in memory. Three header packets
 * go out first, then samples pass in chunks through analysis, the bitrate stage and the Ogg
 * stream, whose finished pages are appended to the result. The codec objects live for one call and
 * are cleared at its end.
 */
#include "oggenc/OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

// Copies the page at once, because its pointers refer to stream memory that later calls reuse.
static void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

std::vector<uint8_t> encodeVorbis(const std::vector<float>& samples, int channels, int rate, float quality, int serial,
                                  const char* encoder) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("vorbis encoder refused the settings");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", encoder);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    std::vector<uint8_t> out;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing forces the headers out, so audio starts on a fresh page as Vorbis requires.
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) appendPage(out, page);

    // Division drops an incomplete last frame: 5 stereo floats give 2 frames.
    const size_t frames = samples.size() / size_t(channels);
    const size_t chunk = 1024;
    bool eos = false;
    for (size_t at = 0; !eos;) {
        size_t n = std::min(chunk, frames - at);
        if (n == 0) {
            // Zero marks the end of input, letting the encoder release its remaining blocks; empty
            // input comes here on the first pass.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            // Deinterleaves: in stereo, frame 3 of channel 1 is samples[7].
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&vd, int(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Guarantees that the loop ends after the zero-length pass, even if no end page appeared.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page)) appendPage(out, page);
            eos = true;
        }
    }
    // The info is cleared last because the analysis state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
