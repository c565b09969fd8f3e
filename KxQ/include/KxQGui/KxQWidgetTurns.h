#ifndef KXQWIDGETTURNS_H
#define KXQWIDGETTURNS_H

#include <functional>

class QObject;

/// Widget work that would hold the GUI thread too long in one go, split
/// into pieces: each piece runs in a loop turn of its own, in the order
/// the pieces were added, so that the window stays responsive between
/// them. A piece whose owner has gone is dropped. GUI thread only.
class KxQWidgetTurns
{
public:
  static void add(QObject *owner, std::function<void()> piece);
  /// Pieces still waiting.
  static int pending();
};

#endif // KXQWIDGETTURNS_H
