#include "KxQGui/KxQFeedbackSlider.h"

#include "KxQCore/KxQGlobal.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace
{
const char *const UNIT = "KxQGui/KxQFeedbackSlider";
} // namespace

KxQFeedbackSlider::KxQFeedbackSlider(int minimum, int maximum, int pageStep, int value,
                                     QWidget *parent, const char *name)
    : KxQSlider(minimum, maximum, pageStep, value, Qt::Horizontal, parent, name),
      myFeedbackValue(maximum), myFeedbackPos(0)
{
}

KxQFeedbackSlider::~KxQFeedbackSlider() = default;

void KxQFeedbackSlider::setFeedbackValue(int value)
{
  int v = value;
  if (!KXQ_ASSERT_TEXT(minimum() <= v, "minimum() <= v", UNIT))
    v = minimum();
  if (!KXQ_ASSERT_TEXT(maximum() >= v, "maximum() >= v", UNIT))
    v = maximum();
  if (v == myFeedbackValue)
    return;
  myFeedbackValue = v;
  updateFeedbackPos();
  repaint();
}

void KxQFeedbackSlider::updateFeedbackPos()
{
  const double range = double(maximum() - minimum());
  if (!KXQ_ASSERT_TEXT(range != 0, "range != 0", UNIT))
    return;
  QStyleOptionSlider option;
  initStyleOption(&option);
  const int length = style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
  const int space = style()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &option, this);
  myFeedbackPos = int((myFeedbackValue - minimum()) * (space / range) + length * 0.5);
}

void KxQFeedbackSlider::paintEvent(QPaintEvent *event)
{
  KxQSlider::paintEvent(event);
  if (event->rect().isEmpty())
    return;
  QPainter painter(this);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QBrush(Qt::blue));
  const int h = height();
  const int half = int(h * 0.5);
  const QPoint points[4] = {QPoint(myFeedbackPos + 1, h), QPoint(myFeedbackPos + 1, half),
                            QPoint(myFeedbackPos - 1, half), QPoint(myFeedbackPos - 1, h)};
  painter.drawPolygon(points, 4, Qt::OddEvenFill);
}

void KxQFeedbackSlider::resizeEvent(QResizeEvent *event)
{
  KxQSlider::resizeEvent(event);
  updateFeedbackPos();
}

void KxQFeedbackSlider::showEvent(QShowEvent *event)
{
  KxQSlider::showEvent(event);
  updateFeedbackPos();
}

QSize KxQFeedbackSlider::sizeHint() const
{
  ensurePolished();
  int thickness = style()->pixelMetric(QStyle::PM_SliderThickness, nullptr, this);
  if (tickPosition() == QSlider::TicksAbove || tickPosition() == QSlider::TicksBelow)
    thickness += 5;
  else if (tickPosition() == QSlider::TicksBothSides)
    thickness += 10;
  return style()
      ->sizeFromContents(QStyle::CT_Slider, nullptr, QSize(50, thickness), this)
      .expandedTo(QApplication::globalStrut());
}
