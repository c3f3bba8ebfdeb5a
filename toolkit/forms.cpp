#include "toolkit/forms.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "toolkit/application.h"
#include "toolkit/widgets.h"

namespace toolkit {

QColor qtColor(Color color) {
  const QPalette palette = QApplication::palette();
  switch (color) {
    case Color::BtnFace:
      return palette.color(QPalette::Button);
    case Color::Window:
      return palette.color(QPalette::Base);
    case Color::WindowText:
      return palette.color(QPalette::WindowText);
    case Color::InfoBk:
      return palette.color(QPalette::ToolTipBase);
    case Color::InfoText:
      return palette.color(QPalette::ToolTipText);
    case Color::Navy:
      return {0, 0, 0x80};
    case Color::Black:
      return Qt::black;
    case Color::White:
      return Qt::white;
  }
  return Qt::black;
}

namespace {

// The fonts the definitions name come from another desktop. Where one is
// missing, its nearest kin stands in: the proportional sans-serif and the
// metric-compatible monospaced font of the Liberation family. The stand-in
// is asked for by its own name: a font asked for by a missing name costs Qt
// a fontconfig fallback search each time one is built.
QString familyHere(const std::string& name) {
  static const QHash<QString, QString> kChosen = [] {
    static const std::array<std::pair<const char*, std::array<const char*, 2>>, 2> kStandIns{{
        {"MS Sans Serif", {"Liberation Sans", "Arial"}},
        {"Courier New", {"Liberation Mono", "Cousine"}},
    }};
    const QStringList installed = QFontDatabase::families();
    QHash<QString, QString> chosen;
    for (const auto& [family, standIns] : kStandIns) {
      if (installed.contains(QLatin1String(family), Qt::CaseInsensitive)) continue;
      for (const char* standIn : standIns) {
        if (installed.contains(QLatin1String(standIn), Qt::CaseInsensitive)) {
          chosen.insert(QString::fromLatin1(family).toCaseFolded(), QString::fromLatin1(standIn));
          break;
        }
      }
    }
    return chosen;
  }();
  const QString family = QString::fromStdString(name);
  return kChosen.value(family.toCaseFolded(), family);
}

}  // namespace

QImage storedImage(const QString& path) {
  QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

QIcon storedIcon(const QString& name, int size) {
  QIcon icon;
  const QDir dir(QStringLiteral(":/icons/") + name);
  for (const QString& file : dir.entryList(QDir::Files)) {
    const QImage image = storedImage(dir.filePath(file));
    if (!image.isNull() && (size == 0 || image.size() == QSize(size, size))) {
      icon.addPixmap(QPixmap::fromImage(image));
    }
  }
  return icon;
}

QFont qtFont(const FontDefinition& font, double scale) {
  QFont f(familyHere(font.name));
  // The height is in pixels either way; a negative one counts the character
  // without its internal leading, which is what Qt's pixel size means.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(std::abs(font.height) * scale))));
  f.setBold(font.bold);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikeOut);
  // Whole-pixel advances, as the desktop these layouts were drawn on gives:
  // twelve digits of the number box then fit its width as designed.
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

namespace {

// Finds a stored form definition by class name, without regard to case.
std::string formDefinitionText(std::string_view className) {
  const QString wanted =
      QString::fromUtf8(className.data(), static_cast<qsizetype>(className.size()));
  const QDir dir(QStringLiteral(":/forms"));
  for (const QString& file : dir.entryList(QDir::Files)) {
    if (QFileInfo(file).completeBaseName().compare(wanted, Qt::CaseInsensitive) != 0) continue;
    QFile stored(dir.filePath(file));
    if (stored.open(QIODevice::ReadOnly)) return stored.readAll().toStdString();
  }
  throw EResNotFound("Resource " + std::string(className) + " not found");
}

// The font at the point size its pixel height has at `pixelsPerInch`.
QFont atPointSize(const FontDefinition& font, int pixelsPerInch) {
  QFont f = qtFont(font, 1.0);
  f.setPointSizeF(std::abs(font.height) * 72.0 / pixelsPerInch);
  return f;
}

// The window's font keeps its point size on every screen; its text height
// there, against the same font's height at the definition's density, is the
// factor by which every control's position, size and own font grow. A
// substitute font has its own height at both densities, so it alone never
// moves a control.
double creationScale(const FormDefinition& d) {
  if (!d.scaled) return 1.0;
  const double designedHeight = QFontMetricsF(qtFont(d.font, 1.0)).height();
  const double hereHeight = QFontMetricsF(atPointSize(d.font, d.pixelsPerInch)).height();
  if (designedHeight <= 0) return 1.0;
  const double scale = hereHeight / designedHeight;
  return std::abs(scale - 1.0) < 0.01 ? 1.0 : scale;
}

QRect scaled(const ControlDefinition& c, double scale) {
  const auto s = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
  return {s(c.left), s(c.top), s(c.width), s(c.height)};
}

}  // namespace

void setUpControlWidget(QWidget* w, const ControlDefinition& c, double scale) {
  w->setObjectName(QString::fromStdString(c.name));
  if (!c.parentFont) w->setFont(qtFont(c.font, scale));
  w->setGeometry(scaled(c, scale));
  w->setEnabled(c.enabled);
  // Hidden explicitly, a control stays hidden when its window is shown.
  w->setVisible(c.visible);
}

FormWindow::FormWindow(TForm& form, const FormDefinition& d, double scale)
    : form_(form),
      scroll_(new QScrollArea(this)),
      client_(new QWidget),
      outerSize_(d.width, d.height) {
  setObjectName(QString::fromStdString(d.name));
  setWindowTitle(QString::fromStdString(d.caption));
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The window may hold the focus itself, so that no control has it, but
  // neither Tab nor a click gives it the focus.
  setFocusPolicy(Qt::NoFocus);

  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, qtColor(d.color));
  setPalette(palette);
  setAutoFillBackground(true);
  // The window's own font keeps its point size; where nothing scales, that
  // is exactly its pixel height.
  setFont(scale == 1.0 ? qtFont(d.font, 1.0) : atPointSize(d.font, d.pixelsPerInch));
  if (middleEastEnabled() && d.biDiMode == BiDiMode::RightToLeft) {
    setLayoutDirection(Qt::RightToLeft);
  }

  Qt::WindowFlags flags =
      Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (d.borderStyle == BorderStyle::Sizeable || d.borderStyle == BorderStyle::Single) {
    flags |= Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
  }
  if (d.borderStyle == BorderStyle::None) flags = Qt::Window | Qt::FramelessWindowHint;
  setWindowFlags(flags);
  if (!d.icon.empty()) setWindowIcon(storedIcon(QString::fromStdString(d.icon), 32));

  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidgetResizable(true);
  scroll_->setBackgroundRole(QPalette::Window);
  scroll_->setHorizontalScrollBarPolicy(d.autoScroll ? Qt::ScrollBarAsNeeded
                                                     : Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(d.autoScroll ? Qt::ScrollBarAsNeeded
                                                   : Qt::ScrollBarAlwaysOff);
  scroll_->horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
  scroll_->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
  client_->setObjectName(QStringLiteral("client"));
  client_->setFocusPolicy(Qt::NoFocus);
  client_->setAutoFillBackground(false);
  scroll_->setWidget(client_);

  move(d.left, d.top);
  resize(outerSize_);
  if (d.borderStyle != BorderStyle::Sizeable) setFixedSize(outerSize_);
  if (d.windowState == WindowState::Maximized) setWindowState(Qt::WindowMaximized);
  if (d.windowState == WindowState::Minimized) setWindowState(Qt::WindowMinimized);
}

void FormWindow::updateScrollArea() {
  QRect covered;
  for (QWidget* w : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    covered |= w->geometry();
  }
  client_->setMinimumSize(covered.right() + 1, covered.bottom() + 1);
}

void FormWindow::takeFocus() { setFocus(Qt::OtherFocusReason); }

// The definition gives the outer size, frame included; the frame is known
// only once the window manager has framed the window, and without one the
// client area is the whole.
void FormWindow::fitOuterSize() {
  if (frameFitted_ || !isVisible() ||
      (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    return;
  }
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame.isEmpty() && frame.width() <= 0 && frame.height() <= 0) return;
  frameFitted_ = true;
  resize(outerSize_ - frame);
}

bool FormWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
      scroll_->setGeometry(rect());
      fitOuterSize();
      break;
    case QEvent::WindowActivate:
      if (!activated_) {
        activated_ = true;
        if (firstFocus_ && firstFocus_->isEnabled() && firstFocus_->isVisible()) {
          // As if tabbed into: a box selects its whole text.
          firstFocus_->setFocus(Qt::TabFocusReason);
        } else {
          takeFocus();
        }
      }
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (Application && Application->mainForm() == &form_) Application->terminate();
}

ButtonWidget::ButtonWidget(TButton& button, QWidget* parent)
    : QPushButton(parent), button_(button) {
  setAutoDefault(false);
  setDefault(false);
  connect(this, &QPushButton::clicked, this, [this] { button_.click(); });
}

// Enter clicks the focused button, as Space does; Qt's buttons take Enter only
// in dialogs.
void ButtonWidget::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat() &&
      event->modifiers() == Qt::NoModifier) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace toolkit

