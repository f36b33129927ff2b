/*
 * Describes a library file on Windows by the company, product and file version strings of its
 * version resource. The resource is read whole, the first language and code page of its
 * translation table choose which string table is queried, and each missing string is shown as
 * "(none)".
 */
#include "LoadedDriver.h"

#include "Utf8Path.h"

#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

/* One string of the version resource, in the first language it lists. */
std::string VersionString(const std::vector<char> &block, const wchar_t *language, const wchar_t *name)
{
    // The query path has the form \StringFileInfo\<language and code page>\<name>.
    std::wstring query = std::wstring(L"\\StringFileInfo\\") + language + L"\\" + name;
    wchar_t *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void **>(&value), &length) ||
        value == nullptr || length == 0)
        return std::string();
    // length counts characters and may include the terminator, so wcsnlen cuts the string at the
    // first zero within it.
    std::wstring text(value, wcsnlen(value, length));
    return Utf8FromPath(fs::path(text));
}

} // namespace

std::string DriverIdentityVersionTexts(const std::string &path)
{
    std::wstring file = PathFromUtf8(path).wstring();
    DWORD ignored = 0;
    // A size of 0 means the file has no version resource or cannot be read.
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, block.data()))
        return "no version resource";
    struct Translation {
        WORD language;
        WORD codePage;
    } *translations = nullptr;
    UINT length = 0;
    wchar_t language[16] = L"040904b0"; /* US English, Unicode: the usual one */
    // The first translation entry, formatted as eight hex digits, replaces the default; language
    // 0x0407 with code page 0x04e4 gives "040704e4".
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translations),
                       &length) &&
        translations != nullptr && length >= sizeof(Translation))
        swprintf(language, 16, L"%04x%04x", translations[0].language, translations[0].codePage);
    std::string company = VersionString(block, language, L"CompanyName");
    std::string product = VersionString(block, language, L"ProductName");
    std::string version = VersionString(block, language, L"FileVersion");
    // A resource with none of the three strings gets its own message instead of three "(none)"
    // fields.
    if (company.empty() && product.empty() && version.empty())
        return "a version resource without company, product or file version";
    auto shown = [](const std::string &text) { return text.empty() ? std::string("(none)") : text; };
    return "company " + shown(company) + ", product " + shown(product) + ", file version " + shown(version);
}
