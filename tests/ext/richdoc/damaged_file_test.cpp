// Damaged and hostile compound files: each is the hand-built fixture with one field changed. The
// reader must refuse each with kDamaged, and must not allocate for a size before checking it
// against the file: the largest allocation while reading is watched through the program's
// operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "ext/richdoc/compound_file.h"
#include "ext/richdoc/model_file.h"
#include "tests/ext/richdoc/hand_built_file.h"

namespace {

std::atomic<size_t> largest_allocation{0};

}  // namespace

// The replacement pair hands the C heap's blocks out and back; GCC cannot see that the two match
// when it inlines the delete into a caller of new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void *operator new(size_t size) {
  size_t seen = largest_allocation.load();
  while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {
  }
  if (void *block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void *block) noexcept {
  std::free(block);
}
void operator delete(void *block, size_t) noexcept {
  std::free(block);
}

namespace {

using richdoc::StatusCode;
using richdoc_test::FixturePlaces;
using richdoc_test::HandBuiltFile;

struct Damage {
  const char *what;
  const char *stream;  // the stream read: directory damage is met on a search that finds nothing
  size_t at;           // the byte changed
  uint32_t value;      // its new 32-bit value
  size_t padding_sectors = 0;  // empty sectors added at the end of the file
};

// Long enough to take three mini sectors.
const std::string kContents =
    std::string("\xEC\x8B\x01\x00", 4) + "{\\rtf1 " + std::string(150, 'x') + "}";

std::string damaged(const Damage &damage) {
  HandBuiltFile file{0};
  file.bytes = richdoc_test::buildFixture(kContents, std::string(5000, 'b'), "embedded");
  file.bytes.append(512 * damage.padding_sectors, '\0');
  file.u32(damage.at, damage.value);
  return file.bytes;
}

size_t fatEntry(size_t sector) {
  return HandBuiltFile::sector(FixturePlaces::kFatSector) + 4 * sector;
}
size_t miniFatEntry(size_t sector) {
  return HandBuiltFile::sector(FixturePlaces::kMiniFat) + 4 * sector;
}
size_t field(size_t entry, size_t offset) {
  return FixturePlaces::entry(entry) + offset;
}

constexpr size_t kLeft = 68, kRight = 72, kStart = 116, kSize = 120;

TEST(DamagedCompoundFile, IsRefusedWithoutLargeAllocations) {
  const Damage cases[] = {
      {"no allocation-table sector", "Contents", 44, 0},
      {"more allocation-table sectors than the file has", "Contents", 44, 1000},
      {"an allocation-table sector past the end of the file", "Contents", 76, 40},
      {"a second allocation-table sector the list lacks", "Contents", 44, 2},
      // The file reaches past the table's 128 sectors, and a chain leads there.
      {"a short allocation table", "Big", fatEntry(4), 150, 200},
      {"a chain past the end of the file", "Big", fatEntry(4), 100},
      {"a loop in a stream's chain", "Big", fatEntry(6), 4},
      {"a loop in the directory's chain", "Contents", fatEntry(FixturePlaces::kDirectoryTail), 1},
      {"a loop in a mini stream's chain", "Contents", miniFatEntry(2), 0},
      {"a directory entry that links back to its parent", "Missing", field(2, kLeft), 1},
      {"a directory entry that links to itself", "Missing", field(3, kRight), 3},
      {"a directory link past the directory", "Missing", field(1, kLeft), 99},
      {"a directory link to a free entry", "Missing", field(1, kRight), 6},
      // The root entry's name length stays, its type becomes a storage's.
      {"no root storage", "Contents", field(0, 64), 0x00010016},
      {"a stream larger than the file", "Big", field(2, kSize), 0x7FFFFFF0},
      {"a stream as large as a size field holds", "Big", field(2, kSize), 0xFFFFFFFF},
      {"a mini stream larger than the file", "Contents", field(0, kSize), 0x40000000},
      {"a small stream larger than the mini stream", "Contents", field(1, kSize), 4000},
      {"a small stream starting past the mini stream", "Contents", field(1, kStart), 9},
      {"a mini allocation table past the end of the file", "Contents", 60, 5000},
      {"the wrong byte order mark", "Contents", 28, 0x0009FFFF},
  };
  const std::string sound = damaged({"none", "", 52, 0});  // the unused transaction field
  std::string data;
  ASSERT_TRUE(richdoc::readRootStream(sound, "Contents", &data).ok());
  ASSERT_TRUE(richdoc::readRootStream(sound, "Big", &data).ok());
  for (const Damage &damage : cases) {
    const std::string file = damaged(damage);
    largest_allocation = 0;
    const richdoc::Status status = richdoc::readRootStream(file, damage.stream, &data);
    EXPECT_EQ(status.code, StatusCode::kDamaged) << damage.what << ": " << status.detail;
    EXPECT_TRUE(data.empty()) << damage.what;
    EXPECT_LE(largest_allocation.load(), file.size()) << damage.what;
  }
}

TEST(DamagedCompoundFile, ReadsAsBeforeOrIsRefusedWhenCutShortAnywhere) {
  const std::string file = damaged({"none", "", 52, 0});
  richdoc::ModelContents whole;
  ASSERT_TRUE(richdoc::readModelFile(file, &whole).ok());
  ASSERT_TRUE(whole.is_rich);
  for (size_t size = 0; size < file.size(); ++size) {
    richdoc::ModelContents cut;
    const richdoc::Status status = richdoc::readModelFile(file.substr(0, size), &cut);
    if (status.ok())
      EXPECT_EQ(cut.rich, whole.rich) << size;
    else
      EXPECT_TRUE(status.code == StatusCode::kDamaged ||
                  status.code == StatusCode::kNotCompoundFile)
          << size;
  }
}

}  // namespace
