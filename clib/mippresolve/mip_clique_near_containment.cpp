// Near containment between clique rows.
#include "mippresolve/mip_clique_near_containment.h"

#include <algorithm>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_clique_rows.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

using Literals = std::vector<GubLiteral>;

// Literals that join another row with a recorded row are looked at up to this many.
constexpr size_t kJoinLimit = 50;

GubLiteral complement(GubLiteral l) {
  return {l.col, -l.sign};
}

// A candidate's literals recorded for the pivot, with the rows they came from.
struct Record {
  int row;
  GubLiteral lambda;  // the pivot's literal that B lacks
  bool whole;         // the recorded literals are all of B's literals outside the pivot
  Literals lits;
  std::vector<int> rows;  // the rows of lambda that hold them
};

struct Near {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  const MipNearContainmentArgs &args;
  int *extended;
  int pivot;
  int result = kPassNoChange;
  std::vector<Record> records;
};

bool live_row(const Near &s, int i) {
  return !mippresl_row_deleted(s.ctx->lp, i);
}

// Row i's literals, when it is a live packing row with some (an empty one says nothing, or
// that the model is infeasible).
bool read(const Near &s, int i, Literals *out) {
  return live_row(s, i) && mipgub_sorted_packing_literals(s.ctx, i, out) && !out->empty();
}

bool equation(const Near &s, int i) {
  return mipgub_row_is_equation(s.ctx->lp, i);
}

void note(Near *s, int r) {
  s->result = std::max(s->result, r);
}

void delete_row(Near *s, int i) {
  if (!live_row(*s, i)) return;
  mippresl_delete_row(i, s->ctx, s->counters, 0, 0, nullptr, nullptr, nullptr, 0);
  note(s, kPassChanged);
}

// Sets literal l to `value`; 0, or 3 when the stack cannot grow.
int fix(Near *s, GubLiteral l, int value, int propagate) {
  const int r = mipgub_fix_literal(s->ctx, s->stack, s->counters, l, value, propagate,
                                   kNearContainmentFixingTag);
  if (r < 0 || r == kPassNoMemory) return r;
  if (r == kPassChanged) note(s, kPassChanged);
  return kPassNoChange;
}

// Every literal of `lits` whose column `skip` does not hold goes to 0; 0, or 3.
int fix_all_but(Near *s, const Literals &lits, const Literals &skip, int propagate) {
  const int r = mipgub_fix_literals_except(s->ctx, s->stack, s->counters, lits, skip, propagate,
                                           kNearContainmentFixingTag);
  if (r < 0 || r == kPassNoMemory) return r;
  if (r == kPassChanged) note(s, kPassChanged);
  return kPassNoChange;
}

// One candidate B against the pivot P.
struct Candidate {
  int row;
  Literals b;        // B's literals
  Literals outside;  // T: B's literals outside P
  GubLiteral lambda;
  int shared;  // E
};

// B holds every literal of P but one, with P's signs; false otherwise.
bool read_candidate(const Near &s, const Literals &p, int row, Candidate *c) {
  c->row = row;
  if (!read(s, row, &c->b)) return false;
  c->outside.clear();
  c->shared = 0;
  for (const GubLiteral &l : c->b) {
    const int sign = mipgub_literal_sign(p, l.col);
    if (sign == -l.sign) return false;
    if (sign == 0)
      c->outside.push_back(l);
    else
      ++c->shared;
  }
  if (c->shared == 0 || c->shared + 1 != static_cast<int>(p.size())) return false;
  for (const GubLiteral &l : p)
    if (mipgub_literal_sign(c->b, l.col) == 0) c->lambda = l;
  return true;
}

// ---- Stage 1, inequality pivot --------------------------------------------------------------

