// The structure pass: one walk over a row's words with a stack of slots (see structure_pass.h).
#include "nlp/structure_pass.h"

#include <algorithm>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "nlp/constant_fold.h"
#include "zunka.h"

namespace {

constexpr int kSyntax = ZKERR_INSTRUCT_SYNTAX_ERROR;
// A sum of pieces over at most this many terms is one piece: one second-order pass over a few
// variables costs less than a pass per piece.
constexpr int32_t kSmallPieceTerms = 8;

}  // namespace

StructurePass::StructurePass(NlpCode *code, bool record_stoc_refs)
    : code_(code), record_stoc_refs_(record_stoc_refs) {
  acc_.assign(code->vars.count, 0.0);
  seen_.assign(code->vars.count, 0);
  in_block_.assign(code->vars.count, 0);
}

int StructurePass::run(int program, const int32_t *words, int32_t begin, int32_t end,
                       RowAnalysis *out) {
  terms_.clear();
  slots_.clear();
  blocks_.clear();
  pattern_vars_.clear();
  pieces_.clear();
  slot_begin_.clear();
  pieces_split_ = true;
  uses_stoc_param_ = false;
  for (int32_t pc = begin; pc < end; ++pc) {
    const int32_t before = faults_below(static_cast<int32_t>(slots_.size()));
    const size_t slots_before = slots_.size();
    const int32_t pc_begin = pc;
    fault_change_ = 0;
    ZK_CALL(step(program, words, end, &pc));
    if (!slots_.empty()) slots_.back().faults_through = before + fault_change_;
    if (record_pattern_) {
      note_slot_begins(slots_before, pc_begin);
      close_pending_piece(pc + 1);
    }
  }
  if (slots_.size() != 1) return kSyntax;
  if (slots_[0].kind != 0) return ZKERR_BAD_STRING_OPERATION;
  if (slots_[0].faults_through > 0) return ZKERR_NUMERIC_INSTABILITY;
  collect(out);
  ZK_CALL(collect_pattern(slots_[0], out));
  collect_pieces(slots_[0], begin, end, out);
  out->uses_stoc_param = uses_stoc_param_;
  return 0;
}

// Runs the instruction at *pc, leaving *pc on its last word.
int StructurePass::step(int program, const int32_t *words, int32_t end, int32_t *pc) {
  const int32_t op = words[*pc];
  if (op == EP_NO_OP) return 0;
  const OpcodeInfo *info = loadnlp_opcode_info(op);
  if (!info) return kSyntax;
  const int32_t first = *pc + 1;
  switch (info->inline_words) {
    case InlineWords::kNone:
      break;
    case InlineWords::kOne:
      if (first >= end) return kSyntax;
      *pc = first;
      break;
    case InlineWords::kTwo:
      if (first + 1 >= end) return kSyntax;
      *pc = first + 1;
      break;
    case InlineWords::kCountedList:
      return push_operand_words(op, words, end, pc);
  }
  const int32_t word = info->inline_words == InlineWords::kNone ? 0 : words[first];
  switch (info->stack_use) {
    case StackUse::kFixed:
      if (op == EP_PUSH_NUM) return push_number(word);
      if (op == EP_PUSH_VAR) return push_variable(word);
      if (op == EP_PUSH_STR) return push_string(word);
      if (op == EP_PUSH_SVAR) return push_stoc_param(program, first, word);
      return apply_fixed(op, info->operands);
    case StackUse::kCounted:
      return apply_counted(op, word);
    case StackUse::kSumProd:
      return apply_sumprod(word, words[first + 1]);
    case StackUse::kTable:
      return apply_table(op, word, info->inline_words == InlineWords::kTwo ? words[first + 1] : 0);
    case StackUse::kVectorPush:
    case StackUse::kNoEffect:
      return 0;
  }
  return kSyntax;
}

