#include "FWEGui/FWEStableLabel.h"

FWEStableLabel::FWEStableLabel(QWidget *parent) : QLabel(parent) {}

FWEStableLabel::~FWEStableLabel() = default;

void FWEStableLabel::setStableText(const QString &text)
{
  setText(text);
  adjustSize();
  if (minimumWidth() < width())
    setMinimumWidth(width());
}
