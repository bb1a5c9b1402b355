#pragma once
#include <string>
#include <vector>

// The window is a program of its own, "corvane-window" beside this one: the
// head-less program then loads no toolkit, OpenGL or Lua library at all. A
// window run starts it in this process's place with the same arguments, so
// its exit code is the run's. Returns only when it cannot be started: 1,
// having said why on standard error.
int RunWindowProgram(const std::vector<std::string>& args);

// Where the window program is looked for: beside the running program.
std::string WindowProgramPath();
