#include "ui/meeting/prose.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nork {

QString proseInline(const QString& line) { return line.toHtmlEscaped(); }

QWidget* proseLines(const QString& text, GapSave, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setText(text);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QWidget* proseBody(const QString& text, GapSave onGap, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setWidgetResizable(true);
  auto* inner = new QWidget;
  auto* box = new QVBoxLayout(inner);
  box->setContentsMargins(20, 20, 20, 20);
  box->addWidget(proseLines(text, std::move(onGap)));
  box->addStretch();
  area->setWidget(inner);
  return area;
}

QWidget* gapLine(const QString&, QWidget* content, std::function<void(const QString&)>, QWidget* parent) {
  if (parent) content->setParent(parent);
  return content;
}

QStringList sentences(const QString& paragraph) { return {paragraph}; }

QString dropHead(const QString& text, Kind) { return text; }

}  // namespace nork
