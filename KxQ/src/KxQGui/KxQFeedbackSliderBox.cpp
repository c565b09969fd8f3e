#include "KxQGui/KxQFeedbackSliderBox.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQFeedbackSlider.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQToolButton.h"

#include <QGridLayout>
#include <QStyle>

namespace
{
const char *const UNIT = "KxQGui/KxQFeedbackSliderBox";
const char *const GET_RANGE = "(index >= 0) && (index < (int) mySliderInfo.count())";
const char *const SET_RANGE = "(index >= 0) && (index < (int)mySliderInfo.count())";
} // namespace

KxQFeedbackSliderBox::KxQFeedbackSliderBox(int layoutType, QWidget *parent, const char *name,
                                           Qt::WindowFlags flags)
    : QWidget(parent, flags), myLayoutType(layoutType), myLayout(nullptr), myMaxLabelWidth(0)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  myLayout = new QGridLayout(this);
  myLayout->setContentsMargins(3, 3, 3, 3);
  myLayout->setSpacing(layoutType == 1 ? 1 : 0);
  myLayout->setColumnStretch(6, 3);
  myLayout->setColumnMinimumWidth(1, layoutType == 1 ? 1 : 3);
}

KxQFeedbackSliderBox::~KxQFeedbackSliderBox()
{
  qDeleteAll(mySliderInfo);
}

KxQToolButton *KxQFeedbackSliderBox::makeStepButton(const QIcon &icon, const QString &text)
{
  KxQToolButton *button = new KxQToolButton(this);
  if (icon.isNull())
  {
    button->setText(text);
  }
  else
  {
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    button->setIconSize(icon.pixmap(QSize(size, size), QIcon::Normal, QIcon::Off).size());
    button->QToolButton::setIcon(icon);
  }
  button->setAutoRaise(true);
  button->setAutoRepeat(true);
  return button;
}

int KxQFeedbackSliderBox::addSlider(const QString &labelText, const QIcon &minIcon,
                                    const QIcon &maxIcon, const QString &minText,
                                    const QString &maxText, int minimum, int maximum,
                                    QObject *receiver, const char *member)
{
  if (!KXQ_ASSERT_TEXT(myLayout != nullptr, "myLayout != NULL", UNIT))
    return -1;
  const int row = myLayout->rowCount() == 1 && myLayout->count() == 0 ? 0 : myLayout->rowCount();
  KxQLabel *label = new KxQLabel(labelText, this);
  myLayout->addWidget(label, row, 0);
  label->setMargin(0);

  QString sliderName = labelText;
  if (sliderName.endsWith(QLatin1Char(':')))
    sliderName.chop(1);
  KxQFeedbackSlider *slider = new KxQFeedbackSlider(minimum, maximum, (maximum - minimum) / 10,
                                                    minimum, this, sliderName.toUtf8().constData());
  slider->setFocusPolicy(Qt::StrongFocus);
  slider->setTickPosition(QSlider::NoTicks);
  const int buttonRow = myLayoutType == 1 ? row : row + 1;
  // In the two-row layout the slider takes the label's row beside it.
  myLayout->addWidget(slider, row, 6);

  KxQToolButton *minButton = makeStepButton(minIcon, minText);
  connect(minButton, SIGNAL(pressed()), slider, SLOT(subtractLineStep()));
  myLayout->addWidget(minButton, buttonRow, 5);
  KxQToolButton *maxButton = makeStepButton(maxIcon, maxText);
  connect(maxButton, SIGNAL(pressed()), slider, SLOT(addLineStep()));
  myLayout->addWidget(maxButton, buttonRow, 7);
  myLayout->setRowMinimumHeight(buttonRow + 1, 4);

  if (receiver != nullptr && member != nullptr)
    connect(slider, SIGNAL(valueChanged(int)), receiver, member);
  label->setBuddy(slider);
  label->adjustSize();
  if (label->width() > myMaxLabelWidth)
    myMaxLabelWidth = label->width();

  mySliderInfo.append(new SliderInfo{true, label, minButton, maxButton, slider});
  return mySliderInfo.size() - 1;
}

KxQFeedbackSliderBox::SliderInfo *KxQFeedbackSliderBox::infoAt(int index, const char *rangeText)
{
  if (!KXQ_ASSERT_TEXT(index >= 0 && index < mySliderInfo.count(), rangeText, UNIT))
    return nullptr;
  SliderInfo *info = mySliderInfo.at(index);
  KXQ_ASSERT_TEXT(info != nullptr, "sliderInfo != NULL", UNIT);
  return info;
}

KxQFeedbackSlider *KxQFeedbackSliderBox::getSlider(int index)
{
  SliderInfo *info = infoAt(index, GET_RANGE);
  return info != nullptr ? info->slider : nullptr;
}

bool KxQFeedbackSliderBox::isSliderEnabled(int index)
{
  if (index == -1)
    return false;
  SliderInfo *info = infoAt(index, GET_RANGE);
  return info != nullptr && info->isEnabled;
}

void KxQFeedbackSliderBox::setSliderEnabled(int index, bool isEnabled)
{
  if (index == -1)
    return;
  SliderInfo *info = infoAt(index, SET_RANGE);
  if (info == nullptr)
    return;
  info->isEnabled = isEnabled;
  info->label->setEnabled(isEnabled);
  info->minButton->setEnabled(isEnabled);
  info->maxButton->setEnabled(isEnabled);
  info->slider->setEnabled(isEnabled);
  if (!isEnabled)
    resetSlider(info->slider);
}

int KxQFeedbackSliderBox::getMaxLabelWidth()
{
  return myMaxLabelWidth;
}

void KxQFeedbackSliderBox::setMinLabelWidth(int w)
{
  if (!KXQ_ASSERT_TEXT(myLayout != nullptr, "myLayout != NULL", UNIT))
    return;
  myLayout->setColumnMinimumWidth(0, w);
}

void KxQFeedbackSliderBox::setSliderValue(KxQFeedbackSlider *slider, int value)
{
  if (slider == nullptr)
    return;
  if (isSliderFollowingValue(slider, value))
    slider->setValue(value);
  slider->setFeedbackValue(value);
}

void KxQFeedbackSliderBox::resetSlider(KxQFeedbackSlider *slider)
{
  if (slider == nullptr)
    return;
  const bool wasBlocked = slider->blockSignals(true);
  slider->setValue(slider->minimum());
  slider->setFeedbackValue(slider->minimum());
  slider->blockSignals(wasBlocked);
}
