// A re-entrant tokenizer for the file readers: splits a text in place at delimiter characters,
// keeping its position in the caller's variable so that several texts can be split at once.
#ifndef CORE_STR_TOK_H
#define CORE_STR_TOK_H

// Returns the next token of `text` (or, when `text` is NULL, of the text `*saved` points into)
// and NUL-terminates it in place, or NULL when only delimiters remain. Characters of
// `delimiters` separate tokens and runs of them count as one. `*saved` receives the position
// after the token's delimiter (or of the terminating NUL) and is left alone when NULL is
// returned.
char *str_tok(char *text, const char *delimiters, char **saved);

#endif
