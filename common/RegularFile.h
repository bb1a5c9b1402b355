#pragma once
#include <cstdio>
#include <string>

// Opens a file for reading only when it is a regular file. A pipe, a device
// such as /dev/zero or a terminal never ends and would be read until memory
// runs out; a folder has no content. Those are refused with errno EINVAL
// (EISDIR for a folder) without blocking on them; missing or unreadable files
// fail as fopen does. The stream is binary ("rb").
std::FILE* OpenRegularFile(const std::string& path);

// Empty when path names a regular file that can be opened for reading, else
// why not ("No such file or directory", "not a regular file").
std::string RegularFileProblem(const std::string& path);
