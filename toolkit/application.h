// The application object: one per process, owner of the forms. It runs the
// event loop, shows every exception that escapes the handling of an event in
// the error box, and ends the program when its main form closes or a
// termination signal arrives. Event delivery itself is the event core's.
#pragma once

#include <exception>
#include <memory>
#include <new>
#include <string>

#include "toolkit/component.h"
#include "toolkit/exceptions.h"
#include "toolkit/form.h"
#include "toolkit/platform.h"

namespace toolkit {
class ApplicationCore;
}

class TApplication final : public TComponent {
 public:
  // Hands Qt only the program's name: the command line means nothing here.
  // `platform` answers the toolkit's questions of the desktop.
  TApplication(int argc, char** argv,
               std::unique_ptr<toolkit::Platform> platform = std::make_unique<toolkit::Platform>());
  ~TApplication() override;

  void initialize();

  // Creates a form owned by the application. `reference` holds the new form
  // while it is being constructed and is null again if construction throws.
  // The first form created is the main form.
  template <typename F>
  void createForm(F*& reference) {
    void* storage = ::operator new(sizeof(F));
    reference = static_cast<F*>(storage);
    try {
      new (storage) F(this);
    } catch (...) {
      reference = nullptr;
      ::operator delete(storage);
      throw;
    }
    adoptForm(*reference);
  }

  // Shows the main form and runs the event loop until the program ends.
  void run();
  void terminate();

  void showException(const Exception& e);

  const std::string& title() const { return title_; }
  TForm* mainForm() const { return mainForm_; }

 protected:
  // The main form, destroyed, stops being the main form.
  void componentLeaving(TComponent& component) override;

 private:
  void adoptForm(TForm& form);
  void handleException(const std::exception_ptr& e);

  std::unique_ptr<toolkit::ApplicationCore> core_;
  std::string title_;
  TForm* mainForm_ = nullptr;
};

// The one application object, set while it exists.
extern TApplication* Application;