// ---- components ----

TComponent::TComponent(TComponent* owner, std::string name)
    : owner_(owner), name_(std::move(name)) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  destroyComponents();
  if (owner_) std::erase(owner_->components_, this);
}

void TComponent::destroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    delete last;  // its destructor takes it off the list
  }
}

TComponent* TComponent::findComponent(std::string_view name) const {
  for (TComponent* c : components_) {
    if (c->name() == name) return c;
  }
  return nullptr;
}

TControl::TControl(TForm& form, std::string name, QWidget* widget)
    : TComponent(&form, std::move(name)), form_(form), widget_(widget) {}

TControl::~TControl() { delete widget_; }

bool TControl::visible() const { return !widget_->isHidden(); }
bool TControl::enabled() const { return widget_->isEnabled(); }

// Qt would pass the focus on to the next control; the focus stays with the
// window instead, so no control has it until the learner picks one.
void TControl::keepFocusOffThisControl() {
  if (widget_->hasFocus()) form_.window().takeFocus();
}

void TControl::setVisible(bool visible) {
  if (!visible) keepFocusOffThisControl();
  widget_->setVisible(visible);
}

void TControl::setEnabled(bool enabled) {
  if (!enabled) keepFocusOffThisControl();
  widget_->setEnabled(enabled);
}

