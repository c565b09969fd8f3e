#include "FWEGui/FWEMenuActionRemovedFilter.h"

#include <QEvent>
#include <QMenu>

FWEMenuActionRemovedFilter::FWEMenuActionRemovedFilter(QObject *parent) : QObject(parent) {}

FWEMenuActionRemovedFilter::~FWEMenuActionRemovedFilter() = default;

bool FWEMenuActionRemovedFilter::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() != QEvent::ActionRemoved || watched == nullptr || !watched->inherits("QMenu"))
    return false;
  QMenu *menu = static_cast<QMenu *>(watched);
  const bool wasEnabled = menu->updatesEnabled();
  menu->setUpdatesEnabled(false);
  // Toggling the separator setting makes the menu lay out its entries anew.
  const bool isCollapsible = menu->separatorsCollapsible();
  menu->setSeparatorsCollapsible(!isCollapsible);
  menu->setSeparatorsCollapsible(isCollapsible);
  menu->setUpdatesEnabled(wasEnabled);
  menu->sizeHint();
  return false;
}
