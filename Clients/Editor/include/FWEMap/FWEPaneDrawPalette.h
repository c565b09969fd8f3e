#ifndef FWEPANEDRAWPALETTE_H
#define FWEPANEDRAWPALETTE_H

#include "FWEWidgets/FWEMainSplitterPane.h"
#include "KxQGui/KxQHasToolButtons.h"

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QVector>

class FWEActionsDraw;
class FWEEditMapWindow;
class QAction;
class QActionGroup;
class QGridLayout;
class QMenu;
class QShowEvent;
class QToolButton;

/// The "Draw" tab of a map window: a grid of large buttons for selecting,
/// snapping, erasing, cutting and drawing each object family. A family
/// button carries a menu of the sub-types the map registers for it; the
/// family buttons of Location, Boundary, Sector and CairnGroup show only
/// once the map offers something of their family.
class FWEPaneDrawPalette : public FWEMainSplitterPane, public KxQHasToolButtons
{
  Q_OBJECT

public:
  enum
  {
    POPUP_COUNT = 8
  };

  FWEPaneDrawPalette(QWidget *mapWindow, QWidget *parent);
  ~FWEPaneDrawPalette() override;

  FWEEditMapWindow *mapWindow() const;

  virtual QToolButton *addButton(QAction *action, int row, int col);
  virtual bool isButtonEnabled(int index);
  /// The object type of a popup index; null for the eraser and bad indexes.
  virtual QString popupType(int popup);
  virtual bool isTypeExcluded(const QString &type);
  virtual int buttonIndexOfPopup(int popup);
  virtual void layoutButtons(int columnCount);

  QMenu *popup(int popup) const;
  QToolButton *popupButton(int popup) const;
  /// The buttons in the grid, row by row.
  QVector<QToolButton *> gridButtons() const { return myGridButtons; }
  int columnCount() const { return myColumnCount; }

  // Tool-button table
  int buttonCount() override;
  QPixmap buttonPixmap(int index) override;
  QString buttonText(int index) override;
  bool isButtonCustomizable(int index) override;
  bool isButtonVisible(int index) override;
  bool isButtonHiddenByUser(int index) override;
  bool isButtonHiddenByApp(int index) override;
  void setButtonVisible(int index, bool isVisible) override;
  void setButtonHiddenByUser(int index, bool isHidden) override;
  void setButtonHiddenByApp(int index, bool isHidden) override;
  void setButtonCustomizable(int index, bool isCustomizable) override;
  void updateSeparators() override;
  void readState() override;
  void saveState() override;

public slots:
  void setInitialFocus() override;
  virtual void handleEditWindowActivated(QWidget *w);
  virtual void setButtonEnabled(int index, bool isEnabled);
  /// Rebuilds the family buttons and their sub-type menus from the map's
  /// type registry.
  virtual void updateButtonPopups();

protected slots:
  virtual void handleTypesPopupTriggered(QAction *action);
  virtual void handleContextMenuRequested(const QPoint &pt);
  virtual void handleAddItemModeChanged(const QString &type, bool isActive);
  virtual void handleRegisteredTypeChange(const QString &type, bool isRegistered);
  virtual void handleMapDataSet();

protected:
  virtual QMenu *createEraserSizeMenu(FWEActionsDraw *drawActions);
  virtual QMenu *createTypesPopup();
  virtual void setButtonMenu(QMenu *menu, QToolButton *btn);
  virtual void attachPopup(int popup);
  virtual void registerButton(QWidget *widget, QAction *action);
  void showEvent(QShowEvent *event) override;

private:
  bool isIndexValid(int index) const;
  void disconnectFromWindow();

  QWidget *myPalette = nullptr;
  QGridLayout *myLayout = nullptr;
  int myColumnCount = 2;
  QMenu *myPopups[POPUP_COUNT] = {};
  QToolButton *myPopupButtons[POPUP_COUNT] = {};
  QActionGroup *myPopupActionGroups[POPUP_COUNT] = {};
  QVector<QWidget *> myButtons;
  QVector<QToolButton *> myGridButtons;
  QVector<QAction *> myButtonActions;
  QVector<QPixmap> myButtonPixmaps;
  QVector<QString> myButtonTexts;
  QList<bool> myIsUserHidden;
  QList<bool> myIsHidden;
  QList<bool> myIsCustomizable;
  bool myIsConnected = false;
};

#endif // FWEPANEDRAWPALETTE_H
