// The compilers' tokenizer over model text: candidate order, separators and whole words, the
// token classes, texts that end at their line, clipped numbers and the end of the text.
#include "engine/language/model_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/model_text.h"
#include "tests/engine/engine_fixture.h"

namespace {

struct Token {
  int32_t matched = 0;
  int32_t integer = 0;
  double real = 0.0;
  std::string name;
  std::string text;
  int32_t position = 0;
  int32_t status = 0;
};

// A model text and a tokenizer over it, asking with candidate lists of token texts.
class Scanner {
 public:
  explicit Scanner(const std::vector<std::string> &lines) : e_(200000) {
    EXPECT_EQ(startModelText(e_.work, e_.tpo), TextStatus::kDone);
    for (const std::string &l : lines) {
      EXPECT_EQ(appendModelLine(e_.work, e_.tpo, l), TextStatus::kDone);
    }
    length_ = modelTextLength(e_.work, e_.tpo);
    e_.tpo->CMPLEN = 0;
    e_.tpo->CMPREADPOS = 0;
    e_.tpo->CMPLINE = 1;
  }

  Token next(const std::vector<std::string> &candidates, int32_t separator = -1) {
    const TokenTable table = makeTokenTable(candidates);
    std::vector<int32_t> list;
    for (size_t k = 1; k <= candidates.size(); ++k) list.push_back(static_cast<int32_t>(k));
    const int32_t count = static_cast<int32_t>(list.size());
    Token t;
    char name[64];
    char text[kTextItemMax];
    int32_t name_length = 0, text_length = 0;
    GETSYM(e_.work, e_.tpo, &e_.tpo->TEXTBLK, &read_, &length_, table.texts.c_str(),
           table.starts.data(), list.data(), &count, &t.matched, &t.integer, &t.real, name,
           &name_length, text, &text_length, &separator, &t.position, &t.status);
    t.name.assign(name, static_cast<size_t>(name_length));
    t.text.assign(text, static_cast<size_t>(text_length));
    return t;
  }

  std::string text() {
    char buffer[kTextItemMax];
    int32_t n = 0;
    GETSYMTXT(e_.work, e_.tpo, &e_.tpo->TEXTBLK, &read_, &length_, buffer, &n);
    return std::string(buffer, static_cast<size_t>(n));
  }

  int32_t skipWord() {
    const int32_t line_switch = 0;
    int32_t status = 0;
    SKPMODWRD(e_.work, e_.tpo, &e_.tpo->TEXTBLK, &read_, &length_, &line_switch, &status);
    return status;
  }

  TPOTYPE *tpo() { return e_.tpo; }

