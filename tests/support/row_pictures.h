#pragma once

// Rows of a drawn list compared with the same rows of a list built afresh:
// what a list shows after the user has used it (a live row open, the window
// resized) must be what a new list of the same size and data draws.

#include <QListView>
#include <QString>
#include <QStringList>

namespace nork::test {

// The rows of `shown` whose place or picture differs from the same row of
// `fresh`, each as "<row>: <why>"; empty when every row is alike. Pictures
// of differing rows go to $NORK_TEST_SNAPSHOTS when it is set, named after
// `name`.
QStringList rowsUnlike(QListView& shown, QListView& fresh, const QString& name = QString());

// Waits until `shown` draws every row as `fresh` does, or the wait ends;
// the rows still unlike.
QStringList rowsUnlikeAfterLayout(QListView& shown, QListView& fresh, const QString& name = QString());

}  // namespace nork::test
