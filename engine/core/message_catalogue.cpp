/*
 * message_catalogue.cpp: finding a message's text and composing its lines.
 *
 * The texts themselves are in message_catalogue_table.cpp. Here each layout line is read in the
 * notation of message_catalogue.h: its condition is tested, its fields are filled from the
 * message arguments and name services, and the finished line is handed back with its trailing
 * blanks dropped. Composing never fails: a malformed field (impossible for the fixed table) is
 * written as nothing.
 */
#include "engine/core/message_catalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/list_form.h"

namespace {

constexpr int32_t kCommandLineWidth = 800;  // CMDWIDTH, the command-line buffer
constexpr double kBigNumber = 1e307;        // BIGNUM, the engine's infinity
constexpr int kDataLineLimit = 196;         // most characters of a data line shown
constexpr int kRootPairLimit = 3;           // pairs message 66 lists
constexpr int kRootPairWidth = kCommandLineWidth - 5;

int32_t toInt32(std::string_view digits) {
  int32_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

/* MSGINT index of a token "I1".."I4"; 0 when the token is not one. */
int integerIndex(std::string_view token) {
  if (token.size() != 2 || token[0] != 'I' || token[1] < '1' || token[1] > '4') return 0;
  return token[1] - '0';
}

int32_t clampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

std::string_view firstChars(std::string_view text, int64_t count) {
  if (count <= 0) return {};
  return text.substr(0, static_cast<size_t>(std::min<int64_t>(count, text.size())));
}

void trimTrailingBlanks(std::string &line) {
  const size_t end = line.find_last_not_of(' ');
  line.erase(end == std::string::npos ? 0 : end + 1);
}

/* --- Conditions ------------------------------------------------------------------------- */

/* The value a test compares: MSGINT(k) for "Ik", the count of message 66 for "N", the type of
 * engine parameter MSGINT(1) for "P" (message 129). */
int64_t conditionValue(std::string_view subject, const MessageValues &values) {
  if (const int k = integerIndex(subject); k > 0) return values.integer(k);
  if (subject == "N") return values.nonUniqueRootCount();
  if (subject == "P") return values.parameterRange(values.integer(1)).type;
  return 0;
}

bool holdsTest(std::string_view test, const MessageValues &values) {
  if (test == "TX2") return values.text2().find_first_not_of(' ') != std::string_view::npos;
  const size_t op_start = test.find_first_of("<>=!");
  if (op_start == std::string_view::npos) return false;
  const std::string_view subject = test.substr(0, op_start);
  const size_t op_end = test.find_first_not_of("<>=!", op_start);
  const std::string_view op = test.substr(op_start, op_end - op_start);
  const int64_t limit = toInt32(test.substr(op_end));
  const int64_t value = conditionValue(subject, values);
  if (op == ">=") return value >= limit;
  if (op == "<=") return value <= limit;
  if (op == ">") return value > limit;
  if (op == "<") return value < limit;
  if (op == "==") return value == limit;
  if (op == "!=") return value != limit;
  return false;
}

bool holdsAll(std::string_view tests, const MessageValues &values) {
  size_t start = 0;
  for (;;) {
    const size_t end = tests.find('&', start);
    if (!holdsTest(tests.substr(start, end - start), values)) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

/* A condition: groups joined by "|", each a list of tests joined by "&". */
bool holdsCondition(std::string_view condition, const MessageValues &values) {
  size_t start = 0;
  for (;;) {
    const size_t end = condition.find('|', start);
    if (holdsAll(condition.substr(start, end - start), values)) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

/* --- Fields ----------------------------------------------------------------------------- */

/* A field "{KEY ARG:WIDTH}" or "{TX2#I1}", taken apart. */
struct Field {
  std::string_view key;
  std::string_view arg;
  int32_t width = 0;
  int prefix_index = 0;  // "#Ik": show the first MSGINT(k) characters
};

Field parseField(std::string_view body) {
  Field field;
  if (const size_t colon = body.find(':'); colon != std::string_view::npos) {
    field.width = toInt32(body.substr(colon + 1));
    body = body.substr(0, colon);
  }
  if (const size_t hash = body.find('#'); hash != std::string_view::npos) {
    field.prefix_index = integerIndex(body.substr(hash + 1));
    body = body.substr(0, hash);
  }
  const size_t blank = body.find(' ');
  field.key = body.substr(0, blank);
  if (blank != std::string_view::npos) field.arg = body.substr(blank + 1);
  return field;
}

void appendInteger(std::string &line, int64_t value, int32_t width) {
  if (width > 0) {
    appendFixedInteger(line, value, width);
  } else {
    appendListInteger(line, value);
  }
}

void appendText(std::string &line, std::string_view text, const Field &field,
                const MessageValues &values) {
  if (field.prefix_index > 0) {
    line.append(firstChars(text, values.integer(field.prefix_index)));
  } else if (field.width > 0) {
    line.append(firstChars(text, field.width));
  } else {
    line.append(text);
  }
}

/* A name from one of the name services, cut to the field's width when it has one. */
bool appendName(std::string &line, const Field &field, const MessageValues &values) {
  const int k = integerIndex(field.arg);
  if (k == 0) return false;
  const int32_t number = values.integer(k);
  std::string name;
  if (field.key == "VAR") {
    name = values.variableName(number);
  } else if (field.key == "ROW") {
    name = values.rowName(number);
  } else if (field.key == "SET") {
    name = values.setName(number);
  } else if (field.key == "ROWNAME") {
    name = values.declaredRowName(number);
  } else if (field.key == "LABEL") {
    name = values.setLabel(number);
  } else if (field.key == "ATTR") {
    name = values.attributeName(number);
  } else if (field.key == "DATA") {
    name = values.dataName(number);
  } else {
    return false;
  }
  line.append(field.width > 0 ? firstChars(name, field.width) : std::string_view(name));
  return true;
}

/* Message 70: entry start(MSGINT(1)) + MSGINT(2) - 1 of the attribute-name table. */
void appendAttributeElement(std::string &line, const Field &field, const MessageValues &values) {
  const int64_t entry = int64_t{values.attributeStart(values.integer(1))} + values.integer(2) - 1;
  const std::string name = values.attributeName(clampToInt32(entry));
  line.append(field.width > 0 ? firstChars(name, field.width) : std::string_view(name));
}

/* The command-line buffer up to its first blank, at most LINLEN characters (message 102). */
void appendCommandWord(std::string &line, const MessageValues &values) {
  const std::string_view held = values.commandLine();
  line.append(firstChars(held.substr(0, held.find(' ')), values.lineWidth()));
}

/* The data line being read (message 57): at most LINLEN - 5 and at most 196 characters. */
void appendDataLine(std::string &line, const MessageValues &values) {
  const int64_t limit = std::min<int64_t>(int64_t{values.lineWidth()} - 5, kDataLineLimit);
  line.append(firstChars(values.commandLine(), limit));
}

/* BIGNUM in 12 columns with 4 decimals and an exponent: " 1.0000E+307". */
void appendBigNumber(std::string &line) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, kBigNumber, std::chars_format::scientific, 4);
  std::string text(buffer, result.ptr);
  std::replace(text.begin(), text.end(), 'e', 'E');
  line.append(text.size() < 12 ? 12 - text.size() : 0, ' ');
  line.append(text);
}

/* Message 234: "%d large number(s) were truncated to a value of: %.3g". */
void appendTruncationLine(std::string &line, const MessageValues &values) {
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, values.truncatedNumberCount());
  line.append(digits, result.ptr);
  line.append(" large number(s) were truncated to a value of: ");
  line.append(formatGeneral(kBigNumber, 3));
}

/* MSGDBL index of a token "R1".."R3"; 0 when the token is not one. */
int realIndex(std::string_view token) {
  if (token.size() != 2 || token[0] != 'R' || token[1] < '1' || token[1] > '3') return 0;
  return token[1] - '0';
}

/* {R1}: list form; {G16 R1}: the shortest form with up to 16 digits, negative zero as 0. */
void appendReal(std::string &line, int k, const MessageValues &values, bool shortest) {
  if (k == 0) return;
  const double value = values.real(k);
  if (!shortest) {
    appendListReal(line, value);
  } else {
    line.append(value == 0.0 ? std::string("0") : formatGeneral(value, 16));
  }
}

/* One field into `line`; sets `flush` for {FLUSH}. */
void appendField(std::string &line, const Field &field, const MessageValues &values, bool &flush) {
  if (const int k = integerIndex(field.key); k > 0) {
    appendInteger(line, values.integer(k), field.width);
  } else if (const int r = realIndex(field.key); r > 0) {
    appendReal(line, r, values, false);
  } else if (field.key == "TX") {
    appendText(line, values.text(), field, values);
  } else if (field.key == "TX2") {
    appendText(line, values.text2(), field, values);
  } else if (field.key == "ATTRELEM") {
    appendAttributeElement(line, field, values);
  } else if (field.key == "N") {
    appendInteger(line, values.nonUniqueRootCount(), field.width);
  } else if (field.key == "CONST") {
    appendInteger(line, toInt32(field.arg), field.width);
  } else if (field.key == "STMTLINE") {
    appendInteger(line, values.statementLine(), field.width);
  } else if (field.key == "NLINES") {
    appendInteger(line, values.modelLineCount(), field.width);
  } else if (field.key == "CMDWIDTH") {
    appendInteger(line, kCommandLineWidth, field.width);
  } else if (field.key == "CMDWORD") {
    appendCommandWord(line, values);
  } else if (field.key == "DATALINE") {
    appendDataLine(line, values);
  } else if (field.key == "MAG") {
    const int k = integerIndex(field.arg);
    if (k > 0) line.append(formatGeneral(std::fabs(static_cast<double>(values.integer(k))), 16));
  } else if (field.key == "G16") {
    appendReal(line, realIndex(field.arg), values, true);
  } else if (field.key == "BIGNUM") {
    appendBigNumber(line);
  } else if (field.key == "TRUNC") {
    appendTruncationLine(line, values);
  } else if (field.key == "FLUSH") {
    flush = true;
  } else {
    appendName(line, field, values);
  }
}

/* --- Lines that expand to several lines ------------------------------------------------- */

/* Message 129: the limits of engine parameter MSGINT(k), by its type; nothing for type 0. */
void composeParameterRange(int k, const MessageValues &values, ComposedMessage &out) {
  const MessageParameterRange range = values.parameterRange(values.integer(k));
  std::string limits = " ";
  if (range.type == 1) {
    appendListInteger(limits, range.int_lower);
    if (range.int_upper == -1) {
      limits += " to +inf.";
    } else {
      limits += " to ";
      appendListInteger(limits, range.int_upper);
    }
  } else if (range.type == 2) {
    limits += "   ";
    appendListReal(limits, range.real_lower);
    if (range.real_upper == -1.0) {
      limits += " to +inf.";
    } else {
      limits += " to ";
      appendListReal(limits, range.real_upper);
    }
  } else {
    return;
  }
  out.lines.push_back({std::move(limits)});
}

/* Message 66: "row, variable" for each of the first min(n, 3) pairs. */
void composeRootPairs(const MessageValues &values, ComposedMessage &out) {
  const int32_t count = std::min(values.nonUniqueRootCount(), kRootPairLimit);
  for (int32_t k = 1; k <= count; ++k) {
    const MessageRootPair pair = values.nonUniqueRootPair(k);
    const std::string names = values.rowName(pair.row) + ", " + values.variableName(pair.variable);
    std::string line = "     ";
    line.append(firstChars(names, kRootPairWidth));
    trimTrailingBlanks(line);
    out.lines.push_back({std::move(line)});
  }
}

/* --- Composing ------------------------------------------------------------------------- */

/* Fills the fields of one layout line (its condition and list marker already taken off). */
ComposedLine composeLine(std::string_view layout, bool list_form, const MessageValues &values) {
  ComposedLine composed;
  if (list_form) composed.text = " ";
  size_t pos = 0;
  while (pos < layout.size()) {
    const size_t open = layout.find('{', pos);
    composed.text.append(layout.substr(pos, open - pos));
    if (open == std::string_view::npos) break;
    const size_t close = layout.find('}', open);
    if (close == std::string_view::npos) break;
    appendField(composed.text, parseField(layout.substr(open + 1, close - open - 1)), values,
                composed.flush_before);
    pos = close + 1;
  }
  trimTrailingBlanks(composed.text);
  return composed;
}

void composeLayoutLine(std::string_view layout, const MessageValues &values, ComposedMessage &out) {
  if (!layout.empty() && layout[0] == '?') {
    const size_t blank = layout.find(' ');
    if (!holdsCondition(layout.substr(1, blank - 1), values)) return;
    layout = blank == std::string_view::npos ? std::string_view() : layout.substr(blank + 1);
  }
  if (layout.starts_with("{PARMRANGE ") && layout.ends_with("}")) {
    composeParameterRange(integerIndex(layout.substr(11, layout.size() - 12)), values, out);
    return;
  }
  if (layout == "{ROOTPAIRS}") {
    composeRootPairs(values, out);
    return;
  }
  const bool list_form = !layout.empty() && layout[0] == '~';
  out.lines.push_back(composeLine(list_form ? layout.substr(1) : layout, list_form, values));
}

const MessageEntry &textOf(int32_t number) {
  if (number >= kFirstSeriousErrorNumber) return seriousErrorMessageText();
  const MessageEntry *entry = findMessageEntry(number);
  return entry != nullptr ? *entry : defaultMessageText();
}

}  // namespace

const MessageEntry *findMessageEntry(int32_t number) {
  static constexpr MessageEntry kNotYetAvailable = {kNotYetAvailableMessage, MessageEnding::kPlain,
                                                    nullptr,
                                                    R"(  Command not yet available: {TX})"};
  static constexpr MessageEntry kCommentTakesStatement = {
      kCommentTakesStatementMessage, MessageEnding::kPlain, nullptr,
      "  Warning: a comment runs to the next \";\", so the comment that begins on line {TX}\n"
      "  takes in what looks like a statement, which is not compiled. It ends on line {TX2}"};
  if (number == kNotYetAvailableMessage) return &kNotYetAvailable;
  if (number == kCommentTakesStatementMessage) return &kCommentTakesStatement;
  const std::span<const MessageEntry> table = messageCatalogue();
  const auto it = std::lower_bound(
      table.begin(), table.end(), number,
      [](const MessageEntry &entry, int32_t wanted) { return entry.number < wanted; });
  return it != table.end() && it->number == number ? &*it : nullptr;
}

MessageTextKind messageTextKind(int32_t number) {
  if (number >= kFirstSeriousErrorNumber) return MessageTextKind::kSeriousError;
  return findMessageEntry(number) != nullptr ? MessageTextKind::kCatalogue
                                             : MessageTextKind::kDefault;
}

int32_t shownMessageNumber(int32_t number) {
  return number == 83 ? 70 : number;
}

bool isOncePerRunMessage(int32_t number) {
  return number == 73 || number == 90 || number == 109 || number == 172;
}

ComposedMessage composeMessage(int32_t number, const MessageValues &values) {
  const MessageEntry &entry = textOf(shownMessageNumber(number));
  ComposedMessage out;
  out.ending = entry.ending;
  if (entry.plain_when != nullptr && holdsCondition(entry.plain_when, values)) {
    out.ending = MessageEnding::kPlain;
  }
  std::string_view layout = entry.layout;
  for (;;) {
    const size_t end = layout.find('\n');
    composeLayoutLine(layout.substr(0, end), values, out);
    if (end == std::string_view::npos) break;
    layout = layout.substr(end + 1);
  }
  return out;
}
