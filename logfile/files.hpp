// Buffered binary files on POSIX descriptors. Every read, write, sync and
// close is checked; a failure throws LogError naming the file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "bytes.hpp"

namespace logfile {

inline constexpr std::size_t file_buffer_size = 64 * 1024;

class InputFile {
public:
    InputFile() = default;
    InputFile(InputFile&&) noexcept;
    InputFile& operator=(InputFile&&) noexcept;
    ~InputFile();

    // Opens an existing file for reading. Returns 0, or the errno of the
    // failure; a directory fails with EISDIR.
    int open(const std::string& name);

    // Reads up to dst.size() bytes into the start of dst; fewer only at the
    // end of the file. The bytes of dst beyond those read are left alone.
    std::size_t read(MutableBytes dst);

    void seek(off_t offset);
    void close();

    const std::string& name() const { return name_; }
    int fd() const { return fd_; }

private:
    bool refill();

    int fd_ = -1;
    std::string name_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(OutputFile&&) noexcept;
    OutputFile& operator=(OutputFile&&) noexcept;
    // Closes without reporting; the owner calls close() on the normal path.
    ~OutputFile();

    // Creates the file, or truncates an existing one. Returns 0 or the errno.
    int create(const std::string& name, mode_t mode = 0666);

    void write(Bytes data);
    void flush();
    // Flushes and asks the system to put the data on the disk.
    void sync();
    void close();

    bool is_open() const { return fd_ >= 0; }
    const std::string& name() const { return name_; }
    int fd() const { return fd_; }

private:
    void write_all(Bytes data);

    int fd_ = -1;
    std::string name_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
};

} // namespace logfile
