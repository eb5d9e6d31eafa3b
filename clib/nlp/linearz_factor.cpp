// Common-factor extraction and grouping of sum terms (see linearz_factor.h).
#include "nlp/linearz_factor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

int linearz_size_counters(VarCounters *counters, int32_t count) {
  if (count <= counters->count) return 0;
  int32_t *values = counters->values;
  if (mem_realloc_ints(&values, static_cast<uint64_t>(count), __FILE__, __LINE__))
    return ZKERR_OUT_OF_MEMORY;
  std::fill(values + counters->count, values + count, 0);
  counters->values = values;
  counters->count = count;
  return 0;
}

void linearz_free_counters(VarCounters *counters) {
  std::free(counters->values);
  *counters = VarCounters{};
}

namespace {

// A factor: the entries [first, last] of a term code.
struct Factor {
  int32_t first;
  int32_t last;
};

// The factors of the entries [begin, end) of `code`: runs between factor ends (the operand entry
// of a number literal is no factor end).
std::vector<Factor> factors_of(const TermCode &code, int32_t begin, int32_t end) {
  std::vector<Factor> factors;
  int32_t first = -1;
  for (int32_t e = begin; e < end; ++e) {
    const int32_t entry = code.entries[e];
    if (entry == kTermFactorEnd) {
      if (first >= 0) factors.push_back({first, e - 1});
      first = -1;
      continue;
    }
    if (first < 0) first = e;
    if (entry == kTermNumber && e + 1 < end) ++e;
  }
  if (first >= 0) factors.push_back({first, end - 1});
  return factors;
}

// One operand of a pair: its factors and what the extraction needs to know of them.
struct Operand {
  const TermCode *code;
  std::vector<Factor> factors;
  std::vector<bool> used;
  bool negative;
  bool zero;
  bool written_sum;
};

bool is_zero_factor(const WorkCode &work, const SlotWriteContext &context, const TermCode &code,
                    const Factor &f) {
  const int32_t entry = code.entries[f.first];
  if (entry == kTermNumber) return f.last == f.first + 1 && code.entries[f.last] == kNumZero;
  if (f.last != f.first || entry < 0 || work.words[entry] != EP_PUSH_NUM) return false;
  return linearz_table_number(context.numbers, context.constants, work.words[entry + 1]) == 0.0;
}

Operand operand_of(const TermModel &m, const SlotWriteContext &context, int k, int32_t term) {
  const TermTable &terms = m.operand_terms[k];
  const TermCode &code = m.operand_code[k];
  Operand o{&code, factors_of(code, terms.first[term], linearz_term_end(&terms, &code, term)),
            {},    terms.sign[term] == kTermSignMinus,
            false, false};
  o.used.assign(o.factors.size(), false);
  o.zero = o.factors.size() == 1 && is_zero_factor(m.work, context, code, o.factors[0]);
  for (const Factor &f : o.factors) {
    const int32_t last = code.entries[f.last];
    o.written_sum |= last == kTermPlus || last == kTermMinus;
  }
  return o;
}

// Two instruction positions that read the same: equal opcode and operand words, numbers by
// value.
bool same_instruction(const WorkCode &work, const SlotWriteContext &context, int32_t p, int32_t q) {
  const int32_t *w = work.words;
  if (w[p] != w[q]) return false;
  if (w[p] == EP_PUSH_NUM)
    return linearz_table_number(context.numbers, context.constants, w[p + 1]) ==
           linearz_table_number(context.numbers, context.constants, w[q + 1]);
  const int32_t words = linearz_instruction_words(w, p, work.count);
  for (int32_t k = 1; k < words; ++k)
    if (w[p + k] != w[q + k]) return false;
  return true;
}

bool is_common(const WorkCode &work, const SlotWriteContext &context, const Operand &a,
               const Factor &fa, const Operand &b, const Factor &fb) {
  if (fa.last - fa.first != fb.last - fb.first) return false;
  const int32_t *ea = a.code->entries, *eb = b.code->entries;
  if (fa.first == fa.last) {
    const int32_t p = ea[fa.first], q = eb[fb.first];
    if (p < 0 || q < 0) return false;
    const int32_t op = work.words[p];
    if (op != EP_PUSH_VAR && op != EP_PI && op != EP_FALSE && op != EP_TRUE) return false;
    return same_instruction(work, context, p, q);
  }
  bool pushes_variable = false;
  for (int32_t i = 0; i <= fa.last - fa.first; ++i) {
    const int32_t p = ea[fa.first + i], q = eb[fb.first + i];
    if (p == kTermNumber || q == kTermNumber) {
      // A literal number: the same code and the same operand.
      if (p != q || eb[fb.first + i + 1] != ea[fa.first + i + 1]) return false;
      ++i;
      continue;
    }
    if (p < 0 || q < 0) {
      if (p != q) return false;
      continue;
    }
    if (!same_instruction(work, context, p, q)) return false;
    pushes_variable |= work.words[p] == EP_PUSH_VAR;
  }
  return pushes_variable;
}

// Appends to the main term code.
struct TermWriter {
  TermCode *out;

