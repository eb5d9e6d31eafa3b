// ZKgetInstruct: a model's instruction lists in the form ZKloadNLPCode takes them, so that a load
// followed by this query gives the same program back (the objective's code first, then every
// constraint's, the constraint begins moved up by the objective's length).
#include <cstring>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

template <typename T>
void copy_out(T *out, const T *from, int32_t count) {
  if (out && count > 0) std::memcpy(out, from, sizeof(T) * count);
}

void write_code(const NlpCode &c, int *code, int *obj_begin, int *obj_len, int *con_begin,
                int *con_len) {
  const InstructionList &obj = *c.lists[0];
  const InstructionList &con = *c.lists[1];
  const int32_t obj_words = obj.num_rows > 0 ? obj.row_len[0] : 0;
  if (code && obj_words > 0)
    std::memcpy(code, obj.code + obj.row_begin[0], sizeof(int) * obj_words);
  if (code) copy_out(code + obj_words, con.code, con.code_len);
  if (obj_begin) *obj_begin = 0;
  if (obj_len) *obj_len = obj_words;
  int32_t at = obj_words;
  for (int32_t i = 0; i < con.num_rows; ++i) {
    if (con_begin) con_begin[i] = at;
    if (con_len) con_len[i] = con.row_len[i];
    at += con.row_len[i];
  }
}

// Loaded from instruction lists, or loaded as the quadratic data the lists describe.
bool holds_lists(const SolverModel *model) {
  const NlpCode *c = model->nlp_code;
  if (!c) return false;
  return model->instr_loaded || (c->lists[0] && c->lists[0]->num_rows > 0);
}

}  // namespace

extern "C" ZK_API int ZKgetInstruct(SolverModel *model, int *objSense, char *conTypes,
                                    char *varTypes, int *code, double *numbers, double *start,
                                    int *objBeg, int *objLen, int *conBeg, int *conLen,
                                    double *lower, double *upper) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (!holds_lists(model)) return ZKERR_INFO_NOT_AVAILABLE;
    const NlpCode &c = *model->nlp_code;
    const InstructionList &obj = *c.lists[0];
    if (objSense) *objSense = obj.num_rows > 0 && obj.row_type[0] == 'G' ? -1 : 1;
    copy_out(conTypes, c.lists[1]->row_type, c.lists[1]->num_rows);
    copy_out(varTypes, c.vars.types, c.vars.count);
    copy_out(numbers, c.numbers.values, c.numbers.count);
    copy_out(start, c.vars.start, c.vars.count);
    copy_out(lower, c.vars.lower, c.vars.count);
    copy_out(upper, c.vars.upper, c.vars.count);
    write_code(c, code, objBeg, objLen, conBeg, conLen);
    return 0;
  });
}
