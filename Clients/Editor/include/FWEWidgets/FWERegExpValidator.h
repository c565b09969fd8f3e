#ifndef FWEREGEXPVALIDATOR_H
#define FWEREGEXPVALIDATOR_H

#include <QRegExpValidator>

/// A regular expression validator that tidies the white space first: blanks
/// at either end go, inner runs become one blank.
class FWERegExpValidator : public QRegExpValidator
{
  Q_OBJECT

public:
  FWERegExpValidator(const QRegExp &regExp, QObject *parent = nullptr);
  ~FWERegExpValidator() override;

  State validate(QString &input, int &pos) const override;
};

#endif // FWEREGEXPVALIDATOR_H
