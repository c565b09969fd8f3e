#ifndef KXQSPINBOX_H
#define KXQSPINBOX_H

#include <QSpinBox>

/// Integer spin box. Made with placeholders allowed, it also takes a
/// macro-template parameter placeholder ("$" and one digit), which it then
/// shows in place of its number and steps from $1 to $9.
class KxQSpinBox : public QSpinBox
{
  Q_OBJECT

public:
  /// Keeps the Qt line edit's validator, frame and no wrapping.
  KxQSpinBox(int minimum, int maximum, int singleStep, QWidget *parent, const char *name,
             bool option);
  /// No frame; wraps when maximum is below the largest int.
  KxQSpinBox(int minimum, int maximum, int singleStep, bool paramPlaceholderAllowed,
             QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQSpinBox() override;

  virtual void moveCursorToEnd();
  virtual bool isEditing();
  virtual void setEditing(bool isEditing);
  virtual int cursorPosition();
  virtual void setCursorPosition(int pos);
  virtual int textLength();
  /// Shows the text, which the box then shows whatever its number until a
  /// text not beginning with "$" is typed.
  virtual void setEditText(QString text);

  QString placeholderText() const { return myPlaceholderText; }
  bool isParamPlaceholderAllowed() const { return myIsParamPlaceholderAllowed; }

  bool eventFilter(QObject *watched, QEvent *event) override;
  void stepBy(int steps) override;

protected slots:
  virtual void onValueChanged(int value);
  virtual void onTextChanged(const QString &text);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  StepEnabled stepEnabled() const override;
  QString textFromValue(int value) const override;
  int valueFromText(const QString &text) const override;

private:
  void init(int minimum, int maximum, int singleStep, const char *name);

  QString myPlaceholderText;
  bool myOption;
  bool myIsEditing;
  bool myIsParamPlaceholderAllowed;
};

#endif // KXQSPINBOX_H
