#ifndef KXQARGMODEL_H
#define KXQARGMODEL_H

#include "KxQCore/KxQArgModelInterface.h"
#include "config/KxConfigArg.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <list>
#include <memory>
#include <vector>

class KxArgumentBuilder;
class KxQArgModelAbstractVisitor;
class KxQTaskData;
class KxQTaskModel;

/// Item model over a tree of core parameters: the top-level rows are the
/// model's own copies; a LIST parameter's children are its child rows. Ten
/// columns (1 name, 4 value, 5 default, 6 and 7 bounds, 8 description,
/// 9 type number) and the roles below tell views, delegates and proxies
/// everything about a parameter. Conditions in a display hint make a row
/// visible or editable only while a sibling holds a value; reference
/// parameters (map items, child objects, macros, routes) are bound to tasks
/// that follow the object they name. GUI thread only.
class KxQArgModel : public QAbstractItemModel, public KxQArgModelInterface
{
  Q_OBJECT
  Q_INTERFACES(KxQArgModelInterface)

public:
  enum Column
  {
    DISPLAY_NAME_COLUMN = 0,
    NAME_COLUMN = 1,
    RESTART_COLUMN = 3,
    VALUE_COLUMN = 4,
    DEFAULT_COLUMN = 5,
    MIN_COLUMN = 6,
    MAX_COLUMN = 7,
    DESCRIPTION_COLUMN = 8,
    TYPE_COLUMN = 9,
    COLUMN_COUNT = 10
  };

  enum Role
  {
    PRECISION_ROLE = 257,
    EDITOR_KIND_ROLE = 258,
    VALUE_DISPLAY_HINT_ROLE = 259,
    IGNORED_ROLE = 260,
    NAME_VALUE_ROLE = 261,
    QUOTED_VALUES_ROLE = 262,
    SUMMARY_ROLE = 263,
    SPECIAL_ARG_TYPE_ROLE = 264,
    MACRO_PARAMS_ROLE = 265,
    OWNER_ROBOT_ID_ROLE = 266,
    ROBOT_ID_ROLE = 267,
    USER_TEXT_ROLE = 268,
    MAP_DATA_CATEGORY_ROLE = 269,
    EDITABLE_ROLE = 270,
    SEARCH_RESULT_SELECTED_ROLE = 271,
    SEARCH_SELECTED_ROLE = 273,
    HAS_LISTENERS_ROLE = 275,
    MATCHED_STRINGS_ROLE = 276,
    MODIFIED_ROLE = 277,
    VISIBLE_ROLE = 278,
    VALUE_EDITABLE_ROLE = 279,
    TEMPLATE_MODE_ROLE = 280,
    NUMERIC_ALIGNMENT_ROLE = 281,
    PARENT_PATH_ROLE = 282,
    HAS_EXTRA_EXPLANATION_ROLE = 283,
    IS_BEGINNER_ROLE = 285,
    CAN_REQUEST_DEFAULTS_ROLE = 286,
    LISTENER_TRACKING_ROLE = 287,
    PRIORITY_ROLE = 288,
    ARG_TASK_MODEL_ROLE = 289,
    RAW_VALUE_ROLE = 290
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

  /// The editor a delegate makes for a cell (role 258).
  enum EditorKind
  {
    EDITOR_BOOL_LIST = 0,
    EDITOR_CHOICES_LIST = 1,
    EDITOR_DIGITAL_IO_LIST = 2,
    EDITOR_MAP_ITEM_LIST = 3,
    EDITOR_MAP_COORD_TYPE_LIST = 4,
    EDITOR_TASK_LIST = 5,
    EDITOR_INT = 6,
    EDITOR_DOUBLE = 7,
    EDITOR_LLONG = 8,
    EDITOR_TEXT = 9,
    EDITOR_CHECK_BOX = 10,
    EDITOR_COLOR = 11,
    EDITOR_ROBOT_FILE_ITEM = 12,
    EDITOR_TIME = 13,
    EDITOR_NULL = 14,
    EDITOR_SEPARATOR = 16,
    EDITOR_DESCRIPTION = 17
  };

  /// Search options of findMatchesFrom.
  enum SearchFlag
  {
    SEARCH_DISPLAY_NAME = 0x1,
    SEARCH_VALUE = 0x2,
    SEARCH_DESCRIPTION = 0x4,
    SEARCH_SECTION_NAMES = 0x40,
    SEARCH_NON_DEFAULT = 0x100,
    SEARCH_ONLY_NON_DEFAULT = 0x800,
    SEARCH_FROM_RESULTS_PROXY = 0x8000,
    SEARCH_EXPERT = 0x10000
  };

