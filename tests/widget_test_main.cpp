// Runs GoogleTest inside the application object, on Qt's offscreen platform
// unless the caller chose another, with a private runtime folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <string>

#include "toolkit/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  }
  std::string runtime = "/tmp/tetrad-test-XXXXXX";
  const bool ownRuntime = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && mkdtemp(runtime.data());
  if (ownRuntime) qputenv("XDG_RUNTIME_DIR", QByteArray(runtime.c_str()));
  testing::InitGoogleTest(&argc, argv);
  int result = 0;
  {
    TApplication application(argc, argv);
    result = RUN_ALL_TESTS();
  }
  if (ownRuntime) rmdir(runtime.c_str());
  return result;
}
