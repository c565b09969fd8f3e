#include "KxQMap/KxQMapDefaultPrototypesRobot.h"

#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapCamera.h"
#include "KxQMap/KxQMapItemUserPrefs.h"
#include "KxQMap/KxQMapPolyLine.h"
#include "KxQMap/KxQMapPolyPoints.h"
#include "KxQMap/KxQMapPrototypeMgr.h"
#include "KxQMap/KxQMapRobot.h"
#include "KxQMap/KxQMapRobotMainStatusProxy.h"
#include "KxQRobot/KxQCameraData.h"
#include "KxQRobot/KxQRobotAuxPolyData.h"
#include "KxQRobot/KxQRobotData.h"

#include <QtDebug>

namespace
{
const char *const UNIT = "KxQMap/KxQMapDefaultPrototypesRobot";
} // namespace

KxQMapDefaultPrototypesRobot::KxQMapDefaultPrototypesRobot() : KxQMapDefaultPrototypes(nullptr) {}

KxQMapDefaultPrototypesRobot::~KxQMapDefaultPrototypesRobot() {}

void KxQMapDefaultPrototypesRobot::registerDefaults(KxQMapPrototypeMgr *mgr)
{
  if (!KXQ_ASSERT_TEXT(mgr != nullptr, "prototypeMgr != NULL", UNIT))
    return;
  bool ok = true;
  auto reg = [&](const QString &type, KxQMapItem *item, KxQCoordDataSubject *subject,
                 const QString &display)
  {
    ok = mgr->registerType(type, item, subject, display, QString(), QString(),
                           KxQMapPrototypeMgr::DEFAULT_ON, false, true, false, true, QString(),
                           QString()) &&
         ok;
  };

  {
    auto *prefs = new KxQMapItemUserPrefs(QStringLiteral("robot"), QColor(204, 0, 0), Qt::black,
                                          500, false, mgr);
    auto *data = new KxQRobotData(0, nullptr);
    auto *robot = new KxQMapRobot(data, prefs, nullptr, 50);
    auto *item = new KxQMapRobotMainStatusProxy(data, robot, nullptr, 50);
    delete robot;
    item->setEditable(true);
    reg(QStringLiteral("robot"), item, data, tr("Robot"));
  }
  {
    const QColor grey(204, 204, 204);
    auto *prefs = new KxQMapItemUserPrefs(QStringLiteral("camera"), grey, grey, 1, false, mgr);
    auto *data = new KxQCameraData(0, QString(""), nullptr);
    auto *item = new KxQMapCamera(data, prefs, nullptr, 51);
    item->setEditable(false);
    item->setToolTipEnabled(false);
    reg(QStringLiteral("camera"), item, data, tr("Camera"));
  }
  {
    const QColor blue(0, 153, 255);
    auto *prefs = new KxQMapItemUserPrefs(QStringLiteral("path"), blue, blue, 2, false, mgr);
    auto *data = new KxQRobotAuxPolyData(0, nullptr);
    auto *item = new KxQMapPolyLine(data, prefs, nullptr, 35);
    item->setStartAtRobot(true);
    item->setEditable(false);
    item->setToolTipEnabled(false);
    reg(QStringLiteral("path"), item, data, tr("Path"));
  }
  {
    const QColor mauve(204, 153, 204);
    auto *prefs =
        new KxQMapItemUserPrefs(QStringLiteral("localization"), mauve, mauve, 1, false, mgr);
    auto *data = new KxQRobotAuxPolyData(0, nullptr);
    auto *item = new KxQMapPolyPoints(data, prefs, nullptr, 70);
    item->setEditable(false);
    item->setToolTipEnabled(false);
    reg(QStringLiteral("localization"), item, data, tr("Localization"));
  }
  if (!ok)
    qDebug("KxQMapDefaultPrototypesRobot::registerDefaults() error occurred");
}
