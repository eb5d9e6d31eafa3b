// The compile text buffer: line markers, comments and blanks reduced, @FILE includes with their
// sections, long include lines, the failures of a reference, and the character readers.
#include "engine/core/text_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/file_table.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_text.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/recording_host.h"
#include "tests/support/temp_folder.h"

namespace {

// Loads model lines, lets FILBUF reduce them into the compile buffer, and compares a readable form
// of that buffer. model() has to come before readAll(), which refills until the source is used up
// or fails and leaves the outcome in status. Files for @FILE references are written into a
// temporary folder. The tests after the fixture call the character readers directly on texts of
// their own.
class TextInputTest : public ::testing::Test {
 protected:
  // File number 0 closes all files. The body of a destructor runs before the members are
  // destroyed, so the engine is still there for the call and the folder is removed afterwards.
  ~TextInputTest() override {
    const int32_t all = 0;
    CLSFILES(tpo, &all);
  }

  // Starts a fresh text on every call, which lets one test load a new model for each of its cases.
  void model(const std::vector<std::string> &lines) {
    ASSERT_EQ(startModelText(e.work, tpo), TextStatus::kDone);
    for (const std::string &line : lines) {
      ASSERT_EQ(appendModelLine(e.work, tpo, line), TextStatus::kDone);
    }
  }

