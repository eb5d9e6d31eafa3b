// Developer diagnostics of the library's containers: the verbatim lines that the sparse-matrix
// routines write when a caller hands them inconsistent data, and their dense debug prints. The
// library never writes to stdout or stderr itself; these texts go to one sink that the host (or a
// test) attaches, and are dropped while none is attached.
#ifndef CORE_DIAG_OUTPUT_H
#define CORE_DIAG_OUTPUT_H

// Receives one piece of diagnostic text, exactly as formatted (it may hold several lines or part
// of one), with the user data given when the sink was attached.
typedef void (*DiagSink)(const char *text, void *user_data);

// Attaches `sink` with its user data (NULL detaches: texts are dropped). Meant for start-up and
// tests; a sink may be called from any thread that runs a container routine, one call at a time.
void diag_set_sink(DiagSink sink, void *user_data);

// Whether a sink is attached, so that callers can skip formatting large prints nobody reads.
bool diag_has_sink();

// Formats like printf and hands the text to the sink.
void diag_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
