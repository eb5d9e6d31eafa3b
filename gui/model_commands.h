// The model commands of a model window (kinds 1, 11 and 16): Solve, the Generate commands, the
// MPS and MPI exports, the dual, deterministic-equivalent and scenario models, Debug,
// Statistics, Solution, Range, Look and Picture. Each hands the window's text to the engine when
// the engine does not hold it yet, runs one engine routine while the engine counts as busy, and
// shows what the engine wrote in a new report window of the command's kind.
#ifndef GUI_MODEL_COMMANDS_H
#define GUI_MODEL_COMMANDS_H

#include <QString>
#include <vector>

class CMainFrame;
class CTextDoc;

// Whether a document kind is a model (rich, plain text or the solver library's row syntax).
bool IsModelDocumentKind(int kind);

// The report window's kind for a request of the engine's model-action dispatcher: 0 -> 4;
// 1, 2, 3 -> 5; 4 -> 14; 6 -> 15; 12 -> 18; 16 -> 19; 19 -> 20; 22 -> 21; any other -> 0.
int ReportKindOfRequest(int request);

// The request of the debugger inside the dispatch (the engine's dispatcher has no debug request
// of its own: DODEBUG runs instead).
inline constexpr int kDebugRequest = 6;

// Hands the document's text to the engine unless the engine already holds it (or is busy), and
// tells the engine whether the text is in row syntax. The text goes whole: it is never cut to a
// buffer size. Every model document becomes stale but this one.
void LoadTextIntoEngine(CTextDoc *document);

// A text window lost the activation: a model's text goes to the engine (when the engine is idle
// and does not hold it), so that the command window works on it; leaving the command window, whose
// commands may have changed the engine's model, makes every model document stale.
void OnTextWindowDeactivated(CTextDoc *document);

// Runs model action `request` of the dispatcher (or the debugger for kDebugRequest) on the
// document and shows the captured output in a report window of the request's kind. While a run
// is in progress it asks to interrupt it instead; an empty text gives error 1002, a busy engine
// 1003, and neither calls the engine.
void DispatchModelCommand(CTextDoc *document, int request);

// Ends the command's capture; when `show` is set and the text is not blank, it goes into a new
// document window of `kind` titled after the source document. Returns that window's document,
// or null when none was made.
CTextDoc *ShowCapturedOutput(CTextDoc *source, int kind, bool show);

// The Solution dialog of the document, then one solution report (or graph) for the current
// solution when `numbers` is empty, else one for each kept solution numbered from 0, in order.
void ShowSolutions(CTextDoc *document, const std::vector<int> &numbers);

// The scenario index that the Scenario command asks for and generates (1 at first).
int ScenarioIndexOf(CTextDoc *document);

// Registers the frame's handlers of the model commands, which act on the active model window.
void RegisterModelCommands(CMainFrame *frame);

#endif
