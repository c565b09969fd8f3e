#ifndef FWEEDITBOXMAPITEM_H
#define FWEEDITBOXMAPITEM_H

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class FWECommand;
class FWECoordEdit;
class FWEEditWidgetMapItem;
class FWEUndoStack;
class KxQArgTreeView;
class KxQCheckBox;
class KxQComboBox;
class KxQCoordDataSubject;
class KxQDegreesSpinBox;
class KxQLineEdit;
class KxQMap;
class KxQMapData;
class KxQMapViewWidget;
class KxQScrollLabel;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSplitter;
class QUndoCommand;

/// The property box of one map object, or of one field of several objects
/// of a type (bulk edit): name, type, description and parameters in a grid
/// of labelled rows. It follows the object while it changes, previews each
/// complete and valid change on a stack of its own, and applies the edit
/// as one undo step on the active window's stack, or takes it all back.
/// The boxes of lines, poses, rectangles and groups add their own rows.
class FWEEditBoxMapItem : public QWidget
{
  Q_OBJECT

public:
  /// The field a bulk edit changes; NONE in a single edit.
  enum BulkEditField
  {
    NONE = 0,
    DESCRIPTION = 1,
    HEADING = 2,
    X = 3,
    Y = 4,
    SIZE = 5,
    PARAMS = 6
  };

  FWEEditBoxMapItem(KxQCoordDataSubject *subject, KxQMapViewWidget *mapView,
                    FWEUndoStack *undoStack, QWidget *parent, FWEEditWidgetMapItem *editWidget,
                    bool hasTypeRow, bool hasNameRow, bool hasDescRow, bool hasStretchRow);
  ~FWEEditBoxMapItem() override;

  /// A single edit of the subject; null empties the box.
  virtual void setSubject(KxQCoordDataSubject *subject);
  virtual KxQCoordDataSubject *subject();
  virtual void setEditEnabled(bool isEnabled);
  /// A bulk edit: shown is the object whose values the box shows, subjects
  /// every object to change.
  virtual void setMultiEdit(KxQCoordDataSubject *shown,
                            const QList<KxQCoordDataSubject *> &subjects, int field,
                            const QString &paramName);
  /// True when the edit was applied or there was nothing to do; false
  /// keeps the edit open.
  virtual bool apply();
  /// Takes back every preview.
  virtual void cancel();
  virtual bool isValid();
  virtual void setInitialFocus();
  virtual bool validate(QString *errorText);
  virtual bool validateParams(bool isShowError);
  virtual void addEditCommands(FWEUndoStack *undoStack);
  virtual void clearFields();
  virtual bool isEdited();

  bool isMultiEdit() const { return myIsMultiEdit; }
  int bulkEditField() const { return myBulkEditField; }
  QString bulkParamName() const { return myBulkParamName; }
  FWEEditWidgetMapItem *editWidget() const { return myEditWidget; }
  FWEUndoStack *previewStack() const { return myPreviewStack; }
  FWEUndoStack *paramUndoStack() const;
  KxQLineEdit *nameEdit() const { return myNameEdit; }
  KxQLineEdit *descEdit() const { return myDescEdit; }
  KxQComboBox *typeCombo() const { return myTypeCombo; }
  KxQArgTreeView *paramTreeView() const { return myParamTreeView; }
  QStringList displayedSiblings() const { return myDisplayedSiblings; }
  /// The objects a bulk edit changes (null where one has gone).
  QList<KxQCoordDataSubject *> bulkSubjects() const;

signals:
  void editedChanged();
  void validChanged(bool isValid);

public slots:
  virtual void handleSubjectChanged();
  virtual void handleNameTextChanged(const QString &text);
  virtual void handlePositionTextChanged(const QString &text);
  virtual void handleHeadingTextChanged(const QString &text);
  virtual void handleInterimChanges();
  virtual void handleEdited();
  virtual void handleTypeSelected(int index);
  void handleFilePathNameChanged(const QString &newFilePathName, const QString &oldFilePathName);
  virtual void onCurrentParamChanged(const QModelIndex &current, const QModelIndex &previous);

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

  virtual void doSetSubject(KxQCoordDataSubject *subject);
  virtual void doChangeType(const QString &newType, int index);
  virtual void setValid(bool isValid);
  virtual void addBulkEditCommands(FWEUndoStack *undoStack);
  virtual QGridLayout *gridLayout();
  virtual KxQMapViewWidget *mapView();
  virtual KxQMap *map();
  virtual KxQMapData *mapData();
  virtual void addPointRow(const QString &text, FWECoordEdit **xEdit, FWECoordEdit **yEdit);
  virtual void addHeadingRow(const QString &text, KxQCheckBox **checkBox,
                             KxQDegreesSpinBox **spinBox, bool hasCheckBox);
  virtual void addComboRow(const QString &text, KxQComboBox **comboBox, bool isEditable);
  virtual void addDegreesRow(const QString &text, KxQDegreesSpinBox **spinBox);
  virtual void addParamTree();
  virtual void addStretchRow();
  virtual void addSpacingRow();
  virtual bool isLineEditEmpty(QLineEdit *lineEdit);
  virtual void setCoord(FWECoordEdit *edit, int mm);
  virtual int coord(FWECoordEdit *edit, bool *ok);
  /// Whether every field is entered (else emptyText) and holds a valid
  /// coordinate (else the field's entry of badTexts, with its text).
  bool validateCoords(const QList<FWECoordEdit *> &edits, const QString &emptyText,
                      const QStringList &badTexts, QString *errorText);

