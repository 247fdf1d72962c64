/*
 * Turns the settings record into JSON and back, and brings older records up to date. Reading goes
 * from bytes through the strict decoder to the upgrade; a file that cannot be read or decoded
 * leaves the defaults, which take the same path. Optional markers in the record remember which
 * migrations have run, so each changes the bindings once. Reading alone only notes that a save is
 * due, while loading also performs it.
 */
#include "flow/flow_cfg.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <algorithm>

#include "core/globals.h"
#include "core/json_decode.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "flow/dict_modes.h"
#include "flow/flow_keys.h"
#include "flow/flow_paths.h"

namespace nork {

namespace {

// 4 MiB (4 × 1,048,576 bytes), given to both the read and the save.
constexpr qint64 flowCfgCap = 4 << 20;

QJsonArray listJson(const auto& records) {
  QJsonArray out;
  for (const auto& r : records) out.append(r.toJson());
  return out;
}

}  // namespace

// An edit to this text reaches existing users too, because upgradeFlowCfg() puts it over the
// stored prompt of "pro".
const QString PRO_PROMPT = QStringLiteral(
    "Діловий текст «буквою F» — щоб читався за 5 секунд. Формат ОБОВʼЯЗКОВИЙ, навіть для короткого тексту:\n"
    "1) Перший рядок — головне одним коротким реченням (що сталося / що потрібно).\n"
    "2) Порожній рядок.\n"
    "3) Деталі — маркований список «• », кожен пункт 1 рядок, ключове слово на початку пункту.\n"
    "4) Порожній рядок.\n"
    "5) Останній рядок — конкретний наступний крок або прохання (хто, що, до коли — якщо прозвучало).\n"
    "Тон ввічливий і впевнений, без води, вступів, розмовних слів і лайки.");

// The chord ctrl_cmd_opt does not stay on "pro" for long: a fresh record has no qt1 marker, so the
// first upgrade moves it to dictMode::task.
QList<FlowBind> defaultFlowBinds() {
  return {{"ctrl_cmd", dictMode::plain, true},
          {"ctrl_opt", dictMode::plain, false},
          {"ropt", dictMode::plain, false},
          {"ctrl_cmd_opt", dictMode::style("pro"), false},
          {"ctrl_opt_shift", dictMode::style("friendly"), false},
          {"ctrl_cmd_shift", dictMode::command, false}};
}

QList<FlowStyle> defaultFlowStyles() {
  return {{"pro", "Професійно", PRO_PROMPT},
          {"friendly", "Дружньо",
           "Теплий, простий, живий тон, як у месенджері колезі чи другу; можна легкі емоції, без "
           "канцеляризмів."},
          {"short", "Коротко й по суті",
           "Максимально стисло: лише суть, без вступів і повторів; якщо є кілька пунктів — коротким "
           "списком."},
          {"task", "Задача",
           "Оформи як постановку задачі: що зробити, хто, до якого терміну (якщо названо), критерій "
           "готовності; коротко, списком."}};
}

// The trigger style is spelled out here, though flowHow() would also give "auto" to a mouse
// binding without one.
FlowBind defaultMouseBind() {
  return {"mouse4", dictMode::plain, true, QStringLiteral("auto")};
}

QJsonObject FlowBind::toJson() const {
  QJsonObject o{{"key", key}, {"mode", dictMode}, {"enter", enter}};
  // Left out when unset, so that flowHow() goes on choosing by the kind of trigger after a reload.
  if (how) o.insert("how", *how);
  return o;
}

std::optional<FlowBind> FlowBind::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  FlowBind b;
  b.key = f.need("key", asText);
  b.dictMode = f.need("mode", asText);
  b.enter = f.need("enter", asFlag);
  b.how = f.maybe("how", asText);
  if (!f.ok()) return std::nullopt;
  return b;
}

QJsonObject FlowStyle::toJson() const {
  return {{"id", id}, {"name", name}, {"prompt", prompt}};
}

std::optional<FlowStyle> FlowStyle::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  FlowStyle s;
  s.id = f.need("id", asText);
  s.name = f.need("name", asText);
  s.prompt = f.need("prompt", asText);
  if (!f.ok()) return std::nullopt;
  return s;
}

QJsonObject FlowCfg::toJson() const {
  QJsonObject o{{"on", on},
                {"binds", listJson(binds)},
                {"styles", listJson(styles)},
                {"lang", lang},
                {"ai", ai},
                {"sound", sound},
                {"calls", calls},
                {"widget", widget},
                {"edge", edge},
                {"at", at},
                {"dictionary", QJsonArray::fromStringList(dictionary)},
                {"camShape", camShape},
                {"camX", camX},
                {"camY", camY}};
  // An unset flag must stay out of the file. The upgrade tests whether a marker is present, not
  // its value, so a stored false would keep that migration from ever running.
  const auto putFlag = [&o](const char* key, const std::optional<bool>& flag) {
    if (flag) o.insert(QLatin1String(key), *flag);
  };
  putFlag("bv1", bv1);
  putFlag("qt1", qt1);
  putFlag("aiOn2", aiOn2);
  putFlag("help", help);
  putFlag("tour", tour);
  return o;
}

