// The images of the score server's pages and of the game's readme: the
// title drawn from the same SVG as the game's logo texture, the README's
// screenshot of real play made small enough for a page, and the window
// icon's picture as the pages' icon. They are not packed into the data
// archive: the server and the readme carry them.
#include "Jobs.h"
#include "Svg.h"

#include <stdexcept>

namespace assetgen {

namespace {

// The logo's size on a page is about 320 x 100 CSS pixels; drawn 1.2 times
// that, it stays sharp on most screens and small on the wire.
constexpr int WEB_LOGO_WIDTH = 384;
constexpr int WEB_LOGO_HEIGHT = 120;
// The screenshot keeps the game's 640 x 480 pixels; its JPEG quality is the
// lowest at which the vorlacks' outlines and the score show no ringing.
constexpr int SCREENSHOT_QUALITY = 80;
constexpr int WEB_ICON_SIZE = 32;

void check(cairo_status_t status, const std::string& what) {
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(what + ": " + cairo_status_to_string(status));
}

void writeLogo(const std::string& svg, const std::string& file) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WEB_LOGO_WIDTH, WEB_LOGO_HEIGHT);
    cairo_t* cr = cairo_create(image);
    renderSvgFile(cr, svg, 0, 0, WEB_LOGO_WIDTH, WEB_LOGO_HEIGHT);
    cairo_destroy(cr);
    check(cairo_surface_write_to_png(image, file.c_str()), file);
    cairo_surface_destroy(image);
}

void writeScreenshot(const std::string& png, const std::string& file) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    check(cairo_surface_status(image), png);
    writeJpeg(file, image, SCREENSHOT_QUALITY);
    cairo_surface_destroy(image);
}

}  // namespace

void writeWebImages(const std::string& sourceDir, const std::string& screenshot, const std::string& folder) {
    writeLogo(sourceDir + "/art/logo.svg", folder + "/logo.png");
    writeScreenshot(screenshot, folder + "/screenshot.jpg");
    writeIconPng(folder + "/icon.png", WEB_ICON_SIZE);
}

}  // namespace assetgen
