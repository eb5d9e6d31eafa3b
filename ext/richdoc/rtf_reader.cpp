// Reading the editor's subset of rich text (rtf.h). The reader is one pass over the bytes with a
// stack of group states; the stack is the only memory that grows with the nesting, and it is
// bounded by kMaxGroupDepth. Numbers are clamped to 32 bits, so no parameter can overflow.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ext/richdoc/codepage1252.h"
#include "ext/richdoc/rtf.h"

namespace richdoc {
namespace {

enum class Destination { kText, kFontTable, kColourTable, kSkipped };

struct GroupState {
  Destination destination = Destination::kText;
  CharFormat format;
  int fallback_length = 1;  // \ucN: the bytes written after \uN for readers without Unicode
};

enum class Word {
  kUnknown,
  kPlain,
  kFont,
  kFontSize,
  kColour,
  kBold,
  kItalic,
  kUnderline,
  kUnderlineNone,
  kStrike,
  kParagraph,
  kTab,
  kUnicode,
  kFallbackLength,
  kDefaultFont,
  kCharset,
  kRed,
  kGreen,
  kBlue,
  kFontTable,
  kColourTable,
  kSkippedDestination,
  kBinary,
};

struct WordName {
  std::string_view name;
  Word word;
};

constexpr WordName kWords[] = {
    {"plain", Word::kPlain},
    {"f", Word::kFont},
    {"fs", Word::kFontSize},
    {"cf", Word::kColour},
    {"b", Word::kBold},
    {"i", Word::kItalic},
    {"ul", Word::kUnderline},
    {"ulnone", Word::kUnderlineNone},
    {"strike", Word::kStrike},
    {"par", Word::kParagraph},
    {"line", Word::kParagraph},
    {"tab", Word::kTab},
    {"u", Word::kUnicode},
    {"uc", Word::kFallbackLength},
    {"deff", Word::kDefaultFont},
    {"fcharset", Word::kCharset},
    {"red", Word::kRed},
    {"green", Word::kGreen},
    {"blue", Word::kBlue},
    {"fonttbl", Word::kFontTable},
    {"colortbl", Word::kColourTable},
    {"object", Word::kSkippedDestination},
    {"pict", Word::kSkippedDestination},
    {"info", Word::kSkippedDestination},
    {"stylesheet", Word::kSkippedDestination},
    {"bin", Word::kBinary},
};

// Control words are at most 32 letters long; a longer run of letters is no word of ours.
constexpr size_t kMaxWordLength = 32;

struct ControlWord {
  Word word = Word::kUnknown;
  bool has_parameter = false;
  int parameter = 0;
};

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Word wordNamed(std::string_view name) {
  for (const WordName &entry : kWords)
    if (entry.name == name) return entry.word;
  return Word::kUnknown;
}

uint8_t colourComponent(int parameter) {
  return static_cast<uint8_t>(std::clamp(parameter, 0, 255));
}

class RtfReader {
 public:
  RtfReader(std::string_view rtf, RichText *text) : rtf_(rtf), text_(text) {}
  Status read();

 private:
  GroupState &group() { return groups_.back(); }
  Status openGroup();
  void closeGroup();
  void readControl();
  ControlWord readControlWord();
  int readParameter();
  void applyWord(const ControlWord &word);
  bool applyFormatWord(const ControlWord &word);
  bool applyTableWord(const ControlWord &word);
  void readChar(char c, bool escaped);
  void addByte(char c, bool escaped);
  void addUnicode(int parameter);