  /// How wide numbers of one column are, so a delegate aligns them without
  /// scanning the rows (role 281).
  struct NumericAlignmentType
  {
    int maxValue = 999999;
    int width = -1;
    QFont font;
    int column = -1;
  };

  /// An empty model. mapDataCategory is the map data category a value edit
  /// marks edited (negative: none).
  KxQArgModel(int ownerRobotId, int robotId, int mapDataCategory, QObject *parent = nullptr);
  /// A model holding copies of the given parameters.
  KxQArgModel(int ownerRobotId, int robotId, int mapDataCategory,
              const std::list<KxConfigArg> &args, QObject *parent = nullptr);
  ~KxQArgModel() override;

  // Item model
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                     int role = Qt::EditRole) override;
  bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

  // KxQArgModelInterface
  QAbstractItemModel *model() override;
  const QAbstractItemModel *model() const override;
  QModelIndex findIndexByPath(const QString &name, const QString &path) const override;
  QModelIndex findIndex(const QString &name,
                        const QModelIndex &parent = QModelIndex()) const override;
  void updateRefObjects(bool *isOk = nullptr) override;
  bool visit(KxQArgModelAbstractVisitor *visitor,
             const QModelIndex &parent = QModelIndex()) override;
  void addListener(QObject *listener, const QModelIndex &index) override;
  void removeListener(QObject *listener, const QModelIndex &index) override;

  /// The parameter behind an index of this model; null for the root.
  KxConfigArg *argForIndex(const QModelIndex &index) const;
  /// An index of this model at row and column holding arg, for models that
  /// wrap this one and keep its rows, columns and parameters.
  QModelIndex indexForArg(int row, int column, KxConfigArg *arg) const
  {
    return createIndex(row, column, arg);
  }

  virtual KxQTaskModel *argTaskModel();
  virtual bool removeRow(int row, const QModelIndex &parent = QModelIndex());
  /// The rows to show for a search from start (Part of the configuration
  /// search): text hits are recorded in the rows' user data (role 276).
  virtual QModelIndexList findMatchesFrom(const QModelIndex &start, const QString &text, int flags);
  /// The top-level parameters.
  virtual const std::list<KxConfigArg> &args() const;
  /// The first top-level row of the type whose name equals name ignoring
  /// case; copied into out when given.
  virtual bool findArgByName(const QString &name, int type, KxConfigArg *out);
  /// The top-level row named names[0], then each child by the next name.
  virtual KxConfigArg *findArg(const QStringList &names);
  /// A new model (no Qt parent) with copies of the rows; owned by the caller.
  virtual KxQArgModel *clone();
  /// Copies of the rows without their user data (what a save sends): a
  /// list another thread may walk and free.
  std::list<KxConfigArg> copyArgValues() const;
  virtual void setArgTaskModelInitialized(bool isInitialized);
  virtual void copyFrom(const KxQArgModel &other);
  virtual void clear();
  virtual void setArgs(const std::list<KxConfigArg> &args);
  /// Adds a parameter row at the top level (root parent) or under a LIST
  /// parameter, where a child of the same name takes the new value instead.
  virtual bool addRow(KxConfigArg *arg, const QModelIndex &parent);
  /// addRow for each parameter in order under one LIST parameter, with one
  /// insertion per run of new rows. True when every row was added.
  bool addRows(const std::vector<const KxConfigArg *> &args, const QModelIndex &parent);
  /// Puts arg in place of the row of the same name at the index's level.
  virtual bool replaceRow(KxConfigArg *arg, const QModelIndex &index);
  virtual bool isEqual(const KxQArgModel &other, bool compareValues);
  virtual void log(const QString &title);
  virtual void emitAllDataChanged();
  /// Replaces each section holding a single parameter of the section's own
  /// name by that parameter; returns the number of top-level rows.
  virtual int collapseSingleParamSections();
  virtual bool hasSameParamNames(const KxQArgModel &other);
  /// Releases every reference object.
  virtual void clearRefObjects();
  /// Whether some top-level parameter has that special argument type.
  virtual bool hasSpecialArgType(int type);
  /// Renames references: every top-level value of that type equal to an old
  /// name becomes the new name at the same position. Returns the count.
  virtual int setSpecialArgValues(int type, const QStringList &oldNames,
                                  const QStringList &newNames);
  /// Sets the top-level values from the builder's arguments, in order.
  virtual bool copyArgsToValues(KxArgumentBuilder *builder);
  virtual void setRobotId(int robotId);
  /// As ROBOT_ID_ROLE with the robot's map given (null: none): nothing is
  /// looked up, so that a task may hand its owner's map down under the
  /// subjects' lock, which ranks below the environment's and the toolkits'.
  void setRobotIdAndMap(int robotId, QObject *mapData);

