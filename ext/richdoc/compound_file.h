// Compound files: a small file system inside one file, of storages (folders) and streams (files).
// The rich model file is one: its root storage holds the stream "Contents". This layer reads one
// stream of the root storage, skipping every storage (the objects embedded in a document live
// there), and writes a file whose root storage holds the given streams and nothing else.
//
// The reader takes any bytes: every count, sector number and size is checked against the file's
// size before anything is allocated for it, and loops in the allocation tables and in the
// directory are found, so a damaged or hostile file is refused with kDamaged, never followed.
// The layout itself is described in compound_layout.h.
#ifndef EXT_RICHDOC_COMPOUND_FILE_H
#define EXT_RICHDOC_COMPOUND_FILE_H

#include <string>
#include <string_view>
#include <vector>

#include "ext/richdoc/status.h"

namespace richdoc {

// The longest stream name a compound file holds, in characters.
constexpr size_t kMaxStreamNameLength = 31;

// True when `head` (the first bytes of a file; at least 8 are needed) starts with the whole
// 8-byte compound-file signature. A text file may start with the signature's first byte (a UTF-8
// text starting with a Cyrillic letter does), so no shorter test will do.
bool hasCompoundSignature(std::string_view head);

// Reads into `data` (out) the stream called `name` (ASCII; letters compared without case, as the
// format does) among the direct children of the root storage of the compound file `file`.
// Returns kNotCompoundFile, kUnsupported (a sector size other than 512 bytes), kDamaged or
// kNoSuchStream, and then leaves `data` empty.
Status readRootStream(std::string_view file, std::string_view name, std::string *data);

struct NamedStream {
  std::string name;  // 1 to 31 ASCII characters other than control characters and / \ : !
  std::string data;
};

// Writes into `file` (out) a compound file of 512-byte sectors whose root storage holds `streams`
// and nothing else. Returns kBadStreamName for a name the format cannot hold or for two names
// that differ only in case, kTooLarge when the streams exceed what the format can address.
Status writeCompoundFile(const std::vector<NamedStream> &streams, std::string *file);

}  // namespace richdoc

#endif
