#ifndef FWECMDMAPITEM_H
#define FWECMDMAPITEM_H

#include "FWECommand/FWECommand.h"

#include "config/KxConfigArg.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <list>
#include <memory>

class KxQCoordDataSubject;
class KxQMap;
class KxQMapCoordItem;

typedef std::list<KxConfigArg> FWEParamList;

/// Base of the commands on whole map objects, reached through the scene
/// that shows them.
class FWECmdMapItem : public FWECommand
{
public:
  FWECmdMapItem(KxQMap *map, KxQCoordDataSubject *subject, const QString &text = QString());
  ~FWECmdMapItem() override;

protected:
  bool hasMapData() const;

  KxQMap *myMap;
  QPointer<KxQCoordDataSubject> mySubjectPtr;
};

class FWECmdMapItemAdd : public FWECmdMapItem
{
public:
  FWECmdMapItemAdd(KxQMap *map, KxQCoordDataSubject *subject);
  ~FWECmdMapItemAdd() override;
  void execute() override;
  void unexecute() override;

private:
  bool myIsOwned;
};

class FWECmdMapItemDelete : public FWECmdMapItem
{
public:
  FWECmdMapItemDelete(KxQMap *map, const QList<KxQCoordDataSubject *> &subjects);
  /// The bulk form: also drops the given drawable items from the scene.
  FWECmdMapItemDelete(KxQMap *map, const QList<KxQCoordDataSubject *> &subjects,
                      const QList<KxQMapCoordItem *> &items);
  ~FWECmdMapItemDelete() override;
  void execute() override;
  void unexecute() override;

  enum
  {
    BULK_THRESHOLD = 200
  };

private:
  void deleteItems();

  QList<KxQCoordDataSubject *> mySubjects;
  QList<KxQMapCoordItem *> myItems;
  bool myIsBulk;
  bool myIsExecuted;
  QStringList myRemovedMemberTags;
  QMap<QString, KxQCoordDataSubject *> myFormerGroups;
};

class FWECmdMapItemMove : public FWECmdMapItem
{
public:
  enum
  {
    ID = 3091300
  };
  FWECmdMapItemMove(KxQMap *map, const QList<KxQCoordDataSubject *> &subjects, int dx, int dy);
  FWECmdMapItemMove(KxQMap *map, KxQCoordDataSubject *subject, int dx, int dy);
  ~FWECmdMapItemMove() override;
  int id() const override;
  bool mergeWith(const QUndoCommand *other) override;
  void execute() override;
  void unexecute() override;
  virtual void moveItems(int dx, int dy);

  int dx() const { return myDx; }
  int dy() const { return myDy; }

private:
  QList<KxQCoordDataSubject *> mySubjects;
  int myDx;
  int myDy;
};

class FWECmdMapItemRename : public FWECmdMapItem
{
public:
  enum
  {
    ID = 3091800
  };
  FWECmdMapItemRename(KxQMap *map, KxQCoordDataSubject *subject, const QString &newTag);
  int id() const override;
  bool mergeWith(const QUndoCommand *other) override;
  void execute() override;
  void unexecute() override;

private:
  void reRegister();

  QString myNewTag;
  QString myOldTag;
  bool myIsTagEmptyChange;
};

class FWECmdMapItemSetDescription : public FWECmdMapItem
{
public:
  enum
  {
    ID = 3091904
  };
  FWECmdMapItemSetDescription(KxQMap *map, KxQCoordDataSubject *subject,
                              const QString &newDescription);
  int id() const override;
  bool mergeWith(const QUndoCommand *other) override;
  void execute() override;
  void unexecute() override;

private:
  QString myNewDescription;
  QString myOldDescription;
};

class FWECmdMapItemSetParams : public FWECmdMapItem
{
public:
  FWECmdMapItemSetParams(KxQMap *map, KxQCoordDataSubject *subject, const FWEParamList &params);
  void execute() override;
  void unexecute() override;
  virtual void logParams(const FWEParamList *params, const QString &prefix);

private:
  std::unique_ptr<FWEParamList> myNewParams;
  std::unique_ptr<FWEParamList> myOldParams;
};

class FWECmdMapItemChangeParam : public FWECmdMapItem
{
public:
  FWECmdMapItemChangeParam(KxQMap *map, KxQCoordDataSubject *subject, const KxConfigArg &param);
  void execute() override;
  void unexecute() override;

private:
  KxConfigArg myParam;
  std::unique_ptr<FWEParamList> myNewParams;
  std::unique_ptr<FWEParamList> myOldParams;
};

class FWECmdMapItemSetType : public FWECmdMapItem
{
public:
  FWECmdMapItemSetType(KxQMap *map, KxQCoordDataSubject *subject, const QString &newType);
  void execute() override;
  void unexecute() override;

private:
  QString myNewType;
  QString myOldType;
  std::unique_ptr<FWEParamList> myNewParams;
  std::unique_ptr<FWEParamList> myOldParams;
  bool myIsParamsChanged;
};

/// Replaces a subject's parameters by a list (a temporary model over it).
void fweSetSubjectParams(KxQCoordDataSubject *subject, const FWEParamList &params,
                         int mapDataCategory);
/// A copy of a subject's parameters; null without a parameter model.
FWEParamList *fweCopySubjectParams(KxQCoordDataSubject *subject);

#endif // FWECMDMAPITEM_H
