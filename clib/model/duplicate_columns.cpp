// Duplicate-column search in two stages. The pattern stage bucket-sorts the columns by length and
// then refines each class position by position (a stable bucket sort on the row whenever the
// members disagree), always working on the class that stands last, so that every considered
// entry is read at most once. The value stage sorts each pattern class by the ratio of its first
// two entries, cuts the sorted list into runs of equal ratio, and compares columns inside a run
// entry by entry; marks remember where a column failed against which reference, so that a later
// reference only compares from that position on and only with columns that failed alike.
#include "model/duplicate_columns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/alloc.h"
#include "core/sparse_matrix.h"
#include "model/handle_check.h"
#include "model/solver_model.h"

namespace {

// Runs of this many columns (with three or more entries) are left unexamined: comparing them
// pairwise would cost quadratic time for classes that are rarely true duplicates.
constexpr int kLongRun = 1000;

// Read-only view of a column-wise store: column j starts at begin[j] and holds length[j] entries
// (or begin[j + 1] - begin[j] when length is null).
struct ColumnStore {
  int num_cols;
  const int *begin;
  const int *length;
  const int *rows;
  const double *values;

  int stored_length(int j) const { return length ? length[j] : begin[j + 1] - begin[j]; }
  double value(int j, int pos) const { return values[begin[j] + pos]; }
};

int considered_length(const ColumnStore &cs, const int *skip, int j) {
  const int len = cs.stored_length(j) - (skip ? skip[j] : 0);
  return len > 0 ? len : 0;
}

int complement(int k) {
  return -k - 1;
}

// Adds the empty column k to the chain of empty columns, whose head is the highest of them.
void chain_empty_column(int *link, int previous, int k) {
  if (previous < 0) {
    link[k] = complement(k);
    return;
  }
  // The former head becomes a member: its own complement (alone) turns into the chain's end.
  link[previous] = link[previous] == complement(previous) ? 0 : -link[previous];
  link[k] = complement(previous);
}

// Work areas of the pattern stage. Pairs are (column, class label) kept in parallel arrays; the
// unfinished pairs sit in a_col/a_label, the finished ones are appended to b_col/b_label, whose
// free tail serves as scratch for splitting a class.
struct PatternWork {
  int *counter;  // per row (or length key), zero between uses
  int *list;     // distinct rows (keys) in order of first occurrence
  int *cursor;   // per column, entries compared so far
  int *a_col, *a_label;
  int *b_col, *b_label;