  std::string file(const std::string &name, const std::string &text) {
    // Binary mode keeps line feeds as given. The temporary stream is closed at the end of this
    // statement, so the file is complete before its path is used.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }

  // Reads the whole source as the compiler would, consuming the buffer after each refill. Markers
  // show as [n]. Stops at the end of the model or at a failing status. The blank before a reference
  // and the blank that starts the included text both come through.
  std::string readAll() {
    std::string shown;
    const int32_t block = tpo->TEXTBLK;
    const int32_t end = modelTextLength(e.work, tpo);
    int32_t position = 0;
    status = 0;
    // Passing the end of the model text is not enough to stop: an include file may still be open
    // and have text to deliver, which CURFILE shows.
    do {
      FILBUF(e.work, tpo, &block, &position, &end, &status);
      shown += show(std::string(tpo->CMPBUF, static_cast<size_t>(tpo->CMPLEN)));
      // Marks the whole buffer as used; otherwise the next refill would keep the rest and it would
      // be shown twice.
      tpo->CMPREADPOS = tpo->CMPLEN;
    } while (status == 0 && (position <= end || tpo->FILES.CURFILE != 0));
    return shown;
  }

  static std::string show(const std::string &buffer) {
    std::string out;
    for (size_t k = 0; k < buffer.size(); ++k) {
      if (buffer[k] != '\0') {
        out += buffer[k];
        continue;
      }
      // A marker takes four bytes: NUL, two bytes of line number, NUL. The number is read from the
      // byte after the first NUL, and k += 3 together with the loop's own step passes the marker.
      int32_t line = 0;
      GETLNUM(buffer.data() + k + 1, &line);
      out += "[" + std::to_string(line) + "]";
      k += 3;
    }
    return out;
  }

  // Members are initialised in this order, and dir needs folder just as tpo needs e. Keep the
  // order.
  zktest::TempFolder folder;
  std::filesystem::path dir = folder.path();
  TestEngine e{400000};
  TPOTYPE *tpo = e.tpo;
  int32_t status = 0;
};

TEST_F(TextInputTest, EveryModelLineStartsWithItsMarkerAndOneBlank) {
  model({"MAX = 2 *  X;", "", "", "  X  <  4 ;"});
  const std::string shown = readAll();
  EXPECT_EQ(shown, "[1][1] MAX = 2 * X;[4] X < 4 ;");
  // The marker bytes themselves: NUL, the number little-endian, NUL, then a blank.
  const std::string raw(tpo->CMPBUF, static_cast<size_t>(tpo->CMPLEN));
  const size_t second = raw.find('\0', 4 + 1 + 12);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(raw.substr(second, 5), std::string("\0\4\0\0 ", 5));
}

TEST_F(TextInputTest, CommentsAreDroppedOutsideQuotes) {
  model({"TITLE 'A!B'; X = 1 ! a comment", "that ends here; Y = 2;"});
  EXPECT_EQ(readAll(), "[1][1] TITLE 'A!B'; X = 1[2] Y = 2;");
}

TEST_F(TextInputTest, TheRowSyntaxEndsACommentWithItsLine) {
  // The semicolon inside the comment does not end it here, so "still comment" is dropped too.
  tpo->ROWSYNTAX = 1;
  model({"MAX 2 X ! the objective; still comment", "ST X < 4"});
  EXPECT_EQ(readAll(), "[1][1] MAX 2 X[2] ST X < 4");
}

TEST_F(TextInputTest, ReferencesAreRecognisedInAnyCaseAndOnlyAsFILE) {
  file("d.txt", "5 6\n");
  // The lower-case reference is replaced by the file's text. "@FILEX" is a longer word and stays
  // as it stands.
  model({"A = @file('" + (dir / "d.txt").string() + "'); B = @FILEX;"});
  EXPECT_EQ(readAll(), "[1][1] A =  5 6 ; B = @FILEX;");
  EXPECT_EQ(status, 0);
}

TEST_F(TextInputTest, EachReferenceDeliversTheNextSectionAndAThirdStartsAgain) {
  const std::string path = file("d.txt", "1 2 ~ 3 4\n");
  // The name may stand in single quotes, in double quotes after a blank, or bare. '~' ends a
  // section, and after the second one the file is used up, so C reads "1 2" again.
  model(
      {"A = @FILE('" + path + "');", "B = @FILE( \"" + path + "\");", "C = @FILE(" + path + ");"});
  EXPECT_EQ(readAll(), "[1][1] A =  1 2 ;[2] B =  3 4 ;[3] C =  1 2 ;");
}

TEST_F(TextInputTest, IncludeLinesReadTabsAsBlanksAndCarryCommentsToTheNextSemicolon) {
  // The comment covers the line end and stops only at the semicolon before 3. Line ends turn into
  // single blanks.
  const std::string path = file("d.txt", "1\t2 ! a comment\nstill comment ; 3\n4\n");
  model({"A = @FILE('" + path + "');"});
  EXPECT_EQ(readAll(), "[1][1] A =  1 2 3 4 ;");
}

TEST_F(TextInputTest, TwoNamesOfOneFileShareItsPlace) {
  std::filesystem::create_directory(dir / "sub");
  const std::string path = file("d.txt", "1 ~ 2\n");
  // A different spelling of the same path. B receives section 2, so the place is kept for the file
  // and not for its name; kept by name, B would read 1 again.
  const std::string other = (dir / "sub" / ".." / "d.txt").string();
  model({"A = @FILE('" + path + "'); B = @FILE('" + other + "');"});
  EXPECT_EQ(readAll(), "[1][1] A =  1 ; B =  2 ;");
}

TEST_F(TextInputTest, ALongIncludeLineKeepsItsTokensWhole) {
  // Lines longer than the line buffer: tokens cross the buffer's end, and a line of exactly the
  // buffer's length still ends where its line feed is.
  std::string tokens;
  // Multiples of 7919 are all different, so a token lost, doubled or split at the buffer's end
  // changes the result.
  for (int32_t k = 1; tokens.size() < 1000; ++k) tokens += std::to_string(k * 7919) + " ";
  tokens.pop_back();
  // With its line feed this line comes to exactly kCmdWidth characters.
  const std::string exact(kCmdWidth - 1, '9');
  const std::string path = file("d.txt", tokens + "\n" + exact + "\n8\n");
  model({"A = @FILE('" + path + "');"});
  EXPECT_EQ(readAll(), "[1][1] A =  " + tokens + " " + exact + " 8 ;");
}

TEST_F(TextInputTest, AFailingReferenceGivesItsStatusAndNameAndLeavesTheModelAlone) {
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string reference;
    int32_t status;
    std::string name;
  };
  const std::string missing = (dir / "missing.txt").string();
  const std::string folder_name = (dir / "folder").string();
  const std::string too_long(600, 'n');
  // A file beyond the largest a reference takes; sparse, so it costs no disk space.
  const std::string huge = (dir / "huge.txt").string();
  std::ofstream(huge).close();
  // One byte over 256 MiB, that is 268435457 bytes.
  std::filesystem::resize_file(huge, (std::uintmax_t{256} << 20) + 1);
  // A blank between the closing quote and the parenthesis is already a bad reference. Without any
  // closing parenthesis no name can be told, so it is empty. A folder fails as a read error, not
  // as a file that cannot be opened.
  const std::vector<Case> cases = {
      {"@FILE('" + missing + "')", kSourceNoOpen, missing},
      {"@FILE('" + missing + "' )", kSourceBadReference, missing},
      {"@FILE('" + too_long + "')", kSourceBadReference, too_long},
      {"@FILE(" + missing, kSourceBadReference, ""},
      {"@FILE('" + folder_name + "')", kSourceReadError, folder_name},
      {"@FILE('/dev/zero')", kSourceReadError, "/dev/zero"},  // a device never ends
      {"@FILE('" + huge + "')", kSourceReadError, huge},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reference);
    const std::string line = "A = " + c.reference + ";";
    model({line});
    // Drops what the case before left in the buffer, so that each case starts empty.
    tpo->CMPLEN = 0;
    readAll();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(std::string(tpo->MSGTEXT, c.name.size()), c.name.substr(0, kMsgTextLen));
    // The stored line must still hold the reference itself, whatever the expansion did before it
    // failed.
    EXPECT_EQ(modelLine(e.work, tpo, 1), line);
  }
}

