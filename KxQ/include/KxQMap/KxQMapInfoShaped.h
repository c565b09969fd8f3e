#ifndef KXQMAPINFOSHAPED_H
#define KXQMAPINFOSHAPED_H

#include "KxQMap/KxQMapCoordItem.h"
#include "KxQMap/KxQMapInfo.h"

#include <map>
#include <string>

/// What the pose, line, rectangle and polygon descriptors share: the table
/// of shape prototypes (items without subject, keyed by shape id) and the
/// registration of a type from a line. Shape ids the table does not hold
/// get the family's default item.
class KxQMapInfoShaped : public KxQMapInfo
{
public:
  /// The family's texts for the log: its class ("KxQMapInfoPose"), its noun
  /// ("pose") and the assertion on a missing subject ("poseData != NULL").
  struct Family
  {
    const char *myClass;
    const char *myNoun;
    const char *mySubjectCheck;
  };

  KxQMapInfoShaped(const Family &family, const char *parentType, KxQMapData *mapData,
                   const char *keyword, const char *infoType);
  /// The shape prototypes go by deferred deletion.
  ~KxQMapInfoShaped() override;

  bool processParams() override;
  /// A new subject prototype of the family for the current line.
  virtual KxQCoordDataSubject *createSubjectPrototype() = 0;
  /// The item of a shape id; null when the table has none.
  KxQMapCoordItem *shapePrototype(const QString &shapeId);

protected:
  /// Files an item under its own shape id (replacing an earlier one);
  /// the texts are the family's assertion expressions.
  void addShape(KxQMapCoordItem *item, const char *nullText, const char *noIdText);
  /// Replaces the item filed under a shape id.
  void replaceShape(const std::string &shapeId, KxQMapCoordItem *item);
  /// The item preferences of the current line (parented to the map data).
  virtual KxQMapItemUserPrefs *createTypePrefs(const QString &shape) = 0;
  virtual KxQMapCoordItem *createDefaultItem(KxQCoordDataSubject *subject,
                                             KxQMapItemUserPrefs *prefs, int layer) = 0;
  /// Whether the type is proxied; name is the type being registered.
  virtual bool isProxied(const QString &name, bool useProxy);
  QStringList usedKeys() override;
  /// The keys the family reads besides the common ones.
  virtual QStringList familyKeys() = 0;
  /// The label font from "FtFix" and "FtSize".
  void setLabelFont(KxQMapItemUserPrefs *prefs);
  /// "FtFix" and "FtSize" when they differ from their defaults.
  void addFontParams(KxArgumentBuilder *builder, KxQMapItemUserPrefs *prefs);
  /// Whether the type's shape is kept as read (no item draws it yet).
  static bool isShapeKept(KxQMapPrototypeMgr *prototypeMgr, const QString &type);
  /// "Size" when its default converts and differs.
  void addSizeParam(KxArgumentBuilder *builder, KxQMapItemUserPrefs *prefs);
  /// The preferences of a type's item prototype, after the checks of the
  /// writing steps; null (with the assertion) when there are none.
  KxQMapItemUserPrefs *typePrefs(KxArgumentBuilder *builder, KxQMapItem *item,
                                 KxQCoordDataSubject *subject);
  /// "Shape" = the shape of the type's real item when it is of the family's
  /// class, differs from the default and is not kept as read.
  template <class Item>
  void addShapeParam(KxArgumentBuilder *builder, const QString &type,
                     KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item)
  {
    auto *real = qobject_cast<Item *>(realItemOf(item));
    if (real != nullptr && !isShapeKept(prototypeMgr, type) &&
        real->shapeId() != getDefaultParam(QStringLiteral("Shape")))
      addParam(builder, QStringLiteral("Shape"), real->shapeId());
  }
  static KxQMapCoordItem *realItemOf(KxQMapItem *item);
  /// Area preferences (rectangles, polygons): "Color0", "Color1", "Color0";
  /// a patterned brush unless the shape is "Arrow", dots for "Dash".
  KxQMapItemUserPrefs *createAreaPrefs(int dimension, const QString &shape);

  Family myFamily;
  std::map<std::string, KxQMapCoordItem *> myShapes;
};

#endif // KXQMAPINFOSHAPED_H
