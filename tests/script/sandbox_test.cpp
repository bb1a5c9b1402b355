/*
 * Runs scripts that try to leave their limits and checks that each ends in an error while the host
 * goes on. The cases cover library functions that are withheld, methods called on foreign objects,
 * compiled chunks, patterns that are too costly, memory, time and special files. Other tests hold
 * the opposite side: usual patterns, text chunks and regular files must keep working. Where a
 * script is expected to succeed, its own assert calls do the checking, so an empty alert list is
 * the sign that they all held.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "ScratchFolder.h"
#include "ScriptTest.h"

namespace {

// Scripts that reach for what lies outside their own world: each ends in an
// alert of its own error, and the program, its controller and the "Result"
// text come through unharmed.
TEST_F(ScriptTest, HostileScriptsEndInAnErrorAndHarmNothing)
{
    struct Case {
        const char* what;
        const char* script;
        const char* reason;  // what the alert says after "Error: " and where
    };
    // "call field" in a reason means that the library table is there but the function is not,
    // while "index global" means that the whole table is absent. "index a boolean value" shows
    // that getmetatable gave a boolean in place of the real metatable. The case with
    // string.rep('', 1e15) ends in an error it raises itself: "repeated 0" can appear only once
    // the call has returned an empty string.
    const Case cases[] = {
        {"a proxy given the class's metatable",
         "local p = newproxy(true)\ndebug.setmetatable(p, getmetatable(base))\np:AddText('G1 X9 Y9\\n')",
         "attempt to call global 'newproxy'"},
        {"a file handle given the class's metatable",
         "debug.setmetatable(io.stdout, getmetatable(base))\nio.stdout:AddText('G1 X9 Y9\\n')",
         "attempt to call field 'setmetatable'"},
        {"a method called on another object",
         "ModelViewController.AddText(io.stdout, 'G1 X9 Y9\\n')",
         "bad argument #1 to 'AddText' (ModelViewController expected, got userdata)"},
        {"a method called on a table",
         "ModelViewController.ClearGCode({})",
         "bad argument #1 to 'ClearGCode' (ModelViewController expected, got table)"},
        {"the class's metatable changed", "setmetatable(base, {})",
         "bad argument #1 to 'setmetatable' (table expected, got userdata)"},
        {"the class's metatable read", "getmetatable(base).__index = nil",
         "attempt to index a boolean value"},
        {"the file handles' metatable read", "getmetatable(io.stdout).__gc = function() while true do end end",
         "attempt to index a boolean value"},
        {"the registry emptied", "for k in pairs(debug.getregistry()) do debug.getregistry()[k] = nil end",
         "attempt to call field 'getregistry'"},
        {"the program ended", "os.exit(7)", "attempt to call field 'exit'"},
        {"a command run", "os.execute('true')", "attempt to call field 'execute'"},
        {"a pipe opened", "io.popen('true')", "attempt to call field 'popen'"},
        {"the locale changed", "os.setlocale('C')", "attempt to call field 'setlocale'"},
        {"a C library loaded", "package.loadlib('libc.so.6', 'exit')",
         "attempt to index global 'package'"},
        {"a compiled chunk run", "assert(loadstring(string.dump(function() end)))()",
         "compiled chunks are not accepted"},
        {"a compiled chunk run from pieces",
         "local code = string.dump(function() end)\nassert(load(function() local c = code code = nil return c end))()",
         "compiled chunks are not accepted"},
        {"a gigabyte in one C call", "local s = string.rep('x', 1e9)", "not enough memory: a script may use 256 MB"},
        {"nothing repeated forever", "error('repeated ' .. #string.rep('', 1e15))", "repeated 0"},
        {"a pattern deeper than the stack", "local s = ('a'):rep(200000)\nreturn s:match(('a?'):rep(200000))",
         "pattern too complex"},
        {"a pattern searched through gsub", "return ('a'):rep(1000):gsub(('(a?)'):rep(100), '')",
         "pattern too complex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, so that the last check shows whether this script, and not an
        // earlier one, touched the text.
        app.console.result.SetText("G1 X1 Y1\n");
        alerts.messages.clear();
        Run(c.script);
        ASSERT_EQ(alerts.messages.size(), 1u);
        EXPECT_EQ(alerts.messages[0].rfind("Error: ", 0), 0u) << alerts.messages[0];
        // Searches for the reason anywhere in the alert, because the chunk name and line number
        // before it differ from script to script.
        EXPECT_NE(alerts.messages[0].find(c.reason), std::string::npos) << alerts.messages[0];
        EXPECT_EQ(Result(), "G1 X1 Y1\n");
    }
}

TEST_F(ScriptTest, PlainFindsAndPatternsOfUsualSizeStillWork)
{
    // As a pattern, '-?' would match the empty string at position 1, so nil proves that the plain
    // flag is honoured. The digits of 'G1 X10 Y20' form three runs, 1, 10 and 20, hence the gsub
    // count of 3. load() asks its function for pieces until it gets nil, which table.remove gives
    // once the two parts are used up.
    Run("local s = 'G1 X10 Y20'\n"
        "assert(s:find('-?', 1, true) == nil)\n"
        "assert(select(2, s:gsub('%d+', '')) == 3)\n"
        "assert(s:match('X(%-?%d+)') == '10')\n"
        "for w in s:gmatch('%a%d+') do base:AddText(w .. ' ') end\n"
        "assert(('ab'):rep(3) == 'ababab' and ('x'):rep(0) == '')\n"
        "assert(loadstring('return 1 + 1')() == 2)\n"
        "local parts = {'return ', '3'}\n"
        "assert(load(function() return table.remove(parts, 1) end)() == 3)\n"
        "assert(not select(2, xpcall(error, function(m) return 'handled' end)) == false)\n"
        "assert(select(2, xpcall(function() error('x', 0) end, function(m) return m .. ' handled' end)) == 'x handled')\n"
        "assert(io.read() == nil and io.lines()() == nil)\n");
    EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];
    // gmatch yields G1, X10 and Y20 and the script adds a space after each, so a space stands
    // before the final line end.
    EXPECT_EQ(Result(), "G1 X10 Y20 \n");
}

// Ending a script's state runs no finalizer of the script's: tables take
// none, and userdata with a metatable of the script's cannot be made.
TEST_F(ScriptTest, AFinalizerOnATableNeverRuns)
{
    // The finalizer never returns, so reaching AddText after the forced collection shows that it
    // was not run there.
    Run("setmetatable({}, {__gc = function() while true do end end})\n"
        "collectgarbage()\nbase:AddText('G1 X2 Y2\\n')");
    EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];
    EXPECT_EQ(Result(), "G1 X2 Y2\n");
}

TEST_F(ScriptTest, TheMemoryLimitHoldsWhatTheScriptKeeps)
{
    ScriptLimits limits;
    // 16 shifted left by 20 is 16,777,216 bytes, which the alert gives as 16 MB.
    limits.memoryBytes = size_t(16) << 20;
    // Lua keeps equal strings once, so the number appended to each makes every entry take memory
    // of its own. At more than 1,000 bytes apiece, fewer than 17,000 of them reach the limit.
    RunLua(app,
           "local t = {}\nfor i = 1, 1e9 do t[i] = ('x'):rep(1000) .. i end", limits);
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_EQ(alerts.messages[0], "Error: not enough memory: a script may use 16 MB");

    alerts.messages.clear();
    // One request of 100,000,000 bytes is far over the limit, yet pcall catches the refusal and
    // the script can still allocate the small strings it needs afterwards.
    RunLua(app, "local ok = pcall(string.rep, 'x', 1e8)\nbase:AddText(tostring(ok) .. '\\n')", limits);
    EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];
    EXPECT_EQ(Result(), "false\n") << "a refused allocation is an error the script may catch";
}

TEST_F(ScriptTest, TheTimeLimitEndsWhatNoHookUsedToReach)
{
    struct Case {
        const char* what;
        const char* script;
    };
    // Each script would run forever if left alone. Those with pcall or xpcall catch errors, so a
    // time limit raised as an ordinary error would be swallowed and the script would go on; the
    // handlers test that the limit also holds while an error is being handled.
    const Case cases[] = {
        {"a loop", "while true do end"},
        {"a handler that loops", "xpcall(function() error('x') end, function() while true do end end)"},
        {"a handler that loops after a stop",
         "xpcall(function() while true do end end, function() while true do end end)"},
        {"a handler that calls itself", "local function h() return select(2, xpcall(error, h)) end\nh()\nwhile true do end"},
        {"pcalls that catch the stop", "while true do pcall(function() while true do end end) end"},
        {"a loop in a coroutine", "coroutine.wrap(function() while true do end end)()"},
    };
    ScriptLimits limits;
    // Short, because every case runs until the limit: six of them take about 0.3 seconds together.
    limits.seconds = 0.05;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.messages.clear();
        RunLua(app, c.script, limits);
        ASSERT_EQ(alerts.messages.size(), 1u);
        EXPECT_EQ(alerts.messages[0], "Error: script stopped: it ran longer than 0.05 seconds");
    }
}

class SandboxFileTest : public ScratchFolderTest {
protected:
    AppController app;
    RecordingAlerts alerts;
};

// A pipe opened for reading waits for a writer that never comes; the
// program would wait with it.
TEST_F(SandboxFileTest, SpecialFilesAreRefusedAndRegularOnesRead)
{
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string lib = Path("lib.lua");
    // The first line starts with '#', which Lua's file loader skips, so dofile gives the returned
    // string. io.lines reads the same file as plain text and gives that first line back.
    WriteText(lib, "#!/usr/bin/lua\nreturn 'G1 X3 Y4'\n");
    const std::string compiled = Path("compiled.luac");
    // The escape byte followed by "Lua" is how a compiled chunk begins; the length is passed along
    // with the bytes, and no code needs to follow for loadfile to refuse it.
    WriteText(compiled, std::string("\x1bLua\x51", 5));

    // io.open reports failure by returning nil and a message, so both are compared. io.lines,
    // io.input, io.output and dofile raise an error instead and are wrapped in pcall. dofile
    // without a name would read standard input, and that must fail too.
    RunLua(app, "local f, why = io.open('" + fifo + "')\n"
                "assert(f == nil and why == '" + fifo + ": not a regular file', why)\n"
                "assert(not pcall(io.lines, '" + fifo + "'))\n"
                "assert(not pcall(io.input, '" + fifo + "'))\n"
                "assert(not pcall(io.output, '" + fifo + "'))\n"
                "assert(not pcall(dofile, '" + fifo + "'))\n"
                "assert(not pcall(dofile))\n"
                "local _, why2 = loadfile('" + compiled + "')\n"
                "assert(why2:find('compiled chunks are not accepted'), why2)\n"
                "base:AddText(dofile('" + lib + "') .. '\\n')\n"
                "for line in io.lines('" + lib + "') do base:AddText(';' .. line .. '\\n') break end\n");
    EXPECT_TRUE(alerts.messages.empty()) << alerts.messages[0];
    EXPECT_EQ(app.console.result.Ref(), "G1 X3 Y4\n;#!/usr/bin/lua\n");
}

}  // namespace