  void addRefObjectTask(KxQTaskData *task);
  void removeRefObjectTask(KxQTaskData *task);
  int refObjectTaskCount();
  /// Sets the Qt parent, then the reference-task model's owner kind.
  void setParent(QObject *parent);

  /// First part of a display hint that is neither a "Visible:" nor an
  /// "Editable:" condition; false when there is none.
  static bool valueDisplayHint(const KxConfigArg *arg, QString *hint);
  /// The text after "Visible:" (which 0) or "Editable:" (which 1).
  static bool conditionFromHint(const KxConfigArg *arg, QString *condition, int which);
  static int specialArgType(const KxConfigArg *arg);

  /// Whether the row's value differs from its default (always, without check).
  bool isNonDefault(const QModelIndex &index, bool check) const;
  /// Records one search hit of the row; a hit of the same column and offset
  /// is kept once.
  void setMatchedStringData(const QModelIndex &index, int offset, int length);
  /// Appends the index, unless present, followed by its ancestors.
  static void addMatchIndex(QModelIndexList *list, const QModelIndex &index);
  /// Whether a display condition holds for the parameter at index.
  bool evaluateCondition(const QModelIndex &index, KxConfigArg *arg,
                         const QString &condition) const;
  /// Asks views to show again the parameters whose conditions watch arg.
  void notifyObservers(KxConfigArg *arg, const QModelIndex &parent);

signals:
  void listenersChanged(QModelIndex index);
  void mapItemRenamed(QModelIndex index);
  void mapItemDeleted(QModelIndex index);
  void searchResultsSelectedChanged(QModelIndex index, QString searchString);

public slots:
  virtual void onRefObjectTaskNameChanged(QString newName, QString oldName);
  virtual void onRefObjectTaskAboutToBeRemoved(QString taskListName);
  /// The object a reference task stands for is gone: the parameter naming
  /// it is blanked as when its task is removed.
  void onRefObjectCoordDataDestroyed();

protected:
  virtual QVariant displayData(const KxConfigArg *arg, int column) const;
  virtual QVariant rawValueData(const KxConfigArg *arg, int column) const;
  virtual QVariant decorationData(const KxConfigArg *arg, int column) const;
  virtual QVariant toolTipData(const KxConfigArg *arg, int column) const;
  virtual QVariant sizeHintData(const KxConfigArg *arg, int column) const;
  virtual QVariant editData(const KxConfigArg *arg, int column) const;
  virtual QVariant specialArgTypeData(const KxConfigArg *arg, int column) const;
  virtual QVariant macroParamsData(const KxConfigArg *arg, int column) const;
  virtual QVariant nameValueData(const QModelIndex &index) const;
  virtual QVariant precisionData(const KxConfigArg *arg, int column) const;
  virtual QVariant valueDisplayHintData(const KxConfigArg *arg, int column) const;
  virtual QVariant quotedValuesData() const;
  virtual QVariant summaryData() const;
  virtual QVariant ownerRobotIdData() const;
  virtual QVariant robotIdData() const;
  virtual QVariant canRequestDefaultsData() const;
  virtual QVariant listenerTrackingData() const;
  virtual QVariant editableData() const;
  virtual QVariant modifiedData(const KxConfigArg *arg, int column) const;
  virtual QVariant hasListenersData(const KxConfigArg *arg, int column) const;
  virtual QVariant matchedStringsData(const KxConfigArg *arg, int column) const;
  virtual QVariant visibleData(const QModelIndex &index) const;
  virtual QVariant valueEditableData(const QModelIndex &index) const;
  virtual QVariant hasExtraExplanationData(const KxConfigArg *arg, int column) const;
  virtual QVariant whatsThisData(const KxConfigArg *arg, int column) const;
  virtual QVariant parentPathData(const KxConfigArg *arg, int column) const;
  virtual QVariant isBeginnerData(const KxConfigArg *arg, int column) const;
  virtual QVariant userTextData(const KxConfigArg *arg, int column) const;
  virtual QVariant priorityData(const KxConfigArg *arg, int column) const;
  virtual int substituteTextKind(const KxConfigArg *arg) const;
  virtual QString substituteText(const KxConfigArg *arg) const;
  virtual QVariant editorKind(const KxConfigArg *arg, int column) const;
  virtual QVariant textEditorKind(const KxConfigArg *arg) const;
  virtual QVariant intEditorKind(const KxConfigArg *arg) const;
  virtual QVariant boolEditorKind(const KxConfigArg *arg) const;
  virtual QVariant doubleEditorKind(const KxConfigArg *arg) const;
  virtual QVariant llongEditorKind(const KxConfigArg *arg) const;
  virtual QVariant listEditorKind(const KxConfigArg *arg) const;
  virtual QVariant separatorEditorKind(const KxConfigArg *arg) const;
  /// Walks any item model (a proxy too) depth first with the visitor.
  virtual bool visit(QAbstractItemModel *model, KxQArgModelAbstractVisitor *visitor,
                     const QModelIndex &parent);

private:
  void init(int ownerRobotId, int robotId, int mapDataCategory, bool combinedIcons);
  void loadIcons() const;
  void initAlignment();
  void computeAlignment();
  /// Grows the column's record so that n fits; true when it grew.
  bool growAlignment(int column, qint64 n);
  QString valueText(const KxConfigArg *arg) const;
  QVariant defaultText(const KxConfigArg *arg) const;
  QString boundText(const KxConfigArg *arg, bool isMax) const;
  QVariant boundValue(const KxConfigArg *arg, bool isMax) const;
  QVariant alignmentData(const KxConfigArg *arg, int column) const;
  int rowOf(const KxConfigArg *arg) const;
  void initArgTaskModelOwner();
  /// Releases the reference objects of the rows first..last under parent,
  /// so their tasks leave the reference-task model with it knowing.
  void releaseRowReferences(const QModelIndex &parent, int first, int last);
  bool setModelWideData(const QModelIndex &index, const QVariant &value, int role, bool *done);
  bool setValueData(const QModelIndex &index, KxConfigArg *arg, const QVariant &value);
  void blankReference(KxQTaskData *task);
  /// The reference-task model as an untyped pointer (role 289).
  void *argTaskModelPointer() const;
  enum ArgTaskModelField
  {
    ARG_TASK_OWNER_ROBOT_ID,
    ARG_TASK_ROBOT_ID
  };
  /// Passes the owner robot id or the robot id on to the reference-task model.
  void setArgTaskModelData(int value, int field);
  /// Lets the reference object of the edited row follow its new value.
  void updateRefObject(const QModelIndex &index);
  /// The value as the signed 32-bit number alignment records grow with.
  static bool alignmentNumber(const KxConfigArg *arg, qint64 *n);

