#ifndef KXQFEEDBACKSLIDER_H
#define KXQFEEDBACKSLIDER_H

#include "KxQGui/KxQSlider.h"

/// A slider whose handle shows the value asked for, with a thin blue marker
/// at the value the robot reports back.
class KxQFeedbackSlider : public KxQSlider
{
  Q_OBJECT

public:
  KxQFeedbackSlider(int minimum, int maximum, int pageStep, int value, QWidget *parent = nullptr,
                    const char *name = nullptr);
  ~KxQFeedbackSlider() override;

  QSize sizeHint() const override;
  int feedbackValue() const { return myFeedbackValue; }
  int feedbackPos() const { return myFeedbackPos; }

public slots:
  virtual void setFeedbackValue(int value);

protected:
  virtual void updateFeedbackPos();
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  int myFeedbackValue;
  int myFeedbackPos;
};

#endif // KXQFEEDBACKSLIDER_H
