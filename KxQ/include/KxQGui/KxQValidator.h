#ifndef KXQVALIDATOR_H
#define KXQVALIDATOR_H

#include <QValidator>

/// Validator that accepts a macro-template parameter placeholder ("$" and
/// one digit) when asked to; the base of the client's number validators.
class KxQValidator : public QValidator
{
  Q_OBJECT

public:
  explicit KxQValidator(bool paramPlaceholderAllowed, QObject *parent = nullptr);
  ~KxQValidator() override;

  /// Placeholders only: "$" and a digit Acceptable, "" and "$" Intermediate.
  State validate(QString &text, int &pos) const override;
  void fixup(QString &text) const override;

  virtual bool isParamPlaceholderAllowed() const;
  virtual void setParamPlaceholderAllowed(bool isAllowed);

  /// The empty text, "$" alone (a placeholder being typed), or a complete
  /// placeholder (KxQConfigArg::isParamPlaceholder).
  static bool isParamPlaceholderText(const QString &text);

private:
  bool myIsParamPlaceholderAllowed;
};

#endif // KXQVALIDATOR_H
