#include "host/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace host {

namespace {

const char* kindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string megabytes(size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MiB"; }

}  // namespace

bool readWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& problem) {
    // Opened without waiting: a FIFO would block the open until someone
    // writes to it, which may be never.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        problem = std::strerror(errno);
        close(fd);
        return false;
    }
    // Only a regular file has an end and a size known before reading: a
    // FIFO or a device could hang the run or feed it without end.
    if (!S_ISREG(info.st_mode)) {
        problem = S_ISDIR(info.st_mode)
                      ? std::strerror(EISDIR)
                      : std::string(kindOfFile(info.st_mode)) + ", not a regular file";
        close(fd);
        return false;
    }
    // st_size of a regular file is never negative; compared as unsigned.
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        problem = "larger than " + megabytes(maxBytes);
        close(fd);
        return false;
    }
    bytes.clear();
    bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            problem = std::strerror(errno);
            bytes.clear();
            close(fd);
            return false;
        }
        // A file that grows while it is read is held to the bound too.
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
            problem = "larger than " + megabytes(maxBytes);
            bytes.clear();
            close(fd);
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    close(fd);
    return true;
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes, std::string& problem) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            problem = std::strerror(wrote < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

namespace {

// Writes all of bytes to fd and closes it; a full disk may only show at the
// close.
bool writeAndClose(int fd, const std::vector<uint8_t>& bytes, std::string& problem) {
    if (!writeAll(fd, bytes, problem)) {
        close(fd);
        return false;
    }
    if (close(fd) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool writeNewFile(std::string& path, const std::vector<uint8_t>& bytes, std::string& problem) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t end = path.size();
    if (end < 6 || path.compare(end - 6, 6, "XXXXXX") != 0) {
        problem = std::strerror(EINVAL);
        return false;
    }
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = end - 6; i < end; ++i)
            path[i] = kLetters[entropy() % (sizeof kLetters - 1)];
        // O_EXCL: a name that exists, a planted link among them, is never
        // opened; the next letters are tried instead.
        const int fd =
            open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (writeAndClose(fd, bytes, problem)) return true;
            unlink(path.c_str());
            return false;
        }
        if (errno != EEXIST) {
            problem = std::strerror(errno);
            return false;
        }
    }
    problem = std::strerror(EEXIST);
    return false;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& problem) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        problem = std::strerror(errno);
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int writeErrno = errno;
    // A full disk may only show when the buffered rest is written.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        writeErrno = errno;
    }
    if (!ok) problem = std::strerror(writeErrno);
    return ok;
}

}  // namespace host
