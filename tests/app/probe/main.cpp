// The app tests' program for saves that are killed: saves stores of the data
// folder of its environment without end, each large enough that a kill often
// lands inside a save. Prints "saving" first and "saved" once every store was
// saved whole, and runs until it is killed.
#include <QCoreApplication>
#include <cstdio>

#include "core/globals.h"
#include "core/stored_files.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
  const nork::Globals& g = nork::globals();
  const QStringList stores{g.libraryFile, g.titlesFile, g.chatsDir + "/2025-03-14 10-30 — Нарада.json",
                           g.trashDir + "/2025-03-01 09-00 — Стара нарада/at.txt"};
  const QByteArray bytes = "{" + QByteArray(4 << 20, ' ') + "}";
  std::fputs("saving\n", stdout);
  std::fflush(stdout);
  for (bool first = true;; first = false) {
    for (const QString& store : stores) {
      if (const nork::Done saved = nork::writeFileAtomic(store, bytes, g.dataRoot); !saved) {
        std::fputs((saved.error() + '\n').toUtf8().constData(), stderr);
        return 1;
      }
    }
    if (first) {
      std::fputs("saved\n", stdout);
      std::fflush(stdout);
    }
  }
}
