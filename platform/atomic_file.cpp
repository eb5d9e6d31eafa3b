// Replacing a file through a temporary beside it (see atomic_file.h). The stream is a stdio
// stream over our own write, seek and close functions (fopencookie), so that every writer keeps
// its stdio calls and the close decides between the rename and the removal of the temporary.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

struct Replacement {
  int fd = -1;
  std::string target;     // the file replaced at the close
  std::string temporary;  // empty when the stream writes the target directly
  int64_t limit = -1;     // the test limit on the bytes written, or -1
  int64_t written = 0;
  int error = 0;  // the reason of the first failed write
  bool failed = false;
  bool discarded = false;
};

namespace {

std::atomic<int64_t> write_limit{-1};
std::atomic<uint64_t> temporary_count{0};

// Calls `call` again while it was interrupted by a signal.
template <typename Call>
auto retried(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

ssize_t writeStream(void *cookie, const char *data, size_t size) {
  auto *replacement = static_cast<Replacement *>(cookie);
  size_t allowed = size;
  if (replacement->limit >= 0) {
    int64_t room = replacement->limit - replacement->written;
    allowed = room <= 0 ? 0 : static_cast<size_t>(std::min<int64_t>(room, size));
  }
  size_t done = 0;
  while (done < allowed) {
    ssize_t n = retried([&] { return ::write(replacement->fd, data + done, allowed - done); });
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  replacement->written += static_cast<int64_t>(done);
  if (done < size) {
    // A short count marks the stream's error; the close then keeps the old file.
    if (done == allowed) errno = ENOSPC;
    if (!replacement->failed) replacement->error = errno;
    replacement->failed = true;
  }
  return static_cast<ssize_t>(done);
}

ssize_t readStream(void *cookie, char *data, size_t size) {
  auto *replacement = static_cast<Replacement *>(cookie);
  return retried([&] { return ::read(replacement->fd, data, size); });
}

int seekStream(void *cookie, off64_t *offset, int whence) {
  off_t place = lseek(static_cast<Replacement *>(cookie)->fd, *offset, whence);
  if (place < 0) return -1;
  *offset = place;
  return 0;
}

// The durable end of the temporary: flushed to the disk, closed, renamed over the target. Any
// failure removes the temporary instead; errno keeps the first failure's reason.
bool finishReplacement(Replacement *replacement) {
  bool ok = !replacement->failed && !replacement->discarded;
  int reason = replacement->error;
  bool regular = !replacement->temporary.empty();
  if (ok && regular && fsync(replacement->fd) != 0) ok = false, reason = errno;
  if (close(replacement->fd) != 0 && ok) ok = false, reason = errno;
  if (ok && regular && std::rename(replacement->temporary.c_str(), replacement->target.c_str()))
    ok = false, reason = errno;
  if (!ok && regular) unlink(replacement->temporary.c_str());
  errno = reason;
  return ok;
}

int closeStream(void *cookie) {
  std::unique_ptr<Replacement> replacement(static_cast<Replacement *>(cookie));
  bool ok = finishReplacement(replacement.get());
  return ok || replacement->discarded ? 0 : -1;
}

// A name beside `target` that no other file has yet: the target's name, a dot and a suffix of
// the process, a counter and the clock.
std::string temporaryName(const std::string &target) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t seed = (static_cast<uint64_t>(getpid()) << 40) ^ (temporary_count++ << 20) ^
                  static_cast<uint64_t>(now.tv_nsec);
  std::string name = target + ".";
  for (int k = 0; k < 8; ++k, seed /= 36) name.push_back(kDigits[seed % 36]);
  return name;
}

// The file a rename must replace: the one a symbolic link names, else `path` itself.
std::string replacedFile(const std::string &path) {
  struct stat link;
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

// Opens the descriptor the stream writes to: the target itself when it is no regular file,
// else a new temporary beside it with the target's permission bits.
bool openDescriptor(const std::string &path, bool read_back, Replacement *replacement) {
  int access = (read_back ? O_RDWR : O_WRONLY) | O_CLOEXEC;
  struct stat existing;
  bool exists = stat(path.c_str(), &existing) == 0;
  replacement->target = path;
  if (exists && !S_ISREG(existing.st_mode)) {
    replacement->fd = retried([&] { return open(path.c_str(), access | O_CREAT | O_TRUNC, 0666); });
    return replacement->fd >= 0;
  }
  replacement->target = replacedFile(path);
  for (int attempt = 0; attempt < 100 && replacement->fd < 0; ++attempt) {
    replacement->temporary = temporaryName(replacement->target);
    replacement->fd = retried(
        [&] { return open(replacement->temporary.c_str(), access | O_CREAT | O_EXCL, 0666); });
    if (replacement->fd < 0 && errno != EEXIST) break;
  }
  if (replacement->fd < 0) return false;
  if (exists) fchmod(replacement->fd, existing.st_mode & 07777);
  return true;
}

std::FILE *openStream(const std::string &path, const char *mode, Replacement **opened) {
  bool read_back = std::strcmp(mode, "w+") == 0;
  if (!read_back && std::strcmp(mode, "w") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  auto replacement = std::make_unique<Replacement>();
  replacement->limit = write_limit.load();
  if (!openDescriptor(path, read_back, replacement.get())) return nullptr;
  cookie_io_functions_t calls{readStream, writeStream, seekStream, closeStream};
  std::FILE *file = fopencookie(replacement.get(), mode, calls);
  if (!file) {
    replacement->discarded = true;
    finishReplacement(replacement.get());
    errno = ENOMEM;
    return nullptr;
  }
  *opened = replacement.release();
  return file;
}

}  // namespace

std::FILE *openAtomicFile(const std::string &path, const char *mode) {
  Replacement *replacement = nullptr;
  return openStream(path, mode, &replacement);
}

AtomicFile::AtomicFile(const std::string &path) {
  file_ = openStream(path, "w", &replacement_);
}

AtomicFile::~AtomicFile() {
  discard();
}

bool AtomicFile::flush() {
  if (!file_) return false;
  if (std::fflush(file_) != 0 || replacement_->failed) return false;
  return replacement_->temporary.empty() || fsync(replacement_->fd) == 0;
}

bool AtomicFile::commit() {
  if (!file_) return false;
  std::FILE *file = file_;
  file_ = nullptr;
  replacement_ = nullptr;
  return std::fclose(file) == 0;
}

void AtomicFile::discard() {
  if (!file_) return;
  replacement_->discarded = true;
  std::fclose(file_);
  file_ = nullptr;
  replacement_ = nullptr;
}

bool replaceFile(const std::string &path, std::string_view contents) {
  AtomicFile file(path);
  return file.file() &&
         std::fwrite(contents.data(), 1, contents.size(), file.file()) == contents.size() &&
         file.commit();
}

void setAtomicFileWriteLimit(int64_t bytes) {
  write_limit = bytes;
}

}  // namespace platform
