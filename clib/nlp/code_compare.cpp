// The expression equality of code ranges (see code_compare.h): a walk over both ranges at once,
// one instruction at a time.
#include "nlp/code_compare.h"

#include <cstring>

#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_write.h"

namespace {

struct Range {
  const int32_t *code;
  int32_t at;
  int32_t end;

  // Skips EP_NO_OP words; false when the range is exhausted.
  bool fetch() {
    while (at < end && code[at] == EP_NO_OP) ++at;
    return at < end;
  }
  int32_t word(int32_t k) const { return at + k < end ? code[at + k] : EP_NO_OP; }
  int32_t op() const { return code[at]; }
  void skip_instruction() { at += linearz_instruction_words(code, at, end); }
};

double number_value(const CodeTables &t, int32_t operand) {
  return linearz_table_number(t.numbers, t.constants, operand);
}

bool same_number(const CodeTables &t, int32_t a, int32_t b) {
  return number_value(t, a) == number_value(t, b);  // a NaN is never equal
}

bool same_string(const CodeTables &t, int32_t a, int32_t b) {
  if (a == b) return true;
  const StringTable *s = t.strings;
  if (s == nullptr || a < 0 || b < 0 || a >= s->count || b >= s->count) return false;
  if (s->values) return s->values[a] == s->values[b];
  return s->text && std::strcmp(s->text + s->text_offset[a], s->text + s->text_offset[b]) == 0;
}

// Element by element comparison of two vector pushes of equal opcode.
bool same_vector(const CodeTables &t, const Range &a, const Range &b) {
  const int32_t n = a.word(1);
  if (n != b.word(1) || a.at + 2 + n > a.end || b.at + 2 + n > b.end) return false;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t x = a.word(2 + k), y = b.word(2 + k);
    const bool same = a.op() == EP_VPUSH_NUM   ? same_number(t, x, y)
                      : a.op() == EP_VPUSH_STR ? same_string(t, x, y)
                                               : x == y;
    if (!same) return false;
  }
  return true;
}

bool same_instruction(const CodeTables &t, const Range &a, const Range &b) {
  const int32_t op = a.op();
  switch (op) {
    case EP_PUSH_NUM:
      return same_number(t, a.word(1), b.word(1));
    case EP_PUSH_STR:
      return same_string(t, a.word(1), b.word(1));
    case EP_VPUSH_NUM:
    case EP_VPUSH_VAR:
    case EP_VPUSH_STR:
      return same_vector(t, a, b);
    default:
      break;
  }
  if (linearz_is_sumprod_vlookup(op)) return a.word(2) == b.word(2);
  if (linearz_takes_one_operand(op)) return a.word(1) == b.word(1);
  return true;
}

// The exponent that EP_SQR (2) or EP_SQRT (0.5) stands for; 0 for any other opcode.
double power_of(int32_t op) {
  return op == EP_SQR ? 2.0 : op == EP_SQRT ? 0.5 : 0.0;
}

// When `a` stands at EP_SQR or EP_SQRT and `b` at the push of the same exponent followed (after
// any EP_NO_OP words) by EP_POWER, moves both past the matched words.
bool match_power_form(const CodeTables &t, Range *a, Range *b) {
  const double p = power_of(a->op());
  if (p == 0.0 || b->op() != EP_PUSH_NUM || number_value(t, b->word(1)) != p) return false;
  Range after = *b;
  after.at += 2;
  if (!after.fetch() || after.op() != EP_POWER) return false;
  a->at += 1;
  b->at = after.at + 1;
  return true;
}

bool walk_same(const CodeTables &t, Range a, Range b) {
  bool same = true;
  for (;;) {
    const bool more_a = a.fetch(), more_b = b.fetch();
    if (!more_a || !more_b) return same && more_a == more_b;
    if (a.op() == b.op()) {
      const bool vector = linearz_is_vector_push(a.op());
      if (!same_instruction(t, a, b)) {
        if (!vector) return false;
        same = false;  // a vector that differs ends the comparison only after it
      }
      a.skip_instruction();
      b.skip_instruction();
      continue;
    }
    if (!match_power_form(t, &a, &b) && !match_power_form(t, &b, &a)) return false;
  }
}

// The whole-range form: a push of two words and EP_SQR (EP_SQRT) against the same push, the
// exponent and EP_POWER, word for word.
bool whole_power_form(const CodeTables &t, const int32_t *s, int32_t bs, int32_t es,
                      const int32_t *l, int32_t bl, int32_t el) {
  if (es - bs != 3 || el - bl != 5) return false;
  const double p = power_of(s[bs + 2]);
  return p != 0.0 && s[bs] == l[bl] && s[bs + 1] == l[bl + 1] && l[bl + 2] == EP_PUSH_NUM &&
         number_value(t, l[bl + 3]) == p && l[bl + 4] == EP_POWER;
}

}  // namespace

int convexr_same_code(const CodeTables &tables, const int32_t *a, int32_t begin_a, int32_t end_a,
                      const int32_t *b, int32_t begin_b, int32_t end_b) {
  if (walk_same(tables, Range{a, begin_a, end_a}, Range{b, begin_b, end_b})) return 1;
  return whole_power_form(tables, a, begin_a, end_a, b, begin_b, end_b) ||
         whole_power_form(tables, b, begin_b, end_b, a, begin_a, end_a);
}

int32_t convexr_defined_var(const InstructionList *list, int32_t row, int32_t *expression_end) {
  const int32_t b = list->row_begin[row], e = list->row_end[row];
  if (e - b < 3 || list->code[e - 3] != EP_PUSH_VAR || list->code[e - 1] != EP_MINUS) return -1;
  if (expression_end) *expression_end = e - 3;
  return list->code[e - 2];
}

int convexr_find_same_row(const CodeTables &tables, const InstructionList *rows,
                          const int32_t *code, int32_t begin, int32_t end, int32_t *var) {
  *var = -1;
  for (int32_t row = 0; row < rows->num_rows; ++row) {
    int32_t expression_end = 0;
    const int32_t v = convexr_defined_var(rows, row, &expression_end);
    if (v >= 0 && convexr_same_code(tables, rows->code, rows->row_begin[row], expression_end, code,
                                    begin, end)) {
      *var = v;
      return 0;
    }
  }
  return 0;
}