// Returns 0 to go on, 2 when the pivot went, or a final result.
int inequality_pivot(Near *s, const Literals &p, const Candidate &c) {
  Record rec{c.row, c.lambda, false, {}, {}};
  Literals q;
  for (int qi : mipgub_rows_of_column(s->ctx, c.lambda.col, s->pivot, c.row)) {
    if (!read(*s, qi, &q)) continue;
    Literals joined;
    int opposite = 0;
    for (const GubLiteral &l : q) {
      const int sign = mipgub_literal_sign(c.outside, l.col);
      if (sign == l.sign) joined.push_back(l);
      opposite += sign == -l.sign;
    }
    if (mipgub_holds_literal(q, c.lambda)) {
      if (opposite > 0) {  // Q and B together imply P
        delete_row(s, s->pivot);
        return kPassRepeat;
      }
      if (!joined.empty() && static_cast<int>(rec.rows.size()) < s->args.row_limit) {
        rec.rows.push_back(qi);
        for (const GubLiteral &l : joined)
          if (!mipgub_holds_literal(rec.lits, l)) rec.lits.push_back(l);
        std::sort(rec.lits.begin(), rec.lits.end(),
                  [](const GubLiteral &a, const GubLiteral &b) { return a.col < b.col; });
      }
      continue;
    }
    if (opposite > 0) {  // lambda = 0 forces P's other literals to 0 through Q and B
      Literals others;
      for (const GubLiteral &l : p)
        if (l.col != c.lambda.col) others.push_back(l);
      if (const int f = fix_all_but(s, others, {}, 1); f != 0) return f;
      delete_row(s, s->pivot);
      return kPassRepeat;
    }
    if (c.shared + static_cast<int>(joined.size()) == static_cast<int>(c.b.size())) {
      if (equation(*s, c.row)) {
        Literals both = p;
        both.insert(both.end(), c.b.begin(), c.b.end());
        std::sort(both.begin(), both.end(),
                  [](const GubLiteral &a, const GubLiteral &b) { return a.col < b.col; });
        if (const int f = fix_all_but(s, q, both, 1); f != 0) return f;
        if (live_row(*s, s->pivot)) mipgub_make_equation(s->ctx, s->pivot);
        if (live_row(*s, qi)) mipgub_make_equation(s->ctx, qi);
      }
      delete_row(s, c.row);  // P and Q imply B
      return kPassNoChange;
    }
    if (equation(*s, qi) && !joined.empty() && joined.size() + 1 == q.size()) {
      delete_row(s, s->pivot);  // Q and B imply P
      return kPassRepeat;
    }
  }
  if (!rec.lits.empty()) {
    rec.whole = c.shared + rec.lits.size() == c.b.size();
    s->records.push_back(rec);
    return kPassNoChange;
  }
  Literals collected;
  for (const GubLiteral &l : mipgub_conflicting_literals(s->ctx, c.lambda)) {
    if (mipgub_holds_literal(c.outside, complement(l)) && p.size() >= 3) {
      // lambda implies B's literal ~l, which B keeps apart from the rest of P: P says no more
      // than lambda + l <= 1 beside B.
      if (!mipgub_rewrite_clique_pair(s->ctx, s->counters, s->pivot, c.lambda.col,
                                      l.sign > 0 ? l.col : ~l.col))
        continue;
      *s->extended = 1;
      note(s, kPassRepeat);
      return kPassRepeat;
    }
    if (mipgub_holds_literal(c.outside, l) && !mipgub_holds_literal(collected, l)) {
      collected.push_back(l);
      std::sort(collected.begin(), collected.end(),
                [](const GubLiteral &a, const GubLiteral &b) { return a.col < b.col; });
    }
  }
  if (collected.empty() || !mipgub_add_literals(s->ctx, s->counters, s->pivot, collected))
    return kPassNoChange;
  *s->extended = 1;
  note(s, kPassRepeat);
  if (c.shared + collected.size() != c.b.size()) return kPassNoChange;
  if (!equation(*s, c.row)) {
    delete_row(s, c.row);  // B lies inside the grown P
    return kPassNoChange;
  }
  if (const int f = fix(s, c.lambda, 0, 1); f != 0) return f;
  delete_row(s, s->pivot);
  return kPassRepeat;
}

// ---- Stage 1, equation pivot ----------------------------------------------------------------

