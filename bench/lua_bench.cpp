// What scripts cost.
//
//   lua_bench
//
// 1. The default script (a spiral vase of 3,777 lines), run and read back into
//    the program, against parsing the same text alone.
// 2. One million base:AddText calls of one formatted G1 line each, against the
//    same Lua loop formatting the lines without appending plus one append of
//    all their bytes: what the calls and the appends add.
#include <cstdio>
#include <string>

#include "BenchTiming.h"
#include "app/AppController.h"
#include "common/TextBuffer.h"
#include "gcode/GCode.h"
#include "script/DefaultScript.h"
#include "script/RunLua.h"

namespace {

constexpr long kAddTextCalls = 1000000;

std::string Loop(const std::string& body)
{
    return "local fmt = 'G1 X%.3f Y%.3f Z0.3 F1500 E%.4f\\n'\n"
           "for i = 1, " + std::to_string(kAddTextCalls) + " do\n"
           "\tlocal line = string.format(fmt, (i % 200) * 0.5, (i % 170) * 0.5, i * 0.01)\n"
           "\t" + body + "\n"
           "end\n";
}

void DefaultScriptFigures()
{
    AppController app;
    const double run = MedianSeconds([&] { RunLua(app, DefaultLuaScript()); }, 11);
    const std::string text = app.console.result.Ref();
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;

    GCode program;
    PlainTextBuffer parsed;
    const double parse = MedianSeconds([&] { program.ReadText(parsed, text); }, 11);
    std::printf("default script: %zu lines, %zu commands\n", lines, app.process.gcode.commands.size());
    std::printf("  run and read back   %8.2f ms  (goal <= 100 ms: %s)\n", run * 1e3, run <= 0.1 ? "met" : "MISSED");
    std::printf("  parse the same text %8.2f ms\n", parse * 1e3);
    std::printf("  ratio run / parse   %8.2f\n", run / parse);
}

void AddTextFigures()
{
    // The script empties the result at the end, so the figure is the calls and
    // their appends, not the read-back of a million lines.
    AppController app;
    RunLua(app, Loop("base:AddText(line)"));
    const std::string all = app.console.result.Ref();
    size_t lines = 0;
    for (char c : all)
        lines += c == '\n' ? 1 : 0;
    if (lines != static_cast<size_t>(kAddTextCalls))
        std::printf("  WRONG: %zu lines appended\n", lines);

    const double calls = MedianSeconds([&] { RunLua(app, Loop("base:AddText(line)") + "base:ClearGCode()\n"); });
    const double formatOnly = MedianSeconds([&] { RunLua(app, Loop("local _ = line")); });
    const double oneAppend = MedianSeconds([&] {
        app.console.result.SetText("");
        app.Result().Append(all);
    });
    const double baseline = formatOnly + oneAppend;
    std::printf("1,000,000 AddText calls of one G1 line (%zu bytes in all)\n", all.size());
    std::printf("  AddText calls       %8.1f ms\n", calls * 1e3);
    std::printf("  format only         %8.1f ms\n", formatOnly * 1e3);
    std::printf("  one append          %8.1f ms\n", oneAppend * 1e3);
    std::printf("  ratio calls / (format + one append) %5.2f  (goal <= 3: %s)\n", calls / baseline,
                calls <= 3 * baseline ? "met" : "MISSED");
}

}  // namespace

int main()
{
    DefaultScriptFigures();
    AddTextFigures();
    return 0;
}
