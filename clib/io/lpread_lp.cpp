// The LP format reader (ZKreadLPFile, ZKreadLPStream): its grammar over the reading kit
// (lpread.h). The format:
//
//   \ a comment                  from a backslash to the line end
//   Maximize                     or Minimize (max, min, maxi, ... any case)
//    obj: 3 x + 2 y + 10         the objective, an optional label before ":", a constant kept
//   Subject To                   (also "st", "s.t.", "such that")
//    c1: x + y <= 4              constraints: an optional label, terms, relation, right-hand
//    - x + 2 y                   side; a row may go on over several lines; a row without a
//    >= -3                       label is named "R%07d" with its index
//   Bounds
//    -inf <= x <= 10             a value and a relation before the name, and/or a relation and a
//    y free                      value after it, or the word free; infinity words need a sign
//   Binaries | Generals | Integers
//    z w                         column names, any number per line
//   End
//
// Names begin with a letter or one of !"#$%&(),.;?@_'`{}~ and end at a blank or one of +-<>=.
// Section keywords are recognised after the constraints have begun; the library writes no LP
// files.
#include <cstdint>
#include <string>

#include "core/error_path.h"
#include "io/lpread.h"
#include "model/handle_check.h"
#include "zunka.h"

namespace {

const TextFormat kLpFormat = {
    '\\',
    ':',
    "!\"#$%&(),.;?@_'`{}~",
    " \t\n\r+-<>=",
    "\nLP stream is too short.",
    "\nProcessed %d lines in LP format.",
    "\nUnexpected or missing token. Invalid LP format. ",
};

class LpGrammar : public TextGrammar {
 public:
  const TextFormat &format() const override { return kLpFormat; }
  bool saw_end() const override { return saw_end_; }
  int read_line(TextReader &reader, const char *cursor) override;
  int end_of_text(TextReader &reader) override;

 private:
  enum class State { kStart, kObjective, kConstraints, kBounds, kIntegers, kBinaries, kSos, kEnd };
  int test_keywords(TextReader &reader, const char **cursor, bool *line_done);
  int read_bound(TextReader &reader);
  int read_bound_value(TextReader &reader, double *value);
  int read_type_names(TextReader &reader);

