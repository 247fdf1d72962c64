/*
 * Builds the settings sheet as two columns of titled blocks and the dialog around it. For each
 * column the sheet's own parts and those the desk tools offer are sorted together, joined by
 * heading and filled into blocks; the sheet's own controls store a change at once, so the button
 * at the foot only closes. The audio list exists only when the kalyn area is not in use, and list_
 * being set is what turns its work on. Then files are listed in the background, kept as entries_,
 * and turned into countdown rows with days_ and the clock. The columns must therefore be built
 * before the first listing is asked for.
 */
#include "ui/window/settings_sheet.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/async.h"
#include "core/constants.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/stored_files.h"
#include "core/workspace_folders.h"
#include "hotkeys/hotkey_registry.h"
#include "library/meeting_files.h"
#include "library/quarantine.h"
#include "model/model.h"
#include "platform/autostart.h"
#include "ui/hotkeys/hotkey_field.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/places.h"
#include "ui/kit/shapes.h"
#include "ui/kit/stepper.h"
#include "ui/kit/tip.h"
#include "ui/screenshot/shot_settings.h"
#include "ui/window/hub_status.h"

namespace nork {

// Only the two keys passed in follow the registry. The others are part of the sentence, so a
// change to one of them has to be written here as well.
QString hotKeyLine(const QString& shotKey, const QString& clipKey) {
  return QStringLiteral(
             "Гарячі клавіші: Alt+Super+. запис, Alt+Super+1 задача, Alt+Super+2 важливо, Alt+Super+3 "
             "питання, "
             "Alt+Super+4 наступний розділ, Alt+Super+5–9 хто говорить, Ctrl+F пошук, ") +
         shotKey + QStringLiteral(" скрін, ") + clipKey + QStringLiteral(" буфер");
}

namespace {

constexpr int audioRowSpacing = 4;

// Works on a copy of the widget's palette, so its other colours stay as they were.
void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  widget->setPalette(palette);
}

QLabel* text(const QString& s, double size, QFont::Weight weight, const QColor& color, QWidget* parent,
             bool wrap = true) {
  auto* label = new QLabel(s, parent);
  // Names and folder paths go through here too; as plain text, a "<" in them is shown and not read
  // as markup.
  label->setTextFormat(Qt::PlainText);
  label->setFont(kitFont(size, weight));
  label->setWordWrap(wrap);
  setTextColor(label, color);
  return label;
}

// A titled block: the title over the content, on the page colour.
class Block : public QWidget {
 public:
  Block(const QString& title, QWidget* parent) : QWidget(parent) {
    // Left open to column(), which hands it to the parts; they add their widgets below the title.
    content = new QVBoxLayout(this);
    content->setContentsMargins(12, 12, 12, 12);
    content->setSpacing(8);
    content->addWidget(text(title, 13, QFont::Bold, navy, this, false));
  }
  QVBoxLayout* content;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(rect(), corner), faded(page, 0.7));
  }
};

// The badge beside a workspace's name.
class Badge : public QWidget {
 public:
  Badge(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    // The look comes first: chipSize measures the text with its font and margins, and the size is
    // fixed from that.
    look_ = {kitFont(11, QFont::DemiBold), navy, faded(navy, 0.09), QMargins(6, 1, 6, 1)};
    setFixedSize(chipSize(text_, look_));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintChip(p, rect(), text_, look_);
  }

 private:
  QString text_;
  ChipLook look_;
};

