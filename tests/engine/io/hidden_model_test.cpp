// Hidden models: the model cipher, HIDE, SAVE of a hidden model, HMODEL and HEXT reading it back
// with its password, and passwords kept out of every echo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/model_text.h"
#include "engine/io/model_cipher.h"
#include "tests/engine/command_fixture.h"

namespace {

// ---- The cipher ----

struct Sealed {
  // Cut to the length the cipher reports, which may be less than the buffer it was given.
  std::string hex;
  int32_t result;
};

// The capacity goes in as the size of the buffer and comes back as the number of characters
// written.
Sealed seal(const std::string &plain, const std::string &password) {
  // The filler is no hexadecimal digit, so a place the cipher failed to write would show up in the
  // check of the digits.
  std::string hex(static_cast<size_t>(encipheredLength(static_cast<int64_t>(plain.size()))), '?');
  const auto n = static_cast<int32_t>(plain.size());
  auto capacity = static_cast<int32_t>(hex.size());
  const auto length = static_cast<int32_t>(password.size());
  const int32_t result =
      MODELCIPHER(plain.data(), hex.data(), password.data(), &n, &capacity, &length);
  hex.resize(static_cast<size_t>(capacity));
  return {hex, result};
}

int32_t unseal(const std::string &hex, const std::string &password, std::string *plain) {
  // Two hexadecimal digits stand for one byte, so half the length is room enough; the extra
  // character keeps the buffer from being empty when the input is.
  plain->assign(hex.size() / 2 + 1, '\0');
  const auto n = static_cast<int32_t>(hex.size());
  auto capacity = static_cast<int32_t>(plain->size());
  const auto length = static_cast<int32_t>(password.size());
  const int32_t result =
      MODELDECIPHER(hex.data(), plain->data(), password.data(), &n, &capacity, &length);
  // Text is kept only after success. Any other result gives the caller an empty string, whatever
  // the cipher left in the buffer.
  plain->resize(result == kCipherDone ? static_cast<size_t>(capacity) : 0);
  return result;
}

TEST(ModelCipherTest, TextComesBackOnlyWithItsPassword) {
  const std::string text = "MAX = 3*X + 2*Y;\r@BIN(X);\r";
  const Sealed sealed = seal(text, "open sesame");
  ASSERT_EQ(sealed.result, kCipherDone);
  EXPECT_EQ(static_cast<int64_t>(sealed.hex.size()), encipheredLength(text.size()));
  EXPECT_EQ(sealed.hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(sealed.hex.find("4D4158"), std::string::npos);  // "MAX" in hexadecimal
  EXPECT_NE(seal(text, "open sesame").hex, sealed.hex);     // a fresh salt and nonce each time
  std::string plain;
  EXPECT_EQ(unseal(sealed.hex, "open sesame", &plain), kCipherDone);
  EXPECT_EQ(plain, text);
  // The two passwords differ only in the case of the last letter.
  EXPECT_EQ(unseal(sealed.hex, "open sesamE", &plain), kCipherWrongPassword);
  EXPECT_TRUE(plain.empty());
}

TEST(ModelCipherTest, DamagedOrForeignTextIsNotInTheProperForm) {
  const std::string hex = seal("x >= 1;\r", "pw").hex;
  std::string flipped = hex;
  // Picks a digit that surely differs from the one in place, so the text keeps its length and
  // stays hexadecimal.
  flipped[hex.size() / 2] = flipped[hex.size() / 2] == '0' ? '1' : '0';
  std::string plain;
  // In order: an odd number of digits, one byte missing at the end, one digit changed in the
  // middle, a replaced first digit, forty equal digits and nothing. Each is malformed even under
  // the right password, which keeps damage apart from a wrong password.
  for (const std::string &bad :
       {hex.substr(1), hex.substr(0, hex.size() - 2), flipped, std::string("F") + hex.substr(1),
        std::string(40, 'A'), std::string()}) {
    EXPECT_EQ(unseal(bad, "pw", &plain), kCipherMalformed) << bad;
  }
  // Only upper-case digits count as the proper form, although lower-case ones would stand for the
  // same bytes.
  std::string lower = hex;
  for (char &c : lower) c = static_cast<char>(std::tolower(c));
  EXPECT_EQ(unseal(lower, "pw", &plain), kCipherMalformed);
}

// A hundred characters need at least two hundred digits, so ten places cannot hold them, and the
// call must report that through its result.
TEST(ModelCipherTest, OutputThatDoesNotFitIsAFailure) {
  const std::string text(100, 'x');
  std::string hex(10, ' ');
  const int32_t n = 100;
  int32_t capacity = 10;
  const int32_t length = 2;
  EXPECT_EQ(MODELCIPHER(text.data(), hex.data(), "pw", &n, &capacity, &length), kCipherFailed);
}

// ---- Commands ----

class HiddenModelTest : public CommandTest {
 protected:
  // A model of about 90 characters, enough to be saved in hidden form.
  const std::vector<std::string> kModel = {"MAX = 20 * A + 30 * C;", "A <= 60;", "C <= 50;",
                                           "A + 2 * C <= 120;", "@GIN(A); @GIN(C);"};

  // Types the model in line by line; END closes the entry so that the next input is read as a
  // command again.
  void enterModel() {
    std::vector<std::string> input = {"MODEL:"};
    input.insert(input.end(), kModel.begin(), kModel.end());
    input.push_back("END");
    run(input);
  }

  // Model lines are numbered from 1 to NLINES.
  std::vector<std::string> modelLines() const {
    std::vector<std::string> lines;
    for (int32_t k = 1; k <= tpo->NLINES; ++k) lines.push_back(modelLine(engine.work, tpo, k));
    return lines;
  }

  // A hidden copy of the model under the password, saved in the file.
  std::string saveHidden(const std::string &name, const std::string &password) {
    // HIDE without an argument asks for the password and then for its repetition, which is why it
    // is queued twice. The model is still in memory and hidden when this returns.
    enterModel();
    run({"HIDE", password, password, "SAVE " + path(name)});
    return path(name);
  }

  // Searches inside the lines, so a password that is part of a longer echo is found as well.
  bool screenMentions(const std::string &text) const {
    for (const std::string &line : host.screen) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(HiddenModelTest, HideAsksTwiceAndUnhidesWithTheSamePassword) {
  enterModel();
  // The fourth input tries to list the hidden model, and message 111 is its refusal.
  run({"HIDE", "Tiger 7", "Tiger 7", "LOOK ALL"});
  EXPECT_EQ(tpo->HIDDEN, 2);
  // The blank counts: five letters, a blank and a digit make 7.
  EXPECT_EQ(tpo->HIDEPWLEN, 7);
  EXPECT_TRUE(screenHas(" Model is now hidden."));
  EXPECT_EQ(messages(), std::vector<int32_t>{111});
  // The first two tries fail with 112 each, one for a missing part and one for the case of a
  // letter; the third matches and unhides. Messages add up over the runs of a test, so 111 from
  // above stays in the list.
  run({"HIDE Tiger", "HIDE tiger 7", "HIDE Tiger 7"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{111, 112, 112}));
  EXPECT_EQ(tpo->HIDDEN, 0);
  EXPECT_TRUE(screenHas(" Model is no longer hidden."));
}

TEST_F(HiddenModelTest, HidePasswordRulesAndVerification) {
  enterModel();
  // 57 characters are one too many, giving 110. The two entries that follow do not match each
  // other, giving 114, and the model stays visible.
  run({"HIDE " + std::string(57, 'p'), "short", "other"});
  EXPECT_EQ(messages(), (std::vector<int32_t>{110, 114}));
  EXPECT_TRUE(screenHas("  Passwords are limited to  56 characters."));
  EXPECT_EQ(tpo->HIDDEN, 0);
  // An empty answer to the password question ends the command with message 61.
  run({"HIDE", ""});
  EXPECT_EQ(messages(), (std::vector<int32_t>{110, 114, 61}));
  // Exactly 56 characters are accepted, which fixes the limit from the other side.
  run({"HIDE " + std::string(56, 'p'), std::string(56, 'p')});
  EXPECT_EQ(tpo->HIDDEN, 2);
}

TEST_F(HiddenModelTest, PasswordsNeverReachTheEcho) {
  enterModel();
  // Passwords are given in both ways here: behind the command on its line, and as the answer to a
  // question. The last HIDE meets a hidden model, so it asks once and unhides.
  run({"BAT", "HIDE Tiger 7", "Tiger 7", "DBPWD hunter2", "DBP", "hunter3", "HIDE", "Tiger 7"});
  EXPECT_TRUE(screenHas(": HIDE ****"));
  EXPECT_TRUE(screenHas(": DBPWD ****"));
  EXPECT_TRUE(screenHas(": DBP"));
  EXPECT_FALSE(screenMentions("Tiger"));
  EXPECT_FALSE(screenMentions("hunter"));
  EXPECT_EQ(tpo->HIDDEN, 0);
  // The database password given as an answer replaced the one given on the command line, so hiding
  // it from the echo did not keep it from being stored.
  EXPECT_EQ(std::string(tpo->DBPASSWD), "hunter3");
}

TEST_F(HiddenModelTest, SavedHiddenModelReadsBackWithItsPassword) {
  const std::string file = saveHidden("hidden.mod", "Tiger 7");
  const std::vector<std::string> lines = fileLines("hidden.mod");
  // The smallest file has a header, one line of digits and END; the indexing below relies on that.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "HMODEL2:");
  EXPECT_EQ(lines.back(), "END");
  // The digits are cut into lines of 80. The bound i + 2 stops before the last line of digits,
  // which may be shorter.
  for (size_t i = 1; i + 2 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 80u);
  EXPECT_LE(lines[lines.size() - 2].size(), 80u);
  for (const std::string &line : lines) EXPECT_EQ(line.find("GIN"), std::string::npos);

  // Replaces the model in memory, so the lines compared below can only come from the file.
  run({"MODEL:", "x;", "END"});
  OPENTAKE(tpo, file.c_str());
  // The file ends at END, so the password is taken from the input given here.
  run({"Tiger 7"});
  EXPECT_EQ(modelLines(), kModel);
  // A model read from a hidden file stays hidden under the password of the file.
  EXPECT_EQ(tpo->HIDDEN, 2);
  EXPECT_EQ(tpo->HIDEPWLEN, 7);
  EXPECT_TRUE(messages().empty());
  // Saved again under the same password, and unhidden with it.
  run({"SAVE " + path("again.mod"), "HIDE Tiger 7"});
  // Unhiding works with the password that was typed for reading, so it was kept along with the
  // model.
  EXPECT_EQ(tpo->HIDDEN, 0);
  EXPECT_EQ(fileLines("again.mod").front(), "HMODEL2:");
}

TEST_F(HiddenModelTest, PasswordOfAHiddenFileIsNotEchoedEither) {
  saveHidden("hidden.mod", "Tiger 7");
  std::string text;
  for (const std::string &line : fileLines("hidden.mod")) text += line + "\n";
  // The password stands in the file behind END, where the question for it picks up its answer.
  OPENTAKE(tpo, file("with_password.mod", text + "Tiger 7\n").c_str());
  // Turns the echo on, as the echoed END below shows; without it the search for the password would
  // prove nothing.
  tpo->BATCHFLAG = 1;
  run({});
  EXPECT_EQ(modelLines(), kModel);
  EXPECT_TRUE(screenHas("? END"));
  EXPECT_FALSE(screenMentions("Tiger"));
}

TEST_F(HiddenModelTest, WrongPasswordOrDamagedFileRevealsNothing) {
  const std::string file = saveHidden("hidden.mod", "Tiger 7");
  OPENTAKE(tpo, file.c_str());
  run({"tiger 7"});
  // A password that differs only in case gives 114, the same message as a failed repetition in
  // HIDE.
  EXPECT_EQ(messages(), std::vector<int32_t>{114});
  // The model that was in memory before the read is gone too, and nothing of the file takes its
  // place.
  EXPECT_EQ(tpo->NLINES, 0);
  EXPECT_EQ(tpo->HIDDEN, 0);

  std::vector<std::string> lines = fileLines("hidden.mod");
  // Swaps one digit of the first line of digits for another valid one, so only the content is
  // wrong and not the shape of the file.
  lines[1][10] = lines[1][10] == 'A' ? 'B' : 'A';
  std::string damaged;
  for (const std::string &line : lines) damaged += line + "\n";
  OPENTAKE(tpo, this->file("damaged.mod", damaged).c_str());
  run({"Tiger 7"});
  // The password is right this time, yet the damage is reported with 137 instead.
  EXPECT_EQ(messages(), (std::vector<int32_t>{114, 137}));
  EXPECT_EQ(tpo->NLINES, 0);
}

TEST_F(HiddenModelTest, ExtendingAHiddenModelNeedsTheSamePassword) {
  const std::string file = saveHidden("hidden.mod", "Tiger 7");
  std::vector<std::string> lines = fileLines("hidden.mod");
  std::string extension = "HEXT\n";
  // Starts at 1 to leave out the HMODEL2: header, since HEXT takes its place; END is copied along.
  for (size_t i = 1; i < lines.size(); ++i) extension += lines[i] + "\n";
  const std::string hext = this->file("extend.mod", extension);
  // A visible model with lines takes no hidden lines.
  run({"MODEL:", "a;", "END", "HEXT"});
  EXPECT_EQ(messages(), std::vector<int32_t>{61});
  // A hidden model takes lines hidden under its own password, without asking.
  run({"MODEL:", "a;", "END", "HIDE Tiger 7", "Tiger 7"});
  OPENTAKE(tpo, hext.c_str());
  // No input is queued, so a question for the password would find no answer; the one the model is
  // hidden under has to serve.
  run({});
  // Extension adds the lines of the file behind those already there.
  std::vector<std::string> expected = {"a;"};
  expected.insert(expected.end(), kModel.begin(), kModel.end());
  EXPECT_EQ(modelLines(), expected);
  EXPECT_EQ(tpo->HIDDEN, 2);
  // Under another password they are refused and the model stays as it was.
  run({"MODEL:", "b;", "END", "HIDE Lion", "Lion"});
  OPENTAKE(tpo, hext.c_str());
  run({});
  // 101 is the refusal of lines hidden under another password; 61 is left from the visible model
  // above.
  EXPECT_EQ(messages(), (std::vector<int32_t>{61, 101}));
  EXPECT_EQ(modelLines(), std::vector<std::string>{"b;"});
  EXPECT_EQ(tpo->HIDDEN, 2);
}

TEST_F(HiddenModelTest, ShortModelsAreNotSavedHidden) {
  // A model of one line with 64 characters is too short: SAVE gives 115 and writes nothing.
  run({"MODEL:", std::string(64, 'x'), "END", "HIDE pw", "pw", "SAVE " + path("short.mod")});
  EXPECT_EQ(messages(), std::vector<int32_t>{115});
  EXPECT_TRUE(fileLines("short.mod").empty());
  run({"EXT"});  // refused while hidden
  // Unhides, adds one short line and hides again, which is enough to let the model be saved in
  // hidden form.
  run({"HIDE pw", "EXT", "y", "END", "HIDE pw", "pw", "SAVE " + path("long.mod")});
  EXPECT_EQ(messages(), (std::vector<int32_t>{115, 61}));
  EXPECT_EQ(fileLines("long.mod").front(), "HMODEL2:");
}

TEST_F(HiddenModelTest, FilesOfTheOlderScramblerAreNotRead) {
  // The older header lacks the digit. Its lines are passed over up to END with message 137, so
  // they are not run as commands.
  OPENTAKE(tpo, file("old.mod", "HMODEL:\nQWERTYUIOP\nASDFGHJKL\nEND\nTERS\n").c_str());
  run({});
  EXPECT_EQ(messages(), std::vector<int32_t>{137});
  EXPECT_EQ(tpo->NLINES, 0);
  EXPECT_EQ(tpo->TERSEO, 1);  // the lines after END are commands again
}

TEST_F(HiddenModelTest, DeletingEveryLineOrClearingMemoryEndsTheHiddenState) {
  enterModel();
  run({"HIDE pw", "pw", "DEL ALL"});
  EXPECT_EQ(tpo->HIDDEN, 0);
  // The length of the password goes back to 0 together with the state, so a later HIDE starts
  // anew.
  EXPECT_EQ(tpo->HIDEPWLEN, 0);
  enterModel();
  run({"HIDE pw", "pw", "CLRMEM"});
  EXPECT_EQ(messages(), std::vector<int32_t>{111});  // CLRMEM is refused while hidden
  // With the password given first, the same CLRMEM goes through and empties the model.
  run({"HIDE pw", "CLRMEM"});
  EXPECT_EQ(tpo->NLINES, 0);
  EXPECT_EQ(tpo->HIDDEN, 0);
}

TEST_F(HiddenModelTest, PlainSaveReadsBackThroughTake) {
  enterModel();
  run({"SAVE " + path("plain.mod")});
  const std::vector<std::string> lines = fileLines("plain.mod");
  // The two extra lines are the header and END.
  ASSERT_EQ(lines.size(), kModel.size() + 2);
  EXPECT_EQ(lines.front(), " MODEL:");
  EXPECT_EQ(lines[1], "1]" + kModel[0]);
  EXPECT_EQ(lines.back(), " END");
  // Another model is entered first, then TAKE reads the file. The line number and bracket in front
  // of the text have to be dropped again for the lines to match.
  run({"MODEL:", "x;", "END", "TAKE " + path("plain.mod")});
  EXPECT_EQ(modelLines(), kModel);
}

}  // namespace
