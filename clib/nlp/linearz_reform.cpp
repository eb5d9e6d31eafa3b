// The reformulation row rewriter: its walk, its pass schedule and the writing of its rows (see
// linearz_reform.h).
#include "nlp/linearz_reform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/error_path.h"
#include "model/callback_dispatch.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_expand.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_rewrite.h"
#include "nlp/linearz_slots.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

// The time and interrupt check runs once per this many instructions.
constexpr int32_t kInstructionsPerCheck = 100;
// Rows of more terms whose most frequent variable is in at most two of them stop after a
// factoring pass that found nothing: a further grouping would gain little.
constexpr int32_t kManyTerms = 200;
constexpr int32_t kFewOccurrences = 2;
// The schedule cannot be shown to end for every row (a grouping may find a variable that no
// factoring pass can pull out, over and over), so the passes of a row are capped. A factoring
// pass pulls out one common factor, so a row needing more passes than this keeps the rest of
// its products as they were.
constexpr int32_t kMaxPasses = 64;

enum class Pass { kFirst, kGrouping, kFactoring, kFinal, kReport };

// The slot writer's mode for the operands of a product in each pass.
int product_write_mode(Pass pass) {
  switch (pass) {
    case Pass::kFirst:
      return kSlotWriteReuse;
    case Pass::kGrouping:
      return kSlotWritePolynomial;
    case Pass::kFinal:
      return kSlotWriteMerge;
    default:
      return kSlotWritePlain;
  }
}

bool is_rejected(int32_t word) {
  return word < kFirstOpcode || word > kLastOpcode || word == EP_TRUNC ||
         linearz_is_vector_push(word);
}

}  // namespace

int linearz_check_time(SolverModel *model, const PackedTimeStamp &start) {
  double limit = -1;
  ZK_CALL(model_get_double_param(model, ZK_DPARAM_GOP_TIMLIM, &limit));
  const int answer = callback_dispatch(model, start, limit, kLocGlobal, 0);
  if (answer < 0) return ZKERR_USER_INTERRUPT;
  if (answer == kDispatchTimeLimit) return ZKERR_TIME_LIMIT;
  return 0;
}

namespace {

class RowRewriter {
 public:
  RowRewriter(SolverModel *model, InstructionList *list, int32_t row, int mode, ReformWork *work,
              InstructionList *temporaries)
      : model_(model),
        list_(list),
        row_(row),
        mode_(mode),
        work_(work),
        m_(&work->terms),
        context_{&model->nlp_code->numbers, model->nlp_code->constants, &model->nlp_code->vars,
                 temporaries},
        start_(work->start) {}

  int run(int *report);

 private:
  int32_t &top() { return m_->stack.top; }
  const int32_t *words() const { return m_->work.words; }

  int walk(int32_t begin, int32_t end);
  int step(int32_t at);
  int leaf(int32_t at);
  void flip_top();
  int sum(int32_t at);
  int combine_pair(int32_t op);
  int product(int32_t at);
  int write_operand(int32_t slot, int copy);
  void report_power();
  int exponent_is_whole(int32_t exponent_slot, int32_t at, bool *whole);
  int operation(int32_t at, int32_t operands);
  void merge(int32_t lowest, int32_t at);
  void collapse_slot(int32_t slot, int32_t cut);
  int write_row_as_one_term();
  int emit(bool merge_repeats, int32_t *from);
  int next_pass(bool *stop);
  int write_into_list(int32_t from);
  void move_polynomial_flag();

  SolverModel *model_;
  InstructionList *list_;
  int32_t row_;
  int mode_;
  ReformWork *work_;
  TermModel *m_;
  SlotWriteContext context_;
  PackedTimeStamp start_;