std::optional<FlowCfg> FlowCfg::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  FlowCfg c;
  // A key added later belongs in maybe(): with need(), files saved before it existed would stop
  // decoding and count as the defaults.
  c.on = f.need("on", asFlag);
  c.binds = f.need("binds", [](const QJsonValue& x) { return asListOf(x, FlowBind::fromJson); });
  c.styles = f.need("styles", [](const QJsonValue& x) { return asListOf(x, FlowStyle::fromJson); });
  c.lang = f.need("lang", asText);
  c.ai = f.need("ai", asFlag);
  c.bv1 = f.maybe("bv1", asFlag);
  c.qt1 = f.maybe("qt1", asFlag);
  c.aiOn2 = f.maybe("aiOn2", asFlag);
  c.sound = f.need("sound", asFlag);
  c.calls = f.need("calls", asFlag);
  c.widget = f.need("widget", asFlag);
  c.edge = f.need("edge", asText);
  c.at = f.need("at", asNumber);
  c.dictionary = f.need("dictionary", asTexts);
  c.camShape = f.need("camShape", asText);
  c.camX = f.need("camX", asNumber);
  c.camY = f.need("camY", asNumber);
  c.help = f.maybe("help", asFlag);
  c.tour = f.maybe("tour", asFlag);
  if (!f.ok()) return std::nullopt;
  return c;
}

QByteArray encodeFlowCfg(const FlowCfg& cfg) {
  return QJsonDocument(cfg.toJson()).toJson(QJsonDocument::Indented);
}

std::optional<FlowCfg> decodeFlowCfg(const QByteArray& bytes) {
  const auto root = parseJson(bytes);
  if (!root) return std::nullopt;
  return FlowCfg::fromJson(*root);
}

void upgradeFlowCfg(FlowCfg& cfg, bool brevusHere, const std::function<void(const FlowCfg&)>& save) {
  const auto hasStyle = [&cfg](const QString& id) {
    return std::any_of(cfg.styles.cbegin(), cfg.styles.cend(),
                       [&](const FlowStyle& s) { return s.id == id; });
  };
  // The repairs of the styles do not call save() themselves, so without a pending migration they
  // stay in memory until the next save.
  const QList<FlowStyle> defaults = defaultFlowStyles();
  // Walking backwards while prepending keeps the default order: with "pro" and "task" missing,
  // "task" goes in first and "pro" before it, giving pro, task, then the stored styles.
  for (auto it = defaults.crbegin(); it != defaults.crend(); ++it)
    if (!hasStyle(it->id)) cfg.styles.prepend(*it);
  for (FlowStyle& s : cfg.styles)
    if (s.id == QLatin1String("pro")) {
      s.prompt = PRO_PROMPT;
      break;
    }

  const auto anyBind = [&cfg](auto pred) { return std::any_of(cfg.binds.cbegin(), cfg.binds.cend(), pred); };
  // Turns the AI on even where the user had it off, but only once. The marker is set before
  // save(), so the saved record already carries it.
  if (!cfg.aiOn2) {
    cfg.ai = true;
    cfg.aiOn2 = true;
    // A binding on any button of flowMouse() counts as the user's own choice and keeps the default
    // from being added.
    if (!anyBind([](const FlowBind& b) { return isFlowMouseName(b.key); }))
      cfg.binds.append(defaultMouseBind());
    save(cfg);
  }
  if (!cfg.bv1) {
    // Marked as done even when the assistant is absent, so installing it later does not add the
    // binding.
    cfg.bv1 = true;
    if (brevusHere && !anyBind([](const FlowBind& b) { return b.dictMode == dictMode::brevus; }))
      cfg.binds.append({"rcmd", dictMode::brevus, false});
    save(cfg);
  }
  if (!cfg.qt1) {
    cfg.qt1 = true;
    // Only the first binding of this chord is changed, whatever mode the user gave it; its trigger
    // style is kept. Without one, a new binding is appended.
    const auto first = std::find_if(cfg.binds.begin(), cfg.binds.end(),
                                    [](const FlowBind& b) { return b.key == QLatin1String("ctrl_cmd_opt"); });
    if (first != cfg.binds.end()) {
      first->dictMode = dictMode::task;
      first->enter = false;
    } else {
      cfg.binds.append({"ctrl_cmd_opt", dictMode::task, false});
    }
    save(cfg);
  }
}

ReadFlowCfg readFlowCfg() {
  // Starts as the defaults, which remain when the read or the decoding fails. Having no markers,
  // they come out of the upgrade stale.
  ReadFlowCfg read;
  if (const auto bytes = readBytes(flowCfgFile(), flowCfgCap)) {
    if (auto decoded = decodeFlowCfg(*bytes))
      read.cfg = std::move(*decoded);
    else
      qCDebug(lcFlow) << "flow.json does not decode; the defaults stand in";
  }
  // Each save of the upgrade writes the whole record, so the last one holds
  // them all: saving the end result once is the same on disk.
  upgradeFlowCfg(read.cfg, brevusHere(), [&read](const FlowCfg&) { read.stale = true; });
  return read;
}

FlowCfg loadFlowCfg() {
  ReadFlowCfg read = readFlowCfg();
  if (read.stale) saveFlowCfg(read.cfg);
  // A member of a local object is not moved on return by itself; without the explicit move the
  // lists would be copied.
  return std::move(read.cfg);
}

void saveFlowCfg(const FlowCfg& cfg) {
  // A file that does not decode is kept aside before the first save replaces it.
  const Done saved = saveStore(flowCfgFile(), encodeFlowCfg(cfg), globals().dataRoot, flowCfgCap,
                               [](const QByteArray& b) { return decodeFlowCfg(b).has_value(); });
  if (!saved) qCDebug(lcFlow) << "flow.json not saved:" << saved.error();
}

}  // namespace nork
