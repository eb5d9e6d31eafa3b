// The table of operator routines of the convex relaxation, and the routine of sums and
// differences. An operator whose routine does not exist yet has a NULL entry: the walker only
// merges its operands, so a row that keeps such an operator stays nonlinear and the global
// search refuses the relaxation (RELAXATION.md lists these stand-ins).
#include "nlp/convexr_compare.h"
#include "nlp/convexr_dispatch.h"
#include "nlp/convexr_divide.h"
#include "nlp/convexr_enclosed.h"
#include "nlp/convexr_extremum.h"
#include "nlp/convexr_if.h"
#include "nlp/convexr_logic.h"
#include "nlp/convexr_psn.h"
#include "nlp/convexr_special.h"
#include "nlp/convexr_sums.h"
#include "zunka.h"

RelaxRoutine convexr_routine_of(int32_t opcode) {
  switch (opcode) {
    case EP_PLUS:
    case EP_MINUS:
      return convexr_relax_plus_minus;
    case EP_EXP:
      return convexr_relax_exp;
    case EP_LOG:
    case EP_LN:
      return convexr_relax_log;
    case EP_LGM:
    case EP_LOGX:
    case EP_LNX:
      return convexr_relax_lgm;
    case EP_SQR:
      return convexr_relax_sqr;
    case EP_SQRT:
      return convexr_relax_sqrt;
    case EP_ABS:
      return convexr_relax_abs;
    case EP_SIN:
      return convexr_relax_sin;
    case EP_COS:
      return convexr_relax_cos;
    case EP_TAN:
      return convexr_relax_tan;
    case EP_ATAN:
      return convexr_relax_atan;
    case EP_ASIN:
      return convexr_relax_asin;
    case EP_ACOS:
      return convexr_relax_acos;
    case EP_SINH:
      return convexr_relax_sinh;
    case EP_COSH:
      return convexr_relax_cosh;
    case EP_TANH:
      return convexr_relax_tanh;
    case EP_ASINH:
      return convexr_relax_asinh;
    case EP_ATANH:
      return convexr_relax_atanh;
    case EP_ACOSH:
      return convexr_relax_acosh;
    case EP_DIVIDE:
      return convexr_relax_divide;
    case EP_MIN:
      return convexr_relax_min;
    case EP_MAX:
      return convexr_relax_max;
    case EP_AND:
    case EP_OR:
    case EP_VAND:
    case EP_VOR:
      return convexr_relax_logical;
    case EP_NOT:
      return convexr_relax_not;
    case EP_IF:
      return convexr_relax_if;
    case EP_LTOREQ:
    case EP_GTOREQ:
    case EP_LTHAN:
    case EP_GTHAN:
      return convexr_relax_compare;
    case EP_EQUAL:
    case EP_NOT_EQUAL:
      return convexr_relax_equal;
    case EP_PSN:
      return convexr_relax_psn;
    case EP_ATAN2:
      return convexr_relax_atan2;
    case EP_LOGB:
      return convexr_relax_logb;
    case EP_TRUNC:
      return convexr_relax_trunc;
    default:
      return nullptr;
  }
}
