// The Lagrangian Hessian of instruction-list models (see lagrangian_hessian.h).
#include "nlp/lagrangian_hessian.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <utility>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/derivative_index.h"
#include "nlp/derivative_records.h"
#include "nlp/execute_instruct.h"
#include "nlp/instruct_routines.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/row_structure.h"
#include "nlp/structure_pass.h"
#include "zunka.h"

namespace {

// The pairs of the rows' Hessians together, each counted in every row that couples it: a
// pattern past this (a row dense over some 2,800 variables) would take hundreds of megabytes
// before the solver's own copies and factors, and is refused.
constexpr int64_t kMaxPatternPairs = 4000000;

// Rows of the pattern: the objective, then the constraints.
int32_t pattern_rows(const NlpCode *c) {
  return c->lists[0]->num_rows + c->lists[1]->num_rows;
}

// Objective rows come first in the pattern numbering, so with one objective i = 0 gives program 0,
// row 0, and i = 3 gives program 1, row 2.
void program_row(const NlpCode *c, int32_t i, int *program, int *r) {
  const int32_t objectives = c->lists[0]->num_rows;
  *program = i < objectives ? 0 : 1;
  *r = i < objectives ? i : i - objectives;
}

// The pieces a row's second derivatives are computed by. A row of one piece is computed whole
// (its pass keeps the row's caches); the pieces of a split row must give back exactly the row's
// pairs, or the row is computed whole after all. Piece k's pairs are pairs[start[k]] up to
// pairs[start[k + 1]].
struct RowPieces {
  std::vector<HessianPiece> ranges;  // begin -1: the whole row
  // Borrowed from the RowAnalysis that split_row was given, so it dangles once that row is
  // analysed again or destroyed.
  const std::pair<int32_t, int32_t> *pairs = nullptr;
  // One element longer than ranges, so that start[k + 1] exists for the last piece.
  std::vector<int32_t> start;
};

// The fast path applies when piece_pairs is strictly ascending: no adjacent pair is equal or out
// of order. Otherwise two pieces may share a pair. Pieces listing (2,1),(2,2) and (2,2),(3,2) join
// to (2,1),(2,2),(3,2), and that union must equal the row's own pairs.
bool pieces_cover_row(const RowAnalysis &row) {
  // Pieces over variables in the row's order (a separable sum) list the row's pairs as they are.
  if (std::adjacent_find(row.piece_pairs.begin(), row.piece_pairs.end(),
                         std::greater_equal<>()) == row.piece_pairs.end())
    return row.piece_pairs == row.hessian_pairs;
  std::vector<std::pair<int32_t, int32_t>> joined = row.piece_pairs;
  std::sort(joined.begin(), joined.end());
  joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
  return joined == row.hessian_pairs;
}

void split_row(const RowAnalysis &row, RowPieces *out) {
  if (row.hessian_pieces.size() > 1 && pieces_cover_row(row)) {
    out->ranges = row.hessian_pieces;
    out->pairs = row.piece_pairs.data();
    out->start = row.piece_pair_start;
    return;
  }
  // A begin of -1 is what piece_second_order tests to run the whole row, and weight 1.0 leaves the
  // row's multiplier unchanged.
  out->ranges.assign(1, HessianPiece{-1, -1, 1.0});
  out->pairs = row.hessian_pairs.data();
  out->start = {0, static_cast<int32_t>(row.hessian_pairs.size())};
}

// The variables of a piece's pairs [first, last), each once and ascending: every variable the
// piece uses nonlinearly, as each is coupled with itself or another.
void add_piece_vars(const std::pair<int32_t, int32_t> *first,
                    const std::pair<int32_t, int32_t> *last, LagrangianPattern *p) {
  // Sorting and removing duplicates start here, so the lists of earlier pieces, already delimited
  // by var_start, stay as they are.
  const size_t begin = p->vars.size();
  for (const std::pair<int32_t, int32_t> *pair = first; pair != last; ++pair)
    p->vars.insert(p->vars.end(), {pair->first, pair->second});
  std::sort(p->vars.begin() + static_cast<std::ptrdiff_t>(begin), p->vars.end());
  p->vars.erase(std::unique(p->vars.begin() + static_cast<std::ptrdiff_t>(begin), p->vars.end()),
                p->vars.end());
  p->var_start.push_back(static_cast<int32_t>(p->vars.size()));
}

// The code a pattern is made from, in the order LagrangianPattern::Source holds it: sink.words
// and sink.values take each part.
template <typename Sink>
void visit_source(const NlpCode *c, Sink *sink) {
  for (const InstructionList *list : c->lists) {
    // The counts go ahead of the arrays they measure, so lists of different lengths already differ
    // here, before their contents are compared.
    const int32_t counts[2] = {list->num_rows, list->code_len};
    sink->words(counts, 2);
    sink->words(list->code, list->code_len);
    sink->words(list->row_begin, list->num_rows);
    sink->words(list->row_end, list->num_rows);
    sink->words(list->row_nonlinear, list->num_rows);
  }
  // A count of -1 tells a missing string table from one that is present with no entries.
  const int32_t tables[3] = {c->numbers.count, c->strings.values ? c->strings.count : -1,
                             c->vars.count};
  sink->words(tables, 3);
  sink->values(c->numbers.values, c->numbers.count);
  sink->values(c->constants, kConstantBlockSize);
  if (c->strings.values) sink->values(c->strings.values, c->strings.count);
}

struct SourceCopy {
  LagrangianPattern::Source *out;
  void words(const int32_t *w, int32_t n) { out->words.insert(out->words.end(), w, w + n); }
  void values(const double *v, int32_t n) {
    // Resizing first and copying bytes keeps the exact bit patterns that SourceMatch later
    // compares. The n > 0 test keeps memcpy from being handed a null pointer for an empty table.
    const size_t at = out->values.size();
    out->values.resize(at + static_cast<size_t>(n));
    if (n > 0) std::memcpy(out->values.data() + at, v, static_cast<size_t>(n) * sizeof(double));
  }
};

// Compares bit for bit, without a copy.
struct SourceMatch {
  const LagrangianPattern::Source &held;
  size_t word_at = 0, value_at = 0;
  bool same = true;
  void words(const int32_t *w, int32_t n) {
    const size_t k = static_cast<size_t>(n);
    // Once same is false it stays false and no more memory is read. The length test stands before
    // memcmp, and word_at advances just past words that were compared, so the unsigned subtraction
    // cannot wrap.
    same = same && held.words.size() - word_at >= k &&
           (k == 0 || std::memcmp(held.words.data() + word_at, w, k * sizeof(int32_t)) == 0);
    word_at += same ? k : 0;
  }
  void values(const double *v, int32_t n) {
    const size_t k = static_cast<size_t>(n);
    // Comparing bytes means that 0.0 and -0.0 count as a change, while a NaN with the same bits
    // counts as equal.
    same = same && held.values.size() - value_at >= k &&
           (k == 0 || std::memcmp(held.values.data() + value_at, v, k * sizeof(double)) == 0);
    value_at += same ? k : 0;
  }
};

void describe_source(const NlpCode *c, LagrangianPattern::Source *out) {
  *out = {};
  SourceCopy copy{out};
  visit_source(c, &copy);
  // Set after both vectors are filled, as pattern_current trusts the copy as soon as held is true.
  out->held = true;
}

// Agreement on the words visited is not enough: the held source must also be used up. If the code
// supplies 40 matching words and 50 are held, the pattern belongs to longer code and is rejected.
bool pattern_current(const NlpCode *c, const LagrangianPattern &p) {
  if (!p.source.held) return false;
  SourceMatch match{p.source};
  visit_source(c, &match);
  return match.same && match.word_at == p.source.words.size() &&
         match.value_at == p.source.values.size();
}

// The pattern grows in a local recorder and reaches the code through keep at the end, so an error
// from any row's pass returns without storing a partial pattern.
int build_pattern(NlpCode *c) {
  StructurePass pass(c, false);
  RowAnalysis row;
  LagrangianPatternRecorder recorder;
  for (int32_t i = 0; i < pattern_rows(c); ++i) {
    int program = 0, r = 0;
    program_row(c, i, &program, &r);
    const InstructionList *list = c->lists[program];
    if (!list->row_nonlinear[r]) continue;
    // Armed again for each row, because the pairs added so far reduce what the next row may use.
    recorder.arm(&pass, true);
    ZK_CALL(pass.run(program, list->code, list->row_begin[r], list->row_end[r], &row));
    recorder.add(i, row);
  }
  recorder.keep(c);
  return 0;
}

// One second-order pass over piece k at x: its result block and row variable list are current.
int piece_second_order(SolverModel *model, const LagrangianPattern &p, size_t k, const double *x) {
  int program = 0, r = 0;
  program_row(model->nlp_code, p.piece_row[k], &program, &r);
  if (p.piece_begin[k] < 0) return executenlp_row_second_order(model, program, r, x);
  // The variable list has to be set before the run: the result block is laid out by positions in
  // this list, and visit_piece_pairs finds its values through the same positions.
  devhescal_set_range_varlist(model->nlp_code, program, p.piece_begin[k], p.piece_end[k],
                              p.vars.data() + p.var_start[k], p.var_start[k + 1] - p.var_start[k]);
  return executenlp_run(model, 4, program, -1, 2, p.piece_begin[k], p.piece_end[k], x, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

// f(e, second derivative) for each pair e of piece k whose variables the pass just run listed.
template <typename Visit>
void visit_piece_pairs(const NlpCode *c, const LagrangianPattern &p, size_t k, Visit f) {
  const RowVarLists &lists = *c->row_var_lists;
  const double *block = c->row_deriv->data.data();
  for (int32_t e = p.pair_start[k]; e < p.pair_start[k + 1]; ++e) {
    // The map turns a model variable into its position in the current pass's list; a negative
    // position means the pass did not list it, and the pair is then left out.
    const int32_t a = lists.map[p.pairs[e].first], b = lists.map[p.pairs[e].second];
    if (a < 0 || b < 0) continue;
    // The block is addressed with the larger position first, whatever order the pair's variables
    // have in the list: positions 0 and 2 are read as (2, 0).
    f(e, block[deriv_second(lists.count, std::max(a, b), std::min(a, b))]);
  }
}

// The point must match in each coordinate with no tolerance, since the stored derivatives hold for
// that point alone. An empty piece array means that no check is on record.
bool at_checked_point(const NlpCode *c, const LagrangianPattern::Checked &held, const double *x) {
  const size_t n = static_cast<size_t>(c->vars.count);
  return !held.piece.empty() && held.point.size() == n &&
         std::equal(held.point.begin(), held.point.end(), x);
}

int add_lagrangian_values(SolverModel *model, const double *x, const double *u, double *values) {
  NlpCode *c = model->nlp_code;
  LagrangianPattern &p = c->row_deriv->lagrangian;
  // The record is moved out and cleared before use, so it serves one call at most, and a call at
  // another point discards it too.
  const LagrangianPattern::Checked held = std::move(p.checked);
  p.checked = {};
  const bool checked = at_checked_point(c, held, x);
  const int32_t objectives = c->lists[0]->num_rows;
  for (size_t k = 0; k < p.piece_row.size(); ++k) {
    const int32_t i = p.piece_row[k];
    // With one objective, pattern row 0 reads u[0] and pattern row 3 (constraint 2) reads u[3];
    // with none, pattern row 0 is constraint 0 and reads u[1].
    const double w = u[i < objectives ? 0 : i - objectives + 1] * p.piece_weight[k];
    // A zero weight also means that no pass is run, so a domain fault in such a row does not fail
    // the call.
    if (p.pair_start[k] == p.pair_start[k + 1] || w == 0.0) continue;
    // A piece that met a domain fault during the check has no mark here, so its pass runs again
    // below and returns the error if its weight is nonzero.
    if (checked && held.piece[k]) {
      for (int32_t e = p.pair_start[k]; e < p.pair_start[k + 1]; ++e)
        if (held.listed[e]) values[p.entry[e]] += w * held.second[e];
      continue;
    }
    ZK_CALL(piece_second_order(model, p, k, x));
    // Values are added, not assigned, since pairs of several pieces or rows can share one entry.
    // If a later pass fails, the contributions made so far remain in the array.
    visit_piece_pairs(c, p, k, [&](int32_t e, double d) { values[p.entry[e]] += w * d; });
  }
  return 0;
}

int check_pieces(SolverModel *model, const double *x) {
  NlpCode *c = model->nlp_code;
  LagrangianPattern &p = c->row_deriv->lagrangian;
  LagrangianPattern::Checked &held = p.checked;
  held.point.assign(x, x + c->vars.count);
  held.piece.assign(p.piece_row.size(), 0);
  held.listed.assign(p.pairs.size(), 0);
  held.second.assign(p.pairs.size(), 0.0);
  for (size_t k = 0; k < p.piece_row.size(); ++k) {
    // The multipliers are not known yet, so a piece is skipped for its own zero weight or for
    // having no pairs, but not for a row weight.
    if (p.pair_start[k] == p.pair_start[k + 1] || p.piece_weight[k] == 0.0) continue;
    const int rc = piece_second_order(model, p, k, x);
    // The piece stays unmarked and the check goes on, so a fault at this point alone does not make
    // the model uncomputable.
    if (rc == kEvalDomainFault) continue;
    if (rc != 0) return rc;
    held.piece[k] = 1;
    visit_piece_pairs(c, p, k, [&](int32_t e, double d) {
      held.listed[e] = 1;
      held.second[e] = d;
    });
  }
  return 0;
}

}  // namespace

bool executenlp_serves_lagrangian(const SolverModel *model) {
  return model->nlp_code && model->nlp_code->lists[0] && model->nlp_code->lists[1] &&
         model->hessdc_cb == reinterpret_cast<ModelRoutine>(executenlp_hesscalc);
}

// Both start arrays open with 0, so piece k spans start[k] to start[k + 1] from the first piece
// on.
LagrangianPattern LagrangianPatternRecorder::start_pattern() {
  LagrangianPattern p;
  p.pair_start.assign(1, 0);
  p.var_start.assign(1, 0);
  return p;
}

void LagrangianPatternRecorder::arm(StructurePass *pass, bool refuse_past_limit) const {
  // If earlier rows recorded 1,500,000 pairs, this row may add up to 2,500,000.
  pass->record_hessian_pattern(kMaxPatternPairs - static_cast<int64_t>(pattern_.pairs.size()),
                               refuse_past_limit);
}

void LagrangianPatternRecorder::check(const RowAnalysis &row) {
  // Once set, the flag stays set: add and keep then do nothing, and the next request builds the
  // pattern itself.
  dropped_ = dropped_ || row.pattern_past_limit || row.uses_stoc_param;
}

void LagrangianPatternRecorder::add(int32_t i, const RowAnalysis &row) {
  if (dropped_ || row.hessian_pairs.empty()) return;
  LagrangianPattern *p = &pattern_;
  RowPieces pieces;
  split_row(row, &pieces);
  for (size_t k = 0; k < pieces.ranges.size(); ++k) {
    const std::pair<int32_t, int32_t> *first = pieces.pairs + pieces.start[k];
    const std::pair<int32_t, int32_t> *last = pieces.pairs + pieces.start[k + 1];
    for (const std::pair<int32_t, int32_t> *at = first; at != last; ++at) {
      const std::pair<int32_t, int32_t> &pair = *at;
      // The next free entry number is offered, and a pair seen before keeps its old one. If (3,1)
      // became entry 0 in the first row, meeting it again adds to pairs and entry, with entry 0,
      // but not to rows and cols.
      const auto [it, added] = entry_of_.emplace(pair, static_cast<int32_t>(p->rows.size()));
      if (added) {
        p->rows.push_back(pair.first);
        p->cols.push_back(pair.second);
      }
      p->pairs.push_back(pair);
      p->entry.push_back(it->second);
    }
    p->piece_row.push_back(i);
    p->piece_begin.push_back(pieces.ranges[k].begin);
    p->piece_end.push_back(pieces.ranges[k].end);
    p->piece_weight.push_back(pieces.ranges[k].weight);
    p->pair_start.push_back(static_cast<int32_t>(p->pairs.size()));
    add_piece_vars(first, last, p);
  }
}

void LagrangianPatternRecorder::keep(NlpCode *code) {
  if (dropped_) return;
  LagrangianPattern &held = devhescal_row_block(code).lagrangian;
  // The move empties the recorder, so keep is its last use. The source is described afterwards, as
  // this assignment would overwrite it.
  held = std::move(pattern_);
  describe_source(code, &held.source);
}

int executenlp_lagrangian_pattern(SolverModel *model, int *count) {
  NlpCode *c = model->nlp_code;
  if (!c || !c->lists[0] || !c->lists[1]) return ZKERR_INSTRUCT_NOT_LOADED;
  try {
    LagrangianPattern &held = devhescal_row_block(c).lagrangian;
    if (pattern_current(c, held)) {
      // The pattern still fits the code, but second derivatives kept from an earlier check are not
      // carried into a new request.
      held.checked = {};
    } else {
      // Cleared before the build, so a failure leaves an empty pattern and not one made from
      // different code.
      held = LagrangianPattern{};
      ZK_CALL(build_pattern(c));
    }
    const LagrangianPattern &p = c->row_deriv->lagrangian;
    *count = static_cast<int>(p.rows.size());
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

// Call after executenlp_lagrangian_pattern has succeeded, with room in both arrays for the count
// it gave.
void executenlp_lagrangian_entries(const SolverModel *model, int *rows, int *cols) {
  const LagrangianPattern &p = model->nlp_code->row_deriv->lagrangian;
  std::copy(p.rows.begin(), p.rows.end(), rows);
  std::copy(p.cols.begin(), p.cols.end(), cols);
}

int executenlp_lagrangian_values(SolverModel *model, const double *x, const double *u,
                                 double *values) {
  try {
    return add_lagrangian_values(model, x, u, values);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

bool executenlp_lagrangian_computable(SolverModel *model, const double *x) {
  if (!model->nlp_code || !model->nlp_code->row_deriv) return false;
  try {
    if (check_pieces(model, x) == 0) return true;
  } catch (const std::bad_alloc &) {
  }
  // A check that stopped midway has filled part of the record, which the next evaluation must not
  // read as complete.
  model->nlp_code->row_deriv->lagrangian.checked = {};
  return false;
}
