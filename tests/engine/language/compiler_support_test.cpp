// The compiler's small services: the token look-ahead, the integer test of a number, and the
// primitive-set and member-name lookups on a declared model.
#include "engine/language/compiler_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/model_release.h"
#include "engine/core/model_tables.h"
#include "engine/core/workmem.h"
#include "engine/language/grammar_tables.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/set_builder.h"

namespace {

// LOOKTOK answers -1 when the token stands at the given position and 0 when it does not. It
// compares without blanks or case, so "@ o l e (" counts as "@OLE(".
TEST(CompilerSupport, LookTokSkipsBlanksAndCase) {
  TestEngine e(1 << 16);
  const std::string line = "X = @ o l e ( 'F'); Y = @RANK(X);";
  // The copy carries no terminating zero, so CMPLEN has to be set to the length of the line; it
  // marks where the text in CMPBUF ends.
  std::memcpy(e.tpo->CMPBUF, line.data(), line.size());
  e.tpo->CMPLEN = static_cast<int32_t>(line.size());
  const int32_t ole = compilerTokenNumber("@OLE("), odbc = compilerTokenNumber("@ODBC(");
  const int32_t rank = compilerTokenNumber("@RANK(");
  ASSERT_GT(ole, 0);
  // This counts the characters up to and including the "=": the first "=" has index 2, so the
  // look-ahead starts after 3 characters, on the blank before "@".
  const int32_t after_first = static_cast<int32_t>(line.find('=')) + 1;
  const int32_t after_second = static_cast<int32_t>(line.rfind('=')) + 1;
  EXPECT_EQ(LOOKTOK(e.tpo, &ole, &after_first), -1);
  EXPECT_EQ(LOOKTOK(e.tpo, &odbc, &after_first), 0);
  // "@RANK(" does occur later in the line, but the look-ahead tests only the text at the given
  // position and does not search forward. The same token matches from after_second.
  EXPECT_EQ(LOOKTOK(e.tpo, &rank, &after_first), 0);
  EXPECT_EQ(LOOKTOK(e.tpo, &rank, &after_second), -1);
  // Past the end of the buffer nothing matches.
  const int32_t end = e.tpo->CMPLEN;
  EXPECT_EQ(LOOKTOK(e.tpo, &rank, &end), 0);
}

// ISINTVAL returns -1 for a number close enough to an integer and 0 otherwise. The result and the
// stored value are separate: 3.0001 gives 0 yet still stores 3, while 3e9 gives 0 and stores
// nothing. The largest value accepted here is 2147483640; one more is already refused.
TEST(CompilerSupport, IsIntVal) {
  struct Case {
    double x;
    int32_t result;
    int32_t stored;  // -1: nothing stored
  };
  const Case cases[] = {
      {3.000000001, -1, 3},  {3.0001, 0, 3}, {-7.0, -1, -7},
      {3e9, 0, -1},          {-3e9, 0, -1},  {2147483640.0, -1, 2147483640},
      {2147483641.0, 0, -1}, {0.0, -1, 0},
  };
  for (const Case &c : cases) {
    // Reset for each case, so that a call that stores nothing leaves -1 behind. No number in the
    // table rounds to -1, so the marker cannot be mistaken for a stored value.
    int32_t i = -1;
    EXPECT_EQ(ISINTVAL(&c.x, &i), c.result) << c.x;
    EXPECT_EQ(i, c.stored) << c.x;
  }
  // A NaN compares false with every number, so a range test alone need not stop it; the result
  // must still be 0.
  const double nan = std::nan("");
  int32_t i = -1;
  EXPECT_EQ(ISINTVAL(&nan, &i), 0);
}

TEST(CompilerSupport, PrimitiveSetsAndMembers) {
  TestEngine e(1 << 16);
  {
    int32_t q = 0;
    // Names are passed as kNameLen characters padded with blanks, without a terminator.
    char none[kNameLen];
    std::memset(none, ' ', sizeof none);
    EXPECT_EQ(FNDPMBR(e.work, e.tpo, none, &q), 0);  // no sets yet
  }
  SetBuilder b{e};
  // The order of declaration matters: sets are numbered as they are declared, so CITY comes before
  // PORT, and a search through all sets meets CITY's OSLO first.
  const int32_t city = b.declare("CITY", {});
  const int32_t port = b.declare("PORT", {});
  const int32_t links = b.declare("LINKS", {city, port});
  ASSERT_EQ(b.define(city, {"ROME", "OSLO"}), kSetMembDone);
  ASSERT_EQ(b.define(port, {"GENOA", "OSLO", "ROMEO"}), kSetMembDone);
  // The answer is -1 for a primitive set and 0 for a derived one such as LINKS.
  EXPECT_EQ(ISPRIMSET(e.work, e.tpo, &city), -1);
  EXPECT_EQ(ISPRIMSET(e.work, e.tpo, &links), 0);

  // The set number is taken by value because FNDPMBR gets its address and writes the set it found
  // there. The pair returns the member's index, 0 for none, with the set number after the call.
  auto find = [&](const std::string &name, int32_t set) {
    char padded[kNameLen];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, name.data(), name.size());
    const int32_t m = FNDPMBR(e.work, e.tpo, padded, &set);
    return std::make_pair(m, set);
  };
  // q = 0: the lowest-numbered primitive set that holds the name.
  EXPECT_EQ(find("OSLO", 0), std::make_pair(2, city));
  EXPECT_EQ(find("GENOA", 0), std::make_pair(1, port));
  EXPECT_EQ(find("OSLO", port), std::make_pair(2, port));
  EXPECT_EQ(find("ROME", port), std::make_pair(0, port));  // "ROMEO" is longer
  // A name found in no set leaves the set number at 0.
  EXPECT_EQ(find("PARIS", 0), std::make_pair(0, 0));
  EXPECT_EQ(find("ROME", 4), std::make_pair(0, 4));  // beyond the set count
}

