#pragma once
// Renders the SVG sources kept in assets/art with librsvg.
#include <cairo.h>

#include <map>
#include <string>

namespace assetgen {

// Reads an SVG file, replaces every "{KEY}" by its value and draws the
// document scaled into the rectangle (x, y, w, h). Throws on a bad file.
void renderSvgFile(cairo_t* cr, const std::string& file, double x, double y, double w, double h,
                   const std::map<std::string, std::string>& values = {});

}  // namespace assetgen
