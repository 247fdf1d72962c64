/*
 * Builds the screenshot block of the settings and ties each control to a stored value. A user's
 * choice is written to the settings at once, with no separate save step. The way back is
 * refresh(), which reads the stored values into the controls; the constructor ends with it, and
 * choosing a folder runs it again. The handlers listen to signals that only user actions raise, so
 * refresh() can set the controls without writing anything back.
 */
#include "ui/screenshot/shot_settings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/settings.h"
#include "hotkeys/hotkey_registry.h"
#include "screenshot/shot_cfg.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

// A one-line path that gives up its middle when it does not fit.
class ElidedPath : public QLabel {
 public:
  explicit ElidedPath(QWidget* parent) : QLabel(parent) {
    // With the width ignored, a long path cannot widen the settings sheet; the layout decides the
    // width and the text adapts to it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Plain text keeps a folder name that looks like markup from being rendered as such.
    setTextFormat(Qt::PlainText);
  }
  void setPath(const QString& path) {
    full_ = path;
    setToolTip(path);
    elide();
  }
  QString full() const { return full_; }

 protected:
  // Elides again from the full path, not from the text on show, so widening the label brings the
  // hidden middle back.
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    elide();
  }

 private:
  void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(width(), 1))); }
  QString full_;
};

void colour(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

// The number is the stored value and the key by which refresh() finds the entry; 0 is the entry
// without an end.
const std::pair<const char*, int> kDays[] = {
    {"1 дн.", 1}, {"7 дн.", 7}, {"30 дн.", 30}, {"90 дн.", 90}, {"Назавжди", 0}};

}  // namespace

QString tildePath(const QString& path) {
  const QString home = QDir::homePath();
  if (path == home) return QStringLiteral("~");
  // The slash keeps a sibling folder out: with the home /home/me, /home/me/pics becomes ~/pics,
  // while /home/media stays as it is.
  if (path.startsWith(home + '/')) return '~' + path.mid(home.size());
  return path;
}

QLabel* ShotSettings::row(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(kitFont(12, QFont::DemiBold));
  colour(label, ink2);
  return label;
}

ShotSettings::ShotSettings(QWidget* parent) : QWidget(parent) {
  chooseFolder = [this]() -> std::optional<QString> {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, QString(), ShotCfg::folder(), QFileDialog::ShowDirsOnly);
    // The dialog returns an empty string when cancelled, which becomes "none" so that the stored
    // folder stays.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
  };

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* destRow = new QHBoxLayout;
  destRow->addWidget(row(QStringLiteral("Enter —"), this));
  // A button group is exclusive by default, so checking one segment unchecks the others.
  auto* group = new QButtonGroup(this);
  auto* segments = new QHBoxLayout;
  segments->setSpacing(0);
  const std::pair<const char*, const char*> dests[] = {
      {"Буфер обміну", "clip"}, {"Посилання", "link"}, {"Папка на компʼютері", "folder"}};
  for (const auto& [title, dest] : dests) {
    auto* button = new QPushButton(QString::fromUtf8(title), this);
    button->setCheckable(true);
    button->setFont(kitFont(12));
    group->addButton(button);
    segments->addWidget(button);
    const QString value = QString::fromLatin1(dest);
    connect(button, &QPushButton::clicked, this, [value] { settings::shotDest.set(value); });
    dest_.append({value, button});
  }
  destRow->addLayout(segments);
  destRow->addStretch(1);
  column->addLayout(destRow);

  auto* daysRow = new QHBoxLayout;
  daysRow->addWidget(row(QStringLiteral("Посилання живе"), this));
  days_ = new QComboBox(this);
  days_->setFixedWidth(130);
  for (const auto& [title, value] : kDays) days_->addItem(QString::fromUtf8(title), value);
  connect(days_, &QComboBox::activated, this,
          [this](int index) { settings::shotDays.set(days_->itemData(index).toInt()); });
  daysRow->addWidget(days_);
  daysRow->addStretch(1);
  column->addLayout(daysRow);

  auto* privRow = new QHBoxLayout;
  privRow->addWidget(row(QStringLiteral("Хто бачить"), this));
  priv_ = new QComboBox(this);
  priv_->setFixedWidth(210);
  // The order matters: refresh() selects index 0 for false and 1 for true.
  priv_->addItem(QStringLiteral("Усі, хто має посилання"), false);
  priv_->addItem(QStringLiteral("Лише люди Хабу"), true);
  connect(priv_, &QComboBox::activated, this,
          [this](int index) { settings::shotPrivate.set(priv_->itemData(index).toBool()); });
  privRow->addWidget(priv_);
  privRow->addStretch(1);
  column->addLayout(privRow);

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(row(QStringLiteral("Папка"), this));
  auto* path = new ElidedPath(this);
  path->setFont(kitFont(11));
  colour(path, muted);
  // Kept as a plain QLabel, but refresh() casts it back to ElidedPath, so nothing else may be
  // stored here.
  folder_ = path;
  folderRow->addWidget(path, 1);
  auto* change = new QPushButton(QStringLiteral("Змінити…"), this);
  change->setFont(kitFont(11));
  change_ = change;
  connect(change, &QPushButton::clicked, this, [this] {
    // Looked up at the click, so a chooser set after construction is the one used; an empty
    // function counts as a cancel.
    if (const std::optional<QString> chosen = chooseFolder ? chooseFolder() : std::nullopt) {
      settings::shotFolder.set(*chosen);
      refresh();
    }
  });
  folderRow->addWidget(change);
  column->addLayout(folderRow);

  hint_ = new QLabel(this);
  hint_->setWordWrap(true);
  hint_->setTextFormat(Qt::PlainText);
  hint_->setFont(kitFont(11));
  colour(hint_, muted);
  column->addWidget(hint_);
  // Has to come last, since it uses every control created above.
  refresh();
}

// Null when no segment stands for `dest`.
QAbstractButton* ShotSettings::destButton(const QString& dest) const {
  for (const auto& [value, button] : dest_)
    if (value == dest) return button;
  return nullptr;
}

void ShotSettings::refresh() {
  const QString dest = ShotCfg::dest();
  // An exclusive group refuses to uncheck its checked button; the switch happens when the matching
  // one gets checked. A stored value that matches none leaves the earlier segment checked.
  for (const auto& [value, button] : dest_) button->setChecked(value == dest);
  // A stored number missing from kDays gives -1, which leaves the picker with no entry selected.
  const int days = days_->findData(ShotCfg::days());
  days_->setCurrentIndex(days);
  priv_->setCurrentIndex(ShotCfg::priv() ? 1 : 0);
  static_cast<ElidedPath*>(folder_)->setPath(tildePath(ShotCfg::folder()));
  hint_->setText(
      HotKeys::label(QStringLiteral("shot")) +
      QStringLiteral(" — скрін. Виділіть область (клік — вікно), малюйте: P олівець, L лінія, A стрілка, "
                     "R рамка, M маркер, T текст, 1–5 колір, Ctrl+Z назад. Enter — як вище, Ctrl+C "
                     "буфер, Ctrl+L посилання, Ctrl+S папка, Esc — скасувати."));
}

}  // namespace nork
