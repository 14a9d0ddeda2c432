#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "log_error.hpp"

namespace logfile {

void fail_errno(const std::string& what, const std::string& name, int error)
{
    throw LogError("cannot " + what + " " + name + ": " + std::strerror(error), error);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)), buffer_(std::move(other.buffer_)),
      begin_(other.begin_), end_(other.end_)
{
}

InputFile& InputFile::operator=(InputFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
        buffer_ = std::move(other.buffer_);
        begin_ = other.begin_;
        end_ = other.end_;
    }
    return *this;
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int InputFile::open(const std::string& name)
{
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return error;
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    name_ = name;
    if (!buffer_)
        buffer_ = std::make_unique<std::uint8_t[]>(file_buffer_size);
    begin_ = end_ = 0;
    return 0;
}

bool InputFile::refill()
{
    for (;;) {
        ssize_t n = ::read(fd_, buffer_.get(), file_buffer_size);
        if (n >= 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
            return n > 0;
        }
        if (errno != EINTR)
            fail_errno("read", name_, errno);
    }
}

std::size_t InputFile::read_slow(MutableBytes dst)
{
    std::size_t done = 0;
    while (done < dst.size()) {
        if (begin_ == end_ && !refill())
            break;
        std::size_t n = std::min(end_ - begin_, dst.size() - done);
        std::memcpy(dst.data() + done, buffer_.get() + begin_, n);
        begin_ += n;
        done += n;
    }
    return done;
}

void InputFile::seek(off_t offset)
{
    if (::lseek(fd_, offset, SEEK_SET) < 0)
        fail_errno("seek in", name_, errno);
    begin_ = end_ = 0;
}

void InputFile::close()
{
    int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0)
        fail_errno("close", name_, errno);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)), buffer_(std::move(other.buffer_)),
      used_(std::exchange(other.used_, 0))
{
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        name_ = std::move(other.name_);
        buffer_ = std::move(other.buffer_);
        used_ = std::exchange(other.used_, 0);
    }
    return *this;
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int OutputFile::create(const std::string& name, mode_t mode)
{
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    name_ = name;
    if (!buffer_)
        buffer_ = std::make_unique<std::uint8_t[]>(file_buffer_size);
    used_ = 0;
    return 0;
}

void OutputFile::write_all(Bytes data)
{
    while (!data.empty()) {
        ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail_errno("write", name_, errno);
        }
        if (n == 0)
            fail_errno("write", name_, EIO);
        data = data.subspan(static_cast<std::size_t>(n));
    }
}

void OutputFile::write_slow(Bytes data)
{
    flush();
    if (data.size() >= file_buffer_size) {
        write_all(data);
        return;
    }
    std::memcpy(buffer_.get() + used_, data.data(), data.size());
    used_ += data.size();
}

void OutputFile::flush()
{
    if (used_ == 0)
        return;
    // Forget the buffered bytes even when the write fails, so that a later
    // close on an error path does not try them again.
    std::size_t n = std::exchange(used_, 0);
    write_all(Bytes(buffer_.get(), n));
}

void OutputFile::sync()
{
    flush();
    if (::fsync(fd_) != 0)
        fail_errno("sync", name_, errno);
}

void OutputFile::close()
{
    flush();
    int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0)
        fail_errno("close", name_, errno);
}

} // namespace logfile
