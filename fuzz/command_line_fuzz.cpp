// Feeds arbitrary bytes to the command line: split at zero bytes into the
// arguments of a run, and as Windows command-line text into the splitter.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ThreadCount.h"

namespace {
bool Plain(const std::string& arg)
{
    if (arg.empty() || arg[0] == '"')
        return false;
    for (char c : arg)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (size_t start = 0; start <= bytes.size();) {
        const size_t end = std::min(bytes.find('\0', start), bytes.size());
        args.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }

    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (parsed.options.files.size() > args.size())
        __builtin_trap();
    if (!parsed.show_help) {
        const ThreadChoice threads = ChooseThreads(parsed.options.threads, parsed.options.print_port.c_str());
        if (threads.threads == 0 || threads.threads > kMaxThreads)
            __builtin_trap();
    }
    std::ostringstream usage;
    WriteUsage(usage);

    // Plain words joined by blanks split back into the same words.
    std::vector<std::string> plain;
    std::u16string joined;
    for (const std::string& arg : args)
        if (Plain(arg)) {
            plain.push_back(arg);
            if (!joined.empty())
                joined += u' ';
            for (unsigned char c : arg)
                joined += static_cast<char16_t>(c);
        }
    if (SplitCommandLine(joined) != plain)
        __builtin_trap();

    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    (void)SplitCommandLine(text);
    return 0;
}
