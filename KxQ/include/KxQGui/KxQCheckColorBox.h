#ifndef KXQCHECKCOLORBOX_H
#define KXQCHECKCOLORBOX_H

#include "KxQGui/KxQCheckBox.h"

#include <QColor>

/// A check box whose check mark is drawn in a chosen colour.
class KxQCheckColorBox : public KxQCheckBox
{
  Q_OBJECT

public:
  KxQCheckColorBox(const QColor &color, QWidget *parent = nullptr, const char *name = nullptr,
                   bool isPassArrowKeys = false);
  ~KxQCheckColorBox() override;

  QColor checkColor() const { return myCheckColor; }

public slots:
  virtual void setCheckColor(QColor color);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QColor myCheckColor;
};

#endif // KXQCHECKCOLORBOX_H
