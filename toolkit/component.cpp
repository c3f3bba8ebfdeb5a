/*
 * Keeps the ownership tree: construction adds a component to its owner's list, destruction empties
 * its own list and then leaves the owner's.
 */
#include "toolkit/component.h"

TComponent::TComponent(TComponent* owner, std::string name)
    : owner_(owner), name_(std::move(name)) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // A derived class's componentLeaving override no longer runs by now; a class that needs it calls
  // destroyComponents in its own destructor.
  destroyComponents();
  if (owner_) {
    std::erase(owner_->components_, this);
    owner_->componentLeaving(*this);
  }
}

void TComponent::destroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    delete last;  // its destructor takes it off the list
  }
}

void TComponent::componentLeaving(TComponent& /*component*/) {}

TComponent* TComponent::findComponent(std::string_view name) const {
  for (TComponent* c : components_) {
    if (c->name() == name) return c;
  }
  return nullptr;
}
