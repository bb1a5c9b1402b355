#include "printer/SerialPorts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>

bool IsCharacterDevice(const std::string& path)
{
    struct stat info {};
    // stat follows links, so a by-id link is judged by its target and a dangling one fails.
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

namespace {

// The names in a folder, "." and ".." left out; none when it cannot be read.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// The number after `stem` when the name is the stem and digits only, else -1.
long NumberAfter(const std::string& name, const std::string& stem)
{
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0)
        return -1;
    for (size_t i = stem.size(); i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return -1;
    return std::strtol(name.c_str() + stem.size(), nullptr, 10);
}

}  // namespace

std::vector<std::string> FindSerialPorts(const std::string& devRoot)
{
    // USB adapters and boards first, each kind in the order of its numbers.
    const std::vector<std::string> names = Entries(devRoot);
    std::vector<std::string> ports;
    const struct {
        const char* stem;
        long below;  // the built-in ports are always there; only the first four are offered
    } families[] = {{"ttyUSB", -1}, {"ttyACM", -1}, {"ttyS", 4}};
    for (const auto& family : families) {
        std::vector<std::pair<long, std::string>> found;
        for (const std::string& name : names) {
            const long n = NumberAfter(name, family.stem);
            if (n >= 0 && (family.below < 0 || n < family.below) && IsCharacterDevice(devRoot + "/" + name))
                found.emplace_back(n, devRoot + "/" + name);
        }
        std::sort(found.begin(), found.end());
        for (const auto& f : found)
            ports.push_back(f.second);
    }
    const std::string byId = devRoot + "/serial/by-id";
    std::vector<std::string> links;
    for (const std::string& name : Entries(byId))
        if (IsCharacterDevice(byId + "/" + name))
            links.push_back(byId + "/" + name);
    std::sort(links.begin(), links.end());
    ports.insert(ports.end(), links.begin(), links.end());
    return ports;
}
