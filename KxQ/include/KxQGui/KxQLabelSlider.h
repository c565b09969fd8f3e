#ifndef KXQLABELSLIDER_H
#define KXQLABELSLIDER_H

#include <QWidget>

class KxQLabel;
class KxQSlider;

/// A horizontal slider with its minimum and maximum written below its ends
/// and its current value written above the handle, following it.
class KxQLabelSlider : public QWidget
{
  Q_OBJECT

public:
  /// The orientation is not used: the slider is always horizontal.
  KxQLabelSlider(int minimum, int maximum, int pageStep, int value, Qt::Orientation orientation,
                 QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQLabelSlider() override;

  KxQSlider *slider() const { return mySlider; }
  KxQLabel *currentLabel() const { return myCurrentLabel; }

  virtual QString minLabelText();
  virtual QString maxLabelText();
  virtual bool isCurrentShown();
  virtual bool isMinMaxShown();
  virtual void setMinMaxText(const QString &minText, const QString &maxText);
  virtual void setMinMaxVisible(bool visible);
  virtual void setCurrentVisible(bool visible);

protected slots:
  virtual void handleValueChanged(int v);

protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void placeCurrentLabel();

  KxQSlider *mySlider;
  KxQLabel *myMinLabel;
  KxQLabel *myMaxLabel;
  KxQLabel *myCurrentLabel;
  bool myIsMinMaxShown;
  bool myIsCurrentShown;
};

#endif // KXQLABELSLIDER_H