 private:
  TestEngine e_;
  int32_t read_ = 0;
  int32_t length_ = 0;
};

TEST(ModelScanner, FirstCandidateInListOrderWins) {
  Scanner s({"<= <="});
  EXPECT_EQ(s.next({"<=", "<"}).matched, 1);
  EXPECT_EQ(s.next({"<", "<="}).matched, 1);
  EXPECT_EQ(s.next({"="}).matched, 1);  // "<" left "=" unread
}

TEST(ModelScanner, EndNeedsASeparator) {
  struct Case {
    std::string text;
    int32_t matched;
  };
  // Candidates "END" (the separator token 1) and "ENDDATA".
  for (const Case &c : {Case{"ENDDATA", 2}, Case{"END", 1}, Case{"END ENDDATA", 1}, Case{"ENDX", 0},
                        Case{"end", 1}}) {
    Scanner s({c.text});
    EXPECT_EQ(s.next({"END", "ENDDATA"}, 1).matched, c.matched) << c.text;
  }
  Scanner across({"END", "ENDDATA"});  // a line end is a separator
  EXPECT_EQ(across.next({"END", "ENDDATA"}, 1).matched, 1);
  EXPECT_EQ(across.next({"END", "ENDDATA"}, 1).matched, 2);
}

TEST(ModelScanner, KeywordsMatchOnlyAsWholeWords) {
  Scanner s({"TITLEX = 5; TITLE 'A'"});
  const Token t = s.next({"TITLE", "!2"});
  EXPECT_EQ(t.matched, 2);
  EXPECT_EQ(t.name, "TITLEX");
  EXPECT_EQ(s.next({"="}).matched, 1);
  EXPECT_EQ(s.next({"!1"}).real, 5.0);
  EXPECT_EQ(s.next({";"}).matched, 1);
  EXPECT_EQ(s.next({"TITLE", "!2"}).matched, 1);
}

TEST(ModelScanner, BlanksAndLineBreaksMayStandInsideAKeyword) {
  Scanner s({"  @ S U M", "(I: X)"});
  const Token t = s.next({"@SUM("});
  EXPECT_EQ(t.matched, 1);
  EXPECT_EQ(s.tpo()->CMPBUF[t.position - 1], '@');
  EXPECT_EQ(s.tpo()->CMPLINE, 2);
  EXPECT_EQ(s.next({"!2"}).name, "I");
}

TEST(ModelScanner, BlankInATokenTextRequiresASeparator) {
  Scanner s({"DATAX DATA X"});
  EXPECT_EQ(s.next({"DATA ", "!2"}).matched, 2);
  EXPECT_EQ(s.next({"DATA ", "!2"}).matched, 1);
  EXPECT_EQ(s.next({"!2"}).name, "X");
}

TEST(ModelScanner, TextItems) {
  struct Case {
    std::vector<std::string> lines;
    std::string token;
    int32_t matched;
    std::string text;
  };
  const std::string long_text(801, 'A');
  for (const Case &c : {
           Case{{"'A B' ,"}, "!3", 1, "A B"},
           Case{{"\"x''\""}, "!4", 1, "x''"},  // a doubled quote is no escape
           Case{{"''"}, "!4", 1, ""},          // empty quoted text
           // the trailing blank is kept (the buffer holds a run of blanks as one)
           Case{{"bare text  ;"}, "!3", 1, "bare text "},
           Case{{"bare"}, "!4", 0, ""},
           Case{{"'open", "close'"}, "!3", 0, ""},  // a text never spans lines
           Case{{"'" + long_text + "'"}, "!3", 0, ""},
       }) {
    Scanner s(c.lines);
    const Token t = s.next({c.token});
    EXPECT_EQ(t.matched, c.matched) << c.lines[0].substr(0, 20);
    EXPECT_EQ(t.text, c.text);
  }
  Scanner s({"  'quoted', bare)"});
  EXPECT_EQ(s.text(), "quoted");
  EXPECT_EQ(s.next({","}).matched, 1);
  EXPECT_EQ(s.text(), "bare");
  EXPECT_EQ(s.next({")"}).matched, 1);
}

TEST(ModelScanner, NumbersAndIntegers) {
  Scanner s({"2.5E1 1E400 17 X"});
  EXPECT_EQ(s.next({"!1"}).real, 25.0);
  const Token big = s.next({"!1"});
  EXPECT_EQ(big.matched, 1);
  EXPECT_EQ(big.real, 1e307);
  EXPECT_EQ(s.tpo()->NTRUNC, 1);
  EXPECT_EQ(s.next({"!5"}).integer, 17);
  EXPECT_EQ(s.next({"!1", "!5"}).matched, 0);
}

TEST(ModelScanner, CommentsAreGoneAndTheEndIsNotANoMatch) {
  Scanner s({"X ! a comment; Y", "! only a comment;"});
  EXPECT_EQ(s.next({"!2"}).name, "X");
  EXPECT_EQ(s.next({"!2"}).name, "Y");
  EXPECT_EQ(s.next({"!2"}).matched, -1);
  Scanner empty({});
  EXPECT_EQ(empty.next({"!2"}).matched, -1);
}

TEST(ModelScanner, LongModelsRefillTheBuffer) {
  std::vector<std::string> lines;
  for (int k = 1; k <= 500; ++k)
    lines.push_back("X" + std::to_string(k) + " = " + std::to_string(k) + ";");
  Scanner s(lines);
  for (int k = 1; k <= 500; ++k) {
    ASSERT_EQ(s.next({"!2"}).name, "X" + std::to_string(k));
    EXPECT_EQ(s.tpo()->CMPLINE, k);
    ASSERT_EQ(s.next({"="}).matched, 1);
    ASSERT_EQ(s.next({"!5"}).integer, k);
    ASSERT_EQ(s.next({";"}).matched, 1) << k;
  }
  EXPECT_EQ(s.next({";"}).matched, -1);
}

TEST(ModelScanner, SkippingTheRestOfAWord) {
  Scanner s({"@X123 Y"});
  ASSERT_EQ(s.next({"@"}).matched, 1);
  EXPECT_EQ(s.skipWord(), 0);
  EXPECT_EQ(s.next({"!2"}).name, "Y");
  Scanner last({"@X"});
  ASSERT_EQ(last.next({"@"}).matched, 1);
  EXPECT_EQ(last.skipWord(), 1);
  EXPECT_EQ(last.next({"!2"}).name, "X");
}

TEST(ModelScanner, CompilerTokenTable) {
  const TokenTable &t = compilerTokens();
  ASSERT_EQ(t.starts.size(), 217u);
  const auto token = [&](int k) {
    return t.texts.substr(t.starts[k] - 1, t.starts[k + 1] - t.starts[k]);
  };
  EXPECT_EQ(token(1), "!1");
  EXPECT_EQ(token(kTokenEnd), "END");
  EXPECT_EQ(token(190), "TITLE");
  EXPECT_EQ(token(192), "!4");
  EXPECT_EQ(token(194), "!5");
  EXPECT_EQ(token(215), "@STATS(");
}

}  // namespace
