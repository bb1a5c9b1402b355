/*
 * Lets a test run a Lua script on a controller and then examine the alerts, result text and moves
 * it left behind.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "RecordingAlerts.h"
#include "app/AppController.h"
#include "gcode/Command.h"
#include "script/RunLua.h"

// A head-less controller, the alerts a run shows, and the "Result" text.
class ScriptTest : public ::testing::Test {
protected:
    ScriptTest() { app.console.alerts = &alerts; }
    void Run(const std::string& script) { RunLua(app, script); }
    const std::string& Result() const { return app.console.result.Ref(); }
    size_t Moves() const
    {
        size_t moves = 0;
        for (const Command& c : app.process.gcode.commands)
            moves += c.IsMove() ? 1 : 0;
        return moves;
    }

    // Declared before app, which keeps a pointer to it, so it is destroyed after app.
    AlertLog alerts;
    AppController app;
};
