// The command-line token routines: commands read their arguments from the rest of the command
// line word by word, and ask for an argument that the line does not hold. Every routine works on
// the command line of the state record: CMDLINE (upper-cased), CMDRAW (as typed, same
// positions), CMDLEN (position of its last non-blank character, 0 when no line is held; the
// characters after it are blanks) and the cursor CMDPOS. Positions are one-based; no routine
// reads beyond CMDLEN.
//
// Cursor conventions: after NEXTCMD and after a prompt the cursor stands on the first character
// of the word to be read; after SKPWRD it stands on the blank that follows the word just passed;
// CMDPOS > CMDLEN means the line is used up. A word that begins with the comment character ends
// the line for NEXTCMD and PROMPT.
//
// A missing or unreadable argument shows as CMDLEN < 1, a status other than 0, a count of 0 or a
// result of 0; the caller decides. When the input ends (the last take file, the caller's script),
// a prompt comes back with CMDLEN 0 rather than waiting.
#ifndef ENGINE_CORE_COMMAND_TOKENS_H
#define ENGINE_CORE_COMMAND_TOKENS_H

#include <cstdint>

#include "engine/core/tpotype.h"

// The next word: the cursor moves past the blanks after it; when the line is used up (or the
// next word is a comment) a new line is read with the current prompt. Afterwards the cursor is
// on the word, or CMDLEN is 0 when the line read was empty or the input ran out.
void NEXTCMD(TPOTYPE *tpo);
// Moves the cursor (when *flag is non-zero) past the rest of the current word, onto the blank
// after it (or onto CMDLEN + 1).
void SKPWRD(TPOTYPE *tpo, const int32_t *flag);
// Makes sure an argument is at the cursor: skips the rest of the current word and the blanks
// after it; when no word (other than a comment) follows on the line, shows the prompt of *units
// two-character units (at the terminal) and reads a new line. A caller that finds CMDLEN < 1
// afterwards treats the argument as missing; so it finds once the input has ended.
void PROMPT(TPOTYPE *tpo, const char *prompt, const int32_t *units);
// An optional sign at or after the cursor (blanks skipped): *sign +1 or -1 with the cursor just
// past it; 0 with the cursor unchanged when the next character is no sign or the line ends.
void GETSGN(TPOTYPE *tpo, double *sign);
// The next non-blank character from the cursor on, with the cursor on it; a blank with the
// cursor on CMDLEN + 1 when the line ends first.
void NXTCHR(TPOTYPE *tpo, char *character);
// A real number at the cursor (blanks before it skipped). Status 0 with the value and the cursor
// on its last character; any other status (not a number, or beyond the engine's infinity)
// leaves the cursor where it was.
void GETRNUM(TPOTYPE *tpo, int32_t *status, double *value);
// A quoted text right after the current word (one blank between): the characters between a
// single or double quote and the same quote again, as typed (case kept, from CMDRAW), at most
// *capacity of them, go into text and their number into *count, with the cursor on the closing
// quote. Count 0 and the cursor unchanged when the next word is not quoted or the closing quote
// is missing.
void GETQUOTE(TPOTYPE *tpo, char *text, const int32_t *capacity, int32_t *count);
// The rest of the line after the current word, blanks dropped, up to the comment character: at
// most *capacity characters into text, their number into *count. The cursor stays on the blank
// after the current word.
void GETREST(TPOTYPE *tpo, char *text, const int32_t *capacity, int32_t *count);
// A range of model text lines for LOOK, DEL and ALT, asking "Row?" when the line holds none:
// "ALL" (or a word beginning with it) gives 1 to NLINES; a number n gives n to n; two numbers
// separated by one character (comma, dash, blank) and any blanks give the range, when the second
// is not below the first; a second word that is no valid line number is left unread (range n to
// n). A number that is no line of the model, or a second number below the first, shows message 4
// and asks again. *first and *last are 0 when the answer is empty or the input ended.
void LINERANGE(TPOTYPE *tpo, WORKAREA *work, int32_t *first, int32_t *last);
// The next significant character of the command line (the model text scanner's rules, with
// the separator characters skipped like blanks), with the cursor advanced onto it; a blank when
// the line ends first.
void NXTSIGC(TPOTYPE *tpo, const char *separator, const int32_t *separator_length, char *character);
// Blanks both copies of the command line and forgets it (CMDLEN 0): after a line that held a
// password, so that nothing later reads or shows it.
void forgetCommandLine(TPOTYPE *tpo);

#endif
