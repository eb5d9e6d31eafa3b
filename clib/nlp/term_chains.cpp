// Operations on the interpreter's term chains (see term_chains.h).
#include "nlp/term_chains.h"

#include <algorithm>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/nlp_code.h"

namespace {

// Builds, merges, scales and frees linked chains kept as node indices in the parallel arrays of
// one DerivTermPool, with a single free list threaded through `next`. Merges walk both inputs from
// the largest variable down and relink nodes in place, while copies and products draw fresh nodes
// through executenlp_new_term, which may resize the arrays. Code here therefore holds indices
// across calls that take nodes, and pointers into the arrays only across calls that take none. A
// sum of quadratic chains matches rows and hands the column chains of equal rows to the linear
// merge.
constexpr int32_t kMinPoolNodes = 1000;
// Lies below -1, so the constant's variable -1 still wins against a chain that has ended.
constexpr int32_t kExhausted = -2;

// Callers update capacity and the free list only after all four arrays are resized, so a failure
// midway leaves the old node count in force.
int resize_pool(DerivTermPool *pool, int64_t nodes) {
  if (mem_detail::resize_block(&pool->coef, nodes) ||
      mem_detail::resize_block(&pool->inner, nodes) ||
      mem_detail::resize_block(&pool->var, nodes) || mem_detail::resize_block(&pool->next, nodes))
    return ZKERR_OUT_OF_MEMORY;
  return 0;
}

// Needs to > from. It replaces free_head, so nodes still on the old list would be lost;
// executenlp_new_term grows the pool only when that list is empty.
void link_free(DerivTermPool *pool, int32_t from, int32_t to) {
  for (int32_t i = from; i < to - 1; ++i) pool->next[i] = i + 1;
  pool->next[to - 1] = -1;
  pool->free_head = from;
}

// Overwrites the node's `next`, so a caller walking a chain must read the successor first.
void release_node(DerivTermPool *pool, int32_t node) {
  pool->next[node] = pool->free_head;
  pool->free_head = node;
}

int32_t var_of(const DerivTermPool *pool, int32_t node) {
  return node >= 0 ? pool->var[node] : kExhausted;
}

// Appends `node` behind *tail (or makes it the head).
void append(DerivTermPool *pool, int32_t node, int32_t *head, int32_t *tail) {
  // The node's own `next` stays as it was and may still point into an input chain, so merges must
  // end their result explicitly.
  if (*tail >= 0)
    pool->next[*tail] = node;
  else
    *head = node;
  *tail = node;
}

int new_term(DerivTermPool *pool, int32_t var, double coef, int32_t inner, int32_t *node) {
  ZK_CALL(executenlp_new_term(pool, node));
  pool->var[*node] = var;
  pool->coef[*node] = coef;
  pool->inner[*node] = inner;
  return 0;
}

// Walks a linear chain followed by a virtual term -1 holding `constant` (when not 0.0): the
// working copies of an affine form in a product.
struct AffineWalk {
  // A pool pointer and an index, so a walk stays valid when new_term resizes the arrays.
  const DerivTermPool *pool;
  int32_t node;
  double constant;
  bool constant_left;

