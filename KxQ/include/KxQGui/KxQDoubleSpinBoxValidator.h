#ifndef KXQDOUBLESPINBOXVALIDATOR_H
#define KXQDOUBLESPINBOXVALIDATOR_H

#include "KxQGui/KxQDoubleValidator.h"

#include <functional>

class KxQDoubleSpinBox;
class QDoubleSpinBox;

/// The validator of a KxQDoubleSpinBox: judges the number before the box's
/// suffix, and the box's special value text.
class KxQDoubleSpinBoxValidator : public KxQDoubleValidator
{
public:
  KxQDoubleSpinBoxValidator(double bottom, double top, int decimals, bool paramPlaceholderAllowed,
                            KxQDoubleSpinBox *spinBox);
  ~KxQDoubleSpinBoxValidator() override;

  State validate(QString &text, int &pos) const override;

  using NumberValidator = std::function<QValidator::State(QString &, int &)>;
  /// Validates the number in front of the box's suffix (whole or trimmed);
  /// without a suffix at the end, a text that starts the box's special value
  /// text is Intermediate, and the whole special value text Acceptable.
  static State validateBeforeSuffix(const QDoubleSpinBox *spinBox, QString &text, int &pos,
                                    const NumberValidator &validateNumber);

private:
  KxQDoubleSpinBox *mySpinBox;
};

#endif // KXQDOUBLESPINBOXVALIDATOR_H
