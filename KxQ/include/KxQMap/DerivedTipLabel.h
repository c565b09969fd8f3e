#ifndef DERIVEDTIPLABEL_H
#define DERIVEDTIPLABEL_H

#include <QBasicTimer>
#include <QLabel>
#include <QPointer>
#include <QRect>

/// The label of DerivedToolTip. Shows its text as plain text: tips carry
/// names and values from map files and robots.
class DerivedTipLabel : public QLabel
{
  Q_OBJECT

public:
  DerivedTipLabel(const QString &text, QWidget *widget);
  ~DerivedTipLabel() override;

  /// The label being shown, or null.
  static DerivedTipLabel *current();
  /// Display time of a text: 10 s, and 40 ms more per character beyond 100.
  static int displayTime(int textLength);

  void setTipRect(QWidget *widget, const QRect &rect);
  void setTipText(const QString &text);
  void placeNearCursor(const QPoint &globalPos, QWidget *widget);
  bool isTipDifferent(const QPoint &localPos, const QString &text, QObject *widget);
  void restartHideTimer(int ms);

  QWidget *tipWidget() const { return myTipWidget; }
  QRect tipRect() const { return myTipRect; }
  bool isHideTimerActive() const { return myHideTimer.isActive(); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void timerEvent(QTimerEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void closeAndDelete();

  QBasicTimer myHideTimer;
  QPointer<QWidget> myTipWidget;
  QRect myTipRect;
};

#endif // DERIVEDTIPLABEL_H
