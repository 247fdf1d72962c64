#include "ui/kit/tip.h"

#include <QTextDocumentFragment>
#include <QWidget>

namespace nork {

void setTip(QWidget* w, const QString& tip) {
  w->setToolTip(tip);
  // A tip may be rich text (an escaped meeting name); the name is its words.
  w->setAccessibleName(Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip);
}

}  // namespace nork
