// Run whole, the program holds every suite's application in one process:
// after each suite its process-wide objects go, bound as they are to the
// environment the suite made, and the next suite makes its own, as in a
// process of its own (kxqtest::addSuiteReset).
#include "FWEClient/FWERobotRestartManager.h"
#include "FWEClient/FWEToolkitInitializer.h"
#include "FWECore/FWEFileHistoryUserPrefs.h"
#include "FWEGui/FWEMainWindow.h"
#include "fwtesting/qt/KxQSuiteReset.h"
#include "fwtesting/qt/KxQTestUtil.h"

namespace fwe_suite_reset
{
void dropApplication()
{
  // Its edit windows go with it, unasked: the suite's quit closed it, or the
  // suite is over.
  if (FWEMainWindow *main = FWEMainWindow::existingIt())
    main->deleteLater();
  kxqtest::flushEvents();
  FWERobotRestartManager::dropIt();
  FWEToolkitInitializer::dropIt();
  FWEFileHistoryUserPrefs::dropIt();
  kxqtest::flushEvents();
}

[[maybe_unused]] const bool ourIsAdded = (kxqtest::addSuiteReset(&dropApplication), true);
} // namespace fwe_suite_reset
