#include "FWEMap/FWEMapMarquisRect.h"

#include "KxQCore/KxQRectData.h"

#include <QPainter>

FWEMapMarquisRect::~FWEMapMarquisRect() = default;

void FWEMapMarquisRect::draw(KxQMapView *, const KxQDoubleRect &, QPainter *painter, int level)
{
  auto *data = qobject_cast<KxQRectData *>(subject());
  if (data == nullptr)
    return;
  QPolygon outline;
  for (int i = 0; i < 4; ++i)
    outline << data->corner(i);
  painter->save();
  painter->setBrush(Qt::NoBrush);
  painter->setPen(createPen(level, color(), 1, Qt::SolidLine));
  painter->drawPolygon(outline);
  painter->setPen(createPen(level, QColor(Qt::black), 1, Qt::DotLine));
  painter->drawPolygon(outline);
  painter->restore();
}
