// The callbacks that only the graphical build's own routines call (the line writer, the command
// reader and the @WARN relay): they talk to the command window and its dialogs. Each forwards to
// the host's table; a slot the host left null gives the cautious answer noted below.
#ifndef ENGINE_HOST_GRAPHICAL_CALLS_H
#define ENGINE_HOST_GRAPHICAL_CALLS_H

#include <cstdint>

// Shows the NUL-terminated text in the command window (newline: append a line end; direct:
// write at once, bypassing pending output).
void hostTextOut(const char *text, int32_t newline, int32_t direct);
// Page break; returns when the user lets output go on.
void hostMore();
// The last line of the command window, NUL-terminated, into buffer (capacity bytes); an empty
// text when the host has none.
void hostReadCommandWindow(char *buffer, int32_t capacity);
// The next line typed or fed by the host into buffer (at most capacity characters); its length
// in *line_length. Returns true when the host asks the engine to stop (also when no host loop is
// installed, so that the engine never waits for input that cannot come).
bool hostNextLine(char *buffer, int32_t capacity, int32_t *line_length);
// Asks the NUL-terminated prompt in a dialog; the answer goes into answer (at most capacity
// characters); returns its length (0 when cancelled).
int32_t hostAsk(const char *prompt, char *answer, int32_t capacity);
// Shows the NUL-terminated @WARN text; returns the halt word (bit 0 set = halt).
int32_t hostWarn(const char *text);

#endif