// ADDPSETS appends to one list held in the model, so the second call builds on the first. The
// list's count and capacity cover all calls, whereas the returned dimension covers the latest one.
TEST(CompilerSupport, RowNameDomainList) {
  TestEngine e(1 << 16);
  SetBuilder b{e};
  const int32_t city = b.declare("CITY", {});
  const int32_t port = b.declare("PORT", {});
  const int32_t links = b.declare("LINKS", {city, port});
  auto list = [&] {
    std::vector<int32_t> v;
    for (int32_t k = 1; k <= e.tpo->ROWDOMCNT; ++k)
      v.push_back(getBlkInt(e.work, e.tpo, e.tpo->ROWDOMBLK, k));
    return v;
  };
  // A derived set gives its parents, a primitive set itself; numbers outside the sets are
  // skipped. The first growth makes room for 128 entries.
  const std::vector<int32_t> sets = {links, 0, port, 9};
  const int32_t n = static_cast<int32_t>(sets.size());
  int32_t dimension = -1, status = -1;
  ADDPSETS(e.work, e.tpo, &n, sets.data(), &dimension, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dimension, 3);
  EXPECT_EQ(list(), (std::vector<int32_t>{city, port, port}));
  EXPECT_EQ(e.tpo->ROWDOMCAP, 128);
  // Appends keep what is there; past the capacity the list doubles the sum.
  std::vector<int32_t> many(63, links);
  // 63 sets with two parents each add 126 entries. With the 3 already there that makes 129, one
  // more than the 128 that fit, so this call has to grow the list.
  const int32_t m = static_cast<int32_t>(many.size());
  ADDPSETS(e.work, e.tpo, &m, many.data(), &dimension, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dimension, 126);
  EXPECT_EQ(e.tpo->ROWDOMCNT, 129);
  EXPECT_EQ(e.tpo->ROWDOMCAP, 2 * 129);
  const auto after = list();
  // The first three entries must come through the growth unchanged.
  EXPECT_EQ(std::vector<int32_t>(after.begin(), after.begin() + 3),
            (std::vector<int32_t>{city, port, port}));
  // An empty call still writes the dimension: it becomes 0 and does not keep the 126 of the call
  // before.
  const int32_t none = 0;
  ADDPSETS(e.work, e.tpo, &none, sets.data(), &dimension, &status);
  EXPECT_EQ(dimension, 0);
}

