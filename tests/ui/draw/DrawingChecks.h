/*
 * Compares colours channel by channel, with a readable failure message, and wraps box facets as a
 * model for the drawing tests.
 */
#pragma once
#include <gtest/gtest.h>

#include "StlWriter.h"
#include "geometry/StlModel.h"
#include "ui/draw/DrawList.h"

/* The tolerance applies to each channel separately, alpha included. */
inline bool SameColour(const RGBA& a, const RGBA& b, float tolerance = 1e-6f)
{
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance && std::fabs(a.a - b.a) <= tolerance;
}

inline ::testing::AssertionResult ColourIs(const RGBA& actual, const RGBA& expected)
{
    if (SameColour(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << actual.r << ", " << actual.g << ", " << actual.b << ", "
                                         << actual.a << "), expected (" << expected.r << ", " << expected.g << ", "
                                         << expected.b << ", " << expected.a << ")";
}

/* The bounds are set from the arguments, not measured from the triangles, so a test that edits the
   triangles must update them itself. */
inline StlModel BoxModel(const Vector3f& lo, const Vector3f& hi)
{
    StlModel m;
    m.triangles = BoxFacets(lo, hi);
    m.Min = lo;
    m.Max = hi;
    m.Center = (lo + hi) * 0.5f;
    return m;
}
