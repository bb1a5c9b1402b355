/*
 * Sends each message to one process-wide sink, swapped atomically but never owned here, so a sink
 * must outlive its installation.
 */
#include "common/Alerts.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<AlertSink*> g_sink{nullptr};
}

AlertSink* SetAlertSink(AlertSink* sink) { return g_sink.exchange(sink); }

void ShowAlert(const std::string& message)
{
    if (AlertSink* sink = g_sink.load()) {
        sink->Alert(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
}
