#pragma once
#include <chrono>
#include <cstddef>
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
    // The one userdata that is `base`; a method called on anything else is refused.
    const void* self = nullptr;
    // What the script may hold, in bytes (its allocator refuses more).
    size_t memoryLimit = 0;
    // When the script has run too long: a wall-clock deadline that moves on
    // by the time spent in bound calls, which watch the stop themselves.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    double timeLimitSeconds = 0;
};

// Opens the libraries of the sandbox (script/LuaSandbox.h) and binds `print_hello`, the class
// ModelViewController and the global `base` for this run.
void BindController(lua_State* L, ScriptRun& run);

// The run in progress on this thread; a script runs only inside RunLua, one
// at a time, which makes its run the current one for as long as a
// CurrentRunScope lives. Raises a Lua error when there is none.
ScriptRun& CurrentRun(lua_State* L);

class CurrentRunScope {
public:
    explicit CurrentRunScope(ScriptRun& run);
    ~CurrentRunScope();
    CurrentRunScope(const CurrentRunScope&) = delete;
    CurrentRunScope& operator=(const CurrentRunScope&) = delete;

private:
    ScriptRun* m_previous;
};

// Raises `message` as a Lua error now and again at each later instruction of
// the script's main state and of `L`, so neither a pcall nor a coroutine in
// the script can keep it running. Does not return: the error unwinds from it.
void AbortScript(lua_State* L, const std::string& message);