  std::string_view rtf_;
  size_t at_ = 0;
  RichText *text_;
  std::vector<GroupState> groups_;
  int fallback_left_ = 0;  // bytes of the last \uN's fallback still to be read past
  Font font_;              // the font table's entry being read
  bool has_font_ = false;
  Colour colour_;  // the colour table's entry being read
};

Status RtfReader::read() {
  if (rtf_.substr(0, 5) != "{\\rtf")
    return Status::failure(StatusCode::kNotRichText, "the text does not start as rich text");
  do {
    const char c = rtf_[at_++];
    if (c == '{') {
      Status status = openGroup();
      if (!status.ok()) return status;
    } else if (c == '}') {
      closeGroup();
    } else if (c == '\\') {
      readControl();
    } else if (c != '\r' && c != '\n') {
      readChar(c, false);
    }
  } while (at_ < rtf_.size() && !groups_.empty());
  return Status{};
}

Status RtfReader::openGroup() {
  if (groups_.size() >= kMaxGroupDepth)
    return Status::failure(StatusCode::kNestedTooDeep, "groups nested too deeply");
  fallback_left_ = 0;
  groups_.push_back(groups_.empty() ? GroupState{} : group());
  return Status{};
}

void RtfReader::closeGroup() {
  fallback_left_ = 0;
  groups_.pop_back();
}

// After a backslash: a control word, or a control symbol (one character that is not a letter).
void RtfReader::readControl() {
  if (at_ >= rtf_.size()) return;
  const char c = rtf_[at_];
  if (isLetter(c)) {
    applyWord(readControlWord());
    return;
  }
  ++at_;
  if (c == '\\' || c == '{' || c == '}') {
    readChar(c, true);
  } else if (c == '\'') {
    const int high = at_ < rtf_.size() ? hexValue(rtf_[at_]) : -1;
    const int low = at_ + 1 < rtf_.size() ? hexValue(rtf_[at_ + 1]) : -1;
    if (high < 0 || low < 0) return;
    at_ += 2;
    readChar(static_cast<char>(high * 16 + low), true);
  } else if (c == '*') {
    group().destination = Destination::kSkipped;
  } else if (c == '\r' || c == '\n') {
    applyWord(ControlWord{Word::kParagraph});
  } else if (fallback_left_ > 0) {
    --fallback_left_;  // another control symbol: one byte of a fallback
  }
}

ControlWord RtfReader::readControlWord() {
  const size_t begin = at_;
  while (at_ < rtf_.size() && isLetter(rtf_[at_])) ++at_;
  const std::string_view name = rtf_.substr(begin, at_ - begin);
  ControlWord word;
  word.word = name.size() <= kMaxWordLength ? wordNamed(name) : Word::kUnknown;
  const bool negative = at_ + 1 < rtf_.size() && rtf_[at_] == '-' && isDigit(rtf_[at_ + 1]);
  if (negative || (at_ < rtf_.size() && isDigit(rtf_[at_]))) {
    at_ += negative;
    word.has_parameter = true;
    word.parameter = negative ? -readParameter() : readParameter();
  }
  if (at_ < rtf_.size() && rtf_[at_] == ' ') ++at_;  // the word's delimiter, not text
  return word;
}

// The digits at at_ as a number, held at the largest 32-bit value however many there are.
int RtfReader::readParameter() {
  int64_t value = 0;
  constexpr int64_t kLargest = std::numeric_limits<int>::max();
  while (at_ < rtf_.size() && isDigit(rtf_[at_]))
    value = std::min(kLargest, value * 10 + (rtf_[at_++] - '0'));
  return static_cast<int>(value);
}

void RtfReader::applyWord(const ControlWord &word) {
  if (word.word == Word::kBinary) {
    // Raw bytes follow; they are data of a skipped destination, never text.
    const size_t length = static_cast<size_t>(std::max(word.parameter, 0));
    at_ += std::min(length, rtf_.size() - at_);
    return;
  }
  if (fallback_left_ > 0) {
    --fallback_left_;  // a control word inside a fallback counts as one of its bytes
    return;
  }
  if (applyFormatWord(word) || applyTableWord(word)) return;
  switch (word.word) {
    case Word::kParagraph:
      addByte('\n', true);
      break;
    case Word::kTab:
      addByte('\t', true);
      break;
    case Word::kUnicode:
      addUnicode(word.parameter);
      break;
    case Word::kFallbackLength:
      group().fallback_length = std::max(word.parameter, 0);
      break;
    case Word::kDefaultFont:
      text_->default_font = word.parameter;
      group().format.font = word.parameter;
      break;
    default:
      break;
  }
}

bool RtfReader::applyFormatWord(const ControlWord &word) {
  CharFormat &format = group().format;
  const bool on = !word.has_parameter || word.parameter != 0;
  switch (word.word) {
    case Word::kPlain:
      format = CharFormat{};
      format.font = text_->default_font;
      return true;
    case Word::kFont:
      if (group().destination != Destination::kFontTable) {
        format.font = word.parameter;
        return true;
      }
      font_ = Font{word.parameter, 0, {}};
      has_font_ = true;
      return true;
    case Word::kFontSize:
      format.half_points = word.has_parameter ? word.parameter : kDefaultHalfPoints;
      return true;
    case Word::kColour:
      format.colour = word.parameter;
      return true;
    case Word::kBold:
      format.bold = on;
      return true;
    case Word::kItalic:
      format.italic = on;
      return true;
    case Word::kUnderline:
      format.underline = on;
      return true;
    case Word::kUnderlineNone:
      format.underline = false;
      return true;
    case Word::kStrike:
      format.strike = on;
      return true;
    default:
      return false;
  }
}

bool RtfReader::applyTableWord(const ControlWord &word) {
  switch (word.word) {
    case Word::kCharset:
      font_.charset = word.parameter;
      return true;
    case Word::kRed:
      colour_.red = colourComponent(word.parameter);
      colour_.automatic = false;
      return true;
    case Word::kGreen:
      colour_.green = colourComponent(word.parameter);
      colour_.automatic = false;
      return true;
    case Word::kBlue:
      colour_.blue = colourComponent(word.parameter);
      colour_.automatic = false;
      return true;
    case Word::kFontTable:
      group().destination = Destination::kFontTable;
      return true;
    case Word::kColourTable:
      group().destination = Destination::kColourTable;
      return true;
    case Word::kSkippedDestination:
      group().destination = Destination::kSkipped;
      return true;
    default:
      return false;
  }
}

// A byte of the text: a fallback's bytes are read past; an escaped byte is never a separator.
void RtfReader::readChar(char c, bool escaped) {
  if (fallback_left_ > 0) {
    --fallback_left_;
    return;
  }
  addByte(c, escaped);
}

void RtfReader::addByte(char c, bool escaped) {
  switch (group().destination) {
    case Destination::kText:
      text_->append(group().format, std::string_view(&c, 1));
      break;
    case Destination::kFontTable:
      if (c == ';' && !escaped) {
        if (has_font_) text_->fonts.push_back(font_);
        has_font_ = false;
      } else if (has_font_) {
        font_.name += c;
      }
      break;
    case Destination::kColourTable:
      if (c == ';' && !escaped) {
        text_->colours.push_back(colour_);
        colour_ = Colour{};
      }
      break;
    case Destination::kSkipped:
      break;
  }
}

// \uN: N is a 16-bit character code written signed. The code page's byte replaces the fallback;
// a character the code page lacks leaves the fallback to stand for it.
void RtfReader::addUnicode(int parameter) {
  const int64_t code = parameter < 0 ? int64_t{parameter} + 65536 : parameter;
  const int byte = code >= 0 ? cp1252OfUnicode(static_cast<char32_t>(code)) : -1;
  if (byte < 0) return;
  addByte(static_cast<char>(byte), true);
  fallback_left_ = group().fallback_length;
}

}  // namespace

Status readRtf(std::string_view rtf, RichText *text) {
  *text = RichText{};
  Status status = RtfReader(rtf, text).read();
  if (!status.ok()) *text = RichText{};
  return status;
}

}  // namespace richdoc
