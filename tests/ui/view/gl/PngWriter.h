#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit RGB rows (top row first) as a PNG file with stored (not
// compressed) deflate blocks: enough for test pictures, no library needed.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbTopDown);
