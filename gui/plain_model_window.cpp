/*
 * Opens model text in a window that pairs a plain text editor with a tree. The kind of model,
 * taken from a format number or a file extension, sets the title and is stored on the window,
 * while the text is loaded as plain text for each kind.
 */
#include "gui/plain_model_window.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "gui/child_frames.h"
#include "gui/main_frame.h"
#include "gui/splitter_frame.h"

namespace {

constexpr char kApplicationName[] = "Tarpo";

}  // namespace

// Any format number other than 0 and 2 counts as rich.
int NewModelKind(int fileFormat) {
  switch (fileFormat) {
    case 0:
      return kTextModelKind;
    case 2:
      return kZunkaModelKind;
    default:
      return kRichModelKind;
  }
}

QString ModelTitleWord(int kind) {
  switch (kind) {
    case kTextModelKind:
      return QStringLiteral("Tarpo Model (Text Only)");
    case kZunkaModelKind:
      return QStringLiteral("Zunka Model");
    default:
      return QStringLiteral("Tarpo Model");
  }
}

CChildFrame *OpenPlainModelWindow(CMainFrame *frame, int kind, const QString &text,
                                  const QString &titleBase) {
  auto *child = new CSplitterFrame;
  auto *editor = new QPlainTextEdit;
  editor->setObjectName(QStringLiteral("modelEditor"));
  editor->setPlainText(text);
  auto *browser = new QTreeWidget;
  browser->setObjectName(QStringLiteral("modelBrowser"));
  browser->setHeaderHidden(true);
  child->CreateClient(editor, browser);
  // Closing destroys the window, so the returned pointer must not be used after that.
  child->setAttribute(Qt::WA_DeleteOnClose);
  child->setProperty("documentKind", kind);
  frame->mdiArea()->addSubWindow(child);
  // The count is taken after the window joins the area; asking earlier could change the number in
  // the title.
  const QString base = titleBase.isEmpty() ? QLatin1String(kApplicationName) +
                                                 QString::number(frame->CountDocumentWindows())
                                           : titleBase;
  child->setWindowTitle(ModelTitleWord(kind) + QStringLiteral(" - ") + base);
  child->show();
  return child;
}

bool OpenModelFile(CMainFrame *frame, const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QFileInfo info(path);
  // Lower case makes "MODEL.TPO" a text model too.
  const QString extension = info.suffix().toLower();
  const int kind = extension == QLatin1String("tpo")   ? kTextModelKind
                   : extension == QLatin1String("ztx") ? kZunkaModelKind
                                                       : kRichModelKind;
  // "a.b.tpo" is titled "a.b"; a file named just ".tpo" has an empty base and gets the numbered
  // title.
  OpenPlainModelWindow(frame, kind, QString::fromLocal8Bit(file.readAll()),
                       info.completeBaseName());
  return true;
}
