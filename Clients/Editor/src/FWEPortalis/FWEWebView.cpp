#include "FWEPortalis/FWEWebView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

FWEWebView::FWEWebView(QWidget *parent) : QWebEngineView(parent) {}

FWEWebView::~FWEWebView() = default;

void FWEWebView::handleCopy()
{
  const QString text = selectedText();
  if (!text.isEmpty() && QApplication::clipboard() != nullptr)
    QApplication::clipboard()->setText(text);
}

void FWEWebView::keyPressEvent(QKeyEvent *event)
{
  if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_C)
    handleCopy();
  QWebEngineView::keyPressEvent(event);
}

void FWEWebView::contextMenuEvent(QContextMenuEvent *event)
{
  // Nothing selected: no menu at all, not even the engine's own.
  if (selectedText().isEmpty())
    return;
  QMenu menu(this);
  menu.addAction(tr("Copy"), this, &FWEWebView::handleCopy);
  menu.exec(event->globalPos());
}
