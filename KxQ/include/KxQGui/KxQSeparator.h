#ifndef KXQSEPARATOR_H
#define KXQSEPARATOR_H

#include <QWidget>

/// A thin line between groups of widgets, horizontal or vertical; it can
/// follow its container's orientation (and then stands across it).
class KxQSeparator : public QWidget
{
  Q_OBJECT

public:
  KxQSeparator(QWidget *parent = nullptr, const char *name = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags(), int thickness = 3);
  ~KxQSeparator() override;

  virtual Qt::Orientation orientation() const;
  int linePosition() const { return myLinePosition; }

public slots:
  /// The container's orientation: the separator takes the other one.
  virtual void setParentOrientation(Qt::Orientation o);
  virtual void setOrientation(Qt::Orientation o);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  Qt::Orientation myOrientation;
  int myLinePosition;
};

#endif // KXQSEPARATOR_H
