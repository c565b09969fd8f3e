#ifndef KXQCHECKTOOLBUTTON_H
#define KXQCHECKTOOLBUTTON_H

#include "KxQGui/KxQTool.h"

#include <QIcon>
#include <QWidget>

class KxQCheckColorBox;
class KxQToolButton;

/// A large tool button with a small coloured check box in its corner: the
/// button triggers, the box marks the item chosen, and the button's icon
/// shows both the check state and an extra state (icons 0 to 3).
class KxQCheckToolButton : public QWidget, public KxQTool
{
  Q_OBJECT

public:
  explicit KxQCheckToolButton(const QString &text, QWidget *parent = nullptr);
  ~KxQCheckToolButton() override;

  QSize sizeHint() const override;
  QString text() override;
  QPixmap pixmap() override;

  virtual void setIcon(const QIcon &icon);
  virtual void setIcon(const QIcon &icon, int index);
  virtual bool isOn();
  virtual bool isExtra();
  virtual bool isToolButtonEnabled();
  virtual bool isCheckBoxEnabled();
  virtual bool isAutoCheckOnClick();

  KxQToolButton *toolButton() const { return myToolButton; }
  KxQCheckColorBox *checkBox() const { return myCheckBox; }

signals:
  void clicked();
  void toggled(bool isOn);
  void customContextMenuRequested(const QPoint &pos);

public slots:
  virtual void setAutoCheckOnClick(bool b);
  virtual void setText(const QString &textLabel);
  virtual void setOn(bool b);
  virtual void setExtra(bool b);
  virtual void setToolButtonEnabled(bool b);
  virtual void setCheckBoxEnabled(bool b);
  virtual void setToolButtonToolTip(const QString &tip);
  virtual void setCheckBoxToolTip(const QString &tip);

protected slots:
  virtual void updateIcon();

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  QIcon myIcons[4];
  KxQToolButton *myToolButton;
  KxQCheckColorBox *myCheckBox;
  bool myIsExtra;
  bool myIsToolButtonEnabled;
  bool myIsCheckBoxEnabled;
  bool myIsAutoCheckOnClick;
};

#endif // KXQCHECKTOOLBUTTON_H
