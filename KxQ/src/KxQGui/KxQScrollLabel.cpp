#include "KxQGui/KxQScrollLabel.h"

KxQScrollLabel::KxQScrollLabel(QWidget *parent, bool isFixedHeight) : QTextEdit(parent)
{
  setText(QStringLiteral("<br><br><br>"));
  setFrameShape(QFrame::NoFrame);
  setReadOnly(true);
  if (isFixedHeight)
  {
    adjustSize();
    setFixedHeight(height());
  }
  setAutoFillBackground(false);
  setPalette(parentPalette(this));
}

KxQScrollLabel::~KxQScrollLabel() = default;

QPalette KxQScrollLabel::parentPalette(QWidget *widget)
{
  if (widget == nullptr || widget->parentWidget() == nullptr)
    return QPalette();
  QPalette palette = widget->palette();
  const QBrush background(widget->parentWidget()->palette().color(QPalette::Window));
  palette.setBrush(QPalette::Window, background);
  palette.setBrush(QPalette::Base, background);
  return palette;
}
