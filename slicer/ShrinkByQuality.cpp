#include "slicer/CuttingPlane.h"

void CuttingPlane::ShrinkByQuality(int shrinkQuality, float extrudedMaterialWidth, int shellCount)
{
    if (shrinkQuality == 0)
        ShrinkFast(extrudedMaterialWidth * 0.5f, shellCount);
    else if (shrinkQuality == 2)
        ShrinkMerrow(extrudedMaterialWidth, shellCount);
    // Any other quality makes no shells and no infill boundary.
}
