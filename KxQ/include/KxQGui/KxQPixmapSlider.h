#ifndef KXQPIXMAPSLIDER_H
#define KXQPIXMAPSLIDER_H

#include "KxQGui/KxQSlider.h"

/// A slider with a "-" at its left end and a "+" at its right end.
class KxQPixmapSlider : public KxQSlider
{
  Q_OBJECT

public:
  explicit KxQPixmapSlider(QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQPixmapSlider() override;

protected:
  void paintEvent(QPaintEvent *event) override;
};

#endif // KXQPIXMAPSLIDER_H
