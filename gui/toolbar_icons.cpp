/*
 * Paints small command icons in code rather than loading image files. ToolbarIcon opens a painter
 * on a transparent pixmap and hands it to draw, whose switch picks the shapes by command number.
 * The helpers change the painter's pen, brush or font without restoring them, so what one leaves
 * behind applies to the next shape. Later shapes cover earlier ones, which makes the order of
 * calls part of a picture.
 */
#include "gui/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "gui/command_ids.h"

namespace {

const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kBlue(30, 80, 190);
const QColor kYellow(240, 200, 60);
const QColor kRed(200, 40, 40);
const QColor kGreen(40, 150, 60);

// The outline adds a pixel to each dimension: 3, 1, 9, 12 touches columns 3 to 12 and rows 1 to
// 13, whereas fillRect covers exactly its width and height.
void page(QPainter &p, int x, int y, int w, int h) {
  p.setPen(kInk);
  p.setBrush(kPaper);
  p.drawRect(x, y, w, h);
}

void lines(QPainter &p, int x, int y, int w, int count) {
  p.setPen(QColor(120, 120, 120));
  for (int i = 0; i < count; ++i) p.drawLine(x, y + 2 * i, x + w, y + 2 * i);
}

void arrow(QPainter &p, bool left) {
  QPainterPath path;
  const int tip = left ? 2 : 13;
  const int back = left ? 7 : 8;
  path.moveTo(tip, 5);
  path.lineTo(back, 1);
  path.lineTo(back, 9);
  path.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawPath(path);
  p.setPen(QPen(kBlue, 2));
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, positive counterclockwise: the left arrow
  // starts at twelve o'clock (1440) and sweeps -2880, clockwise to six.
  p.drawArc(left ? 4 : 1, 5, 11, 9, left ? 90 * 16 : 0, left ? -180 * 16 : 180 * 16);
}

void glyph(QPainter &p, const QString &text, const QColor &color, int pixelSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  // A pixel size, unlike a point size, does not vary with the screen's resolution.
  font.setPixelSize(pixelSize);
  font.setBold(true);
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRect(0, 0, kToolbarButtonSize.width(), kToolbarButtonSize.height()), Qt::AlignCenter,
             text);
}

void windows(QPainter &p, int count) {
  for (int i = 0; i < count; ++i) {
    // Each window sits 3 pixels right of and below the one before, covering part of it.
    page(p, 1 + 3 * i, 1 + 3 * i, 9, 7);
    p.fillRect(2 + 3 * i, 2 + 3 * i, 8, 2, kBlue);
  }
}

