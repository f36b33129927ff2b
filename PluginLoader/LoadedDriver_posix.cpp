/*
 * Describes a library file on POSIX by the soname in its ELF dynamic section. The whole file is
 * read into memory after a size check, the ELF class byte picks the 32- or 64-bit structure
 * layouts, and each header, section and string offset is bounds-checked against the bytes before
 * it is copied out.
 */
#include "LoadedDriver.h"

#include "Utf8Path.h"

#include <cstdint>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

/* The soname in an ELF file's dynamic section, or "". The file is read
 * whole: driver libraries are small, and every offset is checked. */
template <typename Header, typename Section, typename Dynamic>
std::string ElfSoname(const std::vector<char> &bytes)
{
    // The size is compared against the room left after offset, so offset + size never overflows;
    // with 100 bytes, offset 90 and size 20 fail because 20 > 10.
    auto fits = [&](std::uint64_t offset, std::uint64_t size) {
        return offset <= bytes.size() && size <= bytes.size() - offset;
    };
    if (!fits(0, sizeof(Header)))
        return std::string();
    Header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    // A section entry size different from Section means the table cannot be read with this layout,
    // so the file counts as having no soname.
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
        // Only a dynamic section whose sh_link names an existing section, and whose bytes lie
        // inside the file, is searched.
        if (dynamic.sh_type != SHT_DYNAMIC || dynamic.sh_link >= header.e_shnum || !fits(dynamic.sh_offset, dynamic.sh_size))
            continue;
        // The dynamic section's sh_link is the index of the string table its names point into.
        Section strings = section(dynamic.sh_link);
        if (!fits(strings.sh_offset, strings.sh_size))
            continue;
        for (std::uint64_t at = 0; at + sizeof(Dynamic) <= dynamic.sh_size; at += sizeof(Dynamic)) {
            Dynamic entry;
            std::memcpy(&entry, bytes.data() + dynamic.sh_offset + at, sizeof entry);
            if (entry.d_tag == DT_NULL)
                break;
            // d_val of a DT_SONAME entry is an offset into that string table, so one at or past
            // its end is skipped.
            if (entry.d_tag != DT_SONAME || entry.d_un.d_val >= strings.sh_size)
                continue;
            const char *start = bytes.data() + strings.sh_offset + entry.d_un.d_val;
            // strnlen stops at the string table's end, so a name without a terminating zero is cut
            // there.
            return std::string(start, strnlen(start, strings.sh_size - entry.d_un.d_val));
        }
    }
    return std::string();
}

} // namespace

std::string DriverIdentityVersionTexts(const std::string &path)
{
    // A driver library is a few megabytes; anything far larger is not one.
    std::error_code failure;
    std::uintmax_t size = fs::file_size(PathFromUtf8(path), failure);
    // 64u << 20 is 64 MiB; a larger file, or one whose size cannot be read, is not read at all.
    if (failure || size > (64u << 20))
        return "no soname";
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string soname;
    // Only a file that starts with the ELF magic and has a class byte is parsed; any class other
    // than 64-bit is read with the 32-bit layout.
    if (bytes.size() > EI_CLASS && std::memcmp(bytes.data(), ELFMAG, SELFMAG) == 0)
        soname = bytes[EI_CLASS] == ELFCLASS64 ? ElfSoname<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn>(bytes)
                                               : ElfSoname<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn>(bytes);
    return soname.empty() ? "no soname" : "soname " + soname;
}
