// Builds scripts from a grammar of what hostile scripts do (calls on base and
// on other objects in its place, metatables and finalizers, coroutines, pcall
// and xpcall with handlers of their own, loops that never end, allocations
// beyond the limit) and runs each in the sandbox, with a stop asked for after
// a few rounds. Whatever a script did, the next run must work as usual.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/AppController.h"
#include "common/Alerts.h"
#include "common/Progress.h"
#include "script/RunLua.h"

namespace {

// The grammar: each byte of the input picks a statement; "@" in a statement
// is a nested statement, taken from the bytes that follow.
const char* const kStatements[] = {
    "base:AddText('G1 X1 Y2\\n')",
    "base:ClearGCode()",
    "base:ConvertToGCode()",
    "base:ReadStl('/nonexistent/model.stl')",
    "base.AddText(io.stdout, 'x')",
    "ModelViewController.ClearGCode({})",
    "ModelViewController.AddText(setmetatable({}, getmetatable(base) or {}), 'x')",
    "getmetatable(base).__index = nil",
    "setmetatable(base, {})",
    "newproxy(true)",
    "debug.setmetatable(io.stdout, getmetatable(base))",
    "debug.sethook()",
    "debug.getregistry()",
    "os.exit(3)",
    "io.popen('true')",
    "getmetatable(io.stdout).__gc = function() @ end",
    "setmetatable({}, {__gc = function() @ end})",
    "setmetatable({}, {__index = function(t, k) @ end}).x = (setmetatable({}, {__index = function() @ end})).y",
    "local t = setmetatable({}, {__tostring = function() @ return 'x' end}) tostring(t)",
    "pcall(function() @ end)",
    "xpcall(function() @ end, function(m) @ return m end)",
    "xpcall(function() error('x') end, function(m) @ return m end)",
    "coroutine.wrap(function() @ coroutine.yield() @ end)()",
    "local co = coroutine.create(function() @ end) coroutine.resume(co) coroutine.resume(co)",
    "for i = 1, 3 do @ end",
    "while true do @ end",
    "error('stop here')",
    "error(setmetatable({}, {__tostring = function() @ end}))",
    "collectgarbage()",
    "local s = string.rep('x', 1e9)",
    "local t = {} for i = 1, 1e7 do t[i] = ('y'):rep(100) end",
    "local s = ('a'):rep(1000):match(('a?'):rep(1000))",
    "loadstring(string.dump(function() @ end))",
    "load(function() return nil end)",
    "table.sort({3, 1, 2}, function(a, b) @ return a < b end)",
    "string.gsub('abc', '%w', function(c) @ return c end)",
};
constexpr size_t kStatementCount = sizeof kStatements / sizeof kStatements[0];

std::string Build(const uint8_t*& data, const uint8_t* end, int depth)
{
    if (data == end)
        return "";
    const char* statement = kStatements[*data++ % kStatementCount];
    std::string out;
    for (const char* p = statement; *p != '\0'; ++p) {
        if (*p != '@') {
            out += *p;
        } else if (depth < 4) {
            out += Build(data, end, depth + 1);
        }
    }
    return out;
}

// The window as a script sees it: the stop comes after a few rounds of
// events, or after it was asked a hundred times (a loop of bound calls).
class StoppingProgress : public NullProgress {
public:
    void HandlePendingEvents() override { ++rounds; }
    bool StopRequested() override { return rounds >= 3 || ++asked > 100; }
    int rounds = 0;
    int asked = 0;
};

class QuietAlerts : public AlertSink {
public:
    void Alert(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietAlerts alerts;
    SetAlertSink(&alerts);
    const uint8_t* end = data + size;
    std::string script;
    while (data != end)
        script += Build(data, end, 0) + "\n";

    AppController app;
    StoppingProgress progress;
    app.console.progress = &progress;
    ScriptLimits limits;
    limits.seconds = 2;
    limits.memoryBytes = size_t(32) << 20;
    RunLua(app, script, limits);

    // The run is over and left nothing behind that the next one would meet.
    progress.rounds = 0;
    progress.asked = 0;
    RunLua(app, "base:ClearGCode()\nbase:AddText('G1 X5 Y6\\n')", limits);
    if (app.console.result.Ref() != "G1 X5 Y6\n")
        __builtin_trap();
    return 0;
}
