/*
 * Walks the text comma by comma and turns each usable piece into a layer index, without checking
 * it against the layer count.
 */
#include "process/AltInfillLayers.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

std::vector<int> ParseAltInfillLayers(const std::string& text, int layerCount)
{
    std::vector<int> layers;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string piece = text.substr(start, comma - start);
        start = comma + 1;
        if (piece.empty())
            continue;  // adjacent commas merge
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
        // piece.
        errno = 0;
        const long value = std::strtol(piece.c_str(), &end, 10);
        if (end == piece.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX)
            continue;
        const int layer = static_cast<int>(value);
        // With 10 layers, -2 becomes 8, while -12 becomes -2 and stays negative.
        layers.push_back(layer < 0 ? layer + layerCount : layer);
    }
    return layers;
}
