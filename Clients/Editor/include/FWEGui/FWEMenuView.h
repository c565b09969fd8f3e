#ifndef FWEMENUVIEW_H
#define FWEMENUVIEW_H

#include "FWEGui/FWEMainPopupMenu.h"

/// The View menu: the unit of coordinates and the tool bar labels.
class FWEMenuView : public FWEMainPopupMenu
{
  Q_OBJECT

public:
  FWEMenuView(QWidget *parent, const char *name);
  ~FWEMenuView() override;
};

#endif // FWEMENUVIEW_H
