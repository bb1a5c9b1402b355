#include "slicer/CuttingPlane.h"

void CuttingPlane::ShrinkByQuality(ShrinkAlgorithm algorithm, float extrudedMaterialWidth, int shellCount)
{
    switch (algorithm) {
    case ShrinkAlgorithm::Fast: ShrinkFast(extrudedMaterialWidth * 0.5f, shellCount); break;
    case ShrinkAlgorithm::Nice: ShrinkNice(extrudedMaterialWidth, shellCount); break;
    case ShrinkAlgorithm::Merrow: ShrinkMerrow(extrudedMaterialWidth, shellCount); break;
    }
    // Any other value makes no shells and no infill boundary.
}
