#pragma once
#include <string>
#include <vector>

#include "common/Alerts.h"

// Collects the alerts given to it: a test hands it to the host it builds (a
// ConsoleHost's `alerts`, the main window), so nothing global changes.
class AlertLog : public AlertSink {
public:
    void Alert(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// Collects the alerts the core shows while it lives, instead of the usual
// sink, and puts the previous sink back when it goes: for code that runs
// without an application, and so without a host.
class RecordingAlerts : public AlertLog {
public:
    RecordingAlerts() : m_route(*this) {}

private:
    ScopedAlertSink m_route;
};
