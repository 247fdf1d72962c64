#include "ui/quicktask/task_panel.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPainterPath>
#include <QPalette>
#include <QRegion>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include "core/dialogs.h"
#include "platform/web_module.h"
#include "platform/window_hints.h"
#include "quicktask/hub_return.h"
#include "quicktask/task_hub.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

constexpr int margin = 12;
constexpr int cornerRadius = 14;
constexpr int pageTimeoutMs = 20000;
// A cold web engine on a busy machine can take half a minute to start a load.
constexpr int engineTimeoutMs = 90000;

const QString restartScript = QStringLiteral("typeof start==='function'&&(VER=-1,start())");
const QString closingScript = QStringLiteral("clearTimeout(TIMER)");

// The visible area of the screen the panel goes to.
QRect visibleArea(const QWidget* window) {
  const QScreen* screen = window->isVisible() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
}

// The page's limit; a test may shorten it through NORK_TEST_TASK_LIMIT_MS.
int pageLimitMs() {
  bool ok = false;
  const int test = qEnvironmentVariableIntValue("NORK_TEST_TASK_LIMIT_MS", &ok);
  return ok && test > 0 ? test : pageTimeoutMs;
}

QString loadingText() {
  return QStringLiteral("Відкриваю вікно задачі…");
}
QString noHubText() {
  return QStringLiteral("Немає звʼязку з Хабом.");
}
QString noPageText() {
  return QStringLiteral("Сторінка задачі не завантажилася вчасно.");
}
QString noEngineText() {
  return QStringLiteral("Веб-рушій не запустився.");
}

// Tells when the panel takes and loses the activation.
class PanelActivation : public QObject {
 public:
  PanelActivation(QWidget* window, std::function<void(bool)> changed)
      : QObject(window), window_(window), changed_(std::move(changed)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ &&
        (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate))
      changed_(event->type() == QEvent::WindowActivate);
    return false;
  }

 private:
  QWidget* window_;
  std::function<void(bool)> changed_;
};

// A notice in the look of the hub's page, two centred lines, no base address.
QString noticeHtml(const QString& first, const QString& second) {
  return QStringLiteral(
             "<body style='margin:0;height:100vh;box-sizing:border-box;display:grid;place-items:center;"
             "background:#eef3f8;color:#0f172a;font:14px -apple-system,Inter,\"DejaVu Sans\",sans-serif;"
             "border-radius:12px;text-align:center;padding:30px'>%1<br>%2</body>")
      .arg(first, second);
}

}  // namespace

QRect taskPanelFrame(QSize size, const QRect& visible, const std::optional<QRect>& kept) {
  // Right and bottom as the edges' coordinates (x + width, y + height).
  const int areaRight = visible.x() + visible.width();
  const int areaBottom = visible.y() + visible.height();
  int right = areaRight - margin;
  int bottom = areaBottom - margin;
  if (kept) {
    right = std::min(areaRight, kept->x() + kept->width());
    bottom = std::min(areaBottom, kept->y() + kept->height());
  }
  const int height = std::min(size.height(), bottom - visible.y() - margin);
  const int left = std::max(visible.x(), right - size.width());
  return QRect(left, bottom - height, size.width(), height);
}

QString taskOfflineHtml() {
  return noticeHtml(noHubText(), QStringLiteral("Вікно задачі відкриється, щойно буде інтернет."));
}

QString taskPageFailedHtml() {
  return noticeHtml(noPageText(), QStringLiteral("Спробуйте відкрити вікно задачі ще раз."));
}

QuickTaskPanel::QuickTaskPanel(QuickTask& task)
    : task_(task),
      window_(
          std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)) {
  window_->setAttribute(Qt::WA_TranslucentBackground);
  window_->resize(400, 440);
  auto* layout = new QGridLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  TaskWebHooks hooks;
  hooks.message = [this](const QUrl& page, const QJsonValue& body) { task_.receive(page, body); };
  hooks.loaded = [this] {
    loading_ = false;
    tell({});
  };
  // A failed load gives way to its notice once the engine is done with it.
  hooks.failed = [this](TaskWebFailure why) {
    QTimer::singleShot(0, window_.get(), [this, why] { failed(why); });
  };
  if (const auto make = reinterpret_cast<MakeTaskWeb>(webModuleFunction("nork_task_view")))
    web_ = make(window_.get(), &hooks);
  if (web_) layout->addWidget(web_, 0, 0);
  // Over the web view, in the same cell: the engine may take long to draw
  // anything, and cannot draw at all when it is what failed.
  cover_ = new QLabel(window_.get());
  cover_->setTextFormat(Qt::PlainText);
  cover_->setAlignment(Qt::AlignCenter);
  cover_->setWordWrap(true);
  cover_->setMargin(30);
  cover_->setAutoFillBackground(true);
  QPalette palette = cover_->palette();
  palette.setColor(QPalette::Window, QColor(0xee, 0xf3, 0xf8));
  palette.setColor(QPalette::WindowText, QColor(0x0f, 0x17, 0x2a));
  cover_->setPalette(palette);
  cover_->hide();
  layout->addWidget(cover_, 0, 0);
  // The panel's own way out, whatever the page shows or fails to show.
  closeButton_ = new QToolButton(window_.get());
  closeButton_->setIcon(symbol(QStringLiteral("xmark")));
  closeButton_->setIconSize(QSize(12, 12));
  closeButton_->setFixedSize(22, 22);
  closeButton_->setAutoRaise(true);
  closeButton_->setFocusPolicy(Qt::NoFocus);
  closeButton_->setToolTip(QStringLiteral("Закрити"));
  closeButton_->setAccessibleName(QStringLiteral("Закрити"));
  window_->setAttribute(Qt::WA_AlwaysShowToolTips);
  layout->addWidget(closeButton_, 0, 0, Qt::AlignTop | Qt::AlignRight);
  closeButton_->raise();
  QObject::connect(closeButton_, &QToolButton::clicked, window_.get(), [this] { task_.close(); });
  // Escape closes the panel wherever its focus is, the web page's fields too:
  // the engine keeps the keys it hands the page.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window_.get());
  escape->setContext(Qt::WindowShortcut);
  QObject::connect(escape, &QShortcut::activated, window_.get(), [this] { task_.close(); });
  new PanelActivation(window_.get(), [this](bool active) {
    if (active)
      active_ = true;
    else if (std::exchange(active_, false))
      deactivated();
  });
  // The offline page keeps asking for the hub and brings the page when it answers.
  hubReturn_ = new HubReturn(window_.get());
  QObject::connect(hubReturn_, &HubReturn::back, window_.get(), [this] {
    if (window_->isVisible() && broken_ && notice_ == noHubText()) load();
  });
}

