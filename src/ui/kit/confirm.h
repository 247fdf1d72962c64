#pragma once

// Modal questions and alerts of the library operations. The application shows
// them as message boxes; tests answer them from a script.

#include <QString>

namespace nork {

// A question with two buttons; only the first one goes on.
struct Question {
  QString message;
  QString detail;
  QString accept;
  QString cancel;
  bool operator==(const Question&) const = default;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // True only when the first button was chosen.
  virtual bool confirm(const Question& question) = 0;
  // Shows a failure and waits until it is dismissed.
  virtual void alert(const QString& message) = 0;
};

// The message boxes of the running application.
Dialogs& messageBoxes();

}  // namespace nork
