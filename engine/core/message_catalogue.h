/*
 * message_catalogue.h: the fixed table of the engine's numbered messages.
 *
 * A message number is the message's identity: the message routine (ERRMSH) shows it in the
 * header line, hands it to the host's error window and callback, and callers test for it. The
 * catalogue gives, for every number from 0 to 337 that has a text of its own, the lines of the
 * text, the values from the message arguments that the lines show, and the ending that follows
 * the text. Numbers without an entry of their own, numbers from 338 to 9998 and numbers below 0
 * get the two-line default text; 9999 and above the two-line serious-error text.
 *
 * The catalogue does not print. `composeMessage` turns an entry into finished lines, reading the
 * values it needs through `MessageValues`, which the message routine implements over the engine
 * state and the model's name tables. The routine writes the header, the lines, and the ending
 * (caret display, model line, library text), and makes the host calls around them.
 *
 * How a line is laid out:
 *  - a list line starts with one blank in front of its first item; whole numbers take 12 columns,
 *    right-aligned; reals 24 columns with 15 significant digits; texts their full length;
 *  - a fixed line holds its texts exactly and its values in the stated columns; a value too wide
 *    for its columns fills them with asterisks;
 *  - composed lines come back without trailing blanks, as the line writer would show them.
 */
#ifndef ENGINE_CORE_MESSAGE_CATALOGUE_H
#define ENGINE_CORE_MESSAGE_CATALOGUE_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/* What follows the text of a message (the message routine carries it out). */
enum class MessageEnding : uint8_t {
  kPlain,        // nothing
  kPosition,     // compile error: caret display while compiling, then the model-line ending
  kLine,         // generation or run-time error: the model line, then one more blank line
  kLibraryText,  // the solver library's own text for the code in MSGINT(1)
  kCaret,        // a blank line, then the caret display while compiling; no model line
};

/* Which text a number gets. */
enum class MessageTextKind : uint8_t {
  kCatalogue,     // an entry of its own
  kDefault,       // "  An unexpected error occurred.  Please contact ZUNKA." ...
  kSeriousError,  // 9999 and above
};

/* One catalogue entry. `layout` holds the message's lines, one per text line, in this notation:
 *  - a line starting with "~" is a list line (the "~" stands for the list blank);
 *  - a line starting with "?COND " is written only when COND holds; COND is one or more tests
 *    joined by "&" (all must hold) or "|" (one must hold), each a value, an operator (>= <= > <
 *    == !=) and a whole number; values are I1..I4 (MSGINT), N (count of message 66) and P (type
 *    of engine parameter MSGINT(1), message 129); the test TX2 alone holds when MSGTEXT2 is not
 *    all blank;
 *  - "{...}" is a field: {I1} (list width 12) or {I1:5} (5 columns), {R1} (list width 24),
 *    {TX} / {TX2} (full length) or {TX2:40} (first 40 characters), {TX2#I1} (first MSGINT(1)
 *    characters), {VAR I2:196} / {ROW I1:100} / {SET I2} / {ROWNAME I1} / {LABEL I1} /
 *    {ATTR I1:196} / {DATA I1} (names, at most the stated characters), {ATTRELEM:800}
 *    (message 70), {N} (count of message 66), {CONST 64}, {STMTLINE}, {NLINES:6},
 *    {CMDWIDTH:4}, {CMDWORD}, {DATALINE}, {MAG I1}, {G16 R1}, {BIGNUM}, {TRUNC} (message 234),
 *    {FLUSH} (flush the screen before the line), and the whole-line fields {PARMRANGE I1}
 *    (message 129) and {ROOTPAIRS} (message 66).
 * `plain_when`, when not null, is a COND under which the ending becomes plain. */
struct MessageEntry {
  int32_t number;
  MessageEnding ending;
  const char *plain_when;
  const char *layout;
};

/* Limits of the message numbers. */
inline constexpr int32_t kLastCatalogueNumber = 337;
inline constexpr int32_t kFirstSeriousErrorNumber = 9999;

/* Stand-in: commands whose work belongs to a subsystem that has not landed yet say so with this
 * message ("  Command not yet available: " and the keyword from MSGTEXT). It is not part of the
 * catalogue proper and goes once every command has its handler. */
