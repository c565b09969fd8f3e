#include "KxQGui/KxQSlider.h"

KxQSlider::KxQSlider(int minimum, int maximum, int pageStep, int value, Qt::Orientation orientation,
                     QWidget *parent, const char *name)
    : QSlider(orientation, parent)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString(""));
  setMinimum(minimum);
  setMaximum(maximum);
  setPageStep(pageStep);
  setValue(value);
  setTickPosition(QSlider::TicksBelow);
  setTickInterval(pageStep);
}

KxQSlider::KxQSlider(QWidget *parent, const char *name) : QSlider(parent)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString(""));
}

KxQSlider::~KxQSlider() = default;

void KxQSlider::addLineStep()
{
  triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void KxQSlider::subtractLineStep()
{
  triggerAction(QAbstractSlider::SliderSingleStepSub);
}