// The countdown rows, kept in place when only their numbers change.
class AudioRows : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  static constexpr int leftRole = Qt::UserRole + 1;

  // Takes the new rows with as little disturbance as possible. If the names and their order are
  // the same, as when 50 and 70 become 49 and 69, only a repaint is announced and the view keeps
  // its place. A row that came, went or moved means a reset, and equal rows mean nothing at all.
  void set(const QList<QuarantineRow>& rows) {
    bool sameNames = rows.size() == rows_.size();
    // The size check comes first and ends the loop at once if it failed, so neither list is read
    // past its end.
    for (qsizetype i = 0; sameNames && i < rows.size(); ++i) sameNames = rows[i].name == rows_[i].name;
    if (!sameNames) {
      beginResetModel();
      rows_ = rows;
      endResetModel();
    } else if (rows != rows_) {
      rows_ = rows;
      // The list cannot be empty here, since two empty lists are equal, so the last index is
      // valid.
      Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1));
    }
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(rows_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const QuarantineRow& row = rows_[index.row()];
    if (role == Qt::DisplayRole) return row.name;
    if (role == leftRole) return row.left;
    return {};
  }

 private:
  QList<QuarantineRow> rows_;
};

class AudioRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // One height for each row: the taller of the two fonts and 4 points of air. showRows multiplies
  // it by the number of rows, so it has to stay the height that sizeHint gives.
  static int height() {
    return std::max(QFontMetrics(kitFont(12)).height(), QFontMetrics(kitFont(11, QFont::DemiBold)).height()) +
           audioRowSpacing;
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, height()}; }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const qint64 left = index.data(AudioRows::leftRole).toLongLong();
    const QString count = countdownText(left);
    const QFont countFont = kitFont(11, QFont::DemiBold);
    const QFont nameFont = kitFont(12);
    // The air is taken off the bottom, so name and countdown are centred in the text's part of the
    // row.
    const QRect r = option.rect.adjusted(0, 0, 0, -audioRowSpacing);
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
    // The countdown keeps its full width and the name gets the rest: in a row of 350 with a
    // countdown of 60, 350 - 60 - 8 = 282. A longer name is cut in the middle, which keeps both
    // its start and its ending readable.
    const int nameRoom = std::max(0, r.width() - countWidth - 8);
    p->save();
    p->setFont(nameFont);
    p->setPen(ink2);
    p->drawText(QRect(r.left(), r.top(), nameRoom, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideMiddle, nameRoom));
    p->setFont(countFont);
    p->setPen(countdownAlarm(left) ? alarm : muted);
    p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, count);
    p->restore();
  }
};

// Runs away from the main thread, so what it needs from the model and the globals comes in as
// arguments. For each transcript the callback names the audio to look for: those trash parts whose
// target is "audio".
QList<AudioEntry> listMeetingAudio(const QString& audioDir, const MeetingNames& meetings) {
  return listAudio(audioDir, meetings, [](const TranscriptPath& t) {
    QStringList out;
    for (const TrashPart& part : trashParts(stemOf(t)))
      if (part.to == QLatin1String("audio")) out << part.from;
    return out;
  });
}