  Pass pass_ = Pass::kFirst;
  bool factored_ = false;
  bool grouped_ = false;
  bool changed_ = false;
  bool rewritten_ = false;
  bool report_hit_ = false;  // a report pass found a grouping: the answer is 1
  int32_t largest_term_ = 0;
  int32_t largest_frequency_ = 0;
  int32_t instructions_ = 0;
  std::vector<int32_t> slot_last_;  // per slot, its last instruction
};

int RowRewriter::leaf(int32_t at) {
  ZK_CALL(linearz_add_term(&m_->terms, &m_->code, kTermSignPlus));
  ZK_CALL(linearz_add_term_entry(&m_->code, at));
  ZK_CALL(linearz_push_sum_slot(m_, m_->terms.last, at, words()[at] == EP_PUSH_VAR ? 1 : 0));
  slot_last_[static_cast<size_t>(top())] = at;
  return 0;
}

void RowRewriter::flip_top() {
  const int32_t end = linearz_slot_end(&m_->stack, &m_->terms, top());
  for (int32_t k = m_->stack.first_term[top()]; k < end; ++k) m_->terms.sign[k] ^= 1;
}

// The slots from `lowest` to the top become one slot whose last instruction is at `at`.
void RowRewriter::merge(int32_t lowest, int32_t at) {
  int32_t flag = 0;
  for (int32_t s = lowest; s <= top(); ++s) flag = std::max(flag, m_->origin.second[s]);
  top() = lowest;
  m_->origin.second[lowest] = flag;
  slot_last_[static_cast<size_t>(lowest)] = at;
}

// After the writer wrote the top slot `slot` from entry cut + 1 on: the slot is one plus term.
void RowRewriter::collapse_slot(int32_t slot, int32_t cut) {
  const int32_t term = m_->stack.first_term[slot];
  m_->terms.last = term;
  m_->terms.first[term] = cut + 1;
  m_->terms.sign[term] = kTermSignPlus;
}

// Both operands of a first or factoring pass are single terms: one term for their sum, with the
// common factors pulled out.
int RowRewriter::combine_pair(int32_t op) {
  const int32_t below = top() - 1;
  const int32_t first = m_->stack.first_term[below];
  m_->code.last = m_->terms.first[first] - 1;
  m_->terms.last = first - 1;
  ZK_CALL(linearz_add_term(&m_->terms, &m_->code, kTermSignPlus));
  int flag = factored_ ? 1 : 0;
  ZK_CALL(linearz_factor_term_pair(m_, context_, 0, 0, 0, op, &flag));
  if (flag > 0) factored_ = changed_ = true;
  return 0;
}

int RowRewriter::sum(int32_t at) {
  if (top() < 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t op = words()[at];
  if (op == EP_MINUS &&
      (pass_ == Pass::kGrouping || pass_ == Pass::kFinal || pass_ == Pass::kReport))
    flip_top();
  if (pass_ != Pass::kFinal) {
    largest_term_ = std::max(largest_term_, m_->terms.last);
    const int32_t below = top() - 1;
    ZK_CALL(linearz_copy_slot_terms(m_, top(), 1));
    ZK_CALL(linearz_copy_slot_terms(m_, below, 0));
    const bool single_terms = m_->operand_terms[0].last == 0 && m_->operand_terms[1].last == 0;
    if (pass_ == Pass::kReport) {
      int h = 0;
      ZK_CALL(linearz_group_sum_terms(m_, kTermPassReport, &work_->counters[0], &work_->counters[1],
                                      &h));
      if (h > 0) report_hit_ = true;
    } else if (pass_ == Pass::kGrouping) {
      const int32_t first = m_->stack.first_term[below];
      m_->code.last = m_->terms.first[first] - 1;
      m_->terms.last = first - 1;
      int h = 0;
      ZK_CALL(linearz_group_sum_terms(m_, 0, &work_->counters[0], &work_->counters[1], &h));
      if (h > 0) {
        grouped_ = true;
        largest_frequency_ = std::max(largest_frequency_, static_cast<int32_t>(h));
      }
    } else if (single_terms) {
      // A first or factoring pass holds one term per slot; anything else is left as a plain sum.
      ZK_CALL(combine_pair(op));
    } else if (op == EP_MINUS) {
      flip_top();
    }
  }
  merge(top() - 1, at);
  return 0;
}

// Writes slot `slot` (the top or the one below it) as one operand, unless the pass is not the
// first and the operand is itself a product, whose factors then stay; the slot's term then goes
// into operand copy `copy`.
int RowRewriter::write_operand(int32_t slot, int copy) {
  const bool keep =
      pass_ != Pass::kFirst && words()[slot_last_[static_cast<size_t>(slot)]] == EP_MULTIPLY;
  // The slots above were copied already: the slot becomes the top one, its terms and entries the
  // last ones.
  const int32_t saved_top = top();
  if (slot < top()) {
    const int32_t above = m_->stack.first_term[slot + 1];
    m_->code.last = m_->terms.first[above] - 1;
    m_->terms.last = above - 1;
  }
  top() = slot;
  if (!keep) {
    const int32_t cut = m_->terms.first[m_->stack.first_term[slot]] - 1;
    int changed = 0;
    ZK_CALL(linearz_write_slot_terms(m_, context_, cut, 1, product_write_mode(pass_), &changed));
    if (changed && pass_ == Pass::kGrouping) rewritten_ = true;
    collapse_slot(slot, cut);
    ZK_CALL(linearz_add_term_entry(&m_->code, kTermFactorEnd));
  }
  ZK_CALL(linearz_copy_slot_terms(m_, slot, copy));
  top() = saved_top;
  return 0;
}

int RowRewriter::product(int32_t at) {
  if (top() < 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t below = top() - 1;
  ZK_CALL(write_operand(top(), 1));
  ZK_CALL(write_operand(below, 0));
  const int32_t first = m_->stack.first_term[below];
  m_->code.last = m_->terms.first[first] - 1;
  m_->terms.last = first - 1;
  const int32_t sign = (m_->operand_terms[0].sign[0] + m_->operand_terms[1].sign[0]) % 2;
  ZK_CALL(linearz_add_term(&m_->terms, &m_->code, sign));
  ZK_CALL(linearz_multiply_terms(m_, context_, 0, 0));
  merge(below, at);
  return 0;
}

// A report pass reads a power of a whole exponent of at least 0 as its base: x^2 counts x.
void RowRewriter::report_power() {
  const int32_t below = top() - 1;
  const int32_t term = m_->stack.first_term[below];
  const int32_t from = m_->origin.start[below], to = m_->origin.start[top()];
  m_->terms.last = term;
  m_->code.last = m_->terms.first[term] - 1;
  top() = below;
  for (int32_t p = from; p < to; p += linearz_instruction_words(words(), p, to))
    if (words()[p] != EP_NO_OP) linearz_add_term_entry(&m_->code, p);
}

// Whether the exponent (the slot `exponent_slot` up to the power at `at`) is a whole number, of
// at least 1 in the first pass and of at least 0 in a report pass: evaluated at the start point on
// the model's constraint program, whose code is extended for the call and restored after it.
int RowRewriter::exponent_is_whole(int32_t exponent_slot, int32_t at, bool *whole) {
  *whole = false;
  if (m_->origin.second[exponent_slot] != 0) return 0;
  InstructionList *cons = model_->nlp_code->lists[1];
  const int32_t length = cons->code_len;
  int rc = linearz_append_code(words(), cons, m_->origin.start[exponent_slot], at);
  double value = 0;
  if (!rc) {
    const LoadedForEvaluation loaded(model_);
    rc = executenlp_run(model_, 1, 1, -1, 0, length, cons->code_len, model_->nlp_code->vars.start,
                        nullptr, nullptr, &value, nullptr, nullptr, nullptr);
  }
  cons->code_len = length;
  ZK_CALL(rc);
  const double least = pass_ == Pass::kFirst ? 1 : 0;
  *whole = std::isfinite(value) && value == std::floor(value) && value >= least;
  return 0;
}

// Any other operator of `operands` operands: its operands written, the operator appended, one
// plus term.
int RowRewriter::operation(int32_t at, int32_t operands) {
  if (operands < 1 || operands > top() + 1) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  const int32_t op = words()[at];
  if (op == EP_POWER && pass_ == Pass::kReport) {
    bool whole = false;
    const int32_t exponent = top();
    if (words()[m_->origin.start[exponent]] == EP_PUSH_NUM && m_->origin.start[exponent] + 2 == at)
      ZK_CALL(exponent_is_whole(exponent, at, &whole));
    if (whole) {
      report_power();
      return 0;
    }
  }
  int mode =
      pass_ == Pass::kGrouping || pass_ == Pass::kFinal ? kSlotWritePolynomial : kSlotWriteMerge;
  if (pass_ == Pass::kFirst && op == EP_POWER && m_->origin.second[top() - 1] == 1) {
    bool whole = false;
    ZK_CALL(exponent_is_whole(top(), at, &whole));
    if (whole) mode = kSlotWritePower;
  }
  const int32_t lowest = top() - operands + 1;
  const int32_t cut = m_->terms.first[m_->stack.first_term[lowest]] - 1;
  int changed = 0;
  ZK_CALL(linearz_write_slot_terms(m_, context_, cut, operands, mode, &changed));
  if (changed && mode == kSlotWritePolynomial) rewritten_ = true;
  collapse_slot(lowest, cut);
  const bool expanded = pass_ == Pass::kFirst && mode == kSlotWritePower && changed;
  if (!expanded) ZK_CALL(linearz_add_term_entry(&m_->code, at));
  merge(lowest, at);
  return 0;
}

int RowRewriter::step(int32_t at) {
  const int32_t word = words()[at];
  if (linearz_is_push(word)) return leaf(at);
  switch (word) {
    case EP_NEGATE:
      if (top() < 0) return ZKERR_INSTRUCT_SYNTAX_ERROR;
      flip_top();
      return 0;
    case EP_POSATE:
      return top() < 0 ? ZKERR_INSTRUCT_SYNTAX_ERROR : 0;
    case EP_USRCOD:
      return 0;
    case EP_PLUS:
    case EP_MINUS:
      return sum(at);
    case EP_MULTIPLY:
      return product(at);
    default:
      return operation(at, linearz_operator_operands(words(), at));
  }
}

int RowRewriter::walk(int32_t begin, int32_t end) {
  linearz_reset_terms(m_);
  bool seen = false;
  for (int32_t at = begin; at < end;) {
    const int32_t word = words()[at];
    if (word == EP_NO_OP) {
      ++at;
      continue;
    }
    if (++instructions_ % kInstructionsPerCheck == 0) ZK_CALL(linearz_check_time(model_, start_));
    if (is_rejected(word)) return ZKERR_INSTRUCT_SYNTAX_ERROR;
    if (static_cast<size_t>(top() + 2) > slot_last_.size())
      slot_last_.resize(static_cast<size_t>(top() + 2) * 2);
    seen = true;
    ZK_CALL(step(at));
    if (report_hit_) return 0;
    at += linearz_instruction_words(words(), at, end);
  }
  if (seen && top() != 0) return ZKERR_INSTRUCT_SYNTAX_ERROR;
  return 0;
}

// At the end of a grouping pass the whole row is written once more, rewriting polynomials, as
// one term.
int RowRewriter::write_row_as_one_term() {
  const int32_t cut = m_->terms.first[m_->stack.first_term[0]] - 1;
  SlotWriteContext plain = context_;
  plain.temp_defs = nullptr;
  int changed = 0;
  ZK_CALL(linearz_write_slot_terms(m_, plain, cut, 1, kSlotWritePolynomial, &changed));
  if (changed) rewritten_ = true;
  collapse_slot(0, cut);
  return 0;
}

// Writes the row's terms at the end of the working code from *from on, repeated factors as
// squares and powers when `merge_repeats` (the last pass, and a factoring pass that extracted
// nothing).
int RowRewriter::emit(bool merge_repeats, int32_t *from) {
  *from = m_->work.count;
  if (top() < 0) return 0;
  SlotWriteContext plain = context_;
  plain.temp_defs = nullptr;
  return linearz_write_slot_terms(m_, plain, m_->code.last, 1,
                                  merge_repeats ? kSlotWriteMerge : kSlotWritePlain, nullptr);
}

int RowRewriter::next_pass(bool *stop) {
  *stop = false;
  if (pass_ == Pass::kFirst) {
    pass_ = mode_ == kReformReport ? Pass::kReport : Pass::kGrouping;
    factored_ = grouped_ = false;
    largest_term_ = largest_frequency_ = 0;
    return 0;
  }
  if (factored_) {
    if (grouped_) {
      grouped_ = false;
    } else {
      changed_ = true;
      factored_ = false;
    }
    pass_ = Pass::kFactoring;
  } else if (grouped_) {
    grouped_ = false;
    pass_ = Pass::kFactoring;
  } else if (pass_ == Pass::kFactoring) {
    if (largest_term_ > kManyTerms && largest_frequency_ <= kFewOccurrences) {
      *stop = true;
    } else {
      pass_ = Pass::kGrouping;
      largest_term_ = largest_frequency_ = 0;
    }
  } else if (pass_ == Pass::kGrouping) {
    pass_ = Pass::kFinal;
    largest_term_ = largest_frequency_ = 0;
  } else {
    *stop = true;
  }
  return 0;
}

// Appends the written row [from, count) of the working code to the list as the row's new code,
// every temporary replaced by its definition.
int RowRewriter::write_into_list(int32_t from) {
  const int32_t begin = list_->code_len;
  const InstructionList *temporaries = context_.temp_defs;
  const int32_t end = m_->work.count;
  for (int32_t at = from; at < end;) {
    const int32_t words_here = linearz_instruction_words(words(), at, end);
    const int32_t v = words()[at] == EP_PUSH_VAR ? words()[at + 1] : -1;
    if (v >= temporaries->num_blank) {
      ZK_CALL(linearz_expand_definition(temporaries, list_, context_.numbers, v,
                                        kDefinitionsOfTemporaries));
    } else {
      ZK_CALL(linearz_append_code(words(), list_, at, at + words_here));
    }
    at += words_here;
  }
  list_->row_begin[row_] = begin;
  list_->row_end[row_] = list_->code_len;
  list_->row_len[row_] = list_->code_len - begin;
  return 0;
}

// A polynomial rewrite without a factor extracted: the row loses the mark, and the row it was
// copied from (its origin holds that row + 2) gets it.
void RowRewriter::move_polynomial_flag() {
  if (!rewritten_ || changed_) return;
  list_->row_flags[row_] &= ~kRowPolynomialRewritten;
  const int32_t source = list_->row_origin[row_] - 2;
  if (source >= 0 && source < list_->num_rows) list_->row_flags[source] |= kRowPolynomialRewritten;
}

int RowRewriter::run(int *report) {
  const int32_t begin = list_->row_begin[row_], end = list_->row_end[row_];
  const int32_t c0 = m_->work.count;
  int32_t from_word = begin, to_word = end;
  for (int32_t passes = 1;; ++passes) {
    ZK_CALL(walk(from_word, to_word));
    if (pass_ == Pass::kReport || report_hit_) {
      if (report) *report = changed_ || report_hit_ ? 1 : 0;
      m_->work.count = c0;
      return 0;
    }
    if (pass_ == Pass::kGrouping && top() == 0) ZK_CALL(write_row_as_one_term());
    // The row is written as the pass that walked it asks; the schedule reads that pass.
    const bool merge_repeats = pass_ == Pass::kFactoring && !factored_;
    bool stop = false;
    ZK_CALL(next_pass(&stop));
    if (passes >= kMaxPasses) stop = true;
    int32_t from = 0;
    ZK_CALL(emit(stop || merge_repeats, &from));
    if (stop) {
      ZK_CALL(write_into_list(from));
      m_->work.count = c0;
      move_polynomial_flag();
      if (report) *report = changed_ ? 1 : 0;
      return 0;
    }
    // The next pass walks the written row, moved to the start of this call's region.
    const int32_t n = m_->work.count - from;
    std::memmove(m_->work.words + c0, m_->work.words + from,
                 sizeof(int32_t) * static_cast<size_t>(n));
    m_->work.count = c0 + n;
    from_word = c0;
    to_word = c0 + n;
  }
}

}  // namespace

int linearz_reform_row(SolverModel *model, InstructionList *list, int32_t row, int mode,
                       ReformWork *work, int *report) {
  if (report) *report = 0;
  if (list->row_end[row] - list->row_begin[row] > kReformMaxRowWords)
    return mode == kReformRewrite ? linearz_copy_work_row(&work->terms, list, row) : 0;
  InstructionList *temporaries = nullptr;
  ZK_CALL(linearz_make_temp_defs(model->nlp_code->vars.count, &temporaries));
  const int32_t saved[4] = {list->row_begin[row], list->row_end[row], list->row_len[row],
                            list->code_len};
  const int32_t work_count = work->terms.work.count;
  NumberTable &numbers = model->nlp_code->numbers;
  const int32_t saved_numbers[2] = {numbers.count, numbers.count_added};
  int rc = RowRewriter(model, list, row, mode, work, temporaries).run(report);
  loadnlp_free_instruction_list(&temporaries);
  work->terms.work.count = work_count;
  if (mode == kReformReport) {
    list->row_begin[row] = saved[0];
    list->row_end[row] = saved[1];
    list->row_len[row] = saved[2];
    list->code_len = saved[3];
    // The numbers the passes wrote belong to code that is not kept.
    numbers.count = saved_numbers[0];
    numbers.count_added = saved_numbers[1];
  }
  if (rc && report) *report = 0;
  return rc;
}
