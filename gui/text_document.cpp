#include "gui/text_document.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSaveFile>

#include "ext/richdoc/model_file.h"
#include "ext/richdoc/plain_text.h"
#include "gui/gui_helpers.h"
#include "gui/main_frame.h"
#include "gui/request_dialogs.h"
#include "gui/rich_text_bridge.h"
#include "gui/splitter_frame.h"
#include "gui/tarpo_app.h"
#include "gui/text_view.h"

namespace {

constexpr char kApplicationName[] = "Tarpo";

void showFrontEndError(int number, const QString &text) {
  if (CTARPOApp *app = CTARPOApp::instance()) app->ShowErrorBox(number, text);
}

}  // namespace

CTextDoc::CTextDoc(QMdiSubWindow *window, CTextView *view, CMainFrame *frame)
    : QObject(window), window_(window), view_(view), frame_(frame) {
  view_->setTextDocument(this);
  view_->setDocumentKind(kind_);
  connect(view_, &CTextView::textEdited, this, [this] { stale_ = true; });
  window_->installEventFilter(this);
}

void CTextDoc::setKind(int kind) {
  kind_ = kind;
  view_->setDocumentKind(kind);
}

void CTextDoc::OnNewDocument() {
  view_->ResetTextFormat();
  titleBase_ = QLatin1String(kApplicationName) + QString::number(frame_->CountDocumentWindows());
  setKind(kRichModelKind);
  RefreshTitle();
}

void CTextDoc::RefreshTitle() {
  if (!path_.isEmpty()) titleBase_ = QFileInfo(path_).completeBaseName();
  const QString word = TitleWordOfKind(kind_);
  QString title;
  if (word.isEmpty() || titleBase_.isEmpty()) {
    title = word.isEmpty() ? titleBase_ : word;
  } else if (kind_ == kCommandWindowKind || kind_ == kGraphKind) {
    title = word;
  } else {
    title = word + QStringLiteral(" - ") + titleBase_;
  }
  window_->setWindowTitle(title);
  window_->setProperty("documentKind", kind_);
  if (kind_ != kRichModelKind && kind_ != kTextModelKind) {
    if (auto *frame = qobject_cast<CSplitterFrame *>(window_)) {
      frame->splitter()->HideColumn(CSplitterFrame::kBrowserColumn);
    }
  }
}

void CTextDoc::setPathName(const QString &path) {
  path_ = QFileInfo(path).absoluteFilePath();
}

bool CTextDoc::LoadFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  setKind(DocumentKindFromPath(path));
  if (IsCompoundFile(path)) {
    if (!loadCompoundFile(bytes)) return false;
  } else {
    loadPlainText(richdoc::readPlainText(std::string_view(bytes.constData(), bytes.size())));
  }
  setPathName(path);
  RefreshTitle();
  view_->MarkOpened();
  return true;
}

bool CTextDoc::loadCompoundFile(const QByteArray &bytes) {
  richdoc::ModelContents contents;
  if (!richdoc::readModelFile(std::string_view(bytes.constData(), bytes.size()), &contents).ok()) {
    return false;
  }
  if (!contents.is_rich) {
    loadPlainText(contents.plain);
    return true;
  }
  PutRichText(contents.rich, view_->document());
  view_->document()->setModified(false);
  view_->setTextCursor(QTextCursor(view_->document()));
  return true;
}

// Plain text has its line ends made CR LF unless it is a rich model's; the editor shows each as
// one line end.
void CTextDoc::loadPlainText(const std::string &text) {
  std::string lines = text;
  if (kind_ != kRichModelKind) lines = richdoc::normaliseLineEnds(text);
  QString shown = TextOfCp1252(lines);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  view_->setPlainText(shown);
  view_->ResetTextFormat();
}

// The new file replaces the old one only once it is written whole.
bool CTextDoc::writeFile(const QString &path, const std::string &bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()) ||
      !file.commit()) {
    ShowLastSystemError(window_);
    return false;
  }
  return true;
}

bool CTextDoc::OnSaveDocument(const QString &path) {
  CTARPOStatBar *panes = frame_->statusPanes();
  panes->SetPaneText(CTARPOStatBar::kMessagePane, QString());
  panes->SetPaneText(CTARPOStatBar::kMessagePane, QStringLiteral("Saving document..."));
  bool saved = false;
  if (DocumentKindFromPath(path) != kRichModelKind) {
    saved = writeFile(path, richdoc::plainTextFile(Cp1252OfText(view_->toPlainText())));
  } else {
    std::string file;
    saved = richdoc::writeModelFile(RichTextOfDocument(*view_->document()), &file).ok() &&
            writeFile(path, file);
  }
  if (saved) {
    setPathName(path);
    view_->document()->setModified(false);
  }
  panes->SetPaneText(CTARPOStatBar::kMessagePane, QString());
  return saved;
}

bool CTextDoc::SaveModified() {
  if (!AsksToSaveOnClose(kind_) || !view_->document()->isModified()) return true;
  const QString name = path_.isEmpty() ? window_->windowTitle() : path_;
  const auto answer = QMessageBox::question(
      window_, QStringLiteral("Tarpo"), QStringLiteral("Save changes to ") + name + u'?',
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Cancel) return false;
  return answer == QMessageBox::No || SaveDocument() == SaveOutcome::kSaved;
}

CTextDoc::SaveOutcome CTextDoc::SaveDocument() {
  frame_->CloseFindAndReplace(false);
  if (path_.isEmpty()) return SaveDocumentAs();
  const bool saved = OnSaveDocument(path_);
  if (!saved) showFrontEndError(kCouldNotSaveError, QStringLiteral("Could not save file."));
  RefreshTitle();
  return saved ? SaveOutcome::kSaved : SaveOutcome::kFailed;
}

CTextDoc::SaveOutcome CTextDoc::SaveDocumentAs() {
  frame_->CloseFindAndReplace(false);
  if (kind_ == kGraphKind) return SaveOutcome::kFailed;
  QString path = path_.isEmpty() ? titleBase_ : path_;
  CTARPOApp *app = CTARPOApp::instance();
  const int shown =
      app->RunFileDialog(false, &path, QStringLiteral("File Save As ..."), kSaveAsHelpContext,
                         FilterEntry(FilterIndexOfKind(kind_)), 1, BuildSaveFilter(kind_));
  if (shown != 1) return SaveOutcome::kFailed;
  if (path.isEmpty()) return SaveOutcome::kCancelled;
  const int kind = DocumentKindFromPath(path);
  if (kind != kind_) {
    if (kind_ == kRichModelKind &&
        !ConfirmTextSave(window_, &editorSession().warnBeforePlainText)) {
      return SaveOutcome::kCancelled;
    }
    setKind(kind);
    view_->MarkOpened();
  }
  if (!OnSaveDocument(path)) {
    showFrontEndError(kCouldNotSaveError, QStringLiteral("Could not save file."));
    return SaveOutcome::kFailed;
  }
  RefreshTitle();
  return SaveOutcome::kSaved;
}

bool CTextDoc::eventFilter(QObject *watched, QEvent *event) {
  if (watched == window_ && event->type() == QEvent::Close && !SaveModified()) {
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

CTextDoc *DocumentOfWindow(const QWidget *window) {
  return window ? window->findChild<CTextDoc *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
