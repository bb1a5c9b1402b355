/*
 * Replaces this process with the window program found in the running executable's folder, passing
 * the arguments on unchanged; control comes back only on failure.
 */
#include "app/WindowProgram.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

std::string WindowProgramPath()
{
    char self[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return "corvane-window";
    std::string path(self, size_t(length));
    const size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "corvane-window";
}

int RunWindowProgram(const std::vector<std::string>& args)
{
    const std::string program = WindowProgramPath();
    if (access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "corvane: this build has no window; run it head-less with -t\n");
        return 1;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // A successful execv discards buffered stdio output, so it goes out first.
    std::fflush(nullptr);
    execv(program.c_str(), argv.data());
    std::fprintf(stderr, "corvane: cannot start the window program %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}
