#pragma once
#include <lua.hpp>

// Opens the standard libraries a script needs, without what reaches past the
// script's own world: no debug library but traceback, no newproxy, no
// os.exit, os.execute or os.setlocale, no io.popen or standard input, no
// package, require or module, and no loading of compiled chunks. Files are
// opened only when they are regular files (or new ones), and the file
// handles' metatable cannot be read or changed, so no script can give an
// object a finalizer. xpcall's handler is not run for an error that ends the
// script (see AbortScript), so a handler cannot keep a stopped script alive.
void OpenSandboxedLibraries(lua_State* L);

