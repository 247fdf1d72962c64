#pragma once

// A library as a busy office has it after a year or two: many meetings, each
// with a transcript of about 25 KB in speaker turns, marks and the items made
// from them, sections, descriptions, suggestions, titles, library placements,
// and a few quarantine boxes. Every automatic job has already done its work,
// as it has when the 10-second check runs on an idle library.

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace nork::bench {

// A word that stands in the transcripts of every 400th meeting only.
QString rareWord();

class LibraryFixture {
 public:
  // Lays out `meetings` meetings under $NORK_BENCH_DIR/<meetings> and keeps
  // them there (a complete earlier layout is used as it is), or under a
  // temporary folder that goes with the fixture.
  explicit LibraryFixture(int meetings);
  ~LibraryFixture();

  // Points the start-up globals and the user defaults at this library.
  void use() const;

  QString root() const { return root_; }
  int meetings() const { return meetings_; }

 private:
  void layOut() const;

  int meetings_;
  std::unique_ptr<QTemporaryDir> temp_;
  QString root_;
};

// One library per size for the whole run, pointed at before it is returned:
// laying one out takes far longer than what is measured on it.
LibraryFixture& libraryOf(int meetings);

}  // namespace nork::bench
