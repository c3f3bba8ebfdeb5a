#include "toolkit/application.h"

#include <QApplication>
#include <QWidget>
#include <array>

#include "toolkit/appearance.h"
#include "toolkit/application_core.h"
#include "toolkit/core/text_rules.h"
#include "toolkit/error_box.h"
#include "toolkit/form_window.h"
#include "toolkit/protected_call.h"

TApplication* Application = nullptr;

namespace toolkit {

namespace {

// Qt parses argv for options of its own; it gets the program's name only.
char* programNameOnly(int argc, char** argv) {
  static char fallback[] = "tetrad";
  return argc > 0 && argv && argv[0] ? argv[0] : fallback;
}

int gQtArgc = 1;
std::array<char*, 2> gQtArgv{};

}  // namespace

}  // namespace toolkit

TApplication::TApplication(int argc, char** argv, std::unique_ptr<toolkit::Platform> platform)
    : TComponent(nullptr, "Application") {
  toolkit::gQtArgv = {toolkit::programNameOnly(argc, argv), nullptr};
  toolkit::gQtArgc = 1;
  core_ = std::make_unique<toolkit::ApplicationCore>(toolkit::gQtArgc, toolkit::gQtArgv.data(),
                                                     std::move(platform));
  toolkit::Platform& desktop = core_->platform();
  title_ = toolkit::titleFromExecutablePath(desktop.executablePath());
  // The title is the application's name on this desktop (window class and
  // taskbar grouping); it is never added to a window's caption.
  QCoreApplication::setApplicationName(QString::fromStdString(title_));
  QGuiApplication::setDesktopFileName(QStringLiteral("tetrad"));
  QApplication::setWindowIcon(toolkit::storedIcon(QStringLiteral("MAINICON")));
  toolkit::setExceptionHandler([this](const std::exception_ptr& e) { handleException(e); });
  desktop.watchTerminationSignals([this] { terminate(); });
  desktop.keepStartupDensity([](double ratio) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* form = dynamic_cast<toolkit::FormWindow*>(window)) {
        form->keepSizeThroughDensityChange(ratio);
      }
    }
  });
  desktop.followColourScheme();
  Application = this;
}

TApplication::~TApplication() {
  // Forms go first, while the Qt application they need still exists.
  destroyComponents();
  toolkit::setExceptionHandler(nullptr);
  Application = nullptr;
}

void TApplication::initialize() {}

void TApplication::adoptForm(TForm& form) {
  // Panels and docks that label a window by its icon name show the title,
  // as the taskbar does; a blank where it is empty, so that they show
  // neither the caption nor the file's name.
  toolkit::Platform& desktop = core_->platform();
  desktop.setIconName(form.window(), title_.empty() ? " " : title_);
  desktop.setLegacyTitle(form.window());
  if (mainForm_) return;
  mainForm_ = &form;
  form.onClosed = [this] { terminate(); };
}

void TApplication::componentLeaving(TComponent& component) {
  if (mainForm_ == &component) mainForm_ = nullptr;
}

void TApplication::run() {
  if (!mainForm_) return;
  QWidget& window = mainForm_->window();
  switch (core_->platform().startupShowCommand()) {
    case toolkit::ShowCommand::Maximized:
      window.showMaximized();
      break;
    case toolkit::ShowCommand::Minimized:
      window.showMinimized();
      break;
    case toolkit::ShowCommand::AsDefined:
      mainForm_->show();
      break;
  }
  QApplication::exec();
}

void TApplication::terminate() { QCoreApplication::exit(0); }

void TApplication::showException(const Exception& e) {
  toolkit::showErrorBox(title_, toolkit::errorBoxText(e.message()));
}

void TApplication::handleException(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const EAbort&) {
  } catch (const Exception& error) {
    showException(error);
  } catch (const std::exception& error) {
    toolkit::showErrorBox(toolkit::kForeignErrorCaption, error.what());
  } catch (...) {
    toolkit::showErrorBox(toolkit::kForeignErrorCaption, toolkit::kUnknownErrorText);
  }
}