  // Searching
  struct SearchState;
  void searchRows(const QModelIndex &start, const QString &text, int flags, SearchState *state);
  void searchSections(const QString &text, int flags, SearchState *state);
  void appendNonDefaultDescendants(const QModelIndex &parent, bool check, SearchState *state);
  /// Scans one cell; firstOnly stops at the first hit and reports it.
  bool scanCell(const QModelIndex &index, const QString &text, bool nonDefaultMode, bool check,
                bool firstOnly, SearchState *state);
  static void addMatchIndex(SearchState *state, const QModelIndex &index);
  int depthOf(const QModelIndex &index) const;
  /// The index of the same row in column 0, which holds the children.
  static QModelIndex firstColumn(const QModelIndex &index);

  bool myIsDefaultsRequestable;
  bool myIsListenerTracking;
  bool myIsEditable;
  bool myIsTemplateMode;
  int myOwnerRobotId;
  int myRobotId;
  int myMapDataCategory;
  /// The robot's map data (a KxQMapData).
  QPointer<QObject> myMapData;
  NumericAlignmentType myAlignment[COLUMN_COUNT];
  std::list<KxConfigArg> myArgs;
  KxQTaskModel *myArgTaskModel;
  QList<QObject *> myListeners;
  bool myHasCombinedIcons;
  /// Made on the first decoration request: a model is made for every task,
  /// most never shown.
  struct Icons
  {
    QPixmap priority[6];
    QPixmap restart[5];
    QPixmap combined[30];
  };
  mutable std::unique_ptr<Icons> myIcons;
  /// The first column's heading once set; translated when shown until then.
  QString myHeaderText;
  bool myIsHeaderTextSet;
};

Q_DECLARE_METATYPE(KxQArgModel::NumericAlignmentType)

#endif // KXQARGMODEL_H