void draw(QPainter &p, int command) {
  switch (command) {
    case command::kNew:
      page(p, 3, 1, 9, 12);
      break;
    case command::kOpen:
      p.setPen(kInk);
      p.setBrush(kYellow);
      p.drawRect(1, 4, 13, 9);
      p.drawRect(1, 2, 5, 2);
      break;
    case command::kSave:
      p.setPen(kInk);
      p.setBrush(kBlue);
      p.drawRect(1, 1, 13, 12);
      p.fillRect(4, 2, 7, 4, kPaper);
      p.fillRect(5, 9, 5, 4, QColor(200, 200, 200));
      break;
    case command::kPrint:
      page(p, 4, 1, 7, 5);
      // page left the ink pen set, so only the brush changes here.
      p.setBrush(QColor(190, 190, 190));
      p.drawRect(1, 6, 13, 5);
      page(p, 4, 10, 7, 3);
      break;
    case command::kCut:
      p.setPen(QPen(kInk, 1));
      p.drawLine(4, 1, 10, 9);
      p.drawLine(10, 1, 4, 9);
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(1, 9, 4, 4);
      p.drawEllipse(9, 9, 4, 4);
      break;
    case command::kCopy:
      page(p, 1, 1, 8, 9);
      page(p, 5, 4, 8, 9);
      lines(p, 7, 7, 4, 3);
      break;
    case command::kPaste:
      p.setPen(kInk);
      p.setBrush(QColor(170, 120, 60));
      p.drawRect(1, 2, 10, 11);
      page(p, 6, 5, 8, 9);
      p.fillRect(4, 1, 4, 2, kInk);
      break;
    case command::kUndo:
      arrow(p, true);
      break;
    case command::kRedo:
      arrow(p, false);
      break;
    case command::kFind:
      p.setPen(QPen(kInk, 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(2, 1, 7, 7);
      p.drawLine(9, 8, 13, 12);
      break;
    case command::kGoToLine:
      lines(p, 1, 2, 13, 6);
      // Covers the fourth text line, which lies at row 2 + 2 * 3 = 8.
      p.fillRect(1, 7, 14, 2, kBlue);
      break;
    case command::kMatchParenthesis:
      glyph(p, QStringLiteral("()"), kInk, 12);
      break;
    case command::kSolve:
      p.setPen(kRed);
      p.setBrush(kRed);
      // The three circles share the centre (8, 7) and go from largest to smallest, or the big one
      // would hide the rest.
      p.drawEllipse(1, 0, 14, 14);
      p.setBrush(kPaper);
      p.drawEllipse(4, 3, 8, 8);
      p.setBrush(kRed);
      p.drawEllipse(6, 5, 4, 4);
      break;
    case command::kSolution:
      page(p, 2, 1, 11, 12);
      glyph(p, QStringLiteral("="), kGreen, 12);
      break;
    case command::kPicture:
      p.setPen(kInk);
      p.setBrush(kPaper);
      p.drawRect(1, 1, 13, 12);
      for (int i = 0; i < 4; ++i) p.fillRect(3 + 3 * i, 3 + 2 * i, 2, 2, kBlue);
      p.fillRect(9, 3, 2, 2, kRed);
      break;
    case command::kOptions:
      page(p, 2, 1, 11, 12);
      for (int i = 0; i < 3; ++i) {
        p.fillRect(4, 3 + 3 * i, 2, 2, kGreen);
        p.setPen(kInk);
        p.drawLine(7, 4 + 3 * i, 11, 4 + 3 * i);
      }
      break;
    case command::kSendToBack:
      windows(p, 2);
      p.fillRect(12, 10, 3, 3, kInk);
      break;
    case command::kCloseAll:
      windows(p, 2);
      p.setPen(QPen(kRed, 2));
      p.drawLine(8, 7, 14, 13);
      p.drawLine(14, 7, 8, 13);
      break;
    case command::kTile:
      // i % 2 is the column and i / 2 the row: i = 3 starts at (8, 8).
      for (int i = 0; i < 4; ++i) page(p, 1 + 7 * (i % 2), 1 + 7 * (i / 2), 6, 5);
      break;
    case command::kHelpTopics:
      p.setPen(kInk);
      p.setBrush(kBlue);
      p.drawRect(2, 1, 11, 12);
      glyph(p, QStringLiteral("?"), kPaper, 11);
      break;
    case command::kContextHelp: {
      QPainterPath pointer;
      pointer.moveTo(1, 1);
      pointer.lineTo(1, 11);
      pointer.lineTo(4, 8);
      pointer.lineTo(7, 8);
      pointer.closeSubpath();
      p.setPen(kInk);
      p.setBrush(kPaper);
      p.drawPath(pointer);
      // glyph centres on the whole button, so the mark beside the pointer needs its own font and
      // rectangle.
      QFont font(QStringLiteral("DejaVu Sans"));
      font.setPixelSize(11);
      font.setBold(true);
      p.setFont(font);
      p.setPen(kBlue);
      p.drawText(QRect(7, 1, 9, 14), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    default:
      break;
  }
}

}  // namespace

QIcon ToolbarIcon(int command) {
  QPixmap picture(kToolbarButtonSize);
  // A new pixmap's pixels are undefined until filled.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  draw(painter, command);
  // Painting must end before the pixmap is copied into the icon.
  painter.end();
  return QIcon(picture);
}
