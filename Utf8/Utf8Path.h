/* Paths to and from the UTF-8 text users type and files hold, in one
 * place: C++20's char8_t retires u8path and makes u8string() a
 * std::u8string, while the project's texts are std::string. */
#ifndef POWERMETER_UTF8_PATH_H
#define POWERMETER_UTF8_PATH_H

#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

/* The UTF-8 text as a path: on Windows, the wide path it spells. */
inline std::filesystem::path PathFromUtf8(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(std::cbegin(utf8), std::cend(utf8)));
}

/* The path as UTF-8 text, byte for byte. */
inline std::string Utf8FromPath(const std::filesystem::path &path)
{
    const std::u8string bytes = path.u8string();
    return std::string(std::cbegin(bytes), std::cend(bytes));
}

#endif /* POWERMETER_UTF8_PATH_H */