  int entry(int32_t e) { return linearz_add_term_entry(out, e); }
  int literal(int32_t number) {
    ZK_CALL(entry(kTermNumber));
    return entry(number);
  }
  int factor(const Operand &o, const Factor &f) {
    for (int32_t e = f.first; e <= f.last; ++e) ZK_CALL(entry(o.code->entries[e]));
    return 0;
  }
  // The operand's factors as separate factors of the term, then -1 when `negative`.
  int as_factors(const Operand &o, bool negative) {
    for (const Factor &f : o.factors) {
      ZK_CALL(factor(o, f));
      ZK_CALL(entry(kTermFactorEnd));
    }
    if (!negative) return 0;
    ZK_CALL(literal(kNumMinusOne));
    return entry(kTermFactorEnd);
  }
  // The code of the operand's factors not used as common factors, as part of one factor: their
  // product, times -1 when negative; the number 1 (or -1) when none is left.
  int as_code(const Operand &o) {
    int32_t written = 0;
    for (size_t k = 0; k < o.factors.size(); ++k) {
      if (o.used[k]) continue;
      ZK_CALL(factor(o, o.factors[k]));
      if (written++ > 0) ZK_CALL(entry(kTermMultiply));
    }
    if (written == 0) return literal(o.negative ? kNumMinusOne : kNumOne);
    if (!o.negative) return 0;
    ZK_CALL(literal(kNumMinusOne));
    return entry(kTermMultiply);
  }
  // A +- B as one factor.
  int written_sum(const Operand &a, const Operand &b, int32_t op) {
    ZK_CALL(as_code(a));
    ZK_CALL(as_code(b));
    ZK_CALL(entry(op == EP_MINUS ? kTermMinus : kTermPlus));
    return entry(kTermFactorEnd);
  }
};

// The common factors of A and B, each matched with the first unused factor of B that equals it.
// In report mode the search stops at the first.
int32_t match_common_factors(const WorkCode &work, const SlotWriteContext &context, bool report,
                             Operand *a, Operand *b) {
  int32_t common = 0;
  for (size_t i = 0; i < a->factors.size(); ++i) {
    for (size_t j = 0; j < b->factors.size(); ++j) {
      if (b->used[j] || !is_common(work, context, *a, a->factors[i], *b, b->factors[j])) continue;
      a->used[i] = b->used[j] = true;
      ++common;
      break;
    }
    if (report && common > 0) break;
  }
  return common;
}

// Without a common factor: A +- B, or the one operand that is not zero (negated for 0 - B), or 0.
int write_uncombined(TermWriter *w, const Operand &a, const Operand &b, int32_t op) {
  if (a.zero && b.zero) {
    ZK_CALL(w->literal(kNumZero));
    return w->entry(kTermFactorEnd);
  }
  if (a.zero) return w->as_factors(b, b.negative != (op == EP_MINUS));
  if (b.zero) return w->as_factors(a, a.negative);
  return w->written_sum(a, b, op);
}

}  // namespace

