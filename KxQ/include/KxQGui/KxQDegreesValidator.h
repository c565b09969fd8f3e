#ifndef KXQDEGREESVALIDATOR_H
#define KXQDEGREESVALIDATOR_H

#include <QDoubleValidator>

class KxQDegreesSpinBox;

/// The validator of a KxQDegreesSpinBox: follows the box's range and judges
/// the number before its degree sign.
class KxQDegreesValidator : public QDoubleValidator
{
public:
  KxQDegreesValidator(double bottom, double top, int decimals, KxQDegreesSpinBox *spinBox);
  ~KxQDegreesValidator() override;

  State validate(QString &text, int &pos) const override;

private:
  KxQDegreesSpinBox *mySpinBox;
};

#endif // KXQDEGREESVALIDATOR_H