  AffineWalk(const DerivTermPool *p, int32_t head, double c)
      : pool(p), node(head), constant(c), constant_left(c != 0.0) {}
  int32_t var() const {
    if (node >= 0) return pool->var[node];
    return constant_left ? -1 : kExhausted;
  }
  double coef() const { return node >= 0 ? pool->coef[node] : constant; }
  void advance() {
    if (node >= 0)
      node = pool->next[node];
    else
      constant_left = false;
  }
  // Coefficient of `v` (false when the form has no such term).
  bool find(int32_t v, double *c) const {
    for (AffineWalk w = *this; w.var() != kExhausted; w.advance())
      if (w.var() == v) {
        *c = w.coef();
        return true;
      }
    return false;
  }
};

// Column chain of row i of the product: for each index j >= i of either form (decreasing),
// a_i b_j + a_j b_i (a_i b_i on the diagonal), for the pairs that occur.
int product_row(const AffineWalk &a0, const AffineWalk &b0, int32_t i, DerivTermPool *pool,
                int32_t *columns) {
  double ai = 0.0, bi = 0.0;
  const bool has_ai = a0.find(i, &ai), has_bi = b0.find(i, &bi);
  int32_t head = -1, tail = -1;
  AffineWalk a = a0, b = b0;
  while (std::max(a.var(), b.var()) >= i) {
    const int32_t j = std::max(a.var(), b.var());
    const bool has_aj = a.var() == j, has_bj = b.var() == j;
    const double aj = has_aj ? a.coef() : 0.0, bj = has_bj ? b.coef() : 0.0;
    double c = 0.0;
    bool occurs = false;
    // The diagonal pair arises once, so adding both orders as below would double it. For (2 +
    // 3x)(5 + 4x) with x as variable 1, row 1 gets 3 * 4 = 12; row -1 gets 2 * 4 + 3 * 5 = 23 at
    // column 1 and 2 * 5 = 10 at column -1.
    if (j == i) {
      occurs = has_ai && has_bi;
      c = ai * bi;
    } else {
      if (has_ai && has_bj) occurs = true, c += ai * bj;
      if (has_aj && has_bi) occurs = true, c += aj * bi;
    }
    // Presence decides, not the value: two products that cancel still leave a node with
    // coefficient 0.0.
    if (occurs) {
      int32_t node = -1;
      ZK_CALL(new_term(pool, j, c, 0, &node));
      append(pool, node, &head, &tail);
    }
    if (has_aj) a.advance();
    if (has_bj) b.advance();
  }
  *columns = head;
  return 0;
}

// A row -1 holding the affine form (constant + chain) of an operand without quadratic chain.
int affine_row(DerivTermPool *pool, int32_t linear, double constant, int32_t *row) {
  int32_t columns = -1;
  if (linear < 0) {
    ZK_CALL(new_term(pool, -1, constant, 0, &columns));
  } else {
    // A copy, because the quadratic merge consumes the row's columns while the linear chain stays
    // with its operand.
    ZK_CALL(executenlp_copy_chain(pool, linear, &columns));
    if (constant != 0.0) {
      int32_t tail = columns;
      while (pool->next[tail] >= 0) tail = pool->next[tail];
      int32_t node = -1;
      ZK_CALL(new_term(pool, -1, constant, 0, &node));
      pool->next[tail] = node;
    }
  }
  ZK_CALL(new_term(pool, -1, 1.0, columns, row));
  return 0;
}

}  // namespace

int executenlp_reserve_term_pool(DerivTermPool *pool, int num_vars) {
  const int32_t nodes = std::max(num_vars, kMinPoolNodes);
  ZK_CALL(resize_pool(pool, nodes));
  pool->capacity = nodes;
  link_free(pool, 0, nodes);
  return 0;
}

int executenlp_grow_term_pool(DerivTermPool *pool) {
  const int32_t old = pool->capacity;
  // Computed in 64 bits: a capacity of 2^30 would double to one past INT32_MAX and is refused with
  // the pool unchanged.
  const int64_t grown = 2 * static_cast<int64_t>(std::max(old, 1));
  if (grown > INT32_MAX) return ZKERR_OUT_OF_MEMORY;
  ZK_CALL(resize_pool(pool, grown));
  pool->capacity = static_cast<int32_t>(grown);
  link_free(pool, old, pool->capacity);
  return 0;
}

int executenlp_new_term(DerivTermPool *pool, int32_t *node) {
  if (pool->free_head < 0) ZK_CALL(executenlp_grow_term_pool(pool));
  *node = pool->free_head;
  pool->free_head = pool->next[*node];
  pool->next[*node] = -1;
  return 0;
}

