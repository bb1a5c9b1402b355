#pragma once
#include <string>
#include <vector>

// The layers that use the alternate infill distance, from a text such as "0,-2".
// Pieces are split at commas (several commas count as one); each piece that
// starts with a decimal integer contributes it, others are skipped. Negative
// numbers count from the top: layerCount is added to them. Order and
// duplicates are kept as written.
std::vector<int> ParseAltInfillLayers(const std::string& text, int layerCount);
