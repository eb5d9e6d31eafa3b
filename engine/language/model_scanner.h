// The compilers' scanner and tokenizer over the model line buffer CMPBUF (model_buffer.h).
// Tokens are not produced in advance: a compiler asks for a token when it knows which tokens its
// state accepts, and GETSYM tries exactly those, in the order given; the first that matches wins.
//
// A token table is one text with the texts of all tokens run together and n + 1 one-based start
// offsets (token k is spelled by characters start(k) to start(k + 1) - 1). A token text "!1" to
// "!5" names a class: a real number, a name, a text item (quoted or bare), a quoted text, an
// unsigned integer. A blank inside a literal token text requires a separator at that place.
// Between the characters of a literal token blanks and line marks may stand ("@ S U M (" reads as
// "@SUM("). A literal token that ends in a letter matches only as a whole word: the character
// after it must not be a letter, a digit or an underscore ("TITLEX" is a name, not "TITLE").
// A literal token text ending in a letter and "*" matches the text before the "*" at the start of a longer
// word too ("INT*" reads the INT of "INTEGER"); the caller skips the rest of the word.
#ifndef ENGINE_LANGUAGE_MODEL_SCANNER_H
#define ENGINE_LANGUAGE_MODEL_SCANNER_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/tpotype.h"

inline constexpr int32_t kTextItemMax = 800;  // the longest text item (the line width)

// A token table: the texts run together and the n + 1 start offsets (entry 0 unused).
struct TokenTable {
  std::string texts;
  std::vector<int32_t> starts;
};
// Builds a token table from the token texts in order.
TokenTable makeTokenTable(const std::vector<std::string> &tokens);
// The modelling-language compiler's table of 215 tokens ("!1" is token 1, "END" token 20).
const TokenTable &compilerTokens();
inline constexpr int32_t kTokenEnd = 20;

// The next significant character of text after *position (blanks skipped, comments from the
// comment character to the next ";" when it is not blank, line marks taken as the current line);
// *position ends on it. A blank result when the text (1..*end) ended.
void GETKX2(TPOTYPE *tpo, const char *comment, const char *text, int32_t *position,
            const int32_t *end, char *result);

// Recognises one token of the candidate list (token numbers of the table). *matched is 1..count
// for the candidate found, 0 when none matched, -1 when the model text is exhausted. Only the
// output of the matched class is written: *integer ("!5"), *real ("!1"), name (64 characters,
// blank padded) and *name_length ("!2"), text (room for 800) and *text_length ("!3", "!4").
// The separator token (-1 none) must be followed by a blank or a line mark or end the text.
// *token_position is the buffer position of the token's first significant character. *status is
// 0, or FILBUF's positive status.
void GETSYM(WORKAREA *work, TPOTYPE *tpo, const int32_t *text_block, int32_t *read_position,
            const int32_t *text_length, const char *token_texts, const int32_t *starts,
            const int32_t *candidates, const int32_t *count, int32_t *matched, int32_t *integer,
            double *real, char *name, int32_t *name_length, char *text, int32_t *text_length_out,
            const int32_t *separator_token, int32_t *token_position, int32_t *status);
// Reads one text item by the "!3" rule; length 0 when none was found or the text is exhausted.
void GETSYMTXT(WORKAREA *work, TPOTYPE *tpo, const int32_t *text_block, int32_t *read_position,
               const int32_t *text_length, char *text, int32_t *found_length);
// Skips to the next blank of the buffer; *status 1 (cursor unchanged) when the text ended first.
// A negative *line_switch leaves the current line untouched by the marks passed.
void SKPMODWRD(WORKAREA *work, TPOTYPE *tpo, const int32_t *text_block, int32_t *read_position,
               const int32_t *text_length, const int32_t *line_switch, int32_t *status);

#endif
