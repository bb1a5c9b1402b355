#include "common/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// 10^-4 .. 10^6 as doubles, for the first guess of a decimal exponent; the
// guess need not be exact, the digits correct it.
constexpr double kTenToThe[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};

// |value| rounded half-to-even to an integer after scaling by 10^k, exactly:
// value is m * 2^e with an integer m, so the scaled value is a fraction with a
// power of two below it, and its integer part and remainder are exact.
uint64_t ScaledRounded(double magnitude, int k)
{
    // magnitude = m * 2^e with m of 53 bits, read off the double's bits (the
    // callers' magnitudes are normal numbers, so the leading bit is implied).
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const unsigned __int128 m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    int e = static_cast<int>((bits >> 52) & 0x7ff) - 1075;
    const unsigned __int128 scaled = m * kPowersOfTen[k];
    if (e >= 0)
        return static_cast<uint64_t>(scaled << e);  // only for values far below 2^64, see the caller
    const int shift = -e;
    const unsigned __int128 q = scaled >> shift;
    const unsigned __int128 r = scaled - (q << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    return static_cast<uint64_t>(q + ((r > half || (r == half && (q & 1))) ? 1 : 0));
}

// "%g" for magnitudes from 1e-4 to below 1e6, where it writes no exponent: six
// significant digits rounded half-to-even as printf rounds, then the trailing
// zeros and a trailing point dropped. False where the value needs the
// exponent form after rounding. Returns the length written to out (at most
// 16 characters), 0 where it wrote nothing.
size_t WritePlainG(char* out, double value)
{
    const double magnitude = std::fabs(value);
    // The decimal exponent of the rounded value: guessed, then corrected by
    // the digits the rounding gives.
    int x = -4;
    while (x < 5 && magnitude >= kTenToThe[x + 5]) ++x;
    uint64_t digits = 0;
    for (int tries = 0; tries < 3; ++tries) {
        if (x < -4 || x > 5) return 0;
        digits = ScaledRounded(magnitude, 5 - x);
        if (digits >= 1000000) ++x;
        else if (digits < 100000) --x;
        else break;
    }
    if (digits < 100000 || digits >= 1000000) return 0;

    char* p = out;
    if (std::signbit(value)) *p++ = '-';
    char six[6];
    for (int i = 5; i >= 0; --i, digits /= 10) six[i] = static_cast<char>('0' + digits % 10);
    int last = 5;
    while (last > 0 && last > x && six[last] == '0') --last;  // trailing zeros after the point
    if (x >= 0) {
        for (int i = 0; i <= x; ++i) *p++ = six[i];
        if (last > x) {
            *p++ = '.';
            for (int i = x + 1; i <= last; ++i) *p++ = six[i];
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int i = -1; i > x; --i) *p++ = '0';
        for (int i = 0; i <= last; ++i) *p++ = six[i];
    }
    return static_cast<size_t>(p - out);
}

}  // namespace

size_t WriteFloat(char* buf, double value)
{
    // The common case, coordinates and feed rates, without the general
    // conversion; it gives the same text, digit for digit.
    if (std::isfinite(value) && value != 0 && std::fabs(value) >= 1e-4 && std::fabs(value) < 1e6)
        if (const size_t n = WritePlainG(buf, value))
            return n;

    // to_chars with a precision writes exactly what printf's "%g" writes,
    // without its locale and format-string work.
    const std::to_chars_result r = std::to_chars(buf, buf + kMaxFloatChars - 4, value, std::chars_format::general, 6);
    if (r.ec != std::errc())
        return 0;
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
    return static_cast<size_t>(n);
}

void AppendFloat(std::string& out, double value)
{
    char buf[kMaxFloatChars];
    out.append(buf, WriteFloat(buf, value));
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