// The vector pushes: a count n >= 1, then n operand words, each pushed as its single push.
int StructurePass::push_operand_words(int32_t op, const int32_t *words, int32_t end, int32_t *pc) {
  const int32_t count_at = *pc + 1;
  if (count_at >= end) return kSyntax;
  const int32_t n = words[count_at];
  if (n < 1 || n > end - count_at - 1) return kSyntax;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t word = words[count_at + k];
    int rc = 0;
    if (op == EP_VPUSH_NUM) {
      rc = push_number(word);
    } else if (op == EP_VPUSH_STR) {
      rc = push_string(word);
    } else if (word == kNumZero) {
      push_constant(0.0, 0);
    } else {
      rc = push_variable(word);
    }
    if (rc) return rc;
  }
  *pc = count_at + n;
  return 0;
}

// Pops an operator's operands but the first, at `base`, which holds its result (a shrink, never
// a growth, so no slot is constructed).
void StructurePass::keep_result(int32_t base) {
  slots_.erase(slots_.begin() + base + 1, slots_.end());
}

// The faults of the slots below position `index`.
int32_t StructurePass::faults_below(int32_t index) const {
  return index > 0 ? slots_[index - 1].faults_through : 0;
}

int32_t StructurePass::own_faults(int32_t index) const {
  return slots_[index].faults_through - faults_below(index);
}

void StructurePass::push_constant(double value, int32_t kind) {
  Slot slot{value, -1, -1, kind, false};
  slot.faults_through = faults_below(static_cast<int32_t>(slots_.size()));
  slots_.push_back(slot);
}

int StructurePass::push_number(int32_t operand) {
  bool ok = false;
  double value = loadnlp_number_value(code_, operand, &ok);
  if (!ok) return kSyntax;
  push_constant(value, 0);
  return 0;
}

int StructurePass::push_variable(int32_t operand) {
  if (operand < 0 || operand >= code_->vars.count) return kSyntax;
  const int32_t t = static_cast<int32_t>(terms_.size());
  terms_.push_back(Term{operand, -1, 1.0, false});
  Slot slot{0.0, t, t, 0, false};
  slot.chain_length = 1;
  slot.faults_through = faults_below(static_cast<int32_t>(slots_.size()));
  slots_.push_back(slot);
  return 0;
}

int StructurePass::push_string(int32_t operand) {
  const StringTable &s = code_->strings;
  if (operand < 0 || operand >= s.count) return kSyntax;
  if (!s.values) return ZKERR_STRINGS_NOT_LOADED;
  push_constant(s.values[operand], 1);
  return 0;
}

// A stochastic parameter pushes its core value; its position is entered in the reference table.
int StructurePass::push_stoc_param(int program, int32_t position, int32_t operand) {
  double value = 0.0;
  uses_stoc_param_ = true;
  if (record_stoc_refs_) {
    StocParamRefTable *table = code_->stoc_refs;
    int32_t entry = -1;
    for (int32_t i = 0; table && i < table->count; ++i)
      if (table->entries[i].param == operand) entry = i;
    if (loadnlp_reserve_stoc_refs(&code_->stoc_refs, program, entry)) return ZKERR_OUT_OF_MEMORY;
    table = code_->stoc_refs;
    if (entry < 0) {
      entry = table->count++;
      table->entries[entry].param = operand;
    } else if (loadnlp_reserve_stoc_refs(&code_->stoc_refs, program, entry)) {
      return ZKERR_OUT_OF_MEMORY;
    }
    StocParamRef &ref = table->entries[entry];
    ref.positions[program][ref.pos_count[program]++] = position;
    value = ref.value;
  }
  push_constant(value, 0);
  return 0;
}

// a += sign * b; b's chain is moved onto a's.
void StructurePass::add_into(Slot *a, Slot *b, double sign) {
  if (sign != 1.0) scale(b, sign);
  a->value += b->value;
  a->opaque = a->opaque || b->opaque;
  a->chain_length += b->chain_length;
  if (b->head >= 0) {
    if (a->head < 0) {
      a->head = b->head;
    } else {
      terms_[a->tail].next = b->head;
    }
    a->tail = b->tail;
  }
  if (b->block_head >= 0) {
    if (a->block_head < 0) {
      a->block_head = b->block_head;
    } else {
      blocks_[a->block_tail].next = b->block_head;
    }
    a->block_tail = b->block_tail;
  }
  join_pieces(a, *b);
}

