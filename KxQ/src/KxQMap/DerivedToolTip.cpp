#include "KxQMap/DerivedToolTip.h"

#include "KxQMap/DerivedTipLabel.h"

#include <QWidget>
#include <QtDebug>

#include <memory>

namespace
{
int ourHideDelay = 300;
std::unique_ptr<QPalette> ourTipPalette;
} // namespace

void DerivedToolTip::showTip(const QPoint &globalPos, const QString &text, QWidget *widget)
{
  showTip(globalPos, text, widget, QRect());
}

void DerivedToolTip::showTip(const QPoint &globalPos, const QString &text, QWidget *widget,
                             const QRect &rect)
{
  DerivedTipLabel *label = DerivedTipLabel::current();
  if (label != nullptr)
  {
    if (text.isEmpty())
    {
      label->restartHideTimer(ourHideDelay);
      return;
    }
    const QPoint localPos = widget != nullptr ? widget->mapFromGlobal(globalPos) : globalPos;
    if (label->isTipDifferent(localPos, text, widget))
    {
      label->setTipText(text);
      label->setTipRect(widget, rect);
      label->placeNearCursor(globalPos, widget);
    }
    return;
  }
  if (text.isEmpty())
    return;
  label = DerivedTipLabel::showAgainOrMake(text, widget);
  label->setTipRect(widget, rect);
  label->placeNearCursor(globalPos, widget);
  label->setObjectName(QStringLiteral("DerivedToolTip_label"));
  label->show();
}

void DerivedToolTip::setHideDelay(int delay)
{
  if (delay < 1 || delay > 999)
  {
    qDebug("DerivedToolTip::setHideDelay() invalid delay %i", delay);
    return;
  }
  ourHideDelay = delay;
}

int DerivedToolTip::hideDelay()
{
  return ourHideDelay;
}

QPalette DerivedToolTip::tipPalette()
{
  if (!ourTipPalette)
    ourTipPalette.reset(new QPalette());
  return *ourTipPalette;
}
