#pragma once
#include <cstddef>
#include <string>

class AppController;

// What one script may take: a script past either limit ends with an error.
struct ScriptLimits {
    // Seconds of the script's own running, outside bound calls such as
    // base:ConvertToGCode(); 0 for no limit.
    double seconds = 600;
    // Bytes the script's Lua state may hold.
    size_t memoryBytes = size_t(256) << 20;
};

// Runs a script typed by the user in a fresh Lua 5.1 state with the libraries
// of the sandbox, `print_hello` and the controller as the global `base`. Errors
// show as the alert "Error: " + Lua's message; what the script did before an
// error stays. Afterwards the program is re-read from the "Result" text, so the
// view shows what the script wrote. Refused while a conversion or another
// script runs.
// The window's Stop and the time limit end it as "Error: script stopped",
// whatever the script catches or runs.
void RunLua(AppController& app, const std::string& script, const ScriptLimits& limits = ScriptLimits());
