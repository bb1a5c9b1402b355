#pragma once
#include <string>
#include <vector>

#include "common/Alerts.h"

// Collects the alerts shown while it lives, instead of the usual sink, and
// puts the previous sink back when it goes.
class RecordingAlerts : public AlertSink {
public:
    RecordingAlerts() : m_previous(SetAlertSink(this)) {}
    ~RecordingAlerts() override { SetAlertSink(m_previous); }
    RecordingAlerts(const RecordingAlerts&) = delete;
    RecordingAlerts& operator=(const RecordingAlerts&) = delete;

    void Alert(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;

private:
    AlertSink* m_previous;
};