int linearz_factor_term_pair(TermModel *model, const SlotWriteContext &context, int kind, int32_t a,
                             int32_t b, int32_t op, int *flag) {
  Operand first = operand_of(*model, context, 0, a);
  Operand second = operand_of(*model, context, 1, b);
  const bool report = kind == kTermPassReport;
  const bool search = !(flag && *flag == 1) && !first.factors.empty() && !second.factors.empty() &&
                      !first.written_sum && !second.written_sum && !first.zero && !second.zero;
  const int32_t common =
      search ? match_common_factors(model->work, context, report, &first, &second) : 0;
  if (flag) *flag = common > 0 ? (report ? 1 : common) : 0;
  if (report) return 0;
  const int32_t entries = model->code.last;
  TermWriter w{&model->code};
  int rc = 0;
  if (common > 0) {
    for (size_t k = 0; k < first.factors.size() && !rc; ++k) {
      if (!first.used[k]) continue;
      rc = w.factor(first, first.factors[k]);
      if (!rc) rc = w.entry(kTermFactorEnd);
    }
    if (!rc) rc = w.written_sum(first, second, op);
  } else {
    rc = write_uncombined(&w, first, second, op);
  }
  if (rc) {
    model->code.last = entries;
    if (flag) *flag = 0;
    return rc;
  }
  model->operand_terms[0].sign[a] = kTermSignPlus;
  model->operand_terms[1].sign[b] = kTermSignPlus;
  return 0;
}

namespace {

// The variables that occur as a single-factor push in the term (each once).
void term_variables(const WorkCode &work, const TermCode &code, int32_t begin, int32_t end,
                    std::vector<int32_t> *vars) {
  vars->clear();
  for (const Factor &f : factors_of(code, begin, end)) {
    const int32_t entry = code.entries[f.first];
    if (f.first != f.last || entry < 0 || work.words[entry] != EP_PUSH_VAR) continue;
    const int32_t v = work.words[entry + 1];
    if (v >= 0 && std::find(vars->begin(), vars->end(), v) == vars->end()) vars->push_back(v);
  }
}

// Whether variable v occurs as a single factor in term t of copy k.
bool term_holds(const TermModel &m, int k, int32_t t, int32_t v) {
  std::vector<int32_t> vars;
  const TermTable &terms = m.operand_terms[k];
  const TermCode &code = m.operand_code[k];
  term_variables(m.work, code, terms.first[t], linearz_term_end(&terms, &code, t), &vars);
  return std::find(vars.begin(), vars.end(), v) != vars.end();
}

int move_term(TermModel *m, int k, int32_t t, std::vector<bool> *moved) {
  const TermTable &terms = m->operand_terms[k];
  const TermCode &code = m->operand_code[k];
  ZK_CALL(linearz_add_term(&m->terms, &m->code, terms.sign[t]));
  const int32_t end = linearz_term_end(&terms, &code, t);
  for (int32_t e = terms.first[t]; e < end; ++e)
    ZK_CALL(linearz_add_term_entry(&m->code, code.entries[e]));
  (*moved)[static_cast<size_t>(t)] = true;
  return 0;
}

}  // namespace

int linearz_group_sum_terms(TermModel *model, int kind, VarCounters *marks, VarCounters *counts,
                            int *out) {
  // Count, per variable, the terms of both operands in which it occurs.
  std::vector<int32_t> vars, touched;
  for (int k = 0; k < 2; ++k) {
    const TermTable &terms = model->operand_terms[k];
    const TermCode &code = model->operand_code[k];
    for (int32_t t = 0; t <= terms.last; ++t) {
      term_variables(model->work, code, terms.first[t], linearz_term_end(&terms, &code, t), &vars);
      for (int32_t v : vars) {
        ZK_CALL(linearz_size_counters(marks, v + 1));
        ZK_CALL(linearz_size_counters(counts, v + 1));
        if (!marks->values[v]) {
          marks->values[v] = 1;
          touched.push_back(v);
        }
        ++counts->values[v];
      }
    }
  }
  int32_t h = 0, m = -1;
  for (int32_t v : touched) {
    const int32_t c = counts->values[v];
    if (c > h || (c == h && v < m)) {
      h = c;
      m = v;
    }
    marks->values[v] = counts->values[v] = 0;  // both counters are clear between calls
  }
  if (h < 2) h = 0;
  if (out) *out = h;
  if (kind == kTermPassReport) return 0;
  std::vector<bool> moved[2] = {
      std::vector<bool>(static_cast<size_t>(model->operand_terms[0].last + 1), false),
      std::vector<bool>(static_cast<size_t>(model->operand_terms[1].last + 1), false)};
  for (int pass = h > 0 ? 0 : 1; pass < 2; ++pass) {
    for (int k = 0; k < 2; ++k) {
      for (int32_t t = 0; t <= model->operand_terms[k].last; ++t) {
        if (moved[k][static_cast<size_t>(t)]) continue;
        if (pass == 0 && !term_holds(*model, k, t, m)) continue;
        ZK_CALL(move_term(model, k, t, &moved[k]));
      }
    }
  }
  return 0;
}
