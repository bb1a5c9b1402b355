/*
 * Keeps the starter Lua script as one raw string, in which \n stays two characters for Lua to turn
 * into a line break.
 */
#include "script/DefaultScript.h"

// The string is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::string& DefaultLuaScript()
{
    // Tabs indent the body so the editor shows the loops' structure.
    static const std::string script = R"(--Clear existing gcode
base:ClearGCode()
-- Set start speed for acceleration firmware
base:AddText("G1 F2600\n")

z = 0.0
e = 0
oldx = 0
oldy = 0
while z < 47 do
	angle = 0
	while angle < math.pi * 2 do
		x = 50 * math.cos(z / 30) * math.sin(angle) + 70
		y = 50 * math.cos(z / 30) * math.cos(angle) + 70

		--how much to extrude
		dx = oldx - x
		dy = oldy - y
		if angle ~= 0 then
			e = e + math.sqrt(dx * dx + dy * dy)
		end

		-- Make gcode string
		s = string.format("G1 X%f Y%f Z%f F2600 E%f\n", x, y, z, e)

		-- Add gcode to gcode result
		base:AddText(s)
		angle = angle + 0.2
		oldx = x
		oldy = y
	end
	z = z + 0.4
end
)";
    return script;
}
