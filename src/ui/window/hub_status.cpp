/*
 * Shows the state of the connection to the hub as a dot, a sentence and a time. Nothing is kept
 * between refreshes: whenever hubOnline or hubSeen changes in the model, refresh asks the three
 * public getters again and writes their answers into the widgets.
 */
#include "ui/window/hub_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/globals.h"
#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/dot.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

void setTextColor(QLabel* label, const QColor& color) {
  // The palette is copied and set back with one role changed, so the label keeps its other
  // colours.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

}  // namespace

HubStatus::HubStatus(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 8, 6, 0);
  row->setSpacing(6);
  dot_ = new Dot(8, muted, this);
  row->addWidget(dot_, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  sentence_ = new QLabel(this);
  sentence_->setFont(kitFont(12, QFont::DemiBold));
  checked_ = new QLabel(this);
  checked_->setFont(kitFont(10));
  setTextColor(checked_, muted);
  column->addWidget(sentence_);
  column->addWidget(checked_);
  row->addLayout(column);
  row->addStretch(1);
  observe(&m_, {ModelField::hubOnline, ModelField::hubSeen}, this, [this] { refresh(); });
  refresh();
}

QString HubStatus::sentence() const {
  const std::optional<bool> online = m_.hubOnline();
  // An empty optional means there is no result yet, a third state beside online and offline.
  if (!online) return QStringLiteral("Перевіряю веб…");
  return (*online ? QStringLiteral("Є звʼязок із ") : QStringLiteral("Немає звʼязку з ")) + globals().webName;
}

QColor HubStatus::dotColor() const {
  const std::optional<bool> online = m_.hubOnline();
  if (!online) return muted;
  return *online ? green : alarm;
}

QString HubStatus::checkedText() const {
  const std::optional<QDateTime> seen = m_.hubSeen();
  if (!seen) return {};
  return QStringLiteral("перевірено о ") + seen->toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

void HubStatus::refresh() {
  // The header knows the dot only as a QWidget; the cast holds because the constructor makes it a
  // Dot.
  static_cast<Dot*>(dot_)->setColor(dotColor());
  sentence_->setText(sentence());
  // Unknown and offline share one text colour here; the dot tells them apart, muted against alarm.
  setTextColor(sentence_, m_.hubOnline().value_or(false) ? green : ink2);
  checked_->setText(checkedText());
  // A hidden label takes no room in the column, so the sentence alone is centred beside the dot.
  checked_->setVisible(!checked_->text().isEmpty());
}

}  // namespace nork