  PatternWork(int *work, int m, int n)
      : counter(work),
        list(work + m),
        cursor(work + 2 * static_cast<int64_t>(m)),
        a_col(cursor + n),
        a_label(a_col + n),
        b_col(a_label + n),
        b_label(b_col + n) {}
};

// Stable bucket sort of cols[0..count) by key[0..count), keys numbered in order of first
// occurrence. Writes the sorted columns to out and, per position, the key's rank to rank (when
// given). Returns the number of distinct keys. Leaves the counters zero.
int bucket_sort(PatternWork *w, const int *cols, const int *key, int count, int *out, int *rank) {
  int distinct = 0;
  for (int i = 0; i < count; ++i) {
    if (w->counter[key[i]]++ == 0) w->list[distinct++] = key[i];
  }
  int offset = 0;
  for (int d = 0; d < distinct; ++d) {
    const int size = w->counter[w->list[d]];
    w->counter[w->list[d]] = offset;
    offset += size;
  }
  for (int i = 0; i < count; ++i) out[w->counter[key[i]]++] = cols[i];
  if (rank) {
    int begin = 0;
    for (int d = 0; d < distinct; ++d) {
      const int end = w->counter[w->list[d]];
      for (int p = begin; p < end; ++p) rank[p] = d;
      begin = end;
    }
  }
  for (int d = 0; d < distinct; ++d) w->counter[w->list[d]] = 0;
  return distinct;
}

// Chains the empty columns and bucket-sorts the others by length into a_col, labelled by group.
// Returns the number of non-empty columns, or -1 when a length exceeds the row count.
int group_by_length(const ColumnStore &cs, const int *skip, int nrow, PatternWork *w, int *link,
                    int *next_label) {
  int count = 0;
  int previous_empty = -1;
  // b_col/b_label hold the unsorted (column, length - 1) pairs for the sort.
  for (int j = 0; j < cs.num_cols; ++j) {
    const int len = considered_length(cs, skip, j);
    if (len == 0) {
      chain_empty_column(link, previous_empty, j);
      previous_empty = j;
      continue;
    }
    if (len > nrow) return -1;
    w->b_col[count] = j;
    w->b_label[count] = len - 1;
    ++count;
  }
  *next_label = bucket_sort(w, w->b_col, w->b_label, count, w->a_col, w->a_label);
  return count;
}

// Splits the class a_col[s..top) by the rows its members just read (rows[0..size)); the first
// part keeps the class label, each further part gets the next label not yet given. `scratch`
// holds size ints.
void split_class(PatternWork *w, int s, int top, const int *rows, int *scratch, int *next_label) {
  const int size = top - s;
  const int label = w->a_label[s];
  int *ranks = w->a_label + s;
  const int parts = bucket_sort(w, w->a_col + s, rows, size, scratch, ranks);
  std::memcpy(w->a_col + s, scratch, sizeof(int) * size);
  for (int i = 0; i < size; ++i) ranks[i] = ranks[i] == 0 ? label : *next_label + ranks[i] - 1;
  *next_label += parts - 1;
}

// Moves the class a_col[s..top) to the finished pairs, last pair first.
int finish_class(PatternWork *w, int s, int top, int done) {
  for (int p = top - 1; p >= s; --p) {
    w->b_col[done] = w->a_col[p];
    w->b_label[done] = w->a_label[p];
    ++done;
  }
  return done;
}

// Refines the length groups (the first `top` pairs) into pattern classes; the finished classes
// end up in b_col/b_label, each as a block in decreasing column order. Returns the number of
// finished pairs, or -1 when an index is not a row below nrow.
int refine_classes(const ColumnStore &cs, const int *skip, int nrow, PatternWork *w, int top,
                   int next_label) {
  int done = 0;
  while (top > 0) {
    const int label = w->a_label[top - 1];
    int s = top - 1;
    while (s > 0 && w->a_label[s - 1] == label) --s;
    const int first = w->a_col[s];
    if (top - s == 1 || w->cursor[first] == considered_length(cs, skip, first)) {
      done = finish_class(w, s, top, done);
      top = s;
      continue;
    }
    // The free tails of the finished pairs hold the rows just read and the split's scratch.
    int *rows = w->b_col + done;
    bool all_same = true;
    for (int p = s; p < top; ++p) {
      const int k = w->a_col[p];
      const int r = cs.rows[cs.begin[k] + w->cursor[k]++];
      if (r < 0 || r >= nrow) return -1;
      rows[p - s] = r;
      all_same = all_same && r == rows[0];
    }
    if (!all_same) split_class(w, s, top, rows, w->b_label + done, &next_label);
  }
  return done;
}

// Writes the finished classes (blocks of equal label in decreasing column order) into link as
// chains headed by their lowest column. Returns the number of classes.
int write_chains(const PatternWork &w, int done, int *link) {
  int classes = 0;
  for (int end = done; end > 0;) {
    int begin = end - 1;
    while (begin > 0 && w.b_label[begin - 1] == w.b_label[end - 1]) --begin;
    const int head = w.b_col[end - 1];
    if (end - begin == 1) {
      link[head] = complement(head);
    } else {
      link[head] = complement(w.b_col[end - 2]);
      for (int p = end - 2; p > begin; --p) link[w.b_col[p]] = w.b_col[p - 1] + 1;
      link[w.b_col[begin]] = 0;
    }
    ++classes;
    end = begin;
  }
  return classes;
}

// ---- Value stage ----

struct ValueRecord {
  double key;
  int column;  // complemented once the column has joined a class
};

// Decreasing key, keys that are not numbers last, equal keys in column order.
int lmatrix_compare_desc(const ValueRecord &a, const ValueRecord &b) {
  const bool a_nan = std::isnan(a.key), b_nan = std::isnan(b.key);
  if (a_nan != b_nan) return a_nan ? 1 : -1;
  if (!a_nan && a.key > b.key) return -1;
  if (!a_nan && a.key < b.key) return 1;
  return a.column < b.column ? -1 : (a.column > b.column ? 1 : 0);
}

// The ratio of a column's second entry to its first (not a number when the first is 0).
double leading_ratio(const ColumnStore &cs, int j) {
  const double first = cs.value(j, 0);
  if (first == 0.0) return std::numeric_limits<double>::quiet_NaN();
  return cs.value(j, 1) / first;
}

// Whether entries w of the reference and a of the candidate have the ratio of their first
// entries u and v. Zero entries never agree (their ratios are not finite).
bool entries_agree(double w, double a, double u, double v, double tol) {
  if (w == 0.0 || a == 0.0 || u == 0.0 || v == 0.0) return false;
  const double diff = std::max(std::fabs(w / a - u / v), std::fabs(a / w - v / u));
  const double limit = std::fabs(w) < 1.0 && std::fabs(a) < 1.0 ? 30.0 * tol : 10.0 * tol;
  return diff <= limit;
}

struct ValueStage {
  const ColumnStore &cs;
  int *link;
  int *members;  // columns of the class being examined
  int *ref_mark;
  int *matched;  // per column, the position from which it still has to be compared
  ValueRecord *records;
  double tol;

  void make_lone(int j) { link[j] = complement(j); }

  // The first position from `from` on where q's entries stop being proportional to p's, or c.
  int first_disagreement(int p, int q, int from, int c) const {
    const double u = cs.value(p, 0), v = cs.value(q, 0);
    for (int pos = from; pos < c; ++pos) {
      if (!entries_agree(cs.value(p, pos), cs.value(q, pos), u, v, tol)) return pos;
    }
    return c;
  }

  // Each run of a one-entry class is one class in record order.
  void chain_run(int begin, int end) {
    if (end - begin == 1) {
      make_lone(records[begin].column);
      return;
    }
    link[records[begin].column] = complement(records[begin + 1].column);
    for (int r = begin + 1; r < end - 1; ++r) link[records[r].column] = records[r + 1].column + 1;
    link[records[end - 1].column] = 0;
  }

