/*
 * Renders SVG to PNG by running the external rsvg-convert and checks that the program really
 * produced a picture of the requested size. SvgRendererAvailable asks the shell whether the
 * command exists, and returns false outright on Windows. SvgRenderPng writes the SVG next to the
 * PNG path, runs the converter with its stderr sent to a third file beside them, and reads that
 * file back when the converter fails. It then reads the PNG's width and height from its header
 * with SvgRendererNumber.
 */
#include "SvgRenderer.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string SvgRendererRead(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/* A big-endian 32-bit number of a PNG header. */
long SvgRendererNumber(const std::string &bytes, std::size_t at)
{
    // Builds the value most significant byte first: the bytes 00 00 01 F4 give
    // ((0*256+0)*256+1)*256+244 = 500.
    long value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
    return value;
}

} // namespace

bool SvgRendererAvailable()
{
#ifdef _WIN32
    return false;
#else
    // "command -v" exits with 0 only when the shell can find the command; its output is discarded.
    return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0;
#endif
}

bool SvgRenderPng(const std::string &svg, const std::filesystem::path &png, int width, int height,
                  std::string &error)
{
    std::filesystem::path source = png.string() + ".svg";
    std::filesystem::path said = png.string() + ".err";
    {
        std::ofstream out(source, std::ios::binary);
        out << svg;
        // Checked after the write, so a file that could not be opened or filled ends here, before
        // the converter runs on a stale or missing file.
        if (!out) {
            error = "cannot write " + source.string();
            return false;
        }
    }
    std::string command = "rsvg-convert '" + source.string() + "' -o '" + png.string() + "' 2>'" + said.string() + "'";
    if (std::system(command.c_str()) != 0) {
        error = "rsvg-convert failed: " + SvgRendererRead(said);
        return false;
    }
    std::string picture = SvgRendererRead(png);
    // 24 bytes is the least needed to read the height at bytes 20 to 23; the first 8 must be the
    // PNG signature.
    if (picture.size() < 24 || picture.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        error = "rsvg-convert wrote no PNG";
        return false;
    }
    // In a PNG, the IHDR chunk follows the 8-byte signature and its 4-byte length and type, so the
    // width sits at byte 16 and the height at byte 20.
    long wide = SvgRendererNumber(picture, 16);
    long high = SvgRendererNumber(picture, 20);
    if (wide != width || high != height) {
        error = "rsvg-convert drew " + std::to_string(wide) + " x " + std::to_string(high) + " pixels";
        return false;
    }
    return true;
}
