// Writes the settings table into the README, between its two marker lines:
//   settings_doc README.md
// With no file, prints the generated section.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "process/SettingsDoc.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cout << SettingsReadmeSection();
        return 0;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::cerr << "Cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string updated = WithSettingsReadmeSection(text.str());
    if (updated.empty()) {
        std::cerr << argv[1] << " lacks the settings table's marker lines\n";
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << updated;
    return out ? 0 : 1;
}
