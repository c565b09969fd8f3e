#ifndef KXQMAPINFO_H
#define KXQMAPINFO_H

#include "KxQMap/KxQArgInfo.h"

#include <QColor>
#include <QStringList>

class KxQCoordDataSubject;
class KxQMapItem;
class KxQMapItemUserPrefs;
class KxQMapPrototypeMgr;

/// Descriptor of one kind of "MapInfo:" type line: each line declares a map
/// object type in the map's prototype manager (prototypes, label,
/// description, visibility, flags, parent type, menu category), and each
/// registered type is written back as such a line followed by its "ArgDesc"
/// lines. Keys a line gives that the descriptor does not use are kept per
/// type and written back as read.
class KxQMapInfo : public KxQArgInfo
{
public:
  /// The parent type of every type this descriptor declares.
  KxQMapInfo(const char *parentType, KxQMapData *mapData, const char *keyword,
             const char *infoType);
  ~KxQMapInfo() override;

  int process(KxArgumentBuilder *args) override;
  using KxQArgInfo::addArgBuilder;

  virtual QString getParentType();
  virtual bool isActive();
  /// Types read by an inactive descriptor ("_MapInfo" lines) are inactive.
  virtual void setActive(bool isActive);
  /// Writes one registered type: 0 for no type, 2 without prototypes, 1.
  virtual int addArgBuilder(Lines *lines, const QString &type);
  /// "0x" hexadecimal, a leading 0 octal, else decimal; the alpha byte is
  /// ignored. Black with ok false when missing or not a number.
  virtual QColor getParamColor(const QString &name, bool *ok = nullptr);
  virtual void setDefaultParamColor(const QString &name, const QColor &color);
  virtual QColor getDefaultParamColor(const QString &name);
  virtual int getParamVisibility(const QString &name, bool *ok = nullptr);
  virtual void setItemLayer(KxQMapItem *item, int layer);
  /// The task lists of the current line given to a subject prototype.
  virtual void setTaskListInfo(KxQCoordDataSubject *subject, bool isGoal);
  virtual void addShapeParams(KxArgumentBuilder *builder, const QString &type,
                              KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                              KxQCoordDataSubject *subject);
  virtual void addTaskListParams(KxArgumentBuilder *builder, const QString &type,
                                 KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                                 KxQCoordDataSubject *subject);
  virtual void addTaskClassesParam(KxArgumentBuilder *builder, const QString &type,
                                   KxQMapPrototypeMgr *prototypeMgr, KxQMapItem *item,
                                   KxQCoordDataSubject *subject);
  /// Colour i under keys[i], written when it differs from its default.
  virtual void addColorParams(KxArgumentBuilder *builder, KxQMapItemUserPrefs *userPrefs,
                              const QStringList &keys);
  /// The parent type named by the line's "OverrideParentType" keyword.
  virtual void getOverrideParentType();

  /// Forgets the parent types in use; the producer calls it before a map.
  static void clearParentTypeList();
  static QStringList parentTypeList();
  /// The parent type a keyword declares; empty when no descriptor has it.
  static QString keywordParentType(const QString &keyword);

protected:
  /// The keys this descriptor reads from a type line.
  virtual QStringList usedKeys();
  /// Keeps, for the type just registered, the keys the line gave that
  /// usedKeys does not name.
  void keepUnusedKeys(const QString &type);
  /// The registry and the prototypes of a type to write; false (with the
  /// assertion) without map data or without either prototype.
  bool typePrototypes(const QString &type, KxQMapPrototypeMgr **prototypeMgr, KxQMapItem **item,
                      KxQCoordDataSubject **subject);
  /// Reads "Name", "Label" (the name when missing), "Desc", the override
  /// parent type and the menu category of the current line; false, after
  /// the warning, without a name.
  bool readTypeTexts(QString *name, QString *label, QString *description,
                     const QByteArray &noNameWarning);
  /// The keyword, then "Name", "Label" and "Desc" of a registered type.
  void addTypeTexts(KxArgumentBuilder *builder, const QString &type,
                    KxQMapPrototypeMgr *prototypeMgr);
  /// "OverrideParentType" and "MenuCategory" from the registry, then the
  /// kept keys.
  void addRegistryParams(KxArgumentBuilder *builder, const QString &type,
                         KxQMapPrototypeMgr *prototypeMgr);
  /// The "ArgDesc" lines of the type's parameters.
  void addArgDescLines(Lines *lines, const QString &type, KxQCoordDataSubject *subject);
  /// Whether a default read as a boolean ("1" true) differs from value.
  bool differsFromBoolDefault(const QString &name, bool value);

  std::string myParentType;
  QString myOverrideParentType;
  QString myMenuCategory;
  bool myIsActive;
};

#endif // KXQMAPINFO_H
