// The compound-file reader on a file built by hand from the format's description, the writer's
// files read back (and their directory trees checked against the red-black rules), and the
// signature test.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "ext/richdoc/compound_file.h"
#include "tests/ext/richdoc/hand_built_file.h"

namespace {

using richdoc::NamedStream;
using richdoc::StatusCode;
using richdoc_test::HandBuiltFile;

std::string pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (size_t k = 0; k < size; ++k)
    bytes[k] = static_cast<char>((k * 131 + seed * 7 + k / 251) & 0xFF);
  return bytes;
}

std::string readOrFail(const std::string &file, const std::string &name) {
  std::string data;
  const richdoc::Status status = richdoc::readRootStream(file, name, &data);
  EXPECT_TRUE(status.ok()) << name << ": " << status.detail;
  return data;
}

TEST(CompoundSignature, OnlyTheWholeEightBytesMakeACompoundFile) {
  const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const struct {
    std::string head;
    bool compound;
  } cases[] = {
      {signature, true},
      {signature + "rest of the header", true},
      {signature.substr(0, 7), false},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE0", false},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC", false},  // UTF-8 text starting with a Cyrillic letter
      {"\xD0", false},
      {"", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(richdoc::hasCompoundSignature(c.head), c.compound) << c.head;
}

TEST(CompoundReader, ReadsTheRootStreamsOfAFileBuiltByHand) {
  const std::string contents = pattern(150, 1), big = pattern(5000, 2), embedded = "embedded";
  const std::string file = richdoc_test::buildFixture(contents, big, embedded);
  EXPECT_EQ(readOrFail(file, "Contents"), contents);
  EXPECT_EQ(readOrFail(file, "CONTENTS"), contents);  // names compare without case
  EXPECT_EQ(readOrFail(file, "Big"), big);
  std::string data = "left over";
  EXPECT_EQ(richdoc::readRootStream(file, "ObjectPool", &data).code, StatusCode::kNoSuchStream);
  EXPECT_EQ(richdoc::readRootStream(file, "Content", &data).code, StatusCode::kNoSuchStream);
  EXPECT_TRUE(data.empty());
}

// A name longer than an entry holds can match no entry, even when the last entry of the
// directory claims that length for its name and every 16-bit unit of it matches the name asked.
TEST(CompoundReader, FindsNoNameLongerThanAnEntryHolds) {
  HandBuiltFile file{0};
  file.bytes = richdoc_test::buildFixture("text", "", "");
  const size_t last = richdoc_test::FixturePlaces::entry(7);
  std::string name(100, 'a');
  for (size_t at = 0; at < 128; at += 2) file.u16(last + at, 'a');
  file.u16(last + 64, static_cast<uint16_t>(2 * (name.size() + 1)));
  file.u16(last + 66, 2);  // a red stream
  name[32] = static_cast<char>(2 * (name.size() + 1));
  name[33] = 2;
  file.u32(richdoc_test::FixturePlaces::entry(3) + 72, 7);  // ObjectPool's right sibling
  std::string data;
  EXPECT_NE(richdoc::readRootStream(file.bytes, name, &data).code, StatusCode::kOk);
}

TEST(CompoundReader, RefusesWhatIsNotACompoundFileOfItsSectorSize) {
  const std::string file = richdoc_test::buildFixture("text", "", "");
  std::string data;
  EXPECT_EQ(richdoc::readRootStream("{\\rtf1 plain}", "Contents", &data).code,
            StatusCode::kNotCompoundFile);
  EXPECT_EQ(richdoc::readRootStream(file.substr(0, 300), "Contents", &data).code,
            StatusCode::kDamaged);
  HandBuiltFile large_sectors{0};
  large_sectors.bytes = file;
  large_sectors.u16(26, 4);
  large_sectors.u16(30, 12);
  EXPECT_EQ(richdoc::readRootStream(large_sectors.bytes, "Contents", &data).code,
            StatusCode::kUnsupported);
}

TEST(CompoundWriter, WrittenStreamsReadBack) {
  const std::vector<std::vector<NamedStream>> cases = {
      {},
      {{"Contents", ""}},
      {{"Contents", pattern(4095, 3)}, {"Next", pattern(4096, 4)}},  // each side of the cutoff
      {{"A", pattern(1, 5)},
       {"b", pattern(64, 6)},
       {"C", pattern(65, 7)},
       {"dd", pattern(9000, 8)}},
      // Past 109 allocation-table sectors the table's sectors are listed in DIFAT sectors.
      {{"Huge", pattern(size_t{20} << 20, 9)}, {"Small", "x"}},
  };
  for (const std::vector<NamedStream> &streams : cases) {
    std::string file;
    ASSERT_TRUE(richdoc::writeCompoundFile(streams, &file).ok());
    ASSERT_TRUE(richdoc::hasCompoundSignature(file));
    ASSERT_EQ(file.size() % 512, 0u);
    for (const NamedStream &stream : streams) EXPECT_EQ(readOrFail(file, stream.name), stream.data);
    std::string data;
    EXPECT_EQ(richdoc::readRootStream(file, "Missing", &data).code, StatusCode::kNoSuchStream);
  }
}

// What other readers check and ours does not: the header's fixed fields, and the sectors of the
// allocation table and of the DIFAT marked as such in the table.
TEST(CompoundWriter, MarksItsTablesAsOtherReadersExpect) {
  for (size_t size : {size_t{10}, size_t{20} << 20}) {
    std::string bytes;
    ASSERT_TRUE(richdoc::writeCompoundFile({{"Contents", pattern(size, 1)}}, &bytes).ok());
    HandBuiltFile file{0};
    file.bytes = bytes;
    EXPECT_EQ(file.u32At(24), 0x0003003Eu);  // minor 0x3E, major 3
    EXPECT_EQ(file.u32At(28), 0x0009FFFEu);  // byte order, 512-byte sectors
    EXPECT_EQ(file.u32At(32) & 0xFFFF, 6u);
    EXPECT_EQ(file.u32At(40), 0u);  // no directory sector count in version 3
    EXPECT_EQ(file.u32At(56), 4096u);
    const uint32_t num_fat = file.u32At(44), num_difat = file.u32At(72);
    std::vector<uint32_t> fat_sectors, difat_sectors;
    for (size_t k = 0; k < 109 && fat_sectors.size() < num_fat; ++k)
      fat_sectors.push_back(file.u32At(76 + 4 * k));
    for (uint32_t d = file.u32At(68); fat_sectors.size() < num_fat;
         d = file.u32At(HandBuiltFile::sector(d) + 508)) {
      ASSERT_LT(difat_sectors.size(), num_difat);
      difat_sectors.push_back(d);
      for (size_t k = 0; k < 127 && fat_sectors.size() < num_fat; ++k)
        fat_sectors.push_back(file.u32At(HandBuiltFile::sector(d) + 4 * k));
    }
    EXPECT_EQ(difat_sectors.size(), num_difat);
    EXPECT_EQ(num_difat > 0, size > 1000) << "a file of 20 MB needs more than 109 table sectors";
    const auto entry = [&](uint32_t sector) {
      return file.u32At(HandBuiltFile::sector(fat_sectors[sector / 128]) + 4 * (sector % 128));
    };
    for (uint32_t sector : fat_sectors) EXPECT_EQ(entry(sector), richdoc_test::kFatSector);
    for (uint32_t sector : difat_sectors) EXPECT_EQ(entry(sector), 0xFFFFFFFCu);
    const size_t num_sectors = bytes.size() / 512 - 1;
    for (size_t sector = num_sectors; sector < 128 * fat_sectors.size(); ++sector)
      ASSERT_EQ(entry(static_cast<uint32_t>(sector)), richdoc_test::kFreeSector) << sector;
  }
}

TEST(CompoundWriter, RefusesNamesTheFormatCannotHold) {
  const std::vector<std::vector<NamedStream>> cases = {
      {{"", "x"}},        {{std::string(32, 'n'), "x"}},          {{"a/b", "x"}}, {{"a!b", "x"}},
      {{"caf\xE9", "x"}}, {{"Contents", "x"}, {"CONTENTS", "y"}},
  };
  for (const std::vector<NamedStream> &streams : cases) {
    std::string file = "left over";
    EXPECT_EQ(richdoc::writeCompoundFile(streams, &file).code, StatusCode::kBadStreamName)
        << streams[0].name;
    EXPECT_TRUE(file.empty());
  }
}

// The directory of a file the writer made, read by following its allocation table.
struct DirectoryTree {
  HandBuiltFile file{0};
  std::vector<size_t> entries;  // byte offset of each entry

  explicit DirectoryTree(const std::string &bytes) {
    file.bytes = bytes;
    const size_t fat = HandBuiltFile::sector(file.u32At(76));
    for (uint32_t s = file.u32At(48); s != richdoc_test::kEndOfChain; s = file.u32At(fat + 4 * s))
      for (size_t k = 0; k < 4; ++k) entries.push_back(HandBuiltFile::sector(s) + 128 * k);
  }
  uint32_t link(uint32_t index, size_t field) const { return file.u32At(entries[index] + field); }
  bool isRed(uint32_t index) const { return file.bytes[entries[index] + 67] == 0; }
  std::string name(uint32_t index) const {
    std::string text;
    for (size_t k = 0; k + 2 < static_cast<uint8_t>(file.bytes[entries[index] + 64]); k += 2)
      text += static_cast<char>(
          std::toupper(static_cast<unsigned char>(file.bytes[entries[index] + k])));
    return text;
  }
  bool before(uint32_t a, uint32_t b) const {
    const std::string x = name(a), y = name(b);
    return x.size() != y.size() ? x.size() < y.size() : x < y;
  }

  // The black height of the subtree at `index`, or -1 when a rule breaks in it; the names met
  // go to `order` in tree order.
  int check(uint32_t index, std::vector<uint32_t> *order) const {
    if (index == richdoc_test::kNoStream) return 1;
    const uint32_t left = link(index, 68), right = link(index, 72);
    if (isRed(index) && ((left != richdoc_test::kNoStream && isRed(left)) ||
                         (right != richdoc_test::kNoStream && isRed(right))))
      return -1;
    const int left_height = check(left, order);
    order->push_back(index);
    const int right_height = check(right, order);
    if (left_height < 0 || left_height != right_height) return -1;
    return left_height + (isRed(index) ? 0 : 1);
  }
};

TEST(CompoundWriter, HangsTheStreamsInAValidRedBlackTree) {
  std::vector<NamedStream> streams;
  for (int n = 1; n <= 40; ++n) {
    // Names of mixed lengths and cases, given in no order.
    streams.push_back(
        {std::string(1 + (n * 7) % 5, static_cast<char>(n % 2 ? 'a' + n % 26 : 'A' + n % 26)) +
             std::to_string(n),
         pattern(n, n)});
    std::string bytes;
    ASSERT_TRUE(richdoc::writeCompoundFile(streams, &bytes).ok());
    const DirectoryTree tree(bytes);
    const uint32_t root = tree.link(0, 76);
    ASSERT_FALSE(tree.isRed(root)) << n;
    std::vector<uint32_t> order;
    EXPECT_GT(tree.check(root, &order), 0) << n << " streams";
    ASSERT_EQ(order.size(), streams.size());
    for (size_t k = 1; k < order.size(); ++k)
      EXPECT_TRUE(tree.before(order[k - 1], order[k])) << tree.name(order[k]) << " of " << n;
  }
}

}  // namespace
