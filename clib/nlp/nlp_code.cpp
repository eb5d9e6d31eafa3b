// Release of an instruction-list program. The program owns no arrays yet.
#include "nlp/nlp_code.h"

#include <cstdlib>

void loadnlp_free_code(NlpCode **code) {
  if (!*code) return;
  std::free(*code);
  *code = nullptr;
}