int executenlp_merge_terms(const int32_t *op_nonlinear, int32_t *first, int32_t *second,
                           int32_t *out, DerivTermPool *pool) {
  int32_t f = *first, s = *second;
  if (f < -1 || s < -1) return 1;
  const bool nonlinear = *op_nonlinear != 0;
  if (f == -1 && s == -1) {
    *out = -1;
    return 0;
  }
  // A nonlinear merge cannot return the other chain as it is, since its terms still have to be
  // marked.
  if ((f == -1 || s == -1) && !nonlinear) {
    *out = f == -1 ? s : f;
    return 0;
  }
  int32_t head = -1, tail = -1;
  bool taken = false;
  for (;;) {
    const int32_t vf = var_of(pool, f), vs = var_of(pool, s);
    if (vf == kExhausted && vs == kExhausted) break;
    // In a linear merge the rest of the longer chain is already ordered and terminated, so it is
    // attached whole.
    if (!nonlinear && taken && (vf == kExhausted || vs == kExhausted)) {
      append(pool, vf == kExhausted ? s : f, &head, &tail);
      *out = head;
      return 0;
    }
    taken = true;
    int32_t node = -1;
    if (vf != vs) {
      int32_t *from = vf > vs ? &f : &s;
      node = *from;
      *from = pool->next[node];
      if (nonlinear) pool->inner[node] = 1;
    } else {
      node = f;
      // Both walks move on before release_node rewrites the links.
      f = pool->next[f];
      const int32_t other = s;
      s = pool->next[s];
      if (nonlinear) {
        pool->inner[node] = 1;
        pool->coef[node] = 1.0;
      } else {
        // One nonlinear occurrence makes the shared term nonlinear, and the coefficient 1.0 keeps
        // it from being dropped below. Two affine terms 2.5 and -2.5 sum to 0.0, and both nodes go
        // back to the pool.
        pool->inner[node] = std::max(pool->inner[node], pool->inner[other]);
        pool->coef[node] = pool->inner[node] ? 1.0 : pool->coef[node] + pool->coef[other];
      }
      release_node(pool, other);
      if (pool->coef[node] == 0.0) {
        release_node(pool, node);
        continue;
      }
    }
    append(pool, node, &head, &tail);
  }
  // The last kept node may still link to a released one, as when the final pair of both chains
  // cancels.
  if (tail >= 0) pool->next[tail] = -1;
  *out = head;
  return 0;
}

int executenlp_merge_top_chains(int32_t sentinel, int32_t count, int32_t *top,
                                const int32_t *op_nonlinear, int32_t *linear_head,
                                double *value_stack, DerivTermPool *pool) {
  if (count == 1) {
    int32_t node = -1;
    ZK_CALL(new_term(pool, sentinel, 0.0, 0, &node));
    ++*top;
    value_stack[*top] = 0.0;
    linear_head[*top] = node;
    count = 2;
  }
  // With count 3 and *top 5, slot 5 merges into 4 and 4 into 3, leaving *top at 3. The heads above
  // *top are not reset, and their nodes no longer belong to those slots.
  for (int32_t k = 0; k < count - 1; ++k) {
    int32_t *upper = &linear_head[*top], *lower = &linear_head[*top - 1];
    if (*upper != -1 || *lower != -1)
      ZK_CALL(executenlp_merge_terms(op_nonlinear, upper, lower, lower, pool));
    --*top;
  }
  return 0;
}

int executenlp_copy_chain(DerivTermPool *pool, int32_t head, int32_t *out) {
  int32_t first = -1, tail = -1;
  for (int32_t n = head; n >= 0; n = pool->next[n]) {
    int32_t node = -1;
    const int rc = new_term(pool, pool->var[n], pool->coef[n], pool->inner[n], &node);
    if (rc) {
      *out = first;
      return rc;
    }
    append(pool, node, &first, &tail);
  }
  *out = first;
  return 0;
}

void executenlp_mark_nonlinear(int kind, int32_t *nonlinear_seen, int32_t head,
                               DerivTermPool *pool) {
  if (kind != 0 || head < 0) return;
  for (int32_t n = head; n >= 0; n = pool->next[n]) pool->inner[n] = 1;
  *nonlinear_seen = 1;
}

