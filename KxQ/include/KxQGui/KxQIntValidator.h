#ifndef KXQINTVALIDATOR_H
#define KXQINTVALIDATOR_H

#include "KxQGui/KxQValidator.h"

class QIntValidator;

/// Integer validator that, when allowed, accepts a parameter placeholder in
/// place of a number.
class KxQIntValidator : public KxQValidator
{
  Q_OBJECT

public:
  KxQIntValidator(int bottom, int top, bool paramPlaceholderAllowed, QObject *parent = nullptr);
  ~KxQIntValidator() override;

  State validate(QString &text, int &pos) const override;
  void fixup(QString &text) const override;
  virtual void setRange(int bottom, int top);

private:
  QIntValidator *myValidator;
};

#endif // KXQINTVALIDATOR_H
