#ifndef KXFUNCTORLIST_H
#define KXFUNCTORLIST_H

#include <algorithm>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/KxLog.h"
#include "base/KxMutex.h"

/// An ordered list of callbacks: every class that lets others register
/// functors keeps them in one of these. The list points to its functors and
/// never deletes them; any thread may add, remove and call.
///
/// - add puts a functor first (FIRST, 1) or last (LAST, 2). Another position
///   adds nothing and logs the owner's refusal text at level Terse; so does
///   a null functor (which is never added).
/// - remove takes out every entry of a functor, removeOne the first only.
/// - invoke and forEach walk a copy of the list and hold the (recursive)
///   round lock until the round ends: a callback may add or remove entries,
///   which the next round sees; and once remove or clear has returned on
///   another thread, the removed functor is not called again.
/// - add never waits for a round: it takes only the list's own short lock,
///   so a thread may add while holding a lock that a callback takes.
///
/// The refusal texts are given by the owner and logged as they stand: "%i"
/// in the position text becomes the refused position, and the log prefix
/// (a robot's name, say) goes in front of each. A null text says nothing.
///
///   KxFunctorList<KxFunctor1<int>> myCallbacks{"Owner::addCallback: Invalid position."};
///   myCallbacks.add(functor, position);
///   myCallbacks.invoke(code);
template <class F>
class KxFunctorList
{
public:
  enum Position
  {
    FIRST = 1,
    LAST = 2
  };

  explicit KxFunctorList(const char *badPositionText = nullptr, const char *nullAddText = nullptr,
                         const char *nullRemoveText = nullptr)
      : myBadPositionText(badPositionText), myNullAddText(nullAddText),
        myNullRemoveText(nullRemoveText)
  {
  }
  KxFunctorList(const KxFunctorList &) = delete;
  KxFunctorList &operator=(const KxFunctorList &) = delete;

  /// Name of the list's locks in lock messages.
  void setLogName(const std::string &name)
  {
    myMutex.setLogName(name);
    myRoundMutex.setLogName(name + " round");
  }
  /// Text put in front of every refusal.
  void setLogPrefix(const std::string &prefix)
  {
    std::lock_guard<KxMutex> guard(myMutex);
    myLogPrefix = prefix;
  }

  /// True when added.
  bool add(F *functor, int position = LAST)
  {
    if (functor == nullptr)
      return refuse(myNullAddText, position);
    if (position != FIRST && position != LAST)
      return refuse(myBadPositionText, position);
    std::lock_guard<KxMutex> guard(myMutex);
    if (position == FIRST)
      myFunctors.insert(myFunctors.begin(), functor);
    else
      myFunctors.push_back(functor);
    return true;
  }
  /// Removes every entry of the functor.
  void remove(F *functor)
  {
    if (functor == nullptr)
    {
      refuse(myNullRemoveText, 0);
      return;
    }
    std::lock_guard<KxMutex> round(myRoundMutex);
    std::lock_guard<KxMutex> guard(myMutex);
    myFunctors.erase(std::remove(myFunctors.begin(), myFunctors.end(), functor), myFunctors.end());
  }
  /// Removes the first entry of the functor; false when there was none.
  bool removeOne(F *functor)
  {
    if (functor == nullptr)
      return refuse(myNullRemoveText, 0);
    std::lock_guard<KxMutex> round(myRoundMutex);
    std::lock_guard<KxMutex> guard(myMutex);
    for (auto it = myFunctors.begin(); it != myFunctors.end(); ++it)
      if (*it == functor)
      {
        myFunctors.erase(it);
        return true;
      }
    return false;
  }
  void clear()
  {
    std::lock_guard<KxMutex> round(myRoundMutex);
    std::lock_guard<KxMutex> guard(myMutex);
    myFunctors.clear();
  }
  size_t size()
  {
    std::lock_guard<KxMutex> guard(myMutex);
    return myFunctors.size();
  }
  bool empty() { return size() == 0; }
  /// The functors, in order.
  std::list<F *> getList()
  {
    std::lock_guard<KxMutex> guard(myMutex);
    return std::list<F *>(myFunctors.begin(), myFunctors.end());
  }

  /// Calls fn(functor) for every functor, in order (see the class text).
  template <class Fn>
  void forEach(Fn fn)
  {
    std::lock_guard<KxMutex> roundGuard(myRoundMutex);
    // The usual short list is copied to the stack: a round allocates nothing.
    F *shortRound[SHORT_ROUND];
    std::vector<F *> round;
    size_t count = 0;
    {
      std::lock_guard<KxMutex> guard(myMutex);
      count = myFunctors.size();
      if (count <= SHORT_ROUND)
        std::copy(myFunctors.begin(), myFunctors.end(), shortRound);
      else
        round = myFunctors;
    }
    if (count <= SHORT_ROUND)
    {
      for (size_t i = 0; i < count; ++i)
        fn(shortRound[i]);
      return;
    }
    for (F *functor : round)
      fn(functor);
  }
  /// Calls every functor with the arguments, in order.
  template <class... Args>
  void invoke(Args &&...args)
  {
    forEach([&](F *functor) { functor->invoke(args...); });
  }

private:
  enum
  {
    SHORT_ROUND = 8
  };

  bool refuse(const char *text, int position)
  {
    if (text == nullptr)
      return false;
    std::string message = text;
    size_t mark = message.find("%i");
    if (mark != std::string::npos)
      message.replace(mark, 2, std::to_string(position));
    std::string prefix;
    {
      std::lock_guard<KxMutex> guard(myMutex);
      prefix = myLogPrefix;
    }
    KxLog::log(KxLog::Terse, "%s%s", prefix.c_str(), message.c_str());
    return false;
  }

  const char *myBadPositionText;
  const char *myNullAddText;
  const char *myNullRemoveText;
  std::string myLogPrefix;
  KxMutex myRoundMutex; // held through a round, and by remove and clear
  KxMutex myMutex;      // the list itself; always taken last
  std::vector<F *> myFunctors;
};

#endif // KXFUNCTORLIST_H
