#pragma once
#include <string>

// Messages meant for the user ("Error reading file: bracket.stl"). The window
// shows them in a dialog; without a window they go to standard error.
class AlertSink {
public:
    virtual ~AlertSink() = default;
    virtual void Alert(const std::string& message) = 0;
};

// Installs the sink that ShowAlert uses; nullptr restores standard error.
// Returns the sink that was in place, so tests can restore it.
AlertSink* SetAlertSink(AlertSink* sink);
void ShowAlert(const std::string& message);

// Sends ShowAlert's messages to `sink` while it lives, then puts back the sink
// that was in place before.
class ScopedAlertSink {
public:
    explicit ScopedAlertSink(AlertSink& sink) : m_previous(SetAlertSink(&sink)) {}
    ~ScopedAlertSink() { SetAlertSink(m_previous); }
    ScopedAlertSink(const ScopedAlertSink&) = delete;
    ScopedAlertSink& operator=(const ScopedAlertSink&) = delete;
    AlertSink* Previous() const { return m_previous; }

private:
    AlertSink* m_previous;
};
