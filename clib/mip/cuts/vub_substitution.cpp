// The substitution of simple and variable upper bounds into a row: the check pass that decides
// whether the reading of the row can be used, and the rewrite pass with the merge of columns
// that meet twice.
#include "mip/cuts/vub_substitution.h"

#include <cmath>
#include <cstdio>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "model/log_callbacks.h"

namespace {

constexpr double kHugeBound = 1e8;       // a continuous column needs a bound below this
constexpr double kInfiniteBound = 1e28;  // a bound at or beyond this is infinite
constexpr double kLiteralNearOne = 0.9;  // a positive term keeps its link above this value

// The binary behind a usable variable upper bound of a column, or column -1 when none.
struct VubLiteral {
  int column = -1;
  bool complement = false;
};

struct RowReading {
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  const double *x;
  int n;
  double s;  // +1 the row read as <=, -1 as >=
};

bool is_integer(const MipBnbContext *ctx, int j) {
  return bnb_int_index(ctx, j) >= 0;
}

bool is_binary(const RowReading &rd, int j) {
  return is_integer(rd.ctx, j) && rd.ws->lower[j] == 0 && rd.ws->upper[j] == 1;
}

// A link counts only to a literal whose column is an integer column inside [0, 1]: the bound
// x <= u y was derived for such a y.
VubLiteral usable_link(const RowReading &rd, int j) {
  const int code = rd.ws->vub_link[j];
  if (code <= 0 || code > 2 * rd.n || (rd.ws->col_marks[j] & kColMarkScaledBound)) return {};
  const int k = code - 1;
  const VubLiteral lit{k < rd.n ? k : k - rd.n, k >= rd.n};
  if (!is_integer(rd.ctx, lit.column) || rd.ws->lower[lit.column] < 0 ||
      rd.ws->upper[lit.column] > 1)
    return {};
  return lit;
}

double literal_value(const RowReading &rd, const VubLiteral &lit) {
  const double v = rd.x[lit.column];
  return lit.complement ? 1 - v : v;
}

bool keeps_link_when_positive(const RowReading &rd, const VubLiteral &lit) {
  return lit.column >= 0 && literal_value(rd, lit) > kLiteralNearOne - rd.ctx->settings.inttol;
}

// The check pass: whether the reading can be used at all.
bool is_usable_reading(const RowReading &rd, int count, const int *cols, const double *coefs) {
  int kept = 0, free_columns = 0, binaries = 0, slacks = 0;
  for (int k = 0; k < count; ++k) {
    const int j = cols[k];
    if (j >= rd.n) {
      ++slacks, ++kept;
      continue;
    }
    const double l = rd.ws->lower[j], u = sepwork_vub_capacity(*rd.ws, j), e = rd.s * coefs[k];
    if (l == u) continue;
    ++free_columns;
    const bool continuous = !is_integer(rd.ctx, j);
    if (is_binary(rd, j)) {
      ++binaries, ++kept;
      continue;
    }
    const VubLiteral lit = usable_link(rd, j);
    if (e <= 0) {
      if (continuous && u >= kHugeBound) return false;
      if (lit.column >= 0) ++kept;
      continue;
    }
    if (continuous && l <= -kInfiniteBound) return false;
    if (keeps_link_when_positive(rd, lit) && l > -kInfiniteBound) ++kept;
  }
  return kept > 0 && (binaries < free_columns || slacks > 0);
}

// The new row, written over the old one: entry t of the output never passes entry k of the
// input, since each input entry gives at most one output entry.
struct RowWriter {
  MipBnbContext *ctx;
  int *cols;
  double *coefs;
  int *positions;
  int *marks;  // ws->col_scratch, for columns below n
  int n;
  int count = 0;

