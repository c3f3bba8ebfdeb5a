// Components with owners: every component is destroyed by its owner, newest
// first, unless it goes earlier, in which case its owner hears of it. What a
// component is beyond that (a control, a form, the application) is left to
// its own class.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A click and most other notifications: the control that sent it.
using TNotifyEvent = std::function<void(TObject* sender)>;

// The handlers a form offers its stored definition, by the names the
// definition binds them with (e.g. "step1Click").
using THandlers = std::map<std::string, TNotifyEvent, std::less<>>;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner, std::string name = {});
  ~TComponent() override;

  TComponent* owner() const { return owner_; }
  const std::string& name() const { return name_; }
  // The owned component of that name, or null.
  TComponent* findComponent(std::string_view name) const;

 protected:
  // The owned components, in creation order.
  const std::vector<TComponent*>& components() const { return components_; }
  // Destroys the owned components, newest first.
  void destroyComponents();
  // An owned component is being destroyed (it is already off the list): an
  // owner that keeps a reference to it forgets it here.
  virtual void componentLeaving(TComponent& component);

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
};
