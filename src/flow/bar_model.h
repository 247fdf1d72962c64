#pragma once

// What the floating bar shows, observed by its views; also the bar's hover rule:
// it opens under the mouse and closes a second after the mouse has left, unless
// something keeps it open.

#include <QDateTime>
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "core/published.h"
#include "flow/flow_after.h"

namespace nork {

// The bar's screens: its tiles, the wave while a capture is heard or
// recognised, and the choice of what a screen video shows.
namespace barScreen {
inline constexpr QLatin1String main{"main"};
inline constexpr QLatin1String listen{"listen"};
inline constexpr QLatin1String busy{"busy"};
inline constexpr QLatin1String pick{"pick"};
}  // namespace barScreen

#define NORK_BAR_FIELDS(P)                          \
  /* one of barScreen */                            \
  P(mode, QString, QString(barScreen::main))        \
  P(level, float, 0.0f)                             \
  P(hands, bool, false)                             \
  P(since, QDateTime, QDateTime::currentDateTime()) \
  P(recOn, bool, false)                             \
  P(scrOn, bool, false)                             \
  /* the application of a detected call */          \
  P(call, std::optional<QString>)                   \
  P(callPulse, std::optional<QDateTime>)            \
  P(callIcon, QIcon)                                \
  /* the toast's text; empty when none shows */     \
  P(tip, QString)                                   \
  P(edge, QString, QStringLiteral("left"))          \
  P(cams, bool, false)                              \
  P(at, double, 0.5)                                \
  P(open, bool, false)                              \
  /* the tile the tour highlights */                \
  P(hl, QString)

enum class BarField { NORK_BAR_FIELDS(NORK_FIELD_ID) };

class BarModel : public QObject, private Announcer<BarField> {
  Q_OBJECT
 public:
  explicit BarModel(FlowAfter after = mainLoopAfter(), QObject* parent = nullptr);

#define NORK_BAR_PUBLISHED(name, type, ...) NORK_PUBLISHED_FIELD(BarField, name, type, __VA_ARGS__)
  NORK_BAR_FIELDS(NORK_BAR_PUBLISHED)
#undef NORK_BAR_PUBLISHED

  // Runs a tile by its id; the controller points it at its dispatcher.
  std::function<void(const QString& id)> act;

  // The mouse entered (true) or left (false) the bar.
  void hover(bool on);
  bool vertical() const;
  int hoverGen() const {
    return hoverGen_;
  }

 Q_SIGNALS:
  void changed(nork::BarField field);

 private:
  void announce(BarField field) override;

  FlowAfter after_;
  int hoverGen_ = 0;
};

}  // namespace nork