void StructurePass::scale(Slot *s, double factor) {
  if (factor == 0.0) {
    s->value = 0.0;
    s->head = s->tail = -1;
    s->block_head = s->block_tail = -1;
    clear_pieces(s);
    s->chain_length = 0;
    s->opaque = false;
    return;
  }
  s->value *= factor;
  for (int32_t t = s->head; t >= 0; t = terms_[t].next) terms_[t].coef *= factor;
  if (s->piece_head == kPiecePending) return;
  for (int32_t p = s->piece_head; p >= 0; p = pieces_[p].next) pieces_[p].range.weight *= factor;
}

// a *= b: affine when one factor is a constant.
void StructurePass::multiply_into(Slot *a, Slot *b) {
  const int32_t kind = loadnlp_combine_kinds(a->kind, b->kind, EP_MULTIPLY);
  if (is_constant(*a)) {
    const double factor = a->value;
    *a = *b;
    scale(a, factor);
  } else if (is_constant(*b)) {
    scale(a, b->value);
  } else {
    const int32_t first = record_pattern_ ? copy_variables(*a) : -1;
    const int32_t second = record_pattern_ ? copy_variables(*b) : -1;
    add_into(a, b, 1.0);
    mark_inner(a, EP_MULTIPLY);
    if (record_pattern_) add_block(a, first, second);
    make_one_piece(a);
  }
  a->kind = kind;
}

// The operands base .. base + count - 1 become one nonlinear slot at base: every term is marked
// inner, the constant is 0.
void StructurePass::make_nonlinear(int32_t op, int32_t base, int32_t count) {
  Slot &r = slots_[base];
  for (int32_t i = 1; i < count; ++i) {
    r.kind = loadnlp_combine_kinds(r.kind, slots_[base + i].kind, op);
    add_into(&r, &slots_[base + i], 1.0);
  }
  mark_nonlinear(&r, op);
}

// The operator couples every pair of the slot's variables, which covers the pairs its operands
// coupled.
void StructurePass::mark_nonlinear(Slot *r, int32_t op) {
  if (record_pattern_ && r->head >= 0) {
    const int32_t vars = copy_variables(*r);
    r->block_head = r->block_tail = -1;
    add_block(r, vars, -1);
  }
  if (r->head >= 0) {
    make_one_piece(r);
  } else {
    clear_pieces(r);
  }
  mark_inner(r, op);
}

void StructurePass::mark_inner(Slot *r, int32_t op) {
  bool dependent = false;
  for (int32_t t = r->head; t >= 0; t = terms_[t].next) {
    terms_[t].inner = true;
    dependent = true;
  }
  if (dependent) note_opcode(op);
  r->value = 0.0;
  r->opaque = true;
}

// An operator over constants whose value is not computed here.
void StructurePass::make_unknown(int32_t base, int32_t count) {
  Slot &r = slots_[base];
  for (int32_t i = 1; i < count; ++i)
    r.kind = loadnlp_combine_kinds(r.kind, slots_[base + i].kind, EP_PLUS);
  r.value = 0.0;
  r.head = r.tail = -1;
  r.block_head = r.block_tail = -1;
  clear_pieces(&r);
  r.chain_length = 0;
  r.opaque = true;
}

// The slot's variables, each once, appended to pattern_vars_; returns where they begin.
int32_t StructurePass::copy_variables(const Slot &s) {
  const int32_t begin = static_cast<int32_t>(pattern_vars_.size());
  for (int32_t t = s.head; t >= 0; t = terms_[t].next) {
    const int32_t var = terms_[t].var;
    if (in_block_[var]) continue;
    in_block_[var] = 1;
    pattern_vars_.push_back(var);
  }
  for (size_t k = static_cast<size_t>(begin); k < pattern_vars_.size(); ++k)
    in_block_[pattern_vars_[k]] = 0;
  return begin;
}

