#ifndef KXQMAPPROTOTYPEMGR_H
#define KXQMAPPROTOTYPEMGR_H

#include "KxQCore/KxQDestroyable.h"
#include "KxQCore/KxQRankedMutex.h"

#include <QBitmap>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPixmap>
#include <QStringList>

class KxQCoordDataSubject;
class KxQMapData;
class KxQMapItem;

/// Registry of map object types: for each type name a prototype item
/// (cloned by the scene for each object), a prototype data subject (cloned
/// for new objects), its texts, its place under a parent type, its
/// visibility class, its flags and an icon. Registration changes are
/// announced, in the manager's own thread, by registeredTypeChange.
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

  /// Icon size in pixels (square), the shape drawn in it, its centre in the
  /// icon's y-flipped frame.
  static const int ICON_SIZE = 20;
  static const int SHAPE_SIZE = 14;

  explicit KxQMapPrototypeMgr(KxQMapData *mapData);
  ~KxQMapPrototypeMgr() override;

  /// Cuts every connection of the item prototypes' prefs.
  virtual void disconnectPrototypePrefs();
  virtual KxQMapData *mapData();
  /// Registers a type with its prototypes (owned from then on; either may
  /// be null, not both); an earlier registration of the name is removed
  /// and its prototypes deleted.
  virtual bool registerType(const QString &type, KxQMapItem *item, KxQCoordDataSubject *subject,
                            const QString &displayName = QString(),
                            const QString &parentType = QString(),
                            const QString &description = QString(), int visibility = DEFAULT_ON,
                            bool isMapDataItem = false, bool isActive = true,
                            bool isAutoNum = false, bool isUseProxy = true,
                            const QString &overrideParentType = QString(),
                            const QString &menuCategory = QString());
  /// Without deletePrototypes the caller keeps the prototype.
  virtual bool unregisterType(const QString &type, bool deletePrototypes, bool logIfMissing);
  virtual QStringList registeredTypes();
  virtual QStringList inactiveTypes();
  virtual QStringList groupTypes();
  virtual KxQMapItem *itemPrototype(const QString &type);
  virtual KxQCoordDataSubject *subjectPrototype(const QString &type);
  virtual QString toDisplay(const QString &type);
  /// The type whose display text is displayName, letter case ignored (the
  /// last such type); empty when none, null for an empty text.
  virtual QString toType(const QString &displayName);
  virtual QString description(const QString &type);
  virtual int visibility(const QString &type);
  virtual bool isMapDataItem(const QString &type);
  virtual bool isActive(const QString &type);
  virtual bool isAutoNum(const QString &type);
  virtual bool isUseProxy(const QString &type);
  virtual QString overrideParentType(const QString &type);
  virtual QString menuCategory(const QString &type);
  /// The type's icon, drawn by its item prototype on first request.
  virtual QPixmap pixmap(const QString &type, int state = 0);
  virtual QPixmap checkedPixmap(const QPixmap &pixmap);
  virtual QStringList subTypes(const QString &parentType, bool byOverrideParent, bool activeOnly);
  virtual QString parentType(const QString &type);
  virtual bool hasSiblings(const QString &type, bool sameOverrideParent);
  /// The active types under the type's parent, itself included.
  virtual QStringList siblings(const QString &type, bool sameOverrideParent);
  virtual bool registerParentType(const QString &parentType, const QString &displayName,
                                  const QString &pluralDisplayName);
  virtual QString parentDisplay(const QString &parentType);
  virtual QString parentPluralDisplay(const QString &parentType);
  /// The registered types a parsed type specification selects.
  virtual QStringList findTypeList(const QString &type, int mode);
  /// The task-list names of the registered types' subject prototypes.
  virtual QStringList registeredTaskListIds();
  /// The keys of a type's line that the program does not use, kept as read
  /// (name, value) so that the type is written back whole; they go with
  /// the type's registration.
  virtual void setKeptTypeKeys(const QString &type, const QList<QPair<QString, QString>> &keys);
  virtual QList<QPair<QString, QString>> keptTypeKeys(const QString &type);
  /// Keeps a feedback type line as read (no duplicate check).
  virtual void registerFeedbackType(const QString &type);
  virtual QStringList registeredFeedbackTypes();
  virtual QPixmap *createPixmap(const QString &type, int state);
  virtual QBitmap createPixmapMask();
  virtual void lock(const char *label = nullptr);
  virtual void unlock(const char *label = nullptr);

  /// Posts the destroy request (listeners see destroyed first), then
  /// deletes the manager later.
  void destroyLater() override;

  static int toVisibility(const QString &text);
  static QString visibilityToText(int value);
  static int typeListModeFromText(const QString &text);
  /// Parses "MapItem" or "ChildObject", one separator character, then
  /// type|mode|requirement|heading. False when the prefix is missing.
  static bool parseTypeSpec(const QString &spec, QString *type, int *mode, bool *isOptional,
                            int *heading);

signals:
  void registeredTypeChange(QString type, bool isRegistered);

protected:
  void customEvent(QEvent *event) override;

protected:
  /// The prototype as registered with proxies: a goal type's item in a
  /// goal-queue-status proxy, every item but data lines and data points in
  /// a grey-scale proxy; the item given is replaced by its wrapped clone.
  KxQMapItem *wrapInProxies(const QString &type, KxQMapItem *item, KxQCoordDataSubject *subject,
                            const QString &parentType);

private:
  struct TypeInfo;
  typedef QMap<QString, QStringList> SubTypeMap;

  TypeInfo *findInfo(const QString &type);
  /// One field of a type's record under the lock; fallback when unregistered.
  template <class T>
  T infoField(const QString &type, T TypeInfo::*field, const T &fallback);
  void addSubType(SubTypeMap *map, const QString &parent, const QString &type);
  void removeSubType(SubTypeMap *map, const QString &parent, const QString &type);
  void postTypeChange(const QString &type, bool isRegistered);

  KxQMapData *myMapData;
  KxQRankedMutex myMutex;
  QStringList myRegisteredTypes;
  QMap<QString, TypeInfo *> myTypes;
  SubTypeMap mySubTypes;
  SubTypeMap myOverrideSubTypes;
  QMap<QString, QPair<QString, QString>> myParentTypes;
  QStringList myInactiveTypes;
  QStringList myGroupTypes;
  QStringList myFeedbackTypes;
};

#endif // KXQMAPPROTOTYPEMGR_H
