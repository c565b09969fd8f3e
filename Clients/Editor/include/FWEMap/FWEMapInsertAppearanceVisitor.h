#ifndef FWEMAPINSERTAPPEARANCEVISITOR_H
#define FWEMAPINSERTAPPEARANCEVISITOR_H

#include "KxQMap/KxQMapItemVisitor.h"

#include <QPointer>

class FWEMapInsertData;
class FWEMapInsertViewPrefs;

/// Shows or hides the items of an insert's preview scene as the insert view
/// preferences say.
class FWEMapInsertAppearanceVisitor : public KxQMapItemVisitor
{
public:
  FWEMapInsertAppearanceVisitor(FWEMapInsertData *insertData, FWEMapInsertViewPrefs *prefs,
                                bool isChangeVisibility, bool isChangeAppearance);
  void visit(KxQMapItem *item) override;

private:
  QPointer<FWEMapInsertData> myMapInsertData;
  QPointer<FWEMapInsertViewPrefs> myPrefs;
  bool myIsChangeVisibility;
  bool myIsChangeAppearance;
};

#endif // FWEMAPINSERTAPPEARANCEVISITOR_H
