#pragma once
// The readers take file names: each input goes to one private file first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// Writes data to /tmp/corvane-<kind>-fuzz-<pid><extension> and returns its
// name, or "" when it cannot be written.
inline std::string WriteFuzzFile(const char* kind, const char* extension, const uint8_t* data, size_t size)
{
    const std::string path =
        std::string("/tmp/corvane-") + kind + "-fuzz-" + std::to_string(getpid()) + extension;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return "";
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok ? path : "";
}
