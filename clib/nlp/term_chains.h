// Term chains of the interpreter's structure pass: the operations on the DerivTermPool of an
// NlpCode (model/nlp_code.h). A linear term chain lists the variables an expression depends on,
// each with its coefficient while it enters affinely (inner 0) or marked nonlinear (inner 1); a
// quadratic term chain holds a degree-two polynomial as row nodes (variable i, or -1 for the
// constant 1) whose `inner` field is the head of a column chain (j >= i, coefficient of x_i x_j).
// Every chain is ordered by strictly decreasing variable, -1 last, and holds a variable once.
//
// Nodes come from the pool's free list and go back to it; the pool only grows, by doubling, so a
// pass takes no heap memory once the pool is large enough. Operations that consume chains work
// in place: the nodes of their inputs end in their result or on the free list. Codes: 0, 1 for
// an invalid head (below -1), 2001 when the pool cannot grow (the pool stays usable).
#ifndef NLP_TERM_CHAINS_H
#define NLP_TERM_CHAINS_H

#include <cstdint>

struct DerivTermPool;

// Makes the pool max(num_vars, 1000) nodes, all on the free list; chains built before are void.
int executenlp_reserve_term_pool(DerivTermPool *pool, int num_vars);
// Doubles the pool (0 or 1 nodes grow to 2); the new nodes become the free list.
int executenlp_grow_term_pool(DerivTermPool *pool);
// A free node with next -1 in *node (growing the pool when none is free).
int executenlp_new_term(DerivTermPool *pool, int32_t *node);

// Merges the linear chains *first and *second into *out (which may alias either). With
// *op_nonlinear 0 coefficients of a shared variable add and a term whose sum is exactly 0.0 is
// released; otherwise every term of the result is marked nonlinear (a shared one keeps
// coefficient 1.0). Takes no node.
int executenlp_merge_terms(const int32_t *op_nonlinear, int32_t *first, int32_t *second,
                           int32_t *out, DerivTermPool *pool);
// Merges the linear chains of the `count` top slots into slot top - count + 1 (*top becomes that
// slot). A count of 1 first pushes a slot holding the sentinel term (variable `sentinel`,
// coefficient 0.0), which the merge leaves in the chain.
int executenlp_merge_top_chains(int32_t sentinel, int32_t count, int32_t *top,
                                const int32_t *op_nonlinear, int32_t *linear_head,
                                double *value_stack, DerivTermPool *pool);
// A copy of the chain in *out; on 2001 *out holds the part copied so far.
int executenlp_copy_chain(DerivTermPool *pool, int32_t head, int32_t *out);
// Structure pass (kind 0) only: marks every term of a non-empty chain nonlinear and raises
// *nonlinear_seen.
void executenlp_mark_nonlinear(int kind, int32_t *nonlinear_seen, int32_t head,
                               DerivTermPool *pool);

// The quadratic chain of (c + chain a)(d + chain b) in *out; nothing is built (and *out is left
// alone) when either chain is empty. The linear chains are not changed.
int executenlp_multiply_linear(int32_t a, int32_t b, double c, double d, int32_t *out,
                               DerivTermPool *pool);
// The quadratic chain of a sum (kind 0 only, and only while the row may still be quadratic):
// *qa and *qb are the operands' quadratic heads, la, lb their linear heads, c, d their
// constants. An operand without a quadratic chain enters as its affine form. After a merge *qa
// holds the sum and *qb is -1.
int executenlp_add_quad_chains(int kind, int32_t nonlinear_seen, int32_t quadratic_ok, int32_t *qa,
                               int32_t *qb, int32_t la, int32_t lb, double c, double d,
                               DerivTermPool *pool);
// Sums two quadratic chains into *qa; *qb becomes -1.
int executenlp_merge_quad_chains(int32_t *qa, int32_t *qb, DerivTermPool *pool);
// Multiplies every column coefficient of a quadratic chain by `factor`.
void executenlp_scale_quad_chain(double factor, int32_t head, DerivTermPool *pool);

// Returns the nodes of a linear (or column) chain to the free list.
void executenlp_release_chain(int32_t head, DerivTermPool *pool);
// Returns a quadratic chain with its column chains; *head becomes -1.
void executenlp_release_quad_chain(int32_t *head, DerivTermPool *pool);
// Releases the quadratic chains of slots top down to 0.
void executenlp_release_slot_chains(int32_t *quad_head, int32_t top, DerivTermPool *pool);

#endif
