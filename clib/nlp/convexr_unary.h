// The frame that the relaxation routines of one-operand operators share. The operator's whole
// sub-expression becomes one auxiliary variable v bounded by its enclosure over the box; at
// level 1 a defining row (operand op - v = 0) ties v to the operand, at the bounding levels the
// operator's own rows (tangents, chords, exact splits) tie v to the operand variable x, and a
// defining row met again in a later pass is emptied once its rows are written. Operators whose
// domain is a half-line bound and name their operand themselves (the domain-limited form) so
// that a box outside the domain can be made infeasible by one row on x.
//
// The frame never names its function: every value, slope and enclosure comes from the
// interpreter run over the operator's own code range, which after the operand step holds
// EP_PUSH_VAR x, EP_NO_OP words and the operator.
#ifndef NLP_CONVEXR_UNARY_H
#define NLP_CONVEXR_UNARY_H

#include <cstdint>

#include "nlp/convexr_dispatch.h"

struct SolverModel;

// What the bounding rows of one operator see.
struct UnaryRelax {
  SolverModel *model;
  int list;          // the walked list (0 objective, 1 constraints)
  int32_t opcode;    // the operator word at code_pos
  int32_t start;     // where the operand's code begins
  int32_t code_pos;  // the operator word; [start, code_pos + 1) is the operator's code
  int level;         // the effective level (the level less 10 from 12 on)
  int32_t x;         // the operand variable
  double lo, hi;     // the operand's interval
  int32_t v;         // the result variable
  double boxtol;     // ZK_DPARAM_GOP_BOXTOL: the width below which no bounding row is written
  double flttol;     // ZK_DPARAM_GOP_FLTTOL
  double bndlim;     // ZK_DPARAM_GOP_BNDLIM
  int opt_mode;      // ZK_IPARAM_GOP_OPT_MODE
};

// The bounding rows of an operator (called at every level but 1; the routine itself tests the
// effective level 3, since the domain rows are written even there). 0 or an error code.
using UnaryRows = int (*)(const UnaryRelax &relax);

// How an operator's routine differs from the plain frame.
struct UnaryShape {
  UnaryRows rows;
  // Operand bounded and named by the routine itself (a domain on a half-line), not by
  // convexr_operand_var; a narrow operand then keeps its code and gets no bounding row.
  bool domain_limited;
  // Domain-limited only: the operand's lower end raised to ZK_DPARAM_GOP_FLTTOL where the
  // interval reaches past it (the logarithms and log-gamma, whose domain is open at 0).
  bool raise_lower;
  // Domain-limited only: operands whose value makes the whole expression a number (the
  // special codes -6 one, -8 zero; code 0 for an unused entry): the expression becomes that
  // push whatever the level, with no variable and no row.
  struct ExactOperand {
    double operand;
    int32_t code;
  } exact[2];
  // The result's lower end is raised to 0 (a function of no negative value).
  bool nonnegative_result;
  // The result variable becomes integral ('I', 'B' for bounds [0, 1]) with an integral operand.
  bool integer_result;
  // A new result variable is of type 'I' whatever the operand (the step functions).
  bool step_result;
};

// The shape of an operator that differs from the plain frame only in its rows.
inline UnaryShape convexr_plain_shape(UnaryRows rows) {
  return UnaryShape{rows, false, false, {}, false, false, false};
}

// The one-operand routine of convexr_dispatch.h over the shape (opcode the operator at
// code_pos, operand the top slot). On an error the variable, auxiliary and constraint-row counts
// are put back as they were at entry and the slot's flag is stored.
int convexr_relax_unary(const UnaryShape &shape, SolverModel *model, int32_t opcode, int list,
                        int32_t row, int32_t code_pos, RelaxStack *stack, int32_t *top, int level);

// The rows that share the frame's tolerances: the end tangents of the operator's code over
// [lo, hi] (nothing when narrower than the box tolerance), side 1 convex, 0 concave.
int convexr_unary_end_tangents(const UnaryRelax &relax, double lo, double hi, int chord, int side);
// The opposite chord (side as above) through the operator's values at lo and hi; nothing when
// either has no value or the ends lie within the box tolerance of each other.
int convexr_unary_chord(const UnaryRelax &relax, double lo, double hi, int side);
// The two-branch rows around the inflection point c (class as linearz_relax_univariate; its
// result 11, an evaluation outside the domain, drops the rows and is no error).
int convexr_unary_two_branch(const UnaryRelax &relax, double lo, double hi, double c, int cls);
// The rows that no point of a box outside the domain satisfies: x - bound compared with 0 by
// `type` ('G' x >= bound, 'L' x <= bound) with the bound a special number code (-6 one, -7
// minus one), and x >= 0 as the lone push of x.
int convexr_unary_domain_row(const UnaryRelax &relax, int32_t bound_code, char type);
int convexr_unary_sign_row(const UnaryRelax &relax);
// The effective level 3 writes no function rows.
inline bool convexr_unary_writes_rows(const UnaryRelax &relax) {
  return relax.level != 3;
}

#endif
