#include "script/LuaSandbox.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "script/LuaBinding.h"

namespace {

// A path that exists and is not a regular file: a pipe, a terminal or a
// device would block the whole program in one C call, where no stop reaches.
bool IsSpecialFile(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

std::string NotRegularMessage(const char* path)
{
    return std::string(path) + ": not a regular file";
}

// io.open, io.lines, io.input and io.output: the library's own function (upvalue
// 1) for any argument but the name of a special file. io.open answers that as
// it answers a file it cannot open (nil, message, code); the others raise it.
int GuardedFileCall(lua_State* L)
{
    const bool raises = lua_toboolean(L, lua_upvalueindex(2)) != 0;
    if (lua_type(L, 1) == LUA_TSTRING && IsSpecialFile(lua_tostring(L, 1))) {
        const std::string message = NotRegularMessage(lua_tostring(L, 1));
        if (raises)
            return luaL_error(L, "%s", message.c_str());
        lua_pushnil(L);
        lua_pushstring(L, message.c_str());
        lua_pushinteger(L, EINVAL);
        return 3;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

void GuardFileFunction(lua_State* L, const char* name, bool raises)
{
    lua_getfield(L, -1, name);
    lua_pushboolean(L, raises);
    lua_pushcclosure(L, GuardedFileCall, 2);
    lua_setfield(L, -2, name);
}

bool IsCompiled(const char* text, size_t length)
{
    return length > 0 && text[0] == LUA_SIGNATURE[0];
}

constexpr const char* kCompiledRefused = "compiled chunks are not accepted";

// Lua's answer of a load: the function, or nil and the message.
int LoadResult(lua_State* L, int status)
{
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int LoadString(lua_State* L)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const char* name = luaL_optstring(L, 2, text);
    if (IsCompiled(text, length)) {
        lua_pushnil(L);
        lua_pushstring(L, kCompiledRefused);
        return 2;
    }
    return LoadResult(L, luaL_loadbuffer(L, text, length, name));
}

// load(f): the pieces come from the script's function; the first one decides
// whether the chunk is text.
const char* PieceReader(lua_State* L, void* data, size_t* size)
{
    bool& first = *static_cast<bool*>(data);
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1))
        luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);  // kept on the stack while the parser reads it
    const char* piece = lua_tolstring(L, 3, size);
    if (first && *size > 0) {
        first = false;
        if (IsCompiled(piece, *size))
            luaL_error(L, "%s", kCompiledRefused);
    }
    return piece;
}

int Load(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 3);  // the function, the name and the slot of the piece being read
    bool first = true;
    return LoadResult(L, lua_load(L, PieceReader, &first, name));
}

// Reads a script file whole; a first line that starts with '#' is kept out
// of the chunk but not out of the line count, as the stand-alone interpreter
// does.
int LoadFileChunk(lua_State* L, const char* path)
{
    if (IsSpecialFile(path)) {
        lua_pushstring(L, ("cannot read " + NotRegularMessage(path)).c_str());
        return LUA_ERRFILE;
    }
    // Closed however the read ends: running out of the script's memory
    // unwinds through here as an exception.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) {
        lua_pushfstring(L, "cannot open %s: %s", path, std::strerror(errno));
        return LUA_ERRFILE;
    }
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    char block[LUAL_BUFFERSIZE];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0)
        luaL_addlstring(&buffer, block, got);
    luaL_pushresult(&buffer);
    if (std::ferror(file.get()) != 0) {
        lua_pop(L, 1);
        lua_pushfstring(L, "cannot read %s", path);
        return LUA_ERRFILE;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    size_t start = 0;
    if (length > 0 && text[0] == '#') {
        while (start < length && text[start] != '\n')
            ++start;
    }
    if (IsCompiled(text + start, length - start)) {
        lua_pop(L, 1);
        lua_pushfstring(L, "cannot load %s: %s", path, kCompiledRefused);
        return LUA_ERRFILE;
    }
    const std::string chunkName = std::string("@") + path;
    const int status = luaL_loadbuffer(L, text + start, length - start, chunkName.c_str());
    lua_remove(L, -2);  // the file's text
    return status;
}

// Without a name these read standard input, which a window run does not have.
const char* CheckFileName(lua_State* L)
{
    if (lua_isnoneornil(L, 1))
        luaL_argerror(L, 1, "a file name is needed: scripts do not read standard input");
    return luaL_checkstring(L, 1);
}

int LoadFile(lua_State* L)
{
    return LoadResult(L, LoadFileChunk(L, CheckFileName(L)));
}

