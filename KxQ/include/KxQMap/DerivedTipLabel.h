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
  /// A label for a tip over widget: the one last hidden there, shown again
  /// with text (a tip window made anew at every item the pointer meets
  /// cost the GUI thread more than the rest of a move), else a new one.
  static DerivedTipLabel *showAgainOrMake(const QString &text, QWidget *widget);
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
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  /// Hides the label and keeps it for the next tip over its widget.
  void hideAndKeep();
  void takeText(const QString &text);

  QBasicTimer myHideTimer;
  QPointer<QWidget> myTipWidget;
  QRect myTipRect;
};

#endif // DERIVEDTIPLABEL_H
