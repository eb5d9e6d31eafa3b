// Products in the convex relaxation (see convexr_multiply.h).
#include "nlp/convexr_multiply.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/convexr_operand.h"
#include "nlp/convexr_result.h"
#include "nlp/execute_instruct.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_univariate.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

constexpr double kHuge = 1e30;
constexpr double kMagnitude = 1e20;  // products and bounds from here on get no rows
constexpr int kDomainFault = 11;     // the interpreter's value went through a domain fault
constexpr int32_t kNumberCodeMinusOne = -7;
constexpr int32_t kRelaxedProduct = EP_MULTIPLY;  // the note of a plain product; its negative
                                                  // marks integer factors or a disjunction
constexpr double kWidestExpanded = 127;  // integer ranges up to this get a binary expansion

// A band around zero inside which a bound counts as zero for the sign tests.
const double kSignBand = std::nextafter(1e-30, 0.0);

// One factor after its bounding: its variable and bounds, its bit count for the binary
// expansion (-1 none, 0 binary) and the number codes of its bounds.
struct Factor {
  int32_t var = -1;
  double lo = 0, hi = 0;
  bool is_const = false;
  int bits = -1;
  int32_t nlo = 0, nhi = 0;
  bool fixed_sign() const { return lo >= 0 || hi <= 0; }
  bool within_band() const { return lo >= -kSignBand && hi <= kSignBand; }
};

// The bits an integer range of width `range` needs (floor(log2 range) + 1 from 2 on, 0 below).
int bits_of_range(double range, double flttol) {
  if (!(range > 0)) return -1;
  double whole = 0;
  std::modf(std::log2(range), &whole);
  return whole > flttol ? static_cast<int>(whole) + 1 : static_cast<int>(whole);
}

struct Settings {
  double flttol = 0, boxtol = 0, bndlim = 0, feastol = 0;
  int opt_mode = 0;
  double big() const { return (1 + flttol) * bndlim; }
  double huge() const { return 1e20 / feastol; }
};

class Product {
 public:
  Product(const RelaxSite &site, RelaxStack *stack, int32_t *top)
      : site_(site), second_(stack->code_start[*top]), stack_(stack), top_(top) {}

  // *flag: the result slot's dependence (2 less one per constant operand until it is known).
  int run(int32_t *flag) {
    ZK_CALL(read_settings());
    double value = 0, lo = 0, hi = 0;
    ZK_CALL(enclose(site_.list, site_.start, site_.code_pos + 1, &value, &lo, &hi));
    int counter = 2;
    ZK_CALL(bound(site_.start, second_, &f1_, &counter));
    ZK_CALL(bound(second_, site_.code_pos, &f2_, &counter));
    *flag = counter;
    if (f1_.is_const || f2_.is_const) return 0;
    NlpCode *c = model()->nlp_code;
    int32_t z = -1;
    int trailing = 0;
    convexr_find_defined_var(model(), walked(), c->lists[1], &c->vars, site_.start,
                             site_.code_pos + 1, -1, &z, &lo, &hi, &trailing);
    const bool found = z >= 0;
    if (!found) {
      ZK_CALL(enclose(site_.list, site_.start, site_.code_pos + 1, &value, &lo, &hi));
      int32_t code = 0;
      bool number = false;
      ZK_CALL(number_result(lo, hi, &number, &code));
      if (number) return finish(RelaxResult::kNumber, code, flag);
      ZK_CALL(linearz_add_variable(&c->vars, lo, hi, 'C', &z));
      if (c->vars.start && std::isfinite(value)) c->vars.start[z] = value;
    }
    if (site_.level == 1 && found)
      return finish(trailing ? RelaxResult::kTrailing : RelaxResult::kVariable, z, flag);
    type_integer_product(z);
    const int level = convexr_reduced_level(site_.level);
    if (site_.level == 1) {
      ZK_CALL(defining_row(z));
    } else {
      ZK_CALL(relax(z, level));
    }
    if (level >= 2) convexr_note_relaxed_op(model(), note_);
    return finish(trailing ? RelaxResult::kTrailing : RelaxResult::kVariable, z, flag);
  }

 private:
  SolverModel *model() const { return site_.model; }
  InstructionList *walked() const { return site_.model->nlp_code->lists[site_.list]; }
  InstructionList *rows() const { return site_.model->nlp_code->lists[1]; }
  NlpVarTable &vars() const { return site_.model->nlp_code->vars; }

