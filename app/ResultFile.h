#pragma once
#include <string>
#include <string_view>

enum class WriteResult { Written, CannotCreate, WriteFailed };

// Writes text to path in pieces of at most 131072 characters, stopping at the
// first piece that goes out short. The text goes to a temporary file beside
// path, which replaces path only when everything was written, so a failed run
// never leaves a half file under the requested name (devices and pipes are
// written directly; see AtomicFileWriter). `error` receives the errno of a
// failure.
WriteResult WriteResultFile(const std::string& path, std::string_view text, int& error);