  State state_ = State::kStart;
  bool saw_end_ = false;
};

int LpGrammar::test_keywords(TextReader &reader, const char **cursor, bool *line_done) {
  if (state_ == State::kStart) {
    int sense = 0;
    if (!lpread_match_sense(cursor, &sense)) return 0;
    reader.set_sense(sense);
    state_ = State::kObjective;
    std::string label;
    bool found = false;
    return reader.take_label(cursor, &found, &label);
  }
  static const SectionKeyword<State> kSections[] = {
      {"bound[s]", State::kBounds},     {"bin[ary]", State::kBinaries},
      {"bin[aries]", State::kBinaries}, {"gen[erals]", State::kIntegers},
      {"int[egers]", State::kIntegers}, {"sos", State::kSos},
  };
  return lpread_section_keywords(reader, cursor, kSections, &state_, &saw_end_, line_done);
}

int LpGrammar::read_bound_value(TextReader &reader, double *value) {
  if (reader.at_infinity()) {
    *value = reader.read_infinity();
    return 0;
  }
  bool digits = false;
  ZK_CALL(reader.read_value(value, &digits));
  return digits ? 0 : reader.fail();
}

// One bound statement: [value relation] name [free | relation value].
int LpGrammar::read_bound(TextReader &reader) {
  bool leading = false;
  char leading_relation = 0;
  double leading_value = 0.0;
  if (zki_isValue(reader.peek())) {
    ZK_CALL(read_bound_value(reader, &leading_value));
    if (!reader.at_relation()) return reader.fail();
    leading_relation = reader.read_relation();
    if (reader.at_end()) return reader.fail();
    leading = true;
  }
  if (!reader.at_name_start()) return reader.fail();
  int column = -1;
  ZK_CALL(reader.read_name(false, &column));
  if (column < 0) reader.notice("\nBounds: Ignoring unknown variable at line %d.");
  if (leading && column >= 0) {
    if (leading_relation != '>') reader.set_lower(column, leading_value);
    if (leading_relation != '<') reader.set_upper(column, leading_value);
  }
  bool trailing = false;
  if (reader.take_word("free")) {
    if (column >= 0) {
      reader.set_lower(column, -1e30);
      reader.set_upper(column, 1e30);
    }
    trailing = true;
  } else if (reader.at_relation()) {
    char relation = reader.read_relation();
    if (!zki_isValue(reader.peek())) return reader.fail();
    double value = 0.0;
    ZK_CALL(read_bound_value(reader, &value));
    if (column >= 0 && relation != '>') reader.set_upper(column, value);
    if (column >= 0 && relation != '<') reader.set_lower(column, value);
    trailing = true;
  }
  if (!leading && !trailing) return reader.fail();
  reader.skip_blanks();
  return 0;
}

int LpGrammar::read_type_names(TextReader &reader) {
  while (!reader.at_end()) {
    if (!reader.at_name_start()) return reader.fail();
    int column = -1;
    ZK_CALL(reader.read_name(false, &column));
    if (state_ == State::kBinaries) {
      if (column < 0) {
        reader.notice("\nBinaries: Ignoring unknown variable at line %d.");
      } else {
        reader.set_lower(column, 0.0);
        reader.set_upper(column, 1.0);
        reader.set_type(column, 'B');
      }
    } else if (column >= 0) {
      reader.set_type(column, 'I');
    }
    reader.skip_blanks();
  }
  return 0;
}

int LpGrammar::read_line(TextReader &reader, const char *cursor) {
  bool line_done = false;
  ZK_CALL(test_keywords(reader, &cursor, &line_done));
  if (line_done) return 0;
  ZK_CALL(reader.prepare(cursor, true));
  if (reader.at_end()) return 0;
  switch (state_) {
    case State::kStart:
      reader.notice(kLpFormat.unexpected_message);
      return reader.fail();
    case State::kObjective:
      return reader.read_row_tokens(true);
    case State::kConstraints:
      return reader.read_row_tokens(false);
    case State::kBounds:
      while (!reader.at_end()) ZK_CALL(read_bound(reader));
      return 0;
    case State::kIntegers:
    case State::kBinaries:
      return read_type_names(reader);
    case State::kSos:
      reader.notice("\nSOS: Ignoring unknown tags at line %d. ");
      return 0;
    case State::kEnd:
      return 0;
  }
  return 0;
}

int LpGrammar::end_of_text(TextReader &reader) {
  if (state_ == State::kStart) {
    reader.notice(kLpFormat.unexpected_message);
    return reader.fail();
  }
  if (state_ == State::kObjective) return reader.store_objective();
  return reader.row_is_open() ? reader.fail() : 0;
}

int read_lp(SolverModel *model, int mode, const char *source, int64_t length) {
  if (!model_is_valid(model) || !source) return ZKERR_NULL_POINTER;
  LpGrammar grammar;
  return lpread_read_text(model, grammar, mode, source, length);
}

}  // namespace

extern "C" ZK_API int ZKreadLPStream(SolverModel *model, const char *text, int length) {
  return zk_boundary([&]() -> int { return read_lp(model, 1, text, length); });
}

// The file is read whole and then as a stream, so its model is titled like a stream's.
extern "C" ZK_API int ZKreadLPFile(SolverModel *model, const char *path) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !path) return ZKERR_NULL_POINTER;
    std::string text;
    ZK_CALL(lpread_file_text(path, &text));
    if (text.size() > static_cast<size_t>(INT32_MAX)) return ZKERR_OUT_OF_MEMORY;
    return read_lp(model, 1, text.c_str(), static_cast<int64_t>(text.size()));
  });
}
