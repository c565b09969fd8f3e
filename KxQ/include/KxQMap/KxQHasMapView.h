#ifndef KXQHASMAPVIEW_H
#define KXQHASMAPVIEW_H

class KxQMapView;

/// Interface of objects that show a map: windows, panes and the action sets
/// that act on whatever view their owner shows at the moment.
class KxQHasMapView
{
public:
  virtual ~KxQHasMapView() = default;

  /// The current map view, or null when there is none.
  virtual KxQMapView *mapView() = 0;
};

#endif // KXQHASMAPVIEW_H
