#pragma once
#include <string>

class AppController;

// Runs a script typed by the user in a fresh Lua 5.1 state with the standard
// libraries, `print_hello` and the controller as the global `base`. Errors
// show as the alert "Error: " + Lua's message; what the script did before an
// error stays. Afterwards the program is re-read from the "Result" text, so the
// view shows what the script wrote. Refused while a conversion or another
// script runs.
void RunLua(AppController& app, const std::string& script);
