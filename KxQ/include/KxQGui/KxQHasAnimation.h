#ifndef KXQHASANIMATION_H
#define KXQHASANIMATION_H

/// Interface of a widget with a looping animation that KxQAnimator steps.
class KxQHasAnimation
{
public:
  virtual ~KxQHasAnimation() = default;
  /// Advances the animation by one frame.
  virtual void animate() = 0;
};

#endif // KXQHASANIMATION_H
