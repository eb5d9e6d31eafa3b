// The outcome of a call of the rich document layer: a code, and for a refused input a short
// text saying what in it was wrong (for a message to the user; never needed to decide anything).
// The layer throws nothing across its interface: every failure is one of these values.
#ifndef EXT_RICHDOC_STATUS_H
#define EXT_RICHDOC_STATUS_H

#include <string>
#include <utility>

namespace richdoc {

// Codes are append-only.
enum class StatusCode {
  kOk = 0,
  kNotCompoundFile,  // the bytes do not start with the compound-file signature
  kUnsupported,      // a compound file of a layout this layer does not read (sector size)
  kDamaged,          // a compound file whose tables contradict themselves or the file's size
  kNoSuchStream,     // the root storage holds no stream of the name asked for
  kBadStreamName,    // a name the writer cannot give a stream
  kNotRichText,      // the text does not start as rich text does
  kNestedTooDeep,    // rich text whose groups nest deeper than any editor writes
  kTooLarge,         // more data than the file format can hold
};

struct Status {
  StatusCode code = StatusCode::kOk;
  std::string detail;

  bool ok() const { return code == StatusCode::kOk; }
  static Status failure(StatusCode code, std::string detail) {
    return Status{code, std::move(detail)};
  }
};

}  // namespace richdoc

#endif
