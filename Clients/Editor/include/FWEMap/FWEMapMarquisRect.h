#ifndef FWEMAPMARQUISRECT_H
#define FWEMAPMARQUISRECT_H

#include "KxQMap/KxQMapRect.h"

/// The rubber band of a marquee selection: the rectangle's outline in its
/// colour with a black dotted line over it, unfilled.
class FWEMapMarquisRect : public KxQMapRect
{
  Q_OBJECT

public:
  using KxQMapRect::KxQMapRect;
  ~FWEMapMarquisRect() override;

  void draw(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter, int level) override;
};

#endif // FWEMAPMARQUISRECT_H
