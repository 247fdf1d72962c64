#pragma once

// A task the AI proposes to join from several.

#include <QString>
#include <QStringList>

#include "core/json_codec.h"

namespace nork {

// A proposed task joined from several.
struct JoinDraft {
  QString id = newId();
  QString t;  // the meeting's transcript
  QStringList ids;
  QString title;
  QString detail;
  QString who;
  QString due;
};

}  // namespace nork