int equation_pivot(Near *s, const Literals &p, const Candidate &c) {
  Literals q;
  for (int qi : mipgub_rows_of_column(s->ctx, c.lambda.col, s->pivot, c.row)) {
    if (!read(*s, qi, &q)) continue;
    const bool with_lambda = mipgub_holds_literal(q, c.lambda);
    for (const GubLiteral &l : q) {
      const int sign = mipgub_literal_sign(c.outside, l.col);
      if (sign == 0) continue;
      if (sign == l.sign) {
        // l = 1 would make lambda 0 through Q, then a literal of P \ y 1, which B forbids.
        if (!with_lambda) continue;
        if (const int f = fix(s, l, 0, 0); f != 0) return f;
        continue;
      }
      const GubLiteral t = complement(l);
      if (!with_lambda) {
        // lambda = 0 makes t 1 through Q, then P \ y 0 through B, which P forbids.
        if (const int f = fix(s, c.lambda, 1, 0); f != 0) return f;
        Literals shared;
        for (const GubLiteral &x : p)
          if (x.col != c.lambda.col) shared.push_back(x);
        if (const int f = fix_all_but(s, shared, {}, 1); f != 0) return f;
        return kPassRepeat;
      }
      // lambda implies t: B's other literals of T and Q's literals outside P and t are 0, and
      // Q, lambda + (1 - t) = 1, is an equation.
      const Literals keep_t = {t};
      if (const int f = fix_all_but(s, c.outside, keep_t, 1); f != 0) return f;
      Literals q_outside;
      bool q_in_pivot = false;
      for (const GubLiteral &x : q) {
        if (mipgub_literal_sign(p, x.col) != 0)
          q_in_pivot = q_in_pivot || x.col != c.lambda.col;
        else if (x.col != t.col)
          q_outside.push_back(x);
      }
      if (const int f = fix_all_but(s, q_outside, {}, 1); f != 0) return f;
      if (live_row(*s, qi)) mipgub_make_equation(s->ctx, qi);
      // With Q = lambda + (1 - t) = 1, B = t + (P \ y) is P itself.
      if (!q_in_pivot && !equation(*s, c.row)) delete_row(s, c.row);
      note(s, kPassChanged);
      return kPassNoChange;
    }
  }
  for (const GubLiteral &l : mipgub_conflicting_literals(s->ctx, c.lambda)) {
    if (mipgub_holds_literal(c.outside, l)) {
      if (const int f = fix(s, l, 0, 0); f != 0) return f;
    } else if (mipgub_holds_literal(c.outside, complement(l)) && live_row(*s, c.row)) {
      if (const int f = fix_all_but(s, c.outside, {complement(l)}, 1); f != 0) return f;
      if (live_row(*s, c.row)) mipgub_make_equation(s->ctx, c.row);
      note(s, kPassChanged);
      return kPassNoChange;
    }
  }
  return kPassNoChange;
}

// ---- Stage 2 --------------------------------------------------------------------------------

// The rows recorded for `rec` against the grown pivot p. Returns 0 to go on, 1 or 2 to stop, or
// a final result.
int check_recorded_rows(Near *s, const Literals &p, const Record &rec, bool allow_opposite) {
  Literals q;
  for (int qi : rec.rows) {
    if (!read(*s, qi, &q) || q.size() > p.size()) continue;
    int opposite = 0;
    bool held = true;
    for (const GubLiteral &l : q) {
      const int sign = mipgub_literal_sign(p, l.col);
      held = held && sign != 0;
      opposite += sign == -l.sign;
    }
    if (!held || (opposite > 0 && !allow_opposite)) continue;
    if (opposite >= 3) return kPassInfeasible;
    if (opposite == 2) continue;
    if (opposite == 1) {
      // A literal of both rows at 1 would leave Q's opposite literal's complement in P at 0.
      Literals same;
      for (const GubLiteral &l : q)
        if (mipgub_holds_literal(p, l)) same.push_back(l);
      if (const int f = fix_all_but(s, same, {}, 1); f != 0) return f;
      for (const GubLiteral &l : q) {
        if (!equation(*s, qi) || mipgub_holds_literal(p, l)) continue;
        if (const int f = fix(s, l, 1, 0); f != 0) return f;
      }
      delete_row(s, qi);
      return kPassChanged;
    }
    if (equation(*s, qi)) {
      if (const int f = fix_all_but(s, p, q, 1); f != 0) return f;
      delete_row(s, s->pivot);
      return kPassChanged;
    }
    delete_row(s, qi);
  }
  return kPassNoChange;
}

// The record's literals that can still join pivot p: live, outside p, and held beside lambda
// (still in p) by one of the record's rows as it stands now.
Literals justified_literals(const Near &s, const Record &rec, const Literals &p) {
  Literals out, q;
  if (!mipgub_holds_literal(p, rec.lambda)) return out;
  for (const GubLiteral &l : rec.lits) {
    if (s.ctx->col_status[l.col] < 0 || mipgub_literal_sign(p, l.col) != 0) continue;
    for (int qi : rec.rows) {
      if (read(s, qi, &q) && mipgub_holds_literal(q, rec.lambda) && mipgub_holds_literal(q, l)) {
        out.push_back(l);
        break;
      }
    }
  }
  return out;
}

