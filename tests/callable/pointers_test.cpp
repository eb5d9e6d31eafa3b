// The caller's pointers: their numbering, the pointer callbacks through which the engine copies
// values and texts, the bounds of every copy, and the name lists taken from a pointer's text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "callable_fixture.h"

namespace {

// Calls the engine's pointer callbacks directly on small buffers and checks both the status and
// the bytes moved. add puts a buffer into the environment's table and returns its number; ctx
// supplies the context through which a callback finds that table. Callbacks take their numbers and
// counts by address and answer 0 when accepted or 1 when refused. Output buffers are filled with
// marker values first, so a refused copy that wrote to the checked places would show.
class PointersTest : public CallableTest {
 protected:
  // The host context slot as the engine hands it to the callbacks.
  void **ctx() { return &slot_; }

  int add(void *address, long long bytes) {
    int number = 0;
    EXPECT_EQ(ZKsetPointerSizeTpo(env, address, bytes, &number), TPO_OK);
    return number;
  }

 private:
  // Callbacks receive the address of this slot, not env itself, so it must be a member that
  // outlives the call to ctx.
  void *slot_ = env;
};

TEST_F(PointersTest, NumberingRestartsAfterClear) {
  double a = 0.0;
  double b = 0.0;
  EXPECT_EQ(add(&a, 8), 1);
  EXPECT_EQ(add(&b, 8), 2);
  EXPECT_EQ(ZKclearPointersTpo(env), TPO_OK);
  int number = 0;
  EXPECT_EQ(ZKsetPointerTpo(env, &b, &number), TPO_OK);
  // b had number 2 before the clear; numbers depend only on the entries now in the table.
  EXPECT_EQ(number, 1);
}

TEST_F(PointersTest, NumberOutsideTheTableFailsAndAnEmptyTableCopiesNothing) {
  double out[2] = {-1.0, -1.0};
  const int count = 1;
  // While nothing is registered, a number is not checked against the table: the call succeeds and
  // out keeps its marker.
  for (const int number : {1, 3}) {
    EXPECT_EQ(tarpd::GETPTRVALS(ctx(), &number, &count, out), 0) << number;
  }
  EXPECT_EQ(out[0], -1.0);
  double a = 4.0;
  double b = 5.0;
  add(&a, 8);
  add(&b, 8);
  // With two entries the valid numbers are 1 and 2, so these lie just below, just above and on the
  // negative side.
  for (const int number : {0, 3, -1}) {
    EXPECT_EQ(tarpd::GETPTRVALS(ctx(), &number, &count, out), 1) << number;
    EXPECT_EQ(tarpd::PUTPTRVALS(ctx(), &number, &count, out), 1) << number;
  }
  const int second = 2;
  EXPECT_EQ(tarpd::GETPTRVALS(ctx(), &second, &count, out), 0);
  EXPECT_EQ(out[0], 5.0);
}

// Every copy is bounded by the size the caller registered.
TEST_F(PointersTest, CopiesStayWithinTheRegisteredSize) {
  double memory[3] = {1.0, 2.0, 3.0};
  const int number = add(memory, sizeof memory);
  double out[4] = {-1.0, -1.0, -1.0, -1.0};
  const int three = 3;
  const int four = 4;
  // Four doubles need 32 bytes but 24 are registered. The request is refused as a whole, not cut
  // to three, so even out[0] keeps its marker.
  EXPECT_EQ(tarpd::GETPTRVALS(ctx(), &number, &four, out), 1);
  EXPECT_EQ(out[0], -1.0);
  EXPECT_EQ(tarpd::GETPTRVALS(ctx(), &number, &three, out), 0);
  EXPECT_EQ(out[2], 3.0);

  const double in[4] = {7.0, 8.0, 9.0, 10.0};
  EXPECT_EQ(tarpd::PUTPTRVALS(ctx(), &number, &four, in), 1);
  EXPECT_EQ(memory[0], 1.0);
  EXPECT_EQ(tarpd::PUTPTRVALS(ctx(), &number, &three, in), 0);
  EXPECT_EQ(memory[2], 9.0);

  // A count of zero or less is accepted with status 0, not treated as an error.
  for (const int none : {0, -2}) {
    EXPECT_EQ(tarpd::PUTPTRVALS(ctx(), &number, &none, in), 0);
  }
}

TEST_F(PointersTest, PointerWithoutSizeCopiesWhatTheScriptAsks) {
  double memory[3] = {0.0, 0.0, 0.0};
  int number = 0;
  // No size is given, so the count alone sets how much is written, and the caller must provide
  // room for it.
  ASSERT_EQ(ZKsetPointerTpo(env, memory, &number), TPO_OK);
  const double in[3] = {1.5, 2.5, 3.5};
  const int three = 3;
  EXPECT_EQ(tarpd::PUTPTRVALS(ctx(), &number, &three, in), 0);
  EXPECT_EQ(memory[2], 3.5);
}

TEST_F(PointersTest, TextWrittenToAPointerHasNoTerminatorAndStaysWithinItsSize) {
  char memory[8];
  std::memset(memory, 'x', sizeof memory);
  const int number = add(memory, sizeof memory);
  const int five = 5;
  const int nine = 9;
  // Nine bytes exceed the eight registered, so not even the first is written.
  EXPECT_EQ(tarpd::PUTPTRSET(ctx(), &number, &nine, "ABCDEFGHI"), 1);
  EXPECT_EQ(memory[0], 'x');
  EXPECT_EQ(tarpd::PUTPTRSET(ctx(), &number, &five, "HELLO!"), 0);
  // The count of 5 leaves out the "!", and the sixth byte is still x because no zero is added.
  EXPECT_EQ(std::string(memory, 8), "HELLOxxx");
}

TEST_F(PointersTest, NamesAreLinesWithoutBlanksCutAndPaddedToTheWidth) {
  // Both kinds of line ending must give the same names, whether or not the last line is ended.
  for (const char *text : {"A B\n\nCOST\nX", "A B\r\n\r\nCOST\r\nX\r\n"}) {
    std::string memory = text;
    int number = 0;
    ASSERT_EQ(ZKsetPointerTpo(env, memory.data(), &number), TPO_OK);
    // Exactly two slots of three characters, with no room for a terminator.
    char buffer[6];
    int stored = -1;
    int found = -1;
    const int width = 3;
    const int most = 2;
    EXPECT_EQ(tarpd::GETPTRNAMES(ctx(), &number, &most, &width, buffer, &stored, &found), 0);
    // "A B" loses its inner blank and is padded to "AB ", the empty line is skipped, and COST is
    // cut to COS.
    EXPECT_EQ(std::string(buffer, 6), "AB COS") << text;
    EXPECT_EQ(stored, 2);
    // Counting goes on after the slots are full: X is found but not stored.
    EXPECT_EQ(found, 3);
    // The string dies at the end of this pass, so its address must leave the table.
    ZKclearPointersTpo(env);
  }
}

TEST_F(PointersTest, NamesAreReadOnlyWithinTheRegisteredSize) {
  const char memory[4] = {'A', '\n', 'B', 'C'};  // no terminator
  // The size of 4 ends the text right after C, where no zero byte would stop the reading.
  const int number = add(const_cast<char *>(memory), sizeof memory);
  char buffer[8];
  int stored = -1;
  int found = -1;
  const int width = 4;
  const int most = 2;
  EXPECT_EQ(tarpd::GETPTRNAMES(ctx(), &number, &most, &width, buffer, &stored, &found), 0);
  EXPECT_EQ(std::string(buffer, 8), "A   BC  ");
  EXPECT_EQ(found, 2);
}

TEST_F(PointersTest, NameListWithoutPointersOrWithABadNumber) {
  char buffer[4] = {'q', 'q', 'q', 'q'};
  int stored = -1;
  int found = -1;
  const int number = 2;
  const int one = 1;
  EXPECT_EQ(tarpd::GETPTRNAMES(ctx(), &number, &one, &one, buffer, &stored, &found), 0);
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(found, 0);
  char text[] = "A";
  add(text, sizeof text);
  // Set back to -1 so that the zeros expected below prove that a refused call writes both counts
  // too.
  stored = found = -1;
  // Number 2 was accepted with an empty table; now that one entry exists it is out of range.
  EXPECT_EQ(tarpd::GETPTRNAMES(ctx(), &number, &one, &one, buffer, &stored, &found), 1);
  EXPECT_EQ(stored, 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(buffer[0], 'q');
}

}  // namespace
