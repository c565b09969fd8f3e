#include "KxQGui/KxQLabelSlider.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQSlider.h"

#include <QGridLayout>
#include <QStyle>

namespace
{
const char *UNIT = "KxQGui/KxQLabelSlider";
} // namespace

KxQLabelSlider::KxQLabelSlider(int minimum, int maximum, int pageStep, int value, Qt::Orientation,
                               QWidget *parent, const char *name)
    : QWidget(parent), myIsMinMaxShown(true), myIsCurrentShown(true)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString(""));
  setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->setColumnMinimumWidth(2, 30);
  grid->setColumnStretch(0, 3);

  myCurrentLabel = new KxQLabel(this);
  myCurrentLabel->setAlignment(Qt::AlignLeft);
  myCurrentLabel->setMargin(0);
  grid->addWidget(myCurrentLabel, 0, 0, 1, 3);

  mySlider = new KxQSlider(minimum, maximum, pageStep, value, Qt::Horizontal, this);
  mySlider->setTracking(true);
  mySlider->setFocusPolicy(Qt::StrongFocus);
  connect(mySlider, SIGNAL(valueChanged(int)), this, SLOT(handleValueChanged(int)));
  grid->addWidget(mySlider, 1, 0, 1, 2);

  myMinLabel = new KxQLabel(QString::number(minimum), this);
  myMinLabel->setAlignment(Qt::AlignLeft);
  myMinLabel->setMargin(0);
  grid->addWidget(myMinLabel, 2, 0);
  myMaxLabel = new KxQLabel(QString::number(maximum), this);
  myMaxLabel->setAlignment(Qt::AlignRight);
  myMaxLabel->setMargin(0);
  grid->addWidget(myMaxLabel, 2, 1);

  handleValueChanged(value);
}

KxQLabelSlider::~KxQLabelSlider() = default;

QString KxQLabelSlider::minLabelText()
{
  return myMinLabel != nullptr ? myMinLabel->text() : QString();
}

QString KxQLabelSlider::maxLabelText()
{
  return myMaxLabel != nullptr ? myMaxLabel->text() : QString();
}

bool KxQLabelSlider::isCurrentShown()
{
  return myIsCurrentShown;
}

bool KxQLabelSlider::isMinMaxShown()
{
  return myIsMinMaxShown;
}

void KxQLabelSlider::setMinMaxText(const QString &minText, const QString &maxText)
{
  myMinLabel->setText(minText);
  myMinLabel->adjustSize();
  myMaxLabel->setText(maxText);
  myMaxLabel->adjustSize();
  updateGeometry();
}

void KxQLabelSlider::setMinMaxVisible(bool visible)
{
  myMinLabel->setVisible(visible);
  myMaxLabel->setVisible(visible);
}

void KxQLabelSlider::setCurrentVisible(bool visible)
{
  if (visible)
  {
    myCurrentLabel->show();
    handleValueChanged(mySlider->value());
    myCurrentLabel->adjustSize();
  }
  else
  {
    myCurrentLabel->resize(0, 0);
    myCurrentLabel->hide();
  }
  updateGeometry();
}

void KxQLabelSlider::handleValueChanged(int v)
{
  if (!KXQ_ASSERT_TEXT((myCurrentLabel != NULL) && (mySlider != NULL),
                       "(myCurrentLabel != NULL) && (mySlider != NULL)", UNIT))
    return;
  if (myCurrentLabel->isHidden())
    return;
  myCurrentLabel->setText(QString::number(v));
  placeCurrentLabel();
}

void KxQLabelSlider::placeCurrentLabel()
{
  if (myCurrentLabel == nullptr || mySlider == nullptr)
    return;
  myCurrentLabel->setIndent(QStyle::sliderPositionFromValue(
      mySlider->minimum(), mySlider->maximum(), mySlider->value(), mySlider->width(), false));
}

void KxQLabelSlider::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  placeCurrentLabel();
}

void KxQLabelSlider::showEvent(QShowEvent *event)
{
  placeCurrentLabel();
  QWidget::showEvent(event);
}
