/*
 * Opens the path first and then examines the descriptor, so the file checked is the very one that
 * is read. The path check goes through the same open and closes the stream again. A refusal
 * travels between the two in errno.
 */
#include "common/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* OpenRegularFile(const std::string& path)
{
    // Without O_NONBLOCK, opening a pipe that nobody writes waits for ever.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    int refusal = 0;
    if (fstat(fd, &st) != 0)
        refusal = errno;
    else if (S_ISDIR(st.st_mode))
        refusal = EISDIR;
    else if (!S_ISREG(st.st_mode))
        refusal = EINVAL;
    if (refusal == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refusal = errno;
    std::FILE* file = refusal == 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        // Take fdopen's errno before close can overwrite it; closing is still due here because no
        // stream owns the descriptor.
        if (refusal == 0)
            refusal = errno;
        close(fd);
        errno = refusal;
    }
    return file;
}

std::string RegularFileProblem(const std::string& path)
{
    std::FILE* file = OpenRegularFile(path);
    if (file != nullptr) {
        std::fclose(file);
        return "";
    }
    if (errno == EINVAL || errno == EISDIR)
        return "not a regular file";
    return std::strerror(errno);
}
