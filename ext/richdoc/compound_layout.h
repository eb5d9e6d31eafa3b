// The layout of a compound file, shared by its reader and writer (internal to the layer).
//
// The file is a 512-byte header followed by sectors of 512 bytes; sector n starts at byte
// 512 * (n + 1). Numbers are little-endian. The header:
//   0   8  signature D0 CF 11 E0 A1 B1 1A E1
//   8  16  class id (zero)
//   24  2  minor version (0x003E)            26  2  major version (3: 512-byte sectors)
//   28  2  byte order mark 0xFFFE            30  2  sector shift (9: 2^9 = 512 bytes)
//   32  2  mini sector shift (6: 64 bytes)   34  6  reserved (zero)
//   40  4  number of directory sectors (0 in version 3)
//   44  4  number of allocation-table sectors
//   48  4  first directory sector            52  4  transaction signature (zero)
//   56  4  mini stream cutoff (4096): a stream shorter than this lives in the mini stream
//   60  4  first mini allocation-table sector  64  4  number of mini allocation-table sectors
//   68  4  first sector of the list of allocation-table sectors (the "DIFAT")
//   72  4  number of DIFAT sectors
//   76 436 the first 109 allocation-table sector numbers
// The allocation table (FAT) gives for every sector the next sector of its chain: a stream, the
// directory, the mini allocation table and the DIFAT are chains. Special entries: ENDOFCHAIN ends
// a chain, FREESECT marks a free sector, FATSECT and DIFSECT the sectors of the two tables. Each
// DIFAT sector holds 127 more allocation-table sector numbers and then the number of the next
// DIFAT sector.
//
// The directory is a chain of 128-byte entries; entry 0 is the root storage:
//   0  64  name, UTF-16LE with a terminating zero   64  2  name length in bytes, the zero included
//   66  1  type (0 unused, 1 storage, 2 stream, 5 root)   67  1  colour (0 red, 1 black)
//   68  4  left sibling   72  4  right sibling   76  4  child (NOSTREAM: none)
//   80 16  class id   96  4  state bits   100 8 creation time   108 8 modification time
//   116 4  first sector   120 8  size in bytes (version 3 files use the low 4 bytes only)
// The children of a storage form a red-black tree through the sibling fields, hung on the
// storage's child field and ordered by name: shorter names first, then by their characters
// upper-cased.
//
// Streams shorter than the cutoff are kept in 64-byte mini sectors inside the mini stream, whose
// chain starts at the root entry's first sector (its size is the root entry's size); their chains
// are in the mini allocation table, itself a chain of ordinary sectors.
#ifndef EXT_RICHDOC_COMPOUND_LAYOUT_H
#define EXT_RICHDOC_COMPOUND_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace richdoc::layout {

constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr size_t kSignatureSize = 8;

constexpr size_t kHeaderSize = 512;
constexpr size_t kSectorSize = 512;
constexpr uint16_t kSectorShift = 9;
constexpr size_t kMiniSectorSize = 64;
constexpr uint16_t kMiniSectorShift = 6;
constexpr uint32_t kMiniStreamCutoff = 4096;
constexpr uint16_t kMinorVersion = 0x003E;
constexpr uint16_t kMajorVersion = 3;
constexpr uint16_t kByteOrderMark = 0xFFFE;

constexpr size_t kEntriesPerSector = kSectorSize / 4;
constexpr size_t kHeaderDifatEntries = 109;
constexpr size_t kDifatEntriesPerSector = kEntriesPerSector - 1;

// Allocation-table entries.
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;

// Header fields.
constexpr size_t kAtMinorVersion = 24;
constexpr size_t kAtMajorVersion = 26;
constexpr size_t kAtByteOrder = 28;
constexpr size_t kAtSectorShift = 30;
constexpr size_t kAtMiniSectorShift = 32;
constexpr size_t kAtNumFatSectors = 44;
constexpr size_t kAtFirstDirectorySector = 48;
constexpr size_t kAtMiniStreamCutoff = 56;
constexpr size_t kAtFirstMiniFatSector = 60;
constexpr size_t kAtNumMiniFatSectors = 64;
constexpr size_t kAtFirstDifatSector = 68;
constexpr size_t kAtNumDifatSectors = 72;
constexpr size_t kAtHeaderDifat = 76;

// Directory entries.
constexpr size_t kEntrySize = 128;
constexpr size_t kEntriesPerDirectorySector = kSectorSize / kEntrySize;
constexpr size_t kNameBytes = 64;
constexpr size_t kAtNameLength = 64;
constexpr size_t kAtType = 66;
constexpr size_t kAtColour = 67;
constexpr size_t kAtLeft = 68;
constexpr size_t kAtRight = 72;
constexpr size_t kAtChild = 76;
constexpr size_t kAtStartSector = 116;
constexpr size_t kAtSize = 120;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

enum EntryType : uint8_t { kUnused = 0, kStorage = 1, kStream = 2, kRoot = 5 };
enum Colour : uint8_t { kRed = 0, kBlack = 1 };

inline uint16_t readU16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

inline uint32_t readU32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(readU16(bytes, at)) | static_cast<uint32_t>(readU16(bytes, at + 2))
                                                         << 16;
}

inline void writeU16(std::string *bytes, size_t at, uint16_t value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>(value >> 8);
}

inline void writeU32(std::string *bytes, size_t at, uint32_t value) {
  writeU16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
  writeU16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

// The character the tree's order compares: the format upper-cases names; names of this layer are
// ASCII, so upper-casing the ASCII letters is enough.
inline uint16_t foldCase(uint16_t unit) {
  return unit >= 'a' && unit <= 'z' ? static_cast<uint16_t>(unit - 'a' + 'A') : unit;
}

}  // namespace richdoc::layout

#endif
