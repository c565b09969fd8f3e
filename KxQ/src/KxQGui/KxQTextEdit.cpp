#include "KxQGui/KxQTextEdit.h"

#include <QApplication>
#include <QScrollBar>

KxQTextEdit::KxQTextEdit(QWidget *parent) : QTextEdit(parent) {}

KxQTextEdit::~KxQTextEdit() = default;

QSize KxQTextEdit::minimumSizeHint() const
{
  int height = minimumHeight();
  if (verticalScrollBar() != nullptr)
    height = qMax(height, verticalScrollBar()->minimumSizeHint().height());
  height = qMax(height, QApplication::globalStrut().height());
  return QSize(QAbstractScrollArea::minimumSizeHint().width(), height);
}

QSize KxQTextEdit::sizeHint() const
{
  const QSize minimum = minimumSizeHint();
  return QSize(minimum.width(), 2 * minimum.height());
}