int DoFile(lua_State* L)
{
    const char* path = CheckFileName(L);
    lua_settop(L, 1);
    if (LoadFileChunk(L, path) != 0)
        lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// string.rep builds its result in C, piece by piece: asked for more than the
// script may hold it fails at once as running out of memory, and an empty
// string repeated any number of times is empty at once.
int Rep(lua_State* L)
{
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    const lua_Integer count = luaL_checkinteger(L, 2);
    if (length == 0 || count <= 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    const size_t limit = CurrentRun(L).memoryLimit;
    if (double(length) * double(count) > double(limit))
        lua_newuserdata(L, limit + 1);  // refused by the allocator: Lua's own memory error
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// Lua's matcher recurses once per quantifier and capture of a pattern, on the
// C stack: a long enough pattern ("a?" a hundred thousand times) overflows it.
// Every such character is counted, escaped or not.
constexpr int kMaxPatternDepth = 200;

int PatternCall(lua_State* L)
{
    const bool plain = lua_toboolean(L, lua_upvalueindex(2)) && lua_toboolean(L, 4);
    if (!plain && lua_type(L, 2) == LUA_TSTRING) {
        size_t length = 0;
        const char* pattern = lua_tolstring(L, 2, &length);
        int depth = 0;
        for (size_t i = 0; i < length; ++i)
            depth += std::strchr("?*+-()", pattern[i]) != nullptr && pattern[i] != '\0';
        if (depth > kMaxPatternDepth)
            return luaL_error(L, "pattern too complex");
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// The error handler as xpcall gives it to Lua: the script's handler (upvalue
// 1) runs for the script's own errors; an error that ends the script passes
// unchanged, so no handler can keep a stopped script running.
int ScriptErrorHandler(lua_State* L)
{
    if (CurrentRun(L).aborted)
        return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int XPCall(lua_State* L)
{
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushcclosure(L, ScriptErrorHandler, 1);
    lua_insert(L, 1);  // the handler below the function
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

void RemoveField(lua_State* L, const char* table, const char* name)
{
    lua_getglobal(L, table);
    lua_pushnil(L);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void SetGlobalFunction(lua_State* L, const char* name, lua_CFunction f)
{
    lua_pushcfunction(L, f);
    lua_setglobal(L, name);
}

}  // namespace

void OpenSandboxedLibraries(lua_State* L)
{
    luaL_openlibs(L);

    // debug reaches every object, metatable, upvalue, hook and the registry.
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_newtable(L);
    lua_insert(L, -2);
    lua_setfield(L, -2, "traceback");
    lua_setglobal(L, "debug");
    lua_pop(L, 1);

    // newproxy makes userdata with a metatable of the script's, and with it
    // a finalizer, which runs where no stop reaches.
    lua_pushnil(L);
    lua_setglobal(L, "newproxy");
    // Modules load C libraries and compiled files; a script is one text
    // (dofile and loadfile read other script files).
    for (const char* name : {"package", "require", "module"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    SetGlobalFunction(L, "loadstring", LoadString);
    SetGlobalFunction(L, "load", Load);
    SetGlobalFunction(L, "loadfile", LoadFile);
    SetGlobalFunction(L, "dofile", DoFile);
    SetGlobalFunction(L, "xpcall", XPCall);

    // os.setlocale would change how the whole program writes its numbers.
    for (const char* name : {"exit", "execute", "setlocale"})
        RemoveField(L, "os", name);

    lua_getglobal(L, "io");
    lua_getfield(L, -1, "input");
    lua_pushliteral(L, "/dev/null");  // io.read and io.lines() find nothing to read
    lua_call(L, 1, 0);
    lua_pushnil(L);
    lua_setfield(L, -2, "stdin");
    lua_pushnil(L);
    lua_setfield(L, -2, "popen");
    GuardFileFunction(L, "open", false);
    GuardFileFunction(L, "lines", true);
    GuardFileFunction(L, "input", true);
    GuardFileFunction(L, "output", true);
    lua_pop(L, 1);
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);

    lua_getglobal(L, "string");
    lua_getfield(L, -1, "rep");
    lua_pushcclosure(L, Rep, 1);
    lua_setfield(L, -2, "rep");
    for (const char* name : {"find", "match", "gmatch", "gsub"}) {
        lua_getfield(L, -1, name);
        lua_pushboolean(L, std::strcmp(name, "find") == 0);  // find's fourth argument asks for a plain search
        lua_pushcclosure(L, PatternCall, 2);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}
