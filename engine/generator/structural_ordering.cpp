// TRNREC and SNGMOV (see structural_analyzer.h): the matching of variables to equality rows and
// the reordering of the block-triangular form that the structural analyzer walks.
#include <algorithm>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/model_tables.h"
#include "engine/generator/stochastic_records.h"
#include "engine/generator/stop_requests.h"
#include "engine/generator/structural_analyzer.h"
#include "engine/interpreter/scalar_row.h"
#include "engine/interpreter/symbolic_row.h"

namespace {

// SUBOUT 3 always, and 2 with the global solver or multistart, accept a pair only when its row is
// linear in the variable.
bool linearMode(const TPOTYPE *tpo) {
  return tpo->SUBOUT == 3 || (tpo->SUBOUT == 2 && (tpo->GLOBAL > 0 || tpo->MULTIS > 1));
}

// The matching (MC21-style augmenting paths with a cheap look-ahead). Rows are searched one at a
// time: a row first takes a free eligible variable among its entries not yet looked at (its
// look-ahead pointer counts them, less one, from its end); failing that, the search goes on
// through each eligible variable not visited in this search to the row that holds it. When a row
// of the path finds a free variable, every row of the path takes the variable by which the search
// left it.
class Matching {
 public:
  Matching(WORKAREA *work, TPOTYPE *tpo, const int32_t *rows, const int32_t *columns,
           const int32_t *start, const int32_t *length, int32_t *assignment, int32_t *links,
           int32_t *lookahead, int32_t *visits, int32_t *scans)
      : work_(work),
        tpo_(tpo),
        rows_(rows),
        columns_(columns),
        start_(start),
        length_(length),
        assignment_(assignment),
        links_(links),
        lookahead_(lookahead),
        visits_(visits),
        scans_(scans),
        linear_(linearMode(tpo)),
        stochastic_(tpo->SPSTAGES > 0) {
    if (linear_) code_ = copyInstructionList(work, tpo);
  }

  // Searches a path from row root; true when the root was matched.
  bool search(int32_t root) {
    int32_t i = root;
    links_[i] = 0;
    scans_[i] = length_[i];
    while (i != 0) {
      if (const int32_t free = cheapColumn(i); free != 0) {
        flip(i, free);
        return true;
      }
      const int32_t next = nextRow(i, root);
      if (next != 0) {
        links_[next] = i;
        scans_[next] = length_[next];
        i = next;
      } else {
        i = links_[i];
      }
    }
    return false;
  }

  bool undecided = false;

 private:
  int32_t column(int32_t i, int32_t k) const { return columns_[start_[i] + k]; }

  bool eligible(int32_t i, int32_t j) {
    if (stochastic_ && isRandomStage(variableStage(work_, tpo_, j))) return false;
    if (!linear_) return true;
    std::vector<int32_t> tuple;
    ScalarRowCode row;
    if (!loadScalarRow(work_, tpo_, rows_[i], &tuple, &row)) return false;
    int32_t result = kSymRowUndecided;
    SYMROW(work_, tpo_, &row, &j, code_.data(), &result);
    if (result == kSymRowUndecided) undecided = true;
    return result == kSymRowLinear || result == kSymRowLinearUnknowns;
  }

  // The first free eligible variable among row i's entries that the look-ahead has not passed.
  int32_t cheapColumn(int32_t i) {
    if (lookahead_[i] < 0) return 0;
    const int32_t last = length_[i] - 1;
    for (int32_t k = last - lookahead_[i]; k <= last; ++k) {
      const int32_t j = column(i, k);
      if (assignment_[j] == 0 && eligible(i, j)) {
        lookahead_[i] = last - k - 1;
        return j;
      }
    }
    lookahead_[i] = -1;
    return 0;
  }

  // The row that holds the next eligible variable of row i not visited from root (0 when row i
  // has none left).
  int32_t nextRow(int32_t i, int32_t root) {
    while (scans_[i] > 0) {
      const int32_t j = column(i, length_[i] - scans_[i]);
      --scans_[i];
      if (visits_[j] == root || assignment_[j] == 0 || !eligible(i, j)) continue;
      visits_[j] = root;
      return assignment_[j];
    }
    return 0;
  }

  // Row i takes the free variable j; each row before it on the path takes the variable by which
  // the search left it (the entry before its scan counter).
  void flip(int32_t i, int32_t j) {
    assignment_[j] = i;
    for (int32_t row = i; links_[row] != 0; row = links_[row]) {
      const int32_t parent = links_[row];
      assignment_[column(parent, length_[parent] - scans_[parent] - 1)] = parent;
    }
  }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  const int32_t *rows_;
  const int32_t *columns_;
  const int32_t *start_;
  const int32_t *length_;
  int32_t *assignment_;
  int32_t *links_;
  int32_t *lookahead_;
  int32_t *visits_;
  int32_t *scans_;
  bool linear_;
  bool stochastic_;
  std::vector<int32_t> code_;
};

}  // namespace

