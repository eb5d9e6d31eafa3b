/*
 * Builds each model window from a document, an editor and a browser column inside one frame, and
 * binds the main frame's commands to whichever window is active. The command handlers look the
 * active document up when they run, so they keep no document pointer that could go stale. New
 * windows and opened files share one construction step and differ in how the document is then
 * filled. Editor settings are read from the engine on request, and the application's idle signal
 * drives a sweep that recolours pending editors once the last edit is old enough.
 */
#include "gui/model_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopedValueRollback>

#include "gui/child_frames.h"
#include "gui/command_ids.h"
#include "gui/main_frame.h"
#include "gui/outline_view.h"
#include "gui/picture_window.h"
#include "gui/shared_texts.h"
#include "gui/small_dialogs.h"
#include "gui/splitter_frame.h"
#include "gui/tarpo_app.h"
#include "tarpf.h"

namespace {

// LINKTOTARP codes of the editor's settings.
constexpr int32_t kWindowLinesCode = 36;
constexpr int32_t kWindowTrimCode = 37;
constexpr int32_t kLineLimitCode = 60;
constexpr int32_t kPauseCode = 62;
constexpr int32_t kBraceMatchCode = 63;

// Reads one integer setting from the engine; the real output is needed by the call but ignored.
// The request flag and the code go by address, so both need variables. Without an application or
// an engine state the answer is 0, which callers then use as the setting's value.
int32_t engineValue(int32_t code) {
  CTARPOApp *app = CTARPOApp::instance();
  if (!app || !app->engine().state()) return 0;
  const int32_t get = 0;
  double dvalue = 0.0;
  int32_t ivalue = 0;
  LINKTOTARP(app->engine().work(), app->engine().state(), &get, &code, &dvalue, &ivalue);
  return ivalue;
}

CTextView *ActiveTextView(const CMainFrame *frame) {
  CTextDoc *document = GetActiveChildDocument(frame);
  return document ? document->GetEditorView() : nullptr;
}

// A handler that runs `action` on the active window's editor, when there is one.
template <class Action>
std::function<void()> onActiveView(CMainFrame *frame, Action action) {
  // The editor is looked up at each call, not at registration, so one handler serves windows
  // opened later and does nothing when no model editor is active.
  return [frame, action] {
    if (CTextView *view = ActiveTextView(frame)) action(view);
  };
}

void goToLine(CTextView *view) {
  CGoToDlg dialog(view, view->textCursor().blockNumber() + 1, view->document()->blockCount(),
                  CTARPOApp::instance()->help());
  if (dialog.exec() == QDialog::Accepted) view->GoToLine(dialog.line());
}

// A report of the browser in a new report window titled after its model window, its caret at the
// start.
void openBrowserReport(CMainFrame *frame, int kind, const QString &text, const QString &model) {
  CChildFrame *window = OpenModelWindow(frame, kind, text);
  if (!window) return;
  // With no model name the window keeps the title that OpenModelWindow gave it.
  if (!model.isEmpty()) {
    window->setWindowTitle(WindowTypeName(kind) + QStringLiteral(" - ") + model);
  }
  if (CTextView *view = window->findChild<CTextView *>()) view->moveCursor(QTextCursor::Start);
}

// The document lives in its window.
CTextDoc *newModelWindow(CMainFrame *frame) {
  // The window joins the MDI area here but is not shown, so that a caller can fill it first or
  // discard it when loading fails.
  auto *child = new CSplitterFrame;
  auto *editor = new CTextView;
  editor->setObjectName(QStringLiteral("modelEditor"));
  // Passes the function rather than its result, so the editor can ask for the engine's current
  // values again.
  editor->setSettingsSource(EngineEditorSettings);
  auto *browser = new COutlineView(frame, editor);
  browser->setObjectName(QStringLiteral("modelBrowser"));
  QObject::connect(browser, &COutlineView::reportReady, frame,
                   [frame](int kind, const QString &text, const QString &model) {
                     openBrowserReport(frame, kind, text, model);
                   });
  child->CreateClient(editor, browser);
  // The callers get back from the document to its window through parent(), so the document must
  // stay a child of this window; deleting the window deletes the document too.
  auto *document = new CTextDoc(child, editor, frame);
  // The Browser command's key, wherever the focus is in the window.
  auto *browserKey = new QAction(child);
  browserKey->setShortcut(QKeySequence(Qt::Key_F4));
  // Limits the key to focus inside this window. Each model window has its own F4 action, and a
  // wider context would make the key ambiguous with several windows open.
  browserKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(browserKey, &QAction::triggered, frame,
                   [frame] { frame->OnCommand(command::kBrowser); });
  child->addAction(browserKey);
  frame->AddDocumentWindow(child);
  return document;
}

}  // namespace

