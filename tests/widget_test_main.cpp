// Runs GoogleTest inside the application object, with the test platform, on
// Qt's offscreen platform unless the caller chose another, with a private
// runtime folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>
#include <memory>
#include <string>

#include "test_platform.h"
#include "toolkit/application.h"

namespace {
testsupport::TestPlatform* gPlatform = nullptr;
}

testsupport::TestPlatform& testsupport::platform() { return *gPlatform; }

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
    auto platform = std::make_unique<testsupport::TestPlatform>();
    gPlatform = platform.get();
    TApplication application(argc, argv, std::move(platform));
    result = RUN_ALL_TESTS();
  }
  if (ownRuntime) rmdir(runtime.c_str());
  return result;
}
