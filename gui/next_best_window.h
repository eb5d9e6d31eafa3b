// CNextBestDlg, the modeless window of the K-best solutions, made at start-up with the main
// frame as its parent. Until its list and buttons are written it is an empty window.
#ifndef GUI_NEXT_BEST_WINDOW_H
#define GUI_NEXT_BEST_WINDOW_H

#include <QDialog>

class CNextBestDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CNextBestDlg(QWidget *parent = nullptr);
};

#endif