// Limits the value instead of letting it wrap: 3000000000 becomes 2147483647, not a negative
// number.
int toInt(qint64 v) {
  return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// ---- PartSetting

PartSetting::PartSetting(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // The stored value may be missing, which gives 10, or have a fraction, which is rounded: 7.6
  // becomes 8.
  const int stored = int(std::lround(settings::partMinutes.stored().value_or(10)));
  minutes_ = new Stepper(
      1, 30, stored, [](int n) { return QStringLiteral("Шматки запису: %1 хв").arg(n); }, this);
  minutes_->label()->setFont(kitFont(12, QFont::DemiBold));
  setTextColor(minutes_->label(), ink2);
  minutes_->setToolTip(
      QStringLiteral("Запис зберігається шматками, щоб при збої втратити максимум один. Після стопу шматки "
                     "зводяться в один запис"));
  minutes_->changed = [](int n) { settings::partMinutes.set(n); };
  system_ = new QCheckBox(QStringLiteral("Записувати звук системи: Discord, браузер (проба)"), this);
  system_->setFont(kitFont(12, QFont::DemiBold));
  setTextColor(system_, ink2);
  system_->setChecked(settings::systemAudio.value());
  // clicked comes from the user alone, unlike toggled, so setting the box from code does not write
  // the setting back.
  connect(system_, &QCheckBox::clicked, this, [](bool on) { settings::systemAudio.set(on); });
  column->addWidget(minutes_);
  column->addWidget(system_);
}

// ---- LoginToggle

LoginToggle::LoginToggle(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  box_ = new QCheckBox(QStringLiteral("Запускати при вході"), this);
  box_->setFont(kitFont(12));
  setTextColor(box_, ink2);
  // Read from the session's autostart itself; no copy of the answer is kept in the settings.
  box_->setChecked(autostartEnabled());
  problem_ = text({}, 11, QFont::Normal, alarm, this);
  // Lets the user select the message with the mouse and copy it.
  problem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A hidden label takes no room in the column; it appears with the first failure.
  problem_->hide();
  column->addWidget(box_);
  column->addWidget(problem_);
  connect(box_, &QCheckBox::clicked, this, [this](bool on) { change(on); });
}

QString LoginToggle::program() {
  return QCoreApplication::applicationFilePath();
}

QString LoginToggle::problem() const {
  return problem_->text();
}

// If switching on fails, the reason appears under the box and the tick goes away again, because
// the state is read anew. A later success hides the message.
void LoginToggle::change(bool on) {
  const Done done = setAutostart(on, program());
  problem_->setText(done.error());
  problem_->setVisible(!done.ok());
  // The box shows what the session will do, not what was asked.
  const QSignalBlocker quiet(box_);
  // The signals are held back meanwhile, so correcting the tick tells no listener of a change the
  // user did not make.
  box_->setChecked(autostartEnabled());
}

// ---- SettingsSheet

SettingsSheet::SettingsSheet(Model& m, SettingsRows rows, QWidget* parent)
    : SettingsSheet(m, quarantineDays(), std::move(rows), parent) {}

SettingsSheet::SettingsSheet(Model& m, qint64 days, SettingsRows rows, QWidget* parent)
    : QWidget(parent), m_(m), days_(days), fill_(std::move(rows)) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  // The sum of what stands inside: 18 + 440 + 12 + 380 + 18 = 868. A new column width or margin
  // has to be matched here.
  setFixedWidth(868);

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(18, 18, 18, 18);
  stack->setSpacing(12);
  stack->addWidget(text(QStringLiteral("Налаштування"), 18, QFont::Bold, navy, this, false));

  auto* columns = new QHBoxLayout;
  columns->setSpacing(12);
  // No alignment on the columns: an aligned item takes its plain size hint and
  // would cut wrapped texts; each column ends in a stretch instead.
  columns->addWidget(column(SheetColumn::left, 440));
  columns->addWidget(column(SheetColumn::right, 380));
  stack->addLayout(columns);

  auto* foot = new QHBoxLayout;
  foot->addStretch(1);
  foot->addWidget(new Action(
      QStringLiteral("Готово"), true, [this] { m_.settingsOpen.set(false); }, this));
  stack->addLayout(foot);

  // A rename does not rebuild the sheet; the labels that area() collected get the new text in
  // place.
  observe(&m_, {ModelField::wsNames}, this, [this] {
    for (const auto& [id, label] : names_) label->setText(m_.wsName(id));
  });
  // Each of these can change what the countdown list shows: the set of meetings, their names or
  // the time left. Without a list there is nothing to bring up to date.
  observe(&m_, {ModelField::items, ModelField::tick, ModelField::titles}, this, [this] {
    if (list_) listAudioLater();
  });
  // Only now do the columns exist, and with them the answer whether there is a list.
  if (list_) listAudioLater();
}

// The listing reads only files; it finishes on its own and its result is dropped.
SettingsSheet::~SettingsSheet() = default;

QSize SettingsSheet::sizeHint() const {
  // The height is asked for at the fixed width, since wrapped texts have no right height without
  // one. settingsDialog opens at this size.
  return {868, heightForWidth(868)};
}

