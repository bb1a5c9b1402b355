#pragma once
#include <string>

#include <lua.hpp>

class AppController;

// What one run of a script shares between its bound calls and its hook.
struct ScriptRun {
    explicit ScriptRun(AppController& app_) : app(app_) {}
    AppController& app;
    // Set when the script must end whatever it catches: a C++ exception out
    // of a bound call, or the user's stop request. `abortMessage` is the error
    // raised again at every instruction until the script has unwound.
    bool aborted = false;
    bool exceptionCaught = false;
    std::string abortMessage;
};

// Opens the standard libraries and binds `print_hello`, the class
// ModelViewController and the global `base` for this run.
void BindController(lua_State* L, ScriptRun& run);

ScriptRun& CurrentRun(lua_State* L);

// Raises `message` as a Lua error now and again at each later instruction, so
// a pcall in the script cannot keep it running. Does not return: Lua's
// error unwinds out of it.
void AbortScript(lua_State* L, const std::string& message);
