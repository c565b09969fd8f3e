#ifndef KXQFEEDBACKSLIDERBOX_H
#define KXQFEEDBACKSLIDERBOX_H

#include <QIcon>
#include <QList>
#include <QWidget>

class KxQFeedbackSlider;
class KxQLabel;
class KxQToolButton;
class QGridLayout;

/// A box of labelled sliders, each with step-down and step-up buttons, that
/// show a requested and a reported value. Subclasses make the rows and push
/// the reported values.
class KxQFeedbackSliderBox : public QWidget
{
  Q_OBJECT

public:
  KxQFeedbackSliderBox(int layoutType, QWidget *parent = nullptr, const char *name = nullptr,
                       Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQFeedbackSliderBox() override;

  /// The new slider's index, or -1.
  int addSlider(const QString &labelText, const QIcon &minIcon, const QIcon &maxIcon,
                const QString &minText, const QString &maxText, int minimum, int maximum,
                QObject *receiver, const char *member);
  KxQFeedbackSlider *getSlider(int index);
  bool isSliderEnabled(int index);
  void setSliderEnabled(int index, bool isEnabled);

  virtual int getMaxLabelWidth();
  virtual bool isSliderFollowingValue(KxQFeedbackSlider *slider, int value) = 0;
  virtual void setSliderValue(KxQFeedbackSlider *slider, int value);
  virtual void resetSlider(KxQFeedbackSlider *slider);

public slots:
  virtual void setMinLabelWidth(int w);

protected:
  /// The rows' grid, for subclasses that add rows of their own.
  QGridLayout *gridLayout() { return myLayout; }

private:
  struct SliderInfo
  {
    bool isEnabled;
    KxQLabel *label;
    KxQToolButton *minButton;
    KxQToolButton *maxButton;
    KxQFeedbackSlider *slider;
  };
  SliderInfo *infoAt(int index, const char *rangeText);
  KxQToolButton *makeStepButton(const QIcon &icon, const QString &text);

  int myLayoutType;
  QList<SliderInfo *> mySliderInfo;
  QGridLayout *myLayout;
  int myMaxLabelWidth;
};

#endif // KXQFEEDBACKSLIDERBOX_H
