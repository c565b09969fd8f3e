#ifndef FWEQUITWATCH_H
#define FWEQUITWATCH_H

#include <QObject>

/// What a handler that waits in a loop of its own (on a robot's answer)
/// hears of a quit. Made before the wait, it holds isQuitting() once a quit
/// has been asked for, by any way (the close button, File > Exit, a quit
/// signal), also one asked for before it was made, and emits quitting()
/// when one comes while it waits. The windows close from the top-level
/// turn only, which comes once the handler has returned: the wait ends
/// then, or it would hold the quit.
///
///   FWEQuitWatch quit;
///   while (isWaiting() && !quit.isQuitting())
///     ...
class FWEQuitWatch : public QObject
{
  Q_OBJECT

public:
  FWEQuitWatch();
  ~FWEQuitWatch() override;

  bool isQuitting() const { return myIsQuitting; }

signals:
  void quitting();

private slots:
  void handleQuitting();

private:
  bool myIsQuitting = false;
};

#endif // FWEQUITWATCH_H