TLabel::TLabel(TForm& form, const toolkit::ControlDefinition& d, double scale)
    : TControl(form, d.name, new QLabel(form.window().client())) {
  auto* label = static_cast<QLabel*>(widget());
  label->setText(QString::fromStdString(d.caption));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(d.wordWrap);
  label->setFocusPolicy(Qt::NoFocus);
  label->setContentsMargins(0, 0, 0, 0);
  // Right-to-left labels (where the desktop reads that way) align right.
  label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  toolkit::setUpControlWidget(label, d, scale);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText,
                   toolkit::qtColor(d.parentFont ? toolkit::Color::WindowText : d.font.color));
  if (d.color && !d.parentColor) palette.setColor(QPalette::Window, toolkit::qtColor(*d.color));
  label->setPalette(palette);
  // Opaque: the label fills its rectangle, so a later one paints over an
  // earlier one where they overlap.
  label->setAutoFillBackground(!d.transparent);
  if (d.autoSize) label->resize(label->sizeHint());
}

std::string TLabel::caption() const { return static_cast<QLabel*>(widget())->text().toStdString(); }

TButton::TButton(TForm& form, const toolkit::ControlDefinition& d, double scale)
    : TControl(form, d.name, new toolkit::ButtonWidget(*this, form.window().client())) {
  auto* button = static_cast<QPushButton*>(widget());
  button->setText(QString::fromStdString(d.caption));
  button->setFocusPolicy(d.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  toolkit::setUpControlWidget(button, d, scale);
  if (!d.parentFont) {
    // Only the enabled look: a disabled button keeps the greyed text.
    QPalette palette = button->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::ButtonText, toolkit::qtColor(d.font.color));
    }
    button->setPalette(palette);
  }
}

