// The forms-and-controls layer the program is written against: components
// with owners, a form built from its stored definition, and its labels,
// buttons and masked edit boxes. Everything Qt is hidden behind these
// classes; their widgets live in toolkit's own sources.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/exceptions.h"

class QWidget;

namespace toolkit {
class FormWindow;
class MaskEditWidget;
class MaskModel;
struct ControlDefinition;
struct FormDefinition;
}  // namespace toolkit

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A click and most other notifications: the control that sent it.
using TNotifyEvent = std::function<void(TObject* sender)>;

// A component is destroyed by its owner, newest first, unless it is
// destroyed earlier, in which case it leaves its owner's list.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner, std::string name = {});
  ~TComponent() override;

  TComponent* owner() const { return owner_; }
  const std::string& name() const { return name_; }
  // The owned component of that name, or null.
  TComponent* findComponent(std::string_view name) const;

 protected:
  void destroyComponents();

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
};

class TForm;

// A control sits on a form; hiding or disabling the one that has the keyboard
// focus leaves the focus with the form itself.
class TControl : public TComponent {
 public:
  ~TControl() override;

  bool visible() const;
  void setVisible(bool visible);
  bool enabled() const;
  void setEnabled(bool enabled);

  // The toolkit's own sources reach the widget through this; programs do not.
  QWidget* widget() const { return widget_; }

 protected:
  TControl(TForm& form, std::string name, QWidget* widget);

 private:
  void keepFocusOffThisControl();

  TForm& form_;
  QWidget* widget_;
};

class TLabel final : public TControl {
 public:
  TLabel(TForm& form, const toolkit::ControlDefinition& definition, double scale);
  std::string caption() const;
};

class TButton final : public TControl {
 public:
  TButton(TForm& form, const toolkit::ControlDefinition& definition, double scale);
  std::string caption() const;
  // Runs OnClick as a user's click would, inside the protected region.
  void click();

  TNotifyEvent onClick;
};

class TMaskEdit final : public TControl {
 public:
  TMaskEdit(TForm& form, const toolkit::ControlDefinition& definition, double scale);
  // Exactly as many characters as the mask has positions, blanks as spaces.
  std::string text() const;
  // Cuts a longer text and fills a shorter one with blanks; never fails.
  void setText(std::string_view text);
  bool modified() const;

 private:
  toolkit::MaskModel& model() const;
  void showModel() const;
};

// A window built from the stored definition named after its class. The
// definition's OnClick names are bound through `handlers`; an unknown name,
// like any fault of the definition, throws before anything is shown.
class TForm : public TComponent {
 public:
  using Handlers = std::map<std::string, TNotifyEvent, std::less<>>;

  ~TForm() override;

  std::string caption() const;
  void show();
  void close();

  toolkit::FormWindow& window() const { return *window_; }

 protected:
  TForm(TComponent* owner, std::string_view className, const Handlers& handlers);

  // The control of that name and class; throws Exception naming it if the
  // definition has none, so a wrong name fails when the form is created.
  template <typename T>
  T* findControl(std::string_view name) const {
    if (auto* control = dynamic_cast<T*>(findComponent(name))) return control;
    throw Exception(std::string(name) + ": the form has no control of this name and class");
  }

 private:
  void buildControls(const toolkit::FormDefinition& definition, const Handlers& handlers,
                     double scale);

  std::unique_ptr<toolkit::FormWindow> window_;
};