// Output operations lie one after another in OUTOPSBLK, and OUTOPIDX holds the position of each
// one's last word. OUTOPCPY appends words as they are; OUTOPTXT builds an operation from a file
// name and a mode.
TEST(CompilerSupport, OutputOperationList) {
  TestEngine e(1 << 16);
  TPOTYPE *t = e.tpo;
  // Block words are numbered from 1, hence the k + 1 when the vector is copied.
  auto block = [&](const std::vector<int32_t> &words) {
    const int32_t blk = e.alloc(kTypeInt, static_cast<int32_t>(words.size()));
    for (size_t k = 0; k < words.size(); ++k)
      putBlkInt(e.work, t, blk, static_cast<int64_t>(k + 1), words[k]);
    return blk;
  };
  // A text of one character a word and its terminator.
  auto text = [](const std::string &chars) {
    std::vector<int32_t> w(chars.begin(), chars.end());
    w.push_back(0);
    return w;
  };
  // Operation k starts one word after the end of operation k - 1, and the first starts at word 1.
  // Here the first ends at word 5, so the second, of two words, is read from 6 to 7.
  auto operation = [&](int32_t k) {
    std::vector<int32_t> w;
    const int32_t from = k == 1 ? 1 : getBlkInt(e.work, t, t->OUTOPIDX, k - 1) + 1;
    for (int32_t p = from; p <= getBlkInt(e.work, t, t->OUTOPIDX, k); ++p)
      w.push_back(getBlkInt(e.work, t, t->OUTOPSBLK, p));
    return w;
  };
  const int32_t objects = block({1, 1, 7, 4, 0});
  const int32_t five = 5;
  int32_t status = -1;
  OUTOPCPY(e.work, t, &objects, &five, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(t->NOUTOPS, 1);
  EXPECT_EQ(operation(1), (std::vector<int32_t>{1, 1, 7, 4, 0}));
  // The first growth takes what is needed plus a reserve: 5 words and 64 more, and for the index 1
  // entry and 8 more.
  EXPECT_EQ(t->OUTOPSCAP, 5 + 64);
  EXPECT_EQ(t->OUTOPIDXCAP, 1 + 8);

  // The arguments follow one another, each with its own terminator: 8 words for the name and 2 for
  // the mode.
  std::vector<int32_t> name_and_mode = text("OUT.TXT");
  for (const int32_t w : text("A")) name_and_mode.push_back(w);
  const int32_t file = block(name_and_mode);
  struct Case {
    int32_t count;
    std::vector<int32_t> words;
  };
  std::vector<int32_t> named = text("OUT.TXT");
  named.push_back(87);
  // The count says how many arguments to read from the block, which is the same one each time.
  // Without arguments the operation has an empty name, just its 0. Without a mode, 87 is stored as
  // a single word with no terminator, whereas a given mode keeps its own.
  const std::vector<Case> cases = {{0, {0, 87}}, {1, named}, {2, name_and_mode}};
  for (const Case &c : cases) {
    OUTOPTXT(e.work, t, &file, &c.count, &status);
    ASSERT_EQ(status, 0) << c.count;
    EXPECT_EQ(operation(t->NOUTOPS), c.words) << c.count;
  }
  EXPECT_EQ(t->NOUTOPS, 4);

  // More than two arguments, or a mode of two letters or none, appends nothing.
  std::vector<int32_t> long_mode = text("OUT.TXT");
  for (const int32_t w : text("AB")) long_mode.push_back(w);
  const int32_t two_letters = block(long_mode);
  const int32_t no_mode = block(text("OUT.TXT"));
  // Kept from before the refused calls, to show that they leave no partly written words behind.
  const int32_t used = t->OUTOPSCNT;
  for (const auto &[blk, count] :
       {std::pair{file, 3}, std::pair{two_letters, 2}, std::pair{no_mode, 2}}) {
    OUTOPTXT(e.work, t, &blk, &count, &status);
    EXPECT_EQ(status, 2) << blk << " " << count;
  }
  EXPECT_EQ(t->OUTOPSCNT, used);
  EXPECT_EQ(t->NOUTOPS, 4);
  // The list goes with the compiled model.
  RECOVR(e.work, t);
  // Block number 0 means no block. The counts and capacities go back to 0 together with the blocks
  // they describe.
  EXPECT_EQ(t->OUTOPSBLK, 0);
  EXPECT_EQ(t->OUTOPIDX, 0);
  EXPECT_EQ(t->OUTOPSCNT + t->OUTOPSCAP + t->NOUTOPS + t->OUTOPIDXCAP, 0);
}

TEST(CompilerSupport, NumericSet) {
  TestEngine e(1 << 16);
  SetBuilder b{e};
  // OTHER and its member come first, so that NUM is not set 1 and its names cannot be confused
  // with those of the first set.
  const int32_t other = b.declare("OTHER", {});
  ASSERT_EQ(b.define(other, {"A"}), kSetMembDone);
  const int32_t num = b.declare("NUM", {});
  const int32_t empty = b.declare("EMPTY", {});
  const int32_t three = 3, none = 0, negative = -1;
  int32_t status = -1;
  MKNUMSET(e.work, e.tpo, &num, &three, &status);
  ASSERT_EQ(status, 0);
  // MKNUMSET sets the member count and marks the set as evaluated; its members are named by their
  // own index, "1" to "3".
  EXPECT_EQ(b.word(kNNTRYS, num), 3);
  EXPECT_EQ(b.word(kSETEVL, num), 1);
  for (int32_t m = 1; m <= 3; ++m)
    EXPECT_EQ(primitiveMemberName(e.work, e.tpo, num, m), std::to_string(m));
  // A set with members already, or a negative count, is refused; an empty range is a set.
  MKNUMSET(e.work, e.tpo, &num, &three, &status);
  EXPECT_EQ(status, 1);
  MKNUMSET(e.work, e.tpo, &empty, &negative, &status);
  EXPECT_EQ(status, 1);
  // The refused call above leaves EMPTY without members, so it can still be filled here.
  MKNUMSET(e.work, e.tpo, &empty, &none, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(b.word(kNNTRYS, empty), 0);
}

// SQZNAMES drops the blank names and keeps the others in order. It replaces both the block number
// and the count that it is given.
TEST(CompilerSupport, SqueezeNames) {
  TestEngine e(1 << 16);
  auto names = [&](const std::vector<std::string> &list) {
    // A name takes 64 bytes, which is 8 units of this block type.
    const int32_t blk = e.alloc(kTypeName, 8 * static_cast<int32_t>(list.size()));
    char *text = blkBytes(e.work, e.tpo, blk);
    std::memset(text, ' ', 64 * list.size());
    for (size_t k = 0; k < list.size(); ++k)
      std::memcpy(text + 64 * k, list[k].data(), list[k].size());
    return blk;
  };
  int32_t blk = names({"", "ALPHA", "", "", "BETA", ""});
  // Kept because the call overwrites blk; the old block must be freed once the names are in the
  // new one.
  const int32_t old = blk;
  int32_t count = 6, status = -1;
  SQZNAMES(e.work, e.tpo, &blk, &count, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(blk, old);
  EXPECT_FALSE(isLiveBlock(e.tpo, old));
  ASSERT_EQ(count, 2);
  // Character positions count from 1, so the second name starts at 64 + 1 = 65.
  EXPECT_EQ(blockText(e.work, e.tpo, blk, 1, 5), "ALPHA");
  EXPECT_EQ(blockText(e.work, e.tpo, blk, 65, 4), "BETA");
  int32_t blank = names({"", ""});
  count = 2;
  SQZNAMES(e.work, e.tpo, &blank, &count, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
