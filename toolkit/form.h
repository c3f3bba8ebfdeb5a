// A form: a window built from the stored definition named after its class,
// with the controls the definition lists. The definition's handler names
// are bound through the handlers the form's class offers; an unknown name,
// like any fault of the definition, throws before anything is shown. What a
// closed form means to the program is its owner's business (onClosed).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/component.h"
#include "toolkit/core/exceptions.h"

namespace toolkit {
class FormWindow;
struct FormDefinition;
}  // namespace toolkit

class TForm : public TComponent {
 public:
  ~TForm() override;

  std::string caption() const;
  void show();
  void close();

  // Called after the form's window was closed.
  std::function<void()> onClosed;

  toolkit::FormWindow& window() const { return *window_; }

 protected:
  // Throws EResNotFound when no definition of that class is stored.
  TForm(TComponent* owner, std::string_view className, const THandlers& handlers);

  // The control of that name and class; throws Exception naming it if the
  // definition has none, so a wrong name fails when the form is created.
  template <typename T>
  T* findControl(std::string_view name) const {
    if (auto* control = dynamic_cast<T*>(findComponent(name))) return control;
    throw Exception(std::string(name) + ": the form has no control of this name and class");
  }

 private:
  void buildControls(const toolkit::FormDefinition& definition, const THandlers& handlers,
                     double scale, bool rightToLeft);
  void setTabOrder(const toolkit::FormDefinition& definition);
  void nameFocusControls(const toolkit::FormDefinition& definition);
  void setUpAnnouncements(const toolkit::FormDefinition& definition);

  std::unique_ptr<toolkit::FormWindow> window_;
};
