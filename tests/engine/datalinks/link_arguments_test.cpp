// The argument parsers of @OLE and @ODBC on the small model (sets I = {A, B}, J = {P, Q},
// IJ(I, J) = {(A, Q), (B, P)}; attributes X, Y of I and FLOW of IJ; scalar Z0; rows DEM, TOTAL):
// the defaults they fill in, one range split per object through a real workbook, the literal
// counts they refuse, the failing list left as it was, and the lists and blocks they build on.
#include "engine/language/link_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/datalinks/link_support.h"
#include "engine/language/literal_list.h"
#include "ext/sheetlink/sheetlink.h"
#include "tests/engine/datalinks/link_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using Literals = std::vector<Literal>;

// An object list entry.
struct Entry {
  int32_t object;
  int32_t kind;
  int32_t set = 0;
  int32_t mode = 0;
};

// Object numbers count from one within their kind, so a bare 2 with kLinkSet below is J, and a
// bare 1 is Z0 with kLinkScalar and DEM with kLinkRow.
constexpr int32_t kX = 1, kY = 2, kFlow = 3;  // attributes
constexpr int32_t kI = 1, kIJ = 3;            // sets

// Every parser call follows one round: `give` loads list_ and count_, the parser completes or
// refuses them in place, and `held` reads them back. The blocks and the workbook session live on
// between calls of one test, so a later call can meet a workbook that an earlier one opened.
class LinkArgumentsTest : public SmallModel {
 protected:
  RecordingHost host;
  zktest::TempFolder folder_;
  std::string book_ = folder_.path() + "/book.xlsx";
  // Literals lie one after another in the text block, and the end block holds the end position of
  // each. The parsers get the blocks and capacities by address because completing a list can need
  // more room than the caller gave it.
  LiteralBlocks list_;
  int32_t count_ = 0;

  // The session hangs on the engine state, so it is closed here whether the test opened a workbook
  // itself or a parser did.
  void TearDown() override { XLXEXIT(&e.tpo->XLSESSION); }

  // Makes the caller's list: a missing literal gets the end 0.
  void give(const Literals &literals) {
    // Each list is written from the start of the text block again, while the block and its
    // capacity are kept from the previous list.
    int32_t position = 0;
    int32_t status = 0;
    // An empty list still gets an end block with one entry; count_ alone says that it holds no
    // literals.
    int32_t entries = std::max<int32_t>(static_cast<int32_t>(literals.size()), 1);
    ASSERT_EQ(setBlock(e.work, e.tpo, kTypeInt, entries, &list_.end_blk), 0);
    list_.end_capacity = entries;
    for (size_t i = 0; i < literals.size(); ++i) {
      int32_t end = 0;
      // A missing literal and an empty one differ: the missing one keeps end 0, the empty one
      // stores just its NUL and moves the position on. "b.xlsx", "", "YY" get the ends 7, 8 and
      // 11.
      if (literals[i]) {
        const auto length = static_cast<int32_t>(literals[i]->size());
        STORELT(e.work, e.tpo, &list_.text_blk, &position, &list_.text_capacity,
                literals[i]->data(), &length, &length, &status);
        ASSERT_EQ(status, kStoreDone);
        end = position;
      }
      // Block entries count from one, vector elements from zero.
      putBlkInt(e.work, e.tpo, list_.end_blk, static_cast<int64_t>(i) + 1, end);
    }
    count_ = static_cast<int32_t>(literals.size());
  }
  // Uses count_ as the parser left it, so this gives the completed list after a success and the
  // caller's own list after a refusal.
  Literals held() const {
    return readLiterals(e.work, e.tpo, list_.end_blk, list_.text_blk, count_);
  }

  int32_t ssargs(const Literals &literals, const std::vector<Entry> &entries, bool import = true,
                 int32_t *d = nullptr) {
    give(literals);
    std::vector<int32_t> objects, kinds, sets, modes;
    for (const Entry &entry : entries) {
      objects.push_back(entry.object);
      kinds.push_back(entry.kind);
      sets.push_back(entry.set);
      modes.push_back(entry.mode);
    }
    // The parser takes its truth value as an integer, -1 for an import and 0 otherwise.
    const int32_t import_flag = import ? -1 : 0;
    const auto r = static_cast<int32_t>(entries.size());
    int32_t joined = -1;
    int32_t status = -1;
    SSARGS(e.work, e.tpo, &import_flag, &r, &list_.end_blk, &list_.text_blk, &count_,
           &list_.end_capacity, &list_.text_capacity, objects.data(), kinds.data(), sets.data(),
           modes.data(), d ? d : &joined, &status);
    return status;
  }