// The record's literals join the pivot; B inside the grown pivot goes (an equation B instead
// fixes the rest of the pivot and the pivot goes). Returns 0 or a final result; *go_on false
// when the pivot did not grow or went, *grown the grown pivot's literals.
int grow_pivot(Near *s, const Record &rec, const Literals &lits, Literals *grown, bool *go_on) {
  *go_on = false;
  if (!mipgub_add_literals(s->ctx, s->counters, s->pivot, lits)) return kPassNoChange;
  *s->extended = 1;
  note(s, kPassRepeat);
  Literals b;
  if (!read(*s, s->pivot, grown)) return kPassNoChange;
  *go_on = true;
  if (!read(*s, rec.row, &b) || !mipgub_literals_inside(b, *grown)) return kPassNoChange;
  if (!equation(*s, rec.row)) {
    delete_row(s, rec.row);
    return kPassNoChange;
  }
  *go_on = false;
  if (const int f = fix_all_but(s, *grown, b, 1); f != 0) return f;
  delete_row(s, s->pivot);
  return kPassNoChange;
}

// A recorded row Q of candidate B against the grown pivot p (B shares literals with p, none of
// opposite sign): Q's pivot-only literals join B when Q holds all of B's literals outside p (each
// conflicts with B's shared part through p and with its outside part through Q); otherwise, when
// Q lies in p and B together, B's shared literals join Q (each conflicts with all of Q through p
// or B). Rows the grown row then holds go. Returns 0, 2 when the pivot went, or a final result.
int join_through_row(Near *s, int b_row, int qi) {
  Literals p, b, q;
  if (!read(*s, s->pivot, &p) || !read(*s, b_row, &b) || !read(*s, qi, &q)) return kPassNoChange;
  Literals pivot_only, missing;
  int b_outside = 0, b_outside_held = 0, out_both = 0, opposite = 0;
  for (const GubLiteral &l : b) b_outside += mipgub_literal_sign(p, l.col) == 0;
  for (const GubLiteral &l : q) {
    const int sp = mipgub_literal_sign(p, l.col), sb = mipgub_literal_sign(b, l.col);
    if (sp == -l.sign || sb == -l.sign)
      ++opposite;
    else if (sp == 0 && sb == 0)
      ++out_both;
    else if (sb == 0)
      pivot_only.push_back(l);
    else if (sp == 0)
      ++b_outside_held;
  }
  if (b_outside_held == b_outside && !pivot_only.empty() && pivot_only.size() <= kJoinLimit &&
      !equation(*s, b_row)) {
    Literals grown;
    if (!mipgub_add_literals(s->ctx, s->counters, b_row, pivot_only) || !read(*s, b_row, &grown))
      return kPassNoChange;
    note(s, kPassChanged);
    if (!equation(*s, qi) && out_both == 0 && opposite == 0 && mipgub_literals_inside(q, grown))
      delete_row(s, qi);
    if (!equation(*s, s->pivot) && mipgub_literals_inside(p, grown)) {
      delete_row(s, s->pivot);
      return kPassRepeat;
    }
    return kPassNoChange;
  }
  if (equation(*s, qi) || out_both > 0 || opposite > 0) return kPassNoChange;
  for (const GubLiteral &l : b)
    if (mipgub_literal_sign(p, l.col) != 0 && !mipgub_holds_literal(q, l) &&
        missing.size() < kJoinLimit)
      missing.push_back(l);
  Literals grown;
  if (missing.empty() || !mipgub_add_literals(s->ctx, s->counters, qi, missing) ||
      !read(*s, qi, &grown))
    return kPassNoChange;
  note(s, kPassChanged);
  if (!equation(*s, b_row) && mipgub_literals_inside(b, grown)) {
    delete_row(s, b_row);
  } else if (!equation(*s, s->pivot) && mipgub_literals_inside(p, grown)) {
    delete_row(s, s->pivot);
    return kPassRepeat;
  }
  return kPassNoChange;
}

