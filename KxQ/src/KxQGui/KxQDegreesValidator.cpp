#include "KxQGui/KxQDegreesValidator.h"

#include "KxQGui/KxQDegreesSpinBox.h"
#include "KxQGui/KxQDoubleSpinBoxValidator.h"

KxQDegreesValidator::KxQDegreesValidator(double bottom, double top, int decimals,
                                         KxQDegreesSpinBox *spinBox)
    : QDoubleValidator(bottom, top, decimals, spinBox), mySpinBox(spinBox)
{
}

KxQDegreesValidator::~KxQDegreesValidator() = default;

QValidator::State KxQDegreesValidator::validate(QString &text, int &pos) const
{
  // The box's range may have been changed since; validate() is const in Qt,
  // but the range is only this validator's own state.
  KxQDegreesValidator *self = const_cast<KxQDegreesValidator *>(this);
  self->setRange(mySpinBox->minimum(), mySpinBox->maximum(), mySpinBox->decimals());
  return KxQDoubleSpinBoxValidator::validateBeforeSuffix(
      mySpinBox, text, pos,
      [this](QString &number, int &numberPos)
      { return QDoubleValidator::validate(number, numberPos); });
}
