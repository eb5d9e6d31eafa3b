// What the two flow cuts of the path aggregation worker share: the binary literal that switches
// a flow, the per-binary marks of chosen literals and groups in SeparationWorkspace::col_list,
// and the edits of the worker's row through its position map (an entry's position for a present
// column, its complement once the column's term went, kAggregationAbsent otherwise).
#ifndef MIP_PATH_FLOW_TERMS_H
#define MIP_PATH_FLOW_TERMS_H

struct MipBnbContext;
struct SeparationWorkspace;
struct AggregatedRow;

// The literal of column j's upper link: column b (or its complement) with x_j <= K lit, so that
// x_j is at most 0 while the literal is 0. b = -1 when there is none: no link, a row reference,
// a literal column that is not an integer column of lower bound 0 and upper bound 1, or a link
// scaled by a general integer (kColMarkScaledBound) unless allow_scaled is set (the bounding
// column then needs only lower bound 0).
struct PathLiteral {
  int b = -1;
  bool complemented = false;
  bool scaled = false;
  double value(const double *x) const { return complemented ? 1 - x[b] : x[b]; }
};
PathLiteral path_flow_literal(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j,
                              bool allow_scaled);

// Marks of col_list per binary b: 0 none, a group g (1-based, negative for the complement) or
// a selection, n + 1 + b for the plain literal and -(n + 1 + b) for the complement.
struct LiteralMarks {
  int *marks;
  int n;

  int selection(const PathLiteral &lit) const {
    return lit.complemented ? -(n + 1 + lit.b) : n + 1 + lit.b;
  }
  bool is_free(const PathLiteral &lit) const { return marks[lit.b] == 0; }
  bool is_selected(const PathLiteral &lit) const { return marks[lit.b] == selection(lit); }
  void select(const PathLiteral &lit) const { marks[lit.b] = selection(lit); }
  void open_group(const PathLiteral &lit, int g) const {
    marks[lit.b] = lit.complemented ? -(g + 1) : g + 1;
  }
  // The literal's group (0-based) when it heads one with its own polarity, else -1.
  int group(const PathLiteral &lit) const {
    const int o = marks[lit.b];
    if (o == 0 || o > n || o < -n || (o < 0) != lit.complemented) return -1;
    return (o < 0 ? -o : o) - 1;
  }
  void clear(const PathLiteral &lit) const { marks[lit.b] = 0; }
};

// The entry of column j in the row, or -1.
int path_row_entry(const AggregatedRow &row, const int *pos, int j);
// Sets entry k's coefficient to 0; a column's position is complemented.
void path_row_drop(AggregatedRow *row, int *pos, int k, int n);
// Adds delta to column j's coefficient, appending j (the row has room) when it has no entry;
// the position map names the entry afterwards.
void path_row_add(AggregatedRow *row, int *pos, int j, double delta);

#endif
