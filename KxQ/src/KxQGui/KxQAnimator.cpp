#include "KxQGui/KxQAnimator.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQHasAnimation.h"

#include <QTimer>

#include <atomic>
#include <mutex>

namespace
{
const char *UNIT = "KxQGui/KxQAnimator";
const int DEFAULT_TIMEOUT_MS = 100;
std::atomic<KxQAnimator *> ourAnimator{nullptr};
std::mutex ourAnimatorMutex;
} // namespace

KxQAnimator *KxQAnimator::getIt()
{
  KxQAnimator *animator = ourAnimator.load();
  if (animator != nullptr)
    return animator;
  std::lock_guard<std::mutex> locker(ourAnimatorMutex);
  animator = ourAnimator.load();
  if (animator == nullptr)
  {
    animator = new KxQAnimator();
    ourAnimator.store(animator);
  }
  return animator;
}

KxQAnimator::KxQAnimator()
    : QObject(nullptr), myTimer(nullptr), myAnimationTimeout(DEFAULT_TIMEOUT_MS)
{
}

KxQAnimator::~KxQAnimator() = default;

bool KxQAnimator::isTimerActive() const
{
  return myTimer != nullptr && myTimer->isActive();
}

void KxQAnimator::makeTimer()
{
  if (myTimer != nullptr)
    return;
  myTimer = new QTimer(this);
  connect(myTimer, SIGNAL(timeout()), this, SLOT(handleTimeout()));
}

void KxQAnimator::addAnimation(KxQHasAnimation *animation)
{
  if (!KXQ_ASSERT(animation != NULL, UNIT))
    return;
  if (myAnimations.contains(animation))
    return;
  const bool wasEmpty = myAnimations.isEmpty();
  myAnimations.append(animation);
  makeTimer();
  if (wasEmpty && myAnimationTimeout > 0)
    myTimer->start(myAnimationTimeout);
}

void KxQAnimator::removeAnimation(KxQHasAnimation *animation)
{
  if (!KXQ_ASSERT(animation != NULL, UNIT))
    return;
  if (myAnimations.removeAll(animation) > 0 && myAnimations.isEmpty() && myTimer != nullptr)
    myTimer->stop();
}

void KxQAnimator::setAnimationTimeout(int ms)
{
  if (ms == myAnimationTimeout)
    return;
  const int previous = myAnimationTimeout;
  myAnimationTimeout = ms;
  if (ms <= 0)
  {
    if (myTimer != nullptr)
      myTimer->stop();
    return;
  }
  if (previous > 0 || myAnimations.isEmpty())
  {
    if (myTimer != nullptr)
      myTimer->setInterval(ms);
    return;
  }
  makeTimer();
  myTimer->start(ms);
}

void KxQAnimator::handleTimeout()
{
  // An animate() may add or remove animations: step a copy, and skip those
  // removed during this pass (they may be gone already).
  const QList<KxQHasAnimation *> pass = myAnimations;
  for (KxQHasAnimation *animation : pass)
  {
    if (!KXQ_ASSERT(animation != NULL, UNIT))
      continue;
    if (myAnimations.contains(animation))
      animation->animate();
  }
}