  // The counterpart of `ssargs` for a database export, whose entries need no set or mode. When
  // `addressed` is given, it receives the data source, table and first column that the returned
  // pointers lead to.
  int32_t odbcarg3(const Literals &literals, const std::vector<Entry> &entries,
                   std::vector<std::string> *addressed = nullptr) {
    give(literals);
    std::vector<int32_t> objects, kinds;
    for (const Entry &entry : entries) {
      objects.push_back(entry.object);
      kinds.push_back(entry.kind);
    }
    const auto r = static_cast<int32_t>(entries.size());
    char *dsn = nullptr, *table = nullptr, *columns = nullptr;
    // No list has a count of -1, so the comparison with count_ below holds only if the parser
    // really wrote its count.
    int32_t out = -1;
    int32_t status = -1;
    ODBCARG3(e.work, e.tpo, &r, &list_.end_blk, &list_.text_blk, &count_, &list_.end_capacity,
             &list_.text_capacity, objects.data(), kinds.data(), &dsn, &table, &columns, &out,
             &status);
    if (status == kDbArgsDone) {
      EXPECT_EQ(out, count_);
      // Each string is copied up to its NUL. `columns` leads to the first of several names, so for
      // the columns X and Y the third string is "X".
      if (addressed) *addressed = {dsn, table, columns};
    } else {
      // A refusal must leave the caller's pointer null.
      EXPECT_EQ(dsn, nullptr);
    }
    return status;
  }

  // Replaces the model title, which the database parsers use as the default data source. The old
  // block is released first, and an empty text leaves length 0 and no new block. The text is
  // stored without a NUL, so TITLELEN alone tells where it ends.
  void title(const std::string &text) {
    RLSBLK(e.tpo, &e.tpo->TITLEBLK);
    e.tpo->TITLELEN = static_cast<int32_t>(text.size());
    if (text.empty()) return;
    e.tpo->TITLEBLK = e.alloc(kTypeChar, e.tpo->TITLELEN);
    std::memcpy(blkBytes(e.work, e.tpo, e.tpo->TITLEBLK), text.data(), text.size());
  }

  // The tests count on these shapes: TAB is three rows by two columns, TAB3 two rows by three
  // columns, and SPLIT two cells that do not touch. With `open` the book also becomes the active
  // workbook; without it, a parser that needs the book has to open it by name.
  void makeWorkbook(bool open) {
    bool ok = false;
    const std::string output = commandOutput(
        std::string(ZK_TEST_PYTHON) + " " + ZK_TEST_SOURCE_DIR + "/export_workbook.py make " +
            book_ + " 'TAB=Out!$B$2:$C$4' 'TAB3=Out!$B$2:$D$3' 'SPLIT=Out!$A$1,Out!$C$1'",
        &ok);
    ASSERT_TRUE(ok) << output;
    if (open) {
      ASSERT_NE(XLXINIT(&e.tpo->XLSESSION), 0);
      ASSERT_NE(XLXOPENFILE(&e.tpo->XLSESSION, book_.c_str()), 0);
    }
  }
};

// Every entry is present, so "" makes an empty literal here, not a missing one.
Literals texts(std::initializer_list<const char *> list) {
  Literals literals;
  for (const char *text : list) literals.emplace_back(text);
  return literals;
}

