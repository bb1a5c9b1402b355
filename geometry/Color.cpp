/*
 * Converts by cutting the hue circle into six sectors of 60 degrees and blending the channels
 * inside the sector.
 */
#include "geometry/Color.h"

#include <cmath>

void HSVtoRGB(float hue, float saturation, float value, float& r, float& g, float& b)
{
    const float s = saturation, v = value;
    // A hue of exactly -1 gives grey of brightness v, whatever the saturation.
    if (s == 0.0f || hue == -1.0f) {
        r = g = b = v;
        return;
    }
    // Hue 0.25 gives h = 1.5, so sector 1 with f = 0.5: green is full and red is halfway down to
    // p.
    float h = hue * 360.0f / 60.0f;
    int i = static_cast<int>(std::floor(h));
    float f = h - static_cast<float>(i);
    float p = v * (1 - s);
    float q = v * (1 - s * f);
    float t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}

RGBColor HSVtoRGB(float hue, float saturation, float value)
{
    RGBColor c{};
    HSVtoRGB(hue, saturation, value, c.r, c.g, c.b);
    return c;
}
