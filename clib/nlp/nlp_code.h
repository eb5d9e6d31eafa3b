// A model's instruction-list program. Its layout belongs to the instruction-list loaders; the
// model only holds it and releases it.
#ifndef NLP_NLP_CODE_H
#define NLP_NLP_CODE_H

struct NlpCode;

// Frees *code with all its lists and tables and empties the field; nothing when it is empty.
void loadnlp_free_code(NlpCode **code);

#endif
