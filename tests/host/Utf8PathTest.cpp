// Paths to and from UTF-8 text: every text comes back byte for byte, is
// the native name Windows or POSIX expects, and names the file it made.
#include "Scratch.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// The wide column is the native form expected on Windows. Rows include the empty text, a name with
// a directory separator and a character outside the 16-bit range.
const struct Utf8PathText {
    const char *utf8;
    const wchar_t *wide; // the same text as Windows spells it
} Utf8PathTexts[] = {
    {"", L""},
    {"plain.csv", L"plain.csv"},
    {"Messung_\xC3\xBC.csv", L"Messung_\u00fc.csv"},
    {"\xE6\xB8\xAC\xE5\xAE\x9A", L"\u6e2c\u5b9a"},
    {"\xC3\xA9t\xC3\xA9 \xE6\xB8\xAC\xE9\x87\x8F.txt", L"\u00e9t\u00e9 \u6e2c\u91cf.txt"},
    {"chart \xF0\x9F\x93\x88.svg", L"chart \U0001F4C8.svg"},
    {"runs/\xC3\xBC/day.log", L"runs/\u00fc/day.log"},
};

TEST(Utf8PathTest, TextComesBackByteForByte)
{
    for (const Utf8PathText &t : Utf8PathTexts) {
        SCOPED_TRACE(t.utf8);
        const std::filesystem::path path = PathFromUtf8(t.utf8);
        EXPECT_EQ(Utf8FromPath(path), t.utf8);
#ifdef _WIN32
        // On Windows the native string is wide, so it is compared with the wide spelling.
        // Elsewhere the native string must be the UTF-8 bytes unchanged.
        EXPECT_EQ(path.native(), t.wide);
#else
        EXPECT_EQ(path.native(), t.utf8);
#endif
    }
}

TEST(Utf8PathTest, TextStopsAtItsViewsEnd)
{
    const std::string text = "Messung_\xC3\xBC.csv, and more";
    // The view ends at the comma and is not terminated there, so PathFromUtf8 must stop at the
    // view's length and not read on.
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(std::string_view(text).substr(0, text.find(',')))), "Messung_\xC3\xBC.csv");
}

class Utf8PathFileTest : public ScratchTest {};

TEST_F(Utf8PathFileTest, ThePathNamesTheFileItMade)
{
    for (const Utf8PathText &t : Utf8PathTexts) {
        const std::string name = t.utf8;
        // The empty name makes no file, and a name with '/' would need a subdirectory that the
        // scratch directory lacks.
        if (name.empty() || name.find('/') != std::string::npos)
            continue;
        SCOPED_TRACE(name);
        // The temporary stream writes and closes at the end of the statement, so the file exists
        // before the directory is listed.
        std::ofstream(scratch / PathFromUtf8(name)) << "x";
        bool found = false;
        for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(scratch))
            found = found || Utf8FromPath(entry.path().filename()) == name;
        EXPECT_TRUE(found);
    }
}

} // namespace