int executenlp_multiply_linear(int32_t a, int32_t b, double c, double d, int32_t *out,
                               DerivTermPool *pool) {
  if (a < -1 || b < -1) return 1;
  if (a == -1 || b == -1) return 0;
  const AffineWalk wa(pool, a, c), wb(pool, b, d);
  // Rows above the smaller head variable would be empty, because one form has no term that high.
  // With heads 5 and 3 the x5 x3 term sits in row 3, so the rows start there.
  const int32_t first_row = std::min(pool->var[a], pool->var[b]);
  int32_t head = -1, tail = -1;
  AffineWalk ra = wa, rb = wb;
  while (ra.var() > first_row) ra.advance();
  while (rb.var() > first_row) rb.advance();
  while (std::max(ra.var(), rb.var()) != kExhausted) {
    const int32_t i = std::max(ra.var(), rb.var());
    int32_t columns = -1, row = -1;
    // Passes the walks still at their heads, since columns start from the largest variable; ra and
    // rb only choose the rows.
    ZK_CALL(product_row(wa, wb, i, pool, &columns));
    ZK_CALL(new_term(pool, i, 1.0, columns, &row));
    append(pool, row, &head, &tail);
    if (ra.var() == i) ra.advance();
    if (rb.var() == i) rb.advance();
  }
  *out = head;
  return 0;
}

int executenlp_add_quad_chains(int kind, int32_t nonlinear_seen, int32_t quadratic_ok, int32_t *qa,
                               int32_t *qb, int32_t la, int32_t lb, double c, double d,
                               DerivTermPool *pool) {
  if (kind != 0 || (nonlinear_seen == 1 && quadratic_ok == 0)) return 0;
  if (*qa < -1 || *qb < -1 || (*qa == -1 && *qb == -1)) return 0;
  if (*qa >= 0 && *qb >= 0) return executenlp_merge_quad_chains(qa, qb, pool);
  const bool b_missing = *qb == -1;
  const int32_t linear = b_missing ? lb : la;
  if (linear < -1) return 0;
  int32_t row = -1;
  ZK_CALL(affine_row(pool, linear, b_missing ? d : c, &row));
  if (b_missing) return executenlp_merge_quad_chains(qa, &row, pool);
  // Merges into the local row, so *qa changes only on success.
  ZK_CALL(executenlp_merge_quad_chains(&row, qb, pool));
  *qa = row;
  return 0;
}

// Row coefficients are not added, only the columns are. A row whose columns all cancel stays in
// the chain with inner -1, which the column loops treat as empty.
int executenlp_merge_quad_chains(int32_t *qa, int32_t *qb, DerivTermPool *pool) {
  int32_t a = *qa, b = *qb, head = -1, tail = -1;
  const int32_t linear = 0;
  while (a >= 0 || b >= 0) {
    const int32_t va = var_of(pool, a), vb = var_of(pool, b);
    int32_t node = -1;
    if (va != vb) {
      int32_t *from = va > vb ? &a : &b;
      node = *from;
      *from = pool->next[node];
    } else {
      node = a;
      a = pool->next[a];
      const int32_t other = b;
      b = pool->next[b];
      // These pointers into `inner` hold because executenlp_merge_terms takes no node and so
      // cannot resize the arrays.
      const int rc = executenlp_merge_terms(&linear, &pool->inner[other], &pool->inner[node],
                                            &pool->inner[node], pool);
      release_node(pool, other);
      if (rc) return rc;
    }
    append(pool, node, &head, &tail);
  }
  if (tail >= 0) pool->next[tail] = -1;
  *qa = head;
  *qb = -1;
  return 0;
}

void executenlp_scale_quad_chain(double factor, int32_t head, DerivTermPool *pool) {
  for (int32_t row = head; row >= 0; row = pool->next[row])
    for (int32_t n = pool->inner[row]; n >= 0; n = pool->next[n]) pool->coef[n] *= factor;
}

void executenlp_release_chain(int32_t head, DerivTermPool *pool) {
  while (head >= 0) {
    const int32_t next = pool->next[head];
    release_node(pool, head);
    head = next;
  }
}

void executenlp_release_quad_chain(int32_t *head, DerivTermPool *pool) {
  // Columns go first, because releasing the rows rewrites the `next` links this loop follows.
  for (int32_t row = *head; row >= 0; row = pool->next[row])
    executenlp_release_chain(pool->inner[row], pool);
  executenlp_release_chain(*head, pool);
  *head = -1;
}

void executenlp_release_slot_chains(int32_t *quad_head, int32_t top, DerivTermPool *pool) {
  for (int32_t slot = top; slot >= 0; --slot)
    if (quad_head[slot] >= 0) executenlp_release_quad_chain(&quad_head[slot], pool);
}
