/*
 * Judges the quadratic terms of the objective and the rows for convexity and cone form, and
 * rewrites them for the sub-model. For each row the terms are collected, including those folded
 * in, split into connected blocks, and each block is decomposed, judged and then written as a copy
 * or as squares of new columns. The results gather in the shared QsubWork: is_convex and is_cone
 * are only ever cleared here, so they must hold true beforehand, and new terms, columns and rows
 * are appended. The final group test reads those appended terms and therefore belongs after both
 * checks.
 */
#include "global/gopqsub_rows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "core/molecule.h"
#include "global/global_params.h"
#include "global/gop_box.h"
#include "global/gopqsub_block.h"
#include "global/gopqsub_fold.h"
#include "global/gopqsub_work.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"

namespace {

// One row's terms over its variables numbered locally in order of first appearance.
struct RowTerms {
  std::vector<int> column;  // per local variable, its column
  // Parallel arrays with value: the local indices of each term's two variables.
  std::vector<int> first, second;
  std::vector<double> value;
};

// local_of (per column its local index or -1) is left as it came.
void add_model_terms(const QsubWork &w, int row, double factor, std::vector<int> *local_of,
                     RowTerms *terms) {
  int first = 0, count = 0;
  gopqsub_model_terms(w, row, &first, &count);
  // Gives a column its local index on first sight. As local_of survives from one call to the next
  // within a row, a column met again in a folded equality keeps the same index, and its terms fall
  // into the same block.
  auto local = [&](int col) {
    if ((*local_of)[col] < 0) {
      (*local_of)[col] = static_cast<int>(terms->column.size());
      terms->column.push_back(col);
    }
    return (*local_of)[col];
  };
  for (int e = first; e < first + count; ++e) {
    const int i = local(w.model->qc_term_col1[e]);
    const int j = local(w.model->qc_term_col2[e]);
    terms->first.push_back(i);
    terms->second.push_back(j);
    terms->value.push_back(factor * w.model->qc_term_coef[e]);
  }
}

// The row's own terms, then those of every equality folded into it, times minus the ratio.
void collect_terms(const QsubWork &w, int row, std::vector<int> *local_of, RowTerms *terms) {
  add_model_terms(w, row, 1.0, local_of, terms);
  // A record's kind holds the row it was folded into, and row -1 picks the folds into the
  // objective. With a ratio of 2, a term of coefficient 3 in the equality arrives here as -6.
  for (const QsubRecord &rec : w.records)
    if (rec.kind == row && w.quad_row[rec.row])
      add_model_terms(w, rec.row, -rec.ratio, local_of, terms);
  // Resets just the columns used, so one array as long as the model's columns can serve every row.
  for (int col : terms->column) (*local_of)[col] = -1;
}

QuadRowSense sense_of(const QsubWork &w, int row) {
  if (row < 0) return w.model->obj_sense < 0 ? QuadRowSense::kMaximise : QuadRowSense::kMinimise;
  switch (w.row_type[row]) {
    case 'L':
      return QuadRowSense::kLess;
    case 'G':
      return QuadRowSense::kGreater;
    case 'E':
      return QuadRowSense::kEqual;
    default:
      return QuadRowSense::kFree;
  }
}

// The state of the row being checked.
struct RowCheck {
  int row = -1;
  QuadRowSense sense = QuadRowSense::kFree;
  // Blocks accepted as the row's cone block; is_cone_block refuses a second, so this is 0 or 1.
  int cone_blocks = 0;
};

// Whether a block that leaves an `L` or `G` row non-convex is the row's one cone block.
bool is_cone_block(const QsubWork &w, const RowCheck &rc, const QuadBlock &block, int entries,
                   const std::vector<int> &cols) {
  const bool less = rc.sense == QuadRowSense::kLess;
  const int g = block.g;
  if (!block.decomposed || w.row_entries[rc.row] != 0 || rc.cone_blocks > 0 || !w.is_cone)
    return false;
  // The constant must not stand in the way: for x^2 + y^2 - z^2 <= rhs, a positive rhs would also
  // admit points outside the cone.
  if (less ? w.rhs[rc.row] > 0.0 : w.rhs[rc.row] < 0.0) return false;
  // A lone square, or a lone product of two columns, has its own columns as the head, so their
  // bounds are tested here. Other blocks get a new head column, tested by check_cone_head after
  // the rewriting.
  if (g == 1 || (g == 2 && entries == 1))
    for (int col : cols)
      if (w.lower[col] < 0.0) return false;
  if (g == 1) return true;
  // Relies on ascending eigenvalues: at most one may lack the row's sign. In an `L` row -1, 2, 3
  // passes, while -1, 0, 3 fails on the second.
  return less ? block.eigenvalues[1] > 0.0 : block.eigenvalues[g - 2] < 0.0;
}

void judge_block(QsubWork *w, RowCheck *rc, const QuadBlock &block, int entries,
                 const std::vector<int> &cols) {
  const double tolerance = w->model->nlp_params->gop_flttol;
  if (gopqsub_block_convex(block, rc->sense, tolerance)) return;
  switch (rc->sense) {
    case QuadRowSense::kMinimise:
    case QuadRowSense::kMaximise:
      w->is_convex = w->is_cone = false;
      break;
    case QuadRowSense::kLess:
    case QuadRowSense::kGreater:
      w->is_convex = false;
      if (is_cone_block(*w, *rc, block, entries, cols))
        ++rc->cone_blocks;
      else
        w->is_cone = false;
      break;
    // Equality rows land here too; check_row has already cleared both flags for them.
    default:
      break;
  }
}

void copy_block(QsubWork *w, int row, const QuadBlock &block, const std::vector<int> &cols) {
  const int g = block.g;
  for (int p = 0; p < g; ++p)
    for (int q = p; q < g; ++q) {
      // The block is a full g by g array by rows, of which only the part with p <= q is read, so
      // each pair is written once.
      const double v = block.upper[p * g + q];
      if (v != 0.0) w->add_term(row, cols[p], cols[q], v);
    }
}

// g new columns y_k, each tied to the block's columns by its row y_k = sum_j link_kj x_j, and
// the squares of those that carry one.
void write_squares(QsubWork *w, int row, const QuadSquares &s, const std::vector<int> &cols) {
  const int g = static_cast<int>(cols.size());
  // The block's columns need not be adjacent, so their bounds are gathered in block order to match
  // the link coefficients.
  std::vector<double> lo(g), up(g);
  for (int j = 0; j < g; ++j) {
    lo[j] = w->lower[cols[j]];
    up[j] = w->upper[cols[j]];
  }
  for (int k = 0; k < g; ++k) {
    const double *link = s.link.data() + static_cast<size_t>(k) * g;
    double y_lo = 0.0, y_up = 0.0;
    gopqsub_square_bounds(g, link, lo.data(), up.data(), &y_lo, &y_up);
    const int y = w->add_column(y_lo, y_up);
    const int r = w->add_row('E');
    for (int j = 0; j < g; ++j)
      if (std::fabs(link[j]) >= kQuadNegligible) w->add_entry(r, cols[j], link[j]);
    w->add_entry(r, y, -1.0);
    // A y_k without a square still gets its column and linking row; only the term is left out.
    if (s.square[k] != 0.0) w->add_term(row, y, y, s.square[k]);
  }
}

// After the eigenvector rows of a row's one cone block: its head column (the first new column of
// an `L` row, the last of a `G` row) must not be negative.
void check_cone_head(QsubWork *w, const RowCheck &rc, int first_new, int g) {
  if (!w->is_cone || rc.cone_blocks != 1) return;
  const int head = rc.sense == QuadRowSense::kLess ? first_new : first_new + g - 1;
  if (w->lower[head] < 0.0) w->is_cone = false;
}

void rewrite_block(QsubWork *w, const RowCheck &rc, const QuadBlock &block, int entries,
                   const std::vector<int> &cols) {
  QuadSquares squares;
  gopqsub_block_squares(block, entries, &squares);
  if (squares.form == QuadBlockForm::kCopy) {
    copy_block(w, rc.row, block, cols);
    return;
  }
  // Must be read before write_squares, which appends the g new columns from this index on.
  const int first_new = w->n;
  write_squares(w, rc.row, squares, cols);
  if (squares.form == QuadBlockForm::kEigen) check_cone_head(w, rc, first_new, block.g);
}

// The pattern of a row's terms and its connected blocks.
struct RowBlocks {
  // The terms as an upper-triangular pattern by local variable: the entries of p are at beg[p] ..
  // beg[p + 1] - 1.
  std::vector<int> beg, idx;
  std::vector<double> val;
  std::vector<int> comp_beg, comp_var;  // per block its variables, in increasing local order
};

int split_into_blocks(const RowTerms &terms, RowBlocks *b) {
  const int nl = static_cast<int>(terms.column.size());
  const int nnz = static_cast<int>(terms.value.size());
  b->beg.assign(nl + 1, 0);
  b->idx.assign(nnz, 0);
  b->val.assign(nnz, 0.0);
  molecule_upper_pattern(nl, nnz, terms.first.data(), terms.second.data(), terms.value.data(),
                         b->beg.data(), b->idx.data(), b->val.data());
  std::vector<int> work(nl), label(nl);
  int count = 0;
  ZK_CALL(molecule_components(nl, b->beg.data(), b->idx.data(), &count, work.data(), label.data()));
  // Groups the variables by label with a counting sort; a negative label means no block. Labels 0,
  // 1, 0 give comp_beg 0, 2, 3 and comp_var 0, 2, 1.
  b->comp_beg.assign(count + 1, 0);
  for (int p = 0; p < nl; ++p)
    if (label[p] >= 0) ++b->comp_beg[label[p] + 1];
  for (int c = 0; c < count; ++c) b->comp_beg[c + 1] += b->comp_beg[c];
  b->comp_var.assign(b->comp_beg[count], 0);
  // A separate copy advances while filling, so comp_beg keeps the block starts.
  std::vector<int> fill(b->comp_beg.begin(), b->comp_beg.end() - 1);
  for (int p = 0; p < nl; ++p)
    if (label[p] >= 0) b->comp_var[fill[label[p]]++] = p;
  return 0;
}

int check_row(QsubWork *w, int row, std::vector<int> *local_of, bool *too_large) {
  RowTerms terms;
  collect_terms(*w, row, local_of, &terms);
  if (terms.value.empty()) return 0;
  RowBlocks b;
  ZK_CALL(split_into_blocks(terms, &b));
  RowCheck rc;
  rc.row = row;
  rc.sense = sense_of(*w, row);
  if (rc.sense == QuadRowSense::kEqual) w->is_convex = w->is_cone = false;
  const int first_term = static_cast<int>(w->q_val.size());
  // Maps a local variable to its place in the current block. It needs no reset between blocks,
  // since they share no variables and a block's entries refer only to its own.
  std::vector<int> position(terms.column.size(), -1);
  QuadBlock block;
  for (size_t c = 0; c + 1 < b.comp_beg.size(); ++c) {
    const int g = b.comp_beg[c + 1] - b.comp_beg[c];
    // Stops with the terms of earlier blocks already in the work but no group recorded for them,
    // so the caller has to heed *too_large.
    if (g > kQsubMaxBlock) {
      *too_large = true;
      return 0;
    }
    if (g < 1) continue;
    const int *vars = b.comp_var.data() + b.comp_beg[c];
    std::vector<int> cols(g);
    for (int k = 0; k < g; ++k) {
      position[vars[k]] = k;
      cols[k] = terms.column[vars[k]];
    }
    gopqsub_block_reset(&block, g);
    int entries = 0;
    for (int k = 0; k < g; ++k)
      for (int e = b.beg[vars[k]]; e < b.beg[vars[k] + 1]; ++e, ++entries)
        gopqsub_block_add(&block, k, position[b.idx[e]], b.val[e]);
    ZK_CALL(gopbbman_callback_check(w->model, w->solve_start, w->model->gop_params->gop_timlim));
    gopqsub_block_decompose(&block);
    // Judging comes first because rewrite_block looks at the cone_blocks count that it updates.
    judge_block(w, &rc, block, entries, cols);
    rewrite_block(w, rc, block, entries, cols);
  }
  // A group stores only its first term and ends where the next begins, so a row's terms must stay
  // contiguous and a row that wrote none gets no group.
  if (static_cast<int>(w->q_val.size()) > first_term) {
    w->group_first.push_back(first_term);
    w->group_type.push_back(row >= 0 && rc.cone_blocks > 0 ? 'Q' : 'R');
  }
  return 0;
}

// Rows that served a folding left the sub-model with their terms; a row whose type changed
// stays.
bool row_stays(const QsubWork &w, int row) {
  const int rec = w.row_record[row];
  return rec < 0 || w.records[rec].kind == kQsubSlackDropped;
}

// The sign a square may have in a group of this row: +1 for a minimised objective and an `L`
// row, -1 for a maximised objective and a `G` row, 0 (either) for a free row.
int allowed_sign(const QsubWork &w, int row) {
  if (row < 0) return w.model->obj_sense < 0 ? -1 : 1;
  if (w.row_type[row] == 'L') return 1;
  if (w.row_type[row] == 'G') return -1;
  return 0;
}

bool has_sign(double v, int sign) {
  // Strict for a required sign, so a zero coefficient fails; with sign 0 anything passes.
  return sign == 0 || (sign > 0 ? v > 0.0 : v < 0.0);
}

bool rotated_group_ok(const QsubWork &w, int first, int last) {
  const int sign = allowed_sign(w, w.q_row[first]);
  for (int e = first; e < last; ++e)
    if (w.q_col1[e] != w.q_col2[e] || !has_sign(w.q_val[e], sign)) return false;
  return true;
}

bool quadratic_group_ok(const QsubWork &w, int first, int last) {
  const int row = w.q_row[first];
  const int sign = allowed_sign(w, row);
  if (sign == 0) return false;
  int head = -1;
  // The first term of the opposite sign becomes the head. A second one is not skipped below and
  // fails the sign test there.
  for (int e = first; e < last && head < 0; ++e)
    if (has_sign(w.q_val[e], -sign)) head = e;
  if (head < 0) return false;
  const double a = w.q_val[head];
  if (w.lower[w.q_col1[head]] < 0.0 || w.lower[w.q_col2[head]] < 0.0) return false;
  // The right side must be zero or share the head's sign. With x^2 + y^2 - z^2 <= -4, a is -1 and
  // the quotient 4 passes; a right side of 4 gives -4 and fails.
  if (w.rhs[row] / a < 0.0) return false;
  for (int e = first; e < last; ++e)
    if (e != head && (w.q_col1[e] != w.q_col2[e] || !(w.q_val[e] / -a > 0.0))) return false;
  return true;
}

}  // namespace

