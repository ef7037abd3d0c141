// assetgen SOURCE_DIR OUT_DIR CONTACT_SHEET ICON_FILE THEME_DIR ICON_NAME SIZE...
// Generates every file of the game's data archive below OUT_DIR (which is
// emptied first, so the archive holds exactly this run's files) from the
// sources in SOURCE_DIR, writes the contact sheet for review and the window
// icon, which the program loads from beside itself, not from the archive,
// and the desktop theme's icons of that picture below THEME_DIR, one PNG of
// each SIZE and one SVG, named ICON_NAME.
//
// assetgen web SOURCE_DIR SCREENSHOT OUT_DIR
// Writes only the images of the web pages (see writeWebImages) into OUT_DIR.
#include "Jobs.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>

namespace assetgen {

void Output::keep(TextureResult&& result) {
    std::lock_guard<std::mutex> lock(mutex);
    textures.push_back(std::move(result));
}

void Output::texture(const std::string& path, const std::vector<Frame>& frames, int columns) {
    TextureResult result = packFrames(path, frames, columns);
    writeTga(outDir + "/" + path, result.image);
    bool adjusted = std::any_of(frames.begin(), frames.end(), [](const Frame& f) { return f.adjustX || f.adjustY; });
    if (frames.size() > 1 || adjusted) writeSideFile(outDir + "/" + path + ".ini", frames, result.skins);
    keep(std::move(result));
}

void Output::jpeg(const std::string& path, int w, int h, const std::function<void(cairo_t*)>& paint, int quality) {
    TextureResult result;
    result.path = path;
    result.image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(result.image);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    paint(cr);
    cairo_destroy(cr);
    writeJpeg(outDir + "/" + path, result.image, quality);
    result.skins.push_back({0, 0, w, h});
    keep(std::move(result));
}

void Output::file(const std::string& path, const std::vector<uint8_t>& bytes) { writeBytes(outDir + "/" + path, bytes); }

std::vector<TextureResult> Output::takeTextures() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<TextureResult> result = std::move(textures);
    std::sort(result.begin(), result.end(), [](const TextureResult& a, const TextureResult& b) { return a.path < b.path; });
    return result;
}

}  // namespace assetgen

int main(int argc, char** argv) {
    using namespace assetgen;
    if (argc >= 2 && std::string(argv[1]) == "web") {
        if (argc != 5) {
            std::fprintf(stderr, "usage: assetgen web SOURCE_DIR SCREENSHOT OUT_DIR\n");
            return 2;
        }
        try {
            std::filesystem::create_directories(argv[4]);
            writeWebImages(argv[2], argv[3], argv[4]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "assetgen: web images: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    std::vector<int> iconSizes;
    for (int i = 7; i < argc; ++i) {
        char* end = nullptr;
        long size = std::strtol(argv[i], &end, 10);
        if (*end || size < 1 || size > 4096) {
            iconSizes.clear();
            break;
        }
        iconSizes.push_back(int(size));
    }
    if (argc < 8 || iconSizes.empty()) {
        std::fprintf(stderr, "usage: assetgen SOURCE_DIR OUT_DIR CONTACT_SHEET ICON_FILE THEME_DIR ICON_NAME SIZE...\n");
        return 2;
    }
    std::filesystem::remove_all(argv[2]);
    std::filesystem::create_directories(argv[2]);
    Output out(argv[1], argv[2]);

    std::vector<Job> jobs;
    addGuiJobs(jobs);
    addSpriteJobs(jobs);
    addSceneJobs(jobs);
    addFontJobs(jobs);
    addSoundJobs(jobs);
    addMusicJobs(jobs);

    // The slow jobs (music, big sheets) are listed first by their makers;
    // workers take the next job in list order.
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < workers; ++i) {
        pool.emplace_back([&] {
            for (size_t j; (j = next++) < jobs.size();) {
                try {
                    jobs[j].run(out);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "assetgen: %s: %s\n", jobs[j].name.c_str(), e.what());
                    failed = true;
                }
            }
        });
    }
    for (std::thread& t : pool) t.join();
    if (failed) return 1;

    std::vector<TextureResult> textures = out.takeTextures();
    try {
        writeContactSheet(argv[3], textures);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: contact sheet: %s\n", e.what());
        return 1;
    }
    for (TextureResult& t : textures) cairo_surface_destroy(t.image);
    try {
        writeIcon(argv[4]);
        std::filesystem::remove_all(argv[5]);
        writeThemeIcons(argv[5], argv[6], iconSizes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: icon: %s\n", e.what());
        return 1;
    }
    std::printf("assetgen: %zu jobs, %zu textures\n", jobs.size(), textures.size());
    return 0;
}
