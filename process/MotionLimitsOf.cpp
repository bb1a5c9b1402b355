/*
 * Copies the acceleration, jerk, feed rate and heating settings into the planner's limits without
 * scaling or range checks, so a setting of 0 arrives as 0.
 */
#include "process/MotionLimitsOf.h"

MotionLimits MotionLimitsOf(const TimeSettings& s)
{
    MotionLimits limits;
    limits.acceleration = s.PrinterAcceleration;
    limits.retractAcceleration = s.PrinterRetractAcceleration;
    limits.jerkXY = s.PrinterJerkXY;
    limits.jerkZ = s.PrinterJerkZ;
    limits.jerkE = s.PrinterJerkE;
    // Both arrays must keep the order X, Y, Z, E, because the loop uses one index for both: i = 2
    // sets Z's acceleration and Z's feed rate.
    const float acceleration[4] = {s.PrinterMaxAccelerationX, s.PrinterMaxAccelerationY, s.PrinterMaxAccelerationZ,
                                   s.PrinterMaxAccelerationE};
    const float feedRate[4] = {s.PrinterMaxFeedRateX, s.PrinterMaxFeedRateY, s.PrinterMaxFeedRateZ,
                               s.PrinterMaxFeedRateE};
    for (int i = 0; i < 4; ++i) {
        limits.maxAcceleration[i] = acceleration[i];
        limits.maxFeedRate[i] = feedRate[i];
    }
    limits.hotendHeatingRate = s.HotendHeatingRate;
    limits.bedHeatingRate = s.BedHeatingRate;
    return limits;
}
