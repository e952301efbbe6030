// Inside the layer only: how the start-up sweep judges what a killed run's record names, from
// what it reads of the disk (SweepLeftovers in ReservedName.h says what it promises).
#pragma once

#include "framework/core/ItemRecords.h"
#include "framework/core/Trees.h"

#include <optional>
#include <string>
#include <vector>

namespace fw::items {

// What the sweep read of the disk for one record.
struct LeftoverFacts {
  // Whether the record's folder is there; and the disk it lies on now, or, when it is missing,
  // the disk its nearest folder that is there lies on.
  bool folderThere = true;
  DiskSignature diskNow;
  DiskFacts disk;  // of the folder the holder lies in, now
  uid_t user = 0;  // who sweeps
  // What bears the holder's name (its owner as the disk reports it); none when nothing does.
  std::optional<Entry> holder;
  // When the record was last written or marked by its run.
  Stamp recordWritten;
  // What the holder holds; none when it could not be read.
  struct Named {
    std::string name;
    Entry entry;
  };
  std::optional<std::vector<Named>> inside;
  // Below the one thing the holder holds, when that is a folder.
  TreeFacts itemTree;
  // For an item moved aside: whether something bears the name of its place, and where the new
  // item that takes that place stands.
  bool placeTaken = false;
  enum class Partner {
    None,   // no record of it is left: it was moved into place
    Holds,  // its holder still holds it, or cannot be read
    Left,   // its holder is empty or gone: it was moved into place
  };
  Partner partner = Partner::None;
};

enum class Verdict {
  Drop,     // nothing there shows the run made it: the disk stays as it is, the record goes
  Keep,     // not to be settled now: the disk stays as it is, the record stays for a later sweep
  Remove,   // the holder is the run's, with all it holds: it goes, then the record
  PutBack,  // the holder is the run's and holds what it moved aside, whose place is empty: that
            // goes back to its place, then the holder and the record go
};

Verdict Judge(const Record& record, const LeftoverFacts& facts);

}  // namespace fw::items
