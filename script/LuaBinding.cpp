#include "script/LuaBinding.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app/AppController.h"
#include "common/Progress.h"
#include "script/LuaSandbox.h"

namespace {

constexpr const char* kClassName = "ModelViewController";

// Not in the script's reach (no registry, no upvalue it can read).
thread_local ScriptRun* g_currentRun = nullptr;

// Installed by AbortScript to raise its message again at every instruction.
void ReraiseHook(lua_State* L, lua_Debug*)
{
    const ScriptRun& run = CurrentRun(L);
    lua_pushlstring(L, run.abortMessage.data(), run.abortMessage.size());
    lua_error(L);
}

// A string argument, numbers converted, as Lua's own functions take it. It
// stays valid while the argument is on the stack; the copy is made inside the
// guarded call, where running out of memory is caught like any exception.
std::string_view CheckText(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    return std::string_view(text, length);
}

// `self` of a method call; Lua's own message when it is not the controller
// ("bad argument #1 to 'AddText' (ModelViewController expected, got string)").
// Any other userdata, even one given the class's metatable, is refused.
AppController& Self(lua_State* L)
{
    void* self = luaL_checkudata(L, 1, kClassName);
    ScriptRun& run = CurrentRun(L);
    if (self != run.self)
        luaL_typerror(L, 1, kClassName);
    return run.app;
}

// Calls into the controller. A C++ exception must not unwind through Lua's
// frames: it is caught here, written to standard error, and ends the script.
// The Lua error is raised only after the handler has left, so the exception
// object is gone by then.
template <typename Call>
int Guarded(lua_State* L, Call&& call)
{
    std::string failure;
    ScriptRun& run = CurrentRun(L);
    const auto started = std::chrono::steady_clock::now();
    // A conversion or a model read takes as long as it takes and watches the
    // stop itself: the script's time runs outside them.
    struct Pause {
        ScriptRun& run;
        std::chrono::steady_clock::time_point started;
        ~Pause()
        {
            if (run.deadline != std::chrono::steady_clock::time_point::max())
                run.deadline += std::chrono::steady_clock::now() - started;
        }
    } pause{run, started};
    bool failed = true;
    try {
        call();
        failed = false;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown exception";
    }
    if (!failed) {
        // A loop of calls (conversions, say) may run long between two of the
        // hook's rounds: the window's Stop is asked after every call too.
        ProgressSink* progress = run.app.Progress();
        if (progress != nullptr && progress->StopRequested())
            AbortScript(L, "script stopped");
        return 0;
    }
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::fflush(stderr);
    run.exceptionCaught = true;
    AbortScript(L, failure);
    return 0;
}

int PrintHello(lua_State* L)
{
    const lua_Integer number = luaL_checkinteger(L, 1);
    std::printf("hello world %ld\n", static_cast<long>(number));
    std::fflush(stdout);
    return 0;
}

int ReadStl(lua_State* L)
{
    AppController& app = Self(L);
    const std::string_view filename = CheckText(L, 2);
    return Guarded(L, [&] { app.ReadStl(std::string(filename)); });
}

int ConvertToGCode(lua_State* L)
{
    AppController& app = Self(L);
    return Guarded(L, [&] { app.ConvertToGCode(); });
}

int ClearGCode(lua_State* L)
{
    AppController& app = Self(L);
    return Guarded(L, [&] { app.ClearGCode(); });
}

int AddText(lua_State* L)
{
    AppController& app = Self(L);
    const std::string_view text = CheckText(L, 2);
    return Guarded(L, [&] { app.AddText(std::string(text)); });
}

// Connects when needed and starts the print of the "Result" text; returns at
// once, the print goes on after the script.
int Print(lua_State* L)
{
    AppController& app = Self(L);
    return Guarded(L, [&] { app.Print(); });
}

const luaL_Reg kMethods[] = {
    {"ReadStl", ReadStl},
    {"ConvertToGCode", ConvertToGCode},
    {"ClearGCode", ClearGCode},
    {"AddText", AddText},
    {"Print", Print},
    {nullptr, nullptr},
};

}  // namespace

ScriptRun& CurrentRun(lua_State* L)
{
    if (g_currentRun == nullptr || g_currentRun->main == nullptr)
        luaL_error(L, "no script is running");  // a state kept past its run
    return *g_currentRun;
}

CurrentRunScope::CurrentRunScope(ScriptRun& run) : m_previous(g_currentRun)
{
    g_currentRun = &run;
}

CurrentRunScope::~CurrentRunScope()
{
    g_currentRun = m_previous;
}

void AbortScript(lua_State* L, const std::string& message)
{
    ScriptRun& run = CurrentRun(L);
    run.aborted = true;
    run.abortMessage = message;
    lua_sethook(run.main, ReraiseHook, LUA_MASKCOUNT, 1);
    lua_sethook(L, ReraiseHook, LUA_MASKCOUNT, 1);
    lua_pushlstring(L, message.data(), message.size());
    lua_error(L);
}

void BindController(lua_State* L, ScriptRun& run)
{
    OpenSandboxedLibraries(L);
    lua_register(L, "print_hello", PrintHello);

    // The class: a metatable whose __index is the table of methods, which
    // scripts see as the global ModelViewController. They cannot make instances.
    luaL_newmetatable(L, kClassName);
    lua_newtable(L);
    luaL_register(L, nullptr, kMethods);
    lua_pushvalue(L, -1);
    lua_setglobal(L, kClassName);
    lua_setfield(L, -2, "__index");
    lua_pushboolean(L, 0);  // getmetatable gives false, setmetatable refuses
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);

    // `base` refers to the running controller and does not own it: no __gc.
    auto** self = static_cast<AppController**>(lua_newuserdata(L, sizeof(AppController*)));
    *self = &run.app;
    run.self = self;
    luaL_getmetatable(L, kClassName);
    lua_setmetatable(L, -2);
    lua_setglobal(L, "base");
}
