#ifndef KXQRECTBUTTON_H
#define KXQRECTBUTTON_H

#include "KxQGui/KxQHighlightIcons.h"
#include "KxQGui/KxQToolButton.h"

#include <QRegion>

/// A fixed-size flat button that darkens while pressed.
class KxQRectButton : public KxQToolButton
{
  Q_OBJECT

public:
  KxQRectButton(int width, int height, QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQRectButton() override;

  QColor pressedColor() const { return myPressedColor; }

public:
  using KxQToolButton::setIconSet;

public slots:
  virtual void handlePressed();
  virtual void handleReleased();
  void setIconSet(QIcon iconSet) override;

protected:
  bool hitButton(const QPoint &pos) const override;
  void resizeEvent(QResizeEvent *event) override;
  void enterEvent(QEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  KxQHighlightIcons myIcons;
  QColor myNormalColor;
  QColor myPressedColor;
  QRegion myRegion;
};

#endif // KXQRECTBUTTON_H
