#include "Synth.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

#include <algorithm>
#include <stdexcept>

namespace assetgen {

void fadeEdges(std::vector<float>& samples, int rate, double seconds) {
    size_t n = std::min(samples.size() / 2, size_t(rate * seconds));
    for (size_t i = 0; i < n; ++i) {
        float g = float(i) / float(n);
        samples[i] *= g;
        samples[samples.size() - 1 - i] *= g;
    }
}

void normalise(std::vector<float>& samples, double peak) {
    float loudest = 0;
    for (float s : samples) {
        if (!std::isfinite(s)) throw std::runtime_error("the recipe produced a non-finite sample");
        loudest = std::max(loudest, std::fabs(s));
    }
    if (loudest <= 0) throw std::runtime_error("silent sound");
    float g = float(peak / loudest);
    for (float& s : samples) s *= g;
}

double frequencyOfMidi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

static void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

std::vector<uint8_t> encodeVorbis(const std::vector<float>& samples, int channels, int rate, float quality, int serial) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("vorbis encoder refused the settings");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "assetgen");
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
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) appendPage(out, page);

    const size_t frames = samples.size() / size_t(channels);
    const size_t chunk = 1024;
    bool eos = false;
    for (size_t at = 0; !eos;) {
        size_t n = std::min(chunk, frames - at);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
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
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page)) appendPage(out, page);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

struct MemorySource {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
    MemorySource* m = static_cast<MemorySource*>(source);
    size_t got = std::min(size * count, m->bytes->size() - m->at);
    std::memcpy(out, m->bytes->data() + m->at, got);
    m->at += got;
    return size ? got / size : 0;
}

}  // namespace

float decodedPeak(const std::vector<uint8_t>& ogg) {
    MemorySource source{&ogg, 0};
    ov_callbacks callbacks{};
    callbacks.read_func = readMemory;
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) throw std::runtime_error("own output does not decode");
    int channels = ov_info(&vf, -1)->channels;
    float peak = 0;
    for (;;) {
        float** pcm;
        int section;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (int c = 0; c < channels; ++c)
            for (long i = 0; i < n; ++i) peak = std::max(peak, std::fabs(pcm[c][i]));
    }
    ov_clear(&vf);
    return peak;
}

std::vector<uint8_t> encodeVorbisBelow(std::vector<float> samples, int channels, int rate, float quality, int serial,
                                       float limit) {
    for (int attempt = 0;; ++attempt) {
        std::vector<uint8_t> ogg = encodeVorbis(samples, channels, rate, quality, serial);
        float peak = decodedPeak(ogg);
        if (peak <= limit) return ogg;
        if (attempt == 8) throw std::runtime_error("cannot encode below the clipping limit");
        float g = 0.97f * limit / peak;
        for (float& s : samples) s *= g;
    }
}

}  // namespace assetgen