  int read_settings() {
    ZK_CALL(model_get_double_param(model(), ZK_DPARAM_GOP_FLTTOL, &set_.flttol));
    ZK_CALL(model_get_double_param(model(), ZK_DPARAM_GOP_BOXTOL, &set_.boxtol));
    ZK_CALL(model_get_double_param(model(), ZK_DPARAM_GOP_BNDLIM, &set_.bndlim));
    ZK_CALL(model_get_double_param(model(), ZK_DPARAM_SOLVER_FEASTOL, &set_.feastol));
    return model_get_int_param(model(), ZK_IPARAM_GOP_OPT_MODE, &set_.opt_mode);
  }

  // The enclosure of code [begin, end) of list `list` over the box and its value at the start
  // point; the interpreter's code when it has none.
  int enclose(int list, int32_t begin, int32_t end, double *value, double *lo, double *hi) const {
    const NlpVarTable &v = vars();
    const int rc = executenlp_run(model(), 3, list, -1, 0, begin, end, v.start, v.lower, v.upper,
                                  value, nullptr, lo, hi);
    if (rc == kDomainFault && !std::isnan(*lo) && !std::isnan(*hi)) return 0;
    return rc;
  }
  // The product's enclosure, or the widest one when it has none.
  void enclose_or_widest(double *lo, double *hi) const {
    double value = 0;
    if (enclose(site_.list, site_.start, site_.code_pos + 1, &value, lo, hi) != 0 ||
        std::isnan(*lo) || std::isnan(*hi)) {
      *lo = -kHuge;
      *hi = kHuge;
    }
  }

  int bound(int32_t begin, int32_t end, Factor *f, int *counter) {
    int is_const = 0;
    double point = 0;
    ZK_CALL(convexr_operand_var(model(), site_.list, site_.row, begin, end, &f->var, &point, &f->lo,
                                &f->hi, &is_const, counter));
    f->is_const = is_const != 0;
    return 0;
  }

  // A product enclosure of one number: its special code for 0, 1 and -1, else its value. A
  // narrow enclosure that is not a point stays a variable: its middle would move every row that
  // scales the product by the product's spread.
  int number_result(double lo, double hi, bool *number, int32_t *code) const {
    *number = true;
    if (lo == 0 && hi == 0) {
      *code = kNumberCodeZero;
    } else if (lo == 1 && hi == 1) {
      *code = kNumberCodeOne;
    } else if (lo == -1 && hi == -1) {
      *code = kNumberCodeMinusOne;
    } else if (convexr_interval_is_point(lo, hi, set_.flttol)) {
      return linearz_add_number(&model()->nlp_code->numbers, 0.5 * (lo + hi), code);
    } else {
      *number = false;
    }
    return 0;
  }

  // Two integral factors make the product integral.
  void type_integer_product(int32_t z) const {
    const NlpVarTable &v = vars();
    if (linearz_is_int_type(v.types[f1_.var]) && linearz_is_int_type(v.types[f2_.var]))
      convexr_type_integer_result(model(), z);
  }

  // x1 * x2 - z = 0; a square as x1 ^ 2.
  int defining_row(int32_t z) {
    if (f1_.var == f2_.var) {
      ZK_CALL(push_var(f1_.var));
      ZK_CALL(linearz_push_number(rows(), &model()->nlp_code->numbers, 2.0));
      ZK_CALL(push(EP_POWER));
    } else {
      ZK_CALL(linearz_copy_code(walked(), rows(), site_.start, site_.code_pos + 1));
    }
    ZK_CALL(push_var(z));
    ZK_CALL(push(EP_MINUS));
    return end_row('E');
  }

  int finish(RelaxResult result, int32_t operand, int32_t *flag) {
    *flag = convexr_write_result(model(), site_.list, site_.row, site_.start, site_.code_pos,
                                 result, operand);
    return 0;
  }

