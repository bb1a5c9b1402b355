/*
 * Finds serial devices by probing fixed names under a root folder, then reading its by-id folder;
 * both routes keep only paths that pass the same stat check. One device can therefore appear
 * twice, by name and by link.
 */
#include "printer/SerialPorts.h"

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

bool IsCharacterDevice(const std::string& path)
{
    struct stat info {};
    // stat follows links, so a by-id link is judged by its target and a dangling one fails.
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

std::vector<std::string> FindSerialPorts(const std::string& devRoot)
{
    std::vector<std::string> ports;
    const struct {
        const char* stem;
        int count;
    } families[] = {{"ttyUSB", 10}, {"ttyACM", 10}, {"ttyS", 4}};
    for (const auto& family : families)
        for (int k = 0; k < family.count; ++k) {
            const std::string path = devRoot + "/" + family.stem + std::to_string(k);
            if (IsCharacterDevice(path))
                ports.push_back(path);
        }
    const std::string byId = devRoot + "/serial/by-id";
    std::vector<std::string> links;
    if (DIR* dir = opendir(byId.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && IsCharacterDevice(byId + "/" + name))
                links.push_back(byId + "/" + name);
        }
        closedir(dir);
    }
    // readdir promises no order; sorting keeps the list stable between calls.
    std::sort(links.begin(), links.end());
    ports.insert(ports.end(), links.begin(), links.end());
    return ports;
}
