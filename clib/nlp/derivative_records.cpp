// Making and freeing the derivative records of an NlpCode (see derivative_records.h).
#include "nlp/derivative_records.h"

namespace {

// Deleting a null field does nothing, so this works whichever records were made; the nulls let a
// second call pass harmlessly and let made() build fresh records afterwards.
void release_records(NlpCode *code) {
  delete code->row_var_lists;
  delete code->row_linear_lists;
  delete code->quad_cache;
  delete code->second_order;
  delete code->row_deriv;
  code->row_var_lists = nullptr;
  code->row_linear_lists = nullptr;
  code->quad_cache = nullptr;
  code->second_order = nullptr;
  code->row_deriv = nullptr;
}

// Record is deduced from the field's type. The returned reference dangles once release_records has
// run.
template <typename Record>
Record &made(NlpCode *code, Record **field) {
  if (!*field) {
    *field = new Record();
    // Reached only after new succeeds: if it throws, the field stays null and the next call tries
    // again.
    code->release_deriv_records = release_records;
  }
  return **field;
}

}  // namespace

RowVarLists &devhescal_row_lists(NlpCode *code) {
  return made(code, &code->row_var_lists);
}
RowLinearLists &devhescal_linear_lists(NlpCode *code) {
  return made(code, &code->row_linear_lists);
}
QuadRowCache &devhescal_quad_cache(NlpCode *code) {
  return made(code, &code->quad_cache);
}
SecondOrderStack &devhescal_second_order(NlpCode *code) {
  return made(code, &code->second_order);
}
RowDerivBlock &devhescal_row_block(NlpCode *code) {
  return made(code, &code->row_deriv);
}
