/*
 * Shows the long title of one meeting in one of three states: no title with the add button, a
 * folded title, or an open one with its text and the change button. The title itself stays in the
 * Model and only the fold state lives here, so code that changes open_ has to call refresh()
 * itself, while title changes arrive through the observer.
 */
#include "ui/meeting/full_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/dialogs.h"
#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/text_button.h"
#include "ui/kit/tip.h"

namespace nork {

FullTitle::FullTitle(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
  const QFont font = kitFont(12, QFont::DemiBold);
  const QColor color = faded(Qt::white, 0.65);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  column->addLayout(buttons);

  add_ = new TextButton(QStringLiteral("＋ Повна назва"), font, color, this);
  setTip(add_, QStringLiteral("Детальна назва під короткою"));
  connect(add_, &QAbstractButton::clicked, this, [this] { edit(QString()); });
  fold_ = new TextButton(QStringLiteral("Повна назва"), font, color, this);
  connect(fold_, &QAbstractButton::clicked, this, [this] {
    open_ = !open_;
    refresh();
  });
  change_ = new TextButton(QStringLiteral("Змінити"), font, color, this);
  connect(change_, &QAbstractButton::clicked, this, [this] { edit(text()); });
  buttons->addWidget(add_);
  buttons->addWidget(fold_);
  buttons->addWidget(change_);
  buttons->addStretch(1);

  text_ = new QLabel(this);
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_->setFont(kitFont(14));
  QPalette pal = text_->palette();
  pal.setColor(QPalette::WindowText, faded(Qt::white, 0.9));
  text_->setPalette(pal);
  column->addWidget(text_);

  observe(&m_, {ModelField::fullTitles}, this, [this] { refresh(); });
  refresh();
}

void FullTitle::setTranscript(const TranscriptPath& t) {
  if (t == t_) return;
  t_ = t;
  open_ = false;
  refresh();
}

// Looked up by file name, not path; a missing entry gives an empty string, which refresh() takes
// as no title.
QString FullTitle::text() const {
  return m_.fullTitles().value(fileNameOf(t_));
}

void FullTitle::refresh() {
  const QString full = text();
  const bool has = !full.isEmpty();
  add_->setVisible(!has);
  fold_->setVisible(has);
  fold_->setSymbol(open_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 9);
  change_->setVisible(has && open_);
  text_->setVisible(has && open_);
  if (text_->text() != full) text_->setText(full);
}

// Without an answer nothing is stored and the fold stays as it was. Otherwise the block is opened
// to show the result, and refresh() is called here because the observer does not watch open_.
void FullTitle::edit(const QString& current) {
  const std::optional<QString> answer = askName(QStringLiteral("Повна назва"), current);
  if (!answer) return;
  m_.setFullTitle(t_, *answer);
  open_ = true;
  refresh();
}

}  // namespace nork
