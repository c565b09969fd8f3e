#include "FWEWidgets/FWEProgressLabel.h"

#include "KxQCore/KxQGlobal.h"

#include <QPainter>
#include <QTimer>

namespace
{
const char *UNIT = "FWEGui/FWEProgressLabel";
}

FWEProgressLabel::FWEProgressLabel(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : KxQLabel(parent, name, flags)
{
  myTimer = new QTimer(this);
  connect(myTimer, &QTimer::timeout, this, &FWEProgressLabel::handleTimeout);
}

FWEProgressLabel::~FWEProgressLabel() = default;

void FWEProgressLabel::setPixmaps(const QPixmap &pixmap, const QPixmap &disabledPixmap,
                                  const QPixmap &progressPixmap)
{
  myPixmap = pixmap;
  myDisabledPixmap = disabledPixmap;
  myProgressPixmap = progressPixmap;
  setEnabled(true);
}

void FWEProgressLabel::setStartX(int x)
{
  myStartX = x;
}

void FWEProgressLabel::setEndX(int x)
{
  myEndX = x;
}

void FWEProgressLabel::setAscending(bool isAscending)
{
  myIsAscending = isAscending;
}

void FWEProgressLabel::setAnimationRate(int msecs)
{
  myAnimationRate = msecs;
}

void FWEProgressLabel::setAnimating(bool isAnimating)
{
  if (!KXQ_ASSERT_TEXT(myTimer != nullptr, "myTimer != NULL", UNIT))
    return;
  if (isAnimating)
  {
    myX = myIsAscending ? myStartX : myEndX - myProgressPixmap.width();
    myTimer->start(myAnimationRate);
    update();
  }
  else
  {
    myX = -1;
    myTimer->stop();
    repaintStrip();
  }
}

void FWEProgressLabel::setEnabled(bool isEnabled)
{
  if (isEnabled)
  {
    KxQLabel::setPixmap(myPixmap);
  }
  else
  {
    KxQLabel::setPixmap(myDisabledPixmap);
    setAnimating(false);
  }
}

void FWEProgressLabel::handleTimeout()
{
  if (myX < 0)
  {
    myTimer->stop();
    return;
  }
  const int lastX = myEndX - myProgressPixmap.width();
  if (myIsAscending)
  {
    ++myX;
    if (myX > lastX)
      myX = myStartX;
  }
  else
  {
    --myX;
    if (myX < myStartX)
      myX = lastX;
  }
  repaintStrip();
}

void FWEProgressLabel::repaintStrip()
{
  if (myStartX < 0 || myEndX < myStartX)
  {
    update();
    return;
  }
  repaint(myStartX, 0, myEndX - myStartX + 1, height());
}

void FWEProgressLabel::paintEvent(QPaintEvent *event)
{
  KxQLabel::paintEvent(event);
  if (myX < 0 || myProgressPixmap.isNull())
    return;
  QPainter painter(this);
  painter.drawPixmap(myX, 0, myProgressPixmap);
}
