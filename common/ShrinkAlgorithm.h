#pragma once
#include <string>

// How a layer's outlines are shrunk into shells. The settings file stores it
// as the three flags ShrinkFast, ShrinkNice and ShrinkMerrow (the number is
// the flag's place); the window's choice lists them in this order.
enum class ShrinkAlgorithm : int {
    Fast = 0,    // one ring per outline, half a width in per shell
    Nice = 1,    // exact offsets of the material; thin walls leave none
    Merrow = 2,  // shell layers of the outline tree
};

// The algorithm of the window's choice entry: "Fast", "Merrow", any other name Nice.
inline ShrinkAlgorithm ShrinkAlgorithmNamed(const std::string& name)
{
    return name == "Fast" ? ShrinkAlgorithm::Fast : name == "Merrow" ? ShrinkAlgorithm::Merrow : ShrinkAlgorithm::Nice;
}
