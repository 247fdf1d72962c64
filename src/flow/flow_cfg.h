#pragma once

// The settings of the floating bar and of dictation, kept whole in "flow.json"
// under the data root: one record, decoded strictly, written whole.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace nork {

// One trigger binding: a key chord or mouse button, what the speech is for
// (a dictMode name, stored as "mode"), Return after pasting, and the trigger
// style when not the key's own.
struct FlowBind {
  QString key;
  QString dictMode;
  bool enter = false;
  std::optional<QString> how;

  FlowBind() = default;
  FlowBind(QString key, QString dictMode, bool enter, std::optional<QString> how = std::nullopt)
      : key(std::move(key)), dictMode(std::move(dictMode)), enter(enter), how(std::move(how)) {}

  bool operator==(const FlowBind&) const = default;
  QJsonObject toJson() const;
  static std::optional<FlowBind> fromJson(const QJsonValue& v);
};

// One AI text style; a binding names it as dictMode::style(id).
struct FlowStyle {
  QString id;
  QString name;
  QString prompt;

  FlowStyle() = default;
  FlowStyle(QString id, QString name, QString prompt)
      : id(std::move(id)), name(std::move(name)), prompt(std::move(prompt)) {}

  bool operator==(const FlowStyle&) const = default;
  QJsonObject toJson() const;
  static std::optional<FlowStyle> fromJson(const QJsonValue& v);
};

// The instruction of the style "pro"; forced back on every load.
extern const QString PRO_PROMPT;

QList<FlowBind> defaultFlowBinds();
QList<FlowStyle> defaultFlowStyles();
// Appended once by the mouse migration, never part of a fresh record.
FlowBind defaultMouseBind();

struct FlowCfg {
  bool on = true;
  QList<FlowBind> binds = defaultFlowBinds();
  QList<FlowStyle> styles = defaultFlowStyles();
  QString lang = QStringLiteral("uk");
  bool ai = true;
  // Migration markers: only loading reads them.
  std::optional<bool> bv1;
  std::optional<bool> qt1;
  std::optional<bool> aiOn2;
  bool sound = true;
  bool calls = true;
  bool widget = true;
  QString edge = QStringLiteral("left");
  double at = 0.35;
  QStringList dictionary;
  QString camShape = QStringLiteral("circle");
  double camX = 1.0;
  double camY = 1.0;
  std::optional<bool> help;  // absent counts as shown
  std::optional<bool> tour;  // set when a tour ends

  bool operator==(const FlowCfg&) const = default;
  QJsonObject toJson() const;
  // Every required key present with its JSON type, in every binding and style too.
  static std::optional<FlowCfg> fromJson(const QJsonValue& v);
};

// Pretty-printed JSON of the whole record, absent optionals left out.
QByteArray encodeFlowCfg(const FlowCfg& cfg);
std::optional<FlowCfg> decodeFlowCfg(const QByteArray& bytes);

// Reads, decodes and brings up to date in memory; never fails and writes
// nothing. `stale` tells whether the file lags behind the record, so that
// the one who owns the settings saves it when it really starts.
struct ReadFlowCfg {
  FlowCfg cfg;
  bool stale = false;
};
ReadFlowCfg readFlowCfg();
// Reads as above and saves an upgraded record at once. A file that does not
// decode counts as the defaults, and its bytes are kept aside at the first save.
FlowCfg loadFlowCfg();
// Writes the whole record atomically; failures are silent.
void saveFlowCfg(const FlowCfg& cfg);

// What loading does after decoding: missing default styles back at the front,
// the "pro" prompt forced, then the migrations that have not run, each saving
// through `save`. `brevusHere` tells whether the assistant's script exists.
void upgradeFlowCfg(FlowCfg& cfg, bool brevusHere, const std::function<void(const FlowCfg&)>& save);

}  // namespace nork