QuickTaskPanel::~QuickTaskPanel() = default;

void QuickTaskPanel::load() {
  const QUrl page = taskPageUrl();
  const auto load = reinterpret_cast<LoadTaskWeb>(webModuleFunction("nork_task_load"));
  if (!load || !web_) return;
  hubReturn_->stop();
  loading_ = true;
  broken_ = false;
  tell(loadingText());
  load(web_, &page, engineTimeoutMs, pageLimitMs());
}

void QuickTaskPanel::failed(TaskWebFailure why) {
  // One notice per load: stopping a load that ran out of time ends it once more.
  if (broken_) return;
  loading_ = false;
  broken_ = true;
  switch (why) {
    case TaskWebFailure::engine:
      tell(noEngineText() + QStringLiteral("\nЗакрийте вікно задачі й відкрийте його ще раз."));
      notice_ = noEngineText();
      return;
    case TaskWebFailure::page: {
      // Told over the view too: a busy engine may be slow to draw its page.
      tell(noPageText() + QStringLiteral("\nСпробуйте відкрити вікно задачі ще раз."));
      notice_ = noPageText();
      const QString html = taskPageFailedHtml();
      if (const auto show = reinterpret_cast<HtmlTaskWeb>(webModuleFunction("nork_task_html")); show && web_)
        show(web_, &html);
      return;
    }
    case TaskWebFailure::hub:
      offline();
      return;
  }
}

void QuickTaskPanel::tell(const QString& text) {
  notice_ = text;
  cover_->setText(text);
  cover_->setVisible(!text.isEmpty());
  if (!text.isEmpty()) cover_->raise();
  closeButton_->raise();
}

void QuickTaskPanel::deactivated() {
  // Decided once the activation has settled on its new window.
  QTimer::singleShot(0, window_.get(), [this, shown = shown_] {
    // A show or close since then has decided for itself.
    if (shown != shown_ || !window_->isVisible() || window_->isActiveWindow()) return;
    for (QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget())
      if (w == window_.get()) return;
    task_.close();
  });
}

void QuickTaskPanel::show() {
  if (!web_) {
    flash(QStringLiteral("Вікно задачі не відкрити: на цьому компʼютері немає веб-рушія"), 4);
    return;
  }
  // Nothing loaded yet, the offline page or a page of another site: ask the
  // hub again; otherwise the hub's page starts over by itself.
  if (!loaded_ || broken_ || !isTaskOrigin(web_->property("url").toUrl())) {
    loaded_ = true;
    load();
  } else {
    run(restartScript);
  }
  place();
  // A loss of the activation the window system still owes from before does
  // not close the panel: only one it had since it was shown.
  if (!window_->isVisible()) active_ = false;
  ++shown_;
  window_->show();
  keepAboveOnAllDesktops(window_->windowHandle());
  bringToFront(window_->windowHandle());
}

void QuickTaskPanel::place() {
  const bool keep = placed_ && window_->isVisible();
  const QRect frame = taskPanelFrame(task_.size(), visibleArea(window_.get()),
                                     keep ? std::optional<QRect>(window_->geometry()) : std::nullopt);
  placed_ = true;
  window_->setGeometry(frame);
  // Round corners without a compositor too: the corners are cut off.
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(0, 0, frame.width(), frame.height()), cornerRadius, cornerRadius);
  window_->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

void QuickTaskPanel::close() {
  placed_ = false;
  ++shown_;
  hubReturn_->stop();
  window_->hide();
  if (web_) run(closingScript);
}

void QuickTaskPanel::run(const QString& script) {
  if (const auto call = reinterpret_cast<RunTaskWeb>(webModuleFunction("nork_task_run")); call && web_)
    call(web_, &script);
}

void QuickTaskPanel::offline() {
  tell(noHubText() + QStringLiteral("\nВікно задачі відкриється, щойно буде інтернет."));
  notice_ = noHubText();
  broken_ = true;
  const QString html = taskOfflineHtml();
  if (const auto show = reinterpret_cast<HtmlTaskWeb>(webModuleFunction("nork_task_html")); show && web_)
    show(web_, &html);
  // The offline page's word: the page opens as soon as the hub is there.
  if (window_->isVisible()) hubReturn_->watch(taskPageUrl());
}

QString QuickTaskPanel::loadingNotice() {
  return loadingText();
}

std::unique_ptr<TaskPanelView> makeQuickTaskPanel(QuickTask& task) {
  return std::make_unique<QuickTaskPanel>(task);
}

}  // namespace nork