  // Row words.
  int push(int32_t opcode) { return linearz_push_op(rows(), opcode, 0); }
  int push_var(int32_t var) { return linearz_push_op(rows(), EP_PUSH_VAR, var); }
  int push_code(int32_t code) { return linearz_push_op(rows(), EP_PUSH_NUM, code); }
  int push_value(double value) {
    return linearz_push_number(rows(), &model()->nlp_code->numbers, value);
  }
  int end_row(char type) { return linearz_end_row(rows(), type); }
  int add_number(double value, int32_t *code) {
    return linearz_add_number(&model()->nlp_code->numbers, value, code);
  }

  // The bit count of a factor: 0 for a binary, k for an integer of range at most 127.
  int bits_of(const Factor &f) const {
    const char type = vars().types[f.var];
    if (type == 'B') return 0;
    if (type != 'I' || f.hi - f.lo > kWidestExpanded) return -1;
    return bits_of_range(f.hi - f.lo, set_.flttol);
  }

  // The product relaxation of z = x1 * x2 at the bounding levels.
  int relax(int32_t z, int level) {
    f1_.bits = bits_of(f1_);
    f2_.bits = bits_of(f2_);
    if (f1_.bits >= 0 || f2_.bits >= 0) note_ = -kRelaxedProduct;
    if (level == 3 || level == 4) return 0;
    double elo = 0, ehi = 0;
    enclose_or_widest(&elo, &ehi);
    if (set_.opt_mode != 2 && (std::fabs(elo) >= kMagnitude || std::fabs(ehi) >= kMagnitude))
      return 0;
    bool stop = false;
    double scale = 1;
    ZK_CALL(rescale(&z, &scale, &stop));
    if (stop) return 0;
    if (f1_.hi - f1_.lo <= set_.flttol || f2_.hi - f2_.lo <= set_.flttol) return 0;
    for (Factor *f : {&f1_, &f2_}) {
      ZK_CALL(add_number(f->lo, &f->nlo));
      ZK_CALL(add_number(f->hi, &f->nhi));
    }
    const double lo = vars().lower[z], hi = vars().upper[z];
    ZK_CALL(sign_disjunction(lo, hi));
    if (f1_.bits > 0 || f2_.bits > 0) {
      if (f1_.bits != 0 && f2_.bits != 0)
        return f1_.bits >= f2_.bits ? expand(f1_, f2_, z, level) : expand(f2_, f1_, z, level);
    }
    if (note_ > 0) {
      const double w1 = f1_.hi - f1_.lo, w2 = f2_.hi - f2_.lo;
      if (std::fabs(w1 / w2) >= set_.big() || std::fabs(w2 / w1) >= set_.big()) return 0;
    }
    ZK_CALL(one_sided_rows(z, f2_, f1_));
    ZK_CALL(one_sided_rows(z, f1_, f2_));
    ZK_CALL(envelope(z));
    return mean_cut(z, lo, hi, scale);
  }

  // Operands past the bound limit become scaled variables x' = x / s, and z then always becomes
  // z' = z / (s1 s2), so that the rows below keep their coefficients within the limit. *stop
  // when an operand is too large for rows at all.
  int rescale(int32_t *z, double *scale, bool *stop) {
    const double big = set_.big();
    const double m =
        std::max({std::fabs(f1_.lo), std::fabs(f1_.hi), std::fabs(f2_.lo), std::fabs(f2_.hi)});
    if (m < big) return 0;
    if (m > set_.huge() && set_.opt_mode != 2) {
      *stop = true;
      return 0;
    }
    const double limit = set_.opt_mode == 2 ? std::max(big, std::nextafter(1e29, kHuge)) : big;
    double s1 = 1, s2 = 1;
    ZK_CALL(scale_factor(&f1_, limit, &s1));
    ZK_CALL(scale_factor(&f2_, limit, &s2));
    *scale = s1 * s2;
    int32_t scaled = -1;
    ZK_CALL(scaled_variable(*z, *scale, &scaled));
    *z = scaled;
    return 0;
  }
  int scale_factor(Factor *f, double limit, double *s) {
    if (std::fabs(f->lo) < limit && std::fabs(f->hi) < limit) return 0;
    *s = std::max(std::fabs(f->lo), std::fabs(f->hi)) / set_.big();
    int32_t scaled = -1;
    ZK_CALL(scaled_variable(f->var, *s, &scaled));
    f->var = scaled;
    f->lo = vars().lower[scaled];
    f->hi = vars().upper[scaled];
    return 0;
  }
  // v' in [L(v) / s, U(v) / s] with the row v / s - v' = 0 (the row defines v' by v).
  int scaled_variable(int32_t v, double s, int32_t *scaled) {
    const double lo = vars().lower[v] / s, hi = vars().upper[v] / s;
    ZK_CALL(linearz_add_variable(&vars(), lo, hi, 'C', scaled));
    ZK_CALL(push_var(v));
    ZK_CALL(push_value(s));
    ZK_CALL(push(EP_DIVIDE));
    ZK_CALL(push_var(*scaled));
    ZK_CALL(push(EP_MINUS));
    return end_row('E');
  }

