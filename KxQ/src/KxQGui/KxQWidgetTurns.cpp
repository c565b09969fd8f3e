#include "KxQGui/KxQWidgetTurns.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <utility>

namespace
{
/// Runs one piece each time its zero timer fires, that is once a loop turn.
class WidgetTurnRunner : public QObject
{
public:
  explicit WidgetTurnRunner(QObject *parent) : QObject(parent)
  {
    myTimer.setInterval(0);
    connect(&myTimer, &QTimer::timeout, this, &WidgetTurnRunner::runOne);
  }

  void add(QObject *owner, std::function<void()> piece)
  {
    myPieces.push_back(Piece{QPointer<QObject>(owner), std::move(piece)});
    if (!myTimer.isActive())
      myTimer.start();
  }

  int pending() const { return int(myPieces.size()); }

private:
  struct Piece
  {
    QPointer<QObject> owner;
    std::function<void()> run;
  };

  void runOne()
  {
    while (!myPieces.empty())
    {
      Piece piece = std::move(myPieces.front());
      myPieces.pop_front();
      if (piece.owner != nullptr)
      {
        piece.run();
        break;
      }
    }
    if (myPieces.empty())
      myTimer.stop();
  }

  std::deque<Piece> myPieces;
  QTimer myTimer;
};

WidgetTurnRunner *runner()
{
  static QPointer<WidgetTurnRunner> theRunner;
  if (theRunner == nullptr)
    theRunner = new WidgetTurnRunner(QCoreApplication::instance());
  return theRunner;
}
} // namespace

void KxQWidgetTurns::add(QObject *owner, std::function<void()> piece)
{
  runner()->add(owner, std::move(piece));
}

int KxQWidgetTurns::pending()
{
  return runner()->pending();
}
