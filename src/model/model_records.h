#pragma once

// Plain records that only the shared state holds; never stored on disk.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "core/json_codec.h"
#include "library/pending_audio.h"

namespace nork {

// One meeting item: the meeting's transcript and the item's id in its list.
struct CardRef {
  QString t;
  QString id;

  bool operator==(const CardRef&) const = default;
};

// A request to the file viewer.
struct Viewer {
  Viewer(QStringList files, int index, bool live, std::optional<QUrl> web = std::nullopt)
      : files(std::move(files)), index(index), live(live), web(std::move(web)) {}

  QString id = newId();
  QStringList files;        // paths, paged through in order
  int index = 0;            // shown first
  bool live = false;        // the live panel's viewer rather than the main window's
  std::optional<QUrl> web;  // a web page shown instead of files

  bool operator==(const Viewer&) const = default;
};

}  // namespace nork