  // x - bound * b compared with 0.
  int bound_row(int32_t x, int32_t bound, int32_t b, char type) {
    ZK_CALL(push_var(x));
    ZK_CALL(push_code(bound));
    ZK_CALL(push_var(b));
    ZK_CALL(push(EP_MULTIPLY));
    ZK_CALL(push(EP_MINUS));
    return end_row(type);
  }

  enum class Disjunction : uint8_t { kNone, kNonPositive, kNonNegative, kZero };

  Disjunction disjunction_of(double lo, double hi) const {
    const double e = kSignBand;
    if (lo >= -e && hi <= e && !f1_.within_band() && !f2_.within_band()) return Disjunction::kZero;
    if (lo > -e) {
      const bool agree = (f1_.lo >= -e && f2_.lo >= -e) || (f1_.hi <= e && f2_.hi <= e);
      if (!agree) return Disjunction::kNonNegative;
    }
    if (hi < e) {
      const bool differ = (f1_.lo >= -e && f2_.hi <= e) || (f1_.hi <= e && f2_.lo >= -e);
      if (!differ) return Disjunction::kNonPositive;
    }
    return Disjunction::kNone;
  }

  // The sign of the product fixed by z's bounds but not by the factors': two binaries choose
  // the factors' sign pattern (b1 + b2 = 1 and four bound rows).
  int sign_disjunction(double lo, double hi) {
    const Disjunction d = disjunction_of(lo, hi);
    if (d == Disjunction::kNone) return 0;
    note_ = -std::abs(note_);
    int32_t b1 = -1, b2 = -1;
    ZK_CALL(linearz_add_variable(&vars(), 0, 1, 'B', &b1));
    ZK_CALL(linearz_add_variable(&vars(), 0, 1, 'B', &b2));
    ZK_CALL(push_var(b1));
    ZK_CALL(push_var(b2));
    ZK_CALL(push(EP_PLUS));
    ZK_CALL(push_code(kNumberCodeOne));
    ZK_CALL(push(EP_MINUS));
    ZK_CALL(end_row('E'));
    // Which binary each of the rows x1 <= hi1 b, x1 >= lo1 b, x2 <= hi2 b, x2 >= lo2 b takes.
    const int32_t *order = nullptr;
    const int32_t non_positive[] = {b1, b2, b2, b1};
    const int32_t non_negative[] = {b1, b2, b1, b2};
    const int32_t zero[] = {b1, b1, b2, b2};
    switch (d) {
      case Disjunction::kNonPositive:
        order = non_positive;
        break;
      case Disjunction::kNonNegative:
        order = non_negative;
        break;
      case Disjunction::kZero:
      case Disjunction::kNone:
        order = zero;
        break;
    }
    ZK_CALL(bound_row(f1_.var, f1_.nhi, order[0], 'L'));
    ZK_CALL(bound_row(f1_.var, f1_.nlo, order[1], 'G'));
    ZK_CALL(bound_row(f2_.var, f2_.nhi, order[2], 'L'));
    return bound_row(f2_.var, f2_.nlo, order[3], 'G');
  }

