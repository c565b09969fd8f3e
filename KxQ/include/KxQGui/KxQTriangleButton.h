#ifndef KXQTRIANGLEBUTTON_H
#define KXQTRIANGLEBUTTON_H

#include "KxQGui/KxQHighlightIcons.h"
#include "KxQGui/KxQToolButton.h"

#include <QPolygon>
#include <QRegion>

/// A trapezoid button pointing in one of four directions (0 down, 1 up,
/// 2 right, 3 left: the narrow edge points that way); only the trapezoid
/// takes clicks.
class KxQTriangleButton : public KxQToolButton
{
  Q_OBJECT

public:
  KxQTriangleButton(int direction, int depth, int innerWidth, QWidget *parent = nullptr,
                    const char *name = nullptr);
  ~KxQTriangleButton() override;

  QPolygon shape() const { return myPolygon; }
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
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  KxQHighlightIcons myIcons;
  QColor myNormalColor;
  QColor myPressedColor;
  int myDirection;
  int myDepth;
  int myInnerWidth;
  QPolygon myPolygon;
  QRegion myRegion;
};

#endif // KXQTRIANGLEBUTTON_H
