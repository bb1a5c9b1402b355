/*
 * Writes a text through AtomicFileWriter and reports whether creating or writing failed, with the
 * error number.
 */
#include "app/ResultFile.h"

#include <algorithm>

#include "common/AtomicFile.h"

WriteResult WriteResultFile(const std::string& path, std::string_view text, int& error)
{
    constexpr size_t kPiece = 131072;
    AtomicFileWriter writer;
    error = 0;
    if (!writer.Open(path)) {
        error = writer.Error();
        return WriteResult::CannotCreate;
    }
    // 300000 characters go out as 131072, 131072 and 37856. Empty text skips the loop and goes
    // straight to Commit.
    for (size_t at = 0; at < text.size(); at += kPiece)
        if (!writer.Write(text.substr(at, std::min(kPiece, text.size() - at))))
            break;
    if (writer.Commit())
        return WriteResult::Written;
    error = writer.Error();
    return WriteResult::WriteFailed;
}
