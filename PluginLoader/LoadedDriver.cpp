#include "LoadedDriver.h"

#include "DriverIdentity.h"
#include "PluginLibrary.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <elf.h>
#endif

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
/* One string of the version resource, in the first language it lists. */
std::string VersionString(const std::vector<char> &block, const wchar_t *language, const wchar_t *name)
{
    std::wstring query = std::wstring(L"\\StringFileInfo\\") + language + L"\\" + name;
    wchar_t *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void **>(&value), &length) ||
        value == nullptr || length == 0)
        return std::string();
    std::wstring text(value, wcsnlen(value, length));
    return fs::path(text).u8string();
}
#else
/* The soname in an ELF file's dynamic section, or "". The file is read
 * whole: driver libraries are small, and every offset is checked. */
template <typename Header, typename Section, typename Dynamic>
std::string ElfSoname(const std::vector<char> &bytes)
{
    auto fits = [&](std::uint64_t offset, std::uint64_t size) {
        return offset <= bytes.size() && size <= bytes.size() - offset;
    };
    if (!fits(0, sizeof(Header)))
        return std::string();
    Header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (header.e_shentsize != sizeof(Section) ||
        !fits(header.e_shoff, static_cast<std::uint64_t>(header.e_shnum) * sizeof(Section)))
        return std::string();
    auto section = [&](std::uint64_t index) {
        Section found;
        std::memcpy(&found, bytes.data() + header.e_shoff + index * sizeof(Section), sizeof found);
        return found;
    };
    for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
        Section dynamic = section(i);
        if (dynamic.sh_type != SHT_DYNAMIC || dynamic.sh_link >= header.e_shnum || !fits(dynamic.sh_offset, dynamic.sh_size))
            continue;
        Section strings = section(dynamic.sh_link);
        if (!fits(strings.sh_offset, strings.sh_size))
            continue;
        for (std::uint64_t at = 0; at + sizeof(Dynamic) <= dynamic.sh_size; at += sizeof(Dynamic)) {
            Dynamic entry;
            std::memcpy(&entry, bytes.data() + dynamic.sh_offset + at, sizeof entry);
            if (entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag != DT_SONAME || entry.d_un.d_val >= strings.sh_size)
                continue;
            const char *start = bytes.data() + strings.sh_offset + entry.d_un.d_val;
            return std::string(start, strnlen(start, strings.sh_size - entry.d_un.d_val));
        }
    }
    return std::string();
}
#endif

} // namespace

std::string DriverIdentityVersionTexts(const std::string &path)
{
#if defined(_WIN32)
    std::wstring file = fs::u8path(path).wstring();
    DWORD ignored = 0;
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
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translations),
                       &length) &&
        translations != nullptr && length >= sizeof(Translation))
        swprintf(language, 16, L"%04x%04x", translations[0].language, translations[0].codePage);
    std::string company = VersionString(block, language, L"CompanyName");
    std::string product = VersionString(block, language, L"ProductName");
    std::string version = VersionString(block, language, L"FileVersion");
    if (company.empty() && product.empty() && version.empty())
        return "a version resource without company, product or file version";
    auto shown = [](const std::string &text) { return text.empty() ? std::string("(none)") : text; };
    return "company " + shown(company) + ", product " + shown(product) + ", file version " + shown(version);
#else
    // A driver library is a few megabytes; anything far larger is not one.
    std::error_code failure;
    std::uintmax_t size = fs::file_size(fs::u8path(path), failure);
    if (failure || size > (64u << 20))
        return "no soname";
    std::ifstream in(fs::u8path(path), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string soname;
    if (bytes.size() > EI_CLASS && std::memcmp(bytes.data(), ELFMAG, SELFMAG) == 0)
        soname = bytes[EI_CLASS] == ELFCLASS64 ? ElfSoname<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn>(bytes)
                                               : ElfSoname<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn>(bytes);
    return soname.empty() ? "no soname" : "soname " + soname;
#endif
}

DriverIdentity DriverIdentityOfFile(const std::string &path)
{
    DriverIdentity identity;
    PluginLibrary library;
    std::string error;
    if (!library.load(path, error))
        return identity;
    identity.path = path;
    auto function = reinterpret_cast<RsnrpzIdentityFunction>(library.symbol(RSNRPZ_IDENTITY_NAME));
    const char *text = function != nullptr ? function() : nullptr;
    if (text == nullptr) {
        identity.kind = DriverKind::Other;
        identity.description = DriverIdentityVersionTexts(path);
        return identity;
    }
    identity.description = text;
    identity.kind = identity.description.rfind("simulated", 0) == 0 ? DriverKind::Simulated
                    : identity.description.rfind("tracer", 0) == 0  ? DriverKind::Tracer
                                                                    : DriverKind::Other;
    return identity;
}

DriverIdentity DriverIdentityLoaded(const std::string &fileName)
{
    std::string path = PluginLibraryLoadedPath(fileName);
    return path.empty() ? DriverIdentity() : DriverIdentityOfFile(path);
}
