#ifndef KXQTRIANGLEBUTTONBOX_H
#define KXQTRIANGLEBUTTONBOX_H

#include "KxQGui/KxQTriangleButtonInfo.h"

#include <QWidget>

class KxQTriangleButton;

/// Four triangle buttons as a cross around a small centre square (0 above,
/// 1 below, 2 left, 3 right), with a focus frame.
class KxQTriangleButtonBox : public QWidget
{
  Q_OBJECT

public:
  enum
  {
    BUTTON_COUNT = 4,
    DEPTH = 45,
    INNER_WIDTH = 12
  };

  KxQTriangleButtonBox(const KxQTriangleButtonInfo &button0, const KxQTriangleButtonInfo &button1,
                       const KxQTriangleButtonInfo &button2, const KxQTriangleButtonInfo &button3,
                       QWidget *parent = nullptr);
  ~KxQTriangleButtonBox() override;

  /// The button of index 0 to 3, else null.
  KxQTriangleButton *button(int index) const;

signals:
  void focusChanged(bool hasFocus);

protected:
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  KxQTriangleButton *myButtons[BUTTON_COUNT];
};

#endif // KXQTRIANGLEBUTTONBOX_H
