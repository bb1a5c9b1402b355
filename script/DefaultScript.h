#pragma once
#include <string>

// The script the "LUA script:" editor starts with: it clears the result and
// draws a spiral vase, 118 layers of 32 points, through base:AddText.
const std::string& DefaultLuaScript();
