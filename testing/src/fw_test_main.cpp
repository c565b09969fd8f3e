// Test entry point of the programs without Qt: GoogleTest's tests, failing
// where the filter names no test of the program (fwtesting/TestMain.h).
#include "fwtesting/TestMain.h"

int main(int argc, char **argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  return fwtest::runSelectedTests();
}