int NewModelKind(int fileFormat) {
  switch (fileFormat) {
    case 0:
      return kTextModelKind;
    case 2:
      return kZunkaModelKind;
    // Format 1 and unknown values both give a rich model.
    default:
      return kRichModelKind;
  }
}

EditorSettings EngineEditorSettings() {
  // The values are positional, so their order must match the members of EditorSettings. Brace
  // matching is a number in the engine, and anything above 0 turns it on.
  return {engineValue(kLineLimitCode), engineValue(kBraceMatchCode) > 0,
          engineValue(kWindowLinesCode), engineValue(kWindowTrimCode)};
}

int EngineColouringPause() {
  return engineValue(kPauseCode);
}

CChildFrame *OpenModelWindow(CMainFrame *frame, int kind, const QString &text) {
  CTextDoc *document = newModelWindow(frame);
  document->OnNewDocument();
  document->setKind(kind);
  CTextView *view = document->GetEditorView();
  if (!text.isEmpty()) {
    view->setPlainText(text);
    view->ResetTextFormat();
  }
  // Has to follow setKind, because the title begins with the word for the kind.
  document->RefreshTitle();
  auto *window = qobject_cast<CChildFrame *>(document->parent());
  window->show();
  return window;
}

CTextDoc *OpenModelFile(CMainFrame *frame, const QString &path) {
  CTextDoc *document = newModelWindow(frame);
  auto *window = qobject_cast<CChildFrame *>(document->parent());
  if (!document->LoadFile(path)) {
    // removeSubWindow only detaches the window and does not delete it, so the delete below is
    // needed. It takes the document along, which is why the window was fetched before the load and
    // null is returned.
    frame->mdiArea()->removeSubWindow(window);
    delete window;
    return nullptr;
  }
  window->show();
  return document;
}

CTextDoc *GetActiveChildDocument(const CMainFrame *frame) {
  return DocumentOfWindow(frame->mdiArea()->activeSubWindow());
}

// A question the recolouring asks runs the event loop, whose idle hook must not ask again.
void RecolourPendingEditors(CMainFrame *frame) {
  static bool running = false;
  if (running) return;
  // Resets the flag on every way out, including the early return for a recent edit; otherwise no
  // later idle call would get past the test above.
  const QScopedValueRollback<bool> guard(running, true);
  const double lastEdit = editorSession().lastEditTime;
  const double now = CTARPOApp::instance()->clock().now().toMSecsSinceEpoch() / 1000.0;
  // A negative edit time skips the wait. With a pause of 3 and an edit at 100.0 seconds, a call at
  // 102.5 returns and one at 103.0 goes on to the sweep.
  if (lastEdit >= 0 && now - lastEdit < EngineColouringPause()) return;
  for (QMdiSubWindow *window : frame->mdiArea()->subWindowList()) {
    CTextDoc *document = DocumentOfWindow(window);
    if (document && document->GetEditorView()->isRecolourPending()) {
      document->GetEditorView()->IdleRecolour();
    }
  }
}

