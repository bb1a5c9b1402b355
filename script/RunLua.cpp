#include "script/RunLua.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/AppController.h"
#include "common/Alerts.h"
#include "common/Progress.h"
#include "script/LuaBinding.h"

namespace {

// How often a running script lets the window handle its events and looks for
// the user's stop request: rare enough to cost nothing, often enough (a few
// milliseconds) that the window stays responsive.
constexpr int kInstructionsPerCheck = 100000;

// A script runs on the main thread; the window's events, handled from the
// hook, may ask for another run, which has to wait for this one.
bool g_scriptRunning = false;

std::string TimeLimitMessage(double seconds)
{
    char text[96];
    std::snprintf(text, sizeof text, "script stopped: it ran longer than %g seconds", seconds);
    return text;
}

void CheckForStop(lua_State* L, lua_Debug*)
{
    const ScriptRun& run = CurrentRun(L);
    // A coroutine made before the script was stopped still has this hook.
    if (run.aborted)
        AbortScript(L, run.abortMessage);
    if (std::chrono::steady_clock::now() >= run.deadline)
        AbortScript(L, TimeLimitMessage(run.timeLimitSeconds));
    ProgressSink* progress = run.app.Progress();
    if (progress == nullptr)
        return;
    progress->HandlePendingEvents();
    if (progress->StopRequested())
        AbortScript(L, "script stopped");
}

// The bytes a script's state holds, counted against its limit. Refusing an
// allocation is Lua's "not enough memory" error, which ends the script (or
// its pcall) inside whatever call asked for it.
struct LuaMemory {
    size_t used = 0;
    size_t limit = 0;
    bool refused = false;
};

void* LimitedAlloc(void* data, void* block, size_t oldSize, size_t newSize)
{
    LuaMemory& memory = *static_cast<LuaMemory*>(data);
    if (newSize == 0) {
        std::free(block);
        memory.used -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && newSize - oldSize > memory.limit - memory.used) {
        memory.refused = true;
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    if (grown != nullptr)
        memory.used = memory.used - oldSize + newSize;
    return grown;
}

std::string MemoryLimitText(size_t bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g MB", double(bytes) / double(1 << 20));
    return text;
}

// "Error: " and the message as Lua's tostring would give it for a string or a
// number; other error values give no message.
void ReportError(lua_State* L, const ScriptRun& run, int status, const LuaMemory& memory)
{
    std::string message;
    if (status == LUA_ERRMEM) {
        lua_pop(L, 1);
        ShowAlert(memory.refused ? "Error: not enough memory: a script may use " + MemoryLimitText(memory.limit)
                                 : "Error: not enough memory");
        return;
    }
    if (run.aborted) {
        // Whatever the script's own handlers made of it on the way out.
        message = run.abortMessage;
    } else if (lua_isstring(L, -1)) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        message.assign(text, length);
    }
    lua_pop(L, 1);
    ShowAlert("Error: " + message);
}

class LuaState {
public:
    explicit LuaState(LuaMemory& memory) : L(lua_newstate(LimitedAlloc, &memory))
    {
        if (L != nullptr)
            lua_atpanic(L, Panic);
    }
    ~LuaState()
    {
        if (L != nullptr)
            lua_close(L);
    }
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;
    lua_State* const L;

private:
    // An error outside any protected call: only the state's own set-up can
    // raise one, and only by running out of memory.
    static int Panic(lua_State* L)
    {
        std::fprintf(stderr, "Lua: %s\n", lua_isstring(L, -1) ? lua_tostring(L, -1) : "error outside the script");
        std::abort();
    }
};

void RunInFreshState(AppController& app, const std::string& script, const ScriptLimits& limits)
{
    LuaMemory memory;
    memory.limit = limits.memoryBytes;
    // Declared before the state: the state is closed (and its last objects
    // freed) while the run is still current.
    ScriptRun run(app, nullptr);
    CurrentRunScope current(run);
    LuaState state(memory);
    lua_State* L = state.L;
    if (L == nullptr) {
        std::fprintf(stderr, "not enough memory for a Lua state\n");
        return;
    }
    run.main = L;
    run.memoryLimit = limits.memoryBytes;
    run.timeLimitSeconds = limits.seconds;
    if (limits.seconds > 0 && limits.seconds < 1e9)  // beyond that, no limit
        run.deadline = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(limits.seconds));
    BindController(L, run);
    lua_sethook(L, CheckForStop, LUA_MASKCOUNT, kInstructionsPerCheck);

    // The script's own text names the chunk, so messages quote its first line.
    int status = luaL_loadbuffer(L, script.data(), script.size(), script.c_str());
    if (status == 0)
        status = lua_pcall(L, 0, LUA_MULTRET, 0);
    if (status == 0)
        return;
    if (run.exceptionCaught)
        lua_pop(L, 1);  // already written to standard error
    else
        ReportError(L, run, status, memory);
}

class RunningFlag {
public:
    RunningFlag() { g_scriptRunning = true; }
    ~RunningFlag() { g_scriptRunning = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
};

}  // namespace

void RunLua(AppController& app, const std::string& script, const ScriptLimits& limits)
{
    if (app.RefusedWhileConverting())
        return;
    if (g_scriptRunning) {
        ShowAlert("A script is running.");
        return;
    }
    {
        RunningFlag running;
        try {
            RunInFreshState(app, script, limits);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    // The displayed program follows the text the script left, read as a file
    // of those bytes would be, without writing one.
    app.process.gcode.ReadText(app.Result(), app.Result().Text());
}