TEST_F(TextInputTest, TheMessageOfAMissingFileNamesIt) {
  // Created before ERRMSH is called, so that it receives the lines of the message.
  RecordingHost host;
  const std::string missing = (dir / "missing.txt").string();
  model({"A = @FILE('" + missing + "');"});
  readAll();
  ASSERT_EQ(status, kSourceNoOpen);
  // The message number is the status added to a common base. readAll() has to run first, since it
  // yields the status.
  const int32_t number = kSourceMessageBase + status;
  ERRMSH(e.work, tpo, &number);
  bool named = false;
  for (const std::string &line : host.screen) named |= line.find(missing) != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(TextInputTest, ARefillKeepsTheUnconsumedRestBehindANewMarker) {
  model({"ALPHA BETA;"});
  const int32_t block = tpo->TEXTBLK;
  const int32_t end = modelTextLength(e.work, tpo);
  int32_t position = 0;
  FILBUF(e.work, tpo, &block, &position, &end, &status);
  // The compiler took everything up to "ALPHA" and read the line number 1 on the way.
  tpo->CMPREADPOS = static_cast<int32_t>(std::string(tpo->CMPBUF, 16).find('A') + 5);
  // The read position is just after "ALPHA", at 9 + 5 = 14 behind two markers and a blank. The
  // refill moves " BETA;" to the front, puts one marker before it and sets the position back to 0.
  FILBUF(e.work, tpo, &block, &position, &end, &status);
  EXPECT_EQ(show(std::string(tpo->CMPBUF, static_cast<size_t>(tpo->CMPLEN))), "[1] BETA;");
  EXPECT_EQ(tpo->CMPREADPOS, 0);
}

TEST(TextReaders, SkipTokenAndNextBufferCharacterStepOverMarkers) {
  TestEngine e(4096);
  // The lengths are given because the marker contains NULs, which would end a plain literal early.
  // The marker fills bytes 8 to 11, the blank is byte 12 and D byte 13.
  const std::string text = std::string("AB!x y;C", 8) + std::string("\0\7\0\0", 4) + " D";
  const int32_t end = static_cast<int32_t>(text.size());
  const int32_t record = 0;
  const char comment = '!';
  int32_t position = 0;
  int32_t result = -1;
  SKPTOKEN(e.work, e.tpo, &comment, text.data(), &position, &end, &record, &result);
  // 0 means that a blank ended the token before the end of the text. Passing the marker also set
  // CMPLINE to its line number.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(position, 13);  // the blank after the marker, the comment "!x y;" stepped over
  EXPECT_EQ(e.tpo->CMPLINE, 7);
  SKPTOKEN(e.work, e.tpo, &comment, text.data(), &position, &end, &record, &result);
  EXPECT_EQ(result, 1);
  // D is the last token, so the end is reached: result 1 and a position one beyond the end.
  EXPECT_EQ(position, end + 1);

  // Byte 8 is the marker's first NUL. The reader must pass all four bytes and return the blank
  // behind them, not the NUL.
  position = 8;
  char c = ' ';
  NXTBUFCH(e.tpo, text.data(), &position, &end, &record, &c);
  EXPECT_EQ(c, ' ');
  EXPECT_EQ(position, 13);
  position = end;
  NXTBUFCH(e.tpo, text.data(), &position, &end, &record, &c);
  // At the end of the text the reader gives NUL, which cannot be confused with a marker because
  // markers are passed over.
  EXPECT_EQ(c, '\0');
}

TEST(TextReaders, LineNumbersRoundTripThroughTheirTwoBytes) {
  // 40000 and 65535 would come back negative through a signed 16-bit read. 65536 is too large for
  // two bytes as a plain number, so it needs a byte pair of its own.
  for (const int32_t n : {1, 255, 256, 32767, 40000, 65535, 65536}) {
    char bytes[2];
    PUTLNUM(&n, bytes);
    int32_t back = 0;
    GETLNUM(bytes, &back);
    EXPECT_EQ(back, n);
  }
}

TEST(TextReaders, EightCharacterNames) {
  struct Case {
    std::string prefix;
    int32_t number;
    std::string name;
  };
  // Digits take precedence over the prefix: 1234567 leaves room for one letter of "ROW", and nine
  // digits leave none and lose their first. Short numbers are filled with zeros, a long prefix is
  // cut to seven letters before a 3, and the sign of -7 is dropped.
  const std::vector<Case> cases = {
      {"X", 5, "X0000005"},         {"ROW", 12345, "ROW12345"},    {"ROW", 1234567, "R1234567"},
      {"AB", -7, "AB000007"},       {"LONGPREFIX", 3, "LONGPRE3"}, {"C", 0, "C0000000"},
      {"R", 123456789, "23456789"},
  };
  for (const Case &c : cases) {
    // Exactly eight characters and no terminator, so the comparison gives the length itself.
    char name[8];
    const auto length = static_cast<int32_t>(c.prefix.size());
    MKNAME8(c.prefix.data(), &length, &c.number, name);
    EXPECT_EQ(std::string(name, 8), c.name) << c.prefix << " " << c.number;
  }
}

}  // namespace