TEST_F(LinkArgumentsTest, WorkbookAndRangesLeftOut) {
  makeWorkbook(true);
  const std::vector<Entry> xy = {{kX, kLinkAttribute}, {kY, kLinkAttribute}};
  // No literals at all, or an empty workbook: the active workbook, ranges after the objects.
  int32_t d = 0;
  EXPECT_EQ(ssargs({}, xy, true, &d), kSheetArgsDone);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(held(), texts({book_.c_str(), "X", "Y"}));
  EXPECT_EQ(ssargs(texts({""}), xy), kSheetArgsDone);
  EXPECT_EQ(held(), texts({book_.c_str(), "X", "Y"}));
  // A workbook only, for three objects; an empty range literal takes the object's name.
  EXPECT_EQ(ssargs(texts({"b.xlsx"}),
                   {{kX, kLinkAttribute}, {kY, kLinkAttribute}, {kFlow, kLinkAttribute}}),
            kSheetArgsDone);
  EXPECT_EQ(held(), texts({"b.xlsx", "X", "Y", "FLOW"}));
  EXPECT_EQ(ssargs({std::string("b.xlsx"), std::string(""), std::string("YY")}, xy),
            kSheetArgsDone);
  EXPECT_EQ(held(), texts({"b.xlsx", "X", "YY"}));
  // One range per column entry: the columns of IJ take its parent sets' names.
  const std::vector<Entry> columns = {{kI, kLinkSet, kIJ, kSetColumnMode},
                                      {2, kLinkSet, kIJ, kSetColumnMode},
                                      {kFlow, kLinkAttribute}};
  EXPECT_EQ(ssargs(texts({"b.xlsx", "", "", ""}), columns, true, &d), kSheetArgsDone);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(held(), texts({"b.xlsx", "I", "J", "FLOW"}));
  // Joined again, IJ takes one range with its own name.
  EXPECT_EQ(ssargs(texts({"b.xlsx"}), columns), kSheetArgsDone);
  EXPECT_EQ(held(), texts({"b.xlsx", "IJ", "FLOW"}));
}

TEST_F(LinkArgumentsTest, OneRangeSplitIntoOnePerObject) {
  makeWorkbook(false);
  EXPECT_EQ(ssargs(texts({book_.c_str(), "TAB"}), {{kX, kLinkAttribute}, {kY, kLinkAttribute}}),
            kSheetArgsDone);
  Literals split = held();
  ASSERT_EQ(split.size(), 3u);
  // The sub-ranges are cell references the link accepts as range names.
  int32_t cells = 0;
  for (size_t k = 1; k <= 2; ++k) {
    // SSARGS opened the book itself and left the session open, which is why its sub-ranges can be
    // measured here.
    EXPECT_NE(XLXGETCELLCOUNT(&e.tpo->XLSESSION, split[k]->c_str(), &cells), 0) << *split[k];
    // One column of TAB, rows 2 to 4.
    EXPECT_EQ(cells, 3);
  }
  EXPECT_NE(*split[1], *split[2]);
  // A two-dimensional derived set first takes two of the range's three columns.
  const std::vector<Entry> derived = {{kI, kLinkSet, kIJ, kSetColumnMode},
                                      {2, kLinkSet, kIJ, kSetColumnMode},
                                      {kFlow, kLinkAttribute}};
  EXPECT_EQ(ssargs(texts({book_.c_str(), "TAB3"}), derived), kSheetArgsDone);
  split = held();
  ASSERT_EQ(split.size(), 3u);
  EXPECT_NE(XLXGETCELLCOUNT(&e.tpo->XLSESSION, split[1]->c_str(), &cells), 0);
  // TAB3 covers B2:D3. IJ takes columns B and C over two rows, 4 cells, which leaves the 2 cells
  // of column D for FLOW.
  EXPECT_EQ(cells, 4);
  EXPECT_NE(XLXGETCELLCOUNT(&e.tpo->XLSESSION, split[2]->c_str(), &cells), 0);
  EXPECT_EQ(cells, 2);
}

