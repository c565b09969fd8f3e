#ifndef KXQANIMATOR_H
#define KXQANIMATOR_H

#include <QList>
#include <QObject>

class KxQHasAnimation;
class QTimer;

/// The one clock of all small looping animations: a single timer steps every
/// registered animation together, and runs exactly while something is
/// registered and the interval is above 0.
class KxQAnimator : public QObject
{
  Q_OBJECT

public:
  static KxQAnimator *getIt();

  virtual void setAnimationTimeout(int ms);
  virtual void addAnimation(KxQHasAnimation *animation);
  /// An animation must remove itself before it is destroyed.
  virtual void removeAnimation(KxQHasAnimation *animation);

  int animationTimeout() const { return myAnimationTimeout; }
  bool isTimerActive() const;

protected slots:
  virtual void handleTimeout();

private:
  KxQAnimator();
  ~KxQAnimator() override;
  void makeTimer();

  QTimer *myTimer;
  int myAnimationTimeout;
  QList<KxQHasAnimation *> myAnimations;
};

#endif // KXQANIMATOR_H