  void add(int j, double a) {
    if (j < n && marks[j]) {
      const int p = positions[j];
      if (p >= 0 && p < count && cols[p] == j) {
        coefs[p] += a;
        return;
      }
      char line[96];
      std::snprintf(line, sizeof line, "variable-bound substitution: column %d lost its place %d",
                    j, p);
      model_forward_log_line(ctx->model, line);
    }
    if (j < n) {
      marks[j] = 1;
      positions[j] = count;
    }
    cols[count] = j;
    coefs[count] = a;
    ++count;
  }
};

// A term d x_j replaced by d (c0 + c1 y) over the literal's column y.
void add_literal_term(RowWriter *out, const RowReading &rd, const VubLiteral &lit, double c0,
                      double c1, double *rhs) {
  const int y = lit.column;
  if (rd.ws->lower[y] == rd.ws->upper[y]) {
    *rhs -= c0 + c1 * rd.ws->lower[y];
    return;
  }
  *rhs -= c0;
  out->add(y, c1);
}

// Rules 2 and 3: a column without a usable link goes to a simple bound, or stays (an integer
// column away from the bound on its side).
void substitute_simple_bound(RowWriter *out, const RowReading &rd, int j, double d, double *rhs) {
  const double l = rd.ws->lower[j], u = rd.ws->upper[j], e = rd.s * d;
  const double brt = rd.ctx->cuts.bound_round_tol;
  if (!is_integer(rd.ctx, j)) {
    *rhs -= d * (e > 0 ? l : u);
    return;
  }
  if (e > 0 && rd.x[j] <= l + brt && l > -kInfiniteBound)
    *rhs -= d * l;
  else if (e < 0 && rd.x[j] >= u - brt && u < kInfiniteBound)
    *rhs -= d * u;
  else if (e == 0)
    return;
  else
    out->add(j, d);
}

void substitute_entry(RowWriter *out, const RowReading &rd, int j, double d, double *rhs) {
  if (j >= rd.n || is_binary(rd, j)) {
    out->add(j, d);
    return;
  }
  const double u = sepwork_vub_capacity(*rd.ws, j), e = rd.s * d;
  if (rd.ws->lower[j] == u) return;
  const VubLiteral lit = usable_link(rd, j);
  const bool continuous = !is_integer(rd.ctx, j);
  if (lit.column >= 0 && e <= 0) {
    if (u >= kInfiniteBound && !continuous) {
      out->add(j, d);
      return;
    }
    // x <= u y, or x <= u (1 - y) = u - u y.
    if (lit.complement)
      add_literal_term(out, rd, lit, d * u, -d * u, rhs);
    else
      add_literal_term(out, rd, lit, 0, d * u, rhs);
    return;
  }
  if (e > 0 && keeps_link_when_positive(rd, lit)) {
    // x >= 0 >= u y - u, or u (1 - y) - u = -u y.
    if (lit.complement)
      add_literal_term(out, rd, lit, 0, -d * u, rhs);
    else
      add_literal_term(out, rd, lit, -d * u, d * u, rhs);
    return;
  }
  substitute_simple_bound(out, rd, j, d, rhs);
}

}  // namespace

int divbandb_substitute_variable_bounds(MipBnbContext *ctx, int *count, int direction, int *cols,
                                        double *coefs, double *rhs, SeparationWorkspace *ws,
                                        const double *x, int *positions) {
  const RowReading rd{ctx, ws, x, ctx->lpdata.col_count, direction == -1 ? -1.0 : 1.0};
  if (!is_usable_reading(rd, *count, cols, coefs))
    return direction == -1 ? kVubUnusableGreater : kVubUnusableLess;
  RowWriter out{ctx, cols, coefs, positions, ws->col_scratch, rd.n};
  const int entries = *count;
  for (int k = 0; k < entries; ++k) substitute_entry(&out, rd, cols[k], coefs[k], rhs);
  int kept = 0;
  double smallest = 0;
  for (int t = 0; t < out.count; ++t) {
    if (cols[t] < rd.n) ws->col_scratch[cols[t]] = 0;
    if (!(std::fabs(coefs[t]) > ctx->settings.zero_tol)) continue;
    cols[kept] = cols[t];
    coefs[kept] = coefs[t];
    smallest = kept == 0 ? std::fabs(coefs[t]) : std::fmin(smallest, std::fabs(coefs[t]));
    ++kept;
  }
  *count = kept;
  if (kept > 0 && smallest < 1) {
    for (int t = 0; t < kept; ++t) coefs[t] /= smallest;
    *rhs /= smallest;
  }
  return kVubSubstituted;
}
