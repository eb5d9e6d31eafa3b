// The row-wise builder (ZKloadLPInstRowWise, ZKaddLRWNumbers, ZKaddLRWobjective,
// ZKaddLRWconstraint, ZKbuildLRWModel): a modelling system hands a linear model over one row at a
// time as instruction code, reusing its arrays after every call, so the builder copies what it
// keeps. Each row goes through the structure pass at once and only its affine part is kept; the
// programs themselves are not. The builder lives in the model's NlpCode while it is open.
#ifndef NLP_ROW_WISE_BUILDER_H
#define NLP_ROW_WISE_BUILDER_H

struct RowWiseBuilder;

// Frees the builder and empties *builder; nothing for NULL.
void lrw_free_builder(RowWiseBuilder **builder);

#endif