TEST_F(LinkArgumentsTest, SheetListsRefusedAndLeftAsTheyWere) {
  makeWorkbook(false);
  const std::vector<Entry> xy = {{kX, kLinkAttribute}, {kY, kLinkAttribute}};
  // For an import, the columns of a derived set must come first when one range is split; here X
  // stands before them.
  const std::vector<Entry> set_second = {{kX, kLinkAttribute},
                                         {kI, kLinkSet, kIJ, kSetColumnMode},
                                         {2, kLinkSet, kIJ, kSetColumnMode}};
  const std::string missing = folder_.path() + "/missing.xlsx";
  struct Case {
    const char *what;
    Literals literals;
    std::vector<Entry> entries;
    int32_t status;
  } cases[] = {
      {"four literals for two objects", texts({"b.xlsx", "R1", "R2", "R3"}), xy, kSheetArgsBadList},
      {"no workbook and none active", texts({"", "R1", "R2"}), xy, kSheetArgsNoWorkbook},
      {"index variable without a range", texts({"b.xlsx"}), {{1, kLinkIndex}}, kSheetArgsIndexName},
      {"set after the first column of an import", texts({book_.c_str(), "TAB3"}), set_second,
       kSheetArgsBadList},
      {"workbook that does not open", texts({missing.c_str(), "TAB"}), xy, kSheetArgsNoFile},
      {"range not in the workbook", texts({book_.c_str(), "NONE"}), xy, kSheetArgsNoRange},
      {"range of other columns", texts({book_.c_str(), "TAB3"}), xy, kSheetArgsColumns},
      {"range of two areas", texts({book_.c_str(), "SPLIT"}), xy, kSheetArgsLinkFailure},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Closing the session gives every case the same start with no active workbook. The case with
    // an empty workbook name depends on it, as an earlier case may have left a book open.
    XLXEXIT(&e.tpo->XLSESSION);
    EXPECT_EQ(ssargs(c.literals, c.entries), c.status);
    // Compares missing, empty and given literals alike, so a parser that filled in a name before
    // refusing would be caught.
    EXPECT_EQ(held(), c.literals);
  }
  // X and Y need 2 columns, while TAB3 has 3.
  EXPECT_EQ(e.tpo->MSGINT[2], 2);  // the columns the objects need
  // Left by the last case, so SPLIT has to stay at the end of the table. The sixth character
  // checks that a blank follows the name.
  EXPECT_EQ(std::string(e.tpo->MSGTEXT2, 6), "SPLIT ");
  XLXEXIT(&e.tpo->XLSESSION);
  // Runs the missing file again on its own, because the cases after it may have replaced the
  // message text.
  ssargs(texts({missing.c_str(), "TAB"}), xy);
  EXPECT_EQ(std::string(e.tpo->MSGTEXT, missing.size() + 1), missing + " ");
}

