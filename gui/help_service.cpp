/*
 * Turns a topic number into a file in the help folder and shows it in one browser window, made on
 * first use and then reused. showTopic chooses between the page and the note, and both ways go
 * through helpWindow, which also brings the window to the front.
 */
#include "gui/help_service.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <utility>

#include "gui/help_topics.h"

HelpService::HelpService(QString folder, QObject *parent)
    : QObject(parent), folder_(std::move(folder)) {}

// The window has no parent to free it. If it is already gone, the QPointer is null and the delete
// does nothing.
HelpService::~HelpService() {
  delete window_;
}

QString HelpService::pageOf(int topic) const {
  return folder_ + u'/' + QString::number(topic) + QStringLiteral(".html");
}

QTextBrowser *HelpService::helpWindow() {
  if (!window_) {
    window_ = new QTextBrowser;
    window_->setObjectName(QStringLiteral("helpWindow"));
    window_->setWindowTitle(QStringLiteral("Tarpo Help"));
    window_->setSearchPaths({folder_});
    window_->resize(560, 420);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  return window_;
}

bool HelpService::showTopic(int topic) {
  const QString page = pageOf(topic);
  if (!QFileInfo(page).isFile()) {
    QTextBrowser *window = helpWindow();
    window->setSource(QUrl());
    window->setHtml(QStringLiteral("<html><body><h2>No help page</h2><p>There is no help page for "
                                   "topic %1.</p><p><a href=\"%2\">Contents</a></p></body></html>")
                        .arg(topic)
                        .arg(QUrl::fromLocalFile(pageOf(kGeneralHelpTopic)).toString()));
    emit topicMissing(topic);
    return false;
  }
  helpWindow()->setSource(QUrl::fromLocalFile(page));
  return true;
}
