#include "geometry/DecimalFloat.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Powers of ten that a float holds exactly.
const float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// When the digits form an integer below 2^24 and the power of ten is at most
// 10^10 either way, both are exact floats and one multiplication or division
// rounds correctly (Clinger's fast path).
bool FastPath(const char* p, const char* end, float& out, const char*& stop)
{
    const char* q = p;
    bool negative = false;
    if (q < end && (*q == '-' || *q == '+'))
        negative = *q++ == '-';
    uint32_t mantissa = 0;
    int significant = 0, exponent = 0, digits = 0;
    for (; q < end && IsDigit(*q); ++q, ++digits) {
        if (mantissa == 0 && *q == '0')
            continue;
        if (++significant > 7)
            return false;
        mantissa = mantissa * 10 + static_cast<uint32_t>(*q - '0');
    }
    if (q < end && *q == '.') {
        ++q;
        for (; q < end && IsDigit(*q); ++q, ++digits) {
            --exponent;
            if (mantissa == 0 && *q == '0')
                continue;
            if (++significant > 7)
                return false;
            mantissa = mantissa * 10 + static_cast<uint32_t>(*q - '0');
        }
    }
    if (digits == 0)
        return false;
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        bool expNegative = false;
        if (e < end && (*e == '-' || *e == '+'))
            expNegative = *e++ == '-';
        if (e < end && IsDigit(*e)) {
            int value = 0;
            for (; e < end && IsDigit(*e); ++e) {
                if (value > 1000)
                    return false;
                value = value * 10 + (*e - '0');
            }
            exponent += expNegative ? -value : value;
            q = e;
        }
    }
    if (q < end && (*q == '.' || IsDigit(*q) || *q == 'x' || *q == 'X'))
        return false;  // leave anything unusual to the library
    float value = static_cast<float>(mantissa);
    if (mantissa != 0) {
        if (exponent < -10 || exponent > 10)
            return false;
        value = exponent < 0 ? value / kPow10[-exponent] : value * kPow10[exponent];
    }
    out = negative ? -value : value;
    stop = q;
    return true;
}

}  // namespace

bool ParseDecimalFloat(const char*& p, const char* end, float& out)
{
    const char* stop = nullptr;
    if (FastPath(p, end, out, stop)) {
        p = stop;
        return true;
    }
    // strtof needs a terminated string; numbers are short, so copy the candidate run.
    const char* q = p;
    while (q < end && q - p < 400 && *q != '\0' && *q != ' ' && *q != '\t' && *q != '\n' && *q != '\r' &&
           *q != '\v' && *q != '\f')
        ++q;
    const std::string text(p, q);
    char* after = nullptr;
    const float value = std::strtof(text.c_str(), &after);
    if (after == text.c_str())
        return false;
    out = value;
    p += after - text.c_str();
    return true;
}
