// Buffered binary files on POSIX descriptors. Every read, write, sync and
// close is checked; a failure throws LogError naming the file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "bytes.hpp"

namespace logfile {

namespace cleanup {
class MappedWindow;
}

inline constexpr std::size_t file_buffer_size = 1024 * 1024;

// Why a file could not be opened or made: the system's errno, or one of
// the programs' own reasons. A value that is no failure means success.
struct OpenError {
    enum class Why { none, system, not_regular_file, is_the_log };
    Why why = Why::none;
    int error = 0; // for Why::system

    static OpenError of(int error) { return error ? OpenError{Why::system, error} : OpenError{}; }
    explicit operator bool() const { return why != Why::none; }
    // The words the user reads: the system's for an errno.
    std::string reason() const;
};

// Owns an open descriptor; closing it on destruction reports nothing, so the
// normal path closes it through release() and checks the result.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    int get() const { return fd_; }
    int release();

private:
    int fd_ = -1;
};

class InputFile {
public:
    InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    ~InputFile();

    // What a program takes as its input: a log is a regular file; a
    // reader that only shows a log also takes a stream (a FIFO, a device).
    enum class Kind { regular_file, any_stream };

    // Opens the entry `path` of the folder `dir` for reading, without
    // blocking on a FIFO or device on the way; `name` is how it is shown. A
    // regular file is opened only as itself, never through a link (the
    // caller has followed them). A directory fails with EISDIR.
    OpenError open(int dir, const std::string& path, const std::string& name, Kind kind = Kind::regular_file);
    // Reads from a descriptor that is already open (standard input).
    void adopt(int fd, const std::string& name);

    // Reads up to dst.size() bytes into the start of dst; fewer only at the
    // end of the file. The bytes of dst beyond those read are left alone.
    std::size_t read(MutableBytes dst)
    {
        if (end_ - begin_ >= dst.size()) { // the common case: one record from the buffer
            std::memcpy(dst.data(), data_ + begin_, dst.size());
            begin_ += dst.size();
            return dst.size();
        }
        return read_slow(dst);
    }

    // The next `size` bytes, fewer only at the end of the file: a view into
    // the buffer, valid until the next call, or a copy in `scratch` (at
    // least `size` bytes) when they cross the buffer's end.
    Bytes next_block(std::size_t size, MutableBytes scratch)
    {
        if (end_ - begin_ >= size) {
            Bytes view(data_ + begin_, size);
            begin_ += size;
            return view;
        }
        return scratch.first(read_slow(scratch.first(size)));
    }

    // As next_block, but a view holds every whole block that lies in the
    // buffer: a scan can run over them without a call per block.
    Bytes next_blocks(std::size_t size, MutableBytes scratch)
    {
        if (const std::size_t have = end_ - begin_; have >= size) {
            const std::size_t n = have - have % size;
            Bytes view(data_ + begin_, n);
            begin_ += n;
            return view;
        }
        return scratch.first(read_slow(scratch.first(size)));
    }

    // Every byte from here that the buffer or mapped window holds, a whole
    // buffer of a stream but at its end: a view valid until the next call,
    // empty only at the end of the file.
    Bytes next_view()
    {
        if (begin_ == end_ && !fill())
            return {};
        Bytes view(data_ + begin_, end_ - begin_);
        begin_ = end_;
        return view;
    }

    void seek(off_t offset);
    void close();

    const std::string& name() const { return name_; }
    int fd() const { return fd_.get(); }
    // The file as it was when opened.
    const struct stat& status() const { return status_; }

private:
    std::size_t read_slow(MutableBytes dst);
    bool refill();
    // As refill, but reads a stream until the buffer is full or it ends.
    bool fill();
    bool map_next();
    void unmap();
    // From here on the file is read into the buffer, not mapped.
    void read_into_buffer();

    Descriptor fd_;
    std::string name_;
    struct stat status_ {};
    std::unique_ptr<std::uint8_t[]> buffer_;
    // A regular file is read through a window mapped onto it: the bytes are
    // the page cache's own, not a copy of them.
    bool mapped_ = false;
    off_t size_ = 0; // of the mapped file
    off_t next_offset_ = 0; // where the next window starts
    std::size_t skip_ = 0; // bytes of the next window before the offset sought
    const std::uint8_t* data_ = nullptr; // the window, or the buffer
    std::unique_ptr<cleanup::MappedWindow> window_; // while one is mapped
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

class OutputFile {
public:
    OutputFile() = default;

    // Writes to a descriptor that is already open (standard output).
    void adopt(int fd, const std::string& name);
    // Writes a file this program has just created: each piece goes to the
    // disk as it is written, since the file is synced before it is used.
    void adopt_new(int fd, const std::string& name);

    void write(Bytes data)
    {
        if (file_buffer_size - used_ >= data.size()) {
            copy_small(buffer_.get() + used_, data);
            used_ += data.size();
            return;
        }
        write_slow(data);
    }
    // The same for many blocks, in order, each written from where it lies:
    // blocks that would only be copied into the buffer to be written out
    // are not copied at all.
    void write_gathered(std::span<const Bytes> blocks);
    void flush();
    // Writes `data` over the file's first bytes, which were written before
    // as a placeholder: a header known only once the records are out.
    void write_at_start(Bytes data);
    // Flushes and asks the system to put the data on the disk.
    void sync();
    void close();

    const std::string& name() const { return name_; }
    int fd() const { return fd_.get(); }

private:
    // A record is a few dozen bytes, written a million times: a few moves of
    // 16 bytes, the last of them overlapping the one before, cost less than
    // a call to memcpy with a size it must examine.
    static void copy_small(std::uint8_t* to, Bytes data)
    {
        const std::uint8_t* from = data.data();
        const std::size_t n = data.size();
        if (n > 64 || n < 16) {
            std::memcpy(to, from, n);
            return;
        }
        for (std::size_t i = 0; i + 16 < n; i += 16)
            std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    }

    void write_slow(Bytes data);
    void write_all(Bytes data);
    void written(std::size_t n);

    Descriptor fd_;
    std::string name_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
    // A file this program creates is synced before it is put in place:
    // each piece written goes to the disk at once, while the program goes
    // on, and the sync has little left to wait for.
    bool write_behind_ = false;
    off_t written_ = 0;
};

// Writes `length` bytes of the file open on `from` (shown as `from_shown`),
// from `start` on, to `out`; or all of them to its end, without a length.
void copy_bytes(int from, const std::string& from_shown, off_t start, std::optional<off_t> length, OutputFile& out);

} // namespace logfile