// Gives the block a named place and, if it can be made now, puts its view inside. Without a make
// function the place stays empty, and the caller has to reckon with that.
QWidget* SettingsSheet::offeredPlace(const SettingsBlock& block, QWidget* parent) {
  QWidget* place = makePlace(block.name, parent);
  // The closure below keeps this bare pointer, so the recorder has to live as long as the block
  // that may ask it.
  Recorder* recorder = m_.recorder.get();
  const SheetContext sheet{[this] { m_.settingsOpen.set(false); },
                           [recorder] { return recorder->started().has_value(); }};
  if (block.make) {
    place->layout()->addWidget(block.make(sheet));
    place->show();
  }
  return place;
}

// Describes the sheet's own parts without building them: a widget comes into being only when
// column() calls a part's fill. That makes it cheap to call once per column and drop the other
// column's parts. The order numbers leave gaps, so an offered block with 25 lands between 20 and
// 30.
QList<SettingsSheet::Part> SettingsSheet::ownParts() {
  QList<Part> parts;
  parts << Part{
      QStringLiteral("Робоча область"), SheetColumn::left, 10, [this](QVBoxLayout* content, QWidget*) {
        // One flag decides both rows below, once negated and once as it is, so exactly one of them
        // is marked as in use.
        const bool kalyn = globals().isKalyn;
        content->addWidget(
            area(QStringLiteral("stev"), QStringLiteral("Конфіденційний"),
                 // Here the texts go to a plain folder of the home, not to a cloud.
                 QStringLiteral("Усе локально: аудіо на компʼютері, веб на компʼютері, тексти в теці ") +
                     tildePath(stevFolder(globals().home)) + QLatin1Char('.'),
                 !kalyn));
        content->addWidget(
            area(QStringLiteral("kalyn"), QStringLiteral("Паблік"),
                 QStringLiteral("Усе на сервері, доступно всім користувачам, синхронізація "
                                "автоматична. Запис ітиме на сервер, копія на компʼютері стирається "
                                "після підтвердження."),
                 kalyn));
      }};
  parts << Part{
      QStringLiteral("Запис"), SheetColumn::left, 20, [](QVBoxLayout* content, QWidget* block) {
        content->addWidget(new PartSetting(block));
        content->addWidget(text(QStringLiteral("Запис зберігається шматками, після стопу вони зводяться в "
                                               "один. При збої втрачається максимум незбережений кінець."),
                                11, QFont::Normal, muted, block));
        const auto keysNow = [] {
          return hotKeyLine(HotKeys::label(QStringLiteral("shot")), HotKeys::label(QStringLiteral("clip")));
        };
        // The same closure gives the first text and each later one, so the line is always put
        // together in one way.
        QLabel* keyLine = text(keysNow(), 11, QFont::Normal, muted, block);
        keyLine->setObjectName(QStringLiteral("hotKeyLine"));
        // A key changed in the recorders below shows here at once.
        HotKeys::onChanged(keyLine, [keyLine, keysNow] { keyLine->setText(keysNow()); });
        content->addWidget(keyLine);
      }};
  parts << Part{QStringLiteral("Програма"), SheetColumn::left, 30,
                [this](QVBoxLayout* content, QWidget* block) {
                  content->addWidget(new LoginToggle(block));
                  content->addWidget(new HubStatus(m_, block));
                }};
  parts << Part{QStringLiteral("Клавіші"), SheetColumn::left, 40,
                [](QVBoxLayout* content, QWidget* block) { content->addWidget(new HotKeySettings(block)); }};
  // This area has no quarantine: the early return leaves the stepper and the list unmade, and with
  // list_ unset no audio is listed.
  if (globals().isKalyn) {
    parts << Part{
        QStringLiteral("Записи"), SheetColumn::right, 10, [](QVBoxLayout* content, QWidget* block) {
          content->addWidget(text(QStringLiteral("Записи цього проєкту зберігаються на сервері й не "
                                                 "видаляються. На компʼютері вони лежать лише до "
                                                 "підтвердження сервера."),
                                  12, QFont::Normal, ink2, block));
        }};
    return parts;
  }
  parts << Part{QStringLiteral("Карантин аудіо"), SheetColumn::right, 10,
                [this](QVBoxLayout* content, QWidget* block) { fillQuarantine(content, block); }};
  return parts;
}