  // The Position row (X and Y) of a box whose item stands at one point.
  /// Shows the point; while connected only a coordinate that changed.
  void showPosition(FWECoordEdit *xEdit, FWECoordEdit *yEdit, int x, int y, int *lastX, int *lastY);
  bool validatePosition(FWECoordEdit *xEdit, FWECoordEdit *yEdit, QString *errorText);
  /// Pushes a SetX and a SetY command for each coordinate the user changed.
  template <class SetX, class SetY, class Data>
  void addPositionCommands(FWEUndoStack *undoStack, Data *data, FWECoordEdit *xEdit,
                           FWECoordEdit *yEdit);
  /// The coordinate of a bulk edit of X or Y (ok false for another field).
  int bulkPosition(FWECoordEdit *xEdit, FWECoordEdit *yEdit, bool *ok);

  /// Empties the fields and takes the focus from them.
  static void clearEdits(const QList<QLineEdit *> &edits);
  /// Empties and disables the type combo box.
  void clearTypeCombo();
  static void pushCommand(FWEUndoStack *undoStack, QUndoCommand *command);
  virtual void setNumber(QLineEdit *lineEdit, double number);
  virtual double number(QLineEdit *lineEdit);
  virtual int findType(const QString &type);
  virtual void updateTypeCombo(KxQCoordDataSubject *subject);
  virtual FWECommand *createSetTypeCommand(KxQMap *map, KxQCoordDataSubject *subject,
                                           const QString &newType);

  /// The interim changes of a field that lost the focus.
  virtual void handleInterimChanges(QObject *sender);
  /// Whether the box is still taking in a new subject (fields not yet
  /// connected to it).
  bool isConnected() const { return myIsConnected; }
  bool isUpdating() const { return myIsUpdating; }
  bool isApplying() const { return myIsApplying; }
  bool isTypeChanged() const { return myIsTypeChanged; }
  /// Watches the field's loss of focus for interim changes.
  void watchFocusOut(QWidget *field);
  /// A warning box over the main window.
  /// False when this box went while the warning was up.
  bool showWarning(const QString &text);
  void setUpdating(bool isUpdating) { myIsUpdating = isUpdating; }
  void setApplying(bool isApplying) { myIsApplying = isApplying; }
  void setWarningShown(bool isShown) { myIsWarningShown = isShown; }
  /// Sets the edited flag without announcing it.
  void setEditedFlag(bool isEdited) { myIsEdited = isEdited; }

  QPointer<KxQCoordDataSubject> mySubjectPtr;
  QPointer<KxQMapViewWidget> myMapViewPtr;
  FWEUndoStack *myPreviewStack;
  KxQComboBox *myTypeCombo;
  KxQLineEdit *myNameEdit;
  KxQLineEdit *myDescEdit;
  QLabel *myDescLabel;
  QStringList myDisplayedSiblings;

private:
  /// The types the subject may change to: the siblings of its type under
  /// the same parent type that are offered, by display text.
  void fillTypeList(KxQCoordDataSubject *subject);
  void setParamAreaVisible(bool isVisible);
  void setUpParamTree();
  void saveColumnWidths();
  void saveSplitterSizes();
  void undoPreviews();
  bool hasTasks();

  FWEEditWidgetMapItem *myEditWidget;
  bool myIsMultiEdit;
  int myBulkEditField;
  QString myBulkParamName;
  QList<QPointer<KxQCoordDataSubject>> myBulkSubjects;
  bool myIsConnected;
  bool myIsEdited;
  bool myIsNameTyped;
  bool myIsUpdating;
  bool myIsValid;
  bool myIsWarningShown;
  QGridLayout *myGridLayout;
  QLabel *myNameLabel;
  QSplitter *myParamSplitter;
  QLabel *myParamLabel;
  QFrame *myParamHelpFrame;
  QPointer<FWEUndoStack> myUndoStackPtr;
  KxQArgTreeView *myParamTreeView;
  int myRemoteRobotId;
  int myLocalRobotId;
  QLabel *myHelpTitleLabel;
  KxQScrollLabel *myHelpText;
  QMap<QString, QList<int>> myColumnWidths;
  QString myParentType;
  bool myIsTypeChanged;
  bool myIsTaskDiffConfirmed;
  bool myIsParamDiffConfirmed;
  bool myIsApplying;
  QMap<QString, QList<int>> mySplitterSizes;
};

template <class SetX, class SetY, class Data>
void FWEEditBoxMapItem::addPositionCommands(FWEUndoStack *undoStack, Data *data,
                                            FWECoordEdit *xEdit, FWECoordEdit *yEdit)
{
  bool ok = false;
  const int x = coord(xEdit, &ok);
  if (ok && x != data->x())
    pushCommand(undoStack, new SetX(map(), data, x));
  const int y = coord(yEdit, &ok);
  if (ok && y != data->y())
    pushCommand(undoStack, new SetY(map(), data, y));
}

#endif // FWEEDITBOXMAPITEM_H
