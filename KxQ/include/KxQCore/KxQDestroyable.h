#ifndef KXQDESTROYABLE_H
#define KXQDESTROYABLE_H

/// Objects used across threads that delete themselves on their own thread.
class KxQDestroyable
{
public:
  virtual ~KxQDestroyable() = default;
  /// Schedules the object's deletion on the thread it lives in.
  virtual void destroyLater() = 0;
};

#endif // KXQDESTROYABLE_H
