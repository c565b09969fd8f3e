#ifndef KXQSLIDER_H
#define KXQSLIDER_H

#include <QSlider>

/// Slider with tick marks below it every page step; single steps are also
/// slots.
class KxQSlider : public QSlider
{
  Q_OBJECT

public:
  KxQSlider(int minimum, int maximum, int pageStep, int value, Qt::Orientation orientation,
            QWidget *parent = nullptr, const char *name = nullptr);
  explicit KxQSlider(QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQSlider() override;

public slots:
  virtual void addLineStep();
  virtual void subtractLineStep();
};

#endif // KXQSLIDER_H
