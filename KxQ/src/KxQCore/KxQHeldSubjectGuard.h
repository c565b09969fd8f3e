#ifndef KXQHELDSUBJECTGUARD_H
#define KXQHELDSUBJECTGUARD_H

#include "KxQCore/KxQDataSubject.h"

/// A subject's lock, unless the calling thread holds it already (as a map's
/// lock holds every map object's, or a pass that took the subjects' shared
/// lock): a getter walked over many objects then takes no lock per object.
/// For the subject classes' own getters.
class KxQHeldSubjectGuard
{
public:
  explicit KxQHeldSubjectGuard(KxQDataSubject &subject)
      : mySubject(isHeld(subject) ? nullptr : &subject)
  {
    if (mySubject != nullptr)
      mySubject->lock();
  }
  ~KxQHeldSubjectGuard()
  {
    if (mySubject != nullptr)
      mySubject->unlock();
  }
  KxQHeldSubjectGuard(const KxQHeldSubjectGuard &) = delete;
  KxQHeldSubjectGuard &operator=(const KxQHeldSubjectGuard &) = delete;

private:
  /// Known of the lock the subjects share (the base class's).
  static bool isHeld(KxQDataSubject &subject)
  {
    return KxQDataSubject::isSharedLockHeld() && subject.mutex() == subject.KxQDataSubject::mutex();
  }

  KxQDataSubject *mySubject;
};

#endif // KXQHELDSUBJECTGUARD_H
