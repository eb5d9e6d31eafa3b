// The reader of the library's own text format .ztx (ZKreadZUNKAFile, ZKreadZUNKAStream): its
// grammar over the reading kit (lpread.h). The format, as lpwrite.cpp writes it:
//
//   MINIMIZE | MAXIMIZE          any leading part of the word from three letters, any case; an
//                                optional "TITLE <text>" line may come before it
//      +3. x                     objective terms: a number and a column name, one per line
//      +10                       a number alone: the objective constant
//   SUBJECT TO                   (also "st", "s.t.", "such that")
//   c1)   +1. x                  a constraint: its label before ")", its terms, then the line
//      +1. y                     with the relation and the right-hand side
//      < 4
//   END
//   FREE x                       bound lines: a free column,
//   SLB x -5                     a lower bound,
//   SUB x 10                     an upper bound;
//   INT x                        type lines: a binary column (bounds 0 and 1),
//   GIN y                        a general integer column (bounds kept)
//
// Comments start with "!". Names begin with a letter or one of "#$%&(:,;?@_'`{}~ and a double
// quote, and end at a blank or one of +-<>=!).
#include <cstdint>

#include "core/error_path.h"
#include "io/lpread.h"
#include "model/handle_check.h"
#include "zunka.h"

namespace {

const TextFormat kZtxFormat = {
    '!',
    ')',
    "\"#$%&(:,.;?@_'`{}~",
    " \t\n\r+-<>=!)",
    "\nZTX stream is too short.",
    "\nProcessed %d lines in ZUNKA format.",
    "\nUnexpected or missing token. Invalid ZUNKA format. ",
};

class ZtxGrammar : public TextGrammar {
 public:
  const TextFormat &format() const override { return kZtxFormat; }
  bool saw_end() const override { return saw_end_; }
  int read_line(TextReader &reader, const char *cursor) override;
  int end_of_text(TextReader &reader) override;

 private:
  enum class State {
    kStart,
    kTitle,
    kObjective,
    kConstraints,
    kInt,
    kGin,
    kSlb,
    kSub,
    kFree,
    kItemDone,
    kEnd
  };
  int test_keywords(TextReader &reader, const char **cursor, bool *line_done);
  int read_item(TextReader &reader);
  int unexpected(TextReader &reader) {
    reader.notice(kZtxFormat.unexpected_message);
    return reader.fail();
  }

  State state_ = State::kStart;
  bool saw_end_ = false;
};

int ZtxGrammar::test_keywords(TextReader &reader, const char **cursor, bool *line_done) {
  if (state_ == State::kStart || state_ == State::kTitle) {
    int sense = 1;
    if (lpread_match_sense(cursor, &sense)) {
      reader.set_sense(sense);
      state_ = State::kObjective;
      std::string label;
      bool found = false;
      return reader.take_label(cursor, &found, &label);
    }
    if (lpread_match_keyword(cursor, "title")) state_ = State::kTitle;
    return 0;
  }
  static const SectionKeyword<State> kSections[] = {{"free", State::kFree},
                                                    {"int", State::kInt},
                                                    {"gin", State::kGin},
                                                    {"slb", State::kSlb},
                                                    {"sub", State::kSub}};
  return lpread_section_keywords(reader, cursor, kSections, &state_, &saw_end_, line_done);
}

// One name of a bound or type line, and its value for SLB and SUB.
int ZtxGrammar::read_item(TextReader &reader) {
  if (!reader.at_name_start()) return reader.fail();
  int column = -1;
  ZK_CALL(reader.read_name(false, &column));
  if (state_ == State::kSlb || state_ == State::kSub) {
    reader.skip_blanks();
    if (!zki_isValue(reader.peek())) return reader.fail();
    double value = 0.0;
    bool digits = false;
    ZK_CALL(reader.read_value(&value, &digits));
    if (!digits) return reader.fail();
    if (column >= 0 && state_ == State::kSlb) reader.set_lower(column, value);
    if (column >= 0 && state_ == State::kSub) reader.set_upper(column, value);
  }
  if (column < 0) {
    if (state_ == State::kInt) reader.notice("\nINT: Ignoring unknown variable at line %d.");
    if (state_ == State::kSlb) reader.notice("\nSLB: Ignoring unknown variable at line %d.");
    if (state_ == State::kSub) reader.notice("\nSUB: Ignoring unknown variable at line %d.");
    if (state_ == State::kFree) reader.notice("\nFREE: Ignoring unknown variable at line %d.");
    // An unknown name in these leaves the state as it is, for the next line.
    if (state_ == State::kSlb || state_ == State::kSub || state_ == State::kFree) {
      reader.read_rest();
      return 0;
    }
  } else if (state_ == State::kInt) {
    reader.set_lower(column, 0.0);
    reader.set_upper(column, 1.0);
    reader.set_type(column, 'B');
  } else if (state_ == State::kGin) {
    reader.set_type(column, 'I');
  } else if (state_ == State::kFree) {
    reader.set_lower(column, -1e30);
    reader.set_upper(column, 1e30);
  }
  state_ = State::kItemDone;
  reader.skip_blanks();
  return 0;
}

int ZtxGrammar::read_line(TextReader &reader, const char *cursor) {
  bool line_done = false;
  ZK_CALL(test_keywords(reader, &cursor, &line_done));
  if (line_done) return 0;
  const bool keeps_blanks = state_ == State::kSlb || state_ == State::kSub;
  ZK_CALL(reader.prepare(cursor, !keeps_blanks, state_ == State::kTitle));
  if (reader.at_end()) return 0;
  switch (state_) {
    case State::kStart:
    case State::kItemDone:
      return unexpected(reader);
    case State::kTitle: {
      std::string rest = reader.read_rest();
      if (!reader.has_title()) reader.set_title(rest);
      return 0;
    }
    case State::kObjective:
      return reader.read_row_tokens(true);
    case State::kConstraints:
      return reader.read_row_tokens(false);
    case State::kEnd:
      return 0;
    default:
      while (!reader.at_end()) {
        if (state_ == State::kItemDone) return unexpected(reader);
        ZK_CALL(read_item(reader));
      }
      return 0;
  }
}

int ZtxGrammar::end_of_text(TextReader &reader) {
  if (state_ == State::kStart || state_ == State::kTitle) return unexpected(reader);
  if (state_ == State::kObjective) return reader.store_objective();
  return reader.row_is_open() ? reader.fail() : 0;
}

int read_ztx(SolverModel *model, int mode, const char *source, int64_t length) {
  if (!model_is_valid(model) || !source) return ZKERR_NULL_POINTER;
  ZtxGrammar grammar;
  return lpread_read_text(model, grammar, mode, source, length);
}

}  // namespace

extern "C" ZK_API int ZKreadZUNKAFile(SolverModel *model, const char *path) {
  return zk_boundary([&]() -> int { return read_ztx(model, 0, path, -1); });
}

extern "C" ZK_API int ZKreadZUNKAStream(SolverModel *model, const char *text, int length) {
  return zk_boundary([&]() -> int { return read_ztx(model, 1, text, length); });
}
