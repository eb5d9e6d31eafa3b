/*
 * Paints the start-up picture and shows it in a window that closes on input or after a delay.
 * ShowSplash takes a picture from the replaceable source and builds the window, whose constructor
 * centres it, starts the timer and installs the window as an event filter on the whole
 * application. The timer and the filter both end in HideSplash, and the closed window then deletes
 * itself. The enable flag, the window pointer and the picture source are shared by the whole
 * program, so EnableSplash and setPictureSource matter only before ShowSplash.
 */
#include "gui/splash_window.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {

bool splashEnabled = true;
// Becomes null by itself when the window is deleted, which lets ShowSplash use it as the test for
// an existing splash.
QPointer<CSplashWnd> splashWindow;
CSplashWnd::PictureSource pictureSource = &CSplashWnd::DrawPicture;

// A grid of small squares, some filled, in the top left: a sparse matrix, what the program
// builds from a model.
void drawMatrixMark(QPainter &painter) {
  constexpr int kCell = 14;
  constexpr int kCells = 6;
  constexpr QPoint kOrigin(48, 48);
  painter.setPen(QColor(255, 255, 255, 160));
  for (int i = 0; i < kCells; ++i) {
    for (int j = 0; j < kCells; ++j) {
      const QRect cell(kOrigin + QPoint(j * (kCell + 4), i * (kCell + 4)), QSize(kCell, kCell));
      // The diagonal and a scattered pattern are filled: row 0 fills columns 0 and 5 (0 + 2 * 5 =
      // 10), row 1 columns 1 and 2 (1 + 2 * 2 = 5).
      const bool filled = i == j || (i + 2 * j) % 5 == 0;
      painter.setBrush(filled ? QColor(255, 200, 60) : Qt::NoBrush);
      painter.drawRect(cell);
    }
  }
}

void drawTexts(QPainter &painter) {
  painter.setPen(Qt::white);
  QFont title(QStringLiteral("DejaVu Sans"));
  // Sizes are in pixels because the text rectangles are fixed pixel positions in the picture;
  // point sizes would vary with the screen's resolution.
  title.setPixelSize(64);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(QRect(0, 170, CSplashWnd::kWidth, 80), Qt::AlignHCenter,
                   QStringLiteral("Tarpo"));
  QFont subtitle(QStringLiteral("DejaVu Sans"));
  subtitle.setPixelSize(22);
  painter.setFont(subtitle);
  painter.drawText(QRect(0, 260, CSplashWnd::kWidth, 40), Qt::AlignHCenter,
                   QStringLiteral("Optimization Modeling 12.0"));
  subtitle.setPixelSize(14);
  painter.setFont(subtitle);
  painter.drawText(QRect(0, 400, CSplashWnd::kWidth, 30), Qt::AlignHCenter,
                   QStringLiteral("Starting..."));
}

}  // namespace

void CSplashWnd::EnableSplash(bool enable) {
  splashEnabled = enable;
}

bool CSplashWnd::isSplashEnabled() {
  return splashEnabled;
}

void CSplashWnd::setPictureSource(PictureSource source) {
  pictureSource = std::move(source);
}

CSplashWnd *CSplashWnd::current() {
  return splashWindow;
}

void CSplashWnd::ShowSplash(QWidget *mainFrame) {
  if (!splashEnabled || splashWindow) return;
  const QPixmap picture = pictureSource ? pictureSource() : QPixmap();
  if (picture.isNull()) return;
  splashWindow = new CSplashWnd(picture, mainFrame);
  splashWindow->show();
}

QPixmap CSplashWnd::DrawPicture() {
  QPixmap picture(kWidth, kHeight);
  QPainter painter(&picture);
  QLinearGradient background(0, 0, 0, kHeight);
  background.setColorAt(0, QColor(20, 60, 120));
  background.setColorAt(1, QColor(10, 25, 55));
  // A new pixmap's contents are undefined, so the background has to cover all of it before the
  // mark and the texts are drawn.
  painter.fillRect(picture.rect(), background);
  drawMatrixMark(painter);
  drawTexts(painter);
  return picture;
}

// A window of its own over the frame, without a frame of its own; it deletes itself when closed,
// which clears the program-wide pointer.
CSplashWnd::CSplashWnd(const QPixmap &picture, QWidget *mainFrame)
    : QWidget(mainFrame, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(picture) {
  setObjectName(QStringLiteral("splashWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
  // The size must be set before move(), which uses rect() to centre the window: a 648 by 460
  // picture on a 1920 by 1080 area at 0,0 goes to 959 - 323 = 636, 539 - 229 = 310.
  setFixedSize(picture_.size());
  const QRect area = mainFrame && mainFrame->isVisible() ? mainFrame->frameGeometry()
                                                         : screen()->availableGeometry();
  move(area.center() - rect().center());
  timer_.setSingleShot(true);
  timer_.setInterval(kHideAfterMs);
  connect(&timer_, &QTimer::timeout, this, &CSplashWnd::HideSplash);
  timer_.start();
  qApp->installEventFilter(this);
}

bool CSplashWnd::HideSplashOnInput(QEvent *event) {
  switch (event->type()) {
    // Qt sends this before the KeyPress of the same key. Accepting it keeps the shortcut from
    // running; the splash stays open until the KeyPress arrives and closes it.
    case QEvent::ShortcutOverride:
      event->accept();
      return true;
    case QEvent::KeyPress:
      break;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
      const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
      if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton) {
        return false;
      }
      break;
    }
    default:
      return false;
  }
  HideSplash();
  return true;
}

bool CSplashWnd::eventFilter(QObject *, QEvent *event) {
  // Deletion after close() is deferred, so the filter stays installed for a moment; without the
  // visibility test a second key press in that time would be lost.
  return isVisible() && HideSplashOnInput(event);
}

void CSplashWnd::HideSplash() {
  // Read before close(), so that nothing after the closing depends on this object.
  QWidget *mainFrame = parentWidget();
  close();
  if (mainFrame) mainFrame->update();
}

void CSplashWnd::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}
