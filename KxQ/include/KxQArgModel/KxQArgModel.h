#ifndef KXQARGMODEL_H
#define KXQARGMODEL_H

#include "config/KxConfigArg.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <list>

/// Item model over a tree of core parameters: the top-level rows are the
/// model's own copies; a LIST parameter's children are its child rows.
/// Column 1 shows a parameter's name, column 4 its value, column 9 its type
/// number. GUI thread only.
class KxQArgModel : public QAbstractItemModel
{
  Q_OBJECT

public:
  enum Column
  {
    NAME_COLUMN = 1,
    VALUE_COLUMN = 4,
    TYPE_COLUMN = 9,
    COLUMN_COUNT = 10
  };

  enum Role
  {
    VALUE_DISPLAY_HINT_ROLE = 259,
    NAME_VALUE_ROLE = 261,
    SUMMARY_ROLE = 263,
    SPECIAL_ARG_TYPE_ROLE = 264,
    OWNER_ROBOT_ID_ROLE = 266,
    ROBOT_ID_ROLE = 267,
    ARG_TASK_MODEL_ROLE = 289
  };

  /// What a text parameter refers to, by the prefix of its display hint.
  enum SpecialArgType
  {
    NONE = 0,
    CHILD_OBJECT = 1,
    MAP_ITEM = 2,
    MACRO = 3,
    ROUTE = 5
  };

  /// An empty model. mapDataCategory is the map data category a value edit
  /// marks edited (negative: none).
  KxQArgModel(int ownerRobotId, int robotId, int mapDataCategory, QObject* parent = nullptr);
  /// A model holding copies of the given parameters.
  KxQArgModel(int ownerRobotId, int robotId, int mapDataCategory,
              const std::list<KxConfigArg>& args, QObject* parent = nullptr);
  ~KxQArgModel() override;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  /// The parameter behind an index of this model; null for the root.
  KxConfigArg* argForIndex(const QModelIndex& index) const;
  /// The top-level parameters.
  const std::list<KxConfigArg>& args() const { return myArgs; }

  virtual void copyFrom(const KxQArgModel& other);
  virtual void clear();
  /// Adds a parameter row at the top level (root parent) or under a LIST
  /// parameter, where a child of the same name takes the new value instead.
  virtual void addRow(KxConfigArg* arg, const QModelIndex& parent);
  virtual void log(const QString& title);
  virtual void emitAllDataChanged();
  /// Whether some top-level parameter has that special argument type.
  virtual bool hasSpecialArgType(int type);
  /// Renames references: every top-level value of that type equal to an old
  /// name becomes the new name at the same position. Returns the count.
  virtual int setSpecialArgValues(int type, const QStringList& oldNames,
                                  const QStringList& newNames);
  virtual void setRobotId(int robotId);

  /// Resolves the reference parameters against the robot's map data; a
  /// model without map data has nothing to resolve.
  void updateRefObjects(bool* isOk = nullptr);
  /// Value-column index of the row under parent whose name is exactly name;
  /// the root index when there is none.
  QModelIndex findIndex(const QString& name, const QModelIndex& parent = QModelIndex()) const;

  /// First part of a display hint that is neither a "Visible:" nor an
  /// "Editable:" condition; false when there is none.
  static bool valueDisplayHint(const KxConfigArg* arg, QString* hint);
  static int specialArgType(const KxConfigArg* arg);

protected:
  virtual QVariant displayData(const KxConfigArg* arg, int column) const;
  virtual QVariant editData(const KxConfigArg* arg, int column) const;
  virtual QVariant nameValueData(const QModelIndex& index) const;
  virtual QVariant summaryData() const;

private:
  void init(int ownerRobotId, int robotId, int mapDataCategory);
  int topLevelRow(const KxConfigArg* arg) const;

  bool myIsDefaultsRequestable;
  bool myIsTemplateMode;
  int myOwnerRobotId;
  int myRobotId;
  int myMapDataCategory;
  std::list<KxConfigArg> myArgs;
};

#endif // KXQARGMODEL_H
