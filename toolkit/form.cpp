#include "toolkit/form.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "toolkit/announcer.h"
#include "toolkit/appearance.h"
#include "toolkit/application_core.h"
#include "toolkit/control_classes.h"
#include "toolkit/core/form_definition.h"
#include "toolkit/core/text_rules.h"
#include "toolkit/form_window.h"
#include "toolkit/label.h"

namespace toolkit {

namespace {

QString qtText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Class names are compared without regard to case, as the stored files are
// found by them.
bool sameClassName(const QString& a, std::string_view b) {
  return a.compare(qtText(b), Qt::CaseInsensitive) == 0;
}

// Finds a stored form definition by class name.
std::string formDefinitionText(std::string_view className) {
  const QDir dir(QStringLiteral(":/forms"));
  for (const QString& file : dir.entryList(QDir::Files)) {
    if (!sameClassName(QFileInfo(file).completeBaseName(), className)) continue;
    QFile stored(dir.filePath(file));
    if (stored.open(QIODevice::ReadOnly)) return stored.readAll().toStdString();
  }
  throw EResNotFound("Resource " + std::string(className) + " not found");
}

// The stored definition of the form class `className`; one that says it is
// of another class is a fault of the definition, as a wrong property is.
FormDefinition storedDefinition(std::string_view className) {
  FormDefinition definition =
      readFormDefinition(formDefinitionText(className), controlClassProperties);
  if (!sameClassName(qtText(definition.className), className)) {
    throw Exception(definition.name + ".class: the definition stored for \"" +
                    std::string(className) + "\" is of class \"" + definition.className + "\"");
  }
  return definition;
}

// An announcement made of what `parts` say in one, read each time it is
// made: words are joined by spaces, items of a list that follow one another
// (the texts of boxes) by commas.
std::function<QString()> composed(std::vector<const TControl*> parts) {
  return [parts = std::move(parts)] {
    QString said;
    bool listItemBefore = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const AnnouncedText part = parts[i]->announced().value_or(AnnouncedText{});
      if (i > 0) said += part.listItem && listItemBefore ? u", " : u" ";
      said += QString::fromStdString(part.text);
      listItemBefore = part.listItem;
    }
    return said;
  };
}

}  // namespace

}  // namespace toolkit

TForm::TForm(TComponent* owner, std::string_view className, const THandlers& handlers)
    : TComponent(owner) {
  const toolkit::FormDefinition definition = toolkit::storedDefinition(className);
  const double scale = toolkit::creationScale(definition);
  const bool rightToLeft = toolkit::platform().readsRightToLeft();
  window_ = std::make_unique<toolkit::FormWindow>(definition, scale, rightToLeft);
  window_->onClosed = [this] {
    if (onClosed) onClosed();
  };
  // In creation order, as at creation.
  window_->onDesktopColoursChanged = [this] {
    for (TComponent* component : components()) {
      if (auto* control = dynamic_cast<TControl*>(component)) control->applyDesktopColours();
    }
  };
  try {
    buildControls(definition, handlers, scale, rightToLeft);
    setTabOrder(definition);
    nameFocusControls(definition);
    setUpAnnouncements(definition);
  } catch (...) {
    // The controls built so far go before their window; nothing is shown.
    destroyComponents();
    throw;
  }
  window_->updateScrollArea();
}

TForm::~TForm() {
  // Controls delete their own widgets before the window goes.
  destroyComponents();
}

void TForm::buildControls(const toolkit::FormDefinition& definition, const THandlers& handlers,
                          double scale, bool rightToLeft) {
  const toolkit::ControlContext context{window_->client(), scale, rightToLeft, definition.showHint,
                                        handlers};
  for (const toolkit::ControlDefinition& d : definition.controls) {
    toolkit::buildControl(*this, d, context);
  }
}

// Controls that take the focus, by TabOrder; those without one follow in
// creation order.
void TForm::setTabOrder(const toolkit::FormDefinition& definition) {
  struct Stop {
    int order;
    QWidget* widget;
  };
  std::vector<Stop> stops;
  for (const toolkit::ControlDefinition& d : definition.controls) {
    const auto* control = findControl<TControl>(d.name);
    if (control->takesFocus()) {
      stops.push_back({control->tabOrder() < 0 ? INT_MAX : control->tabOrder(), control->widget()});
    }
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Stop& a, const Stop& b) { return a.order < b.order; });
  for (std::size_t i = 1; i < stops.size(); ++i) {
    QWidget::setTabOrder(stops[i - 1].widget, stops[i].widget);
  }
  if (!stops.empty()) window_->setFirstFocus(stops.front().widget);
}

// A label names its control once both exist: labels come first. Labels
// that name the same control (a caption of two lines) name it together, in
// the order the definition lists them, joined by a space; a name the
// control's definition gives itself comes first.
void TForm::nameFocusControls(const toolkit::FormDefinition& definition) {
  std::map<TControl*, QStringList> captions;
  for (const toolkit::ControlDefinition& d : definition.controls) {
    auto* label = dynamic_cast<TLabel*>(findComponent(d.name));
    if (!label || label->focusControlName().empty()) continue;
    const std::string& name = label->focusControlName();
    auto* named = dynamic_cast<TControl*>(findComponent(name));
    if (!named || !named->takesFocus()) {
      throw Exception(d.name + ".FocusControl: the form has no control named \"" + name +
                      "\" that takes the focus");
    }
    label->setFocusControl(*named);
    captions[named].append(QString::fromStdString(toolkit::withoutMnemonic(label->caption())));
  }
  for (const auto& [control, lines] : captions) {
    QWidget* widget = control->widget();
    if (widget->accessibleName().isEmpty()) widget->setAccessibleName(lines.join(u' '));
  }
}

// The announcements a control's definition asks for, when it is shown and
// when it is hidden.
void TForm::setUpAnnouncements(const toolkit::FormDefinition& definition) {
  using Moment = toolkit::Announcer::Moment;
  toolkit::Announcer* announcer = nullptr;
  for (const toolkit::ControlDefinition& d : definition.controls) {
    for (const auto& [property, names, moment] :
         {std::tuple{"AccessibleAnnouncement", &d.accessibleAnnouncement, Moment::Shown},
          std::tuple{"AccessibleAnnouncementWhenHidden", &d.accessibleAnnouncementWhenHidden,
                     Moment::Hidden}}) {
      if (names->empty()) continue;
      std::vector<const TControl*> parts;
      for (const std::string& name : *names) {
        const auto* named = dynamic_cast<const TControl*>(findComponent(name));
        if (!named || !named->announced()) {
          throw Exception(d.name + "." + property + ": the form has no label or box named \"" +
                          name + "\"");
        }
        parts.push_back(named);
      }
      if (!announcer) announcer = new toolkit::Announcer(window_->client());
      announcer->sayWhen(findControl<TControl>(d.name)->widget(), moment,
                         toolkit::composed(std::move(parts)));
    }
  }
}

std::string TForm::caption() const { return window_->windowTitle().toStdString(); }
void TForm::show() { window_->show(); }
void TForm::close() { window_->close(); }
