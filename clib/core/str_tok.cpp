// The re-entrant tokenizer.
#include "core/str_tok.h"

#include <cstring>

// Each token's closing delimiter is overwritten with a NUL, so the text must be writable and
// outlive its tokens.
char *str_tok(char *text, const char *delimiters, char **saved) {
  char *p = text ? text : *saved;
  if (!p) return nullptr;
  p += std::strspn(p, delimiters);
  if (*p == '\0') return nullptr;
  char *token = p;
  p += std::strcspn(p, delimiters);
  if (*p != '\0') *p++ = '\0';
  *saved = p;
  return token;
}
