#ifndef KXQMAPCOORDITEM_H
#define KXQMAPCOORDITEM_H

#include "KxQMap/KxQMapItem.h"

#include <QList>
#include <QPen>
#include <QPointer>

class KxQCoordDataSubject;
class KxQMapItemUserPrefs;

/// A map item bound to one coordinate data subject: the subject and its
/// life cycle, the item preferences with the three colours taken from
/// them, the shape id and cloning from a prototype.
class KxQMapCoordItem : public KxQMapItem
{
  Q_OBJECT

public:
  /// Given prefs are followed at once; subclasses connect the subject.
  KxQMapCoordItem(KxQCoordDataSubject *subject, KxQMapItemUserPrefs *prefs, KxQMap *map,
                  int layerId, bool isLazySubjectUpdate);
  ~KxQMapCoordItem() override;

  /// Number of live coordinate items.
  static int coordItemCount();

  void paintWithState(KxQMapView *view, const KxQDoubleRect &rect, QPainter *painter,
                      int level) override;
  using KxQMapItem::isVisible;
  /// For a per-view item, whether view is one of its views.
  bool isVisible(KxQMapView *view) override;
  /// Showing a type that is "AlwaysOff" is refused.
  void setVisible(bool isVisible) override;
  QString type() override;
  QString tag() override;
  QColor color() override;
  void setColor(QColor color) override;
  void setGroupItem(QObject *item) override;
  /// The subject's bounds.
  void calcBoundingRect() override;

  /// The shape of the concrete class; null here.
  virtual QString shapeId();
  virtual KxQCoordDataSubject *subject();
  /// The item that really draws: this one (proxies answer the item they
  /// wrap).
  virtual KxQMapCoordItem *realMapItem();
  virtual QObject *groupItem();
  virtual void setSecondaryColor(QColor color);
  virtual void setTertiaryColor(QColor color);
  virtual void setColors(QColor color, QColor secondaryColor, QColor tertiaryColor);
  virtual bool hasToolTipText();
  virtual bool isToolTipShown();
  virtual QString toolTipText();
  virtual void setToolTipEnabled(bool isEnabled);
  virtual KxQMapItemUserPrefs *prefs();
  virtual void setPrefs(KxQMapItemUserPrefs *prefs);
  /// A new item of the same class bound to subject (a copy of this item's
  /// subject when null); owned by the caller.
  virtual KxQMapCoordItem *clone(KxQCoordDataSubject *subject) = 0;
  /// Draws a sample of the shape centred on center.
  virtual void drawShape(const QPointF &center, double width, int pixelWidth, QPainter *painter,
                         int level, int renderHint);
  virtual bool isPerViewVisible();
  virtual void setPerViewVisible(bool isPerViewVisible);
  /// Shows or hides the item in one view (per-view items only).
  virtual bool setVisibleInView(KxQMapView *view, bool isVisible);
  virtual bool isLazySubjectUpdate();
  virtual void connectSubject();
  /// Copies what the item draws out of its subject.
  virtual void updateFromSubject();
  virtual void copyStateTo(KxQMapCoordItem *target);

  QColor secondaryColor() const { return mySecondaryColor; }
  QColor tertiaryColor() const { return myTertiaryColor; }

  /// Level 1 draws in map units (width x 80), the others cosmetic pixels.
  static QPen createPen(int level, const QColor &color, int width, Qt::PenStyle style);
  /// As createPen, keeping the fraction of width x 80.
  static QPen createPen(int level, const QColor &color, double width, Qt::PenStyle style);
  /// A brush of the colour and style; asked again, the same brush.
  static QBrush createBrush(const QColor &color, Qt::BrushStyle style);

signals:
  void prefsChanged();

public slots:
  virtual void handleDataInitialized();
  virtual void handleSubjectChanged();
  virtual void handleDataDestroyed();
  virtual void handlePrefsChanged();

protected:
  /// The subject to bind a clone to: the given one, else a copy of ours.
  KxQCoordDataSubject *cloneSubject(KxQCoordDataSubject *subject);
  /// Finishes a clone: a copied subject goes with the clone, state copied,
  /// subject connected.
  KxQMapCoordItem *finishClone(KxQMapCoordItem *copy, KxQCoordDataSubject *bound,
                               KxQCoordDataSubject *given);
  /// The subject for a clone that needs subjects of one kind: null when the
  /// given one (or the copy of ours, then dropped) is of another kind.
  template <class Data>
  KxQCoordDataSubject *cloneSubjectOfKind(KxQCoordDataSubject *subject)
  {
    KxQCoordDataSubject *bound = cloneSubject(subject);
    if (qobject_cast<Data *>(bound) != nullptr)
      return bound;
    dropClonedSubject(bound, subject);
    return nullptr;
  }
  /// Deletes a subject copied for a clone that is not made.
  void dropClonedSubject(KxQCoordDataSubject *bound, KxQCoordDataSubject *given);
  /// The clone of an item class constructed like the family defaults.
  template <class Item>
  KxQMapCoordItem *cloneAs(KxQCoordDataSubject *subject)
  {
    KxQCoordDataSubject *bound = cloneSubject(subject);
    return finishClone(new Item(bound, myPrefs, nullptr, myLayerId, myIsLazySubjectUpdate), bound,
                       subject);
  }

  KxQCoordDataSubject *mySubject;
  KxQMapItemUserPrefs *myPrefs;
  /// Dropped by itself: the prefs are shared by every item of a map, and
  /// finding one receiver among all their connections costs as many steps.
  QMetaObject::Connection myPrefsConnection;
  bool myIsLazySubjectUpdate;
  /// The subject's destroyed() and subjectChanged() are connected to this
  /// item: each constructor layer and clone step binds the subject again,
  /// and the connections are made once.
  bool myIsSubjectBound = false;
  bool myIsSubjectChangeConnected = false;
  /// initialized() is connected to this item, to be dropped when it comes.
  bool myIsInitializedWatched = false;
  bool myIsToolTipEnabled;
  QPointer<QObject> myGroupItemPtr;
  bool myIsPerViewVisible = false;
  QList<QPointer<QObject>> *myViewObjectPtrList = nullptr;
  QColor myColor;
  QColor mySecondaryColor;
  QColor myTertiaryColor;
};

#endif // KXQMAPCOORDITEM_H
