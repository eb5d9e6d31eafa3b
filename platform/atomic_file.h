// A user's file replaced whole or not at all. The new contents go to a temporary file beside the
// file (same folder, so the rename stays on one file system); only when every write, the flush
// to the disk and the close have succeeded does the temporary take the file's place by a rename.
// On any failure (a full disk, an I/O error, a writer that gives up) the temporary is removed and
// the old file keeps every byte. A replaced file keeps its permission bits; a new one gets the
// usual 0666 less the umask. A symbolic link is followed: the file it names is replaced.
//
// A path that names something other than a regular file (a terminal, a pipe, /dev/null,
// /dev/full) cannot be replaced: it is opened and written directly, and its write errors are
// reported all the same.
#ifndef PLATFORM_ATOMIC_FILE_H
#define PLATFORM_ATOMIC_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

struct Replacement;

// Opens a stream for the new contents of the file `path`; `mode` is "w" (write only) or "w+"
// (the new contents can be read back). fclose on the stream replaces the file, and returns 0
// only when the file now holds exactly what was written; otherwise it returns EOF and the file
// is as it was. Returns null (errno set) when the temporary file cannot be made.
std::FILE *openAtomicFile(const std::string &path, const char *mode = "w");

// The same stream owned by an object, for writers that may give up half-way: the destructor of
// an uncommitted file discards what was written.
class AtomicFile {
 public:
  explicit AtomicFile(const std::string &path);
  ~AtomicFile();
  AtomicFile(const AtomicFile &) = delete;
  AtomicFile &operator=(const AtomicFile &) = delete;

  // The stream to write to; null when the file could not be opened (errno set).
  std::FILE *file() const { return file_; }
  // Writes what the stream holds through to the disk, keeping the file as it was until commit.
  // True when everything written so far is on the disk; false when a write or the flush failed
  // (a full disk). Writers that replace several files together flush them all before they
  // commit any, so that a full disk leaves every old file in place.
  bool flush();
  // Closes the stream and replaces the file. True when the file now holds what was written;
  // false (and the file untouched) when a write, the flush or the close failed.
  bool commit();
  // Closes the stream and removes the temporary; the file stays as it was.
  void discard();

 private:
  std::FILE *file_ = nullptr;
  Replacement *replacement_ = nullptr;
};

// Replaces the file `path` by `contents` through an AtomicFile. True when the file now holds
// them; false (errno set, the file as it was) otherwise.
bool replaceFile(const std::string &path, std::string_view contents);

// For tests: every stream opened after this call fails its writes with ENOSPC once it has
// written `bytes` bytes, as on a disk that fills up; a negative value (the default) lifts the
// limit.
void setAtomicFileWriteLimit(int64_t bytes);

}  // namespace platform

#endif
