#pragma once

struct RGBColor {
    float r, g, b;
};

// Hue, saturation and value in 0..1. Every drawing takes its colours from
// hue/saturation/value settings through this. A hue pushed past 1 (callers add
// 0.5 to mark a selection) lands in the last sector rather than wrapping.
RGBColor HSVtoRGB(float hue, float saturation, float value);
void HSVtoRGB(float hue, float saturation, float value, float& r, float& g, float& b);