// Appends the block of the variables copied at `first` (up to `second`, or to the end for a
// clique, second < 0) and, for a product, those copied at `second` (up to the end).
void StructurePass::add_block(Slot *s, int32_t first, int32_t second) {
  const int32_t end = static_cast<int32_t>(pattern_vars_.size());
  const Block block =
      second < 0 ? Block{first, end, -1, -1, -1} : Block{first, second, second, end, -1};
  const int32_t at = static_cast<int32_t>(blocks_.size());
  blocks_.push_back(block);
  if (s->block_head < 0) {
    s->block_head = at;
  } else {
    blocks_[s->block_tail].next = at;
  }
  s->block_tail = at;
}

int StructurePass::collect_pattern(const Slot &s, RowAnalysis *out) {
  std::vector<std::pair<int32_t, int32_t>> &pairs = out->hessian_pairs;
  pairs.clear();
  out->pattern_past_limit = false;
  if (!record_pattern_) return 0;
  int64_t count = 0;
  for (int32_t b = s.block_head; b >= 0; b = blocks_[b].next) {
    const Block &k = blocks_[b];
    const int64_t first = k.first_end - k.first;
    count += k.second < 0 ? first * (first + 1) / 2 : first * (k.second_end - k.second);
    if (count <= max_pattern_pairs_) continue;
    if (refuse_past_limit_) return ZKERR_OUT_OF_MEMORY;
    out->pattern_past_limit = true;
    return 0;
  }
  for (int32_t b = s.block_head; b >= 0; b = blocks_[b].next) add_block_pairs(blocks_[b], &pairs);
  // Blocks met in the order of their variables (a separable sum) come sorted already.
  if (!std::is_sorted(pairs.begin(), pairs.end())) std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return 0;
}

void StructurePass::add_block_pairs(const Block &k,
                                    std::vector<std::pair<int32_t, int32_t>> *pairs) const {
  const auto add = [&](int32_t u, int32_t v) {
    pairs->emplace_back(std::max(u, v), std::min(u, v));
  };
  for (int32_t i = k.first; i < k.first_end; ++i) {
    if (k.second < 0) {
      for (int32_t j = k.first; j <= i; ++j) add(pattern_vars_[i], pattern_vars_[j]);
    } else {
      for (int32_t j = k.second; j < k.second_end; ++j) add(pattern_vars_[i], pattern_vars_[j]);
    }
  }
}

// The slots the step pushed begin at its first word; a vector push's later slots begin inside
// its words, where no range of their own starts. An operator's result begins where its first
// operand does, whose entry stays; entries above the stack are left over and never read.
void StructurePass::note_slot_begins(size_t before, int32_t pc) {
  if (slots_.size() <= before) return;
  slot_begin_.resize(slots_.size());
  slot_begin_[before] = pc;
  std::fill(slot_begin_.begin() + static_cast<std::ptrdiff_t>(before) + 1, slot_begin_.end(), -1);
}

// A non-affine operator's result, now that its last word is known, is the piece from the first
// word of its first operand up to `end`.
void StructurePass::close_pending_piece(int32_t end) {
  if (slots_.empty() || slots_.back().piece_head != kPiecePending) return;
  Slot &s = slots_.back();
  const int32_t begin = slot_begin_[slots_.size() - 1];
  if (begin < 0) pieces_split_ = false;
  const int32_t at = static_cast<int32_t>(pieces_.size());
  pieces_.push_back(Piece{{begin, end, 1.0}, -1, s.block_head, s.block_tail});
  s.piece_head = s.piece_tail = at;
}

// a's pieces followed by b's; a slot that becomes one piece takes in the other's.
void StructurePass::join_pieces(Slot *a, const Slot &b) {
  if (a->piece_head == kPiecePending || b.piece_head < 0) {
    if (b.piece_head == kPiecePending) make_one_piece(a);
    return;
  }
  if (a->piece_head < 0) {
    a->piece_head = b.piece_head;
  } else {
    pieces_[a->piece_tail].next = b.piece_head;
  }
  a->piece_tail = b.piece_tail;
}

