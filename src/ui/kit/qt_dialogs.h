#pragma once

// The real dialogs of the running application: message boxes, the name prompt,
// the file chooser and the desktop's opener.

#include "core/dialogs.h"

namespace nork {

class QtDialogs final : public Dialogs {
 public:
  int alert(const Alert& alert) override;
  bool confirm(const Question& question) override;
  void inform(const QString& message) override;
  std::optional<QString> name(const QString& message, const QString& value) override;
  QList<QUrl> files(const QString& message, const QString& prompt) override;
  std::optional<QString> saveAs(const QString& name, const QString& prompt) override;
  bool open(const QUrl& url) override;
  bool stopRecording() override;
};

// Shows, raises and activates the main window, also when another program has
// the focus.
void raiseMainWindow();

}  // namespace nork
