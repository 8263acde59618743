// How both platforms write a new file's content: the content writer fills one buffer,
// which goes to the file whenever it is full and at the end, through the platform's own
// checked write of every byte. Shared by the platform implementations only.
#ifndef TERVOX_PLATFORM_CONTENTOUTPUT_H
#define TERVOX_PLATFORM_CONTENTOUTPUT_H

#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/Platform.h"

namespace tervox {
namespace internal {
namespace platform {

// `writeAll(data, size)` writes every byte or returns why it could not.
template <typename WriteAll>
class BufferedOutput final : public FileOutput {
public:
    explicit BufferedOutput(WriteAll writeAll) : writeAll_(writeAll) {}

    bool write(const char* data, std::size_t size) override {
        if (!status_.ok()) return false;
        if (size >= sizeof buffer_ - used_) {
            if (!flush()) return false;
            if (size >= sizeof buffer_) {
                status_ = writeAll_(data, size);
                return status_.ok();
            }
        }
        std::memcpy(buffer_ + used_, data, size);
        used_ += size;
        return true;
    }

    bool flush() {
        if (!status_.ok()) return false;
        status_ = writeAll_(buffer_, used_);
        used_ = 0;
        return status_.ok();
    }

    const Status& status() const { return status_; }

private:
    WriteAll writeAll_;
    std::size_t used_ = 0;
    Status status_;
    char buffer_[65536];
};

// Has `content` write the whole new file through `writeAll`. OK when every byte is out;
// otherwise the failed write's status, or FAILED when the content writer gave up itself.
template <typename WriteAll>
Status writeContent(const ContentWriter& content, WriteAll writeAll) {
    std::unique_ptr<BufferedOutput<WriteAll>> output(new BufferedOutput<WriteAll>(writeAll));
    const bool written = content(*output) && output->flush();
    const Status status = output->status();
    if (!written && status.ok()) return Status(StatusCode::FAILED);
    return status;
}

}  // namespace platform
}  // namespace internal
}  // namespace tervox

#endif