TEST_F(LinkArgumentsTest, SetImportRanges) {
  makeWorkbook(true);
  // With no literals the active workbook and the set's name are filled in. A single given range
  // stays as it is, an empty second range takes the set's name, and a third range is refused.
  const struct {
    Literals literals;
    int32_t status;
    Literals completed;
  } cases[] = {
      {{}, kSheetArgsDone, texts({book_.c_str(), "IJ"})},
      {texts({"b.xlsx"}), kSheetArgsDone, texts({"b.xlsx", "IJ"})},
      {texts({"b.xlsx", "R"}), kSheetArgsDone, texts({"b.xlsx", "R"})},
      {texts({"b.xlsx", "R1", ""}), kSheetArgsDone, texts({"b.xlsx", "R1", "IJ"})},
      {texts({"b.xlsx", "R1", "R2", "R3"}), kSheetArgsBadList, texts({"b.xlsx", "R1", "R2", "R3"})},
  };
  for (const auto &c : cases) {
    // The previous case may have completed the list in place, so it is built anew each time.
    give(c.literals);
    int32_t status = -1;
    SSSETARGS(e.work, e.tpo, &kIJ, &list_.end_blk, &list_.text_blk, &count_, &list_.end_capacity,
              &list_.text_capacity, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(held(), c.completed);
  }
}

TEST_F(LinkArgumentsTest, ExportDefaults) {
  title("PLANT DATA");
  std::vector<std::string> addressed;
  EXPECT_EQ(odbcarg3({}, {{kX, kLinkAttribute}, {kY, kLinkAttribute}}, &addressed), kDbArgsDone);
  // The data source comes from the title, the table from I, the set that X and Y belong to, and
  // the columns from the objects themselves.
  EXPECT_EQ(held(), texts({"PLANT DATA", "I", "X", "Y"}));
  EXPECT_EQ(addressed, (std::vector<std::string>{"PLANT DATA", "I", "X"}));
  // An empty data source stays empty; a derived set has a column per parent set.
  EXPECT_EQ(odbcarg3(texts({"", ""}), {{kIJ, kLinkSet}, {kFlow, kLinkAttribute}}), kDbArgsDone);
  EXPECT_EQ(held(), texts({"", "IJ", "I", "J", "FLOW"}));
  // Given columns need no common length; a row attribute has none.
  EXPECT_EQ(odbcarg3(texts({"S", "T", "A", "B"}), {{kX, kLinkAttribute}, {1, kLinkScalar}}),
            kDbArgsDone);
  EXPECT_EQ(odbcarg3(texts({"S", "T"}), {{kX, kLinkAttribute}, {1, kLinkRow}}), kDbArgsDone);
  EXPECT_EQ(held(), texts({"S", "T", "X", "DEM"}));

  // X with Z0 passed above because its columns were given; with defaulted columns the same pair is
  // refused, as X has two values and Z0 one. A scalar belongs to no set, so it offers no default
  // table name either.
  const struct {
    const char *what;
    Literals literals;
    std::vector<Entry> entries;
    int32_t status;
  } cases[] = {
      {"defaulted columns of other lengths",
       {},
       {{kX, kLinkAttribute}, {1, kLinkScalar}},
       kDbArgsLengths},
      {"wrong number of literals",
       texts({"S", "T", "A"}),
       {{kX, kLinkAttribute}, {kY, 4}},
       kDbArgsBadList},
      {"no table set", texts({"S"}), {{1, kLinkScalar}}, kDbArgsBadList},
      {"index variable", texts({"S", "T"}), {{1, kLinkIndex}}, kDbArgsIndexName},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(odbcarg3(c.literals, c.entries), c.status);
    EXPECT_EQ(held(), c.literals);
  }
  title("");
  EXPECT_EQ(odbcarg3({}, {{kX, kLinkAttribute}}), kDbArgsBadList);  // no title
}

TEST_F(LinkArgumentsTest, ImportDefaultsByMode) {
  title("DB");
  char *dsn = nullptr, *table = nullptr, *columns = nullptr;
  int32_t status = -1;
  // Mode 1: the columns of IJ, named after its parent sets.
  give({});
  // ODBCSETARGS receives no set number. With NSETS at 3 it works on set 3, which is IJ.
  e.tpo->NSETS = 3;
  ODBCSETARGS(e.work, e.tpo, &list_.end_blk, &list_.text_blk, &count_, &list_.end_capacity,
              &list_.text_capacity, &dsn, &table, &columns, &status);
  EXPECT_EQ(status, kDbArgsDone);
  EXPECT_EQ(held(), texts({"DB", "IJ", "I", "J"}));
  EXPECT_EQ(std::string(columns), "I");
  // Modes 2 and 0 on the list I, X, Y with their columns given positionally: each mode keeps its
  // objects and their literals.
  const struct {
    int32_t mode;
    Literals literals;
    Literals completed;
    std::vector<int32_t> kept;
  } cases[] = {
      {2, {}, texts({"DB", "I", "I"}), {kI}},
      {0, {}, texts({"DB", "I", "X", "Y"}), {kX, kY}},
      {0, texts({"", "T", "CI", "CX", ""}), texts({"", "T", "CX", "Y"}), {kX, kY}},
  };
  for (const auto &c : cases) {
    give(c.literals);
    // Built afresh for each case, because ODBCARGS closes up the object list in place and lowers
    // the count.
    std::vector<int32_t> objects = {kI, kX, kY};
    std::vector<int32_t> kinds = {kLinkSet, kLinkAttribute, kLinkAttribute};
    int32_t count = 3;
    int32_t kept = -1;
    ODBCARGS(e.work, e.tpo, &kI, &c.mode, &count, &kept, &list_.end_blk, &list_.text_blk, &count_,
             &list_.end_capacity, &list_.text_capacity, objects.data(), kinds.data(), &dsn, &table,
             &columns, &status);
    EXPECT_EQ(status, kDbArgsDone);
    EXPECT_EQ(held(), c.completed);
    EXPECT_EQ(kept, static_cast<int32_t>(c.kept.size()));
    EXPECT_EQ(count, kept);
    // The vector still has its three elements; only the first `kept` of them are valid after the
    // call.
    objects.resize(static_cast<size_t>(kept));
    EXPECT_EQ(objects, c.kept);
  }
}

TEST_F(LinkArgumentsTest, TracesTheCompletedList) {
  e.tpo->TRACELVL = 4;
  // Lines already on the screen are skipped, so only what the call prints is compared.
  const size_t first = host.screen.size();
  EXPECT_EQ(ssargs(texts({"b.xlsx"}), {{kX, kLinkAttribute}}), kSheetArgsDone);
  const std::vector<std::string> expected = {" ON ENTRY-> b.xlsx", " LEAVING SSARGS, NTXTLIT = 2",
                                             "    STRING( I)=b.xlsx", "    STRING( I)=X"};
  EXPECT_EQ(std::vector<std::string>(host.screen.begin() + static_cast<std::ptrdiff_t>(first),
                                     host.screen.end()),
            expected);
}

TEST_F(LinkArgumentsTest, LiteralBlocksAndObjectLists) {
  // STORELT grows the block to twice the need, at least 256, and refuses negative arguments.
  int32_t blk = 0, position = 0, capacity = 0, status = -1;
  const std::string long_text(300, 'a');
  const int32_t n = 300;
  STORELT(e.work, e.tpo, &blk, &position, &capacity, long_text.data(), &n, &n, &status);
  EXPECT_EQ(status, kStoreDone);
  // 300 characters and the NUL.
  EXPECT_EQ(position, 301);
  // Twice the 301 needed, which is above the minimum of 256.
  EXPECT_EQ(capacity, 602);
  const int32_t negative = -1;
  STORELT(e.work, e.tpo, &blk, &position, &capacity, "x", &n, &negative, &status);
  EXPECT_EQ(status, kStoreBadArgument);
  // FETCHLIT stops at the NUL, and at the buffer's end.
  char buffer[8];
  int32_t length = 0;
  // Positions in the text block count from one.
  const int32_t start = 1, room = 8;
  FETCHLIT(e.work, e.tpo, &blk, &start, buffer, &room, &length);
  // A buffer of 8 holds 7 characters and the NUL, so the 300 characters are cut there.
  EXPECT_EQ(length, 7);
  EXPECT_EQ(std::string(buffer), "aaaaaaa");
  RLSBLK(e.tpo, &blk);

  // EXPSETCOL: IJ in column mode becomes an entry per parent set.
  const int32_t objects[] = {kIJ, kFlow}, kinds[] = {kLinkSet, kLinkAttribute}, sets[] = {0, 0},
                modes[] = {kSetColumnMode, 0};
  int32_t count = 2, r = 0, list_capacity = 0;
  // In the order objects, kinds, sets, modes, the same as the columns of the expected table below.
  int32_t blocks[4] = {0, 0, 0, 0};
  EXPSETCOL(e.work, e.tpo, &count, &r, objects, kinds, sets, modes, &blocks[0], &blocks[1],
            &blocks[2], &blocks[3], &list_capacity, &status);
  EXPECT_EQ(status, 0);
  // Two entries went in; IJ became two and FLOW stayed one. The check is fatal because the loop
  // below reads three entries from each block.
  ASSERT_EQ(r, 3);
  EXPECT_EQ(list_capacity, 8);
  const int32_t expected[3][4] = {{1, kLinkSet, kIJ, kSetColumnMode},
                                  {2, kLinkSet, kIJ, kSetColumnMode},
                                  {kFlow, kLinkAttribute, 0, 0}};
  for (int32_t k = 1; k <= 3; ++k) {
    for (int32_t list = 0; list < 4; ++list) {
      EXPECT_EQ(getBlkInt(e.work, e.tpo, blocks[list], k), expected[k - 1][list]);
    }
  }
  // EXPSETCOL made these blocks, and the caller has to release them.
  for (int32_t &block : blocks) RLSBLK(e.tpo, &block);

  // NAMTRANS: 2 rows of 3 names become 3 rows of 2.
  int32_t names = e.alloc(kTypeChar, 6 * 64);
  // Each name is 64 characters of a single letter, so its first character is enough to identify it
  // afterwards.
  for (int32_t k = 0; k < 6; ++k) {
    std::memset(blkBytes(e.work, e.tpo, names) + k * 64, 'a' + k, 64);
  }
  const int32_t rows = 2, columns = 3;
  NAMTRANS(e.work, e.tpo, &names, &rows, &columns, &status);
  EXPECT_EQ(status, 0);
  std::string order;
  for (int32_t k = 0; k < 6; ++k) order += blkBytes(e.work, e.tpo, names)[k * 64];
  // The rows abc and def become ad, be and cf.
  EXPECT_EQ(order, "adbecf");
}

}  // namespace
