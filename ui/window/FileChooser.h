#pragma once
#include <string>

// Asks the user for one file. The window uses the toolkit's chooser; tests
// stand in with answers of their own.
class FileChooser {
public:
    enum class Mode { Open, Create };
    virtual ~FileChooser() = default;
    // The chosen name, or "" when the user cancelled.
    virtual std::string Choose(const std::string& folder, const std::string& pattern, const std::string& title,
                               Mode mode) = 0;
};

// The toolkit's chooser, run modally until it is hidden.
class FltkFileChooser : public FileChooser {
public:
    std::string Choose(const std::string& folder, const std::string& pattern, const std::string& title,
                       Mode mode) override;
};

// "*.stl" as a chooser pattern that takes the extension in either case.
std::string AnyCasePattern(const std::string& extension);
