#ifndef KXQFOCUSTOOLBUTTON_H
#define KXQFOCUSTOOLBUTTON_H

#include "KxQGui/KxQHighlightIcons.h"
#include "KxQGui/KxQToolButton.h"

/// A checkable, flat text button used as a tab: it lights up while it has the
/// focus or the mouse, and its text is bold while it is checked.
class KxQFocusToolButton : public KxQToolButton
{
  Q_OBJECT

public:
  KxQFocusToolButton(const QString &text, QWidget *parent = nullptr);
  ~KxQFocusToolButton() override;

  virtual void setHighlighted(bool on);
  QColor normalColor() const { return myNormalColor; }
  QColor highlightColor() const { return myHighlightColor; }

public:
  using KxQToolButton::setIconSet;

public slots:
  virtual void handleToggled(bool isOn);
  void setIconSet(QIcon iconSet) override;

protected:
  void enterEvent(QEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  void showHighlight(bool on);

  KxQHighlightIcons myIcons;
  QColor myNormalColor;
  QColor myHighlightColor;
};

#endif // KXQFOCUSTOOLBUTTON_H
