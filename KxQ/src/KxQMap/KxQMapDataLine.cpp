#include "KxQMap/KxQMapDataLine.h"

#include "KxQCore/KxQLineData.h"

namespace
{
QColor ourDataLineColor(Qt::black);
} // namespace

KxQMapDataLine::KxQMapDataLine(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs,
                               KxQMap *map, int layerId)
    : KxQMapLine(subject, prefs, map, layerId, false)
{
}

KxQMapDataLine::~KxQMapDataLine() = default;

QColor KxQMapDataLine::dataLineColor()
{
  return ourDataLineColor;
}

void KxQMapDataLine::setDataLineColor(const QColor &color)
{
  ourDataLineColor = color;
}

void KxQMapDataLine::paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                                    int level)
{
  setColor(ourDataLineColor);
  KxQMapLine::paintWithState(view, rect, painter, level);
}

KxQMapCoordItem *KxQMapDataLine::clone(KxQCoordDataSubject *subject)
{
  KxQCoordDataSubject *given = qobject_cast<KxQLineData *>(subject) ? subject : nullptr;
  KxQCoordDataSubject *bound = cloneSubject(given);
  return finishClone(new KxQMapDataLine(bound, myPrefs, nullptr, myLayerId), bound, given);
}
