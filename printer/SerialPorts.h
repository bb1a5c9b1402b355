#pragma once
#include <string>
#include <vector>

// The serial devices present on this machine: every /dev/ttyUSB<n>, then every
// /dev/ttyACM<n>, each by number, and /dev/ttyS0-3, that exist as character
// devices, then the links in /dev/serial/by-id (sorted). devRoot replaces
// "/dev" in tests.
std::vector<std::string> FindSerialPorts(const std::string& devRoot = "/dev");

// True when the name leads to a character device (a port, a pty, a by-id link).
bool IsCharacterDevice(const std::string& path);