// Collects the column's parts, sorts them, then makes one block per heading at the place of the
// heading's first part. Parts A 10, B 20 and A 30 give two blocks: A with the parts 10 and 30,
// then B. A tool can thus add to one of the sheet's own blocks by naming its heading.
QWidget* SettingsSheet::column(SheetColumn which, int width) {
  auto* column = new QWidget(this);
  column->setFixedWidth(width);
  auto* blocks = new QVBoxLayout(column);
  blocks->setContentsMargins(0, 0, 0, 0);
  blocks->setSpacing(12);

  QList<Part> parts;
  for (const Part& part : ownParts())
    if (part.column == which) parts << part;
  for (const SettingsBlock& offered : fill_) {
    if (offered.column != which) continue;
    parts << Part{
        offered.heading, which, offered.order, [this, offered](QVBoxLayout* content, QWidget* block) {
          QWidget* place = offeredPlace(offered, block);
          // A block of its own width (a button) keeps to the left; the
          // others take the card's width, so wrapped texts keep theirs.
          QWidget* view = place->layout()->count() ? place->layout()->itemAt(0)->widget() : nullptr;
          // Fixed and Maximum policies lack the grow flag and keep to the left; Minimum, Preferred
          // and Expanding have it and fill the width. An empty place counts as growing.
          const bool grows = !view || (view->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag);
          content->addWidget(place, 0, grows ? Qt::Alignment() : Qt::AlignLeft);
        }};
  }
  // The sheet's own come first among equals: a tool's block joins a card after its own rows.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const Part& a, const Part& b) { return a.order < b.order; });
  // A list and not a set, because the order of first appearance is the order of the blocks.
  QStringList headings;
  for (const Part& part : parts)
    if (!headings.contains(part.heading)) headings << part.heading;
  for (const QString& heading : headings) {
    auto* block = new Block(heading, column);
    for (const Part& part : parts)
      if (part.heading == heading) part.fill(block->content, block);
    blocks->addWidget(block);
  }
  // Takes up the spare height of the shorter column, so its blocks stay together at the top.
  blocks->addStretch(1);
  return column;
}

