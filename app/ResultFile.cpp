#include "app/ResultFile.h"

#include <algorithm>

#include "common/AtomicFile.h"

WriteResult WriteResultFile(const std::string& path, std::string_view text)
{
    constexpr size_t kPiece = 131072;
    AtomicFileWriter writer;
    if (!writer.Open(path))
        return WriteResult::CannotCreate;
    for (size_t at = 0; at < text.size(); at += kPiece)
        if (!writer.Write(text.substr(at, std::min(kPiece, text.size() - at))))
            break;
    return writer.Commit() ? WriteResult::Written : WriteResult::WriteFailed;
}
