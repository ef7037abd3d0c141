#pragma once
// The generator's unit of work. Every job writes its own files below the
// output folder and may hand finished textures to the contact sheet; jobs
// share nothing else, so they run in parallel in any order and the output
// stays the same.
#include "Canvas.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace assetgen {

class Output {
public:
    Output(std::string sourceDir, std::string outDir) : sourceDir(std::move(sourceDir)), outDir(std::move(outDir)) {}

    // Packs the frames, writes "<path>" (TGA) and, for more than one frame
    // or any origin adjustment, "<path>.ini"; keeps the image for the sheet.
    void texture(const std::string& path, const std::vector<Frame>& frames, int columns = 0);
    // One opaque picture written as baseline JPEG (no side file).
    void jpeg(const std::string& path, int w, int h, const std::function<void(cairo_t*)>& paint, int quality = 90);
    void file(const std::string& path, const std::vector<uint8_t>& bytes);

    std::string source(const std::string& relative) const { return sourceDir + "/" + relative; }
    std::vector<TextureResult> takeTextures();

private:
    void keep(TextureResult&& result);

    std::string sourceDir;
    std::string outDir;
    std::mutex mutex;
    std::vector<TextureResult> textures;
};

struct Job {
    std::string name;
    std::function<void(Output&)> run;
};

void addGuiJobs(std::vector<Job>& jobs);
void addSpriteJobs(std::vector<Job>& jobs);
void addSceneJobs(std::vector<Job>& jobs);
void addFontJobs(std::vector<Job>& jobs);
void addSoundJobs(std::vector<Job>& jobs);
void addMusicJobs(std::vector<Job>& jobs);

// Writes the window icon, a 64 x 64 BMP with alpha, to the given file.
void writeIcon(const std::string& file);
// Writes the same picture as the desktop theme's icons below folder:
// hicolor/<n>x<n>/apps/<name>.png for each size and
// hicolor/scalable/apps/<name>.svg. Throws when a file cannot be written or
// the SVG, read back, draws another picture.
void writeThemeIcons(const std::string& folder, const std::string& name, const std::vector<int>& sizes);

// Writes the icon's picture as one PNG of size x size pixels.
void writeIconPng(const std::string& file, int size);
// Writes the images of the server's pages and the readme into folder:
// logo.png (from art/logo.svg below sourceDir), screenshot.jpg (the PNG
// screenshot given) and icon.png.
void writeWebImages(const std::string& sourceDir, const std::string& screenshot, const std::string& folder);

// Writes the review sheet: every texture with its skins outlined and named.
void writeContactSheet(const std::string& file, std::vector<TextureResult>& textures);

}  // namespace assetgen
