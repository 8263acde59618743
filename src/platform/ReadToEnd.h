// The read of a whole open file, shared by the platforms: only the system call that reads
// differs between them.
#ifndef TERVOX_PLATFORM_READTOEND_H
#define TERVOX_PLATFORM_READTOEND_H

#include <cstddef>
#include <string>

#include "platform/Status.h"

namespace tervox {
namespace internal {
namespace platform {

// Reads an open file of `size` bytes when its status was taken to its end, into `bytes`:
// straight into the string at that size; the chunk only catches what a file grown meanwhile
// has past it (and sees the end of the others). `readSome(into, room, got)` reads at most
// `room` bytes, sets `got` (0 at the end) and returns the system's failure, if any.
// TOO_LARGE once the file holds more than `maxSize` bytes.
template <typename ReadSome>
Status readToEnd(std::size_t size, std::size_t maxSize, std::string& bytes, ReadSome readSome) {
    bytes.resize(size);
    std::size_t filled = 0;
    char chunk[65536];
    for (;;) {
        const bool inside = filled < bytes.size();
        char* const into = inside ? &bytes[filled] : chunk;
        std::size_t got = 0;
        const Status status = readSome(into, inside ? bytes.size() - filled : sizeof chunk, got);
        if (!status.ok()) return status;
        if (got == 0) break;
        if (!inside) {
            if (bytes.size() + got > maxSize) return Status(StatusCode::TOO_LARGE);  // grew meanwhile
            bytes.append(chunk, got);
        }
        filled += got;
    }
    bytes.resize(filled);  // shrunk meanwhile
    return Status();
}

}  // namespace platform
}  // namespace internal
}  // namespace tervox

#endif