  // The exact expansion x = l + sum 2^j t_j of the integer factor x with bits t_j, the products
  // w_j = t_j y (each row relaxed at once by a nested walk) and z = l y + sum 2^j w_j. The
  // lowest integer of x's range is l, so that a fractional lower bound cuts off no integer.
  int expand(const Factor &x, const Factor &y, int32_t z, int level) {
    const double l = std::ceil(x.lo);
    int32_t l_code = x.nlo;
    if (l != x.lo) ZK_CALL(add_number(l, &l_code));
    const int k = x.bits;
    std::vector<int32_t> bits(static_cast<size_t>(k)), terms(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j) ZK_CALL(linearz_add_variable(&vars(), 0, 1, 'B', &bits[j]));
    ZK_CALL(push_code(l_code));
    for (int j = 0; j < k; ++j) {
      ZK_CALL(push_value(std::exp2(j)));
      ZK_CALL(push_var(bits[j]));
      ZK_CALL(push(EP_MULTIPLY));
      ZK_CALL(push(EP_PLUS));
    }
    ZK_CALL(push_var(x.var));
    ZK_CALL(push(EP_MINUS));
    ZK_CALL(end_row('E'));
    for (int j = 0; j < k; ++j) ZK_CALL(bit_product(bits[j], y.var, level, &terms[j]));
    ZK_CALL(push_code(l_code));
    ZK_CALL(push_var(y.var));
    ZK_CALL(push(EP_MULTIPLY));
    for (int j = 0; j < k; ++j) {
      ZK_CALL(push_value(std::exp2(j)));
      ZK_CALL(push_var(terms[j]));
      ZK_CALL(push(EP_MULTIPLY));
      ZK_CALL(push(EP_PLUS));
    }
    ZK_CALL(push_var(z));
    ZK_CALL(push(EP_MINUS));
    return end_row('E');
  }
  // t y - w = 0 with w bounded by the enclosure of t y, then that row walked at `level`.
  int bit_product(int32_t t, int32_t y, int level, int32_t *w) {
    const int32_t begin = rows()->code_len;
    ZK_CALL(push_var(t));
    ZK_CALL(push_var(y));
    ZK_CALL(push(EP_MULTIPLY));
    double value = 0, lo = 0, hi = 0;
    ZK_CALL(enclose(1, begin, rows()->code_len, &value, &lo, &hi));
    ZK_CALL(linearz_add_variable(&vars(), lo, hi, 'C', w));
    ZK_CALL(push_var(*w));
    ZK_CALL(push(EP_MINUS));
    ZK_CALL(end_row('E'));
    return convexr_relax_expr(model(), 1, rows()->num_rows - 1, 0, 0, stack_, *top_, level);
  }

  // For a factor `fixed` of fixed sign: z between lo(other) * fixed and hi(other) * fixed.
  int one_sided_rows(int32_t z, const Factor &fixed, const Factor &other) {
    if (!fixed.fixed_sign()) return 0;
    const bool nonnegative = fixed.lo >= 0;
    if (std::fabs(other.hi) < kMagnitude)
      ZK_CALL(scaled_difference(z, other.nhi, fixed.var, nonnegative ? 'L' : 'G'));
    if (std::fabs(other.lo) < kMagnitude)
      ZK_CALL(scaled_difference(z, other.nlo, fixed.var, nonnegative ? 'G' : 'L'));
    return 0;
  }
  // z - bound * x compared with 0.
  int scaled_difference(int32_t z, int32_t bound, int32_t x, char type) {
    ZK_CALL(push_var(z));
    ZK_CALL(push_code(bound));
    ZK_CALL(push_var(x));
    ZK_CALL(push(EP_MULTIPLY));
    ZK_CALL(push(EP_MINUS));
    return end_row(type);
  }

  // z - b2 x1 - b1 x2 + b1 b2 compared with 0, the bounds' product left to the code.
  int envelope_row(int32_t z, int32_t b1, int32_t b2, char type) {
    ZK_CALL(push_var(z));
    ZK_CALL(push_code(b2));
    ZK_CALL(push_var(f1_.var));
    ZK_CALL(push(EP_MULTIPLY));
    ZK_CALL(push(EP_MINUS));
    ZK_CALL(push_code(b1));
    ZK_CALL(push_var(f2_.var));
    ZK_CALL(push(EP_MULTIPLY));
    ZK_CALL(push(EP_MINUS));
    ZK_CALL(push_code(b1));
    ZK_CALL(push_code(b2));
    ZK_CALL(push(EP_MULTIPLY));
    ZK_CALL(push(EP_PLUS));
    return end_row(type);
  }
  int envelope(int32_t z) {
    ZK_CALL(envelope_row(z, f1_.nhi, f2_.nhi, 'G'));
    ZK_CALL(envelope_row(z, f1_.nlo, f2_.nlo, 'G'));
    ZK_CALL(envelope_row(z, f1_.nlo, f2_.nhi, 'L'));
    return envelope_row(z, f1_.nhi, f2_.nlo, 'L');
  }

