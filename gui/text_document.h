// CTextDoc, the document of a text window: its kind (which decides its title, whether closing it
// asks to save, how it is written and which file types its Save As offers), its file, and the
// two file formats: the rich model file (a compound file whose "Contents" stream holds the
// document tag and the editor's rich text; ext/richdoc) for names ending in qx4, and plain text
// (the text with CR LF line ends and one zero byte) for every other name.
//
// Saving writes a new file beside the old one and puts it in place only when it is complete, so
// a failed save never loses the previous version; the file is never touched again when the
// window closes.
#ifndef GUI_TEXT_DOCUMENT_H
#define GUI_TEXT_DOCUMENT_H

#include <QObject>
#include <QString>

#include "gui/document_kinds.h"

class CMainFrame;
class CTextView;
class QMdiSubWindow;
class QWidget;

class CTextDoc : public QObject {
  Q_OBJECT

 public:
  static constexpr int kCouldNotSaveError = 1016;
  static constexpr int kSaveAsHelpContext = 65536 + 57604;

  enum class SaveOutcome { kSaved, kCancelled, kFailed };

  // The document of `window`, shown by `view`; it closes with the window, asking to save first
  // when its kind does.
  CTextDoc(QMdiSubWindow *window, CTextView *view, CMainFrame *frame);

  int kind() const { return kind_; }
  // Also tells the view, whose editing rules depend on the kind.
  void setKind(int kind);
  CTextView *GetEditorView() const { return view_; }
  // The engine does not hold this document's current text.
  bool isStale() const { return stale_; }
  void setStale(bool stale) { stale_ = stale; }
  // The name the title shows after the kind's title word; a file's base name once it has one.
  const QString &titleBase() const { return titleBase_; }
  void setTitleBase(const QString &base) { titleBase_ = base; }
  // The document's file (absolute); empty while it has none.
  const QString &pathName() const { return path_; }
  void setPathName(const QString &path);

  // A new document: the editor's formatting reset, the title base the application name and the
  // number of document windows then open, kind 1, the title refreshed.
  void OnNewDocument();
  // Title: the kind's title word, " - " and the title base (the word alone for kinds 3 and 12;
  // whichever is not empty when one is); kinds other than 1 and 11 hide the browser column.
  void RefreshTitle();

  // Reads the file into the editor: a compound file as a rich model file (its contents read as
  // text when they lack the tag), anything else as plain text. The kind follows the file's
  // extension, the title base its name. False (nothing loaded) when it cannot be read.
  bool LoadFile(const QString &path);
  // Writes the document to `path`: a rich model file for a qx4 name, plain text otherwise. The
  // modified mark is cleared when it succeeded; a failure shows the system's reason.
  bool OnSaveDocument(const QString &path);
  // Asks "Save changes to <path>?" for a modified document of a kind that asks; false when the
  // close is refused (Cancel, or a save that did not succeed).
  bool SaveModified();
  SaveOutcome SaveDocument();
  SaveOutcome SaveDocumentAs();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  bool loadCompoundFile(const QByteArray &bytes);
  void loadPlainText(const std::string &text);
  bool writeFile(const QString &path, const std::string &bytes);

  QMdiSubWindow *window_;
  CTextView *view_;
  CMainFrame *frame_;
  int kind_ = kRichModelKind;
  QString path_;
  QString titleBase_;
  bool stale_ = true;
};

// The document that lives in a text window (a direct child of the window); null for none.
CTextDoc *DocumentOfWindow(const QWidget *window);

#endif