void TRNREC(WORKAREA *work, TPOTYPE *tpo, const int32_t *n, const int32_t *m, const int32_t *rows,
            const int32_t *columns, const int32_t *row_start, const int32_t *row_length,
            int32_t *assignment, int32_t *matched, int32_t *links, int32_t *lookahead,
            int32_t *visits, int32_t *scans, int32_t *undecided, int32_t *interrupted) {
  *matched = 0;
  *undecided = 0;
  *interrupted = 0;
  for (int32_t j = 1; j <= *n; ++j) {
    assignment[j] = 0;
    visits[j] = 0;
  }
  for (int32_t i = 1; i <= *m; ++i) lookahead[i] = row_length[i] - 1;
  Matching matching(work, tpo, rows, columns, row_start, row_length, assignment, links, lookahead,
                    visits, scans);
  const int32_t most = std::min(*n, *m);
  for (int32_t i = 1; i <= *m && *matched < most; ++i) {
    WINDOZ();
    const int32_t stop = CHKINT(tpo);
    if (stop == kStopInterrupt || stop == kStopIterationLimit) {
      *interrupted = 1;
      *matched = 0;
      break;
    }
    if (matching.search(i)) ++*matched;
  }
  if (matching.undecided) *undecided = 1;
}

void SNGMOV(const int32_t *n, const int32_t *columns, const int32_t *node_first,
            const int32_t *node_last, const int32_t *blocks, int32_t *order, int32_t *block_start,
            int32_t *work1, int32_t *work2, int32_t *work3) {
  if (*blocks >= *n - 1) return;
  enum : int32_t { kFree = 0, kBig = 1, kDependent = 2 };
  int32_t *kind = work1;
  int32_t *front = work2;
  int32_t *back = work3;
  const auto blockEnd = [&](int32_t b) { return b < *blocks ? block_start[b + 1] - 1 : *n; };
  const auto dependsOnBig = [&](int32_t node) {
    for (int32_t k = node_first[node]; k <= node_last[node]; ++k) {
      if (kind[columns[k]] != kFree) return true;
    }
    return false;
  };
  for (int32_t i = 1; i <= *n; ++i) kind[i] = kFree;
  int32_t first_big = 0;
  int32_t fronts = 0;
  for (int32_t b = 1; b <= *blocks; ++b) {
    if (blockEnd(b) > block_start[b]) {
      for (int32_t p = block_start[b]; p <= blockEnd(b); ++p) kind[order[p]] = kBig;
      if (first_big == 0) first_big = b;
      continue;
    }
    const int32_t node = order[block_start[b]];
    if (first_big != 0 && dependsOnBig(node)) {
      kind[node] = kDependent;
    } else {
      front[++fronts] = node;
    }
  }
  if (first_big == 0 || first_big == *blocks) return;
  // Walking back, every node that may depend on a position has been seen before it.
  int32_t backs = 0;
  for (int32_t p = *n; p >= block_start[first_big]; --p) {
    const int32_t node = order[p];
    if (kind[node] == kBig) {
      for (int32_t k = node_first[node]; k <= node_last[node]; ++k) {
        if (kind[columns[k]] != kFree) kind[columns[k]] = kBig;
      }
    } else if (kind[node] == kDependent) {
      back[*n - backs] = node;
      ++backs;
    }
  }
  std::vector<int32_t> starts;
  std::vector<int32_t> placed(front + 1, front + fronts + 1);
  for (int32_t k = 1; k <= fronts; ++k) starts.push_back(k);
  for (int32_t b = 1; b <= *blocks; ++b) {
    if (kind[order[block_start[b]]] != kBig) continue;
    starts.push_back(static_cast<int32_t>(placed.size()) + 1);
    for (int32_t p = block_start[b]; p <= blockEnd(b); ++p) placed.push_back(order[p]);
  }
  for (int32_t k = *n - backs + 1; k <= *n; ++k) {
    starts.push_back(static_cast<int32_t>(placed.size()) + 1);
    placed.push_back(back[k]);
  }
  for (int32_t p = 1; p <= *n; ++p) order[p] = placed[static_cast<size_t>(p - 1)];
  for (int32_t b = 1; b <= *blocks; ++b) block_start[b] = starts[static_cast<size_t>(b - 1)];
}
