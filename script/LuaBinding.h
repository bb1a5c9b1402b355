#pragma once
#include <string>

#include <lua.hpp>

class AppController;

// What one run of a script shares between its bound calls and its hook.
struct ScriptRun {
    ScriptRun(AppController& app_, lua_State* main_) : app(app_), main(main_) {}
    AppController& app;
    lua_State* main;  // the state the script was loaded in; coroutines have their own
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

// Raises `message` as a Lua error now and again at each later instruction of
// the script's main state and of `L`, so neither a pcall nor a coroutine in
// the script can keep it running. Does not return: the error unwinds from it.
void AbortScript(lua_State* L, const std::string& message);
