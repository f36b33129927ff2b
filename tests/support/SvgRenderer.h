/* Charts rendered the way the docs' images are made: by rsvg-convert
 * (Debian's librsvg2-bin), which refuses SVG that browsers would forgive. */
#ifndef POWERMETER_TESTS_SVG_RENDERER_H
#define POWERMETER_TESTS_SVG_RENDERER_H

#include <filesystem>
#include <string>

/* Whether rsvg-convert can be run here (not under Wine). */
bool SvgRendererAvailable();

/* Renders svg into the PNG file png (the SVG beside it, ".svg" added);
 * false with what rsvg-convert said, or what is wrong with its picture
 * (not a PNG, or not width x height pixels). */
bool SvgRenderPng(const std::string &svg, const std::filesystem::path &png, int width, int height,
                  std::string &error);

#endif /* POWERMETER_TESTS_SVG_RENDERER_H */