  // With z's bounds [lo, hi] tighter than the product's enclosure: c x1 + x2 >= 2 sqrt(c x1 x2)
  // for factors of one sign (c x1 - x2 and -c z for factors of opposite signs), and the square
  // root's chord over z's bounds below it. An enclosure that cannot be had only skips the cut.
  // `scale` is the rescaling of z: the enclosure is compared in its units.
  int mean_cut(int32_t z, double lo, double hi, double scale) {
    double value = 0, le = 0, he = 0;
    if (enclose(site_.list, site_.start, site_.code_pos + 1, &value, &le, &he) != 0 ||
        std::isnan(le) || std::isnan(he))
      return 0;
    le /= scale;
    he /= scale;
    const double f = set_.flttol;
    if (!(lo > le + f || hi < he - f) || (hi < 0 && 0 <= lo) || (lo >= -f && hi < f)) return 0;
    const double w1 = std::fabs(f1_.hi - f1_.lo), w2 = std::fabs(f2_.hi - f2_.lo);
    const double c = std::min(1 / set_.boxtol, std::max(set_.boxtol, w2 / w1));
    const bool both_nonneg = f1_.lo >= 0 && f2_.lo >= 0, both_nonpos = f1_.hi <= 0 && f2_.hi <= 0;
    if (lo >= 0 && (both_nonneg || both_nonpos)) {
      ZK_CALL(cut_start(c, EP_PLUS, both_nonpos));
      return cut_end(c * lo, c * hi, c, z, EP_MINUS);
    }
    const bool pos_neg = f1_.lo >= 0 && f2_.hi <= 0, neg_pos = f1_.hi <= 0 && f2_.lo >= 0;
    if (hi <= 0 && (pos_neg || neg_pos)) {
      ZK_CALL(cut_start(c, EP_MINUS, neg_pos));
      return cut_end(-c * hi, -c * lo, c, z, EP_PLUS);
    }
    return 0;
  }
  // c x1 +- x2, negated when `negate`.
  int cut_start(double c, int32_t join, bool negate) {
    ZK_CALL(push_value(c));
    ZK_CALL(push_var(f1_.var));
    ZK_CALL(push(EP_MULTIPLY));
    ZK_CALL(push_var(f2_.var));
    ZK_CALL(push(join));
    return negate ? push(EP_NEGATE) : 0;
  }
  // - K -+ S z, the chord of 2 sqrt(t) over t in [a, b] (a <= b) with t = +-c z; or - 2 sqrt(a)
  // over a range narrower than the box tolerance. `join` joins the term S z.
  int cut_end(double a, double b, double c, int32_t z, int32_t join) {
    if (b - a >= set_.boxtol) {
      const double ra = std::sqrt(a), rb = std::sqrt(b);
      ZK_CALL(push_value(2 * (b * ra - a * rb) / (b - a)));
      ZK_CALL(push(EP_MINUS));
      ZK_CALL(push_value(2 * c * (rb - ra) / (b - a)));
      ZK_CALL(push_var(z));
      ZK_CALL(push(EP_MULTIPLY));
      ZK_CALL(push(join));
    } else {
      ZK_CALL(push_value(2 * std::sqrt(std::min(a, b))));
      ZK_CALL(push(EP_MINUS));
    }
    return end_row('G');
  }

  RelaxSite site_;
  int32_t second_;  // where operand 2's code begins
  RelaxStack *stack_;
  int32_t *top_;
  Settings set_;
  Factor f1_, f2_;
  int32_t note_ = kRelaxedProduct;
};

}  // namespace

int convexr_relax_multiply(SolverModel *model, int32_t, int list, int32_t row, int32_t code_pos,
                           int32_t, RelaxStack *stack, int32_t *top, int level) {
  const RelaxSite site{model, list, row, stack->code_start[*top - 1], code_pos, level};
  const RelaxCounts counts(model);
  Product product(site, stack, top);
  int32_t flag = 2;
  const int rc = linearz_guard_alloc([&] { return product.run(&flag); });
  if (rc != 0) counts.restore();
  convexr_pop_operands(2, flag, stack, top);
  return rc;
}
