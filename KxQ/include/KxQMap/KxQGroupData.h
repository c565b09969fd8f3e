#ifndef KXQGROUPDATA_H
#define KXQGROUPDATA_H

#include "KxQCore/KxQCoordDataSubject.h"

#include <QTransform>

class KxConfigArg;

/// A group map object: one origin with a heading that owns other map objects
/// (its members) and moves, rotates, renames and copies them as one. The
/// group's parameters name its members ("ChildObject" parameters: the name
/// is the member's name in the group, the value its tag in the map); when
/// members get new tags, the references to them in the members' parameters
/// and task parameters follow.
class KxQGroupData : public KxQCoordDataSubject
{
  Q_OBJECT

public:
  explicit KxQGroupData(int robotId, QObject *parent = nullptr, const char *name = nullptr);
  ~KxQGroupData() override;

  // KxQCoordDataSubject
  void setTag(const QString &tag) override;
  bool generateTag(const QString &nameHint) override;
  void moveBy(double dx, double dy) override;
  void moveByUnlocked(double dx, double dy) override;
  void transform(const QTransform &matrix, bool notify) override;
  /// The members' bounds; all zero without members.
  KxQDoubleRect boundingRect() override;
  KxQCoordDataSubject *clone(const char *newTag) override;
  void copyDataTo(KxQCoordDataSubject *target, const char *newTag) override;
  KxQCoordDataSubject *createChildObject(const QString &childName, const QString &displayHint,
                                         const QString &nameHint, KxQMapData *altMapData) override;
  bool onChildObjectAdded(const QString &childName, KxQCoordDataSubject *child) override;
  int pointCount() override;
  bool isGroup() override;
  bool isTagRequired() override;
  bool childObjectsAreMembers() override;
  bool addParam(KxConfigArg *arg) override;
  void validateParams(bool isValid) override;
  using KxQCoordDataSubject::removeChildObject;

  /// Links a member under its name in the group and follows its changes.
  virtual bool attachChildObject(const QString &childName, KxQCoordDataSubject *child);
  /// After members got new tags (origChildTags: their tags before, in member
  /// order), the references to them in every member follow.
  virtual void updateChildObjectParams(const QStringList &origChildTags);
  virtual bool removeChildObject(KxQCoordDataSubject *child, const QString &name);
  /// Blanks every reference to tag in the members and their tasks.
  virtual void clearChildObjectReferences(const QString &tag);
  virtual QStringList childObjectTags();
  virtual KxQCoordDataSubject *findChildObjectWithTag(const QString &tag);
  virtual QTransform matrix();
  virtual double rotation();
  virtual double x();
  virtual double y();
  /// Sets the origin and heading, without moving members or notifying.
  virtual void setPose(double x, double y, double rotation);
  virtual void setPosition(double x, double y);
  /// Turns the group and its members about the origin.
  virtual void rotate(double deltaDegrees);
  virtual void setRotation(double degrees);
  virtual bool addChildObjectParam(KxConfigArg *arg, KxQCoordDataSubject *child);

protected slots:
  void handleChildParamsChanged();
  void handleChildSubjectChanged();
  void handleChildTagChanged(QString fromTag, QString newTag);

private:
  void rebuildMatrix();
  /// Moves the origin and the members (their locked or unlocked moves);
  /// true when there are members.
  bool shiftBy(double dx, double dy, bool isLocked);
  /// The member parameters: (child name, member tag) in row order.
  QList<QPair<QString, QString>> memberParams();
  /// In every member's parameters (and, with tasks, its tasks' parameters)
  /// values of the special type equal to an old name become the new one.
  void renameInMembers(const QList<KxQCoordDataSubject *> &members, int specialType,
                       const QStringList &oldNames, const QStringList &newNames, bool ownParams,
                       bool taskParams);

  bool myIsCopying;
  double myX;
  double myY;
  double myRotation;
  QTransform myMatrix;
};

#endif // KXQGROUPDATA_H
