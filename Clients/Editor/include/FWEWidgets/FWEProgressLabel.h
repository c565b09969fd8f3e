#ifndef FWEPROGRESSLABEL_H
#define FWEPROGRESSLABEL_H

#include "KxQGui/KxQLabel.h"

#include <QPixmap>

class QTimer;

/// A picture with, while animating, a small progress picture that slides
/// one pixel per tick between two positions and wraps around.
class FWEProgressLabel : public KxQLabel
{
  Q_OBJECT

public:
  explicit FWEProgressLabel(QWidget *parent = nullptr, const char *name = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEProgressLabel() override;

  /// The moving picture's left edge; -1 while not animating.
  int progressX() const { return myX; }
  bool isAscending() const { return myIsAscending; }
  QTimer *timer() const { return myTimer; }

public slots:
  virtual void setPixmaps(const QPixmap &pixmap, const QPixmap &disabledPixmap,
                          const QPixmap &progressPixmap);
  virtual void setStartX(int x);
  virtual void setEndX(int x);
  virtual void setAscending(bool isAscending);
  virtual void setAnimating(bool isAnimating);
  virtual void setAnimationRate(int msecs);
  virtual void setEnabled(bool isEnabled);

protected slots:
  virtual void handleTimeout();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void repaintStrip();

  QPixmap myPixmap;
  QPixmap myDisabledPixmap;
  QPixmap myProgressPixmap;
  bool myIsAscending = false;
  int myStartX = -1;
  int myEndX = -1;
  int myX = -1;
  QTimer *myTimer = nullptr;
  int myAnimationRate = 50;
};

#endif // FWEPROGRESSLABEL_H
