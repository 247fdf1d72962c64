#pragma once
// Answers every alert with a fixed button and keeps what was asked.

#include <QList>

#include "ui/kit/alert.h"

namespace nork::test {

class AlertScript {
 public:
  explicit AlertScript(int answer) : answer_(answer) {
    setAlertAnswer([this](const Alert& alert) {
      asked << alert;
      return answer_;
    });
  }
  ~AlertScript() { setAlertAnswer({}); }
  AlertScript(const AlertScript&) = delete;
  AlertScript& operator=(const AlertScript&) = delete;

  QList<Alert> asked;

 private:
  int answer_;
};

}  // namespace nork::test
