// Runs GoogleTest inside the application object, with the test platform, on
// Qt's offscreen platform unless the caller chose another, with a private
// runtime folder. A modal box that no one answers fails the running test
// within seconds, naming the box, instead of leaving it waiting for a click
// until CTest's timeout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>
#include <cstdlib>
#include <memory>
#include <string>

#include "test_platform.h"
#include "toolkit/application.h"

namespace {
testsupport::TestPlatform* gPlatform = nullptr;

// Watches for a modal box left up: every box a test expects is answered at
// once (BoxCloser, or the test's own timer), so one still up after a few
// seconds is one the test did not expect, and its nested event loop would
// otherwise wait for ever. The box is named in a failure of the running
// test and then answered, so that the run goes on.
class UnansweredBoxGuard {
 public:
  static constexpr int kPatienceMs = 3000;

  UnansweredBoxGuard() {
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start();
  }

 private:
  void look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
      seen_ = nullptr;
      return;
    }
    if (box != seen_) {
      seen_ = box;
      since_.start();
      return;
    }
    if (since_.elapsed() < kPatienceMs) return;
    ADD_FAILURE() << "a modal box stayed up unanswered for " << kPatienceMs
                  << " ms, the test waiting for it to close: caption \""
                  << box->windowTitle().toStdString() << "\", text \"" << box->text().toStdString()
                  << "\"";
    seen_ = nullptr;
    box->accept();
  }

  QTimer timer_;
  QPointer<QMessageBox> seen_;
  QElapsedTimer since_;
};

}  // namespace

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
    const UnansweredBoxGuard guard;
    result = RUN_ALL_TESTS();
  }
  if (ownRuntime) rmdir(runtime.c_str());
  return result;
}