// The sum is the step's result, so a slot made one piece here ends with this operator.
void StructurePass::join_small_pieces(Slot *s) {
  if (s->piece_head >= 0 && s->piece_head != s->piece_tail && s->chain_length <= kSmallPieceTerms)
    make_one_piece(s);
}

void StructurePass::collect_pieces(const Slot &s, int32_t begin, int32_t end, RowAnalysis *out) {
  std::vector<HessianPiece> &pieces = out->hessian_pieces;
  pieces.clear();
  out->piece_pairs.clear();
  out->piece_pair_start.clear();
  if (!record_pattern_ || out->hessian_pairs.empty()) return;
  for (int32_t p = s.piece_head; p >= 0 && pieces_split_; p = pieces_[p].next)
    pieces.push_back(pieces_[p].range);
  if (!pieces_split_ || pieces.empty()) pieces.assign(1, HessianPiece{begin, end, 1.0});
  if (pieces.size() > 1) collect_piece_pairs(s, out);
}

void StructurePass::collect_piece_pairs(const Slot &s, RowAnalysis *out) const {
  std::vector<std::pair<int32_t, int32_t>> &pairs = out->piece_pairs;
  out->piece_pair_start.assign(1, 0);
  for (int32_t p = s.piece_head; p >= 0; p = pieces_[p].next) {
    const size_t begin = pairs.size();
    for (int32_t b = pieces_[p].first_block; b >= 0; b = blocks_[b].next) {
      add_block_pairs(blocks_[b], &pairs);
      if (b == pieces_[p].last_block) break;
    }
    if (pairs.size() - begin > 1) {
      std::sort(pairs.begin() + static_cast<std::ptrdiff_t>(begin), pairs.end());
      pairs.erase(std::unique(pairs.begin() + static_cast<std::ptrdiff_t>(begin), pairs.end()),
                  pairs.end());
    }
    out->piece_pair_start.push_back(static_cast<int32_t>(pairs.size()));
  }
}

// A row repeats its operators: the one noted last is tested first.
void StructurePass::note_opcode(int32_t op) {
  if (!used_opcodes_.empty() && used_opcodes_.back() == op) return;
  if (std::find(used_opcodes_.begin(), used_opcodes_.end(), op) == used_opcodes_.end())
    used_opcodes_.push_back(op);
}

