#ifndef FWEINCHESVALIDATOR_H
#define FWEINCHESVALIDATOR_H

#include <QValidator>

/// Checks a length typed in feet and inches (such as -2' 11-1/2"): only the
/// characters of that form, each sign at most once, the inch sign last.
/// Each refusal beeps; every fourth one in a row explains the form.
class FWEInchesValidator : public QValidator
{
  Q_OBJECT

public:
  explicit FWEInchesValidator(QObject *parent = nullptr, const char *name = nullptr);
  ~FWEInchesValidator() override;

  State validate(QString &input, int &pos) const override;
  void fixup(QString &input) const override;

  /// Refusals since the explanation was last shown or a text was taken.
  int invalidCount() const { return myInvalidCount; }

protected:
  virtual void showInvalidInputMessage(const QString &message) const;

private:
  mutable int myInvalidCount;
};

#endif // FWEINCHESVALIDATOR_H
