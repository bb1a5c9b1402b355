#pragma once

// Pi once, for every angle of the program: settings hold degrees,
// computations take radians.
constexpr double kPi = 3.14159265358979323846;
constexpr float kPiF = static_cast<float>(kPi);
// Radians in a degree.
constexpr double kRadiansPerDegree = kPi / 180.0;
