// Workbooks whose package carries a large entry the link never needs, or declares sizes its
// entries cannot have: the link inflates only the parts it reads, copies every other entry through
// a save as it is stored, and refuses a workbook part whose declared size no workbook can have
// before it allocates anything for it. The memory the process takes is measured by its peak
// resident size.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ext/sheetlink/sheetlink.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string kFixtureScript = std::string(ZK_TEST_SOURCE_DIR) + "/workbook_fixture.py";

// Far below the 300 MB of the unused entry and the sizes the hostile packages declare, far above
// what the link needs for the small workbook.
constexpr long kMemoryBoundKb = 64 << 10;

bool runFixture(const std::string &arguments) {
  std::string line = std::string(ZK_TEST_PYTHON) + " " + kFixtureScript + " " + arguments;
  return std::system(line.c_str()) == 0;
}

// Rewrites the sizes that the central directory of the package at `path` declares for the entry
// `name` (a value of -1 keeps one): the compressed size at offset 20 of the entry's header
// (signature "PK\1\2"), the inflated size at offset 24, the name's length at 28, the name at 46.
void patchDeclaredSizes(const std::string &path, const std::string &name, long long size,
                        long long stored) {
  std::string data;
  {
    std::ifstream in(path, std::ios::binary);
    data.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto u16 = [&](size_t at) {
    return static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8;
  };
  size_t header = data.find("PK\x01\x02");
  while (header != std::string::npos && data.compare(header + 46, u16(header + 28), name) != 0)
    header = data.find("PK\x01\x02", header + 4);
  ASSERT_NE(header, std::string::npos) << name;
  for (auto [offset, value] : {std::pair{20, stored}, std::pair{24, size}}) {
    for (int k = 0; value >= 0 && k < 4; ++k)
      data[header + offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
  }
  std::ofstream(path, std::ios::binary) << data;
}

long peakResidentKb() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Opens the workbook in a new link; reads B1:B3 and writes B1 when it opens. Returns whether it
// opened.
bool openReadAndWrite(const std::string &book, std::vector<double> *values) {
  void *link = nullptr;
  EXPECT_NE(XLXINIT(&link), 0);
  bool opened = XLXOPENFILE(&link, book.c_str()) != 0;
  if (opened) {
    values->assign(3, 0.0);
    int capacity = 3, num_read = 0, cells = 0, more = 0;
    EXPECT_NE(XLXRANGEREAD(&link, "B1:B3", values->data(), &capacity, &num_read, &cells, &more), 0);
    double eleven = 11;
    int one = 1, fill_out = 0;
    EXPECT_EQ(XLXPUTNUMERICVALUES(&link, "B1", &eleven, &one, &fill_out, &cells), XLX_OK);
  }
  XLXEXIT(&link);
  return opened;
}

TEST(HostilePackage, AnUnusedLargeEntryIsNeitherInflatedNorRecompressed) {
  zktest::TempFolder folder;
  std::string book = folder.file("big.xlsx");
  ASSERT_TRUE(runFixture("make-plain '" + book + "'"));
  ASSERT_TRUE(runFixture("add-zeros '" + book + "' xl/media/unused.bin 300"));
  const auto size_before = std::filesystem::file_size(book);

  long peak_before = peakResidentKb();
  std::vector<double> values;
  ASSERT_TRUE(openReadAndWrite(book, &values));
  EXPECT_EQ(values, std::vector<double>({10, 20, 30}));
  EXPECT_LT(peakResidentKb() - peak_before, kMemoryBoundKb);

  // The entry went through the save as it was stored: the package kept its size, and the link
  // reads the written value back.
  EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(book)),
              static_cast<double>(size_before), 4096.0);
  ASSERT_TRUE(openReadAndWrite(book, &values));
  EXPECT_EQ(values, std::vector<double>({11, 20, 30}));
  EXPECT_LT(peakResidentKb() - peak_before, kMemoryBoundKb);
}

TEST(HostilePackage, RefusesDeclaredSizesNoWorkbookPartCanHave) {
  struct Case {
    const char *what;
    const char *entry;
    long long size;    // the inflated size declared, or -1 to keep it
    long long stored;  // the compressed size declared, or -1 to keep it
    bool opens;
  } cases[] = {
      {"a sheet of 4 GB", "xl/worksheets/sheet1.xml", 0xF0000000LL, -1, false},
      {"a sheet over the part limit", "xl/worksheets/sheet1.xml", 300LL << 20, -1, false},
      {"a sheet deflate cannot give", "xl/worksheets/sheet1.xml", 10LL << 20, -1, false},
      {"a sheet stored past the file end", "xl/worksheets/sheet1.xml", -1, 1LL << 30, false},
      {"shared strings of 4 GB", "xl/sharedStrings.xml", 0xF0000000LL, -1, false},
      {"a workbook part of 4 GB", "xl/workbook.xml", 0xF0000000LL, -1, false},
      // Never read, and dropped by a save.
      {"an unused part of 4 GB", "xl/calcChain.xml", 0xF0000000LL, -1, true},
  };
  zktest::TempFolder folder;
  std::string plain = folder.file("plain.xlsx");
  ASSERT_TRUE(runFixture("make-plain '" + plain + "'"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string book = folder.file("hostile.xlsx");
    std::filesystem::copy_file(plain, book, std::filesystem::copy_options::overwrite_existing);
    patchDeclaredSizes(book, c.entry, c.size, c.stored);
    long peak_before = peakResidentKb();
    std::vector<double> values;
    EXPECT_EQ(openReadAndWrite(book, &values), c.opens);
    if (c.opens) {
      EXPECT_EQ(values, std::vector<double>({10, 20, 30}));
    }
    EXPECT_LT(peakResidentKb() - peak_before, kMemoryBoundKb);
  }
}

}  // namespace