int StructurePass::apply_fixed(int32_t op, int operands) {
  if (operands == 0) {
    double value = 0.0;
    loadnlp_fold_constant(op, nullptr, 0, &value);
    push_constant(value, 0);
    return 0;
  }
  if (static_cast<int32_t>(slots_.size()) < operands) return kSyntax;
  const int32_t base = static_cast<int32_t>(slots_.size()) - operands;
  Slot &a = slots_[base];
  bool all_constant = true;
  for (int i = 0; i < operands; ++i) all_constant = all_constant && is_constant(slots_[base + i]);
  switch (op) {
    case EP_PLUS:
    case EP_MINUS:
      a.kind = loadnlp_combine_kinds(a.kind, slots_[base + 1].kind, op);
      add_into(&a, &slots_[base + 1], op == EP_MINUS ? -1.0 : 1.0);
      join_small_pieces(&a);
      break;
    case EP_MULTIPLY:
      multiply_into(&a, &slots_[base + 1]);
      break;
    case EP_DIVIDE:
    case EP_POWER: {
      const Slot &b = slots_[base + 1];
      const bool affine =
          !all_constant && is_constant(b) &&
          (op == EP_DIVIDE ? b.value != 0.0 && std::abs(b.value) >= 5e-15 : b.value == 1.0);
      if (affine) {
        a.kind = loadnlp_combine_kinds(a.kind, b.kind, op);
        if (op == EP_DIVIDE) scale(&a, 1.0 / b.value);
        break;
      }
      if (op == EP_DIVIDE && is_constant(b) && std::abs(b.value) < 5e-15) {
        ++fault_change_;
        make_unknown(base, operands);
        break;
      }
      if (!all_constant) {
        make_nonlinear(op, base, operands);
        break;
      }
      [[fallthrough]];
    }
    default:
      if (op == EP_POSATE) break;
      if (op == EP_NEGATE || op == EP_PERCENT) {
        scale(&a, op == EP_NEGATE ? -1.0 : 0.01);
        break;
      }
      if (op == EP_IF && is_constant(a)) {
        // Any non-zero condition, NaN included, selects the first branch.
        const bool first = !(std::abs(a.value) == 0.0);
        fault_change_ -= own_faults(base + (first ? 2 : 1));
        const int32_t kind = a.kind == 0 ? slots_[base + (first ? 1 : 2)].kind : -1;
        a = slots_[base + (first ? 1 : 2)];
        a.kind = kind;
        break;
      }
      if (!all_constant) {
        make_nonlinear(op, base, operands);
        break;
      }
      fold_args_.clear();
      for (int i = 0; i < operands; ++i) fold_args_.push_back(slots_[base + i].value);
      double value = 0.0;
      if (!loadnlp_fold_constant(op, fold_args_.data(), operands, &value)) {
        make_unknown(base, operands);
        break;
      }
      for (int i = 1; i < operands; ++i)
        a.kind = operands == 2 ? loadnlp_combine_kinds(a.kind, slots_[base + i].kind, op)
                               : (slots_[base + i].kind == 0 ? a.kind : -1);
      a.value = value;
  }
  keep_result(base);
  return 0;
}

// EP_USER, EP_SUM, EP_AVG, EP_MIN, EP_MAX, EP_NPV, EP_VAND, EP_VOR, EP_VMULT, EP_MULTINV.
int StructurePass::apply_counted(int32_t op, int32_t n) {
  const bool pairwise = op == EP_VAND || op == EP_VOR || op == EP_VMULT;
  if (pairwise && n < 2) return 0;
  if (n < 1 || n > static_cast<int32_t>(slots_.size())) return kSyntax;
  if (op == EP_MULTINV && (n < 5 || n % 2 == 0)) return kSyntax;
  const int32_t base = static_cast<int32_t>(slots_.size()) - n;
  if (op == EP_SUM || op == EP_AVG) {
    for (int32_t i = n - 1; i > 0; --i) {
      Slot &lower = slots_[base + i - 1];
      lower.kind = loadnlp_combine_kinds(lower.kind, slots_[base + i].kind, EP_SUM);
      add_into(&lower, &slots_[base + i], 1.0);
    }
    if (op == EP_AVG) scale(&slots_[base], 1.0 / n);
  } else if (op == EP_VMULT) {
    for (int32_t i = n - 1; i > 0; --i) multiply_into(&slots_[base + i - 1], &slots_[base + i]);
  } else if ((op == EP_MIN || op == EP_MAX) && n == 1) {
    return 0;
  } else {
    bool all_constant = op != EP_USER;
    for (int32_t i = 0; i < n; ++i) all_constant = all_constant && is_constant(slots_[base + i]);
    fold_args_.clear();
    for (int32_t i = 0; i < n; ++i) fold_args_.push_back(slots_[base + i].value);
    double value = 0.0;
    if (!all_constant) {
      bool dependent = false;
      for (int32_t i = 0; i < n; ++i) dependent = dependent || !is_constant(slots_[base + i]);
      if (dependent) {
        make_nonlinear(op, base, n);
      } else {
        make_unknown(base, n);
      }
    } else if (loadnlp_fold_constant(op, fold_args_.data(), n, &value)) {
      make_unknown(base, n);
      slots_[base].opaque = false;
      slots_[base].value = value;
    } else {
      make_unknown(base, n);
    }
  }
  keep_result(base);
  return 0;
}

