#ifndef KXQDOUBLEVALIDATOR_H
#define KXQDOUBLEVALIDATOR_H

#include "KxQGui/KxQValidator.h"

#include <QDoubleValidator>
#include <QPointer>

/// Double validator that reads numbers in the C locale and, when allowed,
/// accepts a parameter placeholder in place of a number.
class KxQDoubleValidator : public KxQValidator
{
  Q_OBJECT

public:
  KxQDoubleValidator(double bottom, double top, int decimals, bool paramPlaceholderAllowed,
                     QObject *parent = nullptr);
  ~KxQDoubleValidator() override;

  State validate(QString &text, int &pos) const override;
  void fixup(QString &text) const override;
  virtual void setRange(double bottom, double top, int decimals);

private:
  QPointer<QDoubleValidator> myValidatorPtr;
};

#endif // KXQDOUBLEVALIDATOR_H
