#ifndef KXQMAPPROTOTYPEMGR_H
#define KXQMAPPROTOTYPEMGR_H

#include "KxQCore/KxQDestroyable.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>

class KxQCoordDataSubject;
class KxQMapData;

/// Registry of map object types: for each type name a prototype data subject
/// (cloned for new objects), its texts, its place under a parent type and
/// its visibility class. Registration changes are announced, in the
/// manager's own thread, by registeredTypeChange.
class KxQMapPrototypeMgr : public QObject, public KxQDestroyable
{
  Q_OBJECT

public:
  enum Visibility
  {
    ALWAYS_ON = 0,
    DEFAULT_ON = 1,
    DEFAULT_OFF = 2,
    ALWAYS_OFF = 3
  };

  enum TypeListMode
  {
    TYPE_LIST_INVALID = -1,
    TYPE_LIST_PARENT = 0,
    TYPE_LIST_SUB_TYPE = 1,
    TYPE_LIST_SUB_TYPE_AND_PARENT = 2,
    TYPE_LIST_SUB_TYPE_GLOB = 3
  };

  enum Heading
  {
    HEADING_REQUIRED = 0,
    HEADING_OPTIONAL = 1,
    HEADING_NEVER = 2
  };

  enum SignalCode
  {
    SIGNAL_REGISTERED_TYPE_CHANGE = 87324,
    SIGNAL_DESTROY = 87325
  };

  explicit KxQMapPrototypeMgr(KxQMapData* mapData);
  ~KxQMapPrototypeMgr() override;

  virtual KxQMapData* mapData();
  /// Registers a type with its prototype subject (owned from then on); an
  /// earlier registration of the name is removed and its prototype deleted.
  virtual bool registerType(const QString& type, KxQCoordDataSubject* subject,
                            const QString& displayName = QString(),
                            const QString& parentType = QString(),
                            const QString& description = QString(), int visibility = DEFAULT_ON,
                            bool isMapDataItem = false, bool isActive = true,
                            bool isAutoNum = false, bool isUseProxy = true,
                            const QString& overrideParentType = QString(),
                            const QString& menuCategory = QString());
  /// Without deletePrototypes the caller keeps the prototype.
  virtual bool unregisterType(const QString& type, bool deletePrototypes, bool logIfMissing);
  virtual QStringList registeredTypes();
  virtual QStringList inactiveTypes();
  virtual QStringList groupTypes();
  virtual KxQCoordDataSubject* subjectPrototype(const QString& type);
  virtual QString toDisplay(const QString& type);
  /// The type whose display text is displayName, letter case ignored (the
  /// last such type); empty when none, null for an empty text.
  virtual QString toType(const QString& displayName);
  virtual QString description(const QString& type);
  virtual int visibility(const QString& type);
  virtual bool isMapDataItem(const QString& type);
  virtual bool isActive(const QString& type);
  virtual bool isAutoNum(const QString& type);
  virtual bool isUseProxy(const QString& type);
  virtual QString overrideParentType(const QString& type);
  virtual QString menuCategory(const QString& type);
  virtual QStringList subTypes(const QString& parentType, bool byOverrideParent, bool activeOnly);
  virtual QString parentType(const QString& type);
  /// The registered types a parsed type specification selects.
  virtual QStringList findTypeList(const QString& type, int mode);

  /// Posts the destroy request (listeners see destroyed first), then
  /// deletes the manager later.
  void destroyLater() override;

  static int toVisibility(const QString& text);
  static QString visibilityToText(int value);
  static int typeListModeFromText(const QString& text);
  /// Parses "MapItem" or "ChildObject", one separator character, then
  /// type|mode|requirement|heading. False when the prefix is missing.
  static bool parseTypeSpec(const QString& spec, QString* type, int* mode, bool* isOptional,
                            int* heading);

signals:
  void registeredTypeChange(QString type, bool isRegistered);

protected:
  void customEvent(QEvent* event) override;

private:
  struct TypeInfo;
  typedef QMap<QString, QStringList> SubTypeMap;

  TypeInfo* findInfo(const QString& type);
  /// One field of a type's record under the lock; fallback when unregistered.
  template <class T> T infoField(const QString& type, T TypeInfo::*field, const T& fallback);
  void addSubType(SubTypeMap* map, const QString& parent, const QString& type);
  void removeSubType(SubTypeMap* map, const QString& parent, const QString& type);
  void postTypeChange(const QString& type, bool isRegistered);

  KxQMapData* myMapData;
  QMutex myMutex;
  QStringList myRegisteredTypes;
  QMap<QString, TypeInfo*> myTypes;
  SubTypeMap mySubTypes;
  SubTypeMap myOverrideSubTypes;
  QStringList myInactiveTypes;
  QStringList myGroupTypes;
};

#endif // KXQMAPPROTOTYPEMGR_H
