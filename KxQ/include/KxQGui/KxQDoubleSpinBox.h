#ifndef KXQDOUBLESPINBOX_H
#define KXQDOUBLESPINBOX_H

#include <QDoubleSpinBox>

/// Spin box for a double shown with a fixed number of decimals (1 to 4),
/// read and written in the C locale. Made with placeholders allowed, it also
/// takes a macro-template parameter placeholder in place of its number.
class KxQDoubleSpinBox : public QDoubleSpinBox
{
  Q_OBJECT

public:
  KxQDoubleSpinBox(int precision, double minimum, double maximum, double singleStep,
                   QWidget *parent = nullptr);
  KxQDoubleSpinBox(int precision, double minimum, double maximum, double singleStep,
                   bool paramPlaceholderAllowed, QWidget *parent = nullptr);
  ~KxQDoubleSpinBox() override;

  virtual double doubleValue();
  virtual int precision();
  virtual void moveCursorToEnd();
  virtual void setEditText(QString text);

  QString placeholderText() const { return myPlaceholderText; }
  /// Whether a key event ends an edit the user made (Tab, Backtab, Return,
  /// Enter): the value then counts as a user edit.
  static bool isEditEndKey(QEvent *event);

  bool eventFilter(QObject *watched, QEvent *event) override;
  QValidator::State validate(QString &text, int &pos) const override;
  double valueFromText(const QString &text) const override;
  QString textFromValue(double value) const override;

public slots:
  virtual void setDoubleValue(double d);

signals:
  void doubleValueChanged(double deg, bool isUserEdit);

protected slots:
  virtual void onValueChanged(double value);
  virtual void onTextChanged(const QString &text);

private:
  QString myPlaceholderText;
  int myPrecision;
  int myMultiplier;
  double myDoubleValue;
  bool myIsUserEdit;
  bool myIsParamPlaceholderAllowed;
};

#endif // KXQDOUBLESPINBOX_H