namespace {

// Rich and plain text models show or hide the browser column of their window.
void toggleBrowser(CMainFrame *frame) {
  CTextDoc *document = GetActiveChildDocument(frame);
  auto *window = qobject_cast<CSplitterFrame *>(frame->ActiveChildFrame());
  // Needs both a document and a splitter frame. Any other kind, such as solver-library text,
  // leaves the column as it is.
  if (!document || !window ||
      (document->kind() != kRichModelKind && document->kind() != kTextModelKind)) {
    return;
  }
  CSplitterWndEx *splitter = window->splitter();
  if (splitter->hiddenColumn() == CSplitterFrame::kBrowserColumn) {
    splitter->ShowColumn();
  } else {
    splitter->HideColumn(CSplitterFrame::kBrowserColumn);
  }
  // Follows both branches, so the button matches the column's new state.
  frame->UpdateBrowserButton();
}

// A model window copies its selection; a matrix picture copies what its window shows, as a
// bitmap.
void copyFromActiveWindow(CMainFrame *frame) {
  if (CTextView *view = ActiveTextView(frame)) {
    view->copy();
    return;
  }
  QMdiSubWindow *window = frame->mdiArea()->activeSubWindow();
  // The active window may hold some other widget, or there may be no window; the pointer is then
  // null and the clipboard keeps its contents.
  if (auto *picture = window ? qobject_cast<CGraphicView *>(window->widget()) : nullptr) {
    QGuiApplication::clipboard()->setPixmap(picture->grab());
  }
}

}  // namespace

void RecolourTopEditor(CMainFrame *frame) {
  // Only asks for the colouring; the idle sweep does it later, so the typing pause still applies.
  if (CTextDoc *document = DocumentOfWindow(frame->ActiveChildFrame())) {
    document->GetEditorView()->RequestColouring();
  }
}

void RegisterModelWindowCommands(CMainFrame *frame) {
  using namespace command;
  frame->setCommandHandler(kNew, [frame] {
    // A fresh record is read at each New, so a changed option applies to the next window. Without
    // an engine state the record is all zeros, and format 0 gives a text model.
    const int format = CTARPOTolerances(CTARPOApp::instance()->engine().state())
                           .integer(CTARPOTolerances::kFilfmt);
    frame->mdiArea()->setActiveSubWindow(OpenModelWindow(frame, NewModelKind(format)));
  });
  frame->setCommandHandler(kSave, [frame] {
    if (CTextDoc *document = GetActiveChildDocument(frame)) document->SaveDocument();
  });
  frame->setCommandHandler(kSaveAs, [frame] {
    if (CTextDoc *document = GetActiveChildDocument(frame)) document->SaveDocumentAs();
  });
  frame->setCommandHandler(kUndo, onActiveView(frame, [](CTextView *view) { view->Undo(); }));
  frame->setCommandHandler(kRedo, onActiveView(frame, [](CTextView *view) { view->Redo(); }));
  frame->setCommandHandler(kCut, onActiveView(frame, [](CTextView *view) { view->Cut(); }));
  // Copy has its own handler because it also serves picture windows, where onActiveView would do
  // nothing.
  frame->setCommandHandler(kCopy, [frame] { copyFromActiveWindow(frame); });
  frame->setCommandHandler(kPaste, onActiveView(frame, [](CTextView *view) { view->Paste(); }));
  frame->setCommandHandler(kSelectAll,
                           onActiveView(frame, [](CTextView *view) { view->selectAll(); }));
  frame->setCommandHandler(kGoToLine, onActiveView(frame, goToLine));
  frame->setCommandHandler(kBrowser, [frame] { toggleBrowser(frame); });
  frame->setCommandHandler(kSelectFont,
                           onActiveView(frame, [](CTextView *view) { view->ApplyFontChoice(); }));
  frame->setCommandHandler(kMatchParenthesis,
                           onActiveView(frame, [](CTextView *view) { view->MatchParenthesis(); }));
  // The frame is the connection's context object, so the connection ends when the frame is
  // destroyed and the idle signal cannot call into a deleted frame.
  QObject::connect(CTARPOApp::instance(), &CTARPOApp::idle, frame,
                   [frame] { RecolourPendingEditors(frame); });
}
