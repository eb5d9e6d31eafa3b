// A compound file laid out byte by byte from the format's published description, with no code of
// the layer under test: a 512-byte header, then sectors of 512 bytes (sector n at byte
// 512 * (n + 1)), little-endian numbers. The fixture below places its tables and streams out of
// order and its chains out of sequence, so that a reader that assumes the layout its own writer
// makes fails on it.
#ifndef TESTS_EXT_RICHDOC_HAND_BUILT_FILE_H
#define TESTS_EXT_RICHDOC_HAND_BUILT_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace richdoc_test {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

struct HandBuiltFile {
  std::string bytes;

  explicit HandBuiltFile(size_t num_sectors) : bytes(512 * (num_sectors + 1), '\0') {}

  static size_t sector(size_t n) { return 512 * (n + 1); }
  void u16(size_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
  }
  void u32(size_t at, uint32_t value) {
    u16(at, static_cast<uint16_t>(value & 0xFFFF));
    u16(at + 2, static_cast<uint16_t>(value >> 16));
  }
  uint32_t u32At(size_t at) const {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k) value = value << 8 | static_cast<uint8_t>(bytes[at + k]);
    return value;
  }

  // Version 3, 512-byte sectors, 64-byte mini sectors, cutoff 4096, one allocation-table
  // sector (the first of the header's list) and no DIFAT sectors.
  void header(uint32_t fat_sector, uint32_t first_directory, uint32_t first_mini_fat) {
    bytes.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    u16(24, 0x003E);
    u16(26, 3);
    u16(28, 0xFFFE);
    u16(30, 9);
    u16(32, 6);
    u32(44, 1);
    u32(48, first_directory);
    u32(56, 4096);
    u32(60, first_mini_fat);
    u32(64, 1);
    u32(68, kEndOfChain);
    for (size_t k = 0; k < 109; ++k) u32(76 + 4 * k, k == 0 ? fat_sector : kFreeSector);
  }

  // Entry `index` of a table held in sector `table` (4-byte entries).
  void tableEntry(size_t table, size_t index, uint32_t value) {
    u32(sector(table) + 4 * index, value);
  }

  void chain(size_t table, const std::vector<uint32_t> &sectors) {
    for (size_t k = 0; k < sectors.size(); ++k)
      tableEntry(table, sectors[k], k + 1 < sectors.size() ? sectors[k + 1] : kEndOfChain);
  }

  struct Entry {
    std::string name;
    uint8_t type;  // 1 storage, 2 stream, 5 root
    uint8_t colour;
    uint32_t left, right, child, start, size;
  };

  // Writes directory entry `index`; `at` is the byte where it starts.
  void entry(size_t at, const Entry &e) {
    for (size_t k = 0; k < e.name.size(); ++k) u16(at + 2 * k, static_cast<uint8_t>(e.name[k]));
    u16(at + 64, static_cast<uint16_t>(2 * (e.name.size() + 1)));
    bytes[at + 66] = static_cast<char>(e.type);
    bytes[at + 67] = static_cast<char>(e.colour);
    u32(at + 68, e.left);
    u32(at + 72, e.right);
    u32(at + 76, e.child);
    u32(at + 116, e.start);
    u32(at + 120, e.size);
  }
};

// Where the fixture keeps what a damaging test changes.
struct FixturePlaces {
  static constexpr size_t kFatSector = 0;
  static constexpr size_t kDirectory = 1;       // entries 0-3; the chain goes on at sector 14
  static constexpr size_t kDirectoryTail = 14;  // entries 4-7
  static constexpr size_t kMiniFat = 2;
  static constexpr size_t kMiniStream = 3;  // mini sectors 0-7
  static size_t entry(size_t index) {
    return HandBuiltFile::sector(index < 4 ? kDirectory : kDirectoryTail) + 128 * (index % 4);
  }
};

// The fixture: in its root storage the stream "Contents" (in mini sectors 0, 2, 3), the stream
// "Big" of 5000 bytes (ten sectors chained out of order), and the storage "ObjectPool" holding
// an embedded object's own stream "Contents" (mini sector 1), which a reader of the root must
// not see. The root's children hang as a red-black tree: Contents black, Big red on its left
// ("Big" is the shorter name), ObjectPool red on its right.
inline std::string buildFixture(const std::string &contents, const std::string &big,
                                const std::string &embedded) {
  using P = FixturePlaces;
  HandBuiltFile file(15);
  file.header(P::kFatSector, P::kDirectory, P::kMiniFat);
  for (size_t k = 0; k < 128; ++k) file.tableEntry(P::kFatSector, k, kFreeSector);
  file.tableEntry(P::kFatSector, P::kFatSector, kFatSector);
  file.chain(P::kFatSector, {P::kDirectory, P::kDirectoryTail});
  file.chain(P::kFatSector, {P::kMiniFat});
  file.chain(P::kFatSector, {P::kMiniStream});
  const std::vector<uint32_t> big_sectors = {4, 6, 8, 10, 12, 5, 7, 9, 11, 13};
  file.chain(P::kFatSector, big_sectors);
  for (size_t k = 0; k < 128; ++k) file.tableEntry(P::kMiniFat, k, kFreeSector);
  const std::vector<uint32_t> contents_mini = {0, 2, 3};
  file.chain(P::kMiniFat, contents_mini);
  file.chain(P::kMiniFat, {1});
  for (size_t k = 0; k < contents.size(); ++k)
    file.bytes[HandBuiltFile::sector(P::kMiniStream) + 64 * contents_mini[k / 64] + k % 64] =
        contents[k];
  file.bytes.replace(HandBuiltFile::sector(P::kMiniStream) + 64, embedded.size(), embedded);
  for (size_t k = 0; k < big.size(); ++k)
    file.bytes[HandBuiltFile::sector(big_sectors[k / 512]) + k % 512] = big[k];
  const auto size = [](const std::string &s) { return static_cast<uint32_t>(s.size()); };
  file.entry(P::entry(0), {"Root Entry", 5, 1, kNoStream, kNoStream, 1, P::kMiniStream, 256});
  file.entry(P::entry(1), {"Contents", 2, 1, 2, 3, kNoStream, 0, size(contents)});
  file.entry(P::entry(2), {"Big", 2, 0, kNoStream, kNoStream, kNoStream, 4, size(big)});
  file.entry(P::entry(3), {"ObjectPool", 1, 0, kNoStream, kNoStream, 4, 0, 0});
  file.entry(P::entry(4), {"Contents", 2, 1, kNoStream, kNoStream, kNoStream, 1, size(embedded)});
  for (size_t index = 5; index < 8; ++index)
    file.entry(P::entry(index), {"", 0, 0, kNoStream, kNoStream, kNoStream, 0, 0});
  return file.bytes;
}

}  // namespace richdoc_test

#endif