std::string TButton::caption() const {
  return static_cast<QPushButton*>(widget())->text().toStdString();
}

void TButton::click() {
  if (onClick) toolkit::runProtected([this] { onClick(this); });
}

// ---- forms ----

TForm::TForm(TComponent* owner, std::string_view className, const Handlers& handlers)
    : TComponent(owner) {
  const toolkit::FormDefinition definition =
      toolkit::readFormDefinition(toolkit::formDefinitionText(className));
  const double scale = toolkit::creationScale(definition);
  window_ = std::make_unique<toolkit::FormWindow>(*this, definition, scale);
  try {
    buildControls(definition, handlers, scale);
  } catch (...) {
    // The controls built so far go before their window; nothing is shown.
    destroyComponents();
    throw;
  }
}

TForm::~TForm() {
  if (Application) Application->forgetForm(*this);
  // Controls delete their own widgets before the window goes.
  destroyComponents();
}

void TForm::buildControls(const toolkit::FormDefinition& definition, const Handlers& handlers,
                          double scale) {
  using toolkit::ControlClass;
  struct Stop {
    int order;
    std::size_t created;
    QWidget* widget;
  };
  std::vector<Stop> tabOrder;
  // Each control registers with the form, its owner, as it is constructed;
  // the analyser does not follow that hand-over.
  // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
  for (const toolkit::ControlDefinition& d : definition.controls) {
    TControl* control = nullptr;
    switch (d.controlClass) {
      case ControlClass::Label:
        control = new TLabel(*this, d, scale);
        break;
      case ControlClass::Button: {
        auto* button = new TButton(*this, d, scale);
        if (!d.onClick.empty()) {
          const auto handler = handlers.find(d.onClick);
          if (handler == handlers.end()) {
            throw Exception(d.name + ".OnClick: the form has no handler named \"" + d.onClick +
                            "\"");
          }
          button->onClick = handler->second;
        }
        control = button;
        break;
      }
      case ControlClass::MaskEdit:
        control = new TMaskEdit(*this, d, scale);
        break;
    }
    const bool showHint = d.parentShowHint ? definition.showHint : d.showHint;
    if (showHint && !d.hint.empty()) {
      const std::string shown = d.hint.substr(0, d.hint.find('|'));
      toolkit::ApplicationCore* core = toolkit::ApplicationCore::instance();
      if (core) core->tooltips().attach(control->widget(), QString::fromStdString(shown));
      control->widget()->setAccessibleDescription(QString::fromStdString(shown));
    }
    if (d.controlClass != ControlClass::Label) {
      tabOrder.push_back(
          {d.tabOrder < 0 ? INT_MAX : d.tabOrder, tabOrder.size(), control->widget()});
    }
  }
  // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
  std::stable_sort(tabOrder.begin(), tabOrder.end(),
                   [](const Stop& a, const Stop& b) { return a.order < b.order; });
  for (std::size_t i = 1; i < tabOrder.size(); ++i) {
    QWidget::setTabOrder(tabOrder[i - 1].widget, tabOrder[i].widget);
  }
  if (!tabOrder.empty()) window_->setFirstFocus(tabOrder.front().widget);
  // A label names its control once both exist: labels come first.
  for (const toolkit::ControlDefinition& d : definition.controls) {
    if (d.focusControl.empty()) continue;
    auto* named = dynamic_cast<TControl*>(findComponent(d.focusControl));
    if (!named || named->widget()->focusPolicy() == Qt::NoFocus) {
      throw Exception(d.name + ".FocusControl: the form has no control named \"" + d.focusControl +
                      "\" that takes the focus");
    }
    static_cast<QLabel*>(findControl<TLabel>(d.name)->widget())->setBuddy(named->widget());
  }
  window_->updateScrollArea();
}

std::string TForm::caption() const { return window_->windowTitle().toStdString(); }
void TForm::show() { window_->show(); }
void TForm::close() { window_->close(); }
