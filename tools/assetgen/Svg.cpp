/*
 * Loads an SVG as a text template, fills in its placeholders in memory and has librsvg draw the
 * result on the caller's cairo context, turning read, parse and render failures into exceptions
 * that name the file.
 */
#include "Svg.h"

#include <librsvg/rsvg.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assetgen {

void renderSvgFile(cairo_t* cr, const std::string& file, double x, double y, double w, double h,
                   const std::map<std::string, std::string>& values) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // Keys are handled in map order, so a value inserted for an earlier key may itself contain the
    // token of a later one.
    for (const auto& [key, value] : values) {
        std::string token = "{" + key + "}";
        for (size_t pos; (pos = text.find(token)) != std::string::npos;) text.replace(pos, token.size(), value);
    }
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), gsize(text.size()), &error);
    if (!handle) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error(file + ": " + message);
    }
    RsvgRectangle viewport{x, y, w, h};
    gboolean ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    // Released before the result is checked, so the throwing path does not leak it.
    g_object_unref(handle);
    if (!ok) {
        std::string message = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw std::runtime_error(file + ": " + message);
    }
}

}  // namespace assetgen
