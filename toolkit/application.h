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
#include "toolkit/core/exceptions.h"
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

  // The entry point's first step: the initialisation a program registers to
  // run before its forms are created. This program registers none, so it
  // does nothing; it is kept so that the entry point reads as the lesson's
  // three steps (initialise, create the main form, run).
  void initialize();

  // Creates a form owned by the application. The first form created is the
  // main form. `reference` already holds the new form while its constructor
  // runs, because that code (the form's own, or a handler it runs) may read
  // the global the program keeps it in, such as `Form1`: hence the storage
  // first, then the construction in place, where `reference = new F(this)`
  // would set it only once the constructor has returned. If construction
  // throws, the storage is freed, `reference` is null again and the
  // exception goes on.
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
