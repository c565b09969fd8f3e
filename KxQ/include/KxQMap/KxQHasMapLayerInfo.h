#ifndef KXQHASMAPLAYERINFO_H
#define KXQHASMAPLAYERINFO_H

/// Tells the scene which of its layers a view shows.
class KxQHasMapLayerInfo
{
public:
  virtual ~KxQHasMapLayerInfo() = default;
  virtual bool isLayerVisible(int layerId) = 0;
  virtual void setLayerVisible(int layerId, bool isVisible) = 0;
};

#endif // KXQHASMAPLAYERINFO_H