// Makes the stepper and the still empty list. The rows come later, when the first listing ends and
// showRows fills the model.
void SettingsSheet::fillQuarantine(QVBoxLayout* content, QWidget* quarantine) {
  daysStepper_ = new Stepper(
      1, 30, toInt(days_), [](int n) { return QStringLiteral("Зберігати аудіо: %1 дн.").arg(n); },
      quarantine);
  daysStepper_->label()->setFont(kitFont(12, QFont::DemiBold));
  setTextColor(daysStepper_->label(), ink2);
  // Connected after the stepper got its starting value, so opening the sheet does not write the
  // file.
  daysStepper_->changed = [this](int n) { setDays(n); };
  content->addWidget(daysStepper_);

  list_ = new QListView(quarantine);
  list_->setModel(new AudioRows(list_));
  list_->setItemDelegate(new AudioRowDelegate(list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setFocusPolicy(Qt::NoFocus);
  // Every row has the same height, so the view need not measure each of them.
  list_->setUniformItemSizes(true);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->viewport()->setAutoFillBackground(false);
  // No height until rows arrive, so an empty quarantine leaves no blank box in the block.
  list_->setFixedHeight(0);
  content->addWidget(list_);

  content->addWidget(
      text(QStringLiteral("Зустріч у карантині ") + QString::number(trashDays) +
               // No cloud backs the texts up here: the sentence says where they stay.
               QStringLiteral(" днів, видалене аудіо 1 годину. Резервних копій програма не робить: "
                              "тексти лише в теці ") +
               tildePath(globals().folder) + QLatin1Char('.'),
           11, QFont::Normal, muted, quarantine));
}

// Builds the row of one workspace. The mark on the left only shows whether the area is in use; the
// one thing to press is the pencil, which asks the model for a rename.
QWidget* SettingsSheet::area(const QString& id, const QString& badge, const QString& description, bool on) {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  auto* icon = new QLabel(row);
  icon->setPixmap(on ? symbolPixmap(QStringLiteral("checkmark.circle.fill"), 14, navy, devicePixelRatioF())
                     : symbolPixmap(QStringLiteral("circle"), 14, muted, devicePixelRatioF()));
  icon->setFixedSize(14, 14);
  // The state is kept as a property too, since a pixmap cannot be asked which symbol it shows.
  icon->setProperty("on", on);
  layout->addWidget(icon, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  QLabel* name = text(m_.wsName(id), 13, QFont::DemiBold, ink, row, false);
  // Remembered with its id, so the wsNames observer can find the label again. The label belongs to
  // the row and the row to the sheet, so the pointer is good while the sheet lives.
  names_.append({id, name});
  head->addWidget(name, 0, Qt::AlignVCenter);
  auto* pencil = new QToolButton(row);
  pencil->setAutoRaise(true);
  pencil->setIcon(QIcon(symbolPixmap(QStringLiteral("pencil"), 10, muted, devicePixelRatioF())));
  pencil->setIconSize(QSize(10, 10));
  setTip(pencil, QStringLiteral("Змінити назву"));
  pencil->setObjectName(QStringLiteral("rename-") + id);
  connect(pencil, &QToolButton::clicked, this, [this, id] { m_.renameWorkspace(id); });
  head->addWidget(pencil, 0, Qt::AlignVCenter);
  head->addWidget(new Badge(badge, row), 0, Qt::AlignVCenter);
  head->addStretch(1);
  column->addLayout(head);
  column->addWidget(text(description, 12, QFont::Normal, ink2, row));
  layout->addLayout(column, 1);
  return row;
}

// Keeps to one listing at a time. Calls during a run only set a flag, so three changes in that
// time lead to one more pass, not three.
void SettingsSheet::listAudioLater() {
  if (listing_) {
    relist_ = true;  // one more pass when this one ends, with the newest list
    return;
  }
  relist_ = false;
  // The names are copied here on the main thread; the background work gets the copy and does not
  // touch the model.
  MeetingNames meetings;
  for (const QString& t : m_.items()) meetings.append({t, m_.name(t)});
  listing_ = true;
  QFuture<QList<AudioEntry>> listed =
      asyncRun([dir = globals().audioDir, meetings] { return listMeetingAudio(dir, meetings); });
  onResultReady(listed, this, [this](const QList<AudioEntry>& entries) {
    // Cleared before the possible next call, which would otherwise take the old run for a running
    // one and stop at its first check.
    listing_ = false;
    entries_ = entries;
    showRows();
    if (relist_) listAudioLater();
  });
}

// Works from the entries already listed and the current time, without touching the disk. That lets
// a new number of days show at once.
void SettingsSheet::showRows() {
  if (!list_) return;
  rows_ = quarantineRows(entries_, days_, QDateTime::currentDateTime());
  static_cast<AudioRows*>(list_->model())->set(rows_);
  // The list grows with its rows up to 340 and scrolls beyond that: with rows of 20, five take
  // 100, while thirty would take 600 and get 340.
  list_->setFixedHeight(std::min<int>(340, int(rows_.size()) * AudioRowDelegate::height()));
}

// The new number counts for this sheet even if the file cannot be written; the outcome of the
// write goes to the model's reportSave.
void SettingsSheet::setDays(int days) {
  days_ = days;
  m_.reportSave(writeFileAtomic(globals().quarantineFile, QByteArray::number(days), globals().dataRoot));
  showRows();
}

// Returns the dialog without showing it. A parent owns it in the usual Qt way; without one, the
// caller has to see to its deletion.
QDialog* settingsDialog(Model& m, const SettingsRows& rows, QWidget* parent) {
  auto* dialog = new QDialog(parent);
  dialog->setWindowTitle(QStringLiteral("Налаштування"));
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* sheet = new SettingsSheet(m, rows, dialog);
  layout->addWidget(sheet);
  dialog->resize(sheet->sizeHint());
  return dialog;
}

}  // namespace nork