  // Takes the unassigned records of the run in order as references; each gathers the later
  // records with the same marks whose entries are proportional to its own.
  void compare_run(int begin, int end, int c) {
    for (int r = begin; r < end; ++r) {
      const int p = records[r].column;
      if (p < 0) continue;
      if (c == 0) {
        make_lone(p);
        continue;
      }
      int last = p;
      for (int s = r + 1; s < end; ++s) {
        const int q = records[s].column;
        if (q < 0 || ref_mark[q] != ref_mark[p] || matched[q] != matched[p]) continue;
        ref_mark[q] = p + 1;
        const int pos = first_disagreement(p, q, matched[p], c);
        if (pos < c) {
          matched[q] = pos;
          continue;
        }
        link[last] = last == p ? complement(q) : q + 1;
        last = q;
        records[s].column = complement(q);
      }
      if (last == p) {
        make_lone(p);
      } else {
        link[last] = 0;
      }
    }
  }

  // Splits the pattern class headed by h into classes of parallel columns.
  void examine_class(int h, int c) {
    int count = 0;
    members[count++] = h;
    for (int j = complement(link[h]);; j = link[j] - 1) {
      members[count++] = j;
      if (link[j] == 0) break;
    }
    for (int i = 0; i < count; ++i) {
      matched[members[i]] = 2;
      records[i].column = members[i];
      records[i].key = c <= 1 ? 1.0 : leading_ratio(cs, members[i]);
    }
    if (c > 1) {
      std::sort(records, records + count, [](const ValueRecord &a, const ValueRecord &b) {
        return lmatrix_compare_desc(a, b) < 0;
      });
    }
    for (int begin = 0; begin < count;) {
      int end = begin + 1;
      while (end < count && std::fabs(records[begin].key - records[end].key) < tol) ++end;
      if (c == 1) {
        chain_run(begin, end);
      } else if (c >= 3 && end - begin >= kLongRun) {
        for (int r = begin; r < end; ++r) make_lone(records[r].column);
      } else {
        compare_run(begin, end, c);
      }
      begin = end;
    }
  }
};

// Splits every pattern class of `link` into classes of parallel columns. Returns the count of
// classes examined and columns found alone, in increasing column order.
int lmatrix_split_parallel(const ColumnStore &cs, const int *skip, int *work, int *link, double tol,
                           ValueRecord *records) {
  const int n = cs.num_cols;
  ValueStage stage{cs, link, work, work + n, work + 2 * n, records, tol};
  std::memset(work + n, 0, sizeof(int) * 2 * static_cast<size_t>(n));
  int count = 0;
  for (int j = 0; j < n; ++j) {
    if (link[j] == complement(j)) {
      ++count;
    } else if (link[j] < 0 && stage.matched[j] == 0) {
      ++count;
      stage.examine_class(j, considered_length(cs, skip, j));
    }
  }
  return count;
}

// The search on any column store: the pattern stage, then (when asked) the value stage.
int find_duplicates(const ColumnStore &cs, int nrow, int *work, int *link, const int *skip,
                    int check_values, double tol) {
  const int n = cs.num_cols;
  if (n < 0 || nrow < 0) return 0;
  PatternWork w(work, nrow, n);
  std::memset(w.counter, 0, sizeof(int) * static_cast<size_t>(nrow));
  std::memset(w.cursor, 0, sizeof(int) * static_cast<size_t>(n));
  int next_label = 0;
  const int pairs = group_by_length(cs, skip, nrow, &w, link, &next_label);
  if (pairs < 0) return 0;
  const int done = refine_classes(cs, skip, nrow, &w, pairs, next_label);
  if (done < 0) return 0;
  const int classes = write_chains(w, done, link);
  if (!check_values) return classes > 0 ? classes : 1;
  if (!cs.values) return 0;
  void *block = nullptr;
  if (mem_alloc_bytes(&block, sizeof(ValueRecord) * static_cast<uint64_t>(n), __FILE__, __LINE__) !=
      0)
    return 0;
  const int examined =
      lmatrix_split_parallel(cs, skip, work, link, tol, static_cast<ValueRecord *>(block));
  std::free(block);
  return 1 + n - examined;
}

}  // namespace

int lmatrix_find_duplicate_columns(const SparseMatrix *a, int nrow, int *work, int *link,
                                   const int *skip, int check_values, double tol) {
  const ColumnStore cs{a->num_vectors, a->start, nullptr, a->index, a->value};
  return find_duplicates(cs, nrow, work, link, skip, check_values, tol);
}

int lmatrix_model_duplicate_columns(const SolverModel *model, int nrow, int *work, int *link,
                                    const int *skip, int check_values, double tol) {
  if (!model_is_valid(model) || !model->cols_sorted) return 0;
  const ColumnStore cs{model->num_cols, model->col_begin, model->col_len, model->a_rows,
                       model->a_values};
  return find_duplicates(cs, nrow, work, link, skip, check_values, tol);
}
