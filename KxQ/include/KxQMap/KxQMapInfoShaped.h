#ifndef KXQMAPINFOSHAPED_H
#define KXQMAPINFOSHAPED_H

#include "KxQMap/KxQMapInfo.h"

#include <map>
#include <string>

class KxQMapCoordItem;

/// What the pose, line, rectangle and polygon descriptors share: the table
/// of shape prototypes (items without subject, keyed by shape id) and the
/// registration of a type from a line. Shape ids the table does not hold
/// get the family's default item.
class KxQMapInfoShaped : public KxQMapInfo
{
public:
  KxQMapInfoShaped(const char* parentType, KxQMapData* mapData, const char* keyword,
                   const char* infoType);
  /// The shape prototypes go by deferred deletion.
  ~KxQMapInfoShaped() override;

  bool processParams() override;
  /// A new subject prototype of the family for the current line.
  virtual KxQCoordDataSubject* createSubjectPrototype() = 0;
  /// The item of a shape id; null when the table has none.
  KxQMapCoordItem* shapePrototype(const QString& shapeId);

protected:
  /// Files an item under its own shape id (replacing an earlier one);
  /// the texts are the family's assertion expressions.
  void addShape(KxQMapCoordItem* item, const char* nullText, const char* noIdText);
  /// Replaces the item filed under a shape id.
  void replaceShape(const std::string& shapeId, KxQMapCoordItem* item);
  /// The item preferences of the current line (parented to the map data).
  virtual KxQMapItemUserPrefs* createTypePrefs(const QString& shape) = 0;
  virtual KxQMapCoordItem* createDefaultItem(KxQCoordDataSubject* subject,
                                             KxQMapItemUserPrefs* prefs, int layer) = 0;
  /// Whether the type is proxied; name is the type being registered.
  virtual bool isProxied(const QString& name, bool useProxy);
  /// "KxQMapInfoPose" and the like, for the log texts.
  virtual const char* familyClass() = 0;
  /// "pose", "line", "rect", "poly".
  virtual const char* familyNoun() = 0;
  /// "poseData" and the like.
  virtual const char* subjectName() = 0;
  /// The key of the colour i of the family's preferences.
  QStringList usedKeys() override;
  /// The keys the family reads besides the common ones.
  virtual QStringList familyKeys() = 0;
  /// The label font from "FtFix" and "FtSize".
  void setLabelFont(KxQMapItemUserPrefs* prefs);
  /// "FtFix" and "FtSize" when they differ from their defaults.
  void addFontParams(KxArgumentBuilder* builder, KxQMapItemUserPrefs* prefs);
  /// Whether the type's shape is kept as read (no item draws it yet).
  static bool isShapeKept(KxQMapPrototypeMgr* prototypeMgr, const QString& type);
  /// "Size" when its default converts and differs.
  void addSizeParam(KxArgumentBuilder* builder, KxQMapItemUserPrefs* prefs);

  std::map<std::string, KxQMapCoordItem*> myShapes;
};

#endif // KXQMAPINFOSHAPED_H
