#include "common/NumberFormat.h"

#include <charconv>
#include <cstdio>
#include <cstring>

void AppendFloat(std::string& out, double value)
{
    // to_chars with a precision writes exactly what printf's "%g" writes,
    // without its locale and format-string work.
    char buf[40];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf - 4, value, std::chars_format::general, 6);
    if (r.ec != std::errc())
        return;
    int n = static_cast<int>(r.ptr - buf);
    *r.ptr = '\0';
    // Widen a two-digit exponent ("e-05") to three digits ("e-005").
    char* e = static_cast<char*>(std::memchr(buf, 'e', static_cast<size_t>(n)));
    if (e != nullptr) {
        char* digits = e + 2;  // past the sign, which %g always writes
        size_t count = static_cast<size_t>(buf + n - digits);
        if (count < 3) {
            size_t pad = 3 - count;
            std::memmove(digits + pad, digits, count + 1);
            std::memset(digits, '0', pad);
            n += static_cast<int>(pad);
        }
    }
    out.append(buf, static_cast<size_t>(n));
}

std::string FormatFloat(double value)
{
    std::string s;
    AppendFloat(s, value);
    return s;
}

std::string FormatFixed(double value)
{
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, "%f", value);
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}
