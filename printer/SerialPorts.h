#pragma once
#include <string>
#include <vector>

// The serial devices present on this machine: /dev/ttyUSB0-9, /dev/ttyACM0-9,
// /dev/ttyS0-3 that exist as character devices, then the links in
// /dev/serial/by-id (sorted). devRoot replaces "/dev" in tests.
std::vector<std::string> FindSerialPorts(const std::string& devRoot = "/dev");

// True when the name leads to a character device (a port, a pty, a by-id link).
bool IsCharacterDevice(const std::string& path);
