#include "script/RunLua.h"

#include <cstdio>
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

void CheckForStop(lua_State* L, lua_Debug*)
{
    const ScriptRun& run = CurrentRun(L);
    // A coroutine made before the script was stopped still has this hook.
    if (run.aborted)
        AbortScript(L, run.abortMessage);
    ProgressSink* progress = run.app.Progress();
    if (progress == nullptr)
        return;
    progress->HandlePendingEvents();
    if (progress->StopRequested())
        AbortScript(L, "script stopped");
}

// "Error: " and the message as Lua's tostring would give it for a string or a
// number; other error values give no message.
void ReportError(lua_State* L, const ScriptRun& run)
{
    std::string message;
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
    LuaState() : L(luaL_newstate()) {}
    ~LuaState()
    {
        if (L != nullptr)
            lua_close(L);
    }
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;
    lua_State* const L;
};

void RunInFreshState(AppController& app, const std::string& script)
{
    LuaState state;
    lua_State* L = state.L;
    if (L == nullptr) {
        std::fprintf(stderr, "not enough memory for a Lua state\n");
        return;
    }
    ScriptRun run(app, L);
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
        ReportError(L, run);
}

class RunningFlag {
public:
    RunningFlag() { g_scriptRunning = true; }
    ~RunningFlag() { g_scriptRunning = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
};

}  // namespace

void RunLua(AppController& app, const std::string& script)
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
            RunInFreshState(app, script);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    }
    // The displayed program follows the text the script left, read as a file
    // of those bytes would be, without writing one.
    app.process.gcode.ReadText(app.Result(), app.Result().Text());
}