inline constexpr int32_t kNotYetAvailableMessage = 9000;

/* The compiler's warning that a comment, which runs to the next ";", took in what looks like a
 * statement (engine/language/comment_check.h): MSGTEXT holds the line the comment begins on,
 * MSGTEXT2 the line of the ";" that ends it. */
inline constexpr int32_t kCommentTakesStatementMessage = 9001;

/* The parameter range that message 129 shows. `type` is the engine parameter type: 1 integer,
 * 2 real, 0 special. An upper limit of -1 (-1.0) means no upper limit. */
struct MessageParameterRange {
  int32_t type;
  int32_t int_lower;
  int32_t int_upper;
  double real_lower;
  double real_upper;
};

/* One (row number, variable number) pair of message 66. */
struct MessageRootPair {
  int32_t row;
  int32_t variable;
};

/* The values a message shows. The message routine implements this over the engine state
 * (MSGINT, MSGDBL, MSGTEXT, MSGTEXT2 ...) and the name services; every call reads, none
 * changes the state. Names come back at their full length; the catalogue cuts them. */
class MessageValues {
 public:
  virtual ~MessageValues() = default;
  virtual int32_t integer(int k) const = 0;    // MSGINT(k), k = 1..4
  virtual double real(int k) const = 0;        // MSGDBL(k), k = 1..3
  virtual std::string_view text() const = 0;   // MSGTEXT, blank padded as stored
  virtual std::string_view text2() const = 0;  // MSGTEXT2, blank padded as stored
  virtual std::string variableName(int32_t number) const = 0;
  virtual std::string rowName(int32_t number) const = 0;
  virtual std::string setName(int32_t number) const = 0;
  virtual std::string declaredRowName(int32_t number) const = 0;
  virtual std::string setLabel(int32_t number) const = 0;
  virtual std::string attributeName(int32_t number) const = 0;
  virtual int32_t attributeStart(int32_t attribute) const = 0;  // attribute start table
  virtual std::string dataName(int32_t number) const = 0;  // member name of a primitive set
  virtual int32_t statementLine() const = 0;         // STMTLINE
  virtual int32_t modelLineCount() const = 0;        // NLINES
  virtual int32_t lineWidth() const = 0;             // working LINLEN
  virtual std::string_view commandLine() const = 0;  // the command-line buffer as held
  virtual int32_t truncatedNumberCount() const = 0;  // numbers the compiler cut to 1e307
  virtual MessageParameterRange parameterRange(int32_t index) const = 0;
  virtual int32_t nonUniqueRootCount() const = 0;  // message 66: count n of such rows
  virtual MessageRootPair nonUniqueRootPair(int32_t k) const = 0;  // pair k, 1 <= k <= min(n, 3)
};

/* One finished line of a message. */
struct ComposedLine {
  std::string text;
  bool flush_before = false;  // call PRINTB before writing this line
};

/* A message ready to write: its lines and the ending that follows them. */
struct ComposedMessage {
  std::vector<ComposedLine> lines;
  MessageEnding ending = MessageEnding::kPlain;
};

/* The entry of `number`, or nullptr when the number has no text of its own (default or
 * serious-error text). Any number may be asked. */
const MessageEntry *findMessageEntry(int32_t number);

/* Which text `number` gets. Any number may be asked. */
MessageTextKind messageTextKind(int32_t number);

/* The number shown for `number`: 83 is shown as 70, every other number as itself. */
int32_t shownMessageNumber(int32_t number);

/* True for the once-per-run messages 73, 90, 109 and 172 (they share one counter). */
bool isOncePerRunMessage(int32_t number);

/* The lines and ending of message `number` (the number as shown, after 83 became 70), with the
 * values read from `values` now. Never fails: every number gives some text. */
ComposedMessage composeMessage(int32_t number, const MessageValues &values);

/* Every catalogue entry, in number order (for listings and tests). */
std::span<const MessageEntry> messageCatalogue();

/* The two texts shared by the numbers without an entry of their own. */
const MessageEntry &defaultMessageText();
const MessageEntry &seriousErrorMessageText();

#endif
