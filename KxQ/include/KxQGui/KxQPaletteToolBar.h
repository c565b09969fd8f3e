#ifndef KXQPALETTETOOLBAR_H
#define KXQPALETTETOOLBAR_H

#include "KxQCore/KxQSystemEventFunctorImpl.h"

#include <QDockWidget>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>

class KxQToolButton;
class QTimer;
class QToolButton;

/// A small floating dock window of tool buttons that re-emits its key
/// presses, key releases and focus changes, and hands the keyboard focus
/// to one child widget whenever it is clicked.
class KxQPaletteToolBar : public QDockWidget, public KxQSystemEventFunctorImpl
{
  Q_OBJECT

public:
  KxQPaletteToolBar(const QString &name, QMainWindow *mainWindow, QWidget *parent);
  ~KxQPaletteToolBar() override;

  bool isAutoRepeat() override;
  /// The name given at construction (for the owner).
  QString name() const { return myName; }
  /// Every button added, in the order added.
  QList<QToolButton *> toolButtons() const;
  /// Whether the button of that index was hidden when it was added.
  bool isAddedHidden(int index) const;

  virtual void addToolButton(QToolButton *button);
  virtual KxQToolButton *createToolButton(const QString &iconFileName, const QString &iconDirectory,
                                          const QString &text, const QString &toolTip,
                                          QObject *receiver, const char *member);
  virtual KxQToolButton *createToggleButton(const QString &iconFileName,
                                            const QString &iconDirectory, const QString &text,
                                            const QString &toolTip, QObject *receiver,
                                            const char *member);
  virtual KxQToolButton *createAutoRepeatButton(const QString &iconFileName,
                                                const QString &iconDirectory, const QString &text,
                                                const QString &toolTip, QObject *receiver,
                                                const char *member);
  /// The window whose tool button style the buttons follow; may be null.
  QMainWindow *mainWindow() const { return myMainWindow.data(); }
  /// The child that holds the keyboard focus for the palette; none here.
  virtual QWidget *keyFocusWidget();
  /// Shows the palette. Until the user moves it, and whenever it lies on no
  /// screen, it opens beside the window it belongs to: right of the window's top
  /// right corner, else left of its top left corner, else under its right
  /// end (below its top-level window); where the screen has room on no side,
  /// inside the top right corner of free (a part of the window with no
  /// controls, such as its map) when given, else just inside the window where
  /// the screen ends; always inside the screen. While it shows, it is placed
  /// again the same way whenever the window moves or changes size (its
  /// top-level window maximised or restored among them); once the user has
  /// moved it, it stays where the user put it.
  void openBeside(QWidget *window, QWidget *free = nullptr);
  /// A main window's dock: opened beside window when it is a palette
  /// (beside fallback when window is null), shown otherwise.
  static void openBeside(QDockWidget *bar, QWidget *window, QWidget *fallback,
                         QWidget *free = nullptr);

public slots:
  virtual void dock();

signals:
  void keyPressed(const QString &text, int state, int key);
  void keyReleased(const QString &text, int state, int key);
  void focusChanged(bool hasFocus);

protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  struct ButtonEntry
  {
    QPointer<QToolButton> button;
    bool first = false;
    bool isHiddenAtAdd = false;
    bool third = true;
  };

  KxQToolButton *makeButton(const QString &iconFileName, const QString &iconDirectory,
                            const QString &text, const QString &toolTip, QObject *receiver,
                            const char *member, bool isToggle);

  /// Places the palette beside myOwner (see openBeside).
  void placeBeside();
  /// Watches the geometry of myOwner, myFree and the widgets holding them.
  void watchOwner();
  /// Places the palette again after its window's geometry changed, unless
  /// it is hidden, docked or was moved by the user.
  void followOwner();

  bool myIsAutoRepeat;
  bool myIsPlaced = false;
  /// Where it was placed last; a palette found elsewhere was moved by hand.
  QPoint myPlacedAt;
  /// The window it was opened beside, and that window's free part.
  QPointer<QWidget> myOwner;
  QPointer<QWidget> myFree;
  /// Whose moves and resizes move the owner or its free part on the screen.
  QList<QPointer<QWidget>> myWatched;
  /// Gathers a burst of geometry changes (a maximise resizes each widget
  /// down to the map) into one placement once the layouts have settled.
  QTimer *myFollowTimer;
  QString myName;
  QList<ButtonEntry> myButtons;
  QPointer<QMainWindow> myMainWindow;
};

#endif // KXQPALETTETOOLBAR_H
