#pragma once
#include <deque>
#include <string>

// What the "Print" tab's progress area shows, kept apart from the widgets:
// how far the print is and how long it takes, and the temperatures of the
// last minutes. Times are seconds on any steady clock.

// One temperature report of the firmware: "ok T:201.5 @:0 B:60.2" (Sprinter),
// "T:201.5/210.0 B:60.0/60.0" (Teacup, current/target). Missing values are
// not a number.
struct TemperatureReport {
    float extruder, extruderTarget, bed, bedTarget;
};
// False when the text carries no "T:" with a number.
bool ParseTemperatureReport(const std::string& text, TemperatureReport& report);

class TemperatureHistory {
public:
    static constexpr double kSpanSeconds = 600;  // ten minutes
    struct Sample {
        double time;
        float extruder, extruderTarget, bed, bedTarget;  // NaN when not known
    };
    // A report at `time`; targets the report leaves out are the last set ones.
    void Add(double time, const TemperatureReport& report);
    // The targets the controls set (0 for off).
    void SetExtruderTarget(float target) { m_extruderTarget = target; }
    void SetBedTarget(float target) { m_bedTarget = target; }
    const std::deque<Sample>& Samples() const { return m_samples; }

    TemperatureHistory();

private:
    std::deque<Sample> m_samples;
    float m_extruderTarget, m_bedTarget;
};

class PrintProgress {
public:
    void Start(double time, int totalLines);
    // Lines of the file done (sent or left out) at `time`.
    void Update(double time, int doneLines);
    // The print ended at `time`; complete: every line went.
    void Finish(double time, bool complete);
    // The time model's seconds left at `time`: "left" comes from it from then
    // on, and the clock time the print will be done at follows.
    void SetModelLeft(double time, double left);
    bool Running() const { return m_running; }
    // "Line 1200 of 5000 (24 %), elapsed 0:12:03, left 0:38:10"; before the
    // first lines went, "left" is "--:--"; "No print" before any. With the
    // model's time left, ", done at 14:05" (local time) follows.
    std::string Text(double time) const;

private:
    bool m_running = false;
    bool m_started = false;
    double m_start = 0, m_last = 0;
    int m_total = 0, m_done = 0;
    bool m_modelKnown = false;
    double m_modelAt = 0, m_modelLeft = 0;
};

// "H:MM:SS" of a whole number of seconds.
std::string ClockText(double seconds);
