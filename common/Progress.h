#pragma once
#include <string>

// Where long operations report how far they are. The window's progress bar
// implements it; HandlePendingEvents lets the toolkit redraw and take clicks
// once per layer so the window stays responsive during a conversion, and
// StopRequested, asked between windows of layers, lets the user end it.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void SetLabel(const std::string& label) = 0;
    virtual void SetMaximum(double maximum) = 0;
    virtual void SetValue(double value) = 0;
    virtual void HandlePendingEvents() {}
    virtual bool StopRequested() { return false; }
};

// A sink that drops everything (the head-less run).
class NullProgress : public ProgressSink {
public:
    void SetLabel(const std::string&) override {}
    void SetMaximum(double) override {}
    void SetValue(double) override {}
};