// EP_SUMPROD: k vectors of m values; the sum over i of the products of the i-th values.
int StructurePass::apply_sumprod(int32_t length, int32_t vectors) {
  const int64_t operands = static_cast<int64_t>(length) * vectors;
  if (length < 1 || vectors < 1 || operands > static_cast<int64_t>(slots_.size())) return kSyntax;
  const int32_t base = static_cast<int32_t>(slots_.size() - operands);
  for (int32_t i = 0; i < length; ++i)
    for (int32_t j = 1; j < vectors; ++j)
      multiply_into(&slots_[base + i], &slots_[base + j * length + i]);
  for (int32_t i = length - 1; i > 0; --i) {
    Slot &lower = slots_[base + i - 1];
    lower.kind = loadnlp_combine_kinds(lower.kind, slots_[base + i].kind, EP_SUM);
    add_into(&lower, &slots_[base + i], 1.0);
  }
  keep_result(base);
  return 0;
}

// EP_SUMIF (criterion, m range values, m sum values) and EP_VLOOKUP (key, m table entries, m
// results; flag 0 exact match, 1 the result before the first entry above the key). With
// constant keys the selection is known and the result is the selected operands' sum.
int StructurePass::apply_table(int32_t op, int32_t length, int32_t flag) {
  const int64_t operands = 2 * static_cast<int64_t>(length) + 1;
  if (length < 1 || operands > static_cast<int64_t>(slots_.size())) return kSyntax;
  if (op == EP_VLOOKUP && flag != 0 && flag != 1) return kSyntax;
  const int32_t base = static_cast<int32_t>(slots_.size() - operands);
  bool keys_constant = true;
  for (int32_t i = 0; i <= length; ++i)
    keys_constant = keys_constant && is_constant(slots_[base + i]);
  if (!keys_constant) {
    make_nonlinear(op, base, static_cast<int32_t>(operands));
    keep_result(base);
    return 0;
  }
  const double key = slots_[base].value;
  Slot result{0.0, -1, -1, 0, false};
  if (op == EP_SUMIF) {
    for (int32_t i = 1; i <= length; ++i)
      if (loadnlp_constants_equal(slots_[base + i].value, key))
        add_into(&result, &slots_[base + length + i], 1.0);
  } else {
    int32_t pick = -1;  // index 1 .. m of the chosen result, 0 for the default 1e30
    for (int32_t i = 1; i <= length && pick < 0; ++i) {
      const double entry = slots_[base + i].value;
      if (flag == 0 && loadnlp_constants_equal(entry, key)) pick = i;
      if (flag == 1 && loadnlp_constant_less(key, entry)) pick = i - 1;
    }
    if (pick < 0) pick = flag == 1 ? length : 0;
    if (pick == 0) {
      result.value = 1e30;
    } else {
      result = slots_[base + length + pick];
    }
  }
  slots_[base] = result;
  keep_result(base);
  return 0;
}

// Sums the chain of slot 0 per variable; a variable marked inner anywhere is nonlinear.
void StructurePass::collect(RowAnalysis *out) {
  const Slot &s = slots_[0];
  out->constant = s.value;
  out->nonlinear = s.opaque;
  out->lin_vars.clear();
  out->lin_coefs.clear();
  out->nl_vars.clear();
  out->nl_coefs.clear();
  touched_.clear();
  for (int32_t t = s.head; t >= 0; t = terms_[t].next) {
    const Term &term = terms_[t];
    if (!seen_[term.var]) touched_.push_back(term.var);
    seen_[term.var] |= term.inner ? 3 : 1;
    if (!term.inner) acc_[term.var] += term.coef;
  }
  for (int32_t var : touched_) {
    if (seen_[var] & 2) {
      out->nl_vars.push_back(var);
      out->nl_coefs.push_back(acc_[var]);
    } else if (acc_[var] != 0.0) {
      out->lin_vars.push_back(var);
      out->lin_coefs.push_back(acc_[var]);
    }
    acc_[var] = 0.0;
    seen_[var] = 0;
  }
}