int gopqsub_check_objective(QsubWork *work, bool *too_large) {
  std::vector<int> local_of(work->model->num_cols, -1);
  return check_row(work, -1, &local_of, too_large);
}

int gopqsub_check_rows(QsubWork *work, bool *too_large) {
  const int rows = work->model->num_rows;
  std::vector<char> has_terms(work->quad_row.begin(), work->quad_row.begin() + rows);
  // A row without quadratic terms of its own gains some when a quadratic equality was folded into
  // it, so it has to be checked as well.
  for (const QsubRecord &rec : work->records)
    if (rec.kind >= 0 && work->quad_row[rec.row]) has_terms[rec.kind] = 1;
  std::vector<int> local_of(work->model->num_cols, -1);
  for (int r = 0; r < rows && !*too_large; ++r)
    if (has_terms[r] && row_stays(*work, r)) ZK_CALL(check_row(work, r, &local_of, too_large));
  return 0;
}

bool gopqsub_groups_are_cones(const QsubWork &work) {
  const int groups = static_cast<int>(work.group_first.size());
  for (int k = 0; k < groups; ++k) {
    const int first = work.group_first[k];
    const int last = k + 1 < groups ? work.group_first[k + 1] : static_cast<int>(work.q_val.size());
    const bool ok = work.group_type[k] == 'Q' ? quadratic_group_ok(work, first, last)
                                              : rotated_group_ok(work, first, last);
    if (!ok) return false;
  }
  return true;
}
