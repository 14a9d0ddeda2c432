/*
 * Moves binary data between descriptors and memory, and turns failed system calls into thrown
 * errors or an OpenError. Input is served from one span, data_ from begin_ to end_, backed by a
 * mapped window or by the heap buffer; when it runs dry, refill() or fill() gets the next piece,
 * and mapped_ decides from where. Output gathers small writes in a buffer that flush() hands to
 * write_all(), so whatever bypasses the buffer flushes first to keep the bytes in order. A file
 * must be opened or adopted before any transfer, and close() is what reports a late error.
 */
#include "files.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "cleanup.hpp"
#include "log_error.hpp"
#include "sys.hpp"

namespace logfile {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    // Without this test, assigning an object to itself would close the descriptor and then keep
    // its number.
    if (this != &other) {
        if (fd_ >= 0)
            sys::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor()
{
    if (fd_ >= 0)
        sys::close(fd_);
}

int Descriptor::release()
{
    // The -1 left behind tells the destructor and close() that there is nothing to close.
    return std::exchange(fd_, -1);
}

std::string OpenError::reason() const
{
    switch (why) {
    case Why::none: break;
    case Why::system: return std::strerror(error);
    case Why::not_regular_file: return "Not a regular file";
    case Why::is_the_log: return "Is the log itself";
    }
    return "";
}

// The members change only after the last check that returns an error, so a failed open leaves the
// file opened before still readable.
OpenError InputFile::open(int dir, const std::string& path, const std::string& name, Kind kind)
{
    const int nofollow = kind == Kind::regular_file ? O_NOFOLLOW : 0;
    int fd = sys::openat(dir, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | nofollow);
    if (fd < 0)
        return OpenError::of(errno);
    // From here on the early returns close fd through this owner; errno is copied into the result
    // before that close can change it.
    Descriptor opened(fd);
    struct stat st {};
    if (sys::fstat(fd, &st) != 0)
        return OpenError::of(errno);
    if (S_ISDIR(st.st_mode))
        return OpenError::of(EISDIR);
    if (!S_ISREG(st.st_mode) && kind == Kind::regular_file)
        return {OpenError::Why::not_regular_file};
    // O_NONBLOCK was for the open alone. Left on, a read from an empty FIFO would fail with
    // EAGAIN, which refill() reports as an error instead of waiting.
    const int flags = sys::fcntl(fd, F_GETFL);
    if (flags < 0 || sys::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return OpenError::of(errno);
    unmap();
    fd_ = std::move(opened);
    name_ = name;
    status_ = st;
    if (!S_ISREG(st.st_mode)) {
        read_into_buffer();
        return {};
    }
    mapped_ = true;
    size_ = st.st_size;
    next_offset_ = 0;
    skip_ = 0;
    begin_ = end_ = 0;
    return {};
}

// A descriptor handed over is read as a stream even when it is a regular file, so reading starts
// at its current position and not at offset 0.
void InputFile::adopt(int fd, const std::string& name)
{
    unmap();
    fd_ = Descriptor(fd);
    name_ = name;
    if (sys::fstat(fd, &status_) != 0)
        status_ = {};
    read_into_buffer();
}

// The buffer is made once and kept for later files. Its bytes start uninitialised; the empty span
// keeps them from being read before refill() has filled them.
void InputFile::read_into_buffer()
{
    mapped_ = false;
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(file_buffer_size);
    data_ = buffer_.get();
    begin_ = end_ = 0;
}

InputFile::InputFile() = default;

InputFile::InputFile(InputFile&& other) noexcept
{
    *this = std::move(other);
}

// The window and the heap array stay where they are, so data_ is valid in its new owner. The other
// object must end with mapped_ false and no data_, or both would unmap the same window.
InputFile& InputFile::operator=(InputFile&& other) noexcept
{
    if (this != &other) {
        unmap();
        fd_ = std::move(other.fd_);
        name_ = std::move(other.name_);
        status_ = other.status_;
        buffer_ = std::move(other.buffer_);
        mapped_ = other.mapped_;
        size_ = other.size_;
        next_offset_ = other.next_offset_;
        skip_ = other.skip_;
        data_ = std::exchange(other.data_, nullptr);
        window_ = std::move(other.window_);
        begin_ = std::exchange(other.begin_, 0);
        end_ = std::exchange(other.end_, 0);
        other.mapped_ = false;
    }
    return *this;
}

InputFile::~InputFile()
{
    unmap();
}

// end_ is also the window's length here, so it must not be changed before this call. In buffer
// mode data_ stays on the buffer and only the span is emptied.
void InputFile::unmap()
{
    window_.reset();
    if (mapped_ && data_)
        sys::munmap(const_cast<std::uint8_t*>(data_), end_);
    if (mapped_)
        data_ = nullptr;
    begin_ = end_ = 0;
}

// Maps one window of file_buffer_size bytes, or what remains: a file of 2.5 MiB comes as 1 MiB, 1
// MiB and 512 KiB, after which the call returns false. size_ dates from the open, so bytes
// appended later are not seen.
bool InputFile::map_next()
{
    unmap();
    if (next_offset_ >= size_)
        return false;
    const std::size_t length = static_cast<std::size_t>(std::min<off_t>(file_buffer_size, size_ - next_offset_));
    void* window = sys::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_.get(), next_offset_);
    if (window == MAP_FAILED) {
        // A file system that cannot map the file, or no room to: read it
        // from here on instead.
        read_into_buffer();
        // Mapping never moved the descriptor's own position, so it is set to the byte the window
        // would have served first.
        if (sys::lseek(fd_.get(), next_offset_ + static_cast<off_t>(skip_), SEEK_SET) < 0)
            fail_errno("seek in", name_, errno);
        skip_ = 0;
        return refill();
    }
    data_ = static_cast<const std::uint8_t*>(window);
    end_ = length;
    window_ = std::make_unique<cleanup::MappedWindow>(window, length, name_);
    next_offset_ += static_cast<off_t>(length);
    // After a seek to 1048586 the window starts at 1048576 and begin_ becomes 10; skip_ is cleared
    // so that the window after it is read from its start.
    begin_ = std::min(std::exchange(skip_, 0), end_); // a seek beyond the end finds nothing
    return true;
}

// One successful read is enough: a pipe that gives a few bytes has them served at once. False
// means the end of the data.
bool InputFile::refill()
{
    if (mapped_)
        return map_next();
    for (;;) {
        ssize_t n = sys::read(fd_.get(), buffer_.get(), file_buffer_size);
        if (n >= 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
            return n > 0;
        }
        if (errno != EINTR)
            fail_errno("read", name_, errno);
    }
}

// A stream that ends after some bytes still gives true; the next call then finds nothing and
// returns false.
bool InputFile::fill()
{
    if (mapped_)
        return map_next();
    if (!refill())
        return false;
    // What refill() read stays where it is; more is read after it.
    std::uint8_t* buffer = buffer_.get();
    while (end_ < file_buffer_size) {
        const ssize_t n = sys::read(fd_.get(), buffer + end_, file_buffer_size - end_);
        if (n > 0)
            end_ += static_cast<std::size_t>(n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            fail_errno("read", name_, errno);
    }
    return true;
}

// Pieces together a block that crosses the end of the span: with 10 bytes left and 32 wanted, it
// copies 10, refills and copies 22.
std::size_t InputFile::read_slow(MutableBytes dst)
{
    std::size_t done = 0;
    while (done < dst.size()) {
        if (begin_ == end_ && !refill())
            break;
        std::size_t n = std::min(end_ - begin_, dst.size() - done);
        std::memcpy(dst.data() + done, data_ + begin_, n);
        begin_ += n;
        done += n;
    }
    return done;
}

void InputFile::seek(off_t offset)
{
    if (mapped_) {
        // Windows start at multiples of the buffer size, which is a
        // multiple of the page size.
        unmap();
        // Offset 3000000 gives a window at 2097152 and a skip_ of 902848. Nothing is mapped until
        // the next read.
        next_offset_ = offset - offset % static_cast<off_t>(file_buffer_size);
        skip_ = static_cast<std::size_t>(offset - next_offset_);
        return;
    }
    if (sys::lseek(fd_.get(), offset, SEEK_SET) < 0)
        fail_errno("seek in", name_, errno);
    begin_ = end_ = 0;
}

// fd_ is emptied before the close, so an error thrown here does not make the destructor close the
// same number again.
void InputFile::close()
{
    unmap();
    int fd = fd_.release();
    if (fd >= 0 && sys::close(fd) != 0)
        fail_errno("close", name_, errno);
}

void OutputFile::adopt_new(int fd, const std::string& name)
{
    adopt(fd, name);
    // Set after adopt(), which clears it.
    write_behind_ = true;
}

// used_ is reset without a write, so a file adopted earlier must be flushed first.
void OutputFile::adopt(int fd, const std::string& name)
{
    fd_ = Descriptor(fd);
    name_ = name;
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(file_buffer_size);
    used_ = 0;
    write_behind_ = false;
    written_ = 0;
}

void OutputFile::write_all(Bytes data)
{
    while (!data.empty()) {
        ssize_t n = sys::write(fd_.get(), data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail_errno("write", name_, errno);
        }
        // A write that takes nothing and reports no error would keep this loop going forever.
        if (n == 0)
            fail_errno("write", name_, EIO);
        written(static_cast<std::size_t>(n));
        data = data.subspan(static_cast<std::size_t>(n));
    }
}

void OutputFile::write_gathered(std::span<const Bytes> blocks)
{
    flush();
    // At most 256 pieces go out per call, below the 1024 that Linux accepts in one writev.
    std::array<iovec, 256> pieces;
    while (!blocks.empty()) {
        std::size_t count = 0;
        for (; count < pieces.size() && count < blocks.size(); ++count)
            pieces[count] = {const_cast<std::uint8_t*>(blocks[count].data()), blocks[count].size()};
        ssize_t n = sys::writev(fd_.get(), pieces.data(), static_cast<int>(count));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail_errno("write", name_, errno);
        }
        written(static_cast<std::size_t>(n));
        // After a short write, the block cut short is finished on its own;
        // the blocks after it go in the next round.
        std::size_t done = static_cast<std::size_t>(n);
        // With blocks of 10, 20 and 30 bytes and 15 written, the first is dropped, done becomes 5,
        // and write_all() sends the remaining 15 of the second. Empty blocks are dropped here even
        // when nothing was written.
        while (!blocks.empty() && done >= blocks.front().size()) {
            done -= blocks.front().size();
            blocks = blocks.subspan(1);
        }
        if (done != 0) {
            write_all(blocks.front().subspan(done));
            blocks = blocks.subspan(1);
        } else if (n == 0 && !blocks.empty()) {
            fail_errno("write", name_, EIO); // nothing taken of a block that is not empty
        }
    }
}

void OutputFile::written(std::size_t n)
{
    // Only a hint: where it fails, the sync writes the data out and
    // reports what went wrong.
    if (write_behind_ && sys::sync_file_range(fd_.get(), written_, static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE) != 0)
        write_behind_ = false;
    // Advanced after the hint, which needs the offset where the piece began. This count equals the
    // file offset only for a file written from its start.
    written_ += static_cast<off_t>(n);
}

// Reached when the data does not fit behind what is buffered. A piece as large as the buffer goes
// straight out; a smaller one starts the buffer afresh.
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

// The flush puts the placeholder in the file first; flushed later, it would overwrite the header.
// pwrite leaves the descriptor's position alone, so later writes still go on at the end.
void OutputFile::write_at_start(Bytes data)
{
    flush();
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t n = sys::pwrite(fd_.get(), data.data() + done, data.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail_errno("write", name_, n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
}

void OutputFile::sync()
{
    flush();
    if (sys::fsync(fd_.get()) != 0)
        fail_errno("sync", name_, errno);
}

void OutputFile::close()
{
    // If this throws, fd_ still owns the descriptor and the destructor closes it.
    flush();
    int fd = fd_.release();
    if (fd >= 0 && sys::close(fd) != 0)
        fail_errno("close", name_, errno);
}

// pread takes its own offset, so the position of `from` is not moved for others who read through
// it.
void copy_bytes(int from, const std::string& from_shown, off_t start, std::optional<off_t> length, OutputFile& out)
{
    std::array<std::uint8_t, 64 * 1024> block;
    for (off_t at = start; !length || at < start + *length;) {
        // A length of 100000 is read as 65536 and then 34464 bytes, never past the range asked
        // for.
        const std::size_t want = length ? static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(block.size()), start + *length - at))
                                        : block.size();
        const ssize_t n = sys::pread(from, block.data(), want, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail_errno("read", from_shown, errno);
        if (n == 0) {
            if (length)
                fail_errno("read", from_shown, EIO); // the file ends before what was read of it
            return;
        }
        out.write(Bytes(block).first(static_cast<std::size_t>(n)));
        at += n;
    }
}

} // namespace logfile