// A further record against the grown pivot. Returns 0, 1 or 2 to stop, or a final result.
int further_record(Near *s, const Record &rec) {
  Literals p, b;
  if (!read(*s, s->pivot, &p) || !read(*s, rec.row, &b)) return kPassNoChange;
  const Literals kept = justified_literals(*s, rec, p);
  size_t same = 0, opposite = 0, outside = 0;
  for (const GubLiteral &l : b) {
    const int sign = mipgub_literal_sign(p, l.col);
    same += sign == l.sign;
    opposite += sign == -l.sign;
    outside += sign == 0;
  }
  if (same == p.size()) {  // the pivot lies inside B
    delete_row(s, s->pivot);
    return kPassRepeat;
  }
  if (outside == 0 && opposite == 0) {  // B lies inside the pivot
    if (!equation(*s, rec.row)) {
      delete_row(s, rec.row);
      return kPassNoChange;
    }
    if (const int f = fix_all_but(s, p, b, 1); f != 0) return f;
    delete_row(s, s->pivot);
    return kPassChanged;
  }
  if (opposite != 0) return kPassNoChange;
  if (same + 1 == p.size() && !kept.empty() && mipgub_literal_sign(b, rec.lambda.col) == 0) {
    // B misses only the record's lambda, so its kept literals conflict with all of p.
    Literals grown;
    bool go_on = false;
    const int r = grow_pivot(s, rec, kept, &grown, &go_on);
    if (r != kPassNoChange || !go_on) return r != kPassNoChange ? r : kPassRepeat;
    return check_recorded_rows(s, grown, rec, false);
  }
  if (same == 0 || outside > kept.size()) return kPassNoChange;
  for (int qi : rec.rows) {
    if (!live_row(*s, rec.row)) break;
    const int r = join_through_row(s, rec.row, qi);
    if (r != kPassNoChange) return r;
  }
  return kPassNoChange;
}

int records_stage(Near *s) {
  if (s->records.empty() || !live_row(*s, s->pivot) || equation(*s, s->pivot)) return s->result;
  std::sort(s->records.begin(), s->records.end(), [](const Record &a, const Record &b) {
    if (a.whole != b.whole) return a.whole;
    if (a.lits.size() != b.lits.size()) return a.lits.size() < b.lits.size();
    return a.row < b.row;
  });
  const Record &first = s->records.front();
  Literals p, grown;
  if (!read(*s, s->pivot, &p) || !live_row(*s, first.row)) return s->result;
  const Literals lits = justified_literals(*s, first, p);
  bool go_on = false;
  int r = grow_pivot(s, first, lits, &grown, &go_on);
  if (r != kPassNoChange) return r;
  if (!go_on) return s->result;
  r = check_recorded_rows(s, grown, first, true);
  if (r < 0 || r > 2) return r;
  if (r != kPassNoChange) return std::max(s->result, r);
  for (size_t k = 1; k < s->records.size() && live_row(*s, s->pivot); ++k) {
    if (!live_row(*s, s->records[k].row)) continue;
    r = further_record(s, s->records[k]);
    if (r < 0 || r > 2) return r;
    if (r != kPassNoChange) return std::max(s->result, r);
  }
  return s->result;
}

}  // namespace

int mipgub_clique_near_containment(MipPresolveContext *ctx, PresolveStack *stack,
                                   PresolveCounters *counters, const MipNearContainmentArgs &args,
                                   int *extended) {
  if (args.count < 1 || args.count > kNearCandidateLimit) return kPassNoChange;
  std::sort(args.candidates, args.candidates + args.count,
            [](const MipNearCandidate &a, const MipNearCandidate &b) {
              if ((a.key < 0) != (b.key < 0)) return a.key < 0;
              if (a.key != b.key) return a.key > b.key;
              return a.row < b.row;
            });
  if (args.restricted) return kPassNoChange;
  Near s{ctx, stack, counters, args, extended, args.pivot, kPassNoChange, {}};
  for (int k = 0; k < args.count; ++k) {
    if (args.candidates[k].key < 0) continue;
    Literals p;
    if (!read(s, s.pivot, &p)) return s.result;
    Candidate c;
    if (!read_candidate(s, p, args.candidates[k].row, &c)) continue;
    const int r = equation(s, s.pivot) ? equation_pivot(&s, p, c) : inequality_pivot(&s, p, c);
    if (r < 0 || r > 2) return r;
    if (r == kPassRepeat) return kPassRepeat;
  }
  return records_stage(&s);
}
